/**
 * A price check of a full stash cut short by a crash: results reach the rows while the check runs,
 * the program is killed between two of the check's saves, and the start after it keeps every result
 * saved before the kill, prices the interrupted jobs again and leaves no job running.
 */
import { orvaneLoad } from "../../../src/host/host-commands";
import type { LedgerDocument } from "../../../src/pages/orvane/lib/ledger/types";
import { realmKey } from "../../../src/pages/orvane/lib/ledger/types";
import { screenshot } from "./host-tools";
import { chooseFile, disabledButton, enabledButton, metric, press, shown, waitFor } from "./page";
import { noErrorBanner } from "./recovery-road";
import { READY, statusLine, WORKING } from "./stash-bench";
import { fullStashFile, STASH_REALM } from "./stash-file";
import type { Step } from "./step";

/** Enough items for a check that is still running well after its first results are saved. */
const CHECKED_ITEMS = 2_000;
/** Reading, reconciling and saving the file, or a check's next result, on a loaded machine. */
const LONG_WAIT_MS = 120_000;
const STASH_KEY = realmKey({ ...STASH_REALM, origin: "import" });
const STASH_SHOWN = `${STASH_REALM.account} · Season 14`;

const tableRows = () => [...document.querySelectorAll<HTMLTableRowElement>(".ov-table tbody tr")].filter((tr) => tr.querySelector("input[type=checkbox]"));
const priced = (tr: HTMLTableRowElement | undefined) => tr?.querySelector(".ov-estimate > :not(.ov-reserved) .ov-price") != null;

/** The results the page counts so far: the overview's number of price checks. */
const checksShown = () => Number(metric("Price checks") ?? Number.NaN);

/**
 * Waits for the last row's result as long as results keep coming: a busy machine takes minutes over
 * the whole check, a stuck check shows no new result for LONG_WAIT_MS.
 */
async function lastRowPricedWhileResultsCome(): Promise<void> {
  for (;;) {
    const before = checksShown();
    const next = await waitFor(
      `the last row's result, or any result after the ${before} price checks shown`,
      () => (priced(tableRows().at(-1)) ? "last" : checksShown() > before && "more"),
      LONG_WAIT_MS,
    );
    if (next === "last") return;
  }
}

/** The imported stash's ledger as the host has it stored. */
async function storedLedger(): Promise<LedgerDocument> {
  const stored = await orvaneLoad(STASH_KEY);
  if (!stored) throw new Error("the host holds no ledger of the imported stash");
  return stored.document as LedgerDocument;
}

/** Ends while the check runs, once rows show results: the driver then asks for the program to be killed. */
export function stashCheckKilledRoad(): Step[] {
  return [
    [
      "a full stash imported",
      async () => {
        await enabledButton("Load sample stash");
        const input = await waitFor("the file input", () => document.querySelector<HTMLInputElement>('input[type="file"]'));
        chooseFile(input, "full-stash.json", fullStashFile(CHECKED_ITEMS));
        await shown(STASH_SHOWN, undefined, LONG_WAIT_MS);
        await shown(`${CHECKED_ITEMS} of ${CHECKED_ITEMS} items`, undefined, LONG_WAIT_MS);
      },
    ],
    [
      "results in the rows while the check runs",
      async () => {
        await press("Select visible");
        await shown(`${CHECKED_ITEMS} selected`);
        await press("Price check selected");
        await waitFor(
          "a row's result while the check runs",
          () => {
            if (statusLine() === READY) throw new Error("the check ended before any row showed a result while it ran");
            return statusLine() === WORKING && priced(tableRows()[0]);
          },
          LONG_WAIT_MS,
        );
        noErrorBanner("while the check runs");
      },
    ],
  ];
}

export function stashCheckRecoveredRoad(): Step[] {
  return [
    [
      "the start after the kill",
      async () => {
        await shown(STASH_SHOWN, undefined, LONG_WAIT_MS);
        await shown(`${CHECKED_ITEMS} of ${CHECKED_ITEMS} items`, undefined, LONG_WAIT_MS);
      },
    ],
    [
      "the interrupted check working as one the user started",
      async () => {
        // Priced again at the start, it keeps the page busy: no import can race its settlements.
        await waitFor("the working status while the interrupted check runs", () => statusLine() === WORKING);
        await disabledButton("Import snapshot");
        await screenshot("program-stash-check-resumed");
      },
    ],
    [
      "the interrupted check finished",
      async () => {
        // The jobs are settled in the order of the rows: the last row's result ends the check.
        window.scrollTo(0, document.documentElement.scrollHeight);
        await lastRowPricedWhileResultsCome();
        await screenshot("program-stash-check-recovered");
        noErrorBanner("after the recovered check");
        const ledger = await storedLedger();
        const left = ledger.jobs.filter((job) => job.state !== "succeeded").map((job) => `${job.id} ${job.state}`);
        if (ledger.jobs.length !== CHECKED_ITEMS || left.length > 0) {
          throw new Error(`${ledger.jobs.length} jobs stored for ${CHECKED_ITEMS} items, not succeeded: ${left.slice(0, 5).join(", ")}`);
        }
        const settled = new Set(ledger.valuations.map((entry) => entry.jobId));
        if (ledger.valuations.length !== CHECKED_ITEMS || settled.size !== CHECKED_ITEMS) {
          throw new Error(`${ledger.valuations.length} results stored for ${settled.size} of ${CHECKED_ITEMS} jobs, not one for each`);
        }
        // Results saved before the kill were priced before this start; the interrupted jobs after it.
        const before = ledger.valuations.filter((entry) => entry.estimate.fetchedAt < performance.timeOrigin).length;
        if (before === 0) throw new Error("no result saved before the kill is kept");
        if (before === CHECKED_ITEMS) throw new Error("the check had ended before the kill: nothing was left to recover");
      },
    ],
  ];
}

/**
 * The full-stash benchmark in the real window: a snapshot file of count items imported into fresh
 * data folders, then a keystroke in the search box, a tab switch there and back, "Select visible"
 * and "Price check selected" of every item. Each time runs from the user's action to the frame after
 * the page shows its result; the figures go into the report, one line each.
 */
import { searchForm } from "../../../src/pages/orvane/lib/workspace/inventory-filters";
import type { InventorySnapshot } from "../../../src/pages/orvane/lib/ledger/types";
import { invoke } from "../../../src/host/host";
import { screenshot } from "./host-tools";
import { chooseFile, enabledButton, metric, named, shown, textOf, type, waitFor } from "./page";
import { fullStash, STASH_REALM } from "./stash-file";
import type { Step } from "./step";

/** How long the whole price check may take before the benchmark gives up on its end. */
const CHECK_LIMIT_MS = 10 * 60_000;
/** How long any other single action may take. */
const ACTION_LIMIT_MS = 120_000;
/** A search of one letter that few items hold; deleting it brings every row back. */
const RARE_LETTER = "q";
export const WORKING = "Working…";
export const READY = "Ready when you are";
const CHECKS_EMPTY = "Select items in Inventory to request a price check.";

interface ProcessStats {
  writeBytes: number;
  webPeakKiB: number;
}

const processStats = () => invoke<ProcessStats>("test_process_stats", {});
const frame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));

/**
 * Milliseconds from start until a frame in which shownNow holds has been painted: the condition is
 * read at each frame, and the frame after the one that found it marks the change as on screen.
 */
async function untilShown(start: number, what: string, shownNow: () => boolean, limitMs = ACTION_LIMIT_MS): Promise<number> {
  for (;;) {
    await frame();
    if (shownNow()) {
      await frame();
      return performance.now() - start;
    }
    if (performance.now() - start > limitMs) throw new Error(`timed out after ${limitMs} ms waiting for ${what}`);
  }
}

/** The longest gap between two frames while run is running: how long the page stopped answering. */
async function longestFrameGap(run: () => Promise<void>): Promise<number> {
  let longest = 0;
  let last = performance.now();
  let running = true;
  const tick = (now: number) => {
    longest = Math.max(longest, now - last);
    last = now;
    if (running) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  try {
    await run();
  } finally {
    running = false;
  }
  return Math.max(longest, performance.now() - last);
}

const counts = () => textOf(document.querySelector(".ov-inventory-counts") ?? document.body);
export const statusLine = () => textOf(document.querySelector(".ov-toolbar .ov-muted") ?? document.body);
const rows = () => document.querySelectorAll<HTMLTableRowElement>(".ov-table tbody tr");
const firstRowName = () => rows()[0]?.querySelector("strong")?.textContent ?? "";
const searchBox = () => document.querySelector<HTMLInputElement>(".ov-inventory-search input");
const tabButton = (name: string) => named<HTMLButtonElement>(".ov-toolbar nav button", name)[0];
const ms = (time: number) => `${Math.round(time)} ms`;
const mb = (kib: number) => `${(kib / 1024).toFixed(0)} MB`;

/** The items a search shows, by the page's own search form of name, base code and raw base name. */
function matching(snapshot: InventorySnapshot, query: string): number {
  const terms = searchForm(query)
    .split(/\s+/)
    .filter((term) => term !== "");
  return snapshot.items.filter((item) => {
    const base = (item.raw as { base?: { name?: unknown } }).base;
    const haystack = searchForm(`${item.name} ${item.baseCode} ${typeof base?.name === "string" ? base.name : ""}`);
    return terms.every((term) => haystack.includes(term));
  }).length;
}

export function stashBench(count: number): { steps: Step[]; figures: string[] } {
  const figures: string[] = [];
  const figure = (line: string) => figures.push(`${count} items: ${line}`);
  // Made in the first step, so that a failure to make it is reported.
  let snapshot: InventorySnapshot | undefined;
  const allShown = `${count} of ${count} items`;
  const tableShown = () => counts().includes(allShown) && firstRowName() === snapshot?.items[0]?.name;

  return {
    figures,
    steps: [
      [
        "the first start",
        async () => {
          snapshot = fullStash(count);
          await waitFor("the title", () => named("h1", "Orvane").length === 1);
          await shown("Last snapshot —");
          // The sample button waits for the first ledger read.
          await enabledButton("Load sample stash");
          await enabledButton("Import snapshot");
        },
      ],
      [
        "the import",
        async () => {
          const input = await waitFor("the file input", () => document.querySelector<HTMLInputElement>('input[type="file"]'));
          const text = JSON.stringify(snapshot!);
          let took = 0;
          let busyShown = false;
          const gap = await longestFrameGap(async () => {
            const start = performance.now();
            chooseFile(input, "full-stash.json", text);
            took = await untilShown(start, "the imported table", () => {
              busyShown ||= statusLine() === WORKING;
              return tableShown() && textOf(document.body).includes(STASH_REALM.account);
            });
          });
          figure(`import, file chosen to table shown: ${ms(took)} (longest frame ${ms(gap)}; "${WORKING}" shown: ${busyShown ? "yes" : "no"})`);
          figure(`selection bar after the import: "${counts()}"`);
          await screenshot(`stash-${count}-imported`, document.querySelector(".ov-inventory-selection-bar"));
        },
      ],
      [
        "a keystroke in the search box",
        async () => {
          const box = searchBox();
          if (!box) throw new Error("no search box");
          const fewer = `${matching(snapshot!, RARE_LETTER)} of ${count} items`;
          type(box, RARE_LETTER);
          await untilShown(performance.now(), `the search for ${RARE_LETTER}`, () => counts().includes(fewer));
          box.focus();
          box.setSelectionRange(RARE_LETTER.length, RARE_LETTER.length);
          const start = performance.now();
          if (!document.execCommand("delete")) type(box, "");
          const input = await untilShown(start, "the emptied search box", () => box.value === "");
          const table = await untilShown(start, "every row back", tableShown);
          figure(`one character deleted in the search box: input updated ${ms(input)}, table updated ${ms(table)}`);
        },
      ],
      [
        "a tab switch",
        async () => {
          let start = performance.now();
          tabButton("Price checks")!.click();
          const there = await untilShown(start, "the price checks tab", () => rows().length === 0 && textOf(document.body).includes(CHECKS_EMPTY));
          start = performance.now();
          tabButton("Inventory")!.click();
          const back = await untilShown(start, "the inventory tab", tableShown);
          figure(`tab switch: to Price checks ${ms(there)}, back to Inventory ${ms(back)}`);
        },
      ],
      [
        "Select visible",
        async () => {
          const button = await enabledButton("Select visible");
          const start = performance.now();
          button.click();
          const took = await untilShown(
            start,
            "every item selected",
            () => counts().includes(`${count} selected`) && rows()[0]?.querySelector("input")?.checked === true,
          );
          figure(`"Select visible": ${ms(took)}`);
        },
      ],
      [
        "Price check selected",
        async () => {
          const button = await enabledButton("Price check selected");
          const before = await processStats();
          figure(`web process peak memory before the check: ${mb(before.webPeakKiB)}`);
          const start = performance.now();
          button.click();
          const first = await untilShown(start, "the check under way", () => statusLine() === WORKING);
          figure(`"Price check selected", to the first change: ${ms(first)}`);
          try {
            const last = await untilShown(start, "the last result", () => statusLine() === READY && metric("Price checks") === String(count), CHECK_LIMIT_MS);
            const after = await processStats();
            figure(`"Price check selected", to the last result shown: ${ms(last)}`);
            figure(`bytes written by the host during the check: ${((after.writeBytes - before.writeBytes) / 1e6).toFixed(1)} MB`);
          } catch (error) {
            const after = await processStats();
            figure(`"Price check selected": ${error instanceof Error ? error.message : String(error)}`);
            figure(`bytes written by the host until then: ${((after.writeBytes - before.writeBytes) / 1e6).toFixed(1)} MB`);
          }
          await screenshot(`stash-${count}-priced`, document.querySelector(".ov-inventory-selection-bar"));
          figure(`web process peak memory: ${mb((await processStats()).webPeakKiB)}`);
        },
      ],
    ],
  };
}

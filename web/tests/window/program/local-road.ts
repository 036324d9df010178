/**
 * The local road: the workspace of a first start, the three samples, a price check with the
 * demonstration prices, refused snapshot files; after a restart on the same data folder, the ledger
 * and the sample count again, the selection bar brought in by the mouse wheel painting the counts it
 * reads, and a snapshot file imported into a ledger of its own.
 */
import type { Step } from "./step";
import { screenshot } from "./host-tools";
import { chooseFile, disabledButton, enabledButton, metric, named, press, row, shown, textOf, waitFor } from "./page";
import { barInWindow, barReads, restartedBarPaints, wheelUntil } from "./selection-bar";

const FIRST_START_TABLE = "Load a sample stash or import a normalized snapshot to begin.";
const SAMPLE_ITEMS = ["Sacred Totem", "Rare ring", "Sample armor", "Sample boots"];
const SAMPLE_COUNTS = "4 of 4 items | 0 selected";

/** A snapshot of an account of its own, as a user would export it. */
function exportedSnapshot() {
  const observedAt = Date.UTC(2026, 11, 2);
  return {
    version: 1,
    id: "exported-1",
    realm: { ownerId: "exporter", account: "ExportedAccount", seasonId: "14", ladder: false, hardcore: true },
    observedAt,
    sources: [{ id: "shared:1", status: "fresh", observedAt }],
    items: [
      {
        hash: "exported-ring",
        name: "Exported ring",
        baseCode: "rin",
        sourceId: "shared:1",
        location: "Shared 2 · 1,1",
        quantity: 1,
        attributes: { quality: "rare", modifiers: [] },
        raw: {} as Record<string, unknown>,
      },
    ],
    currency: [],
  };
}

/** The exported snapshot's JSON text, after change. */
function importedSnapshot(change: (snapshot: ReturnType<typeof exportedSnapshot>) => void = () => undefined): string {
  const snapshot = exportedSnapshot();
  change(snapshot);
  return JSON.stringify(snapshot);
}

const fileInput = () => waitFor("the snapshot file input", () => document.querySelector<HTMLInputElement>('input[type="file"]'));
const errorBanner = () => document.querySelector('.ov-error[role="alert"]');
const refusal = (message: string) => waitFor(`the refusal "${message}"`, () => errorBanner() && textOf(errorBanner()!) === message);
const metricIs = (label: string, value: string) => waitFor(`${label} ${value} (shown: ${metric(label)})`, () => metric(label) === value);
const rowsShown = (names: readonly string[]) =>
  waitFor(`the rows of ${names.join(", ")}`, () => names.every((name) => row(name)) && document.querySelectorAll("tbody tr").length === names.length);
const savedChecks = (count: number) => waitFor(`${count} saved checks`, () => named("button", /^View saved price check for /).length === count);

export function localRoad(): Step[] {
  return [
    [
      "the workspace of a first start",
      async () => {
        await waitFor("the title", () => named("h1", "Orvane").length === 1);
        await shown("● Local preview");
        await shown("Saved locally · SQLite");
        await shown(/sample · Season 14 · Softcore · Ladder/);
        await shown("Last snapshot —");
        await shown(FIRST_START_TABLE);
        for (const label of ["Tracked items", "First seen", "Price checks", "Threshold alerts"]) await metricIs(label, "0");
        await screenshot("program-first-start");
      },
    ],
    [
      "the three samples",
      async () => {
        await press("Load sample stash");
        await rowsShown(SAMPLE_ITEMS.slice(0, 2));
        await metricIs("Tracked items", "2");
        await press("Next sample snapshot");
        await rowsShown(SAMPLE_ITEMS);
        await press("Next sample snapshot");
        await disabledButton("Sample sequence complete");
        // The third sample moves the armor, which keeps its row.
        await shown("Shared 1 · 5,5", () => row("Sample armor") ?? null);
        await rowsShown(SAMPLE_ITEMS);
        await metricIs("Tracked items", "4");
        await metricIs("First seen", "2");
      },
    ],
    [
      "a price check with the demonstration prices",
      async () => {
        await press("Select visible");
        await shown("4 selected");
        await press("Price check selected");
        await savedChecks(4);
        await metricIs("Price checks", "4");
        // The totem and the armor lie above the default threshold; the ring needs review and the
        // boots lie below it.
        // The alerts open from their count, and close again from it.
        await metricIs("Threshold alerts", "2");
        await press(/^Threshold alerts/);
        const alerts = () => document.querySelector(".ov-alert");
        await shown("2 above your threshold · Review before listing.", alerts);
        await enabledButton("Review Sacred Totem", alerts);
        await enabledButton("Review Sample armor", alerts);
        await press(/^Threshold alerts/);
        await waitFor("the alerts to close", () => !alerts());
        await shown("Sample estimate", () => row("Sacred Totem") ?? null);
        await screenshot("program-local-priced", document.querySelector("table"));
        await press("Price checks");
        const list = () => document.querySelector(".ov-list");
        await waitFor("four saved checks in the checks tab", () => named("button", "View saved check", list() ?? document).length === 4);
        await screenshot("program-local-checks", list());
        await press("Inventory");
      },
    ],

    [
      "refused snapshot files",
      async () => {
        chooseFile(
          await fileInput(),
          "stash.json",
          importedSnapshot((snapshot) => (snapshot.items[0]!.raw = { apiKey: "kept-out" })),
        );
        await refusal("Snapshot contains credential fields");
        await shown(/sample · Season 14 · Softcore · Ladder/);
        chooseFile(
          await fileInput(),
          "stash.json",
          importedSnapshot((snapshot) => (snapshot.sources[0]!.observedAt += 1)),
        );
        await refusal("Source time is later than snapshot time");
        chooseFile(
          await fileInput(),
          "stash.json",
          importedSnapshot((snapshot) => Object.assign(snapshot, { id: "", observedAt: -1, realm: { ...snapshot.realm, account: "" } })),
        );
        await refusal(
          "id: Too small: expected string to have >=1 characters realm.account: Too small: expected string to have >=1 characters observedAt: Too small: expected number to be >=0",
        );
        await screenshot("program-refused-problems", errorBanner());
        await metricIs("Tracked items", "4");
        await shown(/sample · Season 14 · Softcore · Ladder/);
      },
    ],
  ];
}

export function localRestartRoad(): Step[] {
  return [
    [
      "the ledger after a restart",
      async () => {
        await shown("Saved locally · SQLite");
        await disabledButton("Sample sequence complete");
        await rowsShown(SAMPLE_ITEMS);
        await savedChecks(4);
        await metricIs("Tracked items", "4");
        await metricIs("First seen", "2");
        await metricIs("Price checks", "4");
      },
    ],
    [
      "the selection bar after a restart",
      async () => {
        // The ledger read at the start moves the bar below the window and changes its counts at once.
        await barReads(SAMPLE_COUNTS, false);
        await wheelUntil("into the window", barInWindow);
        await restartedBarPaints("program-local-restart", SAMPLE_COUNTS, "Sacred");
      },
    ],
    [
      "an imported snapshot file",
      async () => {
        chooseFile(await fileInput(), "stash.json", importedSnapshot());
        await shown(/ExportedAccount · Season 14 · Hardcore · Non-ladder/);
        await rowsShown(["Exported ring"]);
        await metricIs("Tracked items", "1");
        await metricIs("Price checks", "0");
        // An imported account has a ledger of its own and no samples.
        await waitFor("no sample button", () => named("button", /sample/i).length === 0);
        if (errorBanner()) throw new Error(`error shown: ${textOf(errorBanner()!)}`);
        await screenshot("program-imported");
      },
    ],
  ];
}

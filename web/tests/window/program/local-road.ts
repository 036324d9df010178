/**
 * The local road: the workspace of a first start, the three samples and a price check with the
 * demonstration prices; after a restart on the same data folder, the ledger and the sample count
 * again.
 */
import type { Step } from "./driver";
import { screenshot } from "./host-tools";
import { disabledButton, named, press, row, shown, waitFor } from "./page";

const FIRST_START_TABLE = "Load a sample stash or import a normalized snapshot to begin.";
const SAMPLE_ITEMS = ["Sacred Totem", "Rare ring", "Sample armor", "Sample boots"];

const rowsShown = (names: readonly string[]) =>
  waitFor(`the rows of ${names.join(", ")}`, () => names.every((name) => row(name)) && document.querySelectorAll("tbody tr").length === names.length);
const savedChecks = (count: number) =>
  waitFor(`${count} saved checks`, () => named("button", /^View saved price check for /).length === count);

export function localRoad(): Step[] {
  return [
    [
      "the workspace of a first start",
      async () => {
        await waitFor("the title", () => named("h1", "Orvane").length === 1);
        await shown("● Local preview");
        await shown(/sample · Season 14 · Softcore · Ladder/);
        await shown(FIRST_START_TABLE);
        await screenshot("program-first-start");
      },
    ],
    [
      "the three samples",
      async () => {
        await press("Load sample stash");
        await rowsShown(SAMPLE_ITEMS.slice(0, 2));
        await press("Next sample snapshot");
        await rowsShown(SAMPLE_ITEMS);
        await press("Next sample snapshot");
        await disabledButton("Sample sequence complete");
        // The third sample moves the armor, which keeps its row.
        await shown("Shared 1 · 5,5", () => row("Sample armor") ?? null);
        await rowsShown(SAMPLE_ITEMS);
      },
    ],
    [
      "a price check with the demonstration prices",
      async () => {
        await press("Select visible");
        await shown("4 selected");
        await press("Price check selected");
        await savedChecks(4);
        await shown("Sample estimate", () => row("Sacred Totem") ?? null);
        await screenshot("program-local-priced", document.querySelector("table"));
      },
    ],
  ];
}

export function localRestartRoad(): Step[] {
  return [
    [
      "the ledger after a restart",
      async () => {
        await disabledButton("Sample sequence complete");
        await rowsShown(SAMPLE_ITEMS);
        await savedChecks(4);
      },
    ],
  ];
}

/**
 * The stash road: a snapshot file of a full shared stash imported into fresh data folders; the
 * selection bar counts what the table shows, before and after "Select visible", also while it
 * sticks to the top of a scrolled page, and the window paints each new count (the page's text alone
 * cannot show a bar the window failed to repaint).
 */
import { paintedDigest } from "./host-tools";
import { chooseFile, enabledButton, press, shown, textOf, waitFor } from "./page";
import { fullStashFile, STASH_REALM } from "./stash-file";
import type { Step } from "./step";

const STASH_ITEMS = 1_000;
/** Reading, reconciling and saving a thousand items on a loaded machine. */
const IMPORT_WAIT_MS = 120_000;

const bar = () => document.querySelector<HTMLElement>(".ov-inventory-selection-bar");
/** The bar's two counts, as shown. */
const barText = () => [...(bar()?.querySelectorAll(".ov-inventory-counts span") ?? [])].map(textOf).join(" | ");
const rows = () => [...document.querySelectorAll<HTMLTableRowElement>(".ov-table tbody tr")].filter((tr) => tr.querySelector("input[type=checkbox]"));

/** Where the bar paints its counts: from their start to its buttons, whatever the counts' length. */
function countsArea(): DOMRect {
  const counts = bar()!.querySelector(".ov-inventory-counts")!.getBoundingClientRect();
  const actions = bar()!.querySelector(".ov-inventory-actions")!.getBoundingClientRect();
  return new DOMRect(counts.left, counts.top, actions.left - counts.left, counts.height);
}

/** The bar scrolled into view, and what the window paints of its counts. */
function paintedCounts(name: string): Promise<string> {
  bar()!.scrollIntoView({ block: "nearest" });
  return paintedDigest(name, countsArea);
}

/** The bar reads text, and the rows in the page agree with its selection. */
async function barReads(counts: string, selected: boolean): Promise<void> {
  await waitFor(`the selection bar reading "${counts}" (it reads "${barText()}")`, () => barText() === counts);
  const shownRows = rows();
  if (shownRows.length === 0) throw new Error("no rows shown");
  const wrong = shownRows.filter((tr) => tr.querySelector<HTMLInputElement>("input[type=checkbox]")!.checked !== selected);
  if (wrong.length > 0) throw new Error(`${wrong.length} rows disagree with "${counts}"`);
}

/** The window painted the bar's counts anew since before. */
async function countsRepainted(name: string, before: string): Promise<string> {
  const after = await paintedCounts(name);
  if (after === before) throw new Error(`the selection bar reads "${barText()}", but the window still paints the counts it showed before`);
  return after;
}

export function stashRoad(): Step[] {
  let painted = "";
  return [
    [
      "a full stash imported",
      async () => {
        await enabledButton("Load sample stash");
        const input = await waitFor("the file input", () => document.querySelector<HTMLInputElement>('input[type="file"]'));
        const empty = await paintedCounts("program-stash-empty");
        chooseFile(input, "full-stash.json", fullStashFile(STASH_ITEMS));
        await shown(`${STASH_REALM.account} · Season 14`, undefined, IMPORT_WAIT_MS);
        await enabledButton("Import snapshot", undefined, IMPORT_WAIT_MS);
        await barReads(`${STASH_ITEMS} of ${STASH_ITEMS} items | 0 selected`, false);
        painted = await countsRepainted("program-stash-imported", empty);
      },
    ],
    [
      "the selection bar over the rows",
      async () => {
        await press("Select visible");
        await barReads(`${STASH_ITEMS} of ${STASH_ITEMS} items | ${STASH_ITEMS} selected`, true);
        painted = await countsRepainted("program-stash-selected-in-place", painted);
        // Scrolled down the table, the bar sticks to the top and still counts every row.
        window.scrollTo(0, document.documentElement.scrollHeight / 2);
        await waitFor("the bar stuck to the top", () => Math.abs(bar()!.getBoundingClientRect().top) < 1);
        await barReads(`${STASH_ITEMS} of ${STASH_ITEMS} items | ${STASH_ITEMS} selected`, true);
        const stuck = await paintedDigest("program-stash-selected", countsArea);
        if (stuck !== painted) throw new Error("stuck to the top, the selection bar paints other counts than it did in place");
      },
    ],
  ];
}

/**
 * The stash road: a snapshot file of a full shared stash imported into fresh data folders; the
 * selection bar counts what the table shows, before and after "Select visible", also while it
 * sticks to the top of a scrolled page.
 */
import { screenshot } from "./host-tools";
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

/** The bar reads text, and the rows in the page agree with its selection. */
async function barReads(counts: string, selected: boolean): Promise<void> {
  await waitFor(`the selection bar reading "${counts}" (it reads "${barText()}")`, () => barText() === counts);
  const shownRows = rows();
  if (shownRows.length === 0) throw new Error("no rows shown");
  const wrong = shownRows.filter((tr) => tr.querySelector<HTMLInputElement>("input[type=checkbox]")!.checked !== selected);
  if (wrong.length > 0) throw new Error(`${wrong.length} rows disagree with "${counts}"`);
}

export function stashRoad(): Step[] {
  return [
    [
      "a full stash imported",
      async () => {
        await enabledButton("Load sample stash");
        const input = await waitFor("the file input", () => document.querySelector<HTMLInputElement>('input[type="file"]'));
        chooseFile(input, "full-stash.json", fullStashFile(STASH_ITEMS));
        await shown(`${STASH_REALM.account} · Season 14`, undefined, IMPORT_WAIT_MS);
        await enabledButton("Import snapshot", undefined, IMPORT_WAIT_MS);
        await barReads(`${STASH_ITEMS} of ${STASH_ITEMS} items | 0 selected`, false);
      },
    ],
    [
      "the selection bar over the rows",
      async () => {
        await press("Select visible");
        await barReads(`${STASH_ITEMS} of ${STASH_ITEMS} items | ${STASH_ITEMS} selected`, true);
        // Scrolled down the table, the bar sticks to the top and still counts every row.
        window.scrollTo(0, document.documentElement.scrollHeight / 2);
        await waitFor("the bar stuck to the top", () => Math.abs(bar()!.getBoundingClientRect().top) < 1);
        await barReads(`${STASH_ITEMS} of ${STASH_ITEMS} items | ${STASH_ITEMS} selected`, true);
        await screenshot("program-stash-selected");
      },
    ],
  ];
}

/**
 * The stash road: a snapshot file of a full shared stash imported into fresh data folders; the
 * selection bar counts what the table shows, before and after "Select visible", also while it
 * sticks to the top of a scrolled page, and the window paints each new count (the page's text alone
 * cannot show a bar the window failed to repaint). After a restart on the same data folders, the
 * stash's ledger read at the start, the bar scrolled to the top by the mouse wheel paints the counts
 * it reads.
 */
import { paintedDigest, paintedRegion, wheelDown, type PaintedRegion } from "./host-tools";
import { chooseFile, enabledButton, press, shown, textOf, type, WAIT_MS, waitFor } from "./page";
import { fullStashFile, STASH_REALM } from "./stash-file";
import type { Step } from "./step";

const STASH_ITEMS = 1_000;
/** Reading, reconciling and saving a thousand items on a loaded machine. */
const IMPORT_WAIT_MS = 120_000;
const ALL_COUNTS = `${STASH_ITEMS} of ${STASH_ITEMS} items | 0 selected`;
/** Wheel clicks at a time, and at most, to bring the bar from below the window to its top. */
const WHEEL_CLICKS = 5;
const MAX_WHEEL_CLICKS = 60;
/** A search that many rows of the stash file hold, so the page stays long enough for the bar to stick. */
const RUNE_SEARCH = "Rune";
/**
 * Two paints of the same counts differ by a fraction of a percent of their ink (WebKit's DMABUF
 * renderer does not always draw a glyph's edges alike); one glyph of other counts, by several.
 */
const SAME_TEXT_SHARE = 0.01;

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
function paintedCounts(name: string): Promise<PaintedRegion> {
  bar()!.scrollIntoView({ block: "nearest" });
  return paintedRegion(name, countsArea);
}

/** The bar reads text, and the rows in the page agree with its selection. */
async function barReads(counts: string, selected: boolean): Promise<void> {
  await waitFor(`the selection bar reading "${counts}" (it reads "${barText()}")`, () => barText() === counts);
  const shownRows = rows();
  if (shownRows.length === 0) throw new Error("no rows shown");
  const wrong = shownRows.filter((tr) => tr.querySelector<HTMLInputElement>("input[type=checkbox]")!.checked !== selected);
  if (wrong.length > 0) throw new Error(`${wrong.length} rows disagree with "${counts}"`);
}

const barAtTop = () => Math.abs(bar()!.getBoundingClientRect().top) < 1;

/**
 * The mouse wheel turned until the bar sticks to the top of the window. WebKit scrolls the window
 * at once and tells the page later, the later the busier the machine: the clicks go on until the
 * page knows (the table is far longer than the clicks can scroll).
 */
async function wheelUntilStuck(): Promise<void> {
  for (let clicks = 0; !barAtTop(); clicks += WHEEL_CLICKS) {
    if (clicks >= MAX_WHEEL_CLICKS) throw new Error(`${clicks} wheel clicks did not bring the bar to the top`);
    await wheelDown(WHEEL_CLICKS);
    let last = NaN;
    await waitFor("the page's scroll position to hold", () => {
      const still = scrollY === last;
      last = scrollY;
      return still;
    });
  }
}

/** Two paints hold the same text: their columns' brightness differs by less than a glyph's share of the ink. */
function sameText(one: readonly number[], other: readonly number[]): boolean {
  if (one.length !== other.length) return false;
  const background = Math.min(...one, ...other);
  const ink = one.reduce((sum, column) => sum + column - background, 0);
  const difference = one.reduce((sum, column, index) => sum + Math.abs(column - other[index]!), 0);
  return difference <= ink * SAME_TEXT_SHARE;
}

/** The window painted the bar's counts anew since before (on a busy machine a few frames later). */
async function countsRepainted(name: string, before: string): Promise<PaintedRegion> {
  const end = performance.now() + WAIT_MS;
  for (;;) {
    const after = await paintedCounts(name);
    if (after.digest !== before) return after;
    if (performance.now() > end) throw new Error(`the selection bar reads "${barText()}", but the window still paints the counts it showed before`);
  }
}

export function stashRoad(): Step[] {
  let painted = "";
  return [
    [
      "a full stash imported",
      async () => {
        await enabledButton("Load sample stash");
        const input = await waitFor("the file input", () => document.querySelector<HTMLInputElement>('input[type="file"]'));
        const empty = (await paintedCounts("program-stash-empty")).digest;
        chooseFile(input, "full-stash.json", fullStashFile(STASH_ITEMS));
        await shown(`${STASH_REALM.account} · Season 14`, undefined, IMPORT_WAIT_MS);
        await enabledButton("Import snapshot", undefined, IMPORT_WAIT_MS);
        await barReads(ALL_COUNTS, false);
        painted = (await countsRepainted("program-stash-imported", empty)).digest;
      },
    ],
    [
      "the selection bar over the rows",
      async () => {
        await press("Select visible");
        await barReads(`${STASH_ITEMS} of ${STASH_ITEMS} items | ${STASH_ITEMS} selected`, true);
        painted = (await countsRepainted("program-stash-selected-in-place", painted)).digest;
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

export function stashRestartRoad(): Step[] {
  return [
    [
      "the selection bar after a restart",
      async () => {
        await barReads(ALL_COUNTS, false);
        // The page opens at its top, the bar below the window; the wheel scrolls it up as a person does.
        await wheelUntilStuck();
        await barReads(ALL_COUNTS, false);
        const restarted = await paintedRegion("program-stash-restart", countsArea);
        // The same counts painted anew, after a search narrowed the rows and was cleared.
        const search = await waitFor("the search box", () => document.querySelector<HTMLInputElement>('input[type="search"]'));
        type(search, RUNE_SEARCH);
        const narrowedCounts = new RegExp(`^\\d+ of ${STASH_ITEMS} items \\| 0 selected$`);
        await waitFor(
          `the rows of the search "${RUNE_SEARCH}" (the bar reads "${barText()}")`,
          () => narrowedCounts.test(barText()) && barText() !== ALL_COUNTS,
        );
        const narrowed = await countsRepainted("program-stash-restart-search", restarted.digest);
        type(search, "");
        await barReads(ALL_COUNTS, false);
        const repainted = await countsRepainted("program-stash-restart-cleared", narrowed.digest);
        if (!sameText(restarted.columns, repainted.columns))
          throw new Error(`after the restart the bar reads "${ALL_COUNTS}", but the window painted other counts until a search changed them`);
      },
    ],
  ];
}

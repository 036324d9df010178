/**
 * The inventory's selection bar as the window paints it. The page's text alone cannot show a bar
 * that the window failed to repaint, so the roads compare what the window paints of its counts.
 */
import { paintedRegion, wheelDown, type PaintedRegion } from "./host-tools";
import { textOf, type, WAIT_MS, waitFor } from "./page";

/** Wheel clicks at a time, and at most, to bring the bar from below the window into it. */
const WHEEL_CLICKS = 5;
const MAX_WHEEL_CLICKS = 60;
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
export function countsArea(): DOMRect {
  const counts = bar()!.querySelector(".ov-inventory-counts")!.getBoundingClientRect();
  const actions = bar()!.querySelector(".ov-inventory-actions")!.getBoundingClientRect();
  return new DOMRect(counts.left, counts.top, actions.left - counts.left, counts.height);
}

/** The bar scrolled into view, and what the window paints of its counts. */
export function paintedCounts(name: string): Promise<PaintedRegion> {
  bar()!.scrollIntoView({ block: "nearest" });
  return paintedRegion(name, countsArea);
}

/** The bar reads text, and the rows in the page agree with its selection. */
export async function barReads(counts: string, selected: boolean): Promise<void> {
  await waitFor(`the selection bar reading "${counts}" (it reads "${barText()}")`, () => barText() === counts);
  const shownRows = rows();
  if (shownRows.length === 0) throw new Error("no rows shown");
  const wrong = shownRows.filter((tr) => tr.querySelector<HTMLInputElement>("input[type=checkbox]")!.checked !== selected);
  if (wrong.length > 0) throw new Error(`${wrong.length} rows disagree with "${counts}"`);
}

export const barAtTop = () => Math.abs(bar()!.getBoundingClientRect().top) < 1;

export function barInWindow(): boolean {
  const box = bar()!.getBoundingClientRect();
  return box.top >= 0 && box.bottom <= innerHeight;
}

/**
 * The mouse wheel turned until the bar stands where placed says. WebKit scrolls the window at once
 * and tells the page later, the later the busier the machine: the clicks go on until the page knows.
 */
export async function wheelUntil(where: string, placed: () => boolean): Promise<void> {
  for (let clicks = 0; !placed(); clicks += WHEEL_CLICKS) {
    if (clicks >= MAX_WHEEL_CLICKS) throw new Error(`${clicks} wheel clicks did not bring the bar ${where}`);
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
export async function countsRepainted(name: string, before: string): Promise<PaintedRegion> {
  const end = performance.now() + WAIT_MS;
  for (;;) {
    const after = await paintedCounts(name);
    if (after.digest !== before) return after;
    if (performance.now() > end) throw new Error(`the selection bar reads "${barText()}", but the window still paints the counts it showed before`);
  }
}

/**
 * The bar that the wheel brought into the window after a restart paints the counts it reads: the
 * same counts as it paints anew after search narrowed the rows and was cleared.
 */
export async function restartedBarPaints(name: string, counts: string, search: string): Promise<void> {
  const restarted = await paintedRegion(name, countsArea);
  const box = await waitFor("the search box", () => document.querySelector<HTMLInputElement>('input[type="search"]'));
  type(box, search);
  await waitFor(`the rows of the search "${search}" (the bar reads "${barText()}")`, () => barText() !== counts);
  const narrowed = await countsRepainted(`${name}-search`, restarted.digest);
  type(box, "");
  await barReads(counts, false);
  const repainted = await countsRepainted(`${name}-cleared`, narrowed.digest);
  if (!sameText(restarted.columns, repainted.columns))
    throw new Error(`after the restart the bar reads "${counts}", but the window painted other counts until a search changed them`);
}

/**
 * The inventory's selection bar as the window paints it. The page's text alone cannot show a bar
 * that the window failed to repaint, so the roads compare what the window paints of its counts.
 */
import { nextFrame, paintedRegion, wheelDown, type PaintedRegion } from "./host-tools";
import { textOf, type, WAIT_MS, waitFor } from "./page";

/** Wheel clicks, at most, to bring the bar from below the window into it. */
const MAX_WHEEL_CLICKS = 60;
/**
 * Frames in which a wheel click the page heard may begin to scroll it (the first click after a
 * start may scroll nothing), and frames in a row in which its scroll position then holds: the scroll
 * has ended.
 */
const SCROLL_START_FRAMES = 10;
const HELD_FRAMES = 3;
/**
 * Two paints of the same counts differ by a fraction of a percent of their ink (WebKit's DMABUF
 * renderer does not always draw a glyph's edges alike); one glyph of other counts, by several.
 */
const SAME_TEXT_SHARE = 0.01;

const bar = () => document.querySelector<HTMLElement>(".ov-inventory-selection-bar");
/** The bar's two counts, as shown. */
const barText = () => [...(bar()?.querySelectorAll(".ov-inventory-counts > [aria-live] > span") ?? [])].map(textOf).join(" | ");
const rows = () => [...document.querySelectorAll<HTMLTableRowElement>(".ov-table tbody tr")].filter((tr) => tr.querySelector("input[type=checkbox]"));

/** Where the bar paints its counts: from their start to its buttons, whatever the counts' length. */
export function countsArea(): DOMRect {
  const counts = bar()!.querySelector(".ov-inventory-counts")!.getBoundingClientRect();
  const actions = bar()!.querySelector(".ov-inventory-actions")!.getBoundingClientRect();
  return new DOMRect(counts.left, counts.top, actions.left - counts.left, counts.height);
}

/** The bar scrolled into view, and what the window paints of its counts. */
export async function paintedCounts(name: string): Promise<PaintedRegion> {
  // The inventory comes a few frames after the workspace's counts.
  (await waitFor("the selection bar", bar)).scrollIntoView({ block: "nearest" });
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

/** Resolves once the scroll position has moved from before (or the frames for it have passed), then held. */
async function scrollEnded(before: number): Promise<void> {
  for (let frame = 0; scrollY === before && frame < SCROLL_START_FRAMES; frame += 1) await nextFrame();
  for (let held = 0, last = scrollY; held < HELD_FRAMES;) {
    await nextFrame();
    held = scrollY === last ? held + 1 : 0;
    last = scrollY;
  }
}

/**
 * The mouse wheel turned a click at a time until the bar stands where placed says. WebKit scrolls
 * the window off the page's thread and tells the page later, the later the busier the machine: after
 * each click the page waits to hear of it (its wheel event) and for the scroll it began to end, so
 * that the next click goes in only once the page knows where the last one left the bar.
 */
export async function wheelUntil(where: string, placed: () => boolean): Promise<void> {
  let heard = 0;
  const hear = () => (heard += 1);
  addEventListener("wheel", hear, { passive: true });
  try {
    for (let clicks = 0; !placed(); clicks += 1) {
      if (clicks >= MAX_WHEEL_CLICKS) throw new Error(`${clicks} wheel clicks did not bring the bar ${where}`);
      const before = scrollY;
      await wheelDown(1);
      await waitFor("the page to hear a wheel click", () => heard > clicks);
      await scrollEnded(before);
    }
  } finally {
    removeEventListener("wheel", hear);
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
 * What the window paints in area once two pictures in a row hold the same text: a busy machine paints
 * the page's last change late, and a window that never paints it shows the same stale text each time.
 */
async function settledPaint(name: string, area: () => DOMRect): Promise<PaintedRegion> {
  const end = performance.now() + WAIT_MS;
  for (let last = await paintedRegion(name, area); ;) {
    const next = await paintedRegion(name, area);
    if (sameText(last.columns, next.columns)) return next;
    if (performance.now() > end) throw new Error("the window's paint of the selection bar did not settle");
    last = next;
  }
}

/**
 * The bar that the wheel brought into the window after a restart paints the counts it reads: the
 * same counts as it paints anew after search narrowed the rows and was cleared.
 */
export async function restartedBarPaints(name: string, counts: string, search: string): Promise<void> {
  const restarted = await settledPaint(name, countsArea);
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

// Which rows of a long list are in the page: those near the viewport and a few pinned ones, with a gap
// of the right height standing in for each run of the others, so that the list keeps its full
// height, every row can be scrolled to, and focus can step from a pinned row to its neighbours.

/**
 * Rows start..end-1, or the height of a run of rows left out that begins at row `from`. A gap is
 * named by the row it begins at: keyed so, the rendered rows keep their places among the gaps as
 * runs come and go, and no row is moved within the list (a moved row loses the focus, and the
 * browser's focus return and scroll anchoring then move the page).
 */
export type WindowPart = { start: number; end: number } | { gap: number; from: number };

/** How far beyond the viewport rows are rendered, so that scrolling meets rendered rows. */
export const OVERSCAN_PX = 800;
/** Scrolling renders again once the rendered rows no longer reach this far beyond the viewport. */
export const RERENDER_MARGIN_PX = OVERSCAN_PX / 2;
/** Rows rendered on each side of a pinned row: focus can move from it without leaving the rows. */
const PIN_REACH = 2;

export interface RowWindowInput {
  count: number;
  heightOf(index: number): number;
  /** The visible band, in pixels from the top of the list. */
  top: number;
  bottom: number;
  /** Rows rendered, with their neighbours, wherever the viewport is. */
  pinned: readonly number[];
  /** How far beyond the band rows are rendered. */
  overscan?: number;
}

/** The parts to render, in list order; the same parts for inputs that render the same rows. */
export function rowWindow({ count, heightOf, top, bottom, pinned, overscan = OVERSCAN_PX }: RowWindowInput): WindowPart[] {
  if (count === 0) return [];
  const offsets = new Float64Array(count + 1);
  for (let index = 0; index < count; index += 1) offsets[index + 1] = offsets[index]! + heightOf(index);

  const from = top - overscan;
  const to = bottom + overscan;
  let viewStart = 0;
  while (viewStart < count - 1 && offsets[viewStart + 1]! <= from) viewStart += 1;
  let viewEnd = viewStart;
  while (viewEnd < count && (viewEnd === viewStart || offsets[viewEnd]! < to)) viewEnd += 1;

  const spans = [[viewStart, viewEnd] as [number, number]];
  for (const row of pinned) {
    if (row < 0 || row >= count) continue;
    spans.push([Math.max(0, row - PIN_REACH), Math.min(count, row + PIN_REACH + 1)]);
  }
  spans.sort((a, b) => a[0] - b[0]);

  const parts: WindowPart[] = [];
  let next = 0;
  let open: [number, number] | undefined;
  const close = () => {
    if (open === undefined) return;
    if (open[0] > next) parts.push({ gap: offsets[open[0]]! - offsets[next]!, from: next });
    parts.push({ start: open[0], end: open[1] });
    next = open[1];
  };
  for (const span of spans) {
    if (open !== undefined && span[0] <= open[1]) open[1] = Math.max(open[1], span[1]);
    else {
      close();
      open = [...span];
    }
  }
  close();
  if (next < count) parts.push({ gap: offsets[count]! - offsets[next]!, from: next });
  return parts;
}

/** Whether every row that needed renders is among the rows that shown renders. */
export function coversWindow(shown: readonly WindowPart[], needed: readonly WindowPart[]): boolean {
  return needed.every((part) => "gap" in part || shown.some((rows) => "start" in rows && rows.start <= part.start && rows.end >= part.end));
}

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type FocusEvent, type RefObject } from "react";
import { coversWindow, RERENDER_MARGIN_PX, rowWindow, type WindowPart } from "../lib/workspace/row-window";

/** A row's height before any row has been measured. */
const FIRST_ROW_HEIGHT_PX = 80;
/**
 * Measurements in a row that may render again before the page paints. Rows whose heights keep
 * changing (estimates arriving for thousands of rows re-estimate the gaps, and the browser's scroll
 * anchoring moves the viewport over them) would otherwise render without end; past this many, the
 * next measurement waits for a frame.
 */
const SYNC_MEASUREMENTS_MAX = 8;

interface Band {
  top: number;
  bottom: number;
}

/** What the owner of a list keeps of it while it is not shown. */
export interface KeptRows {
  /** Each row's measured height, by its key. */
  heights: Map<string, number>;
  /** Where the list last stood in the page, in pixels from the page's top. */
  top?: number;
}

/** A list's rows, kept from none shown yet. */
export const keptRows = (): KeptRows => ({ heights: new Map() });

export interface RowWindow<E extends HTMLElement> {
  /** What to render in the list element: runs of rows, and one gap element for each run left out. */
  parts: readonly WindowPart[];
  /** The element whose children are the rendered rows and gaps, one child each, in order. */
  list: RefObject<E | null>;
  /** Focus inside the list keeps the focused row and its neighbours rendered. */
  onFocus(event: FocusEvent<E>): void;
  /** Renders the row of the key, with its neighbours, as if it held the focus: the focus is about to go there. */
  pin(key: string): void;
}

/** The band of the viewport over the element, in pixels from its top. */
function bandOf(element: HTMLElement | null): Band {
  const top = element?.getBoundingClientRect().top ?? 0;
  return { top: -top, bottom: window.innerHeight - top };
}

/** The list index of each rendered child, undefined for a gap. */
function childIndices(parts: readonly WindowPart[]): (number | undefined)[] {
  return parts.flatMap((part) => ("gap" in part ? [undefined] : Array.from({ length: part.end - part.start }, (_, offset) => part.start + offset)));
}

/** Each row's measured height, or the mean of the measured ones for a row not yet rendered. */
function heightsOf(keys: readonly string[], known: ReadonlyMap<string, number>): (index: number) => number {
  let total = 0;
  for (const height of known.values()) total += height;
  const guess = known.size > 0 ? total / known.size : FIRST_ROW_HEIGHT_PX;
  return (index) => known.get(keys[index]!) ?? guess;
}

/**
 * Renders only the rows of a long list near the viewport, and the first, the last and the focused
 * row with their neighbours, so that the page scrolls through all of them and Tab steps through
 * them in order. Rows are measured once rendered; keys name them across renders. What the owner
 * keeps outlives the list: a list shown again renders from its first render the rows that fill the
 * view, at their heights, instead of laying out the rows a first guess asks for.
 */
export function useRowWindow<E extends HTMLElement>(keys: readonly string[], owned?: KeptRows): RowWindow<E> {
  const list = useRef<E | null>(null);
  const [own] = useState(keptRows);
  const kept = owned ?? own;
  const heights = useRef(kept.heights);
  const passes = useRef(0);
  // The heights the window was last computed with: a measurement that changes one computes it again.
  const [measured, setMeasured] = useState<ReadonlyMap<string, number>>(() => new Map(heights.current));
  const [band, setBand] = useState<Band>(() => {
    const top = kept.top === undefined ? 0 : window.scrollY - kept.top;
    return { top, bottom: top + window.innerHeight };
  });
  const [focused, setFocused] = useState<string>();

  const parts = useMemo(() => {
    const focusedIndex = focused === undefined ? -1 : keys.indexOf(focused);
    return rowWindow({ count: keys.length, heightOf: heightsOf(keys, measured), ...band, pinned: [0, keys.length - 1, focusedIndex] });
  }, [keys, band, focused, measured]);

  const latest = useRef({ parts, keys });
  latest.current = { parts, keys };

  // Once the rows are in the page: their heights, and where the viewport stands over them.
  useLayoutEffect(() => {
    const element = list.current;
    if (!element) return;
    let changed = false;
    childIndices(parts).forEach((index, child) => {
      const row = element.children[child];
      if (index === undefined || !row) return;
      const key = keys[index]!;
      const height = row.getBoundingClientRect().height;
      if (Math.abs((heights.current.get(key) ?? -1) - height) >= 0.5) changed = true;
      heights.current.set(key, height);
    });
    const now = bandOf(element);
    kept.top = window.scrollY - now.top;
    const apply = () => {
      if (changed) setMeasured(new Map(heights.current));
      setBand((shown) => (Math.abs(shown.top - now.top) < 0.5 && Math.abs(shown.bottom - now.bottom) < 0.5 ? shown : now));
    };
    // Counted per frame: the first measurement of a frame starts the count again after it.
    if (passes.current === 0) requestAnimationFrame(() => (passes.current = 0));
    passes.current += 1;
    if (passes.current <= SYNC_MEASUREMENTS_MAX) return apply();
    const frame = requestAnimationFrame(() => {
      passes.current = 0;
      apply();
    });
    return () => cancelAnimationFrame(frame);
  }, [parts, keys, kept]);

  // Scrolling and resizing render again only once the rendered rows no longer cover the viewport.
  useEffect(() => {
    const follow = () => {
      const now = bandOf(list.current);
      const { parts: shown, keys: current } = latest.current;
      const needed = rowWindow({ count: current.length, heightOf: heightsOf(current, heights.current), ...now, pinned: [], overscan: RERENDER_MARGIN_PX });
      if (!coversWindow(shown, needed)) setBand(now);
    };
    window.addEventListener("scroll", follow, { passive: true });
    window.addEventListener("resize", follow);
    return () => {
      window.removeEventListener("scroll", follow);
      window.removeEventListener("resize", follow);
    };
  }, []);

  const onFocus = useCallback((event: FocusEvent<E>) => {
    const element = list.current;
    if (!element) return;
    const child = [...element.children].findIndex((row) => row.contains(event.target));
    const index = child < 0 ? undefined : childIndices(latest.current.parts)[child];
    if (index !== undefined) setFocused(latest.current.keys[index]);
  }, []);

  return { parts, list, onFocus, pin: setFocused };
}

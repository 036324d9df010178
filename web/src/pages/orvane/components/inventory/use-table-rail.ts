import { useLayoutEffect, useRef, type RefObject } from "react";

export interface TableRail {
  /** The element that scrolls the table sideways. */
  wrap: RefObject<HTMLDivElement | null>;
  /** The scroll bar kept in sight below the table, which scrolls it with the wrap. */
  rail: RefObject<HTMLDivElement | null>;
}

/**
 * Scrolls a table's wrap and its rail together: the wrap's own scroll bar stands at the table's end,
 * out of sight below a long table, while the rail sticks to the window's bottom edge. What the one
 * scrolls, the other follows, while the table is shown.
 */
export function useTableRail(shown: boolean): TableRail {
  const wrap = useRef<HTMLDivElement>(null);
  const rail = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const table = wrap.current;
    const bar = rail.current;
    if (!table || !bar) return;
    const follow = (from: HTMLElement, to: HTMLElement) => () => {
      if (to.scrollLeft !== from.scrollLeft) to.scrollLeft = from.scrollLeft;
    };
    const byTable = follow(table, bar);
    const byRail = follow(bar, table);
    table.addEventListener("scroll", byTable, { passive: true });
    bar.addEventListener("scroll", byRail, { passive: true });
    return () => {
      table.removeEventListener("scroll", byTable);
      bar.removeEventListener("scroll", byRail);
    };
  }, [shown]);
  return { wrap, rail };
}

import { useDeferredValue, useEffect, useMemo, useState } from "react";
import { DEFAULT_INVENTORY_FILTERS, filterInventory, inventoryFilterOptions, type InventoryFilterState } from "../../lib/workspace/inventory-filters";
import type { InventoryItem, LedgerDocument } from "../../lib/ledger/types";
import { keepPresent, toggleId, trackedItems } from "../../lib/workspace/workspace";
import { keptRows, type KeptRows } from "../use-row-window";

const NO_SELECTION: readonly string[] = [];

export interface InventoryView {
  filters: InventoryFilterState;
  setFilters(next: InventoryFilterState): void;
  /** The selected items' ids; only present items stay selected. */
  selection: readonly string[];
  toggle(id: string): void;
  /** Adds the present items the table shows. */
  selectVisible(): void;
  clearSelection(): void;
  /** How many items the workspace tracks: every item not absent. */
  trackedCount: number;
  /** The items the table shows under the filters. */
  visibleItems: readonly InventoryItem[];
  /** The qualities and locations the filters offer. */
  options: { qualities: readonly string[]; locations: readonly string[] };
  /** How many selected items the filters hide. */
  hiddenSelected: number;
  /** Some present item the table shows is not selected. */
  canSelectVisible: boolean;
  /** The sticky selection bar's height, which the rows' scroll margin clears. */
  barHeight: number;
  setBarHeight(height: number): void;
  /** The table's rows' heights and place, kept while the other tabs are shown. */
  rows: KeptRows;
}

/** The inventory tab's filters and selection, kept across the other tabs for one owner's ledger. */
export function useInventoryView(ledger: LedgerDocument | undefined): InventoryView {
  const [filters, setFilters] = useState<InventoryFilterState>(DEFAULT_INVENTORY_FILTERS);
  // The fields answer each keystroke at once; the table follows in a render that yields to input.
  const tableFilters = useDeferredValue(filters);
  const [selection, setSelection] = useState<readonly string[]>([]);
  const [barHeight, setBarHeight] = useState(0);
  const [rows] = useState(keptRows);

  const items = useMemo(() => trackedItems(ledger), [ledger]);
  // The selection matters to the visible items only while the table shows selected items alone.
  const filterSelection = tableFilters.selectedOnly ? selection : NO_SELECTION;
  const visibleItems = useMemo(() => (ledger ? filterInventory(ledger, tableFilters, filterSelection) : []), [ledger, tableFilters, filterSelection]);
  const options = useMemo(() => (ledger ? inventoryFilterOptions(ledger) : { qualities: [], locations: [] }), [ledger]);

  useEffect(() => {
    if (ledger) setSelection((ids) => keepPresent(ids, ledger));
  }, [ledger]);

  const { hiddenSelected, unselectedVisible } = useMemo(() => {
    const visibleIds = new Set(visibleItems.map((item) => item.id));
    const selectedIds = new Set(selection);
    return {
      hiddenSelected: selection.filter((id) => !visibleIds.has(id)).length,
      unselectedVisible: visibleItems.filter((item) => item.status === "present" && !selectedIds.has(item.id)),
    };
  }, [visibleItems, selection]);

  return {
    filters,
    setFilters,
    selection,
    toggle: (id) => setSelection((ids) => toggleId(ids, id)),
    selectVisible: () => setSelection((ids) => [...ids, ...unselectedVisible.map((item) => item.id)]),
    clearSelection: () => setSelection([]),
    trackedCount: items.length,
    visibleItems,
    options,
    hiddenSelected,
    canSelectVisible: unselectedVisible.length > 0,
    barHeight,
    setBarHeight,
    rows,
  };
}

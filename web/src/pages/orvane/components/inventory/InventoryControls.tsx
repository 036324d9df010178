import { useId, useLayoutEffect, useRef, type ReactNode } from "react";
import { t } from "@/i18n";
import { DEFAULT_INVENTORY_FILTERS, PRICE_STATE_FILTERS, type InventoryFilterState, type PriceStateFilter } from "../../lib/workspace/inventory-filters";
import { Button } from "../Button";

export interface InventoryControlsProps {
  filters: InventoryFilterState;
  onChange(next: InventoryFilterState): void;
  qualities: readonly string[];
  locations: readonly string[];
  visibleCount: number;
  totalCount: number;
  selectedCount: number;
  hiddenSelectedCount: number;
  canSelectVisible: boolean;
  onSelectVisible(): void;
  onDeselectAll(): void;
  /** Further actions after the two selection buttons. */
  children?: ReactNode;
  /** A text after the counts, empty while there is nothing to tell. */
  status?: ReactNode;
  /** Told the selection bar's height whenever it changes: the rows below keep their focus clear of it. */
  onBarHeight?(height: number): void;
}

function isDefault(filters: InventoryFilterState): boolean {
  return (Object.keys(DEFAULT_INVENTORY_FILTERS) as (keyof InventoryFilterState)[]).every((field) => filters[field] === DEFAULT_INVENTORY_FILTERS[field]);
}

/** The inventory's filter fields and its sticky selection bar. */
export function InventoryControls(props: InventoryControlsProps) {
  const { filters, onChange } = props;
  const barLabel = useId();
  const bar = useRef<HTMLDivElement>(null);
  const onBarHeight = useRef(props.onBarHeight);
  onBarHeight.current = props.onBarHeight;
  const set = <K extends keyof InventoryFilterState>(field: K, value: InventoryFilterState[K]) => onChange({ ...filters, [field]: value });

  useLayoutEffect(() => {
    const element = bar.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => onBarHeight.current?.(element.getBoundingClientRect().height));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  return (
    <>
      <section className="ov-inventory-controls" aria-label={t("orvane:inventory.controls")}>
        <div className="ov-inventory-fields">
          <label className="ov-inventory-search">
            {t("orvane:inventory.search")}
            <input
              type="search"
              value={filters.query}
              placeholder={t("orvane:inventory.searchPlaceholder")}
              onChange={(event) => set("query", event.target.value)}
            />
          </label>
          <label>
            {t("orvane:inventory.quality")}
            <select value={filters.quality} onChange={(event) => set("quality", event.target.value)}>
              <option value="">{t("orvane:inventory.allQualities")}</option>
              {props.qualities.map((quality) => (
                <option key={quality} value={quality}>
                  {quality}
                </option>
              ))}
            </select>
          </label>
          <label>
            {t("orvane:inventory.stashLocation")}
            <select value={filters.location} onChange={(event) => set("location", event.target.value)}>
              <option value="">{t("orvane:inventory.allLocations")}</option>
              {props.locations.map((location) => (
                <option key={location} value={location}>
                  {location}
                </option>
              ))}
            </select>
          </label>
          <label>
            {t("orvane:inventory.priceState")}
            <select value={filters.priceState} onChange={(event) => set("priceState", event.target.value as PriceStateFilter)}>
              {PRICE_STATE_FILTERS.map((state) => (
                <option key={state} value={state}>
                  {t(`orvane:inventory.priceStates.${state}`)}
                </option>
              ))}
            </select>
          </label>
        </div>
        <div className="ov-inventory-options">
          <label>
            <input type="checkbox" checked={filters.onlyNew} onChange={(event) => set("onlyNew", event.target.checked)} />
            {t("orvane:onlyNew")}
          </label>
          <label>
            <input type="checkbox" checked={filters.selectedOnly} onChange={(event) => set("selectedOnly", event.target.checked)} />
            {t("orvane:inventory.selectedOnly")}
          </label>
          <Button type="button" unavailable={isDefault(filters)} onClick={() => onChange({ ...DEFAULT_INVENTORY_FILTERS })}>
            {t("orvane:inventory.clearFilters")}
          </Button>
        </div>
      </section>
      <div ref={bar} className="ov-inventory-selection-bar" role="group" aria-labelledby={barLabel}>
        <div className="ov-inventory-selection">
          {/* A count that changes is a new text node: WebKitGTK's DMABUF renderer kept painting a
              count changed in place while the same update moved the sticky bar below the window
              (as the ledger read at the start does), and the wheel then brought in the old count.
              The hidden selection and the status follow the counts on their lines, which the bar's
              buttons make as high as two of them: what comes and goes there leaves the bar's
              height, and the rows below it, alone. */}
          <div className="ov-inventory-counts">
            <span aria-live="polite">
              <span key={`${props.visibleCount}/${props.totalCount}`}>
                {t("orvane:inventory.visibleCount", { visible: props.visibleCount, total: props.totalCount })}
              </span>
              <span key={props.selectedCount} id={barLabel}>
                {t("orvane:selected", { count: props.selectedCount })}
              </span>
            </span>
            {props.hiddenSelectedCount > 0 && (
              <span className="ov-hidden-selection">{t("orvane:inventory.hiddenSelected", { count: props.hiddenSelectedCount })}</span>
            )}
            {props.status}
          </div>
          <div className="ov-inventory-actions">
            <Button type="button" unavailable={!props.canSelectVisible} onClick={props.onSelectVisible}>
              {t("orvane:inventory.selectVisible")}
            </Button>
            <Button type="button" unavailable={props.selectedCount === 0} onClick={props.onDeselectAll}>
              {t("orvane:inventory.deselectAll")}
            </Button>
            {props.children}
          </div>
        </div>
      </div>
    </>
  );
}

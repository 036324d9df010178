import { t } from "../../../i18n";
import { supportsAffixSearch } from "../lib/affix-search";
import { inventoryRow } from "../lib/inventory-rows";
import { priceCheckError } from "../lib/price-check-status";
import type { InventoryItem, LedgerDocument, PriceEstimate } from "../lib/types";
import { SAMPLE_PRICE_SOURCE } from "../lib/types";
import { ItemInspection } from "./ItemInspection";
import { priceLabel } from "./ValuationDetails";

export interface InventoryTableProps {
  document: LedgerDocument;
  visibleItems: readonly InventoryItem[];
  selected: readonly string[];
  onSelect(id: string): void;
  onPriceCheck?(item: InventoryItem): void;
  priceCheckBusy?: boolean;
  onInspectPrice(item: InventoryItem, saved: PriceEstimate): void;
  onReview?(item: InventoryItem): void;
  onCreate?(item: InventoryItem, saved: PriceEstimate): void;
  onManageListing?(): void;
}

const NO_TIME = "—";
/** Stands for a row's value in a text looked up once per render. */
const SLOT = "\u0000slot\u0000";

let dateTimeFormat: Intl.DateTimeFormat | undefined;

/** A local date and time in the web view's default locale, as `toLocaleString` gives it. */
function localTime(time: number | undefined): string {
  if (time === undefined) return NO_TIME;
  dateTimeFormat ??= new Intl.DateTimeFormat(undefined, { year: "numeric", month: "numeric", day: "numeric", hour: "numeric", minute: "numeric", second: "numeric" });
  return dateTimeFormat.format(time);
}

/**
 * Text lookups of one render: every row shares the same few texts, so each is looked up once, and a
 * text with a value is looked up once with a slot that each row fills.
 */
function renderTexts() {
  const texts = new Map<string, string>();
  const text = (key: string) => {
    let value = texts.get(key);
    if (value === undefined) {
      value = t(key);
      texts.set(key, value);
    }
    return value;
  };
  const templates = new Map<string, string>();
  const filled = (key: string, name: "name" | "time", value: string) => {
    let template = templates.get(key);
    if (template === undefined) {
      template = t(key, { [name]: SLOT });
      templates.set(key, template);
    }
    return template.split(SLOT).join(value);
  };
  return { text, filled };
}

/** The inventory's rows: item, location, saved price, check state and the row's actions. */
export function InventoryTable(props: InventoryTableProps) {
  const { document, visibleItems, priceCheckBusy = false } = props;
  const selected = new Set(props.selected);
  const now = Date.now();
  const seasonId = document.realm.seasonId;
  const { text, filled } = renderTexts();

  if (visibleItems.length === 0) {
    const anyItem = document.inventory.items.some((item) => item.status !== "absent");
    return <p className="ov-empty">{anyItem ? text("orvane:inventory.noMatchingItems") : text("orvane:noItems")}</p>;
  }

  return (
    <div className="ov-table-wrap">
      <table className="ov-table">
        <thead>
          <tr>
            <th>
              <span className="ov-sr-only">{text("orvane:selection")}</span>
            </th>
            <th>{text("orvane:item")}</th>
            <th>{text("orvane:location")}</th>
            <th>{text("orvane:estimate")}</th>
            <th>{text("orvane:stateLabel")}</th>
            <th>
              <span className="ov-sr-only">{text("orvane:actions")}</span>
            </th>
          </tr>
        </thead>
        <tbody>
          {visibleItems.map((item) => {
            const row = inventoryRow(document, item, now);
            const { saved, current, latestJob } = row;
            const present = item.status === "present";
            const jobActive = latestJob?.state === "queued" || latestJob?.state === "running";
            const offersPrice = props.onPriceCheck !== undefined && (saved === undefined || supportsAffixSearch(item));
            return (
              <tr key={item.id}>
                <td>
                  <input
                    type="checkbox"
                    aria-label={filled("orvane:selectItem", "name", item.name)}
                    checked={selected.has(item.id)}
                    disabled={!present}
                    onChange={() => props.onSelect(item.id)}
                  />
                </td>
                <td>
                  <div className="ov-item">
                    <ItemInspection item={item} seasonId={seasonId} />
                    <div>
                      <strong>{item.name}</strong>
                      {item.quantity > 1 && <small>× {item.quantity}</small>}
                      <small>
                        {item.attributes.quality} · {row.firstSeen ? text("orvane:firstSeen") : text("orvane:tracked")}
                      </small>
                    </div>
                  </div>
                </td>
                <td className="ov-location">
                  {item.location}
                  <small>{text(`orvane:sourceStatus.${row.source?.status ?? "stale"}`)}</small>
                  <small>{filled("orvane:sourceLastSuccess", "time", localTime(row.sourceWatermark))}</small>
                </td>
                <td>
                  {saved === undefined ? (
                    "—"
                  ) : (
                    <>
                      <span className="ov-price">{priceLabel(saved, item)}</span>
                      <small>{saved.source === SAMPLE_PRICE_SOURCE ? text("orvane:sampleEstimate") : text("orvane:market.askingPrice")}</small>
                      {current === undefined && <small>{text("orvane:market.savedOlder")}</small>}
                      {saved.market?.valuation?.method === "nearest" && <span className="ov-badge review">{text("orvane:market.nearestBadge")}</span>}
                    </>
                  )}
                </td>
                <td>
                  <span className={row.badgeClass === undefined ? "ov-badge" : `ov-badge ${row.badgeClass}`}>{text(row.badgeKey)}</span>
                  {row.failure !== undefined && <small>{priceCheckError(row.failure)}</small>}
                </td>
                <td>
                  {offersPrice && (
                    <button
                      type="button"
                      className="ov-link"
                      aria-label={saved ? filled("orvane:affixSearch.refineItem", "name", item.name) : filled("orvane:priceItem", "name", item.name)}
                      disabled={priceCheckBusy || !present || jobActive}
                      onClick={() => props.onPriceCheck?.(item)}
                    >
                      {saved ? text("orvane:affixSearch.refine") : text("orvane:priceOne")}
                    </button>
                  )}
                  {props.onManageListing && row.hasManagedListing && (
                    <button type="button" className="ov-link" onClick={props.onManageListing}>
                      {text("orvane:listing.manage")}
                    </button>
                  )}
                  {saved && (
                    <button
                      type="button"
                      className="ov-link"
                      aria-label={filled("orvane:market.viewItem", "name", item.name)}
                      onClick={() => props.onInspectPrice(item, saved)}
                    >
                      {text("orvane:market.view")}
                    </button>
                  )}
                  {props.onReview && (
                    <button
                      type="button"
                      className="ov-link"
                      disabled={!(current !== undefined && present && current.status === "priced")}
                      onClick={() => props.onReview?.(item)}
                    >
                      {text("orvane:reviewListing")}
                    </button>
                  )}
                  {props.onCreate && saved && present && (
                    <button type="button" className="ov-link" onClick={() => props.onCreate?.(item, saved)}>
                      {text("orvane:listing.review")}
                    </button>
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}

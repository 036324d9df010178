import { memo, type ReactNode, useCallback, useImperativeHandle, useLayoutEffect, useMemo, useRef, useState, type Ref, type RefObject } from "react";
import { supportsAffixSearch } from "../../lib/rolls/affix-search";
import { inventoryRow, type InventoryRow } from "../../lib/workspace/inventory-rows";
import { priceCheckError } from "../../lib/workspace/price-check-status";
import { sharedTexts, type SharedTexts } from "../../lib/workspace/shared-texts";
import type { InventoryItem, LedgerDocument, PriceEstimate } from "../../lib/ledger/types";
import { SAMPLE_PRICE_SOURCE } from "../../lib/ledger/types";
import { ItemInspection } from "./ItemInspection";
import { type KeptRows, useRowWindow } from "../use-row-window";
import { useTableRail } from "./use-table-rail";
import { priceLabel } from "../dialogs/ValuationDetails";
import { Button } from "../Button";

export interface InventoryTableProps {
  ledger: LedgerDocument;
  visibleItems: readonly InventoryItem[];
  selected: readonly string[];
  onSelect(id: string): void;
  onPriceCheck?(item: InventoryItem): void;
  priceCheckBusy?: boolean;
  /** The rows' heights and place, kept by the owner while the table is not shown. */
  keptRows?: KeptRows;
  /** Whether a pass of the runner holds a running job; read as the rows render, which they do again as a check ends. */
  jobHeld?(jobId: string): boolean;
  onInspectPrice(item: InventoryItem, saved: PriceEstimate): void;
  onReview?(item: InventoryItem): void;
  onCreate?(item: InventoryItem, saved: PriceEstimate): void;
  onManageListing?(): void;
  ref?: Ref<InventoryTableHandle>;
}

/** A row's action that the focus can be sent to: the price or refine action, the local draft's, the listing dialog's. */
export type RowAction = "price" | "review" | "create";

export interface InventoryTableHandle {
  /**
   * Moves the focus into the item's row, rendering it first when it is out of the page: to the
   * action; when the row does not offer it, to its saved check in place of a price check, else to
   * the row's checkbox. Answers false when the table does not show the item.
   */
  focusRow(itemId: string, action: RowAction): boolean;
}

/** A request for the focus, for one row; each request is a new one. */
interface FocusRequest {
  itemId: string;
  action: RowAction;
}

const NO_TIME = "—";
const NO_ESTIMATE = "—";
const COLUMNS = 6;
/** The realm origin whose checks are the market's, some of them closest-listing estimates with a badge. */
const MARKET_ORIGIN = "live";
/** A run of rows left out of the page: only its height. */
const GAP_CELL = { padding: 0, border: 0 } as const;

let dateTimeFormat: Intl.DateTimeFormat | undefined;

/** A local date and time in the web view's default locale, as `toLocaleString` gives it. */
function localTime(time: number | undefined): string {
  if (time === undefined) return NO_TIME;
  dateTimeFormat ??= new Intl.DateTimeFormat(undefined, {
    year: "numeric",
    month: "numeric",
    day: "numeric",
    hour: "numeric",
    minute: "numeric",
    second: "numeric",
  });
  return dateTimeFormat.format(time);
}

/** The table's actions, the same object across renders while the same ones are offered. */
interface RowActions {
  select(id: string): void;
  priceCheck?(item: InventoryItem): void;
  jobHeld(jobId: string): boolean;
  inspectPrice(item: InventoryItem, saved: PriceEstimate): void;
  review?(item: InventoryItem): void;
  create?(item: InventoryItem, saved: PriceEstimate): void;
  manageListing?(): void;
  /** The row has taken the focus it was asked for. */
  focusTaken(request: FocusRequest): void;
}

interface ItemRowProps {
  item: InventoryItem;
  row: InventoryRow;
  seasonId: string;
  selected: boolean;
  priceCheckBusy: boolean;
  actions: RowActions;
  texts: SharedTexts;
  /** The source's last successful read as shown; rows of one source share it. */
  lastSuccess: string;
  /** Where in this row the focus is asked to go. */
  focusRequest?: FocusRequest;
  /** The realm's checks are the market's: estimates are asking prices, some with the closest-listing badge. */
  marketChecks: boolean;
}

/** Moves the focus as the request asks, once per request, to the action or else to the checkbox. */
function useFocusRequest(
  request: FocusRequest | undefined,
  controls: Record<RowAction | "select" | "view", RefObject<HTMLElement | null>>,
  taken: (request: FocusRequest) => void,
) {
  useLayoutEffect(() => {
    if (!request) return;
    // A row that no longer offers its price check offers its saved check in its stead.
    const instead = request.action === "price" ? controls.view.current : null;
    const target = controls[request.action].current ?? instead ?? controls.select.current;
    target?.focus({ preventScroll: true });
    taken(request);
  }, [request, controls, taken]);
}

/**
 * The focused price check that goes from its row as its check saves an estimate that cannot be
 * refined hands the focus to the saved check that takes its place: the browser would hand it to the
 * document, and the next Tab would start at the top of the page.
 */
function usePassedFocus(price: RefObject<HTMLButtonElement | null>, view: RefObject<HTMLButtonElement | null>, offersPrice: boolean) {
  // Read as the row renders: once the commit has taken the button away, the focus is the document's.
  const priceFocused = price.current !== null && document.activeElement === price.current;
  useLayoutEffect(() => {
    if (offersPrice || !priceFocused) return;
    const now = document.activeElement;
    if (now === null || now === document.body) view.current?.focus({ preventScroll: true });
  }, [offersPrice, priceFocused, view]);
}

/** A line of text, never seen, that keeps a place. */
const NO_TEXT = "\u00a0";
/** Two lines of small text, never seen: the place of a failure's text kept in the state cell. */
const TWO_LINES = `${NO_TEXT}\n${NO_TEXT}`;

/**
 * The row's action of one kind, or its place kept empty while the row does not offer it: each kind of
 * action the table offers stands in the same place in every row, whichever others come and go.
 */
function kept(action: ReactNode): ReactNode {
  return action || <span className="ov-link ov-reserved" aria-hidden="true" data-text={NO_TEXT} />;
}

/** What kind of price the estimate is; before there is one, the kind the realm's checks give. */
function estimateSource(saved: PriceEstimate | undefined, marketChecks: boolean, text: SharedTexts["text"]): string {
  const sample = saved === undefined ? !marketChecks : saved.source === SAMPLE_PRICE_SOURCE;
  return sample ? text("orvane:sampleEstimate") : text("orvane:market.askingPrice");
}

/** One item's row; rows whose inputs are unchanged are not rendered again. */
const ItemRow = memo(function ItemRow({
  item,
  row,
  seasonId,
  selected,
  priceCheckBusy,
  actions,
  texts,
  lastSuccess,
  focusRequest,
  marketChecks,
}: ItemRowProps) {
  const select = useRef<HTMLInputElement>(null);
  const price = useRef<HTMLButtonElement>(null);
  const review = useRef<HTMLButtonElement>(null);
  const create = useRef<HTMLButtonElement>(null);
  const view = useRef<HTMLButtonElement>(null);
  const controls = useMemo(() => ({ select, price, review, create, view }), []);
  useFocusRequest(focusRequest, controls, actions.focusTaken);
  const { text, filled } = texts;
  const { saved, current, latestJob } = row;
  const present = item.status === "present";
  // A running job that no pass holds is stranded: the row's check recovers it and prices the item.
  const jobActive = latestJob?.state === "queued" || (latestJob?.state === "running" && actions.jobHeld(latestJob.id));
  const offersPrice = actions.priceCheck !== undefined && (saved === undefined || supportsAffixSearch(item));
  usePassedFocus(price, view, offersPrice);
  return (
    <tr>
      <td>
        <input
          ref={select}
          type="checkbox"
          aria-label={filled("orvane:selectItem", "name", item.name)}
          checked={selected}
          aria-disabled={!present || undefined}
          onChange={() => present && actions.select(item.id)}
        />
      </td>
      <td>
        <div className="ov-item">
          <ItemInspection item={item} seasonId={seasonId} />
          <div>
            <strong>
              <bdi>{item.name}</bdi>
            </strong>
            {item.quantity > 1 && <small>{`× ${item.quantity}`}</small>}
            <small>
              <bdi>{item.attributes.quality}</bdi>
              {` · ${row.firstSeen ? text("orvane:firstSeen") : text("orvane:tracked")}`}
            </small>
          </div>
        </div>
      </td>
      <td className="ov-location">
        <bdi>{item.location}</bdi>
        <small>{text(`orvane:sourceStatus.${row.source?.status ?? "stale"}`)}</small>
        <small>{lastSuccess}</small>
      </td>
      <td>
        <div className="ov-estimate">
          <div>
            {saved === undefined ? (
              NO_ESTIMATE
            ) : (
              <>
                <span className="ov-price">{priceLabel(saved, item)}</span>
                <small>{estimateSource(saved, marketChecks, text)}</small>
                {current === undefined && <small>{text("orvane:market.savedOlder")}</small>}
                {saved.market?.valuation?.method === "nearest" && <span className="ov-badge review">{text("orvane:market.nearestBadge")}</span>}
              </>
            )}
          </div>
          <div className="ov-reserved" aria-hidden="true">
            <span className="ov-price" data-text={saved ? priceLabel(saved, item) : NO_ESTIMATE} />
            <small data-text={estimateSource(saved, marketChecks, text)} />
            <small data-text={text("orvane:market.savedOlder")} />
            {marketChecks && <span className="ov-badge review" data-text={text("orvane:market.nearestBadge")} />}
          </div>
        </div>
      </td>
      <td>
        <div className="ov-state">
          <div>
            <span className={row.badgeClass === undefined ? "ov-badge" : `ov-badge ${row.badgeClass}`}>{text(row.badgeKey)}</span>
            {row.failure !== undefined && <small>{priceCheckError(row.failure)}</small>}
          </div>
          <div className="ov-reserved" aria-hidden="true">
            <span className="ov-badge" data-text={NO_TEXT} />
            <small data-text={TWO_LINES} />
          </div>
        </div>
      </td>
      <td>
        <div className="ov-row-actions">
          {actions.priceCheck &&
            kept(
              offersPrice && (
                <Button
                  ref={price}
                  type="button"
                  className="ov-link"
                  aria-label={saved ? filled("orvane:affixSearch.refineItem", "name", item.name) : filled("orvane:priceItem", "name", item.name)}
                  unavailable={priceCheckBusy || !present || jobActive}
                  onClick={() => actions.priceCheck?.(item)}
                >
                  {saved ? text("orvane:affixSearch.refine") : text("orvane:priceOne")}
                </Button>
              ),
            )}
          {kept(
            saved && (
              <button
                ref={view}
                type="button"
                className="ov-link"
                aria-label={filled("orvane:market.viewItem", "name", item.name)}
                onClick={() => actions.inspectPrice(item, saved)}
              >
                {text("orvane:market.view")}
              </button>
            ),
          )}
          {actions.review && (
            <Button
              ref={review}
              type="button"
              className="ov-link"
              unavailable={!(current !== undefined && present && current.status === "priced")}
              onClick={() => actions.review?.(item)}
            >
              {text("orvane:reviewListing")}
            </Button>
          )}
          {actions.create &&
            kept(
              saved && present && (
                <button ref={create} type="button" className="ov-link" onClick={() => actions.create?.(item, saved)}>
                  {text("orvane:listing.review")}
                </button>
              ),
            )}
          {actions.manageListing &&
            kept(
              row.hasManagedListing && (
                <button type="button" className="ov-link" onClick={actions.manageListing}>
                  {text("orvane:listing.manage")}
                </button>
              ),
            )}
        </div>
      </td>
    </tr>
  );
});

/**
 * Actions that call the latest given handlers: the page passes new functions each render, and rows
 * compare their inputs, so the object changes only when an action is offered or withdrawn.
 */
function useRowActions(props: InventoryTableProps, focusTaken: (request: FocusRequest) => void): RowActions {
  const latest = useRef(props);
  latest.current = props;
  const priceCheck = props.onPriceCheck !== undefined;
  const review = props.onReview !== undefined;
  const create = props.onCreate !== undefined;
  const manageListing = props.onManageListing !== undefined;
  return useMemo(
    () => ({
      select: (id) => latest.current.onSelect(id),
      inspectPrice: (item, saved) => latest.current.onInspectPrice(item, saved),
      priceCheck: priceCheck ? (item) => latest.current.onPriceCheck?.(item) : undefined,
      jobHeld: (jobId) => latest.current.jobHeld?.(jobId) ?? true,
      review: review ? (item) => latest.current.onReview?.(item) : undefined,
      create: create ? (item, saved) => latest.current.onCreate?.(item, saved) : undefined,
      manageListing: manageListing ? () => latest.current.onManageListing?.() : undefined,
      focusTaken,
    }),
    [priceCheck, review, create, manageListing, focusTaken],
  );
}

/**
 * The inventory's rows: item, location, saved price, check state and the row's actions. Only the rows
 * near the viewport are in the page (and the first, the last and the focused one), so a stash of
 * thousands renders, filters and scrolls at once; every row is reached by scrolling and by Tab.
 */
export function InventoryTable(props: InventoryTableProps) {
  const { ledger, visibleItems, priceCheckBusy = false } = props;
  const [focusRequest, setFocusRequest] = useState<FocusRequest>();
  const focusTaken = useCallback((taken: FocusRequest) => setFocusRequest((request) => (request === taken ? undefined : request)), []);
  const actions = useRowActions(props, focusTaken);
  const keys = useMemo(() => visibleItems.map((item) => item.id), [visibleItems]);
  const { parts, list, onFocus, pin } = useRowWindow<HTMLTableSectionElement>(keys, props.keptRows);
  const { wrap, rail } = useTableRail(visibleItems.length > 0);
  useImperativeHandle(
    props.ref,
    () => ({
      focusRow(itemId, action) {
        if (!keys.includes(itemId)) return false;
        pin(itemId);
        setFocusRequest({ itemId, action });
        return true;
      },
    }),
    [keys, pin],
  );
  const texts = sharedTexts();
  const { text } = texts;

  if (visibleItems.length === 0) {
    const anyItem = ledger.inventory.items.some((item) => item.status !== "absent");
    return <p className="ov-empty">{anyItem ? text("orvane:inventory.noMatchingItems") : text("orvane:noItems")}</p>;
  }

  const marketChecks = ledger.realm.origin === MARKET_ORIGIN;
  const selected = new Set(props.selected);
  const now = Date.now();
  const seasonId = ledger.realm.seasonId;
  const lastSuccess = new Map<number | undefined, string>();
  const lastSuccessOf = (time: number | undefined) => {
    let shown = lastSuccess.get(time);
    if (shown === undefined) {
      shown = texts.filled("orvane:sourceLastSuccess", "time", localTime(time));
      lastSuccess.set(time, shown);
    }
    return shown;
  };
  const rowOf = (item: InventoryItem) => {
    const row = inventoryRow(ledger, item, now);
    return (
      <ItemRow
        key={item.id}
        item={item}
        row={row}
        seasonId={seasonId}
        selected={selected.has(item.id)}
        priceCheckBusy={priceCheckBusy}
        actions={actions}
        texts={texts}
        lastSuccess={lastSuccessOf(row.sourceWatermark)}
        focusRequest={focusRequest?.itemId === item.id ? focusRequest : undefined}
        marketChecks={marketChecks}
      />
    );
  };
  return (
    <>
      <div ref={wrap} className="ov-table-wrap">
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
          <tbody ref={list} onFocus={onFocus}>
            {/* One flat list keyed by item, so that a row keeps its elements (and focus) as gaps come and go. */}
            {parts.flatMap((part) =>
              "gap" in part
                ? [
                    <tr key={`gap-${part.from}`} aria-hidden="true">
                      <td colSpan={COLUMNS} style={{ ...GAP_CELL, height: part.gap }} />
                    </tr>,
                  ]
                : visibleItems.slice(part.start, part.end).map(rowOf),
            )}
          </tbody>
        </table>
      </div>
      <div ref={rail} className="ov-table-rail" aria-hidden="true">
        <div />
      </div>
    </>
  );
}

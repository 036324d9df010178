import { latestJobOf, ledgerIndex, savedEstimateOf } from "./inventory-filters";
import { priceCheckStateKey } from "./price-check-status";
import { prepareMarketEstimate } from "../market/prepare-market-estimate";
import { isFresh } from "../ledger/saved-estimates";
import type { InventoryItem, InventoryState, LedgerDocument, PriceEstimate, ValuationJob } from "../ledger/types";

/** What one table row shows of an item revision. */
export interface InventoryRow {
  /** The latest saved estimate, re-checked against the item. */
  saved?: PriceEstimate;
  /** The latest saved estimate while it is under ten minutes old. */
  current?: PriceEstimate;
  latestJob?: ValuationJob;
  firstSeen: boolean;
  badgeClass?: "review" | "success";
  /** The text key of the state badge. */
  badgeKey: string;
  /** A failed check's error, shown under the badge. */
  failure?: string;
  source?: InventoryState["sources"][number];
  sourceWatermark?: number;
  /** A confirmed listing of the item that can be managed. */
  hasManagedListing: boolean;
}

interface DocumentRows {
  sources: Map<string, InventoryState["sources"][number]>;
  managedItems: Set<string>;
  /**
   * The last row of each item, kept while its current estimate stays the same: an unchanged row keeps its
   * value, and the re-check of a saved estimate runs once per document and item.
   */
  made: Map<InventoryItem, InventoryRow>;
}

const documentRows = new WeakMap<LedgerDocument, DocumentRows>();

/** Per-document lookups of the table. */
function rowsOf(ledger: LedgerDocument): DocumentRows {
  let rows = documentRows.get(ledger);
  if (rows === undefined) {
    const managedItems = new Set<string>();
    for (const attempt of ledger.attempts) {
      if (attempt.state === "confirmed" && attempt.listingId !== undefined && attempt.submission !== undefined) managedItems.add(attempt.itemId);
    }
    const sources = new Map(ledger.inventory.sources.map((source) => [source.id, source]));
    rows = { sources, managedItems, made: new Map() };
    documentRows.set(ledger, rows);
  }
  return rows;
}

function badgeClass(ambiguous: boolean, review: boolean, job: ValuationJob | undefined): InventoryRow["badgeClass"] {
  if (ambiguous || review) return "review";
  return job?.state === "succeeded" ? "success" : undefined;
}

function badgeKey(ambiguous: boolean, review: boolean, job: ValuationJob | undefined): string {
  if (job?.state === "failed" && !ambiguous) return priceCheckStateKey(job);
  if (ambiguous) return "orvane:state.ambiguous";
  if (review) return "orvane:state.review";
  return `orvane:state.${job?.state ?? "unpriced"}`;
}

/** The row of an item; the same object again while nothing it shows has changed. */
export function inventoryRow(ledger: LedgerDocument, item: InventoryItem, now: number): InventoryRow {
  const index = ledgerIndex(ledger);
  const rows = rowsOf(ledger);
  const latest = savedEstimateOf(index, item);
  const current = latest !== undefined && item.status === "present" && isFresh(latest, now) ? latest : undefined;
  const made = rows.made.get(item);
  if (made !== undefined && made.current === current) return made;
  const saved = made !== undefined ? made.saved : latest && prepareMarketEstimate(latest, item);
  const latestJob = latestJobOf(index, item);
  const ambiguous = item.status === "ambiguous";
  const review = current?.confidence === "review";
  const row: InventoryRow = {
    saved,
    current,
    latestJob,
    firstSeen: index.firstSeen.has(item.id),
    badgeClass: badgeClass(ambiguous, review, latestJob),
    badgeKey: badgeKey(ambiguous, review, latestJob),
    failure: latestJob?.state === "failed" ? latestJob.error : undefined,
    source: rows.sources.get(item.sourceId),
    sourceWatermark: ledger.inventory.sourceWatermarks[item.sourceId],
    hasManagedListing: rows.managedItems.has(item.id),
  };
  rows.made.set(item, row);
  return row;
}

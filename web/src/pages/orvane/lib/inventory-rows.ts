import { ledgerIndex, revisionKey } from "./inventory-filters";
import { priceCheckStateKey } from "./price-check-status";
import { prepareMarketEstimate } from "./prepare-market-estimate";
import { isFresh } from "./saved-estimates";
import type { InventoryItem, InventoryState, LedgerDocument, PriceEstimate, ValuationJob } from "./types";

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
  prepared: Map<string, PriceEstimate>;
  sources: Map<string, InventoryState["sources"][number]>;
  managedItems: Set<string>;
}

const documentRows = new WeakMap<LedgerDocument, DocumentRows>();

/** Per-document lookups of the table; the re-check of a saved estimate runs once per document and revision. */
function rowsOf(ledger: LedgerDocument): DocumentRows {
  let rows = documentRows.get(ledger);
  if (rows === undefined) {
    const managedItems = new Set(
      ledger.attempts
        .filter((attempt) => attempt.state === "confirmed" && attempt.listingId !== undefined && attempt.submission !== undefined)
        .map((attempt) => attempt.itemId),
    );
    rows = { prepared: new Map(), sources: new Map(ledger.inventory.sources.map((source) => [source.id, source])), managedItems };
    documentRows.set(ledger, rows);
  }
  return rows;
}

function badge(item: InventoryItem, current: PriceEstimate | undefined, job: ValuationJob | undefined): Pick<InventoryRow, "badgeClass" | "badgeKey"> {
  const ambiguous = item.status === "ambiguous";
  const review = current?.confidence === "review";
  const badgeClass = ambiguous || review ? "review" : job?.state === "succeeded" ? "success" : undefined;
  let badgeKey: string;
  if (job?.state === "failed" && !ambiguous) badgeKey = priceCheckStateKey(job);
  else if (ambiguous) badgeKey = "orvane:state.ambiguous";
  else if (review) badgeKey = "orvane:state.review";
  else badgeKey = `orvane:state.${job?.state ?? "unpriced"}`;
  return { badgeClass, badgeKey };
}

export function inventoryRow(ledger: LedgerDocument, item: InventoryItem, now: number): InventoryRow {
  const index = ledgerIndex(ledger);
  const rows = rowsOf(ledger);
  const key = revisionKey(item.id, item.revision);
  const latest = index.savedEstimates.get(key);
  let saved = rows.prepared.get(key);
  if (latest !== undefined && saved === undefined) {
    saved = prepareMarketEstimate(latest, item);
    rows.prepared.set(key, saved);
  }
  const current = latest !== undefined && item.status === "present" && isFresh(latest, now) ? latest : undefined;
  const latestJob = index.latestJobs.get(key);
  const source = rows.sources.get(item.sourceId);
  return {
    saved,
    current,
    latestJob,
    firstSeen: index.firstSeen.has(item.id),
    ...badge(item, current, latestJob),
    failure: latestJob?.state === "failed" ? latestJob.error : undefined,
    source,
    sourceWatermark: ledger.inventory.sourceWatermarks[item.sourceId],
    hasManagedListing: rows.managedItems.has(item.id),
  };
}

import type { z } from "zod";
import type {
  affixSearchSchema,
  alertSchema,
  currencySchema,
  documentSchema,
  estimateSchema,
  eventSchema,
  inventorySchema,
  itemSchema,
  jobSchema,
  listingActionSchema,
  listingSaleUndoSchema,
  listingSchema,
  marketComparisonSchema,
  marketEvidenceSchema,
  marketPriceSummarySchema,
  marketValuationSchema,
  observationSchema,
  priceConfigSchema,
  realmSchema,
  requestSchema,
  snapshotSchema,
  sourceSchema,
  thresholdSchema,
} from "./schema";

export type RealmKey = z.output<typeof realmSchema>;
export type SourceRead = z.output<typeof sourceSchema>;
export type ItemObservation = z.output<typeof observationSchema>;
export type CurrencyBalance = z.output<typeof currencySchema>;
export type InventorySnapshot = z.output<typeof snapshotSchema>;
export type InventoryItem = z.output<typeof itemSchema>;
export type InventoryState = z.output<typeof inventorySchema>;
export type InventoryEvent = z.output<typeof eventSchema>;
export type AffixSearch = z.output<typeof affixSearchSchema>;
export type PriceConfig = z.output<typeof priceConfigSchema>;
export type PriceRequest = z.output<typeof requestSchema>;
export type MarketPriceSummary = z.output<typeof marketPriceSummarySchema>;
export type MarketComparison = z.output<typeof marketComparisonSchema>;
export type MarketValuation = z.output<typeof marketValuationSchema>;
export type MarketEvidence = z.output<typeof marketEvidenceSchema>;
export type Comparable = MarketEvidence["listings"][number];
export type PriceEstimate = z.output<typeof estimateSchema>;
export type ValuationJob = z.output<typeof jobSchema>;
export type Threshold = z.output<typeof thresholdSchema>;
export type AlertRecord = z.output<typeof alertSchema>;
export type ListingIntent = z.output<typeof listingSchema>;
export type ListingSubmission = NonNullable<ListingIntent["submission"]>;
export type ListingAction = z.output<typeof listingActionSchema>;
export type ListingSaleUndo = z.output<typeof listingSaleUndoSchema>;
export type LedgerDocument = z.output<typeof documentSchema>;

/** What reconciliation proposes and the snapshot commit checks and stores. */
export interface ReconcileResult {
  basedOnSnapshotId: string;
  state: InventoryState;
  events: InventoryEvent[];
}

/** Price source and window tags. */
export const SAMPLE_PRICE_SOURCE = "sample";
export const SAMPLE_PRICE_WINDOW = "current-season";
export const MARKET_PRICE_SOURCE = "zarn-market-v1";
export const MARKET_PRICE_WINDOW = "active-current-season";
export const MARKET_WINDOW_NON_LADDER = "active-non-ladder";

/** The key text of a realm: compact JSON of its five fields, and origin only when it is present. */
export function realmKey(realm: RealmKey): string {
  const parts: (string | boolean)[] = [realm.ownerId, realm.account, realm.seasonId, realm.ladder, realm.hardcore];
  if (realm.origin !== undefined) parts.push(realm.origin);
  return JSON.stringify(parts);
}

export interface Settlement {
  state: "succeeded" | "unpriced" | "failed" | "stale";
  estimate?: PriceEstimate;
  error?: string;
  alert?: AlertRecord;
}

export interface ListingSettlement {
  state: "confirmed" | "uncertain" | "failed";
  listingId?: string;
  error?: string;
  checkedAt?: number;
}

export interface ListingActionSettlement {
  state: "confirmed" | "uncertain" | "failed";
  error?: string;
  checkedAt?: number;
}

/** The seam between the job runner and a price source. */
export interface PriceProvider {
  assertReady?(): void;
  price(requests: readonly PriceRequest[], signal: AbortSignal): Promise<Map<string, PriceEstimate>>;
  canSettle?(request: PriceRequest): boolean;
}

export const PRICE_CHECK_FAILED = "Price check failed";

/** Ends a price batch while still handing back what was priced. */
export class PartialPriceError extends Error {
  readonly results: Map<string, PriceEstimate>;
  readonly failure: unknown;
  readonly skippedJobIds: string[];
  readonly jobFailures: Map<string, string>;

  constructor(results: Map<string, PriceEstimate>, failure?: unknown, skippedJobIds: string[] = [], jobFailures: Map<string, string> = new Map()) {
    super(partialPriceMessage(failure, jobFailures), failure === undefined ? undefined : { cause: failure });
    this.name = "PartialPriceError";
    this.results = results;
    this.failure = failure;
    this.skippedJobIds = skippedJobIds;
    this.jobFailures = jobFailures;
  }
}

function partialPriceMessage(failure: unknown, jobFailures: Map<string, string>): string {
  if (failure instanceof Error) return failure.message;
  if (failure === undefined) {
    const first = jobFailures.values().next();
    if (!first.done) return first.value;
  }
  return PRICE_CHECK_FAILED;
}

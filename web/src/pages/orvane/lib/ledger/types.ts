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
} from "./records/schema";

/**
 * A ledger record as the ledger hands it out: read-only all the way down, so the compiler refuses a
 * change to anything a read answered. Only a transaction's mutation sees a document it may change.
 */
type DeepReadonly<T> = T extends (...args: never[]) => unknown ? T : T extends object ? { readonly [K in keyof T]: DeepReadonly<T[K]> } : T;

/** The writable form of a record that its maker is still building: nothing else holds it yet. */
export type Draft<T> = T extends (...args: never[]) => unknown ? T : T extends object ? { -readonly [K in keyof T]: Draft<T[K]> } : T;

/** A record whose own fields may be replaced, while what they hold stays read-only: a shallow copy. */
export type Writable<T> = { -readonly [K in keyof T]: T[K] };

export type RealmKey = DeepReadonly<z.output<typeof realmSchema>>;
export type SourceRead = DeepReadonly<z.output<typeof sourceSchema>>;
export type ItemObservation = DeepReadonly<z.output<typeof observationSchema>>;
export type CurrencyBalance = DeepReadonly<z.output<typeof currencySchema>>;
export type InventorySnapshot = DeepReadonly<z.output<typeof snapshotSchema>>;
export type InventoryItem = DeepReadonly<z.output<typeof itemSchema>>;
export type InventoryState = DeepReadonly<z.output<typeof inventorySchema>>;
export type InventoryEvent = DeepReadonly<z.output<typeof eventSchema>>;
export type AffixSearch = DeepReadonly<z.output<typeof affixSearchSchema>>;
export type PriceConfig = DeepReadonly<z.output<typeof priceConfigSchema>>;
export type PriceRequest = DeepReadonly<z.output<typeof requestSchema>>;
export type MarketPriceSummary = DeepReadonly<z.output<typeof marketPriceSummarySchema>>;
export type MarketComparison = DeepReadonly<z.output<typeof marketComparisonSchema>>;
export type MarketValuation = DeepReadonly<z.output<typeof marketValuationSchema>>;
export type MarketEvidence = DeepReadonly<z.output<typeof marketEvidenceSchema>>;
export type Comparable = MarketEvidence["listings"][number];
export type PriceEstimate = DeepReadonly<z.output<typeof estimateSchema>>;
export type ValuationJob = DeepReadonly<z.output<typeof jobSchema>>;
export type Threshold = DeepReadonly<z.output<typeof thresholdSchema>>;
export type AlertRecord = DeepReadonly<z.output<typeof alertSchema>>;
export type ListingIntent = DeepReadonly<z.output<typeof listingSchema>>;
export type ListingSubmission = NonNullable<ListingIntent["submission"]>;
export type ListingAction = DeepReadonly<z.output<typeof listingActionSchema>>;
export type ListingSaleUndo = DeepReadonly<z.output<typeof listingSaleUndoSchema>>;
export type LedgerDocument = DeepReadonly<z.output<typeof documentSchema>>;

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

/** Small valid records for the ledger's tests; each call gives a fresh copy. */
import type {
  AlertRecord,
  InventoryItem,
  InventorySnapshot,
  ItemObservation,
  LedgerDocument,
  ListingAction,
  ListingIntent,
  ListingSaleUndo,
  PriceEstimate,
  RealmKey,
  ValuationJob,
  Draft,
} from "../lib/ledger/types";
import { realmKey } from "../lib/ledger/types";

/** A copy of a value the ledger handed out, the test's own to change. */
export const editableCopy = <T>(value: T): Draft<T> => structuredClone(value) as Draft<T>;

export const sampleRealm = (): Draft<RealmKey> => ({ ownerId: "demo", account: "sample", seasonId: "14", ladder: true, hardcore: false });
export const liveRealm = (): Draft<RealmKey> => ({ ...sampleRealm(), ownerId: "user-1", origin: "live" });

export function observation(overrides: Partial<ItemObservation> = {}): Draft<ItemObservation> {
  return {
    hash: "hash-1",
    name: "Shako",
    baseCode: "uap",
    sourceId: "shared:1",
    location: "Shared 1 · 1,1",
    quantity: 1,
    attributes: { quality: "unique", modifiers: [{ name: "all_skills", values: [2] }] },
    raw: {},
    ...(overrides as Partial<Draft<ItemObservation>>),
  };
}

export function item(overrides: Partial<InventoryItem> = {}): Draft<InventoryItem> {
  return {
    ...observation(),
    id: "item-1",
    revision: 1,
    status: "present",
    firstSeenAt: 1000,
    lastSeenAt: 1000,
    aliases: [],
    lastSnapshotId: "snap-1",
    identityEvidenceIds: [],
    ...(overrides as Partial<Draft<InventoryItem>>),
  };
}

export function snapshot(overrides: Partial<InventorySnapshot> = {}): Draft<InventorySnapshot> {
  return {
    version: 1,
    id: "snap-1",
    realm: sampleRealm(),
    observedAt: 1000,
    sources: [{ id: "shared:1", status: "fresh", observedAt: 1000 }],
    items: [observation()],
    currency: [],
    ...(overrides as Partial<Draft<InventorySnapshot>>),
  };
}

export function demoEstimate(overrides: Partial<PriceEstimate> = {}): Draft<PriceEstimate> {
  return {
    status: "priced",
    low: 0.12,
    high: 0.18,
    currency: "HR",
    confidence: "sufficient",
    samples: 24,
    fetchedAt: 2000,
    source: "sample",
    window: "current-season",
    reasons: ["Demonstration data — not a market valuation"],
    comparableUrls: [],
    ...(overrides as Partial<Draft<PriceEstimate>>),
  };
}

export function marketEstimate(): Draft<PriceEstimate> {
  return {
    status: "priced",
    low: 1,
    high: 2,
    currency: "HR",
    confidence: "review",
    samples: 3,
    fetchedAt: 2000,
    source: "zarn-market-v1",
    window: "active-current-season",
    reasons: ["Nearest comparables"],
    comparableUrls: ["https://example.test/market/l1"],
    market: {
      queryUrl: "https://example.test/market?q=1",
      affixSearch: { version: 1, keys: ["a", "b"], labels: ["A", "B"] },
      total: 1,
      received: 1,
      valid: 1,
      matching: 1,
      truncated: false,
      valuation: {
        version: 2,
        method: "nearest",
        confidence: "low",
        reasons: [],
        selectedIds: ["l1"],
        prices: [{ currency: "HR", count: 1, low: 1, median: 1, high: 1 }],
        safeForCorruption: false,
      },
      listings: [
        {
          id: "l1",
          url: "https://example.test/market/l1",
          name: "Shako",
          priceText: "1 HR",
          amount: 1,
          currency: "HR",
          createdAt: 1,
          updatedAt: 1,
          quality: "unique",
          baseCode: "uap",
          ethereal: false,
          corrupted: false,
          desecrated: false,
          sockets: 0,
          corruptionRolls: [],
          modifiers: [{ name: "all_skills", values: [2], label: "+2 to All Skills" }],
          groupKey: "[]",
          matches: true,
          differences: [],
          comparison: {
            eligible: true,
            distance: 0,
            tier: 0,
            differences: [{ key: "base", label: "Base", own: "uap", other: "uap", impact: "minor" }],
            warnings: [],
          },
        },
      ],
      groups: [{ key: "[]", label: "Shako", count: 1, matching: true, prices: [] }],
      rolls: [{ key: "all_skills", label: "All skills", ownValue: null, values: [{ value: 2, count: 1, prices: [] }] }],
    },
  };
}

export function job(overrides: Partial<ValuationJob> = {}): Draft<ValuationJob> {
  return {
    id: "job-1",
    request: {
      jobId: "job-1",
      realm: sampleRealm(),
      itemId: "item-1",
      revision: 1,
      config: { source: "sample", window: "current-season" },
    },
    state: "queued",
    createdAt: 1500,
    snapshotId: "snap-1",
    ...(overrides as Partial<Draft<ValuationJob>>),
  };
}

export function alert(overrides: Partial<AlertRecord> = {}): Draft<AlertRecord> {
  return {
    id: "alert-1",
    itemId: "item-1",
    revision: 1,
    jobId: "job-1",
    createdAt: 2100,
    threshold: { value: 0.1, currency: "HR", version: 1 },
    ...(overrides as Partial<Draft<AlertRecord>>),
  };
}

export function attempt(overrides: Partial<ListingIntent> = {}): Draft<ListingIntent> {
  return {
    id: "attempt-1",
    realm: liveRealm(),
    itemId: "item-1",
    revision: 1,
    price: "5 HR",
    note: "",
    state: "submitting",
    createdAt: 3000,
    submission: {
      hash: "hash-1",
      hashes: ["hash-1"],
      fingerprint: "[4]",
      quantity: 1,
      snapshotId: "snap-1",
      hrPrice: 5,
      priceText: "",
      startedAt: 3000,
    },
    ...(overrides as Partial<Draft<ListingIntent>>),
  };
}

export function action(overrides: Partial<ListingAction> = {}): Draft<ListingAction> {
  return {
    id: "action-1",
    realm: liveRealm(),
    attemptId: "attempt-1",
    listingId: "listing_1",
    kind: "sold",
    state: "confirmed",
    createdAt: 4000,
    ...(overrides as Partial<Draft<ListingAction>>),
  };
}

export function saleUndo(overrides: Partial<ListingSaleUndo> = {}): Draft<ListingSaleUndo> {
  return {
    id: "undo-1",
    realm: liveRealm(),
    actionId: "action-1",
    attemptId: "attempt-1",
    listingId: "listing_1",
    createdAt: 5000,
    ...(overrides as Partial<Draft<ListingSaleUndo>>),
  };
}

/** A document that uses every list of the ledger once. */
export function fullDocument(realm: RealmKey = sampleRealm()): Draft<LedgerDocument> {
  const { submission, ...created } = attempt({ realm, state: "confirmed" });
  return {
    version: 1,
    realmKey: realmKey(realm),
    realm,
    inventory: {
      realm,
      snapshotId: "snap-1",
      observedAt: 1000,
      items: [item()],
      currency: [{ sourceId: "shared:1", code: "wss", quantity: 3 }],
      sources: [{ id: "shared:1", status: "fresh", observedAt: 1000 }],
      baselineSources: ["shared:1"],
      sourceWatermarks: { "shared:1": 1000 },
    },
    threshold: { value: 0.1, currency: "HR", version: 1 },
    jobs: [job({ state: "succeeded", estimate: demoEstimate() })],
    valuations: [{ jobId: "job-1", itemId: "item-1", revision: 1, estimate: marketEstimate() }],
    alerts: [alert()],
    attempts: [{ ...created, listingId: "listing_1", submission }],
    listingActions: [action({ realm })],
    listingSaleUndos: [saleUndo({ realm })],
    snapshots: [snapshot({ realm })],
    history: [{ type: "baseline", itemId: "item-1", at: 1000, detail: "" }],
  };
}

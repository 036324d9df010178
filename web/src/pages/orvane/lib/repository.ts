import { checkDocument } from "./document-check";
import { jsonCopy } from "./json-copy";
import { keepEvidenceOnce } from "./ledger-compaction";
import { listingOperations } from "./listing-records";
import { DEFAULT_THRESHOLD, parseRecord, thresholdSchema } from "./schema";
import { commitSnapshot } from "./snapshot-commit";
import type {
  AlertRecord,
  InventorySnapshot,
  InventoryState,
  LedgerDocument,
  ListingAction,
  ListingActionSettlement,
  ListingIntent,
  ListingSaleUndo,
  ListingSettlement,
  PriceRequest,
  RealmKey,
  ReconcileResult,
  Settlement,
  Threshold,
  ValuationJob,
} from "./types";
import { realmKey } from "./types";
import { cancelJobs, CLAIM_LIMIT_MAX, claimBatch, enqueueJobs, settleJob } from "./valuation-jobs";

export interface StoredDocument {
  revision: number;
  document: unknown;
}

/** A revisioned key-value store of JSON documents with compare-and-swap saves. */
export interface DocumentStore {
  load(key: string): Promise<StoredDocument | undefined>;
  save(key: string, expected: number, document: unknown): Promise<number>;
}

export type IsCurrent = () => boolean;

export const OPERATION_CANCELLED = "Operation cancelled";
export const WRONG_REALM = "Wrong realm";
export const LISTING_RECOVERED_ERROR =
  "The app stopped before the listing outcome was saved. Check its status before submitting again.";
export const ACTION_RECOVERED_ERROR = "The app stopped before the removal outcome was saved. Check status before trying again.";

export interface OrvaneRepository {
  readDocument(): Promise<LedgerDocument>;
  readInventory(owner: RealmKey): Promise<InventoryState>;
  readJobs(owner: RealmKey): Promise<ValuationJob[]>;
  readAlerts(owner: RealmKey): Promise<AlertRecord[]>;
  recover(): Promise<void>;
  setThreshold(threshold: Pick<Threshold, "value" | "currency">): Promise<void>;
  commitSnapshot(snapshot: InventorySnapshot, result: ReconcileResult, isCurrent?: IsCurrent): Promise<void>;
  enqueue(requests: readonly PriceRequest[]): Promise<ValuationJob[]>;
  claimBatch(owner: RealmKey, limit?: number, selected?: Iterable<string>): Promise<ValuationJob[]>;
  settle(jobId: string, settlement: Settlement, isCurrent?: IsCurrent): Promise<void>;
  cancel(jobIds: readonly string[]): Promise<void>;
  reserveListing(attempt: ListingIntent, isCurrent?: IsCurrent): Promise<ListingIntent>;
  settleListing(attemptId: string, settlement: ListingSettlement): Promise<ListingIntent>;
  recordListingAttempt(attempt: ListingIntent): Promise<void>;
  reserveListingAction(action: ListingAction, isCurrent?: IsCurrent): Promise<ListingAction>;
  settleListingAction(actionId: string, settlement: ListingActionSettlement): Promise<ListingAction>;
  undoListingSale(actionId: string, createdAt: number, isCurrent?: IsCurrent): Promise<ListingSaleUndo>;
}

/** What an operation's mutation knows of its repository. */
export interface RepositoryContext {
  realm: RealmKey;
  key: string;
}

export function emptyInventory(realm: RealmKey): InventoryState {
  return { realm, snapshotId: "", observedAt: 0, items: [], currency: [], sources: [], baselineSources: [], sourceWatermarks: {} };
}

export function emptyDocument(realm: RealmKey): LedgerDocument {
  return {
    version: 1,
    realmKey: realmKey(realm),
    realm,
    inventory: emptyInventory(realm),
    threshold: { ...DEFAULT_THRESHOLD },
    jobs: [],
    valuations: [],
    alerts: [],
    attempts: [],
    snapshots: [],
    history: [],
  };
}

const always: IsCurrent = () => true;

interface Loaded {
  document: LedgerDocument;
  revision: number;
}

export function createRepository(store: DocumentStore, realm: RealmKey): OrvaneRepository {
  const context: RepositoryContext = { realm: structuredClone(realm), key: realmKey(realm) };
  const { key } = context;
  let tail: Promise<unknown> = Promise.resolve();

  const sameRealm = (other: RealmKey) => realmKey(other) === key;

  /**
   * The validated document this repository saved last, under the revision the store gave it. A
   * load that finds that revision stored needs no second check; a transaction takes it over.
   */
  let saved: Loaded | undefined;

  /** The working document: the repository's own copy when `own`, else one for the caller. */
  async function load(own: boolean): Promise<Loaded> {
    const stored = await store.load(key);
    let loaded: Loaded;
    if (!stored) loaded = { document: emptyDocument(structuredClone(context.realm)), revision: 0 };
    else if (saved !== undefined && saved.revision === stored.revision) {
      loaded = own ? saved : { document: jsonCopy(saved.document), revision: saved.revision };
      if (own) saved = undefined;
    } else loaded = { document: checkDocument(stored.document), revision: stored.revision };
    const { document } = loaded;
    const realms = [
      document.realm,
      document.inventory.realm,
      ...(document.listingActions ?? []).map((action) => action.realm),
      ...(document.listingSaleUndos ?? []).map((undo) => undo.realm),
    ];
    if (!realms.every(sameRealm)) throw new Error(WRONG_REALM);
    if (document.realmKey !== key) throw new Error("Wrong realm key");
    return loaded;
  }

  /** One serialized transaction: load, check, mutate, check, save with the loaded revision. */
  function change<T>(mutation: (document: LedgerDocument) => T, isCurrent: IsCurrent = always): Promise<T> {
    const run = async () => {
      const { document, revision } = await load(true);
      if (!isCurrent()) throw new Error(OPERATION_CANCELLED);
      const value = mutation(document);
      keepEvidenceOnce(document, Date.now());
      const validated = checkDocument(document);
      if (!isCurrent()) throw new Error(OPERATION_CANCELLED);
      saved = { document: validated, revision: await store.save(key, revision, validated) };
      return structuredClone(value);
    };
    const result = tail.then(run);
    tail = result.catch(() => undefined);
    return result;
  }

  async function readDocument(): Promise<LedgerDocument> {
    await tail;
    return (await load(false)).document;
  }

  async function readOwned<T>(owner: RealmKey, pick: (document: LedgerDocument) => T): Promise<T> {
    if (!sameRealm(owner)) throw new Error(WRONG_REALM);
    return pick(await readDocument());
  }

  const listings = listingOperations(context);

  return {
    readDocument,
    readInventory: (owner) => readOwned(owner, (document) => document.inventory),
    readJobs: (owner) => readOwned(owner, (document) => document.jobs),
    readAlerts: (owner) => readOwned(owner, (document) => document.alerts),
    recover: () =>
      change((document) => {
        for (const job of document.jobs) if (job.state === "running") job.state = "queued";
        for (const attempt of document.attempts) {
          if (attempt.state === "submitting") Object.assign(attempt, { state: "uncertain", error: LISTING_RECOVERED_ERROR });
        }
        for (const action of document.listingActions ?? []) {
          if (action.state === "submitting") Object.assign(action, { state: "uncertain", error: ACTION_RECOVERED_ERROR });
        }
      }),
    setThreshold: ({ value, currency }) =>
      change((document) => {
        document.threshold = parseRecord(thresholdSchema, { value, currency, version: document.threshold.version + 1 });
      }),
    commitSnapshot: (snapshot, result, isCurrent) => change((document) => commitSnapshot(document, context, snapshot, result), isCurrent),
    enqueue: (requests) => change((document) => enqueueJobs(document, context, requests, Date.now())),
    claimBatch: (owner, limit = CLAIM_LIMIT_MAX, selected) => {
      if (!sameRealm(owner)) return Promise.reject(new Error(WRONG_REALM));
      const selection = selected === undefined ? undefined : new Set(selected);
      return change((document) => claimBatch(document, limit, selection));
    },
    settle: (jobId, settlement, isCurrent) => change((document) => settleJob(document, jobId, settlement), isCurrent),
    cancel: (jobIds) => change((document) => cancelJobs(document, jobIds)),
    reserveListing: (attempt, isCurrent) => change((document) => listings.reserveListing(document, attempt), isCurrent),
    settleListing: (attemptId, settlement) => change((document) => listings.settleListing(document, attemptId, settlement)),
    recordListingAttempt: (attempt) => change((document) => listings.recordListingAttempt(document, attempt)),
    reserveListingAction: (action, isCurrent) => change((document) => listings.reserveListingAction(document, action), isCurrent),
    settleListingAction: (actionId, settlement) => change((document) => listings.settleListingAction(document, actionId, settlement)),
    undoListingSale: (actionId, createdAt, isCurrent) =>
      change((document) => listings.undoListingSale(document, actionId, createdAt), isCurrent),
  };
}

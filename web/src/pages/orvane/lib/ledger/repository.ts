import { nextTurn, turnDue } from "@/lib/page-turns";
import { checkChanges, checkDocument, trustDocument, workingCopy, type WorkingCopy, type WorkingLedger } from "./records/document-check";
import type { DocumentStore, StoredDocument } from "./document-store";
import { freezeObjects } from "./frozen-document";
import { keptDocuments, type KeptDocument } from "./kept-documents";
import { keepEvidenceOnce } from "./ledger-compaction";
import { listingOperations } from "./listing-records";
import type { RepositoryContext } from "./repository-context";
import { DEFAULT_THRESHOLD, parseRecord, thresholdSchema } from "./records/schema";
import { commitSnapshot } from "./snapshot-commit";
import type {
  AlertRecord,
  Draft,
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
import { cancelJobs, checkRequests, CLAIM_LIMIT_MAX, claimBatch, claimBatches, enqueueJobs, requeueRunning, settleJob, settleJobs } from "./valuation-jobs";

export type IsCurrent = () => boolean;

/** One job's settlement with its caller's guard. */
interface GuardedSettlement {
  jobId: string;
  settlement: Settlement;
  isCurrent: IsCurrent;
}

const OPERATION_CANCELLED = "Operation cancelled";
const WRONG_REALM = "Wrong realm";
export const LISTING_RECOVERED_ERROR = "The app stopped before the listing outcome was saved. Check its status before submitting again.";
export const ACTION_RECOVERED_ERROR = "The app stopped before the removal outcome was saved. Check status before trying again.";

/**
 * A realm's ledger, read and changed. Whatever it answers, a read or a transaction's result, is
 * read-only (its type is, all the way down, and each of its objects is frozen), and a read is shared:
 * every reader gets the document the store holds, never a copy, since a month's ledger is read after
 * every step of the page and would otherwise be copied each time. Only a transaction's mutation works
 * on a copy, its own (`WorkingLedger`); the only other copy is of what a caller hands in (the
 * inventory of a snapshot commit), which the ledger must not share with that caller. A caller that
 * would change what it read copies just that part, or better changes it in a transaction.
 */
export interface OrvaneRepository {
  readDocument(): Promise<LedgerDocument>;
  readInventory(owner: RealmKey): Promise<InventoryState>;
  readJobs(owner: RealmKey): Promise<readonly ValuationJob[]>;
  readAlerts(owner: RealmKey): Promise<readonly AlertRecord[]>;
  recover(): Promise<void>;
  /**
   * The recovery's step for jobs alone, those of jobIds still running: back to queued. For jobs
   * that no pass holds any more, a pass that ended without settling them; listing records are left alone.
   */
  recoverJobs(jobIds: readonly string[]): Promise<void>;
  setThreshold(threshold: Pick<Threshold, "value" | "currency">): Promise<void>;
  commitSnapshot(snapshot: InventorySnapshot, result: ReconcileResult, isCurrent?: IsCurrent): Promise<void>;
  enqueue(requests: readonly PriceRequest[]): Promise<ValuationJob[]>;
  /**
   * enqueue, then in the same transaction up to count claims as claimBatches makes them, without a
   * selection: a check's jobs are queued and claimed with one save of the whole ledger. A job that
   * answers a request while it runs with no pass holding it (held answers whether one does) was
   * left by a pass that could not settle it: it is queued again first, so the claims take it.
   */
  enqueueAndClaim(
    requests: readonly PriceRequest[],
    limit: number,
    count: number,
    held: (jobId: string) => boolean,
  ): Promise<{ jobs: ValuationJob[]; batches: ValuationJob[][] }>;
  claimBatch(owner: RealmKey, limit?: number, selected?: Iterable<string>): Promise<ValuationJob[]>;
  /**
   * Up to count claims as claimBatch makes them, one after the other, in one transaction: a long
   * check claims a share of the queue with one save of the whole ledger instead of one per batch.
   */
  claimBatches(owner: RealmKey, limit: number, count: number, selected?: Iterable<string>): Promise<ValuationJob[][]>;
  settle(jobId: string, settlement: Settlement, isCurrent?: IsCurrent): Promise<void>;
  /**
   * Several settlements in one transaction, in order, each made only while its guard answers true;
   * answers the ids of the jobs whose guard refused. It fails whole, saving nothing, when a
   * settlement fails or a settled job's guard turns false before the save.
   */
  settleMany(settlements: readonly GuardedSettlement[]): Promise<string[]>;
  cancel(jobIds: readonly string[]): Promise<void>;
  reserveListing(attempt: ListingIntent, isCurrent?: IsCurrent): Promise<ListingIntent>;
  settleListing(attemptId: string, settlement: ListingSettlement): Promise<ListingIntent>;
  recordListingAttempt(attempt: ListingIntent): Promise<void>;
  reserveListingAction(action: ListingAction, isCurrent?: IsCurrent): Promise<ListingAction>;
  settleListingAction(actionId: string, settlement: ListingActionSettlement): Promise<ListingAction>;
  undoListingSale(actionId: string, createdAt: number, isCurrent?: IsCurrent): Promise<ListingSaleUndo>;
}

/** A new inventory, the caller's own until it hands it to the ledger. */
export function emptyInventory(realm: RealmKey): Draft<InventoryState> {
  return { realm, snapshotId: "", observedAt: 0, items: [], currency: [], sources: [], baselineSources: [], sourceWatermarks: {} };
}

/** A new document, the caller's own until it hands it to the ledger. */
export function emptyDocument(realm: RealmKey): Draft<LedgerDocument> {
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
  ledger: LedgerDocument;
  revision: number;
  /** Validated and frozen: a transaction works on a copy of it and checks only what it changed. */
  trusted: boolean;
}

/** Whether a checked working copy is the trusted document it was made from, record for record. */
function unchanged(trusted: LedgerDocument, checked: LedgerDocument): boolean {
  const before = trusted as unknown as Record<string, unknown>;
  const after = checked as unknown as Record<string, unknown>;
  const keys = Object.keys(after);
  if (keys.length !== Object.keys(before).length) return false;
  return keys.every((key) => {
    const [was, is] = [before[key], after[key]];
    if (was === is) return true;
    return Array.isArray(was) && Array.isArray(is) && was.length === is.length && is.every((record, index) => record === was[index]);
  });
}

export function createRepository(store: DocumentStore, realm: RealmKey): OrvaneRepository {
  const context: RepositoryContext = { realm: structuredClone(realm), key: realmKey(realm) };
  const { key } = context;
  let tail: Promise<unknown> = Promise.resolve();

  const sameRealm = (other: RealmKey) => realmKey(other) === key;

  /**
   * The validated document of the revision last saved or checked through this store, shared with
   * every repository over it. A load that finds that revision stored needs no second check, and a
   * store this page alone writes needs no load at all; nothing changes the document, so it is
   * shared, never copied whole. Any failure of the store forgets it, so the next load asks again.
   */
  const kept = keptDocuments(store);
  const keep = (document: KeptDocument) => {
    if ((kept.get(key)?.revision ?? 0) < document.revision) kept.set(key, document);
  };

  /**
   * The empty document, checked here at once so that the realm's first transaction checks only
   * what its mutation adds; one that fails stays unchecked, for that transaction's whole check.
   */
  function emptyLoaded(): Loaded {
    const ledger = emptyDocument(structuredClone(context.realm));
    try {
      return { ledger: trustDocument(checkDocument(ledger)), revision: 0, trusted: true };
    } catch {
      return { ledger, revision: 0, trusted: false };
    }
  }

  async function fromStore(): Promise<Loaded> {
    let stored: StoredDocument | undefined;
    try {
      stored = await store.load(key);
    } catch (failure) {
      kept.delete(key);
      throw failure;
    }
    if (!stored) {
      // Nothing stored is an answer too: a store this page alone writes is not asked again.
      const empty = emptyLoaded();
      if (store.soleWriter && empty.trusted) kept.set(key, { ledger: empty.ledger, revision: empty.revision });
      else kept.delete(key);
      return empty;
    }
    const known = kept.get(key);
    if (known !== undefined && known.revision === stored.revision) return { ...known, trusted: true };
    const document = { ledger: trustDocument(checkDocument(stored.document)), revision: stored.revision };
    keep(document);
    store.loaded?.(document.ledger, document.revision);
    return { ...document, trusted: true };
  }

  async function load(): Promise<Loaded> {
    const known = store.soleWriter ? kept.get(key) : undefined;
    const loaded = known === undefined ? await fromStore() : { ...known, trusted: true };
    const { ledger } = loaded;
    const realms = [
      ledger.realm,
      ledger.inventory.realm,
      ...(ledger.listingActions ?? []).map((action) => action.realm),
      ...(ledger.listingSaleUndos ?? []).map((undo) => undo.realm),
    ];
    if (!realms.every(sameRealm)) throw new Error(WRONG_REALM);
    if (ledger.realmKey !== key) throw new Error("Wrong realm key");
    return loaded;
  }

  /**
   * One serialized transaction: load, check, mutate, check, save with the loaded revision. A
   * mutation that changed nothing saves nothing, also on a realm not yet stored: the empty ledger is
   * stored with the first change, so a background recovery or claim on a new realm never races the
   * stash read's first commit to the store. Its phases give the page turns in between, so that a full stash's transaction
   * does not hold the window still; the working copy is its own, and the transactions behind it wait.
   */
  function change<T>(mutation: (ledger: WorkingLedger) => T | Promise<T>, isCurrent: IsCurrent = always): Promise<T> {
    const run = async () => {
      const loaded = await load();
      if (!isCurrent()) throw new Error(OPERATION_CANCELLED);
      // An unchecked ledger is the empty document made for this transaction alone.
      const working: WorkingCopy = loaded.trusted ? workingCopy(loaded.ledger) : { ledger: loaded.ledger as WorkingLedger, originals: new WeakMap() };
      const value = await mutation(working.ledger);
      if (turnDue()) await nextTurn();
      keepEvidenceOnce(working.ledger, Date.now());
      const validated = loaded.trusted ? await checkChanges(loaded.ledger, working) : trustDocument(checkDocument(working.ledger));
      if (!isCurrent()) throw new Error(OPERATION_CANCELLED);
      if (!loaded.trusted || !unchanged(loaded.ledger, validated)) {
        try {
          keep({ ledger: validated, revision: await store.save(key, loaded.revision, validated) });
        } catch (failure) {
          kept.delete(key);
          throw failure;
        }
      }
      return freezeObjects(value);
    };
    const result = tail.then(run);
    tail = result.catch(() => undefined);
    return result;
  }

  async function readDocument(): Promise<LedgerDocument> {
    await tail;
    // A trusted ledger is frozen already; an unchecked empty one is made for this read alone.
    return freezeObjects((await load()).ledger);
  }

  async function readOwned<T>(owner: RealmKey, pick: (ledger: LedgerDocument) => T): Promise<T> {
    if (!sameRealm(owner)) throw new Error(WRONG_REALM);
    return pick(await readDocument());
  }

  const listings = listingOperations(context);

  return {
    readDocument,
    readInventory: (owner) => readOwned(owner, (ledger) => ledger.inventory),
    readJobs: (owner) => readOwned(owner, (ledger) => ledger.jobs),
    readAlerts: (owner) => readOwned(owner, (ledger) => ledger.alerts),
    recover: () =>
      change((ledger) => {
        requeueRunning(ledger);
        for (const attempt of ledger.attempts) {
          if (attempt.state === "submitting") Object.assign(attempt, { state: "uncertain", error: LISTING_RECOVERED_ERROR });
        }
        for (const action of ledger.listingActions ?? []) {
          if (action.state === "submitting") Object.assign(action, { state: "uncertain", error: ACTION_RECOVERED_ERROR });
        }
      }),
    recoverJobs: (jobIds) => change((ledger) => requeueRunning(ledger, new Set(jobIds))),
    setThreshold: ({ value, currency }) =>
      change((ledger) => {
        ledger.threshold = parseRecord(thresholdSchema, { value, currency, version: ledger.threshold.version + 1 });
      }),
    commitSnapshot: (snapshot, result, isCurrent) => change((ledger) => commitSnapshot(ledger, context, snapshot, result), isCurrent),
    enqueue: (requests) => change(async (ledger) => enqueueJobs(ledger, context, await checkRequests(requests), Date.now())),
    enqueueAndClaim: (requests, limit, count, held) =>
      change(async (ledger) => {
        const jobs = enqueueJobs(ledger, context, await checkRequests(requests), Date.now());
        requeueRunning(ledger, new Set(jobs.filter((job) => job.state === "running" && !held(job.id)).map((job) => job.id)));
        return { jobs, batches: claimBatches(ledger, limit, count, undefined) };
      }),
    claimBatch: (owner, limit = CLAIM_LIMIT_MAX, selected) => {
      if (!sameRealm(owner)) return Promise.reject(new Error(WRONG_REALM));
      const selection = selected === undefined ? undefined : new Set(selected);
      return change((ledger) => claimBatch(ledger, limit, selection));
    },
    claimBatches: (owner, limit, count, selected) => {
      if (!sameRealm(owner)) return Promise.reject(new Error(WRONG_REALM));
      const selection = selected === undefined ? undefined : new Set(selected);
      return change((ledger) => claimBatches(ledger, limit, count, selection));
    },
    settle: (jobId, settlement, isCurrent) => change((ledger) => settleJob(ledger, jobId, settlement), isCurrent),
    settleMany: (settlements) => {
      // The guards are asked by the mutation after the load; before the save, those of the settled jobs again.
      let settled: readonly GuardedSettlement[] = [];
      return change(
        (ledger) => {
          settled = settlements.filter((entry) => entry.isCurrent());
          settleJobs(ledger, settled);
          const kept = new Set(settled);
          return settlements.filter((entry) => !kept.has(entry)).map((entry) => entry.jobId);
        },
        () => settled.every((entry) => entry.isCurrent()),
      );
    },
    cancel: (jobIds) => change((ledger) => cancelJobs(ledger, jobIds)),
    reserveListing: (attempt, isCurrent) => change((ledger) => listings.reserveListing(ledger, attempt), isCurrent),
    settleListing: (attemptId, settlement) => change((ledger) => listings.settleListing(ledger, attemptId, settlement)),
    recordListingAttempt: (attempt) => change((ledger) => listings.recordListingAttempt(ledger, attempt)),
    reserveListingAction: (action, isCurrent) => change((ledger) => listings.reserveListingAction(ledger, action), isCurrent),
    settleListingAction: (actionId, settlement) => change((ledger) => listings.settleListingAction(ledger, actionId, settlement)),
    undoListingSale: (actionId, createdAt, isCurrent) => change((ledger) => listings.undoListingSale(ledger, actionId, createdAt), isCurrent),
  };
}

import type { OrvaneRepository } from "../ledger/repository";
import { isFresh } from "../ledger/saved-estimates";
import { checkedEstimate } from "../ledger/valuation-jobs";
import { nextGroupPace } from "./group-pace";
import { evaluateThreshold } from "./thresholds";
import type { AlertRecord, LedgerDocument, PriceEstimate, PriceProvider, PriceRequest, RealmKey, Settlement, Threshold, ValuationJob } from "../ledger/types";
import { MARKET_PRICE_SOURCE, PartialPriceError, PRICE_CHECK_FAILED, realmKey } from "../ledger/types";

/** Queued jobs claimed per batch: one provider call prices a batch. @public */
export const CLAIM_SIZE = 100;
/**
 * Batches claimed in one transaction by a pass without a selection: a full stash of 10,000 items
 * is claimed with one save of the whole ledger, not one per batch.
 */
const CLAIMS_PER_TRANSACTION = 100;

const WRONG_WORKER_REALM = "Wrong realm; use a new worker";
const BATCH_STOPPED = "batchStopped";
const NO_ESTIMATE_RETURNED = "No estimate returned";

export interface ValuationWorker {
  wake(realm: RealmKey, jobIds?: readonly string[]): Promise<void>;
  /**
   * A check without a selection: its requests queued and a share of the queue claimed in one
   * transaction, onQueued told, then priced as a wake without ids prices the queue. A stopped
   * runner only queues them.
   */
  check(realm: RealmKey, requests: readonly PriceRequest[], onQueued?: () => Promise<void>): Promise<void>;
  cancel(jobIds: readonly string[]): Promise<void>;
  stop(): void;
  /** Whether the pass under way claimed the job: only such a pass settles a running job. */
  holds(jobId: string): boolean;
}

type Repository = Pick<OrvaneRepository, "claimBatch" | "claimBatches" | "enqueue" | "enqueueAndClaim" | "readDocument" | "settle" | "settleMany" | "cancel">;

/** How a batch ends: on to the next batch, out of the batch loop, or the end of the whole pass. */
type BatchOutcome = "next" | "leave" | "end";

interface PriceOutcome {
  results: Map<string, PriceEstimate>;
  failureText?: string;
  skipped: Set<string>;
  jobFailures: Map<string, string>;
}

/** A priced job waiting for its group's settlement: its batch's outcome, or the failure of its batch. */
interface Gathered {
  job: ValuationJob;
  outcome?: PriceOutcome;
  failure?: Settlement;
}

/** Whether work ends within ms; it goes on either way. */
async function settlesWithin(work: Promise<unknown>, ms: number): Promise<boolean> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<boolean>((resolve) => (timer = setTimeout(() => resolve(false), Math.max(0, ms))));
  try {
    return await Promise.race([work.then(() => true), late]);
  } finally {
    clearTimeout(timer);
  }
}

const affixText = (job: ValuationJob) => {
  const search = job.request.config.affixSearch;
  return search === undefined ? undefined : JSON.stringify(search);
};

/** A document's jobs by id and its valuation entries by item revision, oldest first. */
interface Lookups {
  jobsById: Map<string, ValuationJob>;
  valuations: Map<string, LedgerDocument["valuations"]>;
}

const revisionKey = (itemId: string, revision: number) => JSON.stringify([itemId, revision]);

const lookupsByDocument = new WeakMap<LedgerDocument, Lookups>();

/**
 * Made once per document read: a long check's batches read the same document until their group is
 * saved, and a search of every valuation entry for each job grew with the square of the check.
 */
function lookupsOf(ledger: LedgerDocument): Lookups {
  let lookups = lookupsByDocument.get(ledger);
  if (lookups === undefined) {
    const valuations = new Map<string, LedgerDocument["valuations"][number][]>();
    for (const entry of ledger.valuations) {
      const key = revisionKey(entry.itemId, entry.revision);
      const entries = valuations.get(key);
      if (entries === undefined) valuations.set(key, [entry]);
      else entries.push(entry);
    }
    lookups = { jobsById: new Map(ledger.jobs.map((job) => [job.id, job])), valuations };
    lookupsByDocument.set(ledger, lookups);
  }
  return lookups;
}

/** The newest saved estimate that may answer this job again unchanged. */
function reusableEstimate(ledger: LedgerDocument, job: ValuationJob, now: number) {
  const { itemId, revision, config } = job.request;
  const { jobsById, valuations } = lookupsOf(ledger);
  const entries = valuations.get(revisionKey(itemId, revision)) ?? [];
  const affix = affixText(job);
  for (let index = entries.length - 1; index >= 0; index -= 1) {
    const estimate = entries[index]!.estimate;
    if (estimate.source !== config.source || estimate.window !== config.window) continue;
    const producer = jobsById.get(entries[index]!.jobId);
    if ((producer === undefined ? undefined : affixText(producer)) !== affix) continue;
    if (config.source === MARKET_PRICE_SOURCE) {
      const evidence = estimate.market?.affixSearch;
      const evidenceAffix = evidence === undefined ? undefined : JSON.stringify({ version: evidence.version, keys: evidence.keys });
      if (evidenceAffix !== affix || estimate.market?.valuation?.version !== 2) continue;
    }
    if (isFresh(estimate, now)) return estimate;
  }
  return undefined;
}

/** The failure text a failed batch leaves on its jobs. */
function failureMessage(failure: unknown): string {
  return failure instanceof Error && failure.message !== "" ? failure.message : PRICE_CHECK_FAILED;
}

export interface ValuationWorkerParts {
  repository: Repository;
  provider: PriceProvider;
  /** Told when a group of a long check's results is saved and more of the check is still to be priced, so a view can show them. */
  onSettled?: () => void;
  /** Milliseconds on a steady clock, for the groups of a long check. */
  clock?: () => number;
}

export function createValuationWorker({ repository, provider, onSettled, clock = () => performance.now() }: ValuationWorkerParts): ValuationWorker {
  let stopped = false;
  let owner: string | undefined;
  let flight: Promise<void> | undefined;
  let rerun = false;
  let batchAbort: AbortController | undefined;
  let selectedJobs: Set<string> | undefined;
  const cancelledJobs = new Set<string>();
  /** The jobs claimed by the pass under way. */
  const claimedJobs = new Set<string>();
  /** Batches a check claimed with its enqueue, for the next share of a pass, and their jobs. */
  const claimedAhead: ValuationJob[][] = [];
  const aheadJobs = new Set<string>();
  /** Whether a pass, or a check's claim ahead of one, holds the job. */
  const holds = (jobId: string) => claimedJobs.has(jobId) || aheadJobs.has(jobId);

  /** The settling guard: whether a result for the job may still be saved. */
  const currentTest = (job: ValuationJob, signal: AbortSignal) => () =>
    !stopped && !signal.aborted && !cancelledJobs.has(job.id) && (provider.canSettle?.(job.request) ?? true);

  /**
   * Saves a settlement while the job is still wanted; a refused one leaves the job cancelled, unless
   * the runner was stopped: then the job stays running for its successor's recovery.
   */
  async function guardedSettle(job: ValuationJob, settlement: Settlement, signal: AbortSignal): Promise<void> {
    const isCurrent = currentTest(job, signal);
    try {
      await repository.settle(job.id, settlement, isCurrent);
    } catch (failure) {
      if (isCurrent()) throw failure;
      if (!stopped) await repository.cancel([job.id]);
    }
  }

  /**
   * Settles a batch's jobs in order, each through its guard, in one transaction rather than one
   * each, since every settlement saves the whole ledger; when that transaction fails, one by one.
   * A stopped runner asks for no further transaction: its successor's recovery, asked for after the
   * stop, then runs after the last one it asked for and finds the jobs it left as they were.
   */
  async function settleAll(settlements: readonly [ValuationJob, Settlement][], signal: AbortSignal): Promise<void> {
    if (stopped) return;
    if (settlements.length > 1) {
      const refused = await repository
        .settleMany(settlements.map(([job, settlement]) => ({ jobId: job.id, settlement, isCurrent: currentTest(job, signal) })))
        .catch(() => undefined);
      if (refused !== undefined) {
        if (refused.length > 0 && !stopped) await repository.cancel(refused);
        return;
      }
    }
    for (const [job, settlement] of settlements) {
      if (stopped) return;
      await guardedSettle(job, settlement, signal);
    }
  }

  /** A selected check that ends early settles every job of its selection still waiting, whenever it joined. */
  async function cancelQueuedSelection(): Promise<void> {
    const selection = selectedJobs;
    if (selection === undefined) return;
    const ledger = await repository.readDocument();
    const waiting = ledger.jobs.filter((job) => job.state === "queued" && selection.has(job.id)).map((job) => job.id);
    if (waiting.length > 0 && !stopped) await repository.cancel(waiting);
  }

  async function price(jobs: ValuationJob[], signal: AbortSignal): Promise<PriceOutcome> {
    const outcome: PriceOutcome = { results: new Map(), skipped: new Set(), jobFailures: new Map() };
    if (jobs.length === 0) return outcome;
    let priced: Map<string, PriceEstimate>;
    try {
      priced = await provider.price(
        jobs.map((job) => job.request),
        signal,
      );
    } catch (failure) {
      if (!(failure instanceof PartialPriceError)) throw failure;
      priced = failure.results;
      if (failure.failure !== undefined) outcome.failureText = failure.message;
      outcome.skipped = new Set(failure.skippedJobIds);
      outcome.jobFailures = failure.jobFailures;
    }
    for (const [jobId, estimate] of priced) outcome.results.set(jobId, checkedEstimate(estimate));
    return outcome;
  }

  function settlementFor(job: ValuationJob, outcome: PriceOutcome, threshold: Threshold): Settlement {
    const result = outcome.results.get(job.id);
    if (result !== undefined) {
      if (result.status !== "priced") return { state: "unpriced", estimate: result };
      const settlement: Settlement = { state: "succeeded", estimate: result };
      if (evaluateThreshold(result, threshold) === "alert") settlement.alert = alertFor(job, result, threshold);
      return settlement;
    }
    const jobFailure = outcome.jobFailures.get(job.id);
    if (jobFailure !== undefined) return { state: "failed", error: jobFailure };
    if (outcome.skipped.has(job.id)) return { state: "failed", error: BATCH_STOPPED };
    if (outcome.failureText !== undefined) return { state: "failed", error: outcome.failureText };
    return { state: "unpriced", error: NO_ESTIMATE_RETURNED };
  }

  function alertFor(job: ValuationJob, estimate: PriceEstimate, threshold: Threshold): AlertRecord {
    const { itemId, revision } = job.request;
    return {
      id: JSON.stringify([owner, itemId, revision, estimate.source, estimate.window, estimate.fetchedAt, threshold.version]),
      itemId,
      revision,
      jobId: job.id,
      createdAt: Date.now(),
      threshold: { ...threshold },
    };
  }

  /** A batch's results: fresh saved estimates where there are any, the provider's for the rest. */
  async function priceBatch(jobs: readonly ValuationJob[], ledger: LedgerDocument, signal: AbortSignal): Promise<PriceOutcome> {
    const now = Date.now();
    const reused = new Map<string, PriceEstimate>();
    for (const job of jobs) {
      const estimate = reusableEstimate(ledger, job, now);
      if (estimate !== undefined) reused.set(job.id, estimate);
    }
    const outcome = await price(
      jobs.filter((job) => !reused.has(job.id)),
      signal,
    );
    for (const [jobId, estimate] of reused) outcome.results.set(jobId, estimate);
    return outcome;
  }

  async function batch(realm: RealmKey): Promise<BatchOutcome> {
    const claimed = await repository.claimBatch(realm, CLAIM_SIZE, selectedJobs);
    for (const job of claimed) claimedJobs.add(job.id);
    if (claimed.length === 0 || stopped) return "leave";
    const abort = new AbortController();
    batchAbort = abort;
    const { source, window } = claimed[0]!.request.config;
    const selectedMarket = selectedJobs !== undefined && source === MARKET_PRICE_SOURCE;
    const jobs = [...claimed];
    try {
      const ledger = await repository.readDocument();
      if (selectedMarket && claimed.length === CLAIM_SIZE) {
        const selection = selectedJobs!;
        const collected = new Set(
          ledger.jobs
            .filter((job) => job.state === "queued" && selection.has(job.id))
            .filter((job) => job.request.config.source === source && job.request.config.window === window)
            .map((job) => job.id),
        );
        while (collected.size > 0 && !stopped) {
          const more = await repository.claimBatch(realm, CLAIM_SIZE, collected);
          if (more.length === 0) break;
          for (const job of more) {
            claimedJobs.add(job.id);
            jobs.push(job);
            collected.delete(job.id);
          }
        }
      }
      if (stopped) return "leave";

      const outcome = await priceBatch(jobs, ledger, abort.signal);
      if (stopped) return "leave";

      // The results are judged against the threshold as it stands when they are settled.
      const { threshold } = outcome.results.size > 0 ? await repository.readDocument() : ledger;
      await settleAll(
        jobs.map((job) => [job, settlementFor(job, outcome, threshold)]),
        abort.signal,
      );
      if (selectedMarket && outcome.failureText !== undefined) {
        await cancelQueuedSelection();
        return "end";
      }
      return "next";
    } catch (failure) {
      if (stopped) return "leave";
      const settlement: Settlement = { state: "failed", error: failureMessage(failure) };
      await settleAll(
        jobs.map((job) => [job, settlement]),
        abort.signal,
      );
      if (!selectedMarket) return "next";
      await cancelQueuedSelection();
      return "end";
    }
  }

  /**
   * Settles a group of priced jobs in order, by the table, judged against the threshold as it
   * stands now; a failure fails the group's jobs not yet settled, as it fails a batch's.
   */
  async function settleGroup(group: readonly Gathered[], signal: AbortSignal): Promise<BatchOutcome> {
    try {
      const { threshold } = await repository.readDocument();
      await settleAll(
        group.map(({ job, outcome, failure }) => [job, failure ?? settlementFor(job, outcome!, threshold)]),
        signal,
      );
    } catch (failure) {
      if (stopped) return "leave";
      const settlement: Settlement = { state: "failed", error: failureMessage(failure) };
      await settleAll(
        group.map(({ job }) => [job, settlement]),
        signal,
      );
    }
    return "next";
  }

  /** A batch priced for its group: each job with the batch's outcome, or with the batch's failure. */
  async function gatherBatch(jobs: readonly ValuationJob[], signal: AbortSignal): Promise<Gathered[]> {
    try {
      const outcome = await priceBatch(jobs, await repository.readDocument(), signal);
      return jobs.map((job) => ({ job, outcome }));
    } catch (failure) {
      const settlement: Settlement = { state: "failed", error: failureMessage(failure) };
      return jobs.map((job) => ({ job, failure: settlement }));
    }
  }

  /**
   * A pass without a selection: a share of the queue claimed in one transaction and priced a batch
   * per provider call, as batches are; the results are gathered and settled in a few groups of
   * consecutive batches at the pace nextGroupPace sets, so a long check makes few whole-ledger saves
   * and shows its results every second or two. A failed batch fails its own
   * jobs and the others go on, as in separate batches.
   */
  async function share(realm: RealmKey): Promise<BatchOutcome> {
    const batches = claimedAhead.length > 0 ? claimedAhead.splice(0) : await repository.claimBatches(realm, CLAIM_SIZE, CLAIMS_PER_TRANSACTION);
    for (const jobs of batches) {
      for (const job of jobs) {
        claimedJobs.add(job.id);
        aheadJobs.delete(job.id);
      }
    }
    if (batches.length === 0 || stopped) return "leave";
    const abort = new AbortController();
    batchAbort = abort;
    let groupStart = clock();
    let group: Gathered[] = [];
    let pace = nextGroupPace(undefined, CLAIM_SIZE);
    /** Settles the group gathered so far and starts the next; false when the pass is to leave. */
    const settleGathered = async (last: boolean) => {
      const settleStart = clock();
      if ((await settleGroup(group, abort.signal)) === "leave") return false;
      pace = nextGroupPace({ jobs: group.length, ms: clock() - settleStart }, CLAIM_SIZE);
      group = [];
      groupStart = clock();
      // After the claim's last group the pass claims again or ends, and its caller reads the ledger then.
      if (!last) onSettled?.();
      return true;
    };
    for (const [index, jobs] of batches.entries()) {
      if (stopped) return "leave";
      const pricing = gatherBatch(jobs, abort.signal);
      // A batch still priced when the group is due does not hold back the results gathered before it.
      if (group.length > 0 && !(await settlesWithin(pricing, groupStart + pace.dueMs - clock()))) {
        if (stopped || !(await settleGathered(false))) return "leave";
      }
      const gathered = await pricing;
      if (stopped) return "leave";
      group.push(...gathered);
      const last = index === batches.length - 1;
      if (last || group.length >= pace.limit || clock() - groupStart >= pace.dueMs) {
        if (!(await settleGathered(last))) return "leave";
      }
    }
    return "next";
  }

  async function pass(realm: RealmKey): Promise<void> {
    do {
      rerun = false;
      while (!stopped) {
        const outcome = selectedJobs === undefined || claimedAhead.length > 0 ? await share(realm) : await batch(realm);
        if (outcome === "end") return;
        if (outcome === "leave") break;
      }
    } while (rerun && !stopped);
  }

  /** Binds the runner to its first realm; false for any other. */
  function owns(realm: RealmKey): boolean {
    const key = realmKey(realm);
    if (owner !== undefined && owner !== key) return false;
    owner = key;
    return true;
  }

  function wake(realm: RealmKey, jobIds?: readonly string[]): Promise<void> {
    if (stopped) return Promise.resolve();
    if (!owns(realm)) return Promise.reject(new Error(WRONG_WORKER_REALM));
    if (flight === undefined) {
      selectedJobs = jobIds === undefined ? undefined : new Set(jobIds);
      flight = pass(realm).finally(() => {
        flight = undefined;
        claimedJobs.clear();
      });
      return flight;
    }
    if (selectedJobs !== undefined && jobIds !== undefined) for (const id of jobIds) selectedJobs.add(id);
    rerun = true;
    return flight;
  }

  return {
    wake,
    async check(realm, requests, onQueued) {
      if (stopped) {
        await repository.enqueue(requests);
        return onQueued?.();
      }
      if (!owns(realm)) throw new Error(WRONG_WORKER_REALM);
      const { batches } = await repository.enqueueAndClaim(requests, CLAIM_SIZE, CLAIMS_PER_TRANSACTION, holds);
      claimedAhead.push(...batches);
      for (const jobs of batches) for (const job of jobs) aheadJobs.add(job.id);
      await onQueued?.();
      // A pass that was ending as they were claimed leaves them to the next.
      do await wake(realm);
      while (claimedAhead.length > 0 && !stopped);
    },
    cancel(jobIds) {
      for (const id of jobIds) cancelledJobs.add(id);
      return repository.cancel(jobIds);
    },
    stop() {
      stopped = true;
      batchAbort?.abort();
    },
    holds,
  };
}

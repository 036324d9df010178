import { trustRecord, type WorkingLedger } from "./records/document-check";
import { nextTurn, turnDue } from "@/lib/page-turns";
import { trustAs, trustedAs } from "./frozen-document";
import { estimateFigures, isActiveJob } from "./job-records";
import type { RepositoryContext } from "./repository-context";
import { estimateSchema, parseRecord, requestSchema } from "./records/schema";
import type { InventoryItem, PriceEstimate, PriceRequest, Settlement, ValuationJob } from "./types";
import { realmKey } from "./types";

export const CLAIM_LIMIT_MAX = 100;

/**
 * estimateSchema's copy of value, frozen and counted as checked, or value itself when it was counted
 * so: an estimate is read once on its way from the provider into the ledger, not again when it is
 * settled and when the ledger is checked.
 */
export function checkedEstimate(value: unknown): PriceEstimate {
  return trustedAs(value, estimateSchema) ? (value as PriceEstimate) : trustAs(parseRecord(estimateSchema, value), estimateSchema);
}

/** What makes two active jobs equal: the item's revision and the request's settings. */
const equalityKey = (request: PriceRequest) => JSON.stringify([request.itemId, request.revision, request.config]);

/** Requests validated by `checkRequests`: `enqueueJobs` takes them as they are. */
const checkedRequests = new WeakSet<PriceRequest>();

/**
 * The requests validated one by one with turns of the page between, up to the first that fails,
 * which is left as it came with those after it: `enqueueJobs` then meets each failure where it
 * would have, after the requests before it.
 */
export async function checkRequests(requests: readonly PriceRequest[]): Promise<PriceRequest[]> {
  const checked: PriceRequest[] = [];
  for (const [index, input] of requests.entries()) {
    const result = requestSchema.safeParse(input);
    if (!result.success) return [...checked, ...requests.slice(index)];
    checkedRequests.add(result.data);
    checked.push(result.data);
    if (turnDue()) await nextTurn();
  }
  return checked;
}

/**
 * All or nothing: an equal active job answers a request instead of a new one. The items, the active
 * jobs and the job ids are looked up through tables made once per call, not a walk of the ledger
 * per request: a full stash queued whole is 10,000 of each.
 */
export function enqueueJobs(ledger: WorkingLedger, context: RepositoryContext, requests: readonly PriceRequest[], now: number): ValuationJob[] {
  const items = new Map<string, InventoryItem>();
  for (const item of ledger.inventory.items) if (!items.has(item.id)) items.set(item.id, item);
  const active = new Map<string, ValuationJob>();
  const jobIds = new Set<string>();
  for (const job of ledger.jobs) {
    jobIds.add(job.id);
    const key = equalityKey(job.request);
    if (isActiveJob(job) && !active.has(key)) active.set(key, job);
  }
  return requests.map((input) => {
    const request = checkedRequests.has(input) ? input : parseRecord(requestSchema, input);
    if (realmKey(request.realm) !== context.key) throw new Error("Wrong realm");
    const item = items.get(request.itemId);
    if (!item || item.status !== "present" || item.revision !== request.revision) throw new Error("Item revision is no longer priceable");
    const key = equalityKey(request);
    const equal = active.get(key);
    if (equal) return equal;
    if (jobIds.has(request.jobId)) throw new Error("Job ID already exists");
    const job: ValuationJob = {
      id: request.jobId,
      request,
      state: "queued",
      createdAt: now,
      snapshotId: ledger.inventory.snapshotId,
    };
    ledger.jobs.push(job);
    jobIds.add(job.id);
    active.set(key, job);
    return job;
  });
}

/** The first eligible job decides the source and window of the whole claim. */
export function claimBatch(ledger: WorkingLedger, limit: number, selected: ReadonlySet<string> | undefined): ValuationJob[] {
  const eligible = ledger.jobs.filter((job) => job.state === "queued" && (selected === undefined || selected.has(job.id)));
  const first = eligible[0];
  if (!first) return [];
  const bound = Math.min(CLAIM_LIMIT_MAX, Math.max(1, Math.floor(limit)));
  const { source, window } = first.request.config;
  const claimed = eligible.filter((job) => job.request.config.source === source && job.request.config.window === window).slice(0, bound);
  for (const job of claimed) job.state = "running";
  return claimed;
}

/** Up to count claims of claimBatch's rule, one after the other in one ledger: each answers one batch. */
export function claimBatches(ledger: WorkingLedger, limit: number, count: number, selected: ReadonlySet<string> | undefined): ValuationJob[][] {
  const batches: ValuationJob[][] = [];
  while (batches.length < count) {
    const batch = claimBatch(ledger, limit, selected);
    if (batch.length === 0) break;
    batches.push(batch);
  }
  return batches;
}

/** The first record of each id, as a walk of the list from its start finds it. */
function firstById<T extends { id: string }>(records: readonly T[]): Map<string, T> {
  const byId = new Map<string, T>();
  for (const record of records) if (!byId.has(record.id)) byId.set(record.id, record);
  return byId;
}

/**
 * Settles jobs in order, each as its own settlement would. The jobs, items and alert ids are looked
 * up through tables made once per call: a full stash's settlement would walk the ledger per job.
 */
export function settleJobs(ledger: WorkingLedger, settlements: readonly { jobId: string; settlement: Settlement }[]): void {
  const jobs = firstById(ledger.jobs);
  const items = firstById(ledger.inventory.items);
  const alertIds = new Set(ledger.alerts.map((stored) => stored.id));
  for (const { jobId, settlement } of settlements) {
    const job = jobs.get(jobId);
    if (!job || job.state !== "running") continue;
    const item = items.get(job.request.itemId);
    if (!item || item.status !== "present" || item.revision !== job.request.revision) {
      job.state = "stale";
      continue;
    }
    job.state = settlement.state;
    if (settlement.error === undefined) delete job.error;
    else job.error = settlement.error;
    if (settlement.estimate !== undefined) {
      const estimate = checkedEstimate(settlement.estimate);
      job.estimate = estimateFigures(estimate);
      // Checked fields of checked records, as the entry's check would give them: the ledger's check takes it as it is.
      ledger.valuations.push(trustRecord({ estimate, itemId: item.id, jobId: job.id, revision: item.revision }, "valuations"));
    }
    const alert = settlement.alert;
    if (alert && !alertIds.has(alert.id)) {
      if (alert.itemId !== item.id || alert.jobId !== job.id || alert.revision !== item.revision) {
        throw new Error("Alert identity mismatch");
      }
      ledger.alerts.push(structuredClone(alert));
      alertIds.add(alert.id);
    }
  }
}

export function settleJob(ledger: WorkingLedger, jobId: string, settlement: Settlement): void {
  settleJobs(ledger, [{ jobId, settlement }]);
}

/** The recovery of jobs left running, back to queued with nothing else of them changed: every such job, or those of ids alone. */
export function requeueRunning(ledger: WorkingLedger, ids?: ReadonlySet<string>): void {
  for (const job of ledger.jobs) if (job.state === "running" && (ids === undefined || ids.has(job.id))) job.state = "queued";
}

export function cancelJobs(ledger: WorkingLedger, jobIds: readonly string[]): void {
  const ids = new Set(jobIds);
  for (const job of ledger.jobs) if (ids.has(job.id) && isActiveJob(job)) job.state = "cancelled";
}

/**
 * The pace at which a long check shows its results. Its batches are priced one after another and
 * their results settled in groups of consecutive batches: each settlement saves the whole ledger,
 * which grows with every estimate, so a full stash is written a few times, not once per batch,
 * while its results still come every second or two at any provider pace. A group is due once it
 * holds its limit of jobs or its interval has passed since it started, whichever comes first; a
 * batch still priced then does not hold back the results gathered before it.
 */

/** The longest a group gathers before it is settled and shown. */
const SETTLE_INTERVAL_MS = 1000;
/** About how long a group's settlement is to take: its results are shown after it, every second or two. */
const SETTLE_TARGET_MS = 2000;
/** The jobs of a check's first group, whose results show soon: a demonstration prices a full stash within the interval. */
const FIRST_GROUP_JOBS = 1000;
/** How many times the last group each later group is at least, so that a slow machine too writes a full stash a few times. */
const GROUP_GROWTH = 2;

/** When a group is due: once it holds limit jobs, or dueMs after it started. */
export interface GroupPace {
  limit: number;
  dueMs: number;
}

/** A group's settlement: its jobs, and how long it took. */
export interface SettledGroup {
  jobs: number;
  ms: number;
}

/**
 * The pace of a check's next group: the first group's after none; after a settlement, a group as
 * large as would take the target by that settlement's cost, which grows with its jobs, and at least
 * GROUP_GROWTH times that one and one batch of batchJobs.
 */
export function nextGroupPace(settled: SettledGroup | undefined, batchJobs: number): GroupPace {
  if (settled === undefined) return { limit: FIRST_GROUP_JOBS, dueMs: SETTLE_INTERVAL_MS };
  const paced = Math.round((settled.jobs * SETTLE_TARGET_MS) / Math.max(1, settled.ms));
  return { limit: Math.max(batchJobs, GROUP_GROWTH * settled.jobs, paced), dueMs: SETTLE_INTERVAL_MS };
}

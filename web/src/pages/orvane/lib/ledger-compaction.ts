import { isFresh } from "./saved-estimates";
import type { InventorySnapshot, LedgerDocument, PriceEstimate } from "./types";
import { isActiveJob } from "./valuation-jobs";

/** Serialized size that the unpinned snapshots other than the newest may take together. */
export const SNAPSHOT_BUDGET_BYTES = 8 * 1024 * 1024;

/** The ids of the snapshots that unresolved work still cites: active jobs, open listing attempts, ambiguous items. */
export function pinnedSnapshotIds(ledger: LedgerDocument): Set<string> {
  const pinned = new Set<string>();
  for (const job of ledger.jobs) if (isActiveJob(job)) pinned.add(job.snapshotId);
  for (const attempt of ledger.attempts) {
    if ((attempt.state === "submitting" || attempt.state === "uncertain") && attempt.submission) pinned.add(attempt.submission.snapshotId);
  }
  for (const item of ledger.inventory.items) {
    if (item.status !== "ambiguous") continue;
    pinned.add(item.lastSnapshotId);
    for (const id of item.identityEvidenceIds) pinned.add(id);
  }
  return pinned;
}

/** UTF-8 length of a text, as the host store measures it. */
export function utf8Length(text: string): number {
  let bytes = 0;
  for (let index = 0; index < text.length; index += 1) {
    const unit = text.charCodeAt(index);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    else if (unit >= 0xd800 && unit < 0xdc00 && index + 1 < text.length && (text.charCodeAt(index + 1) & 0xfc00) === 0xdc00) {
      bytes += 4;
      index += 1;
    } else bytes += 3;
  }
  return bytes;
}

/** Stored snapshots never change, so each one's size is measured once. */
const snapshotSizes = new WeakMap<InventorySnapshot, number>();

function snapshotSize(snapshot: InventorySnapshot): number {
  let size = snapshotSizes.get(snapshot);
  if (size === undefined) snapshotSizes.set(snapshot, (size = utf8Length(JSON.stringify(snapshot))));
  return size;
}

/**
 * Keeps the newest snapshot and every pinned one; the others, newest first, only while their
 * serialized total stays within the budget. The order of the kept snapshots is unchanged.
 */
export function keepSnapshotsWithinBudget(ledger: LedgerDocument, pinned: ReadonlySet<string>, budget = SNAPSHOT_BUDGET_BYTES): void {
  const { snapshots } = ledger;
  const kept = new Set([snapshots.length - 1]);
  let total = 0;
  let full = false;
  for (let index = snapshots.length - 2; index >= 0; index -= 1) {
    const snapshot = snapshots[index]!;
    if (pinned.has(snapshot.id)) {
      kept.add(index);
      continue;
    }
    if (full) continue;
    total += snapshotSize(snapshot);
    if (total > budget) full = true;
    else kept.add(index);
  }
  if (kept.size < snapshots.length) ledger.snapshots = snapshots.filter((_, index) => kept.has(index));
}

/** An estimate's figures: everything but its market evidence. */
export function estimateFigures(estimate: PriceEstimate): PriceEstimate {
  if (estimate.market === undefined) return estimate;
  const { market: _evidence, ...figures } = estimate;
  return figures;
}

/**
 * Market evidence is kept once: jobs keep their estimates' figures, and of the valuation entries of
 * an item revision that the inventory still shows (present or ambiguous) only the newest with
 * evidence keeps it. Entries still fresh enough for the job runner to reuse keep theirs too.
 */
export function keepEvidenceOnce(ledger: LedgerDocument, now: number): void {
  for (const job of ledger.jobs) if (job.estimate?.market !== undefined) job.estimate = estimateFigures(job.estimate);
  const shown = new Set<string>();
  for (const item of ledger.inventory.items) if (item.status !== "absent") shown.add(revisionKey(item.id, item.revision));
  for (let index = ledger.valuations.length - 1; index >= 0; index -= 1) {
    const entry = ledger.valuations[index]!;
    if (entry.estimate.market === undefined) continue;
    // Deleting from the set leaves evidence only on the newest entry of each shown revision.
    if (!shown.delete(revisionKey(entry.itemId, entry.revision)) && !isFresh(entry.estimate, now)) {
      entry.estimate = estimateFigures(entry.estimate);
    }
  }
}

function revisionKey(itemId: string, revision: number): string {
  return `${revision}:${itemId}`;
}

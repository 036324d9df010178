import type { WorkingLedger } from "./records/document-check";
import { utf8Length } from "@/lib/utf8-length";
import { itemFamily } from "./item-identity";
import { isFresh } from "./saved-estimates";
import { estimateFigures, isActiveJob } from "./job-records";
import type { InventorySnapshot, LedgerDocument } from "./types";

/** Serialized size that the unpinned snapshots other than the newest may take together. */
export const SNAPSHOT_BUDGET_BYTES = 2 * 1024 * 1024;

/**
 * Raw fields that an item's identity text reads: an absent item that no listing attempt names keeps
 * only these of its raw row, since nothing shows the rest of an item that left the stash.
 */
const IDENTITY_RAW_FIELDS = ["is_identified", "is_runeword"];

/** What unresolved work cites: snapshots kept whole, and those kept as evidence of an open identity. */
export interface SnapshotPins {
  /** Cited by an active job or a submitting or uncertain listing attempt, or by ambiguous items and a listing's submission. */
  whole: Set<string>;
  /** Cited by ambiguous items: the families of the items that cite each. */
  evidence: Map<string, Set<string>>;
}

export function snapshotPins(ledger: LedgerDocument): SnapshotPins {
  const whole = new Set<string>();
  for (const job of ledger.jobs) if (isActiveJob(job)) whole.add(job.snapshotId);
  // Every attempt's submission snapshot is where its listing's item is looked up while it is kept,
  // so one that ambiguous items also cite is never cut down to their evidence.
  const listed = new Set<string>();
  for (const attempt of ledger.attempts) {
    if (!attempt.submission) continue;
    listed.add(attempt.submission.snapshotId);
    if (attempt.state === "submitting" || attempt.state === "uncertain") whole.add(attempt.submission.snapshotId);
  }
  const evidence = new Map<string, Set<string>>();
  for (const item of ledger.inventory.items) {
    if (item.status !== "ambiguous") continue;
    const family = itemFamily(item);
    for (const id of [item.lastSnapshotId, ...item.identityEvidenceIds]) {
      if (listed.has(id)) whole.add(id);
      else {
        const families = evidence.get(id);
        if (families) families.add(family);
        else evidence.set(id, new Set([family]));
      }
    }
  }
  for (const id of whole) evidence.delete(id);
  return { whole, evidence };
}

/** Stored snapshots never change, so each one's size is measured once. */
const snapshotSizes = new WeakMap<InventorySnapshot, number>();

function snapshotSize(snapshot: InventorySnapshot): number {
  let size = snapshotSizes.get(snapshot);
  if (size === undefined) snapshotSizes.set(snapshot, (size = utf8Length(JSON.stringify(snapshot))));
  return size;
}

/**
 * Keeps the newest snapshot and every one cited whole; of the others, newest first, those observed
 * at or after the cutoff while their serialized total stays within the budget. A snapshot past the
 * cutoff or the budget that ambiguous items cite keeps only the observations of their families,
 * which is the evidence they stand on; any other is dropped. The order of the kept snapshots is unchanged.
 */
export function retainSnapshots(ledger: WorkingLedger, pins: SnapshotPins, cutoff: number, budget = SNAPSHOT_BUDGET_BYTES): void {
  const { snapshots } = ledger;
  if (snapshots.length === 0) return;
  const kept = [snapshots[snapshots.length - 1]!];
  let total = 0;
  let full = false;
  for (let index = snapshots.length - 2; index >= 0; index -= 1) {
    const snapshot = snapshots[index]!;
    if (pins.whole.has(snapshot.id)) {
      kept.push(snapshot);
      continue;
    }
    if (!full && snapshot.observedAt >= cutoff) {
      total += snapshotSize(snapshot);
      if (total <= budget) {
        kept.push(snapshot);
        continue;
      }
      full = true;
    }
    const families = pins.evidence.get(snapshot.id);
    if (families) kept.push(evidenceOf(snapshot, families));
  }
  kept.reverse();
  if (kept.length !== snapshots.length || kept.some((snapshot, index) => snapshot !== snapshots[index])) ledger.snapshots = kept;
}

function evidenceOf(snapshot: InventorySnapshot, families: ReadonlySet<string>): InventorySnapshot {
  const items = snapshot.items.filter((observation) => families.has(itemFamily(observation)));
  return items.length === snapshot.items.length ? snapshot : { ...snapshot, items };
}

/**
 * Sheds the raw rows of absent items that no listing attempt names, down to what their identity
 * reads. A shed item is a new record: the inventory's records may be the stored ones, frozen.
 */
export function shedAbsentRows(ledger: WorkingLedger): void {
  const listed = new Set(ledger.attempts.map((attempt) => attempt.itemId));
  const items = ledger.inventory.items.map((item) => {
    if (item.status !== "absent" || listed.has(item.id)) return item;
    const keys = Object.keys(item.raw);
    if (keys.every((key) => IDENTITY_RAW_FIELDS.includes(key))) return item;
    const raw: Record<string, unknown> = {};
    for (const key of IDENTITY_RAW_FIELDS) if (Object.hasOwn(item.raw, key)) raw[key] = item.raw[key];
    return { ...item, raw };
  });
  if (items.some((item, index) => item !== ledger.inventory.items[index])) ledger.inventory = { ...ledger.inventory, items };
}

/**
 * Market evidence is kept once: jobs keep their estimates' figures, and of the valuation entries of
 * an item revision that the inventory still shows (present or ambiguous) only the newest with
 * evidence keeps it. Entries still fresh enough for the job runner to reuse keep theirs too.
 */
export function keepEvidenceOnce(ledger: WorkingLedger, now: number): void {
  for (const job of ledger.jobs) if (job.estimate?.market !== undefined) job.estimate = estimateFigures(job.estimate);
  const shown = new Set<string>();
  for (const item of ledger.inventory.items) if (item.status !== "absent") shown.add(revisionKey(item.id, item.revision));
  for (let index = ledger.valuations.length - 1; index >= 0; index -= 1) {
    const entry = ledger.valuations[index]!;
    if (entry.estimate.market === undefined) continue;
    // Deleting from the set leaves evidence only on the newest entry of each shown revision. The
    // entries are the trusted document's, frozen: one is replaced, never changed.
    if (!shown.delete(revisionKey(entry.itemId, entry.revision)) && !isFresh(entry.estimate, now)) {
      ledger.valuations[index] = { ...entry, estimate: estimateFigures(entry.estimate) };
    }
  }
}

function revisionKey(itemId: string, revision: number): string {
  return `${revision}:${itemId}`;
}

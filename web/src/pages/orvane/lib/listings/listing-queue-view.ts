import type { ManualListingResult, QueuedListing } from "./listing-queue";
import type { ListingIntent } from "../ledger/types";
import { secondsLeft } from "@/lib/seconds-left";

/** Whole seconds until the next queued entry may be sent, rounded up; 0 once due or without a time. */
export function queueSecondsLeft(readyAt: number, clock: number): number {
  return Number.isFinite(readyAt) ? secondsLeft(readyAt, clock) : 0;
}

/** Until when the countdown's clock runs: while a queued entry waits for a time still ahead; 0 stops it. */
export const countdownUntil = (someQueued: boolean, readyAt: number) => (someQueued && Number.isFinite(readyAt) ? readyAt : 0);

const isPendingEntry = (entry: QueuedListing) => entry.state === "queued" || entry.state === "submitting";

export const pendingCount = (queue: readonly QueuedListing[]) => queue.filter(isPendingEntry).length;

/** 1-based positions of the queued entries among the pending ones, a submitting entry ahead counting. */
export function queuePositions(queue: readonly QueuedListing[]): Map<string, number> {
  const positions = new Map<string, number>();
  queue.filter(isPendingEntry).forEach((entry, index) => {
    if (entry.state === "queued") positions.set(entry.id, index + 1);
  });
  return positions;
}

const RESULT_RANK: Record<ListingIntent["state"], number> = { preview: 0, submitting: 1, uncertain: 2, failed: 3, confirmed: 4 };
const resultTime = (result: ListingIntent) => result.checkedAt ?? result.createdAt;

function recentResultWins(saved: ManualListingResult | undefined, recent: ManualListingResult | undefined): boolean {
  if (recent === undefined) return false;
  if (saved === undefined) return true;
  // Another attempt's answer never stands in for the entry's own.
  if (saved.id !== recent.id) return false;
  const [savedTime, recentTime] = [resultTime(saved), resultTime(recent)];
  if (recentTime !== savedTime) return recentTime > savedTime;
  if (recent.state !== saved.state) return RESULT_RANK[recent.state] > RESULT_RANK[saved.state];
  return saved.unsaved === true && recent.unsaved !== true;
}

/**
 * The result to show for an entry: its own or the panel's latest answer, whichever is newer,
 * replaced by the provider's unsaved receipt of that attempt while one waits in memory.
 */
export function shownQueueResult(
  entry: QueuedListing,
  recent: ManualListingResult | undefined,
  unsavedReceipt: (attemptId: string) => ManualListingResult | undefined,
): ManualListingResult | undefined {
  const used = recentResultWins(entry.result, recent) ? recent : entry.result;
  if (used === undefined) return undefined;
  const receipt = unsavedReceipt(used.id);
  return receipt ? { ...receipt, unsaved: true } : used;
}

export type QueueRecovery = "save" | "check";

/** The buttons of an entry, in their order on the row. */
export interface QueueEntryButtons {
  cancel: boolean;
  recovery: QueueRecovery | undefined;
  dismiss: boolean;
}

export function queueEntryButtons(entry: QueuedListing, shown: ManualListingResult | undefined): QueueEntryButtons {
  const active = isPendingEntry(entry);
  let recovery: QueueRecovery | undefined;
  if (shown?.unsaved === true) recovery = "save";
  else if (!active && (shown?.state === "uncertain" || shown?.state === "submitting")) recovery = "check";
  return { cancel: entry.state === "queued", recovery, dismiss: !active };
}

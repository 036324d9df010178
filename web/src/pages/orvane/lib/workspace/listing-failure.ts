import { t } from "@/i18n";
import type { ManualError } from "../connection/manual-core";

/** The connection codes a listing view explains with a text of its own; any other message is shown as it is. */
const LISTING_FAILURE_CODES: ReadonlySet<string> = new Set<ManualError>([
  "cooldown",
  "budget",
  "sessionExpired",
  "refused",
  "invalidResponse",
  "requestFailed",
  "chooseAccount",
]);

/** The generic texts a listing view falls back on when a failure carries no message. */
export type ListingFailureFallback = "listing.error" | "listingManagement.error";

/**
 * A listing's error as a view shows it: a connection code as its text, any other message as it is.
 * Codes reach the views not only as failures of their own operations but also as the error a
 * queue entry or a saved attempt or action keeps (a send that failed in its stash read, a write
 * refused before it went out).
 */
export function listingErrorText(message: string): string {
  return LISTING_FAILURE_CODES.has(message) ? t(`orvane:manual.errors.${message}`) : message;
}

/** The text shown for a failed listing operation. */
export function listingFailureText(failure: unknown, fallback: ListingFailureFallback): string {
  const message = failure instanceof Error ? failure.message : "";
  return message !== "" ? listingErrorText(message) : t(`orvane:${fallback}`);
}

/** What a status check settles, an attempt or a removal, as the view shows it. */
export interface CheckedRecord {
  id: string;
  state: string;
  checkedAt?: number;
}

/**
 * Whether the record shown after a failed status check already says that the check failed: the
 * check saved it uncertain with a text of its own, checked after the record the check started
 * from. That text then stands for the failure, and the view shows no second one beside it.
 */
export function checkFailureShown(before: CheckedRecord, shown: CheckedRecord | undefined): boolean {
  return shown !== undefined && shown.id === before.id && shown.state === "uncertain" && shown.checkedAt !== undefined && shown.checkedAt !== before.checkedAt;
}

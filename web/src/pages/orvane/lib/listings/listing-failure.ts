import { t } from "../../../../i18n";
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

/** The text shown for a failed listing operation. */
export function listingFailureText(failure: unknown, fallback: ListingFailureFallback): string {
  const message = failure instanceof Error ? failure.message : "";
  if (LISTING_FAILURE_CODES.has(message)) return t(`orvane:manual.errors.${message}`);
  return message !== "" ? message : t(`orvane:${fallback}`);
}

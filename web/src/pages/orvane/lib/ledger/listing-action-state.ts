import type { LedgerDocument, ListingAction, ListingIntent, ListingSaleUndo } from "./types";
import { realmKey } from "./types";

/** Only these two lists are read, so a caller may pass a partial document. */
export type ListingLists = Partial<Pick<LedgerDocument, "listingActions" | "listingSaleUndos">>;

export function latestListingAction(ledger: ListingLists, attemptId: string): ListingAction | undefined {
  return (ledger.listingActions ?? []).findLast((action) => action.attemptId === attemptId);
}

export function saleUndoFor(ledger: ListingLists, action: ListingAction): ListingSaleUndo | undefined {
  if (action.kind !== "sold" || action.state !== "confirmed") return undefined;
  const key = realmKey(action.realm);
  return (ledger.listingSaleUndos ?? []).find(
    (undo) => undo.actionId === action.id && undo.attemptId === action.attemptId && undo.listingId === action.listingId && realmKey(undo.realm) === key,
  );
}

/** A confirmed withdrawal or a corrected sale releases only its own creation receipt. */
export function blocksListingCreation(ledger: ListingLists, attempt: ListingIntent): boolean {
  if (attempt.state === "preview" || attempt.state === "failed") return false;
  if (attempt.state !== "confirmed") return true;
  const latest = latestListingAction(ledger, attempt.id);
  const released =
    latest !== undefined &&
    latest.state === "confirmed" &&
    latest.listingId === attempt.listingId &&
    realmKey(latest.realm) === realmKey(attempt.realm) &&
    (latest.kind === "delete" || saleUndoFor(ledger, latest) !== undefined);
  return !released;
}

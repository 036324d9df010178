import type { WorkingLedger } from "./records/document-check";
import { blocksListingCreation, latestListingAction, saleUndoFor } from "./listing-action-state";
import { fingerprint } from "./item-identity";
import type { RepositoryContext } from "./repository-context";
import { listingActionSchema, listingSaleUndoSchema, listingSchema, parseRecord } from "./records/schema";
import type { LedgerDocument, ListingAction, ListingActionSettlement, ListingIntent, ListingSaleUndo, ListingSettlement, RealmKey, Writable } from "./types";
import { realmKey } from "./types";

const awaitingResult = (state: string) => state === "submitting" || state === "uncertain";

function presentItem(ledger: LedgerDocument, attempt: ListingIntent) {
  const item = ledger.inventory.items.find((candidate) => candidate.id === attempt.itemId);
  return item && item.status === "present" && item.revision === attempt.revision ? item : undefined;
}

/** The mutations that reserve, settle and correct the durable records of remote listing writes. */
export function listingOperations(context: RepositoryContext) {
  const requireRealm = (realm: RealmKey) => {
    if (realmKey(realm) !== context.key) throw new Error("Wrong realm");
  };

  function confirmedReceipt(ledger: LedgerDocument, action: ListingAction, message: string): ListingIntent {
    const attempt = ledger.attempts.find((candidate) => candidate.id === action.attemptId);
    if (!attempt || attempt.state !== "confirmed" || !attempt.submission || attempt.listingId !== action.listingId) {
      throw new Error(message);
    }
    requireRealm(attempt.realm);
    return attempt;
  }

  return {
    reserveListing(ledger: WorkingLedger, input: ListingIntent): ListingIntent {
      const attempt = parseRecord(listingSchema, input);
      requireRealm(attempt.realm);
      const evidence = attempt.submission;
      if (attempt.state !== "submitting" || !evidence) throw new Error("Submission evidence required");
      const item = presentItem(ledger, attempt);
      if (!item) throw new Error("Item revision changed");
      const unchanged =
        item.hash === evidence.hash &&
        fingerprint(item) === evidence.fingerprint &&
        item.quantity === evidence.quantity &&
        evidence.snapshotId === ledger.inventory.snapshotId &&
        item.lastSnapshotId === evidence.snapshotId &&
        evidence.hashes.includes(item.hash);
      if (!unchanged) throw new Error("Submission item evidence changed");
      if (ledger.attempts.some((stored) => stored.id === attempt.id)) throw new Error("Listing attempt already exists");
      const hashes = new Set(evidence.hashes);
      const blocked = ledger.attempts.some(
        (stored) =>
          (stored.itemId === attempt.itemId || (stored.submission?.hashes ?? []).some((hash) => hashes.has(hash))) && blocksListingCreation(ledger, stored),
      );
      if (blocked) throw new Error("This item already has a submitted or pending listing attempt");
      ledger.attempts.push(attempt);
      return attempt;
    },

    settleListing(ledger: WorkingLedger, attemptId: string, settlement: ListingSettlement): ListingIntent {
      const index = ledger.attempts.findIndex((candidate) => candidate.id === attemptId);
      const attempt = ledger.attempts[index];
      if (!attempt) throw new Error("Listing attempt not found");
      if (attempt.state === "confirmed") return attempt;
      if (!awaitingResult(attempt.state)) throw new Error("Listing attempt is not awaiting a result");
      if (settlement.state === "confirmed" && !settlement.listingId?.trim()) throw new Error("Confirmed listing ID required");
      const settled: Writable<ListingIntent> = {
        ...attempt,
        state: settlement.state,
        ...(settlement.listingId !== undefined && { listingId: settlement.listingId }),
        ...(settlement.error !== undefined && { error: settlement.error }),
        ...(settlement.checkedAt !== undefined && { checkedAt: settlement.checkedAt }),
      };
      if (settlement.state === "confirmed") delete settled.error;
      const validated = parseRecord(listingSchema, settled);
      ledger.attempts[index] = validated;
      return validated;
    },

    recordListingAttempt(ledger: WorkingLedger, input: ListingIntent): void {
      const attempt = parseRecord(listingSchema, input);
      requireRealm(attempt.realm);
      if (!presentItem(ledger, attempt)) throw new Error("Item revision is no longer available for a listing draft");
      if (ledger.attempts.some((stored) => stored.id === attempt.id)) throw new Error("Listing attempt already exists");
      ledger.attempts.push(attempt);
    },

    reserveListingAction(ledger: WorkingLedger, input: ListingAction): ListingAction {
      const action = parseRecord(listingActionSchema, input);
      requireRealm(action.realm);
      if (action.state !== "submitting") throw new Error("Listing action reservation must be submitting");
      const attempt = confirmedReceipt(ledger, action, "A confirmed creation receipt for this listing is required");
      const latest = latestListingAction(ledger, attempt.id);
      if (latest && latest.state !== "failed") throw new Error("This listing already has a completed or pending action");
      if ((ledger.listingActions ?? []).some((stored) => stored.id === action.id)) throw new Error("Listing action already exists");
      (ledger.listingActions ??= []).push(action);
      return action;
    },

    settleListingAction(ledger: WorkingLedger, actionId: string, settlement: ListingActionSettlement): ListingAction {
      const actions = ledger.listingActions ?? [];
      const index = actions.findIndex((candidate) => candidate.id === actionId);
      const action = actions[index];
      if (!action) throw new Error("Listing action not found");
      if (action.state === "confirmed" || (action.state === "failed" && settlement.state === "failed")) return action;
      if (!awaitingResult(action.state)) throw new Error("Listing action is not awaiting a result");
      const settled: Writable<ListingAction> = { ...action, state: settlement.state };
      delete settled.checkedAt;
      delete settled.error;
      if (settlement.checkedAt !== undefined) settled.checkedAt = settlement.checkedAt;
      if (settlement.state !== "confirmed" && settlement.error !== undefined) settled.error = settlement.error;
      const validated = parseRecord(listingActionSchema, settled);
      actions[index] = validated;
      return validated;
    },

    undoListingSale(ledger: WorkingLedger, actionId: string, createdAt: number): ListingSaleUndo {
      if (context.realm.origin !== "live") throw new Error("A live account is required to correct a sale");
      const action = (ledger.listingActions ?? []).find((candidate) => candidate.id === actionId);
      if (!action || action.kind !== "sold" || action.state !== "confirmed") throw new Error("A confirmed sold receipt is required");
      requireRealm(action.realm);
      const attempt = confirmedReceipt(ledger, action, "A matching confirmed creation receipt is required");
      if (latestListingAction(ledger, attempt.id) !== action) throw new Error("Only the latest listing action can be corrected");
      const existing = saleUndoFor(ledger, action);
      if (existing) return existing;
      const undo = parseRecord(listingSaleUndoSchema, {
        id: crypto.randomUUID(),
        realm: context.realm,
        actionId: action.id,
        attemptId: attempt.id,
        listingId: action.listingId,
        createdAt,
      });
      (ledger.listingSaleUndos ??= []).push(undo);
      return undo;
    },
  };
}

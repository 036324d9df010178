import { latestListingAction, saleUndoFor } from "../ledger/listing-action-state";
import type { ManualListingActionResult } from "./listing-actions";
import type { LedgerDocument, ListingAction, ListingIntent, ListingSaleUndo } from "../ledger/types";
import { realmKey } from "../ledger/types";

export type ConfirmationKind = "delete" | "sold" | "undo";
export type ManagementOperation = ConfirmationKind | "check" | "save";
type ManagementDisplayState = "active" | "submitting" | "uncertain" | "failed" | "withdrawn" | "sold" | "saleUndone";
/** The one set of buttons an article offers. */
type ManagementButtons = "save" | "check" | "undo" | "manage" | "none";

/** Confirmed attempts of the realm with a listing id, newest first. */
export function listedAttempts(ledger: LedgerDocument, scopeKey: string): ListingIntent[] {
  return ledger.attempts
    .filter((attempt) => attempt.state === "confirmed" && attempt.listingId !== undefined && realmKey(attempt.realm) === scopeKey)
    .reverse();
}

const ACTION_RANK: Record<ListingAction["state"], number> = { submitting: 0, uncertain: 1, failed: 2, confirmed: 3 };
const actionTime = (action: ListingAction) => action.checkedAt ?? action.createdAt;

function recentActionWins(saved: ListingAction | undefined, recent: ListingAction | undefined): boolean {
  if (recent === undefined) return false;
  if (saved === undefined) return true;
  if (saved.id !== recent.id) return recent.createdAt > saved.createdAt;
  const [savedTime, recentTime] = [actionTime(saved), actionTime(recent)];
  return recentTime > savedTime || (recentTime === savedTime && ACTION_RANK[recent.state] > ACTION_RANK[saved.state]);
}

/**
 * The action to show for an attempt: the saved latest one or the panel's own recent answer, whichever
 * is newer, replaced by the provider's unsaved receipt of that action while one waits in memory.
 */
function shownAction(
  ledger: LedgerDocument,
  attemptId: string,
  recent: ManualListingActionResult | undefined,
  unsavedReceipt: (actionId: string) => ManualListingActionResult | undefined,
): ManualListingActionResult | undefined {
  const saved = latestListingAction(ledger, attemptId);
  const used = recentActionWins(saved, recent) ? recent : saved;
  if (used === undefined) return undefined;
  const receipt = unsavedReceipt(used.id);
  return receipt ? { ...receipt, unsaved: true } : used;
}

/** The saved correction of the shown sale, else the panel's own one when it fits the same sale. */
function saleCorrection(ledger: LedgerDocument, shown: ListingAction | undefined, local: ListingSaleUndo | undefined): ListingSaleUndo | undefined {
  if (shown === undefined) return undefined;
  const saved = saleUndoFor(ledger, shown);
  if (saved !== undefined || local === undefined) return saved;
  return saleUndoFor({ listingSaleUndos: [local] }, shown);
}

const isPendingAction = (action: ListingAction | undefined) => action !== undefined && (action.state === "submitting" || action.state === "uncertain");

/**
 * Whether the panel's help for a pending action stands under it: only when the action carries no text
 * of its own. Every text saved with an uncertain outcome already says that the removal is unverified
 * and what to do; the help beside it would say it a second time.
 */
const pendingHelpShown = (shown: ManualListingActionResult | undefined) =>
  shown !== undefined && isPendingAction(shown) && shown.unsaved !== true && !shown.error;

function managementDisplayState(shown: ListingAction | undefined, correction: ListingSaleUndo | undefined): ManagementDisplayState {
  if (correction !== undefined) return "saleUndone";
  if (shown === undefined) return "active";
  if (shown.state === "confirmed") return shown.kind === "sold" ? "sold" : "withdrawn";
  return shown.state;
}

/** The shown action and the saved latest one are the same confirmed sale of this listing, not yet corrected. */
function canUndoSale(
  ledger: LedgerDocument,
  attempt: ListingIntent,
  shown: ManualListingActionResult | undefined,
  correction: ListingSaleUndo | undefined,
  scopeKey: string,
): boolean {
  const confirmedSale = (action: ListingAction | undefined): action is ListingAction =>
    action !== undefined &&
    action.kind === "sold" &&
    action.state === "confirmed" &&
    action.listingId === attempt.listingId &&
    realmKey(action.realm) === scopeKey;
  if (!confirmedSale(shown) || shown.unsaved === true || correction !== undefined) return false;
  const saved = latestListingAction(ledger, attempt.id);
  return confirmedSale(saved) && saved.id === shown.id;
}

function managementButtons(shown: ManualListingActionResult | undefined, undoable: boolean): ManagementButtons {
  if (shown?.unsaved === true) return "save";
  if (isPendingAction(shown)) return "check";
  if (undoable) return "undo";
  if (shown === undefined || shown.state === "failed") return "manage";
  return "none";
}

/** Whether an operation may run on the action shown: a stale button must not start the wrong request. */
export function operationFits(operation: ManagementOperation, shown: ListingAction | undefined, undoable: boolean): boolean {
  switch (operation) {
    case "check":
    case "save":
      return shown !== undefined;
    case "delete":
    case "sold":
      return shown === undefined || shown.state === "failed";
    case "undo":
      return undoable;
  }
}

/** Everything one article shows, derived from the document, the panel's memory and the provider. */
export interface ManagedListing {
  attempt: ListingIntent;
  shown: ManualListingActionResult | undefined;
  correction: ListingSaleUndo | undefined;
  state: ManagementDisplayState;
  /** The panel's help for a pending action, where the action says nothing of its own. */
  pendingHelp: boolean;
  undoable: boolean;
  buttons: ManagementButtons;
}

export function managedListing(
  ledger: LedgerDocument,
  attempt: ListingIntent,
  scopeKey: string,
  recent: ManualListingActionResult | undefined,
  localCorrections: ReadonlyMap<string, ListingSaleUndo> | undefined,
  unsavedReceipt: (actionId: string) => ManualListingActionResult | undefined,
): ManagedListing {
  const shown = shownAction(ledger, attempt.id, recent, unsavedReceipt);
  const correction = saleCorrection(ledger, shown, shown ? localCorrections?.get(shown.id) : undefined);
  const undoable = canUndoSale(ledger, attempt, shown, correction, scopeKey);
  return {
    attempt,
    shown,
    correction,
    state: managementDisplayState(shown, correction),
    pendingHelp: pendingHelpShown(shown),
    undoable,
    buttons: managementButtons(shown, undoable),
  };
}

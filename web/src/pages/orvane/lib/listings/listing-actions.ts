import { z } from "zod";
import { isRecord } from "../ledger/records/json-record";
import { cutText } from "../ledger/records/bounded-text";
import { ListingNotSentError } from "./listing-errors";
import { MARKET_LISTING_URL } from "./listing-lookup";
import { latestListingAction } from "../ledger/listing-action-state";
import { LISTING_ERROR_MAX, pendingMark, SESSION_CHANGED_MESSAGE, WRONG_LISTING_REALM_MESSAGE } from "./listing-service";
import type { IsCurrent, OrvaneRepository } from "../ledger/repository";
import { LISTING_ID_PATTERN, listingActionSchema, parseRecord } from "../ledger/records/schema";
import type { LedgerDocument, ListingAction, ListingActionSettlement, ListingIntent, RealmKey } from "../ledger/types";
import { realmKey } from "../ledger/types";

export { blocksListingCreation, latestListingAction } from "../ledger/listing-action-state";

export const NOT_LIVE_ACCOUNT_MESSAGE = "Listing management requires the signed-in live account";
export const RECEIPT_NOT_FOUND_MESSAGE = "Listing creation receipt not found";
export const INVALID_RECEIPT_MESSAGE = "A confirmed creation receipt with a valid listing identity is required";
export const ACTION_PENDING_MESSAGE = "This listing already has a completed or pending action";
export const IDENTITY_MISMATCH_MESSAGE = "The listing identity could not be verified against its saved receipt";
export const ACTION_NOT_FOUND_MESSAGE = "Listing action not found in this realm";
export const NOT_AWAITING_CHECK_MESSAGE = "This action is not awaiting a status check";

/** Texts saved with an action's outcome. */
export const REMOVAL_STOPPED_ERROR = "Removal stopped before any request was sent.";
export const REMOVAL_UNCERTAIN_ERROR = "The removal outcome is uncertain. Check status before trying again.";
export const REMOVAL_LOST_ERROR = "The removal response was lost. Check status before trying again.";
export const STILL_PRESENT_ERROR = "The verified listing is still present. You may choose a new removal action.";
export const UNVERIFIED_REMOVAL_ERROR = "The response could not verify this listing. The removal outcome remains uncertain.";
export const CHECK_FAILED_ERROR = "The status check failed. The removal outcome remains uncertain; no removal was retried.";

const AUTH_REFUSALS = new Set([401, 403]);
const REMOVED_STATUSES = new Set([200, 204, 205, 404]);
const SAVE_TRIES = 2;

export type ListingActionKind = ListingAction["kind"];
const kindSchema = z.enum(["delete", "sold"]);

export interface ListingActionDependencies {
  realm: RealmKey;
  repository: OrvaneRepository;
  clock?: () => number;
  isCurrent: IsCurrent;
  /** An authorised GET; the status, and the parsed body of a 200 answer. */
  lookup: (url: string) => Promise<{ status: number; data?: unknown }>;
  /** An authorised DELETE; rejects with `ListingNotSentError` when it was certainly not sent. */
  remove: (url: string) => Promise<{ status: number }>;
}

export interface ListingActionService {
  manage(attemptId: string, kind: ListingActionKind): Promise<ListingAction>;
  check(actionId: string): Promise<ListingAction>;
}

/** A listing action as a removal or a later check reports it; `unsaved` when it lives only in memory. */
export type ManualListingActionResult = ListingAction & { unsaved?: boolean };

/** A confirmed removal whose local save failed twice; saving the receipt never sends the removal again. */
export class ListingActionReceiptError extends Error {
  readonly receipt: ListingAction;

  constructor(receipt: ListingAction, cause?: unknown) {
    super("The listing was removed, but its receipt could not be saved locally. Save the receipt without removing it again.", { cause });
    this.name = "ListingActionReceiptError";
    this.receipt = receipt;
  }
}

interface ListingStatusError extends Error {
  status: number;
}

/** @public */
export function statusError(status: number): ListingStatusError {
  return Object.assign(new Error(`The listing status could not be verified (HTTP ${status}).`), { status });
}

const lowerCased = (text: string) => text.toLocaleLowerCase("en-US");

/** Whether a market answer is the listing of this creation receipt, compared by exact JSON type and value. @public */
export function matchesReceipt(data: unknown, attempt: ListingIntent, realm: RealmKey): boolean {
  if (!isRecord(data) || !isRecord(data.item)) return false;
  const accountId = data.item.account_id;
  return (
    data._id === attempt.listingId &&
    data.type === "item" &&
    data.user_id === realm.ownerId &&
    data.is_ladder === realm.ladder &&
    data.is_hardcore === realm.hardcore &&
    data.item.hash === attempt.submission?.hash &&
    typeof accountId === "string" &&
    lowerCased(accountId) === lowerCased(realm.account)
  );
}

/** The one listing's address; the id's characters need no escaping. */
function listingUrl(attempt: ListingIntent, key: string): string {
  const valid =
    attempt.state === "confirmed" &&
    attempt.submission !== undefined &&
    attempt.submission.hash.trim() !== "" &&
    attempt.listingId !== undefined &&
    LISTING_ID_PATTERN.test(attempt.listingId) &&
    realmKey(attempt.realm) === key;
  if (!valid) throw new Error(INVALID_RECEIPT_MESSAGE);
  return `${MARKET_LISTING_URL}/${attempt.listingId}`;
}

function classifyRemoval(result: { status: number } | { error: unknown }): Omit<ListingActionSettlement, "checkedAt"> {
  if ("error" in result) {
    if (result.error instanceof ListingNotSentError) {
      return { state: "failed", error: cutText(result.error.message, LISTING_ERROR_MAX) };
    }
    return { state: "uncertain", error: REMOVAL_LOST_ERROR };
  }
  const { status } = result;
  if (REMOVED_STATUSES.has(status)) return { state: "confirmed" };
  if (status >= 400 && status <= 499 && status !== 408) {
    return { state: "failed", error: `The market rejected removal (HTTP ${status}).` };
  }
  return { state: "uncertain", error: REMOVAL_UNCERTAIN_ERROR };
}

export function createListingActionService(dependencies: ListingActionDependencies): ListingActionService {
  const { realm, repository, isCurrent, lookup, remove } = dependencies;
  const clock = dependencies.clock ?? Date.now;
  const key = realmKey(realm);
  const exclusive = pendingMark();

  function assertCurrent() {
    if (realm.origin !== "live") throw new Error(NOT_LIVE_ACCOUNT_MESSAGE);
    if (!isCurrent()) throw new Error(SESSION_CHANGED_MESSAGE);
  }

  async function readLedger(): Promise<LedgerDocument> {
    const ledger = await repository.readDocument();
    assertCurrent();
    if (realmKey(ledger.realm) !== key) throw new Error(WRONG_LISTING_REALM_MESSAGE);
    return ledger;
  }

  /** Two tries of the save; only a confirmed removal outlives them, as a receipt. */
  async function settleOutcome(action: ListingAction, outcome: ListingActionSettlement): Promise<ListingAction> {
    let failure: unknown;
    for (let tries = 0; tries < SAVE_TRIES; tries += 1) {
      try {
        return await repository.settleListingAction(action.id, outcome);
      } catch (error) {
        failure = error;
      }
    }
    if (outcome.state !== "confirmed") throw failure;
    const { error: _cleared, ...rest } = action;
    const receipt = parseRecord(listingActionSchema, { ...rest, state: "confirmed", checkedAt: outcome.checkedAt });
    throw new ListingActionReceiptError(receipt, failure);
  }

  async function manage(attemptId: string, kind: ListingActionKind): Promise<ListingAction> {
    const ledger = await readLedger();
    const attempt = ledger.attempts.find((candidate) => candidate.id === attemptId);
    if (!attempt) throw new Error(RECEIPT_NOT_FOUND_MESSAGE);
    const url = listingUrl(attempt, key);
    const latest = latestListingAction(ledger, attempt.id);
    if (latest && latest.state !== "failed") throw new Error(ACTION_PENDING_MESSAGE);

    const preflight = await lookup(url);
    assertCurrent();
    const gone = preflight.status === 404;
    if (!gone) {
      if (preflight.status !== 200) throw statusError(preflight.status);
      if (!matchesReceipt(preflight.data, attempt, realm)) throw new Error(IDENTITY_MISMATCH_MESSAGE);
    }

    const action: ListingAction = {
      id: crypto.randomUUID(),
      realm: structuredClone(realm),
      attemptId: attempt.id,
      listingId: attempt.listingId!,
      kind,
      state: "submitting",
      createdAt: clock(),
    };
    await repository.reserveListingAction(action, isCurrent);
    if (gone) return settleOutcome(action, { state: "confirmed", checkedAt: clock() });

    try {
      assertCurrent();
    } catch (error) {
      await settleOutcome(action, { state: "failed", checkedAt: clock(), error: REMOVAL_STOPPED_ERROR });
      throw error;
    }
    // Sent once; an answer for the realm's account is saved whatever became of the connection meanwhile.
    let result: { status: number } | { error: unknown };
    try {
      result = await remove(url);
    } catch (error) {
      result = { error };
    }
    return settleOutcome(action, { ...classifyRemoval(result), checkedAt: clock() });
  }

  async function check(actionId: string): Promise<ListingAction> {
    const ledger = await readLedger();
    const action = (ledger.listingActions ?? []).find((candidate) => candidate.id === actionId);
    const attempt = action && ledger.attempts.find((candidate) => candidate.id === action.attemptId);
    if (!action || !attempt || realmKey(action.realm) !== key || action.listingId !== attempt.listingId) {
      throw new Error(ACTION_NOT_FOUND_MESSAGE);
    }
    const url = listingUrl(attempt, key);
    if (action.state === "confirmed") return action;
    if (action.state !== "submitting" && action.state !== "uncertain") throw new Error(NOT_AWAITING_CHECK_MESSAGE);

    let outcome: Omit<ListingActionSettlement, "checkedAt">;
    try {
      const answer = await lookup(url);
      if (AUTH_REFUSALS.has(answer.status)) throw statusError(answer.status);
      if (answer.status === 404) outcome = { state: "confirmed" };
      else if (answer.status === 200 && matchesReceipt(answer.data, attempt, realm)) outcome = { state: "failed", error: STILL_PRESENT_ERROR };
      else outcome = { state: "uncertain", error: UNVERIFIED_REMOVAL_ERROR };
    } catch (error) {
      await settleOutcome(action, { state: "uncertain", checkedAt: clock(), error: CHECK_FAILED_ERROR }).catch(() => undefined);
      throw error;
    }
    return settleOutcome(action, { ...outcome, checkedAt: clock() });
  }

  return {
    async manage(attemptId, kind) {
      const parsedKind = parseRecord(kindSchema, kind);
      assertCurrent();
      return exclusive(() => manage(attemptId, parsedKind));
    },
    async check(actionId) {
      assertCurrent();
      return exclusive(() => check(actionId));
    },
  };
}

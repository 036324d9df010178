import { getCurrentSeason } from "@/lib/seasons";
import { cutText } from "../ledger/records/bounded-text";
import { acknowledgedId } from "./listing-echo";
import type { ListingBody } from "./listing-echo";
import { ListingNotSentError } from "./listing-errors";
import { listingPrice, parseListingInput } from "./listing-input";
import type { ListingInput } from "./listing-input";
import { blocksListingCreation } from "../ledger/listing-action-state";
import { listingLookupUrl, lookupPage } from "./listing-lookup";
import type { LookupPage } from "./listing-lookup";
import { recoveryId } from "./listing-recovery";
import { settleOutcome } from "./listing-receipts";
import { isRecord } from "../ledger/records/json-record";
import { fingerprint } from "../ledger/item-identity";
import type { IsCurrent, OrvaneRepository } from "../ledger/repository";
import type { InventoryItem, LedgerDocument, ListingIntent, ListingSettlement, ListingSubmission, RealmKey } from "../ledger/types";
import { MARKET_PRICE_SOURCE, realmKey } from "../ledger/types";

export const NOT_LIVE_MESSAGE = "Listing creation requires the signed-in live inventory";
export const NOT_CURRENT_REALM_MESSAGE = "The saved inventory is not the current market realm";
export const SESSION_CHANGED_MESSAGE = "Listing operation cancelled: the session changed";
export const PENDING_MESSAGE = "A listing operation is already pending";
export const WRONG_LISTING_REALM_MESSAGE = "Wrong listing realm";
export const REVISION_CHANGED_MESSAGE = "The selected item revision changed or is no longer unambiguous";
export const PRICE_CHECK_REQUIRED_MESSAGE = "A saved market price check for this item revision is required";
export const SNAPSHOT_CHANGED_MESSAGE = "The fresh item snapshot changed before submission";
export const OTHER_ACCOUNT_MESSAGE = "The fresh item belongs to a different game account";
export const INCOMPLETE_ITEM_MESSAGE = "Fresh listing item data is incomplete";
export const OTHER_REALM_ITEM_MESSAGE = "Fresh item belongs to a different realm";
export const BLOCKED_MESSAGE = "This item already has a submitted or pending listing attempt";
export const NOT_FRESH_MESSAGE = "Refresh did not produce a fresh snapshot of the selected item";
export const ALREADY_LISTED_MESSAGE = "This item is already listed; review its existing market listing";
export const ITEM_CHANGED_MESSAGE = "The item changed before dispatch";
export const ATTEMPT_NOT_FOUND_MESSAGE = "Listing attempt not found in this realm";
export const NOT_AWAITING_STATUS_MESSAGE = "This listing attempt is not awaiting a status check";

/** Saved on an attempt that was reserved but stopped before its request was handed over. */
export const STOPPED_BEFORE_DISPATCH_ERROR = "Submission stopped before any listing was sent.";
export const UNVERIFIED_RESULT_ERROR = "The market did not return a verifiable listing result. Check its status before submitting again.";
export const LOST_RESPONSE_ERROR = "The listing response was lost. It may have been created; check its status before submitting again.";
export const STATUS_CHECK_FAILED_ERROR = "The status check failed. The original listing outcome remains uncertain; nothing was resubmitted.";
export const NO_SINGLE_LISTING_ERROR = "No single exact listing could be confirmed. Review the trade site; no listing was resubmitted.";
export const LISTING_ERROR_MAX = 1000;

/** Between the price and the note in a WSS listing's market price text (U+00B7). */
const PRICE_NOTE_SEPARATOR = " \u00b7 ";
const NON_LADDER_SEASON = "non-ladder";

/** The answer of a create request: its status, and its parsed body when it had one. */
export interface PostResult {
  status: number;
  data?: unknown;
}

export interface ListingDependencies {
  realm: RealmKey;
  repository: OrvaneRepository;
  clock?: () => number;
  /** Reads the shared stash once and commits it as a new snapshot. */
  refresh: () => Promise<void>;
  /** One authenticated GET through the market lane; the parsed body of a 2xx answer. */
  lookup: (url: string) => Promise<unknown>;
  /** One authenticated POST of the body; raises `ListingNotSentError` when the host certainly did not send it. */
  post: (body: ListingBody) => Promise<PostResult>;
  isCurrent: IsCurrent;
}

export interface ListingService {
  create(input: ListingInput): Promise<ListingIntent>;
  check(attemptId: string): Promise<ListingIntent>;
}

const withoutSeasonPrefix = (season: string) => season.replace(/^s/, "");

/** The realm must be a live one of the market's current season. @public */
export function ensureLiveRealm(realm: RealmKey, now: number): void {
  if (realm.origin !== "live") throw new Error(NOT_LIVE_MESSAGE);
  const current = withoutSeasonPrefix(getCurrentSeason(undefined, now)?.id ?? "");
  const matches = realm.ladder ? withoutSeasonPrefix(realm.seasonId) === current : realm.seasonId === NON_LADDER_SEASON;
  if (!matches) throw new Error(NOT_CURRENT_REALM_MESSAGE);
}

/** @public */
export function assertCurrent(isCurrent: IsCurrent): void {
  if (!isCurrent()) throw new Error(SESSION_CHANGED_MESSAGE);
}

interface AvailableItem {
  ledger: LedgerDocument;
  item: InventoryItem;
}

/** Reads the ledger and finds the reviewed item revision, still priced by a market check. @public */
export async function availableItem(
  dependencies: Pick<ListingDependencies, "realm" | "repository" | "isCurrent">,
  input: Pick<ListingInput, "itemId" | "revision">,
  expectedSnapshotId?: string,
): Promise<AvailableItem> {
  const ledger = await dependencies.repository.readDocument();
  assertCurrent(dependencies.isCurrent);
  if (ledger.realmKey !== realmKey(dependencies.realm)) throw new Error(WRONG_LISTING_REALM_MESSAGE);
  const item = ledger.inventory.items.find((candidate) => candidate.id === input.itemId);
  if (!item || item.status !== "present" || item.revision !== input.revision) throw new Error(REVISION_CHANGED_MESSAGE);
  const priced = ledger.valuations.some(
    (entry) =>
      entry.itemId === item.id && entry.revision === item.revision && entry.estimate.source === MARKET_PRICE_SOURCE && entry.estimate.market !== undefined,
  );
  if (!priced) throw new Error(PRICE_CHECK_REQUIRED_MESSAGE);
  if (expectedSnapshotId !== undefined && (ledger.inventory.snapshotId !== expectedSnapshotId || item.lastSnapshotId !== expectedSnapshotId)) {
    throw new Error(SNAPSHOT_CHANGED_MESSAGE);
  }
  return { ledger, item };
}

function baseCodeOf(raw: Record<string, unknown>): unknown {
  if (raw.base_code !== undefined && raw.base_code !== null) return raw.base_code;
  return isRecord(raw.base) ? raw.base.id : undefined;
}

/** The stored stash row must be this item of this realm's account, complete enough to list. */
export function assertRawItem(item: InventoryItem, realm: RealmKey): void {
  const raw = item.raw;
  if (Object.hasOwn(raw, "account_id") && (typeof raw.account_id !== "string" || raw.account_id.toLowerCase() !== realm.account.toLowerCase())) {
    throw new Error(OTHER_ACCOUNT_MESSAGE);
  }
  const quality = raw.quality;
  const complete =
    raw.hash === item.hash &&
    raw.name === item.name &&
    baseCodeOf(raw) === item.baseCode &&
    isRecord(quality) &&
    typeof quality.name === "string" &&
    quality.name.toLowerCase() === item.attributes.quality.toLowerCase() &&
    Array.isArray(raw.modifiers);
  if (!complete) throw new Error(INCOMPLETE_ITEM_MESSAGE);
  const sameRealm =
    (!Object.hasOwn(raw, "is_hardcore") || raw.is_hardcore === realm.hardcore) && (!Object.hasOwn(raw, "is_ladder") || raw.is_ladder === realm.ladder);
  if (!sameRealm) throw new Error(OTHER_REALM_ITEM_MESSAGE);
}

/** The item's current hash first, then its earlier ones, repeats dropped. */
function itemHashes(item: Pick<InventoryItem, "hash" | "aliases">): string[] {
  return [...new Set([item.hash, ...item.aliases])];
}

/** The item's refresh counts only when it was observed, fresh, in a new snapshot taken after the start. */
function refreshedFreshly(before: LedgerDocument, after: AvailableItem, startedAt: number): boolean {
  const { snapshotId, sources } = after.ledger.inventory;
  const source = sources.find((candidate) => candidate.id === after.item.sourceId);
  return (
    snapshotId !== before.inventory.snapshotId &&
    after.item.lastSnapshotId === snapshotId &&
    source !== undefined &&
    source.status === "fresh" &&
    source.observedAt >= startedAt
  );
}

type ReservedAttempt = ListingIntent & { submission: ListingSubmission };

function buildAttempt(realm: RealmKey, input: ListingInput, fresh: AvailableItem, now: number): ReservedAttempt {
  const { item } = fresh;
  const price = listingPrice(input.amount, input.currency);
  const note = input.note.trim();
  const hr = input.currency === "HR";
  const submission: ListingSubmission = {
    hash: item.hash,
    hashes: itemHashes(item),
    fingerprint: fingerprint(item),
    quantity: item.quantity,
    snapshotId: fresh.ledger.inventory.snapshotId,
    itemName: item.name,
    location: item.location,
    hrPrice: hr ? input.amount : 0,
    priceText: hr ? note : note === "" ? price : `${price}${PRICE_NOTE_SEPARATOR}${note}`,
    startedAt: now,
  };
  return {
    id: crypto.randomUUID(),
    realm: structuredClone(realm),
    itemId: item.id,
    revision: item.revision,
    price,
    note,
    state: "submitting",
    createdAt: now,
    submission,
  };
}

/** The stash row as the stash service sent it, bound to the realm's account. */
function listedItem(raw: Record<string, unknown>, realm: RealmKey): Record<string, unknown> {
  const item = { ...raw };
  // An existing account_id keeps its place; a missing one is added last.
  item.account_id = realm.account.toLowerCase();
  return item;
}

function buildBody(realm: RealmKey, item: InventoryItem, submission: ListingSubmission): ListingBody {
  return {
    user_id: realm.ownerId,
    type: "item",
    is_hardcore: realm.hardcore,
    is_ladder: realm.ladder,
    item: listedItem(item.raw, realm),
    hr_price: submission.hrPrice,
    price: submission.priceText,
    bumped_at: new Date(submission.startedAt).toISOString(),
  };
}

/** What an answered or failed create request proves. */
function classifyCreate(result: { answer: PostResult } | { error: unknown }, body: ListingBody): ListingSettlement {
  if ("error" in result) {
    if (result.error instanceof ListingNotSentError) {
      return { state: "failed", error: cutText(result.error.message, LISTING_ERROR_MAX) };
    }
    return { state: "uncertain", error: LOST_RESPONSE_ERROR };
  }
  const { status, data } = result.answer;
  if (status >= 200 && status <= 299) {
    const listingId = acknowledgedId(data, body);
    if (listingId !== undefined) return { state: "confirmed", listingId };
  }
  if (status >= 400 && status <= 499 && status !== 408) {
    return { state: "failed", error: `The market rejected the listing (HTTP ${status}).` };
  }
  return { state: "uncertain", error: UNVERIFIED_RESULT_ERROR };
}

/** One operation at a time per service object; the mark is cleared however the operation ends. */
export function pendingMark() {
  let pending = false;
  return async <T>(operation: () => Promise<T>): Promise<T> => {
    if (pending) throw new Error(PENDING_MESSAGE);
    pending = true;
    try {
      return await operation();
    } finally {
      pending = false;
    }
  };
}

export function createListingService(dependencies: ListingDependencies): ListingService {
  const { realm, repository, refresh, lookup, post, isCurrent } = dependencies;
  const clock = dependencies.clock ?? Date.now;
  const exclusive = pendingMark();

  async function submit(input: ListingInput): Promise<ListingIntent> {
    const first = await availableItem(dependencies, input);
    if (first.ledger.attempts.some((stored) => stored.itemId === input.itemId && blocksListingCreation(first.ledger, stored))) {
      throw new Error(BLOCKED_MESSAGE);
    }

    const startedAt = clock();
    await refresh();
    assertCurrent(isCurrent);
    const refreshed = await availableItem(dependencies, input);
    if (!refreshedFreshly(first.ledger, refreshed, startedAt)) throw new Error(NOT_FRESH_MESSAGE);
    assertRawItem(refreshed.item, realm);

    const page = lookupPage(await lookup(listingLookupUrl(realm, itemHashes(refreshed.item))));
    assertCurrent(isCurrent);
    if (page.total > 0) throw new Error(ALREADY_LISTED_MESSAGE);

    const fresh = await availableItem(dependencies, input, refreshed.ledger.inventory.snapshotId);
    assertRawItem(fresh.item, realm);
    const attempt = buildAttempt(realm, input, fresh, clock());
    await repository.reserveListing(attempt, isCurrent);
    const { submission } = attempt;

    let body: ListingBody;
    try {
      const { item } = await availableItem(dependencies, input, submission.snapshotId);
      if (item.hash !== submission.hash || fingerprint(item) !== submission.fingerprint || item.quantity !== submission.quantity) {
        throw new Error(ITEM_CHANGED_MESSAGE);
      }
      assertCurrent(isCurrent);
      body = buildBody(realm, item, submission);
    } catch (error) {
      await repository.settleListing(attempt.id, { state: "failed", error: STOPPED_BEFORE_DISPATCH_ERROR });
      throw error;
    }

    // Sent once; from here on a missing answer is an uncertain write, never a reason to send again.
    let result: { answer: PostResult } | { error: unknown };
    try {
      result = { answer: await post(body) };
    } catch (error) {
      result = { error };
    }
    return settleOutcome(repository, attempt, classifyCreate(result, body));
  }

  /** Reads the own listings once and confirms only on exactly one row matching what was sent. */
  async function recover(attemptId: string): Promise<ListingIntent> {
    const ledger = await repository.readDocument();
    const key = realmKey(realm);
    const attempt = ledger.attempts.find((candidate) => candidate.id === attemptId);
    if (ledger.realmKey !== key || !attempt || realmKey(attempt.realm) !== key) throw new Error(ATTEMPT_NOT_FOUND_MESSAGE);
    if (attempt.state === "confirmed") return attempt;
    const { submission } = attempt;
    if (!submission || (attempt.state !== "submitting" && attempt.state !== "uncertain")) {
      throw new Error(NOT_AWAITING_STATUS_MESSAGE);
    }
    assertCurrent(isCurrent);

    let page: LookupPage;
    try {
      page = lookupPage(await lookup(listingLookupUrl(realm, [submission.hash], true)));
      assertCurrent(isCurrent);
    } catch (error) {
      // An expired or refused sign-in must still reach the live connection, whatever this save does.
      await settleOutcome(repository, attempt, { state: "uncertain", checkedAt: clock(), error: STATUS_CHECK_FAILED_ERROR }).catch(() => undefined);
      throw error;
    }
    const listingId = page.total === 1 && page.data.length === 1 ? recoveryId(page.data[0], attempt, realm, clock()) : undefined;
    const outcome: ListingSettlement =
      listingId === undefined
        ? { state: "uncertain", checkedAt: clock(), error: NO_SINGLE_LISTING_ERROR }
        : { state: "confirmed", listingId, checkedAt: clock() };
    return settleOutcome(repository, attempt, outcome);
  }

  /** The first tests of both operations, before the pending mark. */
  function begin(): void {
    ensureLiveRealm(realm, clock());
    assertCurrent(isCurrent);
  }

  return {
    async create(input) {
      const parsed = parseListingInput(input);
      begin();
      return exclusive(() => submit(parsed));
    },
    async check(attemptId) {
      begin();
      return exclusive(() => recover(attemptId));
    },
  };
}

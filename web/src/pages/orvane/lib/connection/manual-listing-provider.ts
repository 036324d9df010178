import { blocksListingCreation } from "../ledger/listing-action-state";
import type { ListingActionKind, ManualListingActionResult } from "../listings/listing-actions";
import { createListingActionService, ListingActionReceiptError } from "../listings/listing-actions";
import type { ListingInput } from "../listings/listing-input";
import { parseListingInput } from "../listings/listing-input";
import { MARKET_LISTING_URL } from "../listings/listing-lookup";
import type { ManualListingResult, QueuedListing } from "../listings/listing-queue";
import { ListingNotSentError } from "../listings/listing-errors";
import { ListingQueueDelay } from "../listings/listing-queue";
import { ListingReceiptError, ListingRejectedReceiptError, ListingUncertainReceiptError } from "../listings/listing-receipts";
import type { PostResult } from "../listings/listing-service";
import { BLOCKED_MESSAGE, createListingService, PRICE_CHECK_REQUIRED_MESSAGE } from "../listings/listing-service";
import type { ManualCore } from "./manual-core";
import { Failure, ROUTINE_COOLDOWN_MS } from "./manual-core";
import { ANOTHER_REQUEST_RUNNING } from "./manual-price-provider";
import type { ManualRefresh } from "./manual-refresh";
import type { ManualRequestInit, ManualResponse } from "./manual-response";
import { parseOutsideJson } from "../ledger/records/outside-json";
import type { OrvaneRepository } from "../ledger/repository";
import type { ListingSaleUndo, RealmKey } from "../ledger/types";
import { MARKET_PRICE_SOURCE, realmKey } from "../ledger/types";

export const SIGN_IN_TO_CREATE = "Sign in to this account before creating a listing";
const SIGN_IN_TO_MANAGE = "Sign in to this account before managing a listing";
const SIGN_IN_TO_CORRECT = "Sign in to this account before correcting a sale";
export const SIGN_IN_TO_QUEUE = "Sign in to this account before queueing a listing";
const ITEM_UNAVAILABLE = "The selected item revision changed or is no longer available";
const ALREADY_QUEUED = "This item already has a queued listing";
export const NO_UNSAVED_RECEIPT = "No unsaved receipt exists for this account";
const NO_UNSAVED_ACTION_RECEIPT = "No unsaved management receipt exists for this account";

export interface ManualListingProvider {
  enqueue(input: ListingInput): Promise<QueuedListing>;
  cancelQueued(id: string): void;
  dismissQueued(id: string): void;
  manage(attemptId: string, kind: ListingActionKind): Promise<ManualListingActionResult>;
  checkAction(actionId: string): Promise<ManualListingActionResult>;
  getActionReceipt(actionId: string): ManualListingActionResult | undefined;
  undoSold(actionId: string): Promise<ListingSaleUndo>;
  saveActionReceipt(actionId: string): Promise<ManualListingActionResult>;
  create(input: ListingInput): Promise<ManualListingResult>;
  check(attemptId: string): Promise<ManualListingResult>;
  getReceipt(attemptId: string): ManualListingResult | undefined;
  saveReceipt(attemptId: string): Promise<ManualListingResult>;
}

interface Run {
  version: number;
  signal: AbortSignal;
  bearer: string;
}

const isLaneRefusal = (error: unknown) => error instanceof Failure && (error.code === "cooldown" || error.code === "budget");

/** A write refused before it was handed to the transport: nothing reached the market, so its attempt fails. */
const notSent = (error: unknown) => new ListingNotSentError(error instanceof Error ? error.message : undefined);

/** The listings of one realm: each request is one manual operation over fresh services. */
export function createManualListingProvider(
  core: ManualCore,
  { readShared }: Pick<ManualRefresh, "readShared">,
  owner: RealmKey,
  repository: OrvaneRepository,
): ManualListingProvider {
  const { state } = core;
  const ownerKey = realmKey(owner);
  const providerGeneration = state.generation;

  const chosenOwner = () => {
    const realm = core.view().realm;
    return realm !== null && realmKey(realm) === ownerKey;
  };

  const signedIn = (text: string) => {
    if (providerGeneration !== state.generation || !chosenOwner() || state.token === null) throw new Error(text);
  };

  const admit = (text: string): Run => {
    if (core.view().busy) throw new Error(ANOTHER_REQUEST_RUNNING);
    signedIn(text);
    const bearer = state.token!;
    const { version, signal } = core.begin();
    return { version, signal, bearer };
  };

  const valid = (run: Run) => core.current(run.version, run.signal) && state.token !== null && core.now() < state.expiresAt && chosenOwner();

  const validate = (run: Run) => {
    if (core.now() >= state.expiresAt) throw new Failure("sessionExpired");
    if (!valid(run)) throw new Failure("requestFailed");
  };

  const end = (run: Run) => {
    if (core.current(run.version, run.signal)) core.update({ revision: core.view().revision + 1 });
    core.finish(run.version);
  };

  const report = (error: unknown, run: Run) => {
    if (core.current(run.version, run.signal)) core.fail(error, run.version);
  };

  const marketLane = () => core.budget(state.marketAttempts, core.view().marketCooldownUntil);

  const marketGet = (url: string, run: Run) => {
    validate(run);
    marketLane();
    core.update({ marketCooldownUntil: core.now() + ROUTINE_COOLDOWN_MS });
    return core.read(url, { method: "GET", headers: { Authorization: `Bearer ${run.bearer}` } }, "market", run.signal);
  };

  /** A write on the wire is never cancelled: only the request's own time-out ends it. */
  const write = async (url: string, init: ManualRequestInit, run: Run): Promise<ManualResponse> => {
    try {
      validate(run);
    } catch (error) {
      throw notSent(error);
    }
    state.posting = true;
    try {
      const response = await core.request(url, init, "listing", new AbortController().signal).catch((error: unknown) => {
        // The listing lane refuses only before the request reaches the transport.
        throw isLaneRefusal(error) ? notSent(error) : error;
      });
      if (response.status === 401) core.fail(new Failure("sessionExpired"), run.version);
      if (response.status === 403) core.fail(new Failure("refused"), run.version);
      return response;
    } finally {
      state.posting = false;
      if (run.version !== state.generation) core.update({ busy: false });
    }
  };

  const listingRun = async (target: ListingInput | string, queued: boolean): Promise<ManualListingResult> => {
    const run = admit(SIGN_IN_TO_CREATE);
    let rateLimitedPost = false;
    try {
      validate(run);
      marketLane();
      if (typeof target !== "string") {
        core.budget(state.stashAttempts, core.view().cooldownUntil);
        core.budget(state.listingAttempts, core.view().listingCooldownUntil);
      }
      const service = createListingService({
        realm: owner,
        repository,
        clock: core.now,
        isCurrent: () => valid(run),
        refresh: async () => {
          validate(run);
          await readShared(owner, run.bearer, run.version, run.signal);
        },
        lookup: async (url) => core.json(await marketGet(url, run)),
        post: async (payload): Promise<PostResult> => {
          const headers = { Authorization: `Bearer ${run.bearer}`, "Content-Type": "application/json" };
          const response = await write(MARKET_LISTING_URL, { method: "POST", headers, body: JSON.stringify(payload) }, run);
          rateLimitedPost = response.status === 429;
          const text = await response.text();
          try {
            return { status: response.status, data: parseOutsideJson(text) };
          } catch {
            return { status: response.status };
          }
        },
      });
      const result = typeof target === "string" ? await service.check(target) : await service.create(target);
      if (queued && rateLimitedPost && result.state === "failed" && valid(run)) {
        throw new ListingQueueDelay(core.view().listingCooldownUntil);
      }
      return result;
    } catch (error) {
      if (error instanceof ListingReceiptError || error instanceof ListingRejectedReceiptError) {
        state.listingReceipts.set(error.receipt.id, error.receipt);
        return { ...structuredClone(error.receipt), unsaved: true };
      }
      if (error instanceof ListingUncertainReceiptError) return error.receipt;
      if (queued && error instanceof ListingQueueDelay) throw error;
      if (queued && isLaneRefusal(error) && valid(run)) throw new ListingQueueDelay(core.listingReadyAt());
      report(error, run);
      throw error;
    } finally {
      end(run);
    }
  };

  const actionRun = async (id: string, kind?: ListingActionKind): Promise<ManualListingActionResult> => {
    const run = admit(SIGN_IN_TO_MANAGE);
    try {
      validate(run);
      marketLane();
      if (kind !== undefined) core.budget(state.listingAttempts, core.view().listingCooldownUntil);
      const service = createListingActionService({
        realm: owner,
        repository,
        clock: core.now,
        isCurrent: () => valid(run),
        lookup: async (url) => {
          let response: ManualResponse;
          try {
            response = await marketGet(url, run);
          } catch (error) {
            if (error instanceof Failure && (error.code === "sessionExpired" || error.code === "refused")) core.fail(error, run.version);
            throw error;
          }
          if (response.status === 404) return { status: 404 };
          return { status: response.status, data: await core.json(response) };
        },
        remove: async (url) => {
          const response = await write(url, { method: "DELETE", headers: { Authorization: `Bearer ${run.bearer}` } }, run);
          return { status: response.status };
        },
      });
      return kind === undefined ? await service.check(id) : await service.manage(id, kind);
    } catch (error) {
      if (error instanceof ListingActionReceiptError) {
        state.listingActionReceipts.set(error.receipt.id, error.receipt);
        return { ...structuredClone(error.receipt), unsaved: true };
      }
      report(error, run);
      throw error;
    } finally {
      end(run);
    }
  };

  const connected = () => {
    signedIn(SIGN_IN_TO_QUEUE);
    if (core.now() >= state.expiresAt) {
      const expired = new Failure("sessionExpired");
      core.fail(expired, state.generation);
      throw expired;
    }
  };

  const ownEntry = (id: string) =>
    providerGeneration === state.generation && core.view().listingQueue.some((entry) => entry.id === id && realmKey(entry.realm) === ownerKey);

  const getReceipt = (attemptId: string): ManualListingResult | undefined => {
    const receipt = state.listingReceipts.get(attemptId);
    return receipt !== undefined && realmKey(receipt.realm) === ownerKey ? { ...structuredClone(receipt), unsaved: true } : undefined;
  };

  const getActionReceipt = (actionId: string): ManualListingActionResult | undefined => {
    const receipt = state.listingActionReceipts.get(actionId);
    return receipt !== undefined && realmKey(receipt.realm) === ownerKey ? { ...structuredClone(receipt), unsaved: true } : undefined;
  };

  return {
    async enqueue(raw) {
      const input = parseListingInput(raw);
      connected();
      const ledger = await repository.readDocument();
      connected();
      const item = ledger.inventory.items.find((candidate) => candidate.id === input.itemId);
      if (ledger.realmKey !== ownerKey || item === undefined || item.status !== "present" || item.revision !== input.revision) {
        throw new Error(ITEM_UNAVAILABLE);
      }
      const priced = ledger.valuations.some(
        (entry) =>
          entry.itemId === item.id && entry.revision === item.revision && entry.estimate.source === MARKET_PRICE_SOURCE && entry.estimate.market !== undefined,
      );
      if (!priced) throw new Error(PRICE_CHECK_REQUIRED_MESSAGE);
      if (ledger.attempts.some((attempt) => attempt.itemId === item.id && blocksListingCreation(ledger, attempt))) {
        throw new Error(BLOCKED_MESSAGE);
      }
      return core.queue.add({ realm: owner, input, itemName: item.name, location: item.location, quantity: item.quantity }, () => listingRun(input, true));
    },

    cancelQueued(id) {
      if (ownEntry(id)) core.queue.cancel(id);
    },

    dismissQueued(id) {
      if (ownEntry(id)) core.queue.dismiss(id);
    },

    manage: (attemptId, kind) => actionRun(attemptId, kind),
    checkAction: (actionId) => actionRun(actionId),
    getActionReceipt,

    async undoSold(actionId) {
      const run = admit(SIGN_IN_TO_CORRECT);
      try {
        if (core.now() >= state.expiresAt) throw new Failure("sessionExpired");
        return await repository.undoListingSale(actionId, core.now(), () => valid(run));
      } catch (error) {
        report(error, run);
        throw error;
      } finally {
        end(run);
      }
    },

    async saveActionReceipt(actionId) {
      const receipt = getActionReceipt(actionId);
      if (receipt === undefined) throw new Error(NO_UNSAVED_ACTION_RECEIPT);
      try {
        const saved = await repository.settleListingAction(actionId, { state: "confirmed", checkedAt: receipt.checkedAt });
        state.listingActionReceipts.delete(actionId);
        return saved;
      } catch {
        return receipt;
      }
    },

    create(input) {
      const blocked = core
        .view()
        .listingQueue.some(
          (entry) => realmKey(entry.realm) === ownerKey && entry.input.itemId === input.itemId && (entry.state === "queued" || entry.state === "submitting"),
        );
      if (blocked) return Promise.reject(new Error(ALREADY_QUEUED));
      return listingRun(input, false);
    },

    async check(attemptId) {
      const result = await listingRun(attemptId, false);
      core.queue.recordResult(result);
      return result;
    },

    getReceipt,

    async saveReceipt(attemptId) {
      const receipt = getReceipt(attemptId);
      const saveable = receipt !== undefined && (receipt.state === "failed" || (receipt.state === "confirmed" && receipt.listingId !== undefined));
      if (!saveable) throw new Error(NO_UNSAVED_RECEIPT);
      try {
        const { state: outcome, listingId, error, checkedAt } = receipt;
        const saved = await repository.settleListing(attemptId, { state: outcome as "confirmed" | "failed", listingId, error, checkedAt });
        state.listingReceipts.delete(attemptId);
        core.queue.recordResult(saved);
        return saved;
      } catch {
        return receipt;
      }
    },
  };
}

import { describe, expect, it, vi } from "vitest";
import {
  ACTION_NOT_FOUND_MESSAGE,
  ACTION_PENDING_MESSAGE,
  blocksListingCreation,
  CHECK_FAILED_ERROR,
  createListingActionService,
  IDENTITY_MISMATCH_MESSAGE,
  INVALID_RECEIPT_MESSAGE,
  latestListingAction,
  ListingActionReceiptError,
  NOT_AWAITING_CHECK_MESSAGE,
  NOT_LIVE_ACCOUNT_MESSAGE,
  RECEIPT_NOT_FOUND_MESSAGE,
  REMOVAL_LOST_ERROR,
  REMOVAL_STOPPED_ERROR,
  REMOVAL_UNCERTAIN_ERROR,
  STILL_PRESENT_ERROR,
  UNVERIFIED_REMOVAL_ERROR,
} from "./listing-actions";
import type { ListingActionDependencies } from "./listing-actions";
import { ListingNotSentError } from "./listing-errors";
import { MARKET_LISTING_URL } from "./listing-lookup";
import { PENDING_MESSAGE, SESSION_CHANGED_MESSAGE, WRONG_LISTING_REALM_MESSAGE } from "./listing-service";
import { MemoryStore } from "../ledger/memory-repository";
import { createRepository, emptyDocument } from "../ledger/repository";
import type { OrvaneRepository } from "../ledger/repository";
import { action as actionFixture, attempt as attemptFixture, liveRealm } from "../../testing/ledger-fixtures";
import type { Draft, ListingAction, ListingIntent, RealmKey } from "../ledger/types";
import { realmKey } from "../ledger/types";

const LISTING_URL = `${MARKET_LISTING_URL}/listing_1`;

function marketRow(overrides: Record<string, unknown> = {}, item: Record<string, unknown> = {}) {
  return {
    _id: "listing_1",
    type: "item",
    user_id: "user-1",
    is_ladder: true,
    is_hardcore: false,
    item: { hash: "hash-1", account_id: "sample", name: "Harlequin Crest", ...item },
    ...overrides,
  };
}

const confirmedAttempt = (overrides: Partial<ListingIntent> = {}) => attemptFixture({ state: "confirmed", listingId: "listing_1", ...overrides });

async function actionHarness({
  realm = liveRealm(),
  attempts = [confirmedAttempt()],
  actions = [] as Draft<ListingAction>[],
}: { realm?: RealmKey; attempts?: Draft<ListingIntent>[]; actions?: Draft<ListingAction>[] } = {}) {
  const store = new MemoryStore();
  const ledger = emptyDocument(realm);
  ledger.attempts = attempts;
  if (actions.length > 0) ledger.listingActions = actions;
  await store.save(realmKey(realm), 0, ledger);
  const realRepository = createRepository(store, realm);
  const repository: OrvaneRepository = { ...realRepository, readDocument: vi.fn(realRepository.readDocument) };
  let now = 10_000;
  let current = true;
  const lookup = vi.fn<ListingActionDependencies["lookup"]>(async () => ({ status: 200, data: marketRow() }));
  const remove = vi.fn<ListingActionDependencies["remove"]>(async () => ({ status: 200 }));
  const dependencies: ListingActionDependencies = {
    realm,
    repository,
    clock: () => (now += 100),
    isCurrent: () => current,
    lookup,
    remove,
  };
  return {
    realRepository,
    repository,
    lookup,
    remove,
    service: () => createListingActionService(dependencies),
    actions: async () => (await realRepository.readDocument()).listingActions ?? [],
    setCurrent: (value: boolean) => {
      current = value;
    },
  };
}

type Harness = Awaited<ReturnType<typeof actionHarness>>;

describe("withdrawing or marking as sold", () => {
  it("reads the listing back, reserves, deletes once and saves the confirmed action", async () => {
    const h = await actionHarness();
    const saved = await h.service().manage("attempt-1", "delete");
    expect(saved).toMatchObject({ realm: liveRealm(), attemptId: "attempt-1", listingId: "listing_1", kind: "delete", state: "confirmed" });
    expect(saved.checkedAt).toBeGreaterThan(saved.createdAt);
    expect(saved).not.toHaveProperty("error");
    expect(h.lookup.mock.calls).toEqual([[LISTING_URL]]);
    expect(h.remove.mock.calls).toEqual([[LISTING_URL]]);
    expect(await h.actions()).toEqual([saved]);
  });

  it("confirms a listing already gone from the market without any DELETE, keeping the kind", async () => {
    const h = await actionHarness();
    h.lookup.mockResolvedValue({ status: 404 });
    const saved = await h.service().manage("attempt-1", "sold");
    expect(saved).toMatchObject({ kind: "sold", state: "confirmed" });
    expect(saved.checkedAt).toBeDefined();
    expect(saved).not.toHaveProperty("error");
    expect(h.remove).not.toHaveBeenCalled();
  });

  it.each([
    { name: "200", result: { status: 200 }, state: "confirmed" },
    { name: "204", result: { status: 204 }, state: "confirmed" },
    { name: "205", result: { status: 205 }, state: "confirmed" },
    { name: "404", result: { status: 404 }, state: "confirmed" },
    { name: "202", result: { status: 202 }, state: "uncertain", error: REMOVAL_UNCERTAIN_ERROR },
    { name: "302", result: { status: 302 }, state: "uncertain", error: REMOVAL_UNCERTAIN_ERROR },
    { name: "408", result: { status: 408 }, state: "uncertain", error: REMOVAL_UNCERTAIN_ERROR },
    { name: "500", result: { status: 500 }, state: "uncertain", error: REMOVAL_UNCERTAIN_ERROR },
    { name: "429", result: { status: 429 }, state: "failed", error: "The market rejected removal (HTTP 429)." },
    { name: "a not-sent refusal", result: new ListingNotSentError("Manual request already running"), state: "failed", error: "Manual request already running" },
    { name: "a long not-sent refusal", result: new ListingNotSentError("x".repeat(1200)), state: "failed", error: "x".repeat(1000) },
    { name: "a lost answer", result: new Error("Request aborted"), state: "uncertain", error: REMOVAL_LOST_ERROR },
  ])("classifies a DELETE answered $name as $state", async ({ result, state, error }) => {
    const h = await actionHarness();
    if (result instanceof Error) h.remove.mockRejectedValue(result);
    else h.remove.mockResolvedValue(result);
    const saved = await h.service().manage("attempt-1", "delete");
    expect(h.remove).toHaveBeenCalledTimes(1);
    expect(saved.state).toBe(state);
    expect(saved.error).toBe(error);
    expect(await h.actions()).toEqual([saved]);
  });

  it.each<{ name: string; data: unknown; verified: boolean }>([
    { name: "an account differing only in case", data: marketRow({}, { account_id: "SAMPLE" }), verified: true },
    { name: "a ladder flag as text", data: marketRow({ is_ladder: "true" }), verified: false },
    { name: "another listing's id", data: marketRow({ _id: "listing_2" }), verified: false },
    { name: "another owner", data: marketRow({ user_id: "user-2" }), verified: false },
    { name: "another item hash", data: marketRow({}, { hash: "hash-2" }), verified: false },
    { name: "no account on the item", data: marketRow({}, { account_id: undefined }), verified: false },
    { name: "no item", data: { ...marketRow(), item: undefined }, verified: false },
    { name: "no body", data: undefined, verified: false },
  ])("verifies a preflight row with $name: $verified", async ({ data, verified }) => {
    const h = await actionHarness();
    h.lookup.mockResolvedValue({ status: 200, data: JSON.parse(JSON.stringify(data ?? null)) });
    const managing = h.service().manage("attempt-1", "delete");
    if (verified) {
      expect((await managing).state).toBe("confirmed");
    } else {
      await expect(managing).rejects.toThrow(IDENTITY_MISMATCH_MESSAGE);
      expect(await h.actions()).toEqual([]);
      expect(h.remove).not.toHaveBeenCalled();
    }
  });

  type Setup = (h: Harness) => void;
  it.each<{
    name: string;
    attempts?: Draft<ListingIntent>[];
    actions?: Draft<ListingAction>[];
    setup?: Setup;
    attemptId?: string;
    error: string;
    looked: boolean;
  }>([
    { name: "an unknown attempt", attemptId: "none", error: RECEIPT_NOT_FOUND_MESSAGE, looked: false },
    { name: "an uncertain creation", attempts: [confirmedAttempt({ state: "uncertain" })], error: INVALID_RECEIPT_MESSAGE, looked: false },
    { name: "a listing id with a slash", attempts: [confirmedAttempt({ listingId: "a/b" })], error: INVALID_RECEIPT_MESSAGE, looked: false },
    { name: "a listing id of 129 characters", attempts: [confirmedAttempt({ listingId: "a".repeat(129) })], error: INVALID_RECEIPT_MESSAGE, looked: false },
    { name: "no submission evidence", attempts: [confirmedAttempt({ submission: undefined })], error: INVALID_RECEIPT_MESSAGE, looked: false },
    {
      name: "an uncertain latest action",
      actions: [actionFixture({ listingId: "listing_1", state: "uncertain" })],
      error: ACTION_PENDING_MESSAGE,
      looked: false,
    },
    {
      name: "a preflight of status 500",
      setup: (h) => void h.lookup.mockResolvedValue({ status: 500 }),
      error: "The listing status could not be verified (HTTP 500).",
      looked: true,
    },
    { name: "a rejected preflight", setup: (h) => void h.lookup.mockRejectedValue(new Error("sessionExpired")), error: "sessionExpired", looked: true },
    {
      name: "a session change during the preflight",
      setup: (h) =>
        void h.lookup.mockImplementation(async () => {
          h.setCurrent(false);
          return { status: 200, data: marketRow() };
        }),
      error: SESSION_CHANGED_MESSAGE,
      looked: true,
    },
    {
      name: "a reservation refused by the ledger",
      setup: (h) => void (h.repository.reserveListingAction = () => Promise.reject(new Error("Operation cancelled"))),
      error: "Operation cancelled",
      looked: true,
    },
  ])("stops at $name with nothing saved or deleted", async ({ attempts, actions, setup, attemptId = "attempt-1", error, looked }) => {
    const h = await actionHarness({ ...(attempts && { attempts }), ...(actions && { actions }) });
    setup?.(h);
    const before = await h.actions();
    await expect(h.service().manage(attemptId, "delete")).rejects.toThrow(error);
    expect(await h.actions()).toEqual(before);
    expect(h.remove).not.toHaveBeenCalled();
    expect(h.lookup).toHaveBeenCalledTimes(looked ? 1 : 0);
  });

  it("refuses another kind before any connection check, read or request", async () => {
    const h = await actionHarness();
    h.setCurrent(false);
    await expect(h.service().manage("attempt-1", "relist" as "delete")).rejects.toThrow(/Invalid option/);
    expect(h.repository.readDocument).not.toHaveBeenCalled();
    expect(h.lookup).not.toHaveBeenCalled();
  });

  it("refuses a realm that is not live, and a ledger of another realm, before any request", async () => {
    const imported = await actionHarness({ realm: { ...liveRealm(), origin: "import" } });
    await expect(imported.service().manage("attempt-1", "delete")).rejects.toThrow(NOT_LIVE_ACCOUNT_MESSAGE);
    await expect(imported.service().check("action-1")).rejects.toThrow(NOT_LIVE_ACCOUNT_MESSAGE);
    expect(imported.repository.readDocument).not.toHaveBeenCalled();

    const other = await actionHarness();
    other.repository.readDocument = async () => emptyDocument({ ...liveRealm(), account: "other" });
    await expect(other.service().manage("attempt-1", "delete")).rejects.toThrow(WRONG_LISTING_REALM_MESSAGE);
    expect(other.lookup).not.toHaveBeenCalled();
  });

  it("admits a new action after a failed one, which becomes the latest", async () => {
    const failed = actionFixture({ id: "action-0", listingId: "listing_1", state: "failed", kind: "delete" });
    const h = await actionHarness({ actions: [failed] });
    const saved = await h.service().manage("attempt-1", "sold");
    expect(latestListingAction({ listingActions: await h.actions() }, "attempt-1")).toEqual(saved);
  });

  it("saves a failed action and sends nothing when the session changes after the reservation", async () => {
    const h = await actionHarness();
    h.repository.reserveListingAction = async (action, isCurrent) => {
      const reserved = await h.realRepository.reserveListingAction(action, isCurrent);
      h.setCurrent(false);
      return reserved;
    };
    await expect(h.service().manage("attempt-1", "delete")).rejects.toThrow(SESSION_CHANGED_MESSAGE);
    expect(h.remove).not.toHaveBeenCalled();
    expect(await h.actions()).toMatchObject([{ state: "failed", error: REMOVAL_STOPPED_ERROR }]);
  });

  it("saves the DELETE's outcome even when the session changed while it was out", async () => {
    const h = await actionHarness();
    h.remove.mockImplementation(async () => {
      h.setCurrent(false);
      return { status: 204 };
    });
    expect((await h.service().manage("attempt-1", "delete")).state).toBe("confirmed");
  });

  it("holds a confirmed removal whose save failed twice as a receipt, and raises the save's error otherwise", async () => {
    const h = await actionHarness();
    const settle = vi.fn(() => Promise.reject(new Error("disk full")));
    h.repository.settleListingAction = settle;
    const failure = await h
      .service()
      .manage("attempt-1", "delete")
      .catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ListingActionReceiptError);
    const { receipt } = failure as ListingActionReceiptError;
    expect(receipt).toMatchObject({ state: "confirmed", kind: "delete", listingId: "listing_1" });
    expect(receipt.checkedAt).toBeGreaterThan(receipt.createdAt);
    expect(settle).toHaveBeenCalledTimes(2);
    expect(await h.actions()).toMatchObject([{ state: "submitting" }]);
    // Saving the receipt later settles the reserved action without a second DELETE.
    expect(await h.realRepository.settleListingAction(receipt.id, { state: "confirmed", checkedAt: receipt.checkedAt! })).toEqual(receipt);
    expect(h.remove).toHaveBeenCalledTimes(1);

    const uncertain = await actionHarness();
    uncertain.remove.mockResolvedValue({ status: 503 });
    uncertain.repository.settleListingAction = () => Promise.reject(new Error("disk full"));
    await expect(uncertain.service().manage("attempt-1", "delete")).rejects.toThrow("disk full");
  });

  it("refuses a second operation of the same service while one is pending", async () => {
    const h = await actionHarness();
    const service = h.service();
    const first = service.manage("attempt-1", "delete");
    await expect(service.manage("attempt-1", "delete")).rejects.toThrow(PENDING_MESSAGE);
    await expect(service.check("action-1")).rejects.toThrow(PENDING_MESSAGE);
    await first;
    await expect(service.manage("attempt-1", "delete")).rejects.toThrow(ACTION_PENDING_MESSAGE);
  });

  it("lets the item be listed again after a withdrawal, and after a sale only once it is undone", async () => {
    const withdrawn = await actionHarness();
    await withdrawn.service().manage("attempt-1", "delete");
    const withdrawnLedger = await withdrawn.realRepository.readDocument();
    expect(blocksListingCreation(withdrawnLedger, withdrawnLedger.attempts[0]!)).toBe(false);
    const deleteAction = (await withdrawn.actions())[0]!;
    await expect(withdrawn.realRepository.undoListingSale(deleteAction.id, 1)).rejects.toThrow("A confirmed sold receipt is required");

    const sold = await actionHarness();
    const sale = await sold.service().manage("attempt-1", "sold");
    let ledger = await sold.realRepository.readDocument();
    expect(blocksListingCreation(ledger, ledger.attempts[0]!)).toBe(true);
    const undo = await sold.realRepository.undoListingSale(sale.id, 20_000);
    expect(await sold.realRepository.undoListingSale(sale.id, 30_000)).toEqual(undo);
    ledger = await sold.realRepository.readDocument();
    expect(ledger.listingSaleUndos).toEqual([undo]);
    expect(blocksListingCreation(ledger, ledger.attempts[0]!)).toBe(false);
    await expect(sold.service().manage("attempt-1", "delete")).rejects.toThrow(ACTION_PENDING_MESSAGE);
  });
});

describe("checking an uncertain removal", () => {
  const pendingAction = (overrides: Partial<ListingAction> = {}) =>
    actionFixture({ listingId: "listing_1", kind: "delete", state: "uncertain", error: REMOVAL_LOST_ERROR, ...overrides });

  it.each([
    { name: "404", answer: { status: 404 }, state: "confirmed" },
    { name: "200 with the verified listing", answer: { status: 200, data: marketRow() }, state: "failed", error: STILL_PRESENT_ERROR },
    { name: "200 with another listing", answer: { status: 200, data: marketRow({ _id: "x" }) }, state: "uncertain", error: UNVERIFIED_REMOVAL_ERROR },
    { name: "500", answer: { status: 500 }, state: "uncertain", error: UNVERIFIED_REMOVAL_ERROR },
  ])("reads $name as $state without any DELETE", async ({ answer, state, error }) => {
    const h = await actionHarness({ actions: [pendingAction({ state: "submitting" })] });
    h.lookup.mockResolvedValue(answer);
    const saved = await h.service().check("action-1");
    expect(saved).toMatchObject({ state, checkedAt: expect.any(Number) });
    expect(saved.error).toBe(error);
    expect(await h.actions()).toEqual([saved]);
    expect(h.lookup.mock.calls).toEqual([[LISTING_URL]]);
    expect(h.remove).not.toHaveBeenCalled();
  });

  it("admits a new removal after the check found the listing still present", async () => {
    const h = await actionHarness({ actions: [pendingAction()] });
    await h.service().check("action-1");
    expect((await h.service().manage("attempt-1", "delete")).state).toBe("confirmed");
    expect(h.remove).toHaveBeenCalledTimes(1);
  });

  it.each([
    {
      name: "401",
      setup: (h: Harness) => void h.lookup.mockResolvedValue({ status: 401 }),
      error: "The listing status could not be verified (HTTP 401).",
      status: 401,
    },
    {
      name: "403",
      setup: (h: Harness) => void h.lookup.mockResolvedValue({ status: 403 }),
      error: "The listing status could not be verified (HTTP 403).",
      status: 403,
    },
    { name: "a rejected lookup", setup: (h: Harness) => void h.lookup.mockRejectedValue(new Error("sessionExpired")), error: "sessionExpired" },
  ])("saves $name as a failed check and raises it", async ({ setup, error, status }) => {
    const h = await actionHarness({ actions: [pendingAction()] });
    setup(h);
    const failure = await h
      .service()
      .check("action-1")
      .catch((caught: unknown) => caught);
    expect((failure as Error).message).toBe(error);
    expect((failure as { status?: number }).status).toBe(status);
    expect(await h.actions()).toMatchObject([{ state: "uncertain", error: CHECK_FAILED_ERROR, checkedAt: expect.any(Number) }]);
  });

  it("raises the lookup's error even when saving the failed check fails", async () => {
    const h = await actionHarness({ actions: [pendingAction()] });
    h.lookup.mockRejectedValue(new Error("sessionExpired"));
    h.repository.settleListingAction = () => Promise.reject(new Error("disk full"));
    await expect(h.service().check("action-1")).rejects.toThrow("sessionExpired");
  });

  it.each<{ name: string; action: ListingAction; error?: string }>([
    { name: "a confirmed action", action: pendingAction({ state: "confirmed", error: undefined }) },
    { name: "a failed action", action: pendingAction({ state: "failed" }), error: NOT_AWAITING_CHECK_MESSAGE },
    { name: "an action of another listing id", action: pendingAction({ listingId: "listing_2" }), error: ACTION_NOT_FOUND_MESSAGE },
    { name: "an action of another attempt", action: pendingAction({ attemptId: "attempt-2" }), error: ACTION_NOT_FOUND_MESSAGE },
  ])("sends nothing for $name", async ({ action, error }) => {
    const h = await actionHarness({ actions: [action] });
    const checking = h.service().check("action-1");
    if (error === undefined) expect(await checking).toEqual(action);
    else await expect(checking).rejects.toThrow(error);
    expect(h.lookup).not.toHaveBeenCalled();
  });
});

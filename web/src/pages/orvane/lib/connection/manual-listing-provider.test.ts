import { describe, expect, it } from "vitest";
import type { ListingInput } from "../listings/listing-input";
import { DUPLICATE_ENTRY_MESSAGE } from "../listings/listing-queue";
import { PRICE_CHECK_REQUIRED_MESSAGE, STATUS_CHECK_FAILED_ERROR } from "../listings/listing-service";
import { createManualCore, HOUR_MS, ROUTINE_COOLDOWN_MS } from "./manual-core";
import { createManualListingProvider, NO_UNSAVED_RECEIPT, SIGN_IN_TO_CREATE, SIGN_IN_TO_QUEUE } from "./manual-listing-provider";
import { createManualRefresh } from "./manual-refresh";
import type { ManualRequestInit, ManualResponse } from "./manual-response";
import { manualResponse } from "./manual-response";
import { createRepository } from "../ledger/repository";
import { sharedStashUrl } from "../inventory/snapshot-import";
import { emptyPage, listingHarness, stashRow } from "../../testing/listing-harness";
import type { RealmKey } from "../ledger/types";

const TOKEN = "tok-listing";
type Reply = () => ManualResponse | Promise<ManualResponse>;
const json = (status: number, body: unknown, headers: [string, string][] = []) => manualResponse(status, headers, JSON.stringify(body));

async function setup() {
  const h = await listingHarness();
  const sent: { method: string; url: string; init: ManualRequestInit }[] = [];
  const replies: Record<string, Reply> = {
    stash: () => json(200, { items: [stashRow()], currency: { wss: 3 } }),
    lookup: () => json(200, emptyPage()),
    POST: () => json(201, { _id: "listing_1" }),
    DELETE: () => manualResponse(204, [], null),
  };
  const core = createManualCore({
    fetch: async (url, init = {}) => {
      const method = init.method ?? "GET";
      sent.push({ method, url, init });
      const route = method !== "GET" ? method : url === sharedStashUrl(h.realm) ? "stash" : "lookup";
      return replies[route]!();
    },
    open: () => Promise.resolve(),
    repository: (owner) => createRepository(h.store, owner),
    clock: h.now,
  });
  const stash = createManualRefresh(core);
  const connect = () => {
    core.state.token = TOKEN;
    core.state.expiresAt = h.now() + HOUR_MS;
    core.update({ phase: "connected", realm: h.realm, accounts: [h.realm.account] });
  };
  connect();
  const provider = (owner: RealmKey = h.realm) => createManualListingProvider(core, stash, owner, h.repository);
  const input: ListingInput = { itemId: h.item.id, revision: h.item.revision, amount: 1.5, currency: "HR", note: "" };
  const methods = () => sent.map((request) => request.method);
  const entry = () => core.view().listingQueue[0]!;
  return { h, core, sent, replies, connect, provider, input, methods, entry };
}

describe("listing provider", () => {
  it("queues a priced item once and sends it when the connection is idle", async () => {
    const s = await setup();
    const provider = s.provider();
    const hold = s.core.begin();
    const queued = await provider.enqueue(s.input);
    expect(queued.state).toBe("queued");
    await expect(provider.enqueue(s.input)).rejects.toThrow(DUPLICATE_ENTRY_MESSAGE);
    s.core.finish(hold.version);
    await expect.poll(() => s.entry().state).toBe("confirmed");
    expect(s.methods()).toEqual(["GET", "GET", "POST"]);
    expect(s.sent[2]!.init.headers).toEqual({ Authorization: `Bearer ${TOKEN}`, "Content-Type": "application/json" });
    expect(s.entry().result).toMatchObject({ state: "confirmed", listingId: "listing_1" });
    expect(s.entry().result!.unsaved).toBeUndefined();
    expect(s.core.view()).toMatchObject({ busy: false, revision: 2, error: null });
  });

  it("refuses to queue an item without a saved market check", async () => {
    const s = await setup();
    await s.h.mutate((ledger) => {
      ledger.valuations = [];
    });
    await expect(s.provider().enqueue(s.input)).rejects.toThrow(PRICE_CHECK_REQUIRED_MESSAGE);
    expect(s.core.view().listingQueue).toEqual([]);
  });

  it("delays a queued creation whose stash read is answered 429, writing nothing and publishing nothing", async () => {
    const s = await setup();
    s.replies.stash = () => json(429, {});
    await s.provider().enqueue(s.input);
    await expect.poll(() => s.sent.length).toBe(1);
    await expect.poll(() => s.core.view().busy).toBe(false);
    expect(s.entry().state).toBe("queued");
    expect(s.core.view()).toMatchObject({ error: null, cooldownUntil: s.h.now() + 60_000 });
    expect(s.core.view().listingQueueReadyAt).toBe(s.core.view().cooldownUntil);
    expect(s.methods()).toEqual(["GET"]);
  });

  it("saves a 429 to a queued POST as failed and delays the entry until the listing lane reopens", async () => {
    const s = await setup();
    s.replies.POST = () => json(429, {}, [["Retry-After", "120"]]);
    await s.provider().enqueue(s.input);
    await expect.poll(async () => (await s.h.read()).attempts.map((attempt) => attempt.state)).toEqual(["failed"]);
    await expect.poll(() => s.core.view().busy).toBe(false);
    expect(s.core.view().listingCooldownUntil).toBe(s.h.now() + 120_000);
    expect(s.entry().state).toBe("queued");
    expect(s.core.view().listingQueueReadyAt).toBe(s.h.now() + 120_000);
    expect(s.core.view().error).toBeNull();
  });

  it("returns the failed attempt of a 429 to a creation outside the queue", async () => {
    const s = await setup();
    s.replies.POST = () => json(429, {}, [["Retry-After", "120"]]);
    const result = await s.provider().create(s.input);
    expect(result).toMatchObject({ state: "failed" });
    expect(result.unsaved).toBeUndefined();
    expect(s.methods()).toEqual(["GET", "GET", "POST"]);
  });

  it("fails, never leaves uncertain, a reserved creation whose POST the listing lane refused before sending", async () => {
    const s = await setup();
    s.replies.lookup = () => {
      s.core.update({ listingCooldownUntil: s.h.now() + ROUTINE_COOLDOWN_MS });
      return json(200, emptyPage());
    };
    const result = await s.provider().create(s.input);
    expect(result).toMatchObject({ state: "failed", error: "cooldown" });
    expect(s.methods()).toEqual(["GET", "GET"]);
  });

  it("keeps a confirmed receipt the ledger refused across a sign-out until it is saved", async () => {
    const s = await setup();
    const settle = s.h.repository.settleListing;
    s.h.repository.settleListing = () => Promise.reject(new Error("disk full"));
    const result = await s.provider().create(s.input);
    expect(result).toMatchObject({ state: "confirmed", listingId: "listing_1", unsaved: true });

    s.core.invalidate();
    s.core.state.token = null;
    s.core.update({ phase: "signed-out", realm: null });
    s.connect();
    const later = s.provider();
    expect(later.getReceipt(result.id)).toEqual(result);
    expect(s.provider({ ...s.h.realm, account: "other" }).getReceipt(result.id)).toBeUndefined();
    expect(await later.saveReceipt(result.id)).toEqual(result);

    s.h.repository.settleListing = settle;
    const saved = await later.saveReceipt(result.id);
    expect(saved).toMatchObject({ state: "confirmed", listingId: "listing_1" });
    expect(saved.unsaved).toBeUndefined();
    expect(later.getReceipt(result.id)).toBeUndefined();
    await expect(later.saveReceipt(result.id)).rejects.toThrow(NO_UNSAVED_RECEIPT);
  });

  it("returns an uncertain creation whose save fails without keeping it", async () => {
    const s = await setup();
    s.replies.POST = () => json(500, {});
    s.h.repository.settleListing = () => Promise.reject(new Error("disk full"));
    const result = await s.provider().create(s.input);
    expect(result.state).toBe("uncertain");
    expect(result.unsaved).toBeUndefined();
    expect(s.provider().getReceipt(result.id)).toBeUndefined();
  });

  it("stays busy through a sign-out while the POST is on the wire, then saves its outcome", async () => {
    const s = await setup();
    let answer!: (response: ManualResponse) => void;
    s.replies.POST = () => new Promise((resolve) => (answer = resolve));
    const run = s.provider().create(s.input);
    await expect.poll(() => s.methods()).toEqual(["GET", "GET", "POST"]);
    const revision = s.core.view().revision;
    s.core.invalidate();
    s.core.state.token = null;
    s.core.update({ phase: "signed-out", realm: null, busy: s.core.state.posting });
    expect(s.core.view().busy).toBe(true);
    answer(json(201, { _id: "listing_1" }));
    await run.catch(() => undefined);
    expect(s.core.view()).toMatchObject({ busy: false, revision });
    expect((await s.h.read()).attempts.map((attempt) => [attempt.state, attempt.listingId])).toEqual([["confirmed", "listing_1"]]);
  });

  // The host answers a failed request with its own text (the bridge rejects with a string).
  const hostFailure = (text: string) => () => Promise.reject(text);

  it.each([
    ["a lookup reset after the service answered", "lookup", "Manual request failed"],
    ["a stash answer over the host's size limit", "stash", "Response too large"],
    ["a lookup the host refused before sending", "lookup", "NOT_DISPATCHED:Manual request already running"],
  ])("fails a queued creation after %s with the code the read is reported as", async (_, route, text) => {
    const s = await setup();
    s.replies[route] = hostFailure(text);
    await s.provider().enqueue(s.input);
    await expect.poll(() => s.entry().state).toBe("failed");
    expect(s.entry().error).toBe("requestFailed");
    expect(s.core.view().error).toBe("requestFailed");
    expect(s.methods()).not.toContain("POST");
  });

  it("fails a status check and a removal whose lookup the host failed with the code, the check saved uncertain with its own text", async () => {
    const s = await setup();
    const provider = s.provider();
    s.replies.POST = () => json(500, {});
    const uncertain = await provider.create(s.input);
    s.h.advance(ROUTINE_COOLDOWN_MS);
    s.replies.lookup = hostFailure("Manual request failed");
    await expect(provider.check(uncertain.id)).rejects.toMatchObject({ code: "requestFailed" });
    expect((await s.h.read()).attempts[0]).toMatchObject({ state: "uncertain", error: STATUS_CHECK_FAILED_ERROR });

    await s.h.mutate((ledger) => {
      const attempt = ledger.attempts[0]!;
      Object.assign(attempt, { state: "confirmed", listingId: "listing_1" });
      delete attempt.error;
    });
    s.h.advance(ROUTINE_COOLDOWN_MS);
    s.replies.lookup = hostFailure("Response too large");
    await expect(provider.manage(uncertain.id, "delete")).rejects.toMatchObject({ code: "requestFailed" });
    expect(s.core.view().error).toBe("requestFailed");
  });

  it("refuses a check of a confirmed attempt while the market cooldown runs, and withdraws a vanished listing without a DELETE", async () => {
    const s = await setup();
    const provider = s.provider();
    const created = await provider.create(s.input);
    await expect(provider.check(created.id)).rejects.toMatchObject({ code: "cooldown" });
    expect(s.core.view().error).toBe("cooldown");
    s.h.advance(ROUTINE_COOLDOWN_MS);
    expect(await provider.check(created.id)).toMatchObject({ state: "confirmed" });
    expect(s.sent).toHaveLength(3);

    s.replies.lookup = () => manualResponse(404, [], "");
    const action = await provider.manage(created.id, "delete");
    expect(action).toMatchObject({ state: "confirmed", kind: "delete" });
    expect(s.methods()).toEqual(["GET", "GET", "POST", "GET"]);
  });

  it("refuses its runs and queueing once another account was chosen, and ignores queue changes", async () => {
    const s = await setup();
    const provider = s.provider();
    const hold = s.core.begin();
    const queued = await provider.enqueue(s.input);
    s.core.finish(hold.version);
    s.core.invalidate();
    s.core.update({ realm: { ...s.h.realm, account: "other" } });
    await expect(provider.create(s.input)).rejects.toThrow(SIGN_IN_TO_CREATE);
    await expect(provider.enqueue(s.input)).rejects.toThrow(SIGN_IN_TO_QUEUE);
    const before = s.core.view().listingQueue;
    provider.dismissQueued(queued.id);
    expect(s.core.view().listingQueue).toBe(before);
    expect(s.methods()).toEqual([]);
  });
});

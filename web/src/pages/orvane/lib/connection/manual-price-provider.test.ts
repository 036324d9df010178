import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createValuationWorker } from "../valuation/job-runner";
import { createManualCore, HOUR_MS, ROUTINE_COOLDOWN_MS } from "./manual-core";
import { ANOTHER_REQUEST_RUNNING, createManualPriceProvider, PRICE_CHECK_CANCELLED, SIGN_IN_TO_PRICE } from "./manual-price-provider";
import { createManualRefresh } from "./manual-refresh";
import type { ManualRequestInit, ManualResponse } from "./manual-response";
import { manualResponse } from "./manual-response";
import { eventually } from "../../testing/eventually";
import { FakeStore } from "../../testing/fake-store";
import { job, liveRealm } from "../../testing/ledger-fixtures";
import { listingRow, MARKET_NOW, marketConfig, marketPage, uniqueObservation } from "../../testing/market-fixtures";
import { seededRepository } from "../../testing/seeded-repository";
import type { RealmKey } from "../ledger/types";
import { marketListingUrl } from "../market/market-prices";
import { BUILD_SETTINGS } from "@/build-settings";

const TOKEN = "tok-market";
const realm = liveRealm();
const ITEMS = [
  { name: "Harlequin Crest", base: "uap" },
  { name: "Magefist", base: "lgl" },
  { name: "Arachnid Mesh", base: "ulc" },
];

type Reply = (name: string) => ManualResponse | Promise<ManualResponse>;
const page = (name: string) => {
  const base = ITEMS.find((item) => item.name === name)!.base;
  const rows = [listingRow(`${name}-a`, "2 hr", { name, base_code: base }, {}, realm), listingRow(`${name}-b`, "4 hr", { name, base_code: base }, {}, realm)];
  return manualResponse(200, [], JSON.stringify(marketPage(rows)));
};
const searchedName = (url: string) => new URL(url).searchParams.get("item.name[$regex]")!.slice(1, -1);

async function setup() {
  const seeded = await seededRepository(
    ITEMS.map((item, index) => uniqueObservation({ hash: `h${index}`, name: item.name, baseCode: item.base })),
    realm,
    // Saves as the host's store does, which cannot read back a lone surrogate half.
    new FakeStore(),
  );
  const sent: { name: string; init: ManualRequestInit }[] = [];
  let reply: Reply = page;
  const core = createManualCore({
    fetch: async (url, init = {}) => {
      const name = searchedName(url);
      sent.push({ name, init });
      // Each search takes a second, so a cooldown taken later than the first would show.
      vi.setSystemTime(Date.now() + 1000);
      return reply(name);
    },
    open: () => Promise.resolve(),
    repository: () => seeded.repository,
    clock: () => Date.now(),
  });
  core.state.token = TOKEN;
  core.state.expiresAt = MARKET_NOW + HOUR_MS;
  core.update({ phase: "connected", realm, accounts: [realm.account] });
  const provider = createManualPriceProvider(core, realm, seeded.repository);
  const worker = createValuationWorker({ repository: seeded.repository, provider });
  const enqueue = (prefix: string) =>
    seeded.repository.enqueue(
      seeded.items.map((stored, index) => ({ ...job().request, realm, jobId: `${prefix}${index}`, itemId: stored.id, config: marketConfig() })),
    );
  const states = async () => (await seeded.repository.readDocument()).jobs.map((saved) => [saved.id, saved.state, saved.error]);
  return {
    ...seeded,
    core,
    provider,
    worker,
    sent,
    enqueue,
    states,
    answer: (next: Reply) => {
      reply = next;
    },
  };
}

const thrown = (run: () => unknown) => {
  try {
    run();
  } catch (error) {
    return error;
  }
  return undefined;
};

beforeEach(() => vi.useFakeTimers({ now: MARKET_NOW, toFake: ["Date"] }));
afterEach(() => vi.useRealTimers());

describe("live price provider", () => {
  it("sends each distinct search once with the bearer and starts one cooldown per batch", async () => {
    const s = await setup();
    await s.enqueue("a");
    s.provider.assertReady();
    await s.worker.wake(realm);
    expect(s.sent.map((request) => request.name)).toEqual(ITEMS.map((item) => item.name));
    expect(s.sent[0]!.init.headers).toEqual({ Authorization: `Bearer ${TOKEN}` });
    expect(s.core.view()).toMatchObject({ marketCooldownUntil: MARKET_NOW + ROUTINE_COOLDOWN_MS, busy: false, error: null });
    expect(s.core.view().requests.market).toBe(3);
    expect(await s.states()).toEqual([
      ["a0", "succeeded", undefined],
      ["a1", "succeeded", undefined],
      ["a2", "succeeded", undefined],
    ]);

    await s.enqueue("b");
    expect(thrown(() => s.provider.assertReady())).toMatchObject({ code: "cooldown" });
    expect(s.core.view().error).toBe("cooldown");

    // After the cooldown, a batch the page cache answers sends nothing and starts no cooldown.
    vi.setSystemTime(MARKET_NOW + ROUTINE_COOLDOWN_MS);
    s.provider.assertReady();
    await s.worker.wake(realm);
    expect(s.sent).toHaveLength(3);
    expect(s.core.view().marketCooldownUntil).toBe(MARKET_NOW + ROUTINE_COOLDOWN_MS);
    expect((await s.states()).slice(3).map(([, state]) => state)).toEqual(["succeeded", "succeeded", "succeeded"]);
  });

  it("saves the evidence of a page whose seller texts hold lone surrogate halves with U+FFFD in their place", async () => {
    const s = await setup();
    const crest = { name: "Harlequin Crest", base_code: "uap" };
    const rows = [
      listingRow("sound", "3 hr", crest, {}, realm),
      listingRow("noted", "2 HR \ud800", crest, {}, realm),
      listingRow("h6\udfff low", "4 hr", crest, {}, realm),
    ];
    s.answer((name) => (name === crest.name ? manualResponse(200, [], JSON.stringify(marketPage(rows))) : page(name)));
    await s.enqueue("a");
    await s.worker.wake(realm);
    expect((await s.states())[0]).toEqual(["a0", "succeeded", undefined]);
    const saved = (await s.repository.readDocument()).valuations.find((entry) => entry.itemId === s.items[0]!.id)!;
    expect(saved.estimate.market!.listings.map((listing) => [listing.id, listing.priceText, listing.url])).toEqual([
      ["sound", "3 hr", marketListingUrl("sound")],
      ["noted", "2 HR \ufffd", marketListingUrl("noted")],
      ["h6\ufffd low", "4 hr", `https://${BUILD_SETTINGS.siteDomain}/market/listing/h6%EF%BF%BD%20low`],
    ]);
  });

  it("fails only the jobs of a search answered 422 and publishes nothing", async () => {
    const s = await setup();
    s.answer((name) => (name === "Magefist" ? manualResponse(422, [], "{}") : page(name)));
    await s.enqueue("a");
    await s.worker.wake(realm);
    expect(await s.states()).toEqual([
      ["a0", "succeeded", undefined],
      ["a1", "failed", "invalidMarketQuery"],
      ["a2", "succeeded", undefined],
    ]);
    expect(s.core.view()).toMatchObject({ error: null, phase: "connected" });
  });

  it("signs out on a 401 to the second search and saves nothing of the first", async () => {
    const s = await setup();
    s.answer((name) => (name === "Magefist" ? manualResponse(401, [], "") : page(name)));
    await s.enqueue("a");
    await s.worker.wake(realm);
    expect(s.sent).toHaveLength(2);
    expect(s.core.view()).toMatchObject({ phase: "signed-out", error: "sessionExpired", realm: null, busy: false });
    expect((await s.states()).map(([id, state]) => [id, state])).toEqual([
      ["a0", "cancelled"],
      ["a1", "cancelled"],
      ["a2", "cancelled"],
    ]);
  });

  it.each([
    ["a 500", () => manualResponse(500, [], ""), "requestFailed", "requestFailed"],
    ["a 429", () => manualResponse(429, [["Retry-After", "120"]], ""), "cooldown", "cooldown"],
    ["an answer that is not JSON", () => manualResponse(200, [], "<html>"), "invalidResponse", null],
  ])("on %s to the first search", async (_case, reply, jobError, published) => {
    const s = await setup();
    s.answer(reply);
    await s.enqueue("a");
    await s.worker.wake(realm);
    expect((await s.states())[0]).toEqual(["a0", "failed", jobError]);
    expect(s.core.view()).toMatchObject({ error: published, busy: false, phase: "connected" });
  });

  it("answers canSettle false once the token has expired, without a request", async () => {
    const s = await setup();
    const request = { ...job().request, realm };
    expect(s.provider.canSettle(request)).toBe(true);
    expect(s.provider.canSettle({ ...request, realm: { ...realm, account: "other" } })).toBe(false);
    vi.setSystemTime(MARKET_NOW + HOUR_MS);
    expect(s.provider.canSettle(request)).toBe(false);
    expect(s.sent).toEqual([]);
    expect(thrown(() => s.provider.assertReady())).toMatchObject({ code: "sessionExpired" });
    expect(s.core.view()).toMatchObject({ phase: "signed-out", error: "sessionExpired" });
  });

  it("refuses from a provider made before the account changed", async () => {
    const s = await setup();
    s.core.invalidate();
    const other: RealmKey = { ...realm, account: "second" };
    s.core.update({ realm: other });
    expect(thrown(() => s.provider.assertReady())).toMatchObject({ code: "chooseAccount" });
    await expect(s.provider.price([], new AbortController().signal)).rejects.toMatchObject({ code: "chooseAccount" });
    expect(s.provider.canSettle({ ...job().request, realm })).toBe(false);
    expect(s.core.view().error).toBeNull();
  });

  it("refuses while another operation runs, and a refresh during a batch sends nothing", async () => {
    const s = await setup();
    let release!: () => void;
    const held = new Promise<void>((done) => (release = done));
    s.answer(async (name) => {
      await held;
      return page(name);
    });
    await s.enqueue("a");
    const batch = s.worker.wake(realm);
    await eventually(() => expect(s.sent).toHaveLength(1));
    expect(thrown(() => s.provider.assertReady())).toEqual(new Error(ANOTHER_REQUEST_RUNNING));
    await expect(s.provider.price([], new AbortController().signal)).rejects.toEqual(new Error(ANOTHER_REQUEST_RUNNING));
    await createManualRefresh(s.core).refresh();
    expect(s.sent).toHaveLength(1);
    expect(s.core.view()).toMatchObject({ busy: true, error: null, cooldownUntil: 0 });
    release();
    await batch;
    expect(s.core.view().busy).toBe(false);
  });

  it("refuses another realm and an aborted signal before starting", async () => {
    const s = await setup();
    const aborted = new AbortController();
    aborted.abort();
    await expect(s.provider.price([], aborted.signal)).rejects.toEqual(new Error(PRICE_CHECK_CANCELLED));
    s.core.update({ realm: { ...realm, hardcore: true } });
    await expect(s.provider.price([], new AbortController().signal)).rejects.toEqual(new Error(SIGN_IN_TO_PRICE));
    expect(s.core.view()).toMatchObject({ busy: false, error: null });
  });

  it("forwards the caller's abort to the running search and publishes nothing", async () => {
    const s = await setup();
    await s.enqueue("a");
    const outside = new AbortController();
    s.answer(() => new Promise<ManualResponse>(() => undefined));
    const requests = (await s.repository.claimBatch(realm)).map((claimed) => claimed.request);
    const batch = s.provider.price(requests, outside.signal);
    await eventually(() => expect(s.sent).toHaveLength(1));
    outside.abort();
    await expect(batch).rejects.toThrow(/cancelled/);
    expect(s.core.view()).toMatchObject({ busy: false, error: null, phase: "connected" });
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { z } from "zod";
import type { ListingQueueOptions } from "../listings/listing-queue";
import { ListingNotSentError } from "../listings/listing-errors";
import type { ManualLane } from "./manual-core";
import { CONNECTION_CHANGED, createManualCore, Failure, HOUR_MS, MAX_BODY_LENGTH } from "./manual-core";
import type { ManualRequestInit, ManualResponse } from "./manual-response";
import { manualResponse } from "./manual-response";

const queue = vi.hoisted(() => ({
  options: undefined as ListingQueueOptions | undefined,
  wake: vi.fn(),
  cancelPending: vi.fn(),
}));

vi.mock("../listings/listing-queue", () => ({
  createListingQueue: (options: ListingQueueOptions) => {
    queue.options = options;
    return { wake: queue.wake, cancelPending: queue.cancelPending };
  },
}));

const START = Date.UTC(2026, 10, 1);

interface Sent {
  url: string;
  init: ManualRequestInit;
  answer: (response: ManualResponse) => void;
  refuse: (failure: unknown) => void;
}

function setup() {
  let time = START;
  const sent: Sent[] = [];
  const core = createManualCore({
    fetch: (url, init = {}) =>
      new Promise((answer, refuse) => {
        sent.push({ url, init, answer, refuse });
      }),
    open: () => Promise.resolve(),
    repository: () => {
      throw new Error("no repository in these tests");
    },
    clock: () => time,
  });
  const tick = (ms: number) => {
    time += ms;
    vi.advanceTimersByTime(ms);
  };
  return { core, sent, now: () => time, tick, setTime: (t: number) => (time = t) };
}

type Setup = ReturnType<typeof setup>;

/** Sends one request in a lane and answers it at once. */
async function exchange(s: Setup, lane: ManualLane, response: ManualResponse, signal = new AbortController().signal) {
  const call = s.core.request("https://example.test/x", {}, lane, signal);
  await Promise.resolve();
  s.sent.at(-1)?.answer(response);
  return call;
}

const outcome = (promise: Promise<unknown>) =>
  promise.then(
    (value) => ({ value }),
    (error: unknown) => ({ error }),
  );
const failure = (code: string) => ({ error: new Failure(code as never) });
const status = (code: number, retryAfter?: string, body = "{}") => manualResponse(code, retryAfter === undefined ? [] : [["Retry-After", retryAfter]], body);

beforeEach(() => {
  vi.useFakeTimers();
  queue.wake.mockClear();
  queue.cancelPending.mockClear();
});
afterEach(() => vi.useRealTimers());

describe("publishing", () => {
  it("replaces the view on each change and calls each listener once, in order", () => {
    const { core } = setup();
    const first = core.view();
    expect(core.view()).toBe(first);
    const seen: string[] = [];
    const a = () => seen.push("a");
    const removeA = core.subscribe(a);
    core.subscribe(a);
    core.subscribe(() => seen.push("b"));
    core.update({ username: "x" });
    expect(core.view()).not.toBe(first);
    expect(first.username).toBe("");
    expect(seen).toEqual(["a", "b"]);
    removeA();
    core.update({ username: "y" });
    expect(seen).toEqual(["a", "b", "b"]);
  });

  it("wakes the queue after every change but the queue's own", () => {
    const { core } = setup();
    core.update({ username: "x" });
    expect(queue.wake).toHaveBeenCalledTimes(1);
    queue.options!.onChange([], 5);
    expect(queue.wake).toHaveBeenCalledTimes(1);
    expect(core.view().listingQueueReadyAt).toBe(5);
  });
});

describe("lane budgets", () => {
  it.each([
    ["19 recent attempts", 19, 0, null],
    ["20 recent attempts", 20, 0, "budget"],
    ["20 attempts, the oldest exactly an hour old", 20, HOUR_MS, null],
    ["a running cooldown", 0, 0, "cooldown"],
  ])("%s", (_name, count, age, expected) => {
    const s = setup();
    const attempts = Array.from({ length: count }, (_, i) => s.now() - age + i);
    const cooldown = expected === "cooldown" ? s.now() + 1 : s.now();
    const run = () => s.core.budget(attempts, cooldown);
    if (expected === null) expect(run).not.toThrow();
    else expect(run).toThrow(new Failure(expected as "budget"));
  });

  it("names when a lane is ready again: the cooldown, or the twentieth-newest attempt plus an hour", () => {
    const s = setup();
    const attempts = Array.from({ length: 25 }, (_, i) => s.now() - 1000 * (25 - i));
    expect(s.core.laneReadyAt(attempts.slice(-19), s.now() + 5)).toBe(s.now() + 5);
    expect(s.core.laneReadyAt(attempts, s.now() + 5)).toBe(attempts[5]! + HOUR_MS);
    expect(s.core.laneReadyAt(attempts, attempts[5]! + HOUR_MS + 1)).toBe(attempts[5]! + HOUR_MS + 1);
  });

  it.each([
    ["market", 20],
    ["auth", 60],
  ] as const)("refuses the request past the %s lane's budget before sending and without counting it", async (lane, limit) => {
    const s = setup();
    for (let i = 0; i < limit; i += 1) await exchange(s, lane, status(200));
    expect(await outcome(s.core.request("https://example.test/x", {}, lane, new AbortController().signal))).toEqual(failure("budget"));
    expect(s.sent).toHaveLength(limit);
    expect(s.core.view().requests[lane]).toBe(limit);
    s.tick(HOUR_MS - (s.now() - START));
    await exchange(s, lane, status(200));
    expect(s.core.view().requests[lane]).toBe(limit + 1);
  });

  it("paces listing writes by a routine cooldown of its own", async () => {
    const s = setup();
    await exchange(s, "listing", status(201));
    expect(s.core.view().listingCooldownUntil).toBe(START + 30_000);
    expect(await outcome(s.core.request("u", {}, "listing", new AbortController().signal))).toEqual(failure("cooldown"));
    s.tick(30_000);
    await exchange(s, "listing", status(201));
    expect(s.core.view().requests.listing).toBe(2);
  });

  it("leaves the market cooldown and the stash lane to their callers", async () => {
    const s = setup();
    s.core.update({ marketCooldownUntil: START + 10_000, cooldownUntil: START + 10_000 });
    await exchange(s, "market", status(200));
    await exchange(s, "stash", status(200));
    expect(s.core.view().requests).toEqual({ auth: 0, stash: 1, market: 1, listing: 0 });
    expect(s.core.state.stashAttempts).toEqual([]);
  });

  it("makes the listing queue wait for all three lanes its creation uses", () => {
    const s = setup();
    s.core.update({ cooldownUntil: START + 5, marketCooldownUntil: START + 9, listingCooldownUntil: START + 7 });
    expect(s.core.listingReadyAt()).toBe(START + 9);
    s.core.update({ cooldownUntil: 0, marketCooldownUntil: 0, listingCooldownUntil: 0 });
    expect(s.core.listingReadyAt()).toBe(START);
  });
});

describe("answers by lane", () => {
  const date = (offset: number) => new Date(START + offset).toUTCString();
  it.each([
    ["429 without Retry-After", 429, undefined, 60_000],
    ["Retry-After 0", 429, "0", 30_000],
    ["a date in the past", 429, date(-5_000), 30_000],
    ["Retry-After 120", 429, "120", 120_000],
    ["Retry-After 1.5", 429, "1.5", 30_000],
    ["Retry-After 86400", 429, "86400", 86_400_000],
    ["an HTTP date 90 s ahead", 429, date(90_000), 90_000],
    ["an unreadable value", 429, "soon", 60_000],
    ["an empty value", 429, "", 60_000],
    ["503 with Retry-After", 503, "45", 45_000],
    ["404 with Retry-After", 404, "45", 45_000],
  ])("%s sets the lane's cooldown", async (_name, code, retryAfter, delay) => {
    for (const [lane, field] of [
      ["stash", "cooldownUntil"],
      ["market", "marketCooldownUntil"],
    ] as const) {
      const s = setup();
      expect(await outcome(exchange(s, lane, status(code, retryAfter)))).toEqual(failure("cooldown"));
      expect(s.core.view()[field]).toBe(START + delay);
    }
    const s = setup();
    const response = await exchange(s, "listing", status(code, retryAfter, "error body"));
    expect([response.status, await response.text()]).toEqual([code, ""]);
    expect(s.core.view().listingCooldownUntil).toBe(START + delay);
  });

  it("blocks the auth lane only on a 429, without publishing it", async () => {
    const s = setup();
    const before = s.core.view();
    const answer = await exchange(s, "auth", status(503, "45", ""));
    expect(await outcome(s.core.json(answer))).toEqual(failure("requestFailed"));
    await exchange(s, "auth", status(200));
    expect(await outcome(exchange(s, "auth", status(429, "100")))).toEqual(failure("cooldown"));
    expect(await outcome(s.core.request("u", {}, "auth", new AbortController().signal))).toEqual(failure("cooldown"));
    expect(s.sent).toHaveLength(3);
    expect({ ...s.core.view(), requests: before.requests }).toEqual(before);
    s.tick(100_000);
    await exchange(s, "auth", status(200));
    expect(s.sent).toHaveLength(4);
  });

  it.each([
    [401, "sessionExpired"],
    [403, "refused"],
  ])("%i fails with its code outside the listing lane and sets no cooldown, Retry-After or not", async (code, expected) => {
    for (const lane of ["auth", "stash", "market"] as const) {
      const s = setup();
      expect(await outcome(exchange(s, lane, status(code, "120")))).toEqual(failure(expected));
      expect([s.core.view().cooldownUntil, s.core.view().marketCooldownUntil, s.core.state.authBlockedUntil]).toEqual([0, 0, 0]);
    }
    const s = setup();
    expect((await exchange(s, "listing", status(code, "120"))).status).toBe(code);
    expect(s.core.view().listingCooldownUntil).toBe(START + 30_000);
  });

  it("returns a listing write's error answer at once, without waiting for its body", async () => {
    const s = setup();
    const never: ManualResponse = { status: 500, ok: false, headers: new Headers(), text: () => new Promise(() => undefined) };
    const response = await exchange(s, "listing", never);
    expect([response.status, await response.text()]).toEqual([500, ""]);
  });

  it("reads an error answer of a read without Retry-After, and json tells 404 from the rest", async () => {
    const s = setup();
    const missing = await exchange(s, "stash", status(404, undefined, ""));
    expect(await outcome(s.core.json(missing))).toEqual(failure("notFound"));
    const busy = await exchange(s, "stash", status(503, undefined, ""));
    expect(await outcome(s.core.json(busy))).toEqual(failure("requestFailed"));
    expect(s.core.view().cooldownUntil).toBe(0);
  });

  it("passes a body of exactly the limit and refuses a longer one before parsing", async () => {
    const s = setup();
    const exact = await exchange(s, "market", status(200, undefined, "x".repeat(MAX_BODY_LENGTH)));
    expect((await exact.text()).length).toBe(MAX_BODY_LENGTH);
    const over = "x".repeat(MAX_BODY_LENGTH + 1);
    expect(await outcome(exchange(s, "market", status(200, undefined, over)))).toEqual(failure("invalidResponse"));
    const parse = vi.spyOn(JSON, "parse");
    expect(await outcome(s.core.json(status(200, undefined, over)))).toEqual(failure("invalidResponse"));
    expect(parse).not.toHaveBeenCalled();
    parse.mockRestore();
  });

  it.each([
    [status(200, undefined, '{"a":[1]}'), { value: { a: [1] } }],
    [status(204, undefined, "{}"), failure("invalidResponse")],
    [status(200, undefined, ""), failure("invalidResponse")],
    [status(200, undefined, "{"), failure("invalidResponse")],
    [status(500, undefined, "{}"), failure("requestFailed")],
  ])("json of %#", async (response, expected) => {
    expect(await outcome(setup().core.json(response))).toEqual(expected);
  });

  it("passes a transport failure on unchanged", async () => {
    const s = setup();
    for (const problem of ["Manual request failed", new ListingNotSentError("Manual request already running")]) {
      const call = outcome(s.core.request("u", {}, "listing", new AbortController().signal));
      await Promise.resolve();
      s.sent.at(-1)!.refuse(problem);
      expect(await call).toEqual({ error: problem });
      s.tick(30_000);
    }
  });
});

describe("giving up on a request", () => {
  it("refuses an aborted signal without counting or sending", async () => {
    const s = setup();
    const controller = new AbortController();
    controller.abort();
    expect(await outcome(s.core.request("u", {}, "market", controller.signal))).toEqual(failure("requestFailed"));
    expect([s.sent.length, s.core.view().requests.market]).toEqual([0, 0]);
  });

  it("ends after 30 seconds, aborts the transport's signal and drops a late answer", async () => {
    const s = setup();
    const call = outcome(s.core.request("u", { method: "GET" }, "market", new AbortController().signal));
    await Promise.resolve();
    const sent = s.sent[0]!;
    s.tick(29_999);
    expect(sent.init.signal?.aborted).toBe(false);
    s.tick(1);
    expect(sent.init.signal?.aborted).toBe(true);
    expect(sent.init.method).toBe("GET");
    sent.answer(status(200));
    expect(await call).toEqual(failure("requestFailed"));
  });

  it("counts the body's reading within the 30 seconds", async () => {
    const s = setup();
    const slow: ManualResponse = { status: 200, ok: true, headers: new Headers(), text: () => new Promise(() => undefined) };
    const call = outcome(s.core.request("u", {}, "stash", new AbortController().signal));
    await Promise.resolve();
    s.sent[0]!.answer(slow);
    await Promise.resolve();
    s.tick(30_000);
    expect(await call).toEqual(failure("requestFailed"));
  });

  it("ends at once when the caller aborts", async () => {
    const s = setup();
    const controller = new AbortController();
    const call = outcome(s.core.request("u", {}, "auth", controller.signal));
    await Promise.resolve();
    controller.abort();
    expect(await call).toEqual(failure("requestFailed"));
    expect(s.sent[0]!.init.signal?.aborted).toBe(true);
  });
});

describe("operations and generation", () => {
  it("frames an operation and voids it at the next generation", () => {
    const s = setup();
    const { version, signal } = s.core.begin();
    expect(s.core.view()).toMatchObject({ busy: true, error: null });
    expect(s.core.current(version, signal)).toBe(true);
    s.core.invalidate();
    expect(signal.aborted).toBe(true);
    expect(s.core.current(version, signal)).toBe(false);
    expect(queue.cancelPending).toHaveBeenCalledWith(CONNECTION_CHANGED);
    const before = s.core.view();
    s.core.finish(version);
    s.core.fail(new Failure("sessionExpired"), version);
    expect(s.core.view()).toBe(before);
    const next = s.core.begin();
    s.core.finish(next.version);
    expect(s.core.view().busy).toBe(false);
    expect(s.core.state.active).toBeNull();
  });

  it.each([
    [new Failure("budget"), "budget"],
    [new z.ZodError([]), "invalidResponse"],
    ["Manual request failed", "requestFailed"],
    [new Error("boom"), "requestFailed"],
  ])("reports %s as %s, keeping phase, realm and busy", (error, code) => {
    const s = setup();
    s.core.update({ phase: "connected", busy: true, username: "u" });
    s.core.fail(error, s.core.state.generation);
    expect(s.core.view()).toMatchObject({ phase: "connected", busy: true, error: code, username: "u" });
  });

  it.each(["sessionExpired", "refused", "signInExpired"] as const)("%s signs out, keeping busy while a write is in flight", (code) => {
    const s = setup();
    Object.assign(s.core.state, { token: "secret", ownerId: "o", pending: { state: "p", expiresAt: 1 }, posting: true });
    const realm = { ownerId: "o", account: "a", seasonId: "14", ladder: true, hardcore: false, origin: "live" as const };
    s.core.update({
      phase: "connected",
      realm,
      accounts: ["a"],
      username: "u",
      requests: { auth: 1, stash: 2, market: 3, listing: 4 },
      marketCooldownUntil: 9,
    });
    const version = s.core.state.generation;
    s.core.fail(new Failure(code), version);
    expect(s.core.state.generation).toBe(version + 1);
    expect(s.core.state).toMatchObject({ token: null, ownerId: "", pending: null });
    expect(s.core.view()).toMatchObject({
      phase: "signed-out",
      realm: null,
      accounts: [],
      username: "",
      authUrl: null,
      busy: true,
      error: code,
      requests: { auth: 1, stash: 2, market: 3, listing: 4 },
      marketCooldownUntil: 9,
    });
  });
});

describe("the queue's readiness", () => {
  const realm = { ownerId: "o", account: "a", seasonId: "14", ladder: true, hardcore: false, origin: "live" as const };

  it.each([
    ["no token", null, "connected", realm],
    ["not connected", "t", "waiting", realm],
    ["no realm", "t", "connected", null],
  ] as const)("refuses with chooseAccount when there is %s", (_name, token, phase, chosen) => {
    const s = setup();
    s.core.state.token = token;
    s.core.state.expiresAt = START + HOUR_MS;
    s.core.update({ phase, realm: chosen });
    expect(() => queue.options!.readiness()).toThrow(new Failure("chooseAccount"));
  });

  it("answers busy, the lanes' ready time and the token's end, and signs out once the token lapsed", () => {
    const s = setup();
    s.core.state.token = "t";
    s.core.state.expiresAt = START + 1000;
    s.core.update({ phase: "connected", realm, busy: true, marketCooldownUntil: START + 500 });
    expect(queue.options!.readiness()).toEqual({ busy: true, readyAt: START + 500, checkAt: START + 1000 });
    s.setTime(START + 1000);
    queue.cancelPending.mockClear();
    expect(() => queue.options!.readiness()).toThrow(new Failure("sessionExpired"));
    expect(queue.cancelPending).toHaveBeenCalledWith(CONNECTION_CHANGED);
    expect(s.core.view()).toMatchObject({ phase: "signed-out", error: "sessionExpired", realm: null });
  });
});

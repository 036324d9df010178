import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BUILD_SETTINGS } from "@/build-settings";
import { CONNECTION_CHANGED, createManualCore } from "./manual-core";
import type { ManualRequestInit, ManualResponse } from "./manual-response";
import { manualResponse } from "./manual-response";
import { BROKER, createManualSignIn, MANUAL_SCOPES, secureAuthUrl, validAuthUrl } from "./manual-sign-in";
import { itKeepsTextLimits } from "../../testing/text-limits";

const SITE = BUILD_SETTINGS.siteDomain;
const API = BUILD_SETTINGS.apiHost;
/** A day in the season that began on 2026-10-23. */
const START = Date.UTC(2026, 10, 1);
const TOKEN = "tok-7f3a-secret";

type Reply = ManualResponse | (() => Promise<ManualResponse>);
const json = (status: number, body: unknown) => manualResponse(status, [], JSON.stringify(body));
const bare = (status: number) => manualResponse(status, [], "");

/** Stands in for the companion service's broker: routes by path, records every request. */
function fakeBroker() {
  const sent: { path: string; init: ManualRequestInit }[] = [];
  const broker = {
    sent,
    start: json(200, { authUrl: `http://${API}/oauth/auth?client=orvane&state=s1`, state: "s 1/é", extra: true }) as Reply,
    poll: bare(404) as Reply,
    me: json(200, { user: { _id: "owner-1", username: "Brannoc", game: { accounts: ["main", "main"] } } }) as Reply,
    complete() {
      broker.poll = json(200, { accessToken: TOKEN, expiresIn: 3600 });
    },
    fetch: (url: string, init: ManualRequestInit = {}) => {
      const path = url.slice(BROKER.length);
      sent.push({ path, init });
      const reply = path === "/start" ? broker.start : path === "/me" ? broker.me : broker.poll;
      return typeof reply === "function" ? reply() : Promise.resolve(reply);
    },
  };
  return broker;
}

function setup() {
  let time = START;
  const broker = fakeBroker();
  const opened: string[] = [];
  // Signing in never touches a ledger.
  const repository = vi.fn(() => {
    throw new Error("no repository in these tests");
  });
  const open = vi.fn((url: string) => {
    opened.push(url);
    return Promise.resolve();
  });
  const core = createManualCore({
    fetch: broker.fetch,
    open,
    repository,
    clock: () => time,
  });
  const ops = createManualSignIn(core);
  const tick = (ms: number) => {
    time += ms;
  };
  return { core, ops, broker, opened, open, repository, tick, now: () => time };
}

type Setup = ReturnType<typeof setup>;

/** Signs in all the way, waiting the debounce between start and finish. */
async function connect(s: Setup) {
  await s.ops.signIn();
  s.broker.complete();
  await s.ops.finishSignIn();
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("sign-in page address", () => {
  it.each([
    [`http://${API}/oauth/auth?client=x&state=y#f`, `https://${API}/oauth/auth?client=x&state=y#f`],
    [`https://${SITE}:443/login?x=1`, `https://${SITE}/login?x=1`],
    [`https://www.${SITE}/login`, `https://www.${SITE}/login`],
    [`http://${API}:8080/oauth/auth`, null],
    [`http://${API}:80/oauth/auth`, `https://${API}/oauth/auth`],
    [`http://user@${API}/oauth/auth`, null],
    [`http://${API}/oauth/other`, null],
    [`http://${SITE}/oauth/auth`, null],
    [`https://evil${SITE}/login`, null],
    [`https://${SITE}.evil.test/login`, null],
    [`https://${SITE}:8443/login`, null],
    [`https://a:b@${SITE}/login`, null],
    ["not a url", null],
  ])("%s gives %s", (given, expected) => {
    expect(secureAuthUrl(given)).toBe(expected);
  });

  it("allows only https pages of the site", () => {
    expect(validAuthUrl(`https://${SITE}/`)).toBe(true);
    expect(validAuthUrl(`http://${SITE}/`)).toBe(false);
    expect(validAuthUrl("")).toBe(false);
  });
});

describe("signing in", () => {
  it("starts at the broker, opens the upgraded page, waits for the browser step and connects", async () => {
    const s = setup();
    await s.ops.signIn();
    expect(s.broker.sent[0]).toEqual({
      path: "/start",
      init: { method: "POST", body: JSON.stringify({ scopes: MANUAL_SCOPES }), signal: expect.any(AbortSignal) },
    });
    expect(s.broker.sent[0]!.init.body).toBe('{"scopes":["openid","profile","account:read","stash:read","listing:read","listing:create","listing:delete"]}');
    const authUrl = `https://${API}/oauth/auth?client=orvane&state=s1`;
    expect(s.core.view()).toMatchObject({ phase: "waiting", authUrl, busy: false, error: null });
    expect(s.opened).toEqual([authUrl]);

    await s.ops.finishSignIn();
    expect(s.core.view()).toMatchObject({ phase: "waiting", error: "notReady", authUrl });
    expect(s.broker.sent[1]!.path).toBe("/poll/s%201%2F%C3%A9");

    s.tick(2_999);
    await s.ops.finishSignIn();
    expect(s.core.view().error).toBe("cooldown");
    expect(s.broker.sent).toHaveLength(2);

    s.tick(1);
    s.broker.complete();
    await s.ops.finishSignIn();
    expect(s.broker.sent.map((r) => r.path)).toEqual(["/start", "/poll/s%201%2F%C3%A9", "/poll/s%201%2F%C3%A9", "/me"]);
    expect(new Headers(s.broker.sent[3]!.init.headers).get("authorization")).toBe(`Bearer ${TOKEN}`);
    expect(s.core.view()).toMatchObject({
      phase: "connected",
      busy: false,
      error: null,
      username: "Brannoc",
      accounts: ["main"],
      authUrl: null,
      realm: { ownerId: "owner-1", account: "main", seasonId: "14", ladder: true, hardcore: false, origin: "live" },
      requests: { auth: 4, stash: 0, market: 0, listing: 0 },
    });
    expect(s.core.state).toMatchObject({ token: TOKEN, expiresAt: s.now() + 3_600_000, pending: null, ownerId: "owner-1" });
  });

  it.each([
    [
      "a preference naming a linked account",
      { account: "alt", is_hardcore: true, is_ladder: false },
      ["main", "alt"],
      { account: "alt", hardcore: true, ladder: false, seasonId: "non-ladder" },
    ],
    ["a preference naming neither of two", { account: "other" }, ["main", "alt"], null],
    ["two accounts and no preference", undefined, ["main", "alt"], null],
    ["no account at all", { account: null }, [], null],
  ])("chooses the realm from %s", async (_name, preferences, accounts, realm) => {
    const s = setup();
    s.broker.me = json(200, { user: { _id: "o", username: "u", game: { accounts, preferences } } });
    await connect(s);
    expect(s.core.view().phase).toBe("connected");
    if (realm === null) expect(s.core.view().realm).toBeNull();
    else expect(s.core.view().realm).toMatchObject(realm);
  });

  it("ends each failing path in the state and code of its kind", async () => {
    const cases: [string, (s: Setup) => Promise<void>, object, number][] = [
      [
        "the user refused in the browser",
        async (s) => {
          await s.ops.signIn();
          s.broker.poll = bare(403);
          await s.ops.finishSignIn();
        },
        { phase: "signed-out", error: "refused", authUrl: null },
        2,
      ],
      [
        "the pending sign-in expired",
        async (s) => {
          await s.ops.signIn();
          s.tick(600_000);
          await s.ops.finishSignIn();
        },
        { phase: "signed-out", error: "signInExpired", authUrl: null },
        1,
      ],
      [
        "the broker failed at the start",
        async (s) => {
          s.broker.start = bare(500);
          await s.ops.signIn();
        },
        { phase: "signed-out", error: "requestFailed", authUrl: null },
        1,
      ],
      [
        "the broker's start was not JSON",
        async (s) => {
          s.broker.start = manualResponse(200, [], "<html>");
          await s.ops.signIn();
        },
        { phase: "signed-out", error: "invalidResponse" },
        1,
      ],
      [
        "the broker's address is not allowed",
        async (s) => {
          s.broker.start = json(200, { authUrl: `http://${API}/oauth/auth/x`, state: "s" });
          await s.ops.signIn();
        },
        { phase: "signed-out", error: "invalidResponse", authUrl: null },
        1,
      ],
      [
        "the broker's state is empty",
        async (s) => {
          s.broker.start = json(200, { authUrl: `https://${SITE}/`, state: "" });
          await s.ops.signIn();
        },
        { phase: "signed-out", error: "invalidResponse" },
        1,
      ],
      [
        "the broker is rate limiting",
        async (s) => {
          s.broker.start = bare(429);
          await s.ops.signIn();
        },
        { phase: "signed-out", error: "cooldown" },
        1,
      ],
      [
        "the browser could not be opened",
        async (s) => {
          s.open.mockRejectedValueOnce("Could not open sign-in page");
          await s.ops.signIn();
        },
        { phase: "waiting", error: "browserFailed" },
        1,
      ],
      [
        "the identity is missing",
        async (s) => {
          await s.ops.signIn();
          s.broker.complete();
          s.broker.me = bare(404);
          await s.ops.finishSignIn();
        },
        { phase: "waiting", error: "notFound" },
        3,
      ],
      [
        "the identity lists a blank account",
        async (s) => {
          await s.ops.signIn();
          s.broker.complete();
          s.broker.me = json(200, { user: { _id: "o", username: "u", game: { accounts: [""] } } });
          await s.ops.finishSignIn();
        },
        { phase: "waiting", error: "invalidResponse" },
        3,
      ],
      [
        "the token has no lifetime",
        async (s) => {
          await s.ops.signIn();
          s.broker.poll = json(200, { accessToken: TOKEN, expiresIn: 0 });
          await s.ops.finishSignIn();
        },
        { phase: "waiting", error: "invalidResponse" },
        2,
      ],
      [
        "the identity's token was refused",
        async (s) => {
          await s.ops.signIn();
          s.broker.complete();
          s.broker.me = bare(401);
          await s.ops.finishSignIn();
        },
        { phase: "signed-out", error: "sessionExpired" },
        3,
      ],
    ];
    for (const [name, run, expected, requests] of cases) {
      const s = setup();
      await run(s);
      expect({ name, ...s.core.view() }).toMatchObject({ name, busy: false, ...expected });
      expect({ name, sent: s.broker.sent.length }).toEqual({ name, sent: requests });
      expect({ name, token: s.core.state.token }).toEqual({ name, token: null });
    }
  });

  it("keeps the sign-in pending when the identity fails, so a later finish polls again", async () => {
    const s = setup();
    await s.ops.signIn();
    s.broker.complete();
    s.broker.me = bare(500);
    await s.ops.finishSignIn();
    expect(s.core.state.pending).not.toBeNull();
    s.broker.me = json(200, { user: { _id: "o", username: "u", game: { accounts: ["a"] } } });
    s.tick(3_000);
    await s.ops.finishSignIn();
    expect(s.core.view()).toMatchObject({ phase: "connected", error: null });
  });

  it("refuses a second start within the debounce and ignores presses while an operation runs", async () => {
    const s = setup();
    await s.ops.signIn();
    s.tick(2_999);
    await s.ops.signIn();
    expect(s.core.view().error).toBe("cooldown");
    expect(s.broker.sent).toHaveLength(1);

    s.tick(1);
    let answer!: (response: ManualResponse) => void;
    s.broker.start = () => new Promise((resolve) => (answer = resolve));
    const running = s.ops.signIn();
    const before = s.core.view();
    s.tick(5_000);
    await s.ops.signIn();
    await s.ops.finishSignIn();
    expect(s.core.view()).toBe(before);
    expect(s.broker.sent).toHaveLength(2);
    answer(json(200, { authUrl: `https://${SITE}/`, state: "s2" }));
    await running;
    expect(s.core.view()).toMatchObject({ phase: "waiting", authUrl: `https://${SITE}/` });
  });

  it("drops a poll that answers after a sign-out, keeping nothing of it", async () => {
    const s = setup();
    await s.ops.signIn();
    let answer!: (response: ManualResponse) => void;
    s.broker.poll = () => new Promise((resolve) => (answer = resolve));
    const finishing = s.ops.finishSignIn();
    await Promise.resolve();
    s.ops.signOut();
    expect(s.core.view()).toMatchObject({ phase: "signed-out", busy: false, error: null, authUrl: null });
    answer(json(200, { accessToken: TOKEN, expiresIn: 3600 }));
    await finishing;
    expect(s.core.view()).toMatchObject({ phase: "signed-out", busy: false, error: null });
    expect(s.core.state).toMatchObject({ token: null, pending: null, expiresAt: 0 });
    expect(s.broker.sent.map((r) => r.path)).toEqual(["/start", "/poll/s%201%2F%C3%A9"]);
  });

  it("ends a sign-in that hangs after 30 seconds", async () => {
    const s = setup();
    s.broker.start = () => new Promise(() => undefined);
    const starting = s.ops.signIn();
    await vi.advanceTimersByTimeAsync(30_000);
    await starting;
    expect(s.core.view()).toMatchObject({ phase: "signed-out", busy: false, error: "requestFailed" });
  });
});

describe("choosing the account", () => {
  it("makes the realm of a linked account and voids work of the previous one", async () => {
    const s = setup();
    s.broker.me = json(200, { user: { _id: "o", username: "u", game: { accounts: ["main", "alt"] } } });
    await connect(s);
    const generation = s.core.state.generation;
    s.ops.select("ghost", false, true);
    expect(s.core.view()).toMatchObject({ error: "chooseAccount", realm: null });
    expect(s.core.state.generation).toBe(generation);

    s.ops.select("alt", true, true);
    expect(s.core.view().realm).toEqual({ ownerId: "o", account: "alt", seasonId: "14", ladder: true, hardcore: true, origin: "live" });
    s.ops.select("alt", true, false);
    expect(s.core.view().realm).toMatchObject({ seasonId: "non-ladder", ladder: false });
    expect(s.core.state.generation).toBe(generation + 2);
  });

  it("takes the season number when the realm is selected", async () => {
    const s = setup();
    await connect(s);
    // Before the season of 2026-10-23 began, the realm carries the season before it.
    const earlier = setup();
    earlier.tick(Date.UTC(2026, 9, 20) - START);
    await connect(earlier);
    expect([s.core.view().realm?.seasonId, earlier.core.view().realm?.seasonId]).toEqual(["14", "13"]);
  });

  it("is refused before the sign-in has finished", () => {
    const s = setup();
    s.ops.select("main", false, true);
    expect(s.core.view()).toMatchObject({ error: "chooseAccount", realm: null, phase: "signed-out" });
  });
});

describe("opening the page again", () => {
  it("publishes a browser failure and clears it on a later success", async () => {
    const s = setup();
    await s.ops.signIn();
    s.open.mockRejectedValueOnce("Could not open sign-in page");
    await s.ops.openSignIn();
    expect(s.core.view().error).toBe("browserFailed");
    await s.ops.openSignIn();
    expect(s.core.view().error).toBeNull();
    expect(s.open).toHaveBeenCalledTimes(3);
    expect(s.broker.sent).toHaveLength(1);
  });

  it("publishes nothing when the user signed out meanwhile, and does nothing without an address", async () => {
    const s = setup();
    await s.ops.openSignIn();
    expect(s.opened).toEqual([]);
    await s.ops.signIn();
    let refuse!: (reason: unknown) => void;
    s.open.mockImplementationOnce(() => new Promise((_, reject) => (refuse = reject)));
    const opening = s.ops.openSignIn();
    s.ops.signOut();
    const after = s.core.view();
    refuse("Could not open sign-in page");
    await opening;
    expect(s.core.view()).toBe(after);
  });
});

describe("signing out", () => {
  it("keeps busy while a listing write is in flight, and keeps counts and cooldowns", async () => {
    const s = setup();
    await connect(s);
    s.core.update({ marketCooldownUntil: s.now() + 10 });
    s.core.state.posting = true;
    s.ops.signOut();
    expect(s.core.view()).toMatchObject({
      phase: "signed-out",
      busy: true,
      realm: null,
      accounts: [],
      username: "",
      requests: { auth: 3 },
      marketCooldownUntil: s.now() + 10,
    });
    expect(s.core.state).toMatchObject({ token: null, expiresAt: 0, ownerId: "" });
    // The write returns and ends its busy state itself.
    s.core.state.posting = false;
    s.core.update({ busy: false });
    s.tick(3_000);
    await connect(s);
    expect(s.core.view()).toMatchObject({ phase: "connected", requests: { auth: 6 }, marketCooldownUntil: s.now() - 3_000 + 10 });
  });

  it("cancels the queued listings, and a lapsed token signs out at the queue's next look", async () => {
    const s = setup();
    await connect(s);
    const realm = s.core.view().realm!;
    const metadata = { realm, input: { itemId: "i", revision: 1, amount: 1, currency: "HR" as const, note: "" }, itemName: "n", location: "l", quantity: 1 };
    s.core.update({ marketCooldownUntil: s.now() + 60_000 });
    s.core.queue.add(metadata, () => new Promise(() => undefined));
    s.tick(3_600_000);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(s.core.view()).toMatchObject({ phase: "signed-out", error: "sessionExpired" });
    expect(s.core.view().listingQueue).toMatchObject([{ state: "cancelled", error: CONNECTION_CHANGED }]);
  });
});

describe("the access token", () => {
  it("lives only in the connection's memory", async () => {
    const s = setup();
    const logged = (["log", "info", "warn", "error", "debug"] as const).map((name) => vi.spyOn(console, name));
    const stored = vi.spyOn(Storage.prototype, "setItem");
    const seen: string[] = [];
    s.core.subscribe(() => seen.push(JSON.stringify(s.core.view())));
    await connect(s);
    s.ops.select("main", true, false);
    s.ops.signOut();
    s.tick(3_000);
    await connect(s);
    expect(s.core.state.token).toBe(TOKEN);
    expect(seen.length).toBeGreaterThan(5);
    expect(seen.some((view) => view.includes(TOKEN))).toBe(false);
    for (const spy of [...logged, stored, s.repository]) expect(spy).not.toHaveBeenCalled();
    expect(JSON.stringify({ ...localStorage })).not.toContain(TOKEN);
  });
});

describe("text limits in UTF-16 code units", () => {
  /** Runs the broker's three answers through a sign-in, with `override` laid over them; true when it connects. */
  async function signsIn(override: { state?: string; accessToken?: string; _id?: string; account?: string }) {
    const answers: Record<string, unknown> = {
      "/start": { authUrl: `https://${BUILD_SETTINGS.siteDomain}/`, state: override.state ?? "s" },
      "/poll": { accessToken: override.accessToken ?? "t", expiresIn: 3600 },
      "/me": { user: { _id: override._id ?? "o", username: "u", game: { accounts: [override.account ?? "a"] } } },
    };
    const fetch = (url: string) => {
      const route = Object.keys(answers).find((path) => url.slice(BROKER.length).startsWith(path))!;
      return Promise.resolve(manualResponse(200, [], JSON.stringify(answers[route])));
    };
    const repository = () => {
      throw new Error("no repository while signing in");
    };
    const core = createManualCore({ fetch, open: () => Promise.resolve(), repository });
    const ops = createManualSignIn(core);
    await ops.signIn();
    await ops.finishSignIn();
    return core.view().phase === "connected";
  }

  itKeepsTextLimits([
    ["sign-in answer", "state", 2048, (text) => signsIn({ state: text })],
    ["sign-in answer", "accessToken", 20_000, (text) => signsIn({ accessToken: text })],
    ["sign-in answer", "user _id", 500, (text) => signsIn({ _id: text })],
    ["sign-in answer", "account", 100, (text) => signsIn({ account: text })],
  ]);
});

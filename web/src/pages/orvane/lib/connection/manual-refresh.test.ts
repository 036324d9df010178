import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createManualCore, HOUR_MS, ROUTINE_COOLDOWN_MS } from "./manual-core";
import type { ManualRequestInit, ManualResponse } from "./manual-response";
import { manualResponse } from "./manual-response";
import { createManualRefresh } from "./manual-refresh";
import { reconcileSnapshot } from "../inventory/reconcile";
import { createRepository, emptyInventory } from "../ledger/repository";
import { sharedStashUrl } from "../inventory/snapshot-import";
import { FakeStore } from "../../testing/fake-store";
import { liveRealm, snapshot } from "../../testing/ledger-fixtures";
import type { RealmKey } from "../ledger/types";

const START = Date.parse("2026-11-15T12:00:00.000Z");
const TOKEN = "tok-stash";
const realm = liveRealm();
const other: RealmKey = { ...realm, account: "second" };

function stashRow(overrides: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    hash: "h1",
    name: "Harlequin Crest",
    base_code: "uap",
    quality: { name: "Unique" },
    modifiers: [{ name: "all_skills", values: [2], label: "+2 to All Skills" }],
    location: { storage: "Shared Stash", stash_page: 1 },
    position: { column: 0, row: 0 },
    ...overrides,
  };
}

const answer = (status: number, body: unknown = { items: [stashRow()] }) => manualResponse(status, [], JSON.stringify(body));

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

function setup() {
  // Saves as the host's store does, which cannot read back a lone surrogate half.
  const store = new FakeStore();
  const sent: { url: string; init: ManualRequestInit }[] = [];
  let reply: () => Promise<ManualResponse> = () => Promise.resolve(answer(200));
  const repository = vi.fn((owner: RealmKey) => createRepository(store, owner));
  const core = createManualCore({
    fetch: (url, init = {}) => {
      sent.push({ url, init });
      return reply();
    },
    open: () => Promise.resolve(),
    repository,
    clock: () => Date.now(),
  });
  const ops = createManualRefresh(core);
  const connect = (chosen: RealmKey = realm) => {
    core.state.token = TOKEN;
    core.state.expiresAt = Date.now() + HOUR_MS;
    core.update({ phase: "connected", realm: chosen, accounts: [chosen.account] });
  };
  const items = async (owner: RealmKey = realm) => (await createRepository(store, owner).readInventory(owner)).items;
  return {
    core,
    ops,
    sent,
    store,
    repository,
    connect,
    items,
    answer: (next: () => Promise<ManualResponse>) => {
      reply = next;
    },
  };
}

const tick = (ms: number) => vi.setSystemTime(Date.now() + ms);

beforeEach(() => vi.useFakeTimers({ now: START, toFake: ["Date"] }));
afterEach(() => vi.useRealTimers());

describe("stash refresh", () => {
  it("reads the stash with the bearer, commits the snapshot and raises the revision", async () => {
    const s = setup();
    s.connect();
    await s.ops.refresh();
    expect(s.sent).toEqual([
      { url: sharedStashUrl(realm), init: { method: "GET", headers: { Authorization: `Bearer ${TOKEN}` }, signal: expect.any(AbortSignal) } },
    ]);
    expect((await s.items()).map((item) => [item.name, item.status])).toEqual([["Harlequin Crest", "present"]]);
    expect(s.core.view()).toMatchObject({ revision: 1, busy: false, error: null, cooldownUntil: START + ROUTINE_COOLDOWN_MS });
    expect(s.core.view().requests.stash).toBe(1);
  });

  it("saves a row whose texts hold lone surrogate halves with U+FFFD in their place", async () => {
    const s = setup();
    s.connect();
    s.answer(() => Promise.resolve(answer(200, { items: [stashRow({ name: "lone\ud800high", note: { "seller\udc00": "x\udbff" } })] })));
    await s.ops.refresh();
    expect(s.core.view()).toMatchObject({ revision: 1, error: null });
    const [item] = await s.items();
    expect([item!.name, item!.raw.note]).toEqual(["lone\ufffdhigh", { "seller\ufffd": "x\ufffd" }]);
  });

  it("shares one flight between concurrent calls", async () => {
    const s = setup();
    s.connect();
    const reply = deferred<ManualResponse>();
    s.answer(() => reply.promise);
    const first = s.ops.refresh();
    const second = s.ops.refresh();
    expect(second).toBe(first);
    expect(s.core.view().busy).toBe(true);
    reply.resolve(answer(200));
    await first;
    expect(s.sent).toHaveLength(1);
    expect(s.core.view().revision).toBe(1);
    expect(s.core.state.refreshFlight).toBeNull();
  });

  it("does nothing while another operation runs", async () => {
    const s = setup();
    s.connect();
    s.core.begin();
    await s.ops.refresh();
    expect(s.sent).toEqual([]);
    expect(s.core.view()).toMatchObject({ busy: true, error: null, cooldownUntil: 0 });
  });

  it("counts a failed read and refuses within its cooldown without sending", async () => {
    const s = setup();
    s.connect();
    s.answer(() => Promise.resolve(answer(500, "oops")));
    await s.ops.refresh();
    expect(s.core.view()).toMatchObject({ error: "requestFailed", cooldownUntil: START + ROUTINE_COOLDOWN_MS, revision: 0 });
    tick(ROUTINE_COOLDOWN_MS - 1);
    await s.ops.refresh();
    expect(s.core.view().error).toBe("cooldown");
    expect(s.sent).toHaveLength(1);
    tick(1);
    s.answer(() => Promise.resolve(answer(200)));
    await s.ops.refresh();
    expect(s.core.view()).toMatchObject({ error: null, revision: 1 });
    expect(s.sent).toHaveLength(2);
  });

  it("refuses the 21st read within the hour and proceeds once the oldest leaves the window", async () => {
    const s = setup();
    s.connect();
    s.core.state.expiresAt = START + 2 * HOUR_MS;
    s.answer(() => Promise.resolve(answer(404, {})));
    for (let read = 0; read < 20; read += 1) {
      await s.ops.refresh();
      expect(s.core.view().error).toBe("notFound");
      tick(ROUTINE_COOLDOWN_MS);
    }
    await s.ops.refresh();
    expect(s.core.view().error).toBe("budget");
    expect(s.sent).toHaveLength(20);
    vi.setSystemTime(START + HOUR_MS);
    s.answer(() => Promise.resolve(answer(200)));
    await s.ops.refresh();
    expect(s.core.view()).toMatchObject({ error: null, revision: 1 });
    expect(s.sent).toHaveLength(21);
  });

  it.each([
    ["no realm", (s: ReturnType<typeof setup>) => s.core.update({ realm: null }), "chooseAccount", "connected"],
    ["no token", (s: ReturnType<typeof setup>) => (s.core.state.token = null), "chooseAccount", "connected"],
    ["an expired token", () => tick(HOUR_MS), "sessionExpired", "signed-out"],
  ])("with %s publishes its code and sends nothing", async (_case, arrange, code, phase) => {
    const s = setup();
    s.connect();
    arrange(s);
    await s.ops.refresh();
    expect(s.core.view()).toMatchObject({ error: code, phase, busy: false });
    expect(s.sent).toEqual([]);
  });

  it("commits nothing from an answer that arrives after another account was chosen", async () => {
    const s = setup();
    s.connect();
    const reply = deferred<ManualResponse>();
    s.answer(() => reply.promise);
    const flight = s.ops.refresh();
    s.core.invalidate();
    s.core.update({ realm: other, busy: false });
    expect(s.core.state.refreshFlight).toBeNull();
    reply.resolve(answer(200));
    await flight;
    expect(s.core.view()).toMatchObject({ revision: 0, error: null, realm: other });
    expect(s.repository).not.toHaveBeenCalled();
    expect(await s.items()).toEqual([]);
  });

  it("refuses a row of an unknown storage as an invalid answer and commits nothing", async () => {
    const s = setup();
    s.connect();
    s.answer(() => Promise.resolve(answer(200, { items: [stashRow(), stashRow({ hash: "h2", location: { storage: "belt", stash_page: 1 } })] })));
    await s.ops.refresh();
    expect(s.core.view()).toMatchObject({ error: "invalidResponse", revision: 0 });
    expect(await s.items()).toEqual([]);
  });

  it("loses to a snapshot committed after its inventory read and does not retry", async () => {
    const s = setup();
    s.connect();
    s.repository.mockImplementationOnce((owner) => {
      const own = createRepository(s.store, owner);
      return {
        ...own,
        async readInventory(key) {
          const inventory = await own.readInventory(key);
          const rival = createRepository(s.store, owner);
          const first = snapshot({ id: "rival", realm: owner, observedAt: Date.now() });
          await rival.commitSnapshot(first, reconcileSnapshot(emptyInventory(owner), first));
          return inventory;
        },
      };
    });
    await s.ops.refresh();
    expect(s.core.view()).toMatchObject({ error: "requestFailed", revision: 0, busy: false });
    expect(s.sent).toHaveLength(1);
    expect(s.repository).toHaveBeenCalledTimes(1);
    expect((await s.items()).map((item) => item.name)).toEqual(["Shako"]);
  });
});

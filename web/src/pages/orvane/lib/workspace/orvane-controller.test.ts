import { describe, expect, it, vi } from "vitest";
import { MemoryStore } from "../ledger/memory-repository";
import { createOrvaneController, ITEM_GONE, ONE_ITEM_PER_AFFIX_SEARCH, PRICING_DISABLED, type OrvaneMode } from "./orvane-controller";
import { TOO_MANY_SEARCHES } from "../market/search-limit";
import { reconcileSnapshot } from "../inventory/reconcile";
import { createRepository, emptyInventory } from "../ledger/repository";
import { deferred } from "../../testing/deferred";
import { DISK_FULL, FakeStore } from "../../testing/fake-store";
import { demoEstimate, liveRealm, observation, sampleRealm, snapshot } from "../../testing/ledger-fixtures";
import type { ItemObservation, PriceEstimate, PriceProvider, PriceRequest, RealmKey } from "../ledger/types";

// The affix profiles and the market search address stand in by their contracts: a profile of the
// item's own modifier names for rare and crafted items; one address per name and base code, so two
// items of one unique share a search.
const supportsAffixSearch = vi.hoisted(() => (item: ItemObservation) => ["rare", "crafted"].includes(item.attributes.quality.trim().toLowerCase()));
vi.mock("../rolls/affix-search", () => ({
  supportsAffixSearch,
  defaultAffixSearch: (item: ItemObservation) => ({
    version: 1,
    keys: item.attributes.modifiers
      .map((m) => m.name)
      .slice(0, 3)
      .sort(),
  }),
}));
vi.mock("../market/market-prices", () => ({
  marketWindow: (realm: RealmKey) => (realm.ladder ? "active-current-season" : "active-non-ladder"),
  marketSearchUrl: (item: ItemObservation, _realm: RealmKey, profile?: { keys: string[] }) =>
    `search:${item.name}:${item.baseCode}:${profile?.keys.join(",") ?? ""}`,
  validateAffixSearch: (item: ItemObservation, search: { keys: string[] }) => {
    if (!supportsAffixSearch(item)) throw new Error("Affix searches are available for rare and crafted items");
    return { version: 1, keys: [...search.keys].sort() };
  },
}));

const unique = (hash: string, name = `Unique ${hash}`): ItemObservation => observation({ hash, name, location: `Shared 1 · ${hash}` });
const rare = observation({
  hash: "ring",
  name: "Grim Loop",
  baseCode: "rin",
  location: "Shared 1 · 9,9",
  attributes: {
    quality: "rare",
    modifiers: [
      { name: "mag%", values: [20] },
      { name: "dex", values: [5] },
    ],
  },
});

/** A live provider whose flight waits until the test lets it go; sent settles as the first flight leaves. */
function liveProvider() {
  const requests: PriceRequest[][] = [];
  let release: () => void = () => undefined;
  const gate = new Promise<void>((done) => (release = done));
  const sent = deferred();
  const provider: PriceProvider = {
    assertReady: vi.fn(),
    price: vi.fn(async (batch: readonly PriceRequest[]) => {
      requests.push([...batch]);
      sent.resolve();
      await gate;
      const estimate: PriceEstimate = demoEstimate({ source: "zarn-market-v1", window: "active-current-season", fetchedAt: Date.now() });
      return new Map(batch.map((request) => [request.jobId, estimate]));
    }),
  };
  return { provider, requests, release, sent: sent.promise };
}

async function setup(items: ItemObservation[], realm: RealmKey = sampleRealm(), mode: OrvaneMode = "local", provider?: PriceProvider) {
  const store = new MemoryStore();
  const repository = createRepository(store, realm);
  const first = snapshot({ realm, items });
  await repository.commitSnapshot(first, reconcileSnapshot(emptyInventory(realm), first));
  const ledger = await repository.readDocument();
  const ids = new Map(ledger.inventory.items.map((item) => [item.hash, item.id]));
  const controller = createOrvaneController(repository, realm, provider, mode);
  return { repository, store, controller, id: (hash: string) => ids.get(hash)! };
}

const failure = (promise: Promise<unknown>) =>
  promise.then(
    () => "resolved",
    (error: Error) => error.message,
  );

describe("price check refusals, in step order", () => {
  it.each([
    ["local mode for a live realm", () => setup([unique("a")], liveRealm(), "local"), ["a"], rare, PRICING_DISABLED],
    ["live mode without a provider", () => setup([unique("a")], liveRealm(), "live"), ["a"], undefined, PRICING_DISABLED],
    ["an affix search with two ids", () => setup([unique("a"), unique("b")]), ["a", "b"], rare, ONE_ITEM_PER_AFFIX_SEARCH],
    ["an affix search with one id twice", () => setup([unique("a")]), ["a", "a"], rare, ONE_ITEM_PER_AFFIX_SEARCH],
    ["an unknown id beside a present one", () => setup([unique("a")]), ["a", "nope"], undefined, ITEM_GONE],
  ])("%s", async (_name, make, hashes, affix, message) => {
    const { repository, controller, id } = await make();
    const ids = hashes.map((hash) => id(hash) ?? hash);
    const search = affix === undefined ? undefined : { version: 1 as const, keys: ["dex"] };
    expect(await failure(controller.price(ids, undefined, search))).toBe(message);
    expect((await repository.readDocument()).jobs).toEqual([]);
  });

  it("refuses an item that is no longer present", async () => {
    const { repository, controller, id } = await setup([unique("a"), unique("b")]);
    const next = snapshot({ id: "snap-2", observedAt: 2000, sources: [{ id: "shared:1", status: "fresh", observedAt: 2000 }], items: [unique("a")] });
    await repository.commitSnapshot(next, reconcileSnapshot((await repository.readDocument()).inventory, next));
    expect(await failure(controller.price([id("a"), id("b")]))).toBe(ITEM_GONE);
    expect((await repository.readDocument()).jobs).toEqual([]);
  });

  it("counts distinct market searches against the limit of five, before asking the provider", async () => {
    const six = ["a", "b", "c", "d", "e", "f"].map((hash) => unique(hash));
    const live = liveProvider();
    const { repository, controller, id } = await setup(six, liveRealm(), "live", live.provider);
    expect(await failure(controller.price(six.map((item) => id(item.hash))))).toBe(TOO_MANY_SEARCHES);
    expect(live.provider.assertReady).not.toHaveBeenCalled();
    expect((await repository.readDocument()).jobs).toEqual([]);

    const shared = [...six.slice(0, 5), unique("twin", "Unique a")];
    const passing = await setup(shared, liveRealm(), "live", live.provider);
    live.release();
    await passing.controller.price(shared.map((item) => passing.id(item.hash)));
    expect(live.provider.assertReady).toHaveBeenCalledTimes(1);
    expect((await passing.repository.readDocument()).jobs.map((job) => job.state)).toEqual(Array(6).fill("succeeded"));
  });

  it("passes a provider's readiness failure on with nothing queued", async () => {
    const live = liveProvider();
    vi.mocked(live.provider.assertReady!).mockImplementation(() => {
      throw new Error("cooldown");
    });
    const { repository, controller, id } = await setup([unique("a")], liveRealm(), "live", live.provider);
    expect(await failure(controller.price([id("a")]))).toBe("cooldown");
    expect((await repository.readDocument()).jobs).toEqual([]);
  });
});

describe("price check requests", () => {
  it("carry the sample source in local mode, are queued and claimed in one save and price every job; one job per distinct id", async () => {
    const { repository, store, controller, id } = await setup([unique("a"), rare]);
    const save = vi.spyOn(store, "save");
    const queued: string[][] = [];
    await controller.price([id("a"), id("a"), id("ring")], async () => {
      queued.push((await repository.readDocument()).jobs.map((job) => job.state));
    });
    const { jobs } = await repository.readDocument();
    expect(queued).toEqual([["running", "running"]]);
    // The claim's save, then the settlement's.
    expect(save).toHaveBeenCalledTimes(2);
    expect(jobs.map((job) => [job.request.itemId, job.request.config, job.state])).toEqual([
      [id("a"), { source: "sample", window: "current-season" }, "succeeded"],
      [id("ring"), { source: "sample", window: "current-season", affixSearch: { version: 1, keys: ["dex", "mag%"] } }, "succeeded"],
    ]);
  });

  it("carry the market source and window in live mode, and a given affix search sorted", async () => {
    const live = liveProvider();
    live.release();
    const realm = { ...liveRealm(), ladder: false, seasonId: "non-ladder" };
    const { repository, controller, id } = await setup([rare], realm, "live", live.provider);
    await controller.price([id("ring")], undefined, { version: 1, keys: ["mag%", "dex"] });
    expect(live.requests[0]!.map((request) => request.config)).toEqual([
      { source: "zarn-market-v1", window: "active-non-ladder", affixSearch: { version: 1, keys: ["dex", "mag%"] } },
    ]);
    expect((await repository.readDocument()).jobs).toHaveLength(1);
  });

  it("reuse the active job of a second check of the same item and run it once", async () => {
    const live = liveProvider();
    const { repository, controller, id } = await setup([unique("a")], liveRealm(), "live", live.provider);
    const first = controller.price([id("a")]);
    await live.sent;
    // The first flight lands only once the second check's enqueue has answered, with the job in flight.
    const queued = deferred();
    const second = controller.price([id("a")], async () => queued.resolve());
    await queued.promise;
    live.release();
    await Promise.all([first, second]);
    const { jobs } = await repository.readDocument();
    expect(jobs.map((job) => job.state)).toEqual(["succeeded"]);
    expect(live.requests.flat().map((request) => request.jobId)).toEqual([jobs[0]!.id]);
  });
});

describe("start-up", () => {
  async function leftRunning(realm: RealmKey, mode: OrvaneMode, provider?: PriceProvider) {
    const { repository, id } = await setup([unique("a")], realm, mode, provider);
    const config = mode === "live" ? { source: "zarn-market-v1", window: "active-current-season" } : { source: "sample", window: "current-season" };
    await repository.enqueue([{ jobId: "left", realm, itemId: id("a"), revision: 1, config }]);
    await repository.claimBatch(realm);
    expect((await repository.readDocument()).jobs.map((job) => job.state)).toEqual(["running"]);
    // A restart: a new controller over the same ledger.
    const controller = createOrvaneController(repository, realm, provider, mode);
    const seen: string[] = [];
    await controller.initialize(async () => {
      seen.push((await repository.readDocument()).jobs[0]!.state);
    });
    return { seen, after: (await repository.readDocument()).jobs.map((job) => job.state) };
  }

  it("prices a job left running with demonstration values in local mode", async () => {
    expect(await leftRunning(sampleRealm(), "local")).toEqual({ seen: ["queued"], after: ["succeeded"] });
  });

  it("cancels a job left running in live mode without sending it", async () => {
    const live = liveProvider();
    expect(await leftRunning(liveRealm(), "live", live.provider)).toEqual({ seen: ["cancelled"], after: ["cancelled"] });
    expect(live.provider.price).not.toHaveBeenCalled();
  });

  it.each([
    ["a new controller", false],
    ["the same controller started again", true],
  ])("has %s price again, once each, the jobs whose settlement its stop interrupted", async (_name, same) => {
    const items = [unique("a"), unique("b"), unique("c")];
    const replace: { initialize?: Promise<void> } = {};
    let stopping = true;
    const provider: PriceProvider = {
      price: async (requests) => new Map(requests.map((request) => [request.jobId, demoEstimate({ fetchedAt: Date.now() })])),
      // Asked by the settlement's transaction of each job's result: at the first, the page replaces the controller.
      canSettle: () => {
        if (stopping) {
          stopping = false;
          first.controller.stop();
          replace.initialize = (same ? first.controller : createOrvaneController(first.repository, sampleRealm(), provider)).initialize();
        }
        return true;
      },
    };
    const first = await setup(items, sampleRealm(), "local", provider);
    await first.controller.initialize();
    await first.controller.price(items.map((item) => first.id(item.hash)));
    await replace.initialize;
    const ledger = await first.repository.readDocument();
    expect(ledger.jobs.map((job) => job.state)).toEqual(["succeeded", "succeeded", "succeeded"]);
    expect(ledger.valuations.map((entry) => entry.jobId).sort()).toEqual(ledger.jobs.map((job) => job.id).sort());
  });

  it("works again after a stop, and a stopped runner prices nothing", async () => {
    const { repository, controller, id } = await setup([unique("a")]);
    await controller.initialize();
    controller.stop();
    await controller.price([id("a")]);
    expect((await repository.readDocument()).jobs.map((job) => job.state)).toEqual(["queued"]);
    await controller.initialize();
    expect((await repository.readDocument()).jobs.map((job) => job.state)).toEqual(["succeeded"]);
  });
});

describe("a check after a failed save", () => {
  it.each<[OrvaneMode, RealmKey]>([
    ["local", sampleRealm()],
    ["live", liveRealm()],
  ])("in %s mode settles the jobs that a settlement and its fallback both failed to save when the same items are checked again", async (mode, realm) => {
    const store = new FakeStore();
    const repository = createRepository(store, realm);
    const first = snapshot({ realm, items: [unique("a")] });
    await repository.commitSnapshot(first, reconcileSnapshot(emptyInventory(realm), first));
    const itemId = (await repository.readDocument()).inventory.items[0]!.id;
    // Every save after the claim fails twice: the settlement's and its fallback's.
    let failed = false;
    const provider: PriceProvider = {
      assertReady: () => undefined,
      price: async (requests) => {
        if (!failed) store.failSaves(2);
        failed = true;
        return new Map(requests.map((r) => [r.jobId, demoEstimate({ source: r.config.source, window: r.config.window, fetchedAt: Date.now() })]));
      },
    };
    const controller = createOrvaneController(repository, realm, provider, mode);
    await controller.initialize();
    expect(await failure(controller.price([itemId]))).toBe(DISK_FULL);
    expect((await repository.readDocument()).jobs.map((job) => job.state)).toEqual(["running"]);
    await controller.price([itemId]);
    const ledger = await repository.readDocument();
    expect(ledger.jobs.map((job) => job.state)).toEqual(["succeeded"]);
    expect(ledger.valuations).toHaveLength(1);
  });
});

describe("snapshot import", () => {
  it("reconciles against the current inventory and commits", async () => {
    const { repository, controller } = await setup([unique("a")]);
    const next = snapshot({
      id: "snap-2",
      observedAt: 2000,
      sources: [{ id: "shared:1", status: "fresh", observedAt: 2000 }],
      items: [unique("a"), unique("b")],
    });
    await controller.importSnapshot(next);
    const ledger = await repository.readDocument();
    expect(ledger.inventory.snapshotId).toBe("snap-2");
    expect(ledger.history.map((event) => event.type)).toEqual(["baseline", "new"]);
  });
});

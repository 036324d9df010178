import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createDemonstrationPriceProvider } from "./demo-provider";
import { createValuationWorker, type ValuationWorkerParts } from "./job-runner";
import { ESTIMATE_TTL_MS, latestEstimate } from "../ledger/saved-estimates";
import { demoEstimate, job, liveRealm, marketEstimate, observation, sampleRealm } from "../../testing/ledger-fixtures";
import { seededRepository } from "../../testing/seeded-repository";
import { deferred } from "../../testing/deferred";
import type { Draft, PriceConfig, PriceEstimate, PriceProvider, PriceRequest } from "../ledger/types";
import { PartialPriceError, realmKey } from "../ledger/types";

const realm = sampleRealm();
const demo: PriceConfig = { source: "sample", window: "current-season" };
const market: PriceConfig = { source: "zarn-market-v1", window: "active-current-season", affixSearch: { version: 1, keys: ["a", "b"] } };

/** A provider whose answers the test decides; it records every call, and called(n) settles once it has had n. */
function scripted(answer?: (requests: readonly PriceRequest[], signal: AbortSignal) => Promise<Map<string, PriceEstimate>>) {
  const calls: string[][] = [];
  const waiting: { count: number; done: () => void }[] = [];
  const called = (count: number) => new Promise<void>((done) => (calls.length >= count ? done() : waiting.push({ count, done })));
  const estimateFor = (request: PriceRequest) =>
    request.config.source === "zarn-market-v1" ? { ...marketEstimate(), fetchedAt: Date.now() } : { ...demoEstimate(), fetchedAt: Date.now() };
  const provider: PriceProvider & { canSettle?: PriceProvider["canSettle"] } = {
    price: (requests, signal) => {
      calls.push(requests.map((r) => r.jobId));
      for (const wait of waiting) if (calls.length >= wait.count) wait.done();
      return answer ? answer(requests, signal) : Promise.resolve(new Map(requests.map((r) => [r.jobId, estimateFor(r)])));
    },
  };
  return { provider, calls, called };
}

async function setup(count: number) {
  const items = Array.from({ length: count }, (_, i) => observation({ hash: `h${i}`, name: `Item ${i}` }));
  const seeded = await seededRepository(items);
  const enqueue = (indexes: number[], config: PriceConfig = demo, prefix = "j") =>
    seeded.repository.enqueue(indexes.map((i) => ({ ...job().request, jobId: `${prefix}${i}`, itemId: seeded.items[i]!.id, revision: 1, config })));
  const states = async () => Object.fromEntries((await seeded.repository.readJobs(realm)).map((j) => [j.id, [j.state, j.error]]));
  return { ...seeded, enqueue, states };
}

const range = (n: number) => Array.from({ length: n }, (_, i) => i);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(1_000_000);
});
afterEach(() => vi.useRealTimers());

describe("the valuation job runner", () => {
  it("prices, settles and raises the threshold's alerts with the demonstration provider", async () => {
    const items = [
      observation(),
      observation({ hash: "belt", name: "Belt", baseCode: "lbt" }),
      observation({ hash: "rare", name: "Rare", attributes: { quality: "rare", modifiers: [] } }),
    ];
    const { repository, items: stored } = await seededRepository(items);
    await repository.enqueue(stored.map((item, i) => ({ ...job().request, jobId: `j${i}`, itemId: item.id, config: demo })));
    await createValuationWorker({ repository, provider: createDemonstrationPriceProvider(repository) }).wake(realm);
    const ledger = await repository.readDocument();
    expect(ledger.jobs.map((j) => [j.state, j.estimate?.low])).toEqual([
      ["succeeded", 0.12],
      ["succeeded", 0.03],
      ["succeeded", 0.25],
    ]);
    expect(ledger.valuations.map((v) => v.jobId)).toEqual(["j0", "j1", "j2"]);
    expect(ledger.alerts).toEqual([
      {
        id: JSON.stringify([realmKey(realm), stored[0]!.id, 1, "sample", "current-season", 1_000_000, 1]),
        itemId: stored[0]!.id,
        revision: 1,
        jobId: "j0",
        createdAt: 1_000_000,
        threshold: { value: 0.1, currency: "HR", version: 1 },
      },
    ]);
  });

  it.each<[string, PriceConfig, boolean, number[]]>([
    ["local jobs in three batches", demo, false, [100, 100, 50]],
    ["selected market jobs in one call", market, true, [250]],
  ])(
    "prices 250 %s",
    async (_name, config, selected, calls) => {
      // 50 items with five affix searches each: 250 distinct jobs of one source and window.
      const { repository, enqueue, states } = await setup(50);
      const jobs = (
        await Promise.all(["a", "b", "c", "d", "e"].map((key) => enqueue(range(50), { ...config, affixSearch: { version: 1, keys: [key] } }, key)))
      ).flat();
      const run = scripted(async () => new Map());
      await createValuationWorker({ repository, provider: run.provider }).wake(realm, selected ? jobs.map((j) => j.id) : undefined);
      expect(run.calls.map((c) => c.length)).toEqual(calls);
      expect(Object.values(await states()).every(([state, error]) => state === "unpriced" && error === "No estimate returned")).toBe(true);
    },
    60_000,
  );

  it("settles the results of one provider call in one transaction", async () => {
    const { repository, store, enqueue, states } = await setup(3);
    await enqueue([0, 1, 2]);
    const save = vi.spyOn(store, "save");
    await createValuationWorker({ repository, provider: scripted().provider }).wake(realm);
    // The claim and the settlements; the last claim finds nothing and saves nothing.
    expect(save).toHaveBeenCalledTimes(2);
    expect(Object.values(await states())).toEqual(Array(3).fill(["succeeded", undefined]));
  });

  it("settles one by one, each job through its guard, when the one transaction fails", async () => {
    const { repository, enqueue, states } = await setup(3);
    await enqueue([0, 1, 2]);
    const settle = vi.spyOn(repository, "settle");
    const failing = { ...repository, settleMany: () => Promise.reject(new Error("Storage conflict: refresh and retry")) };
    const worker = createValuationWorker({
      repository: failing,
      provider: scripted(async (requests) => {
        await worker.cancel(["j1"]);
        return new Map(requests.map((r) => [r.jobId, demoEstimate()]));
      }).provider,
    });
    await worker.wake(realm);
    expect(settle.mock.calls.map(([jobId]) => jobId)).toEqual(["j0", "j1", "j2"]);
    expect(await states()).toEqual({ j0: ["succeeded", undefined], j1: ["cancelled", undefined], j2: ["succeeded", undefined] });
  });

  it("answers a repeated check from a fresh saved estimate only", async () => {
    const { repository, enqueue, states } = await setup(1);
    const run = scripted();
    const worker = createValuationWorker({ repository, provider: run.provider });
    await enqueue([0], demo, "first");
    await worker.wake(realm);
    vi.setSystemTime(1_000_000 + ESTIMATE_TTL_MS - 1);
    await enqueue([0], demo, "second");
    await worker.wake(realm);
    expect(run.calls).toHaveLength(1);
    const ledger = await repository.readDocument();
    expect(ledger.jobs[1]?.estimate?.fetchedAt).toBe(1_000_000);
    expect(ledger.valuations).toHaveLength(2);
    expect(ledger.alerts).toHaveLength(1);
    vi.setSystemTime(1_000_000 + ESTIMATE_TTL_MS);
    await enqueue([0], demo, "third");
    await worker.wake(realm);
    expect(run.calls).toHaveLength(2);
    expect((await states()).third0).toEqual(["succeeded", undefined]);
  });

  it.each<[string, PriceConfig, PriceConfig, (e: PriceEstimate) => PriceEstimate]>([
    ["another affix search", market, { ...market, affixSearch: { version: 1, keys: ["a"] } }, (e) => e],
    ["an affix search where the saved one had none", { ...demo }, { ...demo, affixSearch: { version: 1, keys: ["a"] } }, (e) => e],
    ["no affix search where the saved one had one", { ...demo, affixSearch: { version: 1, keys: ["a"] } }, demo, (e) => e],
    ["a market valuation of version 1", market, market, (e) => ({ ...e, market: { ...e.market!, valuation: { ...e.market!.valuation!, version: 1 } } })],
    ["evidence of another affix search", market, market, (e) => ({ ...e, market: { ...e.market!, affixSearch: { version: 1, keys: ["c"], labels: ["C"] } } })],
    ["an estimate dated in the future", demo, demo, (e) => ({ ...e, fetchedAt: Date.now() + 1 })],
  ])("does not reuse a saved estimate for %s", async (_name, before, after, saved) => {
    const { repository, enqueue } = await setup(1);
    const run = scripted(
      async (requests) =>
        new Map(
          requests.map((r) => [
            r.jobId,
            saved(r.config.source === "sample" ? { ...demoEstimate(), fetchedAt: Date.now() } : { ...marketEstimate(), fetchedAt: Date.now() }),
          ]),
        ),
    );
    const worker = createValuationWorker({ repository, provider: run.provider });
    const [first] = await enqueue([0], before, "first");
    await worker.wake(realm, [first!.id]);
    const [second] = await enqueue([0], after, "second");
    await worker.wake(realm, [second!.id]);
    expect(run.calls).toHaveLength(2);
  });

  it("keeps the newest check of a revision whole and a fresh one of another search reusable", async () => {
    const seeded = await seededRepository();
    const item = seeded.items[0]!;
    const calls: string[][] = [];
    const priced = new Map<string, PriceEstimate>();
    const provider = {
      price: async (requests: readonly PriceRequest[]) => {
        calls.push(requests.map((r) => r.jobId));
        for (const r of requests)
          priced.set(r.jobId, {
            ...marketEstimate(),
            fetchedAt: Date.now(),
            market: { ...marketEstimate().market!, affixSearch: { ...r.config.affixSearch!, labels: r.config.affixSearch!.keys.map((k) => k.toUpperCase()) } },
          });
        return new Map(requests.map((r) => [r.jobId, priced.get(r.jobId)!]));
      },
    };
    const worker = createValuationWorker({ repository: seeded.repository, provider });
    const check = async (jobId: string, config: PriceConfig) => {
      await seeded.repository.enqueue([{ ...job().request, jobId, itemId: item.id, revision: 1, config }]);
      await worker.wake(realm, [jobId]);
    };
    const other: PriceConfig = { ...market, affixSearch: { version: 1, keys: ["c"] } };
    await check("ab", market);
    vi.setSystemTime(1_000_000 + 1000);
    await check("c", other);
    vi.setSystemTime(1_000_000 + 2000);
    await check("ab-again", market);
    expect(calls).toEqual([["ab"], ["c"]]);

    // The ledger's compaction keeps the evidence of the fresh estimate the runner reused.
    vi.setSystemTime(1_000_000 + ESTIMATE_TTL_MS + 1000);
    await seeded.repository.setThreshold({ value: 1, currency: "HR" });
    const ledger = await seeded.repository.readDocument();
    expect(ledger.valuations.map((v) => [v.jobId, v.estimate.market !== undefined])).toEqual([
      ["ab", false],
      ["c", false],
      ["ab-again", true],
    ]);
    expect(ledger.jobs.every((j) => j.estimate?.market === undefined)).toBe(true);
    expect(latestEstimate(ledger, item)).toEqual(priced.get("ab"));
  });

  it("cancels a job cancelled while it is priced and settles the others", async () => {
    const { repository, enqueue, states } = await setup(2);
    await enqueue([0, 1]);
    const gate = deferred<void>();
    const run = scripted(async (requests) => {
      await gate.promise;
      return new Map(requests.map((r) => [r.jobId, demoEstimate()]));
    });
    const worker = createValuationWorker({ repository, provider: run.provider });
    const pass = worker.wake(realm);
    await run.called(1);
    expect((await states()).j0?.[0]).toBe("running");
    await worker.cancel(["j0"]);
    gate.resolve();
    await pass;
    expect(await states()).toEqual({ j0: ["cancelled", undefined], j1: ["succeeded", undefined] });
  });

  it("rewrites no job cancelled elsewhere while priced, whatever failure or skip the provider hands it", async () => {
    const { repository, enqueue, states } = await setup(3);
    await enqueue([0, 1, 2]);
    const run = scripted(async () => {
      await repository.cancel(["j0", "j1"]);
      throw new PartialPriceError(new Map(), new Error("cooldown"), ["j1"], new Map([["j0", "invalidResponse"]]));
    });
    await createValuationWorker({ repository, provider: run.provider }).wake(realm);
    expect(await states()).toEqual({ j0: ["cancelled", undefined], j1: ["cancelled", undefined], j2: ["failed", "cooldown"] });
  });

  it("leaves a stopped batch running and resolves later wakes at once", async () => {
    const { repository, enqueue, states } = await setup(1);
    await enqueue([0]);
    const run = scripted(
      (_requests, signal) => new Promise((_resolve, reject) => signal.addEventListener("abort", () => reject(new Error("Price check cancelled")))),
    );
    const worker = createValuationWorker({ repository, provider: run.provider });
    const pass = worker.wake(realm);
    await run.called(1);
    worker.stop();
    await pass;
    expect(await states()).toEqual({ j0: ["running", undefined] });
    await worker.wake(realm);
    expect(run.calls).toHaveLength(1);
    await repository.recover();
    expect(await states()).toEqual({ j0: ["queued", undefined] });
  });

  it("leaves the jobs of a settlement its stop interrupted running for the recovery asked for at the stop, cancelling none", async () => {
    const { repository, enqueue, states } = await setup(3);
    await enqueue([0, 1, 2]);
    const run = scripted();
    let recovery: Promise<void> | undefined;
    // Asked by the settlement's transaction of each result: at the first, the page stops the runner and starts its successor.
    run.provider.canSettle = () => {
      if (recovery === undefined) {
        worker.stop();
        recovery = repository.recover();
      }
      return true;
    };
    const worker = createValuationWorker({ repository, provider: run.provider });
    await worker.wake(realm);
    await recovery;
    expect(await states()).toEqual({ j0: ["queued", undefined], j1: ["queued", undefined], j2: ["queued", undefined] });
  });

  it("cancels a result the provider no longer lets it save", async () => {
    const { repository, enqueue, states } = await setup(1);
    await enqueue([0]);
    const run = scripted();
    run.provider.canSettle = () => false;
    await createValuationWorker({ repository, provider: run.provider }).wake(realm);
    expect(await states()).toEqual({ j0: ["cancelled", undefined] });
  });

  it("makes a job stale whose item changed while it was priced", async () => {
    const { repository, store, enqueue, states, ledger } = await setup(1);
    await enqueue([0]);
    const run = scripted(async (requests) => {
      const stored = (await store.load(ledger.realmKey))!;
      (stored.document as Draft<typeof ledger>).inventory.items[0]!.revision = 2;
      await store.save(ledger.realmKey, stored.revision, stored.document);
      return new Map(requests.map((r) => [r.jobId, demoEstimate()]));
    });
    await createValuationWorker({ repository, provider: run.provider }).wake(realm);
    expect(await states()).toEqual({ j0: ["stale", undefined] });
  });

  it.each<[string, unknown, string]>([
    ["an error", new Error("requestFailed"), "requestFailed"],
    ["a bare host text", "Orvane store lock failed", "Price check failed"],
  ])("fails a local batch on %s and goes on with the next", async (_name, failure, error) => {
    const { repository, enqueue, states } = await setup(2);
    await enqueue([0]);
    await enqueue([1], { ...demo, window: "other" });
    const run = scripted(async (requests) => {
      if (requests[0]?.jobId === "j0") throw failure;
      return new Map(requests.map((r) => [r.jobId, demoEstimate({ window: "other" })]));
    });
    await createValuationWorker({ repository, provider: run.provider }).wake(realm);
    expect(await states()).toEqual({ j0: ["failed", error], j1: ["succeeded", undefined] });
  });

  it("settles a partial failure without a cause by the table and goes on", async () => {
    const { repository, enqueue, states } = await setup(4);
    await enqueue([0, 1, 2]);
    await enqueue([3], { ...demo, window: "other" });
    const run = scripted(async (requests) => {
      if (requests[0]?.jobId !== "j0") return new Map(requests.map((r) => [r.jobId, demoEstimate({ window: "other" })]));
      throw new PartialPriceError(
        new Map([["j0", demoEstimate({ status: "unpriced", low: undefined, high: undefined })]]),
        undefined,
        [],
        new Map([["j1", "invalidResponse"]]),
      );
    });
    await createValuationWorker({ repository, provider: run.provider }).wake(realm);
    expect(await states()).toEqual({
      j0: ["unpriced", undefined],
      j1: ["failed", "invalidResponse"],
      j2: ["unpriced", "No estimate returned"],
      j3: ["succeeded", undefined],
    });
  });

  it("fails an invalid estimate's whole batch with the validation message", async () => {
    const { repository, enqueue, states } = await setup(2);
    await enqueue([0, 1]);
    const run = scripted(
      async () =>
        new Map([
          ["j0", demoEstimate()],
          ["j1", { ...demoEstimate(), samples: -1 }],
        ]),
    );
    await createValuationWorker({ repository, provider: run.provider }).wake(realm);
    const result = await states();
    expect(result.j0?.[0]).toBe("failed");
    expect(result.j1?.[1]).toMatch(/samples/);
  });

  it("ends a selected market check at a failure with a cause and leaves no job of its selection queued", async () => {
    const { repository, enqueue, states } = await setup(5);
    const first = await enqueue([0, 1, 2], market);
    const gate = deferred<void>();
    const run = scripted(async (requests) => {
      await gate.promise;
      throw new PartialPriceError(new Map([[requests[0]!.jobId, { ...marketEstimate(), fetchedAt: Date.now() }]]), new Error("cooldown"), [requests[1]!.jobId]);
    });
    const worker = createValuationWorker({ repository, provider: run.provider });
    const pass = worker.wake(
      realm,
      first.map((j) => j.id),
    );
    await run.called(1);
    const joined = await enqueue([3, 4], market);
    const second = worker.wake(
      realm,
      joined.map((j) => j.id),
    );
    expect(second).toBe(pass);
    gate.resolve();
    await pass;
    expect(run.calls).toHaveLength(1);
    expect(await states()).toEqual({
      j0: ["succeeded", undefined],
      j1: ["failed", "batchStopped"],
      j2: ["failed", "cooldown"],
      j3: ["cancelled", undefined],
      j4: ["cancelled", undefined],
    });
  });

  it("fails a selected market check on any other failure and cancels its unclaimed jobs", async () => {
    const { repository, enqueue, states } = await setup(3);
    const jobs = await enqueue([0, 1], market);
    await enqueue([2], market);
    const gate = deferred<void>();
    const run = scripted(async () => {
      await gate.promise;
      throw new Error("budget");
    });
    const worker = createValuationWorker({ repository, provider: run.provider });
    const pass = worker.wake(
      realm,
      jobs.map((j) => j.id),
    );
    await run.called(1);
    void worker.wake(realm, ["j2"]);
    gate.resolve();
    await pass;
    expect(await states()).toEqual({ j0: ["failed", "budget"], j1: ["failed", "budget"], j2: ["cancelled", undefined] });
  });

  it("binds itself to its first realm and claims nothing for an empty selection", async () => {
    const { repository, enqueue, states } = await setup(1);
    await enqueue([0]);
    const worker = createValuationWorker({ repository, provider: scripted().provider });
    await worker.wake(realm, []);
    expect(await states()).toEqual({ j0: ["queued", undefined] });
    const pass = worker.wake(realm);
    await expect(worker.wake(liveRealm())).rejects.toThrow("Wrong realm; use a new worker");
    await pass;
    expect(await states()).toEqual({ j0: ["succeeded", undefined] });
  });

  it("rejects the wake when settling fails on the failure path too", async () => {
    const { repository, enqueue } = await setup(1);
    await enqueue([0]);
    const broken = { ...repository, settle: () => Promise.reject(new Error("Storage conflict: refresh and retry")) };
    await expect(createValuationWorker({ repository: broken, provider: scripted().provider }).wake(realm)).rejects.toThrow(
      "Storage conflict: refresh and retry",
    );
  });
});

describe("a long check without a selection", () => {
  // 2,000 jobs: queued and claimed in one transaction, priced in 20 calls of 100 that take 250 ms
  // each by the runner's clock, settled once a second's worth of them is priced: five groups of 400.
  const JOBS = 2000;
  const GROUP = 400;
  const CALL_MS = 250;

  async function longCheck(jobs = JOBS) {
    const checked = await setup(jobs);
    const ids = range(jobs).map((i) => `j${i}`);
    const requests = range(jobs).map((i) => ({ ...job().request, jobId: `j${i}`, itemId: checked.items[i]!.id, revision: 1, config: demo }));
    const succeeded = async () => (await checked.repository.readJobs(realm)).filter((j) => j.state === "succeeded").map((j) => j.id);
    let now = 0;
    /** A runner whose clock moves on by a call's time with each call of its provider. */
    const worker = (parts: Omit<ValuationWorkerParts, "clock">) =>
      createValuationWorker({
        ...parts,
        provider: { ...parts.provider, price: (batch, signal) => ((now += CALL_MS), parts.provider.price(batch, signal)) },
        clock: () => now,
      });
    return { ...checked, ids, requests, succeeded, worker };
  }

  it("queues and claims the check in one save and settles it in order, a group per save, each shown once it is saved while the check goes on", async () => {
    const { repository, store, ids, requests, succeeded, worker } = await longCheck();
    const save = vi.spyOn(store, "save");
    const settleMany = vi.spyOn(repository, "settleMany");
    const run = scripted();
    const shown: string[][] = [];
    let reading = Promise.resolve();
    const onSettled = () => {
      reading = reading.then(async () => void shown.push(await succeeded()));
    };
    let queued: string[] = [];
    await worker({ repository, provider: run.provider, onSettled }).check(realm, requests, async () => {
      queued = (await repository.readJobs(realm)).map((j) => j.state);
    });
    await reading;
    expect(queued).toEqual(Array(JOBS).fill("running"));
    expect(run.calls.map((c) => c.length)).toEqual(Array(JOBS / 100).fill(100));
    expect(settleMany.mock.calls.map(([entries]) => entries.map((e) => e.jobId))).toEqual(
      range(JOBS / GROUP).map((g) => ids.slice(g * GROUP, (g + 1) * GROUP)),
    );
    expect(save).toHaveBeenCalledTimes(1 + JOBS / GROUP);
    // Each view read after a save finds that group's results with those before it, and no more; the
    // last group is read by the caller once the pass has ended.
    expect(shown).toEqual(range(JOBS / GROUP - 1).map((g) => ids.slice(0, (g + 1) * GROUP)));
  }, 120_000);

  it.each([
    // 250 ms for the first 1,000: the next group is the 8,000 that would take 2 s.
    [0.25, [1000, 8000]],
    // 8 s for the first 1,000: the next groups are twice as large, not the 250 that would take 2 s.
    [8, [1000, 2000, 4000, 2000]],
  ])(
    "settles a first group of 1,000 when the pricing takes no time, then groups as large as the last settlement says take 2 s, at least twice the one before (%s ms a job)",
    async (msPerJob, groups) => {
      const { repository, requests } = await longCheck(9000);
      let now = 0;
      const timed = {
        ...repository,
        settleMany: (entries: Parameters<typeof repository.settleMany>[0]) => ((now += msPerJob * entries.length), repository.settleMany(entries)),
      };
      const settleMany = vi.spyOn(timed, "settleMany");
      const run = scripted();
      await createValuationWorker({ repository: timed, provider: run.provider, clock: () => now }).check(realm, requests);
      expect(settleMany.mock.calls.map(([entries]) => entries.length)).toEqual(groups);
    },
    120_000,
  );

  it.each([
    // 50 ms a call: the first 1,000 results at half a second, then a second's worth at a time.
    [0.5, [500, 1500, 2000]],
    [2, range(8).map((g) => (g + 1) * 1000)],
    // 800 ms a call: two calls' worth at a time, every 1.6 s.
    [8, range(20).map((g) => (g + 1) * 1600)],
  ])(
    "shows the results of 4,000 jobs every second or two at any provider pace (%s ms a job)",
    async (msPerJob, shownAt) => {
      const { repository, requests } = await longCheck(4000);
      let now = 0;
      const settledAt: number[] = [];
      const timed = {
        ...repository,
        settleMany: (entries: Parameters<typeof repository.settleMany>[0]) => (settledAt.push(now), repository.settleMany(entries)),
      };
      const run = scripted();
      const provider: PriceProvider = { price: (batch, signal) => ((now += msPerJob * batch.length), run.provider.price(batch, signal)) };
      await createValuationWorker({ repository: timed, provider, clock: () => now }).check(realm, requests);
      expect(settledAt).toEqual(shownAt);
    },
    120_000,
  );

  it("settles the results gathered before a batch still priced when their group is due, without waiting for it", async () => {
    const { repository, ids, requests, succeeded } = await longCheck(300);
    let now = 0;
    const gate = deferred();
    const firstSettled = deferred<string[]>();
    const telling = {
      ...repository,
      settleMany: async (entries: Parameters<typeof repository.settleMany>[0]) => {
        const refused = await repository.settleMany(entries);
        firstSettled.resolve(await succeeded());
        return refused;
      },
    };
    const run = scripted(async (batch) => {
      // The second batch is still priced past the second in which the first group is due.
      if (batch[0]?.jobId === "j100") {
        now += 1500;
        await gate.promise;
      }
      return new Map(batch.map((r) => [r.jobId, { ...demoEstimate(), fetchedAt: Date.now() }]));
    });
    const checking = createValuationWorker({ repository: telling, provider: run.provider, clock: () => now }).check(realm, requests);
    expect(await firstSettled.promise).toEqual(ids.slice(0, 100));
    expect(run.calls).toHaveLength(2);
    gate.resolve();
    await checking;
    expect(await succeeded()).toEqual(ids);
  }, 30_000);

  it("settles a group whose transaction fails one by one, through each job's guard, and the other groups whole", async () => {
    const { repository, ids, requests, states, worker } = await longCheck();
    const settle = vi.spyOn(repository, "settle");
    let transactions = 0;
    const failingSecond = {
      ...repository,
      settleMany: (entries: Parameters<typeof repository.settleMany>[0]) =>
        (transactions += 1) === 2 ? Promise.reject(new Error("Storage conflict: refresh and retry")) : repository.settleMany(entries),
    };
    const run = scripted();
    // j450 of the second group is cancelled while its batch is priced; j1999 of the last group is no longer the provider's to save.
    run.provider.canSettle = (request) => request.jobId !== "j1999";
    const provider = {
      ...run.provider,
      price: async (batch: readonly PriceRequest[], signal: AbortSignal) => {
        if (batch[0]?.jobId === "j400") await checking.cancel(["j450"]);
        return run.provider.price(batch, signal);
      },
    };
    const checking = worker({ repository: failingSecond, provider });
    await checking.check(realm, requests);
    expect(settle.mock.calls.map(([jobId]) => jobId)).toEqual(ids.slice(GROUP, 2 * GROUP));
    const result = await states();
    expect([result.j450, result.j1999]).toEqual([
      ["cancelled", undefined],
      ["cancelled", undefined],
    ]);
    expect(Object.values(result).filter(([state]) => state === "succeeded")).toHaveLength(JOBS - 2);
  }, 120_000);

  it("keeps the groups settled before a stop, leaves the rest running for the recovery, and a new runner settles each job once", async () => {
    const { repository, ids, requests, succeeded, states, worker } = await longCheck();
    const run = scripted((batch, signal) =>
      batch[0]?.jobId === "j400"
        ? new Promise((_resolve, reject) => signal.addEventListener("abort", () => reject(new Error("Price check cancelled"))))
        : Promise.resolve(new Map(batch.map((r) => [r.jobId, { ...demoEstimate(), fetchedAt: Date.now() }]))),
    );
    const stopped = worker({ repository, provider: run.provider });
    const pass = stopped.check(realm, requests);
    await run.called(5);
    stopped.stop();
    await pass;
    expect(await succeeded()).toEqual(ids.slice(0, GROUP));
    expect(Object.values(await states()).filter(([state]) => state === "running")).toHaveLength(JOBS - GROUP);
    await repository.recover();
    await worker({ repository, provider: scripted().provider }).wake(realm);
    expect(await succeeded()).toEqual(ids);
    expect((await repository.readDocument()).valuations.map((v) => v.jobId)).toEqual(ids);
  }, 120_000);

  it("only queues the check of a stopped runner, and a check while a pass runs is priced by that pass", async () => {
    const { repository, requests, states, worker } = await longCheck();
    const stopped = worker({ repository, provider: scripted().provider });
    stopped.stop();
    await stopped.check(realm, requests.slice(0, 100));
    expect(Object.values(await states()).map(([state]) => state)).toEqual(Array(100).fill("queued"));
    const gate = deferred();
    const run = scripted(async (batch) => {
      await gate.promise;
      return new Map(batch.map((r) => [r.jobId, { ...demoEstimate(), fetchedAt: Date.now() }]));
    });
    const running = worker({ repository, provider: run.provider });
    const first = running.wake(realm);
    await run.called(1);
    const second = running.check(realm, requests.slice(100, 300));
    gate.resolve();
    await Promise.all([first, second]);
    expect(Object.values(await states()).map(([state]) => state)).toEqual(Array(300).fill("succeeded"));
    expect(run.calls.flat()).toHaveLength(300);
  }, 120_000);
});

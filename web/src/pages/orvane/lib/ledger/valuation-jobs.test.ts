import { describe, expect, it, vi } from "vitest";
import { TURN_MS } from "@/lib/page-turns";
import { alert, demoEstimate, job, liveRealm, observation, sampleRealm } from "../../testing/ledger-fixtures";
import { seededRepository } from "../../testing/seeded-repository";
import { parseRecord, valuationEntrySchema } from "./records/schema";
import type { PriceConfig, PriceRequest, Settlement } from "./types";
import { checkedEstimate } from "./valuation-jobs";

const realm = sampleRealm();
const demo: PriceConfig = { source: "sample", window: "current-season" };

async function withJobs(count = 1) {
  const items = Array.from({ length: count }, (_, i) => observation({ hash: `h${i}`, name: `Item ${i}` }));
  const seeded = await seededRepository(items);
  const request = (i: number, jobId: string, config: PriceConfig = demo): PriceRequest => ({
    ...job().request,
    jobId,
    itemId: seeded.items[i]!.id,
    revision: 1,
    config,
  });
  return { ...seeded, request };
}

describe("enqueue", () => {
  it("answers an equal active job instead of adding one, in one call and across calls", async () => {
    const { repository, request } = await withJobs();
    const affix = { ...demo, affixSearch: { version: 1 as const, keys: ["b", "a"] } };
    const first = await repository.enqueue([request(0, "j1", affix), request(0, "j2", { ...demo, affixSearch: { version: 1, keys: ["a", "b"] } })]);
    expect(first.map((j) => j.id)).toEqual(["j1", "j1"]);
    expect(first[0]?.request.config.affixSearch?.keys).toEqual(["a", "b"]);
    const second = await repository.enqueue([request(0, "j3", affix), request(0, "j4", demo), request(0, "j5", { ...demo, window: "other" })]);
    expect(second.map((j) => j.id)).toEqual(["j1", "j4", "j5"]);
    await repository.cancel(["j1"]);
    expect((await repository.enqueue([request(0, "j6", affix)]))[0]?.id).toBe("j6");
    expect(first[0]).toMatchObject({ state: "queued", createdAt: expect.any(Number), snapshotId: "snap-1" });
  });

  it.each<[string, (request: (i: number, id: string) => PriceRequest) => PriceRequest[], string | RegExp]>([
    ["an item at another revision", (r) => [r(0, "a"), { ...r(1, "b"), revision: 2 }], "Item revision is no longer priceable"],
    ["an unknown item", (r) => [r(0, "a"), { ...r(1, "b"), itemId: "gone" }], "Item revision is no longer priceable"],
    ["a used job id", (r) => [r(0, "a"), r(1, "a")], "Job ID already exists"],
    ["another realm", (r) => [{ ...r(0, "a"), realm: liveRealm() }], "Wrong realm"],
    ["an invalid request", (r) => [{ ...r(0, "a"), revision: 0 }], /revision/],
  ])("enqueues nothing of a list with %s", async (_name, build, message) => {
    const { repository, request } = await withJobs(2);
    await expect(repository.enqueue(build(request))).rejects.toThrow(message);
    expect(await repository.readJobs(realm)).toEqual([]);
  });
});

describe("enqueue with a turn of the page due at every record", () => {
  const turning = () => {
    let clock = 0;
    return vi.spyOn(performance, "now").mockImplementation(() => (clock += TURN_MS));
  };

  it("answers the same jobs in the same order, an equal one as one record", async () => {
    const { repository, request } = await withJobs(3);
    const clock = turning();
    const affix = (keys: string[]) => ({ ...demo, affixSearch: { version: 1 as const, keys } });
    const jobs = await repository.enqueue([request(0, "j1", affix(["b", "a"])), request(1, "j2"), request(0, "j3", affix(["a", "b"])), request(2, "j4")]);
    expect(clock).toHaveBeenCalled();
    clock.mockRestore();
    expect(jobs.map((j) => j.id)).toEqual(["j1", "j2", "j1", "j4"]);
    expect(jobs[2]).toBe(jobs[0]);
    expect(jobs[0]?.request.config.affixSearch?.keys).toEqual(["a", "b"]);
    expect((await repository.readJobs(realm)).map((j) => j.id)).toEqual(["j1", "j2", "j4"]);
  });

  it.each<[string, (request: (i: number, id: string) => PriceRequest) => PriceRequest[], string | RegExp]>([
    [
      "an unpriceable request before an invalid one",
      (r) => [r(0, "a"), { ...r(1, "b"), revision: 2 }, { ...r(0, "c"), revision: 0 }],
      "Item revision is no longer priceable",
    ],
    ["an invalid request before an unpriceable one", (r) => [r(0, "a"), { ...r(0, "c"), revision: 0 }, { ...r(1, "b"), revision: 2 }], /revision/],
  ])("fails on the first fault, %s, and enqueues nothing", async (_name, build, message) => {
    const { repository, request } = await withJobs(2);
    const clock = turning();
    const failure = await repository.enqueue(build(request)).catch((error: Error) => error);
    clock.mockRestore();
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toMatch(message);
    expect((failure as Error).message).not.toMatch(message === "Item revision is no longer priceable" ? /revision:/ : /priceable/);
    expect(await repository.readJobs(realm)).toEqual([]);
  });
});

describe("claimBatch", () => {
  it("claims the jobs of the first job's source and window, in document order", async () => {
    const { repository, request } = await withJobs(3);
    const other = { source: "zarn-market-v1", window: "active-current-season" };
    await repository.enqueue([request(0, "a1"), request(1, "b", other), request(2, "a2")]);
    expect((await repository.claimBatch(realm)).map((j) => [j.id, j.state])).toEqual([
      ["a1", "running"],
      ["a2", "running"],
    ]);
    expect((await repository.claimBatch(realm)).map((j) => j.id)).toEqual(["b"]);
    expect(await repository.claimBatch(realm)).toEqual([]);
  });

  it("bounds a claim to 1..100 and honours a selection", async () => {
    const { repository, request } = await withJobs(150);
    await repository.enqueue(Array.from({ length: 150 }, (_, i) => request(i, `j${i}`)));
    expect(await repository.claimBatch(realm, 100, [])).toEqual([]);
    expect((await repository.claimBatch(realm, 0)).map((j) => j.id)).toEqual(["j0"]);
    expect((await repository.claimBatch(realm, 5, ["j9", "j3", "j0"])).map((j) => j.id)).toEqual(["j3", "j9"]);
    expect(await repository.claimBatch(realm, 500)).toHaveLength(100);
    expect(await repository.claimBatch(realm)).toHaveLength(47);
  });
});

describe("claimBatches", () => {
  it("claims batch after batch as claimBatch would, in one transaction, up to the count asked", async () => {
    const { repository, request, revision } = await withJobs(250);
    const other = { source: "zarn-market-v1", window: "active-current-season" };
    await repository.enqueue([request(0, "b0", other), ...Array.from({ length: 249 }, (_, i) => request(i + 1, `j${i + 1}`)), request(1, "b1", other)]);
    const before = await revision();
    const batches = await repository.claimBatches(realm, 100, 3);
    expect(await revision()).toBe(before + 1);
    expect(batches.map((batch) => [batch[0]?.id, batch.at(-1)?.id, batch.length])).toEqual([
      ["b0", "b1", 2],
      ["j1", "j100", 100],
      ["j101", "j200", 100],
    ]);
    expect((await repository.claimBatches(realm, 100, 3, ["j7", "j249", "j240"])).map((batch) => batch.map((j) => j.id))).toEqual([["j240", "j249"]]);
    expect((await repository.claimBatches(realm, 100, 3)).map((batch) => batch.length)).toEqual([47]);
    expect(await repository.claimBatches(realm, 100, 3)).toEqual([]);
    await expect(repository.claimBatches(liveRealm(), 100, 3)).rejects.toThrow("Wrong realm");
  });
});

describe("enqueueAndClaim", () => {
  it("queues the requests and claims as claimBatches would in one save, the jobs left running by no pass queued again first", async () => {
    const { repository, request, revision } = await withJobs(150);
    await repository.enqueue([request(0, "left"), request(1, "held")]);
    await repository.claimBatch(realm, 2);
    const before = await revision();
    const held = new Set(["held"]);
    const { jobs, batches } = await repository.enqueueAndClaim(
      [request(0, "again"), request(1, "again too"), ...Array.from({ length: 148 }, (_, i) => request(i + 2, `j${i + 2}`))],
      100,
      2,
      (jobId) => held.has(jobId),
    );
    expect(await revision()).toBe(before + 1);
    // The equal active jobs answer the first two requests.
    expect(jobs.slice(0, 3).map((j) => [j.id, j.state])).toEqual([
      ["left", "running"],
      ["held", "running"],
      ["j2", "running"],
    ]);
    expect(batches.map((batch) => [batch[0]?.id, batch.at(-1)?.id, batch.length])).toEqual([
      ["left", "j100", 100],
      ["j101", "j149", 49],
    ]);
    // Held by a pass, an equal running job is left to it.
    await expect(repository.enqueueAndClaim([request(0, "x")], 100, 1, () => true)).resolves.toMatchObject({ batches: [] });
    await expect(repository.enqueueAndClaim([{ ...request(2, "y"), realm: liveRealm() }], 100, 1, () => false)).rejects.toThrow("Wrong realm");
  });
});

describe("settle and cancel", () => {
  async function running() {
    const setup = await withJobs(2);
    await setup.repository.enqueue([setup.request(0, "j1"), setup.request(1, "j2")]);
    await setup.repository.claimBatch(realm);
    return setup;
  }

  it("stores the state, the estimate as a valuation entry and a new alert once", async () => {
    const { repository, items } = await running();
    const raised = alert({ itemId: items[0]!.id, jobId: "j1" });
    await repository.settle("j1", { state: "succeeded", estimate: demoEstimate(), alert: raised });
    await repository.settle("j2", { state: "unpriced", error: "No estimate returned" });
    const ledger = await repository.readDocument();
    expect(ledger.jobs.map((j) => [j.state, j.error, j.estimate?.low])).toEqual([
      ["succeeded", undefined, 0.12],
      ["unpriced", "No estimate returned", undefined],
    ]);
    expect(ledger.valuations).toEqual([{ jobId: "j1", itemId: items[0]!.id, revision: 1, estimate: demoEstimate() }]);
    expect(ledger.alerts).toEqual([raised]);
  });

  it("adds no second alert of a stored id but still settles the job", async () => {
    const { repository, items } = await running();
    await repository.settle("j1", { state: "succeeded", estimate: demoEstimate(), alert: alert({ itemId: items[0]!.id, jobId: "j1" }) });
    await repository.settle("j2", { state: "succeeded", estimate: demoEstimate(), alert: alert({ itemId: "whatever", jobId: "j1" }) });
    const ledger = await repository.readDocument();
    expect(ledger.alerts).toHaveLength(1);
    expect(ledger.jobs[1]?.state).toBe("succeeded");
  });

  it.each([
    ["another item", { itemId: "x", jobId: "j1" }],
    ["another job", { jobId: "j2" }],
    ["another revision", { jobId: "j1", revision: 2 }],
  ])("fails the whole settlement for an alert of %s", async (_name, identity) => {
    const { repository, items } = await running();
    const raised = alert({ itemId: items[0]!.id, ...identity });
    await expect(repository.settle("j1", { state: "succeeded", estimate: demoEstimate(), alert: raised })).rejects.toThrow("Alert identity mismatch");
    const ledger = await repository.readDocument();
    expect([ledger.jobs[0]?.state, ledger.valuations, ledger.alerts]).toEqual(["running", [], []]);
  });

  it("takes an estimate checked on its way as it is, in the entry that the entry's check gives", async () => {
    const { repository } = await running();
    const estimate = checkedEstimate(demoEstimate());
    expect(checkedEstimate(estimate)).toBe(estimate);
    await repository.settle("j1", { state: "succeeded", estimate });
    const [entry] = (await repository.readDocument()).valuations;
    expect(entry?.estimate).toBe(estimate);
    expect(parseRecord(valuationEntrySchema, entry)).toEqual(entry);
  });

  it("refuses an invalid estimate and leaves the job running", async () => {
    const { repository } = await running();
    await expect(repository.settle("j1", { state: "succeeded", estimate: { ...demoEstimate(), comparableUrls: ["relative"] } })).rejects.toThrow(
      /comparableUrls/,
    );
    expect((await repository.readJobs(realm))[0]?.state).toBe("running");
  });

  it("leaves a cancelled job cancelled and makes a job of a changed item stale", async () => {
    const { repository, store } = await running();
    await repository.cancel(["j1"]);
    await repository.settle("j1", { state: "succeeded", estimate: demoEstimate() });
    const key = (await repository.readDocument()).realmKey;
    const stored = (await store.load(key))!;
    (stored.document as { inventory: { items: { revision: number }[] } }).inventory.items[1]!.revision = 2;
    await store.save(key, stored.revision, stored.document);
    await repository.settle("j2", { state: "succeeded", estimate: demoEstimate() });
    const ledger = await repository.readDocument();
    expect(ledger.jobs.map((j) => [j.state, j.estimate])).toEqual([
      ["cancelled", undefined],
      ["stale", undefined],
    ]);
    expect(ledger.valuations).toEqual([]);
  });

  it("settles several jobs in one transaction, in order, leaving out those whose guard refuses", async () => {
    const { repository, revision } = await running();
    const before = await revision();
    const refused = await repository.settleMany([
      { jobId: "j1", settlement: { state: "failed", error: "x" }, isCurrent: () => false },
      { jobId: "j2", settlement: { state: "succeeded", estimate: demoEstimate() }, isCurrent: () => true },
    ]);
    expect(refused).toEqual(["j1"]);
    expect((await repository.readJobs(realm)).map((j) => j.state)).toEqual(["running", "succeeded"]);
    expect(await revision()).toBe(before + 1);
  });

  it.each<[string, () => boolean, Settlement, string | RegExp]>([
    ["a settled job's guard turns false before the save", vi.fn().mockReturnValueOnce(true).mockReturnValue(false), { state: "failed" }, "Operation cancelled"],
    ["a settlement fails", () => true, { state: "succeeded", estimate: { ...demoEstimate(), comparableUrls: ["relative"] } }, /comparableUrls/],
  ])("saves none of several settlements when %s", async (_name, isCurrent, second, message) => {
    const { repository, revision } = await running();
    const before = await revision();
    const settlements = [
      { jobId: "j1", settlement: { state: "succeeded" as const, estimate: demoEstimate() }, isCurrent },
      { jobId: "j2", settlement: second, isCurrent: () => true },
    ];
    await expect(repository.settleMany(settlements)).rejects.toThrow(message);
    expect((await repository.readJobs(realm)).map((j) => j.state)).toEqual(["running", "running"]);
    expect(await revision()).toBe(before);
  });

  it("stores an alert once when two settlements of one transaction raise it", async () => {
    const { repository, items } = await running();
    const raised = alert({ itemId: items[0]!.id, jobId: "j1" });
    await repository.settleMany(
      ["j1", "j2"].map((jobId) => ({ jobId, settlement: { state: "succeeded" as const, estimate: demoEstimate(), alert: raised }, isCurrent: () => true })),
    );
    const ledger = await repository.readDocument();
    expect(ledger.alerts).toEqual([raised]);
    expect(ledger.jobs.map((j) => j.state)).toEqual(["succeeded", "succeeded"]);
  });

  it("cancels only active jobs", async () => {
    const { repository } = await running();
    await repository.settle("j1", { state: "failed", error: "x" });
    await repository.cancel(["j1", "j2", "none"]);
    expect((await repository.readJobs(realm)).map((j) => j.state)).toEqual(["failed", "cancelled"]);
  });
});

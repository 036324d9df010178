import { describe, expect, it, vi } from "vitest";
import { MemoryStore, previewStore } from "./memory-repository";
import { ACTION_RECOVERED_ERROR, createRepository, emptyDocument, LISTING_RECOVERED_ERROR, type OrvaneRepository } from "./repository";
import { checkDocument } from "./records/document-check";
import type { DocumentStore } from "./document-store";
import { FakeStore } from "../../testing/fake-store";
import { action, attempt, job, liveRealm, observation, sampleRealm, snapshot } from "../../testing/ledger-fixtures";
import { reconciled, seededRepository } from "../../testing/seeded-repository";
import { typeChecked } from "../../testing/type-checked";
import type { LedgerDocument } from "./types";
import { realmKey } from "./types";

vi.mock("@/host/host", () => ({ isInsideHost: vi.fn(() => false), invoke: vi.fn() }));
vi.mock("@/lib/orvane-profile", () => ({ isOrvaneProfile: vi.fn(() => false) }));
const host = await import("@/host/host");
const profile = await import("@/lib/orvane-profile");
const { NativeStore, openOrvaneRepository } = await import("./native-repository");

const realm = sampleRealm();
const key = realmKey(realm);

describe("MemoryStore", () => {
  it("hands out copies and refuses a stale revision", async () => {
    const store = new MemoryStore();
    const document = { a: [1] };
    expect(await store.save("k", 0, document)).toBe(1);
    document.a.push(2);
    const loaded = await store.load("k");
    expect(loaded).toEqual({ revision: 1, document: { a: [1] } });
    (loaded!.document as { a: number[] }).a.push(3);
    expect((await store.load("k"))?.document).toEqual({ a: [1] });
    await expect(store.save("k", 0, {})).rejects.toThrow("Storage conflict: refresh and retry");
    await expect(store.save("other", 1, {})).rejects.toThrow("Storage conflict: refresh and retry");
    expect(await store.load("none")).toBeUndefined();
  });
});

describe("the repository's frame", () => {
  it("reads an unstored realm as the empty document and stores it with its first change, not with a no-op", async () => {
    const store = new MemoryStore();
    const repository = createRepository(store, realm);
    expect(await repository.readDocument()).toEqual(emptyDocument(realm));
    expect(await store.load(key)).toBeUndefined();
    const save = vi.spyOn(store, "save");
    await repository.recover();
    await repository.cancel([]);
    expect(save).not.toHaveBeenCalled();
    expect(await store.load(key)).toBeUndefined();
    await repository.setThreshold({ value: 0.2, currency: "HR" });
    expect(save).toHaveBeenCalledWith(key, 0, expect.objectContaining({ realmKey: key, threshold: { value: 0.2, currency: "HR", version: 2 } }));
    expect((await store.load(key))?.revision).toBe(1);
  });

  it("lets a no-op on a new realm leave the first save to another repository of the realm", async () => {
    const store = new MemoryStore();
    const workspace = createRepository(store, realm);
    const stashRead = createRepository(store, realm);
    const outcomes = await Promise.allSettled([workspace.recover(), stashRead.setThreshold({ value: 0.3, currency: "WSS" })]);
    expect(outcomes.map((o) => o.status)).toEqual(["fulfilled", "fulfilled"]);
    expect((await workspace.readDocument()).threshold).toEqual({ value: 0.3, currency: "WSS", version: 2 });
  });

  it("refuses the first transaction of a realm whose record fails the document's check, as the full check does", async () => {
    const bad = { ...realm, ownerId: "" };
    const store = new MemoryStore();
    const save = vi.spyOn(store, "save");
    const expected = (() => {
      try {
        checkDocument(emptyDocument(bad));
      } catch (error) {
        return (error as Error).message;
      }
    })();
    expect(expected).toContain("ownerId");
    await expect(createRepository(store, bad).cancel([])).rejects.toThrow(expected);
    expect(save).not.toHaveBeenCalled();
  });

  it("serializes concurrent transactions without losing one, and a failure blocks none behind it", async () => {
    const { repository, revision } = await seededRepository();
    const calls = Array.from({ length: 20 }, (_, i) =>
      i === 7 ? repository.setThreshold({ value: -1, currency: "HR" }) : repository.setThreshold({ value: i, currency: "HR" }),
    );
    const outcomes = await Promise.allSettled(calls);
    expect(outcomes.filter((o) => o.status === "rejected")).toHaveLength(1);
    const ledger = await repository.readDocument();
    expect(ledger.threshold).toEqual({ value: 19, currency: "HR", version: 20 });
    expect(await revision()).toBe(20);
  });

  it("lets a read wait for the transactions asked before it only", async () => {
    const { repository } = await seededRepository();
    const change = repository.setThreshold({ value: 5, currency: "WSS" });
    const read = repository.readDocument();
    expect((await read).threshold.value).toBe(5);
    await change;
  });

  it("surfaces another writer's save as a conflict and applies nothing of the loser", async () => {
    const { store, revision } = await seededRepository();
    const first = createRepository(store, realm);
    const second = createRepository(store, realm);
    const outcomes = await Promise.allSettled([first.setThreshold({ value: 1, currency: "HR" }), second.setThreshold({ value: 2, currency: "WSS" })]);
    expect(outcomes.map((o) => o.status)).toEqual(["fulfilled", "rejected"]);
    expect((outcomes[1] as PromiseRejectedResult).reason.message).toBe("Storage conflict: refresh and retry");
    expect((await first.readDocument()).threshold).toEqual({ value: 1, currency: "HR", version: 2 });
    expect(await revision()).toBe(2);
  });

  it("leaves the stored document as it was when a change fails validation, and saves nothing on a no-op", async () => {
    const { store, repository, revision } = await seededRepository();
    const before = await store.load(key);
    await expect(repository.setThreshold({ value: Number.NaN, currency: "HR" })).rejects.toThrow(/value/);
    await expect(repository.setThreshold({ value: 1, currency: "EUR" as "HR" })).rejects.toThrow(/currency/);
    expect(await store.load(key)).toEqual(before);
    await repository.cancel(["no-such-job"]);
    expect(await revision()).toBe(before!.revision);
  });

  it("refuses the save of a changed document holding a credential key", async () => {
    const { store, repository, ledger } = await seededRepository();
    const before = await store.load(key);
    const next = reconciled(ledger, snapshot({ id: "snap-2", observedAt: 2000, items: [observation({ raw: { apiKey: "x" } })] }));
    await expect(repository.commitSnapshot(...next)).rejects.toThrow("Snapshot contains credential fields");
    expect(await store.load(key)).toEqual(before);
  });

  it.each([
    ["after the load", [false]],
    ["before the save", [true, false]],
  ])("fails with Operation cancelled when the caller is overtaken %s", async (_when, answers) => {
    const { store, repository, revision } = await seededRepository();
    const before = await revision();
    const isCurrent = vi.fn(() => answers.shift() ?? false);
    const load = vi.spyOn(store, "load");
    await expect(repository.settle("job", { state: "failed" }, isCurrent)).rejects.toThrow("Operation cancelled");
    expect(load).toHaveBeenCalled();
    expect(await revision()).toBe(before);
  });

  it.each<[string, (ledger: Record<string, unknown>) => void, string | RegExp]>([
    ["a credential key over an invalid field", (d) => Object.assign(d, { version: 2, extra: { cookieJar: 1 } }), "Snapshot contains credential fields"],
    ["an invalid document", (d) => Object.assign(d, { version: 2 }), /version/],
    ["another realm", (d) => Object.assign(d, { realm: { ...realm, account: "x" } }), "Wrong realm"],
    ["an inventory of another realm", (d) => Object.assign(d.inventory as object, { realm: liveRealm() }), "Wrong realm"],
    ["a listing action of another realm", (d) => Object.assign(d, { listingActions: [action({ realm: liveRealm() })] }), "Wrong realm"],
    ["another key text", (d) => Object.assign(d, { realmKey: "other" }), "Wrong realm key"],
  ])("refuses to read or change a stored document with %s", async (_name, spoil, message) => {
    const store = new MemoryStore();
    const ledger = emptyDocument(realm) as unknown as Record<string, unknown>;
    spoil(ledger);
    await store.save(key, 0, ledger);
    const repository = createRepository(store, realm);
    await expect(repository.readDocument()).rejects.toThrow(message);
    await expect(repository.recover()).rejects.toThrow(message);
    expect((await store.load(key))?.revision).toBe(1);
  });

  it("checks the owner of a read before loading", async () => {
    const { store, repository } = await seededRepository();
    const load = vi.spyOn(store, "load");
    for (const read of [repository.readJobs, repository.readInventory, repository.readAlerts]) {
      await expect(read(liveRealm())).rejects.toThrow("Wrong realm");
    }
    await expect(repository.claimBatch(liveRealm())).rejects.toThrow("Wrong realm");
    expect(load).not.toHaveBeenCalled();
    expect((await repository.readInventory(realm)).items).toHaveLength(1);
  });

  it("hands out read-only values: the compiler refuses every change, a list's included, and each record refuses one at run time", async () => {
    const { repository, items } = await seededRepository();
    const [queued] = await repository.enqueue([{ ...job().request, itemId: items[0]!.id }]);
    const ledger = await repository.readDocument();
    const [read] = await repository.readJobs(realm);
    const before = JSON.stringify(ledger);
    typeChecked(async () => {
      // @ts-expect-error a transaction's result
      queued!.state = "succeeded";
      // @ts-expect-error a record read
      read!.state = "failed";
      // @ts-expect-error a list of the document
      ledger.jobs.length = 0;
      // @ts-expect-error a list of the inventory
      (await repository.readInventory(realm)).items.push(items[0]!);
      // @ts-expect-error a list of a record
      ledger.inventory.items[0]!.aliases.push("old-hash");
      // @ts-expect-error a list below a record
      ledger.inventory.items[0]!.attributes.modifiers.push({ name: "m", values: [] });
      // @ts-expect-error a list's element
      ledger.valuations[0] = ledger.valuations[1]!;
    });
    const item = ledger.inventory.items[0]!;
    for (const record of [queued!, read!, ledger, ledger.inventory, item, item.attributes, item.attributes.modifiers[0]!]) {
      expect(() => Object.assign(record, { state: "failed" })).toThrow(TypeError);
    }
    expect(JSON.stringify(await repository.readDocument())).toBe(before);
  });

  it("recovers running jobs and submitting listing records", async () => {
    const store = new MemoryStore();
    const live = liveRealm();
    const ledger = emptyDocument(live);
    ledger.jobs = [job({ state: "running", request: { ...job().request, realm: live } }), job({ id: "j2", state: "succeeded" })];
    ledger.attempts = [attempt(), attempt({ id: "a2", state: "confirmed", listingId: "l" })];
    ledger.listingActions = [action({ state: "submitting" }), action({ id: "b2", state: "failed" })];
    await store.save(realmKey(live), 0, ledger);
    const repository = createRepository(store, live);
    await repository.recover();
    const after = await repository.readDocument();
    expect(after.jobs.map((j) => j.state)).toEqual(["queued", "succeeded"]);
    expect(after.jobs[0]).toEqual({ ...ledger.jobs[0], state: "queued" });
    expect(after.attempts.map((a) => [a.state, a.error])).toEqual([
      ["uncertain", LISTING_RECOVERED_ERROR],
      ["confirmed", undefined],
    ]);
    expect(after.listingActions?.map((a) => [a.state, a.error])).toEqual([
      ["uncertain", ACTION_RECOVERED_ERROR],
      ["failed", undefined],
    ]);
  });

  it("recovers the running jobs it is given alone, with nothing else of the ledger", async () => {
    const store = new MemoryStore();
    const ledger = emptyDocument(realm);
    ledger.jobs = [job({ state: "running" }), job({ id: "j2", state: "running" }), job({ id: "j3", state: "succeeded" })];
    ledger.attempts = [attempt({ realm })];
    await store.save(key, 0, ledger);
    const repository = createRepository(store, realm);
    await repository.recoverJobs(["job-1", "j3"]);
    const after = await repository.readDocument();
    expect(after.jobs.map((j) => j.state)).toEqual(["queued", "running", "succeeded"]);
    expect(after.attempts.map((a) => a.state)).toEqual(["submitting"]);
  });

  it("raises the threshold version at every change", async () => {
    const { repository } = await seededRepository();
    await repository.setThreshold({ value: 0.2, currency: "WSS" });
    await repository.setThreshold({ value: 0.2, currency: "WSS" });
    expect((await repository.readDocument()).threshold).toEqual({ value: 0.2, currency: "WSS", version: 3 });
  });
});

/** A store that only the page's repositories are meant to write, which a test can also write behind their back; its calls spied on. */
function soleWriterStore() {
  const store = new FakeStore({ soleWriter: true });
  return { store, load: vi.spyOn(store, "load"), save: vi.spyOn(store, "save") };
}

describe("the documents of a store only this page writes", () => {
  it("shares what one repository saved with the others over the store, loading the document once", async () => {
    const { store, load } = soleWriterStore();
    const first = createRepository(store, realm);
    const second = createRepository(store, realm);
    await first.setThreshold({ value: 1, currency: "HR" });
    await second.setThreshold({ value: 2, currency: "WSS" });
    expect(await first.readDocument()).toBe(await second.readDocument());
    expect((await first.readDocument()).threshold).toEqual({ value: 2, currency: "WSS", version: 3 });
    await first.setThreshold({ value: 3, currency: "HR" });
    expect((await second.readDocument()).threshold).toEqual({ value: 3, currency: "HR", version: 4 });
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("asks once for a realm with nothing stored, and stores its first change as before", async () => {
    const { store, load, save } = soleWriterStore();
    const repository = createRepository(store, realm);
    await repository.recover();
    expect((await repository.readDocument()).jobs).toEqual([]);
    await createRepository(store, realm).readInventory(realm);
    expect(load).toHaveBeenCalledTimes(1);
    expect(save).not.toHaveBeenCalled();
    await repository.setThreshold({ value: 1, currency: "HR" });
    expect(save).toHaveBeenCalledWith(key, 0, expect.anything());
    expect(store.revision(key)).toBe(1);
  });

  it("shares one frozen document with its readers until a change saves, after the changes asked before", async () => {
    const { store, load } = soleWriterStore();
    const repository = createRepository(store, realm);
    await repository.setThreshold({ value: 1, currency: "HR" });
    const shared = await repository.readDocument();
    expect(await repository.readDocument()).toBe(shared);
    expect(await repository.readInventory(realm)).toBe(shared.inventory);
    expect(Object.isFrozen(shared) && Object.isFrozen(shared.threshold)).toBe(true);
    expect(() => Object.assign(shared.threshold, { value: 9 })).toThrow(TypeError);
    const change = repository.setThreshold({ value: 2, currency: "WSS" });
    const next = await repository.readDocument();
    await change;
    expect(next).not.toBe(shared);
    expect(next.threshold).toEqual({ value: 2, currency: "WSS", version: 3 });
    expect(shared.threshold).toEqual({ value: 1, currency: "HR", version: 2 });
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("sees a realm first stored behind the page's back after the conflict it ends in", async () => {
    const { store } = soleWriterStore();
    const repository = createRepository(store, realm);
    await repository.readDocument();
    store.writeOutside(key, () => ({ ...emptyDocument(realm), threshold: { value: 7, currency: "WSS", version: 5 } }));
    await expect(repository.setThreshold({ value: 2, currency: "HR" })).rejects.toThrow("Storage conflict: refresh and retry");
    expect((await repository.readDocument()).threshold).toEqual({ value: 7, currency: "WSS", version: 5 });
  });

  it("ends the next transaction after a write behind the page's back with the conflict, and the operation after it sees that write", async () => {
    const { store } = soleWriterStore();
    const repository = createRepository(store, realm);
    await repository.setThreshold({ value: 1, currency: "HR" });
    store.writeOutside(key, (stored) => ({ ...(stored as object), threshold: { value: 7, currency: "WSS", version: 5 } }));
    await expect(repository.setThreshold({ value: 2, currency: "HR" })).rejects.toThrow("Storage conflict: refresh and retry");
    expect((await repository.readDocument()).threshold).toEqual({ value: 7, currency: "WSS", version: 5 });
    await repository.setThreshold({ value: 2, currency: "HR" });
    expect(store.revision(key)).toBe(3);
  });

  it("loads again after the store failed", async () => {
    const { store, load } = soleWriterStore();
    const repository = createRepository(store, realm);
    await repository.setThreshold({ value: 1, currency: "HR" });
    store.failSaves(1, { text: "Orvane ledger exceeds 64 MB; export history before continuing" });
    await expect(repository.setThreshold({ value: 2, currency: "HR" })).rejects.toThrow("Orvane ledger exceeds 64 MB");
    load.mockClear();
    expect((await repository.readDocument()).threshold.value).toBe(1);
    expect(load).toHaveBeenCalledTimes(1);
  });

  it.each<[string, (repository: OrvaneRepository, ledger: LedgerDocument) => Promise<unknown>]>([
    ["a recovery with nothing to recover", (repository) => repository.recover()],
    ["a claim with nothing queued", (repository) => repository.claimBatch(realm)],
    ["a cancellation of unknown jobs", (repository) => repository.cancel(["none"])],
    ["a settlement of an unknown job", (repository) => repository.settle("none", { state: "failed" })],
    ["a commit of a stored snapshot", (repository, ledger) => repository.commitSnapshot(...reconciled(ledger, snapshot({ id: "snap-1" })))],
  ])("leaves the stored revision as it is after %s", async (_name, noOp) => {
    const { store, repository, ledger, revision } = await seededRepository();
    const before = await revision();
    const save = vi.spyOn(store, "save");
    await noOp(repository, ledger);
    expect(save).not.toHaveBeenCalled();
    expect(await revision()).toBe(before);
  });
});

describe("NativeStore and openOrvaneRepository", () => {
  it("calls the host commands and passes the host's refusal on as an Error with its text", async () => {
    const invoke = vi.mocked(host.invoke);
    const store: DocumentStore = new NativeStore();
    invoke.mockResolvedValueOnce(null);
    expect(await store.load(key)).toBeUndefined();
    expect(invoke).toHaveBeenLastCalledWith("orvane_load", { key });
    invoke.mockResolvedValueOnce({ revision: 3, document: { a: 1 } });
    expect(await store.load(key)).toEqual({ revision: 3, document: { a: 1 } });
    invoke.mockResolvedValueOnce(4);
    expect(await store.save(key, 3, { a: 2 })).toBe(4);
    expect(invoke).toHaveBeenLastCalledWith("orvane_save", { key, expected: 3 }, { document: [JSON.stringify({ a: 2 })] });
    invoke.mockRejectedValueOnce("Orvane ledger exceeds 64 MB; export history before continuing");
    await expect(store.save(key, 4, {})).rejects.toThrow(new Error("Orvane ledger exceeds 64 MB; export history before continuing"));
    invoke.mockRejectedValueOnce("Storage conflict: refresh and retry");
    await expect(store.load(key)).rejects.toThrow(new Error("Storage conflict: refresh and retry"));
  });

  it("uses the page's memory store outside the program's own build inside the host", async () => {
    vi.mocked(host.invoke).mockClear();
    vi.mocked(host.isInsideHost).mockReturnValue(true);
    const repository = openOrvaneRepository(realm);
    await repository.setThreshold({ value: 3, currency: "HR" });
    expect(host.invoke).not.toHaveBeenCalledWith("orvane_load", expect.anything());
    expect(((await previewStore.load(key))?.document as { threshold: unknown }).threshold).toEqual({ value: 3, currency: "HR", version: 2 });
  });

  it("uses the host store in the program's own build inside the host", async () => {
    vi.mocked(profile.isOrvaneProfile).mockReturnValue(true);
    vi.mocked(host.isInsideHost).mockReturnValue(true);
    vi.mocked(host.invoke).mockResolvedValueOnce(null);
    expect(await openOrvaneRepository(realm).readDocument()).toEqual(emptyDocument(realm));
    expect(host.invoke).toHaveBeenLastCalledWith("orvane_load", { key });
  });
});

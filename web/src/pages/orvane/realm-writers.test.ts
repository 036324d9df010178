// Every writer of a realm's ledger in the program, through the repository the page opens over the
// host's store: their transactions queue, so none of them loses the store's compare-and-swap.
import { describe, expect, it, vi } from "vitest";
import { createManualCore, HOUR_MS } from "./lib/connection/manual-core";
import { manualResponse } from "./lib/connection/manual-response";
import { createManualRefresh } from "./lib/connection/manual-refresh";
import { importSnapshotFile } from "./lib/inventory/snapshot-file";
import { reconcileSnapshot } from "./lib/inventory/reconcile";
import { normalizeSharedStash } from "./lib/inventory/snapshot-import";
import { MemoryStore } from "./lib/ledger/memory-repository";
import { openOrvaneRepository } from "./lib/ledger/native-repository";
import { createRepository, emptyInventory } from "./lib/ledger/repository";
import type { InventorySnapshot, LedgerDocument, RealmKey } from "./lib/ledger/types";
import { realmKey } from "./lib/ledger/types";
import { createValuationWorker } from "./lib/valuation/job-runner";
import { createOrvaneController } from "./lib/workspace/orvane-controller";
import { answerHostCommands, FakeStore } from "./testing/fake-store";
import { demoEstimate, job, liveRealm, observation, sampleRealm, snapshot } from "./testing/ledger-fixtures";

vi.mock("@/lib/orvane-profile", () => ({ isOrvaneProfile: () => true, ORVANE_STORAGE_NAMESPACE: "test" }));

const ITEMS = 3;
const items = () => Array.from({ length: ITEMS }, (_, i) => observation({ hash: `h${i}`, name: `Item ${i}` }));

/** A realm's ledger as a run of the program left it: its items, and a check of all of them claimed and not settled. */
async function interruptedCheck(realm: RealmKey, first: InventorySnapshot = snapshot({ id: "snap-1", realm, items: items() })): Promise<LedgerDocument> {
  const store = new MemoryStore();
  const repository = createRepository(store, realm);
  await repository.commitSnapshot(first, reconcileSnapshot(emptyInventory(realm), first));
  const { inventory } = await repository.readDocument();
  await repository.enqueue(inventory.items.map((item, i) => ({ ...job().request, jobId: `j${i}`, realm, itemId: item.id, revision: item.revision })));
  await repository.claimBatch(realm);
  return (await store.load(realmKey(realm)))!.document as LedgerDocument;
}

const stashRow = { base_code: "uap", quality: { name: "Unique" }, modifiers: [], location: { storage: "Shared Stash", stash_page: 1 } };

const settledSave = (document: unknown) => (document as LedgerDocument).jobs.some((j) => j.state === "succeeded");
const settledOnce = (ledger: LedgerDocument) => ledger.jobs.map((j) => [j.state, ledger.valuations.filter((v) => v.jobId === j.id).length]);
const briefly = () => new Promise((resolve) => setTimeout(resolve, 50));

/** The host's store behind the bridge, whose saves take a few milliseconds as the host's write to disk does. */
function hostStore(): FakeStore {
  const store = new FakeStore({ saveMs: 2 });
  answerHostCommands(store);
  return store;
}

describe("the writers of one realm's ledger", () => {
  it("queue an import of the realm's file behind the settlement of the check resumed at the start", async () => {
    const host = hostStore();
    const realm: RealmKey = { ...sampleRealm(), account: "exported", origin: "import" };
    const interrupted = await interruptedCheck(realm);
    host.writeOutside(realmKey(realm), () => interrupted);
    const held = host.holdSave(settledSave);
    const resumed = createOrvaneController(openOrvaneRepository(realm), realm).initialize();
    await held.reached;
    const text = JSON.stringify(snapshot({ id: "snap-2", realm: { ...realm, origin: undefined }, observedAt: 2000, items: items() }));
    const imported = importSnapshotFile({ size: text.length, text: async () => text }, openOrvaneRepository);
    await Promise.race([imported, briefly()]);
    held.release();
    await Promise.all([resumed, imported]);
    const ledger = host.stored(realmKey(realm)) as LedgerDocument;
    expect(settledOnce(ledger)).toEqual(Array(ITEMS).fill(["succeeded", 1]));
    expect(ledger.snapshots.map((s) => s.id)).toEqual(["snap-1", "snap-2"]);
    expect(host.conflicts()).toBe(0);
  });

  it("queue a stash read behind a settlement of the realm's check", async () => {
    const host = hostStore();
    const realm = liveRealm();
    const rows = items().map((o, i) => ({ ...stashRow, hash: o.hash, name: o.name, position: { column: i, row: 0 } }));
    const stash = { items: rows };
    const interrupted = await interruptedCheck(realm, normalizeSharedStash(stash, realm, 1000));
    host.writeOutside(realmKey(realm), () => interrupted);
    const repository = openOrvaneRepository(realm);
    await repository.recover();
    const held = host.holdSave(settledSave);
    const provider = {
      price: async (requests: readonly { jobId: string }[]) => new Map(requests.map((r) => [r.jobId, demoEstimate({ fetchedAt: Date.now() })])),
    };
    const check = createValuationWorker({ repository, provider }).wake(realm);
    await held.reached;

    const core = createManualCore({
      fetch: async () => manualResponse(200, [], JSON.stringify(stash)),
      open: async () => undefined,
      repository: openOrvaneRepository,
      clock: () => Date.now(),
    });
    core.state.token = "token";
    core.state.expiresAt = Date.now() + HOUR_MS;
    core.update({ phase: "connected", realm, accounts: [realm.account] });
    const refresh = createManualRefresh(core).refresh();
    await Promise.race([refresh, briefly()]);
    held.release();
    await Promise.all([check, refresh]);
    expect(core.view().error).toBeNull();
    const ledger = host.stored(realmKey(realm)) as LedgerDocument;
    expect(settledOnce(ledger)).toEqual(Array(ITEMS).fill(["succeeded", 1]));
    expect(ledger.inventory.observedAt).toBeGreaterThan(1000);
    expect(host.conflicts()).toBe(0);
  });
});

import { describe, expect, it } from "vitest";
import { SNAPSHOT_RETENTION_MS } from "./snapshot-commit";
import { attempt, editableCopy, job, liveRealm, observation, sampleRealm, snapshot } from "../../testing/ledger-fixtures";
import { reconciled, seededRepository } from "../../testing/seeded-repository";
import type { InventorySnapshot, LedgerDocument, ReconcileResult } from "./types";

const realm = sampleRealm();
const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

function next(ledger: LedgerDocument, overrides: Partial<InventorySnapshot>): [InventorySnapshot, ReconcileResult] {
  return reconciled(ledger, snapshot({ id: "snap-2", observedAt: 2000, ...overrides }));
}

describe("commitSnapshot", () => {
  it("commits the first snapshot with fresh ids in the inventory and the history", async () => {
    const { ledger } = await seededRepository([observation(), observation({ hash: "hash-2", name: "Ring" })]);
    const ids = ledger.inventory.items.map((item) => item.id);
    expect(ids.every((id) => uuid.test(id))).toBe(true);
    expect(new Set(ids).size).toBe(2);
    expect(ledger.history.map((event) => event.itemId)).toEqual(ids);
    expect(ledger.snapshots.map((s) => s.id)).toEqual(["snap-1"]);
  });

  it("keeps a currency event's empty item id and ignores a snapshot it already holds", async () => {
    const { repository, ledger, revision } = await seededRepository();
    const [taken, result] = next(ledger, { currency: [{ sourceId: "shared:1", code: "wss", quantity: 4 }] });
    await repository.commitSnapshot(taken, result);
    const after = await repository.readDocument();
    expect(after.history.at(-1)).toEqual({ type: "quantity", itemId: "", at: 2000, detail: "wss: 4" });
    const before = await revision();
    await repository.commitSnapshot(taken, result);
    expect(await repository.readDocument()).toEqual(after);
    expect(await revision()).toBe(before);
  });

  it.each<[string, (ledger: LedgerDocument) => [InventorySnapshot, ReconcileResult], string | RegExp]>([
    [
      "a result of an overtaken inventory",
      (d) => {
        const [s, r] = next(d, {});
        return [s, { ...r, basedOnSnapshotId: "" }];
      },
      "Inventory changed: reconcile again",
    ],
    [
      "a snapshot observed earlier",
      (d) => {
        const [s, r] = next(d, {});
        return [{ ...s, observedAt: 999 }, r];
      },
      "Snapshot is older than current inventory",
    ],
    [
      "a result of another snapshot",
      (d) => {
        const [s, r] = next(d, {});
        return [{ ...s, id: "snap-3" }, r];
      },
      "Snapshot result mismatch",
    ],
    [
      "a snapshot of another realm",
      (d) => {
        const [s, r] = next(d, {});
        return [{ ...s, realm: liveRealm() }, r];
      },
      "Wrong realm",
    ],
    [
      "a proposed state of another realm",
      (d) => {
        const [s, r] = next(d, {});
        return [s, { ...r, state: { ...r.state, realm: liveRealm() } }];
      },
      "Wrong realm",
    ],
    [
      "an invalid snapshot",
      (d) => {
        const [s, r] = next(d, {});
        return [{ ...s, version: 2 } as unknown as InventorySnapshot, r];
      },
      /version/,
    ],
  ])("refuses %s and changes nothing", async (_name, build, message) => {
    const { store, repository, ledger } = await seededRepository();
    const before = await store.load(ledger.realmKey);
    const [taken, result] = build(ledger);
    await expect(repository.commitSnapshot(taken, result)).rejects.toThrow(message);
    expect(await store.load(ledger.realmKey)).toEqual(before);
  });

  it("commits a snapshot observed at the inventory's own time", async () => {
    const { repository, ledger } = await seededRepository();
    await repository.commitSnapshot(...next(ledger, { observedAt: 1000 }));
    expect((await repository.readDocument()).inventory.snapshotId).toBe("snap-2");
  });

  it("makes jobs stale whose item revision is no longer present", async () => {
    const items = ["absent", "ambiguous", "revised", "kept"].map((hash) => observation({ hash, name: hash }));
    const { repository, ledger } = await seededRepository(items);
    const byHash = Object.fromEntries(ledger.inventory.items.map((item) => [item.hash, item]));
    await repository.enqueue(
      items.map(({ hash }, i) => ({ ...job().request, jobId: `j-${hash}`, itemId: byHash[hash]!.id, revision: 1, config: { source: "s", window: `w${i}` } })),
    );
    await repository.claimBatch(realm, 100, ["j-kept"]);
    const [taken, result] = next(ledger, {
      items: [
        observation({ hash: "ambiguous-2", name: "ambiguous", location: "b" }),
        observation({ hash: "ambiguous-3", name: "ambiguous", location: "c" }),
        observation({ hash: "revised", name: "revised", attributes: { quality: "unique", modifiers: [] } }),
        observation({ hash: "kept", name: "kept" }),
      ],
    });
    await repository.commitSnapshot(taken, result);
    const states = Object.fromEntries((await repository.readJobs(realm)).map((j) => [j.id, j.state]));
    expect(states).toEqual({ "j-absent": "stale", "j-ambiguous": "stale", "j-revised": "stale", "j-kept": "running" });
  });

  it("keeps snapshots of the last 30 days, inclusive, and older ones that unresolved work cites", async () => {
    const T = 100 * 86_400_000;
    const cutoff = T - SNAPSHOT_RETENTION_MS;
    const { repository, store, ledger } = await seededRepository([observation()]);
    const stored = editableCopy(ledger);
    const old = (id: string, observedAt: number) => snapshot({ id, observedAt });
    stored.snapshots = [
      old("edge", cutoff),
      old("dropped", cutoff - 1),
      old("job-pin", 1),
      old("stale-job", 1),
      old("attempt-pin", 1),
      old("draft", 1),
      old("ambiguous-pin", 1),
    ];
    stored.jobs = [
      job({ id: "a", snapshotId: "job-pin", request: { ...job().request, jobId: "a", itemId: stored.inventory.items[0]!.id } }),
      job({ id: "b", snapshotId: "stale-job", request: { ...job().request, jobId: "b", itemId: "gone" } }),
    ];
    stored.attempts = [
      attempt({ realm, submission: { ...attempt().submission!, snapshotId: "attempt-pin" } }),
      attempt({ id: "a2", realm, state: "failed", submission: { ...attempt().submission!, snapshotId: "draft" } }),
    ];
    stored.inventory.items.push({
      ...stored.inventory.items[0]!,
      id: "amb",
      hash: "amb",
      status: "ambiguous",
      lastSnapshotId: "snap-1",
      identityEvidenceIds: ["ambiguous-pin"],
    });
    await store.save(ledger.realmKey, (await store.load(ledger.realmKey))!.revision, stored);
    const [taken, result] = next(await repository.readDocument(), { observedAt: T, items: [observation(), observation({ hash: "amb", location: "z" })] });
    await repository.commitSnapshot(taken, result);
    expect((await repository.readDocument()).snapshots.map((s) => s.id)).toEqual(["edge", "job-pin", "attempt-pin", "ambiguous-pin", "snap-2"]);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { utf8Length } from "@/lib/utf8-length";
import { keepEvidenceOnce, retainSnapshots, SNAPSHOT_BUDGET_BYTES, snapshotPins } from "./ledger-compaction";
import { fingerprint } from "./item-identity";
import { emptyDocument } from "./repository";
import { latestEstimate } from "./saved-estimates";
import { attempt, editableCopy, item as inventoryItem, job, marketEstimate, observation, sampleRealm, snapshot } from "../../testing/ledger-fixtures";
import { reconciled, seededRepository } from "../../testing/seeded-repository";
import type { WorkingLedger } from "./records/document-check";
import type { Draft, InventoryItem, InventorySnapshot, LedgerDocument, PriceEstimate } from "./types";
import { realmKey } from "./types";
import { claimBatch, enqueueJobs, settleJob } from "./valuation-jobs";

const realm = sampleRealm();
const NOW = 50 * 86_400_000;

/** A snapshot whose serialized form takes a little over the given share of the snapshot budget. */
function heavy(id: string, observedAt: number, share: number): Draft<InventorySnapshot> {
  return snapshot({ id, observedAt, items: [observation({ raw: { notes: "x".repeat(Math.round(share * SNAPSHOT_BUDGET_BYTES)) } })] });
}

const gone = inventoryItem({ status: "absent", hash: "gone", raw: { is_identified: true, base: { id: "uap", name: "Shako" }, durability: 20 } });
const figures = ({ market: _evidence, ...rest }: PriceEstimate) => rest;

/** Replaces the stored document, as a ledger written by an earlier version of the program would be. */
async function storeDocument(seeded: Awaited<ReturnType<typeof seededRepository>>, change: (ledger: Draft<LedgerDocument>) => void) {
  const stored = editableCopy(seeded.ledger);
  change(stored);
  await seeded.store.save(stored.realmKey, await seeded.revision(), stored);
  return stored;
}

async function commitNext(seeded: Awaited<ReturnType<typeof seededRepository>>, id: string, observedAt: number) {
  await seeded.repository.commitSnapshot(...reconciled(await seeded.repository.readDocument(), snapshot({ id, observedAt })));
  return seeded.repository.readDocument();
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
});
afterEach(() => vi.useRealTimers());

describe("snapshot retention by size", () => {
  const sized = (id: string, bytes: number) => snapshot({ id, items: [observation({ raw: { notes: "x".repeat(bytes) } })] });
  const size = (s: InventorySnapshot) => utf8Length(JSON.stringify(s));

  it("drops the oldest unpinned snapshots once the next no longer fits, and keeps pinned ones and the newest", () => {
    const ledger = emptyDocument(realm);
    ledger.snapshots = [sized("pinned", 5000), sized("oldest", 1000), sized("older", 1000), sized("recent", 1000), sized("newest", 9000)];
    ledger.jobs = [job({ id: "j", snapshotId: "pinned" })];
    const [, oldest, older, recent] = ledger.snapshots;
    // Newest first, recent and older fit; oldest would pass the budget by one byte.
    retainSnapshots(ledger, snapshotPins(ledger), -Infinity, size(recent!) + size(older!) + size(oldest!) - 1);
    expect(ledger.snapshots.map((s) => s.id)).toEqual(["pinned", "older", "recent", "newest"]);
  });

  it("keeps every snapshot while their total stays within the budget, and a lone newest one", () => {
    const ledger = emptyDocument(realm);
    ledger.snapshots = [sized("a", 10), sized("b", 10), sized("c", 10)];
    const [a, b] = ledger.snapshots;
    retainSnapshots(ledger, snapshotPins(ledger), -Infinity, size(a!) + size(b!));
    expect(ledger.snapshots.map((s) => s.id)).toEqual(["a", "b", "c"]);
    ledger.snapshots = [sized("lone", 10)];
    retainSnapshots(ledger, snapshotPins(ledger), -Infinity, 0);
    expect(ledger.snapshots.map((s) => s.id)).toEqual(["lone"]);
  });

  const shako = observation({ hash: "shako" });
  const mesh = observation({ hash: "mesh", name: "Arachnid Mesh", baseCode: "ulc" });
  const taken = (id: string, observedAt: number) => snapshot({ id, observedAt, items: [shako, mesh] });

  it.each([
    ["past the budget", 0, -Infinity],
    ["past the age", SNAPSHOT_BUDGET_BYTES, 4000],
  ])("keeps of a snapshot %s that ambiguous items cite only their families, and one a listing reads whole", (_, budget, cutoff) => {
    const ledger = emptyDocument(realm);
    ledger.snapshots = [taken("cited", 1000), taken("listed", 2000), taken("old", 3000), taken("newest", 4000)];
    ledger.inventory.items = [inventoryItem({ id: "open", status: "ambiguous", lastSnapshotId: "cited", identityEvidenceIds: ["cited", "listed"] })];
    ledger.attempts = [
      attempt({ realm, itemId: "sold", state: "confirmed", listingId: "l-1", submission: { ...attempt().submission!, snapshotId: "listed" } }),
    ];
    retainSnapshots(ledger, snapshotPins(ledger), cutoff, budget);
    expect(ledger.snapshots.map((s) => [s.id, s.items.map((o) => o.hash)])).toEqual([
      ["cited", ["shako"]],
      ["listed", ["shako", "mesh"]],
      ["newest", ["shako", "mesh"]],
    ]);
  });

  it("counts UTF-8 bytes as the host store does", () => {
    expect(["a", "é", "\u00b7", "€", "😀", "\ud800"].map(utf8Length)).toEqual([1, 2, 2, 3, 4, 3]);
  });
});

describe("market evidence kept once", () => {
  it("loads a ledger written before compaction unchanged and compacts it on its next commit", async () => {
    const seeded = await seededRepository();
    const item = seeded.items[0]!;
    const old = marketEstimate();
    const newest = { ...marketEstimate(), fetchedAt: 3000 };
    const stored = await storeDocument(seeded, (ledger) => {
      ledger.jobs = ["a", "b", "c"].map((id) =>
        job({ id, state: "succeeded", estimate: id === "b" ? newest : old, request: { ...job().request, jobId: id, itemId: item.id } }),
      );
      ledger.valuations = [
        { jobId: "a", itemId: item.id, revision: 1, estimate: old },
        { jobId: "b", itemId: item.id, revision: 1, estimate: newest },
        { jobId: "c", itemId: item.id, revision: 2, estimate: old },
      ];
      ledger.snapshots = [heavy("a", 1, 0.6), heavy("b", 2, 0.6), ...ledger.snapshots];
      ledger.inventory.items.push(inventoryItem({ ...gone, id: "sold" }), inventoryItem({ ...gone, id: "listed" }));
      ledger.attempts = [attempt({ realm, itemId: "listed" })];
    });
    expect(await seeded.repository.readDocument()).toEqual(stored);

    const after = await commitNext(seeded, "snap-2", 2000);
    expect(after.jobs.map((j) => j.estimate)).toEqual([figures(old), figures(newest), figures(old)]);
    // Revision 2 is not in the inventory: nothing shows its evidence any more.
    expect(after.valuations.map((v) => v.estimate)).toEqual([figures(old), newest, figures(old)]);
    expect(after.snapshots.map((s) => s.id)).toEqual(["b", "snap-1", "snap-2"]);
    expect(latestEstimate(after, item)).toEqual(newest);
    // A sold item keeps what its identity reads; one that a listing names keeps its whole row.
    const [sold, listed] = ["sold", "listed"].map((id) => after.inventory.items.find((i) => i.id === id)!) as [InventoryItem, InventoryItem];
    expect(sold.raw).toEqual({ is_identified: true });
    expect(fingerprint(sold)).toBe(fingerprint(gone));
    expect(listed.raw).toEqual(gone.raw);
  }, 30_000);

  it("replaces the entries it strips, which a settlement froze as checked, across transactions over one working ledger", async () => {
    const seeded = await seededRepository();
    const ledger = editableCopy(seeded.ledger) as WorkingLedger;
    const item = seeded.items[0]!;
    const stale = { ...marketEstimate(), fetchedAt: 1000 };
    for (const jobId of ["first", "second"]) {
      const config = { source: "zarn-market-v1", window: "active-current-season" } as const;
      const [queued] = enqueueJobs(ledger, { realm, key: realmKey(realm) }, [{ jobId, realm, itemId: item.id, revision: item.revision, config }], NOW);
      claimBatch(ledger, 1, new Set([queued!.id]));
      settleJob(ledger, queued!.id, { state: "succeeded", estimate: stale });
      keepEvidenceOnce(ledger, NOW);
    }
    expect(ledger.valuations.map((entry) => [entry.jobId, entry.estimate.market !== undefined])).toEqual([
      ["first", false],
      ["second", true],
    ]);
  });
});

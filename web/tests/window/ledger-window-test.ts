// Runs the ledger's repository over the real host store inside the real window and reports the
// verdict through the window host's test_report command.
import { invoke, isInsideHost } from "../../src/host/host";
import { NativeStore } from "../../src/pages/orvane/lib/ledger/native-repository";
import { reconcileSnapshot } from "../../src/pages/orvane/lib/inventory/reconcile";
import { createRepository, emptyInventory } from "../../src/pages/orvane/lib/ledger/repository";
import type { InventorySnapshot, RealmKey } from "../../src/pages/orvane/lib/ledger/types";
import { realmKey } from "../../src/pages/orvane/lib/ledger/types";

const realm: RealmKey = { ownerId: "window-test", account: "ledger", seasonId: "14", ladder: true, hardcore: false };
const key = realmKey(realm);
const failures: string[] = [];

function expectEqual(name: string, actual: unknown, expected: unknown) {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    failures.push(`${name}: got ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
  }
}

/** The same value with every object's keys sorted: free records (an item's raw row) come back from the host sorted. */
function sortedKeys(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(sortedKeys);
  if (value === null || typeof value !== "object") return value;
  return Object.fromEntries(
    Object.keys(value)
      .sort()
      .map((name) => [name, sortedKeys((value as Record<string, unknown>)[name])]),
  );
}

const snapshot: InventorySnapshot = {
  version: 1,
  id: "window-snapshot",
  realm,
  observedAt: 1000,
  sources: [{ id: "zarn:shared", status: "fresh", observedAt: 1000 }],
  items: [
    {
      hash: "h1",
      name: "Shako",
      baseCode: "uap",
      sourceId: "zarn:shared",
      location: "Shared 1 \u00b7 1,1",
      quantity: 1,
      attributes: { quality: "unique", level: 85, modifiers: [{ name: "all_skills", values: [2, "x"] }] },
      raw: { zeta: { b: 1, a: [true, null] }, alpha: "é\u0001" },
    },
  ],
  currency: [],
};

async function run() {
  expectEqual("inside the host", isInsideHost(), true);
  const store = new NativeStore();
  const repository = createRepository(store, realm);

  expectEqual("nothing stored at first", await store.load(key), undefined);
  expectEqual("empty threshold", (await repository.readDocument()).threshold, { value: 0.1, currency: "HR", version: 1 });

  // Serialized transactions on one repository: none is lost.
  const changes = Array.from({ length: 10 }, (_, i) => repository.setThreshold({ value: i, currency: "HR" }));
  const outcomes = await Promise.allSettled(changes);
  expectEqual(
    "serialized transactions",
    outcomes.map((o) => o.status),
    Array(10).fill("fulfilled"),
  );
  expectEqual("threshold after ten changes", (await repository.readDocument()).threshold, { value: 9, currency: "HR", version: 11 });
  expectEqual("stored revision", (await store.load(key))?.revision, 10);

  // Another writer of the realm at the same time: the save the host takes second loses, whichever
  // it is (the host may take the two in either order), and the host's text arrives as an Error.
  const other = createRepository(store, realm);
  const thresholds = [
    { value: 1, currency: "WSS" },
    { value: 2, currency: "HR" },
  ] as const;
  const race = await Promise.allSettled([repository.setThreshold(thresholds[0]), other.setThreshold(thresholds[1])]);
  expectEqual("race outcome", race.map((o) => o.status).sort(), ["fulfilled", "rejected"]);
  const lost = race.find((o) => o.status === "rejected");
  const reason = lost?.status === "rejected" ? lost.reason : undefined;
  expectEqual("conflict text", reason instanceof Error ? reason.message : reason, "Storage conflict: refresh and retry");
  const winner = thresholds[race.findIndex((o) => o.status === "fulfilled")];
  expectEqual("winner kept", (await other.readDocument()).threshold, { ...winner, version: 12 });

  // A change that fails validation saves nothing.
  const before = await store.load(key);
  const refused = await repository.setThreshold({ value: -1, currency: "HR" }).then(
    () => "saved",
    (error: Error) => error.message,
  );
  expectEqual("validation refusal", refused.startsWith("value: "), true);
  expectEqual("document unchanged", await store.load(key), before);

  // A whole ledger survives the host's sorted keys and comes back in its own field order.
  await repository.commitSnapshot(snapshot, reconcileSnapshot(emptyInventory(realm), snapshot));
  const [job] = await repository.enqueue([
    {
      jobId: "window-job",
      realm,
      itemId: (await repository.readInventory(realm)).items[0]!.id,
      revision: 1,
      config: { source: "sample", window: "current-season", affixSearch: { version: 1, keys: ["b", "a"] } },
    },
  ]);
  const written = await repository.readDocument();
  const reread = await createRepository(new NativeStore(), realm).readDocument();
  expectEqual("round trip", sortedKeys(reread), sortedKeys(written));
  expectEqual("field order", Object.keys(reread), Object.keys(written));
  expectEqual("item field order", Object.keys(reread.inventory.items[0]!), Object.keys(written.inventory.items[0]!));
  expectEqual("sorted affix keys", job?.request.config.affixSearch?.keys, ["a", "b"]);
  expectEqual("raw kept whole", reread.snapshots[0]?.items[0]?.raw, { alpha: "é\u0001", zeta: { a: [true, null], b: 1 } });

  // A transaction that changes nothing saves nothing.
  const unchanged = (await store.load(key))?.revision;
  await repository.cancel(["no-such-job"]);
  expectEqual("no-op transaction", (await store.load(key))?.revision, unchanged);

  // A write behind the repository's back, by a store it does not share: its next transaction ends
  // with the conflict, and the one after it sees that write.
  const behind = new NativeStore();
  const current = (await behind.load(key))!;
  await behind.save(key, current.revision, { ...(current.document as object), threshold: { value: 5, currency: "HR", version: 40 } });
  const overtaken = await repository.setThreshold({ value: 6, currency: "HR" }).then(
    () => "saved",
    (error: Error) => error.message,
  );
  expectEqual("conflict after a write behind the back", overtaken, "Storage conflict: refresh and retry");
  expectEqual("that write seen next", (await repository.readDocument()).threshold, { value: 5, currency: "HR", version: 40 });
  await repository.setThreshold({ value: 6, currency: "HR" });
  expectEqual("saved after it", (await behind.load(key))?.revision, current.revision + 2);
}

run()
  .catch((error) => failures.push(`crashed: ${error instanceof Error ? error.message : String(error)}`))
  .finally(() => invoke("test_report", { failures, stored: null }));

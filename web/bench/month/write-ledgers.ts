/**
 * Writes the ledgers of the month benchmark, one JSON text per file, into the folder given as the
 * first argument: the three samples as the sample button commits them, the growth simulation's
 * day-30 and day-365 ledgers and one read of a 1,000-item stash, all of the demo realm, which a
 * first start opens. Each is validated as a load would validate it. Prints the realm key and sizes.
 */
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { SAMPLE_SNAPSHOTS } from "../../src/pages/orvane/fixtures/session";
import { reconcileSnapshot } from "../../src/pages/orvane/lib/inventory/reconcile";
import { demoRealm } from "../../src/pages/orvane/lib/inventory/local-realm";
import { parseSnapshot } from "../../src/pages/orvane/lib/inventory/snapshot-import";
import { MemoryStore } from "../../src/pages/orvane/lib/ledger/memory-repository";
import { createRepository } from "../../src/pages/orvane/lib/ledger/repository";
import { documentSchema, parseRecord } from "../../src/pages/orvane/lib/ledger/records/schema";
import { realmKey } from "../../src/pages/orvane/lib/ledger/types";
import { simulateLedger } from "../ledger-simulation";
import { stashItem, stashSnapshot } from "../stash-fixtures";

const FULL_STASH_ITEMS = 1_000;
const folder = process.argv[2];
if (folder === undefined) throw new Error("usage: write-ledgers <folder>");
mkdirSync(folder, { recursive: true });
const key = realmKey(demoRealm);

function write(name: string, ledger: unknown): void {
  const text = JSON.stringify(parseRecord(documentSchema, JSON.parse(JSON.stringify(ledger))));
  writeFileSync(join(folder!, `${name}.json`), text);
  console.log(`${name}: ${(Buffer.byteLength(text) / 1024 / 1024).toFixed(2)} MiB`);
}

const store = new MemoryStore();
const samples = createRepository(store, demoRealm);
for (const sample of SAMPLE_SNAPSHOTS) {
  const snapshot = parseSnapshot(JSON.stringify(sample));
  await samples.commitSnapshot(snapshot, reconcileSnapshot(await samples.readInventory(demoRealm), snapshot));
}
write("samples", (await store.load(key))!.document);

const stash = createRepository(new MemoryStore(), demoRealm);
const read = stashSnapshot(
  "full-stash",
  Date.now(),
  Array.from({ length: FULL_STASH_ITEMS }, (_, i) => stashItem(i)),
  demoRealm,
);
await stash.commitSnapshot(read, reconcileSnapshot(await stash.readInventory(demoRealm), read));
write("stash-1000", await stash.readDocument());

simulateLedger(
  365,
  (day, ledger) => {
    if (day === 30 || day === 365) write(`day-${day}`, ledger);
  },
  demoRealm,
);
writeFileSync(join(folder, "key.txt"), key);
console.log(`realm key: ${key}`);

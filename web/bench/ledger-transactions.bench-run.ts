import { it } from "vitest";
import { createDemonstrationPriceProvider } from "../src/pages/orvane/lib/valuation/demo-provider";
import { createValuationWorker } from "../src/pages/orvane/lib/valuation/job-runner";
import { MemoryStore } from "../src/pages/orvane/lib/ledger/memory-repository";
import { createRepository } from "../src/pages/orvane/lib/ledger/repository";
import { realmKey } from "../src/pages/orvane/lib/ledger/types";
import { simulateLedger } from "./ledger-simulation";
import { benchRealm } from "./stash-fixtures";

const DAYS = 30;
const TRANSACTIONS = 10;
const BATCH = 50;

/** Wall and processor time of one run; the processor time is the steadier figure on a busy machine. */
async function measure(run: () => Promise<unknown>): Promise<{ wall: number; cpu: number }> {
  const started = performance.now();
  const usage = process.cpuUsage();
  await run();
  const spent = process.cpuUsage(usage);
  return { wall: performance.now() - started, cpu: (spent.user + spent.system) / 1000 };
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1]!;
const ms = (value: number) => `${value.toFixed(0)} ms`;

it(`times transactions and a demonstration batch of ${BATCH} jobs on the day-${DAYS} ledger`, { timeout: 3_600_000 }, async () => {
  const store = new MemoryStore();
  const ledger = simulateLedger(DAYS);
  await store.save(realmKey(benchRealm), 0, ledger);
  const size = Buffer.byteLength(JSON.stringify(ledger)) / 1024 / 1024;
  // A same-run yardstick for the machine's load: one write of the document as JSON text.
  const written = await measure(async () => JSON.stringify(ledger));
  const repository = createRepository(store, benchRealm);

  // The first transaction checks the stored document in full; the later ones find their own save.
  const first = await measure(() => repository.setThreshold({ value: 1, currency: "HR" }));
  const runs: { wall: number; cpu: number }[] = [];
  for (let run = 0; run < TRANSACTIONS; run += 1) runs.push(await measure(() => repository.setThreshold({ value: run, currency: "HR" })));
  const read = await measure(() => repository.readDocument());

  const present = (await repository.readInventory(benchRealm)).items.filter((item) => item.status === "present").slice(0, BATCH);
  await repository.enqueue(
    present.map((item, i) => ({
      jobId: `batch-${i}`,
      realm: benchRealm,
      itemId: item.id,
      revision: item.revision,
      config: { source: "sample", window: "current-season" },
    })),
  );
  const worker = createValuationWorker({ repository, provider: createDemonstrationPriceProvider(repository) });
  const batch = await measure(() => worker.wake(benchRealm));

  console.log(
    [
      `day-${DAYS} ledger: ${size.toFixed(2)} MiB; one JSON write of it: ${ms(written.wall)} wall, ${ms(written.cpu)} processor`,
      `first transaction (full check of the stored document): ${ms(first.wall)} wall, ${ms(first.cpu)} processor`,
      `one transaction (setThreshold), median of ${TRANSACTIONS}: ${ms(median(runs.map((r) => r.wall)))} wall, ${ms(median(runs.map((r) => r.cpu)))} processor (goal: under 150 ms)`,
      `one read: ${ms(read.wall)} wall, ${ms(read.cpu)} processor`,
      `demonstration batch of ${present.length} jobs: ${ms(batch.wall)} wall, ${ms(batch.cpu)} processor (goal: under 5 s)`,
    ].join("\n"),
  );
});

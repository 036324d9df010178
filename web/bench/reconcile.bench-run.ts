import { it } from "vitest";
import { reconcileSnapshot } from "../src/pages/orvane/lib/inventory/reconcile";
import type { InventoryState } from "../src/pages/orvane/lib/ledger/types";
import { benchRealm, stashItem, stashSnapshot } from "./stash-fixtures";

const ITEMS = 2000;
const RUNS = 20;

it("reconciles a stash of 2,000 items against a previous snapshot of the same size", () => {
  const empty: InventoryState = {
    realm: benchRealm,
    snapshotId: "",
    observedAt: 0,
    items: [],
    currency: [],
    sources: [],
    baselineSources: [],
    sourceWatermarks: {},
  };
  const first = Array.from({ length: ITEMS }, (_, i) => stashItem(i));
  const previous = reconcileSnapshot(empty, stashSnapshot("s0", 1000, first)).state;
  // The next read: most items unchanged, some moved, some with new hashes, some sold and replaced.
  const next = first.map((item, i) => {
    if (i % 10 === 0) return stashItem(i, 1);
    if (i % 25 === 0) return { ...item, hash: `rehash-${i}` };
    if (i % 40 === 0) return stashItem(ITEMS + i);
    return item;
  });
  const times: number[] = [];
  const cpu: number[] = [];
  // A same-run yardstick for the machine's load: one JSON copy of the input, which the goal is measured against.
  const copies: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const snapshot = stashSnapshot(`s${run + 1}`, 2000 + run, next);
    const copying = performance.now();
    JSON.parse(JSON.stringify([previous, snapshot]));
    copies.push(performance.now() - copying);
    const started = performance.now();
    const usage = process.cpuUsage();
    reconcileSnapshot(previous, snapshot);
    const spent = process.cpuUsage(usage);
    times.push(performance.now() - started);
    cpu.push((spent.user + spent.system) / 1000);
  }
  cpu.sort((a, b) => a - b);
  times.sort((a, b) => a - b);
  copies.sort((a, b) => a - b);
  console.log(
    `reconcile ${ITEMS} items against ${ITEMS}: median ${times[RUNS >> 1]!.toFixed(1)} ms, ` +
      `best ${times[0]!.toFixed(1)} ms, worst ${times[RUNS - 1]!.toFixed(1)} ms over ${RUNS} runs; ` +
      `processor time median ${cpu[RUNS >> 1]!.toFixed(1)} ms, best ${cpu[0]!.toFixed(1)} ms (goal: under 40 ms); ` +
      `one JSON copy of the input in the same run: median ${copies[RUNS >> 1]!.toFixed(1)} ms, best ${copies[0]!.toFixed(1)} ms`,
  );
});

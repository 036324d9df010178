import { it } from "vitest";
import { bootstrapMedianBounds, DRAWS, MAX_LISTINGS } from "../src/pages/orvane/lib/corruption/median-posterior";

const PRICES = 2000;
const RUNS = 20;
const GOAL_MS = 5;

const summary = (label: string, times: number[]) => {
  const sorted = [...times].sort((a, b) => a - b);
  return `${label} median ${sorted[RUNS >> 1]!.toFixed(2)} ms, best ${sorted[0]!.toFixed(2)} ms, worst ${sorted[RUNS - 1]!.toFixed(2)} ms`;
};

it.each([PRICES, MAX_LISTINGS])("bootstraps the median interval of %i prices", (count) => {
  // Asks spread like a market page: many cheap, a long tail of dear ones.
  const prices = Float64Array.from({ length: count }, (_, i) => 1 + ((i * 7919) % count) ** 2 / 10_000).sort();
  bootstrapMedianBounds(prices);
  const wall: number[] = [];
  const cpu: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const started = performance.now();
    const usage = process.cpuUsage();
    bootstrapMedianBounds(prices);
    const used = process.cpuUsage(usage);
    wall.push(performance.now() - started);
    cpu.push((used.user + used.system) / 1000);
  }
  // Processor time leaves out the waits of a busy machine; the wall time includes them.
  console.log(
    `median interval of ${count} prices, ${DRAWS} draws, ${RUNS} runs${count === PRICES ? ` (goal under ${GOAL_MS} ms)` : ""}: ` +
      `${summary("wall", wall)}; ${summary("processor", cpu)}`,
  );
});

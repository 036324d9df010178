import { it } from "vitest";
import { bootstrapMedianBounds, DRAWS } from "../src/pages/orvane/lib/median-posterior";

const PRICES = 2000;
const RUNS = 20;
const GOAL_MS = 5;

it("bootstraps the median interval of 2,000 prices", () => {
  // Asks spread like a market page: many cheap, a long tail of dear ones.
  const prices = Float64Array.from({ length: PRICES }, (_, i) => 1 + ((i * 7919) % PRICES) ** 2 / 10_000).sort();
  bootstrapMedianBounds(prices);
  const times: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const started = performance.now();
    bootstrapMedianBounds(prices);
    times.push(performance.now() - started);
  }
  times.sort((a, b) => a - b);
  console.log(
    `median interval of ${PRICES} prices, ${DRAWS} draws: median ${times[RUNS >> 1]!.toFixed(2)} ms, ` +
      `best ${times[0]!.toFixed(2)} ms, worst ${times[RUNS - 1]!.toFixed(2)} ms over ${RUNS} runs (goal under ${GOAL_MS} ms)`,
  );
});

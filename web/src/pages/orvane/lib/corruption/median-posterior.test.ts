import { describe, expect, it } from "vitest";
import { estimateMedianPosterior, GENERATOR_SEED } from "./median-posterior";

/** The generator as defined: Mulberry32 plus half a unit, so that no variate is 0 or 1. */
function mulberry32(seed: number): () => number {
  let state = seed | 0;
  return () => {
    state = (state + 0x6d2b79f5) | 0;
    let z = Math.imul(state ^ (state >>> 15), state | 1);
    z ^= z + Math.imul(z ^ (z >>> 7), z | 61);
    return (((z ^ (z >>> 14)) >>> 0) + 0.5) / 2 ** 32;
  };
}

/** The bootstrap as defined: one logarithm per weight, the running sum scanned from the cheapest price. */
function definedInterval(prices: readonly number[]): [number, number] {
  const sorted = [...prices].sort((a, b) => a - b);
  const next = mulberry32(GENERATOR_SEED);
  const medians: number[] = [];
  for (let draw = 0; draw < 2048; draw += 1) {
    const weights = sorted.map(() => -Math.log(next()));
    const total = weights.reduce((sum, weight) => sum + weight, 0);
    let running = 0;
    let median = sorted.at(-1)!;
    for (const [i, weight] of weights.entries()) {
      running += weight;
      if (running >= total / 2) {
        median = sorted[i]!;
        break;
      }
    }
    medians.push(median);
  }
  medians.sort((a, b) => a - b);
  return [medians[102]!, medians[1945]!];
}

const interval = (prices: readonly number[]) => {
  const posterior = estimateMedianPosterior(prices);
  return posterior && [posterior.low, posterior.high];
};

describe("estimateMedianPosterior", () => {
  it("checks against a generator whose first variates from the seed are fixed", () => {
    const next = mulberry32(GENERATOR_SEED);
    expect([next(), next(), next()]).toEqual([0.3588899803580716, 0.1059032614575699, 0.6752904794411734]);
  });

  it.each([
    [
      [1, 2, 3, 4, 5, 6, 7, 8, 9, 10],
      [3, 8],
    ],
    [
      [10, 20, 30, 40],
      [10, 40],
    ],
    [
      [1, 2, 3],
      [1, 3],
    ],
    [
      [2, 1, 3],
      [1, 3],
    ],
    [
      [5, 5, 5],
      [5, 5],
    ],
    [
      [3, Number.NaN, 1, 0, -4, Number.POSITIVE_INFINITY, 2],
      [1, 3],
    ],
    [[1, 2], undefined],
    [Array.from({ length: 51 }, (_, i) => i + 1), undefined],
    [[1, 2, 0, Number.NaN], undefined],
  ])("gives the prices %j the interval %j", (prices, bounds) => {
    expect(interval(prices)).toEqual(bounds);
  });

  it("agrees with the weight-by-weight definition on samples of every size", () => {
    const random = mulberry32(7);
    for (let count = 3; count <= 50; count += 1) {
      const prices = Array.from({ length: count }, () => Math.ceil(random() * 500) / 10);
      expect(interval(prices), `${count} prices`).toEqual(definedInterval(prices));
    }
  });

  it("describes the method and takes up to 50 prices", () => {
    expect(estimateMedianPosterior(Array.from({ length: 50 }, (_, i) => i + 1))).toMatchObject({
      method: "bayesian-bootstrap",
      probability: 0.9,
      draws: 2048,
    });
  });

  it("gives the same interval whatever the input order or earlier calls, and scales with the prices", () => {
    const prices = [4, 9, 1, 7, 3, 8, 2];
    const first = interval(prices);
    interval([100, 200, 300]);
    expect(interval([...prices].reverse())).toEqual(first);
    expect(interval(prices.map((price) => price * 3))).toEqual(first!.map((bound) => bound * 3));
  });
});

// A Bayesian bootstrap of the median asking price: flat Dirichlet weights on the observed prices, drawn from a
// generator seeded afresh on every call, so equal prices always give the same interval.

export interface MedianPosterior {
  readonly method: "bayesian-bootstrap";
  readonly probability: number;
  readonly low: number;
  readonly high: number;
  readonly draws: number;
}

export const DRAWS = 2048;
export const MAX_LISTINGS = 50;
const MIN_PRICES = 3;
const POSTERIOR_PROBABILITY = 0.9;
export const GENERATOR_SEED = 0x9e3779b9;

const MULBERRY_STEP = 0x6d2b79f5;
const TWO_TO_MINUS_32 = 2 ** -32;
/** The 103rd and 1946th smallest of the 2048 medians, counted from 1. */
const LOW_POSITION = 102;
const HIGH_POSITION = 1945;

/** The generator's output for a state: Mulberry32's, plus half a unit so that it lies strictly inside 0 to 1. */
function variateOf(state: number): number {
  let z = Math.imul(state ^ (state >>> 15), state | 1);
  z ^= z + Math.imul(z ^ (z >>> 7), z | 61);
  return (((z ^ (z >>> 14)) >>> 0) + 0.5) * TWO_TO_MINUS_32;
}

const nextState = (state: number): number => (state + MULBERRY_STEP) | 0;

/**
 * Weights are summed a block at a time as the logarithm of the block's product of variates: the same sums as
 * one logarithm per weight, at a fraction of the cost. A product of this many variates stays a normal number.
 */
const BLOCK = 24;

/**
 * The 5th and 95th percentiles of the draws' weighted medians over prices sorted ascending. Each draw gives
 * every price an Exp(1) weight, minus the logarithm of the next variate, and takes the first price at which
 * the running weight reaches half the total.
 */
export function bootstrapMedianBounds(sorted: Float64Array): [low: number, high: number] {
  // The generator's state is kept here rather than in a closure: the loop below draws every variate.
  let state = GENERATOR_SEED | 0;
  const count = sorted.length;
  const blocks = Math.ceil(count / BLOCK);
  const variates = new Float64Array(count);
  const blockEnds = new Float64Array(blocks);
  const medians = new Float64Array(DRAWS);
  for (let draw = 0; draw < DRAWS; draw += 1) {
    let total = 0;
    for (let block = 0, i = 0; block < blocks; block += 1) {
      let product = 1;
      for (const end = Math.min(i + BLOCK, count); i < end; i += 1) {
        state = nextState(state);
        const variate = variateOf(state);
        variates[i] = variate;
        product *= variate;
      }
      total -= Math.log(product);
      blockEnds[block] = total;
    }
    const half = total / 2;
    let block = 0;
    while (blockEnds[block]! < half) block += 1;
    // Within the block, weight by weight; should rounding leave half the total unreached, its last price.
    const last = Math.min((block + 1) * BLOCK, count) - 1;
    let index = block * BLOCK;
    for (let running = block === 0 ? 0 : blockEnds[block - 1]!; index < last; index += 1) {
      running -= Math.log(variates[index]!);
      if (running >= half) break;
    }
    medians[draw] = sorted[index]!;
  }
  medians.sort();
  return [medians[LOW_POSITION]!, medians[HIGH_POSITION]!];
}

/** The interval of the median of 3 to 50 positive prices; a larger sample is refused, never cut down. */
export function estimateMedianPosterior(prices: readonly number[]): MedianPosterior | undefined {
  const observed = prices.filter((price) => Number.isFinite(price) && price > 0).sort((a, b) => a - b);
  if (observed.length < MIN_PRICES || observed.length > MAX_LISTINGS) return undefined;
  const [low, high] = bootstrapMedianBounds(Float64Array.from(observed));
  return { method: "bayesian-bootstrap", probability: POSTERIOR_PROBABILITY, low, high, draws: DRAWS };
}

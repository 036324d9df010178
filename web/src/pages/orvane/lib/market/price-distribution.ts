import type { PriceEstimate } from "../ledger/types";

export type DisplayCurrency = "HR" | "WSS";

/** One plotted ask, converted into the display currency. */
export interface PricePoint {
  id: string;
  value: number;
  amount: number;
  currency: DisplayCurrency;
  differences: readonly string[];
}

export interface PriceDistribution {
  points: PricePoint[];
  median?: number;
  low?: number;
  high?: number;
  q1?: number;
  q3?: number;
  mixedCurrencies: boolean;
  separatedCurrencies: boolean;
  incomplete: boolean;
  rateValid: boolean;
}

export interface PriceScale {
  low: number;
  high: number;
  logarithmic: boolean;
  position(value: number): number;
}

/** A domain collapsed to one value is widened by this share either side. */
const SINGLE_VALUE_SPREAD = 0.2;
/** Above this high/low ratio the scale turns logarithmic. */
const LOG_SCALE_RATIO = 10;
/** Two currency clusters disagree when one median exceeds the other by more than this factor. */
const SEPARATION_FACTOR = 2;

const positiveFinite = (value: number | undefined): value is number => value !== undefined && Number.isFinite(value) && value > 0;

/** Converts an ask between the two currencies at the user's display rate (WSS per HR). */
export function convertPrice(amount: number, from: DisplayCurrency, to: DisplayCurrency, wssPerHr: number): number | undefined {
  if (!positiveFinite(amount)) return undefined;
  if (from === to) return amount;
  if (!positiveFinite(wssPerHr)) return undefined;
  const converted = from === "HR" ? amount * wssPerHr : amount / wssPerHr;
  return positiveFinite(converted) ? converted : undefined;
}

/** Linear interpolation between the neighbours of index (n − 1) × fraction of an ascending list. */
export function quantile(sorted: readonly number[], fraction: number): number {
  const index = (sorted.length - 1) * fraction;
  const below = Math.floor(index);
  const above = Math.ceil(index);
  const start = sorted[below]!;
  return start + (sorted[above]! - start) * (index - below);
}

const byValueThenId = (a: PricePoint, b: PricePoint) => a.value - b.value || a.id.localeCompare(b.id);

function clustersSeparated(points: readonly PricePoint[]): boolean {
  const hr = points.filter((point) => point.currency === "HR").map((point) => point.value);
  const wss = points.filter((point) => point.currency === "WSS").map((point) => point.value);
  if (hr.length === 0 || wss.length === 0) return false;
  const disjoint = hr.at(-1)! < wss[0]! || wss.at(-1)! < hr[0]!;
  if (!disjoint) return false;
  const medians = [quantile(hr, 0.5), quantile(wss, 0.5)];
  return Math.max(...medians) > SEPARATION_FACTOR * Math.min(...medians);
}

/** The asks the valuation selected, as points on one display currency, with their spread. */
export function buildPriceDistribution(estimate: PriceEstimate, currency: DisplayCurrency, wssPerHr: number): PriceDistribution {
  const valuation = estimate.market?.valuation;
  const used = valuation !== undefined && valuation.method !== "none";
  const selected = new Set(used ? valuation.selectedIds : []);
  const summaries = used ? valuation.prices : [];

  const seen = new Set<string>();
  const rows = (estimate.market?.listings ?? []).filter((listing) => {
    if (!selected.has(listing.id) || seen.has(listing.id)) return false;
    seen.add(listing.id);
    return listing.comparison?.eligible !== false && positiveFinite(listing.amount) && listing.currency !== undefined;
  });

  const currencies = new Set([...rows.map((row) => row.currency), ...summaries.map((summary) => summary.currency)]);
  const mixedCurrencies = currencies.size > 1;
  const rateValid = [...currencies].every((member) => member === currency) || positiveFinite(wssPerHr);
  const counted = summaries.reduce((sum, summary) => sum + summary.count, 0);
  let incomplete = rows.length !== selected.size || counted !== rows.length;
  const base = { mixedCurrencies, separatedCurrencies: false, rateValid };
  if (!rateValid) return { ...base, points: [], incomplete };

  const points: PricePoint[] = [];
  for (const row of rows) {
    const listed = row.currency as DisplayCurrency;
    const value = convertPrice(row.amount!, listed, currency, wssPerHr);
    if (value === undefined) {
      incomplete = true;
      continue;
    }
    const differences = row.comparison
      ? row.comparison.differences.map((difference) => `${difference.label}: ${difference.own} → ${difference.other}`)
      : row.differences;
    points.push({ id: row.id, value, amount: row.amount!, currency: listed, differences });
  }
  points.sort(byValueThenId);
  if (incomplete || points.length === 0) return { ...base, points, incomplete };

  const values = points.map((point) => point.value);
  return {
    ...base,
    points,
    incomplete,
    low: values[0],
    high: values[values.length - 1],
    median: quantile(values, 0.5),
    q1: quantile(values, 0.25),
    q3: quantile(values, 0.75),
    separatedCurrencies: mixedCurrencies && clustersSeparated(points),
  };
}

/** A linear or logarithmic scale over the values (and the user's ask), mapping to 0–100 %. */
export function makePriceScale(values: readonly number[], extra?: number): PriceScale | undefined {
  const domain = values.filter(positiveFinite);
  if (domain.length === 0) return undefined;
  if (positiveFinite(extra)) domain.push(extra);
  let low = Math.min(...domain);
  let high = Math.max(...domain);
  if (low === high) {
    low *= 1 - SINGLE_VALUE_SPREAD;
    high *= 1 + SINGLE_VALUE_SPREAD;
  }
  const logarithmic = high / low > LOG_SCALE_RATIO;
  const transform = logarithmic ? Math.log : (value: number) => value;
  const start = transform(low);
  const span = transform(high) - start;
  return {
    low,
    high,
    logarithmic,
    position: (value) => Math.min(100, Math.max(0, (100 * (transform(value) - start)) / span)),
  };
}

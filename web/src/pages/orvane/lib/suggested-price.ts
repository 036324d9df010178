// The ask a saved market check suggests for listing the item, and for seeding the corruption calculator.
import { MAX_PRICE, type ListingCurrency } from "./listing-input";
import { prepareMarketEstimate } from "./prepare-market-estimate";
import type { MarketPriceSummary, PriceEstimate } from "./types";

export interface SuggestedPrice {
  readonly amount: number;
  readonly currency: ListingCurrency;
}

/** HR asks carry at most four decimal places. */
const HR_STEPS = 10_000;

/** The one summary the valuation priced; without a valuation, the matching groups' summary in the estimate's currency. */
function selectedSummary(estimate: PriceEstimate): MarketPriceSummary | null | undefined {
  const market = estimate.market;
  const valuation = market?.valuation;
  if (valuation !== undefined) {
    const single = valuation.method !== "none" && valuation.selectedIds.length > 0 && valuation.prices.length === 1;
    // Separate HR and WSS cohorts are never reduced to one.
    return single ? valuation.prices[0] : null;
  }
  const summaries = (market?.groups ?? []).filter((group) => group.matching).flatMap((group) => group.prices);
  if (new Set(summaries.map((summary) => summary.currency)).size > 1) return null;
  return summaries.find((summary) => summary.currency === estimate.currency) ?? summaries[0];
}

/** A suggested ask in the amount form of its currency, or null when the check does not support one. */
export function suggestedListingPrice(saved: PriceEstimate): SuggestedPrice | null {
  const estimate = prepareMarketEstimate(saved);
  const summary = selectedSummary(estimate);
  if (summary === null) return null;
  const currency = summary?.currency ?? estimate.currency;
  const value = summary !== undefined ? summary.median : estimate.status === "priced" ? estimate.low : undefined;
  if (value === undefined || !Number.isFinite(value) || value <= 0 || value > MAX_PRICE) return null;
  const amount = currency === "HR" ? Math.round(value * HR_STEPS) / HR_STEPS : Math.round(value);
  return amount > 0 ? { amount, currency } : null;
}

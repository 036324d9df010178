import type { ListingCurrency } from "./listing-input";
import { MAX_PRICE } from "./listing-input";
import { prepareMarketEstimate } from "../market/prepare-market-estimate";
import type { MarketPriceSummary, PriceEstimate } from "../ledger/types";

/** HR amounts are offered to four decimal places, WSS whole. */
const HR_STEPS = 10_000;

export interface SuggestedPrice {
  amount: number;
  currency: ListingCurrency;
}

/**
 * The price a saved estimate suggests for a listing, or null when it supports none. Separate HR and
 * WSS cohorts are never reduced to one.
 */
export function suggestedListingPrice(saved: PriceEstimate): SuggestedPrice | null {
  const estimate = prepareMarketEstimate(saved);
  const valuation = estimate.market?.valuation;
  const matching = (estimate.market?.groups ?? []).filter((group) => group.matching).flatMap((group) => group.prices);
  let selected: MarketPriceSummary | undefined;
  if (valuation) {
    const single = valuation.method !== "none" && valuation.selectedIds.length > 0 && valuation.prices.length === 1;
    if (!single) return null;
    selected = valuation.prices[0];
  } else {
    if (new Set(matching.map((summary) => summary.currency)).size > 1) return null;
    selected = matching.find((summary) => summary.currency === estimate.currency) ?? matching[0];
  }
  const currency = selected?.currency ?? estimate.currency;
  const value = selected ? selected.median : estimate.status === "priced" ? estimate.low : undefined;
  if (value === undefined || !Number.isFinite(value) || value <= 0 || value > MAX_PRICE) return null;
  const amount = currency === "HR" ? Math.round(value * HR_STEPS) / HR_STEPS : Math.round(value);
  return amount === 0 ? null : { amount, currency };
}

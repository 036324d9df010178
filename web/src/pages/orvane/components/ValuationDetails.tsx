import { prepareMarketEstimate } from "../lib/prepare-market-estimate";
import type { InventoryItem, PriceEstimate } from "../lib/types";

const NO_PRICE = "—";

const amount = (value: number) => value.toFixed(2);

/** The short price of a saved estimate, re-checked against the item: per currency, low–high. */
export function priceLabel(saved?: PriceEstimate, item?: InventoryItem): string {
  if (saved === undefined) return NO_PRICE;
  const estimate = prepareMarketEstimate(saved, item);
  const valuation = estimate.market?.valuation;
  if (valuation !== undefined) {
    if (valuation.prices.length === 0) return NO_PRICE;
    return valuation.prices
      .map((price) => `${amount(price.low)}${price.high !== price.low ? `–${amount(price.high)}` : ""} ${price.currency}`)
      .join(" · ");
  }
  if (estimate.status === "unpriced" || estimate.low === undefined) return NO_PRICE;
  return `${amount(estimate.low)}${estimate.high !== undefined ? `–${amount(estimate.high)}` : ""} ${estimate.currency}`;
}

import { describe, expect, it } from "vitest";
import { demoEstimate, marketEstimate } from "../lib/testing/ledger-fixtures";
import type { MarketPriceSummary, PriceEstimate } from "../lib/types";
import { priceLabel } from "./ValuationDetails";

function withPrices(prices: MarketPriceSummary[]): PriceEstimate {
  const estimate = marketEstimate();
  return { ...estimate, market: { ...estimate.market!, valuation: { ...estimate.market!.valuation!, prices } } };
}

describe("priceLabel", () => {
  it.each<[string, PriceEstimate | undefined, string]>([
    ["no estimate", undefined, "—"],
    [
      "a valuation per currency, the range only when it spans",
      withPrices([
        { currency: "HR", count: 2, low: 1, median: 1, high: 1 },
        { currency: "WSS", count: 3, low: 100, median: 120, high: 150 },
      ]),
      "1.00 HR · 100.00–150.00 WSS",
    ],
    ["a valuation without a summary", withPrices([]), "—"],
    ["an estimate without a valuation keeps an equal high", demoEstimate({ low: 0.5, high: 0.5 }), "0.50–0.50 HR"],
    ["an estimate without a high", demoEstimate({ low: 0.5, high: undefined }), "0.50 HR"],
    ["an unpriced estimate", demoEstimate({ status: "unpriced" }), "—"],
  ])("%s", (_name, estimate, label) => {
    expect(priceLabel(estimate)).toBe(label);
  });
});

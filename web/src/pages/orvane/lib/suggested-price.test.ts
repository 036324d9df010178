import { describe, expect, it } from "vitest";
import { suggestedListingPrice } from "./suggested-price";
import { comparable, estimateWith, marketEvidence } from "./testing/corruption-fixtures";
import type { MarketPriceSummary, MarketValuation, PriceEstimate } from "./types";

const summary = (currency: "HR" | "WSS", median: number): MarketPriceSummary => ({ currency, count: 1, low: median, median, high: median });

function valued(prices: MarketPriceSummary[], valuation: Partial<MarketValuation> = {}): PriceEstimate {
  const market = marketEvidence([comparable("a", 1)]);
  return estimateWith({
    ...market,
    valuation: { version: 2, method: "exact", confidence: "high", reasons: [], selectedIds: ["a"], prices, safeForCorruption: true, ...valuation },
  });
}

function grouped(prices: MarketPriceSummary[][], currency: "HR" | "WSS" = "HR"): PriceEstimate {
  const market = marketEvidence([comparable("a", 1)], {
    groups: prices.map((summaries, i) => ({ key: `g${i}`, label: "group", count: 1, matching: true, prices: summaries })),
  });
  return { ...estimateWith(market), currency };
}

describe("suggestedListingPrice", () => {
  it.each([
    ["an HR median in four decimals", valued([summary("HR", 1.23456)]), { amount: 1.2346, currency: "HR" }],
    ["an HR median that rounds to nothing", valued([summary("HR", 0.00004)]), null],
    ["a WSS median, halves up", valued([summary("WSS", 2.5)]), { amount: 3, currency: "WSS" }],
    ["a WSS median under a half", valued([summary("WSS", 0.4)]), null],
    ["a median above the largest price", valued([summary("HR", 1e9 + 1)]), null],
    ["two price summaries", valued([summary("HR", 2), summary("WSS", 3)]), null],
    ["method none", valued([summary("HR", 2)], { method: "none" }), null],
    ["no selected listing", valued([], { selectedIds: [] }), null],
    ["groups in two currencies", grouped([[summary("HR", 2)], [summary("WSS", 3)]]), null],
    ["the group in the estimate's currency", grouped([[summary("HR", 2)]], "HR"), { amount: 2, currency: "HR" }],
    ["another currency's group", grouped([[summary("WSS", 7)]], "HR"), { amount: 7, currency: "WSS" }],
  ])("%s", (_case, estimate, expected) => {
    expect(suggestedListingPrice(estimate)).toEqual(expected);
  });

  it("without market evidence suggests a priced estimate's low bound, never an unpriced one", () => {
    const { market: _market, ...plain } = estimateWith(marketEvidence([]));
    expect(suggestedListingPrice({ ...plain, low: 3, currency: "WSS" })).toEqual({ amount: 3, currency: "WSS" });
    expect(suggestedListingPrice({ ...plain, low: 3, status: "unpriced" })).toBeNull();
  });
});

import { describe, expect, it } from "vitest";
import { hasAmountForm } from "./listing-input";
import { suggestedListingPrice } from "./listing-price";
import { demoEstimate, marketEstimate } from "../../testing/ledger-fixtures";
import type { Draft, MarketPriceSummary, PriceEstimate } from "../ledger/types";

const summary = (currency: "HR" | "WSS", median: number): MarketPriceSummary => ({ currency, count: 3, low: median, median, high: median });

/** A market estimate whose valuation holds the given summaries (or none). */
function withValuation(
  prices: MarketPriceSummary[] | undefined,
  overrides: { method?: "exact" | "nearest" | "none"; selectedIds?: string[] } = {},
): Draft<PriceEstimate> {
  const estimate = marketEstimate();
  const market = estimate.market!;
  if (prices === undefined) delete market.valuation;
  else market.valuation = { ...market.valuation!, prices, ...overrides };
  return estimate;
}

function withGroups(groups: { matching: boolean; prices: MarketPriceSummary[] }[], currency: "HR" | "WSS" = "HR"): Draft<PriceEstimate> {
  const estimate = withValuation(undefined);
  estimate.currency = currency;
  estimate.market!.groups = groups.map((group, index) => ({ key: `g${index}`, label: "Group", count: 3, ...group }));
  return estimate;
}

/** Saved charm evidence whose own skill tab cannot be verified: the re-check leaves nothing comparable. */
function unverifiedCharm(): PriceEstimate {
  const estimate = marketEstimate();
  const market = estimate.market!;
  market.listings = market.listings.map((listing) => ({ ...listing, baseCode: "cm3", quality: "magic" }));
  market.rolls = [];
  return estimate;
}

describe("suggestedListingPrice", () => {
  it.each<[string, PriceEstimate, ReturnType<typeof suggestedListingPrice>]>([
    ["an HR median of 1.23456", withValuation([summary("HR", 1.23456)]), { amount: 1.2346, currency: "HR" }],
    ["an HR median of 0.00004", withValuation([summary("HR", 0.00004)]), null],
    ["an HR median of 0.00005, rounded half up", withValuation([summary("HR", 0.00005)]), { amount: 0.0001, currency: "HR" }],
    ["a WSS median of 2.5", withValuation([summary("WSS", 2.5)]), { amount: 3, currency: "WSS" }],
    ["a WSS median of 0.4", withValuation([summary("WSS", 0.4)]), null],
    ["a median above 1e9", withValuation([summary("WSS", 1_000_000_001)]), null],
    ["a valuation of two summaries", withValuation([summary("HR", 1), summary("WSS", 4)]), null],
    ["a valuation of method none", withValuation([summary("HR", 1)], { method: "none" }), null],
    ["a valuation without selected ids", withValuation([summary("HR", 1)], { selectedIds: [] }), null],
    [
      "matching groups in two currencies",
      withGroups([
        { matching: true, prices: [summary("HR", 1)] },
        { matching: true, prices: [summary("WSS", 5)] },
      ]),
      null,
    ],
    [
      "a matching group in the estimate's currency",
      withGroups(
        [
          { matching: false, prices: [summary("HR", 9)] },
          { matching: true, prices: [summary("WSS", 5)] },
        ],
        "WSS",
      ),
      { amount: 5, currency: "WSS" },
    ],
    ["no matching group, priced", withGroups([{ matching: false, prices: [summary("HR", 9)] }]), { amount: 1, currency: "HR" }],
    ["no market evidence, priced at low 3", demoEstimate({ low: 3, currency: "WSS" }), { amount: 3, currency: "WSS" }],
    ["no market evidence, unpriced", demoEstimate({ status: "unpriced", low: undefined, high: undefined }), null],
    ["a grand charm's evidence of unverified skill tabs", unverifiedCharm(), null],
  ])("%s", (_name, estimate, expected) => {
    const suggestion = suggestedListingPrice(estimate);
    expect(suggestion).toEqual(expected);
    if (suggestion) expect(hasAmountForm(suggestion.amount, suggestion.currency)).toBe(true);
  });
});

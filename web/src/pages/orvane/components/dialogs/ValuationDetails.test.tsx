import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { demoEstimate, marketEstimate } from "../../testing/ledger-fixtures";
import type { MarketPriceSummary, PriceEstimate } from "../../lib/ledger/types";
import { priceLabel, ValuationDetails } from "./ValuationDetails";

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

describe("ValuationDetails", () => {
  it("shows basis, confidence, the guide, the reasons and where the evidence came from", () => {
    const estimate = marketEstimate();
    estimate.market!.valuation!.reasons = ["Closest by distance"];
    const { container } = render(<ValuationDetails estimate={estimate} />);
    expect(container.querySelector(".ov-estimate-basis")!.textContent).toBe("Approximate estimate · closest listings Comparison confidence: Low");
    expect(container.querySelector(".ov-badge")!.className).toBe("ov-badge review");
    expect(screen.getByRole("region", { name: "Asking-price guide" })).toBeTruthy();
    expect(container.querySelector(".ov-estimate-reasons")!.textContent).toBe("Closest by distance");
    expect(container.querySelector(".ov-value-explanation")!.textContent).toContain("Nearest comparables");
    expect(screen.getByText("1 samples · zarn-market-v1 · active-current-season")).toBeTruthy();
    expect(screen.getByText(/^Checked /)).toBeTruthy();
  });

  it("names a missing same-skill comparable when nothing could be selected", () => {
    const estimate = marketEstimate();
    estimate.market!.valuation!.method = "none";
    estimate.market!.listings[0]!.comparison!.differences[0]!.key = "skiller-tree";
    render(<ValuationDetails estimate={estimate} />);
    expect(screen.getByText("No comparable charm with the same skill tree in this saved check.")).toBeTruthy();
    expect(screen.getByText("No eligible price reference in this saved check.")).toBeTruthy();
  });

  it("falls back to the short price and the estimate's own reasons without a valuation", () => {
    const { container } = render(<ValuationDetails estimate={demoEstimate()} />);
    expect(container.querySelector("strong")!.textContent).toBe("0.12–0.18 HR");
    expect(screen.queryByRole("region", { name: "Asking-price guide" })).toBeNull();
    expect(screen.getByText("24 samples · sample · current-season")).toBeTruthy();
    expect(screen.getByText("Demonstration data — not a market valuation")).toBeTruthy();
  });
});

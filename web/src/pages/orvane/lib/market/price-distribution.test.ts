import { describe, expect, it } from "vitest";
import { buildPriceDistribution, convertPrice, makePriceScale, quantile, type DisplayCurrency } from "./price-distribution";
import { asks } from "../../testing/price-fixtures";
import type { PriceEstimate } from "../ledger/types";

describe("convertPrice", () => {
  it.each<[number, DisplayCurrency, DisplayCurrency, number, number | undefined]>([
    [2, "HR", "WSS", 100, 200],
    [250, "WSS", "HR", 100, 2.5],
    [3, "HR", "HR", Number.NaN, 3],
    [3, "HR", "WSS", 0, undefined],
    [3, "HR", "WSS", -1, undefined],
    [0, "WSS", "WSS", 100, undefined],
    [Number.POSITIVE_INFINITY, "HR", "HR", 100, undefined],
    [Number.MAX_VALUE, "HR", "WSS", 100, undefined],
  ])("%s %s → %s at %s", (amount, from, to, rate, expected) => {
    expect(convertPrice(amount, from, to, rate)).toBe(expected);
  });
});

describe("quantile", () => {
  it("interpolates between neighbours", () => {
    expect([0.5, 0.25, 0.75].map((f) => quantile([1, 2, 3, 4], f))).toEqual([2.5, 1.75, 3.25]);
  });
});

describe("buildPriceDistribution", () => {
  it("collapses one ask of 10 WSS to a single value", () => {
    const result = buildPriceDistribution(asks([{ id: "a", amount: 10, currency: "WSS" }]), "WSS", 100);
    expect(result).toMatchObject({ median: 10, low: 10, high: 10, q1: 10, q3: 10, incomplete: false, rateValid: true });
    expect(result.points[0]).toMatchObject({ id: "a", value: 10, amount: 10, currency: "WSS", differences: ["Base: uap → uap"] });
  });

  it("sorts by value, ties by id, converting HR at the rate", () => {
    const result = buildPriceDistribution(
      asks([
        { id: "c", amount: 300, currency: "WSS" },
        { id: "b", amount: 3, currency: "HR" },
        { id: "a", amount: 100, currency: "WSS" },
      ]),
      "WSS",
      100,
    );
    expect(result.points.map((point) => [point.id, point.value])).toEqual([
      ["a", 100],
      ["b", 300],
      ["c", 300],
    ]);
    expect(result.mixedCurrencies).toBe(true);
  });

  it.each<[string, number, boolean]>([
    ["far apart clusters warn", 500, true],
    ["disjoint but close medians do not", 250, false],
  ])("separation: %s", (_name, firstWss, separated) => {
    const estimate = asks([
      { id: "h1", amount: 1, currency: "HR" },
      { id: "h2", amount: 2, currency: "HR" },
      { id: "w1", amount: firstWss, currency: "WSS" },
      { id: "w2", amount: firstWss * 1.2, currency: "WSS" },
    ]);
    const result = buildPriceDistribution(estimate, "WSS", 100);
    expect(result.points.map((point) => point.value)).toEqual([100, 200, firstWss, firstWss * 1.2]);
    expect(result.separatedCurrencies).toBe(separated);
  });

  it.each<[string, PriceEstimate]>([
    [
      "a duplicate id keeps only the first, even when it is ineligible",
      asks(
        [
          { id: "a", amount: 5, currency: "WSS", eligible: false },
          { id: "a", amount: 6, currency: "WSS" },
        ],
        { WSS: 1 },
      ),
    ],
    [
      "a selected ask without an amount",
      asks(
        [
          { id: "a", amount: 5, currency: "WSS" },
          { id: "b", currency: "WSS" },
        ],
        { WSS: 2 },
      ),
    ],
    ["summary counts that disagree with the rows", asks([{ id: "a", amount: 5, currency: "WSS" }], { WSS: 3 })],
  ])("incomplete: %s", (_name, estimate) => {
    const result = buildPriceDistribution(estimate, "WSS", 100);
    expect(result.incomplete).toBe(true);
    expect(result.median).toBeUndefined();
  });

  it("gives no points when a needed rate is invalid, but needs no rate for one currency", () => {
    const mixed = asks([
      { id: "a", amount: 5, currency: "WSS" },
      { id: "b", amount: 1, currency: "HR" },
    ]);
    expect(buildPriceDistribution(mixed, "WSS", 0)).toMatchObject({ points: [], rateValid: false });
    const single = asks([{ id: "a", amount: 5, currency: "WSS" }]);
    expect(buildPriceDistribution(single, "WSS", Number.NaN)).toMatchObject({ rateValid: true, median: 5 });
  });

  it("selects nothing for a valuation with the method none", () => {
    const estimate = asks([{ id: "a", amount: 5, currency: "WSS" }]);
    estimate.market!.valuation!.method = "none";
    const result = buildPriceDistribution(estimate, "WSS", 100);
    expect(result).toMatchObject({ points: [], incomplete: false });
    expect(result.median).toBeUndefined();
  });
});

describe("makePriceScale", () => {
  it.each<[string, number[], number | undefined, number, number, boolean]>([
    ["one value widens to ±20 %", [10], undefined, 8, 12, false],
    ["a ratio of exactly 10 stays linear", [1, 10], undefined, 1, 10, false],
    ["a ratio above 10 is logarithmic", [1, 11], undefined, 1, 11, true],
    ["the ask extends the domain", [10, 20], 300, 10, 300, true],
    ["a non-positive ask is ignored", [10, 20, Number.NaN, -3], 0, 10, 20, false],
  ])("%s", (_name, values, extra, low, high, logarithmic) => {
    expect(makePriceScale(values, extra)).toMatchObject({ low, high, logarithmic });
  });

  it("places values linearly or on natural logarithms, clamped", () => {
    const single = makePriceScale([10])!;
    expect(single.position(10)).toBeCloseTo(50);
    const linear = makePriceScale([1, 10])!;
    expect([linear.position(1), linear.position(5.5), linear.position(20), linear.position(0.5)]).toEqual([0, 50, 100, 0]);
    const log = makePriceScale([1, 100])!;
    expect(log.position(10)).toBeCloseTo(50);
  });

  it("gives nothing without a positive value", () => {
    expect(makePriceScale([0, -1, Number.NaN], 5)).toBeUndefined();
  });
});

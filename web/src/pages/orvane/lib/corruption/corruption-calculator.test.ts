import { describe, expect, it } from "vitest";
import { calculateCorruptionExpectation, corruptionAssumptions, plainFigure, seedAssumptions, type CorruptionAssumptions } from "./corruption-calculator";
import type { CorruptionModel } from "./corruption-model";
import { comparable, estimateWith, marketEvidence } from "../../testing/corruption-fixtures";
import type { MarketValuation, PriceEstimate } from "../ledger/types";

const CAN_ADD: CorruptionModel = { eligible: true, socketMode: "can-add", probabilities: { brick: 0.25, modifier: 0.5, sockets: 0.25 } };
const SOCKETED: CorruptionModel = {
  eligible: true,
  socketMode: "already-socketed",
  probabilities: { brick: 0.25, modifier: 0.75, sockets: 0 },
};

const filled = (values: Partial<CorruptionAssumptions> = {}): CorruptionAssumptions => ({
  currency: "WSS",
  cleanValue: 10,
  shardCost: 1,
  brickValue: 2,
  modifierValue: 20,
  socketsValue: 30,
  ...values,
});

function valued(valuation: Partial<MarketValuation>, currency: "HR" | "WSS" = "WSS"): PriceEstimate {
  const market = marketEvidence([comparable("a", 4, { currency })]);
  const prices = [{ currency, count: 1, low: 4.2, median: 4.2, high: 4.2 }];
  return {
    ...estimateWith({
      ...market,
      valuation: { version: 2, method: "exact", confidence: "high", reasons: [], selectedIds: ["a"], prices, safeForCorruption: true, ...valuation },
    }),
    currency,
  };
}

describe("corruptionAssumptions", () => {
  it.each([
    ["WSS", 12, { cleanValue: 12, shardCost: 1 }],
    ["HR", 0, { cleanValue: 0, shardCost: null }],
    ["WSS", -1, { cleanValue: null, shardCost: 1 }],
    ["HR", Number.NaN, { cleanValue: null, shardCost: null }],
    ["WSS", undefined, { cleanValue: null, shardCost: 1 }],
  ] as const)("%s with clean value %s", (currency, clean, expected) => {
    expect(corruptionAssumptions(currency, clean)).toEqual({
      currency,
      brickValue: null,
      modifierValue: null,
      socketsValue: null,
      ...expected,
    });
  });
});

describe("seedAssumptions", () => {
  it.each([
    ["a safe valuation seeds its suggestion", valued({}), 4],
    ["a valuation not safe for corruption seeds nothing", valued({ safeForCorruption: false }), null],
    ["an HR suggestion seeds nothing for a WSS estimate", { ...valued({}, "HR"), currency: "WSS" as const }, null],
  ])("%s", (_case, estimate, clean) => {
    expect(seedAssumptions(estimate).cleanValue).toBe(clean);
  });

  it("without a valuation seeds a priced estimate's suggestion in its currency", () => {
    const { market: _market, ...plain } = estimateWith(marketEvidence([]));
    expect(seedAssumptions({ ...plain, low: 3, currency: "HR" })).toMatchObject({ currency: "HR", cleanValue: 3, shardCost: null });
  });
});

describe("calculateCorruptionExpectation", () => {
  it("weights each outcome's value by its odds, then takes the shard and the clean sale off", () => {
    expect(calculateCorruptionExpectation(CAN_ADD, filled())).toEqual({
      status: "complete",
      currency: "WSS",
      expectedGross: 18,
      netAfterCost: 17,
      deltaVsClean: 7,
    });
    expect(calculateCorruptionExpectation(SOCKETED, filled({ socketsValue: null }))).toMatchObject({
      status: "complete",
      expectedGross: 0.5 + 15,
    });
  });

  it("refuses an item the model does not cover", () => {
    expect(calculateCorruptionExpectation({ eligible: false, reason: "runeword" }, filled())).toEqual({
      status: "unavailable",
      reason: "runeword",
    });
  });

  it.each([
    ["nothing entered", CAN_ADD, corruptionAssumptions("HR"), ["cleanValue", "shardCost", "brickValue", "modifierValue", "socketsValue"], []],
    ["the socket value where no socket can be added", SOCKETED, filled({ socketsValue: null, brickValue: null }), ["brickValue"], []],
    ["a negative and a non-number", CAN_ADD, filled({ shardCost: -1, socketsValue: Number.NaN }), [], ["shardCost", "socketsValue"]],
    ["an infinite value", CAN_ADD, filled({ cleanValue: Number.POSITIVE_INFINITY }), [], ["cleanValue"]],
    ["an unknown currency", CAN_ADD, filled({ currency: "EUR" as "WSS", brickValue: null }), ["brickValue"], ["currency"]],
  ])("is incomplete with %s", (_case, model, assumptions, missing, invalid) => {
    expect(calculateCorruptionExpectation(model, assumptions)).toEqual({ status: "incomplete", missing, invalid });
  });

  it.each([
    ["a sum that overflows", { modifierValue: Number.MAX_VALUE, socketsValue: Number.MAX_VALUE }],
    ["a finite figure whose rounding overflows", { modifierValue: 1e305 }],
  ])("treats %s as every required field invalid", (_case, values) => {
    expect(calculateCorruptionExpectation(CAN_ADD, filled(values))).toEqual({
      status: "incomplete",
      missing: [],
      invalid: ["cleanValue", "shardCost", "brickValue", "modifierValue", "socketsValue"],
    });
  });
});

describe("plainFigure", () => {
  it.each([
    [17, "17"],
    [1 / 3, "0.3333"],
    [-2 / 3, "-0.6667"],
    [-0.00001, "0"],
    [1234567.5, "1234567.5"],
    [1e22, "10000000000000000000000"],
  ])("writes %s as %s", (value, text) => {
    expect(plainFigure(value)).toBe(text);
  });
});

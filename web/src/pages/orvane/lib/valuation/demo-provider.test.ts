import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createDemonstrationPriceProvider, DEMO_REASON } from "./demo-provider";
import { demoEstimate, job, marketEstimate, observation } from "../../testing/ledger-fixtures";
import { seededRepository } from "../../testing/seeded-repository";
import { evaluateThreshold } from "./thresholds";
import type { PriceEstimate, PriceRequest, Threshold } from "../ledger/types";

const threshold = (value = 0.1, currency: Threshold["currency"] = "HR"): Threshold => ({ value, currency, version: 1 });

describe("createDemonstrationPriceProvider", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(50_000);
  });
  afterEach(() => vi.useRealTimers());

  async function priceAll() {
    const items = [
      observation({ hash: "plain", name: "Plain" }),
      observation({ hash: "belt", name: "Belt", baseCode: "lbt" }),
      observation({ hash: "rare", name: "Rare", attributes: { quality: "rare", modifiers: [] } }),
      observation({ hash: "rare-belt", name: "Rare Belt", baseCode: "lbt", attributes: { quality: "rare", modifiers: [] } }),
    ];
    const { repository, items: stored } = await seededRepository(items);
    const requests: PriceRequest[] = [...stored.map((item) => item.id), "gone", stored[0]!.id].map((itemId, i) => ({
      ...job().request,
      jobId: `job-${i}`,
      itemId,
      config: { source: "sample", window: i === 1 ? "other-window" : "current-season" },
    }));
    return { repository, result: await createDemonstrationPriceProvider(repository).price(requests, new AbortController().signal) };
  }

  it("gives the same estimates for the same inputs every time", async () => {
    const first = await priceAll();
    const second = await priceAll();
    expect([...second.result]).toEqual([...first.result]);
    const summary = (e: PriceEstimate) => [e.low, e.high, e.confidence, e.samples, e.window];
    expect([...first.result].map(([id, e]) => [id, ...summary(e)])).toEqual([
      ["job-0", 0.12, 0.18, "sufficient", 24, "current-season"],
      ["job-1", 0.03, 0.045, "sufficient", 24, "other-window"],
      ["job-2", 0.25, 0.375, "review", 4, "current-season"],
      ["job-3", 0.03, 0.045, "review", 4, "current-season"],
      ["job-4", 0.12, 0.18, "sufficient", 24, "current-season"],
      ["job-5", 0.12, 0.18, "sufficient", 24, "current-season"],
    ]);
    expect(first.result.get("job-0")).toEqual({
      status: "priced",
      low: 0.12,
      high: 0.18,
      currency: "HR",
      confidence: "sufficient",
      samples: 24,
      fetchedAt: 50_000,
      source: "sample",
      window: "current-season",
      reasons: [DEMO_REASON],
      comparableUrls: [],
    });
    expect(DEMO_REASON).toBe("Demonstration data \u2014 not a market valuation");
  });

  it("fails with Cancelled once the signal has fired", async () => {
    const { repository } = await seededRepository();
    const abort = new AbortController();
    abort.abort();
    await expect(createDemonstrationPriceProvider(repository).price([job().request], abort.signal)).rejects.toThrow("Cancelled");
  });

  it("passes a failed read on unchanged", async () => {
    const failing = { readDocument: () => Promise.reject(new Error("Wrong realm key")) };
    await expect(createDemonstrationPriceProvider(failing).price([], new AbortController().signal)).rejects.toThrow("Wrong realm key");
  });
});

describe("evaluateThreshold", () => {
  it.each<[string, Partial<PriceEstimate>, Threshold, string]>([
    ["a plain demo item at 0.1 HR", {}, threshold(), "alert"],
    ["a belt at 0.1 HR", { low: 0.03, high: 0.045 }, threshold(), "below"],
    ["a rare item", { low: 0.25, high: 0.375, confidence: "review", samples: 4 }, threshold(), "review"],
    ["equality", {}, threshold(0.12), "alert"],
    ["a higher threshold", {}, threshold(0.13), "below"],
    ["a WSS threshold", {}, threshold(0.1, "WSS"), "review"],
    ["a WSS estimate", { currency: "WSS" }, threshold(), "review"],
    ["9 samples", { samples: 9 }, threshold(), "review"],
    ["10 samples", { samples: 10 }, threshold(), "alert"],
    ["no sample count", { samples: undefined }, threshold(), "review"],
    ["an unpriced estimate", { status: "unpriced" }, threshold(), "review"],
    ["no low", { low: undefined }, threshold(), "review"],
    ["a negative low", { low: -1 }, threshold(0), "review"],
    ["a non-finite low", { low: Number.NaN }, threshold(0), "review"],
    ["a high below the low", { high: 0.1 }, threshold(), "review"],
    ["no high", { high: undefined }, threshold(), "alert"],
  ])("judges %s", (_name, overrides, against, verdict) => {
    const estimate = { ...demoEstimate(), ...overrides };
    for (const key of Object.keys(overrides) as (keyof PriceEstimate)[]) if (overrides[key] === undefined) delete estimate[key];
    expect(evaluateThreshold(estimate, against)).toBe(verdict);
  });

  it("never alerts on a market estimate", () => {
    expect(evaluateThreshold({ ...marketEstimate(), samples: 50 }, threshold(0))).toBe("review");
  });
});

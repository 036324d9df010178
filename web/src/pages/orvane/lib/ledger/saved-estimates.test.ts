import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { currentEstimate, ESTIMATE_TTL_MS, latestEstimate } from "./saved-estimates";
import { demoEstimate } from "../../testing/ledger-fixtures";
import { seededRepository } from "../../testing/seeded-repository";

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(1_000_000);
});
afterEach(() => vi.useRealTimers());

describe("saved estimates", () => {
  it("finds the latest estimate of a revision and calls it current only while fresh and present", async () => {
    const { ledger, items } = await seededRepository();
    const item = items[0]!;
    const older = demoEstimate({ fetchedAt: 1 });
    const newer = demoEstimate({ fetchedAt: 1_000_000 - ESTIMATE_TTL_MS + 1 });
    const withValuations = {
      ...ledger,
      valuations: [
        { jobId: "a", itemId: item.id, revision: 1, estimate: older },
        { jobId: "b", itemId: item.id, revision: 1, estimate: newer },
        { jobId: "c", itemId: item.id, revision: 2, estimate: demoEstimate() },
      ],
    };
    expect(latestEstimate(withValuations, item)).toBe(newer);
    expect(currentEstimate(withValuations, item)).toBe(newer);
    vi.setSystemTime(1_000_001);
    expect(currentEstimate(withValuations, item)).toBeUndefined();
    expect(latestEstimate(withValuations, item)).toBe(newer);
    vi.setSystemTime(1_000_000);
    const absent = { ...withValuations, inventory: { ...ledger.inventory, items: [{ ...item, status: "absent" as const }] } };
    expect(currentEstimate(absent, item)).toBeUndefined();
    expect(currentEstimate(withValuations, { ...item, revision: 2 })).toBeUndefined();
    expect(latestEstimate({ valuations: [] }, item)).toBeUndefined();
  });
});

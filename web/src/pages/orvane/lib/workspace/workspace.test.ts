import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { alert, demoEstimate, fullDocument, item } from "../../testing/ledger-fixtures";
import type { Draft, LedgerDocument } from "../ledger/types";
import { groupedQuantity, keepPresent, MAX_TIMER_DELAY_MS, nextExpiryDelay, nextSampleIndex, surfacedAlerts, workspaceMetrics } from "./workspace";

const NOW = 10_000_000;

/** One present item with a fresh, sure estimate of 0.12 HR and one alert under the current threshold. */
function alerted(change: (ledger: Draft<LedgerDocument>) => void = () => undefined): LedgerDocument {
  const ledger = fullDocument();
  ledger.valuations = [{ jobId: "job-1", itemId: "item-1", revision: 1, estimate: demoEstimate({ fetchedAt: NOW - 1000 }) }];
  change(ledger);
  return ledger;
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
});
afterEach(() => vi.useRealTimers());

describe("surfacedAlerts", () => {
  it("surfaces an alert of the present revision under the current threshold", () => {
    expect(surfacedAlerts(alerted()).map(({ item }) => item.id)).toEqual(["item-1"]);
  });

  it.each<[string, (ledger: Draft<LedgerDocument>) => void]>([
    ["the item revision is gone", (d) => (d.alerts = [alert({ revision: 2 })])],
    ["the item is absent", (d) => (d.inventory.items = [item({ status: "absent" })])],
    ["the threshold was changed since", (d) => (d.threshold = { value: 0.1, currency: "HR", version: 2 })],
    ["the estimate aged out", (d) => (d.valuations[0]!.estimate.fetchedAt = NOW - 600_000)],
    ["the estimate fell below the threshold", (d) => (d.threshold = { value: 0.5, currency: "HR", version: 1 })],
    ["the threshold is in WSS", (d) => ((d.threshold = { value: 0.1, currency: "WSS", version: 1 }), (d.alerts = [alert({ threshold: d.threshold })]))],
    ["the estimate needs review", (d) => (d.valuations[0]!.estimate.confidence = "review")],
  ])("hides it when %s", (_name, change) => {
    expect(surfacedAlerts(alerted(change))).toEqual([]);
  });

  it("shows one alert per item, in the order of first alerts, with the last one", () => {
    const ledger = alerted((d) => {
      d.inventory.items.push(item({ id: "item-2", hash: "hash-2" }));
      d.valuations.push({ jobId: "job-2", itemId: "item-2", revision: 1, estimate: demoEstimate({ fetchedAt: NOW }) });
      d.alerts = [alert({ id: "a" }), alert({ id: "b", itemId: "item-2" }), alert({ id: "c" })];
    });
    expect(surfacedAlerts(ledger).map(({ item, alert }) => [item.id, alert.id])).toEqual([
      ["item-1", "c"],
      ["item-2", "b"],
    ]);
  });
});

describe("workspaceMetrics", () => {
  it("counts items that are not absent, distinct first sightings among them, jobs and surfaced alerts", () => {
    const ledger = alerted((d) => {
      d.inventory.items.push(item({ id: "gone", status: "absent" }), item({ id: "unsure", status: "ambiguous" }));
      d.history = [
        { type: "new", itemId: "item-1", at: 1, detail: "" },
        { type: "new", itemId: "item-1", at: 2, detail: "" },
        { type: "new", itemId: "gone", at: 1, detail: "" },
        { type: "moved", itemId: "unsure", at: 1, detail: "" },
      ];
    });
    expect(workspaceMetrics(ledger, surfacedAlerts(ledger))).toEqual({ trackedItems: 2, firstSeen: 1, priceChecks: 1, thresholdAlerts: 1 });
    expect(workspaceMetrics(undefined, [])).toEqual({ trackedItems: 0, firstSeen: 0, priceChecks: 0, thresholdAlerts: 0 });
  });
});

describe("nextExpiryDelay", () => {
  it.each<[string, number[], number | undefined]>([
    ["no estimate is current", [NOW - 600_000], undefined],
    ["the earliest expiry in the future, plus 1 ms", [NOW - 100_000, NOW - 500_000, NOW - 700_000], 100_001],
    ["an estimate dated far ahead within the timer limit", [NOW + 40 * 86_400_000], MAX_TIMER_DELAY_MS],
  ])("answers %s", (_name, fetched, delay) => {
    const ledger = fullDocument();
    ledger.valuations = fetched.map((fetchedAt, index) => ({ jobId: `job-${index}`, itemId: "item-1", revision: 1, estimate: demoEstimate({ fetchedAt }) }));
    expect(nextExpiryDelay(ledger, NOW)).toBe(delay);
  });
});

describe("keepPresent", () => {
  it("drops ids that are not present and keeps the same list when nothing is dropped", () => {
    const ledger = fullDocument();
    ledger.inventory.items.push(item({ id: "gone", status: "absent" }), item({ id: "unsure", status: "ambiguous" }));
    const selection = ["item-1"];
    expect(keepPresent(selection, ledger)).toBe(selection);
    expect(keepPresent(["gone", "item-1", "unsure", "never"], ledger)).toEqual(["item-1"]);
  });
});

describe("nextSampleIndex", () => {
  it.each<[string, string[], string, number]>([
    ["no sample", ["other"], "other", 0],
    ["the second among the stored snapshots", ["sample-1", "sample-2"], "sample-2", 2],
    ["the inventory's snapshot alone", [], "sample-3", 3],
  ])("finds %s", (_name, stored, current, next) => {
    const ledger = fullDocument();
    ledger.snapshots = stored.map((id) => ({ ...ledger.snapshots[0]!, id }));
    ledger.inventory.snapshotId = current;
    expect(nextSampleIndex(ledger)).toBe(next);
  });
});

describe("groupedQuantity", () => {
  it.each([
    ["en-US-u-va-posix", 125_000, "125,000"],
    ["en-US", 1_250, "1,250"],
    ["de-DE", 1_234_567, "1.234.567"],
    ["es-ES", 1_250, "1.250"],
    ["en-US", 11, "11"],
  ])("groups a quantity in %s, even where the locale itself has no grouping", (locale, quantity, shown) => {
    expect(groupedQuantity(quantity, locale)).toBe(shown);
  });
});

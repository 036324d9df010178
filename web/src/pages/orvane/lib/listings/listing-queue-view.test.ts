import { describe, expect, it } from "vitest";
import type { ManualListingResult, QueuedListing } from "./listing-queue";
import { countdownUntil, pendingCount, queueEntryButtons, queuePositions, queueSecondsLeft, shownQueueResult } from "./listing-queue-view";
import { attempt } from "../../testing/ledger-fixtures";
import { queuedListing } from "../../testing/listing-fixtures";

const result = (overrides: Partial<ManualListingResult> = {}): ManualListingResult => attempt({ state: "uncertain", ...overrides });

describe("countdown", () => {
  it.each([
    [2500, 0, 3],
    [2500, 1000, 2],
    [2500, 2000, 1],
    [2500, 2500, 0],
    [2500, 9000, 0],
    [0, 100, 0],
    [Number.POSITIVE_INFINITY, 0, 0],
    [Number.NaN, 0, 0],
  ])("readyAt %d at clock %d leaves %d s", (readyAt, clock, seconds) => {
    expect(queueSecondsLeft(readyAt, clock)).toBe(seconds);
  });

  it.each([
    [true, 2500, 0, true],
    [true, 2500, 2500, false],
    [true, 0, 100, false],
    [true, Number.POSITIVE_INFINITY, 0, false],
    [false, 2500, 0, false],
  ])("queued %s, readyAt %d, clock %d: runs %s", (queued, readyAt, clock, runs) => {
    expect(countdownUntil(queued, readyAt) > clock).toBe(runs);
  });
});

describe("pending entries", () => {
  it("counts a submitting entry ahead of the queued ones in their positions", () => {
    const queue: QueuedListing[] = [
      queuedListing({ id: "done", state: "confirmed" }),
      queuedListing({ id: "a", state: "submitting" }),
      queuedListing({ id: "b" }),
      queuedListing({ id: "gone", state: "cancelled" }),
      queuedListing({ id: "c" }),
    ];
    expect(pendingCount(queue)).toBe(3);
    expect([...queuePositions(queue)]).toEqual([
      ["b", 2],
      ["c", 3],
    ]);
  });
});

describe("shownQueueResult", () => {
  const entry = (saved?: ManualListingResult) => queuedListing({ state: "uncertain", ...(saved ? { result: saved } : {}) });

  it.each([
    ["no saved result", undefined, result(), "recent"],
    ["no recent result", result(), undefined, "saved"],
    ["a later check", result(), result({ state: "confirmed", listingId: "l1", checkedAt: 3500 }), "recent"],
    ["an earlier check", result({ checkedAt: 3600 }), result({ state: "confirmed", checkedAt: 3500 }), "saved"],
    ["the same time, higher rank", result(), result({ state: "failed" }), "recent"],
    ["the same time, lower rank", result({ state: "confirmed" }), result(), "saved"],
    ["the same time and state, saved one unsaved", result({ unsaved: true }), result(), "recent"],
    ["the same time and state, both saved", result(), result({ error: "copy" }), "saved"],
    ["another attempt created later", result(), result({ id: "attempt-2", createdAt: 9000 }), "saved"],
  ])("%s: shows the %s result", (_, saved, recent, expected) => {
    expect(shownQueueResult(entry(saved), recent, () => undefined)).toBe(expected === "recent" ? recent : saved);
  });

  it("puts the provider's unsaved receipt of the shown attempt in its place", () => {
    const receipt = result({ state: "confirmed", listingId: "l1" });
    const shown = shownQueueResult(entry(result()), undefined, (id) => (id === "attempt-1" ? receipt : undefined));
    expect(shown).toEqual({ ...receipt, unsaved: true });
  });
});

describe("queueEntryButtons", () => {
  it.each<[string, Partial<QueuedListing>, ManualListingResult | undefined, ReturnType<typeof queueEntryButtons>]>([
    ["queued", {}, undefined, { cancel: true, recovery: undefined, dismiss: false }],
    ["submitting", { state: "submitting" }, result({ state: "submitting" }), { cancel: false, recovery: undefined, dismiss: false }],
    ["uncertain", { state: "uncertain" }, result(), { cancel: false, recovery: "check", dismiss: true }],
    ["uncertain without a result", { state: "uncertain" }, undefined, { cancel: false, recovery: undefined, dismiss: true }],
    ["confirmed but unsaved", { state: "confirmed" }, result({ state: "confirmed", unsaved: true }), { cancel: false, recovery: "save", dismiss: true }],
    ["failed", { state: "failed" }, result({ state: "failed" }), { cancel: false, recovery: undefined, dismiss: true }],
    ["cancelled", { state: "cancelled" }, undefined, { cancel: false, recovery: undefined, dismiss: true }],
  ])("%s", (_, overrides, shown, buttons) => {
    expect(queueEntryButtons(queuedListing(overrides), shown)).toEqual(buttons);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createListingQueue, DUPLICATE_ENTRY_MESSAGE, ListingQueueDelay, RETRIES_EXHAUSTED_MESSAGE, TIMER_DELAY_MAX } from "./listing-queue";
import type { ListingReadiness, ListingSend, ManualListingResult, QueuedListing } from "./listing-queue";
import { attempt, liveRealm } from "../../testing/ledger-fixtures";
import type { Draft } from "../ledger/types";

const T0 = Date.UTC(2026, 10, 2, 9, 15);
const DAY = 86_400_000;

const metadata = (itemId = "item-1", realm = liveRealm()) => ({
  realm,
  input: { itemId, revision: 1, amount: 1.5, currency: "HR" as const, note: "" },
  itemName: "Harlequin Crest",
  location: "Shared 1 · 1,1",
  quantity: 1,
});

const receipt = (overrides: Partial<ManualListingResult> = {}): Draft<ManualListingResult> => attempt({ state: "confirmed", listingId: "l1", ...overrides });

interface Outcome {
  resolve: (value: ManualListingResult) => void;
  reject: (error: unknown) => void;
}

/** A send whose outcome the test decides, counting its calls. */
function controlledSend() {
  const outcomes: Outcome[] = [];
  const send = vi.fn<ListingSend>(
    () =>
      new Promise<ManualListingResult>((resolve, reject) => {
        outcomes.push({ resolve, reject });
      }),
  );
  return {
    send,
    resolve: (value: ManualListingResult) => outcomes.at(-1)!.resolve(value),
    reject: (error: unknown) => outcomes.at(-1)!.reject(error),
  };
}

function harness(initial: ListingReadiness = { busy: false, readyAt: 0 }) {
  let answer: ListingReadiness | (() => ListingReadiness) = initial;
  const published: { entries: QueuedListing[]; readyAt: number }[] = [];
  let observer: ((entries: QueuedListing[]) => void) | undefined;
  const readiness = vi.fn(() => (typeof answer === "function" ? answer() : answer));
  const queue = createListingQueue({
    readiness,
    onChange: (entries, readyAt) => {
      published.push({ entries, readyAt });
      observer?.(entries);
    },
  });
  return {
    queue,
    readiness,
    published,
    last: () => published.at(-1)!,
    states: () => published.at(-1)!.entries.map((entry) => entry.state),
    setReadiness: (next: ListingReadiness | (() => ListingReadiness)) => {
      answer = next;
    },
    observe: (next: (entries: QueuedListing[]) => void) => {
      observer = next;
    },
  };
}

/** Lets the timers due by now fire and the sends' outcomes settle. */
const tick = (ms = 0) => vi.advanceTimersByTimeAsync(ms);

beforeEach(() => {
  vi.useFakeTimers({ now: T0 });
});

afterEach(() => {
  vi.useRealTimers();
});

describe("adding and sending", () => {
  it("returns a queued copy and sends only from a wake-up of delay 0", async () => {
    const h = harness();
    const { send, resolve } = controlledSend();
    const added = h.queue.add(metadata(), send);
    expect(added).toMatchObject({ state: "queued", queuedAt: T0, itemName: "Harlequin Crest", quantity: 1 });
    expect(send).not.toHaveBeenCalled();
    h.queue.wake();
    expect(send).not.toHaveBeenCalled();
    await tick();
    expect(send).toHaveBeenCalledTimes(1);
    expect(h.states()).toEqual(["submitting"]);
    resolve(receipt());
    await tick();
    expect(h.last()).toMatchObject({ readyAt: 0, entries: [{ state: "confirmed", result: receipt() }] });
    expect(h.last().entries[0]).not.toHaveProperty("error");
  });

  it("refuses a duplicate while active, and accepts it once finished or under another realm", async () => {
    const h = harness();
    const { send, resolve } = controlledSend();
    h.queue.add(metadata(), send);
    const count = h.published.length;
    expect(() => h.queue.add(metadata(), send)).toThrow(DUPLICATE_ENTRY_MESSAGE);
    expect(h.published).toHaveLength(count);
    await tick();
    expect(() => h.queue.add(metadata(), send)).toThrow(DUPLICATE_ENTRY_MESSAGE);
    expect(() => h.queue.add(metadata("item-1", { ...liveRealm(), hardcore: true }), send)).not.toThrow();
    resolve(receipt({ state: "failed", error: "The market rejected the listing (HTTP 400)." }));
    await tick();
    expect(() => h.queue.add(metadata(), send)).not.toThrow();
  });

  it("sends nothing and arms no timer while busy, still publishing the ready time", async () => {
    const h = harness({ busy: true, readyAt: T0 + 5000 });
    const { send } = controlledSend();
    h.queue.add(metadata(), send);
    expect(h.last().readyAt).toBe(T0 + 5000);
    expect(vi.getTimerCount()).toBe(0);
    await tick(60_000);
    expect(send).not.toHaveBeenCalled();
    h.setReadiness({ busy: false, readyAt: T0 + 5000 });
    h.queue.wake();
    await tick();
    expect(send).toHaveBeenCalledTimes(1);
  });

  it("waits for the ready time, then sends the entries in order, one at a time", async () => {
    const h = harness({ busy: false, readyAt: T0 + 30_000 });
    const a = controlledSend();
    const b = controlledSend();
    h.queue.add(metadata("a"), a.send);
    h.queue.add(metadata("b"), b.send);
    await tick(29_999);
    expect(a.send).not.toHaveBeenCalled();
    await tick(1);
    expect(a.send).toHaveBeenCalledTimes(1);
    h.setReadiness({ busy: false, readyAt: 0 });
    expect(h.last().readyAt).toBe(T0 + 30_000);
    h.queue.wake();
    expect(h.last().readyAt).toBe(0);
    await tick(60_000);
    expect(b.send).not.toHaveBeenCalled();
    a.resolve(receipt());
    await tick();
    expect(b.send).toHaveBeenCalledTimes(1);
  });
});

describe("delays and receipts", () => {
  it("sends a delayed entry again at its time, ahead of later entries", async () => {
    const h = harness();
    const a = controlledSend();
    const b = controlledSend();
    h.queue.add(metadata("a"), a.send);
    h.queue.add(metadata("b"), b.send);
    await tick();
    a.reject(new ListingQueueDelay(T0 + 60_000));
    await tick();
    expect(h.states()).toEqual(["queued", "queued"]);
    expect(h.last().readyAt).toBe(T0 + 60_000);
    await tick(59_000);
    expect([a.send.mock.calls.length, b.send.mock.calls.length]).toEqual([1, 0]);
    await tick(1000);
    expect([a.send.mock.calls.length, b.send.mock.calls.length]).toEqual([2, 0]);
    a.resolve(receipt());
    await tick();
    expect(b.send).toHaveBeenCalledTimes(1);
  });

  it("fails an entry on its fourth delay, after four sends and never a fifth", async () => {
    const h = harness();
    const { send, reject } = controlledSend();
    h.queue.add(metadata(), send);
    for (let round = 1; round <= 4; round += 1) {
      await tick();
      expect(send).toHaveBeenCalledTimes(round);
      // A time already passed still counts as a retry.
      reject(new ListingQueueDelay(T0 - 1));
      await tick();
    }
    await tick(DAY);
    expect(send).toHaveBeenCalledTimes(4);
    expect(h.last().entries[0]).toMatchObject({ state: "failed", error: RETRIES_EXHAUSTED_MESSAGE });
  });

  it.each([
    ["uncertain", "uncertain"],
    ["submitting", "uncertain"],
    ["preview", "uncertain"],
    ["failed", "failed"],
    ["confirmed", "confirmed"],
  ] as const)("takes a %s receipt as %s and never sends it again", async (state, expected) => {
    const h = harness();
    const { send, resolve } = controlledSend();
    h.queue.add(metadata(), send);
    await tick();
    resolve(receipt({ state, error: "text", unsaved: true }));
    await tick(DAY);
    expect(send).toHaveBeenCalledTimes(1);
    expect(h.last().entries[0]).toMatchObject({ state: expected, error: "text", result: { state, unsaved: true } });
  });

  it("fails an entry whose send fails otherwise, with the message or the thrown text", async () => {
    const h = harness();
    const a = controlledSend();
    const b = controlledSend();
    h.queue.add(metadata("a"), a.send);
    h.queue.add(metadata("b"), b.send);
    await tick();
    a.reject(new Error("busy"));
    await tick();
    b.reject("sessionExpired");
    await tick();
    expect(h.last().entries.map(({ state, error }) => [state, error])).toEqual([
      ["failed", "busy"],
      ["failed", "sessionExpired"],
    ]);
    expect(h.last().entries[0]).not.toHaveProperty("result");
  });

  it("records a later receipt by its id, clearing an earlier error text", async () => {
    const h = harness();
    const { send, resolve } = controlledSend();
    h.queue.add(metadata(), send);
    await tick();
    resolve(receipt({ state: "uncertain", error: "lost" }));
    await tick();
    const count = h.published.length;
    h.queue.recordResult(receipt({ id: "another" }));
    expect(h.published).toHaveLength(count);
    const later = receipt({ state: "confirmed" });
    h.queue.recordResult(later);
    later.state = "failed";
    expect(h.last().entries[0]).toMatchObject({ state: "confirmed", result: { state: "confirmed" } });
    expect(h.last().entries[0]).not.toHaveProperty("error");
    h.last().entries[0]!.state = "queued";
    h.queue.wake();
    expect(h.states()).toEqual(["confirmed"]);
  });
});

describe("cancelling and dismissing", () => {
  it("cancels only a queued entry, publishing it without error", async () => {
    const h = harness({ busy: false, readyAt: T0 + 1000 });
    const a = controlledSend();
    const b = controlledSend();
    const first = h.queue.add(metadata("a"), a.send);
    const second = h.queue.add(metadata("b"), b.send);
    await tick(1000);
    const count = h.published.length;
    h.queue.cancel(first.id);
    h.queue.cancel("absent");
    expect(h.published).toHaveLength(count);
    h.queue.cancel(second.id);
    expect(h.last().entries[1]).toMatchObject({ state: "cancelled" });
    expect(h.last().entries[1]).not.toHaveProperty("error");
    a.resolve(receipt());
    await tick();
    const finished = h.published.length;
    h.queue.cancel(first.id);
    expect(h.published).toHaveLength(finished);
    expect(b.send).not.toHaveBeenCalled();
  });

  type Send = ReturnType<typeof controlledSend>;
  it.each([
    { name: "a receipt", outcome: (s: Send) => s.resolve(receipt({ state: "failed" })), state: "failed", error: undefined },
    { name: "a delay", outcome: (s: Send) => s.reject(new ListingQueueDelay(T0)), state: "cancelled", error: "signed out" },
    { name: "a failure", outcome: (s: Send) => s.reject(new Error("lost")), state: "cancelled", error: "signed out" },
  ])("while a send is out, $name after cancelPending ends the entry $state", async ({ outcome, state, error }) => {
    const h = harness();
    const a = controlledSend();
    const b = controlledSend();
    h.queue.add(metadata("a"), a.send);
    h.queue.add(metadata("b"), b.send);
    await tick();
    h.queue.cancelPending("signed out");
    expect(h.states()).toEqual(["submitting", "cancelled"]);
    outcome(a);
    await tick(DAY);
    expect(h.last().entries[0]?.state).toBe(state);
    expect(h.last().entries[0]?.error).toBe(error);
    expect(a.send).toHaveBeenCalledTimes(1);
    expect(h.last().entries[1]).toMatchObject({ state: "cancelled", error: "signed out" });
  });

  it("never calls a send cancelled by an observer of its submitting publication", async () => {
    const h = harness();
    const { send } = controlledSend();
    h.queue.add(metadata(), send);
    let changed = false;
    h.observe((entries) => {
      if (entries[0]?.state !== "submitting" || changed) return;
      changed = true;
      h.queue.cancelPending("realm changed");
    });
    await tick();
    expect(send).not.toHaveBeenCalled();
    expect(h.last()).toMatchObject({ readyAt: 0, entries: [{ state: "cancelled", error: "realm changed" }] });
  });

  it("dismisses only finished entries and keeps the published time", async () => {
    const h = harness({ busy: false, readyAt: T0 + 5000 });
    const first = h.queue.add(metadata("a"), controlledSend().send);
    const second = h.queue.add(metadata("b"), controlledSend().send);
    const count = h.published.length;
    h.queue.dismiss(first.id);
    h.queue.dismiss("absent");
    expect(h.published).toHaveLength(count);
    h.queue.cancel(first.id);
    h.queue.dismiss(first.id);
    expect(h.last()).toMatchObject({ readyAt: T0 + 5000, entries: [{ id: second.id, state: "queued" }] });
  });
});

describe("readiness and timers", () => {
  it("fails every queued entry in turn while readiness throws, ending at time 0", () => {
    const h = harness();
    h.setReadiness({ busy: true, readyAt: 0 });
    h.queue.add(metadata("a"), controlledSend().send);
    h.queue.add(metadata("b"), controlledSend().send);
    h.setReadiness(() => {
      throw new Error("signedOut");
    });
    h.queue.wake();
    expect(h.last().entries.map(({ state, error }) => [state, error])).toEqual([
      ["failed", "signedOut"],
      ["failed", "signedOut"],
    ]);
    expect(h.last().readyAt).toBe(0);
    expect(h.readiness).toHaveBeenCalledTimes(4);
    expect(h.queue.add(metadata("c"), controlledSend().send)).toMatchObject({ state: "failed", error: "signedOut" });
  });

  it("leaves an entry the owner cancelled inside readiness cancelled, not failed", async () => {
    const h = harness();
    h.setReadiness(() => {
      h.queue.cancelPending("sessionExpired");
      throw new Error("sessionExpired");
    });
    const { send } = controlledSend();
    h.queue.add(metadata(), send);
    await tick(DAY);
    expect(h.last()).toMatchObject({ readyAt: 0, entries: [{ state: "cancelled", error: "sessionExpired" }] });
    expect(send).not.toHaveBeenCalled();
  });

  it("neither sends nor reschedules an entry the owner cancelled inside a readiness that answers ready", async () => {
    const h = harness();
    const { send } = controlledSend();
    h.queue.add(metadata(), send);
    h.setReadiness(() => {
      h.queue.cancelPending("realm changed");
      return { busy: false, readyAt: 0 };
    });
    const count = h.published.length;
    await tick();
    expect(send).not.toHaveBeenCalled();
    expect(h.published.slice(count).map((publication) => publication.entries[0]?.state)).toEqual(["cancelled"]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("keeps one timer when readiness wakes the queue from inside a pass", async () => {
    const h = harness();
    let nested = false;
    h.setReadiness(() => {
      if (!nested) {
        nested = true;
        h.queue.wake();
        nested = false;
      }
      return { busy: false, readyAt: T0 + 1000 };
    });
    const { send } = controlledSend();
    h.queue.add(metadata(), send);
    expect(vi.getTimerCount()).toBe(1);
    await tick(1000);
    expect(send).toHaveBeenCalledTimes(1);
  });

  it("reaches a wake time 30 days ahead in capped steps, sending nothing early", async () => {
    const h = harness({ busy: false, readyAt: T0 + 30 * DAY });
    const timers = vi.spyOn(globalThis, "setTimeout");
    const { send } = controlledSend();
    h.queue.add(metadata(), send);
    expect(timers.mock.calls.at(-1)?.[1]).toBe(TIMER_DELAY_MAX);
    await tick(TIMER_DELAY_MAX);
    expect(send).not.toHaveBeenCalled();
    expect(timers.mock.calls.at(-1)?.[1]).toBe(30 * DAY - TIMER_DELAY_MAX);
    await tick(30 * DAY - TIMER_DELAY_MAX);
    expect(send).toHaveBeenCalledTimes(1);
  });

  it.each<{ name: string; checkAt?: number; delay: number }>([
    { name: "a check time ahead of the ready time", checkAt: T0 + 10_000, delay: 10_000 },
    { name: "a check time already passed", checkAt: T0, delay: 60_000 },
    { name: "no check time", delay: 60_000 },
  ])("with $name wakes after $delay ms", async ({ checkAt, delay }) => {
    const h = harness({ busy: false, readyAt: T0 + 60_000, ...(checkAt !== undefined && { checkAt }) });
    const timers = vi.spyOn(globalThis, "setTimeout");
    const { send } = controlledSend();
    h.queue.add(metadata(), send);
    expect(timers.mock.calls.at(-1)?.[1]).toBe(delay);
    const consulted = h.readiness.mock.calls.length;
    await tick(delay);
    expect(h.readiness.mock.calls.length).toBe(consulted + 1);
    expect(send).toHaveBeenCalledTimes(delay === 60_000 ? 1 : 0);
  });

  it("publishes time 0 from every pass with nothing queued or a send running", async () => {
    const h = harness({ busy: false, readyAt: 0 });
    h.queue.wake();
    expect(h.last()).toEqual({ entries: [], readyAt: 0 });
    h.queue.add(metadata("a"), controlledSend().send);
    h.setReadiness({ busy: false, readyAt: T0 + 5000 });
    h.queue.add(metadata("b"), controlledSend().send);
    expect(h.last().readyAt).toBe(T0 + 5000);
    h.setReadiness({ busy: false, readyAt: 0 });
    h.queue.wake();
    await tick();
    h.queue.wake();
    expect(h.last()).toMatchObject({ readyAt: 0, entries: [{ state: "submitting" }, { state: "queued" }] });
  });

  it("hands out copies that cannot change its entries", () => {
    const h = harness({ busy: true, readyAt: 0 });
    const input = metadata();
    const added = h.queue.add(input, controlledSend().send);
    added.input.itemId = "changed";
    input.realm.account = "changed";
    h.last().entries[0]!.itemName = "changed";
    h.queue.wake();
    expect(h.last().entries[0]).toMatchObject({ input: { itemId: "item-1" }, realm: { account: "sample" }, itemName: "Harlequin Crest" });
  });
});

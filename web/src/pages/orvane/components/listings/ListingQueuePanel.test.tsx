import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ManualListingResult, QueuedListing } from "../../lib/listings/listing-queue";
import { deferred } from "../../testing/deferred";
import { shownText } from "../../testing/shown-text";
import { fakeListingProvider } from "../../testing/fake-listing-provider";
import { attempt } from "../../testing/ledger-fixtures";
import { queuedListing } from "../../testing/listing-fixtures";
import { ListingQueuePanel, type ListingQueuePanelProps } from "./ListingQueuePanel";
import { unavailable } from "../../testing/unavailable";

afterEach(() => vi.useRealTimers());

const T0 = Date.UTC(2026, 10, 2, 9, 15);
const UNCERTAIN_HELP = /The request may have created a listing/;

const result = (overrides: Partial<ManualListingResult> = {}): ManualListingResult =>
  attempt({ state: "uncertain", error: "The create request timed out", ...overrides });

function show(props: Partial<ListingQueuePanelProps> = {}) {
  const fake = fakeListingProvider();
  const onChanged = vi.fn(() => Promise.resolve());
  const all: ListingQueuePanelProps = { queue: [queuedListing()], readyAt: 0, provider: fake.provider, busy: false, onChanged, ...props };
  const view = render(<ListingQueuePanel {...all} />);
  const rerender = (next: Partial<ListingQueuePanelProps>) => view.rerender(<ListingQueuePanel {...all} {...next} />);
  return { ...fake, onChanged, rerender, view };
}

const entry = (name: string) => screen.getByRole("article", { name });
const buttonsOf = (article: HTMLElement) =>
  within(article)
    .queryAllByRole("button")
    .map((found) => found.textContent);
const countdown = () => document.querySelector(".ov-queue-countdown")?.textContent;
const shortcut = () => document.querySelector(".ov-queue-shortcut");

describe("ListingQueuePanel", () => {
  it("renders nothing, not even the shortcut, for an empty queue", () => {
    const { view } = show({ queue: [] });
    expect(view.container.innerHTML).toBe("");
  });

  it("shows each entry with its ask, state and position among the pending ones", () => {
    show({
      queue: [
        queuedListing({ id: "a", itemName: "A", state: "submitting" }),
        queuedListing({ id: "b", itemName: "B", input: { ...queuedListing().input, amount: 12, currency: "WSS", note: "quick sale" } }),
        queuedListing({ id: "c", itemName: "C", quantity: 3 }),
      ],
    });
    const section = screen.getByRole("region", { name: "Listing queue" });
    expect(section.id).toBe("ov-listing-queue");
    expect(section.tabIndex).toBe(-1);
    expect(within(section).getAllByText("Pending listings: 3")[0]!.className).toBe("ov-badge");
    expect(within(entry("A")).getByRole("status").textContent).toBe("Submitting listing");
    expect(within(entry("A")).queryByText(/Queue position/)).toBeNull();
    expect(within(entry("B")).getByText("Queue position 2")).toBeTruthy();
    expect(within(entry("B")).getByText(shownText("12 WSS · quick sale")).className).toBe("ov-managed-price");
    expect(within(entry("B")).getByRole("status").textContent).toBe("Queued");
    expect(within(entry("C")).getByText("Queue position 3")).toBeTruthy();
    expect(within(entry("C")).getByText(shownText("Shared Stash 1 · Quantity: 3"))).toBeTruthy();
    expect(within(entry("C")).getByText("5 HR")).toBeTruthy();
    expect(shortcut()?.getAttribute("href")).toBe("#ov-listing-queue");
    expect(shortcut()?.textContent).toBe("Listing queuePending listings: 3");
  });

  it.each<[string, Partial<QueuedListing>, string[]]>([
    ["queued", {}, ["Cancel"]],
    ["submitting", { state: "submitting" }, []],
    ["cancelled", { state: "cancelled", error: "The sign-in session or realm changed. Review this item again to queue it." }, ["Dismiss"]],
    ["confirmed", { state: "confirmed", result: result({ state: "confirmed", listingId: "l1", error: undefined }) }, ["Dismiss"]],
    ["failed", { state: "failed", error: "Listing rate limit persisted after three retries. Review the item before trying again." }, ["Dismiss"]],
  ])("offers the buttons of a %s entry, Cancel even while busy", (_, overrides, buttons) => {
    const { provider } = show({ queue: [queuedListing(overrides)], busy: true });
    const card = entry("Harlequin Crest");
    expect(buttonsOf(card)).toEqual(buttons);
    if (overrides.error) expect(within(card).getByText(overrides.error).className).toBe("ov-error");
    for (const found of within(card).queryAllByRole("button")) fireEvent.click(found);
    expect(provider.cancelQueued.mock.calls).toEqual(buttons.includes("Cancel") ? [["entry-1"]] : []);
    expect(provider.dismissQueued.mock.calls).toEqual(buttons.includes("Dismiss") ? [["entry-1"]] : []);
  });

  it.each<[string, Partial<QueuedListing>, string]>([
    // The queue's own stash read before the create answered 500: the send failed with the connection's code.
    ["a failed send", { state: "failed", error: "requestFailed" }, "The request failed or timed out. Your saved inventory is unchanged. Try again manually."],
    // The write was refused before it went out, with the code of the session's end.
    ["its result", { state: "failed", result: result({ state: "failed", error: "sessionExpired" }) }, "Your session expired. Sign in again to refresh."],
  ])("shows the connection code of %s as its text", (_, overrides, text) => {
    show({ queue: [queuedListing(overrides)] });
    const card = entry("Harlequin Crest");
    expect(within(card).getByRole("status").textContent).toBe("Listing rejected");
    expect(within(card).getByText(text).className).toBe("ov-error");
  });

  it("checks an uncertain creation and shows the listing it confirms", async () => {
    const uncertain = result();
    const { provider, onChanged } = show({ queue: [queuedListing({ state: "uncertain", result: uncertain })] });
    const card = entry("Harlequin Crest");
    expect(within(card).getByRole("status").className).toBe("ov-badge review");
    expect(within(card).getByText("The create request timed out")).toBeTruthy();
    expect(within(card).getByText(UNCERTAIN_HELP)).toBeTruthy();
    expect(buttonsOf(card)).toEqual(["Check listing status", "Dismiss"]);

    const check = deferred<ManualListingResult>();
    provider.check.mockReturnValueOnce(check.promise);
    fireEvent.click(within(card).getByRole("button", { name: "Check listing status" }));
    expect(provider.check).toHaveBeenCalledWith("attempt-1");
    expect(unavailable(within(card).getByRole("button", { name: "Check listing status" }))).toBe(true);
    await act(async () => check.resolve(result({ state: "confirmed", listingId: "listing_7", error: undefined, checkedAt: 3500 })));
    expect(onChanged).toHaveBeenCalledTimes(1);
    expect(within(card).getByRole("status").textContent).toBe("Listing created");
    expect(within(card).getByRole("link", { name: "View listing" }).getAttribute("href")).toContain("listing_7");
    expect(within(card).queryByText(UNCERTAIN_HELP)).toBeNull();
    expect(buttonsOf(card)).toEqual(["Dismiss"]);
    expect(shortcut()?.textContent).toBe("Listing queueReview results");
  });

  it.each([
    ["confirmed", "Listing created", /Zarn confirmed this listing, but its receipt could not be saved locally/],
    ["failed", "Listing rejected", /Zarn rejected this listing, but its result could not be saved locally/],
  ] as const)("offers to save a %s receipt waiting in memory in place of the check", (state, badge, unsavedText) => {
    const { receipts, rerender } = show({ queue: [queuedListing({ state: "uncertain", result: result() })] });
    receipts.set("attempt-1", result({ state, listingId: state === "confirmed" ? "listing_7" : undefined, unsaved: true }));
    rerender({});
    const card = entry("Harlequin Crest");
    expect(within(card).getByRole("status").textContent).toBe(badge);
    expect(within(card).getByText(unsavedText)).toBeTruthy();
    expect(within(card).queryByText(UNCERTAIN_HELP)).toBeNull();
    expect(buttonsOf(card)).toEqual(["Save receipt locally", "Dismiss"]);
  });

  it("keeps the save button while a save fails again, and drops it once the receipt is saved", async () => {
    const { provider, receipts, rerender } = show({ queue: [queuedListing({ state: "confirmed", result: result() })] });
    const receipt = result({ state: "confirmed", listingId: "listing_7", error: undefined, unsaved: true });
    receipts.set("attempt-1", receipt);
    rerender({});
    const save = () => act(async () => fireEvent.click(screen.getByRole("button", { name: "Save receipt locally" })));
    provider.saveReceipt.mockResolvedValueOnce(receipt);
    await save();
    expect(buttonsOf(entry("Harlequin Crest"))).toEqual(["Save receipt locally", "Dismiss"]);
    provider.saveReceipt.mockImplementationOnce(async () => {
      receipts.delete("attempt-1");
      return { ...receipt, unsaved: undefined, checkedAt: 3500 };
    });
    await save();
    expect(provider.saveReceipt).toHaveBeenCalledWith("attempt-1");
    expect(buttonsOf(entry("Harlequin Crest"))).toEqual(["Dismiss"]);
    expect(screen.getByRole("link", { name: "View listing" })).toBeTruthy();
  });

  it.each([
    ["a connection code", new Error("budget"), "The local request limit for this hour has been reached. Try again later."],
    ["a provider refusal", new Error("Another manual request is running"), "Another manual request is running"],
    ["a failure without a message", new Error(""), "The listing action could not be completed."],
  ])("shows %s of a failed check", async (_, failure, shown) => {
    const { provider } = show({ queue: [queuedListing({ state: "uncertain", result: result() })] });
    provider.check.mockRejectedValueOnce(failure);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Check listing status" })));
    expect(screen.getByRole("alert").textContent).toBe(shown);
  });

  it("shows a failed reload after a check as the panel's error", async () => {
    const { provider } = show({
      queue: [queuedListing({ state: "uncertain", result: result() })],
      onChanged: () => Promise.reject(new Error("Orvane store lock failed")),
    });
    provider.check.mockResolvedValueOnce(result({ checkedAt: 3500 }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Check listing status" })));
    expect(screen.getByRole("alert").textContent).toBe("Orvane store lock failed");
  });

  it("drops a check's answer and error after the provider changed", async () => {
    const { provider, rerender, onChanged } = show({ queue: [queuedListing({ state: "uncertain", result: result() })] });
    const check = deferred<ManualListingResult>();
    provider.check.mockReturnValueOnce(check.promise);
    fireEvent.click(screen.getByRole("button", { name: "Check listing status" }));
    rerender({ provider: fakeListingProvider().provider });
    await act(async () => check.reject(new Error("cooldown")));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(onChanged).not.toHaveBeenCalled();
  });

  it("refuses a check while busy", () => {
    const { provider } = show({ queue: [queuedListing({ state: "uncertain", result: result() })], busy: true });
    const check = screen.getByRole("button", { name: "Check listing status" }) as HTMLButtonElement;
    expect(unavailable(check)).toBe(true);
    fireEvent.click(check);
    expect(provider.check).not.toHaveBeenCalled();
  });
});

describe("ListingQueuePanel countdown", () => {
  it("counts down each second to the ready time, then stops its timer", () => {
    vi.useFakeTimers({ now: T0 });
    const { rerender } = show({ readyAt: T0 + 2500 });
    const seen = [countdown()];
    for (let tick = 0; tick < 3; tick += 1) {
      act(() => vi.advanceTimersByTime(1000));
      seen.push(countdown());
    }
    expect(seen).toEqual(["Next attempt in 3s", "Next attempt in 2s", "Next attempt in 1s", "Ready to submit."]);
    expect(vi.getTimerCount()).toBe(0);
    rerender({ busy: true });
    expect(countdown()).toBe("Waiting for the current request to finish.");
  });

  it.each([
    ["no ready time", { readyAt: 0 }],
    ["a ready time already past", { readyAt: T0 - 1 }],
    ["no queued entry", { readyAt: T0 + 5000, queue: [queuedListing({ state: "submitting" })] }],
  ])("runs no timer with %s", (_, props) => {
    vi.useFakeTimers({ now: T0 });
    show(props);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("stops its timer when the panel unmounts or the ready time changes", () => {
    vi.useFakeTimers({ now: T0 });
    const { view, rerender } = show({ readyAt: T0 + 10_000 });
    expect(vi.getTimerCount()).toBe(1);
    rerender({ readyAt: T0 + 20_000 });
    expect(vi.getTimerCount()).toBe(1);
    expect(countdown()).toBe("Next attempt in 20s");
    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});

import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { fakeListingProvider } from "../../testing/fake-listing-provider";
import { shownText } from "../../testing/shown-text";
import { deferred } from "../../testing/deferred";
import { action, attempt, fullDocument, item, liveRealm, saleUndo } from "../../testing/ledger-fixtures";
import type { ManualListingActionResult } from "../../lib/listings/listing-actions";
import { Failure } from "../../lib/connection/manual-core";
import type { LedgerDocument, ListingAction, ListingIntent } from "../../lib/ledger/types";
import { ListingsPanel, type ListingsPanelProps } from "./ListingsPanel";
import { unavailable } from "../../testing/unavailable";

const REALM = liveRealm();
const EMPTY = "Confirmed listings created by the Orvane will appear here.";
const STILL_PRESENT = "The verified listing is still present. You may choose a new removal action.";
const CHECK_FAILED = "The status check failed. The removal outcome remains uncertain; no removal was retried.";
const PENDING_HELP = "The removal outcome is unverified. Check status manually before taking another action.";

const listed = (overrides: Partial<ListingIntent> = {}) => attempt({ state: "confirmed", listingId: "listing_1", price: "5 HR", ...overrides });

function ledger({ attempts = [listed()], actions = [] as ListingAction[], items = [item()] } = {}): LedgerDocument {
  const base = fullDocument(REALM);
  return { ...base, inventory: { ...base.inventory, items }, attempts, listingActions: actions, listingSaleUndos: [] };
}

function show(props: Partial<ListingsPanelProps> = {}) {
  const fake = fakeListingProvider();
  const onUpdated = vi.fn(() => Promise.resolve());
  const all: ListingsPanelProps = { ledger: ledger(), provider: fake.provider, busy: false, onUpdated, ...props };
  const view = render(<ListingsPanel {...all} />);
  const rerender = (next: Partial<ListingsPanelProps>) => view.rerender(<ListingsPanel {...all} {...next} />);
  return { ...fake, onUpdated, rerender };
}

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const buttonsOf = (article: HTMLElement) =>
  within(article)
    .queryAllByRole("button")
    .map((found) => found.textContent);
const article = () => screen.getAllByRole("article")[0]!;
const dialog = () => screen.queryByRole("dialog");
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

describe("ListingsPanel", () => {
  it("lists only confirmed listings of the account view", () => {
    show({
      ledger: ledger({
        attempts: [
          attempt({ id: "draft", state: "preview" }),
          attempt({ id: "failed", state: "failed" }),
          attempt({ id: "uncertain", state: "uncertain" }),
          listed({ id: "other", realm: { ...REALM, ladder: false } }),
        ],
      }),
    });
    expect(screen.getByRole("heading", { name: "Your listings" })).toBeTruthy();
    expect(screen.getByText(EMPTY)).toBeTruthy();
    expect(screen.queryByRole("article")).toBeNull();
  });

  it("describes an untouched listing and offers to delete it or mark it sold", () => {
    show();
    const card = article();
    expect(within(card).getByText("Listed · saved receipt").className).toBe("ov-badge");
    expect(within(card).getByText(shownText("sample · Season 14 · Softcore · Ladder"))).toBeTruthy();
    expect(within(card).getByText("5 HR").closest("p")!.className).toBe("ov-managed-price");
    expect(within(card).getByText("Listing ID: listing_1")).toBeTruthy();
    expect(within(card).getByRole("link", { name: "View listing" }).getAttribute("href")).toContain("listing_1");
    expect(buttonsOf(card)).toEqual(["Delete listing", "Mark as sold"]);
  });

  it.each([
    ["the submitted name and location", { itemName: "Saved Crest", location: "Shared 2" }, [item({ name: "Now" })], ["Saved Crest", "Shared 2", false]],
    ["the inventory item's", {}, [item({ name: "Shako", location: "Shared 1 · 1,1" })], ["Shako", "Shared 1 · 1,1", false]],
    ["the fallbacks of an item no longer held", {}, [], ["Item item-1", "Saved location unavailable", true]],
    ["an absent item's", {}, [item({ status: "absent" })], ["Shako", "Shared 1 · 1,1", true]],
  ] as const)("names the item from %s", (_, saved, items, [name, location, absent]) => {
    const submission = { ...attempt().submission!, fingerprint: "no match", ...saved };
    show({ ledger: ledger({ attempts: [listed({ submission })], items: [...items] }) });
    expect(screen.getByRole("heading", { level: 3 }).textContent).toBe(name);
    expect(screen.getByText("Saved item details unavailable")).toBeTruthy();
    expect(screen.getByText(location)).toBeTruthy();
    expect(screen.queryByText("Not present in the saved stash") !== null).toBe(absent);
  });

  it("withdraws through the confirmation, which holds while the removal runs, then offers to save an unsaved receipt", async () => {
    const { provider, actionReceipts, onUpdated } = show();
    fireEvent.click(button("Delete listing"));
    const open = dialog()!;
    expect(within(open).getByRole("heading", { name: "Delete this listing?" })).toBeTruthy();
    expect(within(open).getByText("Removes this exact listing from Zarn Trade and records its withdrawal locally.")).toBeTruthy();
    expect(within(open).getByText("Listing ID: listing_1")).toBeTruthy();

    const removal = deferred<ManualListingActionResult>();
    provider.manage.mockReturnValueOnce(removal.promise);
    fireEvent.click(within(open).getByRole("button", { name: "Delete listing" }));
    expect(provider.manage).toHaveBeenCalledWith("attempt-1", "delete");
    expect(unavailable(within(open).getByRole("button", { name: "Cancel" }))).toBe(true);
    expect(unavailable(within(open).getByRole("button", { name: "Delete listing" }))).toBe(true);
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(dialog()).not.toBeNull();

    const receipt = { ...action({ kind: "delete" }), unsaved: true };
    actionReceipts.set(receipt.id, receipt);
    await act(async () => removal.resolve(receipt));
    await settle();
    expect(dialog()).toBeNull();
    expect(onUpdated).toHaveBeenCalledTimes(1);
    const card = article();
    expect(within(card).getByText("Withdrawn")).toBeTruthy();
    expect(within(card).getByText(/receipt still needs to be saved locally/)).toBeTruthy();
    expect(buttonsOf(card)).toEqual(["Save receipt locally"]);

    const saved = action({ kind: "delete" });
    provider.saveActionReceipt.mockImplementationOnce(async () => {
      actionReceipts.delete(saved.id);
      return saved;
    });
    await act(async () => fireEvent.click(button("Save receipt locally")));
    expect(provider.saveActionReceipt).toHaveBeenCalledWith("action-1");
    expect(buttonsOf(article())).toEqual([]);
    expect(screen.queryByText(/receipt still needs to be saved locally/)).toBeNull();
  });

  it("checks an uncertain withdrawal and offers the removal again when the listing is still there", async () => {
    const uncertain = action({ kind: "delete", state: "uncertain", error: "The removal request timed out" });
    const { provider } = show({ ledger: ledger({ actions: [uncertain] }) });
    const card = article();
    expect(within(card).getByText("Outcome uncertain").className).toBe("ov-badge review");
    expect(within(card).getByText("The removal request timed out").className).toBe("ov-comparison-warning");
    // Its own text says what became of it; the panel's help would say it again.
    expect(within(card).queryByText(PENDING_HELP)).toBeNull();
    expect(buttonsOf(card)).toEqual(["Check listing status"]);

    provider.checkAction.mockResolvedValueOnce({ ...uncertain, state: "failed", error: STILL_PRESENT, checkedAt: 4500 });
    await act(async () => fireEvent.click(button("Check listing status")));
    expect(provider.checkAction).toHaveBeenCalledWith("action-1");
    expect(within(card).getByText("Removal failed")).toBeTruthy();
    expect(within(card).getByText(STILL_PRESENT)).toBeTruthy();
    expect(buttonsOf(card)).toEqual(["Delete listing", "Mark as sold"]);
  });

  it("explains a removal still pending, which has no text of its own, with the panel's help", () => {
    show({ ledger: ledger({ actions: [action({ kind: "delete", state: "submitting" })] }) });
    const card = article();
    expect(within(card).getByText("Removal pending")).toBeTruthy();
    expect(within(card).getByText(PENDING_HELP)).toBeTruthy();
    expect(buttonsOf(card)).toEqual(["Check listing status"]);
  });

  it("shows a status check that failed once, in the words it saved with the removal", async () => {
    const uncertain = action({ kind: "delete", state: "uncertain", error: "The removal request timed out", checkedAt: 4000 });
    const reloaded = ledger({ actions: [{ ...uncertain, error: CHECK_FAILED, checkedAt: 4500 }] });
    let reload = () => {};
    const { provider, rerender } = show({ ledger: ledger({ actions: [uncertain] }), onUpdated: async () => reload() });
    reload = () => rerender({ ledger: reloaded });
    provider.checkAction.mockRejectedValueOnce(new Failure("requestFailed"));
    await act(async () => fireEvent.click(button("Check listing status")));
    await settle();
    expect(within(article()).getByText(CHECK_FAILED)).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("shows a connection code saved as a removal's error as its text", () => {
    // The removal was refused before it went out, by the listing lane's cooldown.
    show({ ledger: ledger({ actions: [action({ kind: "delete", state: "failed", error: "cooldown" })] }) });
    const card = article();
    expect(within(card).getByText("Removal failed")).toBeTruthy();
    const warning = within(card).getByText("Please wait before trying again. Any service-requested Retry-After delay is respected.");
    expect(warning.className).toBe("ov-comparison-warning");
  });

  it("marks a listing sold and undoes the sale locally", async () => {
    const { provider, rerender } = show();
    fireEvent.click(button("Mark as sold"));
    expect(within(dialog()!).getByRole("heading", { name: "Record a sale and remove this listing?" })).toBeTruthy();
    const sale = action({ createdAt: Date.UTC(2026, 10, 2, 9, 30) });
    provider.manage.mockResolvedValueOnce(sale);
    await act(async () => fireEvent.click(button("Mark sold and remove listing")));
    expect(provider.manage).toHaveBeenCalledWith("attempt-1", "sold");
    const card = article();
    expect(within(card).getByText("Sold · reported locally")).toBeTruthy();
    expect(within(card).getByText(`Sale recorded: ${new Date(sale.createdAt).toLocaleString()}`)).toBeTruthy();
    // Undoing needs the sale in the saved ledger, not only the panel's answer.
    expect(buttonsOf(card)).toEqual([]);

    rerender({ ledger: ledger({ actions: [sale] }) });
    fireEvent.click(button("Undo sold"));
    const open = dialog()!;
    expect(within(open).getByRole("heading", { name: "Undo this local sale record?" })).toBeTruthy();
    expect(within(open).getByText(/No request is sent to Zarn/)).toBeTruthy();
    const correction = saleUndo({ createdAt: Date.UTC(2026, 10, 2, 10) });
    provider.undoSold.mockResolvedValueOnce(correction);
    await act(async () => fireEvent.click(within(open).getByRole("button", { name: "Undo sold" })));
    expect(provider.undoSold).toHaveBeenCalledWith("action-1");
    expect(within(card).getByText("Sale undone · listing removed")).toBeTruthy();
    expect(within(card).getByText(`Sale corrected: ${new Date(correction.createdAt).toLocaleString()}`)).toBeTruthy();
    expect(within(card).getByText(/To list this item again/)).toBeTruthy();
    expect(buttonsOf(card)).toEqual([]);
  });

  it.each([
    ["a connection code", new Error("cooldown"), "Please wait before trying again. Any service-requested Retry-After delay is respected."],
    ["a refusal", new Error("This listing already has a completed or pending action"), "This listing already has a completed or pending action"],
    ["a failure without a message", new Error(""), "The listing action could not be completed."],
  ])("keeps the confirmation open with %s shown inside it", async (_, failure, shown) => {
    const { provider, onUpdated } = show();
    const opener = button("Delete listing");
    opener.focus();
    fireEvent.click(opener);
    provider.manage.mockRejectedValueOnce(failure);
    await act(async () => fireEvent.click(within(dialog()!).getByRole("button", { name: "Delete listing" })));
    expect(within(dialog()!).getByRole("alert").textContent).toBe(shown);
    expect(onUpdated).toHaveBeenCalledTimes(1);
    fireEvent.click(within(dialog()!).getByRole("button", { name: "Cancel" }));
    await settle();
    expect(dialog()).toBeNull();
    expect(document.activeElement).toBe(opener);
    expect(screen.getByRole("alert").textContent).toBe(shown);
  });

  it("keeps the answer shown when the reload after it fails", async () => {
    const uncertain = action({ kind: "delete", state: "uncertain" });
    const { provider } = show({ ledger: ledger({ actions: [uncertain] }), onUpdated: () => Promise.reject(new Error("store")) });
    provider.checkAction.mockResolvedValueOnce({ ...uncertain, state: "confirmed", checkedAt: 4500 });
    await act(async () => fireEvent.click(button("Check listing status")));
    expect(screen.getByRole("alert").textContent).toBe("The result is shown here, but the latest saved view could not be loaded.");
    expect(within(article()).getByText("Withdrawn")).toBeTruthy();
  });

  it("refuses every action while busy", () => {
    const { provider } = show({ busy: true });
    for (const name of ["Delete listing", "Mark as sold"]) {
      expect(unavailable(button(name))).toBe(true);
      fireEvent.click(button(name));
    }
    expect(dialog()).toBeNull();
    expect(provider.manage).not.toHaveBeenCalled();
  });

  it.each<[string, () => Partial<ListingsPanelProps>, boolean]>([
    ["another provider, answered", () => ({ provider: fakeListingProvider().provider }), true],
    ["another provider, failed", () => ({ provider: fakeListingProvider().provider }), false],
    ["another realm, failed", () => ({ ledger: { ...ledger(), realm: { ...REALM, hardcore: true } } }), false],
  ])("drops an operation's answer and error after a change to %s", async (_, change, answered) => {
    const { provider, rerender, onUpdated } = show();
    fireEvent.click(button("Delete listing"));
    const removal = deferred<ManualListingActionResult>();
    provider.manage.mockReturnValueOnce(removal.promise);
    fireEvent.click(within(dialog()!).getByRole("button", { name: "Delete listing" }));
    const next = change();
    rerender(next);
    await settle();
    expect(dialog()).toBeNull();
    await act(async () => (answered ? removal.resolve(action({ kind: "delete" })) : removal.reject(new Error("cooldown"))));
    await settle();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(onUpdated).not.toHaveBeenCalled();
    if (next.provider) expect(buttonsOf(article())).toEqual(["Delete listing", "Mark as sold"]);
    // Coming back to the first account view does not bring its confirmation back.
    rerender({});
    await settle();
    expect(dialog()).toBeNull();
  });
});

import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import type { ManualListingResult, QueuedListing } from "../../lib/listings/listing-queue";
import { deferred, type Deferred } from "../../testing/deferred";
import { attempt, item, liveRealm, marketEstimate } from "../../testing/ledger-fixtures";
import type { ListingIntent, PriceEstimate } from "../../lib/ledger/types";
import { Failure } from "../../lib/connection/manual-core";
import { STATUS_CHECK_FAILED_ERROR } from "../../lib/listings/listing-service";
import { CreateListingDialog, type CreateListingDialogProps } from "./CreateListingDialog";
import { unavailable } from "../../testing/unavailable";

const TITLE = "Review market listing";
const UNCERTAIN_HELP =
  "The request may have created a listing. Check its status or inspect Zarn Trade before taking further action. Nothing will be submitted again automatically.";

/** A fake provider whose every answer waits until the test settles it. */
function fakeProvider(receipts: Record<string, ManualListingResult> = {}) {
  const answers: Deferred<unknown>[] = [];
  const pending = <T,>() => {
    const answer = deferred<T>();
    answers.push(answer as Deferred<unknown>);
    return answer.promise;
  };
  return {
    answers,
    provider: {
      enqueue: vi.fn(() => pending<QueuedListing>()),
      check: vi.fn((_id: string) => pending<ManualListingResult>()),
      saveReceipt: vi.fn((_id: string) => pending<ManualListingResult>()),
      getReceipt: vi.fn((id: string) => receipts[id]),
    },
  };
}

type Fake = ReturnType<typeof fakeProvider>;

/** The page's part: the dialog is shown until it asks to close. */
function Shown(props: Omit<CreateListingDialogProps, "onClose"> & { onClose: () => void }) {
  const [open, setOpen] = useState(true);
  return open ? (
    <CreateListingDialog
      {...props}
      onClose={() => {
        props.onClose();
        setOpen(false);
      }}
    />
  ) : null;
}

function show(fake: Fake, overrides: Partial<CreateListingDialogProps> = {}, estimate: PriceEstimate = marketEstimate()) {
  const onClose = vi.fn();
  const onChanged = vi.fn(async () => undefined);
  render(
    <Shown
      item={item()}
      realm={liveRealm()}
      estimate={estimate}
      provider={fake.provider}
      attempts={[]}
      onChanged={onChanged}
      {...overrides}
      onClose={onClose}
    />,
  );
  return { onClose, onChanged };
}

const dialog = () => screen.queryByRole("dialog", { name: TITLE });
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const amount = () => screen.getByRole("spinbutton", { name: "Asking amount" }) as HTMLInputElement;
const settle = () => act(async () => undefined);

const confirmed: ListingIntent = attempt({ state: "confirmed", listingId: "listing_1" });
const uncertain: ListingIntent = attempt({ state: "uncertain", error: "The request timed out" });

describe("CreateListingDialog", () => {
  it("starts from the suggestion and queues one listing at a time, closing once it is queued", async () => {
    const fake = fakeProvider();
    const { onClose } = show(fake);
    expect(amount().value).toBe("1");
    expect(screen.getByText("Suggested ask: 1 HR · based on the selected saved comparisons.")).toBeTruthy();

    fireEvent.change(screen.getByRole("textbox", { name: "Note" }), { target: { value: " quick " } });
    fireEvent.click(button("Queue listing"));
    expect(unavailable(button("Working…"))).toBe(true);
    fireEvent.submit(button("Working…").form!);
    expect(fake.provider.enqueue).toHaveBeenCalledOnce();
    expect(fake.provider.enqueue).toHaveBeenCalledWith({ itemId: "item-1", revision: 1, amount: 1, currency: "HR", note: "quick" });

    await act(async () => fake.answers[0]!.resolve(undefined));
    expect(onClose).toHaveBeenCalledOnce();
    expect(dialog()).toBeNull();
  });

  it("without a suggestion starts empty in the estimate's currency and waits for a positive amount", () => {
    const estimate = marketEstimate();
    estimate.currency = "WSS";
    estimate.market!.valuation!.prices.push({ currency: "WSS", count: 2, low: 3, median: 4, high: 5 });
    show(fakeProvider(), {}, estimate);
    expect(amount().value).toBe("");
    expect((screen.getByRole("combobox", { name: "Currency" }) as HTMLSelectElement).value).toBe("WSS");
    expect(screen.queryByText(/Suggested ask/)).toBeNull();
    expect(unavailable(button("Queue listing"))).toBe(true);
    fireEvent.change(amount(), { target: { value: "0" } });
    expect(unavailable(button("Queue listing"))).toBe(true);
    fireEvent.change(amount(), { target: { value: "4" } });
    expect(unavailable(button("Queue listing"))).toBe(false);
  });

  it.each([
    ["a code", "sessionExpired", "Your session expired. Sign in again to refresh."],
    ["a refusal in words", "Sign in to this account before queueing a listing", "Sign in to this account before queueing a listing"],
  ])("shows a refused queueing's %s as its text and reloads", async (_, message, text) => {
    const fake = fakeProvider();
    const { onClose, onChanged } = show(fake);
    fireEvent.click(button("Queue listing"));
    await act(async () => fake.answers[0]!.reject(new Error(message)));
    expect(screen.getByRole("alert").textContent).toBe(text);
    expect(onChanged).toHaveBeenCalledOnce();
    expect(onClose).not.toHaveBeenCalled();
    expect(unavailable(button("Queue listing"))).toBe(false);
  });

  it.each<[string, "Queue listing" | "Check listing status", ListingIntent[], (fake: Fake) => void]>([
    ["a successful queueing", "Queue listing", [], (fake) => fake.answers[0]!.resolve(undefined)],
    ["a failed queueing", "Queue listing", [], (fake) => fake.answers[0]!.reject(new Error("budget"))],
    ["a status check", "Check listing status", [uncertain], (fake) => fake.answers[0]!.resolve({ ...uncertain, state: "confirmed", listingId: "listing_1" })],
  ])("changes nothing when %s answers after the dialog closed", async (_, start, attempts, answer) => {
    const fake = fakeProvider();
    const { onClose, onChanged } = show(fake, { attempts });
    fireEvent.click(button(start));
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    expect(dialog()).toBeNull();
    expect(onClose).toHaveBeenCalledOnce();

    await act(async () => answer(fake));
    await settle();
    expect(onClose).toHaveBeenCalledOnce();
    expect(onChanged).not.toHaveBeenCalled();
    expect(dialog()).toBeNull();
  });

  it("drops a status check's answer once the dialog shows another provider", async () => {
    const fake = fakeProvider();
    const props = {
      item: item(),
      realm: liveRealm(),
      estimate: marketEstimate(),
      attempts: [uncertain],
      onChanged: vi.fn(async () => undefined),
      onClose: vi.fn(),
    };
    const { rerender } = render(<CreateListingDialog {...props} provider={fake.provider} />);
    fireEvent.click(button("Check listing status"));
    rerender(<CreateListingDialog {...props} provider={fakeProvider().provider} />);
    expect(unavailable(button("Check listing status"))).toBe(false);

    await act(async () => fake.answers[0]!.resolve({ ...uncertain, state: "confirmed", listingId: "listing_1" }));
    await settle();
    expect(screen.getByText("Outcome uncertain")).toBeTruthy();
    expect(screen.queryByText("Listing created")).toBeNull();
    expect(props.onChanged).not.toHaveBeenCalled();
  });

  it("is blocked while the item is queued", () => {
    show(fakeProvider(), { queued: true });
    expect(screen.getByRole("status").textContent).toBe("This item is already in the listing queue.");
    expect(screen.queryByRole("button", { name: "Queue listing" })).toBeNull();
  });

  it("shows a created listing with its link and no form; a withdrawn one lets the form show again", () => {
    show(fakeProvider(), { attempts: [confirmed] });
    expect(screen.getByText("Listing created")).toBeTruthy();
    expect(screen.getByRole("link", { name: "View listing" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Queue listing" })).toBeNull();
    cleanup();

    const withdrawn = {
      id: "action-1",
      realm: liveRealm(),
      attemptId: confirmed.id,
      listingId: "listing_1",
      kind: "delete" as const,
      state: "confirmed" as const,
      createdAt: 4000,
    };
    show(fakeProvider(), { attempts: [confirmed], listingActions: [withdrawn] });
    expect(screen.queryByText("Listing created")).toBeNull();
    expect(button("Queue listing")).toBeTruthy();
  });

  it("checks an uncertain attempt; a failed check keeps the result shown and says why", async () => {
    const fake = fakeProvider();
    const { onChanged } = show(fake, { attempts: [uncertain] });
    expect(screen.getByText(UNCERTAIN_HELP)).toBeTruthy();
    expect(screen.getByText("The request timed out")).toBeTruthy();

    fireEvent.click(button("Check listing status"));
    expect(unavailable(button("Check listing status"))).toBe(true);
    await act(async () => fake.answers[0]!.reject(new Error("cooldown")));
    expect(screen.getByRole("alert").textContent).toBe("Please wait before trying again. Any service-requested Retry-After delay is respected.");
    expect(screen.getByText("Outcome uncertain")).toBeTruthy();
    expect(onChanged).toHaveBeenCalledOnce();

    fireEvent.click(button("Check listing status"));
    expect(screen.queryByRole("alert")).toBeNull();
    await act(async () => fake.answers[1]!.resolve({ ...uncertain, state: "confirmed", listingId: "listing_1", error: undefined }));
    expect(screen.getByText("Listing created")).toBeTruthy();
    expect(screen.getByRole("link", { name: "View listing" })).toBeTruthy();
    expect(onChanged).toHaveBeenCalledTimes(2);
  });

  it("shows a status check that failed once, in the words it saved with the attempt", async () => {
    const fake = fakeProvider();
    // The check saved the attempt uncertain with its own text before it failed; the reload brings that in.
    const saved = { ...uncertain, error: STATUS_CHECK_FAILED_ERROR, checkedAt: 9000 };
    function Reloading() {
      const [attempts, setAttempts] = useState([uncertain]);
      return (
        <Shown
          item={item()}
          realm={liveRealm()}
          estimate={marketEstimate()}
          provider={fake.provider}
          attempts={attempts}
          onChanged={async () => setAttempts([saved])}
          onClose={() => undefined}
        />
      );
    }
    render(<Reloading />);
    fireEvent.click(button("Check listing status"));
    await act(async () => fake.answers[0]!.reject(new Failure("requestFailed")));
    expect(screen.getByText("Outcome uncertain")).toBeTruthy();
    expect(screen.getByText(STATUS_CHECK_FAILED_ERROR)).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(unavailable(button("Check listing status"))).toBe(false);
  });

  it("shows a receipt waiting in memory instead of the saved attempt, and saves it", async () => {
    const receipt: ManualListingResult = { ...uncertain, state: "failed", error: "Rejected by the market" };
    const fake = fakeProvider({ [uncertain.id]: receipt });
    const onChanged = vi.fn(async () => Promise.reject(new Error("")));
    show(fake, { attempts: [uncertain], onChanged });
    expect(screen.getByText("Listing rejected")).toBeTruthy();
    expect(
      screen.getByText("Zarn rejected this listing, but its result could not be saved locally. Save the receipt before trying a new listing."),
    ).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Queue listing" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Check listing status" })).toBeNull();

    fireEvent.click(button("Save receipt locally"));
    await act(async () => fake.answers[0]!.resolve({ ...receipt, unsaved: false }));
    await settle();
    expect(fake.provider.saveReceipt).toHaveBeenCalledWith(uncertain.id);
    // The reload failed: the saved result stays, the error is shown, and the saved rejection no longer blocks.
    expect(screen.getByRole("alert").textContent).toBe("The listing action could not be completed.");
    expect(screen.queryByRole("button", { name: "Save receipt locally" })).toBeNull();
    expect(button("Queue listing")).toBeTruthy();
  });

  it("shows a connection code saved as the attempt's error as its text", () => {
    // A write refused before it went out, because the session had just expired, whose rejection is still unsaved.
    const receipt: ManualListingResult = { ...uncertain, state: "failed", error: "sessionExpired", unsaved: true };
    show(fakeProvider({ [uncertain.id]: receipt }), { attempts: [uncertain] });
    expect(screen.getByText("Listing rejected")).toBeTruthy();
    expect(screen.getByText("Your session expired. Sign in again to refresh.")).toBeTruthy();
    expect(screen.queryByText("sessionExpired")).toBeNull();
  });

  it.each<[string, Partial<CreateListingDialogProps>, string | undefined]>([
    ["the form's amount while the form is offered", {}, "Your asking price: 1 HR"],
    ["the price of the attempt shown without a form", { attempts: [uncertain] }, "Your asking price: 5 HR"],
    ["the price of a created listing", { attempts: [attempt({ state: "confirmed", listingId: "listing_1", price: "3 HR" })] }, "Your asking price: 3 HR"],
    ["no ask for an item only queued", { queued: true }, undefined],
  ])("marks on the value scale %s", (_, props, marker) => {
    show(fakeProvider(), props);
    const scale = screen.getByRole("region", { name: "Asking-price guide" });
    expect(scale.querySelector(".ov-value-legend strong")?.textContent).toBe(marker && `▼ ${marker}`);
    expect(scale.querySelector(".ov-value-ask-marker") !== null).toBe(marker !== undefined);
  });

  it("keeps the ask preview and the amount bounds in step with the form", () => {
    show(fakeProvider());
    const ask = () => document.querySelector(".ov-listing-ask")?.textContent;
    expect(ask()).toBe("1 HR");
    expect([amount().min, amount().step, amount().max]).toEqual(["0.0001", "0.0001", "1000000000"]);
    fireEvent.change(screen.getByRole("combobox", { name: "Currency" }), { target: { value: "WSS" } });
    expect([amount().min, amount().step]).toEqual(["1", "1"]);
    fireEvent.change(amount(), { target: { value: "" } });
    expect(ask()).toBe("— WSS");
  });
});

import { describe, expect, it } from "vitest";
import type { ManualListingResult } from "./listing-queue";
import {
  askPreview,
  blockingAttempt,
  draftIntent,
  draftStartingPrice,
  listingBlocked,
  listingInputOf,
  plainDecimal,
  queueableAmount,
  shownListingResult,
  startingListingForm,
} from "./listing-review";
import { action, attempt, demoEstimate, item, liveRealm, marketEstimate, saleUndo } from "../../testing/ledger-fixtures";
import type { ListingAction, ListingIntent, ListingSaleUndo, MarketPriceSummary, PriceEstimate } from "../ledger/types";

const summary = (currency: "HR" | "WSS", median: number): MarketPriceSummary => ({ currency, count: 3, low: median, median, high: median });

function valued(prices: MarketPriceSummary[], currency: PriceEstimate["currency"] = "HR"): PriceEstimate {
  const estimate = marketEstimate();
  estimate.currency = currency;
  estimate.market!.valuation = { ...estimate.market!.valuation!, prices };
  return estimate;
}

describe("startingListingForm", () => {
  it.each<[string, PriceEstimate, { amount: string; currency: string }]>([
    ["a suggestion of 2.5 HR", valued([summary("HR", 2.5)]), { amount: "2.5", currency: "HR" }],
    ["a WSS suggestion", valued([summary("WSS", 12)]), { amount: "12", currency: "WSS" }],
    ["HR and WSS summaries: no suggestion, the estimate's currency", valued([summary("HR", 1), summary("WSS", 4)], "WSS"), { amount: "", currency: "WSS" }],
    ["an unpriced WSS estimate", demoEstimate({ status: "unpriced", low: undefined, currency: "WSS" }), { amount: "", currency: "WSS" }],
  ])("%s", (_, estimate, start) => {
    expect(startingListingForm(estimate)).toEqual(start);
  });
});

describe("blockingAttempt", () => {
  const confirmed = (overrides: Partial<ListingIntent> = {}) => attempt({ state: "confirmed", listingId: "listing_1", ...overrides });
  const withdrawal = action({ kind: "delete" });
  const draft = attempt({ id: "draft", state: "preview", submission: undefined });

  it.each<[string, ListingIntent[], ListingAction[], ListingSaleUndo[], string | undefined]>([
    ["a confirmed listing without an action", [confirmed()], [], [], "attempt-1"],
    ["a confirmed listing since withdrawn", [confirmed()], [withdrawal], [], undefined],
    ["a withdrawal still uncertain", [confirmed()], [{ ...withdrawal, state: "uncertain" }], [], "attempt-1"],
    ["a withdrawal of another listing id", [confirmed()], [{ ...withdrawal, listingId: "listing_2" }], [], "attempt-1"],
    ["a sold listing whose sale was corrected", [confirmed()], [action()], [saleUndo()], undefined],
    ["a sold listing", [confirmed()], [action()], [], "attempt-1"],
    ["a local draft", [draft], [], [], undefined],
    ["an uncertain attempt of another item", [attempt({ state: "uncertain", itemId: "item-2" })], [], [], undefined],
    ["a saved rejection", [attempt({ state: "failed" })], [], [], undefined],
    ["the latest blocking attempt, searched from the end", [attempt({ id: "older", state: "uncertain" }), attempt({ id: "newer" }), draft], [], [], "newer"],
  ])("%s", (_, attempts, listingActions, listingSaleUndos, id) => {
    expect(blockingAttempt("item-1", attempts, { listingActions, listingSaleUndos })?.id).toBe(id);
  });
});

describe("the result shown and whether it blocks", () => {
  const saved = attempt({ state: "confirmed", listingId: "listing_1" });
  const receipt: ManualListingResult = { ...saved, state: "failed", unsaved: true };

  it("prefers the dialog's own answer, then a waiting receipt, then the saved attempt", () => {
    const own: ManualListingResult = { ...saved, state: "uncertain" };
    expect(shownListingResult(own, saved, () => receipt)).toBe(own);
    expect(shownListingResult(undefined, saved, (id) => (id === saved.id ? { ...receipt, unsaved: false } : undefined))).toEqual(receipt);
    expect(shownListingResult(undefined, saved, () => undefined)).toBe(saved);
    expect(shownListingResult(undefined, undefined, () => receipt)).toBeUndefined();
  });

  it.each<[string, boolean, ManualListingResult | undefined, boolean]>([
    ["nothing shown", false, undefined, false],
    ["a queued item", true, undefined, true],
    ["a saved rejection", false, { ...saved, state: "failed" }, false],
    ["an unsaved rejection", false, receipt, true],
    ["a submitting attempt", false, { ...saved, state: "submitting" }, true],
    ["an uncertain attempt", false, { ...saved, state: "uncertain" }, true],
    ["a created listing", false, saved, true],
  ])("%s", (_, queued, shown, blocked) => {
    expect(listingBlocked(queued, shown)).toBe(blocked);
  });
});

describe("the listing form", () => {
  it.each([
    ["", false],
    [" ", false],
    ["0", false],
    ["-2", false],
    ["abc", false],
    ["Infinity", false],
    ["0.0001", true],
    ["2.5", true],
  ])("amount %j can be queued: %s", (text, ok) => {
    expect(queueableAmount(text)).toBe(ok);
  });

  it("queues the item's revision with the amount as a number and the note trimmed", () => {
    expect(listingInputOf(item({ revision: 4 }), "2.5", "HR", "  quick sale \n")).toEqual({
      itemId: "item-1",
      revision: 4,
      amount: 2.5,
      currency: "HR",
      note: "quick sale",
    });
  });

  it.each([
    ["", "HR", "", "— HR"],
    ["12", "WSS", "   ", "12 WSS"],
    ["2.5", "HR", " firm ", "2.5 HR · firm"],
  ] as const)("previews %j %s %j as %j", (amount, currency, note, preview) => {
    expect(askPreview(amount, currency, note)).toBe(preview);
  });
});

describe("the local draft", () => {
  it.each<[string, PriceEstimate, string]>([
    ["low 1.5 in WSS", demoEstimate({ low: 1.5, currency: "WSS" }), "1.5 WSS"],
    ["a tiny low", demoEstimate({ low: 0.0000001 }), "0.0000001 HR"],
    ["a priced estimate without a low bound", demoEstimate({ low: undefined }), ""],
  ])("starts at the estimate's low price: %s", (_, estimate, price) => {
    expect(draftStartingPrice(estimate)).toBe(price);
  });

  it("keeps the price trimmed and the note as typed, with nothing of a sent listing", () => {
    const draft = draftIntent({ id: "d1", realm: liveRealm(), item: item({ revision: 3 }), price: "  2 HR ", note: " as typed ", now: 9000 });
    expect(draft).toEqual({
      id: "d1",
      realm: liveRealm(),
      itemId: "item-1",
      revision: 3,
      price: "2 HR",
      note: " as typed ",
      state: "preview",
      createdAt: 9000,
    });
  });

  it("writes large and small numbers without an exponent", () => {
    expect(plainDecimal(1e21)).toBe("1000000000000000000000");
    expect(plainDecimal(2.5)).toBe("2.5");
  });
});

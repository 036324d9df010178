import type { ListingLists } from "../ledger/listing-action-state";
import { blocksListingCreation } from "../ledger/listing-action-state";
import type { ListingCurrency, ListingInput } from "./listing-input";
import { listingPriceAsk } from "./listing-input";
import { suggestedListingPrice } from "./listing-price";
import type { ManualListingResult } from "./listing-queue";
import type { InventoryItem, ListingIntent, PriceEstimate, RealmKey } from "../ledger/types";

/** The amount bounds the form's number input enforces, per currency: HR to four decimals, WSS whole. */
export const AMOUNT_INPUT_BOUNDS: Readonly<Record<ListingCurrency, { min: string; step: string }>> = {
  HR: { min: "0.0001", step: "0.0001" },
  WSS: { min: "1", step: "1" },
};
export const DRAFT_PRICE_MAX = 500;
export const DRAFT_NOTE_MAX = 2_000;
/** Shown in the ask preview while no amount is typed. */
const NO_AMOUNT = "—";

const ASK_SEPARATOR = " · ";
const BLOCKING_STATES: ReadonlySet<ListingIntent["state"]> = new Set(["submitting", "uncertain", "confirmed"]);

/** A number as plain decimal digits, never in exponent form. */
export function plainDecimal(value: number): string {
  const text = String(value);
  if (!/e/i.test(text)) return text;
  return value.toLocaleString("en-US", { useGrouping: false, maximumFractionDigits: 20 });
}

export interface ListingFormStart {
  amount: string;
  currency: ListingCurrency;
}

/** The form's starting values: the suggested price, else an empty amount in the estimate's currency. */
export function startingListingForm(prepared: PriceEstimate): ListingFormStart {
  const suggestion = suggestedListingPrice(prepared);
  if (suggestion) return { amount: plainDecimal(suggestion.amount), currency: suggestion.currency };
  return { amount: "", currency: prepared.currency };
}

/** The item's latest sent attempt that still stands in the way of a new listing. */
export function blockingAttempt(itemId: string, attempts: readonly ListingIntent[], lists: ListingLists): ListingIntent | undefined {
  return attempts.findLast((attempt) => attempt.itemId === itemId && attempt.submission !== undefined && blocksListingCreation(lists, attempt));
}

/** The outcome the dialog shows: its own last answer, else a receipt waiting in memory, else the saved attempt. */
export function shownListingResult(
  own: ManualListingResult | undefined,
  blocking: ListingIntent | undefined,
  receipt: (attemptId: string) => ManualListingResult | undefined,
): ManualListingResult | undefined {
  if (own) return own;
  if (!blocking) return undefined;
  const waiting = receipt(blocking.id);
  return waiting ? { ...waiting, unsaved: true } : blocking;
}

/** A queued item, an unsaved receipt or an open or created listing leaves no room for a new one. */
export function listingBlocked(queued: boolean, shown: ManualListingResult | undefined): boolean {
  return queued || shown?.unsaved === true || (shown !== undefined && BLOCKING_STATES.has(shown.state));
}

/**
 * The ask the value scale marks: the form's while the form is offered; without a form, the price of
 * the attempt shown, or none (an item only queued, or a price in another form).
 */
export function markedAsk(
  blocked: boolean,
  shown: ManualListingResult | undefined,
  amountText: string,
  currency: ListingCurrency,
): { amount: number; currency: ListingCurrency } | undefined {
  if (!blocked) return { amount: amountOf(amountText), currency };
  return shown && listingPriceAsk(shown.price);
}

/** The amount text as a number; an empty text is no amount at all. */
function amountOf(text: string): number {
  return text.trim() === "" ? Number.NaN : Number(text);
}

export function queueableAmount(text: string): boolean {
  const amount = amountOf(text);
  return Number.isFinite(amount) && amount > 0;
}

export function listingInputOf(item: InventoryItem, amountText: string, currency: ListingCurrency, note: string): ListingInput {
  return { itemId: item.id, revision: item.revision, amount: amountOf(amountText), currency, note: note.trim() };
}

/** The ask as it will be posted: amount, currency and the note when there is one. */
export function askPreview(amountText: string, currency: ListingCurrency, note: string): string {
  const trimmed = note.trim();
  const ask = `${amountText === "" ? NO_AMOUNT : amountText} ${currency}`;
  return trimmed === "" ? ask : `${ask}${ASK_SEPARATOR}${trimmed}`;
}

/** A draft starts at the estimate's low price; without a low bound it starts empty. */
export function draftStartingPrice(estimate: PriceEstimate): string {
  return estimate.low === undefined ? "" : `${plainDecimal(estimate.low)} ${estimate.currency}`;
}

export interface DraftFields {
  id: string;
  realm: RealmKey;
  item: InventoryItem;
  price: string;
  note: string;
  now: number;
}

/** The local draft as the ledger keeps it: never sent, so it has no listing id, check or submission. */
export function draftIntent({ id, realm, item, price, note, now }: DraftFields): ListingIntent {
  return { id, realm, itemId: item.id, revision: item.revision, price: price.trim(), note, state: "preview", createdAt: now };
}

import { z } from "zod";
import { boundedText } from "../ledger/records/bounded-text";
import { isRecord } from "../ledger/records/json-record";
import { TEXT_MAX, validationError } from "../ledger/records/schema";
import type { ValidationIssue } from "../ledger/records/schema";

/** The largest amount of a listing input and of a suggested price. */
export const MAX_PRICE = 1_000_000_000;
export const LISTING_NOTE_MAX = 300;
export const LISTING_CURRENCIES = ["HR", "WSS"] as const;
export type ListingCurrency = (typeof LISTING_CURRENCIES)[number];

export const AMOUNT_FORM_MESSAGE = "Use whole WSS or an HR amount with at most four decimal places";

/** An HR amount as its shortest decimal rendering: digits, then at most four fractional digits. */
const HR_AMOUNT_FORM = /^\d+(\.\d{1,4})?$/;

const listingInputSchema = z.strictObject({
  itemId: boundedText(1, TEXT_MAX),
  revision: z.number().int().positive(),
  amount: z.number().positive().max(MAX_PRICE),
  currency: z.enum(LISTING_CURRENCIES),
  note: boundedText(0, LISTING_NOTE_MAX),
});

/** The user's reviewed request to list one item revision. */
export type ListingInput = z.output<typeof listingInputSchema>;

export function hasAmountForm(amount: number, currency: ListingCurrency): boolean {
  return currency === "WSS" ? Number.isInteger(amount) : HR_AMOUNT_FORM.test(String(amount));
}

/** Every field has its type, so the amount's form can be judged alongside any failed bound. */
function typedInput(input: unknown): input is Pick<ListingInput, "amount" | "currency"> {
  return (
    isRecord(input) &&
    typeof input.itemId === "string" &&
    typeof input.revision === "number" &&
    typeof input.amount === "number" &&
    typeof input.note === "string" &&
    LISTING_CURRENCIES.includes(input.currency as ListingCurrency)
  );
}

export function parseListingInput(input: unknown): ListingInput {
  const result = listingInputSchema.safeParse(input);
  const issues: ValidationIssue[] = result.success ? [] : [...result.error.issues];
  if (typedInput(input) && !hasAmountForm(input.amount, input.currency)) {
    issues.push({ path: ["amount"], message: AMOUNT_FORM_MESSAGE });
  }
  if (issues.length > 0 || !result.success) throw validationError(issues);
  return result.data;
}

/** The amount as the attempt records it, as 1.5 HR or 12 WSS. */
export function listingPrice(amount: number, currency: ListingCurrency): string {
  return `${String(amount)} ${currency}`;
}

const LISTING_PRICE_FORM = /^(\d+(?:\.\d+)?) (HR|WSS)$/;

/** An attempt's recorded price read back as its amount and currency; none for a price in another form. */
export function listingPriceAsk(price: string): { amount: number; currency: ListingCurrency } | undefined {
  const match = LISTING_PRICE_FORM.exec(price);
  return match ? { amount: Number(match[1]), currency: match[2] as ListingCurrency } : undefined;
}

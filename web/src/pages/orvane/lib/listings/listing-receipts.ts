import type { OrvaneRepository } from "../ledger/repository";
import type { ListingIntent, ListingSettlement, Writable } from "../ledger/types";

const UNCERTAIN_FALLBACK_ERROR = "The listing outcome is uncertain.";
const UNSAVED_STATUS_SUFFIX = " This status could not be saved locally.";

/** The attempt as its outcome would have saved it. */
function receiptOf(attempt: ListingIntent, outcome: ListingSettlement): ListingIntent {
  const receipt: Writable<ListingIntent> = { ...structuredClone(attempt), ...structuredClone(outcome) };
  if (outcome.state === "confirmed") delete receipt.error;
  if (outcome.state === "uncertain") receipt.error = `${outcome.error ?? UNCERTAIN_FALLBACK_ERROR}${UNSAVED_STATUS_SUFFIX}`;
  return receipt;
}

/** Carries the outcome of a sent listing whose local save failed twice. */
abstract class UnsavedListingError extends Error {
  readonly receipt: ListingIntent;

  protected constructor(name: string, message: string, receipt: ListingIntent, cause: unknown) {
    super(message, { cause });
    // Spelled out: a minified build renames classes.
    this.name = name;
    this.receipt = receipt;
  }
}

export class ListingReceiptError extends UnsavedListingError {
  constructor(receipt: ListingIntent, cause?: unknown) {
    super(
      "ListingReceiptError",
      "The listing was created, but its receipt could not be saved locally. Save the receipt without submitting again.",
      receipt,
      cause,
    );
  }
}

export class ListingRejectedReceiptError extends UnsavedListingError {
  constructor(receipt: ListingIntent, cause?: unknown) {
    super(
      "ListingRejectedReceiptError",
      "The listing was rejected, but its result could not be saved locally. Save the result without submitting again.",
      receipt,
      cause,
    );
  }
}

export class ListingUncertainReceiptError extends UnsavedListingError {
  constructor(receipt: ListingIntent, cause?: unknown) {
    super(
      "ListingUncertainReceiptError",
      "The listing outcome is uncertain and its latest status could not be saved locally. Check its status before submitting again.",
      receipt,
      cause,
    );
  }
}

const SAVE_TRIES = 2;

/** Saves an outcome, trying the local save twice; the market request is never repeated. */
export async function settleOutcome(
  repository: Pick<OrvaneRepository, "settleListing">,
  attempt: ListingIntent,
  outcome: ListingSettlement,
): Promise<ListingIntent> {
  let failure: unknown;
  for (let tries = 0; tries < SAVE_TRIES; tries += 1) {
    try {
      return await repository.settleListing(attempt.id, outcome);
    } catch (error) {
      failure = error;
    }
  }
  const receipt = receiptOf(attempt, outcome);
  if (outcome.state === "confirmed") throw new ListingReceiptError(receipt, failure);
  if (outcome.state === "uncertain") throw new ListingUncertainReceiptError(receipt, failure);
  throw new ListingRejectedReceiptError(receipt, failure);
}

const LISTING_NOT_SENT = "The listing was not sent";

/** A listing write that the host certainly did not send: nothing reached the market, so it may be tried again. */
export class ListingNotSentError extends Error {
  constructor(message: string = LISTING_NOT_SENT) {
    super(message);
    this.name = "ListingNotSentError";
  }
}

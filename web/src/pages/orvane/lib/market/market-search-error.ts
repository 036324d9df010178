/** The two ways a single market search can fail; each is also the text key of its message. */
export type MarketSearchErrorCode = "invalidMarketQuery" | "invalidResponse";

/**
 * A failure that belongs to one market search alone, so the rest of a price batch can go on.
 * Callers read the message: it is the given text, else the code itself.
 */
export class MarketSearchError extends Error {
  constructor(code: MarketSearchErrorCode, text?: string) {
    super(text ?? code);
    this.name = "MarketSearchError";
  }
}

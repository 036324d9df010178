// The host's failure texts that the page tells apart, from the file the host's build reads too, so
// the two sides cannot drift apart.
import texts from "../../../config/failure-texts.json";

/** Put before every refusal the host gives before a request was sent: nothing left the program. */
export const NOT_DISPATCHED = texts.notDispatchedPrefix;
export const INVALID_MARKET_QUERY = `${NOT_DISPATCHED}${texts.invalidMarketQuery}`;
export const REQUEST_ABORTED = texts.requestAborted;
/** The host's response limits. */
export const RESPONSE_LIMIT_FAILURES: ReadonlySet<string> = new Set([texts.responseTooLarge, texts.invalidResponseEncoding]);
/** The store's refusal of a save whose expected revision is not the stored one. */
export const STORAGE_CONFLICT = texts.storageConflict;

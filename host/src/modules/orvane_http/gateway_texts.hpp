// The gateway's answer texts; the page matches several of them literally.
#pragma once

namespace orvane::http {

// Put before every refusal that happens before a request task was started: nothing was sent.
inline constexpr const char* kNotDispatchedPrefix = "NOT_DISPATCHED:";

// The allow-list's refusals: a request it does not know, and a market query of a known route that
// is neither a market search nor an own-listings lookup.
inline constexpr const char* kUnsupportedManualRequest = "Unsupported manual request";
inline constexpr const char* kInvalidMarketQuery = "INVALID_MARKET_QUERY";

inline constexpr const char* kManualRequestFailed = "Manual request failed";
inline constexpr const char* kRequestAborted = "Request aborted";
inline constexpr const char* kManualRequestAlreadyRunning = "Manual request already running";
inline constexpr const char* kInvalidRequestIdentifier = "Invalid request identifier";
inline constexpr const char* kResponseTooLarge = "Response too large";
inline constexpr const char* kInvalidResponseEncoding = "Invalid response encoding";

}  // namespace orvane::http

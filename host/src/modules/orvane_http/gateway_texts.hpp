// The gateway's answer texts. Those the page matches literally come from the file both builds read.
#pragma once

#include "failure_texts.hpp"

namespace orvane::http {

// Put before every refusal that happens before a request task was started: nothing was sent.
using failure_texts::kNotDispatchedPrefix;

// The allow-list's refusals: a request it does not know, and a market query of a known route that
// is neither a market search nor an own-listings lookup.
inline constexpr const char* kUnsupportedManualRequest = "Unsupported manual request";
using failure_texts::kInvalidMarketQuery;

inline constexpr const char* kManualRequestFailed = "Manual request failed";
using failure_texts::kRequestAborted;
inline constexpr const char* kManualRequestAlreadyRunning = "Manual request already running";
inline constexpr const char* kInvalidRequestIdentifier = "Invalid request identifier";
using failure_texts::kInvalidResponseEncoding;
using failure_texts::kResponseTooLarge;

}  // namespace orvane::http

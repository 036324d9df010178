// The host command that opens pages of Zarn's site in the system browser for the page.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/platform/system_browser.hpp"
#include "framework/runtime/async_runtime.hpp"
#include "result.hpp"
#include "url/url.hpp"

namespace orvane::commands {

inline constexpr const char* kOnlySignInPages = "Only HTTPS Zarn sign-in pages can be opened";
inline constexpr const char* kInvalidUrlScheme = "Invalid URL scheme: only HTTP(S) is allowed";
inline constexpr const char* kFailedToOpenUrl = "Failed to open URL: ";
inline constexpr const char* kCouldNotOpenSignInPage = "Could not open sign-in page";

// Receives the command's answer once: done (null to the page), or the failure.
using OpenAuthReply = std::function<void(Result<>)>;

// Opens the checked URL when the text as sent begins with "https://" or "http://"; the text is only
// tested, the opener gets the checked URL's serialization. The opener's refusal comes back prefixed.
// Throws when no opener is registered, which ends the job without a result.
Result<> open_sign_in_page(const framework::UrlOpener* opener, std::string_view text, const url::Url& checked);

// Checks the address, then opens it on the blocking pool and replies from there, so no worker waits
// for the browser. opener is null when none is registered; it is copied for the job.
void orvane_open_auth(const framework::UrlOpener* opener, std::string url, framework::AsyncRuntime& runtime,
                      OpenAuthReply reply);

}  // namespace orvane::commands

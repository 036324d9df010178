// The page-side half of the command bridge, added to our own pages as user scripts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::framework {

// Script world that holds the bridge: the page's own scripts cannot reach its message handler.
inline constexpr std::string_view kBridgeWorld = "orvane-bridge";
// Name of the message handler that receives the page's calls.
inline constexpr std::string_view kBridgeHandler = "orvane";
// Events between the page's host module and the bridge: call and answer. Each carries one text: a
// header line, the JSON text of [id, command, bytes, large answer, base] for a call or [id, ok, resend]
// for an answer, then the payload as it stands (the arguments' JSON text, or with a base their changes
// against that earlier call's (CallBases); the answer's JSON text or error string), so a large
// document crosses once and is never escaped inside another JSON text. An answer that says resend
// did not run the call: the window no longer holds its base, and the page sends the arguments whole.
inline constexpr std::string_view kInvokeEvent = "orvane-invoke";
inline constexpr std::string_view kAnswerEvent = "orvane-answer";
// A call whose arguments' text is at least this long (in UTF-16 units) goes as the body of a POST
// request to the page's own scheme instead: a script message copies a large text several times
// over (a 15 MB ledger took seven times as long as the request body). Its answer is the response.
// So does a call whose header says that its answer may be large: a 15 MB ledger's load answered as
// a script message's reply left the program's processes some 180 MiB more at their peak.
inline constexpr std::size_t kBodyCallMinLength = std::size_t{64} * 1024;
// The path of those requests (no page file lives under a dot folder), the header that carries the
// launch key, the query parameter that names the command (form-encoded, so that a name crosses as
// it is: a header's value loses its outer spaces), and the response header that says whether the
// call succeeded.
inline constexpr std::string_view kBodyCallPath = "/.orvane/call";
inline constexpr std::string_view kKeyHeader = "Orvane-Key";
inline constexpr std::string_view kCommandParam = "command";
inline constexpr std::string_view kIdParam = "id";
inline constexpr std::string_view kBaseParam = "base";
inline constexpr std::string_view kOutcomeHeader = "Orvane-Outcome";
inline constexpr std::string_view kSucceeded = "ok";
inline constexpr std::string_view kResend = "resend";

// Runs in the bridge world: forwards each call with the per-launch key, as a script message or as
// a request body, and hands the answer back.
std::string bridge_script(std::string_view launch_key);
// Runs in the page's world: the flag by which the page knows it runs inside the host.
std::string host_flag_script();

}  // namespace orvane::framework

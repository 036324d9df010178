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
// A call's arguments longer than this (in UTF-16 units) go in pieces of at most this length, each a
// script message of its own, sent at once and put together by the window (CallPieces): the web view
// hands a text over in a time that grows faster than its length, and a 16 MiB text took 0.3-0.5 s as
// one message or request body but 60-100 ms in pieces of 0.5 to 1 MiB.
inline constexpr std::size_t kCallPieceLength = std::size_t{512} * 1024;
// A call whose header says that its answer may be large goes as the body of a POST request to the
// page's own scheme, and its answer is the response: a 15 MB ledger's load answered as a script
// message's reply, whole or in pieces, left the program's processes 70-180 MiB more at their peak.
// The path of those requests (no page file lives under a dot folder), the header that carries the
// launch key, the query parameter that names the command (form-encoded, so that a name crosses as
// it is: a header's value loses its outer spaces), and the response header that says whether the
// call succeeded.
inline constexpr std::string_view kBodyCallPath = "/.orvane/call";
inline constexpr std::string_view kKeyHeader = "Orvane-Key";
inline constexpr std::string_view kCommandParam = "command";
inline constexpr std::string_view kOutcomeHeader = "Orvane-Outcome";
inline constexpr std::string_view kSucceeded = "ok";
// A successful answer's body is raw DEFLATE (answer_packing.hpp), which this header names; the
// bridge inflates it with the web view's own decompression stream.
inline constexpr std::string_view kPackingHeader = "Orvane-Packing";
inline constexpr std::string_view kPacking = "deflate-raw";

// Runs in the bridge world: forwards each call with the per-launch key, as one script message or in
// pieces, and hands the answer back.
std::string bridge_script(std::string_view launch_key);
// Runs in the page's world: the flag by which the page knows it runs inside the host.
std::string host_flag_script();

}  // namespace orvane::framework

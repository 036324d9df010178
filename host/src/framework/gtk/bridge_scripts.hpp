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
// header line, the JSON text of [id, command, bytes, base] for a call or [id, ok, resend] for an
// answer, then the payload as it stands (the arguments' JSON text, or with a base their changes
// against that earlier call's (CallBases); the answer's JSON text or error string), so a large
// document crosses once and is never escaped inside another JSON text. An answer that says resend
// did not run the call: the window no longer holds its base, and the page sends the arguments whole.
inline constexpr std::string_view kInvokeEvent = "orvane-invoke";
inline constexpr std::string_view kAnswerEvent = "orvane-answer";
// A call's arguments longer than this (in UTF-16 units) go in pieces of at most this length, each a
// script message of its own, sent at once and put together by the window (CallPieces); an answer
// longer than kAnswerPieceBytes comes as a list of pieces in one reply. The web view hands a text over
// in a time that grows faster than its length: a 16 MiB text took 0.3-0.5 s as one message or request
// body and 0.5-0.7 s as one reply or response body, but 60-100 ms in pieces of 0.5 to 1 MiB.
inline constexpr std::size_t kCallPieceLength = std::size_t{512} * 1024;
inline constexpr std::size_t kAnswerPieceBytes = std::size_t{1024} * 1024;

// Runs in the bridge world: forwards each call with the per-launch key, as one script message or in
// pieces, and hands the answer back.
std::string bridge_script(std::string_view launch_key);
// Runs in the page's world: the flag by which the page knows it runs inside the host.
std::string host_flag_script();

}  // namespace orvane::framework

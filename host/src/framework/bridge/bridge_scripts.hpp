// The page-side half of the command bridge, which a back end adds to our own pages as scripts; its
// messages are taken by the window's CallBridge.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shared_constants.hpp"

namespace orvane::framework {

// A call's arguments longer than this (in UTF-16 units) go in pieces of at most this length, each a
// script message of its own, sent at once and put together by the window (CallPieces): the web view
// hands a text over in a time that grows faster than its length, and a 16 MiB text took 0.3-0.5 s as
// one message but 60-100 ms in pieces of 0.5 to 1 MiB.
inline constexpr std::size_t kCallPieceLength = shared_constants::kCallPieceLength;
// A packed answer's bytes are raw DEFLATE (answer_packing.hpp), which the bridge inflates with the
// web view's own decompression stream.
inline constexpr std::string_view kPacking = "deflate-raw";

// Runs in a script world of its own, out of the page's reach: takes each call of the page's host
// module (an event of the page's world whose text is a JSON header line, {id, command, bytes, base},
// then the arguments as they stand, or their changes against the call named as base), posts it with
// the per-launch key in pieces, and hands the answer back as an event whose text is the header line
// {id, ok, resend} and the answer's JSON text or error. A large document thus crosses once, never
// escaped inside another JSON text. post_message is the script expression of the back end's function
// that posts one message (a BridgeMessage's fields) and promises its reply (a BridgeReply's).
std::string bridge_script(std::string_view launch_key, std::string_view post_message);
// Runs in the page's world: the flag by which the page knows it runs inside the host.
std::string host_flag_script();

}  // namespace orvane::framework

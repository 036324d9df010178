// The page-side half of the command bridge, added to our own pages as user scripts.
#pragma once

#include <string>
#include <string_view>

namespace orvane::framework {

// Script world that holds the bridge: the page's own scripts cannot reach its message handler.
inline constexpr std::string_view kBridgeWorld = "orvane-bridge";
// Name of the message handler that receives the page's calls.
inline constexpr std::string_view kBridgeHandler = "orvane";
// Events between the page's host module and the bridge: call and answer. Each carries one text: a
// header line, the JSON text of [id, command, bytes] for a call or [id, ok] for an answer, then
// the payload as it stands (the arguments' JSON text; the answer's JSON text or error string), so
// a large document crosses once and is never escaped inside another JSON text.
inline constexpr std::string_view kInvokeEvent = "orvane-invoke";
inline constexpr std::string_view kAnswerEvent = "orvane-answer";

// Runs in the bridge world: forwards each call with the per-launch key and hands the answer back.
std::string bridge_script(std::string_view launch_key);
// Runs in the page's world: the flag by which the page knows it runs inside the host.
std::string host_flag_script();

}  // namespace orvane::framework

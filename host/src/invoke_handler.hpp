// The dispatcher of the five host commands.
#pragma once

#include <string_view>

#include "framework/bridge/command.hpp"
#include "host_command.hpp"
#include "modules/commands/orvane_http_request.hpp"

namespace orvane {

inline constexpr std::string_view kLoadCommand = "orvane_load";
inline constexpr std::string_view kSaveCommand = "orvane_save";
inline constexpr std::string_view kHttpRequestCommand = "orvane_http_request";
inline constexpr std::string_view kHttpCancelCommand = "orvane_http_cancel";
inline constexpr std::string_view kOpenAuthCommand = "orvane_open_auth";

// Matches the name byte for byte. The cancel command runs and is answered before this returns; the
// store's commands move to the store's own thread, the others to a task on the run time. False for
// any other name.
bool invoke_handler(framework::CommandCall& call);

// The request command with its clients made by build_client; the dispatcher's reach the configured
// hosts.
HostCommand http_request_command(http::ManualClientBuilder build_client = http::build_manual_client);

}  // namespace orvane

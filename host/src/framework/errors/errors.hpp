// The framework's own error texts, as the page and the user see them.
#pragma once

#include <string>
#include <string_view>

namespace orvane::framework {

// "Command " + name + " not found".
std::string command_not_found(std::string_view command);
// "Command " + name + " not allowed by ACL".
std::string command_not_allowed(std::string_view command);
// "invalid args `key` for command `command`: " + reason.
std::string invalid_args(std::string_view command, std::string_view key, std::string_view reason);
// The reason for an absent key: "command " + command + " missing required key " + key.
std::string missing_key_reason(std::string_view command, std::string_view key);
// The reason for a call that carried raw bytes instead of a JSON object.
std::string bytes_payload_reason(std::string_view command, std::string_view key);
// A command's host-side argument whose state was never registered.
std::string state_not_managed(std::string_view command, std::string_view field);
// An operating-system error as the framework writes it: "Permission denied (os error 13)".
std::string os_error_text(int error_number);

// Stop messages of start-up.
inline constexpr std::string_view kRunFailed = "error while running local Orvane";
inline constexpr std::string_view kSetupFailed = "Failed to setup app: error encountered during setup hook: ";
inline constexpr std::string_view kContextFailed = "the generated context failed during its creation: ";
inline constexpr std::string_view kContextThreadFailed = "unable to create thread with 8MiB stack";
inline constexpr std::string_view kUnknownPath = "unknown path";

}  // namespace orvane::framework

/*
 * Composes error texts from a command's name and the key or field concerned. The two functions
 * ending in _reason give text that fits the reason argument of invalid_args, which puts the key
 * and command in front.
 */
#include "framework/errors/errors.hpp"

#include <cstring>

namespace orvane::framework {

std::string command_not_found(std::string_view command) { return "Command " + std::string(command) + " not found"; }

std::string command_not_allowed(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

std::string invalid_args(std::string_view command, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

// For command save and key doc, invalid_args with this reason reads: invalid args `doc` for
// command `save`: command save missing required key doc.
std::string missing_key_reason(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string bytes_payload_reason(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " expected a value for key " + std::string(key) +
         " but the IPC call used a bytes payload";
}

std::string state_not_managed(std::string_view command, std::string_view field) {
  return "state not managed for field `" + std::string(field) + "` on command `" + std::string(command) +
         "`. You must call `.manage()` before using this command";
}

// strerror's text is copied at once, because a later call may overwrite its buffer.
std::string os_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace orvane::framework

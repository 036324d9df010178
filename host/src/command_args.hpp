// Takes a command's named arguments out of the page's JSON object, with the framework's
// "invalid args …" texts for keys that are absent or of the wrong type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/command.hpp"
#include "json/value.hpp"

namespace orvane {

class CommandArgs {
 public:
  explicit CommandArgs(const framework::CommandCall& call);

  // The value under key; nullptr when it cannot be taken, with error() set.
  const json::Value* value(std::string_view key);
  std::optional<std::string> string(std::string_view key);
  std::optional<std::int64_t> int64(std::string_view key);

  // The text of the first failure; empty while every argument could be taken.
  const std::string& error() const { return error_; }
  // Records a failure of key with reason, in the framework's wording.
  void fail(std::string_view key, std::string_view reason);

 private:
  std::string command_;
  bool bytes_payload_;
  json::Value object_;
  std::string unreadable_;  // the reader's message when the argument text could not be read
  std::string error_;
};

}  // namespace orvane

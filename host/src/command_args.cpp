/*
 * Parses a call's argument text once, in the constructor, and hands out named arguments from the
 * result. A rewritten argument is either accepted as it stands by DocumentCheck or rewritten over
 * the call's text, and compact_text gives whichever came of it. A parse fault is only stored at
 * first; it becomes an error when an argument is taken. Once an error is set, later takes give
 * nothing.
 */
#include "command_args.hpp"

#include <algorithm>
#include <utility>

#include "framework/bridge/call_base.hpp"
#include "framework/errors/errors.hpp"
#include "json/describe.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"

namespace orvane {
namespace {

constexpr std::string_view kExpectedString = "a string";
constexpr std::string_view kExpectedInt64 = "i64";

}  // namespace

// base_ points into the note that call.base_note holds, so this object must not outlive that hold.
// Without a note of this type, check() runs with no base and no copied spans.
CommandArgs::DocumentCheck::DocumentCheck(const framework::CommandCall& call, json::KeyMark mark) : mark_(mark) {
  const auto* note = dynamic_cast<const CheckedTextNote*>(call.base_note.get());
  if (note == nullptr) return;
  base_ = &note->checked();
  copied_.reserve(call.copied.size());
  for (const auto& span : call.copied) copied_.push_back({.at = span.at, .from = span.from, .length = span.length});
}

std::optional<std::size_t> CommandArgs::DocumentCheck::check(std::string_view text, std::size_t at, int depth) {
  start = at;
  checked = json::check_compact_document(text, at, depth, mark_, copied_, base_);
  // The page keeps the text it sent, so the bridge keeps it as sent, not as rewritten
  // (call_base.hpp); only a text it would keep is copied.
  if (!checked) {
    if (framework::CallBase::keeps(text.size())) sent.emplace(text);
    return std::nullopt;
  }
  return checked->end;
}

CommandArgs::CommandArgs(framework::CommandCall& call, std::span<const std::string_view> keys,
                         std::optional<RewrittenArg> rewritten)
    : command_(call.name), bytes_payload_(call.bytes_payload) {
  if (bytes_payload_) return;
  json::ParseResult parsed;
  if (rewritten) {
    rewriter_.emplace(rewritten->mark);
    DocumentCheck check(call, rewritten->mark);
    parsed = json::parse_rewriting_member(call.args_json, rewritten->key, *rewriter_, &check);
    if (parsed.ok() && parsed.member_checked) {
      auto& document = *check.checked;
      // Both offsets count from the start of the whole text, and end is one past the value: in
      // {"d":[1,2]} they are 5 and 10, which gives five characters.
      const std::string_view text = std::string_view(call.args_json).substr(check.start, document.end - check.start);
      checked_text_.emplace(text, document.marked, std::move(document.members));
      if (!document.marked) checked_note_ = std::make_shared<const CheckedTextNote>(std::move(document.checked));
    } else if (parsed.ok()) {
      sent_ = std::move(check.sent);
    }
  } else {
    parsed = json::parse(call.args_json);
  }
  if (!parsed.ok()) {
    unreadable_ = std::move(parsed.error);
    if (std::ranges::find(keys, parsed.member) != keys.end()) unreadable_key_ = std::move(parsed.member);
    return;
  }
  // The page always sends one object; anything else carries no keys.
  if (parsed.value.is_object()) object_ = std::move(parsed.value);
}

std::optional<KeptText> CommandArgs::take_sent_text(framework::CommandCall& call) {
  if (checked_text_) return KeptText{.text = std::move(call.args_json), .note = std::move(checked_note_)};
  // The exchange leaves sent_ empty, so this branch hands its copy out once only.
  if (sent_) return KeptText{.text = std::move(*std::exchange(sent_, std::nullopt)), .note = nullptr};
  return std::nullopt;
}

void CommandArgs::fail(std::string_view key, std::string_view reason) {
  if (error_.empty()) error_ = framework::invalid_args(command_, key, reason);
}

// The order of the tests matters: a bytes payload or an unreadable text leaves object_ unfilled,
// and looking there first would report a missing key instead of the real cause.
const json::Value* CommandArgs::value(std::string_view key) {
  if (!error_.empty()) return nullptr;
  if (bytes_payload_) {
    fail(key, framework::bytes_payload_reason(command_, key));
    return nullptr;
  }
  if (!unreadable_.empty()) {
    fail(unreadable_key_.empty() ? key : std::string_view(unreadable_key_), unreadable_);
    return nullptr;
  }
  const json::Value* found = object_.find(key);
  if (!found) fail(key, framework::missing_key_reason(command_, key));
  return found;
}

// The key serves only the presence test and the error text; what is returned belongs to the one
// rewritten argument. So key must be the one given to the constructor, without which rewriter_ is
// empty.
const json::CompactText* CommandArgs::compact_text(std::string_view key) {
  if (!value(key)) return nullptr;
  return checked_text_ ? &*checked_text_ : &rewriter_->result();
}

std::optional<std::string> CommandArgs::string(std::string_view key) {
  const json::Value* found = value(key);
  if (!found) return std::nullopt;
  if (!found->is_string()) {
    fail(key, json::invalid_type(*found, kExpectedString));
    return std::nullopt;
  }
  return found->as_string();
}

std::optional<std::int64_t> CommandArgs::int64(std::string_view key) {
  const json::Value* found = value(key);
  if (!found) return std::nullopt;
  if (auto number = found->as_int64()) return number;
  // An unsigned integer that as_int64 declined is too large, such as 9223372036854775808, one
  // above the limit; the message therefore quotes the value and does not call its type wrong.
  if (found->kind() == json::Kind::unsigned_integer) {
    fail(key, "invalid value: integer `" + json::to_compact(*found) + "`, expected " + std::string(kExpectedInt64));
  } else {
    fail(key, json::invalid_type(*found, kExpectedInt64));
  }
  return std::nullopt;
}

}  // namespace orvane

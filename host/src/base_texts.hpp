// What the commands hand the bridge to keep as the base of the page's next large call
// (framework/bridge/call_base.hpp): the parts of a text found in the writer's compact form, which a
// later call that copies them needs not read again, and an answer to keep with them.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "framework/bridge/command.hpp"
#include "json/compact_document.hpp"

namespace orvane {

class CheckedTextNote final : public framework::BaseNote {
 public:
  explicit CheckedTextNote(json::CheckedParts checked) : checked_(std::move(checked)) {}
  const json::CheckedParts& checked() const { return checked_; }

 private:
  json::CheckedParts checked_;
};

// A call's arguments text that the bridge keeps as the base of the next large call, with its note
// (null: none).
struct KeptText {
  std::string text;
  std::shared_ptr<const CheckedTextNote> note;
};

// An answer's JSON text with what was found of it in compact form, which the bridge keeps as the
// base of the next large call; with no note (a text out of that form, or holding a marked key) the
// answer is not kept.
struct KeptAnswer {
  std::string json;
  std::shared_ptr<const CheckedTextNote> note;
};

}  // namespace orvane

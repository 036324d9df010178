// Takes a command's named arguments out of the page's JSON object, with the framework's
// "invalid args …" texts for keys that are absent or of the wrong type.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base_texts.hpp"
#include "framework/bridge/command.hpp"
#include "json/compact_document.hpp"
#include "json/compact_rewriter.hpp"
#include "json/reader.hpp"
#include "json/value.hpp"

namespace orvane {

// An argument taken as its text in the writer's compact form: checked as it stands when the page
// wrote it so, part by part where the call copies the parts of its base, else rewritten over the
// call's own arguments text as they are read. No value of it is built. mark tests its keys.
struct RewrittenArg {
  std::string_view key;
  json::CompactRewriter::Mark mark = nullptr;
};

class CommandArgs {
 public:
  // keys are the command's arguments: a text the reader refuses is blamed on the one whose value
  // held the fault, else on the first argument taken.
  CommandArgs(framework::CommandCall& call, std::span<const std::string_view> keys,
              std::optional<RewrittenArg> rewritten = std::nullopt);

  // The value under key; nullptr when it cannot be taken, with error() set.
  const json::Value* value(std::string_view key);
  // The rewritten argument under key; nullptr when it cannot be taken, with error() set.
  const json::CompactText* compact_text(std::string_view key);
  std::optional<std::string> string(std::string_view key);
  std::optional<std::int64_t> int64(std::string_view key);

  // The text of the first failure; empty while every argument could be taken.
  const std::string& error() const { return error_; }
  // The arguments' text as the page sent them, with what was found of the rewritten argument in
  // compact form (null when it was not so found or holds a marked key), for the bridge to keep as
  // the base of the page's next large call; moved out of call. Nothing when the call had no
  // rewritten argument or the text sent is no longer held.
  std::optional<KeptText> take_sent_text(framework::CommandCall& call);
  // Records a failure of key with reason, in the framework's wording.
  void fail(std::string_view key, std::string_view reason);

 private:
  // Takes the rewritten argument's value as it stands when it is in compact form.
  class DocumentCheck final : public json::MemberCheck {
   public:
    DocumentCheck(const framework::CommandCall& call, json::KeyMark mark);
    std::optional<std::size_t> check(std::string_view text, std::size_t at, int depth) override;
    std::size_t start = 0;
    std::optional<json::CheckedDocument> checked;
    // The whole text as it came, copied before a value that is not in compact form is rewritten over it.
    std::optional<std::string> sent;

   private:
    json::KeyMark mark_;
    std::vector<json::CopiedSpan> copied_;
    const json::CheckedParts* base_ = nullptr;
  };

  std::string command_;
  bool bytes_payload_;
  json::Value object_;
  std::optional<json::CompactRewriter> rewriter_;
  std::optional<json::CompactText> checked_text_;
  std::shared_ptr<const CheckedTextNote> checked_note_;
  std::optional<std::string> sent_;  // else its copy from before the rewrite, when one was made
  std::string unreadable_;           // the reader's message when the argument text could not be read
  std::string unreadable_key_;       // the argument whose value held that fault; empty when none did
  std::string error_;
};

}  // namespace orvane

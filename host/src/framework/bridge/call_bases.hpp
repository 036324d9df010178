// The text a window keeps as the base of the page's next large call, so that the page can send that
// call as the changes against it: a ledger save whose transaction changed a few records then
// crosses from the page as those records and a list of spans to copy, not as many megabytes. It is
// the arguments of a large call, or the answer to one, that its command handed back for keeping.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/bridge/command.hpp"

#include "shared_constants.hpp"

namespace orvane::framework {

// A call's arguments of at least this many bytes are kept (the page keeps a text of at least as
// many UTF-16 units, which is never more bytes).
inline constexpr std::size_t kBaseMinBytes = shared_constants::kBaseMinLength;
// Base ids are the page's call ids; a longer one is never kept.
inline constexpr std::size_t kBaseIdMaxLength = 64;

// One kept text, never changed once kept: a rebuild off the event-loop thread reads it while a
// later answer puts another in its place.
struct Base {
  std::string id;
  std::string text;
  std::shared_ptr<const BaseNote> note;
};

// A call rebuilt from its changes against a base.
struct Rebuilt {
  enum class State {
    kRebuilt,
    kUnfit,     // the changes do not fit the base: the page sends the call whole
    kTooLarge,  // the text would be longer than a call may be, whole or rebuilt
  };
  State state = State::kUnfit;
  std::string text;
  std::vector<CopiedSpan> copied;  // the stretches of text copied from the base, in order
  std::shared_ptr<const BaseNote> note;
};

// A copied stretch shorter than this is not named in Rebuilt::copied: the check reads it as the
// call's own text, which costs next to nothing, and the list stays short beside the text.
inline constexpr std::size_t kMinNamedCopyBytes = 64;

// The text that changes make from base. changes is the JSON text of a flat array of integers, two
// for each span of the result in order: the base's byte offset and the span's length in bytes, or
// -1 and the length of the next bytes of the literals; then a line feed, then the literals. Every
// span has a length, and every literal is used. The result's length, the sum of the spans', is known
// before anything is built: over max_bytes nothing is.
Rebuilt rebuild(const Base& base, std::string_view changes, std::size_t max_bytes);

class CallBases {
 public:
  // Keeps text under id with its note in place of the text kept before, when it is large enough;
  // answers whether it did. Only the last is kept: the page learns from each answer what its next
  // large call's base is, and names it.
  bool keep(std::string_view id, std::string text, std::shared_ptr<const BaseNote> note);

  // The base kept under id; null when another or none is.
  std::shared_ptr<const Base> find(std::string_view id) const;

 private:
  std::shared_ptr<const Base> base_;
};

}  // namespace orvane::framework

// The base of the page's next large call, kept by a window's bridge: the page can send that call as
// its changes against the base, so that a ledger save whose transaction changed a few records
// crosses as those records and a list of spans to copy, not as many megabytes.
//
// The rule that makes a call sent as changes safe: the page's text for a call's id is the host's
// text for that id. Everything else here keeps to it:
// - The host keeps a text only when the command hands it back for keeping, and only the last: the
//   call's arguments as the page sent them (before any rewrite), or the answer's own text (before it
//   is packed for the page). The answer tells the page which, or that nothing was kept, and the page
//   keeps its own text of that call or answer, the same text, under the same id.
// - The page names the id of its base in the next call; the host rebuilds the call from its text
//   under that id and nothing else. When it holds another text, or the changes do not fit the one it
//   holds, the call does not run and the page sends it whole (resend).
// - What a command found of the text (its note: the parts checked) is kept with it, so a call that
//   copies a part whole need not check it again.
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
// A copied stretch shorter than this is not named in Rebuilt::copied: the check reads it as the
// call's own text, which costs next to nothing, and the list stays short beside the text.
inline constexpr std::size_t kMinNamedCopyBytes = 64;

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
    kUnfit,     // the changes do not fit the base
    kTooLarge,  // the text would be longer than max_bytes
  };
  State state = State::kUnfit;
  std::string text;
  std::vector<CopiedSpan> copied;  // the stretches of text copied from the base, in order
  std::shared_ptr<const BaseNote> note;

  // The call did not run, and the page is to send it whole.
  bool resend() const { return state == State::kUnfit; }
};

class CallBase {
 public:
  // Whether a call's arguments of this many bytes would be kept, were they handed back.
  static bool keeps(std::size_t bytes) { return bytes >= kBaseMinBytes; }

  // Whether the answer's own text is to be kept: it is held (Answer::kept_text) as it stands before
  // the answer is packed for the page, which reads it unpacked.
  static bool keeps_answer_text(const Answer& answer) { return answer.kept == KeptBase::kAnswer; }

  // What taking an answer's word did: what the page is to hear, which text is kept or none (the base
  // is then what it was), and the base that the kept text replaced.
  struct Taken {
    KeptBase heard = KeptBase::kNone;
    std::shared_ptr<const Base> replaced;
  };

  // Takes the answer's word on what it keeps of the call id: its text (with its note) becomes the
  // base in place of the one before, when it can be kept. The answer keeps no text of its own.
  Taken take(std::string_view id, Answer& answer);

  // The base kept under id; null when another or none is, and the page is to send the call whole.
  std::shared_ptr<const Base> held(std::string_view id) const;

  // The text that changes make from base. changes is the JSON text of a flat array of integers, two
  // for each span of the result in order: the base's byte offset and the span's length in bytes, or
  // -1 and the length of the next bytes of the literals; then a line feed, then the literals. Every
  // span has a length, and every literal is used. The result's length, the sum of the spans', is
  // known before anything is built: over max_bytes nothing is.
  static Rebuilt apply(const Base& base, std::string_view changes, std::size_t max_bytes);

 private:
  std::shared_ptr<const Base> base_;
};

}  // namespace orvane::framework

// The pieces of the page's calls whose arguments came as several messages, put together in order:
// the web view hands many small texts over far faster than one large one.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::framework {

class CallPieces {
 public:
  // At most this many pieces to a call, which at the bridge's piece length is far more than the
  // largest ledger the store takes.
  static constexpr std::size_t kMaxPieces = 1024;
  // A call's arguments may be no longer, whole or rebuilt from changes: far more than the store
  // takes, so that its own size refusal still answers an oversized ledger.
  static constexpr std::size_t kMaxCallBytes = std::size_t{128} * 1024 * 1024;
  // Calls being put together at once; a page that left one unfinished (a reload mid-call) loses
  // its oldest to a newer one.
  static constexpr std::size_t kMaxCalls = 8;

  enum class State {
    kWaiting,  // more pieces are to come
    kWhole,    // this piece completed the call: the text is its arguments
    kRefused,  // the piece does not fit its call, which is dropped
  };
  struct Outcome {
    State state;
    std::string text;
  };

  // Adds piece index of count pieces to the call id.
  Outcome add(std::string_view id, std::size_t index, std::size_t count, std::string piece);

 private:
  // The pieces come in order as a rule: each is appended to the text as soon as those before it
  // are, so the call is never held twice over, as its pieces and then as its text.
  struct Call {
    std::string id;
    std::vector<std::string> pieces;  // those that came before a piece ahead of them
    std::vector<bool> received;
    std::size_t missing = 0;
    std::size_t appended = 0;  // the pieces already in text
    std::size_t bytes = 0;     // of the pieces received
    std::string text;
  };
  std::deque<Call> calls_;
};

}  // namespace orvane::framework

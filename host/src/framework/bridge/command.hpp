// One command call of the page as the bridge hands it over, with its answer channel.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvane::framework {

class App;

// What a command found of a text that the bridge keeps as the base of the page's next large call
// (call_base.hpp); the command that reads a call sent as its changes against that text gets it
// with the call.
class BaseNote {
 public:
  virtual ~BaseNote() = default;
};

// A stretch of a call's arguments copied from its base: args_json[at, at + length) is the base's
// text [from, from + length).
struct CopiedSpan {
  std::size_t at = 0;
  std::size_t from = 0;
  std::size_t length = 0;
};

// Which text of a call the bridge is to keep as the base of the page's next large call, if any: the
// call's arguments or the answer (call_base.hpp).
enum class KeptBase { kNone, kCall, kAnswer };

// One answer to a call of the page: on success the answer's JSON text, on failure the plain error
// string; packed when the bridge put the text in its compressed form on the way (answer_packing.hpp).
struct Answer {
  bool ok = false;
  std::string text;
  bool packed = false;
  KeptBase kept = KeptBase::kNone;
  std::string kept_text{};  // the text to keep, which kept names
  std::shared_ptr<const BaseNote> note{};
};

// Sends exactly one answer back to the calling page; usable from any thread (the answer is
// delivered on the event-loop thread). Later answers are dropped. The sink ends on the event-loop
// thread too, whichever copy of the responder goes last: it may hold objects of the libraries that
// run the window (the web view's reply to the page), which must not end on another thread.
class Responder {
 public:
  using Sink = std::function<void(Answer)>;

  // Turns an answer into what the sink receives, on the thread that answers, before it is posted:
  // work on a large answer then stays off the event loop.
  using Prepare = std::function<Answer(Answer)>;

  Responder() = default;
  explicit Responder(Sink sink) : state_(share(std::make_unique<State>(std::move(sink)))) {}
  Responder(Sink sink, Prepare prepare) : state_(share(std::make_unique<State>(std::move(sink), std::move(prepare)))) {}

  void resolve_json(std::string json_text) const { send({true, std::move(json_text)}); }
  void reject(std::string message) const { send({false, std::move(message)}); }
  // Sends answer as it is, with what the bridge is to keep of the call.
  void send(Answer answer) const;

 private:
  struct State {
    explicit State(Sink s, Prepare p = {}) : sink(std::move(s)), prepare(std::move(p)) {}
    Sink sink;
    Prepare prepare;
    std::atomic<bool> answered{false};
  };
  // The state, deleted on the event-loop thread once its last holder lets go.
  static std::shared_ptr<State> share(std::unique_ptr<State> state);

  std::shared_ptr<State> state_;
};

struct CommandCall {
  std::string name;
  std::string args_json;       // the arguments as the page sent them: one JSON object
  bool bytes_payload = false;  // the call carried raw bytes instead of a JSON object
  // For a call sent as its changes against a base: where its arguments copy the base, in their
  // order, and the base's note (null when it has none).
  std::vector<CopiedSpan> copied;
  std::shared_ptr<const BaseNote> base_note;
  std::string window_label;  // of the window hosting the calling web view
  std::string webview_label;
  App* app = nullptr;
  Responder responder;
};

// The application's dispatcher: handles a call and answers it, or returns false when it does not
// know the command.
using InvokeHandler = std::function<bool(CommandCall&)>;

}  // namespace orvane::framework

// The host's end of the command bridge in one window, above the web view's back end: it checks that
// a message comes from the application's page with the launch key, puts the pieces of a call
// together, rebuilds a call sent as its changes against a base, hands the calls to the dispatch in
// the order they came and packs a large answer. The back end only reads a message's fields and
// returns the reply.
//
// A few bytes of changes can ask for a text of the largest size a call may have: the rebuild runs
// off the event-loop thread, and one rebuilt call at a time is built or running; the calls after it
// wait, so the memory that changes can ask for is one call's, whatever the page sends.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/bridge/call_base.hpp"
#include "framework/bridge/call_pieces.hpp"
#include "framework/bridge/command.hpp"

namespace orvane::framework {

inline constexpr const char* kForeignCallText = "the call did not come from the application's page";
inline constexpr const char* kUnfitPiece = "the call's pieces do not fit together";
inline constexpr const char* kBaseNotHeld = "the call's base is no longer held";

// One message of the bridge script, by its fields' names there.
struct BridgeMessage {
  std::string key;  // the launch key the script was given
  std::string id;   // the page's call id
  std::string command;
  bool bytes = false;  // the call carried raw bytes instead of a JSON object
  std::string base;    // the call whose arguments this one's are the changes against; empty when whole
  std::string text;    // this piece of the arguments' text or of their changes
  double index = 0;    // the piece's place among count
  double count = 0;
};

// The reply to one message.
struct BridgeReply {
  Answer answer;
  bool resend = false;              // the call did not run: its base is not held, and the page sends it whole
  bool acknowledged = false;        // a piece that did not complete its call
  KeptBase base = KeptBase::kNone;  // the text of the call kept as the base of the next large call
};

class CallBridge {
 public:
  using Reply = std::function<void(BridgeReply)>;
  using Dispatch = std::function<void(CommandCall)>;
  // Runs work once on a thread that is not the event loop's.
  using Offload = std::function<void(std::function<void()>)>;

  CallBridge(std::string launch_key, std::string window_label, Dispatch dispatch, Offload offload);

  // Takes a message that came while the web view showed page_address; reply gets one reply, at once
  // or, for a message that completes a call, when the call is answered (on the event-loop thread).
  void receive(std::string_view page_address, BridgeMessage message, Reply reply);

 private:
  struct Calls;

  std::string launch_key_;
  // Shared with the rebuilds and the answers on their way, which may come after the window has gone.
  std::shared_ptr<Calls> calls_;
  CallPieces pieces_;
};

// A fresh key for one launch's bridge scripts, in hexadecimal; empty when no random source answers.
std::string new_launch_key();

}  // namespace orvane::framework

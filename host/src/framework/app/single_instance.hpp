// Keeping to one instance per user: a lock file and a Unix socket in the user's private runtime
// folder, both named after the application identifier. The first launch holds the lock and
// listens; a later launch finds the lock taken, hands its working directory and arguments over
// the socket and ends.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace orvane::framework {

// How long a later launch waits for the running instance to take its hand-over.
inline constexpr std::chrono::milliseconds kHandoverTimeout{3000};
// Longest hand-over text the running instance reads.
inline constexpr std::size_t kMaxHandoverBytes = std::size_t{64} * 1024;

struct Handover {
  std::string cwd;
  std::vector<std::string> args;
};

// "cwd|arg0|arg1…": the text up to the first NUL, invalid UTF-8 replaced by U+FFFD, split at
// every "|"; the first piece is the working directory.
Handover parse_handover(std::string_view bytes);
std::string handover_text(const std::string& cwd, const std::vector<std::string>& args);

struct InstanceNames {
  std::string lock_path;
  std::string socket_path;
};

// The two names inside $XDG_RUNTIME_DIR when it is a private folder of this user, else inside a
// private folder of ours under the system's temporary folder; a failure when neither is usable.
Result<InstanceNames> instance_names(const std::string& identifier);

// The first instance's side: holds the lock and serves hand-overs on a thread of its own; each
// hand-over goes to on_handover, which must call its acknowledge function once it has been handled.
class InstanceServer {
 public:
  using Acknowledge = std::function<void()>;
  using OnHandover = std::function<void(Handover, Acknowledge)>;
  struct State;
  explicit InstanceServer(std::unique_ptr<State> state);
  // Stops serving and gives the lock up.
  ~InstanceServer();

 private:
  std::unique_ptr<State> state_;
};

enum class LaunchOutcome {
  first,        // this launch holds the lock and serves later launches
  handed_over,  // the running instance took the hand-over (or did not answer in time): end now
  no_peer,      // the lock is held but nobody listens (an instance starting or ending): go on
};

struct LaunchResult {
  LaunchOutcome outcome = LaunchOutcome::no_peer;
  std::unique_ptr<InstanceServer> server;  // set for the first launch
  std::string error;                       // the system's text when neither side could be set up
};

// This launch's hand-over text: its working directory and its command line.
std::string current_launch_text();

// Takes the lock or hands text over to the instance holding it.
LaunchResult claim_instance(const InstanceNames& names, const std::string& text, InstanceServer::OnHandover on_handover,
                            std::chrono::milliseconds timeout = kHandoverTimeout);

}  // namespace orvane::framework

/*
 * Decides by a file lock whether this launch is the first one. claim_instance tries the lock
 * without waiting: the winner binds a socket and starts a thread that turns connections into
 * hand-overs, while a loser connects to that socket, sends its text with a closing NUL and waits
 * briefly for a reply byte. instance_names comes first, because it checks the folder and the
 * length of the socket path. The lock and the listener live in the server's State, which the
 * destructor frees after the thread has ended.
 */
#include "framework/app/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <utility>

#include "framework/errors/errors.hpp"
#include "utf8/utf8.hpp"

namespace orvane::framework {
namespace {

constexpr char kSeparator = '|';
constexpr const char* kLockSuffix = "-sim.lock";
constexpr const char* kSocketSuffix = "-siw.sock";
constexpr const char* kFallbackParent = "/tmp/";
constexpr mode_t kPrivateMode = 0700;
// The socket file follows the umask when bound; it is narrowed before anyone may connect.
constexpr mode_t kPrivateFileMode = 0600;
constexpr int kListenBacklog = 8;
// How long the running instance waits for a later launch to finish sending.
constexpr int kReadTimeoutSeconds = 2;

// Sole owner of a descriptor, with -1 for none. A move leaves -1 in the source, so a descriptor is
// closed once.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// lstat does not follow a symbolic link, so a link is refused whatever it points to. The mask 077
// allows no group or other bits: mode 0700 passes, 0750 does not.
bool private_dir_of_user(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
         (info.st_mode & 077) == 0;
}

uid_t peer_uid(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  // The kernel supplies these credentials, not the peer. A failed query yields -1, which the
  // callers' comparison with getuid then rejects.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return static_cast<uid_t>(-1);
  return credentials.uid;
}

bool socket_address(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // The closing NUL must fit as well: with Linux's 108-byte sun_path, 107 characters are accepted
  // and 108 are refused.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int remaining_ms(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // Clamped at zero, because poll takes a negative timeout as waiting without limit.
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The deadline is a fixed point in time, so a wait resumed after a signal gets only what is left
// of it. An error or hang-up on the socket also counts as ready; the send or recv that follows
// then meets it.
bool wait_for(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  pollfd entry{fd, events, 0};
  while (true) {
    const int ready = ::poll(&entry, 1, remaining_ms(deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Sends text to the instance listening at path. Nothing when no instance listens there.
std::optional<LaunchOutcome> hand_over(const std::string& path, const std::string& text,
                                       std::chrono::milliseconds timeout) {
  sockaddr_un address;
  if (!socket_address(path, address)) return std::nullopt;
  // Non-blocking, so that neither connect nor send can outlast the deadline.
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // A full backlog means a busy instance: give up waiting on it rather than start a second one.
    if (errno == EAGAIN) return LaunchOutcome::handed_over;
    return std::nullopt;
  }
  if (peer_uid(fd.get()) != ::getuid()) return std::nullopt;
  std::string message = text + '\0';
  std::size_t sent = 0;
  // A send may take only part of the message, so sent advances by what was written. On a timeout
  // or a hard error the reply is not awaited, yet the outcome is still handed_over, since a
  // running instance was reached.
  while (sent < message.size() && wait_for(fd.get(), POLLOUT, deadline)) {
    const ssize_t written = ::send(fd.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (written < 0 && errno != EAGAIN && errno != EINTR) break;
    if (written > 0) sent += static_cast<std::size_t>(written);
  }
  char ack = 0;
  if (sent == message.size() && wait_for(fd.get(), POLLIN, deadline)) {
    [[maybe_unused]] const ssize_t ignored = ::recv(fd.get(), &ack, 1, 0);
  }
  return LaunchOutcome::handed_over;
}

}  // namespace

// Members are destroyed from the last to the first: the thread, which must be joined by then,
// later the listener, and the lock at the end. The next launch therefore cannot take the lock
// while this listener is open.
struct InstanceServer::State {
  Fd lock;
  Fd listener;
  std::string socket_path;
  OnHandover on_handover;
  std::thread thread;

  void serve() {
    while (true) {
      const int client = ::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        // The error that follows the destructor's shutdown ends the loop here and lets the join
        // return.
        return;
      }
      // Shared, because a std::function must be copyable and Fd is not. The connection stays open
      // until the last copy of the acknowledge function is gone.
      auto connection = std::make_shared<Fd>(client);
      if (peer_uid(client) != ::getuid()) continue;
      timeval limit{kReadTimeoutSeconds, 0};
      ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      std::string bytes;
      char buffer[4096];
      // The size is tested before each read, so bytes may end up to 4095 above the limit. A close
      // or a timeout also ends the loop, and whatever has arrived is still handed on.
      while (bytes.size() < kMaxHandoverBytes && bytes.find('\0') == std::string::npos) {
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
      }
      on_handover(parse_handover(bytes), [connection] {
        const char ack = 1;
        [[maybe_unused]] const ssize_t ignored = ::send(connection->get(), &ack, 1, MSG_NOSIGNAL);
      });
    }
  }
};

InstanceServer::InstanceServer(std::unique_ptr<State> state) : state_(std::move(state)) {
  // The thread keeps a plain pointer to the State; it stays valid because the destructor joins
  // before state_ is freed.
  state_->thread = std::thread([state = state_.get()] { state->serve(); });
}

InstanceServer::~InstanceServer() {
  // Shutting a listening socket down wakes the accept that waits on it.
  ::shutdown(state_->listener.get(), SHUT_RDWR);
  state_->thread.join();
  ::unlink(state_->socket_path.c_str());
}

// "/home|app|x" gives the directory "/home" and the arguments "app" and "x". A trailing separator
// adds an empty argument, and empty text gives an empty directory with no arguments.
Handover parse_handover(std::string_view bytes) {
  const auto text = utf8::repair_each_byte(bytes.substr(0, bytes.find('\0')));
  Handover handover;
  std::size_t start = 0;
  bool first = true;
  while (true) {
    const std::size_t end = text.find(kSeparator, start);
    std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (first) {
      handover.cwd = std::move(piece);
      first = false;
    } else {
      handover.args.push_back(std::move(piece));
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return handover;
}

std::string handover_text(const std::string& cwd, const std::vector<std::string>& args) {
  std::string text = cwd;
  for (const auto& arg : args) text += kSeparator + arg;
  return text;
}

std::string current_launch_text() {
  std::error_code error;
  const auto cwd = std::filesystem::current_path(error);
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string cmdline{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> args;
  // The kernel ends each argument with a NUL: "app", NUL, "-v", NUL gives two arguments, and start
  // then equals the size, so no empty third one is added.
  for (std::size_t start = 0; start < cmdline.size();) {
    const std::size_t end = cmdline.find('\0', start);
    args.push_back(cmdline.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return handover_text(error ? std::string() : cwd.string(), args);
}

Result<InstanceNames> instance_names(const std::string& identifier) {
  std::string folder;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime && runtime[0] == '/' && private_dir_of_user(runtime)) {
    folder = runtime;
  } else {
    folder = kFallbackParent + identifier + "-" + std::to_string(::getuid());
    // EEXIST is accepted because an earlier launch may have made the folder. The check below then
    // covers owner and mode, whoever created it. Identifier "demo" and user 1000 give
    // "/tmp/demo-1000".
    if (::mkdir(folder.c_str(), kPrivateMode) != 0 && errno != EEXIST) return Failure{os_error_text(errno)};
    if (!private_dir_of_user(folder)) return Failure{folder + " is not a private folder of this user"};
  }
  InstanceNames names{folder + "/" + identifier + kLockSuffix, folder + "/" + identifier + kSocketSuffix};
  sockaddr_un address;
  if (!socket_address(names.socket_path, address)) return Failure{names.socket_path + " is too long for a socket"};
  return names;
}

LaunchResult claim_instance(const InstanceNames& names, const std::string& text, InstanceServer::OnHandover on_handover,
                            std::chrono::milliseconds timeout) {
  Fd lock(::open(names.lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kPrivateFileMode));
  if (!lock) return {LaunchOutcome::no_peer, nullptr, os_error_text(errno)};
  // The kernel drops the lock when its last descriptor closes, even after a crash, so a leftover
  // lock file does no harm. O_CLOEXEC above keeps a program started later from holding it.
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return {LaunchOutcome::no_peer, nullptr, os_error_text(errno)};
    // When nobody could be reached the outcome is no_peer with an empty error, which sets this
    // case apart from a failed setup.
    return {hand_over(names.socket_path, text, timeout).value_or(LaunchOutcome::no_peer), nullptr, {}};
  }
  // The lock is ours, so a socket file left behind belongs to an instance that has ended.
  ::unlink(names.socket_path.c_str());
  sockaddr_un address;
  socket_address(names.socket_path, address);
  Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener || ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(names.socket_path.c_str(), kPrivateFileMode) != 0 || ::listen(listener.get(), kListenBacklog) != 0) {
    return {LaunchOutcome::no_peer, nullptr, os_error_text(errno)};
  }
  // The State is filled before the server is made, because the server's constructor starts the
  // thread that uses it.
  auto state = std::make_unique<InstanceServer::State>();
  state->lock = std::move(lock);
  state->listener = std::move(listener);
  state->socket_path = names.socket_path;
  state->on_handover = std::move(on_handover);
  return {LaunchOutcome::first, std::make_unique<InstanceServer>(std::move(state)), {}};
}

}  // namespace orvane::framework

/*
 * Exercises the single-launch handover against real lock files, Unix sockets and folders rather
 * than fakes. A first claim is kept in a local variable while later claims with the same names run
 * in the same process, so the local must outlive them. What a later claim sends is text joined
 * with bars, which the first claim's callback gets already parsed, along with an acknowledgement
 * to call. The last test covers where the lock and socket are placed, and changes the process
 * environment while it runs.
 */
#include "framework/app/single_instance.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

namespace fw = orvane::framework;
using namespace std::chrono_literals;

TEST(Handover, SplitsAtEveryBarUpToTheFirstNulAndReplacesInvalidUtf8) {
  // The length 42 is given because the literal holds a NUL after c; without it the string would
  // end there and the ignored tail would never reach the parser.
  auto parsed = fw::parse_handover(std::string("/home/u|/usr/bin/zarn-orvane|a|b|c\0ignored", 42));
  EXPECT_EQ(parsed.cwd, "/home/u");
  EXPECT_EQ(parsed.args, (std::vector<std::string>{"/usr/bin/zarn-orvane", "a", "b", "c"}));

  // Each invalid byte becomes its own U+FFFD: the cut-off pair e2 82 gives two, not one. The two
  // closing bars give two empty arguments.
  parsed = fw::parse_handover("/w\xff\xc3|x\xe2\x82|\xc3\xa9||");
  EXPECT_EQ(parsed.cwd, "/w\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(parsed.args, (std::vector<std::string>{"x\xEF\xBF\xBD\xEF\xBF\xBD", "\xc3\xa9", "", ""}));

  EXPECT_EQ(fw::parse_handover("").cwd, "");
  // Joining does not escape bars, so the argument a|b would be parsed back as two arguments.
  EXPECT_EQ(fw::handover_text("/c", {"p", "a|b"}), "/c|p|a|b");
}

namespace {

class SingleInstance : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test programs running at the same time off each
  // other's lock and socket.
  SingleInstance() : dir_(std::filesystem::temp_directory_path() / ("orvane-si-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir_);
    names_ = {(dir_ / "id-sim.lock").string(), (dir_ / "id-siw.sock").string()};
  }
  ~SingleInstance() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  fw::InstanceNames names_;
};

}  // namespace

TEST_F(SingleInstance, ALaterLaunchHandsItsTextToTheFirstAndWaitsForTheAcknowledgement) {
  std::mutex mutex;
  std::condition_variable received;
  std::optional<fw::Handover> got;
  // The callback captures the three locals above by reference, so they are declared before first
  // and destroyed after it.
  auto first = fw::claim_instance(names_, "unused", [&](fw::Handover handover, fw::InstanceServer::Acknowledge ack) {
    std::lock_guard lock(mutex);
    got = std::move(handover);
    ack();
    received.notify_all();
  });
  ASSERT_EQ(first.outcome, fw::LaunchOutcome::first) << first.error;

  const auto started = std::chrono::steady_clock::now();
  auto second = fw::claim_instance(names_, "/cwd|prog|--x", {});
  EXPECT_EQ(second.outcome, fw::LaunchOutcome::handed_over);
  // A timeout also ends in handed_over, as the next test shows, so the outcome alone does not
  // prove an acknowledgement; the elapsed time is checked too.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  std::unique_lock lock(mutex);
  received.wait_for(lock, 5s, [&] { return got.has_value(); });
  ASSERT_TRUE(got);
  EXPECT_EQ(got->cwd, "/cwd");
  EXPECT_EQ(got->args, (std::vector<std::string>{"prog", "--x"}));
}

TEST_F(SingleInstance, AHungFirstInstanceIsWaitedForOnlyUntilTheTimeout) {
  // Holding the acknowledgements keeps them alive and uncalled, so not even their destruction can
  // be taken for an answer during the wait.
  std::vector<fw::InstanceServer::Acknowledge> never_sent;
  std::mutex mutex;
  auto first = fw::claim_instance(names_, "", [&](fw::Handover, fw::InstanceServer::Acknowledge ack) {
    std::lock_guard lock(mutex);
    never_sent.push_back(std::move(ack));
  });
  ASSERT_EQ(first.outcome, fw::LaunchOutcome::first);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(fw::claim_instance(names_, "/c|p", {}, 300ms).outcome, fw::LaunchOutcome::handed_over);
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, 250ms);
  EXPECT_LT(waited, 2s);
}

TEST_F(SingleInstance, StaleSocketAndLockOfAnEndedInstanceDoNotStopANewFirstLaunch) {
  { std::ofstream(names_.lock_path) << ""; }
  // Closing a bound Unix socket leaves its file behind, which gives a path that exists with nobody
  // listening.
  const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, names_.socket_path.c_str());
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(stale);
  ASSERT_TRUE(std::filesystem::exists(names_.socket_path));

  auto first = fw::claim_instance(names_, "", [](fw::Handover, fw::InstanceServer::Acknowledge ack) { ack(); });
  EXPECT_EQ(first.outcome, fw::LaunchOutcome::first) << first.error;
  // A second launch getting through shows that the new first instance listens at the path the
  // stale file held.
  EXPECT_EQ(fw::claim_instance(names_, "/c|p", {}).outcome, fw::LaunchOutcome::handed_over);
}

TEST_F(SingleInstance, LockHeldButNobodyListeningLetsTheLaunchGoOn) {
  auto first = fw::claim_instance(names_, "", [](fw::Handover, fw::InstanceServer::Acknowledge) {});
  ASSERT_EQ(first.outcome, fw::LaunchOutcome::first);
  // The first instance still holds the lock, but its socket can no longer be reached by path.
  std::filesystem::remove(names_.socket_path);
  EXPECT_EQ(fw::claim_instance(names_, "/c|p", {}).outcome, fw::LaunchOutcome::no_peer);
}

TEST(InstanceNames, UseAPrivateRuntimeFolderOrAPrivateFallback) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // The value is copied because setenv may invalidate what getenv returned; afterwards the pointer
  // only tells whether the variable was set.
  const std::string saved_value = saved ? saved : "";
  const auto dir = std::filesystem::temp_directory_path() / ("orvane-rt-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  ::chmod(dir.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  const std::string id = "orvane-names-test-" + std::to_string(getpid());
  auto names = fw::instance_names(id);
  ASSERT_TRUE(names.ok());
  EXPECT_EQ(names->socket_path, dir.string() + "/" + id + "-siw.sock");
  EXPECT_EQ(names->lock_path, dir.string() + "/" + id + "-sim.lock");

  ::chmod(dir.c_str(), 0755);
  // With mode 0755 the runtime folder is open to others, so the names move to a folder under /tmp
  // named by id and user id.
  names = fw::instance_names(id);
  const std::string fallback = "/tmp/" + id + "-" + std::to_string(getuid());
  ASSERT_TRUE(names.ok()) << names.error();
  EXPECT_EQ(names->socket_path, fallback + "/" + id + "-siw.sock");
  struct stat info {};
  ::stat(fallback.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  ::chmod(fallback.c_str(), 0755);
  // Now neither folder is private, and the result is an error naming the fallback instead of a
  // change to its mode.
  EXPECT_EQ(fw::instance_names(id).error(), fallback + " is not a private folder of this user");
  std::filesystem::remove_all(fallback);
  std::filesystem::remove_all(dir);
  if (saved) {
    setenv("XDG_RUNTIME_DIR", saved_value.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

/*
 * Runs orvane_open_auth with a fake opener in place of a browser and checks which URLs get
 * through, in what form they reach the opener, and which text answers a refusal or failure. The
 * tests go through call, which gives the command a runtime of its own and turns its asynchronous
 * answer into an optional error text, where nothing means success.
 */
#include "modules/commands/orvane_commands.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <vector>

namespace orvane::commands {
namespace {

using namespace std::chrono_literals;

// An opener that records what it was given and answers with a fixed refusal, or success.
struct RecordingOpener {
  std::optional<std::string> refusal;
  // Guards opened while the opener runs, whichever thread calls it. The tests read opened without
  // the lock, but only after the answer has arrived.
  std::mutex mutex;
  std::vector<std::string> opened;

  // The returned function keeps a pointer to this object, so the recording must outlive it. It
  // notes the URL before refusing, so refused calls are recorded too.
  framework::UrlOpener opener() {
    return [this](const std::string& url) -> Result<> {
      const std::lock_guard lock(mutex);
      opened.push_back(url);
      if (refusal) return Failure{*refusal};
      return Done{};
    };
  }
};

std::optional<std::string> call(const framework::UrlOpener* opener, std::string url) {
  framework::AsyncRuntime runtime(2, 1);
  std::promise<std::optional<std::string>> answer;
  auto answered = answer.get_future();
  // The command must answer exactly once: a second set_value on the promise would throw, and no
  // answer would leave the wait below to time out.
  orvane_open_auth(opener, std::move(url), runtime,
                   [&](Result<> done) { answer.set_value(done ? std::nullopt : std::optional(done.error())); });
  EXPECT_EQ(answered.wait_for(5s), std::future_status::ready);
  return answered.get();
}

TEST(OpenAuth, OpensTheCheckedNormalisedUrl) {
  RecordingOpener recording;
  const framework::UrlOpener opener = recording.opener();
  EXPECT_EQ(call(&opener, "https://zarn.example/oauth?x=1"), std::nullopt);
  // The opener gets the parsed form, not the text given: the host in lower case, the default port
  // 443 dropped and the backslash turned into a slash.
  EXPECT_EQ(call(&opener, "https://Market.Zarn.Example:443/listing/a\\b"), std::nullopt);
  EXPECT_EQ(recording.opened,
            (std::vector<std::string>{"https://zarn.example/oauth?x=1", "https://market.zarn.example/listing/a/b"}));
}

TEST(OpenAuth, RefusalsComeInOrderAndOpenNothing) {
  RecordingOpener recording;
  const framework::UrlOpener opener = recording.opener();
  struct Case {
    const char* url;
    const char* error;
  };
  // Under the URL standard the last three would parse to an admitted page. They are refused for
  // how they are written: an upper-case scheme, a leading space, missing slashes.
  for (const Case& c : {Case{"http://zarn.example/", "Only HTTPS Zarn sign-in pages can be opened"},
                        Case{"https://zarn.example:8443/", "Only HTTPS Zarn sign-in pages can be opened"},
                        Case{"https://zarn.example./", "Only HTTPS Zarn sign-in pages can be opened"},
                        Case{"https://notzarn.example/", "Only HTTPS Zarn sign-in pages can be opened"},
                        Case{"https://u:p@zarn.example/", "Only HTTPS Zarn sign-in pages can be opened"},
                        Case{"file:///etc/passwd", "Only HTTPS Zarn sign-in pages can be opened"},
                        Case{"HTTPS://zarn.example/", "Invalid URL scheme: only HTTP(S) is allowed"},
                        Case{" https://zarn.example/", "Invalid URL scheme: only HTTP(S) is allowed"},
                        Case{"https:zarn.example/", "Invalid URL scheme: only HTTP(S) is allowed"}}) {
    EXPECT_EQ(call(&opener, c.url), c.error) << c.url;
  }
  EXPECT_TRUE(recording.opened.empty());
}

TEST(OpenAuth, OpenerFailuresAndAMissingOpenerAreReported) {
  RecordingOpener recording;
  recording.refusal = "no handler for https";
  const framework::UrlOpener opener = recording.opener();
  EXPECT_EQ(call(&opener, "https://zarn.example/"), "Failed to open URL: no handler for https");
  EXPECT_EQ(call(nullptr, "https://zarn.example/"), "Could not open sign-in page");
  // A throwing opener must still lead to an answer. It gets the same general text as a null
  // opener, and the exception's own message is not passed on.
  const framework::UrlOpener throwing = [](const std::string&) -> Result<> {
    throw std::runtime_error("opener crashed");
  };
  EXPECT_EQ(call(&throwing, "https://zarn.example/"), "Could not open sign-in page");
}

}  // namespace
}  // namespace orvane::commands

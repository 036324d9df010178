/*
 * Tests command routing in App, its state by type, and the Responder that brings an answer back to
 * the loop thread. The test thread plays the loop thread: an answer is posted work and reaches its
 * sink only once a test runs that work. A dispatched command first has to pass the authority, then
 * goes to the plugin it names or to the program's own handler, and a command that neither takes is
 * answered as not found.
 */
#include "framework/app/app.hpp"

#include "framework/access/access_authority.hpp"
#include "framework/platform/main_thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace fw = orvane::framework;

namespace {

class EchoPlugin final : public fw::Plugin {
 public:
  std::string name() const override { return "echo"; }
  bool handle(std::string_view command, fw::CommandCall& call) override {
    // False leaves the call unanswered, so that App can give the "not found" answer.
    if (command != "say") return false;
    call.responder.resolve_json(call.args_json);
    return true;
  }
};

std::optional<std::pair<bool, std::string>> dispatch(fw::App& app, const std::string& name) {
  std::optional<std::pair<bool, std::string>> answer;
  fw::CommandCall call;
  call.name = name;
  call.args_json = "{}";
  call.window_label = "W";
  call.webview_label = "W";
  call.responder = fw::Responder([&](fw::Answer given) { answer.emplace(given.ok, std::move(given.text)); });
  app.dispatch(std::move(call));
  // The sink runs in here, on this thread. If no answer comes within five seconds the result stays
  // empty, which equals none of the expected pairs.
  fw::run_posted_work_until([&] { return answer.has_value(); }, std::chrono::seconds(5));
  return answer;
}

}  // namespace

TEST(ManagedState, FirstRegistrationOfATypeWins) {
  fw::StateMap state;
  EXPECT_TRUE(state.manage(1));
  // The second int is refused and the first value stays. A type that was never registered gives a
  // null pointer.
  EXPECT_FALSE(state.manage(2));
  EXPECT_EQ(*state.get<int>(), 1);
  EXPECT_EQ(state.get<double>(), nullptr);
}

TEST(AppDispatch, RoutesAdmittedPluginCommandsToTheirPluginAndAnswersTheRestNotFound) {
  std::vector<std::unique_ptr<fw::Plugin>> plugins;
  plugins.push_back(std::make_unique<EchoPlugin>());
  fw::GrantTable grants;
  // All three are granted, though echo does not know "shout" and there is no plugin "other", so
  // those two pass the authority and fail only at routing.
  for (const char* key : {"plugin:echo|say", "plugin:echo|shout", "plugin:other|say"}) {
    grants.allowed_commands[key].push_back({fw::LocalPage{}, {"W"}, {}, std::nullopt});
  }
  fw::Context context;
  // An empty manifest table is enough here, because the grants are given ready-made.
  context.authority = std::make_shared<const fw::AccessAuthority>(fw::ManifestTable{}, std::move(grants));
  fw::App app(std::move(context), fw::StateMap{}, std::move(plugins), [](fw::CommandCall& call) {
    if (call.name != "mine") return false;
    call.responder.resolve_json("1");
    return true;
  });
  EXPECT_EQ(dispatch(app, "plugin:echo|say"), std::make_pair(true, std::string("{}")));
  EXPECT_EQ(dispatch(app, "mine"), std::make_pair(true, std::string("1")));
  for (const char* name : {"plugin:echo|shout", "plugin:other|say", "yours"}) {
    EXPECT_EQ(dispatch(app, name), std::make_pair(false, "Command " + std::string(name) + " not found"));
  }
  // Neither has a grant, so the authority's text comes back and not "not found", even though the
  // plugin echo exists.
  for (const char* name : {"plugin:echo|whisper", "plugin:echo"}) {
    EXPECT_EQ(dispatch(app, name), std::make_pair(false, "Command " + std::string(name) + " not allowed by ACL"));
  }
}

TEST(Responder, PreparesTheFirstAnswerOnTheAnsweringThreadBeforePostingIt) {
  std::vector<std::pair<bool, std::string>> answers;
  std::thread::id prepared_on;
  // The first function is the sink, the second prepares the answer. The preparation flips ok and
  // adds brackets, so the expected {false, "<1>"} shows that it ran exactly once and that "late"
  // was dropped.
  fw::Responder responder([&](fw::Answer answer) { answers.emplace_back(answer.ok, std::move(answer.text)); },
                          [&](fw::Answer answer) {
                            prepared_on = std::this_thread::get_id();
                            return fw::Answer{!answer.ok, "<" + answer.text + ">"};
                          });
  std::thread answering([&] {
    responder.resolve_json("1");
    responder.reject("late");
  });
  const auto answering_id = answering.get_id();
  answering.join();
  EXPECT_EQ(prepared_on, answering_id);
  // The answering thread has finished, yet nothing is delivered until this thread runs the posted
  // work.
  EXPECT_TRUE(answers.empty());
  fw::run_posted_work();
  EXPECT_EQ(answers, (std::vector<std::pair<bool, std::string>>{{false, "<1>"}}));
}

// Its sink may hold objects of the event loop's libraries (the web view's reply to the page): when
// the answering thread holds the last copy of the responder, the sink still ends on the loop thread.
TEST(Responder, LetsGoOfItsSinkOnTheLoopThreadWhateverThreadHoldsItLast) {
  // Records the thread its destructor runs on. It cannot be copied, so there is just one such end;
  // the sink holds it through a shared_ptr and stays copyable.
  struct Witness {
    explicit Witness(std::thread::id* where) : ended_on(where) {}
    Witness(const Witness&) = delete;
    Witness& operator=(const Witness&) = delete;
    ~Witness() { *ended_on = std::this_thread::get_id(); }
    std::thread::id* ended_on;
  };
  const auto loop_thread = std::this_thread::get_id();
  std::thread::id sink_ended_on;
  bool answered = false;
  std::atomic<bool> delivered{false};
  fw::Responder responder(
      [witness = std::make_shared<Witness>(&sink_ended_on), &answered](const fw::Answer&) { answered = true; });
  // Moving the responder in leaves this thread with the last copy, and the wait for delivered
  // keeps that copy alive until the sink has run.
  std::thread answering([held = std::move(responder), &delivered] {
    held.resolve_json("null");
    while (!delivered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  const bool got = fw::run_posted_work_until([&] { return answered; }, std::chrono::seconds(5));
  // Set before the assertion on got, so the thread can end and be joined even when no answer came;
  // destroying a joinable thread would terminate the program.
  delivered = true;
  answering.join();
  ASSERT_TRUE(got);
  // The sink's release is itself posted to the loop, so it has to be run before the recorded
  // thread can be compared.
  fw::run_posted_work();
  EXPECT_EQ(sink_ended_on, loop_thread);
}

TEST(Responder, DeliversOnlyTheFirstAnswer) {
  int answers = 0;
  fw::Responder responder([&](const fw::Answer&) { ++answers; });
  responder.resolve_json("1");
  // Dropped without an error, because the responder has already answered.
  responder.reject("late");
  fw::run_posted_work();
  EXPECT_EQ(answers, 1);
}

#include "modules/orvane_http/http_requests.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>

#include "framework/async_runtime.hpp"
#include "modules/commands/orvane_http_cancel.hpp"

namespace orvane::http {
namespace {

// A task that runs until it is released or aborted, and counts how often a task body ran.
class GatedTasks {
 public:
  RequestTask make() {
    return [this](std::stop_token stop) -> ManualResult {
      ++runs;
      std::unique_lock lock(mutex_);
      changed_.wait(lock, stop, [&] { return released_; });
      if (!released_) return Failure{"Request aborted"};
      return ManualResult(NativeResponse{200, "done", std::nullopt});
    };
  }
  void release() {
    {
      const std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }
  std::atomic<int> runs{0};

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  bool released_ = false;
};

const std::string* refusal(const RegistrationResult& result) { return result ? nullptr : &result.error(); }

// Waits for an admitted request's task to end, whatever it ended with.
void wait_for_end(const RegistrationResult& admitted) { static_cast<void>(std::get<RequestJoin>(admitted)()); }

TEST(HttpRequests, OneActiveRequestAtATimeAndRefusalsLeaveTheSlotAlone) {
  framework::AsyncRuntime runtime(2, 1);
  const RequestTaskStarter start = start_on(runtime);
  HttpRequests requests;
  GatedTasks tasks;
  RegistrationResult first = register_manual_request(requests, "x", tasks.make(), start);
  ASSERT_EQ(refusal(first), nullptr);
  for (const char* id : {"y", "x"}) {
    const RegistrationResult again = register_manual_request(requests, id, tasks.make(), start);
    ASSERT_NE(refusal(again), nullptr);
    EXPECT_EQ(*refusal(again), "Manual request already running") << id;
  }
  tasks.release();
  const auto result = std::get<RequestJoin>(first)();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, "done");
  EXPECT_EQ(tasks.runs, 1);  // refused tasks never ran

  finish_manual_request(requests, "y");  // another id leaves the slot filled
  EXPECT_NE(refusal(register_manual_request(requests, "z", tasks.make(), start)), nullptr);
  finish_manual_request(requests, "x");
  RegistrationResult next = register_manual_request(requests, "z", tasks.make(), start);
  EXPECT_EQ(refusal(next), nullptr);
  wait_for_end(next);
}

TEST(HttpRequests, CancelBeforeStartRefusesOnceAndUsesTheIdUp) {
  framework::AsyncRuntime runtime(2, 1);
  const RequestTaskStarter start = start_on(runtime);
  HttpRequests requests;
  GatedTasks tasks;
  tasks.release();
  EXPECT_TRUE(orvane_http_cancel(requests, "x"));
  EXPECT_TRUE(orvane_http_cancel(requests, "x"));  // remembered once
  const RegistrationResult refused = register_manual_request(requests, "x", tasks.make(), start);
  ASSERT_NE(refusal(refused), nullptr);
  EXPECT_EQ(*refusal(refused), "Request aborted");
  EXPECT_EQ(tasks.runs, 0);
  RegistrationResult admitted = register_manual_request(requests, "x", tasks.make(), start);
  ASSERT_EQ(refusal(admitted), nullptr);
  wait_for_end(admitted);
  finish_manual_request(requests, "x");
}

TEST(HttpRequests, ACancelledIdWinsOverTheActiveRequestAndCaseMatters) {
  framework::AsyncRuntime runtime(2, 1);
  const RequestTaskStarter start = start_on(runtime);
  HttpRequests requests;
  GatedTasks tasks;
  RegistrationResult active = register_manual_request(requests, "a", tasks.make(), start);
  ASSERT_EQ(refusal(active), nullptr);
  EXPECT_TRUE(orvane_http_cancel(requests, "B"));
  EXPECT_EQ(*refusal(register_manual_request(requests, "b", tasks.make(), start)), "Manual request already running");
  EXPECT_EQ(*refusal(register_manual_request(requests, "B", tasks.make(), start)), "Request aborted");
  EXPECT_EQ(*refusal(register_manual_request(requests, "B", tasks.make(), start)), "Manual request already running");
  tasks.release();
  wait_for_end(active);
  finish_manual_request(requests, "a");
}

TEST(HttpRequests, TheRingForgetsTheOldestOfSixtyFiveCancelledIds) {
  framework::AsyncRuntime runtime(2, 1);
  const RequestTaskStarter start = start_on(runtime);
  HttpRequests requests;
  GatedTasks tasks;
  tasks.release();
  for (int i = 0; i < 65; ++i) ASSERT_TRUE(orvane_http_cancel(requests, "id" + std::to_string(i)));
  RegistrationResult first = register_manual_request(requests, "id0", tasks.make(), start);
  ASSERT_EQ(refusal(first), nullptr);
  wait_for_end(first);
  finish_manual_request(requests, "id0");
  EXPECT_EQ(*refusal(register_manual_request(requests, "id1", tasks.make(), start)), "Request aborted");
}

TEST(HttpRequests, CancellingTheActiveRequestAbortsItAndKeepsTheSlotUntilFinish) {
  framework::AsyncRuntime runtime(2, 1);
  const RequestTaskStarter start = start_on(runtime);
  HttpRequests requests;
  GatedTasks tasks;
  RegistrationResult active = register_manual_request(requests, "x", tasks.make(), start);
  ASSERT_EQ(refusal(active), nullptr);
  EXPECT_TRUE(orvane_http_cancel(requests, "x"));
  EXPECT_TRUE(orvane_http_cancel(requests, "x"));  // a second abort is harmless
  EXPECT_EQ(std::get<RequestJoin>(active)().error(), "Request aborted");
  EXPECT_EQ(*refusal(register_manual_request(requests, "y", tasks.make(), start)), "Manual request already running");
  finish_manual_request(requests, "x");
  // The active id was aborted, not remembered: the same id is admitted again.
  tasks.release();
  RegistrationResult again = register_manual_request(requests, "x", tasks.make(), start);
  ASSERT_EQ(refusal(again), nullptr);
  wait_for_end(again);
  finish_manual_request(requests, "x");
  // A cancel after the end lands in the ring.
  EXPECT_TRUE(orvane_http_cancel(requests, "x"));
  EXPECT_EQ(*refusal(register_manual_request(requests, "x", tasks.make(), start)), "Request aborted");
}

TEST(HttpRequests, AbortAfterTheTaskEndedKeepsItsResult) {
  framework::AsyncRuntime runtime(2, 1);
  const RequestTaskStarter start = start_on(runtime);
  HttpRequests requests;
  GatedTasks tasks;
  tasks.release();
  RegistrationResult active = register_manual_request(requests, "x", tasks.make(), start);
  ASSERT_EQ(refusal(active), nullptr);
  const auto result = std::get<RequestJoin>(active)();
  EXPECT_TRUE(orvane_http_cancel(requests, "x"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  finish_manual_request(requests, "x");
}

TEST(HttpRequests, CancelTakesIdsOfOneTo128Bytes) {
  framework::AsyncRuntime runtime(2, 1);
  const RequestTaskStarter start = start_on(runtime);
  HttpRequests requests;
  const std::string longest(kMaxRequestIdBytes, 'a');
  EXPECT_EQ(orvane_http_cancel(requests, "").error(), "Invalid request identifier");
  EXPECT_EQ(orvane_http_cancel(requests, longest + "a").error(), "Invalid request identifier");
  EXPECT_TRUE(orvane_http_cancel(requests, longest));
}

TEST(HttpRequests, AFailureWhileTheLockIsHeldBreaksTheRegistryForGood) {
  framework::AsyncRuntime runtime(2, 1);
  const RequestTaskStarter start = start_on(runtime);
  HttpRequests requests;
  GatedTasks tasks;
  const RequestTaskStarter failing = [](RequestTask) -> StartedRequestTask { throw std::runtime_error("no thread"); };
  EXPECT_EQ(*refusal(register_manual_request(requests, "x", tasks.make(), failing)), "Manual request failed");
  EXPECT_EQ(*refusal(register_manual_request(requests, "y", tasks.make(), start)), "Manual request failed");
  EXPECT_EQ(orvane_http_cancel(requests, "y").error(), "Manual request failed");
  finish_manual_request(requests, "x");  // does nothing and does not fail
  EXPECT_EQ(tasks.runs, 0);
}

}  // namespace
}  // namespace orvane::http

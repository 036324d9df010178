/*
 * Drives the registry that admits one manual request at a time, together with the cancel command
 * that acts on it. Registering either starts the task and returns a callable that joins it, or
 * refuses with a message. The slot stays filled after the task ends, until finish_manual_request
 * is called with the same id. Cancelling the active id aborts its task; cancelling an id that is
 * not active is remembered and refuses that id's next registration.
 */
#include "modules/orvane_http/http_requests.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "framework/runtime/async_runtime.hpp"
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
      // Wakes on release or on a stop request. If both have happened, released_ decides and the
      // task ends with success. The condition variable is the "any" kind because
      // std::condition_variable has no wait that takes a stop token.
      changed_.wait(lock, stop, [&] { return released_; });
      if (!released_) return Failure{"Request aborted"};
      return ManualResult(NativeResponse{200, "done", std::nullopt});
    };
  }
  void release() {
    {
      // The flag changes under the mutex so that a task between checking it and going to sleep
      // cannot miss the notification.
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

// The pointer leads into the result, so it must not outlive it. A temporary lives to the end of
// the full expression, which is enough where a refusal is read on the spot.
const std::string* refusal(const RegistrationResult& result) { return result ? nullptr : &result.error(); }

// Waits for an admitted request's task to end, whatever it ended with.
void wait_for_end(const RegistrationResult& admitted) { static_cast<void>(std::get<RequestJoin>(admitted)()); }

// A registry whose requests run on a runtime of their own, as gated tasks.
class GatedRequests : public ::testing::Test {
 protected:
  RegistrationResult register_request(std::string id) {
    // A task is made even when the registration is refused, but runs rises only when a body is
    // executed, so it tells admitted tasks from refused ones.
    return register_manual_request(requests_, std::move(id), tasks_.make(), start_);
  }

  framework::AsyncRuntime runtime_{2, 1};
  const RequestTaskStarter start_ = start_on(runtime_);
  HttpRequests requests_;
  GatedTasks tasks_;
};
// The suite keeps the name of the registry it tests.
using HttpRequests = GatedRequests;

TEST_F(HttpRequests, OneActiveRequestAtATimeAndRefusalsLeaveTheSlotAlone) {
  RegistrationResult first = register_request("x");
  ASSERT_EQ(refusal(first), nullptr);
  // The active id is tried as well as a foreign one: repeating it neither joins nor replaces the
  // running request.
  for (const char* id : {"y", "x"}) {
    const RegistrationResult again = register_request(id);
    ASSERT_NE(refusal(again), nullptr);
    EXPECT_EQ(*refusal(again), "Manual request already running") << id;
  }
  tasks_.release();
  const auto result = std::get<RequestJoin>(first)();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, "done");
  EXPECT_EQ(tasks_.runs, 1);  // refused tasks never ran

  finish_manual_request(requests_, "y");  // another id leaves the slot filled
  EXPECT_NE(refusal(register_request("z")), nullptr);
  finish_manual_request(requests_, "x");
  RegistrationResult next = register_request("z");
  EXPECT_EQ(refusal(next), nullptr);
  // Joined before the test ends because the task uses the gate, and tasks_, declared last, is
  // destroyed before runtime_.
  wait_for_end(next);
}

TEST_F(HttpRequests, CancelBeforeStartRefusesOnceAndUsesTheIdUp) {
  tasks_.release();
  EXPECT_TRUE(orvane_http_cancel(requests_, "x"));
  EXPECT_TRUE(orvane_http_cancel(requests_, "x"));  // remembered once
  const RegistrationResult refused = register_request("x");
  ASSERT_NE(refusal(refused), nullptr);
  EXPECT_EQ(*refusal(refused), "Request aborted");
  EXPECT_EQ(tasks_.runs, 0);
  RegistrationResult admitted = register_request("x");
  ASSERT_EQ(refusal(admitted), nullptr);
  wait_for_end(admitted);
  finish_manual_request(requests_, "x");
}

TEST_F(HttpRequests, ACancelledIdWinsOverTheActiveRequestAndCaseMatters) {
  RegistrationResult active = register_request("a");
  ASSERT_EQ(refusal(active), nullptr);
  EXPECT_TRUE(orvane_http_cancel(requests_, "B"));
  // Remembered ids are checked before the slot, byte for byte. "b" does not match "B" and meets
  // the filled slot; "B" is reported as aborted, which uses the entry up, so the second "B" meets
  // the slot too.
  EXPECT_EQ(*refusal(register_request("b")), "Manual request already running");
  EXPECT_EQ(*refusal(register_request("B")), "Request aborted");
  EXPECT_EQ(*refusal(register_request("B")), "Manual request already running");
  tasks_.release();
  wait_for_end(active);
  finish_manual_request(requests_, "a");
}

TEST_F(HttpRequests, TheRingForgetsTheOldestOfSixtyFiveCancelledIds) {
  tasks_.release();
  // The ids run from id0 to id64, one more than the 64 the ring keeps. The last one pushes out
  // id0, which is admitted below, while id1 is still remembered.
  for (int i = 0; i < 65; ++i) ASSERT_TRUE(orvane_http_cancel(requests_, "id" + std::to_string(i)));
  RegistrationResult first = register_request("id0");
  ASSERT_EQ(refusal(first), nullptr);
  wait_for_end(first);
  finish_manual_request(requests_, "id0");
  EXPECT_EQ(*refusal(register_request("id1")), "Request aborted");
}

TEST_F(HttpRequests, CancellingTheActiveRequestAbortsItAndKeepsTheSlotUntilFinish) {
  RegistrationResult active = register_request("x");
  ASSERT_EQ(refusal(active), nullptr);
  EXPECT_TRUE(orvane_http_cancel(requests_, "x"));
  EXPECT_TRUE(orvane_http_cancel(requests_, "x"));  // a second abort is harmless
  // The gate is still closed, so the task can only have ended through its stop token.
  EXPECT_EQ(std::get<RequestJoin>(active)().error(), "Request aborted");
  EXPECT_EQ(*refusal(register_request("y")), "Manual request already running");
  finish_manual_request(requests_, "x");
  // The active id was aborted, not remembered: the same id is admitted again.
  tasks_.release();
  RegistrationResult again = register_request("x");
  ASSERT_EQ(refusal(again), nullptr);
  wait_for_end(again);
  finish_manual_request(requests_, "x");
  // A cancel after the end lands in the ring.
  EXPECT_TRUE(orvane_http_cancel(requests_, "x"));
  EXPECT_EQ(*refusal(register_request("x")), "Request aborted");
}

TEST_F(HttpRequests, AbortAfterTheTaskEndedKeepsItsResult) {
  tasks_.release();
  RegistrationResult active = register_request("x");
  ASSERT_EQ(refusal(active), nullptr);
  const auto result = std::get<RequestJoin>(active)();
  // The task has ended but the slot has not been finished, so this cancel still finds "x" active
  // and aborts a task that is already done; the result taken above stays as it was.
  EXPECT_TRUE(orvane_http_cancel(requests_, "x"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  finish_manual_request(requests_, "x");
}

TEST_F(HttpRequests, CancelTakesIdsOfOneTo128Bytes) {
  // Marks the upper edge: this length is accepted and one byte more is refused, as is the empty
  // id.
  const std::string longest(kMaxRequestIdBytes, 'a');
  EXPECT_EQ(orvane_http_cancel(requests_, "").error(), "Invalid request identifier");
  EXPECT_EQ(orvane_http_cancel(requests_, longest + "a").error(), "Invalid request identifier");
  EXPECT_TRUE(orvane_http_cancel(requests_, longest));
}

TEST_F(HttpRequests, AFailureWhileTheLockIsHeldBreaksTheRegistryForGood) {
  // Throws in place of starting the task. The exception does not reach the caller but becomes a
  // refusal, and from then on registering and cancelling fail with the same message, even for
  // another id and with a starter that works.
  const RequestTaskStarter failing = [](RequestTask) -> StartedRequestTask { throw std::runtime_error("no thread"); };
  EXPECT_EQ(*refusal(register_manual_request(requests_, "x", tasks_.make(), failing)), "Manual request failed");
  EXPECT_EQ(*refusal(register_request("y")), "Manual request failed");
  EXPECT_EQ(orvane_http_cancel(requests_, "y").error(), "Manual request failed");
  finish_manual_request(requests_, "x");  // does nothing and does not fail
  EXPECT_EQ(tasks_.runs, 0);
}

}  // namespace
}  // namespace orvane::http

/*
 * Exercises AsyncRuntime through its task handles: spawn passes a stop token to the task, abort
 * requests a stop, and join waits for the value, an empty result or the task's exception. Atomic
 * flags polled with short sleeps hold tasks in a known state while the test acts on them. The last
 * test sends work from a worker back to the thread that runs the loop.
 */
#include "framework/runtime/async_runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "framework/platform/main_thread.hpp"

using namespace std::chrono_literals;
using orvane::framework::AsyncRuntime;
using orvane::framework::post_to_main_thread;

TEST(AsyncRuntime, SpawnedTaskReturnsItsValue) {
  AsyncRuntime runtime(2, 1);
  auto task = runtime.spawn([](std::stop_token) { return std::string("done"); });
  EXPECT_EQ(task.join(), "done");
}

TEST(AsyncRuntime, AbortStopsARunningTaskThroughItsToken) {
  AsyncRuntime runtime(2, 1);
  std::atomic<bool> started{false};
  auto task = runtime.spawn([&](std::stop_token stop) {
    started = true;
    while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
    return 7;
  });
  while (!started) std::this_thread::sleep_for(1ms);
  // The wait above ensures that the body is running by now. An abort before the start would drop
  // the task, and join would be empty instead of 7.
  task.abort();
  EXPECT_EQ(task.join(), 7);
}

TEST(AsyncRuntime, TaskAbortedBeforeItStartsNeverRuns) {
  AsyncRuntime runtime(1, 1);
  std::atomic<bool> release{false};
  auto blocker = runtime.spawn([&](std::stop_token) {
    while (!release) std::this_thread::sleep_for(1ms);
  });
  std::atomic<bool> ran{false};
  // The only worker is held by blocker until release is set, which happens after the abort, so
  // this task is still queued when it is aborted.
  auto queued = runtime.spawn([&](std::stop_token) { ran = true; });
  queued.abort();
  release = true;
  EXPECT_FALSE(queued.join().has_value());
  EXPECT_TRUE(blocker.join().has_value());
  EXPECT_FALSE(ran);
}

TEST(AsyncRuntime, ATaskAwaitingAnotherDoesNotStarveAOneThreadPool) {
  AsyncRuntime runtime(1, 1);
  auto outer = runtime.spawn([&](std::stop_token) {
    auto inner = runtime.spawn([](std::stop_token) { return 20; });
    // The outer task occupies the only worker while it waits, so join can return here only if the
    // inner task gets to run during the wait; 20 + 1 then gives 21.
    return *inner.join() + 1;
  });
  EXPECT_EQ(outer.join(), 21);
}

TEST(AsyncRuntime, ExceptionOfATaskIsRethrownByJoin) {
  AsyncRuntime runtime(1, 1);
  auto task = runtime.spawn([](std::stop_token) -> int { throw std::runtime_error("boom"); });
  EXPECT_THROW(task.join(), std::runtime_error);
}

TEST(AsyncRuntime, BlockingWorkRunsWhileEveryWorkerIsBusy) {
  AsyncRuntime runtime(1, 1);
  std::atomic<bool> release{false};
  auto busy = runtime.spawn([&](std::stop_token stop) {
    while (!release && !stop.stop_requested()) std::this_thread::sleep_for(1ms);
  });
  auto blocking = runtime.spawn_blocking([] { return std::this_thread::get_id(); });
  // Joined before release is set: if blocking work needed the busy worker, this would hang.
  EXPECT_NE(blocking.join(), std::this_thread::get_id());
  release = true;
  busy.join();
}

TEST(AsyncRuntime, ShutdownStopsRunningTasksAndDropsQueuedOnes) {
  std::atomic<int> ran{0};
  // Declared outside the block because the handle is joined after the runtime is destroyed; a
  // dropped task must still let join return, with no value.
  std::optional<orvane::framework::TaskHandle<orvane::framework::Unit>> queued;
  {
    AsyncRuntime runtime(1, 1);
    std::atomic<bool> started{false};
    runtime.spawn([&](std::stop_token stop) {
      started = true;
      while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
    });
    queued = runtime.spawn([&](std::stop_token) { ++ran; });
    while (!started) std::this_thread::sleep_for(1ms);
  }
  EXPECT_FALSE(queued->join().has_value());
  EXPECT_EQ(ran, 0);
}

TEST(MainThread, PostedWorkRunsOnTheLoopThread) {
  AsyncRuntime runtime(2, 1);
  const auto loop_thread = std::this_thread::get_id();
  std::thread::id ran_on;
  bool done = false;
  runtime.spawn([&](std::stop_token) {
    post_to_main_thread([&] {
      ran_on = std::this_thread::get_id();
      done = true;
    });
  });
  // The posted work runs inside this call on the test's own thread, so done and ran_on need no
  // atomics. The limit of 5 seconds keeps a lost post from hanging the test.
  ASSERT_TRUE(orvane::framework::run_posted_work_until([&] { return done; }, 5s));
  EXPECT_EQ(ran_on, loop_thread);
}

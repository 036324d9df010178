// The async run time: a pool of worker threads for tasks that can be aborted, and a separate
// blocking pool for work that may sit in a system call. Abort is cooperative: abort() requests a
// stop through the task's std::stop_token, and a task that has not started yet never starts.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvane::framework {

struct PoolState;

// Completion record shared by a task and every handle to it.
class TaskCore {
 public:
  explicit TaskCore(std::shared_ptr<PoolState> pool) : pool_(std::move(pool)) {}
  void abort() { stop_.request_stop(); }
  std::stop_token stop_token() const { return stop_.get_token(); }
  // Waits until the task has run or was dropped. On a thread of the same pool it runs queued
  // tasks meanwhile, so a task that awaits another task never starves the pool.
  void wait();

 private:
  friend struct PoolState;
  std::shared_ptr<PoolState> pool_;
  std::stop_source stop_;
  bool finished_ = false;  // guarded by the pool's lock
};

// Unit stands in for the value of a task that returns nothing.
struct Unit {};

// The owner side of one task: abort it, or wait for its result.
template <typename T>
class TaskHandle {
 public:
  struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
  };

  TaskHandle(std::shared_ptr<TaskCore> core, std::shared_ptr<Outcome> outcome)
      : core_(std::move(core)), outcome_(std::move(outcome)) {}

  void abort() const { core_->abort(); }
  // The task's value; empty when it was aborted before it ran. Rethrows what the task threw.
  std::optional<T> join() const {
    core_->wait();
    if (outcome_->error) std::rethrow_exception(outcome_->error);
    return outcome_->value;
  }

 private:
  std::shared_ptr<TaskCore> core_;
  std::shared_ptr<Outcome> outcome_;
};

// A fixed set of threads working off one queue.
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  // Drops queued tasks, asks running ones to stop and waits for them.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues work(std::stop_token) and returns its handle.
  template <typename F>
  auto submit(F&& work) {
    using Raw = std::invoke_result_t<F&, std::stop_token>;
    using T = std::conditional_t<std::is_void_v<Raw>, Unit, Raw>;
    auto core = std::make_shared<TaskCore>(state_);
    auto outcome = std::make_shared<typename TaskHandle<T>::Outcome>();
    enqueue(core, [work = std::forward<F>(work), outcome](std::stop_token stop) mutable {
      try {
        if constexpr (std::is_void_v<Raw>) {
          work(stop);
          outcome->value.emplace();
        } else {
          outcome->value.emplace(work(stop));
        }
      } catch (...) {
        outcome->error = std::current_exception();
      }
    });
    return TaskHandle<T>(std::move(core), std::move(outcome));
  }

 private:
  void enqueue(std::shared_ptr<TaskCore> core, std::function<void(std::stop_token)> run);

  std::shared_ptr<PoolState> state_;
  std::vector<std::thread> threads_;
};

class AsyncRuntime {
 public:
  AsyncRuntime(std::size_t workers, std::size_t blocking_threads);
  // Sized after the machine: one worker per core (at least two) and a small blocking pool.
  AsyncRuntime();

  // Runs work(std::stop_token) as a task on the worker pool.
  template <typename F>
  auto spawn(F&& work) {
    return workers_.submit(std::forward<F>(work));
  }
  // Runs work() on the blocking pool.
  template <typename F>
  auto spawn_blocking(F&& work) {
    return blocking_.submit([work = std::forward<F>(work)](const std::stop_token&) mutable { return work(); });
  }

 private:
  WorkerPool workers_;
  WorkerPool blocking_;
};

}  // namespace orvane::framework

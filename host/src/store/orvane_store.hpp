// The open ledger store: one connection behind one lock that a fault inside a command poisons, and
// one thread of its own on which the commands run one after another in the order they came, away
// from the window's thread.
#pragma once

#include <sqlite3.h>

#include <mutex>
#include <type_traits>
#include <utility>

#include "framework/runtime/async_runtime.hpp"
#include "result.hpp"
#include "store/sqlite_handles.hpp"

namespace orvane::store {

inline constexpr const char* kLockFailed = "Orvane store lock failed";

class OrvaneStore {
 public:
  explicit OrvaneStore(Connection connection) : connection_(std::move(connection)) {}

  // Queues work() behind the commands queued before it.
  template <typename Work>
  void post(Work&& work) {
    lane_.submit([work = std::forward<Work>(work)](const std::stop_token&) mutable { work(); });
  }

  // Runs body(connection) while holding the lock; body returns a Result. A poisoned lock answers
  // kLockFailed without touching the connection. A body that ends by an exception poisons the lock
  // for the rest of the process; the exception goes on to the caller.
  template <typename Body>
  std::invoke_result_t<Body, sqlite3*> with_connection(Body&& body) {
    std::lock_guard lock(mutex_);
    if (poisoned_) return Failure{kLockFailed};
    try {
      return std::forward<Body>(body)(connection_.get());
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  Connection connection_;
  // Last, so that it ends, and its queued work with it, before the connection closes.
  framework::WorkerPool lane_{1};
};

}  // namespace orvane::store

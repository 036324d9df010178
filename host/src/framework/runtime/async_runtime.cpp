/*
 * Runs queued tasks on fixed sets of threads that share one PoolState, whose mutex guards the
 * queue, the running set and the tasks' finished flags. enqueue adds a job, a worker takes the
 * oldest one, and finish wakes the threads waiting on the pool. The runtime keeps two such pools,
 * one of them for blocking work.
 */
#include "framework/runtime/async_runtime.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_set>

namespace orvane::framework {
namespace {

constexpr std::size_t kMinWorkers = 2;
constexpr std::size_t kBlockingThreads = 4;

}  // namespace

struct PoolState {
  struct Job {
    std::shared_ptr<TaskCore> core;
    std::function<void(std::stop_token)> run;
  };

  std::mutex mutex;
  std::condition_variable changed;  // a job was queued, a task finished, or the pool stops
  std::deque<Job> queue;
  std::unordered_set<TaskCore*> running;
  bool stopping = false;

  static PoolState*& current() {
    thread_local PoolState* pool = nullptr;
    return pool;
  }

  void finish(TaskCore& core) {
    core.finished_ = true;
    changed.notify_all();
  }

  // Runs one job with the lock released; the lock is held again when it returns.
  void run_job(Job job, std::unique_lock<std::mutex>& lock) {
    // A task stopped while still queued never runs, yet it is marked finished so that its waiters
    // return.
    if (job.core->stop_token().stop_requested()) {
      finish(*job.core);
      return;
    }
    running.insert(job.core.get());
    lock.unlock();
    job.run(job.core->stop_token());
    // The captures are destroyed with the lock released, as their destructors may use this pool,
    // and before waiters see the task finished.
    job.run = nullptr;
    lock.lock();
    running.erase(job.core.get());
    finish(*job.core);
  }

  void work_loop() {
    current() = this;
    std::unique_lock lock(mutex);
    while (true) {
      changed.wait(lock, [&] { return stopping || !queue.empty(); });
      // An empty queue here means the pool is stopping; jobs left at shutdown are taken first, so
      // their waiters are released.
      if (queue.empty()) return;
      Job job = std::move(queue.front());
      queue.pop_front();
      run_job(std::move(job), lock);
    }
  }
};

void TaskCore::wait() {
  PoolState& pool = *pool_;
  std::unique_lock lock(pool.mutex);
  // A pool thread runs queued jobs while it waits: with one thread, a task waiting for a job it
  // queued would otherwise block forever.
  const bool helper = PoolState::current() == &pool;
  while (!finished_) {
    if (helper && !pool.queue.empty()) {
      PoolState::Job job = std::move(pool.queue.front());
      pool.queue.pop_front();
      pool.run_job(std::move(job), lock);
    } else {
      pool.changed.wait(lock);
    }
  }
}

WorkerPool::WorkerPool(std::size_t threads) : state_(std::make_shared<PoolState>()) {
  threads = std::max<std::size_t>(threads, 1);
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([state = state_] { state->work_loop(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    for (auto& job : state_->queue) job.core->abort();
    for (TaskCore* core : state_->running) core->abort();
    state_->changed.notify_all();
  }
  for (auto& thread : threads_) thread.join();
}

void WorkerPool::enqueue(std::shared_ptr<TaskCore> core, std::function<void(std::stop_token)> run) {
  std::lock_guard lock(state_->mutex);
  if (state_->stopping) {
    state_->finish(*core);
    return;
  }
  state_->queue.push_back({std::move(core), std::move(run)});
  state_->changed.notify_all();
}

AsyncRuntime::AsyncRuntime(std::size_t workers, std::size_t blocking_threads)
    : workers_(workers), blocking_(blocking_threads) {}

// hardware_concurrency may return 0 when the count is unknown, which gives 2 workers; 8 gives 8.
AsyncRuntime::AsyncRuntime()
    : AsyncRuntime(std::max<std::size_t>(std::thread::hardware_concurrency(), kMinWorkers), kBlockingThreads) {}

}  // namespace orvane::framework

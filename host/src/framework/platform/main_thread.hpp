// Hands work back to the event-loop thread from any thread.
#pragma once

#include <chrono>
#include <functional>

namespace orvane::framework {

// Queues fn to run once on the event-loop thread, after the events already waiting.
void post_to_main_thread(std::function<void()> fn);

// Runs fn once on the event-loop thread when the process next receives the signal.
void on_next_signal(int signal_number, std::function<void()> fn);

// For a thread that drives the event loop itself instead of running the application: runs the
// work posted to it until done() holds or the timeout passes, and answers done().
bool run_posted_work_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
// Runs the work posted so far and returns once none is left.
void run_posted_work();

}  // namespace orvane::framework

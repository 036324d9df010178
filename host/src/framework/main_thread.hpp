// Hands work back to the event-loop thread from any thread.
#pragma once

#include <functional>

namespace orvane::framework {

// Queues fn to run once on the event-loop thread, after the events already waiting.
void post_to_main_thread(std::function<void()> fn);

}  // namespace orvane::framework

// Builds the application context on a thread of its own with a large stack.
#pragma once

#include <functional>

#include "framework/app/context.hpp"

namespace orvane::framework {

inline constexpr std::size_t kContextThreadStack = std::size_t{8} * 1024 * 1024;

// Runs build on a thread with an 8 MiB stack and returns its context. When the thread cannot be
// made the process stops with the framework's message; when build throws, one line goes to stderr
// and the process exits with status 101.
Context build_context_on_thread(const std::function<Context()>& build);

}  // namespace orvane::framework

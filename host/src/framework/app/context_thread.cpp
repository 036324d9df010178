/*
 * Runs the caller's build function on a new POSIX thread and moves the finished context back. A
 * Job on the caller's stack carries the function in and the result or the error text out. The
 * caller joins the thread before it reads the Job, so the Job outlives its use and the two threads
 * do not touch it at once.
 */
#include "framework/app/context_thread.hpp"

#include <pthread.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "framework/app/app.hpp"
#include "framework/errors/errors.hpp"

namespace orvane::framework {
namespace {

constexpr int kContextFailedStatus = 101;
constexpr const char* kThreadName = "build-context";

struct Job {
  const std::function<Context()>* build;
  std::optional<Context> result;
  std::string error;
};

void* run_job(void* data) {
  auto& job = *static_cast<Job*>(data);
  pthread_setname_np(pthread_self(), kThreadName);
  try {
    job.result = (*job.build)();
  } catch (const std::exception& failure) {
    // An exception must not leave a thread's start routine, so its text travels in the job.
    job.error = failure.what();
  }
  return nullptr;
}

}  // namespace

Context build_context_on_thread(const std::function<Context()>& build) {
  Job job{&build, std::nullopt, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextThreadStack);
  pthread_t thread;
  const int created = pthread_create(&thread, &attributes, run_job, &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) stop_process(std::string(kContextThreadFailed) + ": " + os_error_text(created));
  pthread_join(thread, nullptr);
  if (!job.result) {
    std::fprintf(stderr, "%.*s%s\n", static_cast<int>(kContextFailed.size()), kContextFailed.data(), job.error.c_str());
    exit_process(kContextFailedStatus);
  }
  return std::move(*job.result);
}

}  // namespace orvane::framework

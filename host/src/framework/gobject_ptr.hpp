// Owns one GObject reference and drops it when destroyed.
#pragma once

#include <glib-object.h>

#include <utility>

namespace orvane::framework {

// Takes over a reference the caller already owns, without adding one, and gives it up with a
// single g_object_unref. Moving leaves the source null and copying is barred, so two owners can't
// drop the same reference.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  explicit GObjectPtr(T* object) : object_(object) {}
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) reset(std::exchange(other.object_, nullptr));
    return *this;
  }
  ~GObjectPtr() { reset(); }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // The old reference goes first, so a pointer passed in must bring a reference of its own.
  void reset(T* object = nullptr) {
    if (object_) g_object_unref(object_);
    object_ = object;
  }

 private:
  T* object_ = nullptr;
};

}  // namespace orvane::framework

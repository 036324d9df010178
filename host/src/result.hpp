// The host's one shape of success and failure: a step hands back its value, or the text of the
// failure that ended it. Built on std::variant, since not every compiler of ours has std::expected.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace orvane {

struct Failure {
  std::string text;
  friend bool operator==(const Failure&, const Failure&) = default;
};

// The value of a step that succeeds with nothing to hand back.
struct Done {
  friend bool operator==(Done, Done) = default;
};

template <typename T = Done>
class [[nodiscard]] Result : public std::variant<T, Failure> {
 public:
  using std::variant<T, Failure>::variant;

  bool ok() const { return this->index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(*this); }
  const T& value() const& { return std::get<0>(*this); }
  T&& value() && { return std::get<0>(std::move(*this)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Failure& failure() const& { return std::get<1>(*this); }
  Failure&& failure() && { return std::get<1>(std::move(*this)); }
  const std::string& error() const { return failure().text; }
};

}  // namespace orvane

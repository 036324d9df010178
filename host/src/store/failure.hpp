// What the store's steps hand back: their result, or the text of the failure that ended them.
#pragma once

#include <string>
#include <variant>

namespace orvane::store {

struct Failure {
  std::string text;
};

template <typename T>
using Outcome = std::variant<T, Failure>;

}  // namespace orvane::store

// Owners of C libraries' handles (the toolkit's objects, curl, SQLite, Brotli …): a std::unique_ptr
// that gives its handle back with the library's own release function, so every path releases it.
#pragma once

#include <memory>

namespace orvane {

template <auto Release>
struct ReleaseWith {
  template <typename T>
  void operator()(T* handle) const {
    Release(handle);
  }
};

template <typename T, auto Release>
using UniqueHandle = std::unique_ptr<T, ReleaseWith<Release>>;

}  // namespace orvane

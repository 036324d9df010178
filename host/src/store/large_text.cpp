#include "store/large_text.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace orvane::store {
namespace {

constexpr std::uintptr_t kHugePageBytes = std::uintptr_t{2} << 20;

}  // namespace

void reserve_large_text(std::string& text, std::size_t capacity) {
  text.reserve(capacity);
#ifdef MADV_HUGEPAGE
  // Only whole huge pages inside the buffer; the advice is a hint, and its failure changes nothing.
  const auto start = reinterpret_cast<std::uintptr_t>(text.data());
  const std::uintptr_t first = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const std::uintptr_t last = (start + text.capacity()) & ~(kHugePageBytes - 1);
  if (last > first) static_cast<void>(::madvise(text.data() + (first - start), last - first, MADV_HUGEPAGE));
#endif
}

}  // namespace orvane::store

// Buffers for ledger texts of many MiB.
#pragma once

#include <cstddef>
#include <string>

namespace orvane::store {

// Reserves room for capacity bytes in text, asking the system to back that room with huge pages
// where it offers them: faulting in fresh memory 4 KiB at a time costs more than writing it.
void reserve_large_text(std::string& text, std::size_t capacity);

}  // namespace orvane::store

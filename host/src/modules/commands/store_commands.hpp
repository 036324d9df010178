// The bodies of the load and save commands, for the dispatcher to call once it has read the
// arguments and checked the calling window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/value.hpp"
#include "result.hpp"
#include "store/orvane_store.hpp"

namespace orvane::store {

// Answers null or {"revision":…,"document":…} as compact JSON text.
Result<std::string> orvane_load(OrvaneStore& store, std::string_view key);

// Answers the new revision as JSON text. size_hint: the length of the text the document came in.
Result<std::string> orvane_save(OrvaneStore& store, std::string_view key, std::int64_t expected,
                                const json::Value& document, std::size_t size_hint = 0);

}  // namespace orvane::store

// The bodies of the load and save commands, for the dispatcher to call once it has read the
// arguments and checked the calling window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base_texts.hpp"
#include "json/compact_rewriter.hpp"
#include "result.hpp"
#include "store/orvane_store.hpp"

namespace orvane::store {

// Answers null or {"revision":…,"document":…} as compact JSON text; with the parts of a document
// found in compact form, for the bridge to keep the answer as the base of the page's next save.
Result<KeptAnswer> orvane_load(OrvaneStore& store, std::string_view key);

// Answers the new revision as JSON text.
Result<std::string> orvane_save(OrvaneStore& store, std::string_view key, std::int64_t expected,
                                const json::CompactText& document);

}  // namespace orvane::store

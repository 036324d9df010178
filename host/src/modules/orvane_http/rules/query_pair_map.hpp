// The decoded query of a market listing query as a map from name to value, every name once.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "url/url.hpp"

namespace orvane::http {

using QueryPairMap = std::map<std::string, std::string, std::less<>>;

// The URL's query pairs (an absent query reads as empty) by name; nothing when there are none or
// some name occurs twice, whatever its values: the market query rules are closed.
std::optional<QueryPairMap> collect_distinct_pairs(const url::Url& url);

// The value under name, or nullptr when the name is missing.
const std::string* find_value(const QueryPairMap& pairs, std::string_view name);

// The name is present with exactly this value.
bool has_value(const QueryPairMap& pairs, std::string_view name, std::string_view value);

// The name is present with the value "true" or "false".
bool has_flag(const QueryPairMap& pairs, std::string_view name);

}  // namespace orvane::http

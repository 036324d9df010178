/*
 * Turns a query into a map once, so that rules can look names up and use the map's size as the
 * number of pairs. The lookups build on find_value, whose pointer refers into the map and must not
 * outlive it. A missing name and a wrong value both read as false.
 */
#include "modules/orvane_http/rules/query_pair_map.hpp"

#include "modules/orvane_http/rules/query_field_checks.hpp"
#include "url/form_urlencoded.hpp"

namespace orvane::http {

std::optional<QueryPairMap> collect_distinct_pairs(const url::Url& url) {
  const auto pairs = url::parse_form_urlencoded(url.query.value_or(""));
  QueryPairMap map;
  for (const auto& [name, value] : pairs) map.emplace(name, value);
  // emplace ignores a name already there, so "a=1&a=2" gives two pairs but one entry.
  if (pairs.empty() || map.size() < pairs.size()) return std::nullopt;
  return map;
}

const std::string* find_value(const QueryPairMap& pairs, std::string_view name) {
  const auto it = pairs.find(name);
  return it == pairs.end() ? nullptr : &it->second;
}

bool has_value(const QueryPairMap& pairs, std::string_view name, std::string_view value) {
  const std::string* found = find_value(pairs, name);
  return found && *found == value;
}

bool has_flag(const QueryPairMap& pairs, std::string_view name) {
  const std::string* found = find_value(pairs, name);
  return found && is_flag_value(*found);
}

}  // namespace orvane::http

/*
 * Admits a market search only if its query has one of the known shapes. The fixed pairs and the
 * quality are checked first, then the optional time stamp, then either the base code with its
 * filters or the name pattern. Along the way the code adds up how many pairs the shape should
 * hold, and the final comparison with the real number refuses anything unrecognised. A new
 * parameter therefore needs both its own check and its share in that sum.
 */
#include "modules/orvane_http/rules/market_search.hpp"

#include <array>
#include <cstddef>
#include <string_view>

#include "modules/orvane_http/gateway_texts.hpp"
#include "modules/orvane_http/rules/iso_timestamp.hpp"
#include "modules/orvane_http/rules/market_modifier_filters.hpp"
#include "modules/orvane_http/rules/market_name_pattern.hpp"
#include "modules/orvane_http/rules/query_field_checks.hpp"
#include "modules/orvane_http/rules/query_pair_map.hpp"

namespace orvane::http {

namespace {

constexpr std::array<std::string_view, 11> kQualityNames = {"Set",      "Rare",     "Magic",      "Normal",
                                                            "Unique",   "Crafted",  "Superior",   "Runeword",
                                                            "Inferior", "Tempered", "Low Quality"};

// The seven pairs tested at the start of validate_market_search plus the quality name. Adding or
// dropping a fixed pair must change this number too.
constexpr std::size_t kFixedPairs = 8;
constexpr std::size_t kMaxBaseCodeBytes = 100;
// The skill tree name and its value. A second filter, or a list of alternatives, would not come to
// exactly two.
constexpr std::size_t kGrandCharmFilterPairs = 2;
constexpr std::string_view kGrandCharmBaseCode = "cm3";
constexpr std::string_view kGrandCharmFilterName = "item.modifiers[$all][0][$elemMatch][name]";
constexpr std::string_view kGrandCharmSkillTree = "item_addskill_tab";

Failure refused() { return Failure{kInvalidMarketQuery}; }

bool is_quality_name(const std::string* value) {
  if (!value) return false;
  for (const auto name : kQualityNames) {
    if (name == *value) return true;
  }
  return false;
}

// The number of names a base-code search may hold, or the refusal.
Result<std::size_t> base_code_shape_pairs(const QueryPairMap& pairs, const std::string& base_code,
                                          const std::string& quality) {
  if (find_value(pairs, "item.name[$regex]") || find_value(pairs, "item.name[$options]")) return refused();
  if (base_code.empty() || base_code.size() > kMaxBaseCodeBytes || has_invalid_code_char(base_code)) {
    return refused();
  }
  const std::size_t expected = kFixedPairs + 1;
  // Filters are optional for these qualities: with none, the count is 0 and nine pairs are
  // expected.
  if (quality == "Crafted" || quality == "Rare") {
    auto consumed = validate_modifier_filters(pairs);
    if (!consumed) return consumed;
    return expected + *consumed;
  }
  // Magic items get filters only for this base code and this skill tree name. Otherwise the
  // function falls through to the plain count, where a modifier pair makes the query too large.
  if (quality == "Magic" && base_code == kGrandCharmBaseCode &&
      has_value(pairs, kGrandCharmFilterName, kGrandCharmSkillTree)) {
    auto consumed = validate_modifier_filters(pairs);
    if (!consumed) return consumed;
    if (*consumed != kGrandCharmFilterPairs) return refused();
    return expected + kGrandCharmFilterPairs;
  }
  return expected;
}

}  // namespace

Result<> validate_market_search(const url::Url& url) {
  const auto pairs = collect_distinct_pairs(url);
  if (!pairs) return refused();
  if (!has_value(*pairs, "type", "item") || !has_value(*pairs, "$limit", "50") || !has_value(*pairs, "$skip", "0") ||
      !has_value(*pairs, "accepted_offer_id", "") || !has_value(*pairs, "$sort[bumped_at]", "-1") ||
      !has_flag(*pairs, "is_hardcore") || !has_flag(*pairs, "is_ladder")) {
    return refused();
  }
  const std::string* quality = find_value(*pairs, "item.quality.name");
  if (!is_quality_name(quality)) return refused();

  const std::string* updated_since = find_value(*pairs, "updated_at[$gte]");
  // A ladder search must say how far back it looks. Other searches may leave the time out, but if
  // they send one it has to be valid as well.
  if (has_value(*pairs, "is_ladder", "true") && !updated_since) return refused();
  if (updated_since) {
    if (auto timestamp = validate_iso_timestamp(*updated_since); !timestamp) return timestamp;
  }

  std::size_t expected = 0;
  // The presence of a base code picks the shape, even when it is empty; an empty one is then
  // refused and does not turn into a name search.
  if (const std::string* base_code = find_value(*pairs, "item.base_code")) {
    auto base_code_pairs = base_code_shape_pairs(*pairs, *base_code, *quality);
    if (!base_code_pairs) return std::move(base_code_pairs).failure();
    expected = *base_code_pairs;
  } else {
    const std::string* pattern = find_value(*pairs, "item.name[$regex]");
    if (!pattern) return refused();
    if (auto name = validate_name_regex(*pattern); !name) return name;
    if (!has_value(*pairs, "item.name[$options]", "i")) return refused();
    expected = kFixedPairs + 2;
  }
  // For example, a Rare ladder search with one filter on a plain modifier expects 8 + 1 + 1 pairs,
  // and the time stamp makes it 11. A name search with a time stamp also expects 11: 8 + 2 + 1.
  if (updated_since) ++expected;
  // Every expected name is present once, so any further name is one the search does not know.
  if (pairs->size() != expected) return refused();
  return Done{};
}

}  // namespace orvane::http

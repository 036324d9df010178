/*
 * Accepts a query only as a closed set of pairs. The query first becomes a map with unique names,
 * then the expected names are looked up in it, and finally the map's size is compared with the
 * number of names recognised. No step searches for unknown names, so that last comparison is what
 * keeps them out.
 */
#include "modules/orvane_http/rules/own_listings_query.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "modules/orvane_http/gateway_texts.hpp"
#include "modules/orvane_http/rules/query_field_checks.hpp"
#include "modules/orvane_http/rules/query_pair_map.hpp"
#include "modules/orvane_http/rules/text_rule.hpp"

namespace orvane::http {

namespace {

// type, $limit, $skip, $sort[bumped_at], user_id, is_hardcore and is_ladder; a name added to the
// checks below must be counted here too.
constexpr std::size_t kFixedPairs = 7;
constexpr std::size_t kMaxHashes = 20;

Failure refused() { return Failure{kInvalidMarketQuery}; }

}  // namespace

Result<> validate_own_listings(const url::Url& url) {
  const auto pairs = collect_distinct_pairs(url);
  if (!pairs) return refused();
  if (!has_value(*pairs, "type", "item") || !has_value(*pairs, "$limit", "10") || !has_value(*pairs, "$skip", "0") ||
      !has_value(*pairs, "$sort[bumped_at]", "-1")) {
    return refused();
  }
  const std::string* user_id = find_value(*pairs, "user_id");
  if (!user_id || !is_valid_text(*user_id)) return refused();
  if (!has_flag(*pairs, "is_hardcore") || !has_flag(*pairs, "is_ladder")) return refused();
  const std::string* accepted_offer = find_value(*pairs, "accepted_offer_id");
  // The name may be absent or carry an empty value; when present it adds one to the expected size
  // below.
  if (accepted_offer && !accepted_offer->empty()) return refused();

  std::vector<const std::string*> hashes;
  for (std::size_t i = 0; i < kMaxHashes; ++i) {
    const std::string* hash = find_value(*pairs, "item.hash[$in][" + std::to_string(i) + "]");
    // With indexes 0 and 2 the loop stops at 1 with one hash, so 8 pairs are expected while the
    // map holds 9.
    if (!hash) break;
    if (!is_valid_text(*hash)) return refused();
    for (const std::string* earlier : hashes) {
      if (*earlier == *hash) return refused();
    }
    hashes.push_back(hash);
  }
  // The count refuses every name outside the lookup: gaps, indexes past 19, leading zeros.
  if (hashes.empty() || pairs->size() != kFixedPairs + hashes.size() + (accepted_offer ? 1 : 0)) return refused();
  return Done{};
}

}  // namespace orvane::http

/*
 * Decides whether a listing body may be sent, by running a chain of checks that stops at the first
 * failure and gives the same refusal whichever one failed. The text is parsed, scanned for
 * repeated keys and held to its exact set of members; only then are the single fields judged,
 * ending with the nested item. Later checks dereference what find returns without a null test, so
 * the member check has to stay ahead of them.
 */
#include "modules/orvane_http/rules/listing_body.hpp"

#include <array>
#include <cmath>

#include "json/reader.hpp"
#include "modules/orvane_http/gateway_texts.hpp"
#include "modules/orvane_http/rules/iso_timestamp.hpp"
#include "modules/orvane_http/rules/listing_body_fields.hpp"
#include "modules/orvane_http/rules/listing_item_keys.hpp"
#include "modules/orvane_http/rules/repeated_json_keys.hpp"
#include "modules/orvane_http/rules/text_rule.hpp"

namespace orvane::http {

namespace {

constexpr std::array<std::string_view, 8> kBodyMembers = {"user_id",  "type",  "is_hardcore", "is_ladder",
                                                          "hr_price", "price", "bumped_at",   "item"};
constexpr std::array<std::string_view, 11> kOptionalFlags = {
    "is_identified", "is_socketed",     "is_new",      "is_ear",    "is_starter", "is_simple",
    "is_ethereal",   "is_personalized", "is_runeword", "corrupted", "desecrated"};
constexpr std::array<std::string_view, 3> kOptionalCounts = {"item_level", "socket_count", "socketed_count"};
constexpr double kMaxHrPrice = 1e9;
constexpr std::size_t kMaxModifiers = 1000;
constexpr std::uint64_t kFirstStashPage = 1;

Failure refused() { return Failure{kUnsupportedManualRequest}; }

// Keeps only the yes or no, so the market search's refusal text never reaches a listing answer.
bool is_timestamp(std::string_view text) { return validate_iso_timestamp(text).ok(); }

bool is_string_with(const json::Value* value, bool (*rule)(std::string_view)) {
  return value && value->is_string() && rule(value->as_string());
}

// Equal size plus the presence of each known name leaves no room for an unknown member: with eight
// members and eight names found, a ninth or a misspelt one cannot hide.
bool has_listing_members(const json::Value& body) {
  if (!body.is_object() || body.as_object().size() != kBodyMembers.size()) return false;
  for (const auto member : kBodyMembers) {
    if (!body.find(member)) return false;
  }
  return true;
}

// Zero passes and so does exactly 1e9. Negative numbers, NaN and infinity fail, as does a value
// that yields no double.
bool is_hr_price(const json::Value& value) {
  const auto amount = value.as_double();
  return amount && (*amount == 0 || (*amount > 0 && std::isfinite(*amount))) && *amount <= kMaxHrPrice;
}

// Members this function does not name are let through, provided no key at any depth is refused;
// that is why the key check covers the whole item first.
bool is_listed_item(const json::Value& item) {
  if (!item.is_object() || !has_no_refused_keys(item)) return false;
  if (!has_valid_texts({"hash", "name"}, item)) return false;
  if (!is_string_with(item.find("account_id"), is_valid_short_text)) return false;
  const json::Value* base_code = item.find("base_code");
  // A base_code that is missing or not a string falls back to the item's base id. A string
  // base_code is kept even when it then fails the text rule, so a bad code is not replaced by a
  // good id.
  const auto code = listing_base_code(
      base_code && base_code->is_string() ? std::optional(base_code->as_string()) : std::nullopt, item);
  if (!code || !is_valid_text(*code)) return false;
  if (!is_string_with(find_path(item, {"quality", "name"}), is_valid_text)) return false;
  if (!is_string_with(find_path(item, {"location", "storage"}), is_shared_stash)) return false;
  if (!is_whole_number(find_path(item, {"location", "stash_page"}), kFirstStashPage, kMaxWholeNumber)) return false;
  if (!has_valid_position({"column", "row"}, item)) return false;
  const json::Value* modifiers = item.find("modifiers");
  if (!modifiers || !modifiers->is_array() || modifiers->as_array().size() > kMaxModifiers ||
      !are_valid_modifier_entries(modifiers->as_array())) {
    return false;
  }
  // Flags and counts may be left out, but one that is present must have the right type.
  for (const auto flag : kOptionalFlags) {
    const json::Value* value = item.find(flag);
    if (value && !value->is_boolean()) return false;
  }
  for (const auto count : kOptionalCounts) {
    const json::Value* value = item.find(count);
    if (value && !is_whole_number(value, 0, kMaxWholeNumber)) return false;
  }
  return true;
}

}  // namespace

Result<> validate_listing_body(std::string_view text) {
  const auto parsed = json::parse(text);
  // The scan needs the raw text, since the parsed value no longer shows a repeat, and it runs only
  // on text the reader has accepted.
  if (!parsed.ok() || has_repeated_json_key(text)) return refused();
  const json::Value& body = parsed.value;
  if (!has_listing_members(body)) return refused();
  if (!is_string_with(body.find("user_id"), is_valid_text)) return refused();
  const json::Value* type = body.find("type");
  if (!type->is_string() || type->as_string() != "item") return refused();
  if (!body.find("is_hardcore")->is_boolean() || !body.find("is_ladder")->is_boolean()) return refused();
  if (!is_hr_price(*body.find("hr_price"))) return refused();
  // An empty price depends on hr_price, which has passed its range check by now.
  const json::Value* price = body.find("price");
  if (!price->is_string() || !is_valid_price(body, price->as_string())) return refused();
  if (!is_string_with(body.find("bumped_at"), is_timestamp)) return refused();
  if (!is_listed_item(*body.find("item"))) return refused();
  return Done{};
}

}  // namespace orvane::http

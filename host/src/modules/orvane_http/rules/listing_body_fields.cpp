/*
 * Field checks that the listing body rule combines, most of them over JSON values that may be
 * missing or of the wrong type. They answer false or nothing in such cases instead of failing, so
 * callers can pass the result of a lookup straight in. Nested fields are reached through
 * find_path.
 */
#include "modules/orvane_http/rules/listing_body_fields.hpp"

#include <cstddef>

#include "modules/orvane_http/rules/text_rule.hpp"

namespace orvane::http {

namespace {

constexpr std::size_t kMaxModifierValues = 64;
constexpr std::string_view kSharedStash = "shared stash";

}  // namespace

const json::Value* find_path(const json::Value& value, std::initializer_list<std::string_view> keys) {
  const json::Value* current = &value;
  for (const auto key : keys) {
    current = current->find(key);
    if (!current) return nullptr;
  }
  return current;
}

// Takes a null pointer as a failed check, which lets callers hand over find_path's result
// untested. Both bounds are inclusive.
bool is_whole_number(const json::Value* value, std::uint64_t min, std::uint64_t max) {
  if (!value) return false;
  const auto number = value->as_uint64();
  return number && *number >= min && *number <= max;
}

// Text that is not empty stands or falls by the text rule alone, whatever hr_price says. An empty
// price passes with hr_price 0.5 and fails with hr_price 0 or none.
bool is_valid_price(const json::Value& body, std::string_view price) {
  if (is_valid_text(price)) return true;
  if (!price.empty()) return false;
  const json::Value* hr_price = body.find("hr_price");
  const auto amount = hr_price ? hr_price->as_double() : std::nullopt;
  return amount && *amount > 0;
}

bool has_valid_texts(std::initializer_list<std::string_view> keys, const json::Value& item) {
  for (const auto key : keys) {
    const json::Value* text = item.find(key);
    if (!text || !text->is_string() || !is_valid_text(text->as_string())) return false;
  }
  return true;
}

bool has_valid_position(std::initializer_list<std::string_view> keys, const json::Value& item) {
  for (const auto key : keys) {
    if (!is_whole_number(find_path(item, {"position", key}), 0, kMaxWholeNumber)) return false;
  }
  return true;
}

// An empty list passes, so an item without modifiers can be listed; so does an entry whose values
// array is empty.
bool are_valid_modifier_entries(const json::Array& entries) {
  for (const auto& entry : entries) {
    const json::Value* name = entry.find("name");
    if (!name || !name->is_string() || !is_valid_text(name->as_string())) return false;
    const json::Value* values = entry.find("values");
    if (!values || !values->is_array() || values->as_array().size() > kMaxModifierValues) return false;
    for (const auto& element : values->as_array()) {
      if (element.is_number()) continue;
      if (!element.is_string()) return false;
      // The limit counts characters, not bytes, so text outside ASCII is not cut short. Unlike a
      // name, a value may be an empty string.
      const std::string& text = element.as_string();
      if (count_scalar_values(text) > kTextLimit || text.find('\0') != std::string::npos) return false;
    }
  }
  return true;
}

// The equal length checked first keeps the index inside both strings. Only A to Z are lowered, so
// "Shared Stash" passes and a trailing space fails.
bool is_shared_stash(std::string_view storage) {
  if (storage.size() != kSharedStash.size()) return false;
  for (std::size_t i = 0; i < storage.size(); ++i) {
    char c = storage[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kSharedStash[i]) return false;
  }
  return true;
}

std::optional<std::string> listing_base_code(std::optional<std::string> base_code, const json::Value& item) {
  if (base_code) return base_code;
  const json::Value* id = find_path(item, {"base", "id"});
  if (id && id->is_string()) return id->as_string();
  return std::nullopt;
}

}  // namespace orvane::http

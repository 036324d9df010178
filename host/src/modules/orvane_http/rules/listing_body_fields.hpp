// The field rules of a new listing's body and of the listed item.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace orvane::http {

inline constexpr std::uint64_t kMaxWholeNumber = 4294967295;

// The value at the end of a path of object keys; nullptr when a key is missing or a value on the
// way is not an object.
const json::Value* find_path(const json::Value& value, std::initializer_list<std::string_view> keys);

// A number written as digits alone (no sign, fraction or exponent) within [min, max].
bool is_whole_number(const json::Value* value, std::uint64_t min, std::uint64_t max);

// True when the price obeys the text rule, or is empty on a body whose "hr_price" is above 0.
bool is_valid_price(const json::Value& body, std::string_view price);

// True when every key's value is a string that obeys the text rule.
bool has_valid_texts(std::initializer_list<std::string_view> keys, const json::Value& item);

// True when every key of the item's "position" is a whole number from 0 to 2^32 - 1.
bool has_valid_position(std::initializer_list<std::string_view> keys, const json::Value& item);

// True when every entry has a "name" under the text rule and at most 64 "values", each a number or
// a string of at most 500 characters without U+0000.
bool are_valid_modifier_entries(const json::Array& entries);

// Exactly "shared stash" once ASCII capitals are lowered.
bool is_shared_stash(std::string_view storage);

// The given base code, else the item's "base"."id" when that is a string.
std::optional<std::string> listing_base_code(std::optional<std::string> base_code, const json::Value& item);

}  // namespace orvane::http

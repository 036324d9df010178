/*
 * Reads a Value's stored alternative as the type the caller asks for and answers nothing, or
 * nullptr, where it does not fit. The constructors store negative integers as signed and all
 * others as unsigned, so an integer read may have to look at both.
 */
#include "json/value.hpp"

#include <limits>

namespace orvane::json {

std::optional<std::int64_t> Value::as_int64() const {
  if (const auto* negative = std::get_if<std::int64_t>(&data_)) return *negative;
  if (const auto* positive = std::get_if<std::uint64_t>(&data_)) {
    // 9223372036854775807 still converts; one more gives nothing instead of wrapping to a negative
    // number.
    if (*positive <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(*positive);
    }
  }
  return std::nullopt;
}

std::optional<std::uint64_t> Value::as_uint64() const {
  if (const auto* positive = std::get_if<std::uint64_t>(&data_)) return *positive;
  return std::nullopt;
}

std::optional<double> Value::as_double() const {
  if (const auto* number = std::get_if<double>(&data_)) return *number;
  if (const auto* negative = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*negative);
  if (const auto* positive = std::get_if<std::uint64_t>(&data_)) return static_cast<double>(*positive);
  return std::nullopt;
}

const Value* Value::find(std::string_view key) const {
  const auto* object = std::get_if<Object>(&data_);
  if (object == nullptr) return nullptr;
  // The map's transparent comparison takes the view as it is, without building a std::string.
  auto member = object->find(key);
  return member == object->end() ? nullptr : &member->second;
}

}  // namespace orvane::json

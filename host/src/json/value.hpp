// The host's JSON value: what the reader produces and the writer consumes.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvane::json {

class Value;
using Array = std::vector<Value>;
// Members in ascending byte order of their keys, each key once.
using Object = std::map<std::string, Value, std::less<>>;

// Numbers keep the kind their literal had: an integer without fraction or exponent stays an
// integer within the unsigned or signed 64-bit range; every other number is a double.
enum class Kind { null, boolean, unsigned_integer, negative_integer, floating, string, array, object };

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool boolean) : data_(boolean) {}
  template <std::integral T>
  requires(!std::same_as<T, bool>) Value(T number) {
    if constexpr (std::is_signed_v<T>) {
      if (number < 0) {
        data_ = static_cast<std::int64_t>(number);
        return;
      }
    }
    data_ = static_cast<std::uint64_t>(number);
  }
  Value(double number) : data_(number) {}
  Value(const char* text) : data_(std::string(text)) {}
  Value(std::string_view text) : data_(std::string(text)) {}
  Value(std::string text) : data_(std::move(text)) {}
  Value(Array array) : data_(std::move(array)) {}
  Value(Object object) : data_(std::move(object)) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_null() const { return kind() == Kind::null; }
  bool is_boolean() const { return kind() == Kind::boolean; }
  // The two integer kinds; a double never counts, whatever its value.
  bool is_integer() const { return kind() == Kind::unsigned_integer || kind() == Kind::negative_integer; }
  bool is_number() const { return is_integer() || kind() == Kind::floating; }
  bool is_string() const { return kind() == Kind::string; }
  bool is_array() const { return kind() == Kind::array; }
  bool is_object() const { return kind() == Kind::object; }

  // These accessors require the matching kind (std::bad_variant_access otherwise).
  bool as_boolean() const { return std::get<bool>(data_); }
  const std::string& as_string() const { return std::get<std::string>(data_); }
  const Array& as_array() const { return std::get<Array>(data_); }
  Array& as_array() { return std::get<Array>(data_); }
  const Object& as_object() const { return std::get<Object>(data_); }
  Object& as_object() { return std::get<Object>(data_); }

  // An integer kind within the signed 64-bit range; nothing for every other value.
  std::optional<std::int64_t> as_int64() const;
  // The unsigned integer kind; nothing for every other value.
  std::optional<std::uint64_t> as_uint64() const;
  // Any number read as a double (an integer becomes the nearest double); nothing otherwise.
  std::optional<double> as_double() const;

  // The member under key when this is an object holding it; nullptr otherwise.
  const Value* find(std::string_view key) const;

  friend bool operator==(const Value&, const Value&) = default;

 private:
  // Alternative order matches Kind.
  std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> data_;
};

}  // namespace orvane::json

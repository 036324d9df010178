/*
 * Turns a JSON value into an HttpRequest, choosing the path by the value's kind. Both the object
 * and the array path hand each value to read_field with a position in kFieldNames, so kind checks
 * and null handling are the same for both. The first failure ends the reading and its message is
 * returned; a partly filled record never leaves.
 */
#include "modules/orvane_http/rules/request_reader.hpp"

#include <array>

#include "json/describe.hpp"

namespace orvane::http {
namespace {

// The order is a contract: the index is the array form's element position and the case number in
// read_field, and the required names must come first.
constexpr std::array<std::string_view, 5> kFieldNames = {"id", "url", "method", "body", "bearer"};
constexpr std::size_t kRequiredFields = 3;  // id, url and method; body and bearer are optional
constexpr std::string_view kExpectedRecord = "struct HttpRequest";
constexpr std::string_view kExpectedText = "a string";
constexpr std::string_view kExpectedFiveElements = "struct HttpRequest with 5 elements";
constexpr std::string_view kExpectedFewerElements = "fewer elements in array";

std::string invalid_length(std::size_t count, std::string_view expected) {
  return "invalid length " + std::to_string(count) + ", expected " + std::string(expected);
}

std::string unknown_field(std::string_view key) {
  std::string message = "unknown field `" + std::string(key) + "`, expected one of ";
  for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
    if (i > 0) message += ", ";
    message += "`" + std::string(kFieldNames[i]) + "`";
  }
  return message;
}

// Reads one field's value into the record; fails with the message when its kind is wrong.
Result<> read_field(HttpRequest& request, std::size_t position, const json::Value& value) {
  const bool optional = position >= kRequiredFields;
  // A null body or bearer leaves the optional unset, which differs from an empty string. A null
  // id, url or method goes on to the kind check and is refused there.
  if (optional && value.is_null()) return Done{};
  if (!value.is_string()) return Failure{json::invalid_type(value, kExpectedText)};
  const std::string& text = value.as_string();
  switch (position) {
    case 0: request.id = text; break;
    case 1: request.url = text; break;
    case 2: request.method = text; break;
    case 3: request.body = text; break;
    default: request.bearer = text; break;
  }
  return Done{};
}

}  // namespace

Result<std::size_t> http_request_field(std::string_view key) {
  for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
    if (kFieldNames[i] == key) return i;
  }
  return Failure{unknown_field(key)};
}

RequestReadResult http_request_from_map(const json::Object& members) {
  HttpRequest request;
  std::array<bool, kFieldNames.size()> seen{};
  for (const auto& [key, value] : members) {
    const auto field = http_request_field(key);
    if (!field) return field.failure();
    const std::size_t position = *field;
    if (auto read = read_field(request, position, value); !read) return std::move(read).failure();
    // Set for optional fields as well, though only the first three entries are read afterwards.
    seen[position] = true;
  }
  // Runs after all members, so an unknown key or a wrong kind is reported before a missing field.
  // When several are missing, the first in the order id, url, method is named.
  for (std::size_t i = 0; i < kRequiredFields; ++i) {
    if (!seen[i]) return Failure{"missing field `" + std::string(kFieldNames[i]) + "`"};
  }
  return request;
}

RequestReadResult http_request_from_seq(const json::Array& elements) {
  HttpRequest request;
  for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
    // Must come before elements[i] is read, as it also guards the access. Three good elements fill
    // id, url and method, then fail at i = 3 with "invalid length 3, expected struct HttpRequest
    // with 5 elements"; a wrong kind among them would be reported instead.
    if (elements.size() == i) return Failure{invalid_length(i, kExpectedFiveElements)};
    if (auto read = read_field(request, i, elements[i]); !read) return std::move(read).failure();
  }
  // Reached only when the first five elements were readable, so a wrong kind among those wins over
  // the surplus.
  if (elements.size() > kFieldNames.size()) return Failure{invalid_length(elements.size(), kExpectedFewerElements)};
  return request;
}

RequestReadResult http_request_arg(const json::Value& value) {
  if (value.is_object()) return http_request_from_map(value.as_object());
  if (value.is_array()) return http_request_from_seq(value.as_array());
  return Failure{json::invalid_type(value, kExpectedRecord)};
}

}  // namespace orvane::http

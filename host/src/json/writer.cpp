/*
 * Turns a Value into text by appending to one string: write_compact switches on the kind and calls
 * itself for elements and members, while to_compact and format_double start an empty string and
 * pass it on. For doubles, std::to_chars supplies only the digits and the exponent, which
 * write_double lays out by magnitude. Keys and string values share write_string, so both get the
 * same escapes.
 */
#include "json/writer.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace orvane::json {
namespace {

// Plain notation is used while the decimal magnitude k (10^(k-1) <= |x| < 10^k) lies in this range.
constexpr int kPlainMagnitudeLow = -4;
// Both ends are included: 1e15 has magnitude 16 and becomes 1000000000000000.0, while 1e16 has 17
// and becomes 1e16.
constexpr int kPlainMagnitudeHigh = 16;

template <typename Integer>
void write_integer(std::string& out, Integer number) {
  // The longest 64-bit integers take 20 characters, sign included, so the conversion cannot run
  // out of room.
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
  out.append(buffer.data(), result.ptr);
}

}  // namespace

void write_double(std::string& out, double number) {
  // Negative zero also equals 0, so only signbit can tell which of the two it is.
  if (number == 0) {
    out += std::signbit(number) ? "-0.0" : "0.0";
    return;
  }
  // Shortest round-trip digits in scientific form, "d.ddde±x", taken apart and laid out again.
  std::array<char, 32> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), number, std::chars_format::scientific);
  std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  if (text.front() == '-') {
    out.push_back('-');
    text.remove_prefix(1);
  }
  // The split relies on the 'e' that each finite number has in this form.
  const std::size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::string_view exponent_text = text.substr(e + 1);
  // std::from_chars reads a minus sign but refuses a plus.
  if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  const int magnitude = exponent + 1;
  const int count = static_cast<int>(digits.size());
  if (magnitude >= kPlainMagnitudeLow && magnitude <= kPlainMagnitudeHigh) {
    if (magnitude <= 0) {
      // 0.00015 has digits 15 and magnitude -3, so three zeros follow the point.
      out += "0.";
      out.append(static_cast<std::size_t>(-magnitude), '0');
      out += digits;
    } else if (magnitude >= count) {
      // 1500 has digits 15 and magnitude 4: two zeros fill it up, and the ".0" keeps it readable
      // as a double.
      out += digits;
      out.append(static_cast<std::size_t>(magnitude - count), '0');
      out += ".0";
    } else {
      // 12.5 has digits 125 and magnitude 2, so the point goes after the second digit.
      out.append(digits, 0, static_cast<std::size_t>(magnitude));
      out.push_back('.');
      out.append(digits, static_cast<std::size_t>(magnitude));
    }
    return;
  }
  // 1.5e-7 has magnitude -6 and lands here; a single digit, as in 1e21, gets no point.
  out.push_back(digits.front());
  if (count > 1) {
    out.push_back('.');
    out.append(digits, 1);
  }
  out.push_back('e');
  out += std::to_string(exponent);
}

void write_string(std::string& out, std::string_view text) {
  constexpr std::string_view kHex = "0123456789abcdef";
  out.push_back('"');
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Bytes from 0x80 up pass unescaped, so UTF-8 text is copied as it is. Unescaped bytes gather
    // into a run that is appended in one go before the next escape.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, run_start, i - run_start);
    run_start = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
    }
  }
  // The run after the last escape, or the whole text when nothing was escaped.
  out.append(text, run_start);
  out.push_back('"');
}

std::string format_double(double number) {
  std::string out;
  write_double(out, number);
  return out;
}

void write_compact(std::string& out, const Value& value) {
  switch (value.kind()) {
    case Kind::null: out += "null"; break;
    case Kind::boolean: out += value.as_boolean() ? "true" : "false"; break;
    // The kind was just matched, so the optional holds a value here and in the next two cases.
    case Kind::unsigned_integer: write_integer(out, *value.as_uint64()); break;
    case Kind::negative_integer: write_integer(out, *value.as_int64()); break;
    case Kind::floating: write_double(out, *value.as_double()); break;
    case Kind::string: write_string(out, value.as_string()); break;
    case Kind::array: {
      out.push_back('[');
      bool first = true;
      for (const Value& element : value.as_array()) {
        if (!first) out.push_back(',');
        first = false;
        write_compact(out, element);
      }
      out.push_back(']');
      break;
    }
    case Kind::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, member] : value.as_object()) {
        if (!first) out.push_back(',');
        first = false;
        write_string(out, key);
        out.push_back(':');
        write_compact(out, member);
      }
      out.push_back('}');
      break;
    }
  }
}

std::string to_compact(const Value& value) {
  std::string out;
  write_compact(out, value);
  return out;
}

}  // namespace orvane::json

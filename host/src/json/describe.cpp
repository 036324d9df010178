/*
 * Builds the wording of type mismatch messages: invalid_type wraps the text that describe picks by
 * the value's kind, scalars with their content, arrays and objects by name alone.
 */
#include "json/describe.hpp"

#include "json/writer.hpp"

namespace orvane::json {

std::string describe(const Value& value) {
  switch (value.kind()) {
    case Kind::null: return "null";
    case Kind::boolean: return value.as_boolean() ? "boolean `true`" : "boolean `false`";
    case Kind::unsigned_integer:
    case Kind::negative_integer: return "integer `" + to_compact(value) + "`";
    case Kind::floating: return "floating point `" + format_double(*value.as_double()) + "`";
    case Kind::string: {
      std::string out = "string ";
      // write_string appends to out, so the prefix has to be there first.
      write_string(out, value.as_string());
      return out;
    }
    case Kind::array: return "sequence";
    case Kind::object: return "map";
  }
  // Reached only if kind() gives none of the kinds above.
  return {};
}

std::string invalid_type(const Value& value, std::string_view expected) {
  std::string out = "invalid type: ";
  out += describe(value);
  out += ", expected ";
  out += expected;
  return out;
}

}  // namespace orvane::json

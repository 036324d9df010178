#include "modules/orvane_http/rules/repeated_json_keys.hpp"

#include <set>
#include <string>
#include <vector>

#include "json/reader.hpp"

namespace orvane::http {

namespace {

struct Container {
  bool is_object = false;
  bool expecting_name = false;
  std::set<std::string, std::less<>> names;
};

// The index of the closing quote of the string that opens at `open`.
std::size_t string_end(std::string_view text, std::size_t open) {
  std::size_t i = open + 1;
  while (text[i] != '"') i += text[i] == '\\' ? 2 : 1;
  return i;
}

}  // namespace

bool has_repeated_json_key(std::string_view text) {
  std::vector<Container> open;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '"': {
        const std::size_t end = string_end(text, i);
        if (!open.empty() && open.back().is_object && open.back().expecting_name) {
          // Decoding through the reader makes "\u0061" and "a" the same name.
          const auto name = json::parse(text.substr(i, end - i + 1));
          if (!open.back().names.insert(name.value.as_string()).second) return true;
          open.back().expecting_name = false;
        }
        i = end;
        break;
      }
      case '{': open.push_back({true, true, {}}); break;
      case '[': open.push_back({}); break;
      case '}':
      case ']': open.pop_back(); break;
      case ',':
        if (open.back().is_object) open.back().expecting_name = true;
        break;
      default: break;
    }
  }
  return false;
}

}  // namespace orvane::http

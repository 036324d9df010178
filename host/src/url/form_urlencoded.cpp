/*
 * Splits a query into pairs and decodes both halves of each. The cuts are made while the text is
 * still encoded, so an escaped "&" or "=" stays part of its name or value.
 */
#include "url/form_urlencoded.hpp"

#include "utf8/utf8.hpp"

namespace orvane::url {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decode_component(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      bytes.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the letter "A". A "%" without two hex digits behind it is
      // kept as it stands.
      bytes.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  // Repair waits until all bytes are joined, because one character can span several escapes, as in
  // "%C3%A9".
  return utf8::repair(bytes);
}

}  // namespace

std::vector<QueryPair> parse_form_urlencoded(std::string_view query) {
  std::vector<QueryPair> pairs;
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view piece = query.substr(start, end - start);
    if (!piece.empty()) {
      const std::size_t equals = piece.find('=');
      // Without "=", equals is npos and the whole piece becomes the name, with an empty value.
      const std::string_view name = piece.substr(0, equals);
      const std::string_view value = equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
      pairs.emplace_back(decode_component(name), decode_component(value));
    }
    start = end + 1;
  }
  return pairs;
}

}  // namespace orvane::url

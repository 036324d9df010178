/*
 * Turns the host of a URL into its normalized text, or refuses it. Bracketed input goes through
 * parse_ipv6 and serialize_ipv6. Other input is percent-decoded, refused if it is not ASCII or has
 * a punycode label, lower-cased and checked for forbidden characters. If its last label then looks
 * like a number, the host has to be an IPv4 address: a refusal by parse_ipv4 is final and does not
 * fall back to a domain name.
 */
#include "url/url_host.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include "utf8/utf8.hpp"

namespace orvane::url {

namespace {

using Ipv6Address = std::array<std::uint16_t, 8>;

constexpr std::uint64_t kIpv4NumberCeiling = 1ULL << 40;  // saturate: anything above 2^32 is too big
constexpr std::string_view kPunycodePrefix = "xn--";

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_ascii_hex_digit(char32_t c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The character must have passed is_ascii_hex_digit; anything else falls through to the last line
// and gives a meaningless number.
unsigned hex_value(char32_t c) {
  if (is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Runs on the decoded domain, so "%" is refused here both when it began no valid escape and when
// it came from "%25".
bool is_forbidden_domain_code_point(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
    case '%':
    case 0x7F: return true;
    default: return c <= 0x1F;
  }
}

// Fills the eight 16-bit pieces from left to right. compress remembers the index just behind a
// "::", and the pieces read after it are moved to the end once their number is known.
std::optional<Ipv6Address> parse_ipv6(std::u32string_view in) {
  Ipv6Address address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  // Reading past the end gives 0, which matches no character tested for, so looking ahead needs no
  // bounds check.
  const auto at = [&](std::size_t i) -> char32_t { return i < in.size() ? in[i] : 0; };
  const auto at_end = [&](std::size_t i) { return i >= in.size(); };

  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    // The "::" takes up a piece of its own, so it stands for at least one zero piece.
    compress = ++piece;
  }
  while (!at_end(p)) {
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      // With a second "::" the lengths of the two gaps could not be told apart.
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && !at_end(p) && is_ascii_hex_digit(at(p))) {
      value = value * 16 + hex_value(at(p));
      ++p;
      ++length;
    }
    if (!at_end(p) && at(p) == '.') {
      if (length == 0) return std::nullopt;
      // The digits just read as hex begin a dotted IPv4 tail, so they are read again as decimal.
      // The tail fills two pieces, which is why it may start at index 6 at the latest.
      p -= length;
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (!at_end(p)) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (at_end(p) || !is_ascii_digit(at(p))) return std::nullopt;
        while (!at_end(p) && is_ascii_digit(at(p))) {
          const unsigned number = at(p) - '0';
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            // A lone 0 is allowed, but a digit after a leading zero is not: "01" is refused.
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        // Two numbers share a piece: 192 and 168 give 192 * 256 + 168 = 0xC0A8.
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (!at_end(p) && at(p) == ':') {
      ++p;
      // A single colon promises another piece, so "1:" is refused. In "1::" the second colon is
      // still there for the next round.
      if (at_end(p)) return std::nullopt;
    } else if (!at_end(p)) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    // For "1::2" the 2 was stored at index 2 with compress 2 and piece 3, so one swap moves it to
    // index 7 and leaves zeros between. Working from the back keeps the order of several pieces.
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  // The first longest run of two or more zero pieces is written as "::".
  std::optional<std::size_t> compress;
  // Starting at 1 leaves a single zero piece uncompressed, and the strict comparison below keeps
  // the first of equally long runs.
  std::size_t best = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  bool ignore0 = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (compress && *compress == i) {
      // The piece before has already written its own colon, so one more completes the "::"; only
      // at the very start are both needed.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    std::string piece;
    std::uint16_t v = address[i];
    // The body runs at least once, so that a zero piece is written as "0".
    do {
      piece.insert(piece.begin(), kHex[v & 0xF]);
      v >>= 4;
    } while (v != 0);
    out += piece;
    if (i != 7) out += ':';
  }
  out += ']';
  return out;
}

// The result has at least one part, even for empty text, so callers may use back() without a
// check.
std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

// A prefix selects the radix: "10" is 10, "010" is 8 and "0x10" is 16. A bare "0x" counts as 0,
// while "08" is refused because 8 is no octal digit.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  unsigned radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (const char c : part) {
    unsigned digit = 0;
    if (radix == 16 && is_ascii_hex_digit(static_cast<unsigned char>(c))) {
      digit = hex_value(static_cast<unsigned char>(c));
    } else if (c >= '0' && c <= '9' && static_cast<unsigned>(c - '0') < radix) {
      digit = static_cast<unsigned>(c - '0');
    } else {
      return std::nullopt;
    }
    value = value * radix + digit;
    if (value > kIpv4NumberCeiling) value = kIpv4NumberCeiling;
  }
  return value;
}

bool ends_in_a_number(std::string_view domain) {
  auto parts = split_on_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view domain) {
  auto parts = split_on_dots(domain);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (const auto part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t limit = 1ULL << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t ipv4 = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) ipv4 += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((ipv4 >> shift) & 0xFF);
    if (shift != 0) out += '.';
  }
  return out;
}

bool has_punycode_label(std::string_view domain) {
  for (const auto label : split_on_dots(domain)) {
    if (label.size() < kPunycodePrefix.size()) continue;
    bool match = true;
    for (std::size_t i = 0; i < kPunycodePrefix.size(); ++i) {
      // The domain is not lower-cased yet at this point, so "XN--" has to be matched here as well.
      if (ascii_lower(label[i]) != kPunycodePrefix[i]) match = false;
    }
    if (match) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> parse_special_host(std::u32string_view input) {
  if (!input.empty() && input.front() == '[') {
    // This also refuses a lone "[", so the input has at least two characters when the brackets are
    // cut off.
    if (input.back() != ']') return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return serialize_ipv6(*address);
  }
  std::string encoded;
  for (const char32_t c : input) utf8::append(encoded, c);
  std::string domain;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const auto c = static_cast<unsigned char>(encoded[i]);
    if (c == '%' && i + 2 < encoded.size() && is_ascii_hex_digit(static_cast<unsigned char>(encoded[i + 1])) &&
        is_ascii_hex_digit(static_cast<unsigned char>(encoded[i + 2]))) {
      domain.push_back(static_cast<char>(hex_value(static_cast<unsigned char>(encoded[i + 1])) * 16 +
                                         hex_value(static_cast<unsigned char>(encoded[i + 2]))));
      i += 2;
    } else {
      domain.push_back(static_cast<char>(c));
    }
  }
  for (const char c : domain) {
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;  // would need IDNA
  }
  if (has_punycode_label(domain)) return std::nullopt;  // would need IDNA validation
  for (char& c : domain) c = ascii_lower(c);
  if (domain.empty()) return std::nullopt;
  // Checking after decoding catches delimiters that were escaped: "a%2Fb" has become "a/b" and is
  // refused.
  for (const char c : domain) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  if (ends_in_a_number(domain)) return parse_ipv4(domain);
  return domain;
}

}  // namespace orvane::url

// The anchored, escaped name pattern of a search by name.
#include <gtest/gtest.h>

#include "modules/orvane_http/rules/market_name_pattern.hpp"

namespace orvane::http {
namespace {

// Runs a table of patterns through validate_name_regex and compares only whether each is accepted,
// so the reason for a refusal stays unchecked. Many rows stand next to their opposite, such as 500
// letters between the anchors against 501.
TEST(NamePattern, AcceptsExactlyAnchoredEscapedLiterals) {
  const struct {
    // A std::string can hold a NUL byte. The last row passes length 5 to keep it, where a plain
    // literal would end at ^a.
    std::string pattern;
    bool accepted;
  } cases[] = {
      {"^a$", true},
      {"^$", false},
      {"^" + std::string(500, 'a') + "$", true},
      {"^" + std::string(501, 'a') + "$", false},
      {"a$", false},
      {"^a", false},
      {"^a.b$", false},
      {R"(^a\.b$)", true},
      {R"(^a\$)", false},
      {R"(^\$$)", true},
      {R"(^\a$)", false},
      {R"(^\\$)", true},
      {R"(^\]$)", true},
      {"^]$", false},
      {"^a$b$", false},
      {"^a^b$", false},
      {R"(^\.\*\+\?\^\$\{\}\(\)\|\[\]\\$)", true},
      {"^Tal Rasha's Guardianship$", true},
      {"^\xC3\xA4$", true},
      {"^\\\xC3\xA4$", false},
      {"^a\tb$", false},
      {"^a\x7F$", false},
      {"^a\xC2\x85$", false},
      {"^a\xC2\xA0$", true},
      {"^   $", true},
      {std::string("^a\0b$", 5), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validate_name_regex(c.pattern).ok(), c.accepted) << c.pattern;
  }
}

}  // namespace
}  // namespace orvane::http

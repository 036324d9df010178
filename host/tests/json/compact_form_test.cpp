#include "json/compact_form.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/reader.hpp"
#include "json/writer.hpp"

namespace orvane::json {
namespace {

// What the check must agree with: the reader accepts the text and the writer gives it back.
bool written_back(const std::string& text) {
  const auto parsed = parse(text);
  return parsed.ok() && to_compact(parsed.value) == text;
}

// Strings are skipped sixteen bytes at a time up to the first byte that needs a look of its own:
// wherever that byte stands, the check agrees with the reader and the writer.
TEST(CompactForm, JudgesEachByteOfAStringWhereverItStands) {
  const std::string needing[] = {"\\n", "\\u0001", "\\q", "\x01", "\x1f", "\xc3\xa9", "\xe2\x82\xac", "\xff", "\xc3"};
  for (std::size_t before = 0; before < 40; ++before) {
    for (const auto& odd : needing) {
      const std::string text = "\"" + std::string(before, 'a') + odd + std::string(before % 17, 'b') + "\"";
      EXPECT_EQ(is_compact_form(text), written_back(text)) << before << " " << odd;
    }
    const std::string plain = "\"" + std::string(before, 'a') + "\"";
    EXPECT_TRUE(is_compact_form(plain)) << before;
    EXPECT_FALSE(is_compact_form("\"" + std::string(before, 'a'))) << before;
  }
}

TEST(CompactForm, RecognisesTheWritersFormsAndLeavesEveryOtherTextToTheReader) {
  const std::string deep_ok = std::string(127, '[') + std::string(127, ']');
  const std::string deep_refused = std::string(128, '[') + std::string(128, ']');
  const std::string recognised[] = {
      "null",
      "true",
      "false",
      "0",
      "-1",
      "18446744073709551615",
      "-9223372036854775808",
      "0.0",
      "-0.0",
      "5.0",
      "0.0001",
      "1e-6",
      "1.5e-7",
      "1e21",
      "1000000000000000.0",
      "\"\"",
      "\"a\\\"b\\\\c\\n\\t\\r\\b\\f\"",
      "\"\\u0000\\u001f\\u0001\"",
      "\"caf\xC3\xA9 \xF0\x9F\x98\x80 /\"",
      "[]",
      "{}",
      "[1,[2,{}],\"x\"]",
      R"({"a":1,"b":{"c":[],"d":null},"e":"f"})",
      R"({"":0,"A":1,"a":2})",
      R"({"a":{"b":1},"b":{"a":1}})",
      deep_ok,
      "1200.0",
      "0.25",
      "0.00001",
      "123456789012345.0",
      "-12.5",
      "0.123456789012345",
      "4.35",
      "0.30000000000000004",
      "9007199254740992.0",
      "1234567890123456.0",
      "123456789012345.6",
      "0.1234567890123456",
      "999999999999999999",
      "-999999999999999999",
      "9999999999999999999",
      "-1000000000000000000",
  };
  for (const auto& text : recognised) {
    EXPECT_TRUE(written_back(text)) << text;
    EXPECT_TRUE(is_compact_form(text)) << text;
  }
  const std::string needs_reader[] = {
      // Accepted by the reader, spelled otherwise by the writer.
      " null",
      "null ",
      "[1, 2]",
      "{\"a\" :1}",
      "-0",
      "1.0e2",
      "1E2",
      "1e+2",
      "0.10",
      "1.50",
      "100.0e0",
      "1e-5",
      "0.000001",
      "9007199254740993.0",
      "12345678901234567.0",
      "0.12345678901234567",
      "1.00",
      "1.5e2",
      "18446744073709551616",
      "-9223372036854775809",
      "-9999999999999999999",
      "\"\\/\"",
      "\"\\u0041\"",
      "\"\\u000a\"",
      "\"\\u001F\"",
      "\"\\ud83d\\ude00\"",
      R"({"b":1,"a":2})",
      R"({"a":1,"a":2})",
      R"({"a":{"y":1,"x":2}})",
      // Written so, but with escaped keys, which the check leaves to the reader.
      R"({"a\"":1,"a\\":2})",
      // Refused by the reader.
      "",
      "nul",
      "tru",
      "[",
      "[1,]",
      "{\"a\":1,}",
      "{1:2}",
      "{\"a\":1}x",
      "1e400",
      "1.",
      "01",
      "00.5",
      "5.",
      ".5",
      "\"abc",
      "\"\xC3\"",
      "\"\xED\xA0\x80\"",
      "\"\x01\"",
      deep_refused,
  };
  for (const auto& text : needs_reader) EXPECT_FALSE(is_compact_form(text)) << text;
}

TEST(CompactForm, LongStringsAgreeWithTheReaderWhereverAByteNeedsALook) {
  // Long runs are checked several bytes at a time; each of these must count at any offset.
  const std::string bytes[] = {
      "\"",
      "\\\\",
      "\\n",
      "\\u0001",
      "\\u000a",
      "\x01",
      "\x1f",
      "\x7f",
      " ",
      "\xC3\xA9",
      "\xC3",
      "\xE2\x82",
      "\xED\xA0\x80",
      "\xF0\x9F\x98\x80",
      "\xF4\x90\x80\x80",
      "\x80",
      "\xFF",
  };
  for (const auto& inserted : bytes) {
    for (std::size_t offset = 0; offset <= 17; ++offset) {
      const std::string text = "[\"" + std::string(offset, 'a') + inserted + std::string(17 - offset, 'b') + "\",1]";
      EXPECT_EQ(is_compact_form(text), written_back(text)) << text;
    }
  }
}

TEST(CompactForm, EveryWrittenValueIsRecognised) {
  Object inner;
  inner["zeta"] = Array{1.25, -3, "line\nbreak", nullptr, false};
  inner["Alpha"] = 1e300;
  Object outer;
  outer["\x7f"] = std::string("\x1f\"\\");
  outer["k\xC3\xA9y"] = Object();
  outer["inner"] = std::move(inner);
  outer["min"] = -0.0;
  EXPECT_TRUE(is_compact_form(to_compact(Value(std::move(outer)))));
}

}  // namespace
}  // namespace orvane::json

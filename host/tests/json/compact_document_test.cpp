#include "json/compact_document.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/compact_form.hpp"

namespace orvane::json {
namespace {

bool is_token(std::string_view key) { return key == "token"; }

std::optional<CheckedDocument> check(std::string_view text, const std::vector<CopiedSpan>& copied = {},
                                     const CheckedParts* base = nullptr) {
  return check_compact_document(text, 0, 0, is_token, copied, base);
}

// The parts found, each as its text and depth.
std::vector<std::pair<std::string, int>> parts_of(std::string_view text, const CheckedDocument& checked) {
  std::vector<std::pair<std::string, int>> parts;
  for (const auto& part : checked.checked.parts) {
    parts.emplace_back(std::string(text.substr(part.start, part.end - part.start)), part.depth);
  }
  return parts;
}

TEST(CompactDocument, AgreesWithTheWholeTextCheckOnObjects) {
  const std::string texts[] = {
      "{}",
      R"({"a":1})",
      R"({"a":[],"b":[1,{"c":"d"}],"e":{"f":null}})",
      R"({"a":1,"a":2})",
      R"({"b":1,"a":2})",
      R"({"a":1 })",
      R"({"a":[1,]})",
      R"({"a":[1,2})",
      R"({"a":1.50})",
      R"({"\u0061":1})",
      R"({"a":{"c":1,"b":2}})",
      R"({"a":[{"c":1,"b":2}]})",
      R"({"a":"\u00e9"})",
      "{\"a\":\"\xC3\x28\"}",
      R"({"a":1})"
      " ",
      std::string(R"({"a":)") + std::string(126, '[') + std::string(126, ']') + "}",
      std::string(R"({"a":)") + std::string(127, '[') + std::string(127, ']') + "}",
  };
  for (const auto& text : texts) {
    const auto checked = check(text);
    EXPECT_EQ(checked && checked->end == text.size(), is_compact_form(text)) << text;
  }
}

TEST(CompactDocument, FindsTheMembersAndThePartsAndMarksKeys) {
  const std::string text = R"({"a":[{"x":1},{"token":2},3],"b":{"c":[4]},"d":[]})";
  const auto checked = check(text);
  ASSERT_TRUE(checked);
  EXPECT_EQ(checked->end, text.size());
  EXPECT_TRUE(checked->marked);
  ASSERT_EQ(checked->members.size(), 3u);
  EXPECT_EQ(checked->members[0].first, "a");
  EXPECT_EQ(checked->members[0].second, R"([{"x":1},{"token":2},3])");
  EXPECT_EQ(checked->members[1].second, R"({"c":[4]})");
  EXPECT_EQ(checked->members[2].second, "[]");
  // A marked part is not among them: a later call that copies it has it checked again.
  const std::vector<std::pair<std::string, int>> parts{{R"({"x":1})", 2}, {"3", 2}, {R"({"c":[4]})", 1}};
  EXPECT_EQ(parts_of(text, *checked), parts);

  const std::string nested = R"({"records":[1]})";
  const auto deeper = check_compact_document(R"({"document":{"records":[1]}})", 12, 1, is_token, {}, nullptr);
  ASSERT_TRUE(deeper);
  EXPECT_EQ(deeper->end, 12 + nested.size());
  ASSERT_EQ(deeper->checked.parts.size(), 1u);
  EXPECT_EQ(deeper->checked.parts[0].depth, 3);
}

// The base's parts are taken as checked where they are copied whole at their depth; every other
// stretch is read. The base's note below claims parts that are not in compact form, so that what
// was read shows.
TEST(CompactDocument, TakesPartsCopiedWholeFromTheBaseAsCheckedAndReadsTheRest) {
  // {"a":[[1, 2],{"token":1}],"b":{"x":[1, 2]}}: the note lists no marked part.
  CheckedParts claimed;
  claimed.parts = {{6, 12, 2}, {30, 42, 1}};

  // The first record copied whole, the second one changed to hold a marked key.
  const std::string changed = R"({"a":[[1, 2],{"token":2}]})";
  const auto marked = check(changed, {{0, 0, 13}}, &claimed);
  ASSERT_TRUE(marked);
  EXPECT_TRUE(marked->marked);
  EXPECT_EQ(parts_of(changed, *marked), (std::vector<std::pair<std::string, int>>{{"[1, 2]", 2}}));

  // A copied marked record is read again.
  const auto again = check(R"({"a":[[1, 2],{"token":1}]})", {{0, 0, 25}}, &claimed);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->marked);

  // A part copied in part, or to another depth, is read.
  EXPECT_FALSE(check(R"({"a":[[1, 2]]})", {{0, 0, 10}}, &claimed));
  EXPECT_FALSE(check(R"({"c":[{"x":[1, 2]}]})", {{6, 30, 12}}, &claimed));
  const auto moved = check(R"({"c":{"x":[1, 2]}})", {{5, 30, 12}}, &claimed);
  ASSERT_TRUE(moved);
  EXPECT_FALSE(moved->marked);

  // Without the note nothing is taken as checked.
  EXPECT_FALSE(check(R"({"c":{"x":[1, 2]}})", {{5, 30, 12}}, nullptr));
}

}  // namespace
}  // namespace orvane::json

/*
 * Checks the rewriting read of one object member against two separate steps, parse and then
 * to_compact, so the expected text is computed and not spelled out. Each test hands its texts to
 * expect_rewritten_as_written, which wraps them as member d and compares error, text, mark and
 * members. The texts come from a fixed table, a seeded generator and one object with members of
 * thousands of bytes. Each text runs under several scratch limits, because the room must not
 * change the result.
 */
#include "json/compact_rewriter.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "json/reader.hpp"
#include "json/writer.hpp"

namespace orvane::json {
namespace {

bool holds_x(std::string_view key) { return key.find('x') != std::string_view::npos; }

// What marked() must answer: a key of the value read, at any depth, holds an x.
bool any_key_holds_x(const Value& value) {
  if (value.is_array()) {
    for (const Value& element : value.as_array()) {
      if (any_key_holds_x(element)) return true;
    }
  } else if (value.is_object()) {
    for (const auto& [key, member] : value.as_object()) {
      if (holds_x(key) || any_key_holds_x(member)) return true;
    }
  }
  return false;
}

// Reads text as a member of an outer object both ways: the rewriting read must fail as the reader
// does, or give the writer's compact text of the value the reader makes, its members and its mark.
void expect_rewritten_as_written(const std::string& text, std::size_t scratch_limit) {
  const std::string outer = "{\"before\":[1],\n \"d\" : " + text + " ,\"after\":{}}";
  const ParseResult read = parse(outer);
  std::string rewritten = outer;
  CompactRewriter rewriter(holds_x, scratch_limit);
  const ParseResult rewriting = parse_rewriting_member(rewritten, "d", rewriter);
  // A failed ASSERT leaves this helper only, so the loops of the calling test go on with the next
  // room or text.
  ASSERT_EQ(rewriting.error, read.error) << text;
  ASSERT_EQ(rewriting.member, read.member) << text;
  // For a refused text the error and the member are all there is to compare; the dereference of
  // find("d") below needs a successful read.
  if (!read.ok()) return;
  const Value& value = *read.value.find("d");
  const CompactText& result = rewriter.result();
  EXPECT_EQ(result.text(), to_compact(value)) << text << " with room " << scratch_limit;
  // The mark is judged on the value as read: {"a":{"x":1},"a":2} must stay unmarked because the
  // first a is dropped, while the same members in the other order must be marked.
  EXPECT_EQ(result.marked(), any_key_holds_x(value)) << text;
  EXPECT_EQ(to_compact(*rewriting.value.find("before")), "[1]");
  EXPECT_TRUE(rewriting.value.find("d")->is_null());
  if (!value.is_object()) {
    EXPECT_EQ(result.member("a"), std::nullopt) << text;
    return;
  }
  for (const auto& [key, member] : value.as_object()) EXPECT_EQ(result.member(key), to_compact(member)) << text;
  EXPECT_EQ(result.member("no such member"), std::nullopt) << text;
}

TEST(CompactRewriter, WritesWhatTheReaderAndTheWriterMake) {
  // Some texts grow when rewritten: 1e15 has 4 characters and becomes 1000000000000000.0 with 18.
  // The two bracket texts sit on either side of the nesting limit of 127: the outer object takes
  // one level, so 126 arrays fit and 127 are refused.
  const std::string texts[] = {
      R"({"a":1,"b":[true,false,null],"c":{"d":"e"}})",
      R"({"b":1,"a":2,"c":{"z":[],"y":{},"é":0,"Z":1,"":2}})",
      R"([{"kind":"s","id":"1","at":2},{"kind":"t","id":"2","at":3},{"id":"3","kind":"u"}])",
      R"({"b":1,"a":2,"b":3,"a":{"z":1},"c":4})",
      R"({"a\"b":1,"a#":2,"a\\":3,"a\u0001":4,"\u0041":5,"a\/":6,"\t":7})",
      R"({"s":"\"\\\/\b\f\n\r\t\u0001\u001f\u007f\u00e9\ud83d\ude00é"})",
      R"([18446744073709551615,18446744073709551616,-9223372036854775808,-9223372036854775809,-0,0])",
      R"([1E2,1e+21,0.10,5e-324,1e-400,-1e-400,123456789012345678901234567890,2.50,1e16,1e15,0.00001])",
      "[1e2,1e3,1e4,1e5,1e6,1e7,1e8,1e9,1e10,1e11,1e12,1e13,1e14,1e15]",
      " { \"b\" : [ 1E2 , 2 ] ,\n\t\"a\" : -0 } ",
      R"({"x":1})",
      R"({"a":{"x":1},"a":2})",
      R"({"a":2,"a":{"x":1}})",
      R"([{"b":[{"x":null}]}])",
      R"({"s":"x","t":["x"]})",
      "7",
      "\"s\"",
      "null",
      "[]",
      "{}",
      R"({"a":[1,]})",
      R"({"a":1 "b":2})",
      "{\"a\":\"\xC3\x28\"}",
      "{\"b\":1,\"a\":\n\n  [1 2]}",
      R"({"a":"\ud800"})",
      R"({"a":"\u12)",
      R"({"b":2,"a":1e400})",
      std::string(127, '[').append(127, ']'),
      std::string(126, '[').append(126, ']'),
  };
  for (const std::string& text : texts) {
    for (const std::size_t room : {std::size_t{1}, std::size_t{16}, CompactRewriter::kScratchLimit}) {
      expect_rewritten_as_written(text, room);
    }
  }
}

// Texts of nested objects with their keys out of order and repeated, members of very different
// sizes, blanks and numbers spelled otherwise than the writer spells them.
class RandomText {
 public:
  explicit RandomText(unsigned seed) : random_(seed) {}

  std::string value(int depth) {
    // Below depth 4 only the three scalar cases can be picked, which ends the recursion:
    // containers occur at depths 0 to 4, so at most five are nested.
    switch (pick(depth > 4 ? 3 : 5)) {
      case 0: return number();
      case 1: return std::string("\"") + std::string(pick(3) == 0 ? 40 * (1 + pick(4)) : pick(6), 'v') + "\"";
      case 2: return pick(2) == 0 ? "true" : "null";
      case 3: {
        std::string text = "[";
        for (std::size_t i = 0, n = pick(5); i < n; ++i) text += (i > 0 ? "," : "") + blank() + value(depth + 1);
        return text + "]";
      }
      default: {
        std::string text = "{";
        // n is drawn once, in the loop's first part; drawn in the condition it would change with
        // each round.
        for (std::size_t i = 0, n = pick(9); i < n; ++i) {
          text += (i > 0 ? "," : "") + blank() + key() + blank() + ":" + value(depth + 1);
        }
        return text + blank() + "}";
      }
    }
  }

 private:
  std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }
  std::string blank() { return pick(4) == 0 ? " \n" : ""; }
  std::string key() {
    static const char* keys[] = {"\"a\"", "\"b\"",       "\"ab\"",     "\"B\"", "\"\"",
                                 "\"x\"", "\"\\u0062\"", "\"c\\\"d\"", "\"é\"", "\"zz\""};
    return keys[pick(std::size(keys))];
  }
  std::string number() {
    static const char* numbers[] = {"1", "-7", "2.5", "0.10", "1E2", "1e+21", "-0", "18446744073709551616", "3e0"};
    return numbers[pick(std::size(numbers))];
  }

  std::mt19937 random_;
};

TEST(CompactRewriter, WritesRandomTextsAsTheWriterDoesWhateverTheScratchRoom) {
  RandomText random(20240611);
  for (int i = 0; i < 300; ++i) {
    const std::string text = random.value(0);
    for (const std::size_t room : {std::size_t{1}, std::size_t{40}, std::size_t{300}, CompactRewriter::kScratchLimit}) {
      expect_rewritten_as_written(text, room);
    }
  }
}

TEST(CompactRewriter, MovesLargeMembersInPlaceWithOnlyItsScratchRoom) {
  // Members far larger than the room, in an order that leaves more than one of them to be rotated.
  std::string text = "{";
  const char* keys[] = {"m", "c", "x", "a", "k", "b", "z", "d"};
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    text += std::string(i > 0 ? "," : "") + "\"" + keys[i] + "\":[\"" + std::string(1000 * (i % 3 + 1), keys[i][0]) +
            "\",{\"q\":1,\"p\":2}]";
  }
  // The repeated c replaces an array with a string of 2000 bytes by a single 0, so a large member
  // has to vanish from the middle of the text.
  text += ",\"c\":0}";
  // The strings are 1000, 2000 or 3000 bytes long: 999 is just too small for the shortest, 2500
  // lies between the longer two, and 100'000 exceeds the whole text.
  for (const std::size_t room : {std::size_t{1}, std::size_t{999}, std::size_t{2500}, std::size_t{100'000}}) {
    expect_rewritten_as_written(text, room);
  }
}

}  // namespace
}  // namespace orvane::json

// The listing creation body: the eight members, the listed item's fields and its key rule.
#include <gtest/gtest.h>

#include <functional>

#include "json/reader.hpp"
#include "listing_body_samples.hpp"
#include "modules/orvane_http/rules/listing_body.hpp"

namespace orvane::http {
namespace {

using Json = nlohmann::ordered_json;
using testing::sample_listing;
using testing::with_literal;

// Starts from one accepted listing body, bends a single part and checks whether
// validate_listing_body still takes it. Changes that a JSON value can hold go through changed(),
// which edits a fresh copy and dumps it. Number spellings such as -0 or 1.0 go through
// with_literal, and repeated names are spliced into the text, because a JSON object in memory
// would lose them. The tests move from the top-level members to the item's fields, then to its key
// names, repeated names and nesting depth.
std::string changed(const std::function<void(Json&)>& change) {
  Json body = sample_listing();
  change(body);
  return body.dump();
}

// Repeats a whole string, which std::string(count, char) cannot do for a character of several
// bytes.
std::string repeated(const std::string& unit, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += unit;
  return out;
}

// 500 of these make a price of 2000 bytes that is still accepted, so the limit of 500 counts
// characters and not bytes.
const std::string kAstral = "\xF0\x9F\x98\x80";  // one character, four bytes

// The label appears in the failure trace; the body is finished text, so the validator sees just
// what is written here.
struct Case {
  const char* label;
  std::string body;
  bool accepted;
};

// Compares only accepted or refused, not the reason. The tables therefore keep each refused body
// close to an accepted one, often with the accepted neighbour beside it.
void expect_outcomes(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(validate_listing_body(c.body).ok(), c.accepted);
  }
}

// Lengths count the text as sent, before trimming: a space and 499 letters are 500 characters and
// pass, a space and 500 letters are 501 and fail. Blankness is judged with Unicode spaces such as
// U+3000. The price in hr_price runs from 0 to 1000000000 inclusive and may be spelled 1e9 or -0,
// but has to be a number, not a string.
TEST(ListingBody, TopLevelMembers) {
  expect_outcomes({
      {"the page's body", sample_listing().dump(), true},
      {"members in another order, spaced out",
       "  {\n \"bumped_at\" : \"2026-12-15T19:48:01Z\", \"price\":\"1 HR\",\t\"hr_price\":0, \"item\": " +
           sample_listing()["item"].dump() +
           R"(, "is_ladder": false, "is_hardcore": true, "type": "item", "user_id": "u1" }  )",
       true},
      {"a ninth member", changed([](Json& b) { b["extra"] = 1; }), false},
      {"bumped_at missing", changed([](Json& b) { b.erase("bumped_at"); }), false},
      {"not JSON", "{", false},
      {"trailing text", sample_listing().dump() + " x", false},
      {"an array", "[" + sample_listing().dump() + "]", false},
      {"user_id with spaces around it", changed([](Json& b) { b["user_id"] = "  u1  "; }), true},
      {"user_id blank", changed([](Json& b) { b["user_id"] = " \xE3\x80\x80"; }), false},
      {"user_id holding U+0000", changed([](Json& b) { b["user_id"] = std::string("u\0", 2); }), false},
      {"user_id of a leading space and 499 letters",
       changed([](Json& b) { b["user_id"] = " " + std::string(499, 'u'); }), true},
      {"user_id of 501 characters", changed([](Json& b) { b["user_id"] = " " + std::string(500, 'u'); }), false},
      {"user_id a number", changed([](Json& b) { b["user_id"] = 5; }), false},
      {"type Item", changed([](Json& b) { b["type"] = "Item"; }), false},
      {"is_ladder a string", changed([](Json& b) { b["is_ladder"] = "true"; }), false},
      {"is_hardcore null", changed([](Json& b) { b["is_hardcore"] = nullptr; }), false},
      {"hr_price 1e9", with_literal(sample_listing(), {"hr_price"}, "1000000000"), true},
      {"hr_price 1e9 as an exponent", with_literal(sample_listing(), {"hr_price"}, "1e9"), true},
      {"hr_price 1000000000.5", with_literal(sample_listing(), {"hr_price"}, "1000000000.5"), false},
      {"hr_price 1000000001", with_literal(sample_listing(), {"hr_price"}, "1000000001"), false},
      {"hr_price -1", with_literal(sample_listing(), {"hr_price"}, "-1"), false},
      {"hr_price -0", with_literal(sample_listing(), {"hr_price"}, "-0"), true},
      {"hr_price the string 5", changed([](Json& b) { b["hr_price"] = "5"; }), false},
      {"empty price with hr_price 0.0001",
       [] {
         // An empty price text is fine as long as hr_price is above zero, however small. The price
         // is emptied first, because with_literal returns text that can no longer be edited as
         // JSON.
         Json b = sample_listing();
         b["price"] = "";
         return with_literal(b, {"hr_price"}, "0.0001");
       }(),
       true},
      {"empty price with hr_price 0", changed([](Json& b) {
         // With neither a price text nor an hr_price above zero the listing states no price at
         // all, and is refused.
         b["price"] = "";
         b["hr_price"] = 0;
       }),
       false},
      {"empty price with hr_price -0",
       [] {
         // The minus sign needs the literal: the integer 0 has no negative form and would be
         // dumped as plain 0. Negative zero is a valid hr_price, but it is not above zero, so it
         // cannot make up for the empty price.
         Json b = sample_listing();
         b["price"] = "";
         return with_literal(b, {"hr_price"}, "-0");
       }(),
       false},
      {"price of three spaces", changed([](Json& b) { b["price"] = "   "; }), false},
      {"price with U+0000", changed([](Json& b) { b["price"] = std::string("1\0", 2); }), false},
      {"price 12 HR with hr_price 0", changed([](Json& b) {
         // The mirror case: a price text is enough, so hr_price may be 0.
         b["price"] = "12 HR";
         b["hr_price"] = 0;
       }),
       true},
      {"price of 500 characters", changed([](Json& b) { b["price"] = std::string(500, 'p'); }), true},
      {"price of 501 characters", changed([](Json& b) { b["price"] = std::string(501, 'p'); }), false},
      {"price of 500 astral characters", changed([](Json& b) { b["price"] = repeated(kAstral, 500); }), true},
      {"bumped_at without milliseconds", changed([](Json& b) { b["bumped_at"] = "2026-12-15T19:48:01Z"; }), true},
      {"bumped_at with an offset", changed([](Json& b) { b["bumped_at"] = "2026-12-15T19:48:01+00:00"; }), false},
      {"item not an object", changed([](Json& b) { b["item"] = Json::array(); }), false},
  });
}

// Whole numbers are judged by spelling as well as value. A column of 3.0 or 1e2 and a row of -0
// are refused, although hr_price takes 1e9 and -0. Pages run from 1 to 4294967295, while rows and
// columns may be 0. The storage name ignores ASCII case but not spacing or accents. Optional flags
// may be absent, yet null is refused once they are there.
TEST(ListingBody, ItemFields) {
  expect_outcomes({
      {"hash missing", changed([](Json& b) { b["item"].erase("hash"); }), false},
      {"name blank", changed([](Json& b) { b["item"]["name"] = "\xC2\xA0"; }), false},
      {"name of zero-width spaces", changed([](Json& b) { b["item"]["name"] = "\xE2\x80\x8B"; }), true},
      {"account_id of 100 characters", changed([](Json& b) { b["item"]["account_id"] = std::string(100, 'a'); }), true},
      {"account_id of 101 characters", changed([](Json& b) { b["item"]["account_id"] = std::string(101, 'a'); }),
       false},
      {"base_code null with base.id", changed([](Json& b) { b["item"]["base_code"] = nullptr; }), true},
      {"base_code a number with base.id", changed([](Json& b) { b["item"]["base_code"] = 7; }), true},
      {"base_code missing with base.id", changed([](Json& b) { b["item"].erase("base_code"); }), true},
      {"empty base_code with base.id", changed([](Json& b) { b["item"]["base_code"] = ""; }), false},
      {"neither base_code nor base.id", changed([](Json& b) {
         // Both sources of the base code have to go for this refusal. A base_code that is missing,
         // null or a number falls back on base.id, but an empty string is taken as given and
         // refused even though base.id is there.
         b["item"].erase("base_code");
         b["item"].erase("base");
       }),
       false},
      {"quality name missing", changed([](Json& b) { b["item"]["quality"] = "Rare"; }), false},
      {"storage in capitals", changed([](Json& b) { b["item"]["location"]["storage"] = "SHARED STASH"; }), true},
      {"storage with a trailing space", changed([](Json& b) { b["item"]["location"]["storage"] = "shared stash "; }),
       false},
      {"storage with two spaces", changed([](Json& b) { b["item"]["location"]["storage"] = "shared  stash"; }), false},
      {"storage with a look-alike letter",
       changed([](Json& b) { b["item"]["location"]["storage"] = "shared st\xC3\xA1sh"; }), false},
      {"personal stash", changed([](Json& b) { b["item"]["location"]["storage"] = "personal stash"; }), false},
      {"stash_page 0", changed([](Json& b) { b["item"]["location"]["stash_page"] = 0; }), false},
      {"stash_page 1", changed([](Json& b) { b["item"]["location"]["stash_page"] = 1; }), true},
      {"stash_page 4294967295", changed([](Json& b) { b["item"]["location"]["stash_page"] = 4294967295u; }), true},
      {"stash_page 4294967296", changed([](Json& b) { b["item"]["location"]["stash_page"] = 4294967296u; }), false},
      {"stash_page 1.0", with_literal(sample_listing(), {"item", "location", "stash_page"}, "1.0"), false},
      {"stash_page a string", changed([](Json& b) { b["item"]["location"]["stash_page"] = "1"; }), false},
      {"position 0, 0", changed([](Json& b) {
         // nlohmann reads a list of pairs that start with strings as an object, so this is
         // {"column":0,"row":0} and not an array.
         b["item"]["position"] = {{"column", 0}, {"row", 0}};
       }),
       true},
      {"position without row", changed([](Json& b) { b["item"]["position"].erase("row"); }), false},
      {"position missing", changed([](Json& b) { b["item"].erase("position"); }), false},
      {"row -1", changed([](Json& b) { b["item"]["position"]["row"] = -1; }), false},
      {"row -0", with_literal(sample_listing(), {"item", "position", "row"}, "-0"), false},
      {"column 3.0", with_literal(sample_listing(), {"item", "position", "column"}, "3.0"), false},
      {"column 1e2", with_literal(sample_listing(), {"item", "position", "column"}, "1e2"), false},
      {"modifiers empty", changed([](Json& b) { b["item"]["modifiers"] = Json::array(); }), true},
      {"modifiers missing", changed([](Json& b) { b["item"].erase("modifiers"); }), false},
      {"1000 modifiers", changed([](Json& b) {
         // Emptying the array first drops the sample's own three modifiers, so the count is
         // exactly 1000.
         b["item"]["modifiers"] = Json::array();
         for (int i = 0; i < 1000; ++i) b["item"]["modifiers"].push_back({{"name", "m"}, {"values", {1}}});
       }),
       true},
      {"1001 modifiers", changed([](Json& b) {
         // One entry past the limit of 1000, each of them valid, so the count alone causes the
         // refusal.
         b["item"]["modifiers"] = Json::array();
         for (int i = 0; i < 1001; ++i) b["item"]["modifiers"].push_back({{"name", "m"}, {"values", {1}}});
       }),
       false},
      {"64 values", changed([](Json& b) { b["item"]["modifiers"][0]["values"] = Json(std::vector<int>(64, 1)); }),
       true},
      {"65 values", changed([](Json& b) { b["item"]["modifiers"][0]["values"] = Json(std::vector<int>(65, 1)); }),
       false},
      {"values of every allowed kind",
       changed([](Json& b) { b["item"]["modifiers"][0]["values"] = {"", " ", 1.5, -7, 1e300, std::string(500, 'v')}; }),
       true},
      {"a value of 501 characters",
       changed([](Json& b) { b["item"]["modifiers"][0]["values"] = {std::string(501, 'v')}; }), false},
      {"a value null", changed([](Json& b) { b["item"]["modifiers"][0]["values"] = {nullptr}; }), false},
      {"a value true", changed([](Json& b) { b["item"]["modifiers"][0]["values"] = {true}; }), false},
      {"a value that is an array",
       changed([](Json& b) { b["item"]["modifiers"][0]["values"] = Json::array({Json::array()}); }), false},
      {"an entry without values", changed([](Json& b) { b["item"]["modifiers"][0].erase("values"); }), false},
      {"an entry with a blank name", changed([](Json& b) { b["item"]["modifiers"][0]["name"] = " "; }), false},
      {"an entry that is a string", changed([](Json& b) { b["item"]["modifiers"][0] = "maxhp"; }), false},
      {"is_runeword absent", sample_listing().dump(), true},
      {"is_runeword null", changed([](Json& b) { b["item"]["is_runeword"] = nullptr; }), false},
      {"is_runeword the string true", changed([](Json& b) { b["item"]["is_runeword"] = "true"; }), false},
      {"desecrated true", changed([](Json& b) { b["item"]["desecrated"] = true; }), true},
      {"item_level 0", changed([](Json& b) { b["item"]["item_level"] = 0; }), true},
      {"item_level -1", changed([](Json& b) { b["item"]["item_level"] = -1; }), false},
      {"item_level 99.0", with_literal(sample_listing(), {"item", "item_level"}, "99.0"), false},
      {"socketed_count null", changed([](Json& b) { b["item"]["socketed_count"] = nullptr; }), false},
  });
}

// The item may hold members that the field checks do not know, but their names still have to pass
// a key rule, however deep they sit.
TEST(ListingBody, ItemKeysAtEveryDepth) {
  const auto with_key = [](const std::string& key) {
    // Puts the key in an array inside a modifier of a socketed entry, as "extra": [{key: 1}]. Only
    // a walk through both arrays and objects reaches it.
    return changed([&](Json& b) { b["item"]["socketed"][0]["modifiers"][0]["extra"] = Json::array({{{key, 1}}}); });
  };
  // These names are refused in several spellings: TOKEN and Authorization show that case is
  // ignored for them, and x-api-key and session-token that hyphens are covered.
  for (const char* key :
       {"$where", "access_token", "Set-Cookie", "x-api-key", "user_password", "client_secret", "id_token", "__proto__",
        "prototype", "constructor", "Authorization", "cookies", "TOKEN", "session-token", "refreshToken"}) {
    EXPECT_FALSE(validate_listing_body(with_key(key))) << key;
  }
  // Near misses that must pass, so the rule cannot be a plain search for a word. "tokens" and
  // "tokencount" hold token without ending in it, and csrf_token passes although id_token does
  // not. The dollar sign matters only at the start, so "a$" passes. Constructor and __PROTO__ pass
  // because those two names are compared with their case.
  for (const char* key : {"csrf_token", "tokens", "passwords", "cookie_id", "secret_key", "Constructor", "",
                          "tokencount", "passwordhint", "cookiejar", "__PROTO__", "a$"}) {
    EXPECT_TRUE(validate_listing_body(with_key(key))) << key;
  }
  // Keys are judged decoded: an escaped dollar sign is still a dollar sign.
  EXPECT_FALSE(validate_listing_body(with_literal(sample_listing(), {"item", "base"}, R"({"\u0024gt": 1})")));
  // The rule covers the item's own members too, not just the nested ones.
  EXPECT_FALSE(validate_listing_body(changed([](Json& b) { b["item"]["password"] = "x"; })));
}

// A repeat has to be written into the text, since assigning a name twice in the JSON object would
// only overwrite the first value.
TEST(ListingBody, RefusesAMemberNameRepeatedInOneObject) {
  const std::string body = sample_listing().dump();
  // Inserts right after the first place where the given text occurs, so "{" means the start of the
  // body and "values":[ the first modifier. That text must occur in the body: a failed find gives
  // npos, and adding to it would wrap to a wrong position.
  const auto inserted = [&](const std::string& after, const std::string& text) {
    std::string out = body;
    out.insert(out.find(after) + after.size(), text);
    return out;
  };
  // The real "type":"item" still follows, so a reader that keeps the last value would see nothing
  // wrong.
  EXPECT_FALSE(validate_listing_body(inserted("{", R"("type":"listing",)")));
  EXPECT_FALSE(validate_listing_body(inserted("{", R"("\u0074ype":"item",)")));
  // The storage that comes last is the accepted one, so this body would pass if the earlier value
  // were silently dropped.
  EXPECT_FALSE(validate_listing_body(inserted(R"("location":{)", R"("storage":"personal stash",)")));
  EXPECT_FALSE(validate_listing_body(inserted(R"("values":[)", R"({"a":1,"a":2},)")));
  // The same name in different objects is no repeat.
  EXPECT_TRUE(validate_listing_body(inserted(R"("values":[)", R"("\"name\"",)")));
  // The unchanged body passes, which ties the refusals above to the inserted text.
  EXPECT_TRUE(validate_listing_body(body));
}

// Depth is counted from the outermost object, and the limit itself is still allowed.
TEST(ListingBody, NestingStopsAtTheSharedLimit) {
  // With 10 levels, 8 pairs of brackets go inside the body and the item. Moving the member deeper
  // would need a larger number to subtract.
  const auto nested = [](int levels) {
    // The body and the item are two levels; the rest nests inside a free member of the item.
    const int inner = levels - 2;
    return with_literal(sample_listing(), {"item", "extra"}, std::string(inner, '[') + std::string(inner, ']'));
  };
  EXPECT_TRUE(validate_listing_body(nested(json::kMaxNestingDepth)));
  EXPECT_FALSE(validate_listing_body(nested(json::kMaxNestingDepth + 1)));
  // These 200000 bytes are below the 262144 that the allow-list grants a listing body, so size
  // alone does not stop them. Parsing must give up at the depth limit, as recursion this deep
  // could exhaust the stack.
  EXPECT_FALSE(validate_listing_body(std::string(100000, '[') + std::string(100000, ']')));
}

}  // namespace
}  // namespace orvane::http

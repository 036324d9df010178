// The own-listings lookup by item hash.
#include <gtest/gtest.h>

#include "market_query_test_support.hpp"

namespace orvane::http {
namespace {

using testing::kAccepted;

// Checks which variations of one valid own-listings query the gateway accepts. Each row edits this
// text with replaced(), swaps its single hash for a run from hashes(), or spells out a whole
// query, and then goes through the full request check. Unlike a market search, this lookup is
// accepted with is_ladder=true and no date bound.
const std::string kLookup =
    "type=item&$limit=10&$skip=0&$sort[bumped_at]=-1&user_id=u1&is_hardcore=false&is_ladder=true"
    "&accepted_offer_id=&item.hash[$in][0]=abc";

// The text to replace must occur in the query, since replace() throws when find() returns npos. A
// mistyped row therefore fails instead of testing the unchanged lookup.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// Covers from up to but not including to. hashes(0, 2) + hashes(3, 4) gives the indexes 0, 1 and
// 3, a run with a gap. Each value carries its index, so no row fails by accident for holding equal
// hashes.
std::string hashes(int from, int to) {
  std::string out;
  for (int i = from; i < to; ++i) out += "&item.hash[$in][" + std::to_string(i) + "]=h" + std::to_string(i);
  return out;
}

// Hashes are numbered from 0 without gaps, 1 to 20 of them, and equal ones are refused, though abc
// and ABC count as different. The blank hash +%09 decodes to a space and a tab.
TEST(OwnListingsQuery, AdmitsTheLookupAndNothingAroundIt) {
  const struct {
    const char* label;
    std::string query;
    bool accepted;
  } cases[] = {
      {"creation lookup", kLookup, true},
      {"recovery lookup without accepted_offer_id", replaced(kLookup, "&accepted_offer_id=", ""), true},
      {"accepted_offer_id with a value", replaced(kLookup, "accepted_offer_id=", "accepted_offer_id=x"), false},
      {"pairs in another order",
       "item.hash[$in][0]=abc&accepted_offer_id=&is_ladder=true&is_hardcore=false&user_id=u1&$sort[bumped_at]=-1&"
       "$skip=0&$limit=10&type=item",
       true},
      {"$, [ and ] percent-encoded",
       "type=item&%24limit=10&%24skip=0&%24sort%5Bbumped_at%5D=-1&user_id=u1&is_hardcore=false&is_ladder=true"
       "&accepted_offer_id=&item.hash%5B%24in%5D%5B0%5D=abc",
       true},
      {"twenty hashes", replaced(kLookup, "&item.hash[$in][0]=abc", hashes(0, 20)), true},
      {"twenty-one hashes", replaced(kLookup, "&item.hash[$in][0]=abc", hashes(0, 21)), false},
      {"hashes 0, 1 and 3", replaced(kLookup, "&item.hash[$in][0]=abc", hashes(0, 2) + hashes(3, 4)), false},
      {"a single hash at index 1", replaced(kLookup, "&item.hash[$in][0]=abc", hashes(1, 2)), false},
      {"hash index written 00", replaced(kLookup, "[$in][0]", "[$in][00]"), false},
      {"no hash", replaced(kLookup, "&item.hash[$in][0]=abc", ""), false},
      {"two equal hashes", kLookup + "&item.hash[$in][1]=abc", false},
      {"hashes that differ only in case", kLookup + "&item.hash[$in][1]=ABC", true},
      {"a blank hash", replaced(kLookup, "=abc", "=+%09"), false},
      {"a repeated pair with the same value", kLookup + "&type=item", false},
      {"a smuggled pair", kLookup + "&$where=1", false},
      {"$limit 50", replaced(kLookup, "$limit=10", "$limit=50"), false},
      {"$skip 00", replaced(kLookup, "$skip=0", "$skip=00"), false},
      {"is_hardcore True", replaced(kLookup, "is_hardcore=false", "is_hardcore=True"), false},
      {"is_hardcore 1", replaced(kLookup, "is_hardcore=false", "is_hardcore=1"), false},
      {"is_ladder missing", replaced(kLookup, "&is_ladder=true", ""), false},
      {"user_id of spaces", replaced(kLookup, "user_id=u1", "user_id=+++"), false},
      {"user_id missing", replaced(kLookup, "user_id=u1&", ""), false},
      {"user_id of 500 characters", replaced(kLookup, "user_id=u1", "user_id=" + std::string(500, 'u')), true},
      {"user_id of 501 characters", replaced(kLookup, "user_id=u1", "user_id=" + std::string(501, 'u')), false},
      {"user_id of 500 two-byte characters",
       replaced(
           kLookup, "user_id=u1",
           "user_id=" +
               [] {
                 std::string s;
                 // Each round adds one character that takes two bytes once decoded. The result is
                 // 1000 bytes but 500 characters, and its acceptance shows that the limit doesn't
                 // count bytes.
                 for (int i = 0; i < 500; ++i) s += "%C3%A9";
                 return s;
               }()),
       true},
      {"empty query", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Comparing the text and not just success means a refusal with a different message fails the
    // row.
    EXPECT_EQ(testing::market_query_outcome(c.query), c.accepted ? kAccepted : kInvalidMarketQuery);
  }
}

}  // namespace
}  // namespace orvane::http

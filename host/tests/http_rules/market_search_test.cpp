// The market search rule: fixed pairs, the two shapes, modifier filters and the closed count.
#include <gtest/gtest.h>

#include <optional>

#include "market_query_test_support.hpp"
#include "modules/orvane_http/rules/market_modifier_filters.hpp"

namespace orvane::http {
namespace {

using testing::kAccepted;

// Builds market listing queries as text and checks whether the gateway accepts or refuses each
// one. The tables start from a complete valid query and change one detail with replaced() or
// append pairs with filter(), so a refusal points at that detail. expect_outcomes() then sends
// every row through the full request check. The last two tests leave that path and call the
// modifier filter count and the skill slot lookup directly.
const std::string kFixed =
    "type=item&$limit=50&$skip=0&accepted_offer_id=&$sort[bumped_at]=-1&is_hardcore=false&is_ladder=false";
// The base code is the last pair here, so a row can swap its value, cut the pair with its leading
// &, or append filters behind it.
const std::string kRare = kFixed + "&item.quality.name=Rare&item.base_code=rin";
// The one Magic base the tests accept with a modifier filter. Changing cm3 to cm2 is enough to
// have the same filter refused.
const std::string kMagicCharm = kFixed + "&item.quality.name=Magic&item.base_code=cm3";
// The name shape needs both the pattern and the option i, and it takes the place of
// item.base_code. A query that carries both shapes is refused.
const std::string kByName =
    kFixed + "&item.quality.name=Unique&item.name[$regex]=^Harlequin Crest$&item.name[$options]=i";
// Starts with & so that it can be appended to any query. Ladder searches need this bound, while
// non-ladder ones may carry it or leave it out.
const std::string kDate = "&updated_at[$gte]=2026-10-23T00:00:00.000Z";

// Writes one pair of the filter with index i. filter(0, "[name]=maxhp") gives
// &item.modifiers[$all][0][$elemMatch][name]=maxhp, and further calls with the same index add
// pairs to that same filter.
std::string filter(int i, const std::string& rest) {
  return "&item.modifiers[$all][" + std::to_string(i) + "][$elemMatch]" + rest;
}
// Changes the first occurrence only, so the searched text must be specific enough to hit the
// intended pair. It must also occur: find() would otherwise return npos and replace() would throw,
// which fails the test instead of sending an unchanged query.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// One row of a table. The query is the raw text after the question mark and is sent as written, so
// a row that is about percent-encoding has to contain the encoded form itself.
struct Case {
  const char* label;
  std::string query;
  bool accepted;
};

// A refused row must return exactly kInvalidMarketQuery. A query turned away with another refusal
// text therefore fails the test, even though it was refused.
void expect_outcomes(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + ": " + c.query);
    EXPECT_EQ(testing::market_query_outcome(c.query), c.accepted ? kAccepted : kInvalidMarketQuery);
  }
}

// Order and encoding of the names are free, but values must match to the letter: $limit=050 is
// refused although it equals 50 as a number. Repeating a pair is refused even with the same value.
// accepted_offer_id counts as empty with or without its equals sign. Both + and %20 stand for the
// space in Low Quality. A malformed date is refused even where no date is needed.
TEST(MarketSearch, FixedPairsAndTheDateBound) {
  expect_outcomes({
      {"base-code search", kRare, true},
      {"pairs in reverse order",
       "item.base_code=rin&item.quality.name=Rare&is_ladder=false&is_hardcore=false&$sort[bumped_at]=-1&"
       "accepted_offer_id=&$skip=0&$limit=50&type=item",
       true},
      {"names percent-encoded", replaced(kRare, "$limit", "%24limit"), true},
      {"a name repeated with the same value", kRare + "&type=item", false},
      {"a pair nobody knows", kRare + "&$where=1", false},
      {"an empty pair name", kRare + "&=x", false},
      {"accepted_offer_id without =", replaced(kRare, "accepted_offer_id=", "accepted_offer_id"), true},
      {"accepted_offer_id with a value", replaced(kRare, "accepted_offer_id=", "accepted_offer_id=0"), false},
      {"accepted_offer_id missing", replaced(kRare, "accepted_offer_id=&", ""), false},
      {"$limit 050", replaced(kRare, "$limit=50", "$limit=050"), false},
      {"$limit 51", replaced(kRare, "$limit=50", "$limit=51"), false},
      {"$skip 00", replaced(kRare, "$skip=0", "$skip=00"), false},
      {"type Item", replaced(kRare, "type=item", "type=Item"), false},
      {"$sort 1", replaced(kRare, "bumped_at]=-1", "bumped_at]=1"), false},
      {"is_ladder True", replaced(kRare, "is_ladder=false", "is_ladder=True"), false},
      {"is_hardcore missing", replaced(kRare, "is_hardcore=false&", ""), false},
      {"quality in lower case", replaced(kRare, "=Rare", "=rare"), false},
      {"Low+Quality", replaced(kRare, "=Rare", "=Low+Quality"), true},
      {"Low%20Quality", replaced(kRare, "=Rare", "=Low%20Quality"), true},
      {"Low quality", replaced(kRare, "=Rare", "=Low+quality"), false},
      {"LowQuality", replaced(kRare, "=Rare", "=LowQuality"), false},
      {"quality missing", replaced(kRare, "item.quality.name=Rare&", ""), false},
      {"ladder without a date bound", replaced(kRare, "is_ladder=false", "is_ladder=true"), false},
      {"ladder with a date bound", replaced(kRare, "is_ladder=false", "is_ladder=true") + kDate, true},
      {"non-ladder with a date bound", kRare + kDate, true},
      {"non-ladder with a malformed date", kRare + "&updated_at[$gte]=2026-10-23", false},
      {"ladder with a malformed date",
       replaced(kRare, "is_ladder=false", "is_ladder=true") + "&updated_at[$gte]=2026-10-23T00:00:00+00:00", false},
  });
}

// A search names either a base code or a name pattern with its option, not both and not neither.
// The row with c+m3 tests a space, because + decodes to one. A name search accepts no modifier
// filters, but its quality is free: the Unique query still passes as Rare.
TEST(MarketSearch, BaseCodeAndNameShapes) {
  expect_outcomes({
      {"base code of 100 bytes", replaced(kRare, "=rin", "=" + std::string(100, 'a')), true},
      {"base code of 101 bytes", replaced(kRare, "=rin", "=" + std::string(101, 'a')), false},
      {"base code with allowed punctuation", replaced(kRare, "=rin", "=a_B-9"), true},
      {"empty base code", replaced(kRare, "=rin", "="), false},
      {"base code cm.3", replaced(kRare, "=rin", "=cm.3"), false},
      {"base code with a space", replaced(kRare, "=rin", "=c+m3"), false},
      {"base code with a letter outside ASCII", replaced(kRare, "=rin", "=r%C3%AFn"), false},
      {"base code and a name pattern", kRare + "&item.name[$regex]=^Ring$", false},
      {"base code and name options", kRare + "&item.name[$options]=i", false},
      {"neither base code nor name", replaced(kRare, "&item.base_code=rin", ""), false},
      {"name search", kByName, true},
      {"name search, ladder", replaced(kByName, "is_ladder=false", "is_ladder=true") + kDate, true},
      {"name search of any quality", replaced(kByName, "=Unique", "=Rare"), true},
      {"name options I", replaced(kByName, "$options]=i", "$options]=I"), false},
      {"name options im", replaced(kByName, "$options]=i", "$options]=im"), false},
      {"name search without options", replaced(kByName, "&item.name[$options]=i", ""), false},
      {"name options without a pattern", replaced(kByName, "item.name[$regex]=^Harlequin Crest$&", ""), false},
      {"unescaped dot in the pattern", replaced(kByName, "Crest", "Cr.st"), false},
      {"name search with a filter", kByName + filter(0, "[name]=maxhp"), false},
  });
}

// Filters are numbered from 0 without gaps, at most three, each with either a single name or up to
// eight numbered alternatives. Two filters count as the same when their sets of names match, so
// a,b equals b,a, and a single a equals a list holding only a. Different values keep them apart:
// item_aura with 5 and item_aura with 6 pass together.
TEST(MarketSearch, ModifierFiltersOfRareAndCraftedItems) {
  // Exactly the longest accepted modifier name. The row for 101 bytes adds one more k to it.
  const std::string k100(100, 'k');
  expect_outcomes({
      {"three single-name filters",
       kRare + filter(0, "[name]=maxhp") + filter(1, "[name]=dexterity") + filter(2, "[name]=strength"), true},
      {"crafted with one filter and a date bound",
       replaced(kRare, "=Rare", "=Crafted") + filter(0, "[name]=maxhp") + kDate, true},
      {"a fourth filter",
       kRare + filter(0, "[name]=a") + filter(1, "[name]=b") + filter(2, "[name]=c") + filter(3, "[name]=d"), false},
      {"filter 1 without filter 0", kRare + filter(1, "[name]=maxhp"), false},
      {"single name and alternative 0 together", kRare + filter(0, "[name]=a") + filter(0, "[name][$in][0]=b"), false},
      {"eight alternatives",
       kRare + filter(0, "[name][$in][0]=a") + filter(0, "[name][$in][1]=b") + filter(0, "[name][$in][2]=c") +
           filter(0, "[name][$in][3]=d") + filter(0, "[name][$in][4]=e") + filter(0, "[name][$in][5]=f") +
           filter(0, "[name][$in][6]=g") + filter(0, "[name][$in][7]=h"),
       true},
      {"a ninth alternative",
       kRare + filter(0, "[name][$in][0]=a") + filter(0, "[name][$in][1]=b") + filter(0, "[name][$in][2]=c") +
           filter(0, "[name][$in][3]=d") + filter(0, "[name][$in][4]=e") + filter(0, "[name][$in][5]=f") +
           filter(0, "[name][$in][6]=g") + filter(0, "[name][$in][7]=h") + filter(0, "[name][$in][8]=i"),
       false},
      {"alternatives 0 and 2 without 1", kRare + filter(0, "[name][$in][0]=a") + filter(0, "[name][$in][2]=c"), false},
      {"alternative index written 00", kRare + filter(0, "[name][$in][0]=a") + filter(0, "[name][$in][01]=c"), false},
      {"two equal alternatives", kRare + filter(0, "[name][$in][0]=a") + filter(0, "[name][$in][1]=a"), false},
      {"name with a capital", kRare + filter(0, "[name]=maxHp"), false},
      {"name with a hyphen", kRare + filter(0, "[name]=max-hp"), false},
      {"name outside ASCII", kRare + filter(0, "[name]=m%C3%A4x"), false},
      {"name starting with a digit", kRare + filter(0, "[name]=1hp"), false},
      {"name starting with _", kRare + filter(0, "[name]=_hp"), false},
      {"empty name", kRare + filter(0, "[name]="), false},
      {"name of 100 bytes", kRare + filter(0, "[name]=" + k100), true},
      {"name of 101 bytes", kRare + filter(0, "[name]=" + k100 + "k"), false},
      {"name of one letter", kRare + filter(0, "[name]=a"), true},
      {"slot 0 and slot 1 names in one filter",
       kRare + filter(0, "[name][$in][0]=item_aura") + filter(0, "[name][$in][1]=item_skillonhit") +
           filter(0, "[values.0]=1") + filter(0, "[values.1]=1"),
       false},
      {"slot 0 name with a name without slot",
       kRare + filter(0, "[name][$in][0]=item_aura") + filter(0, "[name][$in][1]=maxhp") + filter(0, "[values.0]=1"),
       false},
      {"item_aura with its value 0", kRare + filter(0, "[name]=item_aura") + filter(0, "[values.0]=0"), true},
      {"item_aura with only the slot 1 value", kRare + filter(0, "[name]=item_aura") + filter(0, "[values.1]=0"),
       false},
      {"item_aura without a value", kRare + filter(0, "[name]=item_aura"), false},
      {"chance to cast with its slot 1 value",
       kRare + filter(0, "[name]=item_skilloncast") + filter(0, "[values.1]=42"), true},
      {"a value key on a name without slot", kRare + filter(0, "[name]=maxhp") + filter(0, "[values.0]=5"), false},
      {"value 999999", kRare + filter(0, "[name]=item_aura") + filter(0, "[values.0]=999999"), true},
      {"value 007", kRare + filter(0, "[name]=item_aura") + filter(0, "[values.0]=007"), false},
      {"value 1000000", kRare + filter(0, "[name]=item_aura") + filter(0, "[values.0]=1000000"), false},
      {"empty value", kRare + filter(0, "[name]=item_aura") + filter(0, "[values.0]="), false},
      {"value +5", kRare + filter(0, "[name]=item_aura") + filter(0, "[values.0]=%2B5"), false},
      {"value -1", kRare + filter(0, "[name]=item_aura") + filter(0, "[values.0]=-1"), false},
      {"value 1.5", kRare + filter(0, "[name]=item_aura") + filter(0, "[values.0]=1.5"), false},
      {"two filters of the same name", kRare + filter(0, "[name]=maxhp") + filter(1, "[name]=maxhp"), false},
      {"the same alternatives in another order",
       kRare + filter(0, "[name][$in][0]=a") + filter(0, "[name][$in][1]=b") + filter(1, "[name][$in][0]=b") +
           filter(1, "[name][$in][1]=a"),
       false},
      {"a single name equal to a one-name alternative", kRare + filter(0, "[name]=a") + filter(1, "[name][$in][0]=a"),
       false},
      {"the same skill with different values",
       kRare + filter(0, "[name]=item_aura") + filter(0, "[values.0]=5") + filter(1, "[name]=item_aura") +
           filter(1, "[values.0]=6"),
       true},
  });
}

// A Magic cm3 search may go without filters or carry exactly one, the skill tab as a single name
// with its value. Writing the same name as alternative 0 is refused, and so is any filter on a
// Unique search by base code.
TEST(MarketSearch, FiltersOfOtherQualitiesAndTheMagicGrandCharm) {
  // Both pairs belong together: the tab name without values.0 is refused, so rows that need an
  // otherwise valid filter append this whole text.
  const std::string tab = filter(0, "[name]=item_addskill_tab") + filter(0, "[values.0]=8");
  expect_outcomes({
      {"grand charm with its skill tab", kMagicCharm + tab, true},
      {"grand charm with its skill tab, ladder",
       replaced(kMagicCharm, "is_ladder=false", "is_ladder=true") + tab + kDate, true},
      {"grand charm without the value pair", kMagicCharm + filter(0, "[name]=item_addskill_tab"), false},
      {"grand charm with a second filter", kMagicCharm + tab + filter(1, "[name]=maxhp"), false},
      {"grand charm tab as alternative 0",
       kMagicCharm + filter(0, "[name][$in][0]=item_addskill_tab") + filter(0, "[values.0]=8"), false},
      {"grand charm without any filter", kMagicCharm, true},
      {"grand charm with another first filter", kMagicCharm + filter(0, "[name]=maxhp"), false},
      {"magic item of another base with a filter", replaced(kMagicCharm, "=cm3", "=cm2") + tab, false},
      {"unique by base code with a filter", replaced(kRare, "=Rare", "=Unique") + filter(0, "[name]=maxhp"), false},
      {"unique by base code without filters", replaced(kRare, "=Rare", "=Unique"), true},
  });
}

// Checks the number of pairs that the filters account for. A stray pair shows up as a count
// smaller than the number of pairs passed in, whereas a contradictory filter gives no count.
TEST(MarketSearch, ModifierFiltersCountTheirPairs) {
  // Wraps the result in an optional so that one comparison can tell a count of 0, meaning no
  // filter was found, from a refusal, which becomes nullopt.
  const auto consumed = [](std::initializer_list<std::pair<const std::string, std::string>> pairs) {
    const auto filters = validate_modifier_filters(QueryPairMap(pairs));
    return filters ? std::optional(*filters) : std::nullopt;
  };
  // These are map keys, so unlike the output of filter() they have no leading & and no value.
  const std::string f0 = "item.modifiers[$all][0][$elemMatch]";
  const std::string f1 = "item.modifiers[$all][1][$elemMatch]";
  EXPECT_EQ(consumed({{"type", "item"}}), 0u);
  // Counting begins at filter 0. With only filter 1 present nothing is counted, and the same shape
  // is refused when sent as a whole query.
  EXPECT_EQ(consumed({{f1 + "[name]", "maxhp"}}), 0u);
  EXPECT_EQ(consumed({{f0 + "[name]", "item_aura"}, {f0 + "[values.0]", "0"}}), 2u);
  // The list ends at the first missing index: alternative 0 is counted, 1 is absent, and 2 stays
  // uncounted, which leaves 1 of the 2 pairs.
  EXPECT_EQ(consumed({{f0 + "[name][$in][0]", "a"}, {f0 + "[name][$in][2]", "c"}}), 1u);
  // A name and its value count separately, so two filters with one value each give 2 + 2 = 4.
  EXPECT_EQ(consumed({{f0 + "[name]", "item_aura"},
                      {f0 + "[values.0]", "5"},
                      {f1 + "[name]", "item_aura"},
                      {f1 + "[values.0]", "6"}}),
            4u);
  // A single name beside a list in one filter is a contradiction rather than a leftover, so it
  // ends in a refusal and not in a count of 1.
  EXPECT_EQ(consumed({{f0 + "[name]", "a"}, {f0 + "[name][$in][0]", "b"}}), std::nullopt);
}

// The slot decides which value pair a name requires: slot0 goes with values.0 and slot1 with
// values.1. A name without a slot takes no value.
TEST(MarketSearch, SkillValueSlots) {
  EXPECT_EQ(skill_value_slot("item_addclassskills"), SkillValueSlot::slot0);
  EXPECT_EQ(skill_value_slot("item_skillonlevelup"), SkillValueSlot::slot1);
  EXPECT_EQ(skill_value_slot("item_charged_skill"), SkillValueSlot::slot1);
  // Names are looked up one by one, not by a shared beginning: this one resembles
  // item_skillonlevelup yet has no slot. The next line shows that case matters too.
  EXPECT_EQ(skill_value_slot("item_skillonblock"), SkillValueSlot::none);
  EXPECT_EQ(skill_value_slot("Item_aura"), SkillValueSlot::none);
}

}  // namespace
}  // namespace orvane::http

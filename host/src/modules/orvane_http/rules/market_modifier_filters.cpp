/*
 * Reads the numbered modifier filters of a search out of its query pairs and counts the pairs it
 * used. For each filter it gathers the names, checks their form, requires them to share one skill
 * value slot, reads the value if that slot calls for one, and compares the result with the filters
 * accepted before. The count matters as much as the verdict: the caller compares it with the size
 * of the query, so a pair skipped here must stay uncounted.
 */
#include "modules/orvane_http/rules/market_modifier_filters.hpp"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "modules/orvane_http/gateway_texts.hpp"

namespace orvane::http {

namespace {

constexpr std::size_t kMaxFilters = 3;
constexpr std::size_t kMaxAlternatives = 8;
constexpr std::size_t kMaxModifierNameBytes = 100;
constexpr std::size_t kMaxFilterValueBytes = 6;

constexpr std::array<std::string_view, 5> kSlot0Names = {"item_aura", "item_singleskill", "item_addskill_tab",
                                                         "item_nonclassskill", "item_addclassskills"};
constexpr std::array<std::string_view, 8> kSlot1Names = {
    "item_skillonhit",    "item_skillonkill",   "item_skilloncast",   "item_skillondeath",
    "item_skillonattack", "item_skillongethit", "item_charged_skill", "item_skillonlevelup"};

// Names are a set, so the alternatives a, b and b, a count as the same filter, and a single name
// equals a list holding just that name. The value takes part too: one aura name with values 1 and
// 2 makes two different filters.
struct FilterIdentity {
  std::set<std::string> names;
  std::optional<std::string> value;
  friend bool operator==(const FilterIdentity&, const FilterIdentity&) = default;
};

Failure refused() { return Failure{kInvalidMarketQuery}; }

bool is_modifier_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxModifierNameBytes) return false;
  if (name.front() < 'a' || name.front() > 'z') return false;
  for (const char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// One spelling per number: "0" and "999999" pass, "007" and "1000000" do not.
bool is_filter_value(std::string_view value) {
  if (value.empty() || value.size() > kMaxFilterValueBytes) return false;
  if (value.size() > 1 && value.front() == '0') return false;
  for (const char c : value) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

SkillValueSlot skill_value_slot(std::string_view modifier_name) {
  for (const auto name : kSlot0Names) {
    if (name == modifier_name) return SkillValueSlot::slot0;
  }
  for (const auto name : kSlot1Names) {
    if (name == modifier_name) return SkillValueSlot::slot1;
  }
  return SkillValueSlot::none;
}

Result<std::size_t> validate_modifier_filters(const QueryPairMap& pairs) {
  std::size_t consumed = 0;
  std::vector<FilterIdentity> accepted;
  for (std::size_t i = 0; i < kMaxFilters; ++i) {
    const std::string prefix = "item.modifiers[$all][" + std::to_string(i) + "][$elemMatch]";
    const std::string* single = find_value(pairs, prefix + "[name]");
    const bool has_alternatives = find_value(pairs, prefix + "[name][$in][0]") != nullptr;
    if (single && has_alternatives) return refused();
    // The first missing index ends the reading. Filters 0 and 2 without 1 give a count for filter
    // 0 alone, and the pairs of filter 2 stay uncounted.
    if (!single && !has_alternatives) break;

    std::vector<std::string> names;
    if (single) {
      names.push_back(*single);
    } else {
      // Reading stops at a gap or after index 7, so a ninth alternative is not counted. The list
      // cannot come out empty, because index 0 was found above; names.front() below relies on
      // that.
      for (std::size_t j = 0; j < kMaxAlternatives; ++j) {
        const std::string* alternative = find_value(pairs, prefix + "[name][$in][" + std::to_string(j) + "]");
        if (!alternative) break;
        for (const auto& name : names) {
          if (name == *alternative) return refused();
        }
        names.push_back(*alternative);
      }
    }
    for (const auto& name : names) {
      if (!is_modifier_name(name)) return refused();
    }
    // One value pair serves the whole filter, so names that keep their skill in different slots
    // cannot share it.
    const SkillValueSlot slot = skill_value_slot(names.front());
    for (const auto& name : names) {
      if (skill_value_slot(name) != slot) return refused();
    }
    // Each name is one pair and a skill value adds one more: two aura alternatives with their
    // value count as 3.
    consumed += names.size();

    FilterIdentity identity{{names.begin(), names.end()}, std::nullopt};
    if (slot != SkillValueSlot::none) {
      const std::string* value =
          find_value(pairs, prefix + (slot == SkillValueSlot::slot0 ? "[values.0]" : "[values.1]"));
      if (!value || !is_filter_value(*value)) return refused();
      identity.value = *value;
      ++consumed;
    }
    for (const auto& earlier : accepted) {
      if (earlier == identity) return refused();
    }
    accepted.push_back(std::move(identity));
  }
  return consumed;
}

}  // namespace orvane::http

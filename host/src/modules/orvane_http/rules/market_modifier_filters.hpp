// The modifier filters of a market search by base code: up to three filters, each one modifier
// name or up to eight alternatives, pinning only the value that names a granted skill.
#pragma once

#include <cstddef>
#include <string_view>

#include "modules/orvane_http/rules/query_pair_map.hpp"
#include "result.hpp"

namespace orvane::http {

enum class SkillValueSlot { none, slot0, slot1 };

// Which value of a modifier names its skill, skill tree or class.
SkillValueSlot skill_value_slot(std::string_view modifier_name);

// The number of filter pairs read and accepted, or "INVALID_MARKET_QUERY" when the filters are
// refused. Pairs the rule did not read are left for the search rule's count to refuse.
Result<std::size_t> validate_modifier_filters(const QueryPairMap& pairs);

}  // namespace orvane::http

// A listing creation body as the page builds it, and ways to bend one member of it.
#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace orvane::http::testing {

inline nlohmann::ordered_json sample_listing() {
  return nlohmann::ordered_json::parse(R"({
    "user_id": "6650f0c2a1b2c3d4e5f60718",
    "type": "item",
    "is_hardcore": false,
    "is_ladder": true,
    "item": {
      "hash": "3f2a9c0d",
      "name": "Grim Band",
      "account_id": "zarnplayer",
      "base_code": "rin",
      "base": {"id": "rin", "name": "Ring"},
      "quality": {"name": "Rare"},
      "location": {"storage": "Shared Stash", "stash_page": 2},
      "position": {"column": 3, "row": 0},
      "item_level": 87,
      "is_identified": true,
      "is_ethereal": false,
      "modifiers": [
        {"name": "maxhp", "values": [35], "label": "+35 to Life", "priority": 10},
        {"name": "item_singleskill", "values": [54, 2, "Teleport"]},
        {"name": "corrupted", "values": [""]}
      ],
      "socketed": [{"name": "Ral Rune", "modifiers": [{"name": "fireresist", "values": [30]}]}]
    },
    "hr_price": 1.5,
    "price": "1.5 HR",
    "bumped_at": "2026-12-15T19:48:01.123Z"
  })");
}

// The body's text with the value at a path of member names replaced by a literal JSON text, so
// that number spellings such as -0 or 1.0 reach the reader as written.
inline std::string with_literal(nlohmann::ordered_json body, std::initializer_list<std::string_view> path,
                                std::string_view literal) {
  constexpr std::string_view kMarker = "@@literal@@";
  nlohmann::ordered_json* at = &body;
  for (const auto key : path) at = &(*at)[std::string(key)];
  *at = kMarker;
  std::string text = body.dump();
  const std::string quoted = "\"" + std::string(kMarker) + "\"";
  text.replace(text.find(quoted), quoted.size(), literal);
  return text;
}

}  // namespace orvane::http::testing

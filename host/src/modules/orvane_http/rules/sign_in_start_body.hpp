// The body of the sign-in start request: the seven scopes the page asks the broker for.
#pragma once

#include <array>
#include <string_view>

#include "json/value.hpp"

namespace orvane::http {

inline constexpr std::array<std::string_view, 7> kSignInScopes = {
    "openid", "profile", "account:read", "stash:read", "listing:read", "listing:create", "listing:delete"};

// True when every required text equals, byte for byte, some string element.
bool has_required_scopes(const std::array<std::string_view, 7>& required, const json::Array& elements);

// One JSON object with the one member "scopes": an array of exactly the seven scopes, each once.
bool is_sign_in_start_body(std::string_view body);

}  // namespace orvane::http

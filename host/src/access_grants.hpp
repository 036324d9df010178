// The page's one capability "orvane", resolved: the core default permission set granted to the
// window "Orvane", as the table the access authority is built from.
#pragma once

#include "framework/access_authority.hpp"

namespace orvane {

inline constexpr const char* kCapabilityWindow = "Orvane";

framework::GrantTable orvane_grants();

}  // namespace orvane

// The page's grants: the table the access authority is built from, computed from the program's
// capability file (config/capabilities/orvane.json, embedded by the build) and the permission
// manifests.
#pragma once

#include "framework/access/access_authority.hpp"

namespace orvane {

// Throws when the embedded capability file cannot be read.
framework::GrantTable orvane_grants();

}  // namespace orvane

// Where a window of the application may go: it shows the application's own pages and nothing else.
// The back end refuses every other navigation, and every new window, before a request leaves.
#pragma once

#include <string_view>

namespace orvane::framework {

// Whether a window's web view may show address: a page of the application's own origin.
bool may_show_page(std::string_view address);

}  // namespace orvane::framework

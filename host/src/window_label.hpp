// The program's one window: the label by which the grants and the host commands know it, and the
// refusal of a command called from any other window.
#pragma once

#include <string_view>

namespace orvane {

inline constexpr std::string_view kWindowLabel = "Orvane";
inline constexpr std::string_view kWindowRequired = "Orvane window required";

}  // namespace orvane

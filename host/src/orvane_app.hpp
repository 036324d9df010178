#pragma once

#include <string>

namespace orvane {

// The main window's title: product name, " v", version and the mode note.
std::string window_title(const std::string& product_name, const std::string& version);

// Builds the application and runs it until the window closes; returns the process status.
int run(int argc, char** argv);

}  // namespace orvane

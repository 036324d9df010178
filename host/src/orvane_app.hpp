// Process entry and the application: the five registrations, the setup hook and the window.
#pragma once

#include <string>
#include <vector>

#include "framework/app/app.hpp"
#include "result.hpp"
#include "window_label.hpp"

namespace orvane {

// The main window's title: product name, " v", version and the mode note.
std::string window_title(const std::string& product_name, const std::string& version);

// The application builder with its registrations in order: URL opener, request registry, single
// instance, setup hook, command dispatcher.
framework::Builder make_builder();

// Creates the per-user data folder, opens the ledger store and creates the window "Orvane".
Result<> setup_app(framework::App& app);

// A later launch was handed over: show the window "Orvane" and give it the focus.
void focus_main_window(framework::App& app, const std::vector<std::string>& args, const std::string& cwd);

// Builds the context on a thread of its own, then runs the application until the window closes.
[[noreturn]] void run();

}  // namespace orvane

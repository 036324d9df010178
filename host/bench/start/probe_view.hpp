// The start benchmark's watch on one web view, shared by its two hosts: prints "LOADED" and the
// time (microseconds since the epoch) when WebKit reports the main frame's load finished, then
// "PROBE" and the report of the probe script when it arrives, and closes the view's window.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace orvane::bench {

// The text of the probe script file (the benchmark writes it with its marks); throws when unreadable.
std::string probe_script(const std::string& file);

// Watches view; call before its page can report, that is before or right after its load starts.
void watch_view(WebKitWebView* view);

}  // namespace orvane::bench

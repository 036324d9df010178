// The page-side half of the command bridge, which a back end adds to our own pages as scripts; its
// messages are taken by the window's CallBridge. The scripts are the .js files beside this one, as
// the build made them (cmake/page_scripts.cmake).
#pragma once

#include <string>
#include <string_view>

namespace orvane::framework {

// Runs in a script world of its own, out of the page's reach: carries the page's calls to the window
// and their answers back (bridge_script.js). post_message is the script expression of the back end's
// function that posts one message (a BridgeMessage's fields) and promises its reply (a BridgeReply's).
std::string bridge_script(std::string_view launch_key, std::string_view post_message);
// Runs in the page's world: the flag by which the page knows it runs inside the host.
std::string host_flag_script();

}  // namespace orvane::framework

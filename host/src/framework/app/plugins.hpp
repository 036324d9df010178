// The two plugins the application registers: opening addresses in the system browser and keeping
// to one instance.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/app.hpp"

namespace orvane::framework {

// Called on the event-loop thread with a later launch's arguments and working directory.
using InstanceCallback = std::function<void(App&, const std::vector<std::string>& args, const std::string& cwd)>;

std::unique_ptr<Plugin> opener_plugin();
std::unique_ptr<Plugin> single_instance_plugin(InstanceCallback callback);

}  // namespace orvane::framework

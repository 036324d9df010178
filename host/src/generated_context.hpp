// The application context from what the build embedded in this executable.
#pragma once

#include "framework/app/context.hpp"

namespace orvane {

// Throws when the embedded asset table cannot be read.
framework::Context generated_context();

}  // namespace orvane

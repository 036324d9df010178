// Owns one GObject reference and drops it when destroyed.
#pragma once

#include <glib-object.h>

#include "unique_handle.hpp"

namespace orvane::framework {

template <typename T>
using GObjectPtr = UniqueHandle<T, g_object_unref>;

}  // namespace orvane::framework

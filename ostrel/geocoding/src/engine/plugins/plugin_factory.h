// Makes a locator plugin from the name a locator configuration gives it.
// This is the only place that knows plugin names: a configuration can ask
// only for plugins compiled into the engine, never for code to be loaded.
#pragma once

#include "engine/plugins/plugin_method.h"

#include <functional>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

// A new, not yet initialised plugin of that name; names compare ignoring
// case. An unknown name throws Invalid_locator_properties_exception.
std::shared_ptr<Plugin_method> create_plugin(const std::string& name);

// The signature of create_plugin, for readers that are handed another
// maker (tests hand the configuration reader one that records its calls).
using Plugin_maker = std::function<std::shared_ptr<Plugin_method>(const std::string& name)>;

} // namespace Geocoding
} // namespace Wexo_ostrel

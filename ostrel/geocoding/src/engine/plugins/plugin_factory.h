// The one place that knows the plugins by the names locator files give
// them: create_plugin makes a new, uninitialised plugin of the named class.
#pragma once

#include "engine/plugins/plugin_method.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

// The name is compared whole and without case ("opadd" makes OpAdd). A
// name of no plugin raises Invalid_locator_properties_exception. Every call
// makes a new object; the caller initialises it.
std::shared_ptr<Plugin_method> create_plugin(const std::string& name);

} // namespace Geocoding
} // namespace Wexo_ostrel

// The table of plugin names. Each entry makes its object in one allocation
// with its control block; nothing is cached, so two calls never share a
// plugin (a plugin keeps the state its initialisation gave it).
#include "engine/plugins/plugin_factory.h"

#include "engine/plugins/expression_plugins.h"
#include "geocoding/gc_stricmp.h"
#include "geocoding/geocode_exceptions.h"

#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

template <typename T>
std::shared_ptr<Plugin_method> make()
{
  return std::make_shared<T>();
}

struct Entry {
  const char* name;
  std::shared_ptr<Plugin_method> (*make)();
};

const Entry plugin_table[] = {
    {"OpAdd", &make<Plugin_op_add>},      {"OpSubtract", &make<Plugin_op_sub>},
    {"OpMultiply", &make<Plugin_op_mul>}, {"OpDivide", &make<Plugin_op_div>},
    {"OpAnd", &make<Plugin_op_and>},      {"OpOr", &make<Plugin_op_or>},
    {"OpXor", &make<Plugin_op_xor>},      {"OpNot", &make<Plugin_op_not>},
};

} // namespace

std::shared_ptr<Plugin_method> create_plugin(const std::string& name)
{
  // Whole names only: a zero byte inside the name must not end it early.
  if (name.find('\0') == std::string::npos)
    for (const Entry& entry : plugin_table)
      if (gc_stricmp(name.c_str(), entry.name) == 0)
        return entry.make();
  throw Invalid_locator_properties_exception("", Common::component_geocoding);
}

} // namespace Geocoding
} // namespace Wexo_ostrel

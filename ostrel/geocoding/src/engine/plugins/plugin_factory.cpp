// The table of plugin names. Each entry makes its object in one allocation
// with its control block; nothing is cached, so two calls never share a
// plugin (a plugin keeps the state its initialisation gave it).
#include "engine/plugins/plugin_factory.h"

#include "engine/plugins/expression_plugins.h"
#include "engine/plugins/generate_houses_from_range.h"
#include "engine/plugins/interpolate_plugin.h"
#include "engine/plugins/intersection_plugin.h"
#include "engine/plugins/lat_long_plugin.h"
#include "engine/plugins/match_house_to_range.h"
#include "engine/plugins/mgrs_plugins.h"
#include "engine/plugins/point_plugins.h"
#include "engine/plugins/reverse_intersection_plugin.h"
#include "engine/plugins/score_plugins.h"
#include "engine/plugins/text_plugins.h"
#include "engine/plugins/zip4_select_plugins.h"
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

// In the order names are compared; they differ as whole texts, so the
// order only decides how soon a common name is found.
const Entry plugin_table[] = {
    {"MatchHouseToRange", &make<Plugin_match_house_to_range>},
    {"CalculateScore", &make<Plugin_calculate_score>},
    {"CalculatePermutableScore", &make<Plugin_calculate_permutable_score>},
    {"Select", &make<Plugin_select>},
    {"Interpolate", &make<Plugin_interpolate>},
    {"Intersection", &make<Plugin_intersection>},
    {"GenerateHousesFromRange", &make<Plugin_generate_houses_from_range>},
    {"ReverseGeocodeIntersections", &make<Plugin_reverse_intersection>},
    {"NoOp", &make<Plugin_NOP>},
    {"Concatenate", &make<Plugin_concatenate>},
    {"CreatePoint", &make<Plugin_create_point>},
    {"DirectedOffset", &make<Plugin_directed_offset>},
    {"CalculatePolygonCentroid", &make<Plugin_calculate_polygon_centroid>},
    {"MatchZipPlus4ToRange", &make<Plugin_match_ZIP4_to_range>},
    {"Substring", &make<Plugin_substring>},
    {"Translate", &make<Plugin_translate>},
    {"Compare", &make<Plugin_compare>},
    {"OpAdd", &make<Plugin_op_add>},
    {"OpSubtract", &make<Plugin_op_sub>},
    {"OpMultiply", &make<Plugin_op_mul>},
    {"OpDivide", &make<Plugin_op_div>},
    {"OpAnd", &make<Plugin_op_and>},
    {"OpOr", &make<Plugin_op_or>},
    {"OpXor", &make<Plugin_op_xor>},
    {"OpNot", &make<Plugin_op_not>},
    {"CreatePointMGRS", &make<Plugin_MGRS>},
    {"ReverseMGRS", &make<Plugin_MGRS_reverse>},
    {"LatLongPlugin", &make<Plugin_lat_long>},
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

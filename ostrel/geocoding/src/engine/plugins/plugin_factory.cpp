// The plugin names in the order they are compared; names differ as whole
// texts, so the order only decides how soon a common name is found.
#include "engine/plugins/plugin_factory.h"

#include "engine/plugins/expression_plugins.h"
#include "engine/plugins/generate_houses_from_range.h"
#include "engine/plugins/interpolate_plugin.h"
#include "engine/plugins/intersection_plugin.h"
#include "engine/plugins/lat_long_plugin.h"
#include "engine/plugins/match_house_to_range.h"
#include "engine/plugins/mgrs_plugins.h"
#include "engine/plugins/plugin_support.h"
#include "engine/plugins/point_plugins.h"
#include "engine/plugins/reverse_intersection_plugin.h"
#include "engine/plugins/score_plugins.h"
#include "engine/plugins/text_plugins.h"
#include "engine/plugins/zip4_select_plugins.h"

#include "geocoding/gc_stricmp.h"

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

struct Plugin_entry {
  const char* name;
  std::shared_ptr<Plugin_method> (*make)();
};

template <typename T> std::shared_ptr<Plugin_method> make() { return std::make_shared<T>(); }

const Plugin_entry plugins[] = {
    {"MatchHouseToRange", make<Plugin_match_house_to_range>},
    {"CalculateScore", make<Plugin_calculate_score>},
    {"CalculatePermutableScore", make<Plugin_calculate_permutable_score>},
    {"Select", make<Plugin_select>},
    {"Interpolate", make<Plugin_interpolate>},
    {"Intersection", make<Plugin_intersection>},
    {"GenerateHousesFromRange", make<Plugin_generate_houses_from_range>},
    {"ReverseGeocodeIntersections", make<Plugin_reverse_intersection>},
    {"NoOp", make<Plugin_NOP>},
    {"Concatenate", make<Plugin_concatenate>},
    {"CreatePoint", make<Plugin_create_point>},
    {"DirectedOffset", make<Plugin_directed_offset>},
    {"CalculatePolygonCentroid", make<Plugin_calculate_polygon_centroid>},
    {"MatchZipPlus4ToRange", make<Plugin_match_ZIP4_to_range>},
    {"Substring", make<Plugin_substring>},
    {"Translate", make<Plugin_translate>},
    {"Compare", make<Plugin_compare>},
    {"OpAdd", make<Plugin_op_add>},
    {"OpSubtract", make<Plugin_op_sub>},
    {"OpMultiply", make<Plugin_op_mul>},
    {"OpDivide", make<Plugin_op_div>},
    {"OpAnd", make<Plugin_op_and>},
    {"OpOr", make<Plugin_op_or>},
    {"OpXor", make<Plugin_op_xor>},
    {"OpNot", make<Plugin_op_not>},
    {"CreatePointMGRS", make<Plugin_MGRS>},
    {"ReverseMGRS", make<Plugin_MGRS_reverse>},
    {"LatLongPlugin", make<Plugin_lat_long>},
};

} // namespace

std::shared_ptr<Plugin_method> create_plugin(const std::string& name) {
  // A name with a zero byte inside would otherwise match on its first part.
  if (name.find('\0') == std::string::npos)
    for (const Plugin_entry& entry : plugins)
      if (gc_stricmp(name, entry.name) == 0) return entry.make();
  throw_invalid_locator_properties();
}

} // namespace Geocoding
} // namespace Wexo_ostrel

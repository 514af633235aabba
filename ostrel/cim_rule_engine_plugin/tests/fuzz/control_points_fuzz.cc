// Control points come from messages as text: the input's first byte picks
// the conversion type, its second the control points' spatial reference,
// its first line after them is the control point text and its second line
// the size and angle attributes ("radius,width,length,orientation", each a
// text as a message carries it). The geometry made is converted back to
// control points and read again; a refusal is no geometry, never a crash,
// a hang or a runaway of vertices.
#include "cim_rule_engine_plugin/geometry_converter.h"
#include "conversion_rows.h"

#include "geometry/spatial_reference.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace {

namespace plugin = Wexo_ostrel::Cim_rule_engine_plugin;
namespace geo = Wexo_ostrel::Geometry;

const std::vector<std::string>& conversion_types()
{
  static const auto names = [] {
    std::vector<std::string> all;
    for (const auto* rows : {&plugin::plain_rows(), &plugin::line_graphics_rows(),
                             &plugin::area_graphics_rows(), &plugin::freehand_template_rows()})
      for (const auto& row : *rows)
        all.emplace_back(row.name);
    all.emplace_back("GCT_Unknown");
    return all;
  }();
  return names;
}

struct Map {
  std::shared_ptr<geo::Spatial_reference> reference = geo::Spatial_reference::create(3857);
  std::shared_ptr<plugin::Projection_cache> cache = plugin::Projection_cache::create(reference);
  std::shared_ptr<plugin::Geometry_converter> converter = plugin::Geometry_converter::create(cache);
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 2)
    return 0;
  static Map map;
  static const std::shared_ptr<geo::Spatial_reference> references[] = {
      geo::Spatial_reference::create(4326), geo::Spatial_reference::create(3857),
      geo::Spatial_reference::create(32633)};
  const auto& types = conversion_types();
  const std::string& type = types[data[0] % types.size()];
  const auto& control_sr = references[data[1] % 3];
  const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t line = rest.find('\n');
  const std::string text = rest.substr(0, line);
  Wexo_ostrel::Cim_rule_engine::Symbol_attributes attributes;
  if (line != std::string::npos) {
    static const std::string keys[] = {
        plugin::Geometry_converter::attr_radius, plugin::Geometry_converter::attr_width,
        plugin::Geometry_converter::attr_length, plugin::Geometry_converter::attr_orientation};
    std::size_t at = line + 1;
    for (const auto& key : keys) {
      if (at > rest.size())
        break;
      const std::size_t comma = std::min(rest.find(',', at), rest.size());
      if (comma > at)
        attributes[key] = rest.substr(at, comma - at);
      at = comma + 1;
    }
  }
  try {
    const auto geometry =
        map.converter->control_points_to_geometry(text, control_sr, attributes, type);
    if (!geometry)
      return 0;
    const std::string back =
        map.converter->control_points_from_geometry(geometry, control_sr, type);
    std::vector<geo::Point_2D> points;
    plugin::Geometry_converter::control_points_string_to_points(back, points);
  } catch (const std::exception&) {
    // the converter's refusals of what it cannot draw
  }
  return 0;
}

// The hit test shared by the graphics containers. Distances are planar, in
// the map's units: a marker is hit within half its symbol's extent, a line
// within half its width, a fill anywhere inside or on it.
#include "graphics_hit_test.h"

#include <algorithm>
#include <cmath>

#include "geometry/geometry.h"
#include "geometry/operators/operator_distance.h"
#include "geometry/polygon.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/hit_testable.h"
#include "map_renderer/layer_2d.h"
#include "map_renderer/map.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/symbol.h"
#include "platform/sk_path.h"

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;

namespace {

// How far from its geometry a symbol reaches, in points.
double symbol_reach(const mr::Symbol* symbol)
{
  if (!symbol)
    return 0.0;
  const geo::Envelope_2D e = symbol->get_inflate_envelope();
  if (e.is_empty())
    return 0.0;
  return std::max({std::fabs(e.xmin), std::fabs(e.xmax), std::fabs(e.ymin), std::fabs(e.ymax)});
}

} // namespace

std::vector<std::int64_t> hit_test_graphics(const std::vector<std::shared_ptr<Container_graphic>>& drawing_order,
                                            const std::shared_ptr<mr::Layer>& core_layer,
                                            const std::shared_ptr<geo::Multi_path>& area, unsigned max_results)
{
  std::vector<std::int64_t> hits;
  auto layer = std::dynamic_pointer_cast<mr::Layer_2D>(core_layer);
  if (!layer || !area || area->is_empty() || drawing_order.empty())
    return hits;
  mr::Layer_2D::Map_binding_locker locker(layer);
  const std::shared_ptr<mr::Map>& map = locker.map();
  if (!map)
    return hits;
  const auto view = map->copy_display_properties();
  geo::Polygon shape;
  if (!view || !map->display_to_map(shape, mr::Hit_testable::ht_geometry_to_sk_path_(area)) || shape.is_empty())
    return hits;
  const double units_per_point = view->units_per_pixel() * mr::pixels_per_inch() / mr::points_conversion_factor();
  const auto distance = geo::Operator_distance::local();
  for (auto it = drawing_order.rbegin(); it != drawing_order.rend(); ++it) {
    const auto& graphic = *it;
    const auto geometry = graphic->geometry();
    if (!graphic->visible() || !geometry || geometry->is_empty())
      continue;
    const auto symbol = graphic->symbol();
    const double reach = symbol_reach(symbol.get()) * units_per_point;
    const double d = distance->execute(*geometry, shape, nullptr);
    if (std::isnan(d) || d > reach)
      continue;
    hits.push_back(graphic->id());
    if (max_results > 0 && hits.size() >= max_results)
      break;
  }
  return hits;
}

} // namespace Gavlin

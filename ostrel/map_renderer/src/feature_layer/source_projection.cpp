// Carries a feature source's geometries into the map's coordinate system
// and the map's areas back, with the projection operator of the geometry
// engine. Areas go as densified rings (which the operator clips to where
// each system is defined) together with a grid of single points, and the
// larger of the two answers is kept; see the header for why areas are
// widened, never narrowed.
#include "source_projection.h"

#include "geometry/envelope.h"
#include "geometry/geometry.h"
#include "geometry/operators/operator_project.h"
#include "geometry/polygon.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"
#include "map_renderer/geometry_spatial_reference.h"

#include <cmath>
#include <exception>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Points along each edge of a carried area, and rows and columns of the
// grid inside it.
constexpr int edge_points = 64;
constexpr int grid_points = 9;

bool has_area(const Geometry::Envelope_2D& e)
{
  return !e.is_empty() && e.get_width() > 0 && e.get_height() > 0;
}

std::shared_ptr<Geometry::Polygon> densified_ring(const Geometry::Envelope_2D& e)
{
  auto ring = std::make_shared<Geometry::Polygon>();
  const double dx = e.get_width() / edge_points, dy = e.get_height() / edge_points;
  ring->start_path(e.xmin, e.ymin);
  for (int i = 1; i <= edge_points; ++i)
    ring->line_to(e.xmin, e.ymin + i * dy);
  for (int i = 1; i <= edge_points; ++i)
    ring->line_to(e.xmin + i * dx, e.ymax);
  for (int i = 1; i <= edge_points; ++i)
    ring->line_to(e.xmax, e.ymax - i * dy);
  for (int i = 1; i < edge_points; ++i)
    ring->line_to(e.xmax - i * dx, e.ymin);
  ring->close_path_with_line();
  return ring;
}

Geometry::Point_2D
projected_point(const std::shared_ptr<Geometry::Projection_transformation>& transformation,
                const Geometry::Point_2D& p)
{
  Geometry::Point_2D out(NAN, NAN);
  try {
    if (Geometry::Operator_project::local()->transform(transformation, &p, 1, &out) != 1)
      return Geometry::Point_2D(NAN, NAN);
  } catch (const std::exception&) {
    return Geometry::Point_2D(NAN, NAN);
  }
  return out;
}

bool is_finite(const Geometry::Point_2D& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

std::shared_ptr<const Source_projection>
Source_projection::create(const std::shared_ptr<Geometry::Spatial_reference>& source_sr,
                          const std::shared_ptr<Spatial_reference>& map_sr)
{
  if (!source_sr || !map_sr ||
      source_sr->get_coordinate_system_type() == Geometry::Spatial_reference::local)
    return nullptr;
  // Exactly the map's own reference: one rebuilt from its code or text
  // could differ (a custom text's precision, a superseded code).
  const auto map_geometry = geometry_reference_of(map_sr);
  if (!map_geometry ||
      map_geometry->get_coordinate_system_type() == Geometry::Spatial_reference::local)
    return nullptr;
  try {
    auto forward = Geometry::Projection_transformation::create(source_sr, map_geometry);
    auto inverse = Geometry::Projection_transformation::create(map_geometry, source_sr);
    if (!forward || !inverse)
      return nullptr;
    return std::make_shared<const Source_projection>(source_sr, map_geometry, map_sr,
                                                     std::move(forward), std::move(inverse));
  } catch (const std::exception&) {
    return nullptr;
  }
}

Source_projection::Source_projection(const std::shared_ptr<Geometry::Spatial_reference>& source_sr,
                                     const std::shared_ptr<Geometry::Spatial_reference>& map_sr,
                                     std::shared_ptr<Spatial_reference> map_reference,
                                     std::shared_ptr<Geometry::Projection_transformation> forward,
                                     std::shared_ptr<Geometry::Projection_transformation> inverse)
    : map_reference_(std::move(map_reference)), map_geometry_(map_sr), forward_(std::move(forward)),
      inverse_(std::move(inverse))
{
  source_world_ = source_sr->get_full_world_extent();
  source_geographic_ =
      source_sr->get_coordinate_system_type() == Geometry::Spatial_reference::geographic;
  map_pannable_.set_empty();
  if (map_sr->is_pannable())
    map_pannable_ = map_sr->get_pannable_extent();
  // Where the map draws the poles: a view that holds one needs the rows of
  // every longitude near it.
  try {
    const auto gcs = source_sr->get_GCS();
    const auto to_map = Geometry::Projection_transformation::create(gcs, map_sr);
    north_pole_ = projected_point(to_map, Geometry::Point_2D(0, 90));
    south_pole_ = projected_point(to_map, Geometry::Point_2D(0, -90));
  } catch (const std::exception&) {
    // A map that cannot show the poles: they stay NaN, and no view holds one.
  }
}

std::shared_ptr<Geometry::Geometry>
Source_projection::to_map(const std::shared_ptr<Geometry::Geometry>& geometry) const
{
  if (!geometry)
    return nullptr;
  if (geometry->is_empty())
    return geometry;
  std::shared_ptr<Geometry::Geometry> projected;
  try {
    projected = Geometry::Operator_project::local()->execute(geometry, forward_, nullptr);
  } catch (const std::exception&) {
    return nullptr;
  }
  if (!projected || projected->is_empty())
    return nullptr;
  return projected;
}

Geometry::Envelope_2D Source_projection::carry_(
    const std::shared_ptr<Geometry::Projection_transformation>& transformation,
    const Geometry::Envelope_2D& area) const
{
  Geometry::Envelope_2D result;
  result.set_empty();
  if (area.is_empty())
    return result;
  if (!has_area(area)) {
    // A point or a line of the view: its few points say it all.
    for (const auto& p : {Geometry::Point_2D(area.xmin, area.ymin),
                          Geometry::Point_2D(area.xmax, area.ymax), area.get_center()}) {
      const Geometry::Point_2D q = projected_point(transformation, p);
      if (is_finite(q))
        result.merge(q);
    }
    return result;
  }
  try {
    const auto ring = Geometry::Operator_project::local()->execute(
        std::static_pointer_cast<Geometry::Geometry>(densified_ring(area)), transformation,
        nullptr);
    if (ring && !ring->is_empty()) {
      Geometry::Envelope_2D e;
      ring->query_envelope(e);
      if (!e.is_empty() && std::isfinite(e.xmin) && std::isfinite(e.ymin) &&
          std::isfinite(e.xmax) && std::isfinite(e.ymax))
        result.merge(e);
    }
  } catch (const std::exception&) {
    // An area the operator cannot carry as a ring: the grid points answer alone.
  }
  std::vector<Geometry::Point_2D> grid;
  grid.reserve(grid_points * grid_points);
  for (int i = 0; i < grid_points; ++i)
    for (int j = 0; j < grid_points; ++j)
      grid.emplace_back(area.xmin + area.get_width() * i / (grid_points - 1),
                        area.ymin + area.get_height() * j / (grid_points - 1));
  std::vector<Geometry::Point_2D> out(grid.size());
  int kept = 0;
  try {
    kept = Geometry::Operator_project::local()->transform(
        transformation, grid.data(), static_cast<unsigned>(grid.size()), out.data());
  } catch (const std::exception&) {
    kept = 0;
  }
  for (int i = 0; i < kept; ++i)
    if (is_finite(out[i]))
      result.merge(out[i]);
  return result;
}

Geometry::Envelope_2D Source_projection::to_map(const Geometry::Envelope_2D& source_area) const
{
  return carry_(forward_, source_area);
}

Geometry::Envelope_2D Source_projection::to_source(const Geometry::Envelope_2D& map_area) const
{
  Geometry::Envelope_2D result = carry_(inverse_, map_area);
  if (result.is_empty())
    return result;
  // Between the sampled points a curved edge may bulge a little further.
  if (has_area(result))
    result.inflate(result.get_width() / edge_points, result.get_height() / edge_points);

  const bool world = has_area(source_world_);
  const bool north = is_finite(north_pole_) && map_area.contains(north_pole_);
  const bool south = is_finite(south_pole_) && map_area.contains(south_pole_);
  // A view reaching into the next world copy crosses the 180th meridian:
  // its two sides come back far apart, or folded onto one.
  const bool across = has_area(map_pannable_) &&
                      (map_area.xmin < map_pannable_.xmin || map_area.xmax > map_pannable_.xmax);
  if (world && (north || south || across)) {
    if (source_geographic_) {
      result.xmin = source_world_.xmin;
      result.xmax = source_world_.xmax;
      if (north)
        result.ymax = source_world_.ymax;
      if (south)
        result.ymin = source_world_.ymin;
    } else {
      result = source_world_;
    }
  }
  if (world && !result.intersect(source_world_))
    result.set_empty();
  return result;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel

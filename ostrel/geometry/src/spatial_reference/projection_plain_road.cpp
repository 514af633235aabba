// The box of the plain projection road: the input's pannable extent (the
// snap moves only x beyond it), narrowed where the output's horizon is cut
// to the latitudes of the globe, one turn around 0 and the horizon's own
// rectangle (inside all three the cut keeps the path as it is).
#include "spatial_reference/projection_plain_road.h"

#include "geometry/multi_path.h"
#include "geometry/point_2d.h"
#include "geometry/projection_transformation.h"
#include "spatial_reference/spatial_reference_impl.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geometry {

Projection_plain_road::Projection_plain_road(const Projection_transformation& transformation)
{
  const auto in_sr = transformation.get_input_SR();
  const auto out_sr = transformation.get_output_SR();
  const auto& in = static_cast<const Spatial_reference_impl&>(*in_sr);
  const auto& out = static_cast<const Spatial_reference_impl&>(*out_sr);
  if (in.get_coordinate_system_type() != Spatial_reference::geographic ||
      out.get_coordinate_system_type() != Spatial_reference::projected ||
      !Projection_utils::PE_geog_to_geog_keeps_positions(transformation))
    return;
  box_ = in.get_pannable_extent_();
  if (transformation.get_extended_params().clip_to_output_horizon) {
    const auto& value = *out.get_value();
    const auto horizon = value.get_GCS_horizon();
    // A polygon horizon is cut by the overlay; those paths take the full
    // road.
    if (!horizon || horizon->get_geometry_type() != Geometry::enum_envelope)
      return;
    const double u = value.get_one_degree_GCS_unit();
    Envelope_2D horizon_box;
    horizon->query_envelope(horizon_box);
    if (!box_.intersect(Envelope_2D(-180.0 * u, -90.0 * u, 180.0 * u, 90.0 * u)) ||
        !box_.intersect(horizon_box))
      return;
  }
  if (box_.is_empty())
    return;
  engine_ = std::make_unique<const Projection_utils::Geog_to_proj_once>(out);
  usable_ = true;
}

bool Projection_plain_road::covers(const Multi_path& path) const
{
  if (!usable_ || path.has_non_linear_segments())
    return false;
  constexpr int chunk = 64;
  Point_2D xy[chunk];
  const int n = path.get_point_count();
  for (int start = 0; start < n; start += chunk) {
    const int end = std::min(n, start + chunk);
    path.query_coordinates(xy, chunk, start, end);
    if (!inside_(xy, unsigned(end - start)))
      return false;
  }
  return true;
}

bool Projection_plain_road::covers(const Point_2D* points, unsigned count) const
{
  return usable_ && inside_(points, count);
}

bool Projection_plain_road::inside_(const Point_2D* points, unsigned count) const
{
  // A NaN fails the comparisons, an infinity the finite box.
  for (unsigned i = 0; i < count; i++)
    if (!box_.contains(points[i]))
      return false;
  return true;
}

void Projection_plain_road::project(Multi_path& path) const
{
  engine_->apply(path);
}

void Projection_plain_road::project(Point_2D* points, unsigned count) const
{
  engine_->apply(points, count);
}

} // namespace Geometry
} // namespace Wexo_ostrel

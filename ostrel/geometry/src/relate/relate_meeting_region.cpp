// Cuts two polygons to the region where they can meet, when the tolerance
// of their merged extent would be too coarse for that region (see the
// header). The cut keeps a margin of a hundred tolerances round the
// region, as the intersection operator does before its overlay, so the
// cut edges lie well outside the other polygon.
#include "relate/relate_meeting_region.h"

#include "model/internal_utils.h"
#include "overlay/clipper.h"

#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Below this ratio of the two tolerances the pair is related as given:
// both are then of one magnitude and the cut would only cost time.
constexpr double narrowing_ratio = 16.0;

}  // namespace

bool narrow_to_meeting_region(const Geometry& a, const Geometry& b, const Spatial_reference* sr, double tolerance,
                              Relate_meeting_region& region)
{
  if (a.get_geometry_type() != Geometry::enum_polygon || b.get_geometry_type() != Geometry::enum_polygon ||
      a.is_empty() || b.is_empty())
    return false;
  Envelope_2D env_a, env_b;
  a.query_envelope(env_a);
  b.query_envelope(env_b);
  Envelope_2D rect = env_a;
  rect.inflate(2.0 * tolerance, 2.0 * tolerance);
  if (!rect.intersect(env_b))
    return false;
  rect.inflate(100.0 * tolerance, 100.0 * tolerance);
  const double narrow = Internal_utils::calculate_tolerance_from_geometry(sr, rect, false);
  if (narrow * narrowing_ratio > tolerance)
    return false;
  // Non-owning: the clipper hands an input back when nothing is cut.
  const auto view = [](const Geometry& g) {
    return std::shared_ptr<Geometry>(std::shared_ptr<Geometry>(), const_cast<Geometry*>(&g));
  };
  std::shared_ptr<Geometry> ca = Clipper::clip(view(a), rect, 0.0, 0.0);
  std::shared_ptr<Geometry> cb = Clipper::clip(view(b), rect, 0.0, 0.0);
  if (ca->is_empty() || cb->is_empty())
    return false;
  region.a = std::move(ca);
  region.b = std::move(cb);
  region.tolerance = narrow;
  return true;
}

}  // namespace Geometry
}  // namespace Wexo_ostrel

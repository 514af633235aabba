// Distances from the end are taken as the remaining length of the segments
// read forward, so both directions use the one forward segment iterator.
#include "line_position.h"

#include "cim_rasterizer/geometry_walker.h"
#include "geometry/segment.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
// Finds the point and direction of travel at a distance along one path, and fills the transforms
// that place a marker. The walk and the transforms share no state, so a caller hands the point and
// angle on itself. A scale of 0, read from a geometry without a usable one, makes the transform
// fall back to 1.
constexpr double pi = 3.14159265358979323846;
}

bool position_at_distance(const Geometry::Multi_path& geometry, std::int32_t path_index, double d,
                          bool from_end, Geometry::Point_2D& point, double& angle)
{
  if (path_index < 0 || path_index >= geometry.get_path_count() || !std::isfinite(d))
    return false;
  auto it = geometry.query_segment_iterator();
  it.reset_to_path(path_index);
  if (!it.next_path())
    return false;
  if (from_end) {
    // Walking backwards reaches first the last segment that starts more
    // than d before the end.
    const double total = geometry.calculate_path_length_2D(path_index);
    double before = 0;
    bool found = false;
    while (it.has_next_segment()) {
      const Geometry::Segment* segment = it.next_segment();
      const double l = segment->calculate_length_2D();
      // Later matches overwrite earlier ones, so the last stands. With lengths 3, 4, 5 and d = 6,
      // the second segment has after = 5 and gives 1 - (6 - 5) / 4 = 0.75.
      if (l > 0 && total - before > d) {
        const double after = total - before - l;
        point = segment->get_coord_2D(1 - (d - after) / l);
        angle = get_angle(*segment, 0) + pi;
        found = true;
      }
      before += l;
    }
    return found;
  }
  double passed = 0;
  while (it.has_next_segment()) {
    const Geometry::Segment* segment = it.next_segment();
    const double l = segment->calculate_length_2D();
    // Zero-length segments are skipped, as they would divide by zero. The strict test puts a d
    // that falls on a vertex at the start of the next segment.
    if (l > 0 && passed + l > d) {
      point = segment->get_coord_2D((d - passed) / l);
      angle = get_angle(*segment, 0);
      return true;
    }
    passed += l;
  }
  return false;
}

double marker_scale_of(const Geometry::Multi_path& geometry)
{
  if (geometry.get_point_count() < 2)
    return 0;
  const double s =
      geometry.get_attribute_as_dbl(Geometry::Vertex_description::Semantics::enum_texture_1d, 1, 0);
  // NaN fails s > 0 and so gives 0 too.
  return s > 0 && std::isfinite(s) ? s : 0;
}

void set_marker_transform(Geometry::Transformation_2D& t, double s, bool turn, double angle,
                          const Geometry::Point_2D& point)
{
  t.set_zero();
  t.xx = t.yy = s > 0 ? s : 1;
  // Turning comes before the move, or the point itself would swing round the origin.
  if (turn)
    t.rotate(angle);
  t.xd += point.x;
  t.yd += point.y;
}

void set_sideways_marker_transform(Geometry::Transformation_2D& t, const Geometry::Point_2D& point,
                                   double c, double s, double o)
{
  t.xx = c;
  t.xy = -s;
  t.yx = s;
  t.yy = c;
  // Direction (1, 0) with o = 2 moves the marker by (0, 2).
  t.xd = point.x - s * o;
  t.yd = point.y + c * o;
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel

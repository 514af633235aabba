// Shape-preserving length: each segment as the map draws it (a straight line
// or a curve in the spatial reference's own coordinates) is carried onto the
// spheroid point by point and its image measured by adaptive bisection, the
// image of every interval taken as the great-circle arc over its chord.
// The bisection works on two fixed stacks of 40 entries for the whole call
// and never goes deeper than they hold.
#include "operator_shape_preserving_length_local.h"

#include "geodesy/ellipsoid_points.h"
#include "spatial_reference/gcs_spheroid.h"
#include "spatial_reference/spatial_reference_impl.h"

#include "geometry/envelope.h"
#include "geometry/envelope_2d.h"
#include "geometry/geometry_exception.h"
#include "geometry/operators/operator_clip.h"
#include "geometry/operators/operator_intersection.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/progress_tracker.h"
#include "geometry/segment.h"
#include "geometry/spatial_reference.h"
#include "pe/pe_geodesy_wrappers.h"

#include <cmath>
#include <limits>
#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

constexpr double half_pi = 1.5707963267948966;
constexpr int stack_size = 40;
// The deepest index at which an interval may still be split: its halves
// then occupy indices up to stack_size - 2.
constexpr int last_split_index = stack_size - 3;
// Intervals whose half-arcs add up to less than this (metres) are split
// only by the extra levels, however much their arcs disagree.
constexpr double min_refined_length = 20.0;
constexpr double relative_tolerance = 1e-8;

// One end of a bisection interval: the position in radians and on the
// spheroid, its parameter on the segment, and the arc of the interval that
// ends here (NaN at a segment's start, which ends none).
struct Interval_end {
  double longitude;
  double latitude;
  Point_3D position;
  double t;
  double arc;
};

// A geometry the caller keeps, handed to operators that take shared ones.
std::shared_ptr<Geometry> borrowed(const Geometry& geometry)
{
  return std::shared_ptr<Geometry>(std::shared_ptr<Geometry>{}, const_cast<Geometry*>(&geometry));
}

// The projected y of the pole at latitude (in geographic units), or NaN when
// the projection cannot place it (Mercator-like systems send poles to
// infinity).
double projected_pole_y(WEXO_Torvik_PE::PeProjcs* pcs, double latitude)
{
  double xy[1][2] = {{0.0, latitude}};
  if (WEXO_Torvik_PE::PeCSTransformations::geogToProj(pcs, 1, xy) != 1 || !std::isfinite(xy[0][1]))
    return std::numeric_limits<double>::quiet_NaN();
  return xy[0][1];
}

} // namespace

double Operator_shape_preserving_length_local::execute(const Geometry& geometry,
                                                       const std::shared_ptr<Spatial_reference>& sr,
                                                       Progress_tracker* progress) const
{
  if (!sr || sr->get_coordinate_system_type() == Spatial_reference::local)
    throw_invalid_argument_exception("");
  if (geometry.is_empty() || geometry.get_dimension() == 0)
    return 0.0;
  const std::shared_ptr<Spatial_reference> gcs = sr->get_GCS();

  const int type = geometry.get_geometry_type();
  std::shared_ptr<Multi_path> multi_path;
  if (type == Geometry::enum_envelope) {
    auto polygon = std::make_shared<Polygon>();
    polygon->add_envelope(static_cast<const Envelope&>(geometry), false);
    multi_path = polygon;
  } else if (Geometry::is_segment(type)) {
    auto polyline = std::make_shared<Polyline>();
    polyline->add_segment(static_cast<const Segment&>(geometry), true);
    multi_path = polyline;
  } else if (Geometry::is_multi_path(type)) {
    multi_path = std::static_pointer_cast<Multi_path>(borrowed(geometry));
  } else {
    return 0.0;
  }
  return _ExecuteShapePreservingLength(multi_path, sr, gcs, progress);
}

double Operator_shape_preserving_length_local::_ExecuteShapePreservingLength(
    const std::shared_ptr<Multi_path>& multi_path, const std::shared_ptr<Spatial_reference>& sr,
    const std::shared_ptr<Spatial_reference>& gcs, Progress_tracker* progress)
{
  const auto& sr_impl = static_cast<const Spatial_reference_impl&>(*sr);
  std::shared_ptr<Geometry> visible;
  if (sr->is_pannable()) {
    // The map beyond the poles shows nothing of the spheroid. The poles lie
    // at a quarter turn in whatever angular unit the system counts.
    const double u = read_gcs_spheroid(*gcs).radians_per_unit;
    double north = half_pi / u;
    double south = -half_pi / u;
    if (sr->get_coordinate_system_type() == Spatial_reference::projected) {
      auto* pcs = static_cast<WEXO_Torvik_PE::PeProjcs*>(sr_impl.get_value()->get_coord_sys());
      north = projected_pole_y(pcs, north);
      south = projected_pole_y(pcs, south);
    }
    Envelope_2D extent;
    multi_path->query_envelope(extent);
    visible =
        Operator_clip::local()->execute(multi_path, _PoleBand(extent, north, south), sr, progress);
  } else {
    const std::shared_ptr<Geometry> horizon = sr_impl.get_value()->get_PCS_horizon();
    if (horizon) {
      visible = Operator_intersection::local()->execute(multi_path, horizon, sr, progress);
      // The horizon is shared by every user of the system: never hand it on.
      if (visible.get() == horizon.get())
        visible = std::shared_ptr<Geometry>(horizon->clone());
    } else {
      // The engine knows no valid area: the whole map has an image.
      visible = multi_path;
    }
  }
  if (!visible || visible->is_empty() || !Geometry::is_multi_path(visible->get_geometry_type()))
    return 0.0;
  return _ExecuteIterativeApproach(static_cast<const Multi_path&>(*visible), sr, gcs, 1, progress);
}

Envelope_2D Operator_shape_preserving_length_local::_PoleBand(Envelope_2D extent, double north,
                                                              double south)
{
  // A pole the projection cannot place bounds nothing on its side.
  if (!std::isnan(north) && !std::isnan(south)) {
    extent.ymin = std::fmin(north, south);
    extent.ymax = std::fmax(north, south);
  } else if (!std::isnan(north)) {
    extent.ymax = north;
  } else if (!std::isnan(south)) {
    extent.ymin = south;
  }
  return extent;
}

double Operator_shape_preserving_length_local::_ExecuteIterativeApproach(
    const Multi_path& multi_path, const std::shared_ptr<Spatial_reference>& sr,
    const std::shared_ptr<Spatial_reference>& gcs, int extra_levels, Progress_tracker* progress)
{
  const Gcs_spheroid spheroid = read_gcs_spheroid(*gcs);
  const double a = spheroid.a, e2 = spheroid.e2, u = spheroid.radians_per_unit;
  WEXO_Torvik_PE::PeProjcs* pcs = nullptr;
  if (sr->get_coordinate_system_type() == Spatial_reference::projected)
    pcs = static_cast<WEXO_Torvik_PE::PeProjcs*>(
        static_cast<const Spatial_reference_impl&>(*sr).get_value()->get_coord_sys());

  // A map point on the spheroid. The geometry lies within the valid area by
  // now, so a point the projection still refuses is a bad argument, never a
  // value to measure unconverted.
  auto place = [&](const Point_2D& map_point, double t, double arc, Interval_end& out) {
    double x = map_point.x, y = map_point.y;
    if (pcs) {
      double xy[1][2] = {{x, y}};
      if (WEXO_Torvik_PE::PeCSTransformations::projToGeog(pcs, 1, xy) != 1 ||
          !std::isfinite(xy[0][0]) || !std::isfinite(xy[0][1]))
        throw_invalid_argument_exception("");
      x = xy[0][0];
      y = xy[0][1];
    }
    out.longitude = x * u;
    out.latitude = y * u;
    get_3D_point(a, e2, out.longitude, out.latitude, out.position);
    out.t = t;
    out.arc = arc;
  };

  const std::unique_ptr<Interval_end[]> ends(new Interval_end[stack_size]);
  const std::unique_ptr<int[]> levels(new int[stack_size]);
  const int level_top = extra_levels;
  const double nan_value = std::numeric_limits<double>::quiet_NaN();
  double total = 0.0;
  long long iteration = 0;

  Multi_path::Segment_iterator it = multi_path.query_segment_iterator();
  while (it.next_path()) {
    while (it.has_next_segment()) {
      const Segment* segment = it.next_segment();
      Interval_end left;
      place(segment->get_start_xy(), 0.0, nan_value, left);
      place(segment->get_end_xy(), 1.0, nan_value, ends[0]);
      ends[0].arc = distance_3D(a, left.position, ends[0].position);
      levels[0] = level_top;
      int level = level_top;
      int j = 0;
      for (;;) {
        if (iteration % 1000 == 0)
          geometry_progress(progress);
        ++iteration;

        Interval_end& right = ends[j];
        Interval_end middle;
        const double t = 0.5 * (left.t + right.t);
        place(segment->get_coord_2D(t), t, nan_value, middle);
        const double d1 = distance_3D(a, left.position, middle.position);
        const double d2 = distance_3D(a, right.position, middle.position);
        const double whole =
            std::isnan(right.arc) ? distance_3D(a, left.position, right.position) : right.arc;
        const double s = d1 + d2;
        const double disagreement = std::fabs(s - whole);

        int split_level = -1;
        if (level == level_top && s >= min_refined_length &&
            disagreement > (whole + s) * relative_tolerance) {
          if (j <= last_split_index)
            split_level = level_top;
        } else if (j <= last_split_index && disagreement > 0.0 && level > 0) {
          split_level = level - 1;
        }

        if (split_level >= 0) {
          right.arc = d2;
          levels[j] = split_level;
          middle.arc = d1;
          ends[j + 1] = middle;
          levels[j + 1] = split_level;
          ++j;
          level = split_level;
          continue;
        }

        total += s;
        if (j == 0)
          break;
        left = right;
        --j;
        level = levels[j];
      }
    }
  }
  return total;
}

} // namespace Geometry
} // namespace Wexo_ostrel

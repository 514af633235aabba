// Densification of whole geometries on the spheroid of their spatial
// reference: the geometry goes to its geographic system, its longitudes are
// made continuous, every segment is densified along the curve, and the
// result is folded back into the longitude range and projected back. New
// vertices take their z, m and ids from the input segment at the same share
// of its length.
#include "geodesy/geodetic_densify.h"

#include "spatial_reference/gcs_spheroid.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_path.h"
#include "geometry/operators/operator_intersection.h"
#include "geometry/operators/operator_project.h"
#include "geometry/point.h"
#include "geometry/projection_transformation.h"
#include "geometry/segment.h"
#include "geometry/segment_buffer.h"
#include "geometry/spatial_reference.h"
#include "geometry/vertex_description.h"
#include "pe/pe_wrappers.h"
#include "model/internal_utils.h"
#include "spatial_reference/pe_coord_sys_value.h"
#include "spatial_reference/projection_utils.h"
#include "spatial_reference/spatial_reference_impl.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Envelopes and lone segments are densified as the multipaths they bound.
std::shared_ptr<Multi_path> as_multi_path(const std::shared_ptr<Geometry>& g)
{
  std::shared_ptr<Geometry> m = Internal_utils::convert_geometry(g);
  // The cast below is valid only for a multipath, so any other kind that comes out of the
  // conversion stops here as an internal error.
  if (!Geometry::is_multi_path(m->get_geometry_type()))
    throw_internal_error_exception("");
  return std::static_pointer_cast<Multi_path>(m);
}

// The new multipath comes from the given one's own create_instance, so it has the same kind. Both
// the empty results of densify and the output of walk_segments_ start from it.
std::shared_ptr<Multi_path> empty_like(const Multi_path& mp)
{
  std::shared_ptr<Multi_path> out(static_cast<Multi_path*>(mp.create_instance().release()));
  return out;
}

} // namespace

// Two routes lead from here. The shape-preserving one clips the geometry in its own coordinates
// and hands it to shape_preserving_densify_. The other goes through the geographic system, so
// geodetic_densify_ meets only longitudes and latitudes, and returns by the inverse
// transformation.
std::shared_ptr<Geometry>
Geodetic_densify::densify(const std::shared_ptr<Geometry>& geometry,
                          const std::shared_ptr<Spatial_reference>& spatial_reference,
                          Geodetic_curve::Type curve, double max_length, double max_deviation,
                          Progress_tracker* progress)
{
  if (!geometry)
    throw_invalid_argument_exception("Geometry::Geodetic_densify::densify");
  // These come back as the same object before the spatial reference is looked at, so an empty
  // geometry or a point passes even with a null reference.
  if (geometry->is_empty() || Geometry::is_point_like(geometry->get_geometry_type()))
    return geometry;
  if (!spatial_reference ||
      spatial_reference->get_coordinate_system_type() == Spatial_reference::local)
    throw_invalid_argument_exception("");

  Geodetic_densify d;
  d.m_spatial_reference = spatial_reference;
  d.m_gcs = spatial_reference->get_GCS();
  d.m_sr_to_gcs =
      Projection_transformation::create_ex(spatial_reference, d.m_gcs, nullptr, nullptr);
  const Gcs_spheroid spheroid = read_gcs_spheroid(*d.m_gcs);
  d.m_semi_major_axis = spheroid.a;
  d.m_eccentricity_squared = spheroid.e2;
  d.m_unit_to_radians = spheroid.radians_per_unit;
  d.m_tolerance = d.m_gcs->get_tolerance(Vertex_description::enum_xy);
  // The segment routines compare in radians, so the tolerance is kept in both units: with degrees,
  // 1e-8 becomes about 1.75e-10.
  d.m_rad_tolerance = d.m_tolerance * d.m_unit_to_radians;
  d.m_progress_tracker = progress;
  d.m_curve_type = curve;
  d.m_max_length = max_length;
  d.m_max_deviation = max_deviation;

  const std::shared_ptr<Multi_path> m = as_multi_path(geometry);

  if (curve == Geodetic_curve::shape_preserving) {
    std::shared_ptr<Geometry> k;
    if (spatial_reference->get_coordinate_system_type() == Spatial_reference::projected) {
      const auto& impl = static_cast<const Spatial_reference_impl&>(*spatial_reference);
      const std::shared_ptr<Geometry> horizon = impl.get_value()->get_PCS_horizon();
      // A system without a known valid area keeps the whole geometry.
      if (!horizon || horizon->is_empty()) {
        k = m;
      } else {
        k = Operator_intersection::local()->execute(m, horizon, spatial_reference, nullptr);
        // The horizon is shared by every reference of the system; the
        // densifier must never hand it out.
        if (k == horizon)
          k = std::shared_ptr<Geometry>(horizon->clone().release());
      }
    } else {
      k = Projection_utils::clip_geometry_from_top_and_bottom(m, d.m_gcs);
    }
    // Wholly outside the valid area: nothing of the input's kind is left.
    if (k->is_empty())
      return empty_like(*m);
    // The clipped result is a plain Geometry again, so its kind is checked once more before the
    // cast.
    return d.shape_preserving_densify_(static_cast<const Multi_path&>(*as_multi_path(k)));
  }

  std::shared_ptr<Geometry> k;
  // An identity transformation means the input is already geographic: it is only clipped at top
  // and bottom here, and the way back at the end is skipped.
  if (d.m_sr_to_gcs->is_identity())
    k = Projection_utils::clip_geometry_from_top_and_bottom(m, d.m_gcs);
  else
    k = Operator_project::local()->execute(m, d.m_sr_to_gcs, progress);
  if (k->is_empty())
    return empty_like(*m);
  // Longitudes must be continuous before the walk. In degrees, an edge from 179 to -179 would
  // otherwise span 358; normalized, it runs from 179 to 181.
  const std::shared_ptr<Multi_path> normalized =
      normalize_multi_path_gcs(d.m_unit_to_radians, as_multi_path(k));
  std::shared_ptr<Geometry> dense = d.geodetic_densify_(*normalized);
  // The continuous longitudes may run past the usual range by now, so they are folded before the
  // result is returned or projected back.
  dense = Operator_project::local()->fold_into_360_range_geodetic(dense, d.m_gcs, curve);
  if (d.m_sr_to_gcs->is_identity())
    return dense;
  return Operator_project::local()->execute(dense, d.m_sr_to_gcs->get_inverse(), progress);
}

std::shared_ptr<Multi_path> Geodetic_densify::geodetic_densify_(const Multi_path& mp) const
{
  const double u = m_unit_to_radians;
  return walk_segments_(mp, [&](const Segment& segment, bool& reverse, Factors* factors,
                                Points& points, double& offset) {
    // Only the ends count: a curved segment becomes the geodetic curve
    // between them, its attributes still read along it.
    const Point_2D p = segment.get_start_xy() * u, q = segment.get_end_xy() * u;
    // The flag also tells walk_segments_ which way the factors run. A segment from (10, 50) to
    // (20, 40) has the greater y at its start, so it is worked from (20, 40).
    reverse = compares_greater_(p, q);
    Point_2D s, e;
    rectify_start_end_(reverse, p, q, s, e);
    // A positive length limit wins over the deviation; zero or a negative one selects the
    // bisection by deviation.
    if (m_max_length > 0.0)
      geodetic_densify_segment_(m_semi_major_axis, m_eccentricity_squared, m_curve_type, s, e,
                                m_max_length, m_max_deviation, m_rad_tolerance, nullptr, nullptr,
                                factors, points, offset);
    else
      geodetic_densify_segment_by_deviation_(m_semi_major_axis, m_eccentricity_squared,
                                             m_curve_type, s, e, m_max_deviation, m_rad_tolerance,
                                             factors, points, offset);
    // The points were made from the lesser end and are turned round to follow the segment. The
    // factors turn with them but still measure from the lesser end, which is why attributes are
    // read from the reversed segment.
    if (reverse)
      swap_densification_(nullptr, nullptr, factors, points, 0);
    // The ends stay bit for bit the input's; only new vertices are
    // converted back from radians.
    const int n = points.size();
    for (int i = 1; i + 1 < n; ++i)
      points[i] = Point_2D(points[i].x / u, points[i].y / u);
    // Neighbouring segments stay joined because each writes the same input vertex at their common
    // end. The curve routines append at least the two ends, so both indices exist.
    points[0] = segment.get_start_xy();
    points[n - 1] = segment.get_end_xy();
  });
}

std::shared_ptr<Multi_path> Geodetic_densify::walk_segments_(
    const Multi_path& mp,
    const std::function<void(const Segment&, bool&, Factors*, Points&, double&)>& densify_segment)
    const
{
  std::shared_ptr<Multi_path> result = empty_like(mp);
  // The first attribute is the position, so only a count above 1 means there is something to
  // interpolate; otherwise the factors are not asked for.
  const bool attributes = mp.get_description()->get_attribute_count() > 1;
  Points points;
  Factors factors;
  Segment_buffer buffer;
  // Without attributes a whole path is gathered and added at once.
  std::vector<Point_2D> path;
  Multi_path::Segment_iterator it = mp.query_segment_iterator();
  while (it.next_path()) {
    // The whole-turn offset belongs to one path; carrying it over would place the next path by the
    // turns of the last.
    double offset = 0.0;
    path.clear();
    while (it.has_next_segment()) {
      const Segment* segment = it.next_segment();
      points.clear();
      factors.clear();
      bool reverse = false;
      densify_segment(*segment, reverse, attributes ? &factors : nullptr, points, offset);
      const bool first = it.is_first_segment_in_path();
      // Only an open path needs its final vertex written, since a closed one ends on the vertex it
      // started with.
      const bool last = it.is_last_segment_in_path() && !it.is_path_closed();
      if (attributes) {
        append_densification_with_attributes_(first, last, *segment,
                                              *rectify_segment_(reverse, *segment, buffer), factors,
                                              points, *result);
        if (it.is_closing_segment())
          result->close_path_with_line();
      } else {
        append_densification_no_attributes_(first, last, points, path);
      }
    }
    if (!attributes && !path.empty()) {
      // add_path takes an int count, so a larger path has to fail before the cast cuts its size.
      if (static_cast<std::int64_t>(path.size()) > std::numeric_limits<int>::max())
        throw std::bad_alloc();
      result->add_path(path.data(), static_cast<int>(path.size()), true);
      if (it.is_path_closed())
        result->close_path_with_line();
    }
  }
  return result;
}

void Geodetic_densify::append_densification_no_attributes_(bool /*first*/, bool last,
                                                           const Points& points,
                                                           std::vector<Point_2D>& path)
{
  // A segment's last point is the next one's first, so it is dropped unless an open path ends
  // here. Three segments of 4 points each in an open path give 3 + 3 + 4 = 10.
  const int n = last ? points.size() : points.size() - 1;
  path.insert(path.end(), points.data(), points.data() + n);
}

void Geodetic_densify::append_densification_with_attributes_(
    bool first, bool last, const Segment& segment, const Segment& rectified, const Factors& factors,
    const Points& points, Multi_path& result)
{
  const int n = points.size();
  result.reserve(result.get_point_count() + n - 1);
  Point vertex;
  // The segment's own start is written with its own attributes, not interpolated ones. Its end is
  // left to the next segment, or to the last block when the path ends open.
  segment.query_start(vertex);
  if (first)
    result.start_path(vertex);
  else
    result.line_to(vertex);
  const Vertex_description* description = segment.get_description();
  const double length = rectified.calculate_length_2D();
  for (int i = 1; i + 1 < n; ++i) {
    // Factors are shares of length, while attributes are read at the segment's parameter, and on a
    // curved segment the two can differ. With length 200 and factor 0.25, the parameter is the one
    // 50 along. A segment of zero length has no such mapping, so the factor serves as the
    // parameter itself.
    const double t = length > 0.0 ? rectified.length_to_t(factors[i] * length) : factors[i];
    // Counting starts at 1 to pass over the position, which comes from the densified point
    // instead.
    for (int a = 1; a < description->get_attribute_count(); ++a) {
      const auto semantics = description->get_semantics(a);
      for (int c = 0; c < Vertex_description::get_component_count(semantics); ++c)
        vertex.set_attribute(semantics, c, rectified.get_attribute_as_dbl(t, semantics, c));
    }
    vertex.set_xy(points[i]);
    result.line_to(vertex);
  }
  if (last) {
    segment.query_end(vertex);
    result.line_to(vertex);
  }
}

const Segment* Geodetic_densify::rectify_segment_(bool reverse, const Segment& segment,
                                                  Segment_buffer& buffer)
{
  // The result points either at the segment itself or into the buffer, so both must outlive its
  // use. The input is never reversed in place, only its copy.
  if (!reverse)
    return &segment;
  buffer.create(segment.get_geometry_type());
  segment.copy_to(*buffer.get());
  buffer.get()->reverse();
  return buffer.get();
}

} // namespace Geometry
} // namespace Wexo_ostrel

// Geodetic length: the geometry becomes paths of straight segments in the
// geographic system (boundaries for areas, curves flattened within the
// tolerance, projected maps cut at the poles and unprojected), and each
// segment adds the distance along the chosen curve between its ends. The
// input is never changed: every step that edits works on a copy.
#include "operator_geodetic_length_local.h"

#include "spatial_reference/gcs_spheroid.h"
#include "spatial_reference/projection_utils.h"

#include "geometry/envelope_1d.h"
#include "geometry/geometry_exception.h"
#include "geometry/operators/operator_densify.h"
#include "geometry/operators/operator_project.h"
#include "geometry/operators/operator_shape_preserving_length.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"
#include "geometry/spatial_reference.h"
#include "pe/pe_geodesy_wrappers.h"

#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

// Computes a length in two stages: execute turns the input into a multipath in the geographic
// system's units, and _ExecuteMultiPathGeodeticLength sums the distances over it. The spheroid's
// numbers are read from the geographic system of the given reference and passed on with the paths.
// Inside execute, paths points to the geometry in its current form, and borrowed tells whether
// that may still be the caller's own object, so a step that replaces one must update the other.
// Shape-preserving lengths go to another operator before the checks here.
double Operator_geodetic_length_local::execute(const Geometry& geometry,
                                               const std::shared_ptr<Spatial_reference>& sr,
                                               Geodetic_curve::Type curve_type,
                                               Progress_tracker* progress) const
{
  if (curve_type == Geodetic_curve::shape_preserving)
    return Operator_shape_preserving_length::local()->execute(geometry, sr, progress);
  // This check stands before the empty test, so an empty geometry without a usable reference
  // throws instead of giving 0.
  if (!sr || sr->get_coordinate_system_type() == Spatial_reference::local)
    throw_invalid_argument_exception("");
  if (geometry.is_empty() || geometry.get_dimension() == 0)
    return 0.0;
  const std::shared_ptr<Spatial_reference> gcs = sr->get_GCS();
  const Gcs_spheroid spheroid = read_gcs_spheroid(*gcs);

  const int type = geometry.get_geometry_type();
  std::shared_ptr<Geometry> paths;
  bool borrowed = false;
  if (type == Geometry::enum_polygon || type == Geometry::enum_envelope) {
    paths = std::shared_ptr<Geometry>(geometry.get_boundary());
  } else if (Geometry::is_segment(type)) {
    auto polyline = std::make_shared<Polyline>();
    polyline->add_segment(static_cast<const Segment&>(geometry), true);
    paths = polyline;
  } else if (type == Geometry::enum_polyline) {
    // An empty owner joined to the caller's address gives a pointer that does not delete the
    // geometry when it goes away. The cast drops const, so borrowed has to stay true while paths
    // may point here.
    paths =
        std::shared_ptr<Geometry>(std::shared_ptr<Geometry>{}, const_cast<Geometry*>(&geometry));
    borrowed = true;
  } else {
    return 0.0;
  }
  if (!paths || paths->is_empty())
    return 0.0;

  if (static_cast<const Multi_path&>(*paths).has_non_linear_segments()) {
    paths = Operator_densify::local()->execute(
        paths, 0.0, sr->get_tolerance(Vertex_description::enum_xy), 0.0, progress);
    borrowed = false;
  }

  // With a geographic reference this block is skipped: the coordinates are already in the units
  // the sum expects.
  if (sr->get_coordinate_system_type() == Spatial_reference::projected) {
    const auto to_gcs = sr->get_SR_to_GCS_transform();
    if (sr->is_pannable()) {
      std::shared_ptr<Geometry> clipped =
          Projection_utils::clip_geometry_from_top_and_bottom(paths, sr);
      // The x values are rewritten below; the caller's polyline must not be.
      if (borrowed && clipped.get() == paths.get())
        clipped = std::shared_ptr<Geometry>(paths->clone());
      // The clip may return the same object it was given, which is why the pointers are compared
      // above. From here on paths is no longer the caller's geometry and may be edited.
      paths = clipped;
      borrowed = false;
      if (paths->is_empty())
        return 0.0;
      const Envelope_2D extent = sr->get_pannable_extent();
      const Envelope_1D interval(extent.xmin, extent.xmax);
      auto& mp = static_cast<Multi_path&>(*paths);
      for (int i = 0, n = mp.get_point_count(); i < n; ++i) {
        const Point_2D p = mp.get_xy(i);
        mp.set_xy(i, Projection_utils::normalize_x(p.x, interval), p.y);
      }
    }
    paths = Operator_project::local()->execute(paths, to_gcs, progress);
    // The cast below needs a multipath, so a projection that leaves nothing, or another kind of
    // geometry, ends with a length of 0.
    if (!paths || paths->is_empty() || !Geometry::is_multi_path(paths->get_geometry_type()))
      return 0.0;
  }
  return _ExecuteMultiPathGeodeticLength(static_cast<const Multi_path&>(*paths), curve_type,
                                         spheroid.a, spheroid.e2, spheroid.radians_per_unit);
}

// Works path by path, so no distance joins the last vertex of one path to the first of the next.
double Operator_geodetic_length_local::_ExecuteMultiPathGeodeticLength(
    const Multi_path& multi_path, Geodetic_curve::Type curve_type, double a, double e2,
    double radians_per_unit)
{
  const int count = multi_path.get_point_count();
  if (count == 0)
    return 0.0;
  // One copy of the vertices, in radians, instead of a virtual read per end.
  std::vector<Point_2D> vertices(static_cast<size_t>(count));
  multi_path.query_coordinates(vertices.data(), count, 0, count);
  // The distance function is given angles in radians. With degrees, radians_per_unit is about
  // 0.0174533, and an x of 180 becomes about 3.14159.
  for (Point_2D& v : vertices)
    v *= radians_per_unit;
  const int line_type = static_cast<int>(curve_type);
  auto distance = [&](const Point_2D& s, const Point_2D& e) {
    double d = 0.0;
    WEXO_Torvik_PE::PeLineType::geodetic_distance(a, e2, s.x, s.y, e.x, e.y, &d, nullptr, nullptr,
                                                  line_type);
    return d;
  };

  double total = 0.0;
  for (int path = 0, paths = multi_path.get_path_count(); path < paths; ++path) {
    const int start = multi_path.get_path_start(path);
    const int end = multi_path.get_path_end(path);
    // A path of one vertex has no segment; skipping it also keeps a closed one from measuring the
    // vertex against itself.
    if (end - start < 2)
      continue;
    // For a path with start 5 and end 8 this adds the pairs 5-6 and 6-7; if it is closed, the step
    // after the loop adds 7-5.
    for (int i = start + 1; i < end; ++i)
      total += distance(vertices[static_cast<size_t>(i - 1)], vertices[static_cast<size_t>(i)]);
    if (multi_path.is_closed_path(path))
      total +=
          distance(vertices[static_cast<size_t>(end - 1)], vertices[static_cast<size_t>(start)]);
  }
  return total;
}

} // namespace Geometry
} // namespace Wexo_ostrel

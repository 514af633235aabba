// Densification along curves of the spheroid. One segment between two
// positions in radians (x longitude, y latitude) gets vertices at equal steps
// of its geodesic, loxodrome, great-ellipse or normal-section length, or by
// bisection until the longitude/latitude chords stay within a deviation of
// the curve. Longitudes stay continuous across the antimeridian, and a
// curve that touches or crosses a pole gets vertices on the pole, so that a
// longitude/latitude polyline follows the meridians through it. Segments are
// always worked from the lesser end (y first, then x), so an edge shared by
// two rings gets the same vertices whichever way it is walked.
#pragma once

#include "geometry/dynamic_array.h"
#include "geometry/geodetic_curve.h"
#include "geometry/point_2d.h"

#include <functional>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Geometry;
class Multi_path;
class Progress_tracker;
class Projection_transformation;
class Segment;
class Segment_buffer;
class Spatial_reference;

class Geodetic_densify {
public:
  using Points = Dynamic_array<Point_2D, 10>;
  using Factors = Dynamic_array<double, 10>;

  // The geometry with its edges densified along the curve on the spheroid
  // of its spatial reference (max_length in metres, or else max_deviation
  // in metres), in the geometry's own coordinates. shape_preserving keeps a
  // projected geometry's shape on the globe instead. Points, multipoints
  // and empty geometries come back themselves; an envelope comes back as a
  // polygon, a segment as a polyline; a geometry wholly outside the valid
  // area as an empty one of its kind. A null geometry raises
  // Invalid_argument_exception "Geometry::Geodetic_densify::densify".
  static std::shared_ptr<Geometry>
  densify(const std::shared_ptr<Geometry>& geometry,
          const std::shared_ptr<Spatial_reference>& spatial_reference, Geodetic_curve::Type curve,
          double max_length, double max_deviation, Progress_tracker* progress);

  // Appends the vertices of the curve from start to end (both included) in
  // the caller's direction, at most max_length metres apart (a the
  // semi-major axis in metres, e2 the squared eccentricity). azimuth gets
  // the forward azimuth at start, back_azimuth the one at end towards
  // start, both in [0, 2π); either may be null. longitude_offset is the
  // caller's running whole-turn offset, 0 at the start of each path. More
  // than 2^31 - 1 points in the array raise std::bad_alloc before anything
  // is appended.
  static void geodetic_densify_segment(double a, double e2, Geodetic_curve::Type curve,
                                       const Point_2D& start, const Point_2D& end,
                                       double max_length, double max_deviation,
                                       double rad_tolerance, double* azimuth, double* back_azimuth,
                                       Points& points, double& longitude_offset);

  // A latitude lies on a pole when it is ±π/2 or within
  // 2^-48·(1 + (|y| + π/2)/2) of it.
  // True when start lies on a pole and end not on that same pole.
  static bool check_start_for_pole_touch(const Point_2D& start, const Point_2D& end);
  // True when end lies on a pole and start not on that same pole.
  static bool check_end_for_pole_touch(const Point_2D& start, const Point_2D& end);
  // True when both lie on the same pole.
  static bool check_for_within_pole(const Point_2D& p, const Point_2D& q);

  // The multipath itself when its longitudes (unit_to_radians radians per
  // unit) need no repair, otherwise a new one whose paths step across the
  // antimeridian instead of jumping by a turn. Edges along a pole keep
  // their span.
  static std::shared_ptr<Multi_path>
  normalize_multi_path_gcs(double unit_to_radians, const std::shared_ptr<Multi_path>& multi_path);

  // The steps below are the engine's own; they are open for its tests.

  // By length, with start not greater than end; factors, when given, get
  // the fraction of the curve's length at each appended vertex.
  static void geodetic_densify_segment_(double a, double e2, Geodetic_curve::Type curve,
                                        const Point_2D& start, const Point_2D& end,
                                        double max_length, double max_deviation,
                                        double rad_tolerance, double* azimuth, double* back_azimuth,
                                        Factors* factors, Points& points, double& longitude_offset);
  // By deviation in metres, with start not greater than end.
  static void geodetic_densify_segment_by_deviation_(double a, double e2,
                                                     Geodetic_curve::Type curve,
                                                     const Point_2D& start, const Point_2D& end,
                                                     double max_deviation, double rad_tolerance,
                                                     Factors* factors, Points& points,
                                                     double& longitude_offset);
  // The bisection between left and right (engine longitudes) of the curve
  // that leaves segment_start with azimuth over length metres; appends the
  // interior vertices only.
  static void geodetic_densify_segment_by_deviation_helper_(
      double a, double e2, Geodetic_curve::Type curve, const Point_2D& segment_start, double length,
      double azimuth, const Point_2D& left, const Point_2D& right, double left_factor,
      double right_factor, double max_deviation, double rad_tolerance, Factors* factors,
      Points& points, double& longitude_offset);

  static bool check_for_local_pole_crossing_(const Point_2D& p, const Point_2D& q,
                                             double tolerance);
  static bool check_for_pole_crossing_(const Point_2D& p, const Point_2D& q, double tolerance);
  static void prep_start_for_pole_touch_(const Point_2D& start, const Point_2D& next,
                                         Factors* factors, Points& points);
  static void prep_end_for_pole_touch_(const Point_2D& previous, const Point_2D& end,
                                       Factors* factors, Points& points);
  static void prep_for_local_pole_crossing_(const Point_2D& p, const Point_2D& q, double azimuth,
                                            double north_factor, double south_factor,
                                            Factors* factors, Points& points);
  // Whether p compares greater than q, y first and then x: a segment from
  // p to q is then worked from q.
  static bool compares_greater_(const Point_2D& p, const Point_2D& q)
  {
    return p.y > q.y || (p.y == q.y && p.x > q.x);
  }
  static void rectify_start_end_(bool reverse, const Point_2D& p, const Point_2D& q,
                                 Point_2D& start, Point_2D& end);
  // ref NaN anchors the offset at x (|offset - x| ≤ π afterwards); otherwise
  // steps it by one turn when x + offset jumps more than π from ref. A
  // non-finite longitude makes the offset NaN.
  static void rectify_densified_delta_(double x, double ref, double& longitude_offset);
  // 0.5 first, then alternately below and above, moving outwards.
  static void set_scalar_divisions_(int n, double* values);
  // The chord from left to right drawn on the probe's side of the
  // antimeridian.
  static void set_deviation_line_(const Point_2D& left, const Point_2D& probe,
                                  const Point_2D& right, Point_2D& line_start, Point_2D& line_end);
  // Reverses the points (and factors) from index from on and exchanges the
  // azimuths, a null one reading as NaN.
  static void swap_densification_(double* first_azimuth, double* second_azimuth, Factors* factors,
                                  Points& points, int from);
  // x into [-π, π] by whole turns; a non-finite x becomes NaN.
  static void normalize_point_(Point_2D& point);

private:
  Geodetic_densify() = default;

  // The two walkers over a multipath: in the GCS along the curve, and in
  // the spatial reference's own coordinates shape-preservingly.
  std::shared_ptr<Multi_path> geodetic_densify_(const Multi_path& multi_path) const;
  std::shared_ptr<Multi_path> shape_preserving_densify_(const Multi_path& multi_path) const;
  // One segment from its start (canonical) in the spatial reference's
  // coordinates; factors are fractions of the great-elliptic length.
  void shape_preserving_densify_segment_(const Segment& segment, Factors* factors,
                                         Points& points) const;
  Point_2D to_geographic_(const Point_2D& p) const;
  // The walk both share: each segment through densify_segment, which
  // fills the points (and the factors when given) from the segment's start
  // and tells whether it worked the segment reversed; offset is the path's
  // running longitude offset.
  std::shared_ptr<Multi_path> walk_segments_(
      const Multi_path& multi_path,
      const std::function<void(const Segment&, bool& reverse, Factors*, Points&, double& offset)>&
          densify_segment) const;
  // All points but the last (all when last) go to the path being gathered.
  static void append_densification_no_attributes_(bool first, bool last, const Points& points,
                                                  std::vector<Point_2D>& path);
  static void append_densification_with_attributes_(bool first, bool last, const Segment& segment,
                                                    const Segment& rectified,
                                                    const Factors& factors, const Points& points,
                                                    Multi_path& result);
  static const Segment* rectify_segment_(bool reverse, const Segment& segment,
                                         Segment_buffer& buffer);

  std::shared_ptr<Spatial_reference> m_spatial_reference;
  std::shared_ptr<Spatial_reference> m_gcs;
  std::shared_ptr<Projection_transformation> m_sr_to_gcs;
  Progress_tracker* m_progress_tracker = nullptr;
  double m_semi_major_axis = 0.0;
  double m_eccentricity_squared = 0.0;
  double m_unit_to_radians = 1.0;
  double m_tolerance = 0.0;
  double m_rad_tolerance = 0.0;
  double m_max_length = -1.0;
  double m_max_deviation = -1.0;
  Geodetic_curve::Type m_curve_type = Geodetic_curve::geodesic;
};

} // namespace Geometry
} // namespace Wexo_ostrel

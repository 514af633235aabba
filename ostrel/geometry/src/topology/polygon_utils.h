// Where points lie relative to an area or a line: inside, outside or on the
// boundary of a polygon or an envelope, on or off a polyline or a segment,
// singly or in batches with a common tolerance; and whether one ring of a
// multipath lies inside another. Used by the relational, overlay and
// projection code for point/area and point/line cases.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

#include <cstdint>

namespace Wexo_ostrel {
namespace Geometry {

class Geometry;
class Multi_path;
class Point;
class Polygon;
class Polyline;
class Segment;

class Polygon_utils {
public:
  enum Pi_p_result : std::int32_t { pi_p_outside = 0, pi_p_inside = 1, pi_p_boundary = 2 };

  static Pi_p_result is_point_in_polygon_2D(const Polygon& polygon, const Point_2D& p,
                                            double tolerance);
  // An empty point is outside.
  static Pi_p_result is_point_in_polygon_2D(const Polygon& polygon, const Point& p,
                                            double tolerance);
  // Inside the ring or on it; Out_of_range_exception for a bad ring.
  static bool is_point_in_ring_2D(const Polygon& polygon, int ring, const Point_2D& p,
                                  double tolerance);
  // Inside or on an exterior ring, holes ignored.
  static bool is_point_in_any_outer_ring(const Polygon& polygon, const Point_2D& p,
                                         double tolerance);

  // Batches: results[i] for points[i]. A negative count, or null arrays with
  // points to test, raise Invalid_argument_exception.
  static void test_points_in_polygon_2D(const Polygon& polygon, const Point_2D* points, int count,
                                        double tolerance, Pi_p_result* results);
  // The boundary band is the tolerance wide in all, centred on the edges.
  static void test_points_in_envelope_2D_(const Envelope_2D& envelope, const Point_2D* points,
                                          int count, double tolerance, Pi_p_result* results);
  // A polygon or an envelope; anything else raises Invalid_call_exception.
  static void test_points_in_area_2D(const Geometry& area, const Point_2D* points, int count,
                                     double tolerance, Pi_p_result* results);
  // On the line: pi_p_boundary, else pi_p_outside.
  static void test_points_on_segment_(const Segment& segment, const Point_2D* points, int count,
                                      double tolerance, Pi_p_result* results);
  static void test_points_on_polyline_2D_(const Polyline& polyline, const Point_2D* points,
                                          int count, double tolerance, Pi_p_result* results);
  // A polyline or a segment; anything else raises Invalid_call_exception.
  static void test_points_on_line_2D(const Geometry& line, const Point_2D* points, int count,
                                     double tolerance, Pi_p_result* results);

  // Whether ring_a lies inside ring_b, decided by the first midpoint of a
  // segment of ring_a that is off ring_b's boundary.
  static bool is_ring_in_ring_2D_(const Multi_path& multi_path, int ring_a, int ring_b,
                                  double tolerance);
};

} // namespace Geometry
} // namespace Wexo_ostrel

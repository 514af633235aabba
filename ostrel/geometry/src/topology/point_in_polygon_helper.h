// Where a point lies relative to a polygon, one of its rings, or any of its
// exterior rings: a horizontal ray from the point towards decreasing x
// crosses the boundary, and the crossings are counted by the even-odd rule
// or as a winding number. A point within the tolerance of a segment lies on
// the boundary. Curves are split into parts monotonic in y first, so that a
// part meets the ray at most once.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"
#include "geometry/segment_buffer.h"

#include <algorithm>
#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Multi_path_impl;
class Point;
class Polygon;
class Quad_tree_impl;
class Segment;

class PointInPolygonHelper {
public:
  // The tolerance must not be negative (Invalid_argument_exception).
  PointInPolygonHelper(bool even_odd, double tolerance);

  void SetInputPoint(const Point_2D& p);
  // True when the point lies on this segment's border; otherwise counts the
  // segment's crossing of the ray.
  bool process_segment_(const Segment& segment);
  // The same for a line from s to e, without a segment object. Most lines
  // of a ring miss the point's band in y and are dismissed inline.
  bool process_line_(const Point_2D& s, const Point_2D& e)
  {
    if (!meets_band_(s, e))
      return false;
    return process_line_in_band_(s, e);
  }
  // What process_line_ does with a line the caller knows lies beyond a
  // nonzero tolerance from the point everywhere: the border check cannot
  // hold, so only the crossing is counted, and the point is never found on
  // the border.
  void count_line_beyond_tolerance_(const Point_2D& s, const Point_2D& e)
  {
    if (std::min(s.y, e.y) > m_point.y || std::max(s.y, e.y) < m_point.y)
      return;
    do_one_(s, e, nullptr);
  }
  // Whether the line from s to e reaches into the point's band in y (the
  // tolerance about it); process_line_ does nothing with the others.
  bool meets_band_(const Point_2D& s, const Point_2D& e) const
  {
    return meets_band_(std::min(s.y, e.y), std::max(s.y, e.y));
  }
  // The same for a line's lowest and highest y; both tests are taken,
  // without a branch between them.
  bool meets_band_(double ymin, double ymax) const
  {
    return !(ymin > m_band_upper) & !(ymax < m_band_lower);
  }
  // The band's bottom and top, for a caller that picks the lines in it itself.
  double band_lower_() const { return m_band_lower; }
  double band_upper_() const { return m_band_upper; }
  // The crossing rule for one y-monotonic segment.
  void _DoOne(const Segment& segment);
  bool test_border_(const Segment& segment) const;

  // Tests every point of a batch against the polygon, as IsPointInPolygon
  // does one by one.
  static void test_points(const Polygon& polygon, const Point_2D* points, int count,
                          double tolerance, int* results);

  int get_crossing_count() const { return m_count; }
  void reset_crossing_count() { m_count = 0; }
  bool is_on_boundary() const { return m_b_on_boundary; }
  // Lines only: count the lines a ray to the right meets, instead of those
  // to the left. Over closed rings both give the same answer.
  void set_counting_right_(bool b) { m_b_count_right = b; }

  // 0 outside, 1 inside, −1 on the boundary within the tolerance (also
  // exactly on a vertex, and under the even-odd rule on a horizontal edge,
  // with tolerance 0).
  static int IsPointInPolygon(const Polygon& polygon, const Point_2D& p, double tolerance);
  static int IsPointInPolygon(const Polygon& polygon, const Point& p, double tolerance);
  // For a caller that walks a polygon's lines itself, point after point:
  // when the walk applies (a polygon with lines only and no accelerators),
  // IsPointInPolygon answers 0 for a point outside the loose envelope grown
  // by the tolerance, and otherwise what a helper with the fill rule and
  // the tolerance finds fed every line of every ring in turn: −1 once
  // process_line_ returns true, else 1 for a nonzero crossing count, 0 for
  // none.
  struct Line_walk {
    bool applies = false;
    bool even_odd = false;
    Envelope_2D loose;
  };
  // A caller that has just queried the polygon's envelope may hand it in:
  // for lines the loose envelope is the envelope, and no second query under
  // the geometry's lock is needed.
  static Line_walk line_walk_(const Polygon& polygon, const Envelope_2D* envelope = nullptr);
  static Envelope_2D grown_envelope_(const Envelope_2D& loose, double tolerance);
  // Even-odd over the ring's segments alone. Out_of_range_exception for a
  // ring outside the storage.
  static int IsPointInRing(const Multi_path_impl& storage, int ring, const Point_2D& p,
                           double tolerance);
  // Winding over each ring of non-negative area in turn, holes ignored.
  static int is_point_in_any_outer_ring(const Polygon& polygon, const Point_2D& p,
                                        double tolerance);
  static int is_point_in_polygon_internal_(const Polygon& polygon, const Point_2D& p,
                                           double tolerance);
  static int is_point_in_polygon_internal_with_quad_tree_(const Polygon& polygon,
                                                          const Quad_tree_impl& tree,
                                                          const Point_2D& p, double tolerance);

private:
  bool process_line_in_band_(const Point_2D& s, const Point_2D& e);
  // The crossing rule between ends s and e; a curve part gives its own
  // crossing with the ray, a line (null) has it computed here.
  void do_one_(const Point_2D& s, const Point_2D& e, const Segment* curve);
  int result_() const { return m_b_on_boundary ? -1 : (m_count != 0 ? 1 : 0); }

  Point_2D m_point;
  int m_count = 0;
  // The y-monotonic parts of a curve, made on the first curve met: most
  // tests see lines only.
  std::unique_ptr<Segment_buffer[]> m_parts;
  double m_roots[10];
  double m_tolerance;
  double m_tolerance_sqr;
  double m_band_lower;
  double m_band_upper;
  bool m_b_even_odd;
  bool m_bTestBorder;
  bool m_b_on_boundary = false;
  bool m_b_count_right = false;
};

} // namespace Geometry
} // namespace Wexo_ostrel

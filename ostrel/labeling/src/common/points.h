// The engine's own geometry over plain point sequences: Points, the form
// every feature part takes inside the engine, with lazily filled caches
// (cumulative lengths, longest segment, polygon label point); positions and
// directions along lines; ring measures; Douglas-Peucker simplification that
// never lets a ring with area collapse; and the pieces of the polygon label
// point found by triangulation (fans of triangles, their chains, a convex
// hull grown inside the chain's outline).
//
// Signed areas are positive for rings running clockwise with y up. Points
// are compared exactly. Caches are written by const queries, so one Points
// must not be read from two threads at once.
#pragma once

#include "geometry/point_2d.h"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

using Point_2D = Geometry::Point_2D;
using Ring = std::vector<Point_2D>;

// A part's points. Most parts are a single point (every point feature), so
// one point is held in place and loading a point allocates nothing for it;
// longer parts live on the heap as in a std::vector. Compares equal with a
// std::vector of the same points.
class Coords : public boost::container::small_vector<Point_2D, 1> {
  using Base = boost::container::small_vector<Point_2D, 1>;

public:
  using Base::Base;
  Coords() = default;
  explicit Coords(const std::vector<Point_2D>& points) : Base(points.begin(), points.end()) {}

  friend bool operator==(const Coords& a, const std::vector<Point_2D>& b)
  {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const std::vector<Point_2D>& a, const Coords& b) { return b == a; }
  friend bool operator!=(const Coords& a, const std::vector<Point_2D>& b) { return !(a == b); }
  friend bool operator!=(const std::vector<Point_2D>& a, const Coords& b) { return !(b == a); }
};

class Points {
public:
  enum Cache_flag : std::uint8_t {
    cum_lengths_valid = 1,
    centroid_valid = 4,
    longest_segment_valid = 8
  };
  using const_iterator = Coords::const_iterator;

  Points() = default;
  explicit Points(std::size_t n) : coords(n) {}
  explicit Points(const std::vector<Point_2D>& points) : coords(points) {}
  explicit Points(Coords points) : coords(std::move(points)) {}

  std::size_t size() const { return coords.size(); }
  bool empty() const { return coords.empty(); }
  const_iterator begin() const { return coords.begin(); }
  const_iterator end() const { return coords.end(); }
  const Point_2D& operator[](std::size_t i) const { return coords[i]; }
  const Point_2D& front() const { return coords.front(); }
  const Point_2D& back() const { return coords.back(); }
  const Point_2D* data() const { return coords.data(); }
  void push_back(const Point_2D& p)
  {
    coords.push_back(p);
    cache_flags = 0;
  }

  // Exchanges everything, caches included; points on the heap stay where
  // they are.
  friend void swap(Points& a, Points& b) noexcept
  {
    a.coords.swap(b.coords);
    std::swap(a.cache_flags, b.cache_flags);
    a.cum_lengths.swap(b.cum_lengths);
    std::swap(a.longest_segment, b.longest_segment);
    std::swap(a.centroid, b.centroid);
  }

  // Entry i is the length of the line up to point i.
  const std::vector<double>& get_cum_lengths() const;
  // Total length; 0 for fewer than two points.
  double length() const;
  // The label point of this ring as a polygon with these holes: the area
  // centroid when it lies inside and there are no holes, otherwise the
  // triangulation label point. Cached.
  Point_2D get_centroid(const std::vector<Ring>& holes) const;

  Coords coords;
  mutable std::uint8_t cache_flags = 0;
  mutable std::vector<double> cum_lengths;
  mutable std::int32_t longest_segment = 0;
  mutable Point_2D centroid;
};

// (0, 0) for fewer than two points.
void position_at_distance_along_line(const Points& line, double d, Point_2D& out);
// (0, 0) for no point, the point itself for one. Distances outside [0, L]
// extrapolate along the first or last segment.
Point_2D position_at_distance_along_line(const Points& line, double d);
// The unit direction at d ((0, 0) for fewer than two points; the plain
// difference on a zero-length segment).
Point_2D angle_at_distance_along_line(const Points& line, double d);

double area(const Point_2D* first, const Point_2D* last);
inline double area(const std::vector<Point_2D>& ring)
{
  return area(ring.data(), ring.data() + ring.size());
}
inline double area(const Coords& ring)
{
  return area(ring.data(), ring.data() + ring.size());
}
double area(const Points& points, const std::vector<int>& indices);
Point_2D centroid(const Point_2D* first, const Point_2D* last);
inline Point_2D centroid(const std::vector<Point_2D>& ring)
{
  return centroid(ring.data(), ring.data() + ring.size());
}
// For closed index lists.
Point_2D centroid(const Points& points, const std::vector<int>& indices);
bool is_closed(const Point_2D* first, const Point_2D* last);
inline bool is_closed(const std::vector<Point_2D>& ring)
{
  return is_closed(ring.data(), ring.data() + ring.size());
}
inline bool is_closed(const Coords& ring)
{
  return is_closed(ring.data(), ring.data() + ring.size());
}
void close(std::vector<int>& indices);
// Inside, or on a vertex; a point on an edge between vertices is neither
// counted in nor out and depends on the rest of the ring.
bool is_pnt_on_polygon(const Point_2D* first, const Point_2D* last, const Point_2D& q);
inline bool is_pnt_on_polygon(const std::vector<Point_2D>& ring, const Point_2D& q)
{
  return is_pnt_on_polygon(ring.data(), ring.data() + ring.size(), q);
}
// A proper crossing: touching ends and collinear overlaps do not count.
bool do_lines_intersect(const Point_2D& a1, const Point_2D& a2, const Point_2D& b1,
                        const Point_2D& b2);

// Douglas-Peucker with tolerance t; a closed ring with area whose result
// has none is simplified again with half the tolerance. A tolerance of 0
// or one that is not finite gives a copy.
std::vector<Point_2D> simplify(const std::vector<Point_2D>& points, double t);
// The same of [first, last) into out, whose points it replaces: a caller
// that keeps out for many rings allocates only when one is longer than any
// before.
void simplify(const Point_2D* first, const Point_2D* last, double t, std::vector<Point_2D>& out);
// The same for a feature part: the copy keeps the caches, a reduced result
// starts with none.
Points simplify(const Points& points, double t);
// Appends the interior points of [first, last] (last included in the range)
// that squared tolerance s keeps.
void next_douglas_poiker_iteration(double s, const Point_2D* first, const Point_2D* last,
                                   std::vector<Point_2D>& out);

struct Triangle {
  Point_2D v[3];
};

struct Link {
  Triangle* triangle = nullptr;
  Link* prev = nullptr;
  Link* next = nullptr;
};

// Twice the signed area, positive counter-clockwise. Inline: every step
// from the triangles to the fan's chains weighs triangles.
inline double triangle_area_2(const Triangle& t)
{
  const Point_2D& a = t.v[0];
  const Point_2D& b = t.v[1];
  const Point_2D& c = t.v[2];
  return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}
// Index of the first triangle of greatest absolute area; the list must not
// be empty.
std::size_t find_largest_triangle(const std::vector<Triangle>& triangles);
// The heaviest fan round one of t's vertices.
std::vector<Triangle> find_largest_triangle_fan(const Triangle& t, const std::vector<Triangle>& all,
                                                Point_2D& fan_point);
void make_coincident_point_first_point(std::vector<Triangle>& fan, const Point_2D& fan_point);
void ensure_triangles_have_same_winding(std::vector<Triangle>& fan);
// One link per fan triangle; the links point into fan.
void link_triangles_in_fan(std::vector<Triangle>& fan, std::vector<Link>& links);
// Whether link is start or is reached from it along next or prev, taking
// at most link_count steps each way (the links may form a loop).
bool is_link_in_connected_set(const Link* link, const Link* start, std::size_t link_count);
// -1 when there is no link or no chain with area.
int find_largest_connect_set_in_fan(const std::vector<Link>& links);
void create_polygon_from_links(const std::vector<Link>& links, int head, Points& out);
std::vector<Point_2D> create_polygon_for_tesselation(const std::vector<Point_2D>& ring);
// The same into out, whose points it replaces.
void create_polygon_for_tesselation(const Point_2D* first, const Point_2D* last,
                                    std::vector<Point_2D>& out);
// The triangles of the rings under the odd winding rule (each ring open,
// without its closing point).
std::vector<Triangle> tesselate_polygon(const std::vector<Point_2D>& outer,
                                        const std::vector<Ring>& holes);

// Grows convex vertex chains inside a closed polygon and finds the largest.
class Internal_convex_hull_generator {
public:
  explicit Internal_convex_hull_generator(const Points& polygon);
  ~Internal_convex_hull_generator();

  void find_hull(int start, std::vector<int>& hull,
                 const std::function<void(int)>& on_reject) const;
  bool is_valid_addition(const std::vector<int>& hull, int i) const;
  // The first ring point when the polygon has fewer than three vertices.
  Point_2D find_largest_hull_centroid() const;

  const Points& points;
  int n;

private:
  int wrap(int i) const { return i < 0 ? i + n : (i >= n ? i - n : i); }
  const Point_2D& vertex(int i) const { return points[static_cast<std::size_t>(wrap(i))]; }
  // What the segment from vertex i to vertex j (both wrapped) allows: bit 1
  // when its midpoint lies inside, bit 2 when it crosses no edge that does
  // not end at i or j; without `midpoint` bit 1 is left out (0) and the
  // midpoint not placed. Every hull asks about the same few pairs, so small
  // polygons keep the answers.
  unsigned segment_tests(int i, int j, bool midpoint = true) const;

  static constexpr int max_kept_vertices_ = 128;
  mutable std::vector<std::uint8_t> kept_tests_;
  // Bounds the rounding of the side products segment_tests forms (infinite
  // or NaN where the points give none, which keeps every edge tested).
  double side_error_ = 0.0;
};

// The centroid of the largest convex hull inside the heaviest chain of the
// heaviest fan of these triangles of the ring; (0, 0) for no triangle.
Point_2D label_point_of_triangles(const std::vector<Point_2D>& outer,
                                  const std::vector<Triangle>& triangles);
Point_2D label_point_of_triangles(const Point_2D* first, const Point_2D* last,
                                  const std::vector<Triangle>& triangles);
// The label point of a polygon by triangulation.
Point_2D calculate_centroid_triangulate_method(const std::vector<Point_2D>& outer,
                                               const std::vector<Ring>& holes);

std::ostream& operator<<(std::ostream& out, const Points& points);
std::ostream& operator<<(std::ostream& out, const Triangle& t);
std::ostream& operator<<(std::ostream& out, const Link& link);

} // namespace Labeling
} // namespace Wexo_ostrel

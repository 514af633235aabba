// Vertex numbers gathered by the text readers before the geometry is made:
// flat arrays that grow geometrically (no allocation per vertex), handed to
// the geometry's streams in one piece at the end.
#pragma once

#include "geometry/multi_path.h"
#include "geometry/multi_point.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/point_2d.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Polygon;

[[noreturn]] void throw_too_many_vertices();

// Vertex numbers of one kind of geometry, gathered before the geometry is
// made. The third and fourth numbers exist only once some vertex brought
// them; earlier vertices then read NaN.

struct Vertex_gatherer {
  std::vector<Point_2D> xy;
  std::vector<double> third;
  std::vector<double> fourth;
  bool has_third = false;
  bool has_fourth = false;

  int size() const { return static_cast<int>(xy.size()); }

  // Empty again, keeping the arrays' room.
  void clear()
  {
    xy.clear();
    third.clear();
    fourth.clear();
    has_third = false;
    has_fourth = false;
  }

  // Room for at most n vertices of `count` numbers each, taken once (a
  // binary record bounds its vertex count by its size), so that the arrays
  // do not grow, and copy, vertex by vertex.
  void reserve(std::size_t n, int count)
  {
    xy.reserve(n);
    if (count >= 3)
      third.reserve(n);
    if (count >= 4)
      fourth.reserve(n);
  }

  void add(const double* v, int count)
  {
    // Point counts are int32 throughout the engine.
    if (xy.size() >= static_cast<std::size_t>(INT_MAX / 2))
      throw_too_many_vertices();
    const double nan_value = std::numeric_limits<double>::quiet_NaN();
    add_extra(third, has_third, count >= 3, count >= 3 ? v[2] : nan_value);
    add_extra(fourth, has_fourth, count >= 4, count >= 4 ? v[3] : nan_value);
    xy.emplace_back(v[0], v[1]);
  }

  // n vertices of x and y from 16n bytes as a binary record stores them
  // (reversed: in the other byte order), each as add() would take it.
  void add_xy(const char* bytes, std::size_t n, bool reversed)
  {
    if (has_third || has_fourth || xy.size() + n > static_cast<std::size_t>(INT_MAX / 2)) {
      for (std::size_t i = 0; i < n; ++i) {
        const double v[2] = {read_(bytes + 16 * i, reversed), read_(bytes + 16 * i + 8, reversed)};
        add(v, 2);
      }
      return;
    }
    static_assert(sizeof(Point_2D) == 16, "a vertex is its two numbers");
    const std::size_t first = xy.size();
    xy.resize(first + n);
    Point_2D* out = xy.data() + first;
    if (!reversed) {
      std::memcpy(static_cast<void*>(out), bytes, 16 * n);
      return;
    }
    for (std::size_t i = 0; i < n; ++i)
      out[i] = Point_2D(read_(bytes + 16 * i, true), read_(bytes + 16 * i + 8, true));
  }

  void drop_last()
  {
    xy.pop_back();
    if (has_third)
      third.pop_back();
    if (has_fourth)
      fourth.pop_back();
  }

  // A path of one vertex (from first on) gets it a second time.
  void complete_single_vertex_path(int first)
  {
    if (size() - first != 1)
      return;
    double again[4] = {xy.back().x, xy.back().y, has_third ? third.back() : 0.0,
                       has_fourth ? fourth.back() : 0.0};
    add(again, 2 + (has_third ? 1 : 0) + (has_fourth ? 1 : 0));
  }

  // A ring (from first on) of more than two vertices whose last vertex
  // repeats its first loses the repeat. nan_equal: two NaNs count as equal.
  void drop_closing_vertex(int first, bool nan_equal)
  {
    const int last = size() - 1;
    if (last - first + 1 <= 2)
      return;
    auto same = [nan_equal](double a, double b) {
      return a == b || (nan_equal && a != a && b != b);
    };
    bool equal = same(xy[first].x, xy[last].x) && same(xy[first].y, xy[last].y);
    if (has_third)
      equal = equal && same(third[first], third[last]);
    if (has_fourth)
      equal = equal && same(fourth[first], fourth[last]);
    if (equal)
      drop_last();
  }

private:
  static double read_(const char* bytes, bool reversed)
  {
    std::uint64_t bits;
    std::memcpy(&bits, bytes, sizeof bits);
    if (reversed)
      bits = __builtin_bswap64(bits);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  void add_extra(std::vector<double>& values, bool& exists, bool given, double value)
  {
    if (!exists) {
      if (!given)
        return;
      values.assign(xy.size(), std::numeric_limits<double>::quiet_NaN());
      exists = true;
    }
    values.push_back(value);
  }
};

// Adds the attributes that has_z and has_m claim and hands them the
// gathered numbers (the M numbers are the fourth ones with Z, else the
// third); numbers nobody claims are dropped.
void install_attributes(Multi_vertex_geometry& g, const Vertex_gatherer& v, bool has_z, bool has_m);

// A polygon (every path closed) or polyline of the gathered vertices, one
// path from each start to the next.
std::shared_ptr<Multi_path> make_multi_path(bool polygon, const Vertex_gatherer& v,
                                            const std::vector<int>& starts, bool has_z, bool has_m);
// Reverses, in the gathered arrays, every exterior ring that is not
// clockwise and every hole that is, each keeping its first vertex, so that
// the polygon made from them stores rings as the engine expects. A ring with
// an infinite x or y is refused (Invalid_argument_exception).
void orient_rings(Vertex_gatherer& v, const std::vector<int>& starts,
                  const std::vector<bool>& exterior);
// The same for the x and y of count vertices in rings that start where
// starts says, exterior giving each ring's role.
void orient_rings(Point_2D* xy, int count, const int* starts, const bool* exterior, int rings);
// The same for one exterior ring of count x, y pairs in place, with the
// box of its vertices (as merging them in order gives it) found in the
// same pass: true with the box filled, false when the ring was reversed
// or starts at a NaN x, and the box is then to be taken from the vertices.
bool orient_exterior_ring(double* xy, int count, Envelope_2D& box);
// The simplicity mark of an imported polygon, just made and held by the
// importer alone: simple at tolerance 0 unless the import flags leave it
// unknown.
void mark_imported_polygon(Polygon& polygon, int import_flags);
std::shared_ptr<Multi_point> make_multi_point(const Vertex_gatherer& v, bool has_z, bool has_m);

} // namespace Geometry
} // namespace Wexo_ostrel

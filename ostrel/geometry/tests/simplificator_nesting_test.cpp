// The simplificator on rings that neither cross nor touch: which rings are
// holes comes from how deep each one is nested, whichever way it runs, and
// every hole must follow the exterior ring right around it. Random trees of
// nested convex rings, and rings that touch another, against the tree they
// were made from.
#include "topology/simplificator.h"

#include "geometry/polygon.h"
#include "polygon_rings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using Ring = std::vector<Point_2D>;

namespace {

struct Made_ring {
  Ring points;
  int depth;
  int parent; // index in the list, -1 at the top
};

// A convex ring inscribed in the box, from a random vertex and either way
// round, and the box its children may take (inside the ellipse the ring
// lies on, so inside the ring too once the ring has enough vertices).
void make_tree(std::mt19937& rng, double x0, double y0, double x1, double y1, int depth, int parent,
               std::vector<Made_ring>& out)
{
  std::uniform_real_distribution<double> unit(0, 1);
  const int n = 8 + static_cast<int>(rng() % 9);
  std::vector<double> angles;
  for (int i = 0; i < n; ++i)
    angles.push_back((i + 0.2 + 0.6 * unit(rng)) * 2 * M_PI / n);
  const double cx = 0.5 * (x0 + x1), cy = 0.5 * (y0 + y1), rx = 0.5 * (x1 - x0),
               ry = 0.5 * (y1 - y0);
  Ring ring;
  for (double a : angles)
    ring.emplace_back(cx + rx * std::cos(a), cy + ry * std::sin(a));
  if (rng() % 2)
    std::reverse(ring.begin(), ring.end());
  std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(rng() % ring.size()),
              ring.end());
  const int self = static_cast<int>(out.size());
  out.push_back({ring, depth, parent});
  if (depth == 4)
    return;
  // The largest box inside the ring's polygon: the inscribed ellipse's
  // rectangle, shrunk for the chords between vertices at most 3/8 turn apart.
  const double shrink = 0.70710678 * std::cos(0.8 * M_PI / n) * 0.9;
  const double ix0 = cx - rx * shrink, ix1 = cx + rx * shrink, iy0 = cy - ry * shrink,
               iy1 = cy + ry * shrink;
  const int children = static_cast<int>(rng() % 4);
  for (int c = 0; c < children; ++c) {
    const double w = (ix1 - ix0) / children;
    const double a = ix0 + c * w;
    make_tree(rng, a + 0.05 * w, iy0 + 0.05 * (iy1 - iy0), a + 0.95 * w, iy1 - 0.05 * (iy1 - iy0),
              depth + 1, self, out);
  }
}

bool yx_less(const Point_2D& a, const Point_2D& b)
{
  return a.y < b.y || (a.y == b.y && a.x < b.x);
}

struct Settled {
  std::vector<Ring> point_sets; // per path, in path order, sorted
  std::vector<bool> exterior;
  std::vector<double> areas;
};

Settled simplify(const std::vector<Ring>& rings)
{
  Edit_shape shape;
  const int g = shape.add_geometry(*polygon(rings));
  Simplificator::execute(shape, g, -1, false);
  shape.dbg_verify_integrity();
  Settled out;
  for (int p = shape.get_first_path(g); p != -1; p = shape.get_next_path(p)) {
    Ring points;
    int v = shape.get_first_vertex(p);
    for (int i = 0; i < shape.get_path_size(p); ++i, v = shape.get_next_vertex(v))
      points.push_back(shape.get_xy(v));
    std::sort(points.begin(), points.end(), yx_less);
    out.point_sets.push_back(points);
    out.exterior.push_back(shape.is_exterior_path(p));
    out.areas.push_back(shape.get_ring_area(p));
    EXPECT_EQ(shape.get_last_vertex(p), shape.get_prev_vertex(shape.get_first_vertex(p)));
  }
  return out;
}

// Which made ring a path is: the rings keep their vertices.
int made_index(const std::vector<Made_ring>& made, const Ring& points)
{
  for (std::size_t i = 0; i < made.size(); ++i) {
    Ring mine = made[i].points;
    std::sort(mine.begin(), mine.end(), yx_less);
    if (mine == points)
      return static_cast<int>(i);
  }
  return -1;
}

// Holes by odd depth, the way round by role, each hole after its parent
// with only holes between, and exterior rings in their input order.
void expect_nesting(const std::vector<Made_ring>& made, const std::vector<int>& input_order,
                    const Settled& got)
{
  ASSERT_EQ(got.point_sets.size(), made.size());
  int last_exterior = -1;
  std::vector<int> exteriors;
  for (std::size_t p = 0; p < got.point_sets.size(); ++p) {
    const int i = made_index(made, got.point_sets[p]);
    ASSERT_NE(i, -1);
    const Made_ring& ring = made[static_cast<std::size_t>(i)];
    const bool exterior = ring.depth % 2 == 0;
    EXPECT_EQ(got.exterior[p], exterior) << "path " << p;
    EXPECT_EQ(got.areas[p] > 0, exterior) << "path " << p;
    if (exterior) {
      last_exterior = i;
      exteriors.push_back(i);
    } else {
      EXPECT_EQ(ring.parent, last_exterior) << "path " << p;
    }
  }
  std::vector<int> expected;
  for (int i : input_order)
    if (made[static_cast<std::size_t>(i)].depth % 2 == 0)
      expected.push_back(i);
  EXPECT_EQ(exteriors, expected);
}

} // namespace

TEST(Simplificator_nesting, random_nested_rings_take_the_role_of_their_depth)
{
  std::mt19937 rng(20261220);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<Made_ring> made;
    const int tops = 1 + static_cast<int>(rng() % 3);
    for (int t = 0; t < tops; ++t)
      make_tree(rng, 100.0 * t, 0, 100.0 * t + 90, 90 + 10.0 * t, 0, -1, made);
    std::vector<int> order(made.size());
    for (std::size_t i = 0; i < order.size(); ++i)
      order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<Ring> rings;
    for (int i : order)
      rings.push_back(made[static_cast<std::size_t>(i)].points);
    expect_nesting(made, order, simplify(rings));
  }
}

TEST(Simplificator_nesting, rings_that_touch_or_share_a_point_still_nest)
{
  // The hole's lowest vertex on the shell's bottom edge or side, on a shell
  // vertex, and a second shell's vertex on the first shell: each touch is a
  // point where nesting cannot be read off one vertex.
  const Ring shell = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  const Ring shell_ccw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Ring hole_on_edge = {{5, 0}, {3, 4}, {5, 8}, {7, 4}};
  const Ring hole_on_side = {{10, 2}, {7, 4}, {9, 8}};
  const Ring hole_on_vertex = {{0, 0}, {4, 6}, {6, 4}};
  const Ring touching_shell = {{10, 5}, {12, 8}, {14, 5}, {12, 2}};
  const Ring island = {{4.5, 3}, {4.5, 5}, {5.5, 5}, {5.5, 3}};
  struct Case {
    const char* name;
    std::vector<Made_ring> made;
    std::vector<int> order;
  };
  const std::vector<Case> cases = {
      {"hole on the shell's edge", {{shell, 0, -1}, {hole_on_edge, 1, 0}}, {1, 0}},
      {"hole on the shell's side", {{shell, 0, -1}, {hole_on_side, 1, 0}}, {0, 1}},
      {"hole on a shell vertex", {{shell_ccw, 0, -1}, {hole_on_vertex, 1, 0}}, {0, 1}},
      {"shells touching", {{touching_shell, 0, -1}, {shell, 0, -1}}, {0, 1}},
      {"island in a hole on the edge",
       {{shell, 0, -1}, {hole_on_edge, 1, 0}, {island, 2, 1}},
       {2, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Ring> rings;
    for (int i : c.order)
      rings.push_back(c.made[static_cast<std::size_t>(i)].points);
    expect_nesting(c.made, c.order, simplify(rings));
  }
}

// Ring orientation fixer: which rings become exterior rings or holes, and
// the path order that puts every hole right after its exterior ring.
#include "topology/ring_orientation_fixer.h"

#include "geometry/polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using Ring = std::vector<Point_2D>;

namespace {

// The vectors run in parallel: index k in each of them describes the k-th path of the result.
struct Fixed {
  bool changed;
  std::vector<Point_2D> first_points; // per path, in path order
  std::vector<bool> exterior;
  std::vector<double> areas; // per path, clockwise positive
  std::vector<int> sizes;
};

// Runs the fixer on one polygon built from the rings, in the given order, and reads the result
// back path by path. Each ring needs at least one point, since r[0] is read unchecked, and its
// closing point is not repeated.
Fixed fix(const std::vector<Ring>& rings, bool fix_self_tangency = false)
{
  Polygon polygon;
  for (const Ring& r : rings) {
    polygon.start_path(r[0]);
    for (std::size_t i = 1; i < r.size(); ++i)
      polygon.line_to(r[i]);
  }
  Edit_shape shape;
  int g = shape.add_geometry(polygon);
  Dynamic_array<int, 10> vertices;
  for (int p = shape.get_first_path(g); p != -1; p = shape.get_next_path(p)) {
    int v = shape.get_first_vertex(p);
    // Counted by path size because a ring's vertices are linked in a circle: following next links
    // alone would go round again instead of ending.
    for (int i = 0; i < shape.get_path_size(p); ++i, v = shape.get_next_vertex(v))
      vertices.add(v);
  }
  // The fixer is handed the vertices of all rings in one list, so they are sorted together by y
  // and then copied into it in that order.
  shape.sort_vertices_simple_by_y_(vertices, 0, vertices.size());
  Index_multi_dc_list sorted;
  int list = sorted.create_list(0);
  for (int i = 0; i < vertices.size(); ++i)
    sorted.add_element(list, vertices[i]);

  Fixed out;
  out.changed = Ring_orientation_fixer::execute(shape, g, &sorted, fix_self_tangency);
  shape.dbg_verify_integrity();
  // Paths are walked afresh from the geometry, as the fixer may have reordered or split them.
  for (int p = shape.get_first_path(g); p != -1; p = shape.get_next_path(p)) {
    out.first_points.push_back(shape.get_xy(shape.get_first_vertex(p)));
    out.exterior.push_back(shape.is_exterior_path(p));
    out.areas.push_back(shape.get_ring_area(p));
    out.sizes.push_back(shape.get_path_size(p));
    // The path's last vertex is the one before its first, after any change.
    EXPECT_EQ(shape.get_last_vertex(p), shape.get_prev_vertex(shape.get_first_vertex(p)));
  }
  return out;
}

// Outer, island and beside run clockwise, the inner holes counterclockwise, so each ring already
// has the direction its role needs.
const Ring outer = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
const Ring inner_hole = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
const Ring island = {{4, 4}, {4, 6}, {6, 6}, {6, 4}};
const Ring beside = {{20, 0}, {20, 10}, {30, 10}, {30, 0}};
const Ring beside_hole = {{22, 2}, {28, 2}, {28, 8}, {22, 8}};

} // namespace

// Moving paths alone does not count as a change, so changed stays false even where the order
// differs. In the last case the island lies inside a hole yet is a shell of its own: it keeps its
// first place, and outer follows with its hole behind it.
TEST(Ring_orientation_fixer, rings_take_their_roles_and_holes_follow_their_shells)
{
  struct Case {
    const char* name;
    std::vector<Ring> rings;
    std::vector<Point_2D> first_points;
    std::vector<bool> exterior;
  };
  const std::vector<Case> cases = {
      {"one clockwise ring", {outer}, {{0, 0}}, {true}},
      {"two shells keep their order", {beside, outer}, {{20, 0}, {0, 0}}, {true, true}},
      {"hole before its shell", {inner_hole, outer}, {{0, 0}, {2, 2}}, {true, false}},
      {"holes gathered behind their shells",
       {outer, beside, inner_hole, beside_hole},
       {{0, 0}, {2, 2}, {20, 0}, {22, 2}},
       {true, false, true, false}},
      {"island in a hole",
       {island, inner_hole, outer},
       {{4, 4}, {0, 0}, {2, 2}},
       {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixed got = fix(c.rings);
    EXPECT_FALSE(got.changed);
    EXPECT_EQ(got.first_points, c.first_points);
    EXPECT_EQ(got.exterior, c.exterior);
  }
}

TEST(Ring_orientation_fixer, rings_running_the_wrong_way_are_reversed_and_loops_split)
{
  const Ring counterclockwise = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // Listed with area +36; as a hole inside outer it must come out as -36.
  const Ring clockwise_inner = {{2, 2}, {2, 8}, {8, 8}, {8, 2}};
  // Touches itself at (5, 5): two squares joined at a corner.
  const Ring figure_eight = {{0, 0}, {0, 5}, {5, 5}, {5, 10}, {10, 10}, {10, 5}, {5, 5}, {5, 0}};
  struct Case {
    const char* name;
    std::vector<Ring> rings;
    bool fix_self_tangency;
    std::vector<bool> exterior;
    std::vector<double> areas;
    std::vector<int> sizes;
  };
  // The figure eight has 8 vertices with (5, 5) among them twice. Split there, it gives two rings
  // of 4 vertices and area 25, neither inside the other, so both are exterior.
  const std::vector<Case> cases = {
      {"one counterclockwise ring", {counterclockwise}, false, {true}, {100}, {4}},
      {"clockwise square in a clockwise square",
       {outer, clockwise_inner},
       false,
       {true, false},
       {100, -36},
       {4, 4}},
      {"figure eight", {figure_eight}, true, {true, true}, {25, 25}, {4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixed got = fix(c.rings, c.fix_self_tangency);
    EXPECT_TRUE(got.changed);
    EXPECT_EQ(got.exterior, c.exterior);
    EXPECT_EQ(got.areas, c.areas);
    EXPECT_EQ(got.sizes, c.sizes);
  }
}

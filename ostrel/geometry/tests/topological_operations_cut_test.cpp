// Cutting a polygon along a polyline on the topology graph: which faces
// become cuts, their areas and the side of the cutter each records.
#include "overlay/topological_operations.h"

#include "topology/edit_shape.h"

#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "polygon_rings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

struct Cut_result {
  std::vector<double> areas; // in the order of the cuts
  std::vector<int> sides;
};

Cut_result cut(const Polygon& polygon, const std::vector<std::vector<Point_2D>>& cutter_paths,
               bool with_sides)
{
  Polyline cutter;
  for (const auto& p : cutter_paths)
    cutter.add_path(p.data(), static_cast<int>(p.size()), true);
  auto shape = std::make_shared<Edit_shape>();
  const int side_index = with_sides ? shape->create_geometry_user_index() : -1;
  const int hp = shape->add_geometry(polygon);
  const int hc = shape->add_geometry(cutter);
  Topological_operations ops;
  ops.set_edit_shape_crack_and_cluster(shape, 1e-9, nullptr);
  Dynamic_array<int, 10> cuts;
  ops.cut(side_index, hp, hc, cuts);
  Cut_result r;
  for (int i = 0; i < cuts.size(); ++i) {
    r.areas.push_back(shape->get_geometry(cuts[i])->calculate_area_2D());
    r.sides.push_back(with_sides ? shape->get_geometry_user_index(cuts[i], side_index) : -1);
  }
  return r;
}

std::shared_ptr<Polygon> square(double x0, double y0, double x1, double y1)
{
  return polygon({{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}});
}

} // namespace

TEST(Topological_operations_cut, faces_bounded_by_the_cutter_become_cuts)
{
  const auto sq = square(0, 0, 10, 10);
  // Once across: two halves; the left one has the cutter running against
  // its boundary (2), the right one with it (1). Equal areas may come in
  // either order.
  Cut_result r = cut(*sq, {{{5, -1}, {5, 11}}}, true);
  ASSERT_EQ(r.areas.size(), 2u);
  EXPECT_DOUBLE_EQ(r.areas[0], 50);
  EXPECT_DOUBLE_EQ(r.areas[1], 50);
  std::sort(r.sides.begin(), r.sides.end());
  EXPECT_EQ(r.sides, (std::vector<int>{1, 2}));

  // Unequal pieces come smaller first; without a side index nothing is
  // recorded.
  r = cut(*sq, {{{2, -1}, {2, 11}}}, false);
  ASSERT_EQ(r.areas.size(), 2u);
  EXPECT_NEAR(r.areas[0], 20, 1e-9);
  EXPECT_NEAR(r.areas[1], 80, 1e-9);
  EXPECT_EQ(r.sides, (std::vector<int>{-1, -1}));

  // A strip between two cutter paths running the same way is bounded by
  // one edge with and one against the cutter: 3.
  r = cut(*sq, {{{3, -1}, {3, 11}}, {{7, -1}, {7, 11}}}, true);
  ASSERT_EQ(r.areas.size(), 3u);
  std::vector<std::pair<double, int>> pieces;
  for (std::size_t i = 0; i < r.areas.size(); ++i)
    pieces.emplace_back(r.areas[i], r.sides[i]);
  std::sort(pieces.begin(), pieces.end());
  EXPECT_EQ(pieces[2], (std::pair<double, int>(40, 3)));
}

TEST(Topological_operations_cut, a_cutter_that_misses_or_touches_gives_nothing)
{
  const auto sq = square(0, 0, 10, 10);
  EXPECT_TRUE(cut(*sq, {{{20, 0}, {20, 10}}}, true).areas.empty());
  EXPECT_TRUE(
      cut(*sq, {{{12, 12}, {10, 10}, {12, 8}}}, true).areas.empty()); // a corner from outside
  EXPECT_TRUE(cut(*sq, {{{12, 5}, {10, 5}}}, true).areas.empty());    // ends on the boundary
}

// A hole inside a cut face is not part of the cut: the cut is the face's
// outer cycle (the caller restores holes).
TEST(Topological_operations_cut, a_cut_is_the_outer_cycle_of_its_face)
{
  const auto holed =
      polygon({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}});
  const Cut_result r = cut(*holed, {{{5, -1}, {5, 11}}}, true);
  ASSERT_EQ(r.areas.size(), 2u);
  EXPECT_DOUBLE_EQ(r.areas[0], 50);
  EXPECT_DOUBLE_EQ(r.areas[1], 50);
}

TEST(Topological_operations_cut, only_a_line_cuts_only_an_area)
{
  auto shape = std::make_shared<Edit_shape>();
  const int hp = shape->add_geometry(*square(0, 0, 10, 10));
  const Point_2D pts[] = {{5, 5}};
  const int hm = shape->add_geometry(Multi_point(pts, 1));
  Topological_operations ops;
  ops.set_edit_shape_crack_and_cluster(shape, 1e-9, nullptr);
  Dynamic_array<int, 10> cuts;
  EXPECT_THROW(ops.cut(-1, hp, hm, cuts), Common::Internal_error_exception);
}

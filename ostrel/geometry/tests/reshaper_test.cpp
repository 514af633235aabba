// Reshaping polylines and polygons by a reshaping line: the spliced paths,
// the larger ring of a polygon, the cases that give no result, and the
// attributes carried to the ends of the spliced part.
#include "overlay/reshaper.h"

#include "geometry/operators/operator_reshape.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "polyline_paths.h"
#include "path_vertices.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

using Path = std::vector<Point_2D>;

std::shared_ptr<Multi_path> reshape(const Multi_path& a, const Polyline& b)
{
  return Operator_reshape::local()->execute(a, b, nullptr, nullptr);
}

const Path over_the_middle = {{2, -1}, {2, 1}, {8, 1}, {8, -1}};

} // namespace

TEST(Reshaper, polylines_are_spliced)
{
  const Polyline a = polyline({{{0, 0}, {10, 0}}});
  const std::vector<Path> expected = {{{0, 0}, {2, 0}, {2, 1}, {8, 1}, {8, 0}, {10, 0}}};
  auto r = reshape(a, polyline({over_the_middle}));
  ASSERT_TRUE(r);
  EXPECT_EQ(paths_of(*r), expected);
  // Drawn the other way, the spliced part is turned round.
  r = reshape(a, polyline({{over_the_middle.rbegin(), over_the_middle.rend()}}));
  ASSERT_TRUE(r);
  EXPECT_EQ(paths_of(*r), expected);

  // Both meetings on one segment of b.
  r = reshape(a, polyline({{{3, -1}, {7, 1}}}));
  EXPECT_FALSE(r); // crosses once only
  r = reshape(polyline({{{0, 0}, {10, 0}, {10, 10}}}), polyline({{{5, -1}, {11, 5}}}));
  ASSERT_TRUE(r);
  EXPECT_EQ(paths_of(*r).front().size(), 4u);

  // A line from the first path to the second joins them where the first
  // one was.
  const Polyline two = polyline({{{0, 0}, {10, 0}}, {{0, 5}, {10, 5}}, {{0, 9}, {10, 9}}});
  r = reshape(two, polyline({{{5, -1}, {5, 6}}}));
  ASSERT_TRUE(r);
  EXPECT_EQ(paths_of(*r),
            (std::vector<Path>{{{0, 0}, {5, 0}, {5, 5}, {10, 5}}, {{0, 9}, {10, 9}}}));
}

TEST(Reshaper, what_gives_no_result)
{
  const Polyline a = polyline({{{0, 0}, {10, 0}}});
  EXPECT_FALSE(reshape(a, polyline({{{5, -1}, {5, 1}}}))); // one crossing
  EXPECT_FALSE(reshape(a, polyline({{{0, 5}, {10, 5}}}))); // none
  EXPECT_FALSE(
      reshape(a, polyline({{{4, 1}, {5, 0}, {6, 1}}}))); // met at an inner vertex of b only
  EXPECT_FALSE(reshape(Polyline(), a));
  EXPECT_FALSE(reshape(a, Polyline()));
  EXPECT_THROW(reshape(a, polyline({{{2, -1}, {2, 1}}, {{8, -1}, {8, 1}}})),
               Common::Not_implemented_exception);
}

TEST(Reshaper, polygons_keep_the_larger_ring)
{
  Polygon square;
  const Point_2D ring[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  square.add_path(ring, 4, true);
  auto r = reshape(square, polyline({{{-1, 5}, {5, 5}, {5, 11}}}));
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(r->calculate_area_2D(), 75);
  // From the other end the same ring wins.
  r = reshape(square, polyline({{{5, 11}, {5, 5}, {-1, 5}}}));
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(r->calculate_area_2D(), 75);

  // b starts in the hole and meets the hole's ring once: the outer ring is
  // reshaped by b taken from its other end.
  Polygon holed = square;
  const Point_2D hole[] = {{4, 4}, {6, 4}, {6, 6}, {4, 6}};
  holed.add_path(hole, 4, true);
  r = reshape(holed, polyline({{{5, 5}, {5, 8}, {12, 8}, {12, 2}, {8, 2}}}));
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(r->calculate_area_2D(), 100 - 4 + 2 * 6);
}

// The ends of the spliced part take a's z there; its inner vertices are
// interpolated between them.
TEST(Reshaper, z_of_a_reaches_the_spliced_ends)
{
  Polyline a;
  a.add_attribute(Vertex_description::enum_z);
  a.start_path(Point(0, 0, 0));
  a.line_to(Point(10, 0, 10));
  const auto r = reshape(a, polyline({over_the_middle}));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->get_point_count(), 6);
  const double z[] = {0, 2, 2.75, 7.25, 8, 10};
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(r->get_xyz(i).z, z[i], 1e-9) << i;
}

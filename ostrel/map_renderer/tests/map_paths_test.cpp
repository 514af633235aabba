// Whole paths between the screen and the map: contours become parts, the
// line that only closes a contour is left out, closed parts come back
// closed, and curves are refused.
#include <gtest/gtest.h>

#include "common/exception.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "map_test_support.h"
#include "platform/sk_path.h"

namespace {

namespace geo = Wexo_ostrel::Geometry;
using map_renderer_test::make_map;
using map_renderer_test::Running_map;

TEST(Map_paths, ScreenPathsBecomeOpenParts)
{
  // No wait is needed here: the fixture has had its first pulse, so the view that the conversion
  // relies on exists already.
  Running_map r;
  SkPath screen;
  screen.moveTo(0, 0);
  screen.lineTo(10, 0);
  screen.lineTo(10, 10);
  screen.close();
  screen.moveTo(32, 24);
  screen.lineTo(64, 48);
  geo::Polyline map_path;
  ASSERT_TRUE(r.map->display_to_map(map_path, screen));
  ASSERT_EQ(map_path.get_path_count(), 2);
  // Three points, not four: close() adds no copy of the starting point.
  EXPECT_EQ(map_path.get_path_size(0), 3);
  EXPECT_FALSE(map_path.is_closed_path(0));
  // 10 map units per pixel about (320, 240): the top left is (0, 480).
  EXPECT_EQ(map_path.get_xy(0), geo::Point_2D(0, 480));
  // Screen y grows downwards and map y upwards, so pixel (10, 10) becomes (10 * 10, 480 - 10 * 10)
  // = (100, 380).
  EXPECT_EQ(map_path.get_xy(2), geo::Point_2D(100, 380));
  // Point indices run on across parts: index 3 is the first point of the second part, the window's
  // centre.
  EXPECT_EQ(map_path.get_xy(3), geo::Point_2D(320, 240));

  SkPath single;
  single.moveTo(5, 5);
  // A lone moveTo has no segment to convert, so it yields false just as an empty path does.
  EXPECT_FALSE(r.map->display_to_map(map_path, single));
  EXPECT_FALSE(r.map->display_to_map(map_path, SkPath()));
}

TEST(Map_paths, CurvesAreRefused)
{
  Running_map r;
  SkPath screen;
  screen.moveTo(0, 0);
  screen.cubicTo(1, 1, 2, 2, 3, 3);
  geo::Polyline map_path;
  try {
    r.map->display_to_map(map_path, screen);
    // Reached only when nothing is thrown; without it a silent conversion would pass.
    FAIL() << "a cubic was converted";
  } catch (const Wexo_ostrel::Common::Not_implemented_exception& e) {
    EXPECT_STREQ(e.message(), "SkPath default");
    EXPECT_EQ(e.component(), 11u);
  }
}

TEST(Map_paths, MapPartsComeBackToTheScreenClosedAsTheyWere)
{
  Running_map r;
  geo::Polygon ring;
  ring.start_path(0, 480);
  ring.line_to(100, 480);
  ring.line_to(100, 380);
  SkPath screen;
  ASSERT_TRUE(r.map->map_to_display(screen, ring));
  EXPECT_EQ(screen.countPoints(), 3);
  EXPECT_EQ(screen.getPoint(1), SkPoint::Make(10, 0));
  SkPath::Iter it(screen);
  // Four points is the most a verb returns, for a cubic.
  SkPoint pts[4];
  int closes = 0;
  for (SkPath::Verb v; (v = it.next(pts)) != SkPath::kDone_Verb;)
    closes += v == SkPath::kClose_Verb;
  EXPECT_EQ(closes, 1);

  EXPECT_FALSE(r.map->map_to_display(screen, geo::Polyline()));
  // This map has no layer, size or pulse, so even a valid ring cannot be placed.
  auto viewless = make_map();
  EXPECT_FALSE(viewless->map_to_display(screen, ring));
}

} // namespace

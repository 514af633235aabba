// Animated navigation on a running map, on a hand-driven clock: the short
// way round, zooms that hand over and respect the limits, a continuous pan
// bent towards a new target, and requests that would break the view.
#include "map_renderer/map_animator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fake_clock.h"
#include "map_test_support.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using map_renderer_test::Installed_fake_clock;
using map_renderer_test::Running_map;

struct Animated_map {
  Installed_fake_clock clock;
  Running_map r;
  std::shared_ptr<mr::Map_animator> animator = r.map->map_animator();

  // One pulse after the clock moved on by the given seconds.
  void pulse_after(double seconds)
  {
    clock->advance(seconds);
    r.map->on_pulse_();
  }
};

TEST(Map_animator, RotateToTurnsTheShortWay)
{
  Animated_map a;
  a.r.map->set_orientation(350.0);
  ASSERT_TRUE(a.animator->rotate_to(10.0f));
  a.pulse_after(0.0);
  EXPECT_TRUE(a.r.map->animating());
  a.pulse_after(0.125); // half way: ease-out quadratic has done 3/4
  EXPECT_NEAR(a.r.map->orientation(), 5.0, 1e-6);
  a.pulse_after(0.2);
  EXPECT_NEAR(a.r.map->orientation(), 10.0, 1e-6);
  EXPECT_FALSE(a.r.map->animating());
  EXPECT_FALSE(a.animator->is_rotating());
}

TEST(Map_animator, ZoomAboutAPointTakesOverFromTheRunningZoom)
{
  Animated_map a;
  ASSERT_TRUE(a.animator->zoom(2.0f));
  a.pulse_after(0.0);
  a.pulse_after(0.3);
  EXPECT_NEAR(a.r.map->units_per_pixel(), 5.0, 1e-4);

  Animated_map b;
  ASSERT_TRUE(b.animator->zoom(2.0f));
  b.pulse_after(0.0);
  b.pulse_after(0.1);
  ASSERT_TRUE(b.animator->zoom(2.0f, 32.0f, 24.0f));
  b.pulse_after(0.0); // the running zoom is cancelled
  b.pulse_after(0.0); // the new one starts from where the view is
  b.pulse_after(0.3);
  // Its base is the cancelled zoom's target, not the view it started from.
  EXPECT_NEAR(b.r.map->units_per_pixel(), 2.5, 1e-4);
  EXPECT_FALSE(b.animator->is_zooming());
  EXPECT_FALSE(b.r.map->animating());
}

TEST(Map_animator, ZoomsStopAtTheLimits)
{
  Animated_map a;
  a.r.map->set_maximum_units_per_pixel(20.0);
  ASSERT_TRUE(a.animator->zoom_to_resolution(100.0));
  a.pulse_after(0.0);
  a.pulse_after(1.0);
  EXPECT_NEAR(a.r.map->units_per_pixel(), 20.0, 1e-9);

  a.r.map->set_minimum_units_per_pixel(4.0);
  ASSERT_TRUE(a.animator->zoom(100.0f));
  a.pulse_after(0.0);
  a.pulse_after(1.0);
  EXPECT_NEAR(a.r.map->units_per_pixel(), 4.0, 1e-6);
}

TEST(Map_animator, SecondContinuousPanBendsTheRunningOne)
{
  Animated_map a;
  ASSERT_TRUE(a.animator->pan_continuous_to(Wexo_ostrel::Geometry::Point_2D(1000, 240)));
  a.pulse_after(0.0);
  a.pulse_after(0.2);
  double x0, y0;
  a.r.map->query_map_anchor(x0, y0);
  EXPECT_GT(x0, 320.0);
  ASSERT_TRUE(a.animator->pan_continuous_to(Wexo_ostrel::Geometry::Point_2D(320, 2000)));
  a.pulse_after(0.0);
  double x1, y1;
  a.r.map->query_map_anchor(x1, y1);
  // Bent from where it was, not restarted from the old start.
  EXPECT_NEAR(x1, x0, 1e-6);
  a.pulse_after(0.8);
  a.r.map->query_map_anchor(x1, y1);
  EXPECT_NEAR(x1, 320.0, 1e-9);
  EXPECT_NEAR(y1, 2000.0, 1e-9);
  EXPECT_FALSE(a.animator->is_panning());
}

TEST(Map_animator, RelativePanMovesTheContentByTheOffset)
{
  Animated_map a;
  double x, y;
  a.r.map->display_to_map(x, y, 10.0f, 10.0f);
  ASSERT_TRUE(a.animator->pan(12.0f, -4.0f));
  a.pulse_after(0.0);
  a.pulse_after(0.25);
  a.pulse_after(0.3);
  float sx, sy;
  a.r.map->map_to_display(sx, sy, x, y);
  EXPECT_NEAR(sx, 22.0f, 1e-3);
  EXPECT_NEAR(sy, 6.0f, 1e-3);
}

TEST(Map_animator, RequestsThatWouldBreakTheViewAreRefused)
{
  Animated_map a;
  const float nan = std::nanf("");
  EXPECT_FALSE(a.animator->zoom(0.0f));
  EXPECT_FALSE(a.animator->zoom(-2.0f, 1.0f, 1.0f));
  EXPECT_FALSE(a.animator->zoom(nan));
  EXPECT_FALSE(a.animator->zoom_to(0.0));
  EXPECT_FALSE(a.animator->zoom_to_resolution(-1.0));
  EXPECT_FALSE(a.animator->zoom_to_scale(std::nan(""), Wexo_ostrel::Geometry::Point_2D(0, 0)));
  EXPECT_FALSE(a.animator->pan(nan, 0.0f));
  EXPECT_FALSE(a.animator->rotate(nan));
  EXPECT_FALSE(a.animator->is_zooming());
  EXPECT_FALSE(a.animator->is_panning());
  EXPECT_FALSE(a.animator->is_rotating());
}

TEST(Map_animator, OutlivingTheMapDoesNothing)
{
  Installed_fake_clock clock;
  std::shared_ptr<mr::Map_animator> animator;
  {
    Running_map r;
    animator = r.map->map_animator();
    ASSERT_TRUE(animator->zoom(2.0f));
  }
  EXPECT_FALSE(animator->rotate_to(10.0f));
  animator->pulse();
  clock->advance(1.0);
  animator->pulse();
  EXPECT_FALSE(animator->is_zooming());
}

} // namespace

// View state: angle reduction, conversions, matrices, zoom limits, world
// origin and wrap-around parameters against closed forms.
#include "map_renderer/display_properties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using Wexo_ostrel::Common::Graphics_API;
using Wexo_ostrel::Geometry::Envelope_2D;
using Wexo_ostrel::Geometry::Point_2D;
using Wexo_ostrel::Map_renderer::Angle_deg;
using Wexo_ostrel::Map_renderer::Display_properties;

constexpr double pi = 3.14159265358979323846;

// 96 pixels per inch and one inch per map unit: scale 96 is one unit per pixel.
std::shared_ptr<Display_properties> make_view(Point_2D center = Point_2D(0, 0), double upp = 1.0,
                                              double rotation = 0.0, int width = 800,
                                              int height = 600)
{
  return Display_properties::create(1.0, center, upp * 96.0, rotation, width, height, 96);
}

TEST(Angle_deg, ReducesIntoOneTurnWithPlus180Kept)
{
  const struct {
    double in, out;
  } cases[] = {{180, 180},
               {-180, 180},
               {190, -170},
               {-190, 170},
               {540, 180},
               {-540, 180},
               {0, 0},
               {-179.5, -179.5},
               {720, 0},
               {-900, 180},
               {1e6, 1e6 - 360.0 * 2778}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(Angle_deg(c.in).value(), c.out) << c.in;
}

TEST(Display_properties, CreateCentresTheAnchorAndSetsTheOrigin)
{
  auto d = Display_properties::create(2.0, Point_2D(10, 20), 4800.0, 0.0, 800, 600, 96);
  EXPECT_TRUE(d->is_initialized());
  EXPECT_TRUE(d->view_changed());
  EXPECT_EQ(d->display_anchor(), Point_2D(400, 300));
  EXPECT_EQ(d->map_anchor(), Point_2D(10, 20));
  EXPECT_EQ(d->world_origin(), Point_2D(10, 20));
  EXPECT_DOUBLE_EQ(d->units_per_pixel(), 4800.0 / (2.0 * 96.0));
  EXPECT_DOUBLE_EQ(d->scale_from_units_per_pixel(d->units_per_pixel()), 4800.0);
  EXPECT_DOUBLE_EQ(d->units_per_pixel_from_scale(4800.0), d->units_per_pixel());
}

TEST(Display_properties, ConversionsRoundTripOverRandomViews)
{
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> coord(-1e7, 1e7), upp(1e-3, 1e4), rot(-720, 720),
      pix(0, 2000);
  for (int v = 0; v < 200; ++v) {
    auto d = make_view(Point_2D(coord(rng), coord(rng)), upp(rng), rot(rng), 1024, 768);
    Point_2D in[8], mid[8], back[8];
    for (Point_2D& p : in)
      p = Point_2D(pix(rng), pix(rng));
    ASSERT_TRUE(d->display_to_map(in, mid, 8));
    ASSERT_TRUE(d->map_to_display(mid, back, 8));
    for (int i = 0; i < 8; ++i) {
      EXPECT_NEAR(back[i].x, in[i].x,
                  1e-9 * std::max(1.0, std::fabs(d->map_anchor().x) / d->units_per_pixel()));
      EXPECT_NEAR(back[i].y, in[i].y,
                  1e-9 * std::max(1.0, std::fabs(d->map_anchor().y) / d->units_per_pixel()));
    }
    // Closed form: the display anchor shows the map anchor, and one pixel
    // right is one upp along the rotated x axis.
    const Point_2D a = d->display_to_map(d->display_anchor());
    EXPECT_NEAR(a.x, d->map_anchor().x, 1e-9 * std::max(1.0, std::fabs(a.x)));
    const Point_2D r = d->display_to_map(d->display_anchor() + Point_2D(1, 0)) - a;
    const double t = d->rotation() * pi / 180.0;
    EXPECT_NEAR(r.x, std::cos(t) * d->units_per_pixel(), 1e-6 * d->units_per_pixel());
    EXPECT_NEAR(r.y, -std::sin(t) * d->units_per_pixel(), 1e-6 * d->units_per_pixel());
  }
}

TEST(Display_properties, ConversionsRefuseNullAndUncomputedTransforms)
{
  Display_properties fresh(96.0, 1.0);
  Point_2D in(1, 2), out(7, 7);
  EXPECT_FALSE(fresh.display_to_map(&in, &out, 1));
  EXPECT_EQ(out, Point_2D(7, 7));
  auto d = make_view();
  EXPECT_FALSE(d->map_to_display(nullptr, &out, 1));
  EXPECT_FALSE(d->display_to_map(&in, nullptr, 1));
}

TEST(World_transform, ClosedFormsAndLimits)
{
  using Wexo_ostrel::Map_renderer::World_transform;
  World_transform t(96.0, 39.37);
  t.update_transform(Point_2D(5000, 7000), Point_2D(100, 100), 3779.52, 0.0, false);
  EXPECT_NEAR(t.units_per_pixel(), 1.0, 1e-12);
  Point_2D p = t.display_to_map(Point_2D(101, 100));
  EXPECT_NEAR(p.x, 5001.0, 1e-9);
  EXPECT_NEAR(p.y, 7000.0, 1e-9);
  // 90 degrees: one pixel right is one unit down in the map.
  t.update_transform(Point_2D(5000, 7000), Point_2D(100, 100), 3779.52, 90.0, false);
  p = t.display_to_map(Point_2D(101, 100));
  EXPECT_NEAR(p.x, 5000.0, 1e-9);
  EXPECT_NEAR(p.y, 6999.0, 1e-9);
  // Scale limits: maximum scale is the zoom-out limit, minimum the zoom-in one.
  t.set_maximum_scale(10000);
  t.set_minimum_scale(1000);
  t.update_transform(Point_2D(0, 0), Point_2D(0, 0), 50000, 0, false);
  EXPECT_EQ(t.scale(), 10000);
  t.update_transform(Point_2D(0, 0), Point_2D(0, 0), 10, 0, false);
  EXPECT_EQ(t.scale(), 1000);
  // Clamping into the maximum extent, x left free with wrap-around.
  t.set_maximum_extent(Envelope_2D(0, 0, 10, 10));
  t.update_transform(Point_2D(-5, 20), Point_2D(0, 0), 5000, 0, true);
  EXPECT_EQ(t.map_anchor(), Point_2D(0, 10));
  t.set_wrap_around(true);
  t.update_transform(Point_2D(-5, 20), Point_2D(0, 0), 5000, 0, true);
  EXPECT_EQ(t.map_anchor(), Point_2D(-5, 10));
  t.update_transform(Point_2D(-5, 20), Point_2D(0, 0), 5000, 0, false);
  EXPECT_EQ(t.map_anchor(), Point_2D(-5, 20));
  // A scale of 0 sends every map point to the origin.
  World_transform z(96.0, 1.0);
  z.update_transform(Point_2D(3, 4), Point_2D(10, 10), 0.0, 0.0, false);
  EXPECT_EQ(z.map_to_display(Point_2D(7, 8)), Point_2D(0, 0));
}

TEST(World_transform, NothingConvertsBeforeTheFirstUpdateAndLimitsOfZeroAreNone)
{
  using Wexo_ostrel::Map_renderer::World_transform;
  World_transform t(96.0, 39.37);
  Point_2D in(1, 2), out(-7, -7);
  EXPECT_FALSE(t.display_to_map(&in, &out, 1));
  EXPECT_FALSE(t.map_to_display(&in, &out, 1));
  EXPECT_EQ(out, Point_2D(-7, -7));

  t.update_transform(Point_2D(5000, 7000), Point_2D(100, 100), 3779.52, 90.0, true);
  EXPECT_EQ(t.scale(), 3779.52);
  EXPECT_EQ(t.map_anchor(), Point_2D(5000, 7000)); // no extent: kept as given
  EXPECT_FALSE(t.display_to_map(nullptr, &out, 1));
  // Rotated by 90: one pixel right is one unit down, and back.
  in = Point_2D(101, 100);
  ASSERT_TRUE(t.display_to_map(&in, &out, 1));
  EXPECT_NEAR(out.x, 5000, 1e-9);
  EXPECT_NEAR(out.y, 6999, 1e-9);
  ASSERT_TRUE(t.map_to_display(&out, &out, 1));
  EXPECT_NEAR(out.x, 101, 1e-9);
  EXPECT_NEAR(out.y, 100, 1e-9);
}

TEST(Display_properties, ModelViewProjectionLayoutsMatchPythonFigures)
{
  // python3 -c "import math;ppu=0.5;a=math.radians(30);c=math.cos(a);s=math.sin(a);ox=-100;oy=-20;
  //   hw=400;hh=300;ax=400;ay=300;print(c*ppu/hw, s*ppu/hh, -s*ppu/hw, c*ppu/hh,
  //   (ppu*(c*ox-s*oy)+ax-hw)/hw, (ppu*(s*ox+c*oy)+ay-hh)/hh)"
  auto d = make_view(Point_2D(1000, 500), 2.0, 30.0);
  d->center_at(Point_2D(1100, 520));
  const float xx = 0.0010825317547305483f, yx = 0.0008333333333333333f,
              xy = -0.0006249999999999999f, yy = 0.0014433756729740645f, tx = -0.09575317547305488f,
              ty = -0.11220084679281456f;
  float m[16];
  d->query_model_view_proj_mat(m, Graphics_API::OpenGL);
  const float gl[16] = {xx, yx, 0, 0, xy, yy, 0, 0, 0, 0, -1, 0, tx, ty, 0, 1};
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(m[i], gl[i], 1e-6f) << i;
  d->query_model_view_proj_mat(m, Graphics_API::Direct3D_11);
  const float dx[16] = {xx, xy, 0, tx, yx, yy, 0, ty, 0, 0, -1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(m[i], dx[i], 1e-6f) << i;
}

TEST(Display_properties, ModelViewProjectionEqualsClipSpaceOfTheDisplayTransform)
{
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> coord(-1e5, 1e5), upp(0.01, 100), rot(-180, 180),
      off(-3000, 3000);
  for (int v = 0; v < 100; ++v) {
    auto d = make_view(Point_2D(coord(rng), coord(rng)), upp(rng), rot(rng), 640, 480);
    d->center_at(d->map_anchor() + Point_2D(off(rng), off(rng)) * d->units_per_pixel());
    float m[16];
    d->query_model_view_proj_mat(m, Graphics_API::OpenGL);
    for (int k = 0; k < 4; ++k) {
      const Point_2D p = d->map_anchor() + Point_2D(off(rng), off(rng)) * d->units_per_pixel();
      const Point_2D v_rel = p - d->world_origin();
      const double cx = m[0] * v_rel.x + m[4] * v_rel.y + m[12];
      const double cy = m[1] * v_rel.x + m[5] * v_rel.y + m[13];
      const Point_2D s = d->map_to_display(p);
      EXPECT_NEAR(cx, (s.x - 320.0) / 320.0, 1e-4);
      EXPECT_NEAR(cy, (s.y - 240.0) / 240.0, 1e-4);
    }
  }
}

TEST(Display_properties, AntiScaleRotateKeepsSymbolOffsetsUpright)
{
  auto d = make_view(Point_2D(0, 0), 2.0, 30.0);
  float a[16];
  d->query_anti_scale_rotate_mat(a, 0.0f, false, 1.0f, Graphics_API::OpenGL);
  EXPECT_EQ(a[10], 1.0f);
  EXPECT_EQ(a[15], 1.0f);
  EXPECT_EQ(a[12], 0.0f);
  // A pixel offset (10, 0) goes to map units and then back to the screen
  // unrotated: the map rotation is undone.
  const Point_2D off(a[0] * 10.0, a[1] * 10.0);
  const Point_2D s = d->map_to_display(off) - d->map_to_display(Point_2D(0, 0));
  EXPECT_NEAR(s.x, 10.0, 1e-5);
  EXPECT_NEAR(s.y, 0.0, 1e-5);
  // Turning with the map: no anti-rotation, only the scale.
  d->query_anti_scale_rotate_mat(a, 0.0f, true, 3.0f, Graphics_API::OpenGL);
  EXPECT_FLOAT_EQ(a[0], 6.0f);
  EXPECT_NEAR(a[1], 0.0f, 1e-7f);
  // Direct3D layout puts xy at 1 and yx at 4.
  d->query_anti_scale_rotate_mat(a, 90.0f, true, 1.0f, Graphics_API::Direct3D_9);
  EXPECT_NEAR(a[1], 2.0f, 1e-6f);
  EXPECT_NEAR(a[4], -2.0f, 1e-6f);
  EXPECT_EQ(a[10], 1.0f);

  float t[16];
  d->query_anti_scale_rotate_tex_mat_2d(t, 0.0f, true, 4.0f, Graphics_API::OpenGL);
  EXPECT_FLOAT_EQ(t[0], 2.0f);
  EXPECT_FLOAT_EQ(t[5], 0.5f);
  d->query_anti_scale_rotate_tex_mat_1d(t);
  EXPECT_FLOAT_EQ(t[0], 0.5f);
  EXPECT_EQ(t[5] + t[10] + t[15], 3.0f);
}

TEST(Display_properties, WorldOriginMovesOnlyBeyond16384Pixels)
{
  auto d = make_view();
  d->center_at(Point_2D(16384, 0));
  EXPECT_FALSE(d->compute_world_origin());
  EXPECT_EQ(d->world_origin(), Point_2D(0, 0));
  d->center_at(Point_2D(16385, 0));
  d->set_view_changed(false);
  EXPECT_TRUE(d->compute_world_origin());
  EXPECT_TRUE(d->view_changed());
  EXPECT_EQ(d->world_origin(), Point_2D(16385, 0));
}

TEST(Display_properties, WorldOriginFollowsTheCentralWorldWithWrapAround)
{
  auto d = make_view();
  d->set_wrap_around(true);
  d->set_wrap_around_boundary(40000.0);
  d->center_at(Point_2D(40000.0 + 17000.0, 0));
  EXPECT_TRUE(d->compute_world_origin());
  EXPECT_DOUBLE_EQ(d->world_origin().x, 17000.0);
}

TEST(Display_properties, RotatedViewShowsMoreThanTheWindow)
{
  auto d = make_view(Point_2D(0, 0), 1.0, 45.0);
  Point_2D lo, hi;
  d->query_north_aligned_visible_bounds(lo, hi);
  EXPECT_GT(hi.x - lo.x, 800.0);
  EXPECT_GT(hi.y - lo.y, 600.0);
  // (800 + 600) / sqrt(2) both ways for a 45 degree turn.
  EXPECT_NEAR(hi.x - lo.x, 1400.0 / std::sqrt(2.0), 1e-9);
}

TEST(Display_properties, WrapAroundCopiesForViewsStraddlingWorldEdges)
{
  const double w = 1000.0;
  const struct {
    double center_x, upp;
    int count;
    double offset, anchor_x;
  } cases[] = {
      {0.0, 1.0, 1, 0.0, 0.0},    // 800 px of a 1000 wide world, inside
      {300.0, 1.0, 2, w, 300.0},  // crosses the right edge
      {-300.0, 1.0, 2, w, 700.0}, // crosses the left edge: anchor one world right
      {0.0, 1.3, 3, w, 1000.0},   // 1040 units: both edges
      {2300.0, 1.0, 2, w, 300.0}, // two worlds over, anchor brought back
  };
  for (const auto& c : cases) {
    auto d = make_view(Point_2D(c.center_x, 0), c.upp);
    d->set_wrap_around(true);
    d->set_wrap_around_boundary(w);
    Point_2D anchor;
    double offset = -1;
    int count = 0;
    d->normalized_anchor_and_offset(0.0f, anchor, offset, count);
    EXPECT_EQ(count, c.count) << c.center_x;
    EXPECT_DOUBLE_EQ(offset, c.offset) << c.center_x;
    EXPECT_DOUBLE_EQ(anchor.x, c.anchor_x) << c.center_x;
  }
  // The margin widens the view: 50 px at the edge of a view just inside.
  auto d = make_view(Point_2D(90.0, 0), 1.0);
  d->set_wrap_around(true);
  d->set_wrap_around_boundary(w);
  Point_2D anchor;
  double offset;
  int count;
  d->normalized_anchor_and_offset(0.0f, anchor, offset, count);
  EXPECT_EQ(count, 1);
  d->normalized_anchor_and_offset(20.0f, anchor, offset, count);
  EXPECT_EQ(count, 2);
  // Picking never takes the left-hand copy's shift.
  auto both = make_view(Point_2D(0.0, 0), 1.3);
  both->set_wrap_around(true);
  both->set_wrap_around_boundary(w);
  both->normalized_anchor_and_offset(anchor, offset);
  EXPECT_DOUBLE_EQ(anchor.x, 0.0);
}

TEST(Display_properties, AnchorAtHalfTheWorldIsNotMoved)
{
  for (double x : {500.0, -500.0}) {
    auto d = make_view(Point_2D(x, 0), 0.1);
    d->set_wrap_around(true);
    d->set_wrap_around_boundary(1000.0);
    Point_2D anchor;
    double offset;
    int count;
    d->normalized_anchor_and_offset(0.0f, anchor, offset, count);
    // Both views straddle a left world edge, which adds one world to the
    // anchor; a normalised anchor would have come out one world off.
    EXPECT_EQ(anchor.x, x + 1000.0);
    EXPECT_EQ(count, 2);
  }
}

TEST(Display_properties, ZeroWorldWidthCountsAsWrapAroundOff)
{
  auto d = make_view(Point_2D(0, 0), 1.0);
  d->set_maximum_extent(Envelope_2D(-100, -100, 100, 100));
  d->set_wrap_around(true);
  d->set_wrap_around_boundary(0.0);
  Point_2D anchor;
  double offset;
  int count;
  d->normalized_anchor_and_offset(10.0f, anchor, offset, count);
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(std::isnan(anchor.x));
  d->center_at(Point_2D(5000, 0));
  EXPECT_DOUBLE_EQ(d->map_anchor().x, 100.0); // clamped like a non-wrapping map
  d->update_maximum_units_per_pixel_();
  EXPECT_FALSE(std::isnan(d->maximum_units_per_pixel()));
  EXPECT_FALSE(d->compute_world_origin());
}

TEST(Display_properties, MaximumExtentLimitsZoomingOut)
{
  auto d = make_view(Point_2D(0, 0), 1.0);
  d->set_maximum_extent(Envelope_2D(-1600, -600, 1600, 600));
  d->update_maximum_units_per_pixel_();
  EXPECT_DOUBLE_EQ(d->maximum_units_per_pixel(), 4.0);
  EXPECT_DOUBLE_EQ(d->maximum_scale(), 4.0 * 96.0);
  d->set_scale(1e6);
  EXPECT_DOUBLE_EQ(d->units_per_pixel(), 4.0);

  // An empty extent keeps the limit.
  d->set_maximum_extent(Envelope_2D());
  d->update_maximum_units_per_pixel_();
  EXPECT_DOUBLE_EQ(d->maximum_scale(), 4.0 * 96.0);

  // A point or a line removes it.
  for (const Envelope_2D& e : {Envelope_2D(5, 5, 5, 5), Envelope_2D(0, 5, 100, 5)}) {
    auto v = make_view(Point_2D(0, 0), 1.0);
    v->set_maximum_extent(Envelope_2D(-1600, -600, 1600, 600));
    v->update_maximum_units_per_pixel_();
    v->set_maximum_extent(e);
    v->update_maximum_units_per_pixel_();
    EXPECT_LE(v->maximum_scale(), 0.0);
    v->set_scale(1e6);
    EXPECT_DOUBLE_EQ(v->scale(), 1e6);
  }

  // Wrap-around keeps one world at least as wide as the window.
  auto w = make_view(Point_2D(0, 0), 1.0);
  w->set_wrap_around(true);
  w->set_wrap_around_boundary(1600.0);
  w->update_maximum_units_per_pixel_();
  EXPECT_DOUBLE_EQ(w->maximum_units_per_pixel(), 2.0);
}

TEST(Display_properties, ZoomAboutAScreenPointKeepsThatPoint)
{
  auto d = make_view(Point_2D(0, 0), 1.0);
  d->set_maximum_extent(Envelope_2D(-1000, -1000, 1000, 1000));
  // Screen (700, 100) is display (700, 500), map (300, 200).
  d->set_scale(48.0, 700.0f, 100.0f);
  EXPECT_DOUBLE_EQ(d->units_per_pixel(), 0.5);
  const Point_2D p = d->display_to_map(Point_2D(700, 500));
  EXPECT_NEAR(p.x, 300.0, 1e-9);
  EXPECT_NEAR(p.y, 200.0, 1e-9);
  EXPECT_EQ(d->display_anchor(), Point_2D(400, 300));

  // Rotation about a screen point.
  d->set_orientation(Angle_deg(90.0), 700.0f, 100.0f);
  EXPECT_DOUBLE_EQ(d->rotation(), 90.0);
  const Point_2D q = d->display_to_map(Point_2D(700, 500));
  EXPECT_NEAR(q.x, 300.0, 1e-9);
  EXPECT_NEAR(q.y, 200.0, 1e-9);
}

TEST(Display_properties, UnitsPerPixelAboutAPointOutsideTheExtentIsNotClampedFirst)
{
  // Screen (790, 10) is display (790, 590), map (390, 290): outside the
  // extent, while the final anchor at the window centre lies inside.
  auto d = make_view(Point_2D(0, 0), 1.0);
  d->set_maximum_extent(Envelope_2D(-500, -400, 350, 250));
  auto s = d->copy();
  d->set_units_per_pixel(2.0, 790.0f, 10.0f);
  Point_2D p = d->display_to_map(Point_2D(790, 590));
  EXPECT_NEAR(p.x, 390.0, 1e-9);
  EXPECT_NEAR(p.y, 290.0, 1e-9);
  EXPECT_EQ(d->display_anchor(), Point_2D(400, 300));
  // set_scale clamps in the first step: the cursor point is pulled to the
  // extent's corner.
  s->set_scale(192.0, 790.0f, 10.0f);
  p = s->display_to_map(Point_2D(790, 590));
  EXPECT_NEAR(p.x, 350.0, 1e-9);
  EXPECT_NEAR(p.y, 250.0, 1e-9);
}

TEST(Display_properties, WindowResizeKeepsTheAnchorProportional)
{
  auto d = make_view(Point_2D(0, 0), 1.0);
  d->update_window_size(0, 0, 400, 300);
  EXPECT_EQ(d->display_anchor(), Point_2D(200, 150));
  EXPECT_EQ(d->width(), 400);
}

TEST(Display_properties, WindowResizeAfterAZeroSizeCentresTheAnchor)
{
  auto d = make_view(Point_2D(3, 4), 1.0);
  const Point_2D before = d->display_anchor();
  d->update_window_size(0, 0, 0, 300);
  EXPECT_EQ(d->width(), 0);
  EXPECT_EQ(d->display_anchor(), before); // transform left as it was
  d->update_window_size(10, 20, 640, 480);
  EXPECT_EQ(d->window_x(), 10);
  EXPECT_EQ(d->display_anchor(), Point_2D(320, 240));
  EXPECT_EQ(d->map_anchor(), Point_2D(3, 4));
  const Point_2D c = d->display_to_map(Point_2D(320, 240));
  EXPECT_FALSE(std::isnan(c.x));
}

TEST(Display_properties, CopyIsIndependent)
{
  auto d = make_view(Point_2D(1, 2), 1.0);
  auto c = d->copy();
  d->center_at(Point_2D(100, 100));
  d->change_animating(-1);
  EXPECT_EQ(c->map_anchor(), Point_2D(1, 2));
  EXPECT_EQ(d->animating(), 0);
  EXPECT_TRUE(c->is_transform_valid());
}

} // namespace

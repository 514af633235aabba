// Pick helper: the world copies a pick visits, the turning and offsetting of
// dynamic markers, masks of non-rectangular picks, and hit decisions for
// round-capped lines checked against GEOS distances in both wrap-around
// frames.
#include "map_renderer/pick_helper.h"

#include "canvas_test_support.h"

#include "geometry/point.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using namespace canvas_test;
using Geometry::Point_2D;
using Mode = Pick_helper::Dynamic_graphics_mode;

// One map unit a pixel, a 400 x 200 view centred on (180, 0), a world of
// 360 units wrapping around.
std::shared_ptr<Display_properties> display(double rotation = 0, double world = 360)
{
  // With this centre and size, screen x is map x + 20 and screen y is 100 - map y when the map is
  // not turned. The tests below rely on those two sums when they turn map positions into pixels.
  auto d = Display_properties::create(1.0, Point_2D(180, 0), 96.0, rotation, 400, 200, 96);
  d->set_wrap_around(true);
  d->set_wrap_around_boundary(world);
  return d;
}

// Screen pixels, y down.
SkPath screen_rect(float l, float t, float r, float b)
{
  SkPath p;
  p.addRect(SkRect::MakeLTRB(l, t, r, b));
  return p;
}

// The symbol is 6 wide and 6 high, and its alignment is left at the default unless north is set.
std::shared_ptr<Marker_symbol> marker(double angle, float ox, float oy, bool north = false)
{
  auto m = std::make_shared<Simple_marker_symbol>();
  m->set_angle(angle);
  m->set_offset(ox, oy);
  m->set_width(6);
  m->set_height(6);
  if (north)
    m->set_alignment(Marker_symbol::Marker_angle_alignment::north);
  return m;
}

TEST(Pick_helper, frames_of_the_pick_envelope)
{
  // Screen x 190..210 is map x 170..190.
  Pick_helper pick(screen_rect(190, 90, 210, 110), {}, display(), 1, false, Mode::none);
  EXPECT_DOUBLE_EQ(pick.pick_envelope().xmin, 170);
  EXPECT_DOUBLE_EQ(pick.pick_envelope().xmax, 190);
  int first, last;
  // The envelope 170..190 crosses the world's edge at 180, so it needs the world itself and the
  // copy one world to the right. In frame 1 the point at -175 lands on -175 + 360 = 185, inside
  // the envelope, while -100 lands on 260 and misses in both frames.
  pick.frame_range(first, last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 1);
  auto dot = std::make_shared<Simple_marker_symbol>();
  EXPECT_TRUE(pick.test(std::make_shared<Geometry::Point>(-175.0, 0.0), dot, 0))
      << "a point near -180 is hit in frame 1";
  EXPECT_TRUE(pick.test_frame(std::make_shared<Geometry::Point>(-175.0, 0.0), dot, 0, 1));
  EXPECT_FALSE(pick.test(std::make_shared<Geometry::Point>(-100.0, 0.0), dot, 0));

  // World widths that would give frame numbers beyond int, or none at all.
  for (double world : {1e-300, double(NAN), 1e-3}) {
    Pick_helper odd(screen_rect(190, 90, 210, 110), {}, display(0, world), 1, false, Mode::none);
    odd.frame_range(first, last);
    // The subtraction is done in double so that extreme frame numbers cannot overflow int. The
    // bound ties the number of frames visited to the bitmap's width, which keeps the loop in test
    // short even for a world of 1e-300 units.
    EXPECT_LE(double(last) - first, odd.bitmap().width() + 1.0) << world;
    odd.test(std::make_shared<Geometry::Point>(1e6, 1e6), dot, 0); // ends, whatever it finds
  }
}

// Each case starts from the offset (10, 0). A turn by a gives (10 cos a, -10 sin a): the map's 90
// gives (0, -10), and 90 plus the symbol's own 30 gives about (-5, -8.66). The two modes therefore
// differ only when the symbol has an angle of its own.
TEST(Pick_helper, dynamic_marker_turning_and_offset)
{
  struct Case {
    const char* name;
    Mode mode;
    double rotation, own;
    bool north;
    // Whether adjust_marker must hand back a new symbol instead of the one passed in.
    bool cloned;
    double angle, ox, oy;
  } cases[] = {
      {"offset then rotate, map turned", Mode::offset_then_rotate, 90, 0, false, true, 90, 0, -10},
      {"rotate then offset, map turned", Mode::rotate_then_offset, 90, 0, false, true, 90, 0, -10},
      {"own angle, offset turned by all", Mode::offset_then_rotate, 90, 30, false, true, 120,
       10 * std::cos(120 * M_PI / 180), -10 * std::sin(120 * M_PI / 180)},
      {"own angle, offset turned by the map", Mode::rotate_then_offset, 90, 30, false, true, 120, 0,
       -10},
      {"north aligned, nothing to turn", Mode::rotate_then_offset, 90, 0, true, false, 0, 10, 0},
      {"mode none", Mode::none, 90, 30, false, false, 30, 10, 0},
  };
  for (const Case& c : cases) {
    Pick_helper pick(screen_rect(190, 90, 210, 110), {}, display(c.rotation), 1, false, c.mode);
    auto m = marker(c.own, 10, 0, c.north);
    float angle = 0;
    auto used = std::dynamic_pointer_cast<Marker_symbol>(pick.adjust_marker(m, angle));
    ASSERT_TRUE(used) << c.name;
    EXPECT_EQ(used != m, c.cloned) << c.name;
    // When an offset is present, the turn is carried by the returned symbol's angle, so the
    // drawing angle has to stay 0 or the rotation would be applied twice.
    EXPECT_EQ(angle, 0) << c.name;
    EXPECT_NEAR(used->angle(), c.angle, 1e-9) << c.name;
    EXPECT_NEAR(used->offset_x(), c.ox, 1e-5) << c.name;
    EXPECT_NEAR(used->offset_y(), c.oy, 1e-5) << c.name;
    EXPECT_EQ(m->angle(), c.own) << c.name << ": the symbol passed in is not changed";
  }
  // Without an offset the map's rotation goes into the drawing angle.
  Pick_helper pick(screen_rect(190, 90, 210, 110), {}, display(90), 1, false,
                   Mode::offset_then_rotate);
  // With nothing to offset no copy is needed: the same pointer comes back and the map's 90 is
  // added to the 5 already in the drawing angle.
  auto m = marker(0, 0, 0);
  float angle = 5;
  EXPECT_EQ(pick.adjust_marker(m, angle), m);
  EXPECT_FLOAT_EQ(angle, 95);
}

TEST(Pick_helper, triangular_pick_masks_its_bounding_box)
{
  // The slanted side runs along x + y = 300 on the screen. The candidate at (215, 115) sums to
  // 330, about 21 pixels beyond it, so a dot 2 wide cannot reach the triangle.
  SkPath triangle;
  triangle.moveTo(180, 80);
  triangle.lineTo(220, 80);
  triangle.lineTo(180, 120);
  triangle.close();
  Pick_helper tri(triangle, {}, display(), 1, false, Mode::none);
  EXPECT_EQ(tri.mask().width(), 40);
  Pick_helper box(screen_rect(180, 80, 220, 120), {}, display(), 1, false, Mode::none);
  EXPECT_TRUE(box.mask().isNull()) << "rectangles need no mask";
  // Map (195, -15) is screen (215, 115): inside the box, outside the triangle.
  auto far_corner = std::make_shared<Geometry::Point>(195.0, -15.0);
  auto dot = std::make_shared<Simple_marker_symbol>();
  dot->set_width(2);
  dot->set_height(2);
  EXPECT_FALSE(tri.test(far_corner, dot, 0));
  EXPECT_TRUE(box.test(far_corner, dot, 0));
  // After a hit the next candidate starts on a clear bitmap.
  EXPECT_FALSE(box.test(std::make_shared<Geometry::Point>(100.0, 50.0), dot, 0));
  // The same helper has just scored a hit, so a count of 0 shows that the earlier dot's pixels
  // were wiped and that the miss drew nothing into the pick area.
  EXPECT_EQ(count_alpha(box.bitmap()), 0);
}

TEST(Pick_helper, large_polygon_and_empty_pick)
{
  Pick_helper pick(screen_rect(198, 98, 202, 102), {}, display(), 1, false, Mode::none);
  auto fill = std::make_shared<Simple_fill_symbol>();
  // The polygon is 200000 units wide, hundreds of worlds, and has no vertex or edge near the pick,
  // so the hit must come from its interior.
  auto big = std::make_shared<Geometry::Polygon>(
      make_path<Geometry::Polygon>({{{-1e5, -1e5}, {-1e5, 1e5}, {1e5, 1e5}, {1e5, -1e5}}}));
  EXPECT_TRUE(pick.test(big, fill, 0));

  // The polygon that was just hit is used again, so only the empty path can account for the miss.
  Pick_helper empty(SkPath(), {}, display(), 1, false, Mode::none);
  EXPECT_FALSE(empty.test(big, fill, 0)) << "an empty pick path hits nothing";
}

// GEOS distance between a line and a rectangle, in map units.
double geos_distance(GEOSContextHandle_t h, const std::vector<Point_2D>& line, double xmin,
                     double ymin, double xmax, double ymax)
{
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, unsigned(line.size()), 2);
  for (unsigned i = 0; i < line.size(); ++i) {
    GEOSCoordSeq_setX_r(h, seq, i, line[i].x);
    GEOSCoordSeq_setY_r(h, seq, i, line[i].y);
  }
  // The line string takes ownership of seq, so only the two geometries are destroyed below. The
  // rectangle is an area, so a line that crosses it or lies inside it has distance 0.
  GEOSGeometry* l = GEOSGeom_createLineString_r(h, seq);
  GEOSGeometry* r = GEOSGeom_createRectangle_r(h, xmin, ymin, xmax, ymax);
  double d = -1;
  GEOSDistance_r(h, l, r, &d);
  GEOSGeom_destroy_r(h, l);
  GEOSGeom_destroy_r(h, r);
  return d;
}

// A stroke with round caps and joins covers exactly the points within half its width of the line.
// It therefore touches the pick rectangle when the distance between line and rectangle is at most
// that half width, which GEOS can work out without drawing anything.
TEST(Pick_helper, round_capped_lines_hit_as_geos_distance_says)
{
  GEOSContextHandle_t h = GEOS_init_r();
  // The fixed seed repeats the same picks and lines on every run, so a failing line number can be
  // reproduced.
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> near(-12, 12), size(2, 8), width_pt(1, 6);
  auto line_symbol = std::make_shared<Simple_line_symbol>();
  const double ppp = 96.0 / 72.0;
  int decided = 0, hits = 0;
  for (int i = 0; i < 400; ++i) {
    // Picks around the world's edge at map x 180, so both frames matter.
    const double cx = 180 + near(rng) * 0.5, cy = near(rng) * 0.5;
    const double w = size(rng), hgt = size(rng);
    // Undoes the display's mapping: cx = 180 with w = 4 gives screen x 198..202, and y is flipped
    // around row 100.
    const SkPath pick_path = screen_rect(float(cx - w / 2 + 20), float(100 - (cy + hgt / 2)),
                                         float(cx + w / 2 + 20), float(100 - (cy - hgt / 2)));
    Pick_helper pick(pick_path, {-3, -3, 3, 3}, display(), 1, false, Mode::none);
    const auto& e = pick.pick_envelope();
    std::vector<Point_2D> line;
    // Half the lines lie one world to the left, near -180.
    const double shift = i % 2 ? -360 : 0;
    for (int v = 0; v < 3; ++v)
      line.emplace_back(180 + near(rng) + shift, near(rng));
    const double stroke_pt = width_pt(rng);
    line_symbol->set_width_points(float(stroke_pt));
    // Half the stroke in pixels, which are also map units here: 3 points are 4 pixels, so half is
    // 2. The floor of one pixel does not come into play, since the thinnest stroke drawn is 1
    // point, or 1.33 pixels.
    const double half = std::max(stroke_pt * ppp, 1.0) / 2;
    // GEOS knows nothing of the wrap-around, so it measures a copy moved back beside the pick,
    // while the helper gets the unmoved line and has to find the right frame itself.
    std::vector<Point_2D> moved = line;
    for (auto& p : moved)
      p.x -= shift;
    const double d = geos_distance(h, moved, e.xmin, e.ymin, e.xmax, e.ymax);
    if (std::abs(d - half) < 1.0)
      continue; // within a pixel of the stroke's edge: rasterisation decides
    auto g = std::make_shared<Geometry::Polyline>();
    g->add_path(line.data(), int(line.size()), true);
    const bool hit = pick.test(g, line_symbol, 0);
    EXPECT_EQ(hit, d <= half) << "line " << i << " distance " << d << " half width " << half;
    ++decided;
    hits += hit;
  }
  GEOS_finish_r(h);
  // Guards against a test that passes without checking much: more than half of the 400 lines must
  // be clear of the stroke's edge, and hits and misses must each number more than 20.
  EXPECT_GT(decided, 200);
  EXPECT_GT(hits, 20);
  EXPECT_LT(hits, decided - 20);
}

} // namespace

// Splitting placement maps into scale, angle and offset, and copying one
// symbol's settings over another of a compatible kind.
#include "map_renderer/graphics_pipeline/symbol_transformation.h"

#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/symbol.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using Geometry::Point_2D;
using Geometry::Transformation_2D;

namespace {

// Covers three steps of placing symbols. breakdown_transformation splits a map into scale, angle
// and offset but refuses maps that are more than a uniform scale, turn and move; marker_placement
// accepts those too, with an approximate scale and no turn; the copy functions carry settings
// between symbols of one kind. The maps are built here row by row, so x' = xx * x + xy * y + xd,
// and likewise for y.
Transformation_2D affine(double xx, double xy, double xd, double yx, double yy, double yd)
{
  Transformation_2D t;
  t.xx = xx, t.xy = xy, t.xd = xd, t.yx = yx, t.yy = yy, t.yd = yd;
  return t;
}

} // namespace

TEST(Breakdown_transformation, uniform_scales_and_turns_split_into_scale_angle_and_turned_offset)
{
  double scale = 0, angle = 0;
  // Starts away from zero, so the check for (0, 0) proves that the identity map really writes the
  // offset.
  Point_2D offset(9, 9);
  ASSERT_TRUE(breakdown_transformation(Transformation_2D(), scale, angle, offset));
  EXPECT_DOUBLE_EQ(1, scale);
  EXPECT_DOUBLE_EQ(0, angle);
  EXPECT_EQ(Point_2D(0, 0), offset);

  // +30 degrees (counter-clockwise) at scale 2, moved by (3, 4).
  const double a = 30 * M_PI / 180;
  const auto t = affine(2 * std::cos(a), -2 * std::sin(a), 3, 2 * std::sin(a), 2 * std::cos(a), 4);
  ASSERT_TRUE(breakdown_transformation(t, scale, angle, offset));
  EXPECT_NEAR(2, scale, 1e-12);
  // The reported angle has the opposite sign to the counter-clockwise turn in the map: +30 comes
  // back as -30.
  EXPECT_NEAR(-30, angle, 1e-12);
  // The offset is the translation turned by the reported angle and not divided by the scale: (3,
  // 4) turned by -30 degrees is about (4.60, 1.96).
  EXPECT_NEAR(std::cos(-a) * 3 - std::sin(-a) * 4, offset.x, 1e-12);
  EXPECT_NEAR(std::sin(-a) * 3 + std::cos(-a) * 4, offset.y, 1e-12);
}

TEST(Breakdown_transformation, maps_a_glyph_cannot_follow_are_refused_with_nothing_written)
{
  struct Case {
    const char* name;
    Transformation_2D t;
  } cases[] = {
      {"unequal axis scales", affine(2, 0, 0, 0, 1, 0)},
      {"shear", affine(1, 0.5, 0, 0, 1, 0)},
      // Its second row has the first's length, its second column does not.
      {"columns of lengths 1 and 3", affine(0, -3, 0, 1, 0, 0)},
      {"mirror", affine(1, 0, 0, 0, -1, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sevens let the test see any write: a refused map must leave the caller's values alone.
    double scale = 7, angle = 7;
    Point_2D offset(7, 7);
    EXPECT_FALSE(breakdown_transformation(c.t, scale, angle, offset));
    EXPECT_EQ(7, scale);
    EXPECT_EQ(7, angle);
    EXPECT_EQ(Point_2D(7, 7), offset);
  }
}

TEST(Marker_placement, maps_the_breakdown_refuses_still_place_the_marker)
{
  // The expected scales equal the square root of the determinant's absolute value: 2 * 8 = 16
  // gives 4, and the mirror's -1 gives 1. The angle starts at 9, so its 0 must have been written.
  struct Case {
    const char* name;
    Transformation_2D t;
    double scale, angle;
  } cases[] = {
      {"stretched 2 by 8", affine(2, 0, 5, 0, 8, 6), 4, 0},
      {"mirrored", affine(1, 0, 5, 0, -1, 6), 1, 0},
      {"sheared", affine(1, 1, 5, 0, 1, 6), 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double scale = 0, angle = 9;
    Point_2D offset;
    marker_placement(c.t, scale, angle, offset);
    EXPECT_DOUBLE_EQ(c.scale, scale);
    EXPECT_DOUBLE_EQ(c.angle, angle);
    EXPECT_EQ(Point_2D(5, 6), offset) << "the raw translation";
  }
  // A map the breakdown takes is placed as it says.
  const double a = M_PI / 2;
  double scale = 0, angle = 0;
  Point_2D offset;
  marker_placement(
      affine(3 * std::cos(a), -3 * std::sin(a), 1, 3 * std::sin(a), 3 * std::cos(a), 0), scale,
      angle, offset);
  EXPECT_NEAR(3, scale, 1e-12);
  EXPECT_NEAR(-90, angle, 1e-12);
  EXPECT_NEAR(0, offset.x, 1e-12);
  // A quarter turn at scale 3 with the translation (1, 0): turned by the reported -90 degrees, it
  // becomes (0, -1), unlike the raw translation used for refused maps.
  EXPECT_NEAR(-1, offset.y, 1e-12);
}

TEST(Copy_symbol, copies_within_a_kind_and_refuses_across_kinds)
{
  auto source =
      Simple_marker_symbol::create(Simple_marker_symbol::Style::diamond, 14, {1, 2, 3, 255});
  source->set_angle(45);
  auto target = Simple_marker_symbol::create();
  EXPECT_TRUE(copy_symbol(source.get(), target.get()));
  EXPECT_EQ(Simple_marker_symbol::Style::diamond, target->style());
  EXPECT_EQ(14, target->width());
  EXPECT_EQ(45, target->angle());
  EXPECT_EQ(source->color(), target->color());

  auto line = Simple_line_symbol::create({9, 9, 9, 255}, 3, Simple_line_symbol::Style::dot);
  auto fill = Simple_fill_symbol::create();
  const auto before = fill->to_JSON();
  EXPECT_FALSE(copy_symbol(line.get(), fill.get()));
  // Comparing the JSON texts shows that the refused copy changed none of the fill's written
  // members.
  EXPECT_EQ(before, fill->to_JSON());

  // Kinds that are not copied, and null pointers.
  auto text = Text_symbol::create();
  // Both sides are text symbols, so the refusal comes from the kind itself and not from a
  // mismatch.
  EXPECT_FALSE(copy_symbol(text.get(), Text_symbol::create().get()));
  EXPECT_FALSE(copy_symbol(nullptr, target.get()));
  EXPECT_FALSE(copy_symbol(source.get(), nullptr));

  auto other_line = Simple_line_symbol::create();
  EXPECT_TRUE(copy_line_symbol(line.get(), other_line.get()));
  EXPECT_EQ(Simple_line_symbol::Style::dot, other_line->style());
  EXPECT_EQ(3, other_line->width_points());
  auto other_fill = Simple_fill_symbol::create();
  // Differs from the new fill's style, so the check below can only pass if the copy took place.
  fill->set_style(Simple_fill_symbol::Style::vertical);
  EXPECT_TRUE(copy_fill_symbol(fill.get(), other_fill.get()));
  EXPECT_EQ(Simple_fill_symbol::Style::vertical, other_fill->style());
}

// The label view of the map: its state at construction, its getters, and
// which points and boxes a one- and a two-part view holds.
#include "map_renderer/label_extent_2d.h"

#include "geometry/envelope_3d.h"
#include "labelable_fakes.h"

#include <gtest/gtest.h>

using Wexo_ostrel::Geometry::Envelope_2D;
using Wexo_ostrel::Geometry::Point_2D;
using Wexo_ostrel::Map_renderer::Label_extent_2D;

TEST(Label_extent_2D, starts_empty_with_zeros)
{
  const Label_extent_2D e;
  EXPECT_EQ(e.part_count(), 0);
  EXPECT_TRUE(e.part(0).is_empty());
  EXPECT_TRUE(e.part(1).is_empty());
  EXPECT_EQ(e.get_scale(), 0.0);
  EXPECT_EQ(e.get_units_per_pixel(), 0.0);
  EXPECT_EQ(e.get_orientation_deg(), 0.0);
  EXPECT_EQ(e.get_wrap_around_width(), 0.0);
  EXPECT_TRUE(e.is_zero());
  EXPECT_FALSE(e.contains(Point_2D(0, 0)));
}

TEST(Label_extent_2D, a_view_split_at_the_wrap_around_line_holds_both_parts)
{
  const Label_extent_2D split(Envelope_2D(170, -10, 180, 10), Envelope_2D(-180, -10, -170, 10),
                              5e6, 1200.0, 15.0, 360.0);
  EXPECT_EQ(split.part_count(), 2);
  EXPECT_EQ(split.get_scale(), 5e6);
  EXPECT_EQ(split.get_units_per_pixel(), 1200.0);
  EXPECT_EQ(split.get_orientation_deg(), 15.0);
  EXPECT_EQ(split.get_wrap_around_width(), 360.0);
  EXPECT_TRUE(split.contains(Point_2D(175, 0)));
  EXPECT_TRUE(split.contains(Point_2D(-175, 0)));
  EXPECT_FALSE(split.contains(Point_2D(0, 0)));
  EXPECT_TRUE(split.contains(Envelope_2D(-179, -1, -171, 1)));
  EXPECT_FALSE(split.contains(Envelope_2D(175, -1, 185, 1)));
  EXPECT_FALSE(split.is_zero());

  const Label_extent_2D one(Envelope_2D(0, 0, 10, 10), Envelope_2D(), 1000, 1, 0, 0);
  EXPECT_EQ(one.part_count(), 1);
  EXPECT_FALSE(one.equals(split));
  EXPECT_TRUE(one.equals(Label_extent_2D(Envelope_2D(0, 0, 10, 10), Envelope_2D(), 2000, 2, 0, 0)));
  EXPECT_TRUE(Label_extent_2D(Envelope_2D(0, 0, 0, 10), Envelope_2D(), 1000, 1, 0, 0).is_zero());
}

TEST(Label_extent_2D, scale_decides_visibility_and_the_kind_of_change)
{
  auto cls = labelable_fakes::make_class();
  cls->set_scale_range(5000, 100000);
  const auto at = [](double scale) {
    return Label_extent_2D(Envelope_2D(0, 0, 10, 10), Envelope_2D(), scale, 1, 0, 0);
  };
  EXPECT_FALSE(at(4000).is_visible(*cls));
  EXPECT_TRUE(at(5000).is_visible(*cls));
  EXPECT_TRUE(at(100000).is_visible(*cls));
  EXPECT_FALSE(at(100001).is_visible(*cls));
  cls->set_scale_range(5000, 0);
  EXPECT_TRUE(at(1e9).is_visible(*cls));

  EXPECT_TRUE(at(1000).is_change_simple_pan(at(1000)));
  EXPECT_FALSE(at(1000).is_change_simple_pan(at(2000)));
  EXPECT_TRUE(at(1500).is_change_significant_scale(at(1000)));
  EXPECT_FALSE(at(1400).is_change_significant_scale(at(1000)));
  EXPECT_FALSE(at(1500).is_change_significant_scale(at(0)));
}

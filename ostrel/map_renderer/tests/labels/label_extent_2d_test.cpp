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
  // Both parts may be asked for at a part count of 0; each comes back as an empty envelope.
  EXPECT_TRUE(e.part(0).is_empty());
  EXPECT_TRUE(e.part(1).is_empty());
  EXPECT_EQ(e.get_scale(), 0.0);
  EXPECT_EQ(e.get_units_per_pixel(), 0.0);
  EXPECT_EQ(e.get_orientation_deg(), 0.0);
  EXPECT_EQ(e.get_wrap_around_width(), 0.0);
  // Never set is not degenerate; it holds nothing and equals its like.
  EXPECT_FALSE(e.is_zero());
  EXPECT_FALSE(e.contains(Point_2D(0, 0)));
  EXPECT_FALSE(e.contains(Envelope_2D(-1, -1, 1, 1)));
  EXPECT_TRUE(e.equals(Label_extent_2D()));
}

TEST(Label_extent_2D, a_view_split_at_the_wrap_around_line_holds_both_parts)
{
  // Part one is the western strip of the central world, part two the
  // eastern one.
  const Label_extent_2D split(Envelope_2D(-180, -10, -170, 10), Envelope_2D(170, -10, 180, 10), 5e6,
                              1200.0, 15.0, 360.0);
  EXPECT_EQ(split.part_count(), 2);
  EXPECT_EQ(split.get_scale(), 5e6);
  EXPECT_EQ(split.get_units_per_pixel(), 1200.0);
  EXPECT_EQ(split.get_orientation_deg(), 15.0);
  EXPECT_EQ(split.get_wrap_around_width(), 360.0);
  EXPECT_TRUE(split.contains(Point_2D(175, 0)));
  EXPECT_TRUE(split.contains(Point_2D(-175, 0)));
  EXPECT_FALSE(split.contains(Point_2D(0, 0)));
  // The box lies wholly in the western part, so one part alone answers for it.
  EXPECT_TRUE(split.contains(Envelope_2D(-179, -1, -171, 1)));
  // The box runs past 180, where the eastern part ends. Touching a part is not enough.
  EXPECT_FALSE(split.contains(Envelope_2D(175, -1, 185, 1)));
  EXPECT_FALSE(split.is_zero());

  // This constructor takes no part count: with an empty second envelope the view reports one part.
  const Label_extent_2D one(Envelope_2D(0, 0, 10, 10), Envelope_2D(), 1000, 1, 0, 0);
  EXPECT_EQ(one.part_count(), 1);
  EXPECT_FALSE(one.equals(split));
  // Scale and units per pixel differ here (1000 and 1 against 2000 and 2), yet the views are equal
  // because their parts are.
  EXPECT_TRUE(one.equals(Label_extent_2D(Envelope_2D(0, 0, 10, 10), Envelope_2D(), 2000, 2, 0, 0)));
  // No width is enough to be zero, even with a height of 10.
  EXPECT_TRUE(Label_extent_2D(Envelope_2D(0, 0, 0, 10), Envelope_2D(), 1000, 1, 0, 0).is_zero());
}

TEST(Label_extent_2D, scale_decides_visibility_and_the_kind_of_change)
{
  auto cls = labelable_fakes::make_class();
  // Smaller limit first, and both limits are inclusive: 5000 and 100000 are visible, 4000 and
  // 100001 are not.
  cls->set_scale_range(5000, 100000);
  const auto at = [](double scale) {
    return Label_extent_2D(Envelope_2D(0, 0, 10, 10), Envelope_2D(), scale, 1, 0, 0);
  };
  EXPECT_FALSE(at(4000).is_visible(*cls));
  EXPECT_TRUE(at(5000).is_visible(*cls));
  EXPECT_TRUE(at(100000).is_visible(*cls));
  EXPECT_FALSE(at(100001).is_visible(*cls));
  // An upper limit of 0 means no limit, so even 1e9 stays visible.
  cls->set_scale_range(5000, 0);
  EXPECT_TRUE(at(1e9).is_visible(*cls));

  // Significant: a step out by more than 40 %, never a step in.
  EXPECT_FALSE(at(14000).is_change_significant_scale(at(10000)));
  // The view asked is the new one and the argument the old one: 14000 / 10000 is exactly 1.4 and
  // does not count, 14001 does.
  EXPECT_TRUE(at(14001).is_change_significant_scale(at(10000)));
  EXPECT_FALSE(at(10000).is_change_significant_scale(at(14001)));

  EXPECT_TRUE(at(1000).is_change_simple_pan(at(1000)));
  EXPECT_FALSE(at(1000).is_change_simple_pan(at(2000)));
  EXPECT_TRUE(at(1500).is_change_significant_scale(at(1000)));
  EXPECT_FALSE(at(1400).is_change_significant_scale(at(1000)));
  // An old scale of 0, as in a view never set, gives no ratio to judge by, so the change is not
  // significant.
  EXPECT_FALSE(at(1500).is_change_significant_scale(at(0)));
}

using Wexo_ostrel::Map_renderer::Normalized_extent_2D;

TEST(Label_extent_2D, boxes_across_the_wrap_around_line)
{
  // Unlike the constructor with two envelopes, a normalized extent states its number of parts
  // itself.
  Normalized_extent_2D seam;
  seam.part_one = Envelope_2D(-180, -10, -170, 10);
  seam.part_two = Envelope_2D(170, -10, 180, 10);
  seam.number_of_parts = 2;
  const Label_extent_2D split(seam, 1e6, 1, 0, 360);
  Normalized_extent_2D wide;
  // The box is 400 across, more than the wrap-around width of 360, so the view shows every
  // longitude.
  wide.part_one = Envelope_2D(-200, -10, 200, 10);
  wide.number_of_parts = 1;
  const Label_extent_2D whole_world(wide, 1e6, 1, 0, 360);
  struct Case {
    const char* what;
    // Held by reference, so the views must outlive the table.
    const Label_extent_2D& view;
    Envelope_2D box;
    bool contained;
  };
  // The first two boxes are one width apart (-185 + 360 = 175) and still get different answers, so
  // moving a box by a world is not neutral at the line. In the wide view, 1000 to 1010 less three
  // widths is -80 to -70, which is inside; height gets no such shift, and 11 is above the top at
  // 10.
  const Case cases[] = {
      {"west of the line, one world on", split, Envelope_2D(-185, -1, -175, 1), true},
      {"across the line from the east", split, Envelope_2D(175, -1, 185, 1), false},
      {"inside the eastern strip", split, Envelope_2D(172, -1, 178, 1), true},
      {"below the view", split, Envelope_2D(172, -11, 178, 1), false},
      {"a view wider than the world, far away", whole_world, Envelope_2D(1000, -5, 1010, 5), true},
      {"a view wider than the world, above it", whole_world, Envelope_2D(0, 5, 1, 11), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.view.contains(c.box), c.contained) << c.what;
}

TEST(Label_extent_2D, the_second_part_counts_only_in_a_two_part_view)
{
  Normalized_extent_2D view;
  view.part_one = Envelope_2D(0, 0, 10, 10);
  view.part_two = Envelope_2D(20, 0, 30, 10);
  // The second part is filled in, but a count of 1 must keep it out of the answer.
  view.number_of_parts = 1;
  EXPECT_FALSE(Label_extent_2D(view, 1, 1, 0, 0).contains(Point_2D(25, 5)));
  view.number_of_parts = 2;
  EXPECT_TRUE(Label_extent_2D(view, 1, 1, 0, 0).contains(Point_2D(25, 5)));
  // Two flat parts are zero; a flat first part with a real second is not.
  view.part_one = Envelope_2D(0, 0, 0, 10);
  EXPECT_FALSE(Label_extent_2D(view, 1, 1, 0, 0).is_zero());
  // Flat by height this time, where the first part is flat by width; either kind counts.
  view.part_two = Envelope_2D(20, 0, 30, 0);
  EXPECT_TRUE(Label_extent_2D(view, 1, 1, 0, 0).is_zero());
}

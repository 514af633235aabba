// Label layout with a symbol of fixed metrics (graphemes 10 pixels wide,
// ink from 2 below to 10 above the baseline, rows 14 apart): the layout of
// every kind of position, point render positions and their footprints
// under a turned display, and text curved along lines, pushed past bends,
// turned upright on reversed lines and stacked in rows.
#include "layout.h"

#include "family_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace label_fakes;
using G::Point_2D;

namespace {

const double pi = 3.141592653589793;

struct Labelled {
  std::unique_ptr<L::Label_class_> cls;
  std::unique_ptr<L::Feature_family> feature;
  std::shared_ptr<L::Label_family> family;
  L::Label_2D& label() { return family->get_labels()[0]; }
  const L::Points& part() { return feature->m_pntss[0]; }
};

Labelled labelled(L::Label_position position, const Part& part, const std::string& text = "ABCD",
                  double width_pixel = 0.0, std::shared_ptr<Metric_symbol> symbol = metric_symbol())
{
  Labelled l;
  l.cls = label_class(position, symbol);
  l.feature = feature_family({part}, width_pixel);
  l.family = label_family(*l.feature, *l.cls, text);
  return l;
}

void expect_point(const Point_2D& actual, const Point_2D& expected, double tolerance = 1e-12)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance) << actual << " vs " << expected;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << actual << " vs " << expected;
}

// Lays the label out at the position along its line; false when it failed.
bool curve(Labelled& l, L::Label_position position, const Point_2D& display = Point_2D(1, 0))
{
  L::Layout_spec spec;
  L::calc_layout_spec(*l.family, position, l.part(), spec);
  return L::calc_layout(l.label(), *l.family, spec, display, 1.0, position,
                        l.label().m_render_position);
}

const std::vector<L::Grapheme_position<2>>& graphemes(Labelled& l)
{
  return l.label().m_render_position.m_grapheme_positions;
}

} // namespace

TEST(Layout_spec, point_positions)
{
  // w = 10 (offset radius 5), M = 40.
  Labelled l = labelled(L::Wexo_server_point_placement_above_right, {{7, 8}}, "ABCD", 10.0);
  const double q = 5 * 0.7071067811865476;
  struct Case {
    int position;
    Point_2D start, end;
    int h, v;
  };
  const Case cases[] = {
      {0, {5, 0}, {45, 0}, 0, 1},     {1, {q, q}, {40 + q, q}, 0, 0},
      {2, {-20, 5}, {20, 5}, 1, 0},   {3, {-q - 40, q}, {-q, q}, 2, 0},
      {4, {-45, 0}, {-5, 0}, 2, 1},   {5, {-q - 40, -q}, {-q, -q}, 2, 2},
      {6, {-20, -5}, {20, -5}, 1, 2}, {7, {q, -q}, {40 + q, -q}, 0, 2},
      {8, {-20, 0}, {20, 0}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    L::Layout_spec spec;
    L::calc_layout_spec(*l.family, L::Label_position(c.position), 0.5, l.part(), spec);
    EXPECT_EQ(spec.anchor, Point_2D(7, 8));
    expect_point(spec.start, c.start);
    expect_point(spec.end, c.end);
    EXPECT_EQ(spec.horizontal_alignment, c.h);
    EXPECT_EQ(spec.vertical_alignment, c.v);
  }

  // Offset angles pick the row by the angle brought into [0, 2 pi).
  struct Angle {
    double a;
    int h, v;
  };
  for (const Angle& c : {Angle{pi / 2, 1, 0}, Angle{3 * pi / 4, 2, 0}, Angle{-pi / 2, 1, 2},
                         Angle{0.0, 0, 1}, Angle{pi, 2, 1}, Angle{7.0, 0, 0}}) {
    SCOPED_TRACE(c.a);
    l.cls->set_offset_angle(c.a);
    L::Layout_spec spec;
    L::calc_layout_spec(*l.family, L::Wexo_server_point_placement_offset_angle, l.part(), spec);
    EXPECT_EQ(spec.horizontal_alignment, c.h);
    EXPECT_EQ(spec.vertical_alignment, c.v);
    expect_point(spec.start - Point_2D(c.h == 0 ? 0 : (c.h == 1 ? -20 : -40), 0),
                 Point_2D(5 * std::cos(c.a), 5 * std::sin(c.a)));
    // The attribute form reads the family's angle.
    l.family->set_offset_angle(c.a);
    L::Layout_spec from_attribute;
    L::calc_layout_spec(*l.family, L::Wexo_server_point_placement_offset_angle_attribute, l.part(),
                        from_attribute);
    EXPECT_EQ(from_attribute.start, spec.start);
    l.cls->set_offset_angle(0.0);
  }
}

TEST(Layout_spec, polygon_positions)
{
  const Part u{{0, 0}, {0, 10}, {2, 10}, {2, 2}, {8, 2}, {8, 10}, {10, 10}, {10, 0}, {0, 0}};
  Labelled l = labelled(L::Wexo_server_polygon_placement_always_horizontal, u);
  for (int position : {26, 27, 40}) {
    L::Layout_spec spec;
    L::calc_layout_spec(*l.family, L::Label_position(position), l.part(), spec);
    EXPECT_EQ(spec.anchor, l.part().get_centroid(l.feature->m_holes)) << position;
    EXPECT_TRUE(L::is_pnt_on_polygon(u, spec.anchor));
    EXPECT_EQ(spec.start, Point_2D(-20, 0));
    EXPECT_EQ(spec.end, Point_2D(20, 0));
    EXPECT_EQ(spec.horizontal_alignment, 1);
    EXPECT_EQ(spec.vertical_alignment, 1);
  }
}

TEST(Layout_spec, line_positions)
{
  // Segments 3, 5 and 5 long; w = 6, ls = 14, d = 2.
  const Part line{{0, 0}, {3, 0}, {3, 5}, {8, 5}};
  struct Case {
    int position;
    std::string text;
    Point_2D anchor;
    double fraction, offset;
  };
  const double along = 5.5 / 13.0;
  const Case cases[] = {
      {11, "A", {8, 5}, 1.0, 3 + 2},
      {13, "A", {0, 0}, 0.0, 3 + 2},
      {12, "A\nB", {3, 2.5}, along, 3 + 14 + 2},
      {17, "A", {3, 2.5}, along, -(14 + 3) + 2},
      {19, "A\nB\nC", {0, 0}, 0.0, -(14 + 3) + 2},
      {22, "A", {3, 2.5}, along, -7 + 2},
      {22, "A\nB", {3, 2.5}, along, 0 + 2},
      {25, "A\nB\nC", {8, 5}, 1.0, 7 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " " + c.text);
    Labelled l = labelled(L::Label_position(c.position), line, c.text, 6.0);
    L::Layout_spec spec;
    L::calc_layout_spec(*l.family, L::Label_position(c.position), l.part(), spec);
    expect_point(spec.anchor, c.anchor);
    EXPECT_NEAR(spec.line_fraction, c.fraction, 1e-15);
    EXPECT_DOUBLE_EQ(spec.vertical_offset, c.offset);
    EXPECT_EQ(spec.horizontal_alignment, 1);
    EXPECT_EQ(spec.vertical_alignment, 1);
  }
  // The first of the equal longest segments wins, and is remembered.
  Labelled l = labelled(L::Wexo_server_line_placement_center_along, line);
  L::Layout_spec spec;
  L::calc_layout_spec(*l.family, L::Wexo_server_line_placement_center_along, l.part(), spec);
  EXPECT_EQ(l.part().longest_segment, 2);
  EXPECT_TRUE(l.part().cache_flags & L::Points::longest_segment_valid);
}

TEST(Layout_spec, line_position_on_a_single_point)
{
  // No line to follow: an above-right label round the point, laid out
  // without graphemes.
  Labelled l = labelled(L::Wexo_server_line_placement_above_along, {{4, 4}}, "ABCD", 10.0);
  L::Layout_spec spec;
  spec.anchor = Point_2D(99, 99);
  L::calc_layout_spec(*l.family, L::Wexo_server_line_placement_above_along, l.part(), spec);
  const double q = 5 * 0.7071067811865475;
  EXPECT_EQ(spec.anchor, Point_2D(4, 4));
  EXPECT_EQ(spec.start, Point_2D(q, q));
  EXPECT_EQ(spec.end, Point_2D(40 + q, q));
  EXPECT_EQ(spec.horizontal_alignment, 0);
  L::Render_position_2D_& rp = l.label().m_render_position;
  EXPECT_TRUE(L::calc_layout(l.label(), *l.family, spec, Point_2D(1, 0), 1.0,
                             L::Wexo_server_line_placement_above_along, rp));
  EXPECT_FALSE(rp.uses_exact_positioning());
  EXPECT_EQ(rp.m_feature_anchor, Point_2D(4, 4));
  EXPECT_FALSE(rp.m_align_to_map);
}

TEST(Layout, point_render_position_and_footprint)
{
  // M = 40, text height 12, origin (0, 2).
  Labelled l = labelled(L::Wexo_server_point_placement_above_center, {{100, 50}}, "ABCD", 10.0);
  struct Case {
    int position;
    Point_2D offset;
  };
  const Case cases[] = {
      {2, {-20, 7}},   // centred above: x from the middle, standing on y = 5
      {4, {-45, -4}},  // left, centred vertically: 0 - 12/2 + 2
      {6, {-20, -15}}, // below, hanging: -5 - 12 + 2
      {8, {-20, -4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    L::Layout_spec spec;
    L::calc_layout_spec(*l.family, L::Label_position(c.position), l.part(), spec);
    L::Render_position_2D_ rp(&l.label());
    ASSERT_TRUE(L::calc_layout(l.label(), *l.family, spec, Point_2D(1, 0), 2.0,
                               L::Label_position(c.position), rp));
    expect_point(rp.m_offset, c.offset, 1e-12);
    EXPECT_EQ(rp.m_feature_anchor, Point_2D(100, 50));
    EXPECT_FALSE(rp.m_align_to_map);
    EXPECT_EQ(rp.m_label_orientation, Point_2D(1, 0));
  }

  // The footprint: resolution 2, the text box 80 by 24 map units from the
  // anchor plus twice (offset - origin).
  L::Layout_spec spec;
  L::calc_layout_spec(*l.family, L::Wexo_server_point_placement_above_center, l.part(), spec);
  L::Render_position_2D_& rp = l.label().m_render_position;
  L::calc_layout(l.label(), *l.family, spec, Point_2D(1, 0), 2.0,
                 L::Wexo_server_point_placement_above_center, rp);
  L::Footprint fp;
  ASSERT_TRUE(L::calc_footprint(*l.family, 2.0, 0.0, Point_2D(1, 0), rp, fp));
  ASSERT_EQ(fp.rects.size(), 1u);
  expect_point(fp.rects[0].pts[0], Point_2D(60, 60));
  expect_point(fp.rects[0].pts[2], Point_2D(140, 84));
  EXPECT_EQ(fp.envelope.xmin, 60.0);
  EXPECT_EQ(fp.envelope.ymax, 84.0);

  // Not aligned to the map, the box turns back with the display (here a
  // display turned by 30 degrees).
  const double a = pi / 6;
  ASSERT_TRUE(L::calc_footprint(*l.family, 2.0, 0.0, Point_2D(std::cos(a), std::sin(a)), rp, fp));
  const Point_2D base = fp.rects[0].pts[1] - fp.rects[0].pts[0];
  expect_point(base * (1.0 / 80.0), Point_2D(std::cos(a), -std::sin(a)), 1e-12);
  rp.m_align_to_map = true;
  ASSERT_TRUE(L::calc_footprint(*l.family, 2.0, 0.0, Point_2D(std::cos(a), std::sin(a)), rp, fp));
  expect_point(fp.rects[0].pts[1] - fp.rects[0].pts[0], Point_2D(80, 0));

  // Wrap-around: a label east of the seam comes back into the central world.
  rp.m_feature_anchor = Point_2D(175, 0);
  rp.m_align_to_map = false;
  ASSERT_TRUE(L::calc_footprint(*l.family, 2.0, 360.0, Point_2D(1, 0), rp, fp));
  EXPECT_LT(fp.envelope.xmax, 180.0);
  EXPECT_EQ(fp.envelope.xmax, 175 - 40 + 80 - 360.0);
}

TEST(Layout, curved_text_along_a_straight_line)
{
  // Centred along the middle of a 100 long line: the text starts 20 before
  // the anchor, its baseline 5 below the line (offset -14/2 + 2).
  for (int alignment : {0, 1, 2}) {
    SCOPED_TRACE(alignment);
    auto symbol = metric_symbol();
    symbol->alignment = alignment;
    Labelled l = labelled(L::Wexo_server_line_placement_center_along, {{0, 0}, {100, 0}}, "ABCD",
                          0.0, symbol);
    ASSERT_TRUE(curve(l, L::Wexo_server_line_placement_center_along));
    ASSERT_EQ(graphemes(l).size(), 4u);
    for (int k = 0; k < 4; ++k) {
      // In text order for every alignment, right alignment included.
      expect_point(graphemes(l)[k].position, Point_2D(-20 + 10 * k, -5));
      EXPECT_EQ(graphemes(l)[k].direction, Point_2D(1, 0));
    }
    const L::Render_position_2D_& rp = l.label().m_render_position;
    EXPECT_TRUE(rp.m_align_to_map);
    EXPECT_EQ(rp.m_feature_anchor, Point_2D(50, 0));
    EXPECT_EQ(rp.m_label_orientation, Point_2D(1, 0));
  }

  // Start and end positions: the text begins at the first point or ends at
  // the last.
  Labelled start = labelled(L::Wexo_server_line_placement_above_start, {{0, 0}, {100, 0}});
  ASSERT_TRUE(curve(start, L::Wexo_server_line_placement_above_start));
  expect_point(graphemes(start).front().position, Point_2D(0, 2));
  Labelled end = labelled(L::Wexo_server_line_placement_below_end, {{0, 0}, {100, 0}});
  ASSERT_TRUE(curve(end, L::Wexo_server_line_placement_below_end));
  expect_point(graphemes(end).back().position, Point_2D(-10, -12));
}

TEST(Layout, reversed_lines_read_upright)
{
  // The line runs right to left; with keep-upright the graphemes turn
  // round and the label stays centred on its anchor.
  Labelled l = labelled(L::Wexo_server_line_placement_center_along, {{100, 0}, {0, 0}});
  ASSERT_TRUE(l.cls->get_keep_upright());
  ASSERT_TRUE(curve(l, L::Wexo_server_line_placement_center_along));
  ASSERT_EQ(graphemes(l).size(), 4u);
  for (int k = 0; k < 4; ++k) {
    expect_point(graphemes(l)[k].position, Point_2D(-20 + 10 * k, -5));
    EXPECT_EQ(graphemes(l)[k].direction, Point_2D(1, 0));
  }
  // A display turned half round makes the same line read forward again.
  ASSERT_TRUE(curve(l, L::Wexo_server_line_placement_center_along, Point_2D(-1, 0)));
  EXPECT_EQ(graphemes(l)[0].direction, Point_2D(-1, 0));
  expect_point(graphemes(l)[0].position, Point_2D(20, 5));
}

TEST(Layout, rows_stack_one_line_spacing_apart)
{
  auto centred = metric_symbol();
  centred->alignment = 1;
  Labelled l = labelled(L::Wexo_server_line_placement_center_along, {{0, 0}, {100, 0}}, "AB\nCDEF",
                        0.0, centred);
  ASSERT_TRUE(curve(l, L::Wexo_server_line_placement_center_along));
  ASSERT_EQ(graphemes(l).size(), 6u);
  // Two rows centred: first baseline at the descender above the line, the
  // second 14 below; the short row is centred on the widest.
  expect_point(graphemes(l)[0].position, Point_2D(-10, 2));
  expect_point(graphemes(l)[2].position, Point_2D(-20, -12));
  expect_point(graphemes(l)[5].position, Point_2D(10, -12));
}

TEST(Layout, graphemes_pushed_past_bends)
{
  // A 20 degree bend after 15: the third grapheme overlaps the second and
  // is moved on by a tenth of its advance at a time.
  const double c = std::cos(pi / 9), s = std::sin(pi / 9);
  Labelled gentle = labelled(L::Wexo_server_line_placement_above_start,
                             {{0, 0}, {15, 0}, {15 + 100 * c, 100 * s}}, "ABC");
  ASSERT_TRUE(curve(gentle, L::Wexo_server_line_placement_above_start));
  const Point_2D third = graphemes(gentle)[2].position - Point_2D(0, 0);
  // Pen positions lie 2 above the line (the descender).
  const Point_2D on_line = third - Point_2D(-s, c) * 2.0;
  const double beyond_bend = (on_line - Point_2D(15, 0)).length();
  const double pushes = (beyond_bend - 5.0) / 1.0;
  EXPECT_NEAR(pushes, std::round(pushes), 1e-9);
  EXPECT_GE(std::round(pushes), 1.0);
  EXPECT_LE(std::round(pushes), 4.0);
  expect_point(graphemes(gentle)[2].direction, Point_2D(c, s));

  // A right-angled bend needs more than five tries: the position is
  // rejected and the anchor stays where it was.
  Labelled sharp =
      labelled(L::Wexo_server_line_placement_above_start, {{0, 0}, {15, 0}, {15, 100}}, "ABC");
  sharp.label().m_render_position.m_feature_anchor = Point_2D(-1, -1);
  EXPECT_FALSE(curve(sharp, L::Wexo_server_line_placement_above_start));
  EXPECT_TRUE(graphemes(sharp).empty());
  EXPECT_EQ(sharp.label().m_render_position.m_feature_anchor, Point_2D(-1, -1));
}

TEST(Layout, curved_footprints)
{
  // One grapheme: bounds (0, -2) to (10, 10), outline 1, resolution 2: the
  // box grows by twice the outline below and to the right only.
  auto symbol = metric_symbol();
  symbol->outline = 1.0;
  Labelled l =
      labelled(L::Wexo_server_line_placement_center_along, {{0, 0}, {100, 0}}, "A", 0.0, symbol);
  L::Render_position_2D_& rp = l.label().m_render_position;
  rp.m_feature_anchor = Point_2D(100, 200);
  rp.m_grapheme_positions = {{{5, 0}, {1, 0}}};
  L::Footprint fp;
  ASSERT_TRUE(L::calc_footprint(*l.family, 2.0, 0.0, Point_2D(1, 0), rp, fp));
  ASSERT_EQ(fp.rects.size(), 1u);
  EXPECT_EQ(fp.envelope.xmin, 110.0);
  EXPECT_EQ(fp.envelope.xmax, 134.0);
  EXPECT_EQ(fp.envelope.ymin, 192.0);
  EXPECT_EQ(fp.envelope.ymax, 220.0);
  // Written over a footprint cut from a pool, as an engine places a label:
  // the same boxes, and the footprint stays on the pool.
  const L::Family_pool pool = L::make_family_pool();
  L::Footprint pooled{L::Rects(L::Block_allocator<L::Rect>(pool.blocks())), {}};
  pooled.rects.push_back(L::Rect(Point_2D(0, 0), Point_2D(1, 0), 1));
  ASSERT_TRUE(L::calc_footprint(*l.family, 2.0, 0.0, Point_2D(1, 0), rp, pooled));
  EXPECT_EQ(pooled.rects.get_allocator().pool(), pool.blocks());
  ASSERT_EQ(pooled.rects.size(), 1u);
  EXPECT_EQ(pooled.rects[0].bnds().xmin, fp.rects[0].bnds().xmin);
  EXPECT_EQ(pooled.rects[0].bnds().ymax, fp.rects[0].bnds().ymax);
  EXPECT_EQ(pooled.envelope.xmin, fp.envelope.xmin);
  EXPECT_EQ(pooled.envelope.xmax, fp.envelope.xmax);
  EXPECT_EQ(pooled.envelope.ymin, fp.envelope.ymin);
  EXPECT_EQ(pooled.envelope.ymax, fp.envelope.ymax);

  // Consecutive glyphs turning by more than 22.5 degrees give no footprint,
  // unless one of them is white space.
  struct Case {
    std::string text;
    double turn_deg;
    bool ok;
  };
  for (const Case& c : {Case{"AB", 20.0, true}, Case{"AB", 25.0, false}, Case{"A B", 25.0, true},
                        Case{"AB", -25.0, false}}) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.turn_deg));
    Labelled t = labelled(L::Wexo_server_line_placement_center_along, {{0, 0}, {100, 0}}, c.text);
    L::Render_position_2D_& q = t.label().m_render_position;
    const double a = c.turn_deg * pi / 180.0;
    q.m_grapheme_positions.clear();
    for (std::size_t k = 0; k < c.text.size(); ++k) {
      const double turn = k == 0 ? 0.0 : (k == c.text.size() - 1 ? a : a / 2);
      q.m_grapheme_positions.push_back({{10.0 * k, 0}, {std::cos(turn), std::sin(turn)}});
    }
    L::Footprint before;
    before.rects.push_back(L::Rect(Point_2D(0, 0), Point_2D(1, 0), 1));
    EXPECT_EQ(L::calc_footprint(*t.family, 1.0, 0.0, Point_2D(1, 0), q, before), c.ok);
    EXPECT_EQ(before.rects.size(), c.ok ? c.text.size() : 1u);
  }
}

TEST(Layout, texts_that_cannot_be_laid_out)
{
  const Part line{{0, 0}, {100, 0}};
  L::Layout_spec spec;
  bool failed = false;
  L::Grapheme_metrics none;
  EXPECT_TRUE(L::layout_multiline_graphemes(none, 14, L::Points(line), spec,
                                            L::Wexo_server_line_placement_center_along, 0, 0, 1,
                                            Point_2D(1, 0), true, failed)
                  .empty());
  EXPECT_TRUE(failed);

  L::Grapheme_metrics one;
  one.graphemes.push_back({G::Envelope_2D(0, 0, 1, 1), 1.0, false});
  one.row_ends = {1};
  EXPECT_TRUE(L::layout_multiline_graphemes(one, 14, L::Points(Part{{0, 0}}), spec,
                                            L::Wexo_server_line_placement_center_along, 0, 0, 1,
                                            Point_2D(1, 0), true, failed)
                  .empty());
  EXPECT_TRUE(failed) << "a line of one point";

  // Grapheme ids and row ends are 16-bit: a longer text gets no label.
  L::Grapheme_metrics huge;
  huge.graphemes.assign(70000, {G::Envelope_2D(0, 0, 0.001, 0.001), 0.001, false});
  huge.row_ends = {65535};
  EXPECT_TRUE(L::layout_multiline_graphemes(huge, 14, L::Points(line), spec,
                                            L::Wexo_server_line_placement_center_along, 0, 0, 1,
                                            Point_2D(1, 0), true, failed)
                  .empty());
  EXPECT_TRUE(failed);

  // Row ends past the graphemes or out of order are kept within the text.
  L::Grapheme_metrics rows = one;
  rows.graphemes.push_back(rows.graphemes[0]);
  rows.row_ends = {2, 1, 500};
  const auto placed = L::layout_multiline_graphemes(rows, 14, L::Points(line), spec,
                                                    L::Wexo_server_line_placement_center_along, 0,
                                                    0, 1, Point_2D(1, 0), true, failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(placed.size(), 2u);
}

TEST(Layout, cursor_set_up_for_reading_direction_and_alignment)
{
  // The cursor starts in the middle of a 100 long line (f = 0.5) with a
  // 40 long text whose last grapheme advances 10.
  L::Grapheme_metrics metrics;
  metrics.graphemes.assign(4, {G::Envelope_2D(0, 0, 10, 10), 10.0, false});
  metrics.row_ends = {4};
  const L::Points forward(Part{{0, 0}, {100, 0}});
  const L::Points reversed(Part{{100, 0}, {0, 0}});
  const auto start = L::Wexo_server_line_placement_above_start;
  const auto end = L::Wexo_server_line_placement_above_end;
  const auto along = L::Wexo_server_line_placement_above_along;
  struct Case {
    bool keep_upright;
    int alignment;
    bool reversed_line;
    L::Label_position position;
    int sigma, tau;
    double distance;
  };
  const Case cases[] = {
      {true, 0, false, start, 1, 1, 50},   {true, 0, false, end, 1, 1, 10},
      {true, 1, false, along, 1, 1, 30},   {true, 0, true, start, -1, -1, 90},
      {true, 0, true, end, -1, -1, 50},    {true, 0, true, along, -1, -1, 70},
      {true, 2, false, start, 1, -1, 90},  {true, 2, false, end, 1, -1, 50},
      {true, 2, false, along, 1, -1, 70},  {true, 2, true, start, -1, 1, 50},
      {true, 2, true, end, -1, 1, 10},     {true, 2, true, along, -1, 1, 30},
      {false, 0, true, start, 1, 1, 50},   {false, 0, true, end, 1, 1, 10},
      {false, 1, true, along, -1, -1, 70}, {false, 2, false, along, 1, -1, 70},
      {false, 2, true, start, 1, -1, 90},  {false, 2, true, along, -1, 1, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keep_upright) + " " + std::to_string(c.alignment) + " " +
                 std::to_string(c.reversed_line) + " " + std::to_string(c.position));
    int sigma = 0, tau = 0;
    const L::Curve_helper cursor = L::set_up_curve_position_and_direction(
        metrics, c.reversed_line ? reversed : forward, c.position, Point_2D(1, 0), 40.0, 0.0, 1.0,
        0.5, c.alignment, c.keep_upright, sigma, tau);
    EXPECT_EQ(sigma, c.sigma);
    EXPECT_EQ(tau, c.tau);
    EXPECT_DOUBLE_EQ(cursor.distance, c.distance);
  }
}

// The converter's own contract beside the oracle: the text formats, the
// dispatch's refusals, the cases whose numbers are known by hand, the
// failure table (hostile texts and attributes, geometries too small for
// their way back, an empty geometry, a cache gone) and a fuzz loop over
// hostile control point texts.
#include "support/converter_fixture.h"

#include "cim_rule_engine/attribute_value.h"
#include "cim_rule_engine_plugin/freehand_templates.h"

#include "common/exception.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

using namespace converter_test;
using Attributes = Wexo_ostrel::Cim_rule_engine::Symbol_attributes;

// The 25 names the dispatch answers to: the 26 conversion types of the ordinal table less
// GCT_Indeterminate, which it refuses. The hostile-text test draws from this list with a literal
// 25, so a name added or removed here must change that number too, or the new name is not drawn or
// the index runs past the end.
const char* const all_types[] = {"GCT_Point",
                                 "GCT_Polyline",
                                 "GCT_Polygon",
                                 "GCT_Arrow",
                                 "GCT_ArrowWithOffset",
                                 "GCT_UOrTShape",
                                 "GCT_ArrowWithTail",
                                 "GCT_TripleArrow",
                                 "GCT_ParallelLines",
                                 "GCT_ParallelLinesMidline",
                                 "GCT_ParallelLinesWithTicks",
                                 "GCT_Horns",
                                 "GCT_Hook",
                                 "GCT_T",
                                 "GCT_TwoLine3Or4Pt",
                                 "GCT_Circle",
                                 "GCT_Circular",
                                 "GCT_Rectangular",
                                 "GCT_Rectangular1Pt",
                                 "GCT_OpenTriangle",
                                 "GCT_TwoLine",
                                 "GCT_FreehandU",
                                 "GCT_FreehandLine",
                                 "GCT_FreehandArrow",
                                 "GCT_FreehandReverseArrow"};

// Compares vertices in drawing order, so a reversed line fails even when its shape is right. A
// tolerance of 0 asks for exact equality.
void expect_vertices(const geo::Geometry& geometry, const std::vector<geo::Point_2D>& expected,
                     double tolerance)
{
  // The size check is an ASSERT because the loop indexes both lists by the same i. It leaves this
  // helper alone; the calling test carries on with its next statement.
  const auto actual = vertices_of(geometry);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "vertex " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "vertex " << i;
  }
}

TEST(Control_point_text, reads_pairs_and_writes_five_decimals)
{
  // Commas and semicolons separate alike, and empty tokens are skipped: ";;1,,2;;" is the one pair
  // (1, 2). A last number without a partner is dropped, so "1,2;3,4;5" gives two points. A token
  // is read as far as it is a number: " 1.5e1" is 15, "-2x" is -2 and "abc" is 0.
  const struct {
    const char* text;
    std::vector<geo::Point_2D> points;
  } cases[] = {
      {"1,2;3,4;5", {{1, 2}, {3, 4}}},
      {"1,2,3,4", {{1, 2}, {3, 4}}},
      {";;1,,2;;", {{1, 2}}},
      {" 1.5e1, -2x;abc,7", {{15, -2}, {0, 7}}},
      {"", {}},
      {"5", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The list starts with a point in it, to show that the call replaces what was there instead of
    // appending. Without that, the cases that expect no points would end with (9, 9).
    std::vector<geo::Point_2D> points = {{9, 9}};
    plugin::Geometry_converter::control_points_string_to_points(c.text, points);
    ASSERT_EQ(points.size(), c.points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(points[i].x, c.points[i].x);
      EXPECT_EQ(points[i].y, c.points[i].y);
    }
  }
  EXPECT_EQ(plugin::Geometry_converter::points_to_control_points_string({{1, 2.5}, {3, 4}}),
            "1.00000,2.50000;3.00000,4.00000");
  // -0.000004 rounds to zero at five decimals but keeps its sign, so the text reads "-0.00000".
  // Expected texts elsewhere in these tests compare character by character, so a tiny negative
  // rounding error in a coordinate that should be 0 would show up there.
  EXPECT_EQ(plugin::Geometry_converter::points_to_control_points_string({{-0.000004, 123456.789}}),
            "-0.00000,123456.78900");
}

TEST(Geometry_converter, dispatch_refuses_unknown_names_and_too_few_points)
{
  Map map;
  for (const char* type : all_types)
    EXPECT_TRUE(plugin::Geometry_converter::control_points_are_derivable(type)) << type;
  // Names are matched whole and with case: a lower-case letter or a trailing blank is enough for a
  // refusal. The four points passed below would satisfy any type, so the null result comes from
  // the name.
  for (const char* type : {"GCT_Indeterminate", "gct_point", "GCT_point", "", "GCT_Point "}) {
    EXPECT_FALSE(plugin::Geometry_converter::control_points_are_derivable(type)) << type;
    EXPECT_EQ(map.converter->control_points_to_geometry("0,0;1,1;2,0;3,3", map.reference, {}, type),
              nullptr);
    // The way back reports a refusal as an empty text, where the way forward gives a null
    // geometry.
    EXPECT_EQ(map.converter->control_points_from_geometry(std::make_shared<geo::Point>(1, 1),
                                                          map.reference, type),
              "");
  }
  // Each minimum is tested from both sides: one point fewer gives no geometry, exactly that many
  // gives one. GCT_Horns, for instance, is refused with three points and drawn with four.
  const struct {
    const char* type;
    int minimum;
  } minimums[] = {
      {"GCT_Point", 1},        {"GCT_Polyline", 2},        {"GCT_Polygon", 3},
      {"GCT_Arrow", 2},        {"GCT_ArrowWithOffset", 3}, {"GCT_ParallelLinesWithTicks", 4},
      {"GCT_Horns", 4},        {"GCT_Circle", 2},          {"GCT_Circular", 1},
      {"GCT_Rectangular", 2},  {"GCT_Rectangular1Pt", 1},  {"GCT_FreehandU", 4},
      {"GCT_FreehandLine", 3}, {"GCT_TwoLine3Or4Pt", 3}};
  // Four distinct points, no three of them on one line, so that a refusal below is down to their
  // number and not to a degenerate shape.
  const std::vector<geo::Point_2D> points = {{0, 0}, {10, 1}, {12, 9}, {1, 11}};
  for (const auto& row : minimums) {
    SCOPED_TRACE(row.type);
    // For a minimum of 1 this list is empty and its text is "", which must be refused as well.
    const std::vector<geo::Point_2D> fewer(points.begin(), points.begin() + row.minimum - 1);
    const std::vector<geo::Point_2D> enough(points.begin(), points.begin() + row.minimum);
    EXPECT_EQ(map.converter->control_points_to_geometry(
                  plugin::Geometry_converter::points_to_control_points_string(fewer), map.reference,
                  {}, row.type),
              nullptr);
    EXPECT_NE(map.converter->control_points_to_geometry(
                  plugin::Geometry_converter::points_to_control_points_string(enough),
                  map.reference, {}, row.type),
              nullptr);
  }
}

TEST(Geometry_converter, plain_conversions_keep_their_order)
{
  Map map;
  const auto point =
      map.converter->control_points_to_geometry("3,4", map.reference, {}, "GCT_Point");
  expect_vertices(*point, {{3, 4}}, 0);
  // An arrow's control points start at its tip while its vertices end there, so the conversion
  // turns the order round. The way back turns it again and gives the original text.
  const auto arrow =
      map.converter->control_points_to_geometry("0,0;10,5;20,0", map.reference, {}, "GCT_Arrow");
  expect_vertices(*arrow, {{20, 0}, {10, 5}, {0, 0}}, 0);
  EXPECT_EQ(map.converter->control_points_from_geometry(arrow, map.reference, "GCT_Arrow"),
            "0.00000,0.00000;10.00000,5.00000;20.00000,0.00000");
  // The ring is built from four vertices and not closed by hand. The way back still writes five
  // pairs, repeating the first point at the end.
  auto square = std::make_shared<geo::Polygon>();
  square->start_path(geo::Point_2D(0, 0));
  square->line_to(geo::Point_2D(0, 1));
  square->line_to(geo::Point_2D(1, 1));
  square->line_to(geo::Point_2D(1, 0));
  EXPECT_EQ(map.converter->control_points_from_geometry(square, map.reference, "GCT_Polygon"),
            "0.00000,0.00000;0.00000,1.00000;1.00000,1.00000;1.00000,0.00000;0.00000,0.00000");
  // Azimuths are degrees clockwise from north, taken from the first point to the second: up is 0,
  // right is 90. Left comes out as 270 and not as -90.
  EXPECT_EQ(plugin::Geometry_converter::calculate_azimuth(0, 0, 0, 1), 0);
  EXPECT_EQ(plugin::Geometry_converter::calculate_azimuth(0, 0, 1, 0), 90);
  EXPECT_EQ(plugin::Geometry_converter::calculate_azimuth(0, 0, -1, 0), 270);
  // A y difference that is tiny but not zero must agree with the exact case above, so the result
  // may not jump near the horizontal.
  EXPECT_NEAR(plugin::Geometry_converter::calculate_azimuth(0, 0, -1, 1e-300), 270, 1e-9);
  // A negative length is clamped to 0. On this map a metre is one unit, so 150 stays 150.
  EXPECT_EQ(map.converter->convert_length_from_meters_to_map_distance_units_(-1), 0);
  EXPECT_EQ(map.converter->convert_length_from_meters_to_map_distance_units_(150), 150);
  // A map in feet: metres divided by the foot's length in metres.
  const auto feet = plugin::Projection_cache::create(geo::Spatial_reference::create(2227));
  // The US survey foot is 1200/3937 of a metre, so 1200 m are 3937 feet. The international foot
  // would give about 3937.008, which the tolerance of 1e-3 tells apart. The cache stays in its own
  // variable because the converter does not keep it alive: with a temporary the result would be 0.
  EXPECT_NEAR(
      plugin::Geometry_converter::create(feet)->convert_length_from_meters_to_map_distance_units_(
          1200),
      3937.0, 1e-3);
}

// The cases whose numbers are known by hand, on a map whose spatial
// reference object is also the control one.
TEST(Geometry_converter, known_constructions_and_their_way_back)
{
  Map map;
  // Each row goes forward and, where a text is given, back again. The way back rebuilds control
  // points from the vertices and the stored sizes, so it need not return the input. For
  // GCT_ParallelLines "0,0;10,0;5,3" the line is (0,0) to (10,0) and the third point counts by its
  // distance of 3 alone; it returns as (10,3), beside the line's end. With an extra point in
  // between, the last one still sets the distance.
  const struct {
    const char* type;
    const char* points;
    // Sizes that the points do not carry come from here, as numbers or as text. A GCT_Circular
    // without "Radius" takes 200. A "width" of 20 puts the long sides of GCT_Rectangular 10 on
    // either side of its axis, at y = 10 and y = -10.
    Attributes attributes;
    std::vector<geo::Point_2D> vertices; // empty: not checked
    // Sizes that the vertices cannot show travel in these two vertex attributes. GCT_Horns draws
    // the line between the midpoints of its two pairs, (0,0) to (10,0), and keeps the pairs'
    // widths, 4 and 6, here. GCT_TwoLine3Or4Pt keeps half the distance between its two middle
    // points: 5 for (10,-5) and (10,5). With a fifth point it stores 0, and the way back then
    // gives three points instead of four.
    double texture_1d, texture_2d;
    // An empty text means that the way back is not checked, not that it must be empty. The ends
    // may return swapped: GCT_UOrTShape gives "4,0;0,0" for "0,0;4,0", which describes the same
    // shape.
    const char* back;
  } cases[] = {
      {"GCT_ParallelLines",
       "0,0;10,0;5,3",
       {},
       {{0, 0}, {10, 0}},
       3,
       0,
       "0.00000,0.00000;10.00000,0.00000;10.00000,3.00000"},
      {"GCT_ParallelLinesMidline",
       "0,0;10,0;5,3",
       {},
       {{0, 0}, {10, 0}},
       3,
       0,
       "0.00000,0.00000;10.00000,0.00000;10.00000,-3.00000"},
      {"GCT_ParallelLines",
       "0,0;10,0;50,50;5,3",
       {},
       {{0, 0}, {10, 0}},
       3,
       0,
       "0.00000,0.00000;10.00000,0.00000;10.00000,3.00000"},
      {"GCT_Hook",
       "0,0;10,0;5,3",
       {},
       {{10, 0}, {0, 0}},
       3,
       0,
       "0.00000,0.00000;10.00000,0.00000;10.00000,3.00000"},
      {"GCT_UOrTShape",
       "0,0;4,0;2,5",
       {},
       {{2, 5}, {2, 0}},
       2,
       0,
       "4.00000,0.00000;0.00000,0.00000;2.00000,5.00000"},
      // p2 beyond the segment's end: the tail is as long as p2's distance
      // from (10, 0), 5, not from the extended line, 3.
      {"GCT_TripleArrow",
       "0,0;10,0;14,3",
       {},
       {{5, 0}, {5, 5}},
       5,
       0,
       "10.00000,0.00000;0.00000,0.00000;5.00000,5.00000"},
      {"GCT_TripleArrow",
       "0,0;10,0;5,-3",
       {},
       {{5, 0}, {5, -3}},
       5,
       0,
       "0.00000,0.00000;10.00000,0.00000;5.00000,-3.00000"},
      // On the line: the tail goes left, of length 0 here.
      {"GCT_TripleArrow", "0,0;10,0;5,0", {}, {{5, 0}, {5, 0}}, 5, 0, ""},
      {"GCT_Horns",
       "0,2;0,-2;10,3;10,-3",
       {},
       {{0, 0}, {10, 0}},
       4,
       6,
       "0.00000,2.00000;0.00000,-2.00000;10.00000,3.00000;10.00000,-3.00000"},
      {"GCT_ArrowWithTail",
       "50,0;0,-5;0,5",
       {},
       {{0, 0}, {50, 0}},
       5,
       180,
       "50.00000,0.00000;0.00000,-5.00000;0.00000,5.00000"},
      {"GCT_ArrowWithOffset",
       "0,0;40,0;30,6",
       {},
       {{40, 0}, {0, 0}},
       6,
       0,
       "0.00000,0.00000;40.00000,0.00000;0.00000,-6.00000"},
      {"GCT_TwoLine3Or4Pt",
       "0,0;10,0;0,10",
       {},
       {{0, 0}, {10, 0}, {0, 0}, {0, 10}},
       0,
       0,
       "0.00000,0.00000;10.00000,0.00000;0.00000,10.00000"},
      {"GCT_TwoLine3Or4Pt",
       "0,0;10,-5;10,5;20,0",
       {},
       {{10, 0}, {0, 0}, {10, 0}, {20, 0}},
       5,
       0,
       "0.00000,0.00000;10.00000,-5.00000;10.00000,5.00000;20.00000,0.00000"},
      {"GCT_TwoLine3Or4Pt",
       "0,0;10,-5;10,5;20,0;30,1",
       {},
       {{10, 0}, {0, 0}, {10, 0}, {20, 0}},
       0,
       0,
       "10.00000,0.00000;0.00000,0.00000;20.00000,0.00000"},
      {"GCT_Circular", "0,0", {{"Radius", std::string("150")}}, {}, 150, 0, "0.00000,0.00000"},
      {"GCT_Circular", "0,0", {}, {}, 200, 0, "0.00000,0.00000"},
      {"GCT_Rectangular",
       "0,0;100,0",
       {{"width", 20}},
       {{0, 10}, {100, 10}, {100, -10}, {0, -10}},
       20,
       0,
       "0.00000,0.00000;100.00000,0.00000"},
      {"GCT_Rectangular1Pt",
       "0,0",
       {{"width", 20}, {"length", 100}, {"Orientation", 90}},
       {{-10, -50}, {-10, 50}, {10, 50}, {10, -50}},
       0,
       0,
       "0.00000,0.00000"},
      {"GCT_OpenTriangle",
       "0,0;10,5;10,-5",
       {},
       {{10, 5}, {0, 0}, {10, -5}},
       0,
       0,
       "0.00000,0.00000;10.00000,5.00000;10.00000,-5.00000"},
      {"GCT_TwoLine",
       "0,0;10,5;10,-5",
       {},
       {{0, 0}, {10, 5}, {0, 0}, {10, -5}},
       0,
       0,
       "0.00000,0.00000;10.00000,5.00000;10.00000,-5.00000"},
      {"GCT_FreehandLine", "0,0;10,0;2,1;4,2", {}, {{0, 0}, {2, 1}, {4, 2}, {10, 0}}, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.points);
    const auto geometry =
        map.converter->control_points_to_geometry(c.points, map.reference, c.attributes, c.type);
    // This stops the test before the null pointer is followed below, so the rows after a failing
    // one are not run.
    ASSERT_NE(geometry, nullptr);
    if (!c.vertices.empty())
      expect_vertices(*geometry, c.vertices, 1e-9);
    EXPECT_NEAR(texture_of(*geometry, geo::Vertex_description::enum_texture_1d), c.texture_1d,
                1e-5);
    EXPECT_NEAR(texture_of(*geometry, geo::Vertex_description::enum_texture_2d), c.texture_2d,
                1e-4);
    // The comparison is on text, so differences that vanish at five decimals do not matter, but
    // the order of the points and the sign of a zero do.
    if (*c.back) {
      EXPECT_EQ(map.converter->control_points_from_geometry(geometry, map.reference, c.type),
                c.back);
    }
  }
}

TEST(Geometry_converter, circles_and_templates)
{
  Map map;
  // The first control point is the centre and the second lies on the rim, so the radius is 10 and
  // drawing starts due north.
  const auto circle =
      map.converter->control_points_to_geometry("0,0;0,10", map.reference, {}, "GCT_Circle");
  const auto arc = vertices_of(*circle);
  // Vertices follow each other clockwise in steps of 10 degrees, so vertex 1 is at (10 sin 10, 10
  // cos 10) = (1.7365, 9.8481). The 33rd is at 320 degrees: the circle is left open over the last
  // 40.
  ASSERT_EQ(arc.size(), 33u);
  EXPECT_NEAR(arc[0].x, 0, 1e-12);
  EXPECT_NEAR(arc[0].y, 10, 1e-12);
  EXPECT_NEAR(arc[1].x, 1.7365, 1e-4);
  EXPECT_NEAR(arc[1].y, 9.8481, 1e-4);
  EXPECT_NEAR(arc[32].x, 10 * std::sin(320 * M_PI / 180), 1e-9);
  // The centre is not among the vertices, so the way back has to work it out. The rim point it
  // returns is the first vertex.
  EXPECT_EQ(map.converter->control_points_from_geometry(circle, map.reference, "GCT_Circle"),
            "0.00000,0.00000;0.00000,10.00000");

  const auto circular =
      map.converter->control_points_to_geometry("0,0", map.reference, {}, "GCT_Circular");
  // This circle is drawn with 18 vertices where GCT_Circle has 33. Each kind has its own minimum
  // on the way back, so the two counts may not be swapped.
  ASSERT_EQ(vertices_of(*circular).size(), 18u);
  EXPECT_NEAR(geo::Point_2D::distance(vertices_of(*circular)[5], {0, 0}), 200, 1e-9);

  // The arrow template given its own reference points comes back unchanged.
  const auto reference_points = plugin::Geometry_converter::points_to_control_points_string(
      {plugin::c_pnt_freehand_arrow_control1, plugin::c_pnt_freehand_arrow_control3,
       plugin::c_pnt_freehand_arrow_control2});
  // The order of the arguments matters: the two ends of the template come first and the point that
  // sets its height comes third. Given the template's own reference points, the fitting changes
  // nothing and the drawing must match point for point.
  const auto arrow = map.converter->control_points_to_geometry(
      plugin::Geometry_converter::points_to_control_points_string(
          {plugin::c_pnt_freehand_arrow_control1, plugin::c_pnt_freehand_arrow_control3,
           plugin::c_pnt_freehand_arrow_control2}),
      map.reference, {}, "GCT_FreehandArrow");
  const auto drawn = vertices_of(*arrow);
  const auto drawing = points_of(plugin::c_str_local_freehand_arrow_coords);
  ASSERT_EQ(drawn.size(), 26u);
  // The control points passed through text with five decimals, which can shift each coordinate by
  // up to 0.000005. Hence a tolerance here and no exact comparison.
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_NEAR(drawn[i].x, drawing[i].x, 1e-5);
    EXPECT_NEAR(drawn[i].y, drawing[i].y, 1e-5);
  }
  EXPECT_NEAR(drawn[12].x, 104.525900483, 1e-5);
  EXPECT_NEAR(drawn[12].y, -74.066499501, 1e-5);
  EXPECT_EQ(points_of(plugin::c_str_local_freehand_line_coords).size(), 46u);
  // The third control point is itself a vertex of the drawing: number 12 of the arrow's 26 and
  // number 22 of the line's 46. An edit to a template text must keep these positions and the
  // constants in step.
  EXPECT_EQ(drawing[12].x, plugin::c_pnt_freehand_arrow_control2.x);
  EXPECT_EQ(points_of(plugin::c_str_local_freehand_line_coords)[22].y,
            plugin::c_pnt_freehand_line_control2.y);

  const auto line = map.converter->control_points_to_geometry("0,0;10,0;5,5", map.reference, {},
                                                              "GCT_FreehandLine");
  // Three control points give the full template of 46 vertices, which is what the way back needs
  // to recover them. With four or more, the line runs straight through the given points and has no
  // template to read.
  ASSERT_EQ(vertices_of(*line).size(), 46u);
  EXPECT_EQ(map.converter->control_points_from_geometry(line, map.reference, "GCT_FreehandLine"),
            "0.00000,0.00000;10.00000,0.00000;5.00000,5.00000");
  const auto reverse = map.converter->control_points_to_geometry("0,0;10,0;5,5", map.reference, {},
                                                                 "GCT_FreehandReverseArrow");
  // The reverse arrow is drawn from the second control point to the first, so it starts at x = 10
  // and ends at x = 0.
  EXPECT_NEAR(vertices_of(*reverse).front().x, 10, 1e-9);
  EXPECT_NEAR(vertices_of(*reverse).back().x, 0, 1e-9);
  // Collinear control points flatten the arrow onto their line.
  const auto flat = map.converter->control_points_to_geometry("0,0;10,0;5,0", map.reference, {},
                                                              "GCT_FreehandArrow");
  // With the third point on the line the height is 0, and each vertex falls onto y = 0. A NaN
  // would fail this check too, so it also covers a division by that height.
  for (const auto& p : vertices_of(*flat))
    EXPECT_NEAR(p.y, 0, 1e-9);
}

TEST(Attribute_value, reads_numbers_and_texts_and_refuses_other_types)
{
  // A boost::any is read back by the exact type it holds, so every integer width needs a case of
  // its own. Texts appear both as std::string and as a C string.
  const Attributes attributes = {{"i16", std::int16_t(-3)},
                                 {"u16", std::uint16_t(3)},
                                 {"i32", std::int32_t(-7)},
                                 {"u32", std::uint32_t(7)},
                                 {"ul", 9ul},
                                 {"i64", std::int64_t(-11)},
                                 {"u64", std::uint64_t(11)},
                                 {"f", 1.5f},
                                 {"d", 2.25},
                                 {"b", true},
                                 {"s", std::string("150")},
                                 {"c", "-2.5e1"},
                                 {"nan", std::string("NaN")},
                                 {"inf", std::string("-Infinity")},
                                 {"empty", boost::any()}};
  // A missing key and an empty value both give the default, 42 here. A value that is present but
  // unreadable does not fall back; it throws, as the checks further down show.
  const struct {
    const char* key;
    double value;
  } numbers[] = {{"i16", -3},  {"u16", 3},  {"i32", -7},    {"u32", 7},   {"ul", 9},
                 {"i64", -11}, {"u64", 11}, {"f", 1.5},     {"d", 2.25},  {"b", 1},
                 {"s", 150},   {"c", -25},  {"absent", 42}, {"empty", 42}};
  for (const auto& n : numbers)
    EXPECT_EQ(Wexo_ostrel::Cim_rule_engine::prop_as_double(attributes, n.key, 42), n.value)
        << n.key;
  // "NaN" and "-Infinity" are numbers to this function and pass through. Refusing them is left to
  // the converter, which gives no geometry for a width of "nan" or a radius of "inf".
  EXPECT_TRUE(std::isnan(Wexo_ostrel::Cim_rule_engine::prop_as_double(attributes, "nan", 0)));
  EXPECT_EQ(Wexo_ostrel::Cim_rule_engine::prop_as_double(attributes, "inf", 0),
            -std::numeric_limits<double>::infinity());
  EXPECT_EQ(Wexo_ostrel::Cim_rule_engine::prop_as_double(attributes, "S", 42), 42); // case matters
  // The whole text must be a number: a unit, an unfinished exponent or a leading blank makes it
  // fail. Control point texts are read more loosely, where "-2x" counts as -2.
  for (const char* bad : {"150m", "1e", "2+", "", " 1"})
    EXPECT_THROW(Wexo_ostrel::Cim_rule_engine::prop_as_double({{"k", std::string(bad)}}, "k", 0),
                 boost::bad_lexical_cast)
        << bad;
  // Written as try and catch, not EXPECT_THROW, because the message is checked as well. The
  // ADD_FAILURE line is reached when nothing is thrown.
  try {
    Wexo_ostrel::Cim_rule_engine::prop_as_double({{"k", std::vector<int>{1}}}, "k", 0);
    ADD_FAILURE() << "no failure";
  } catch (const Wexo_ostrel::Common::Conversion_failed_exception& e) {
    EXPECT_STREQ(e.message(), "Data type Unknown");
  }
}

TEST(Geometry_converter, bad_inputs_give_no_geometry)
{
  Map map;
  // None of these may throw. An attribute reader that fails on "150m" or on a vector must end as a
  // null geometry here. Numbers too large for a double, such as "1e400" or "0x1p1024", become
  // infinite and are refused like a written "inf". Sizes of 0 or less are refused too.
  const struct {
    const char* type;
    const char* points;
    Attributes attributes;
  } cases[] = {
      {"GCT_Point", "", {}},
      {"GCT_Point", ";;,", {}},
      {"GCT_Polygon", "0,0;1,1", {}},
      {"GCT_Horns", "0,0;1,1;2,2", {}},
      {"GCT_Unknown", "0,0;1,1;2,2;3,3", {}},
      {"GCT_Point", "nan,1", {}},
      {"GCT_Polyline", "0,0;inf,1", {}},
      {"GCT_Polyline", "0,0;1,-INFINITY", {}},
      {"GCT_Circle", "0x1p1024,0;1,1", {}},
      {"GCT_Circular", "1e400,0", {}},
      {"GCT_Circular", "0,0", {{"Radius", std::string("150m")}}},
      {"GCT_Circular", "0,0", {{"Radius", -5}}},
      {"GCT_Circular", "0,0", {{"Radius", 0}}},
      {"GCT_Circular", "0,0", {{"Radius", std::string("inf")}}},
      {"GCT_Circular", "0,0", {{"Radius", std::vector<int>{}}}},
      {"GCT_Rectangular", "0,0;100,0", {{"width", -5}}},
      {"GCT_Rectangular", "0,0;100,0", {{"width", std::string("20 m")}}},
      {"GCT_Rectangular1Pt", "0,0", {{"length", 0}}},
      {"GCT_Rectangular1Pt", "0,0", {{"width", std::string("nan")}}},
      {"GCT_Rectangular1Pt", "0,0", {{"Orientation", std::string("east")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.points);
    EXPECT_EQ(
        map.converter->control_points_to_geometry(c.points, map.reference, c.attributes, c.type),
        nullptr);
  }
  // Hexadecimal and other decimal forms still read as numbers.
  const auto hex =
      map.converter->control_points_to_geometry("0x10,0x1p-1", map.reference, {}, "GCT_Point");
  ASSERT_NE(hex, nullptr);
  // 0x10 is 16, and 0x1p-1 is 1 times 2 to the power -1, which is 0.5.
  expect_vertices(*hex, {{16, 0.5}}, 0);
}

TEST(Geometry_converter, way_back_needs_the_vertices_it_reads)
{
  Map map;
  // Each number is the largest count that still fails: the same line with one vertex more must
  // give a text. GCT_Circle fails with 18 and works with 19; by its steps of 10 degrees, vertex 18
  // is the one opposite vertex 0.
  const struct {
    const char* type;
    int too_few; // vertices of a polyline that are not enough
  } rows[] = {{"GCT_Circle", 18},         {"GCT_Circular", 9},
              {"GCT_Rectangular", 3},     {"GCT_Rectangular1Pt", 3},
              {"GCT_OpenTriangle", 2},    {"GCT_TwoLine", 3},
              {"GCT_FreehandU", 1},       {"GCT_FreehandLine", 45},
              {"GCT_FreehandArrow", 25},  {"GCT_FreehandReverseArrow", 25},
              {"GCT_TwoLine3Or4Pt", 3},   {"GCT_ParallelLines", 1},
              {"GCT_ArrowWithOffset", 1}, {"GCT_Horns", 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    auto line = std::make_shared<geo::Polyline>();
    line->start_path(geo::Point_2D(0, 0));
    // The loop starts at 1 because the path's start is already a vertex, so the line ends up with
    // exactly too_few of them.
    for (int i = 1; i < row.too_few; ++i)
      line->line_to(geo::Point_2D(i, i % 3));
    EXPECT_EQ(map.converter->control_points_from_geometry(line, map.reference, row.type), "");
    // One vertex more reaches the minimum. It is set off at y = 7, away from the low zigzag of the
    // others, so the shape is not degenerate.
    line->line_to(geo::Point_2D(row.too_few, 7));
    EXPECT_NE(map.converter->control_points_from_geometry(line, map.reference, row.type), "");
  }
  // No geometry at all and a geometry without vertices both give an empty text, not an exception.
  EXPECT_EQ(map.converter->control_points_from_geometry(nullptr, map.reference, "GCT_Point"), "");
  EXPECT_EQ(map.converter->control_points_from_geometry(std::make_shared<geo::Polyline>(),
                                                        map.reference, "GCT_Polyline"),
            "");
  // A zero-length line has no left side: no text rather than "nan".
  auto dot = std::make_shared<geo::Polyline>();
  dot->start_path(geo::Point_2D(1, 1));
  dot->line_to(geo::Point_2D(1, 1));
  // Two vertices are as many as GCT_ParallelLines needs, so it is the zero length that makes this
  // fail and not the count.
  EXPECT_EQ(map.converter->control_points_from_geometry(dot, map.reference, "GCT_ParallelLines"),
            "");
}

TEST(Geometry_converter, a_cache_gone_gives_nothing)
{
  auto reference = geo::Spatial_reference::create(3857);
  auto cache = plugin::Projection_cache::create(reference);
  // The converter does not own the cache. Whoever creates it must hold the cache for as long as
  // conversions are wanted.
  const auto converter = plugin::Geometry_converter::create(cache);
  // Made while the cache still exists, to prove that the same converter worked before and to have
  // a geometry for the way back.
  const auto point = converter->control_points_to_geometry("1,2", reference, {}, "GCT_Point");
  ASSERT_NE(point, nullptr);
  cache.reset();
  for (const char* type : all_types) {
    // Four points are enough for every type in the list, so a null here can come from nothing but
    // the missing cache.
    EXPECT_EQ(converter->control_points_to_geometry("0,0;10,1;12,9;1,11", reference, {}, type),
              nullptr)
        << type;
    EXPECT_EQ(converter->control_points_from_geometry(point, reference, type), "") << type;
  }
  EXPECT_EQ(converter->convert_length_from_meters_to_map_distance_units_(10), 0);
}

// Hostile control point texts over every conversion type: no exception
// and no crash, and whatever is drawn has finite vertices.
TEST(Geometry_converter, hostile_control_point_texts)
{
  Map map;
  // One round in four takes its points as degrees in this reference, so they must be projected to
  // the map and back. Values such as 90, 180 or 1000 then fall on or outside the edge of what can
  // be projected.
  const auto wgs84 = geo::Spatial_reference::create(4326);
  // The seed is fixed, and the standard fixes the sequence of this generator, so a failing round
  // comes back on the next run.
  std::mt19937 random(207);
  const char* const fragments[] = {
      "0",   "1", "-1", "1e308", "-1e308", "1e-320", "nan", "inf", "-inf", "0x1p3",
      "abc", " ", ",",  ";",     ",,",     ";;",     ".",   "e5",  "12.5", "-0",
      "1e",  "+", "90", "-90",   "180",    "45.5",   "3",   "7",   "1000", "0.001"};
  const int fragment_count = sizeof(fragments) / sizeof(fragments[0]);
  for (int round = 0; round < 100000; ++round) {
    std::string text;
    // At most 11 fragments, each followed by a separator, so a text holds at most 11 numbers or
    // five points. A length of 0 gives the empty text.
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) {
      text += fragments[random() % fragment_count];
      text += random() % 2 ? "," : ";";
    }
    const char* type = all_types[random() % 25];
    const auto& control = random() % 4 == 0 ? wgs84 : map.reference;
    std::shared_ptr<geo::Geometry> geometry;
    // Type and text are printed with a failure, which is enough to repeat the case by hand.
    ASSERT_NO_THROW(geometry = map.converter->control_points_to_geometry(text, control, {}, type))
        << type << " " << text;
    // No geometry is a proper answer to a hostile text; what follows applies to those that were
    // drawn.
    if (!geometry)
      continue;
    // Finite input is not enough: coordinates such as 1e308 can overflow in a sum or a distance,
    // so the results are checked as well.
    for (const auto& p : vertices_of(*geometry))
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << type << " " << text;
    std::string back;
    ASSERT_NO_THROW(back = map.converter->control_points_from_geometry(geometry, control, type))
        << type << " " << text;
    // An empty text passes here, since the way back may decline a geometry. What it may not do is
    // write a coordinate that is not a number.
    EXPECT_EQ(back.find("nan"), std::string::npos) << type << " " << text;
  }
}

} // namespace

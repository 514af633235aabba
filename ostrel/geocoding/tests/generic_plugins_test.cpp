// The generic plugins: cutting, mapping, joining and comparing values as
// tables over real values, then the point plugins: signed coordinates,
// offsets by bearing (checked against GeodSolve on the ellipsoid and by
// plain trigonometry in a projection) and centres of extents.
#include "engine/plugins/point_plugins.h"
#include "engine/plugins/text_plugins.h"

#include "plugin_test_support.h"

#include "geometry/envelope.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using plugin_test::throws_casting_issue;
using plugin_test::throws_internal_error;
using plugin_test::Value_list;

// Builds a new plugin for each call, so nothing carries over between cases, and calls initialize
// before calculate because the properties set there steer the calculation. The result starts as a
// default Variant, so a plugin that leaves it alone returns an empty one. An exception from either
// step reaches the caller, which the throws_ helpers rely on.
template <typename Plugin>
Variant run(std::vector<Variant> values, Property_set_impl properties = Property_set_impl())
{
  Plugin plugin;
  plugin.initialize(properties, nullptr, Plugin_field_map());
  Value_list list(std::move(values));
  Variant result;
  plugin.calculate(&list, nullptr, result);
  return result;
}

std::wstring text(const Variant& v)
{
  return v.get_text();
}

// Both numbers are read as integers by cutting, not rounding: a length of 2.9 takes two characters
// of 12345 from index 1 and gives 23, where 3 would give 234.
TEST(Generic_plugins, substring_positions)
{
  struct Case {
    int start;
    int length;
    const wchar_t* expected;
  };
  // Starts count from 0, and -1 is the position after the last character, so -3 in the five
  // letters of Hello is index 3 and gives "lo". A negative length moves the start back by that
  // many: -1 with -3 covers indexes 2 to 4, "llo". A start that falls before the text becomes 0
  // with the length kept, so 0 with -2 and -10 with 2 both give "He". A length past the end is
  // cut, and a start past the end gives an empty text.
  const Case cases[] = {{1, 3, L"ell"},   {-3, 2, L"lo"}, {-1, -3, L"llo"}, {10, 2, L""},
                        {2, 100, L"llo"}, {0, -2, L"He"}, {-10, 2, L"He"},  {3, 0, L""}};
  for (const Case& k : cases) {
    const Variant r =
        run<Plugin_substring>({Variant(L"Hello"), Variant(k.start), Variant(k.length)});
    EXPECT_EQ(text(r), k.expected) << k.start << "," << k.length;
  }
  // Positions read as integers from any value.
  EXPECT_EQ(text(run<Plugin_substring>({Variant(12345), Variant(L"1"), Variant(2.9)})), L"23");
  // The length has no default: a text with only a start is refused.
  EXPECT_TRUE(throws_internal_error([] { run<Plugin_substring>({Variant(L"a"), Variant(1)}); }));
}

TEST(Generic_plugins, translate_maps_and_drops_characters)
{
  Property_set_impl properties;
  // The two texts pair by position. Here a becomes x, while b and c have no partner and are
  // dropped; d is not in the from text and stays, so aabbcd gives xxd. The next case passes the
  // same two texts as the second and third values instead of as properties.
  properties.set_property("Translate::From", Variant(L"abc"));
  properties.set_property("Translate::To", Variant(L"x"));
  EXPECT_EQ(text(run<Plugin_translate>({Variant(L"aabbcd")}, properties)), L"xxd");
  EXPECT_EQ(
      text(run<Plugin_translate>({Variant(L"MAIN"), Variant(L"AI"), Variant(L"ai")}, properties)),
      L"MaiN");
  // No table: the identity; a repeated character keeps its last mapping.
  EXPECT_EQ(text(run<Plugin_translate>({Variant(L"abc")})), L"abc");
  EXPECT_EQ(text(run<Plugin_translate>({Variant(L"aba"), Variant(L"aa"), Variant(L"xy")})), L"yby");
  // Characters beyond U+FFFF are never table indexes: they pass through,
  // and one among the from characters keeps its place in the pairing.
  const std::wstring astral(1, static_cast<wchar_t>(0x1F600));
  // 0xF600 is what remains of 0x1F600 in 16 bits. A table indexed by the cut-down code would
  // confuse the two characters and map one of them to z. Both must come through unchanged, while
  // a, second in the from text, still pairs with q.
  const std::wstring alias(1, static_cast<wchar_t>(0xF600));
  EXPECT_EQ(text(run<Plugin_translate>(
                {Variant(astral + L"a" + alias), Variant(astral + L"a"), Variant(L"zq")})),
            astral + L"q" + alias);
  // The from and to texts come together or not at all: one value alone is the identity, but a from
  // text without its to text is an error.
  EXPECT_TRUE(throws_internal_error([] { run<Plugin_translate>({Variant(L"a"), Variant(L"b")}); }));
}

TEST(Generic_plugins, concatenate_and_pass_through)
{
  // Numbers and booleans are turned into text and joined without a separator.
  const Variant joined =
      run<Plugin_concatenate>({Variant(L"A"), Variant(1), Variant(2.5), Variant(true)});
  EXPECT_EQ(text(joined), L"A12.5true");
  // No values at all leave the result empty, but one empty value already makes it a text. Callers
  // that test is_empty() see the difference.
  EXPECT_TRUE(run<Plugin_concatenate>({}).is_empty());
  EXPECT_EQ(run<Plugin_concatenate>({Variant()}).type(), Variant_type::text);
  // A geometry has no text form, so even a null geometry pointer is a casting issue and not an
  // empty piece.
  EXPECT_TRUE(throws_casting_issue(
      [] { run<Plugin_concatenate>({Variant(std::shared_ptr<Geometry::Geometry>())}); }));
  // The first value is passed on with its type kept, and later values are ignored.
  EXPECT_EQ(static_cast<std::int32_t>(run<Plugin_NOP>({Variant(7), Variant(L"x")})), 7);
  EXPECT_TRUE(run<Plugin_NOP>({}).is_empty());
}

TEST(Generic_plugins, compare_as_numbers_or_texts)
{
  struct Case {
    Variant left;
    const wchar_t* op;
    Variant right;
    bool case_sensitive;
    bool as_text;
    bool expected;
  };
  // The second row differs from the first only in AsText: "10" sorts before "9" by its first
  // character, so the answer turns to false. The third row shows that a text with blanks around a
  // number is read as that number, since 10 <= 9.5 is false while the text " 10 " would sort
  // before "9.5". In the last row the empty value must not be compared as an empty text, which
  // would sort before "0" and give false.
  const Case cases[] = {
      {Variant(10), L">", Variant(9), true, false, true},
      {Variant(10), L">", Variant(9), true, true, false},
      {Variant(L" 10 "), L"<=", Variant(9.5), true, false, false},
      {Variant(2), L"=", Variant(2.0), true, false, true},
      {Variant(L"abc"), L"=", Variant(L"ABC"), true, false, false},
      {Variant(L"abc"), L"=", Variant(L"ABC"), false, false, true},
      {Variant(L"ab"), L"<", Variant(L"abc"), true, false, true},
      // A number against a text: the number's text is compared.
      {Variant(10), L"<", Variant(L"9x"), true, false, true},
      {Variant(), L">=", Variant(0), true, false, true},
  };
  for (const Case& k : cases) {
    Property_set_impl properties;
    properties.set_property("CaseSensitive", Variant(k.case_sensitive));
    properties.set_property("AsText", Variant(k.as_text));
    // The operator travels as the middle value, between the operands; only the two switches are
    // properties.
    const Variant r = run<Plugin_compare>({k.left, Variant(k.op), k.right}, properties);
    ASSERT_EQ(r.type(), Variant_type::boolean);
    EXPECT_EQ(static_cast<bool>(r), k.expected) << static_cast<std::wstring>(k.left) << k.op;
  }
  // An operator text that is not known is an error and not a false result.
  EXPECT_TRUE(throws_internal_error([] {
    run<Plugin_compare>({Variant(1), Variant(L"<>"), Variant(2)});
  }));
}

std::shared_ptr<Candidate> candidate_at(double x, double y, const wchar_t* text, double score)
{
  auto c = std::make_shared<Candidate>();
  c->set_geometry(std::make_shared<Geometry::Point>(x, y));
  c->set_text(text);
  c->set_score(score);
  return c;
}

TEST(Generic_plugins, create_point_from_signed_coordinates)
{
  // The values are the longitude's sign text, the longitude, the latitude's sign text and the
  // latitude. Sign texts are read without regard to case or surrounding blanks, so " n " is N, and
  // the numbers may arrive as text.
  const Variant r =
      run<Plugin_create_point>({Variant(L"W"), Variant(73.5), Variant(L" n "), Variant(L"40.25")});
  const auto& c = r.get_candidate();
  const auto& p = static_cast<const Geometry::Point&>(*c->get_geometry());
  EXPECT_EQ(p.get_x(), -73.5);
  EXPECT_EQ(p.get_y(), 40.25);
  EXPECT_EQ(c->get_text(), L"Longitude: -73.5; Latitude: 40.25");
  EXPECT_EQ(c->get_score(), 1.0);
  // The sign text negates whatever the number's own sign; blank keeps it.
  const Variant r2 = run<Plugin_create_point>(
      {Variant(L"w"), Variant(-73), Variant(L""), Variant(-1.123456789), Variant(5)});
  const auto& p2 = static_cast<const Geometry::Point&>(*r2.get_candidate()->get_geometry());
  EXPECT_EQ(p2.get_x(), 73.0);
  // Only the description is rounded: -1.123456789 is shown as -1.1234568, and a whole number has
  // no decimals. The fifth value passed above has no effect on the result.
  EXPECT_EQ(r2.get_candidate()->get_text(), L"Longitude: 73; Latitude: -1.1234568");
  // The three refusals are a letter that is no direction, a longitude letter in the latitude's
  // place, and a missing latitude.
  EXPECT_TRUE(throws_internal_error([] {
    run<Plugin_create_point>({Variant(L"X"), Variant(1), Variant(L"N"), Variant(2)});
  }));
  EXPECT_TRUE(throws_internal_error([] {
    run<Plugin_create_point>({Variant(L"E"), Variant(1), Variant(L"E"), Variant(2)});
  }));
  EXPECT_TRUE(throws_internal_error([] {
    run<Plugin_create_point>({Variant(L"E"), Variant(1), Variant(L"N")});
  }));
}

// The plugins read this property during a run as a Spatial_reference object. A text holding the
// same number is not accepted in its place, as the failure test shows.
Property_set_impl with_reference(int wkid)
{
  Property_set_impl properties;
  properties.set_property("Locator.SpatialReference",
                          Variant(Geometry::Spatial_reference::create(wkid)));
  return properties;
}

TEST(Generic_plugins, directed_offset_in_a_projection)
{
  const Property_set_impl utm = with_reference(32618);
  // The values are distance, unit, bearing and source. A distance of zero must return the source's
  // own position, which leaves the description, score and properties to be checked on their own.
  const Variant r = run<Plugin_directed_offset>(
      {Variant(0), Variant(L"Meters"), Variant(45), Variant(candidate_at(5, 6, L" A ", 0.7))}, utm);
  const auto& c = r.get_candidate();
  const auto& p = static_cast<const Geometry::Point&>(*c->get_geometry());
  EXPECT_DOUBLE_EQ(p.get_x(), 5.0);
  EXPECT_DOUBLE_EQ(p.get_y(), 6.0);
  // The source's text " A " appears trimmed. The score is the source's own 0.7, and the source
  // stays attached to the new candidate.
  EXPECT_EQ(c->get_text(), L"Offset 0 Meters bearing 45 degrees from (A)");
  EXPECT_EQ(c->get_score(), 0.7);
  ASSERT_EQ(c->get_source_candidates_count(), 1u);
  Variant v;
  ASSERT_TRUE(c->get_properties()->get_property("Units", v));
  EXPECT_EQ(v.get_text(), L"Meters");
  ASSERT_TRUE(c->get_properties()->get_property("Bearing", v));
  EXPECT_EQ(static_cast<double>(v), 45.0);
  ASSERT_TRUE(c->get_properties()->get_property("Distance", v));
  EXPECT_EQ(static_cast<double>(v), 0.0);

  // 100 feet on bearing 30 in a metre projection; an array gives an array,
  // and an unnamed source is described by its coordinates.
  const Variant moved = run<Plugin_directed_offset>(
      {Variant(100), Variant(L" feet"), Variant(30),
       Variant(std::vector<Variant>{Variant(candidate_at(500000, 4000000, L"", 1.0))})},
      utm);
  ASSERT_EQ(moved.get_array().size(), 1u);
  const auto& m = moved.get_array()[0].get_candidate();
  const auto& q = static_cast<const Geometry::Point&>(*m->get_geometry());
  // The foot here is 12 inches of 0.0254000508 m, the US survey foot, so 100 feet are about
  // 30.48006 m. The international foot would give 30.48 m, a difference far above the 1e-9
  // tolerance.
  const double metres = 100 * 12 * 0.025400050800101603;
  // A bearing runs clockwise from north, so the sine goes with x and the cosine with y, the
  // reverse of a mathematical angle. At 30 degrees the point moves about 15.24 m east and 26.3965
  // m north.
  EXPECT_NEAR(q.get_x(), 500000 + metres * std::sin(30 * M_PI / 180), 1e-9);
  EXPECT_NEAR(q.get_y(), 4000000 + metres * std::cos(30 * M_PI / 180), 1e-9);
  // The unit is written by its standard name, so " feet" becomes Feet.
  EXPECT_EQ(m->get_text(), L"Offset 100 Feet bearing 30 degrees from (500000, 4000000)");

  // A numeric unit text is not a unit: the distance stays in reference units.
  const Variant raw = run<Plugin_directed_offset>(
      {Variant(3), Variant(L"12"), Variant(90), Variant(candidate_at(0, 0, L"B", 1.0))}, utm);
  // Bearing 90 is due east, so the whole distance of 3 lands on x without scaling.
  const auto& rp = static_cast<const Geometry::Point&>(*raw.get_candidate()->get_geometry());
  EXPECT_NEAR(rp.get_x(), 3.0, 1e-12);
  EXPECT_EQ(raw.get_candidate()->get_text(),
            L"Offset 3 ReferenceDataUnits bearing 90 degrees from (B)");
  // An empty array of sources is not an error; it gives an empty array back.
  EXPECT_TRUE(run<Plugin_directed_offset>(
                  {Variant(1), Variant(2), Variant(3), Variant(std::vector<Variant>())}, utm)
                  .get_array()
                  .empty());
}

TEST(Generic_plugins, directed_offset_on_the_ellipsoid)
{
  // GeodSolve -p 12 for 250 m from 40.25 N 73.5 W (input "40.25 -73.5 b 250").
  struct Case {
    double bearing;
    double lat;
    double lon;
  };
  // Each row is bearing, latitude, longitude, in the order GeodSolve prints them, while points
  // take x (longitude) first. The plugin is given 0.25 kilometres, so the rows also check the unit
  // conversion and that the unit's case does not matter.
  const Case cases[] = {{0, 40.252251451823163, -73.5},
                        {45, 40.251591998291104, -73.497922220691706},
                        {90, 40.249999962698162, -73.497061645172764},
                        {200, 40.247884322171650, -73.501004945248482},
                        {315, 40.251591998291104, -73.502077779308294}};
  for (const Case& k : cases) {
    // Without a spatial reference property the default geographic one is used.
    const Variant r =
        run<Plugin_directed_offset>({Variant(0.25), Variant(L"KILOMETERS"), Variant(k.bearing),
                                     Variant(candidate_at(-73.5, 40.25, L"A", 1.0))});
    const auto& p = static_cast<const Geometry::Point&>(*r.get_candidate()->get_geometry());
    // The plugin moves on a sphere with flat steps: within a metre of the
    // geodesic over 250 m.
    const double north = (p.get_y() - k.lat) * 111195.0;
    // A degree of longitude shrinks with the cosine of the latitude: at 40.25 degrees it is about
    // 84,870 m, against 111,195 m for a degree of latitude. For bearing 0 the reference moves
    // 0.00225145 degrees, about 250.35 m at this scale, so part of the allowed metre is used up by
    // the sphere alone.
    const double east = (p.get_x() - k.lon) * 111195.0 * std::cos(40.25 * M_PI / 180);
    EXPECT_LT(std::hypot(north, east), 1.0) << k.bearing;
  }
}

TEST(Generic_plugins, directed_offset_failures)
{
  // One source has no geometry at all and the other has a geometry of the wrong kind; both must
  // fail in the same way.
  auto empty = std::make_shared<Candidate>();
  auto line = std::make_shared<Candidate>();
  auto polyline = std::make_shared<Geometry::Polyline>();
  polyline->start_path(0, 0);
  polyline->line_to(1, 1);
  line->set_geometry(polyline);
  // Sources without a point cannot be moved.
  EXPECT_TRUE(throws_casting_issue([&] {
    run<Plugin_directed_offset>({Variant(1), Variant(L"Meters"), Variant(0), Variant(empty)});
  }));
  EXPECT_TRUE(throws_casting_issue([&] {
    run<Plugin_directed_offset>({Variant(1), Variant(L"Meters"), Variant(0), Variant(line)});
  }));
  EXPECT_TRUE(throws_casting_issue([&] {
    run<Plugin_directed_offset>(
        {Variant(1), Variant(L"Meters"), Variant(0), Variant(std::vector<Variant>{Variant(1)})});
  }));
  // A lone source that is neither a candidate nor an array is an internal error, while a wrong
  // element inside an array, as just above, is a casting issue.
  EXPECT_TRUE(throws_internal_error([&] {
    run<Plugin_directed_offset>({Variant(1), Variant(L"Meters"), Variant(0), Variant(L"x")});
  }));
  Property_set_impl wrong;
  wrong.set_property("Locator.SpatialReference", Variant(L"4326"));
  // No values are passed, so no source can be the cause of this casting issue: it comes from the
  // property holding a text.
  EXPECT_TRUE(throws_casting_issue([&] { run<Plugin_directed_offset>({}, wrong); }));
}

TEST(Generic_plugins, centroid_of_extents)
{
  // An empty polygon and a null geometry have no extent, and both give an empty result instead of
  // an exception.
  EXPECT_TRUE(run<Plugin_calculate_polygon_centroid>({Variant(std::shared_ptr<Geometry::Geometry>(
                                                         std::make_shared<Geometry::Polygon>()))})
                  .is_empty());
  EXPECT_TRUE(
      run<Plugin_calculate_polygon_centroid>({Variant(std::shared_ptr<Geometry::Geometry>())})
          .is_empty());
  const Variant point = run<Plugin_calculate_polygon_centroid>(
      {Variant(std::shared_ptr<Geometry::Geometry>(std::make_shared<Geometry::Point>(3, 4)))});
  const auto& p = static_cast<const Geometry::Point&>(*point.get_geometry());
  EXPECT_EQ(p.get_x(), 3.0);
  EXPECT_EQ(p.get_y(), 4.0);
  auto polygon = std::make_shared<Geometry::Polygon>();
  polygon->start_path(0, 0);
  polygon->line_to(10, 0);
  polygon->line_to(0, 4);
  const Variant centre = run<Plugin_calculate_polygon_centroid>(
      {Variant(std::shared_ptr<Geometry::Geometry>(polygon))});
  // The result is the middle of the bounding box, not the centre of area. This triangle spans 0 to
  // 10 and 0 to 4, which gives (5, 2); its centre of area would be near (3.33, 1.33).
  const auto& c = static_cast<const Geometry::Point&>(*centre.get_geometry());
  EXPECT_EQ(c.get_x(), 5.0);
  EXPECT_EQ(c.get_y(), 2.0);
  // A value of the wrong type is a casting issue, while a missing value is an internal error.
  EXPECT_TRUE(
      throws_casting_issue([] { run<Plugin_calculate_polygon_centroid>({Variant(L"x")}); }));
  EXPECT_TRUE(throws_internal_error([] { run<Plugin_calculate_polygon_centroid>({}); }));
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel

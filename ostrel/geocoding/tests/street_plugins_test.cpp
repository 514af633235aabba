// Interpolate and GenerateHousesFromRange on streets in a metre projection
// (UTM 18N) and one geographic street (offsets against GeodSolve), with
// house positions as exact fractions of the street.
#include "engine/plugins/generate_houses_from_range.h"
#include "engine/plugins/interpolate_plugin.h"
#include "geometry_helpers.h"

#include "plugin_test_support.h"

#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using plugin_test::Record;
using plugin_test::throws_casting_issue;
using plugin_test::throws_internal_error;
using plugin_test::throws_invalid_properties;
using plugin_test::Value_list;

// Builds a single path from the points in order, the first one starting the path. The list must
// hold at least one point, since points[0] is read without a check; a repeated point is kept as a
// vertex.
std::shared_ptr<Geometry::Geometry> street(std::vector<Geometry::Point_2D> points)
{
  auto line = std::make_shared<Geometry::Polyline>();
  line->start_path(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i)
    line->line_to(points[i]);
  return line;
}

// The reference here is in metres, so offsets given in metres can be compared with coordinates
// directly, with no conversion in the expected numbers.
Property_set_impl projected()
{
  Property_set_impl p;
  p.set_property("Locator.SpatialReference", Variant(Geometry::Spatial_reference::create(32618)));
  return p;
}

// Neither cast nor pointer is checked: pass only a result known to hold a point geometry. Height
// is dropped, so a test of z has to read the point itself, as the z_line case does.
Geometry::Point_2D xy(const Variant& v)
{
  return static_cast<const Geometry::Point&>(*v.get_geometry()).get_xy();
}

// Runs initialize and then calculate on a fresh plugin, so no call sees another's settings.
// Arguments are positional: geometry, percentage, side, then optionally a side offset and an end
// offset. Exceptions of both steps pass through, so a failure test cannot tell from this helper
// alone which step threw.
Variant interpolate(Property_set_impl settings, std::vector<Variant> args)
{
  Plugin_interpolate plugin;
  plugin.initialize(settings, nullptr, {});
  Value_list values(std::move(args));
  Variant result;
  plugin.calculate(&values, nullptr, result);
  return result;
}

TEST(Interpolate_plugin, points_along_and_beside_the_street)
{
  // 60 m east, then 40 m north: the length is 100, so a percentage is also the distance in metres
  // along the street.
  const Variant line(street({{0, 0}, {60, 0}, {60, 40}}));
  struct Case {
    Variant percentage;
    const wchar_t* side;
    double x;
    double y;
  };
  Property_set_impl sided = projected();
  sided.set_property("SideOffset", Variant(10.0));
  sided.set_property("SideOffsetUnits", Variant(L"Meters"));
  // Percentages outside 0 to 100 are clamped to the ends, an empty one means the middle, and text
  // is read as a number. A side that is neither L nor R, in either case, gives no offset. Sides
  // follow the direction of travel: 80 % is (60, 20) on the northward leg, so left is west at x =
  // 50 and right is east at x = 70.
  const Case cases[] = {
      {Variant(150), L"", 60, 40},  {Variant(-5), L"", 0, 0},    {Variant(), L"x", 50, 0},
      {Variant(L"25"), L"", 25, 0}, {Variant(50), L"L", 50, 10}, {Variant(50), L"r", 50, -10},
      {Variant(80), L"L", 50, 20},  {Variant(80), L"R", 70, 20},
  };
  for (const Case& k : cases) {
    const Geometry::Point_2D p = xy(interpolate(sided, {line, k.percentage, Variant(k.side)}));
    EXPECT_NEAR(p.x, k.x, 1e-9) << static_cast<std::wstring>(k.percentage) << k.side;
    EXPECT_NEAR(p.y, k.y, 1e-9) << static_cast<std::wstring>(k.percentage) << k.side;
  }
  // Arguments override the configured offsets without conversion.
  Property_set_impl feet = projected();
  // Ten feet become 10 * 0.3048006096 = 3.048006096 m when the offset comes from the settings.
  feet.set_property("SideOffset", Variant(10.0));
  feet.set_property("SideOffsetUnits", Variant(L"Feet"));
  EXPECT_NEAR(xy(interpolate(feet, {line, Variant(50), Variant(L"L")})).y, 3.0480060960121924,
              1e-12);
  // The fourth argument 3 moves the point by 3 reference units, although the configured unit is
  // feet.
  EXPECT_NEAR(xy(interpolate(feet, {line, Variant(50), Variant(L"L"), Variant(3)})).y, 3.0, 1e-12);
  // The fifth argument is the end offset: 0 % then starts 5 along the street. The side offset
  // before it must be given, here as 0, because arguments are found by position.
  EXPECT_NEAR(xy(interpolate(feet, {line, Variant(0), Variant(L"L"), Variant(0), Variant(5)})).x,
              5.0, 1e-12);
}

TEST(Interpolate_plugin, end_offsets)
{
  const Variant line(street({{0, 0}, {100, 0}}));
  Property_set_impl metres = projected();
  // With 10 kept free at each end, percentages spread over the remaining 80: 25 % lands at 10 +
  // 0.25 * 80 = 30, not at 25.
  metres.set_property("EndOffset", Variant(10.0));
  EXPECT_NEAR(xy(interpolate(metres, {line, Variant(0), Variant(L"")})).x, 10.0, 1e-12);
  EXPECT_NEAR(xy(interpolate(metres, {line, Variant(100), Variant(L"")})).x, 90.0, 1e-12);
  EXPECT_NEAR(xy(interpolate(metres, {line, Variant(25), Variant(L"")})).x, 30.0, 1e-12);
  // In reference units the end offset is a percentage, capped at one half.
  Property_set_impl capped = projected();
  // 60 % from each end would make the ends cross; capped at 50 %, they meet in the middle and
  // every percentage gives x = 50.
  capped.set_property("EndOffset", Variant(60.0));
  capped.set_property("EndOffsetUnits", Variant(L"ReferenceDataUnits"));
  for (int pct : {0, 30, 100})
    EXPECT_NEAR(xy(interpolate(capped, {line, Variant(pct), Variant(L"")})).x, 50.0, 1e-12);
  Property_set_impl percent = projected();
  percent.set_property("EndOffset", Variant(10.0));
  percent.set_property("EndOffsetUnits", Variant(L"ReferenceDataUnits"));
  EXPECT_NEAR(xy(interpolate(percent, {line, Variant(0), Variant(L"")})).x, 10.0, 1e-12);
  // A street shorter than both end offsets gives its middle.
  Property_set_impl long_offset = projected();
  // Two offsets of 60 do not fit into 100, so the usable stretch shrinks to the middle point
  // instead of turning round.
  long_offset.set_property("EndOffset", Variant(60.0));
  EXPECT_NEAR(xy(interpolate(long_offset, {line, Variant(0), Variant(L"")})).x, 50.0, 1e-12);
}

TEST(Interpolate_plugin, other_geometries_and_failures)
{
  auto point = std::make_shared<Geometry::Point>(3, 4);
  const Variant same =
      interpolate(projected(), {Variant(std::shared_ptr<Geometry::Geometry>(point)), Variant(10),
                                Variant(L"L")});
  // Compares pointers: a geometry that is a point comes back as the very same object, with
  // percentage and side ignored.
  EXPECT_EQ(same.get_geometry().get(), point.get());

  // Heights are interpolated with the position; repeated vertices are skipped.
  auto z_line = std::make_shared<Geometry::Polyline>();
  // The first segment has no length, so it has no direction and no share of the way; the 30 % must
  // be taken on the second one, giving x = 30 and z = 0.3 * 10 = 3.
  z_line->start_path(Geometry::Point(0, 0, 0));
  z_line->line_to(Geometry::Point(0, 0, 0));
  z_line->line_to(Geometry::Point(100, 0, 10));
  const Variant lifted =
      interpolate(projected(), {Variant(std::shared_ptr<Geometry::Geometry>(z_line)), Variant(30),
                                Variant(L"")});
  const auto& p = static_cast<const Geometry::Point&>(*lifted.get_geometry());
  EXPECT_NEAR(p.get_x(), 30.0, 1e-12);
  EXPECT_NEAR(p.get_z(), 3.0, 1e-12);

  // Too few arguments and a wrong first argument are told apart: two arguments raise invalid
  // properties, while three with a number in the geometry's place raise an internal error.
  EXPECT_TRUE(throws_invalid_properties([] {
    interpolate(projected(), {Variant(1), Variant(2)});
  }));
  EXPECT_TRUE(throws_internal_error([] {
    interpolate(projected(), {Variant(1), Variant(2), Variant(L"L")});
  }));
  Property_set_impl wrong;
  wrong.set_property("Locator.SpatialReference", Variant(5));
  // The argument list is empty on purpose: the casting issue shows that the bad spatial reference
  // is reported before the arguments are counted.
  EXPECT_TRUE(throws_casting_issue([&] { interpolate(wrong, {}); }));
}

TEST(Interpolate_plugin, geographic_street)
{
  // GeodSolve -p 12: "40.25 -73.495 0 10" gives 40.250090058089796 and
  // "40.25 -73.495 180 10" gives 40.249909941908790, both at -73.495.
  const Variant line(street({{-73.5, 40.25}, {-73.49, 40.25}}));
  Property_set_impl settings;
  settings.set_property("SideOffset", Variant(10.0));
  const Geometry::Point_2D left = xy(interpolate(settings, {line, Variant(50), Variant(L"L")}));
  const Geometry::Point_2D right = xy(interpolate(settings, {line, Variant(50), Variant(L"R")}));
  // The street runs due east, so an offset at right angles changes only the latitude and both
  // points keep the middle's longitude.
  EXPECT_NEAR(left.x, -73.495, 1e-12);
  // Within 2 cm of the geodesic over 10 m (the plugin's sphere is not the
  // ellipsoid).
  EXPECT_NEAR((left.y - 40.250090058089796) * 111195.0, 0.0, 0.02);
  // 111195 is about the metres in a degree of latitude and turns the difference into metres. On
  // the sphere 10 m are 0.0000899322 degrees against the geodesic's 0.0000900581, which is about
  // 0.014 m apart.
  EXPECT_NEAR((right.y - 40.249909941908790) * 111195.0, 0.0, 0.02);
}

// A street candidate whose record holds the range in fields 0 and 1 and
// the side in field 2.
std::shared_ptr<Candidate> street_candidate(const wchar_t* from, const wchar_t* to,
                                            const wchar_t* side,
                                            std::shared_ptr<Geometry::Geometry> geometry)
{
  // The geometry may be null, which the failure test uses to get a candidate with a range but no
  // street.
  auto c = std::make_shared<Candidate>();
  c->set_record(std::make_shared<Record>(
      std::map<std::uint32_t, std::wstring>{{0, from}, {1, to}, {2, side}}, std::move(geometry)));
  return c;
}

// These are field names, not values: initialize looks them up in the field map, and the numbers
// found there select the record's texts.
Property_set_impl house_settings()
{
  Property_set_impl p = projected();
  p.set_property("FromField", Variant(L"L_FROM"));
  p.set_property("ToField", Variant(L"L_TO"));
  p.set_property("SideField", Variant(L"SIDE"));
  return p;
}

// The numbers must agree with the keys that street_candidate gives its record; changing one side
// alone makes the plugin read the wrong field.
const Plugin_field_map fields{{"L_FROM", 0}, {"L_TO", 1}, {"SIDE", 2}};

// Passes the location, the distance limit and the street, in that order. The limit is a Variant so
// that a test can leave it empty. When no house qualifies the result stays empty, so check it
// before calling get_candidate.
Variant generate(const Property_set_impl& settings, const std::shared_ptr<Candidate>& street_value,
                 double x, double y, Variant distance)
{
  Plugin_generate_houses_from_range plugin;
  Property_set_impl copy = settings;
  // Works on a copy, so the caller's settings can serve several calls.
  plugin.initialize(copy, nullptr, fields);
  Value_list values(
      {Variant(std::shared_ptr<Geometry::Geometry>(std::make_shared<Geometry::Point>(x, y))),
       std::move(distance), Variant(street_value)});
  Variant result;
  plugin.calculate(&values, nullptr, result);
  return result;
}

TEST(Generate_houses_from_range, nearest_house_of_the_range)
{
  // The fraction is the house's place in the range, and x is 200 times that fraction, so each
  // location lies right beside the expected house. From A to F there are five gaps: C is the
  // second, 2 / 5 = 0.4, at x = 80. Descending ranges begin with the higher number at the start,
  // and a shared prefix or suffix is kept in the house text.
  struct Case {
    const wchar_t* from;
    const wchar_t* to;
    double x;
    double fraction;
    const wchar_t* house;
  };
  // The street runs 200 m east; the location is 1 m north of x.
  const Case cases[] = {
      {L"100", L"200", 100, 0.5, L"150"},
      {L"100", L"200", 0, 0.0, L"100"},
      {L"100", L"200", 200, 1.0, L"200"},
      // 101 to 150 steps by one over 49 gaps.
      {L"101", L"150", 200.0 * 24 / 49, 24.0 / 49, L"125"},
      {L"198", L"100", 0, 0.0, L"198"},
      {L"198", L"100", 200, 1.0, L"100"},
      {L"12A", L"20A", 100, 0.5, L"16A"},
      {L"A", L"F", 80, 0.4, L"C"},
      {L"N5", L"N9", 100, 0.5, L"N7"},
  };
  // The vertex at 120 splits the street, so houses beyond it are found only if lengths run on
  // across segments.
  const auto line = street({{0, 0}, {120, 0}, {200, 0}});
  for (const Case& k : cases) {
    SCOPED_TRACE(std::wstring(k.from) + L"-" + k.to);
    const Variant r = generate(house_settings(), street_candidate(k.from, k.to, L"L", line), k.x,
                               1.0, Variant(5));
    // Fatal on purpose: the lines below take the candidate out of the result and cannot go on with
    // an empty one.
    ASSERT_EQ(r.type(), Variant_type::candidate);
    const auto& c = r.get_candidate();
    Variant v;
    ASSERT_TRUE(c->get_properties()->get_property("House", v));
    EXPECT_EQ(v.get_text(), k.house);
    ASSERT_TRUE(c->get_properties()->get_property("Pct_along", v));
    EXPECT_NEAR(static_cast<double>(v), k.fraction, 1e-12);
    ASSERT_TRUE(c->get_properties()->get_property("Distance", v));
    // No side offset is configured, so the L side leaves the houses on the street line, and the
    // location's 1 m to the north is the whole distance.
    EXPECT_NEAR(static_cast<double>(v), 1.0, 1e-9);
    ASSERT_TRUE(c->get_properties()->get_property("X", v));
    EXPECT_NEAR(static_cast<double>(v), k.x, 1e-9);
    EXPECT_NEAR(xy(Variant(c->get_geometry())).x, k.x, 1e-9);
    // The new candidate keeps the street it was made from as its one source.
    ASSERT_EQ(c->get_source_candidates_count(), 1u);
  }
}

TEST(Generate_houses_from_range, offsets_distances_and_failures)
{
  const auto line = street({{0, 0}, {200, 0}});
  // End offset 10 in reference units: houses from 10 % to 90 % of the street.
  Property_set_impl ends = house_settings();
  ends.set_property("EndOffset", Variant(10.0));
  ends.set_property("EndOffsetUnits", Variant(L"ReferenceDataUnits"));
  // The usable stretch is x = 20 to 180, so the first house, 100, stands at 20 and the last, 200,
  // at 180.
  Variant r = generate(ends, street_candidate(L"100", L"200", L"L", line), 20, 0, Variant(5));
  Variant v;
  r.get_candidate()->get_properties()->get_property("House", v);
  EXPECT_EQ(v.get_text(), L"100");
  r = generate(ends, street_candidate(L"100", L"200", L"L", line), 180, 0, Variant(5));
  r.get_candidate()->get_properties()->get_property("House", v);
  EXPECT_EQ(v.get_text(), L"200");

  // The side offset puts the right side's houses south of the street.
  Property_set_impl sided = house_settings();
  sided.set_property("SideOffset", Variant(5.0));
  // The limit of 0.5 makes the offset matter: a house left on the line would be 5 m from the
  // location and the result would be empty.
  r = generate(sided, street_candidate(L"100", L"200", L"R", line), 100, -5, Variant(0.5));
  r.get_candidate()->get_properties()->get_property("Distance", v);
  EXPECT_NEAR(static_cast<double>(v), 0.0, 1e-9);
  EXPECT_NEAR(xy(Variant(r.get_candidate()->get_geometry())).y, -5.0, 1e-9);

  // Nothing within the distance, no distance, a zero range, far outside.
  EXPECT_TRUE(
      generate(house_settings(), street_candidate(L"100", L"200", L"L", line), 100, 1, Variant(0))
          .is_empty());
  // An empty distance finds nothing; it does not mean an unlimited search.
  EXPECT_TRUE(
      generate(house_settings(), street_candidate(L"100", L"200", L"L", line), 100, 1, Variant())
          .is_empty());
  EXPECT_TRUE(
      generate(house_settings(), street_candidate(L"100", L"200", L"L", line), 100, 1, Variant(0.5))
          .is_empty());
  EXPECT_TRUE(
      generate(house_settings(), street_candidate(L"0", L"0", L"L", line), 100, 1, Variant(5))
          .is_empty());
  EXPECT_TRUE(
      generate(house_settings(), street_candidate(L"100", L"200", L"L", line), 100, 50, Variant(5))
          .is_empty());

  Property_set_impl missing = projected();
  missing.set_property("FromField", Variant(L"L_FROM"));
  missing.set_property("ToField", Variant(L"NOPE"));
  missing.set_property("SideField", Variant(L"SIDE"));
  // The same object is initialized again after the failure and then used, so a refused initialize
  // must leave the plugin usable.
  Plugin_generate_houses_from_range plugin;
  EXPECT_TRUE(throws_invalid_properties([&] { plugin.initialize(missing, nullptr, fields); }));
  Property_set_impl settings = house_settings();
  plugin.initialize(settings, nullptr, fields);
  Variant result;
  Value_list two({Variant(1), Variant(2)});
  // Too few arguments raise an internal error here, unlike in Interpolate, which raises invalid
  // properties.
  EXPECT_TRUE(throws_internal_error([&] { plugin.calculate(&two, nullptr, result); }));
  Value_list not_candidate({Variant(1), Variant(2), Variant(3)});
  // The count is right but no argument is a candidate, which raises a casting issue. A valid
  // candidate with a polyline as the location, or one without a geometry, raises an internal error
  // instead.
  EXPECT_TRUE(throws_casting_issue([&] { plugin.calculate(&not_candidate, nullptr, result); }));
  Value_list not_point(
      {Variant(line), Variant(5), Variant(street_candidate(L"1", L"9", L"L", line))});
  EXPECT_TRUE(throws_internal_error([&] { plugin.calculate(&not_point, nullptr, result); }));
  Value_list no_geometry(
      {Variant(std::shared_ptr<Geometry::Geometry>(std::make_shared<Geometry::Point>(1, 1))),
       Variant(5), Variant(street_candidate(L"1", L"9", L"L", nullptr))});
  EXPECT_TRUE(throws_internal_error([&] { plugin.calculate(&no_geometry, nullptr, result); }));
}

TEST(Generate_houses_from_range, geographic_street_in_degrees)
{
  // Without a spatial reference the default geographic one applies:
  // distances are degrees with x scaled by the cosine of the latitude.
  Property_set_impl settings;
  settings.set_property("FromField", Variant(L"L_FROM"));
  settings.set_property("ToField", Variant(L"L_TO"));
  settings.set_property("SideField", Variant(L"SIDE"));
  const auto line = street({{-73.5, 40.25}, {-73.49, 40.25}});
  // House 150 stands at the middle, -73.495, so the location is 0.0001 degrees west and 0.00001
  // north of it. The limit 0.001 is in degrees too.
  const Variant r = generate(settings, street_candidate(L"100", L"200", L"L", line), -73.4951,
                             40.25001, Variant(0.001));
  ASSERT_EQ(r.type(), Variant_type::candidate);
  Variant v;
  r.get_candidate()->get_properties()->get_property("House", v);
  EXPECT_EQ(v.get_text(), L"150");
  r.get_candidate()->get_properties()->get_property("Distance", v);
  // The cosine is taken at the mean of both latitudes, about 0.7632, so dx is about 0.0000763 and
  // the distance about 0.000077 degrees. Using either latitude alone would be a different formula.
  const double dx = 0.0001 * std::cos((40.25 + 40.25001) / 2 * M_PI / 180);
  EXPECT_NEAR(static_cast<double>(v), std::hypot(dx, 0.00001), 1e-12);
}

TEST(Street_geometry, closest_house_and_units)
{
  // One result object serves all the calls, so each successful search has to overwrite what the
  // last one left.
  Closest_house out;
  const auto line = street({{0, 0}, {100, 0}});
  // 110 to 100 runs from the start down; one house sits at the start.
  range_arc_find_closest(110, 100, {100, 0}, *line, 0, false, 0, false, out);
  EXPECT_EQ(out.house, 100);
  // The fraction counts from the street's start, where 110 stands, so the lower number 100 is at
  // 1.
  EXPECT_DOUBLE_EQ(out.fraction, 1.0);
  range_arc_find_closest(7, 7, {100, 0}, *line, 0, false, 0, false, out);
  EXPECT_EQ(out.house, 7);
  // A range of one number has no gaps to spread over; its house is put at the start, 100 from the
  // location at the far end.
  EXPECT_DOUBLE_EQ(out.distance, 100.0);
  EXPECT_TRUE(throws_internal_error([&] {
    range_arc_find_closest(1, 9, {0, 0}, Geometry::Point(1, 1), 0, false, 0, false, out);
  }));

  double meters = 0;
  double radians = 0;
  to_std_units(1, Unit_type::feet, meters, radians);
  // This is the US survey foot, 1200 / 3937 m, not the international foot of 0.3048 m.
  EXPECT_DOUBLE_EQ(meters, 0.30480060960121924);
  to_std_units(1, Unit_type::decimal_degrees, meters, radians);
  EXPECT_DOUBLE_EQ(meters, 111194.87222222223);
  EXPECT_DOUBLE_EQ(radians, 0.017453292519943295);
  std::shared_ptr<Geometry::Spatial_reference> wgs;
  create_default_spatial_reference(wgs);
  // Metres become degrees in a geographic reference: 100 / 111194.872 = 0.000899322. Reference
  // units, below, pass through unchanged.
  EXPECT_NEAR(get_distance_in_units(wgs, Unit_type::meters, 100), 0.000899322, 1e-9);
  EXPECT_EQ(get_distance_in_units(wgs, Unit_type::reference_data_units, 100), 100.0);
  // A unit may be given as its number or as its name, and a blank before the name is ignored.
  EXPECT_EQ(unit_from_text(L"9"), Unit_type::reference_data_units);
  EXPECT_EQ(unit_from_text(L" kilometers"), Unit_type::kilometers);
  // Two paths measure only their own segments.
  auto two = std::make_shared<Geometry::Polyline>();
  two->start_path(0, 0);
  two->line_to(3, 4);
  two->start_path(100, 100);
  two->line_to(100, 110);
  // The segments measure 5 and 10. The jump of about 136 from (3, 4) to (100, 100) is no segment
  // and must not be counted.
  EXPECT_DOUBLE_EQ(arc_get_length(*two, 1.0), 15.0);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel

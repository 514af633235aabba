/*
 * Checks units looked up by numeric code: their texts, conversion factors, equality and the links
 * between linear and area units. Unit::create supplies the objects, and conversions go through
 * convert_units, which insists that both units are of one kind. The first test depends on shared
 * state, since it needs a process in which the spatial reference caches are not yet initialized.
 * The others compare results with fixed rows, with factors read from a CSV file, or with a second
 * unit.
 */
#include "geometry/unit.h"

#include "common/exception_definitions.h"
#include "thrown_message.h"
#include "csv_fixture.h"
#include "spatial_reference/spatial_reference_impl.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

TEST(Unit, MetreBeforeTheEngineStartsHasTheMetreTextsAndEqualsALaterMetre)
{
  // The flag belongs to the whole process, so once another test has set it the early state cannot
  // be observed and the test steps aside.
  if (Spatial_reference_impl::st_caches_initialized)
    GTEST_SKIP() << "the engine was started by an earlier test in this process";
  auto early = Unit::create(9001);
  EXPECT_FALSE(Spatial_reference_impl::st_caches_initialized)
      << "the metre must not start the engine";
  EXPECT_EQ(early->get_ID(), 9001);
  EXPECT_EQ(early->get_unit_type(), Unit::linear);
  EXPECT_EQ(Unit::convert_units(1.0, *early, *early), 1.0);
  // Names come from the shared engine metre, asked for only now.
  EXPECT_EQ(early->get_name(), "Meter");
  EXPECT_EQ(early->get_display_name(), "Meter");
  EXPECT_EQ(early->get_plural_display_name(), "Meters");
  EXPECT_EQ(early->get_abbreviation(), "m");
  auto later = Unit::create(9001);
  // A metre made before the start and one made after it must be interchangeable, including as hash
  // keys.
  EXPECT_TRUE(early->equals(*later));
  EXPECT_EQ(early->get_hash_code(), later->get_hash_code());
}

TEST(Unit, TellingRowsOfTheBuiltInTables)
{
  struct Row {
    int code;
    int type;
    const char* name;
  };
  const Row rows[] = {
      {9001, Unit::linear, "Meter"},
      {9003, Unit::linear, "Foot_US"},
      {109031, Unit::linear, "150_Kilometers"},
      {9112, Unit::angular, "Minute_Centesimal"},
      {109404, Unit::area, "Square_Meter"},
      {109401, Unit::area, "Hectare"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    auto u = Unit::create(r.code);
    EXPECT_EQ(u->get_ID(), r.code);
    EXPECT_EQ(u->get_unit_type(), r.type);
    EXPECT_EQ(u->get_name(), r.name);
  }
}

// The display texts of the units that have fixed ones, and the area texts
// derived from their linear counterparts.
TEST(Unit, DisplayNamesPluralsAndAbbreviations)
{
  // Display texts are separate from get_name, which gives Foot_US where the display name is US
  // Survey Foot. Plurals cannot be formed by adding an s: Foot becomes Feet, and Mil 6400 becomes
  // Mils 6400. An area text prefixes the linear one, so 9003 with ftUS yields 109406 with sq ftUS.
  struct Texts {
    int code;
    const char *display, *plural, *abbreviation;
  };
  const Texts rows[] = {
      {1031, "Milliarcsecond", "Milliarcseconds", "msec"},
      {9102, "Degree", "Degrees", "deg"},
      {9105, "Grad", "Grads", "gr"},
      {9106, "Gon", "Gons", "g"},
      {9112, "Centesimal Minute", "Centesimal Minutes", "c"},
      {9114, "Mil 6400", "Mils 6400", "mil6400"},
      {1025, "Millimeter", "Millimeters", "mm"},
      {9001, "Meter", "Meters", "m"},
      {9002, "Foot", "Feet", "ft"},
      {9003, "US Survey Foot", "US Survey Feet", "ftUS"},
      {9030, "Nautical Mile", "Nautical Miles", "NM"},
      {9036, "Kilometer", "Kilometers", "km"},
      {109031, "150-Kilometer", "150-Kilometers", "150km"},
      {109401, "Hectare", "Hectares", "ha"},
      {109403, "US Acre", "US Acres", "acUS"},
      {109463, "Are", "Ares", "a"},
      {109404, "Square Meter", "Square Meters", "sq m"},
      {109406, "Square US Survey Foot", "Square US Survey Feet", "sq ftUS"},
      {109461, "Square 150-Kilometer", "Square 150-Kilometers", "sq 150km"},
  };
  for (const Texts& r : rows) {
    SCOPED_TRACE(r.code);
    auto u = Unit::create(r.code);
    EXPECT_EQ(u->get_display_name(), r.display);
    EXPECT_EQ(u->get_plural_display_name(), r.plural);
    EXPECT_EQ(u->get_abbreviation(), r.abbreviation);
  }
}

TEST(Unit, FactorsAgreeWithTheEpsgUnitTable)
{
  auto metre = Unit::create(9001);
  auto radian = Unit::create(9101);
  auto rows = csv_fixture::read("unit_factors.csv");
  // Without this an empty table would let the loop pass with nothing compared.
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0]);
    auto u = Unit::create(std::stoi(row[0]));
    const double expected = std::stod(row[2]);
    // Columns are code, kind and factor. Any kind other than length is converted to radians, so a
    // row of a third kind would fail the unit check.
    const double got = Unit::convert_units(1.0, *u, row[1] == "length" ? *metre : *radian);
    // The tolerance is relative, because factors differ widely in size: for 1000 it allows 1e-10.
    EXPECT_NEAR(got, expected, std::fabs(expected) * 1e-13);
  }
}

TEST(Unit, ConversionsAndEquality)
{
  EXPECT_EQ(Unit::convert_units(2.0, *Unit::create(9102), *Unit::create(9101)),
            0.03490658503988659);
  EXPECT_EQ(Unit::convert_units(1.0, *Unit::create(9002), *Unit::create(9001)), 0.3048);
  // Grad and gon have different codes and texts but the same size, so equality goes by the factor.
  // The two feet below differ by about two parts in a million and must stay unequal.
  EXPECT_TRUE(Unit::create(9105)->equals(*Unit::create(9106)));
  EXPECT_FALSE(Unit::create(9002)->equals(*Unit::create(9003)));
  // Pins the exact hash value, so a change to the hash calculation shows up here.
  EXPECT_EQ(Unit::create(9001)->get_hash_code(), 1072698629);

  // In place, and the kind check even for an empty array.
  double values[3] = {1.0, 2.0, 3.0};
  // Source and target are the same array, so 3 kilometres are replaced by 3000 metres where they
  // stood.
  Unit::convert_units(values, 3, *Unit::create(9036), *Unit::create(9001), values);
  EXPECT_EQ(values[2], 3000.0);
  // The units are compared before the count is looked at, so a null array of length zero still
  // throws. The message is the name of the offending parameter.
  EXPECT_EQ(thrown_message([] {
              Unit::convert_units(nullptr, 0, *Unit::create(9001), *Unit::create(9102), nullptr);
            }),
            "dstUnit");
}

TEST(Unit, FailuresCarryTheirMessages)
{
  EXPECT_EQ(thrown_message([] { Unit::create(123456789); }), "peAreaUnit");
  EXPECT_EQ(thrown_message([] { Unit::create(9001)->get_conversion_factor(*Unit::create(9102)); }),
            "dstUnit");
  // The checks above compare message text; this one fixes the exception type that callers catch.
  EXPECT_THROW(Unit::create(123456789), Common::Invalid_argument_exception);
}

TEST(Unit, SecondCodesOfDuplicateNamesFindTheirOwnRows)
{
  // Five names appear twice in the linear table: each code finds its own
  // row, with the name and factor of the first.
  const std::pair<int, int> pairs[] = {
      {109001, 9096}, {109003, 9097}, {109004, 9098}, {109006, 1033}, {109007, 1025}};
  // The second code must keep its own ID while sharing name and size with the first: 109007
  // reports 109007, yet equals 1025.
  for (auto p : pairs) {
    SCOPED_TRACE(p.first);
    auto second = Unit::create(p.first);
    auto first = Unit::create(p.second);
    EXPECT_EQ(second->get_ID(), p.first);
    EXPECT_EQ(second->get_name(), first->get_name());
    EXPECT_TRUE(second->equals(*first));
  }
  EXPECT_EQ(Unit::create(109007)->get_unit_type(), Unit::linear);
}

TEST(Unit, AreaAndLinearCounterparts)
{
  // The static casts are unchecked, so these codes must really be area units here and a linear
  // unit further down.
  auto km =
      Linear_unit::create_from_area_unit(static_cast<const Area_unit&>(*Unit::create(109414)));
  ASSERT_TRUE(km);
  EXPECT_EQ(km->get_ID(), 9036);
  // A hectare is not the square of a linear unit in the table, so the result is a null pointer and
  // not an exception.
  EXPECT_FALSE(
      Linear_unit::create_from_area_unit(static_cast<const Area_unit&>(*Unit::create(109401))));
  auto square_metre =
      Area_unit::create_from_linear_unit(static_cast<const Linear_unit&>(*Unit::create(9001)));
  EXPECT_EQ(square_metre->get_ID(), 109404);
}

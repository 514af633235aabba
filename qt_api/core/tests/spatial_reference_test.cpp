// Public spatial references over the geometry engine: neutral answers of an
// empty reference, ids and kinds of real ones, deep copies, JSON, military
// grid strings and the wrap-around helpers.
#include "qt_api/envelope.h"
#include "qt_api/point.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/unit.h"
#include "qt_api/world_wrap.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <cmath>
#include <memory>

using namespace Gavlin;

TEST(Spatial_reference, empty_reference_gives_neutral_answers)
{
  // Five ways to end up empty: nothing given, a negative id, an id that no reference has, text
  // that cannot be parsed and a null unit. None of them throws or leaves a half-made reference.
  const SpatialReference none[] = {SpatialReference(), SpatialReference(-5), SpatialReference(123456789),
                                   SpatialReference(QStringLiteral("not a coordinate system")),
                                   SpatialReference(static_cast<Unit*>(nullptr))};
  for (const SpatialReference& sr : none) {
    EXPECT_TRUE(sr.isEmpty());
    EXPECT_EQ(sr.wkid(), -1);
    EXPECT_EQ(sr.latestId(), -1);
    EXPECT_EQ(sr.oldId(), -1);
    EXPECT_TRUE(sr.text().isEmpty());
    EXPECT_TRUE(sr.extendedText(0).isEmpty());
    // NaN compares unequal even to itself, so isnan() is needed here, and any comparison a caller
    // makes with this tolerance is false.
    EXPECT_TRUE(std::isnan(sr.tolerance()));
    EXPECT_EQ(sr.unit(), nullptr);
    EXPECT_FALSE(sr.isPannable());
    EXPECT_TRUE(sr.pannableExtent().isEmpty());
    // A real local system gives this type too, so the type alone does not tell an empty reference;
    // isEmpty() does.
    EXPECT_EQ(sr.coordinateSystemType(), SpatialReferenceTypeLocal);
    EXPECT_TRUE(sr.gcs().isEmpty());
    EXPECT_TRUE(sr.toJson().isEmpty());
    EXPECT_TRUE(sr.toMilitaryGrid(MgrsConversionMode::Automatic, 5, false, false, {Point(1, 2)}).isEmpty());
    EXPECT_TRUE(sr.fromMilitaryGrid({QStringLiteral("31UDQ4825111932")}, MgrsConversionMode::Automatic).isEmpty());
    // Empty references are equal to each other even when they were made from different rejected
    // ids.
    EXPECT_EQ(sr, SpatialReference());
    EXPECT_NE(sr, SpatialReference(4326));
  }
}

// An id no reference has makes an empty reference that still tells what
// was asked, through copies, so that an operation can refuse it instead of
// taking it for no reference at all.
TEST(Spatial_reference, an_unknown_id_is_kept_beside_the_empty_reference)
{
  SpatialReference from_json;
  from_json.fromJson(QStringLiteral(R"({"wkid": 123456789})"));
  const SpatialReference unknown(123456789);
  SpatialReference assigned;
  // Assigned in a statement of its own so that the assignment operator runs; an initialiser would
  // call the copy constructor, which the copy row covers already.
  assigned = unknown;
  const struct {
    const char* name;
    SpatialReference sr;
    // 0 means that no id was asked for in vain. That holds for a known id and also for unreadable
    // text, which names no id.
    int asked;
  } cases[] = {
      {"unknown id", unknown, 123456789},
      {"copy", SpatialReference(unknown), 123456789},
      {"assigned", assigned, 123456789},
      {"from JSON", from_json, 123456789},
      {"negative id", SpatialReference(-5), -5},
      {"known id", SpatialReference(4326), 0},
      {"none", SpatialReference(), 0},
      {"text", SpatialReference(QStringLiteral("not a coordinate system")), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unknown_wkid_of(c.sr), c.asked);
    // Empty all the same, as before: only the known id makes a reference.
    EXPECT_EQ(c.sr.isEmpty(), c.sr.wkid() != 4326);
  }
}

TEST(Spatial_reference, answers_ids_kinds_and_units)
{
  struct Row {
    int wkid;
    SpatialReferenceType type;
    bool wgs84;
    bool web_mercator;
    // The three projected rows share 9001, the id from which the tests below build a metre.
    int unit_wkid;
  };
  const Row rows[] = {
      {4326, SpatialReferenceTypeGeographic, true, false, 9102},
      {3857, SpatialReferenceTypeProjected, false, true, 9001},
      {102100, SpatialReferenceTypeProjected, false, true, 9001},
      {32633, SpatialReferenceTypeProjected, false, false, 9001},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.wkid);
    const SpatialReference sr(r.wkid);
    ASSERT_FALSE(sr.isEmpty());
    // wkid() gives back the id that was asked for, so 102100 stays 102100; latestId() is the one
    // that turns it into 3857.
    EXPECT_EQ(sr.wkid(), r.wkid);
    EXPECT_EQ(sr.coordinateSystemType(), r.type);
    EXPECT_EQ(sr.isWGS84(), r.wgs84);
    EXPECT_EQ(sr.isAnyWebMercator(), r.web_mercator);
    ASSERT_NE(sr.unit(), nullptr);
    EXPECT_EQ(sr.unit()->wkid(), r.unit_wkid);
    EXPECT_EQ(sr.unit(), sr.unit()) << "the unit is made once";
    // A geographic reference is its own geographic system, so the first row gets the same id back
    // as the projected ones.
    EXPECT_EQ(sr.gcs().wkid(), 4326);
    EXPECT_FALSE(sr.text().isEmpty());
    EXPECT_GT(sr.tolerance(), 0.0);
  }
  EXPECT_EQ(SpatialReference(102100).latestId(), 3857);
  // Equality looks past the differing ids, so code that compares wkid() values instead would tell
  // these two apart.
  EXPECT_EQ(SpatialReference(102100), SpatialReference(3857));
  EXPECT_NE(SpatialReference(4326), SpatialReference(3857));
  EXPECT_EQ(SpatialReference(SpatialReference(3857).text()).latestId(), 3857);
}

TEST(Spatial_reference, unit_constructor_makes_a_local_system_keeping_the_unit)
{
  // Made on the heap because the test deletes it while the reference still lives. The reference
  // uses this very object and does not own it, or the delete below would free it twice.
  auto* metre = new LinearUnit(9001);
  SpatialReference sr(metre);
  ASSERT_FALSE(sr.isEmpty());
  EXPECT_EQ(sr.coordinateSystemType(), SpatialReferenceTypeLocal);
  EXPECT_EQ(sr.unit(), metre);
  // A copy holds a clone of the unit, owned by its own implementation.
  const SpatialReference copy = sr;
  ASSERT_NE(copy.unit(), nullptr);
  // The copy must not point at the caller's unit, whose lifetime it knows nothing about; only the
  // id is the same.
  EXPECT_NE(copy.unit(), metre);
  EXPECT_EQ(copy.unit()->wkid(), 9001);
  // The caller's unit may go: the reference then makes its own.
  delete metre;
  ASSERT_NE(sr.unit(), nullptr);
  EXPECT_EQ(sr.unit()->wkid(), 9001);
}

TEST(Spatial_reference, copy_survives_clearing_the_original)
{
  SpatialReference original(4326);
  SpatialReference copy(original);
  SpatialReference assigned;
  assigned = original;
  // Clearing comes after both kinds of copy were made, so it would show if either still depended
  // on the original's state.
  original.clear();
  EXPECT_TRUE(original.isEmpty());
  EXPECT_EQ(copy.wkid(), 4326);
  EXPECT_EQ(assigned.wkid(), 4326);
  SpatialReference moved(std::move(copy));
  EXPECT_EQ(moved.wkid(), 4326);
}

// Copies share their implementation until one side changes: reading JSON,
// clearing or making its unit must leave the others as they were, and each
// keeps a unit of its own that lives as long as it does.
TEST(Spatial_reference, a_copy_changed_leaves_the_others_alone)
{
  const SpatialReference original(4326);
  SpatialReference read = original;
  // Replaces the content of one of two references that were equal until now; the original must
  // still answer 4326 afterwards.
  read.fromJson(QStringLiteral("{\"wkid\":3857}"));
  EXPECT_EQ(read.wkid(), 3857);
  EXPECT_EQ(original.wkid(), 4326);

  SpatialReference cleared(original);
  cleared.clear();
  EXPECT_TRUE(cleared.isEmpty());
  EXPECT_EQ(original.wkid(), 4326);

  // Units made while the copies still share, from either side.
  auto copy = std::make_unique<SpatialReference>(original);
  // This copy is made before either side has a unit, so it cannot have taken one over and has to
  // make its own when asked.
  const SpatialReference other = original;
  Unit* unit = copy->unit();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->wkid(), 9102);
  EXPECT_EQ(copy->unit(), unit) << "the unit is made once";
  // A QPointer turns null when its object is deleted, which lets the checks below see a unit go
  // without touching freed memory.
  QPointer<Unit> original_unit(original.unit());
  ASSERT_FALSE(original_unit.isNull());
  EXPECT_NE(original_unit.data(), unit) << "each copy has a unit of its own";
  EXPECT_NE(other.unit(), original_unit.data());
  EXPECT_NE(other.unit(), unit);
  QPointer<Unit> copy_unit(unit);
  // Destroys one of three references made from the same original. Its unit must go with it, while
  // the original still returns the same pointer as before.
  copy.reset();
  EXPECT_TRUE(copy_unit.isNull()) << "a unit goes with its reference";
  EXPECT_FALSE(original_unit.isNull()) << "a copy's going leaves the original's unit";
  EXPECT_EQ(original.unit(), original_unit.data());
  // Unlike the earlier copies, this one is taken when the original already has a unit, and it must
  // still not share that unit.
  const SpatialReference later = original;
  ASSERT_NE(later.unit(), nullptr);
  EXPECT_NE(later.unit(), original.unit());
  EXPECT_EQ(later.unit()->wkid(), 9102);
}

TEST(Spatial_reference, json_writes_wkid_and_text_and_reads_only_the_wkid)
{
  const SpatialReference sr(3857);
  const QString json = sr.toJson();
  EXPECT_TRUE(json.startsWith(QStringLiteral("{\"wkid\":3857,\"wkt\":\""))) << json.toStdString();
  SpatialReference read;
  read.fromJson(json);
  EXPECT_EQ(read.wkid(), 3857);
  // The pieces join to a JSON object that has only a wkt member. The reference held 3857 before
  // this call, so it ends up empty because reading without a wkid wipes the old content instead of
  // keeping it.
  read.fromJson(QStringLiteral("{\"wkt\":") + QStringLiteral("\"") + QStringLiteral("GEOGCS[]\"}"));
  EXPECT_TRUE(read.isEmpty());
  // An id written as a quoted string is accepted like a number.
  read.fromJson(QStringLiteral("{\"wkid\":\"4326\"}"));
  EXPECT_EQ(read.wkid(), 4326);
}

TEST(Spatial_reference, mgrs_mode_codes_map_both_ways)
{
  // The two modes with 180 in zone 01 are the plain codes plus 4096: 256 becomes 4352 and 512
  // becomes 4608.
  const std::pair<MgrsConversionMode, int> rows[] = {
      {MgrsConversionMode::Automatic, 0},
      {MgrsConversionMode::NewStyle, 256},
      {MgrsConversionMode::OldStyle, 512},
      {MgrsConversionMode::NewWith180InZone01, 4352},
      {MgrsConversionMode::OldWith180InZone01, 4608},
  };
  for (const auto& [mode, code] : rows) {
    EXPECT_EQ(SpatialReference::mgrsConversionModeToInt(mode), code);
    EXPECT_EQ(SpatialReference::intToMgrsConversionMode(code), mode);
  }
  // The two directions fail differently: an unknown mode gives -1, while an unknown code quietly
  // becomes Automatic, so a caller cannot tell a bad code from a real 0.
  EXPECT_EQ(SpatialReference::mgrsConversionModeToInt(static_cast<MgrsConversionMode>(5)), -1);
  EXPECT_EQ(SpatialReference::intToMgrsConversionMode(1000), MgrsConversionMode::Automatic);
}

TEST(Spatial_reference, military_grid_round_trips_geographic_and_projected_points)
{
  // Paris and Sydney; the Web Mercator point is Paris through
  // "cs2cs -f %.2f EPSG:4326 EPSG:3857" (latitude first).
  const SpatialReference wgs(4326);
  // Points take x first, so longitude comes before latitude, the reverse of the order in the
  // command quoted above.
  const QList<Point> geographic = {Point(2.2945, 48.8584, wgs), Point(151.2153, -33.8568, wgs)};
  const QStringList strings = wgs.toMilitaryGrid(MgrsConversionMode::Automatic, 5, false, false, geographic);
  ASSERT_EQ(strings.size(), 2);
  EXPECT_TRUE(strings[0].startsWith(QStringLiteral("31U"))) << strings[0].toStdString();
  EXPECT_TRUE(strings[1].startsWith(QStringLiteral("56H"))) << strings[1].toStdString();
  const QStringList spaced = wgs.toMilitaryGrid(MgrsConversionMode::Automatic, 5, true, false, geographic);
  // Three spaces split the text into four parts: zone with band, square letters, easting and
  // northing.
  EXPECT_EQ(spaced[0].count(QLatin1Char(' ')), 3) << spaced[0].toStdString();

  // The first string is passed twice. A duplicate gets a point of its own, so three strings give
  // three points in the order of the input.
  const QList<Point> back = wgs.fromMilitaryGrid(strings + QStringList{strings[0]}, MgrsConversionMode::Automatic);
  ASSERT_EQ(back.size(), 3);
  for (int i = 0; i < 2; ++i) {
    // Five digits resolve one metre, and 1e-4 degrees of latitude is about eleven metres, so the
    // rounding of the grid text fits well within the limit.
    EXPECT_NEAR(back[i].x(), geographic[i].x(), 1e-4);
    EXPECT_NEAR(back[i].y(), geographic[i].y(), 1e-4);
    EXPECT_EQ(back[i].spatialReference(), wgs);
  }

  const SpatialReference web(3857);
  const QStringList projected =
      web.toMilitaryGrid(MgrsConversionMode::Automatic, 5, false, false, {Point(255422.57, 6250868.90, web)});
  ASSERT_EQ(projected.size(), 1);
  // The same place given in metres must yield the very same text, so the point has to be taken
  // back to geographic coordinates before it is written.
  EXPECT_EQ(projected[0], strings[0]);
  const QList<Point> web_back = web.fromMilitaryGrid(projected, MgrsConversionMode::Automatic);
  ASSERT_EQ(web_back.size(), 1);
  // At this latitude Web Mercator stretches lengths by about 1.52, so one lost metre of grid text
  // shows up as roughly 1.5 units, still under the limit of 2.
  EXPECT_NEAR(web_back[0].x(), 255422.57, 2.0);
  EXPECT_NEAR(web_back[0].y(), 6250868.90, 2.0);

  EXPECT_TRUE(wgs.fromMilitaryGrid({}, MgrsConversionMode::Automatic).isEmpty());
  EXPECT_TRUE(wgs.toMilitaryGrid(MgrsConversionMode::Automatic, 5, false, false, {}).isEmpty());
}

TEST(World_wrap, moves_centres_by_whole_worlds)
{
  const SpatialReference wgs(4326);
  struct Row {
    double centre;
    double expected;
  };
  // Centres move by multiples of 360: 190 less one world is -170, -540 plus one is -180, and 900
  // less two is 180. Centres at 180.5 and -180.5 stay although they lie just outside, so a caller
  // must not count on a result strictly between the limits.
  const Row rows[] = {
      {190.0, -170.0},
      {-540.0, -180.0},
      {180.5, 180.5},
      {-180.5, -180.5},
      {10.0, 10.0},
      {900.0, 180.0},
      // Far beyond 2^31 units: a 32-bit truncation would wrap the distance.
      {360.0 * 1e8 + 10.0, 10.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.centre);
    Envelope e(r.centre - 5, 10, r.centre + 5, 30, wgs);
    wrap_envelope_into_world(e, -180, 180, wgs);
    // Near 3.6e10 neighbouring doubles are about 7.6e-6 apart, more than this tolerance. The last
    // row still passes because its bounds are whole numbers, which a double holds exactly at that
    // size.
    EXPECT_NEAR(e.centerX(), r.expected, 1e-6);
    // The envelope is shifted, not clipped: its width stays ten, and the vertical range is not
    // touched.
    EXPECT_NEAR(e.width(), 10.0, 1e-6);
    EXPECT_DOUBLE_EQ(e.yMin(), 10.0);
    EXPECT_DOUBLE_EQ(e.yMax(), 30.0);
  }

  const SpatialReference web(3857);
  const double half = web_mercator_half_world;
  // 3e9 is beyond 2^31 as well, here with a world width that is not a whole number.
  Envelope far(3e9 - 1000, 0, 3e9 + 1000, 1000, web);
  wrap_envelope_into_world(far, -half, half, web);
  EXPECT_GE(far.centerX(), -half);
  EXPECT_LE(far.centerX(), half);
  // The distance moved must divide by the world width without remainder, or the map would show a
  // different place after the wrap.
  EXPECT_NEAR(std::fmod(3e9 - far.centerX(), 2 * half), 0.0, 1e-3);
}

TEST(World_wrap, a_reference_without_a_world_leaves_the_envelope)
{
  // Declared before the reference that uses it and so destroyed after it.
  LinearUnit metre(9001);
  const SpatialReference local(&metre);
  Envelope e(990, 0, 1010, 10, local);
  wrap_envelope_into_world(e, -180, 180, local);
  // 1000 lies far outside the limits passed in, yet nothing moves: with a world width of 0 there
  // is no distance to shift by.
  EXPECT_DOUBLE_EQ(e.centerX(), 1000.0);
  EXPECT_DOUBLE_EQ(world_width(local), 0.0);
  EXPECT_DOUBLE_EQ(world_width(SpatialReference()), 0.0);
  EXPECT_DOUBLE_EQ(world_width(SpatialReference(4326)), 360.0);
  EXPECT_DOUBLE_EQ(world_width(SpatialReference(102100)), 2 * web_mercator_half_world);
}

TEST(World_wrap, pannable_x_is_exceeded_only_outside_the_world)
{
  const SpatialReference wgs(4326);
  ASSERT_TRUE(wgs.isPannable());
  // The limits themselves count as inside, so an extent that covers exactly one world does not
  // exceed it. Going past one side is enough, as the next two checks show.
  EXPECT_FALSE(extent_exceeds_pannable_x(-180, 180, wgs));
  EXPECT_TRUE(extent_exceeds_pannable_x(-181, 0, wgs));
  EXPECT_TRUE(extent_exceeds_pannable_x(0, 180.5, wgs));
  // A reference that cannot be panned has no limit to exceed, so the answer is false however wide
  // the extent is; an empty reference is treated the same way as a projected one without
  // wrap-around.
  EXPECT_FALSE(extent_exceeds_pannable_x(-1000, 1000, SpatialReference()));
  EXPECT_FALSE(extent_exceeds_pannable_x(-1000, 1000, SpatialReference(32633)));
}

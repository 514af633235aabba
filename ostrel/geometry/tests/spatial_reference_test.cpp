
/*
 * Exercises spatial references made from registry codes, from text and from projection engine
 * objects, and checks what they report: equality, hashes, units, precision grids, geographic
 * systems and valid areas. Tests build a reference through a static factory and query it; where
 * the shared value behind it matters, they cast to the implementation class and reach it with
 * get_value. Two references are equal when both that value and the precision agree, which is why
 * several tests compare pointers and equals side by side. Failures are checked by the exact text
 * of the thrown message. Engine objects handed out as raw pointers belong to the test and are
 * released with Delete.
 */
#include "test_data_dir.h"
#include "thrown_message.h"
#include "csv_fixture.h"
#include "geometry/point.h"
#include "geometry/projection_transformation.h"
#include "spatial_reference/spatial_reference_impl.h"
#include "geometry/polygon.h"
#include "model/geometry_accelerators.h"
#include "model/multi_vertex_geometry_impl.h"

#include "pe/pe_geodesy_wrappers.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

// Returns the descriptor by value, so a test may alter its copy without touching the reference, as
// the new-precision test does.
Spatial_reference_precision_descriptor descriptor_of(const Spatial_reference& sr)
{
  Spatial_reference_precision_descriptor d;
  sr.query_precision_descriptor(d);
  return d;
}
} // namespace

TEST(Spatial_reference, FactoryFailures)
{
  struct Case {
    // Held as a function so that nothing throws while the table is built; each call runs inside
    // thrown_message, which hands back the text to compare.
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {[] { Spatial_reference::create(0); }, "wkid <= 0"},
      {[] { Spatial_reference::create(-3); }, "wkid <= 0"},
      {[] { Spatial_reference::create(999999); }, "unknown wkid"},
      {[] { Spatial_reference::create(4326, 999999); }, "unknown vcsWkid"},
      {[] { Spatial_reference::create(std::string()); }, "wkt.size() == 0"},
      {[] { Spatial_reference::create(static_cast<const char*>(nullptr)); }, "wkt == nullptr"},
      {[] { Spatial_reference::create("not a coordinate system"); }, "unknown wkt"},
      {[] { Spatial_reference::create(nullptr, nullptr); }, "!PE_coord_sys"},
      {[] { Spatial_reference::create(4326)->get_text_extended(2); }, "verbosity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(thrown_message(c.call), c.message);
  }
  // The table compares messages only, so the exception types are checked here: a bad argument for
  // code 0, and a call that does not apply for a local system, which has no geographic system to
  // give.
  EXPECT_THROW(Spatial_reference::create(0), Common::Invalid_argument_exception);
  EXPECT_THROW(Spatial_reference::create_local()->get_GCS(), Common::Invalid_call_exception);
}

// Texts from services, GeoPackages, .prj files and locators: a unit factor
// that overflows, underflows to 0 or is not positive is refused as the text
// of an unknown system, before a precision grid could be computed from it.
TEST(Spatial_reference, TextsWithUnusableUnitFactorsAreRefused)
{
  // The text with its last (outermost) UNIT replaced by one of a name the
  // engine does not know, whose factor is taken as written.
  const auto with_last_unit_factor = [](std::string text, const std::string& factor) {
    // The search runs from the end because the unit of the whole system is written after those of
    // the systems nested in it.
    const std::size_t unit = text.rfind("UNIT[");
    EXPECT_NE(unit, std::string::npos);
    // The first closing bracket after the keyword ends the element, so this relies on UNIT holding
    // no bracketed element of its own. In the vertical text below, UNIT["Meter",1.0] is 17
    // characters long: those are replaced, and the last bracket, which closes VERTCS, stays.
    return text.replace(unit, text.find(']', unit) + 1 - unit, "UNIT[\"u\"," + factor + "]");
  };
  const std::string geographic = Spatial_reference::create(4326)->get_text();
  const std::string projected = Spatial_reference::create(3857)->get_text();
  // The angular unit inside a projected system comes first.
  std::string inner_angular = projected;
  {
    // Searching forwards finds the nested unit instead, which the helper above never reaches in a
    // projected text; the outer, linear unit stays usable, so a refusal can only come from the
    // inner one.
    const std::size_t unit = inner_angular.find("UNIT[");
    inner_angular.replace(unit, inner_angular.find(']', unit) + 1 - unit, "UNIT[\"u\",1e400]");
  }
  const std::string vertical = "VERTCS[\"EGM96_Geoid\",VDATUM[\"EGM96_Geoid\"],"
                               "PARAMETER[\"Vertical_Shift\",0.0],PARAMETER[\"Direction\",1.0],"
                               "UNIT[\"Meter\",1.0]]";
  for (const std::string& base : {geographic, projected}) {
    // As doubles, 1e400 and -1e400 are out of range and 1e-400 is too small to be told from 0,
    // while 0 and -2 are read exactly but are not positive.
    for (const char* factor : {"1e400", "-1e400", "0", "1e-400", "-2"}) {
      const std::string text = with_last_unit_factor(base, factor);
      SCOPED_TRACE(text);
      EXPECT_EQ(thrown_message([&] { Spatial_reference::create(text); }), "unknown wkt");
    }
    // A usable factor of any size is still taken.
    auto scaled = Spatial_reference::create(with_last_unit_factor(base, "2.5"));
    // A finite tolerance shows that a grid was worked out from the odd factor, not merely that the
    // text was read.
    EXPECT_TRUE(std::isfinite(scaled->get_tolerance(Vertex_description::enum_xy)));
  }
  EXPECT_EQ(thrown_message([&] { Spatial_reference::create(inner_angular); }), "unknown wkt");
  // A keyword and a bracket inside a name are no VERTCS element.
  std::string named = geographic;
  // Replaces what stands between the first two quotes and keeps the quotes. Were they at 7 and 20,
  // the 12 characters from 8 on would go.
  named.replace(named.find('"') + 1, named.find('"', named.find('"') + 1) - named.find('"') - 1,
                "GCS vertcs (test)");
  EXPECT_FALSE(Spatial_reference::create(named)->has_vertical_coordinate_system());
  // Nor is a vertical system that does not read taken as absent.
  for (const char* factor : {"1e400", "0", "-2"}) {
    SCOPED_TRACE(factor);
    // The horizontal part is good by itself, so accepting this text would mean that the vertical
    // part had been dropped silently.
    EXPECT_EQ(thrown_message([&] {
                Spatial_reference::create(geographic + with_last_unit_factor(vertical, factor));
              }),
              "unknown wkt");
  }
  // The same vertical text with its own factor reads, so the refusals above come from the factor
  // and not from the way the two texts are joined.
  EXPECT_NO_THROW(Spatial_reference::create(geographic + vertical));
}

// The texts another writer stores in GeoPackages name their systems by the
// EPSG registry's names ("WGS 84 / UTM zone 33N"), Web and World Mercator as
// Mercator with a scale factor: each reads as the built-in system of its
// code, with that code.
TEST(Spatial_reference, GeopackageDefinitionsTakeTheCodesOfTheirSystems)
{
  std::ifstream in(PE_TEST_DATA_DIR "/gpkg_definitions.txt");
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    // A data line is a code, a tab and the text; blank lines, lines starting with # and lines
    // without a tab are passed over.
    const std::size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos)
      continue;
    const int code = std::stoi(line.substr(0, tab));
    SCOPED_TRACE(code);
    ++count;
    const auto read = Spatial_reference::create(line.substr(tab + 1));
    EXPECT_EQ(read->get_ID(), code);
    EXPECT_TRUE(read->equals(*Spatial_reference::create(code)));
  }
  // If the file could not be opened the loop would not run at all, and without this count the test
  // would pass having checked nothing.
  EXPECT_EQ(count, 4);
}

TEST(Spatial_reference, SharedValuesMakeEqualReferencesWithEqualHashes)
{
  auto a = Spatial_reference::create(3857);
  auto b = Spatial_reference::create(3857);
  // Compares the pointers: the factory gives a new reference on each call, and equality comes from
  // what the two refer to.
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->equals(*b));
  EXPECT_TRUE(a->equal_horizontal(*b));
  EXPECT_EQ(a->get_hash_code(), b->get_hash_code());
  // The same system by text shares the value too.
  auto by_text = Spatial_reference::create(a->get_text());
  EXPECT_TRUE(a->equals(*by_text));
  EXPECT_EQ(by_text->get_ID(), 3857);
  EXPECT_FALSE(a->equals(*Spatial_reference::create(4326)));
}

TEST(Spatial_reference, TextsDifferingInLetterCaseShareOneValue)
{
  std::string text = Spatial_reference::create(4326)->get_text();
  std::string lower = text;
  // The character is taken as unsigned because tolower is undefined for negative values other than
  // EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  auto a = Spatial_reference::create(text);
  auto b = Spatial_reference::create(lower);
  EXPECT_TRUE(a->equals(*b));
}

TEST(Spatial_reference, NewPrecisionIsNotEqualButHashesAlike)
{
  auto sr = Spatial_reference::create(4326);
  auto d = descriptor_of(*sr);
  d.set_tolerance(Vertex_description::enum_xy, 0.5);
  auto other = Spatial_reference::create_with_new_precision(*sr, d);
  EXPECT_FALSE(sr->equals(*other));
  // The precision takes part in equality but not in the hash. That keeps the rule that equal
  // references hash alike; unequal ones may share a hash.
  EXPECT_EQ(sr->get_hash_code(), other->get_hash_code());
  EXPECT_EQ(other->get_ID(), 4326);
}

TEST(Spatial_reference, SupersededCodeIsKeptAsGiven)
{
  auto sr = Spatial_reference::create(102100);
  // The given code is remembered beside the current one, and equality looks past the difference:
  // 102100 equals 3857.
  EXPECT_EQ(sr->get_ID(), 102100);
  EXPECT_EQ(sr->get_latest_ID(), 3857);
  EXPECT_EQ(sr->get_old_ID(), 102100);
  EXPECT_TRUE(sr->equals(*Spatial_reference::create(3857)));
  auto by_text = Spatial_reference::create(sr->get_text());
  // The text does not bring the older code back, so a reference read from it reports the current
  // one.
  EXPECT_EQ(by_text->get_ID(), 3857);
  // A code that replaced no other is its own old code.
  EXPECT_EQ(Spatial_reference::create(4326)->get_old_ID(), 4326);
}

TEST(Spatial_reference, VerticalCodeBelowOneMeansNone)
{
  for (int vcs : {0, -1}) {
    auto sr = Spatial_reference::create(4326, vcs);
    EXPECT_EQ(sr->get_vertical_ID(), 0);
    EXPECT_FALSE(sr->has_vertical_coordinate_system());
    // There is no unit object at all for a missing vertical system, so callers have to test the
    // pointer before using it.
    EXPECT_FALSE(sr->get_vertical_unit());
  }
}

TEST(Spatial_reference, LocalSystems)
{
  auto a = Spatial_reference::create_local();
  auto b = Spatial_reference::create_local();
  EXPECT_EQ(a->get_coordinate_system_type(), Spatial_reference::local);
  EXPECT_EQ(a->get_text(), "");
  EXPECT_EQ(a->get_ID(), 0);
  EXPECT_EQ(a->get_latest_ID(), 0);
  EXPECT_EQ(a->get_unit()->get_ID(), 9001);
  EXPECT_TRUE(a->equals(*b));
  // Pins the exact hash of a local system, so a change in how hashes are computed shows up here.
  EXPECT_EQ(a->get_hash_code(), 1072698629);
  auto d = descriptor_of(*a);
  EXPECT_EQ(d.get_false_x(), -45035996273.704956);
  EXPECT_EQ(d.get_false_y(), -45035996273.704956);
  EXPECT_NEAR(d.get_xy_units(), 100000.0, 1e-6);
  // Local systems are told apart by their unit alone here: the default is 9001, this one 9002.
  EXPECT_FALSE(a->equals(*Spatial_reference::create_local(Unit::create(9002))));
  EXPECT_EQ(thrown_message([&] { a->get_full_world_extent(); }),
            "Cannot use with the local coordinate system");
}

TEST(Spatial_reference, GridsPerKindOfCoordinateSystem)
{
  struct Case {
    const char* what;
    std::shared_ptr<Spatial_reference> sr;
    double xy_units;
    double tolerance; // effective position tolerance
    double z_units;
  };
  // The xy units are grid cells per unit of the system, and in each row the tolerance spans ten
  // cells: 0.001 * 10000, 1e-8 * 1e9 and 1e-4 * 100000.
  const Case cases[] = {
      {"projected metres", Spatial_reference::create(3857), 10000.0, 0.001, 10000.0},
      {"projected UTM", Spatial_reference::create(32633), 10000.0, 0.001, 10000.0},
      {"geographic degrees", Spatial_reference::create(4326), 1e9, 1e-8, 10000.0},
      {"local metres", Spatial_reference::create_local(), 100000.0, 1e-4, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = descriptor_of(*c.sr);
    // The margins are relative, since the expected values run from 1e-8 to 1e9 and no single
    // absolute margin would suit them.
    EXPECT_NEAR(d.get_xy_units(), c.xy_units, c.xy_units * 1e-12);
    EXPECT_NEAR(c.sr->get_tolerance(Vertex_description::enum_xy), c.tolerance, c.tolerance * 1e-9);
    EXPECT_EQ(d.get_z_units(), c.z_units);
    EXPECT_EQ(d.get_precision(), Spatial_reference_precision_descriptor::enum_integer_64);
    EXPECT_EQ(c.sr->get_tolerance(Vertex_description::enum_id), 0.0);
  }
}

TEST(Spatial_reference, GeographicMillimetreAgreesWithGeodesic)
{
  auto rows = csv_fixture::read("geodesic_lengths.csv");
  // The rows are read by position, degrees in a millimetre first and metres in a degree second, so
  // the count must hold before they are indexed.
  ASSERT_EQ(rows.size(), 2u);
  const double mm_degrees = std::stod(rows[0][1]);
  const double metres_per_degree = std::stod(rows[1][1]);
  auto d = descriptor_of(*Spatial_reference::create(4326));
  // This is the stored tolerance, about 8.98e-9 degrees; the effective one for the same system,
  // checked in the grid test above, is 1e-8.
  const double stored = d.get_stored_tolerance(Vertex_description::enum_xy);
  EXPECT_NEAR(stored, 8.9831528e-09, 1e-15);
  EXPECT_NEAR(stored, mm_degrees, 1e-15);
  // The second row gives the same figure the other way round: about 111319.49 metres in a degree,
  // so 0.001 / 111319.49 is about 8.983e-9.
  EXPECT_NEAR(stored, 0.001 / metres_per_degree, 1e-15);
}

TEST(Spatial_reference, GeographicSystemFacts)
{
  auto sr = Spatial_reference::create(4326);
  // A geographic system is its own geographic system: the very same object comes back, not an
  // equal copy.
  EXPECT_EQ(sr->get_GCS(), sr);
  EXPECT_TRUE(sr->is_pannable());
  Envelope_2D e = sr->get_pannable_extent();
  EXPECT_NEAR(e.xmin, -180.0, 1e-12);
  EXPECT_NEAR(e.ymax, 90.0, 1e-12);
  auto* impl = static_cast<Spatial_reference_impl*>(sr.get());
  EXPECT_EQ(impl->get_value()->get_one_degree_GCS_unit(), 1.0);
  // A geographic system has no separate valid area, so the pointer is null, and a pole that does
  // not exist is given as NaN coordinates.
  EXPECT_FALSE(impl->get_value()->get_GCS_horizon());
  EXPECT_FALSE(impl->get_value()->get_GCS_horison_is_inclusive());
  EXPECT_TRUE(std::isnan(impl->get_value()->get_pole(false).x));
}

TEST(Spatial_reference, ProjectedSystemGivesOneGeographicSystem)
{
  auto sr = Spatial_reference::create(3857);
  auto gcs = sr->get_GCS();
  // Compares pointers: the geographic system is kept after the first call, so repeated calls give
  // one object.
  EXPECT_EQ(gcs, sr->get_GCS());
  EXPECT_EQ(gcs->get_coordinate_system_type(), Spatial_reference::geographic);
  EXPECT_EQ(gcs->get_latest_ID(), 4326);
  EXPECT_TRUE(gcs->equals(*Spatial_reference::create(4326)));
  auto* impl = static_cast<Spatial_reference_impl*>(sr.get());
  EXPECT_EQ(impl->get_value()->get_one_meter_PCS_unit(), 1.0);
  EXPECT_EQ(impl->get_value()->get_units_per_millimiter(), 0.001);
  auto to_gcs = sr->get_SR_to_GCS_transform();
  // The transformation ends in that same kept object, and needs no geographic transformation
  // because the system goes to its own geographic base.
  EXPECT_EQ(to_gcs->get_output_SR(), gcs);
  EXPECT_FALSE(to_gcs->get_geographic_transformations());
}

TEST(Spatial_reference, SnappingToTheGrid)
{
  auto sr = Spatial_reference::create(3857);
  auto* impl = static_cast<Spatial_reference_impl*>(sr.get());
  auto d = descriptor_of(*sr);
  // With 10000 cells to the metre a cell is 0.0001 wide, so these lie 0.4 and 0.6 of a cell away
  // from a round metre.
  Point_2D p(1000.00004, -2000.00006);
  impl->snap_coordinates(&p, 1);
  // A value is on the grid when its distance from the false origin, counted in cells, is a whole
  // number; the 1e-3 allows for rounding in a large product.
  const auto on_grid = [&](double v, double origin) {
    const double cells = (v - origin) * d.get_xy_units();
    return std::fabs(cells - std::round(cells)) < 1e-3;
  };
  EXPECT_TRUE(on_grid(p.x, d.get_false_x()));
  EXPECT_TRUE(on_grid(p.y, d.get_false_y()));
  // Allows a whole cell, because the grid starts at the false origin and need not pass through
  // 1000 exactly.
  EXPECT_NEAR(p.x, 1000.0, 1e-4);
  Point empty;
  impl->snap_geometry(&empty);
  EXPECT_TRUE(empty.is_empty());
  EXPECT_EQ(thrown_message([&] { impl->set_tolerance(Vertex_description::enum_xy, -1.0); }),
            "newValue < 0");
}

TEST(Spatial_reference, ValidityTests)
{
  EXPECT_TRUE(Spatial_reference::is_valid_horizontal_wkid(4326));
  // The same code makes create throw; the validity tests answer false instead.
  EXPECT_FALSE(Spatial_reference::is_valid_horizontal_wkid(999999));
  EXPECT_FALSE(Spatial_reference::is_valid_vertical_wkid(999999));
  EXPECT_TRUE(Spatial_reference::is_valid_spatial_reference_wkt(
      Spatial_reference::create(4326)->get_text().c_str()));
  EXPECT_FALSE(Spatial_reference::is_valid_spatial_reference_wkt("garbage"));
}

TEST(Spatial_reference, DeadValuesAreRebuiltAndTheirEntryReused)
{
  // A weak pointer, so that watching the value does not keep it alive.
  std::weak_ptr<PE_coord_sys_value> first;
  {
    auto sr = Spatial_reference::create(2193);
    first = static_cast<Spatial_reference_impl&>(*sr).get_value();
  }
  // Once the block has dropped its reference the value is gone, so whatever lets references share
  // values must not own them. The next create for the code has to build the value anew.
  EXPECT_TRUE(first.expired());
  auto again = Spatial_reference::create(2193);
  EXPECT_TRUE(static_cast<Spatial_reference_impl&>(*again).get_value());
}

TEST(Spatial_reference, VerticalSystemJoinsHashTextAndGrid)
{
  auto with_height = Spatial_reference::create(4326, 5703);
  auto plain = Spatial_reference::create(4326);
  EXPECT_EQ(with_height->get_vertical_ID(), 5703);
  EXPECT_EQ(with_height->get_latest_vertical_ID(), 5703);
  EXPECT_TRUE(with_height->has_vertical_coordinate_system());
  EXPECT_EQ(with_height->get_vertical_unit()->get_ID(), 9001);
  EXPECT_FALSE(with_height->equals(*plain));
  // The vertical system counts in equals and equal_vertical but not in equal_horizontal, so code
  // that cares only for xy can treat the two as the same.
  EXPECT_TRUE(with_height->equal_horizontal(*plain));
  EXPECT_FALSE(with_height->equal_vertical(*plain));
  EXPECT_NE(with_height->get_hash_code(), plain->get_hash_code());
  EXPECT_TRUE(with_height->equals(*Spatial_reference::create(4326, 5703)));
  EXPECT_NE(with_height->get_text().find("NAVD_1988"), std::string::npos);
  auto d = descriptor_of(*with_height);
  EXPECT_EQ(d.get_z_units(), 10000.0);
  EXPECT_EQ(d.get_stored_tolerance(Vertex_description::enum_z), 0.001);
  // The geographic system of a projected system keeps the vertical one.
  auto gcs = Spatial_reference::create(3857, 5703)->get_GCS();
  EXPECT_EQ(gcs->get_vertical_ID(), 5703);
  // The copy is the caller's and comes as an untyped pointer, hence the cast and the Delete below.
  void* vcs = with_height->get_pe_vertcs_copy();
  ASSERT_TRUE(vcs);
  static_cast<WEXO_Torvik_PE::PeVertcs*>(vcs)->Delete();
}

TEST(Spatial_reference, PrivateValueEqualsOnlyItselfAndItsPrecisionCopies)
{
  auto shared = Spatial_reference::create(4326);
  auto* cs = static_cast<WEXO_Torvik_PE::PeCoordsys*>(shared->get_pe_coordsys_copy());
  // The last argument, false, asks for a value that is not shared. The public factory, given the
  // same engine object, finds the shared one, so only by_object equals the reference made from the
  // code.
  auto priv = Spatial_reference_impl::create_impl(
      cs, nullptr, Spatial_reference_precision_descriptor::enum_integer_64, false);
  auto by_object = Spatial_reference::create(cs, nullptr);
  // Deleted before the comparisons, so from here on neither reference may depend on the caller's
  // engine object.
  cs->Delete();
  EXPECT_FALSE(priv->equals(*shared));
  EXPECT_TRUE(by_object->equals(*shared));
  EXPECT_EQ(priv->get_hash_code(), shared->get_hash_code());
  Spatial_reference_precision_descriptor d;
  priv->query_precision_descriptor(d);
  // The precision is unchanged and the copy carries the same private value along, so the two are
  // equal although the value is not shared by code.
  EXPECT_TRUE(priv->equals(*Spatial_reference::create_with_new_precision(*priv, d)));
}

TEST(PE_string_array, PacksStringsWithTheirTerminators)
{
  PE_string_array array({"ab", "", "xyz"});
  ASSERT_EQ(array.count(), 3);
  EXPECT_STREQ(array.get()[0], "ab");
  EXPECT_STREQ(array.get()[1], "");
  EXPECT_STREQ(array.get()[2], "xyz");
  // The strings lie end to end in one block: "ab" and its terminator take 3 characters, so the
  // empty string starts 3 after the first.
  EXPECT_EQ(array.get()[1], array.get()[0] + 3);
  PE_string_array none({});
  EXPECT_EQ(none.count(), 0);
}

namespace {

using Geom = Wexo_ostrel::Geometry::Geometry;

// The engine's projected horizon ring of a system, as it hands it out: the
// first vertex repeated at the end.
double engine_ring_area(Spatial_reference_impl& sr)
{
  // The cast is unchecked, so only projected systems may be passed in.
  auto* pcs = static_cast<WEXO_Torvik_PE::PeProjcs*>(sr.get_value()->get_coord_sys());
  WEXO_Torvik_PE::PeHorizon* h = pcs->horizonPcsGenerate();
  double twice = 0.0;
  // Points into the horizon, so the sum has to be finished before Delete.
  const double* xy = h->getCoord();
  // The shoelace sum over neighbouring vertices. As the first vertex is repeated, stopping one
  // short still covers the closing edge: with 5 stored vertices k runs from 0 to 3 and the last
  // value read is xy[9].
  for (int k = 0; k + 1 < h->getSize(); k++)
    twice += xy[2 * k] * xy[2 * k + 3] - xy[2 * k + 2] * xy[2 * k + 1];
  h->Delete();
  // The sign depends on which way the ring runs, so it is dropped; a unit square sums to 2 or -2
  // and gives 1 either way.
  return std::fabs(twice) / 2.0;
}

} // namespace

TEST(Spatial_reference, ValidAreasOfProjectedSystems)
{
  struct Case {
    int wkid;
    bool gcs_is_envelope;
    Envelope_2D gcs_box; // the horizon's envelope
    bool inclusive;
    bool pcs_is_envelope;
    bool densified; // edges of at most 100 km
  };
  // The rows cover the mixed cases: both areas boxes (3857), a geographic box with a projected
  // polygon (32633 and 3031), and polygons for both (2056). The box of 3031 is 1800 degrees wide,
  // five turns.
  const Case cases[] = {
      // One turn less the engine's inset is the whole turn.
      {3857, true, Envelope_2D(-180, -89, 180, 89), true, true, false},
      {32633, true, Envelope_2D(-30, -90, 60, 90), true, false, true},
      // Polar: more than a turn wide, so every turn is valid.
      {3031, true, Envelope_2D(-400, -90, 1400, 46.225394419869126), true, false, false},
      {2056, false, Envelope_2D(), false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wkid);
    auto sr = std::static_pointer_cast<Spatial_reference_impl>(Spatial_reference::create(c.wkid));
    const auto& value = *sr->get_value();
    auto gcs = value.get_GCS_horizon();
    ASSERT_TRUE(gcs);
    EXPECT_EQ(gcs == value.get_GCS_horizon(), true); // made once
    EXPECT_EQ(value.get_GCS_horison_is_inclusive(), c.inclusive);
    EXPECT_EQ(gcs->get_geometry_type(),
              c.gcs_is_envelope ? Geom::enum_envelope : Geom::enum_polygon);
    if (c.gcs_is_envelope) {
      Envelope_2D b;
      gcs->query_envelope(b);
      EXPECT_NEAR(b.xmin, c.gcs_box.xmin, 1e-9);
      EXPECT_NEAR(b.ymin, c.gcs_box.ymin, 1e-9);
      EXPECT_NEAR(b.xmax, c.gcs_box.xmax, 1e-9);
      EXPECT_NEAR(b.ymax, c.gcs_box.ymax, 1e-9);
    } else {
      // An area that is no box has no fixed corners to compare, so only a well-filled outline is
      // asked for.
      EXPECT_GT(static_cast<const Polygon&>(*gcs).get_point_count(), 100);
    }

    auto pcs = value.get_PCS_horizon();
    ASSERT_TRUE(pcs);
    // A box has no ring to measure and no accelerators to look for, so the remaining checks are
    // for polygons.
    if (c.pcs_is_envelope) {
      EXPECT_EQ(pcs->get_geometry_type(), Geom::enum_envelope);
      continue;
    }
    ASSERT_EQ(pcs->get_geometry_type(), Geom::enum_polygon);
    const auto& ring = static_cast<const Polygon&>(*pcs);
    EXPECT_EQ(ring.get_path_count(), 1);
    // Densifying adds vertices on the straight edges: the area stays.
    EXPECT_NEAR(std::fabs(ring.calculate_area_2D()), engine_ring_area(*sr),
                engine_ring_area(*sr) * 1e-12);
    double longest = 0.0;
    // The polygon does not repeat its first vertex, so the index wraps round to take in the
    // closing edge: with n vertices, n - 1 is paired with 0.
    for (int i = 0; i < ring.get_point_count(); i++)
      longest =
          std::max(longest, Point_2D::distance(ring.get_xy(i),
                                               ring.get_xy((i + 1) % ring.get_point_count())));
    if (c.densified) {
      // The factor leaves room for rounding where an edge is cut to exactly 100 km.
      EXPECT_LE(longest, 100000.0 * (1 + 1e-12));
    }
    // Prepared for the repeated point tests of every projection.
    auto* impl = static_cast<const Multi_vertex_geometry_impl*>(ring.get_impl_());
    // Stops the test here if there are none, since the next line reads through the pointer.
    ASSERT_TRUE(impl->get_accelerators_());
    EXPECT_TRUE(impl->get_accelerators_()->get_quad_tree());
  }
}

TEST(Spatial_reference, ValidAreaHoldsOnlyRectanglesClearOfItsEdges)
{
  // Rectangles placed against each system's valid area: well inside, across
  // an edge, a sliver inside along an edge, wholly outside; a geographic
  // system and an empty rectangle are never held.
  struct Case {
    int wkid;
    const char* where;
    bool held;
  };
  const Case cases[] = {
      {3031, "centre", true},   {3031, "across", false}, {3031, "sliver", false},
      {3031, "outside", false}, {3857, "centre", true},  {3857, "across", false},
      {3857, "sliver", false},  {32633, "centre", true}, {32633, "across", false},
      {32633, "sliver", false}, {4326, "centre", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.wkid) + " " + c.where);
    auto sr = Spatial_reference::create(c.wkid);
    auto& impl = static_cast<Spatial_reference_impl&>(*sr);
    const std::shared_ptr<Geom> area = impl.get_value()->get_PCS_horizon();
    Envelope_2D b;
    // A geographic system has no such area; the box of the whole world in degrees only gives the
    // rectangle a place to be, and the answer must still be false.
    if (area)
      area->query_envelope(b);
    else
      b.set_coords(-180, -90, 180, 90);
    const Point_2D mid = b.get_center();
    // A hundredth of the area's width, so the rectangles scale with each system instead of using
    // one fixed size.
    const double w = b.get_width() / 100,
                 tolerance = sr->get_tolerance(Vertex_description::enum_xy);
    // The rightmost point of the area at the centre's height, where an edge
    // is for certain.
    const double edge = b.xmax;
    Envelope_2D r;
    const std::string where = c.where;
    // The sliver is the subtle case: it runs from the middle to two tolerances short of the edge,
    // 0.002 for 3857, so it lies inside the box yet too close to its side to be held. The one
    // across reaches w to either side of the edge, and the one outside starts w beyond it.
    if (where == "centre")
      r.set_coords(mid.x - w, mid.y - w, mid.x + w, mid.y + w);
    else if (where == "across")
      r.set_coords(edge - w, mid.y - w, edge + w, mid.y + w);
    else if (where == "sliver")
      r.set_coords(mid.x - w, mid.y - w, edge - 2 * tolerance, mid.y + w);
    else
      r.set_coords(edge + w, mid.y - w, edge + 2 * w, mid.y + w);
    EXPECT_EQ(sr->valid_area_holds_clear(r), c.held);
  }
  Envelope_2D empty;
  // An empty rectangle has no point outside the area, so it needs a rule of its own: it is not
  // held, even by 3031, whose centre rectangle is.
  empty.set_empty();
  EXPECT_FALSE(Spatial_reference::create(3031)->valid_area_holds_clear(empty));
}

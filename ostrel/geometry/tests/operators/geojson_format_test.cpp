// GeoJSON: the writer's exact text and "crs", the reader's geometries and
// spatial references, its structural faults, the identifier lookups, and
// damaged texts.
#include "common/exception.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_geojson.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"
#include "model/multi_vertex_geometry_impl.h"
#include "encodings/geojson_crs_tables.h"

#include "format_fixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using G = Wexo_ostrel::Geometry::Geometry;

namespace {

// With no reference the writer still puts out a "crs" member, with the value null.
std::string geojson(const G& g, const Spatial_reference* sr = nullptr, int flags = 0)
{
  return Operator_export_to_GeoJSON::local()->execute(flags, g, sr, nullptr);
}

// With enum_unknown the text decides the kind of geometry. Any other type is a demand, and a text
// of another kind is refused with Invalid_shapetype_exception, as reader_faults shows.
std::shared_ptr<Map_geometry> read(const std::string& text, G::Geometry_type type = G::enum_unknown,
                                   int flags = 0)
{
  return Operator_import_from_GeoJSON::local()->execute(flags, type, text, nullptr);
}

// The geometry as WKT and its spatial reference's ID (0: none).
std::string summary(const std::string& text)
{
  // The geometry and the reference are joined in one string, for instance "POINT (1 2) @4326", so
  // one comparison covers both. WKT repeats the first vertex at the end of a ring, whether or not
  // the text closed it.
  auto mg = read(text);
  std::string s = Operator_export_to_WKT::local()->execute(0, *mg->get_geometry(), nullptr);
  s += " @";
  s += std::to_string(mg->get_spatial_reference() ? mg->get_spatial_reference()->get_latest_ID()
                                                  : 0);
  return s;
}

} // namespace

TEST(GeoJSON_format, writer_texts)
{
  auto wgs = Spatial_reference::create(4326);
  auto web = Spatial_reference::create(3857);
  Point p(1, 2);
  Point empty;
  Point pz(1, 2, 3);
  // With flags 0 a polygon is written as a MultiPolygon even if it has one ring; export_as_polygon
  // drops one level of brackets. The ring's first position is repeated at its end in both forms.
  Polygon ring = format_fixtures::unit_triangle();
  Polyline closed = format_fixtures::closed_path();
  // The two empty areas differ in type: the polygon becomes an empty MultiPolygon, the envelope an
  // empty Polygon.
  Polygon empty_polygon;
  Envelope empty_env;
  // 0.1 has no exact binary value, so the expected text also shows that the digits are not written
  // out to something like 0.10000000000000001.
  Point tenth(0.1, 1);

  // The comparison is of whole strings, so the order of the members, the absence of spaces and the
  // place of "crs" at the end are all fixed by these cases.
  struct Case {
    const G* g;
    const Spatial_reference* sr;
    int flags;
    const char* text;
  } cases[] = {
      {&p, wgs.get(), 0,
       R"({"type":"Point","coordinates":[1,2],"crs":{"type":"name","properties":{"name":"EPSG:4326"}}})"},
      {&empty, nullptr, 0, R"({"type":"Point","coordinates":[],"crs":null})"},
      {&empty, nullptr, export_as_multi_point,
       R"({"type":"MultiPoint","coordinates":[],"crs":null})"},
      {&pz, nullptr, 0, R"({"type":"Point","coordinates":[1,2,3],"crs":null})"},
      {&pz, nullptr, export_strip_zs, R"({"type":"Point","coordinates":[1,2],"crs":null})"},
      {&ring, nullptr, 0,
       R"({"type":"MultiPolygon","coordinates":[[[[0,0],[1,1],[0,1],[0,0]]]],"crs":null})"},
      {&ring, nullptr, export_as_polygon,
       R"({"type":"Polygon","coordinates":[[[0,0],[1,1],[0,1],[0,0]]],"crs":null})"},
      {&closed, nullptr, 0,
       R"({"type":"MultiLineString","coordinates":[[[0,0],[1,0],[1,1],[0,0]]],"crs":null})"},
      {&empty_polygon, nullptr, 0, R"({"type":"MultiPolygon","coordinates":[],"crs":null})"},
      {&empty_env, nullptr, 0, R"({"type":"Polygon","coordinates":[],"crs":null})"},
      {&tenth, web.get(), 7 << 13,
       R"({"type":"Point","coordinates":[0.1,1],"crs":{"type":"name","properties":{"name":"EPSG:3857"}}})"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(geojson(*c.g, c.sr, c.flags), c.text);

  // GeoJSON has no place for m beside x and y alone, so the writer refuses a point with m instead
  // of dropping the value. The caller has to agree to the loss with export_strip_ms.
  Point pm(1, 2);
  pm.set_m(4);
  EXPECT_THROW(geojson(pm), Common::Invalid_call_exception);
  EXPECT_EQ(geojson(pm, nullptr, export_strip_ms),
            R"({"type":"Point","coordinates":[1,2],"crs":null})");
  // Only IDs 1024..32767 have an "EPSG:" name.
  auto local = Spatial_reference::create_local();
  // The precondition is checked first, so that the exception below is known to come from an ID
  // under the range.
  ASSERT_LT(local->get_latest_ID(), 1024);
  EXPECT_THROW(geojson(p, local.get()), Common::Not_implemented_exception);
}

TEST(GeoJSON_format, reader_results)
{
  // A text without "crs" gets 4326, one with "crs":null gets no reference, and an unknown code in
  // a "crs" name also gives none. Rings are turned to one orientation: (0 0, 0 1, 1 1) comes back
  // as (0 0, 1 1, 0 1). Empty paths and rings are dropped, and a line of one position has it
  // doubled. The coordinate_order [1,0] swaps the first two numbers, so [1,2] becomes (2 1).
  struct Case {
    const char* text;
    const char* summary;
  } cases[] = {
      {R"({"type":"Point","coordinates":[1,2]})", "POINT (1 2) @4326"},
      {R"({"type":"Point","coordinates":["NaN","NaN"]})", "POINT EMPTY @4326"},
      {R"({"type":"Point","coordinates":[]})", "POINT EMPTY @4326"},
      {R"({"type":"Point","coordinates":null,"crs":null})", "POINT EMPTY @0"},
      {R"({"type":"Point","coordinates":[1,2,3,4]})", "POINT ZM (1 2 3 4) @4326"},
      {R"({"type":"MultiPoint","coordinates":[[1,2],[3,4]],"bbox":[1,2,3,4],"properties":{"a":[1]}})",
       "MULTIPOINT ((1 2), (3 4)) @4326"},
      {R"({"type":"LineString","coordinates":[[1,2]]})", "MULTILINESTRING ((1 2, 1 2)) @4326"},
      {R"({"type":"LineString","coordinates":[[0,0],[1,1],[0,0]]})",
       "MULTILINESTRING ((0 0, 1 1, 0 0)) @4326"},
      {R"({"type":"MultiLineString","coordinates":[[],[[0,0,1],[1,1,2]]]})",
       "MULTILINESTRING Z ((0 0 1, 1 1 2)) @4326"},
      {R"({"type":"Polygon","coordinates":[[[0,0],[1,1],[0,1],[0,0]]]})",
       "MULTIPOLYGON (((0 0, 1 1, 0 1, 0 0))) @4326"},
      {R"({"type":"Polygon","coordinates":[[[0,0],[0,1],[1,1],[0,0]]]})",
       "MULTIPOLYGON (((0 0, 1 1, 0 1, 0 0))) @4326"},
      {R"({"type":"MultiPolygon","coordinates":[[[[0,0],[1,0],[1,1],[0,0]]],[[],[[5,5],[6,5],[6,6],[5,5]]]]})",
       "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), ((5 5, 6 5, 6 6, 5 5))) @4326"},
      {R"({"type":"Polygon","coordinates":[[[0,0],[1,1],[0,1]]]})",
       "MULTIPOLYGON (((0 0, 1 1, 0 1, 0 0))) @4326"},
      {R"({"type":"MultiPolygon","coordinates":[]})", "MULTIPOLYGON EMPTY @4326"},
      {R"({"crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:OGC:1.3:CRS84"}},"type":"Point","coordinates":[1,2]})",
       "POINT (1 2) @4326"},
      {R"({"type":"Point","coordinates":[1,2],"crs":{"type":"EPSG","properties":{"code":3857}}})",
       "POINT (1 2) @3857"},
      {R"({"type":"Point","coordinates":[1,2],"crs":"WEXO:4326"})", "POINT (1 2) @4326"},
      {R"({"type":"Point","coordinates":[1,2],"crs":{"type":"name","properties":{"name":"EPSG:999999"}}})",
       "POINT (1 2) @0"},
      {R"({"type":"Point","coordinates":[1,2],"crs":{"type":"name","properties":{"name":"EPSG:4326"},"coordinate_order":[1,0]}})",
       "POINT (2 1) @4326"},
      {R"({"type":"Point","coordinates":[1,2],"crsURN":"urn:ogc:def:crs:EPSG::3857"})",
       "POINT (1 2) @3857"},
  };
  // The text is printed on failure, since the cases have no names of their own.
  for (const Case& c : cases)
    EXPECT_EQ(summary(c.text), c.summary) << c.text;

  // Both reads use the same text, so the difference in the stored state can come only from the
  // flag.
  auto simple = read(R"({"type":"Polygon","coordinates":[[[0,0],[1,1],[0,1],[0,0]]]})");
  auto unknown = read(R"({"type":"Polygon","coordinates":[[[0,0],[1,1],[0,1],[0,0]]]})",
                      G::enum_unknown, import_leave_simplicity_unknown);
  double stored = 0;
  // The result 1 says the polygon is recorded as simple, -1 that nothing is known yet. The
  // static_cast is not checked at run time and relies on the text being a polygon, which has a
  // multi-vertex implementation.
  EXPECT_EQ(static_cast<const Multi_vertex_geometry_impl*>(simple->get_geometry()->get_impl_())
                ->get_is_simple(0, stored),
            1);
  EXPECT_EQ(static_cast<const Multi_vertex_geometry_impl*>(unknown->get_geometry()->get_impl_())
                ->get_is_simple(0, stored),
            -1);
}

// Positions of one geometry that differ in size, and rings closed by a
// vertex whose z is null. The x, y and z of the expected values were
// computed with GDAL's OGR_G_CreateGeometryFromJson (given NaN where the
// text has null, which it refuses; it writes every ring's closing vertex,
// as the WKT does); it reads no m, so a position without one here has none
// (NaN), as in a geometry read whole with m.
TEST(GeoJSON_format, positions_of_mixed_size_and_null_z_rings)
{
  // The longest position sets the dimension of the whole geometry, earlier rings and paths
  // included. A missing z becomes 0 and a missing m NaN: [0,0,1,2], [1,1,5], [2,2] read as (0 0 1
  // 2), (1 1 5 NAN), (2 2 0 NAN). A ring's last position is taken as its closing vertex only if z
  // agrees too, and NaN agrees with NaN. In the ring from [0,0,5] to [0,0] the z values 5 and 0
  // differ, so the last position stays a vertex and WKT closes the ring with a further 0 0 5.
  struct Case {
    const char* text;
    const char* summary;
  } cases[] = {
      {R"({"type":"Polygon","coordinates":[[[0,0,null],[1,1,null],[0,1,null],[0,0,null]]]})",
       "MULTIPOLYGON Z (((0 0 NAN, 1 1 NAN, 0 1 NAN, 0 0 NAN))) @4326"},
      {R"({"type":"Polygon","coordinates":[[[0,0,"NaN"],[1,1,2],[0,1,3],[0,0,null]]]})",
       "MULTIPOLYGON Z (((0 0 NAN, 1 1 2, 0 1 3, 0 0 NAN))) @4326"},
      {R"({"type":"MultiPolygon","coordinates":[[[[0,0,1],[1,1,1],[0,1,1],[0,0,1]]],)"
       R"([[[5,5,null],[6,6,null],[5,6,null],[5,5,null]]]]})",
       "MULTIPOLYGON Z (((0 0 1, 1 1 1, 0 1 1, 0 0 1)), ((5 5 NAN, 6 6 NAN, 5 6 NAN, 5 5 NAN))) "
       "@4326"},
      {R"({"type":"LineString","coordinates":[[0,0],[1,1,5]]})",
       "MULTILINESTRING Z ((0 0 0, 1 1 5)) @4326"},
      {R"({"type":"LineString","coordinates":[[0,0,3],[1,1]]})",
       "MULTILINESTRING Z ((0 0 3, 1 1 0)) @4326"},
      {R"({"type":"MultiPoint","coordinates":[[1,2],[3,4,5]]})",
       "MULTIPOINT Z ((1 2 0), (3 4 5)) @4326"},
      {R"({"type":"MultiLineString","coordinates":[[[0,0],[1,0]],[[0,0,1],[1,0,1]]]})",
       "MULTILINESTRING Z ((0 0 0, 1 0 0), (0 0 1, 1 0 1)) @4326"},
      // The z of 0 a position without one has decides its ring's closing
      // vertex as a given 0 would.
      {R"({"type":"Polygon","coordinates":[[[0,0],[1,1,1],[0,1,1],[0,0]]]})",
       "MULTIPOLYGON Z (((0 0 0, 1 1 1, 0 1 1, 0 0 0))) @4326"},
      {R"({"type":"Polygon","coordinates":[[[0,0,5],[1,1,1],[0,1,1],[0,0]]]})",
       "MULTIPOLYGON Z (((0 0 5, 1 1 1, 0 1 1, 0 0 0, 0 0 5))) @4326"},
      {R"({"type":"Polygon","coordinates":[[[0,0],[10,10],[0,10],[0,0]],[[1,2,1],[1,8,1],)"
       R"([7,8,1],[1,2,1]]]})",
       "MULTIPOLYGON Z (((0 0 0, 10 10 0, 0 10 0, 0 0 0), (1 2 1, 1 8 1, 7 8 1, 1 2 1))) @4326"},
      {R"({"type":"LineString","coordinates":[[0,0,1,2],[1,1,5],[2,2]]})",
       "MULTILINESTRING ZM ((0 0 1 2, 1 1 5 NAN, 2 2 0 NAN)) @4326"},
      {R"({"type":"LineString","coordinates":[[0,0],[1,1,5,6]]})",
       "MULTILINESTRING ZM ((0 0 0 NAN, 1 1 5 6)) @4326"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(summary(c.text), c.summary) << c.text;
}

TEST(GeoJSON_format, reader_faults)
{
  // Invalid_argument covers faults of structure: the wrong depth of brackets, more than four
  // numbers, a missing or repeated member, or "crs" and "crsURN" together. Not_implemented is for
  // a reference that is named but can't be resolved. Names are case-sensitive: "crs84" fails where
  // "CRS84" reads as 4326. An unknown code in "crsURN" is an error, although the same code in a
  // "crs" name gives no reference.
  struct Case {
    const char* text;
    enum { invalid_argument, not_implemented, invalid_shape } kind;
  } cases[] = {
      {R"({"type":"Point","coordinates":[[1,2]]})", Case::invalid_argument},
      {R"({"type":"Point","coordinates":[1,[2,3]]})", Case::invalid_argument},
      {R"({"type":"MultiPolygon","coordinates":[[[0,0],[1,1],[0,1]]]})", Case::invalid_argument},
      {R"({"type":"Point","coordinates":[1,2,3,4,5]})", Case::invalid_argument},
      {R"({"type":"Point"})", Case::invalid_argument},
      {R"({"type":"Point","type":"Point","coordinates":[1,2]})", Case::invalid_argument},
      {R"({"type":"Circle","coordinates":[1,2]})", Case::invalid_argument},
      {R"({"type":"Point","coordinates":[1,2],"crsURN":"EPSG:4326","crs":null})",
       Case::invalid_argument},
      {R"({"type":"Point","coordinates":[1,2],"crs":{"type":"EPSG","properties":{"code":"3857"}}})",
       Case::invalid_argument},
      {R"({"type":"Point","coordinates":[1,2],"crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:OGC:1.3:crs84"}}})",
       Case::not_implemented},
      {R"({"type":"Point","coordinates":[1,2],"crs":{"type":"link","properties":{"url":"x"}}})",
       Case::not_implemented},
      {R"({"type":"Point","coordinates":[1,2],"crs":{"type":"URL","properties":{"url":"x","url":"y"}}})",
       Case::invalid_argument},
      {R"({"type":"Point","coordinates":[1,2],"crsURN":"EPSG:999999"})", Case::invalid_argument},
      {R"({"type":"Point","coordinates":[1,2],"crs":"EPSG:-1"})", Case::invalid_argument},
      {"[1]", Case::invalid_argument},
      // One NaN beside a number is no empty point (it used to read as one).
      {R"({"type":"Point","coordinates":[1,"NaN"]})", Case::invalid_argument},
      {R"({"type":"Point","coordinates":["NaN",2]})", Case::invalid_argument},
  };
  for (const Case& c : cases) {
    // The type of exception matters, not only that one is thrown, so each kind has its own check.
    switch (c.kind) {
    case Case::invalid_argument:
      EXPECT_THROW(read(c.text), Common::Invalid_argument_exception) << c.text;
      break;
    case Case::not_implemented:
      EXPECT_THROW(read(c.text), Common::Not_implemented_exception) << c.text;
      break;
    case Case::invalid_shape:
      break;
    }
  }
  // Both texts are well formed, so the requested type is the only reason to refuse them.
  EXPECT_THROW(read(R"({"type":"LineString","coordinates":[[0,0],[1,1]]})", G::enum_polygon),
               Invalid_shapetype_exception);
  EXPECT_THROW(read(R"({"type":"Point","coordinates":[1,2]})", G::enum_envelope),
               Invalid_shapetype_exception);
}

TEST(GeoJSON_format, identifier_lookups)
{
  // An address that isn't recognised, or an empty one, gives -1 and no exception, so the caller
  // has to test for it.
  struct Case {
    const char* text;
    int wkid;
  } hrefs[] = {
      {"http://spatialreference.org/ref/epsg/4326/", 4326},
      {"https://www.spatialreference.org/ref/epsg/3857/", 3857},
      {"www.opengis.net/def/crs/EPSG/0/4326", 4326},
      {"http://spatialreference.org/ref/sr-org/6928/ogcwkt/", 3857},
      {"http://example.org/nothing", -1},
      {"", -1},
  };
  for (const Case& c : hrefs)
    EXPECT_EQ(GeoJSON_crs_tables::get_wkid_from_crs_href(c.text), c.wkid) << c.text;
  // Here the site is recognised but the slash after the code is missing. That is an error and not
  // a -1; the first case above is the same address with the slash.
  EXPECT_THROW(
      GeoJSON_crs_tables::get_wkid_from_crs_href("http://spatialreference.org/ref/epsg/4326"),
      Common::Invalid_argument_exception);

  // The version between the authority and the code doesn't affect the result: it may be empty, as
  // in "EPSG::3857", or filled, as in "EPSG:6.9:3857". The three OGC names stand for
  // longitude-latitude systems and map to 4326, 4269 and 4267.
  struct Urn {
    const char* text;
    int wkid;
  } urns[] = {
      {"urn:ogc:def:crs:OGC:1.3:CRS84", 4326},
      {"urn:ogc:def:crs:OGC::CRS84", 4326},
      {"urn:ogc:def:crs:OGC:1.3:CRS83", 4269},
      {"urn:ogc:def:crs:OGC:1.3:CRS27", 4267},
      {"urn:ogc:def:crs:EPSG::3857", 3857},
      {"urn:ogc:def:crs:EPSG:6.9:3857", 3857},
      {"EPSG:4326", 4326},
  };
  for (const Urn& u : urns)
    EXPECT_EQ(GeoJSON_crs_tables::get_wkid_from_crs_name(u.text), u.wkid) << u.text;
  // Unlike an unknown address, a name that can't be resolved throws and gives no -1.
  EXPECT_THROW(GeoJSON_crs_tables::get_wkid_from_crs_name("urn:ogc:def"),
               Common::Not_implemented_exception);
  // The way back exists only for IDs with an OGC name. 4269 returns as CRS83, while 3857 has none
  // and is refused.
  EXPECT_EQ(GeoJSON_crs_tables::get_crs_ogc_urn_from_wkid(4269), "urn:ogc:def:crs:OGC:1.3:CRS83");
  EXPECT_THROW(GeoJSON_crs_tables::get_crs_ogc_urn_from_wkid(3857), Common::Invalid_call_exception);
}

TEST(GeoJSON_format, written_geometries_read_back)
{
  // The fixed seed gives the same sequence of random numbers on every run, so a failure can be
  // repeated.
  std::mt19937_64 rng(42);
  auto sr = Spatial_reference::create(3857);
  for (int round = 0; round < 30; ++round) {
    // The second argument runs through 1, 2, 3 and the third alternates, so the six combinations
    // come up five times each in 30 rounds.
    Polygon pg = format_fixtures::random_triangles(rng, 1 + round % 3, round % 2 == 0);
    const std::string text = geojson(pg, sr.get());
    auto back = read(text);
    // Text is compared with text, which covers the digits of the coordinates, the order of the
    // rings and the reference at once. It needs the reader to leave already written rings as they
    // are.
    EXPECT_EQ(geojson(*back->get_geometry(), back->get_spatial_reference().get()), text);
  }
}

TEST(GeoJSON_format, damaged_texts_fail_cleanly)
{
  // Between them the texts reach many branches of the reader: empty and open rings, z and m, null
  // and "NaN", a single-position path, coordinate_order, and references given by name, by crsURN
  // and by link.
  const std::vector<std::string> valid = {
      R"({"type":"MultiPolygon","coordinates":[[[[0,0,1],[1,0,1],[1,1,1],[0,0,1]],[]],[[[5,5,0],[6,5,0],[6,6,0]]]],"crs":{"type":"name","properties":{"name":"EPSG:3857"},"coordinate_order":[1,0,2]}})",
      R"({"type":"MultiLineString","coordinates":[[[1,2],[3,4]],[[5,6]]],"crsURN":"urn:ogc:def:crs:OGC:1.3:CRS84"})",
      R"({"type":"Point","coordinates":[1,2,"NaN",null],"crs":{"type":"link","properties":{"href":"http://spatialreference.org/ref/epsg/4326/"}}})",
  };
  std::mt19937 rng(4042);
  // These are JSON's punctuation, digits and the letters of its literals, so a damaged text often
  // stays close to a valid one and gets past the first characters of the parser.
  const char alphabet[] = "{}[],:\"0123456789.-eE ntrufalsNaN";
  // A text that still reads after the damage is accepted too. Only the library's own exceptions
  // are caught; any other leaves the lambda and fails the test.
  auto attempt = [](const std::string& text) {
    try {
      read(text);
    } catch (const Common::Exception&) {
    }
  };
  for (const std::string& text : valid) {
    // The cuts run from the empty text to the text without its last character.
    for (std::size_t cut = 0; cut < text.size(); ++cut)
      attempt(text.substr(0, cut));
    for (int flip = 0; flip < 400; ++flip) {
      std::string damaged = text;
      // One to three characters are replaced. The limit is drawn anew at each check but is at
      // least 1 and at most 3, so k = 0 always passes and k = 3 never does. In the index, sizeof
      // alphabet - 1 leaves out the terminating null character.
      for (int k = 0; k < 1 + static_cast<int>(rng() % 3); ++k)
        damaged[rng() % damaged.size()] = alphabet[rng() % (sizeof alphabet - 1)];
      attempt(damaged);
    }
  }
  // The brackets are balanced, so the nesting itself is on trial. A depth of 5000 has to end in an
  // exception, where unlimited recursion could use up the stack.
  EXPECT_THROW(read(R"({"type":"Point","coordinates":)" + std::string(5000, '[') +
                    std::string(5000, ']') + "}"),
               Common::Invalid_argument_exception);
}

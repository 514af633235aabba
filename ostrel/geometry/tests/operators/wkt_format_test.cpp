// Well-known text: the writer's exact text, the reader's geometries (shown
// by writing them back), the grammar's faults, damaged texts, and GEOS as an
// independent reader and writer of the same text.
#include "common/exception.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "encodings/wkt_parser.h"

#include "format_fixtures.h"
#include "../thrown_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#ifdef GAVLIN_HAVE_GEOS
#include <geos_c.h>
#endif

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using G = Wexo_ostrel::Geometry::Geometry;

namespace {

std::string wkt(const G& g, int flags = 0)
{
  return Operator_export_to_WKT::local()->execute(flags, g, nullptr);
}

std::shared_ptr<G> read(const std::string& text, G::Geometry_type type = G::enum_unknown,
                        int flags = 0)
{
  return Operator_import_from_WKT::local()->execute(flags, type, text, nullptr);
}

std::string reread(const std::string& text)
{
  auto g = read(text);
  return g ? wkt(*g) : "null";
}

} // namespace

TEST(WKT_format, writer_texts)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Point p(1, 2);
  Point pz(1, 2, 3);
  Point pz_nan(1, 2, nan);
  Point pm(1, 2);
  pm.set_m(4);
  Point empty;
  Point empty_z;
  empty_z.add_attribute(Vertex_description::enum_z);
  Point tenth(0.1, 1);
  Point infinite(std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity());
  Multi_point mp;
  mp.add(1, 2);
  mp.add(3, 4);
  Polygon ring = format_fixtures::unit_triangle();
  Polyline closed = format_fixtures::closed_path();
  Polygon empty_polygon;
  Envelope env(0, 0, 2, 1);
  Envelope empty_env;

  struct Case {
    const G* g;
    int flags;
    const char* text;
  } cases[] = {
      {&p, 0, "POINT (1 2)"},
      {&pz, 0, "POINT Z (1 2 3)"},
      {&pz_nan, 0, "POINT Z (1 2 NAN)"},
      {&pz, export_strip_zs, "POINT (1 2)"},
      {&pm, 0, "POINT M (1 2 4)"},
      {&empty, 0, "POINT EMPTY"},
      {&empty, export_as_multi_point, "MULTIPOINT EMPTY"},
      {&empty_z, 0, "POINT Z EMPTY"},
      {&tenth, 0, "POINT (0.10000000000000001 1)"},
      {&tenth, 7 << 13, "POINT (0.1 1)"},
      {&infinite, 0, "POINT (inf -inf)"},
      {&mp, 0, "MULTIPOINT ((1 2), (3 4))"},
      {&ring, 0, "MULTIPOLYGON (((0 0, 1 1, 0 1, 0 0)))"},
      {&ring, export_as_polygon, "POLYGON ((0 0, 1 1, 0 1, 0 0))"},
      {&closed, export_as_line_string, "LINESTRING (0 0, 1 0, 1 1, 0 0)"},
      {&empty_polygon, 0, "MULTIPOLYGON EMPTY"},
      {&env, 0, "POLYGON ((0 0, 2 0, 2 1, 0 1, 0 0))"},
      {&empty_env, 0, "POLYGON EMPTY"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wkt(*c.g, c.flags), c.text);

  Polyline two;
  two.start_path(0, 0);
  two.line_to(1, 1);
  two.start_path(2, 2);
  two.line_to(3, 3);
  EXPECT_THROW(wkt(two, export_as_line_string), Common::Invalid_argument_exception);
  EXPECT_THROW(wkt(p, export_as_polygon), Common::Invalid_argument_exception);
  EXPECT_THROW(wkt(ring, export_as_point), Common::Invalid_argument_exception);
  EXPECT_THROW(wkt(ring, export_require_strong_simple), Corrupted_geometry_exception);
}

// Nearly flat triangles (each a grid of ulp steps away from the points
// (0.5, 0.5), (12, 12), (24, 24)) as the second ring of a polygon: the
// writer starts a new OGC polygon exactly when the ring turns clockwise by
// the exact orientation test. The sign of the rounded area disagrees with
// it for some of them, and a hole was then written as a polygon.
TEST(WKT_format, ring_roles_follow_the_exact_orientation)
{
  int disagreeing = 0;
  for (int i = 0; i < 64; ++i) {
    for (int j = 0; j < 64; ++j) {
      const Point_2D p(std::nextafter(0.5, 1.0) + i * std::ldexp(1.0, -53),
                       0.5 + j * std::ldexp(1.0, -53));
      const Point_2D q(12, 12), r(24, 24);
      const int turn = Point_2D::orientation_robust(p, q, r);
      if (turn == 0)
        continue;
      Polygon g;
      g.start_path(-100, -100); // a clockwise exterior
      g.line_to(-100, 100);
      g.line_to(100, 100);
      g.line_to(100, -100);
      g.start_path(p.x, p.y);
      g.line_to(q.x, q.y);
      g.line_to(r.x, r.y);
      const bool by_area = g.calculate_ring_area_2D(1) > 0;
      const bool clockwise = turn < 0;
      if (by_area == clockwise)
        continue;
      ++disagreeing;
      const std::string text = wkt(g);
      const bool two_polygons = text.find(")), ((") != std::string::npos;
      EXPECT_EQ(two_polygons, clockwise) << i << " " << j << ": " << text;
    }
  }
  EXPECT_GT(disagreeing, 0) << "the grid no longer holds a ring whose area sign is wrong";
}

TEST(WKT_format, reader_results)
{
  struct Case {
    const char* text;
    const char* rewritten;
  } cases[] = {
      {"POINT (1 2)", "POINT (1 2)"},
      {"point z (1 2 3)", "POINT Z (1 2 3)"},
      {"POINT M (1 2 4)", "POINT M (1 2 4)"},
      {"POINTZM(1 2 3 4)", "POINT ZM (1 2 3 4)"},
      {"POINT EMPTY", "POINT EMPTY"},
      {"POINT Z EMPTY", "POINT Z EMPTY"},
      {"POINT (NAN nan)", "POINT EMPTY"},
      {"POINT (1-2)", "POINT (1 -2)"},
      {"POINT (.5 5.)", "POINT (0.5 5)"},
      {"POINT (-1e10 +2E-3)", "POINT (-10000000000 0.002)"},
      {"POINT (inf -INF)", "POINT (inf -inf)"},
      {"POINT (1 2) and anything after", "POINT (1 2)"},
      {"MULTIPOINT (1 2, 3 4)", "MULTIPOINT ((1 2), (3 4))"},
      {"MULTIPOINT ((1 2), (3 4))", "MULTIPOINT ((1 2), (3 4))"},
      {"MULTIPOINT ((1 2), EMPTY, (3 4))", "MULTIPOINT ((1 2), (3 4))"},
      {"MULTIPOINT EMPTY", "MULTIPOINT EMPTY"},
      {"LINESTRING (1 2)", "MULTILINESTRING ((1 2, 1 2))"},
      {"LINESTRING EMPTY", "MULTILINESTRING EMPTY"},
      {"MULTILINESTRING (EMPTY, (0 0, 1 1))", "MULTILINESTRING ((0 0, 1 1))"},
      {"LINESTRING M (0 0 1, 1 1 2)", "MULTILINESTRING M ((0 0 1, 1 1 2))"},
      // Either orientation reads as a clockwise exterior ring.
      {"POLYGON ((0 0, 1 1, 0 1, 0 0))", "MULTIPOLYGON (((0 0, 1 1, 0 1, 0 0)))"},
      {"POLYGON ((0 0, 1 1, 0 1))", "MULTIPOLYGON (((0 0, 1 1, 0 1, 0 0)))"},
      {"POLYGON ((0 0, 0 1, 1 1, 0 0))", "MULTIPOLYGON (((0 0, 1 1, 0 1, 0 0)))"},
      {"POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (1 1, 1 2, 2 2, 1 1))",
       "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0), (1 1, 1 2, 2 2, 1 1)))"},
      {"MULTIPOLYGON (EMPTY, ((0 0, 1 0, 1 1, 0 0)), ((5 5, 6 5, 6 6, 5 5)))",
       "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), ((5 5, 6 5, 6 6, 5 5)))"},
      {"POLYGON EMPTY", "MULTIPOLYGON EMPTY"},
      {"GEOMETRYCOLLECTION (POINT (1 2))", "null"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reread(c.text), c.rewritten) << c.text;

  auto ring = std::static_pointer_cast<Polygon>(read("POLYGON ((0 0, 1 1, 0 1, 0 0))"));
  ASSERT_EQ(ring->get_point_count(), 3);
  EXPECT_EQ(ring->get_xy(1).x, 0); // stored clockwise: (0 0), (0 1), (1 1)
  EXPECT_EQ(ring->get_xy(1).y, 1);
  EXPECT_THROW(read("LINESTRING (0 0, 1 1)", G::enum_polygon), Invalid_shapetype_exception);
}

TEST(WKT_format, grammar_faults_are_invalid_arguments)
{
  const char* const faults[] = {
      "",
      "   ",
      "POINT (1 2",
      "POINT (1",
      "POINT (1 2 3)",
      "POINT Z (1 2)",
      "MULTIPOINT ((1 2), 3 4)",
      "POINT (.)",
      "POINT (1e)",
      "POINT (-nan 1)",
      "POINT z",
      "TRIANGLE ((0 0, 1 0, 0 1, 0 0))",
      "POLYGON ((0 0, 1 1, 0 1, 0 0)",
      "LINESTRING (0 0; 1 1)",
  };
  for (const char* text : faults)
    EXPECT_THROW(read(text), Common::Invalid_argument_exception) << text;

  // A ring with an infinite coordinate has no orientation to give it its
  // role: refused, however the infinity is spelt. Points and lines keep
  // theirs.
  for (const char* text : {"POLYGON ((0 0, 0 inf, 1 1, 0 0))",
                           "POLYGON ((0 0, 0 1, 1 1, 0 0), (0.2 0.2, 1e400 0.5, 0.5 0.5, 0.2 0.2))",
                           "MULTIPOLYGON (((0 0, 0 1, -INF 1, 0 0)))"})
    EXPECT_EQ(thrown_message([&] { read(text); }), "infinite coordinate in a polygon ring") << text;
  EXPECT_EQ(read("LINESTRING (0 0, 1 inf)")->get_geometry_type(), G::enum_polyline);
}

TEST(WKT_format, parser_tokens)
{
  using T = WKT_parser;
  auto text = std::make_shared<const std::string>("POINT (1 2)");
  WKT_parser p(text);
  for (std::uint32_t expected :
       {T::point, T::left_paren, T::x_literal, T::y_literal, T::right_paren, T::end, T::end})
    EXPECT_EQ(p.next_token(), expected);
  EXPECT_THROW(p.current_numeric_literal(), Common::Invalid_argument_exception);
  auto z = std::make_shared<const std::string>("point z (1 2 3)");
  p.reset_parser(z);
  for (std::uint32_t expected :
       {T::point, T::attribute_z, T::left_paren, T::x_literal, T::y_literal, T::z_literal})
    EXPECT_EQ(p.next_token(), expected);
  EXPECT_EQ(p.current_numeric_literal(), 3);

  // A member whose dimension differs from the collection's is a fault of
  // the grammar; the reader itself stops at the collection's tag.
  auto collection = std::make_shared<const std::string>("GEOMETRYCOLLECTION (POINT Z (1 2 3))");
  p.reset_parser(collection);
  EXPECT_THROW(
      {
        while (p.next_token() != T::end) {
        }
      },
      Common::Invalid_argument_exception);
  EXPECT_EQ(read(*collection), nullptr);
}

// A literal of any length reads as the double nearest its whole value. The
// expected values are Python's correctly rounded float() of each literal
// (python3 -c "print(float('1.' + '0' * 100 + 'e5').hex())" and so on); GDAL
// cannot serve here, as its reader splits a literal past 64 characters into
// several coordinates.
TEST(WKT_format, long_literals_are_read_whole)
{
  const std::string zeros(500, '0');
  auto z = [&](std::size_t n) { return zeros.substr(0, n); };
  // 1 + 2^-53, halfway between 1 and the next double: a digit far past it
  // tips the rounding up.
  const std::string halfway = "1.00000000000000011102230246251565404236316680908203125";
  const struct Case {
    std::string literal;
    double value;
  } cases[] = {
      {"1." + z(100) + "e5", 100000.0},
      {"1" + z(120), 1e120},
      {"0." + z(110) + "1e120", 1e9},
      {"-0." + z(98) + "25e100", -25.0},
      {"12345678901234567890" + z(90) + "e-100", 0x1.26580b487e6b7p+30},
      {"1" + z(500), std::numeric_limits<double>::infinity()},
      {halfway + z(80) + "1", 0x1.0000000000001p+0},
      {halfway + z(80), 1.0},
  };
  for (const Case& c : cases) {
    auto point = std::static_pointer_cast<Point>(read("POINT (" + c.literal + " 2)"));
    ASSERT_TRUE(point) << c.literal;
    EXPECT_EQ(point->get_x(), c.value) << c.literal;
    auto z_point = std::static_pointer_cast<Point>(read("POINT Z (1 2 " + c.literal + ")"));
    EXPECT_EQ(z_point->get_z(), c.value) << c.literal;
  }
}

// A damaged text ends in an exception of the engine or a geometry, never in
// a read past the text's end (the sanitizers watch) or a hang.
TEST(WKT_format, damaged_texts_fail_cleanly)
{
  const std::vector<std::string> valid = {
      "MULTIPOLYGON ZM (((0 0 1 2, 10 0 1 2, 10 10 1 2, 0 0 1 2), (1 1 0 0, 2 1 0 0, 2 2 0 0)), "
      "EMPTY)",
      "MULTIPOINT (1 2, 3 4)",
      "MULTILINESTRING M ((0 0 1, 1 1 2), EMPTY, (5 5 NAN))",
      "GEOMETRYCOLLECTION (POINT (1 2), LINESTRING (0 0, 1 1))",
      "POINT Z (1.5e300 -2 .25)",
  };
  std::mt19937 rng(4041);
  const char alphabet[] = "() ,.-+eEzZmMnaNA0123456789";
  auto attempt = [](const std::string& text) {
    try {
      read(text);
    } catch (const Common::Exception&) {
    }
  };
  for (const std::string& text : valid) {
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
      // The parser reads only within the string's size: a copy makes the
      // sanitizers see a read past it.
      attempt(text.substr(0, cut));
    }
    for (int flip = 0; flip < 400; ++flip) {
      std::string damaged = text;
      for (int k = 0; k < 1 + static_cast<int>(rng() % 3); ++k)
        damaged[rng() % damaged.size()] = alphabet[rng() % (sizeof alphabet - 1)];
      attempt(damaged);
    }
  }
  for (std::size_t depth : {std::size_t(10000), std::size_t(200000)}) {
    std::string deep = "MULTIPOLYGON " + std::string(depth, '(');
    EXPECT_THROW(read(deep), Common::Invalid_argument_exception);
    deep += "0 0" + std::string(depth, ')');
    EXPECT_THROW(read(deep), Common::Invalid_argument_exception);
  }
}

#ifdef GAVLIN_HAVE_GEOS
// GEOS reads what we write and we read what GEOS writes, to the same values.
TEST(WKT_format, geos_agrees_on_random_geometries)
{
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSWKTReader* geos_reader = GEOSWKTReader_create_r(h);
  GEOSWKTWriter* geos_writer = GEOSWKTWriter_create_r(h);
  GEOSWKTWriter_setTrim_r(h, geos_writer, 1);
  GEOSWKTWriter_setRoundingPrecision_r(h, geos_writer, 17);
  GEOSWKTWriter_setOutputDimension_r(h, geos_writer, 3);
  std::mt19937_64 rng(40);
  std::uniform_real_distribution<double> coord(-1000, 1000);
  for (int round = 0; round < 60; ++round) {
    std::shared_ptr<G> g;
    const int kind = round % 3;
    const bool with_z = round % 2 == 0;
    if (kind == 0) {
      auto mp = std::make_shared<Multi_point>();
      for (int i = 0; i < 1 + round % 5; ++i)
        mp->add(coord(rng), coord(rng), coord(rng));
      if (!with_z)
        mp->drop_attribute(Vertex_description::enum_z);
      g = mp;
    } else {
      std::shared_ptr<Multi_path> mp;
      if (kind == 1)
        mp = std::make_shared<Polyline>();
      else
        mp = std::make_shared<Polygon>();
      for (int path = 0; path < 1 + round % 3; ++path) {
        // Rings far apart, as separate triangles: valid polygons.
        double ox = path * 5000.0, oy = coord(rng);
        // Clockwise, as the engine stores exterior rings.
        mp->start_path(ox, oy);
        mp->line_to(ox, oy + 100 + std::fabs(coord(rng)));
        mp->line_to(ox + 100 + std::fabs(coord(rng)), oy);
      }
      if (with_z) {
        mp->add_attribute(Vertex_description::enum_z);
        for (int i = 0; i < mp->get_point_count(); ++i)
          mp->set_attribute(Vertex_description::enum_z, i, 0, coord(rng));
      }
      g = mp;
    }
    const std::string ours = wkt(*g);
    GEOSGeometry* geos_g = GEOSWKTReader_read_r(h, geos_reader, ours.c_str());
    ASSERT_NE(geos_g, nullptr) << ours;
    EXPECT_EQ(GEOSGetNumCoordinates_r(h, geos_g),
              g->get_geometry_type() == G::enum_polygon
                  ? static_cast<Multi_path&>(*g).get_point_count() +
                        static_cast<Multi_path&>(*g).get_path_count()
                  : static_cast<Multi_vertex_geometry&>(*g).get_point_count());
    char* theirs = GEOSWKTWriter_write_r(h, geos_writer, geos_g);
    auto back = read(theirs);
    ASSERT_NE(back, nullptr) << theirs;
    EXPECT_EQ(wkt(*back), ours) << theirs;
    GEOSFree_r(h, theirs);
    GEOSGeom_destroy_r(h, geos_g);
  }
  GEOSWKTWriter_destroy_r(h, geos_writer);
  GEOSWKTReader_destroy_r(h, geos_reader);
  GEOS_finish_r(h);
}
#endif

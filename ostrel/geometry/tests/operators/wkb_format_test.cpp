// WKB: exact bytes of the writer, the reader on both byte orders, the
// refusals, damaged records, and GEOS reading and writing the same records.
#include "geometry/byte_buffer.h"
#include "common/exception.h"
#include "geometry/envelope.h"
#include "geometry/envelope_2d.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_geojson.h"
#include "geometry/operators/operator_wkb.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "format_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifdef GAVLIN_HAVE_GEOS
#include <geos_c.h>
#endif

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using G = Wexo_ostrel::Geometry::Geometry;

namespace {

std::vector<unsigned char> wkb(const G& g, int flags = 0)
{
  auto b = Operator_export_to_WKB::local()->execute(flags, g, nullptr);
  return std::vector<unsigned char>(b->data(), b->data() + b->size());
}

std::shared_ptr<G> read(std::vector<unsigned char> bytes, G::Geometry_type type = G::enum_unknown)
{
  Byte_buffer b(static_cast<int>(bytes.size()), reinterpret_cast<char*>(bytes.data()));
  return Operator_import_from_WKB::local()->execute(0, type, b, nullptr);
}

std::string wkt(const G& g)
{
  return Operator_export_to_WKT::local()->execute(0, g, nullptr);
}

std::vector<unsigned char> le_double(double v)
{
  std::vector<unsigned char> out(8);
  std::memcpy(out.data(), &v, 8);
  return out;
}

} // namespace

TEST(WKB_format, writer_bytes)
{
  std::vector<unsigned char> point = {0x01, 0x01, 0x00, 0x00, 0x00};
  for (double v : {1.0, 2.0})
    for (unsigned char c : le_double(v))
      point.push_back(c);
  EXPECT_EQ(wkb(Point(1, 2)), point);
  auto z = wkb(Point(1, 2, 3));
  ASSERT_EQ(z.size(), 29u);
  EXPECT_EQ(z[1] | z[2] << 8, 1001);
  EXPECT_EQ(wkb(Point(), export_as_multi_point).size(), 9u);

  EXPECT_EQ(wkb(Envelope(0, 0, 2, 1)).size(), 93u);
  EXPECT_EQ(wkt(*read(wkb(Envelope(0, 0, 2, 1)))), "MULTIPOLYGON (((0 0, 2 0, 2 1, 0 1, 0 0)))");
  EXPECT_EQ(wkb(Envelope(0, 0, 2, 1), export_as_multi_polygon).size(), 102u);

  Polygon ring;
  ring.start_path(0, 0);
  ring.line_to(0, 10);
  ring.line_to(10, 10);
  ring.line_to(10, 0);
  auto bytes = wkb(ring);
  EXPECT_EQ(bytes[1], 6); // a MultiPolygon
  // The ring is written reversed and closed: (0,0),(10,0),(10,10),(0,10),(0,0).
  const double expected[] = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
  for (int i = 0; i < 10; ++i) {
    double v;
    std::memcpy(&v, bytes.data() + 9 + 9 + 4 + 8 * i, 8);
    EXPECT_EQ(v, expected[i]) << i;
  }

  Polyline two;
  two.start_path(0, 0);
  two.line_to(1, 1);
  two.start_path(2, 2);
  two.line_to(3, 3);
  EXPECT_THROW(wkb(two, export_as_line_string), Common::Invalid_argument_exception);
  EXPECT_THROW(wkb(two, export_as_point), Common::Invalid_argument_exception);
  Byte_buffer small(10);
  EXPECT_THROW(Operator_export_to_WKB::local()->execute(0, Point(1, 2), &small, nullptr),
               Buffer_is_too_small_exception);
}

// A polygon may hold a ring without vertices (a path added empty). It
// encloses nothing and has no first vertex to close it with, so every OGC
// form passes over it: the record is that of the polygon without it,
// wherever it lies (before the exterior ring, between it and its hole,
// last).
TEST(WKB_format, polygon_rings_without_vertices_are_left_out_of_every_ogc_form)
{
  const Point_2D square[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  const Point_2D hole[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
  const auto geojson = [](const G& g) {
    return Operator_export_to_GeoJSON::local()->execute(0, g, nullptr, nullptr);
  };
  for (bool with_z : {false, true}) {
    Polygon plain;
    if (with_z)
      plain.add_attribute(Vertex_description::enum_z);
    plain.add_path(square, 4, true);
    plain.add_path(hole, 4, true);
    const std::vector<unsigned char> one_with_a_hole = wkb(plain);
    ASSERT_EQ(one_with_a_hole[5], 1);  // one polygon
    ASSERT_EQ(one_with_a_hole[14], 2); // of two rings
    for (int empty_at : {0, 1, 2}) {
      Polygon pg(plain);
      pg.insert_path(empty_at, square, 0, 0, true);
      ASSERT_EQ(pg.get_path_count(), 3);
      EXPECT_EQ(wkb(pg), wkb(plain)) << with_z << empty_at;
      EXPECT_EQ(wkb(pg, export_as_polygon), wkb(plain, export_as_polygon)) << with_z << empty_at;
      EXPECT_EQ(wkt(pg), wkt(plain)) << with_z << empty_at;
      EXPECT_EQ(geojson(pg), geojson(plain)) << with_z << empty_at;
    }
  }
}

// Rings longer than the writer reads at a time, in either byte order: each
// ring from its first vertex, the others backwards, the first again.
TEST(WKB_format, long_rings_in_both_byte_orders)
{
  Polygon pg;
  std::vector<Point_2D> outer, inner;
  for (int i = 0; i < 150; ++i) {
    const double a = -2 * M_PI * i / 150;
    outer.emplace_back(100 * std::cos(a) + 0.125 * i, 100 * std::sin(a));
  }
  for (int i = 0; i < 70; ++i) {
    const double a = 2 * M_PI * i / 70;
    inner.emplace_back(10 * std::cos(a) + 0.5, 10 * std::sin(a));
  }
  pg.add_path(outer.data(), static_cast<int>(outer.size()), true);
  pg.add_path(inner.data(), static_cast<int>(inner.size()), true);
  std::vector<double> expected;
  for (const auto* ring : {&outer, &inner}) {
    std::vector<Point_2D> order = {ring->front()};
    order.insert(order.end(), ring->rbegin(), ring->rend() - 1);
    order.push_back(ring->front());
    for (const Point_2D& p : order) {
      expected.push_back(p.x);
      expected.push_back(p.y);
    }
  }
  const auto little = wkb(pg);
  Byte_buffer big(static_cast<int>(little.size()));
  big.set_byte_order(false);
  ASSERT_EQ(Operator_export_to_WKB::local()->execute(0, pg, &big, nullptr),
            static_cast<int>(little.size()));
  EXPECT_EQ(big.read_byte(0), 0);
  std::vector<double> read_little, read_big;
  // Multipolygon and polygon headers, then each ring's count and points.
  int at = 9 + 9;
  for (int ring = 0; ring < 2; ++ring) {
    int n;
    std::memcpy(&n, little.data() + at, 4);
    EXPECT_EQ(big.read_int32(at), n);
    at += 4;
    for (int k = 0; k < 2 * n; ++k, at += 8) {
      double v;
      std::memcpy(&v, little.data() + at, 8);
      read_little.push_back(v);
      read_big.push_back(big.read_double(at));
    }
  }
  EXPECT_EQ(read_little, expected);
  EXPECT_EQ(read_big, expected);
}

TEST(WKB_format, reader_results)
{
  Polyline closed_line;
  closed_line.start_path(0, 0);
  closed_line.line_to(1, 0);
  closed_line.line_to(0, 0);
  EXPECT_EQ(wkt(*read(wkb(closed_line))), "MULTILINESTRING ((0 0, 1 0, 0 0))");

  Multi_point mp;
  mp.add(1, 2, 3);
  mp.add(4, 5, 6);
  EXPECT_EQ(wkt(*read(wkb(mp))), "MULTIPOINT Z ((1 2 3), (4 5 6))");
  EXPECT_EQ(wkt(*read(wkb(Multi_point()))), "MULTIPOINT EMPTY");
  EXPECT_EQ(wkt(*read(wkb(Point()))), "POINT EMPTY");

  // A LineString of one point, big-endian: a path of two equal points, and
  // the buffer keeps its own order.
  std::vector<unsigned char> be = {0x00, 0, 0, 0, 2, 0, 0, 0, 1};
  for (double v : {1.0, 2.0}) {
    auto d = le_double(v);
    be.insert(be.end(), d.rbegin(), d.rend());
  }
  Byte_buffer b(static_cast<int>(be.size()), reinterpret_cast<char*>(be.data()));
  auto line = Operator_import_from_WKB::local()->execute(0, G::enum_unknown, b, nullptr);
  EXPECT_EQ(wkt(*line), "MULTILINESTRING ((1 2, 1 2))");
  EXPECT_TRUE(b.is_native_byte_order());

  // Both coordinates NaN is the format's empty point; one NaN beside a
  // number is refused (it used to read as an empty point).
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& xy :
       {std::make_pair(nan, 5.0), std::make_pair(5.0, nan), std::make_pair(nan, nan)}) {
    std::vector<unsigned char> point = {0x01, 1, 0, 0, 0};
    for (double v : {xy.first, xy.second}) {
      const auto d = le_double(v);
      point.insert(point.end(), d.begin(), d.end());
    }
    if (std::isnan(xy.first) && std::isnan(xy.second))
      EXPECT_EQ(wkt(*read(point)), "POINT EMPTY");
    else
      EXPECT_THROW(read(point), Common::Invalid_argument_exception) << xy.first << " " << xy.second;
  }

  std::vector<unsigned char> seven = {0x01, 7, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_THROW(read(seven), Invalid_shapetype_exception);
  EXPECT_THROW(read(wkb(mp), G::enum_polyline), Invalid_shapetype_exception);
  // A throwing read leaves the order as it was.
  std::vector<unsigned char> bad_be = {0x00, 0, 0, 0, 7};
  Byte_buffer b2(static_cast<int>(bad_be.size()), reinterpret_cast<char*>(bad_be.data()));
  EXPECT_THROW(Operator_import_from_WKB::local()->execute(0, G::enum_unknown, b2, nullptr),
               Invalid_shapetype_exception);
  EXPECT_TRUE(b2.is_native_byte_order());
}

namespace {

using Ring = std::vector<Point_2D>;

std::uint64_t bits(double v)
{
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// A polygon (one part) or multipolygon record of the given rings, in either
// byte order, with x and y alone or with z and m beside them (each a
// function of x and y, so that a closing vertex repeats them too).
std::vector<unsigned char> polygon_record(const std::vector<std::vector<Ring>>& parts, bool multi,
                                          bool little, bool zm)
{
  std::vector<unsigned char> out;
  auto put = [&out, little](const void* v, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(v);
    for (std::size_t i = 0; i < n; ++i)
      out.push_back(p[little ? i : n - 1 - i]);
  };
  auto header = [&](std::uint32_t type) {
    out.push_back(little ? 1 : 0);
    const std::uint32_t code = type + (zm ? 3000 : 0);
    put(&code, 4);
  };
  auto count = [&](std::size_t n) {
    const auto c = static_cast<std::uint32_t>(n);
    put(&c, 4);
  };
  auto part = [&](const std::vector<Ring>& rings) {
    count(rings.size());
    for (const Ring& ring : rings) {
      count(ring.size());
      for (const Point_2D& p : ring) {
        put(&p.x, 8);
        put(&p.y, 8);
        if (zm) {
          const double z = 3 * p.x + 1, m = p.y - 2;
          put(&z, 8);
          put(&m, 8);
        }
      }
    }
  };
  if (multi) {
    header(6);
    count(parts.size());
    for (const auto& rings : parts) {
      header(3);
      part(rings);
    }
  } else {
    header(3);
    part(parts.at(0));
  }
  return out;
}

// Paths, closed marks and every x and y bit by bit.
void expect_same_paths(const Multi_path& a, const Multi_path& b)
{
  ASSERT_EQ(a.get_path_count(), b.get_path_count());
  ASSERT_EQ(a.get_point_count(), b.get_point_count());
  for (int p = 0; p < a.get_path_count(); ++p) {
    EXPECT_EQ(a.get_path_start(p), b.get_path_start(p)) << "path " << p;
    EXPECT_EQ(a.is_closed_path(p), b.is_closed_path(p)) << "path " << p;
  }
  for (int i = 0; i < a.get_point_count(); ++i) {
    EXPECT_EQ(bits(a.get_xy(i).x), bits(b.get_xy(i).x)) << "vertex " << i;
    EXPECT_EQ(bits(a.get_xy(i).y), bits(b.get_xy(i).y)) << "vertex " << i;
  }
  Envelope ea, eb;
  a.query_envelope(ea);
  b.query_envelope(eb);
  EXPECT_EQ(ea.is_empty(), eb.is_empty());
  if (!ea.is_empty()) {
    EXPECT_EQ(bits(ea.get_xmin()), bits(eb.get_xmin()));
    EXPECT_EQ(bits(ea.get_ymax()), bits(eb.get_ymax()));
  }
}

} // namespace

// Records of x and y alone are read a ring at a time; records with z and m
// number by number. Both must give the same rings: the same vertices in the
// same order (reoriented alike, closing vertex dropped alike), in either
// byte order, one record after another on the same thread.
TEST(WKB_format, xy_records_read_as_their_zm_twins)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Ring square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  const Ring square_ccw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const Ring hole_cw = {{2, 2}, {2, 4}, {4, 4}, {4, 2}, {2, 2}};
  const Ring hole_ccw = {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}};
  const Ring open_triangle = {{0, 0}, {0, 1}, {1, 0}};
  const Ring signed_zeros = {{-0.0, 0.0}, {0.0, 5}, {5, -0.0}, {-0.0, 0.0}};
  const Ring with_nan = {{0, 0}, {nan, 1}, {1, 1}, {1, 0}, {0, 0}};
  // Both the first and the last vertex NaN in x: the closing vertex goes.
  const Ring nan_closing = {{nan, 0}, {0, 1}, {1, 1}, {nan, 0}};
  // A square with more holes than one reading of a record notes at once.
  std::vector<Ring> many_holes = {{{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}};
  for (int h = 0; h < 40; ++h) {
    const double x = 1 + 2 * h;
    many_holes.push_back({{x, 1}, {x + 1, 1}, {x + 1, 2}, {x, 2}, {x, 1}});
  }
  Ring long_ring;
  for (int i = 0; i <= 300; ++i) {
    const double a = 2 * M_PI * (i % 300) / 300;
    long_ring.emplace_back(1e6 * std::cos(a) + 0.1 * i, 1e6 * std::sin(a));
  }
  struct Case {
    const char* name;
    std::vector<std::vector<Ring>> parts;
    bool multi;
  };
  const Case cases[] = {
      {"square", {{square}}, false},
      {"counter-clockwise exterior", {{square_ccw}}, false},
      {"hole of either orientation", {{square, hole_cw, hole_ccw}}, false},
      {"unclosed ring", {{open_triangle}}, false},
      {"ring of one vertex", {{{{3, 4}}}}, false},
      {"ring of two vertices", {{{{3, 4}, {5, 6}}}}, false},
      {"empty ring first", {{{}, square}}, false},
      {"empty polygon", {{}}, false},
      {"signed zeros", {{signed_zeros}}, false},
      {"a NaN vertex", {{with_nan}}, false},
      {"long ring", {{long_ring}}, false},
      {"NaN closing vertex", {{nan_closing}}, false},
      {"forty holes", {many_holes}, false},
      {"forty holes in parts", {{square}, many_holes, {square_ccw}}, true},
      {"multipolygon", {{square, hole_ccw}, {square_ccw}, {}, {long_ring}}, true},
      {"empty multipolygon", {}, true},
  };
  for (const Case& c : cases) {
    for (bool little : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (little ? ", little-endian" : ", big-endian"));
      const auto xy = read(polygon_record(c.parts, c.multi, little, false));
      const auto zm = read(polygon_record(c.parts, c.multi, little, true));
      ASSERT_EQ(xy->get_geometry_type(), G::enum_polygon);
      EXPECT_FALSE(xy->has_attribute(Vertex_description::enum_z));
      expect_same_paths(static_cast<const Multi_path&>(*xy), static_cast<const Multi_path&>(*zm));
      // The stored bytes are what a reader elsewhere sees.
      EXPECT_EQ(wkb(*xy), wkb(*read(polygon_record(c.parts, c.multi, true, false))));
    }
  }
  // The vertices as written, for the plain square: clockwise already, the
  // closing vertex dropped.
  Polygon expected;
  expected.add_path(square.data(), 4, true);
  expect_same_paths(
      static_cast<const Multi_path&>(*read(polygon_record({{square}}, false, false, false))),
      expected);
  // A cut record is refused however its rings are read.
  auto cut = polygon_record({{square}}, false, true, false);
  cut.resize(cut.size() - 1);
  EXPECT_THROW(read(cut), Common::Invalid_argument_exception);
}

// A polygon of one x, y ring is read straight into its block, its box found
// while its orientation is: the box must be the one of its vertices as
// stored, in their stored order, every bound bit by bit (a signed zero
// tied at a bound keeps the sign of the first vertex that reaches it), as
// its z, m twin's box is taken from its vertices. Rings either side of the
// room a block keeps for vertices and of one block of the position stream.
TEST(WKB_format, one_ring_polygons_keep_the_box_of_their_stored_vertices)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Counter-clockwise, reversed after the first vertex: the two vertices
  // tied at the least x change places.
  const Ring reversed_zero_tie = {{2, 0.5}, {0.0, 1}, {-0.0, 0}, {2, 0.5}};
  // Clockwise as written: the tie at the least y stays in its order.
  const Ring kept_zero_tie = {{0.5, 2}, {1, 0.0}, {0, -0.0}, {0.5, 2}};
  auto circle = [](int n, bool clockwise) {
    Ring r;
    for (int i = 0; i <= n; ++i) {
      const double a = (clockwise ? -2 : 2) * M_PI * (i % n) / n;
      r.emplace_back(100 * std::cos(a), 100 * std::sin(a) + 1e-3 * (i % n));
    }
    return r;
  };
  auto open = [](Ring r) {
    r.pop_back();
    return r;
  };
  struct Case {
    const char* name;
    Ring ring;
    bool multi;
  };
  const Case cases[] = {
      {"a zero tie, reversed", reversed_zero_tie, false},
      {"a zero tie, kept", kept_zero_tie, false},
      {"a zero tie, reversed, in a multipolygon", reversed_zero_tie, true},
      {"a NaN first x", {{nan, 0}, {0, 1}, {1, 1}, {1, 0}, {nan, 0}}, false},
      {"a NaN first y", {{0, nan}, {0, 1}, {1, 1}, {1, 0}}, false},
      {"one vertex", {{3, -0.0}}, false},
      {"two vertices", {{3, 4}, {-0.0, 6}}, false},
      {"open, reversed", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
      {"2049 vertices, past the room", circle(2049, false), false},
      {"16383 vertices closed, the most one block stores", circle(16383, true), false},
      {"16384 vertices open, the most one block stores", open(circle(16384, false)), false},
      {"16384 vertices closed, past one block", circle(16384, true), false},
      {"16385 vertices, past one block", circle(16385, false), false},
  };
  for (const Case& c : cases) {
    for (bool little : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (little ? ", little-endian" : ", big-endian"));
      const auto xy = read(polygon_record({{c.ring}}, c.multi, little, false));
      const auto zm = read(polygon_record({{c.ring}}, c.multi, little, true));
      const auto& path = static_cast<const Multi_path&>(*xy);
      expect_same_paths(path, static_cast<const Multi_path&>(*zm));
      Envelope_2D box, twin_box, loose;
      xy->query_envelope(box);
      zm->query_envelope(twin_box);
      xy->query_loose_envelope(loose);
      const double got[] = {box.xmin, box.ymin, box.xmax, box.ymax};
      const double want[] = {twin_box.xmin, twin_box.ymin, twin_box.xmax, twin_box.ymax};
      const double got_loose[] = {loose.xmin, loose.ymin, loose.xmax, loose.ymax};
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(bits(got[k]), bits(want[k])) << "bound " << k;
        EXPECT_EQ(bits(got_loose[k]), bits(want[k])) << "loose bound " << k;
      }
      EXPECT_EQ(bits(xy->calculate_area_2D()), bits(zm->calculate_area_2D()));
      EXPECT_TRUE(path.is_closed_path(0));
    }
  }
  // The reversed tie's box, spelled out: the least x is the zero stored
  // first after the reversal.
  Envelope_2D box;
  read(polygon_record({{reversed_zero_tie}}, false, true, false))->query_envelope(box);
  EXPECT_TRUE(std::signbit(box.xmin));

  // The maker refuses rings it has no room for, before it calls the writer.
  const Polygon::Ring_writer never = [](void*, double*, Envelope_2D&) -> bool {
    ADD_FAILURE() << "written";
    return false;
  };
  EXPECT_THROW(Polygon::make_shared_ring(0, never, nullptr), Common::Invalid_argument_exception);
  for (const int count : {16385, 1 << 30, std::numeric_limits<int>::max()})
    EXPECT_THROW(Polygon::make_shared_ring(count, never, nullptr),
                 Common::Invalid_argument_exception)
        << count;
}

// Short x, y polygons are gathered in room the reading thread keeps, longer
// ones in arrays that grow: records on either side of that room's size, in
// turns, each read as its z, m twin is. A refused record leaves nothing
// behind for the next.
TEST(WKB_format, xy_polygons_around_the_short_polygons_room_read_as_their_zm_twins)
{
  // A clockwise ring of n written vertices, the last repeating the first
  // when closed; shifted so that rings of a record do not meet.
  auto ring = [](int n, double shift, bool closed) {
    Ring r;
    const int distinct = closed ? n - 1 : n;
    for (int i = 0; i < distinct; ++i) {
      const double a = -2 * M_PI * i / distinct;
      r.emplace_back(shift + 10 * std::cos(a), 10 * std::sin(a) + 0.001 * i);
    }
    if (closed)
      r.push_back(r.front());
    return r;
  };
  struct Case {
    const char* name;
    std::vector<std::vector<Ring>> parts;
    bool multi;
  };
  const Case cases[] = {
      {"255 written", {{ring(255, 0, true)}}, false},
      {"256 written", {{ring(256, 0, true)}}, false},
      {"257 written", {{ring(257, 0, true)}}, false},
      {"256 written, open", {{ring(256, 0, false)}}, false},
      {"257 written, open", {{ring(257, 0, false)}}, false},
      {"200 and 56 in two rings", {{ring(200, 0, true), ring(56, 0.5, true)}}, false},
      {"200 and 57 in two rings", {{ring(200, 0, true), ring(57, 0.5, true)}}, false},
      {"two parts, 128 each", {{ring(128, 0, true)}, {ring(128, 50, true)}}, true},
      {"two parts, 128 and 129", {{ring(128, 0, true)}, {ring(129, 50, true)}}, true},
      {"a ring and thirty-one rings of one vertex",
       {[] {
         std::vector<Ring> rings = {Ring{{0, 0}, {0, 9}, {9, 9}, {9, 0}, {0, 0}}};
         for (int r = 0; r < 31; ++r)
           rings.push_back(Ring{{1 + 0.25 * r, 1}});
         return rings;
       }()},
       false},
  };
  // Each case after every other, so that a record's reading follows both a
  // short and a long one.
  for (const Case& before : cases) {
    for (const Case& c : cases) {
      for (bool little : {true, false}) {
        SCOPED_TRACE(testing::Message() << c.name << " after " << before.name
                                        << (little ? ", little-endian" : ", big-endian"));
        read(polygon_record(before.parts, before.multi, !little, false));
        const auto xy = read(polygon_record(c.parts, c.multi, little, false));
        const auto zm = read(polygon_record(c.parts, c.multi, little, true));
        ASSERT_EQ(xy->get_geometry_type(), G::enum_polygon);
        expect_same_paths(static_cast<const Multi_path&>(*xy), static_cast<const Multi_path&>(*zm));
      }
    }
  }
  // An infinite coordinate is refused whichever room its rings are read
  // into; the record after it reads whole.
  const double inf = std::numeric_limits<double>::infinity();
  for (int n : {5, 300}) {
    SCOPED_TRACE(n);
    Ring bad = ring(n, 0, true);
    bad[2].y = inf;
    EXPECT_THROW(read(polygon_record({{bad}}, false, true, false)),
                 Common::Invalid_argument_exception);
    const auto after = read(polygon_record({{ring(n, 3, true)}}, false, true, false));
    const auto twin = read(polygon_record({{ring(n, 3, true)}}, false, true, true));
    expect_same_paths(static_cast<const Multi_path&>(*after),
                      static_cast<const Multi_path&>(*twin));
  }
}

TEST(WKB_format, counts_and_truncations_are_invalid_arguments)
{
  // Counts that are negative or promise more than the record holds.
  std::vector<std::vector<unsigned char>> bad = {
      {0x01, 2, 0, 0, 0, 0xff, 0xff, 0xff, 0xff},
      {0x01, 2, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f},
      {0x01, 6, 0, 0, 0, 0x00, 0x00, 0x00, 0x40},
      {0x01, 3, 0, 0, 0, 1, 0, 0, 0, 0x10, 0, 0, 0},
      {0x01, 1, 0, 0, 0},
      {0x01, 1},
  };
  for (auto& bytes : bad)
    EXPECT_THROW(read(bytes), Common::Invalid_argument_exception);

  Polygon pg;
  pg.start_path(0, 0);
  pg.line_to(0, 10);
  pg.line_to(10, 10);
  pg.start_path(20, 20);
  pg.line_to(20, 30);
  pg.line_to(30, 30);
  pg.add_attribute(Vertex_description::enum_m);
  Multi_point mp;
  mp.add(1, 2, 3);
  Polyline pl;
  pl.start_path(0, 0);
  pl.line_to(5, 5);
  std::mt19937 rng(4043);
  for (const G* g :
       {static_cast<const G*>(&pg), static_cast<const G*>(&mp), static_cast<const G*>(&pl)}) {
    const auto valid = wkb(*g);
    for (std::size_t cut = 0; cut < valid.size(); ++cut)
      EXPECT_THROW(read(std::vector<unsigned char>(valid.begin(), valid.begin() + cut)),
                   Common::Exception)
          << cut;
    for (int flip = 0; flip < 2000; ++flip) {
      auto damaged = valid;
      damaged[rng() % damaged.size()] ^= static_cast<unsigned char>(1u << (rng() % 8));
      try {
        read(damaged);
      } catch (const Common::Exception&) {
      }
    }
  }
}

namespace {

// Bytes of a multi record put together part by part, each number in the
// byte order of the header it follows.
struct Record_bytes {
  std::vector<unsigned char> bytes;
  bool little = true;

  Record_bytes& header(unsigned char order, std::uint32_t type)
  {
    bytes.push_back(order);
    little = order == 1;
    return word(type);
  }
  Record_bytes& word(std::uint32_t v)
  {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<unsigned char>(v >> (little ? 8 * i : 8 * (3 - i))));
    return *this;
  }
  Record_bytes& number(double v)
  {
    std::vector<unsigned char> le = le_double(v);
    if (!little)
      std::reverse(le.begin(), le.end());
    bytes.insert(bytes.end(), le.begin(), le.end());
    return *this;
  }
  // A polygon part of one square ring at (x, y).
  Record_bytes& square(unsigned char order, double x, double y, std::uint32_t type = 3)
  {
    header(order, type).word(1).word(5);
    for (const auto& [dx, dy] : {std::pair{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}})
      number(x + dx).number(y + dy);
    return *this;
  }
};

std::vector<unsigned char> two_squares(unsigned char first_order, unsigned char second_order)
{
  Record_bytes r;
  r.header(1, 6).word(2);
  r.square(first_order, 0, 0).square(second_order, 5, 5);
  return r.bytes;
}

} // namespace

// Each part of a multi record says its own byte order and type: parts in
// another order than the record read as the same geometry, and a part
// that is not the record's kind, or names no byte order, is refused.
TEST(WKB_format, parts_are_read_by_their_own_headers)
{
  const std::string expected = wkt(*read(two_squares(1, 1)));
  EXPECT_NE(expected.find("MULTIPOLYGON"), std::string::npos) << expected;
  for (const auto& [first, second] :
       {std::pair<unsigned char, unsigned char>{0, 1}, {1, 0}, {0, 0}})
    EXPECT_EQ(wkt(*read(two_squares(first, second))), expected) << int(first) << " " << int(second);

  Record_bytes mixed_points;
  mixed_points.header(0, 4).word(2);
  mixed_points.header(1, 1).number(1).number(2);
  mixed_points.header(0, 1).number(3).number(4);
  EXPECT_EQ(wkt(*read(mixed_points.bytes)), "MULTIPOINT ((1 2), (3 4))");

  Record_bytes mixed_lines;
  mixed_lines.header(1, 5).word(2);
  mixed_lines.header(0, 2).word(2).number(0).number(0).number(1).number(1);
  mixed_lines.header(1, 2).word(2).number(2).number(2).number(3).number(3);
  EXPECT_EQ(wkt(*read(mixed_lines.bytes)), "MULTILINESTRING ((0 0, 1 1), (2 2, 3 3))");

  auto polygon_with_part = [](unsigned char order, std::uint32_t type) {
    Record_bytes r;
    r.header(1, 6).word(2);
    r.square(1, 0, 0).square(order, 5, 5, type);
    return r.bytes;
  };
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
  } refused[] = {
      {"a line string as a polygon", polygon_with_part(1, 2)},
      {"type 4096", polygon_with_part(1, 4096)},
      {"a polygon with z in a flat record", polygon_with_part(1, 1003)},
      {"byte order 7", polygon_with_part(7, 3)},
      {"a record of byte order 7",
       [] {
         Record_bytes r;
         r.header(0, 3).word(1).word(4);
         for (double v : {0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0})
           r.number(v);
         r.bytes[0] = 7;
         return r.bytes;
       }()},
      {"a line string as a point",
       [] {
         Record_bytes r;
         r.header(1, 4).word(1).header(1, 2).word(0);
         return r.bytes;
       }()},
      {"a polygon as a line string",
       [] {
         Record_bytes r;
         r.header(1, 5).word(1).header(1, 3).word(0);
         return r.bytes;
       }()},
  };
  for (const auto& bad : refused)
    EXPECT_THROW(read(bad.bytes), Common::Exception) << bad.what;
}

#ifdef GAVLIN_HAVE_GEOS
TEST(WKB_format, geos_agrees_on_random_geometries)
{
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSWKBReader* reader = GEOSWKBReader_create_r(h);
  GEOSWKBWriter* writer = GEOSWKBWriter_create_r(h);
  GEOSWKBWriter_setFlavor_r(h, writer, GEOS_WKB_ISO);
  GEOSWKBWriter_setOutputDimension_r(h, writer, 3);
  std::mt19937_64 rng(44);
  for (int round = 0; round < 40; ++round) {
    Polygon pg = format_fixtures::random_triangles(rng, 1 + round % 3, round % 2 == 0);
    const auto ours = wkb(pg);
    GEOSGeometry* g = GEOSWKBReader_read_r(h, reader, ours.data(), ours.size());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GEOSGetNumGeometries_r(h, g), pg.get_path_count());
    std::size_t size = 0;
    unsigned char* theirs = GEOSWKBWriter_write_r(h, writer, g, &size);
    auto back = read(std::vector<unsigned char>(theirs, theirs + size));
    EXPECT_EQ(wkt(*back), wkt(pg));
    GEOSFree_r(h, theirs);
    GEOSGeom_destroy_r(h, g);
  }
  GEOSWKBWriter_destroy_r(h, writer);
  GEOSWKBReader_destroy_r(h, reader);
  GEOS_finish_r(h);
}
#endif

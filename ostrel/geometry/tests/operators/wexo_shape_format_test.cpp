// Binary shape records: the writer's bytes for the layouts that stored
// files hold, the reader's results and refusals, round trips of random
// geometries with z, m, IDs and curves, and damaged records that must give
// the reader's own error and nothing worse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "geometry/byte_buffer.h"
#include "common/exception.h"
#include "geometry/cubic_bezier.h"
#include "geometry/elliptic_arc.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_wexo_shape.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment_buffer.h"
#include "model/multi_vertex_geometry_impl.h"
#include "../thrown_message.h"

namespace {

using namespace Wexo_ostrel::Geometry;
using VD = Vertex_description;
using Export = Operator_export_to_wexo_shape;
using Import = Operator_import_from_wexo_shape;

std::shared_ptr<Byte_buffer> write(const Geometry* g, int flags = 0)
{
  return Export::local()->execute(flags, g, nullptr);
}

std::shared_ptr<Geometry>
read(Byte_buffer& b, Geometry::Geometry_type requested = Geometry::enum_unknown, int flags = 0)
{
  return Import::local()->execute(flags, requested, b, nullptr);
}

std::shared_ptr<Geometry> round_trip(const Geometry& g,
                                     Geometry::Geometry_type requested = Geometry::enum_unknown)
{
  auto b = write(&g);
  return read(*b, requested);
}

std::uint64_t bits_at(const Byte_buffer& b, int offset)
{
  std::uint64_t bits;
  const double v = b.read_double(offset);
  std::memcpy(&bits, &v, 8);
  return bits;
}

TEST(Wexo_shape_format, type_codes_and_sizes)
{
  Polygon ring;
  ring.start_path(0, 0);
  ring.line_to(0, 1);
  ring.line_to(1, 1);
  Polygon with_ids = ring;
  with_ids.add_attribute(VD::enum_id);
  Polygon all = with_ids;
  all.add_attribute(VD::enum_z);
  all.add_attribute(VD::enum_m);
  Polygon z_only = ring;
  z_only.add_attribute(VD::enum_z);
  Multi_point points;
  points.add(1, 2);
  points.add(3, 4);
  points.add(5, 6);
  Multi_point points_all = points;
  points_all.add_attribute(VD::enum_z);
  points_all.add_attribute(VD::enum_m);
  points_all.add_attribute(VD::enum_id);
  const Point point(1, 2);
  const Envelope box(0, 0, 2, 1);
  Envelope box_z = box;
  box_z.add_attribute(VD::enum_z);
  const Polyline empty_path;
  Polyline empty_zm;
  empty_zm.add_attribute(VD::enum_z);
  empty_zm.add_attribute(VD::enum_m);
  struct Case {
    const char* name;
    const Geometry* g;
    int flags;
    std::uint32_t code;
    int size;
  } cases[] = {
      {"null", nullptr, 0, 0, 4},
      {"point", &point, 0, 1, 20},
      {"ring: 4 record points", &ring, 0, 5, 44 + 4 + 16 * 4},
      {"ring with IDs", &with_ids, 0, 0x10000033u, 44 + 4 + 16 * 4 + 4 * 4},
      {"ring with z, m and IDs", &all, 0, 0xd0000033u, 44 + 4 + 64 + 2 * (16 + 32) + 16},
      {"ring with z", &z_only, 0, 19, 44 + 4 + 64 + 16 + 32},
      {"z dropped", &z_only, Export::export_drop_z, 5, 44 + 4 + 64},
      {"multipoint with z, m and IDs", &points_all, 0, 0xd0000035u,
       40 + 16 * 3 + 2 * (16 + 8 * 3) + 4 * 3},
      {"envelope", &box, 0, 5, 128},
      {"envelope with z", &box_z, 0, 19, 128 + 56},
      {"empty multipath", &empty_path, 0, 3, 44},
      {"empty multipath with z and m: ranges only", &empty_zm, 0, 13, 44 + 32},
  };
  for (const Case& c : cases) {
    auto b = write(c.g, c.flags);
    EXPECT_EQ(b->size(), c.size) << c.name;
    EXPECT_EQ(std::uint32_t(b->read_int32(0)), c.code) << c.name;
    EXPECT_EQ(Export::local()->execute(c.flags, c.g, static_cast<Byte_buffer*>(nullptr), nullptr),
              c.size)
        << c.name;
  }
  EXPECT_EQ(read(*write(nullptr), Geometry::enum_polygon), nullptr);
}

TEST(Wexo_shape_format, closing_points_and_part_starts)
{
  Polyline paths;
  paths.start_path(0, 0);
  paths.line_to(1, 0);
  paths.line_to(2, 0);
  paths.start_path(10, 10);
  paths.line_to(11, 10);
  paths.line_to(11, 11);
  paths.line_to(10, 11);
  paths.close_path_with_line();
  auto b = write(&paths);
  EXPECT_EQ(b->read_int32(36), 2);
  EXPECT_EQ(b->read_int32(40), 8);
  EXPECT_EQ(b->read_int32(44), 0);
  EXPECT_EQ(b->read_int32(48), 3);
  const int points = 52;
  EXPECT_EQ(b->read_double(points + 16 * 7), 10.0); // the closed path's first vertex again
  EXPECT_EQ(b->read_double(points + 16 * 7 + 8), 10.0);
}

TEST(Wexo_shape_format, nan_and_no_data)
{
  const Point empty;
  auto b = write(&empty);
  EXPECT_EQ(bits_at(*b, 4), 0xffefffffffffffffull);
  EXPECT_TRUE(std::isnan(write(&empty, Export::export_keep_nan)->read_double(4)));
  EXPECT_TRUE(read(*b)->is_empty());

  // z below -1e38 is no data; -1e38 itself is a value.
  Point p(1, 2, 3);
  auto with_z = write(&p);
  with_z->write_double(20, -1.0e39);
  EXPECT_TRUE(std::isnan(std::static_pointer_cast<Point>(read(*with_z))->get_z()));
  with_z->write_double(20, -1.0e38);
  EXPECT_EQ(std::static_pointer_cast<Point>(read(*with_z))->get_z(), -1.0e38);
}

// A record built field by field: polygons with given part starts and points.
std::shared_ptr<Byte_buffer> polygon_record(std::int32_t code,
                                            const std::vector<std::int32_t>& starts,
                                            const std::vector<Point_2D>& points)
{
  auto b = std::make_shared<Byte_buffer>(int(44 + 4 * starts.size() + 16 * points.size()));
  b->write_int32(0, code);
  b->write_int32(36, int(starts.size()));
  b->write_int32(40, int(points.size()));
  int at = 44;
  for (auto s : starts) {
    b->write_int32(at, s);
    at += 4;
  }
  for (const auto& p : points) {
    b->write_double(at, p.x);
    b->write_double(at + 8, p.y);
    at += 16;
  }
  return b;
}

TEST(Wexo_shape_format, rings_and_parts_as_read)
{
  const Point_2D A(0, 0), B(0, 1), C(1, 1), D(1, 0);
  auto closed = read(*polygon_record(5, {0}, {A, B, C, A}));
  auto& ring = static_cast<Polygon&>(*closed);
  ASSERT_EQ(ring.get_point_count(), 3);
  EXPECT_EQ(ring.get_xy(2), C);

  auto open = read(*polygon_record(5, {0}, {A, B, C, D}));
  EXPECT_EQ(static_cast<Polygon&>(*open).get_point_count(), 4);
  // Simple unless a ring did not close (or a path was too short).
  double tolerance = 0;
  auto simplicity = [&](const Geometry& g) {
    return static_cast<const Multi_vertex_geometry_impl*>(
               static_cast<const Multi_path&>(g).get_impl_())
        ->get_is_simple(0.0, tolerance);
  };
  EXPECT_EQ(simplicity(*closed), 1);
  EXPECT_EQ(simplicity(*open), -1);
  EXPECT_EQ(simplicity(*read(*polygon_record(5, {0}, {A, B, C, D}), Geometry::enum_unknown,
                             Import::import_skip_simple_mark)),
            -1);
  EXPECT_EQ(simplicity(*read(*polygon_record(5, {0, 4}, {A, B, C, A, D}))), -1); // a one-point ring

  // A repeated start is an empty part; a last start at n reads nothing.
  auto parts = read(*polygon_record(3, {0, 0, 3, 6}, {A, B, C, D, A, B}));
  ASSERT_EQ(static_cast<Polyline&>(*parts).get_path_count(), 2);
  EXPECT_EQ(static_cast<Polyline&>(*parts).get_path_size(1), 3);

  const struct {
    const char* name;
    std::vector<std::int32_t> starts;
  } bad[] = {{"descending", {0, 3, 2}}, {"negative", {-1}}, {"beyond n", {0, 7}}};
  for (const auto& c : bad)
    EXPECT_EQ(thrown_message([&] {
                read(*polygon_record(3, c.starts, {A, B, C, D, A, B}));
              }),
              "c_corrupted_shape")
        << c.name;
}

// Polygons of x and y whose rings all close, the common stored record, as
// the paths added one by one make them: the same rings and vertices (the
// closing points dropped), the same simplicity mark and a rewrite that
// gives the record back, for ring counts and sizes on both sides of what
// the reader keeps room for, in either byte order, with empty parts.
TEST(Wexo_shape_format, closed_xy_rings_read_as_the_added_paths)
{
  struct Case {
    const char* name;
    std::vector<int> ring_sizes; // vertices, closing point not counted
    bool foreign_order;
    bool empty_part;
  };
  const Case cases[] = {
      {"one ring", {4}, false, false},
      {"ring and hole", {4, 3}, false, false},
      {"three rings", {5, 3, 6}, false, false},
      {"an empty part between", {4, 3}, false, true},
      {"foreign byte order", {4, 3}, true, false},
      {"vertices just inside the room", {254}, false, false},
      {"vertices filling the room", {255}, false, false},
      {"vertices past the room", {256}, false, false},
      {"many vertices", {300, 40}, false, false},
      {"rings filling the room", std::vector<int>(32, 3), false, false},
      {"rings past the room", std::vector<int>(33, 3), false, false},
      {"room split between rings", {120, 100, 34}, false, false},
  };
  double tolerance = 0;
  const auto simplicity = [&](const Geometry& g) {
    return static_cast<const Multi_vertex_geometry_impl*>(
               static_cast<const Multi_path&>(g).get_impl_())
        ->get_is_simple(0.0, tolerance);
  };
  for (const Case& c : cases) {
    Polygon expected;
    std::vector<std::int32_t> starts;
    std::vector<Point_2D> points;
    for (std::size_t r = 0; r < c.ring_sizes.size(); ++r) {
      const int n = c.ring_sizes[r];
      std::vector<Point_2D> ring;
      for (int i = 0; i < n; ++i) {
        const double angle = 6.283185307179586 * i / n;
        ring.emplace_back(100.0 * double(r) + 10 * std::cos(angle), 10 * std::sin(angle) + 0.25);
      }
      if (c.empty_part && r == 1)
        starts.push_back(std::int32_t(points.size()));
      starts.push_back(std::int32_t(points.size()));
      points.insert(points.end(), ring.begin(), ring.end());
      points.push_back(ring.front());
      expected.add_path(ring.data(), n, true);
    }
    auto record = polygon_record(5, starts, points);
    Byte_buffer& b = *record;
    if (c.foreign_order) {
      // The same numbers written in the other byte order, read in it.
      Byte_buffer swapped(b.size());
      swapped.set_byte_order(false);
      swapped.write_int32(0, 5);
      for (int at = 4; at < 36; at += 8)
        swapped.write_double(at, b.read_double(at));
      for (int at = 36; at < 44 + 4 * int(starts.size()); at += 4)
        swapped.write_int32(at, b.read_int32(at));
      for (int at = 44 + 4 * int(starts.size()); at < b.size(); at += 8)
        swapped.write_double(at, b.read_double(at));
      b = std::move(swapped);
    }
    const int flags = c.foreign_order ? Import::import_keep_byte_order : 0;
    const auto read_back = read(b, Geometry::enum_polygon, flags);
    ASSERT_NE(read_back, nullptr) << c.name;
    const auto& polygon = static_cast<const Polygon&>(*read_back);
    ASSERT_EQ(polygon.get_path_count(), expected.get_path_count()) << c.name;
    for (int r = 0; r < expected.get_path_count(); ++r)
      EXPECT_EQ(polygon.get_path_start(r), expected.get_path_start(r)) << c.name << " ring " << r;
    ASSERT_EQ(polygon.get_point_count(), expected.get_point_count()) << c.name;
    for (int i = 0; i < expected.get_point_count(); ++i)
      ASSERT_EQ(polygon.get_xy(i), expected.get_xy(i)) << c.name << " vertex " << i;
    EXPECT_TRUE(polygon.equals(expected)) << c.name;
    EXPECT_EQ(simplicity(polygon), 1) << c.name;
    EXPECT_EQ(simplicity(*read(b, Geometry::enum_polygon, flags | Import::import_skip_simple_mark)),
              -1)
        << c.name;
    if (!c.foreign_order && !c.empty_part) {
      const auto rewritten = write(&polygon);
      // The record built here leaves its box zero: the rest must match.
      ASSERT_EQ(rewritten->size(), b.size()) << c.name;
      EXPECT_EQ(rewritten->read_int32(0), 5) << c.name;
      EXPECT_EQ(std::memcmp(rewritten->data() + 36, b.data() + 36, std::size_t(b.size() - 36)), 0)
          << c.name;
    }
  }
}

TEST(Wexo_shape_format, requested_types)
{
  Polyline line;
  line.start_path(0, 0);
  line.line_to(1, 1);
  Polygon area;
  area.start_path(0, 0);
  area.line_to(0, 1);
  area.line_to(1, 1);
  EXPECT_THROW(round_trip(line, Geometry::enum_polygon), Invalid_shapetype_exception);
  EXPECT_EQ(thrown_message([&] { round_trip(area, Geometry::enum_polyline); }),
            "invalid shape type");
  EXPECT_EQ(round_trip(Point(3, 4), Geometry::enum_multi_point)->get_geometry_type(),
            Geometry::enum_multi_point);
  auto b = std::make_shared<Byte_buffer>(4);
  b->write_int32(0, 7);
  EXPECT_EQ(thrown_message([&] { read(*b); }), "invalid shape type");
  EXPECT_EQ(thrown_message([&] {
              Byte_buffer tiny(2);
              read(tiny);
            }),
            "c_corrupted_shape");
}

TEST(Wexo_shape_format, envelopes_from_any_record)
{
  Polyline line;
  line.add_attribute(VD::enum_z);
  line.add_attribute(VD::enum_id);
  line.start_path(0, 0);
  line.line_to(4, 2);
  line.set_attribute(VD::enum_z, 0, 0, -5.0);
  line.set_attribute(VD::enum_z, 1, 0, 7.0);
  line.set_attribute(VD::enum_id, 0, 0, 9);
  line.set_attribute(VD::enum_id, 1, 0, 3);
  auto e = std::static_pointer_cast<Envelope>(round_trip(line, Geometry::enum_envelope));
  EXPECT_EQ(e->get_xmax(), 4);
  EXPECT_EQ(e->get_ymax(), 2);
  EXPECT_EQ(e->query_interval(VD::enum_z, 0).vmin, -5);
  EXPECT_EQ(e->query_interval(VD::enum_z, 0).vmax, 7);
  EXPECT_EQ(e->query_interval(VD::enum_id, 0).vmin, 3);
  EXPECT_EQ(e->query_interval(VD::enum_id, 0).vmax, 9);

  // An envelope written as a polygon reads back as its ring.
  auto ring = std::static_pointer_cast<Polygon>(round_trip(Envelope(0, 0, 2, 1)));
  ASSERT_EQ(ring->get_point_count(), 4);
  EXPECT_EQ(ring->get_xy(1), Point_2D(0, 1));
}

// A polyline record of two equal points joined by one point arc (circular
// record type 1 or elliptic type 5) whose stored start and sweep angles are
// the given values: the smallest record that reaches the angle reduction.
std::shared_ptr<Byte_buffer> point_arc_record(int curve_type, double start_angle, double sweep)
{
  const int data = curve_type == 1 ? 20 : 44;
  auto b = std::make_shared<Byte_buffer>(44 + 4 + 32 + 4 + 8 + data);
  b->write_int32(0, static_cast<std::int32_t>(0x20000000u | 50u)); // general polyline with curves
  for (int at = 4; at < 36; at += 8)
    b->write_double(at, 1.0);
  b->write_int32(36, 1);
  b->write_int32(40, 2);
  b->write_int32(44, 0);
  for (int at = 48; at < 80; at += 8)
    b->write_double(at, 1.0);
  b->write_int32(80, 1); // one curve
  b->write_int32(84, 0); // from record point 0
  b->write_int32(88, curve_type);
  b->write_double(92, start_angle);
  b->write_double(100, sweep);
  b->write_int32(92 + data - 4, curve_type == 1 ? 64 : 128 | 8 | 2); // the point-arc flag
  return b;
}

// Angles read from a file are reduced at once, whatever their size: a huge
// start angle used to be brought into range by 2π steps that no longer
// changed it, and the read never returned.
TEST(Wexo_shape_format, stored_arc_angles_of_any_size)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double angles[] = {2.8e238, -2.8e238, 1.0e300,
                           -1.0e18, 7.0,      -3.14159265358979323846,
                           inf,     -inf,     std::numeric_limits<double>::quiet_NaN()};
  for (int type : {1, 5}) {
    for (double a : angles) {
      std::shared_ptr<Geometry> g;
      try {
        g = read(*point_arc_record(type, a, 1.0));
      } catch (const Wexo_ostrel::Common::Invalid_argument_exception& e) {
        EXPECT_EQ(e.message(), "c_corrupted_shape") << type << " " << a;
        continue;
      }
      ASSERT_NE(g, nullptr) << type << " " << a;
      const auto& line = static_cast<const Polyline&>(*g);
      EXPECT_EQ(line.get_point_count(), 2) << type << " " << a;
      if (!std::isfinite(a) || line.get_number_of_curves(0) == 0)
        continue;
      // A stored arc reads back in the range its reader keeps, and a
      // rewrite reads back the same.
      Segment_buffer buffer;
      const auto& arc = static_cast<const Elliptic_arc&>(*line.get_segment(0, buffer, false));
      EXPECT_GT(arc.get_start_angle(), -3.14159265358979323846) << type << " " << a;
      EXPECT_LE(arc.get_start_angle(), 3.14159265358979323846) << type << " " << a;
      EXPECT_TRUE(round_trip(line)->equals(line)) << type << " " << a;
    }
  }
}

// A line's last point starts no segment: a record with a curve from there
// is refused rather than read into a line that ends in a curve.
TEST(Wexo_shape_format, curve_from_a_lines_last_point_is_refused)
{
  for (int type : {1, 5}) {
    std::shared_ptr<Byte_buffer> record = point_arc_record(type, 0.0, 1.0);
    record->write_int32(84, 1); // from the part's last point
    EXPECT_EQ(thrown_message([&] { read(*record); }), "c_corrupted_shape") << type;
  }
}

// A ring that starts at a NaN vertex closes on that vertex: its closing
// point is dropped on reading like any other, so rewrites do not grow it.
TEST(Wexo_shape_format, nan_vertices_stable_across_rewrites)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Point_2D B(0, 1), C(1, 1);
  for (const Point_2D first : {Point_2D(nan, nan), Point_2D(0, nan)}) {
    auto once = read(*polygon_record(5, {0}, {first, B, C, first}));
    ASSERT_EQ(static_cast<const Polygon&>(*once).get_point_count(), 3) << first.x;
    auto rewritten = write(once.get());
    auto twice = read(*rewritten);
    EXPECT_EQ(static_cast<const Polygon&>(*twice).get_point_count(), 3) << first.x;
    auto again = write(twice.get());
    ASSERT_EQ(again->size(), rewritten->size());
    EXPECT_EQ(std::memcmp(again->data(), rewritten->data(), std::size_t(again->size())), 0);
  }
}

// Random multipaths with z, m, IDs and every kind of curve come back equal.
TEST(Wexo_shape_format, random_round_trips)
{
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(-100, 100);
  for (int trial = 0; trial < 60; ++trial) {
    const bool polygon = trial % 2 == 0;
    std::unique_ptr<Multi_path> mp;
    if (polygon)
      mp = std::make_unique<Polygon>();
    else
      mp = std::make_unique<Polyline>();
    const int parts = 1 + trial % 3;
    for (int p = 0; p < parts; ++p) {
      const Point_2D o(p * 1000.0, 0);
      mp->start_path(o.x, o.y);
      mp->line_to(o.x + 100, o.y);
      if (trial % 4 < 2)
        mp->add_segment(Cubic_bezier(Point_2D(o.x + 100, o.y), Point_2D(o.x + 150, o.y + u(rng)),
                                     Point_2D(o.x + 150, o.y + 100),
                                     Point_2D(o.x + 100, o.y + 100)),
                        false);
      else
        mp->add_segment(Elliptic_arc(Point_2D(o.x + 100, o.y), Point_2D(o.x + 100, o.y + 100),
                                     Point_2D(o.x + 130, o.y + 50)),
                        false);
      mp->line_to(o.x, o.y + 100);
    }
    if (trial % 3 == 0)
      mp->add_attribute(VD::enum_z);
    if (trial % 5 < 2)
      mp->add_attribute(VD::enum_m);
    if (trial % 2 == 1)
      mp->add_attribute(VD::enum_id);
    for (int i = 0; i < mp->get_point_count(); ++i) {
      if (mp->has_attribute(VD::enum_z))
        mp->set_attribute(VD::enum_z, i, 0, u(rng));
      if (mp->has_attribute(VD::enum_m))
        mp->set_attribute(VD::enum_m, i, 0, u(rng));
      if (mp->has_attribute(VD::enum_id))
        mp->set_attribute(VD::enum_id, i, 0, int(u(rng)));
    }
    auto back = round_trip(*mp);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->equals(*mp)) << "trial " << trial;
  }
}

// Byte order: the record is native unless asked to keep the buffer's, and
// the buffer's setting is the same afterwards, also after a failure.
TEST(Wexo_shape_format, byte_order_and_small_buffers)
{
  const Point p(1, 2);
  Byte_buffer foreign(20);
  foreign.set_byte_order(false);
  EXPECT_EQ(Export::local()->execute(0, &p, &foreign, nullptr), 20);
  EXPECT_FALSE(foreign.is_native_byte_order());
  foreign.set_native_byte_order();
  EXPECT_EQ(foreign.read_int32(0), 1);
  EXPECT_EQ(foreign.read_double(4), 1.0);
  foreign.set_byte_order(false);
  Export::local()->execute(Export::export_keep_byte_order, &p, &foreign, nullptr);
  EXPECT_EQ(foreign.read_int32(0), 1); // read in the same swapped order
  EXPECT_EQ(std::static_pointer_cast<Point>(
                read(foreign, Geometry::enum_unknown, Import::import_keep_byte_order))
                ->get_y(),
            2.0);
  EXPECT_FALSE(foreign.is_native_byte_order());

  Byte_buffer small(19);
  EXPECT_THROW(Export::local()->execute(0, &p, &small, nullptr), Buffer_is_too_small_exception);
  for (int i = 0; i < small.size(); ++i)
    EXPECT_EQ(small.read_byte(i), 0) << "nothing is written";
}

// Truncations and byte flips of valid records: the reader's own errors
// only, never a crash, a sanitizer report or a huge allocation.
TEST(Wexo_shape_format, damaged_records_give_reader_errors)
{
  Polygon pg;
  pg.add_attribute(VD::enum_z);
  pg.add_attribute(VD::enum_id);
  pg.start_path(0, 0);
  pg.line_to(0, 10);
  pg.add_segment(Elliptic_arc(Point_2D(0, 10), Point_2D(10, 10), Point_2D(5, 14)), false);
  pg.add_segment(Cubic_bezier(Point_2D(10, 10), Point_2D(12, 6), Point_2D(12, 3), Point_2D(10, 0)),
                 false);
  auto good = write(&pg);
  std::vector<char> bytes(good->data(), good->data() + good->size());
  auto attempt = [](std::vector<char> copy) {
    Byte_buffer b(int(copy.size()), copy.data());
    try {
      read(b);
    } catch (const Wexo_ostrel::Common::Invalid_argument_exception& e) {
      const std::string m = e.message();
      EXPECT_TRUE(m == "c_corrupted_shape" || m == "invalid shape type") << m;
    } catch (const Invalid_shapetype_exception&) {
    }
  };
  for (std::size_t n = 0; n < bytes.size(); ++n)
    attempt(std::vector<char>(bytes.begin(), bytes.begin() + long(n)));
  std::mt19937 rng(3);
  for (int trial = 0; trial < 2000; ++trial) {
    auto copy = bytes;
    for (int k = 0; k < 1 + trial % 4; ++k)
      copy[rng() % copy.size()] = char(rng());
    attempt(copy);
  }
  // Counts near the int limit are refused before anything is sized.
  auto huge = bytes;
  Byte_buffer view(int(huge.size()), huge.data());
  view.write_int32(40, 0x7fffffff);
  EXPECT_EQ(thrown_message([&] { read(view); }), "c_corrupted_shape");
}

} // namespace

namespace {

// Shape files may leave out the m block of the z-and-m record types (other
// writers' 3D lines and points are stored so); only a block cut short is
// damage.
TEST(Wexo_shape_format, z_and_m_records_without_their_m_block)
{
  Polyline line;
  line.start_path(0, 0);
  line.line_to(5, 5);
  line.line_to(10, 0);
  line.add_attribute(VD::enum_z);
  line.add_attribute(VD::enum_m);
  for (int i = 0; i < 3; ++i) {
    line.set_attribute(VD::enum_z, i, 0, i + 1.0);
    line.set_attribute(VD::enum_m, i, 0, 7.0);
  }
  Point point(1, 2);
  point.add_attribute(VD::enum_z);
  point.add_attribute(VD::enum_m);
  point.set_z(3);
  point.set_m(4);
  const struct {
    const Geometry* geometry;
    int m_block; // bytes
    double z_of_last;
  } cases[] = {{&line, 16 + 3 * 8, 3.0}, {&point, 8, 3.0}};
  for (const auto& c : cases) {
    const auto whole = write(c.geometry);
    ASSERT_TRUE(whole->read_int32(0) == 13 || whole->read_int32(0) == 11);
    std::vector<char> bytes(whole->data(), whole->data() + whole->size() - c.m_block);
    Byte_buffer without_m(static_cast<int>(bytes.size()), bytes.data());
    const auto read_back = read(without_m);
    ASSERT_TRUE(read_back);
    const auto* vertices = dynamic_cast<const Multi_vertex_geometry*>(read_back.get());
    if (vertices) {
      EXPECT_EQ(vertices->get_point_count(), 3);
      EXPECT_EQ(vertices->get_attribute_as_dbl(VD::enum_z, 2, 0), c.z_of_last);
      EXPECT_TRUE(std::isnan(vertices->get_attribute_as_dbl(VD::enum_m, 2, 0)));
    } else {
      const auto* p = dynamic_cast<const Point*>(read_back.get());
      ASSERT_TRUE(p);
      EXPECT_EQ(p->get_z(), c.z_of_last);
      EXPECT_TRUE(std::isnan(p->get_m()));
    }
    // Part of an m block is still damage.
    std::vector<char> cut(whole->data(), whole->data() + whole->size() - 4);
    Byte_buffer cut_short(static_cast<int>(cut.size()), cut.data());
    EXPECT_EQ(thrown_message([&] { read(cut_short); }), "c_corrupted_shape");
  }
}

} // namespace

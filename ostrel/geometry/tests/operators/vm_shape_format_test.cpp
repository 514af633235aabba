// Compressed shape blobs: the writer's bytes for the stored layouts, the
// reader's results for hand-made blobs (ring scan, NaN vertices, sections
// without values), round trips of random geometries to the grid, and
// damaged blobs that must give "c_corrupted_shape" and nothing worse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/byte_buffer.h"
#include "common/exception.h"
#include "geometry/elliptic_arc.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_vm_shape.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference_precision_descriptor.h"
#include "model/multi_vertex_geometry_impl.h"
#include "../thrown_message.h"

namespace {

using namespace Wexo_ostrel::Geometry;
using VD = Vertex_description;
using Descriptor = Spatial_reference_precision_descriptor;
using Bytes = std::vector<unsigned char>;

Bytes hex(const std::string& text)
{
  Bytes out;
  std::istringstream in(text);
  std::string byte;
  while (in >> byte)
    out.push_back(static_cast<unsigned char>(std::stoul(byte, nullptr, 16)));
  return out;
}

Bytes bytes_of(const Byte_buffer& b)
{
  return Bytes(b.data(), b.data() + b.size());
}

Descriptor grid(double units, double false_xy = 0.0)
{
  Descriptor d;
  d.set_grid_params(false_xy, false_xy, units);
  d.set_z_params(0.0, units);
  d.set_m_params(0.0, units);
  return d;
}

Bytes write(const Geometry& g, const Descriptor& d = Descriptor(), int srid = 0,
            double* default_z = nullptr, Envelope* envelope = nullptr)
{
  return bytes_of(
      *Operator_export_to_vm_shape::local()->execute(&g, srid, d, default_z, envelope, nullptr));
}

std::shared_ptr<Geometry> read(Bytes bytes, const Descriptor& d = Descriptor())
{
  Byte_buffer b(static_cast<int>(bytes.size()), reinterpret_cast<char*>(bytes.data()));
  return Operator_import_from_vm_shape::local()->execute(d, b, nullptr);
}

// The fixed 8 bytes after the header, for data of length L and the flags.
Bytes length_field(int length, int flags)
{
  Bytes out{static_cast<unsigned char>(length), 0, 0, 0, 0x01,
            static_cast<unsigned char>(flags),  0, 0};
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

Polyline two_paths()
{
  Polyline pl;
  pl.start_path(0, 0);
  pl.line_to(1, 0);
  pl.line_to(2, 0);
  pl.start_path(5, 5);
  pl.line_to(6, 5);
  return pl;
}

// The clockwise ring a(0,0) b(0,2) c(2,2) d(2,0).
Polygon square()
{
  Polygon pg;
  pg.start_path(0, 0);
  pg.line_to(0, 2);
  pg.line_to(2, 2);
  pg.line_to(2, 0);
  return pg;
}

TEST(Vm_shape_format, operators_are_registered)
{
  EXPECT_EQ(Operator_import_from_vm_shape::local()->get_operator_type(), 10408);
  EXPECT_EQ(Operator_export_to_vm_shape::local()->get_operator_type(), 10409);
}

TEST(Vm_shape_format, written_bytes)
{
  Point empty;
  Polygon two_rings = square();
  two_rings.start_path(10, 10);
  two_rings.line_to(10, 11);
  two_rings.line_to(11, 10);
  Point quarter(0.25, -0.25);
  struct Case {
    const char* name;
    const Geometry& g;
    Descriptor d;
    int srid;
    Bytes expected;
  } cases[] = {
      {"empty point", empty, Descriptor(), 0,
       hex("64 00 00 00 01 00 00 00 04 01 02 00 00 00 01 00 00 00 41 41")},
      {"point on a grid of 1000", Point(1.5, -2.25), grid(1000), 0,
       concat({hex("64 00 00 00 01 00 00 00 04 01"), length_field(4, 0), hex("9c 17 ca 23")})},
      {"half cells round away from zero", quarter, grid(2), 0,
       concat({hex("64 00 00 00 01 00 00 00 04 01"), length_field(2, 0), hex("01 41")})},
      {"srid's three lowest bytes", Point(1, 2), Descriptor(), 0x7f0410e6,
       concat({hex("64 e6 10 04 01 00 00 00 04 01"), length_field(2, 0), hex("01 02")})},
      // Separator (-1, 0) as the fourth slot; part table: one more path, 4
      // slots in the first.
      {"polyline of two paths", two_paths(), Descriptor(), 0,
       concat({hex("64 00 00 00 06 00 00 00 14 44 01 04"), length_field(12, 0),
               hex("00 00 01 00 01 00 43 00 06 05 01 00")})},
      // Slots a d c b a.
      {"polygon ring", square(), Descriptor(), 0,
       concat({hex("64 00 00 00 05 00 00 00 18 08"), length_field(10, 0),
               hex("00 00 02 00 00 02 42 00 00 42")})},
      // Slots a d c b a, separator, e(10,10) g(11,10) f(10,11) e; 10 slots,
      // so no header envelope.
      {"polygon of two rings", two_rings, Descriptor(), 0,
       concat({hex("64 00 00 00 0a 00 00 00 18 48 01 06"), length_field(20, 0),
               hex("00 00 02 00 00 02 42 00 00 42 41 00 0b 0a 01 00 41 01 00 41")})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(write(c.g, c.d, c.srid), c.expected) << c.name;
  // Into one vector, as a writer of many rows does, longer and shorter
  // blobs in turn: each replaces the last whole.
  Bytes reused(64, 0xee);
  for (const Case& c : cases) {
    Operator_export_to_vm_shape::local()->execute(&c.g, c.srid, c.d, nullptr, nullptr, reused,
                                                  nullptr);
    EXPECT_EQ(reused, c.expected) << c.name << ", into a reused vector";
  }
}

TEST(Vm_shape_format, header_envelope_above_ten_slots)
{
  for (int n : {10, 11}) {
    Multi_point mp;
    for (int i = 0; i < n; ++i)
      mp.add(i, 2 * i);
    const Bytes blob = write(mp);
    EXPECT_EQ(blob[9], 0x41);
    // The envelope (0, 0, n - 1, 2n - 2) precedes the length field.
    const Bytes envelope{0, 0, static_cast<unsigned char>(n - 1),
                         static_cast<unsigned char>(2 * n - 2)};
    const bool has = Bytes(blob.begin() + 10, blob.begin() + 14) == envelope && blob[18] == 0x01;
    EXPECT_EQ(has, n > 10) << n;
  }
}

TEST(Vm_shape_format, z_and_m_sections)
{
  // All z NaN: the z section is the single byte 42.
  Polyline nan_z = two_paths();
  nan_z.add_attribute(VD::enum_z);
  for (int i = 0; i < nan_z.get_point_count(); ++i)
    nan_z.set_attribute(VD::enum_z, i, 0, std::nan(""));
  Bytes blob = write(nan_z);
  EXPECT_EQ(blob[8], 22);
  EXPECT_EQ(blob[17], 0x01) << "flags: z";
  EXPECT_EQ(blob.back(), 0x42);
  EXPECT_EQ(blob[12], 13) << "xy data and the one z byte";

  // A default z on a geometry without z: every vertex slot holds 5, each
  // separator -100000 (as deltas: 5 0 0 -100005 100005 0).
  double five = 5.0;
  Envelope e;
  blob = write(two_paths(), Descriptor(), 0, &five, &e);
  EXPECT_EQ(blob[8], 22);
  Bytes z;
  for (std::int64_t v : {5, 0, 0, -100005, 100005, 0}) {
    std::vector<unsigned char> one;
    // The expected deltas, encoded the same way as the writer must.
    const std::uint64_t mag = v < 0 ? -v : v;
    one.push_back(
        static_cast<unsigned char>((mag >= 64 ? 0x80 : 0) | (v < 0 ? 0x40 : 0) | (mag & 0x3f)));
    for (std::uint64_t rest = mag >> 6; rest; rest >>= 7)
      one.push_back(static_cast<unsigned char>(rest < 128 ? rest : (rest & 0x7f) | 0x80));
    z.insert(z.end(), one.begin(), one.end());
  }
  EXPECT_EQ(Bytes(blob.end() - long(z.size()), blob.end()), z);
  EXPECT_EQ(e.query_interval(VD::enum_z, 0).vmin, 5.0);
  EXPECT_EQ(e.query_interval(VD::enum_z, 0).vmax, 5.0);

  // m = -0.0001 at 10000 units falls on the reserved cell -1: it is stored
  // one cell up instead of coming back as NaN.
  Descriptor d = grid(10000);
  Multi_point mp;
  mp.add_attribute(VD::enum_m);
  mp.add(1, 1);
  mp.add(2, 2);
  mp.set_attribute(VD::enum_m, 0, 0, -0.0001);
  mp.set_attribute(VD::enum_m, 1, 0, -0.00016);
  auto back = std::static_pointer_cast<Multi_point>(read(write(mp, d), d));
  EXPECT_EQ(back->get_attribute_as_dbl(VD::enum_m, 0, 0), 0.0);
  EXPECT_DOUBLE_EQ(back->get_attribute_as_dbl(VD::enum_m, 1, 0), -0.0002);
}

TEST(Vm_shape_format, curves_travel_as_a_shape_record)
{
  Polyline pl;
  pl.start_path(0, 0);
  pl.add_segment(Elliptic_arc(Point_2D(0, 0), Point_2D(10, 0), Point_2D(5, 3)), false);
  const Bytes blob = write(pl);
  EXPECT_EQ(blob[15] & 8, 8);
  Bytes reused(200, 0xee);
  Operator_export_to_vm_shape::local()->execute(&pl, 0, Descriptor(), nullptr, nullptr, reused,
                                                nullptr);
  EXPECT_EQ(reused, blob);
  auto back = read(blob);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->equals(pl));
  EXPECT_EQ(static_cast<const Multi_path&>(*back).get_number_of_curves(0), 1);
}

TEST(Vm_shape_format, writer_refusals)
{
  const Envelope envelope(0, 0, 1, 1);
  const Line line(Point_2D(0, 0), Point_2D(1, 1));
  Descriptor floating;
  floating.set_grid_params(-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                           1e9);
  Envelope untouched(7, 7, 8, 8);
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string message;
  } cases[] = {
      {"envelope", [&] { write(envelope); }, "Unsupported geometry type"},
      {"segment", [&] { write(line); }, "Unsupported geometry type"},
      {"null",
       [&] {
         Operator_export_to_vm_shape::local()->execute(nullptr, 0, Descriptor(), nullptr, nullptr,
                                                       nullptr);
       },
       "Unsupported geometry type"},
      {"floating descriptor's lowest-double origin",
       [&] { write(Point(1, 2), floating, 0, nullptr, &untouched); },
       "coordinate outside the precision grid"},
      {"beyond int64", [&] { write(Point(1e300, 0)); }, "coordinate outside the precision grid"},
      // Past 2^53 cells a double skips grid integers: the cell read back
      // would be written as another one.
      {"beyond 2^53 cells", [&] { write(Point(0, 9007199254740993.0 * 2), grid(0.5)); },
       "coordinate outside the precision grid"},
      {"-2^53 cells", [&] { write(Point(-9007199254740992.0, 0), grid(1)); },
       "coordinate outside the precision grid"},
      {"NaN on the grid", [&] { write(Point(1, 2), grid(std::nan(""))); },
       "coordinate outside the precision grid"},
      {"x on the reserved cell -1", [&] { write(Point(-1, 3)); },
       "coordinate outside the precision grid"},
      {"delta beyond int64",
       [&] {
         Multi_point mp;
         mp.add(-9.0e18, 0);
         mp.add(9.0e18, 0);
         write(mp);
       },
       "coordinate outside the precision grid"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(thrown_message(c.call), c.message) << c.name;
  EXPECT_EQ(untouched.get_xmin(), 7.0) << "the envelope is not written on failure";

  // Just inside: the largest cells still read back and rewrite the same.
  const Point far(4503599627370495.0, -4503599627370495.0);
  const Bytes blob = write(far, grid(1));
  EXPECT_EQ(write(*read(blob, grid(1)), grid(1)), blob);
}

// Reading hand-made blobs.
TEST(Vm_shape_format, points_read)
{
  auto empty = read(hex("64 00 00 00 01 00 00 00 07 01 02 00 00 00 01 00 00 00 41 41"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->get_geometry_type(), Geometry::enum_point);
  EXPECT_TRUE(empty->is_empty());
  EXPECT_FALSE(empty->has_attribute(VD::enum_z));
  EXPECT_TRUE(read(hex("64 00 00 00 00 00 00 00 04 01"))->is_empty());

  // Type 7, z section "no values" (the writer's form of a NaN z), then m 9.
  auto p = std::static_pointer_cast<Point>(
      read(concat({hex("64 00 00 00 01 00 00 00 07 01"), length_field(4, 3), hex("03 04 42 09")})));
  EXPECT_EQ(p->get_x(), 3.0);
  EXPECT_EQ(p->get_y(), 4.0);
  EXPECT_TRUE(std::isnan(p->get_z()));
  EXPECT_EQ(p->get_m(), 9.0);

  // A grid of 1000 with false origin -10.
  auto q = std::static_pointer_cast<Point>(
      read(concat({hex("64 00 00 00 01 00 00 00 04 01"), length_field(4, 0), hex("9c 17 ca 23")}),
           grid(1000, -10)));
  EXPECT_DOUBLE_EQ(q->get_x(), -8.5);
  EXPECT_DOUBLE_EQ(q->get_y(), -12.25);
}

TEST(Vm_shape_format, polygon_rings_read)
{
  // Written order comes back as it was.
  auto ring = std::static_pointer_cast<Polygon>(read(write(square())));
  EXPECT_TRUE(ring->equals(square()));
  EXPECT_EQ(ring->get_xy(1), Point_2D(0, 2));

  // One part holding a d c b a e g f e, no separator: the ring scan finds
  // rings a b c d and e f g.
  const Bytes slots = hex("00 00 02 00 00 02 42 00 00 42 0a 0a 01 00 41 01 00 41");
  auto scanned = std::static_pointer_cast<Polygon>(read(
      concat({hex("64 00 00 00 09 00 00 00 18 08"), length_field(int(slots.size()), 0), slots})));
  ASSERT_EQ(scanned->get_path_count(), 2);
  EXPECT_EQ(scanned->get_point_count(), 7);
  EXPECT_EQ(scanned->get_path_start(1), 4);
  const Point_2D expected[] = {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {10, 10}, {10, 11}, {11, 10}};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(scanned->get_xy(i), expected[i]) << i;

  // The same part followed by a second, ordinary ring h k j i h: the scan
  // also moves the part table's later start down past the split.
  const Bytes two_parts = concat({slots, hex("4b 4a 15 00 02 00 00 02 42 00 00 42")});
  auto split = std::static_pointer_cast<Polygon>(
      read(concat({hex("64 00 00 00 0f 00 00 00 18 48 00 00 16 0b 01 0a"),
                   length_field(int(two_parts.size()), 0), two_parts})));
  ASSERT_EQ(split->get_path_count(), 3);
  EXPECT_EQ(split->get_path_start(1), 4);
  EXPECT_EQ(split->get_path_start(2), 7);
  EXPECT_EQ(split->get_point_count(), 11);
  EXPECT_EQ(split->get_xy(5), Point_2D(10, 11));
  EXPECT_EQ(split->get_xy(8), Point_2D(20, 2));
}

TEST(Vm_shape_format, multi_vertex_blobs_read)
{
  // Two paths, the separator skipped; shape type 12 is a polyline as 20.
  Bytes blob = write(two_paths());
  for (int type : {20, 12}) {
    blob[8] = static_cast<unsigned char>(type);
    auto pl = read(blob);
    ASSERT_EQ(pl->get_geometry_type(), Geometry::enum_polyline) << type;
    EXPECT_TRUE(pl->equals(two_paths())) << type;
  }
  blob[8] = 3;
  EXPECT_EQ(read(blob), nullptr);

  // The running pair (-1, 5) is a NaN vertex; the envelope is the union of
  // the others (S <= 10).
  auto mp = std::static_pointer_cast<Multi_point>(read(concat(
      {hex("64 00 00 00 03 00 00 00 08 41"), length_field(6, 0), hex("01 01 42 04 04 04")})));
  ASSERT_EQ(mp->get_point_count(), 3);
  EXPECT_TRUE(mp->get_xy(1).is_NAN());
  EXPECT_EQ(mp->get_xy(2), Point_2D(3, 9));
  Envelope_2D box;
  mp->query_envelope(box);
  EXPECT_EQ(box, Envelope_2D(1, 1, 3, 9));

  // With more than 10 slots the header envelope is taken as stored.
  Multi_point eleven;
  for (int i = 0; i < 11; ++i)
    eleven.add(i, i);
  blob = write(eleven);
  blob[12] = 20; // xmax
  read(blob)->query_envelope(box);
  EXPECT_EQ(box.xmax, 20.0);
}

TEST(Vm_shape_format, z_values_read)
{
  Polygon pg = square();
  pg.add_attribute(VD::enum_z);
  const double zs[] = {1, 5, 9, 5};
  for (int i = 0; i < 4; ++i)
    pg.set_attribute(VD::enum_z, i, 0, zs[i]);
  auto back = read(write(pg));
  EXPECT_TRUE(back->equals(pg));
  EXPECT_EQ(back->query_interval(VD::enum_z, 0).vmin, 1.0);
  EXPECT_EQ(back->query_interval(VD::enum_z, 0).vmax, 9.0);

  // z all default, or default but for NaN: the z attribute with those values.
  Polyline flat = two_paths();
  flat.add_attribute(VD::enum_z);
  flat.set_attribute(VD::enum_z, 0, 0, 0.0);
  auto read_flat = read(write(flat));
  EXPECT_TRUE(read_flat->equals(flat));
  flat.set_attribute(VD::enum_z, 1, 0, std::nan(""));
  auto read_nan = read(write(flat));
  EXPECT_TRUE(read_nan->equals(flat));
  EXPECT_TRUE(
      std::isnan(static_cast<const Polyline&>(*read_nan).get_attribute_as_dbl(VD::enum_z, 1, 0)));
}

// Above ten slots the header carries the envelope. One that does not hold
// the vertices (here xmax 5 for vertices out to 11) gives way to theirs:
// the geometry is found by its real envelope and rewrites as it should.
TEST(Vm_shape_format, header_envelope_must_hold_the_vertices)
{
  const Descriptor d = grid(1);
  Polyline line;
  line.start_path(0, 0);
  for (int x = 1; x < 12; ++x)
    line.line_to(x, x % 2);
  const Bytes good = write(line, d);
  ASSERT_EQ(good[12], 0x0b) << "the header's xmax";
  Bytes bad = good;
  bad[12] = 0x05;
  auto back = read(bad, d);
  Envelope_2D box;
  back->query_envelope(box);
  EXPECT_EQ(box.xmax, 11.0);
  EXPECT_EQ(write(*back, d), good);
  // A header that holds the vertices is taken as it stands.
  bad = good;
  bad[13] = 0x03; // ymax 3 instead of 1
  read(bad, d)->query_envelope(box);
  EXPECT_EQ(box.ymax, 3.0);
}

// NaN z everywhere is written as a section without values; it must read
// back as NaN, not as the default, so that every rewrite gives the same
// blob and the same geometry.
TEST(Vm_shape_format, nan_values_survive_rewrites)
{
  Polyline nan_z = two_paths();
  nan_z.add_attribute(VD::enum_z);
  for (int i = 0; i < nan_z.get_point_count(); ++i)
    nan_z.set_attribute(VD::enum_z, i, 0, std::nan(""));
  Point nan_point(1, 2, std::nan(""));
  const Geometry* cases[] = {&nan_z, &nan_point};
  for (const Geometry* g : cases) {
    const Bytes first = write(*g);
    auto once = read(first);
    const Bytes second = write(*once);
    EXPECT_EQ(second, first) << g->get_geometry_type();
    auto twice = read(second);
    EXPECT_TRUE(twice->equals(*g)) << g->get_geometry_type();
    const auto& mv = *twice;
    const double z =
        mv.get_geometry_type() == Geometry::enum_point
            ? static_cast<const Point&>(mv).get_z()
            : static_cast<const Multi_vertex_geometry&>(mv).get_attribute_as_dbl(VD::enum_z, 0, 0);
    EXPECT_TRUE(std::isnan(z)) << g->get_geometry_type();
  }
}

// A section's first value of -2 cells encodes as the byte that says "no
// values": written so, z or m read back as NaN and the values were lost.
TEST(Vm_shape_format, first_value_of_minus_two_cells_is_kept)
{
  Polyline m_line = two_paths();
  m_line.add_attribute(VD::enum_m);
  for (int i = 0; i < m_line.get_point_count(); ++i)
    m_line.set_attribute(VD::enum_m, i, 0, i == 0 ? -2.0 : 8.0);
  Point z_point(1, 2, -2.0);
  Point m_point(1, 2);
  m_point.set_m(-2.0);
  const struct {
    const Geometry* g;
    VD::Semantics semantics;
  } cases[] = {{&m_line, VD::enum_m}, {&z_point, VD::enum_z}, {&m_point, VD::enum_m}};
  for (const auto& c : cases) {
    const Bytes blob = write(*c.g, grid(1));
    auto back = read(blob, grid(1));
    const double first =
        back->get_geometry_type() == Geometry::enum_point
            ? static_cast<const Point&>(*back).get_attribute_as_dbl(c.semantics, 0)
            : static_cast<const Multi_vertex_geometry&>(*back).get_attribute_as_dbl(c.semantics, 0,
                                                                                    0);
    EXPECT_EQ(first, -2.0) << c.g->get_geometry_type();
    EXPECT_TRUE(back->equals(*c.g)) << c.g->get_geometry_type();
    EXPECT_EQ(write(*back, grid(1)), blob) << c.g->get_geometry_type();
  }
}

// From 2^51 cells on, a cell read as a coordinate and multiplied out again
// may round to its neighbour: a blob read and written back gave another
// blob, and drifted a cell at every rewrite. The writer takes a cell that
// reads back as the value, so the first rewrite settles, on the cell that
// was read wherever the doubles tell it from its neighbours.
TEST(Vm_shape_format, blobs_of_cells_near_two_to_the_53_rewrite_unchanged)
{
  for (const std::int64_t cell : {std::int64_t(4503599627366529), std::int64_t(4503599627366534),
                                  std::int64_t(4503599627366556), std::int64_t(8992269947913719),
                                  -std::int64_t(8992269947913719), (std::int64_t(1) << 51) + 3}) {
    // The blob holds the cell itself; its bytes do not depend on the grid.
    const Bytes blob = write(Point(static_cast<double>(cell), 1), grid(1));
    for (const double units : {1000.0, 1e9, 0.001}) {
      const Bytes once = write(*read(blob, grid(units)), grid(units));
      EXPECT_EQ(write(*read(once, grid(units)), grid(units)), once) << units << " " << cell;
      // Where the doubles tell the cell from its neighbours, it is the
      // cell that was read.
      const auto at = [units](std::int64_t c) { return static_cast<double>(c) / units; };
      if (at(cell - 1) != at(cell) && at(cell + 1) != at(cell)) {
        EXPECT_EQ(once, blob) << units << " " << cell;
      }
    }
  }
}

// Blobs the reader refuses: each with the corruption message.
TEST(Vm_shape_format, corrupt_blobs_refused)
{
  const Bytes polyline = write(two_paths());
  auto with = [](Bytes b, std::size_t at, unsigned char v) {
    b[at] = v;
    return b;
  };
  struct Case {
    const char* name;
    Bytes blob;
  } cases[] = {
      {"first byte 0x65", with(polyline, 0, 0x65)},
      {"empty", Bytes()},
      {"point with two slots", hex("64 00 00 00 02 00 00 00 04 01 02 00 00 00 01 00 00 00 01 01")},
      {"slot count beyond the blob", with(with(polyline, 4, 0xff), 5, 0xff)},
      {"negative slot count", with(polyline, 7, 0x80)},
      {"part table beyond the blob", with(polyline, 10, 0x7f)},
      {"part start beyond the vertices", with(polyline, 11, 0x3f)},
      {"empty part", with(polyline, 11, 0x01)},
      // The separator slot moved onto the second path's first vertex.
      {"separator where a vertex belongs", concat({hex("64 00 00 00 03 00 00 00 08 41"),
                                                   length_field(6, 0), hex("01 01 42 41 02 02")})},
      {"truncated xy section", Bytes(polyline.begin(), polyline.end() - 1)},
      {"curve record beyond the blob",
       concat({hex("64 00 00 00 01 00 00 00 14 04"), length_field(3, 8), hex("01 01 3f")})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(thrown_message([&] { read(c.blob); }), "c_corrupted_shape") << c.name;
}

// Random geometries come back as their grid-snapped selves, rings and
// vertex order kept.
TEST(Vm_shape_format, random_round_trips_to_the_grid)
{
  std::mt19937_64 rng(40);
  std::uniform_real_distribution<double> u(-500, 500);
  const Descriptor d = grid(1000, -10000);
  // Every blob is also written into this one vector: the same bytes.
  Bytes reused;
  auto snap = [](double v, double origin, double units) {
    if (std::isnan(v))
      return v;
    double t = (v - origin) * units;
    t = t >= 0 ? t + 0.5 : t - 0.5;
    return origin + double(std::int64_t(t)) / units;
  };
  for (int trial = 0; trial < 90; ++trial) {
    const int kind = trial % 3;
    std::unique_ptr<Multi_vertex_geometry> g;
    if (kind == 0) {
      auto mp = std::make_unique<Multi_point>();
      for (int i = 0, n = 1 + trial % 25; i < n; ++i)
        mp->add(u(rng), u(rng));
      g = std::move(mp);
    } else {
      std::unique_ptr<Multi_path> mp;
      if (kind == 1)
        mp = std::make_unique<Polyline>();
      else
        mp = std::make_unique<Polygon>();
      for (int p = 0, parts = 1 + trial % 4; p < parts; ++p) {
        mp->start_path(u(rng) + 2000 * p, u(rng));
        for (int i = 0, n = 2 + int(rng() % 6); i < n; ++i)
          mp->line_to(u(rng) + 2000 * p, u(rng));
      }
      g = std::move(mp);
    }
    const bool z = trial % 4 < 2, m = trial % 5 < 2;
    if (z)
      g->add_attribute(VD::enum_z);
    if (m)
      g->add_attribute(VD::enum_m);
    for (int i = 0; i < g->get_point_count(); ++i) {
      if (z)
        g->set_attribute(VD::enum_z, i, 0, rng() % 7 == 0 ? std::nan("") : u(rng));
      if (m)
        g->set_attribute(VD::enum_m, i, 0, rng() % 7 == 0 ? std::nan("") : u(rng));
    }
    const Bytes blob = write(*g, d);
    Operator_export_to_vm_shape::local()->execute(g.get(), 0, d, nullptr, nullptr, reused, nullptr);
    ASSERT_EQ(reused, blob) << trial;
    auto back = read(blob, d);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->get_geometry_type(), g->get_geometry_type()) << trial;
    const auto& r = static_cast<const Multi_vertex_geometry&>(*back);
    ASSERT_EQ(r.get_point_count(), g->get_point_count()) << trial;
    if (kind != 0) {
      const auto& a = static_cast<const Multi_path&>(*g);
      const auto& b = static_cast<const Multi_path&>(r);
      ASSERT_EQ(b.get_path_count(), a.get_path_count()) << trial;
      for (int p = 0; p < a.get_path_count(); ++p)
        EXPECT_EQ(b.get_path_start(p), a.get_path_start(p)) << trial;
    }
    for (int i = 0; i < g->get_point_count(); ++i) {
      const Point_2D p = g->get_xy(i), q = r.get_xy(i);
      EXPECT_EQ(q.x, snap(p.x, -10000, 1000)) << trial << " " << i;
      EXPECT_EQ(q.y, snap(p.y, -10000, 1000)) << trial << " " << i;
      for (VD::Semantics s : {VD::enum_z, VD::enum_m}) {
        if (!g->has_attribute(s))
          continue;
        // No value at all but NaN: the section holds none, and the default comes back.
        const double want = g->query_interval(s, 0).is_empty()
                                ? VD::get_default_value(s)
                                : snap(g->get_attribute_as_dbl(s, i, 0), 0, 1000);
        const double got = r.get_attribute_as_dbl(s, i, 0);
        if (std::isnan(want))
          EXPECT_TRUE(std::isnan(got)) << trial << " " << i;
        else
          EXPECT_EQ(got, want) << trial << " " << i;
      }
    }
  }
}

// Every truncation and many seeded byte flips of valid blobs: a geometry or
// "c_corrupted_shape", never a sanitizer report, hang or huge allocation.
TEST(Vm_shape_format, damaged_blobs_give_the_corruption_error)
{
  Polygon rings = square();
  rings.start_path(10, 10);
  rings.line_to(10, 11);
  rings.line_to(11, 10);
  rings.add_attribute(VD::enum_z);
  rings.add_attribute(VD::enum_m);
  for (int i = 0; i < rings.get_point_count(); ++i) {
    rings.set_attribute(VD::enum_z, i, 0, i);
    rings.set_attribute(VD::enum_m, i, 0, i % 3 == 0 ? std::nan("") : -i);
  }
  Multi_point many;
  for (int i = 0; i < 14; ++i)
    many.add(i * 300, -i * 70);
  Point zm(4, 5);
  zm.add_attribute(VD::enum_z);
  zm.add_attribute(VD::enum_m);
  Polyline arc;
  arc.start_path(0, 0);
  arc.add_segment(Elliptic_arc(Point_2D(0, 0), Point_2D(10, 0), Point_2D(5, 3)), false);
  arc.line_to(20, 5);

  auto attempt = [](const Bytes& b) {
    try {
      read(b);
    } catch (const Wexo_ostrel::Common::Invalid_argument_exception& e) {
      EXPECT_EQ(std::string(e.message()), "c_corrupted_shape");
    }
  };
  const Bytes blobs[] = {write(rings), write(many), write(zm), write(two_paths()), write(arc)};
  for (const Bytes& blob : blobs)
    for (std::size_t n = 0; n < blob.size(); ++n)
      attempt(Bytes(blob.begin(), blob.begin() + long(n)));
  // The curve blob's embedded record has its own reader and messages.
  std::mt19937 rng(40);
  for (int trial = 0; trial < 4000; ++trial) {
    Bytes copy = blobs[trial % 4];
    for (int k = 0; k < 1 + trial % 3; ++k)
      copy[rng() % copy.size()] = static_cast<unsigned char>(rng());
    attempt(copy);
  }
}

// The xy read alone agrees with the point execute builds, says which
// blobs hold no point, refuses damaged point blobs as execute does and
// gives the buffer's byte order back.
TEST(Vm_shape_format, point_xy_read_alone_matches_the_point)
{
  using Read = Operator_import_from_vm_shape::Point_read;
  struct Case {
    const char* name;
    Bytes blob;
    Descriptor grid;
    Read expected;
  } cases[] = {
      {"point", write(Point(3, 4)), Descriptor(), Read::point},
      {"point on a grid of 1000 from -10",
       concat({hex("64 00 00 00 01 00 00 00 04 01"), length_field(4, 0), hex("9c 17 ca 23")}),
       grid(1000, -10), Read::point},
      // Type 7, z section "no values", then m 9.
      {"point with z and m",
       concat({hex("64 00 00 00 01 00 00 00 07 01"), length_field(4, 3), hex("03 04 42 09")}),
       Descriptor(), Read::point},
      {"empty point, no slot", hex("64 00 00 00 00 00 00 00 04 01"), Descriptor(),
       Read::empty_point},
      {"empty point, one slot", hex("64 00 00 00 01 00 00 00 07 01 02 00 00 00 01 00 00 00 41 41"),
       Descriptor(), Read::empty_point},
      {"multipoint", write(Multi_point()), Descriptor(), Read::other_shape},
      {"polyline", write(two_paths()), Descriptor(), Read::other_shape},
      {"polygon", write(square()), Descriptor(), Read::other_shape},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Byte_buffer b(static_cast<int>(c.blob.size()), reinterpret_cast<char*>(c.blob.data()));
    b.set_byte_order(false);
    Point_2D xy(-1, -1);
    EXPECT_EQ(c.expected, Operator_import_from_vm_shape::local()->read_point_xy(c.grid, b, xy));
    EXPECT_FALSE(b.is_native_byte_order());
    if (c.expected == Read::point) {
      const auto point = std::static_pointer_cast<Point>(read(c.blob, c.grid));
      EXPECT_EQ(point->get_x(), xy.x);
      EXPECT_EQ(point->get_y(), xy.y);
    } else {
      EXPECT_EQ(Point_2D(-1, -1), xy);
    }
  }

  const Bytes point = write(Point(3, 4));
  const Bytes damaged[] = {
      hex("64 00 00 00 02 00 00 00 04 01 02 00 00 00 01 00 00 00 01 01"),
      Bytes(point.begin(), point.end() - 1),
      hex("65 00 00 00 01 00 00 00 04 01"),
      Bytes(point.begin(), point.begin() + 6),
  };
  for (Bytes blob : damaged)
    EXPECT_EQ(thrown_message([&] {
                Byte_buffer b(static_cast<int>(blob.size()), reinterpret_cast<char*>(blob.data()));
                Point_2D xy;
                Operator_import_from_vm_shape::local()->read_point_xy(Descriptor(), b, xy);
              }),
              "c_corrupted_shape");
}

TEST(Vm_shape_format, byte_order_given_back)
{
  Bytes blob = write(Point(1, 2));
  Byte_buffer b(static_cast<int>(blob.size()), reinterpret_cast<char*>(blob.data()));
  b.set_byte_order(false);
  EXPECT_EQ(std::static_pointer_cast<Point>(
                Operator_import_from_vm_shape::local()->execute(Descriptor(), b, nullptr))
                ->get_y(),
            2.0);
  EXPECT_FALSE(b.is_native_byte_order());
  b.write_byte(0, 0x65);
  EXPECT_THROW(Operator_import_from_vm_shape::local()->execute(Descriptor(), b, nullptr),
               Wexo_ostrel::Common::Invalid_argument_exception);
  EXPECT_FALSE(b.is_native_byte_order());
}

} // namespace

// Elliptic arcs in their two containers: the circular and elliptic shape
// records (byte layouts, flags, the reader's special cases) and the ten
// doubles of path storage, plus the angle normalisation of the readers.
#include "geometry/elliptic_arc.h"

#include "geometry/byte_buffer.h"
#include "curves/curve_segment_helper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

// Compared for exact equality as -2 * pi in the record test, so it has to round to the same double
// that the library multiplies into a full turn.
constexpr double pi = 3.14159265358979323846;

// The sign of the sweep gives the direction: the table below passes -4.1 for a clockwise ellipse
// and 2.1 for a counter-clockwise one. A sweep beyond pi in size makes the arc major.
Elliptic_arc by_angles(double a, double ratio, Point_2D center, double start, double sweep,
                       double rotation)
{
  Elliptic_arc arc;
  arc.construct_elliptic_arc(a, ratio, center, start, sweep, rotation);
  return arc;
}

Elliptic_arc circular(double r, Point_2D center, double start, double sweep)
{
  Elliptic_arc arc;
  arc.construct_circular_arc(r, center, start, sweep);
  return arc;
}

// Both variants have coinciding points along them, so only the angles and flags tell them apart
// from a bare point. The unmarked one comes from a 20-byte record; the marked one passes the same
// angles, 0.5 and 1.25, through a 44-byte record and so exports at that size.
Elliptic_arc point_arc(bool marked)
{
  // Semi-major 0 around its start, as the record readers build it.
  Byte_buffer b(20);
  b.write_double(0, 0.5);  // start angle
  b.write_double(8, 1.25); // sweep
  b.write_int32(16, 64 | 8 | 16);
  Elliptic_arc arc;
  // Start and end must be equal here. With distinct ends the reader turns a point record into a
  // line, as the special cases test checks.
  Curve_segment_helper::construct_circular_arc_from_shape_data(arc, Point_2D(2, 3), Point_2D(2, 3),
                                                               b, 0);
  if (marked) {
    Byte_buffer e(44);
    Curve_segment_helper::export_to_shape_data(arc, e, 0); // 20 bytes, unmarked
    e.write_double(0, 0.5);
    e.write_double(8, 1.25);
    e.write_double(16, 0.0);
    e.write_double(24, 0.0);
    e.write_double(32, 1.0);
    // The flags do not come back as written: the round trip table expects this arc to export 138 |
    // 2048 | 4096, which adds 2, 8 and 4096 to what is stored here.
    e.write_int32(40, 128 | 2048);
    Curve_segment_helper::construct_elliptic_arc_from_shape_data(arc, Point_2D(2, 3),
                                                                 Point_2D(2, 3), e, 0);
  }
  return arc;
}

// A segment from (0, 0) to (3, 4) held as an arc. The marked one is built directly and exports 44
// bytes; the unmarked one is read from a circular record, which is what makes it export 20.
Elliptic_arc line_arc(bool marked)
{
  Elliptic_arc arc;
  arc.construct_elliptic_arc(Point_2D(0, 0), Point_2D(3, 4), 2, 0, 0, false, true);
  if (!marked) {
    Elliptic_arc unmarked;
    Byte_buffer b(20);
    b.write_double(0, 1.5);
    b.write_double(8, 2);
    b.write_int32(16, 128 | 32);
    Curve_segment_helper::construct_circular_arc_from_shape_data(unmarked, Point_2D(0, 0),
                                                                 Point_2D(3, 4), b, 0);
    return unmarked;
  }
  return arc;
}

// The same curve: ends, kind, direction, major flag and points along it.
void expect_same_arc(const Elliptic_arc& got, const Elliptic_arc& want, const std::string& name)
{
  // The start is compared exactly, while the end and the points along the curve may differ by
  // rounding up to 1e-13.
  EXPECT_EQ(got.get_start_xy(), want.get_start_xy()) << name;
  EXPECT_NEAR(Point_2D::distance(got.get_end_xy(), want.get_end_xy()), 0, 1e-13) << name;
  EXPECT_EQ(got.is_degenerate_to_line(), want.is_degenerate_to_line()) << name;
  for (double t : {0.3, 0.5, 0.8})
    EXPECT_NEAR(Point_2D::distance(got.get_coord_2D(t), want.get_coord_2D(t)), 0, 1e-13)
        << name << " t " << t;
  if (want.is_degenerate_to_line())
    return; // a line has no direction, axes or sweep to keep
  EXPECT_EQ(got.is_clockwise(), want.is_clockwise()) << name;
  EXPECT_EQ(got.is_major(), want.is_major()) << name;
  // Only this one bit is compared. It keeps the two containers apart, so an ellipse that came back
  // as a circular record would fail even if its points agreed.
  EXPECT_EQ(got.get_flags() & Elliptic_arc::enum_elliptic_record,
            want.get_flags() & Elliptic_arc::enum_elliptic_record)
      << name;
  EXPECT_NEAR(got.get_sweep_angle(), want.get_sweep_angle(), 1e-13) << name;
  EXPECT_NEAR(got.get_semi_major_axis(), want.get_semi_major_axis(), 1e-13) << name;
  EXPECT_NEAR(got.get_minor_major_ratio(), want.get_minor_major_ratio(), 1e-15) << name;
  EXPECT_NEAR(Point_2D::distance(got.get_center(), want.get_center()), 0, 1e-13) << name;
}

} // namespace

TEST(Arc_layouts, shape_records_round_trip)
{
  // Both sources sweep more than pi (4.5 and 5.0), while the pieces cut from them are expected to
  // carry the minor bit. This checks that a cut works out its own flag and does not inherit the
  // major one.
  Elliptic_arc cut_source = by_angles(3, 0.5, Point_2D(1, -2), 0.3, 4.5, 0.4);
  Elliptic_arc circle_cut_source = circular(2, Point_2D(1, 1), 0.2, 5.0);
  // Expected record size and flags for each arc. In the 20-byte rows 8 goes with counter-clockwise
  // and 16 with a sweep of at most pi; in the 44-byte ellipse rows 2048 and 4096 follow the same
  // pattern. For example, the arc from (0, 0) to (2, 0) through (1, 1) is a clockwise half turn:
  // 16 is set because pi is not above pi, and 8 is not. The cut arcs are copied out while the
  // object returned by cut still lives.
  struct Case {
    const char* name;
    Elliptic_arc arc;
    int size, flags;
  } cases[] = {
      {"circle", Elliptic_arc(Point_2D(1, 2), 3, true), 20, 8},
      {"clockwise circle", Elliptic_arc(Point_2D(1, 2), 3, false), 20, 0},
      {"open circular arc", Elliptic_arc(Point_2D(0, 0), Point_2D(2, 0), Point_2D(1, 1)), 20,
       128 | 16},
      {"clockwise major circular arc", circular(2, Point_2D(-1, 5), 1.0, -4.0), 20, 128},
      {"cut of a major circular arc",
       *static_cast<Elliptic_arc*>(circle_cut_source.cut(0.1, 0.3).get()), 20, 128 | 16 | 8},
      {"point arc", point_arc(false), 20, 64 | 8 | 16},
      {"line arc", line_arc(false), 20, 160},
      {"ellipse", by_angles(3, 0.5, Point_2D(1, -2), 0.3, 2.1, 0.4), 44, 2 | 2048 | 4096},
      {"clockwise major ellipse", by_angles(3, 0.25, Point_2D(1, -2), 0.3, -4.1, -1.4), 44, 2},
      {"whole ellipse", by_angles(4, 0.6, Point_2D(-3, 1), 0.0, 2 * pi, 2.5), 44, 2 | 2048},
      {"cut of a major ellipse", *static_cast<Elliptic_arc*>(cut_source.cut(0.2, 0.4).get()), 44,
       2 | 2048 | 4096},
      {"marked point arc", point_arc(true), 44, 138 | 2048 | 4096},
      {"marked line arc", line_arc(true), 44, 74},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Curve_segment_helper::export_to_shape_data_size(c.arc), c.size) << c.name;
    // Eight spare bytes in front make the record start at a non-zero offset, so code that ignored
    // the offset argument would read or write the wrong place.
    Byte_buffer record(8 + c.size);
    record.set_byte_order(false); // a foreign record
    Curve_segment_helper::export_to_shape_data(c.arc, record, 8);
    // The flags are the last four bytes of either layout: at 8 + 20 - 4 = 24 for a circular record
    // and 8 + 44 - 4 = 48 for an elliptic one. They are read through the same buffer, and so in
    // the same byte order, as they were written.
    EXPECT_EQ(record.read_int32(8 + c.size - 4), c.flags) << c.name;
    Elliptic_arc back;
    // The record does not carry the end points, so the caller hands them to the reader, and the
    // expected size picks which reader fits the layout.
    bool read = c.size == 44 ? Curve_segment_helper::construct_elliptic_arc_from_shape_data(
                                   back, c.arc.get_start_xy(), c.arc.get_end_xy(), record, 8)
                             : Curve_segment_helper::construct_circular_arc_from_shape_data(
                                   back, c.arc.get_start_xy(), c.arc.get_end_xy(), record, 8);
    ASSERT_TRUE(read) << c.name;
    expect_same_arc(back, c.arc, c.name);
    // On a point arc the sampled points coincide whatever the angles are, so a lost start angle
    // would go unnoticed without this exact check.
    if (c.arc.get_semi_major_axis() == 0 && !c.arc.is_degenerate_to_line()) {
      EXPECT_EQ(back.get_start_angle(), c.arc.get_start_angle()) << c.name;
    }
  }
}

TEST(Arc_layouts, record_readers_special_cases)
{
  // Large enough for either layout: the circular reader takes its flags at byte 16, the elliptic
  // one at byte 40. An elliptic record at offset 8 would need 52 bytes, which is why the last read
  // in this test must throw.
  Byte_buffer b(44);
  Elliptic_arc arc;
  // Circular: a point with distinct ends is a line; a line with equal ends
  // a point whose angles are 0; the empty flag answers false.
  b.write_double(0, 7);
  b.write_double(8, 9);
  b.write_int32(16, 64);
  ASSERT_TRUE(Curve_segment_helper::construct_circular_arc_from_shape_data(arc, Point_2D(0, 0),
                                                                           Point_2D(2, 0), b, 0));
  EXPECT_TRUE(arc.is_degenerate_to_line());
  EXPECT_EQ(arc.get_coord_2D(0.5), Point_2D(1, 0));
  // The angles 7 and 9 are still in the buffer from the previous case, so the zeros expected below
  // show that the reader drops them.
  b.write_int32(16, 32);
  ASSERT_TRUE(Curve_segment_helper::construct_circular_arc_from_shape_data(arc, Point_2D(1, 1),
                                                                           Point_2D(1, 1), b, 0));
  EXPECT_FALSE(arc.is_degenerate_to_line());
  EXPECT_EQ(arc.get_semi_major_axis(), 0);
  EXPECT_EQ(arc.get_start_angle(), 0);
  EXPECT_EQ(arc.get_sweep_angle(), 0);
  EXPECT_EQ(arc.get_coord_2D(0.5), Point_2D(1, 1));
  b.write_int32(16, 1);
  EXPECT_FALSE(Curve_segment_helper::construct_circular_arc_from_shape_data(arc, Point_2D(0, 0),
                                                                            Point_2D(2, 0), b, 0));
  // A center record of equal ends is a full circle in its direction.
  b.write_double(0, 0);
  b.write_double(8, 0);
  // The center is (0, 0) and both ends are (1, 0), so the radius is 1 and the length 2 * pi.
  // Without the bit 8 the direction is clockwise, which makes the sweep negative.
  b.write_int32(16, 0);
  ASSERT_TRUE(Curve_segment_helper::construct_circular_arc_from_shape_data(arc, Point_2D(1, 0),
                                                                           Point_2D(1, 0), b, 0));
  EXPECT_EQ(arc.get_sweep_angle(), -2 * pi);
  EXPECT_NEAR(arc.calculate_length_2D(), 2 * pi, 1e-14);

  // Elliptic: 512 and 1024 mean line unless 128 is set.
  for (int bits : {64, 512, 1024}) {
    // The ends are distinct, so 64 also gives a line here, just as it does in the circular reader.
    b.write_int32(40, bits);
    ASSERT_TRUE(Curve_segment_helper::construct_elliptic_arc_from_shape_data(arc, Point_2D(0, 0),
                                                                             Point_2D(2, 0), b, 0));
    EXPECT_TRUE(arc.is_degenerate_to_line()) << bits;
  }
  b.write_int32(40, 1);
  EXPECT_FALSE(Curve_segment_helper::construct_elliptic_arc_from_shape_data(arc, Point_2D(0, 0),
                                                                            Point_2D(2, 0), b, 0));
  // Offsets outside the record are refused by the buffer.
  EXPECT_ANY_THROW(Curve_segment_helper::construct_elliptic_arc_from_shape_data(
      arc, Point_2D(0, 0), Point_2D(2, 0), b, 8));
}

TEST(Arc_layouts, angle_normalisation)
{
  // Each row gives a start and end angle with the wanted direction and size, then the normalised
  // start and signed sweep. When the angles are equal, minor decides between no sweep and a full
  // turn. Counter-clockwise from 1.0 to 0.5 goes the long way round: 0.5 - 1.0 + 2 * pi, about
  // 5.78, which is major.
  struct Case {
    const char* name;
    double start, end;
    bool ccw, minor;
    double want_start, want_sweep;
    bool end_moves_to_start;
  } cases[] = {
      {"equal angles, major: a full turn", 1.0, 1.0, true, false, 1.0, 2 * pi, true},
      {"equal angles, clockwise major", 1.0, 1.0, false, false, 1.0, -2 * pi, true},
      {"equal angles, minor: no sweep", 1.0, 1.0, true, true, 1.0, 0.0, true},
      {"start 3π is π", 3 * pi, 0.5 * pi, false, true, pi, -0.5 * pi, false},
      {"end −π is π", 0.5, -pi, true, true, 0.5, pi - 0.5, false},
      {"counter-clockwise past the start", 1.0, 0.5, true, false, 1.0, 2 * pi - 0.5, false},
  };
  for (const Case& c : cases) {
    // A point record sets the start angle the normalisation works from.
    Elliptic_arc direct;
    Byte_buffer rec(20);
    rec.write_double(0, c.start);
    rec.write_double(8, 0.0);
    // The direction and minor bits match the arguments passed to the normalisation below, so the
    // arc starts out consistent with the case.
    rec.write_int32(16, 64 | (c.ccw ? 8 : 0) | (c.minor ? 16 : 0));
    Curve_segment_helper::construct_circular_arc_from_shape_data(direct, Point_2D(0, 1),
                                                                 Point_2D(0, 1), rec, 0);
    // The record needed equal ends to be read as a point. Moving the end away now makes it visible
    // whether the normalisation puts it back on the start.
    direct.set_end_xy(Point_2D(5, 5));
    Curve_segment_helper::arcimpl_NormalizeAngles(direct, c.end, c.ccw, c.minor);
    EXPECT_NEAR(direct.get_start_angle(), c.want_start, 1e-15) << c.name;
    EXPECT_NEAR(direct.get_sweep_angle(), c.want_sweep, 1e-15) << c.name;
    EXPECT_EQ(direct.get_end_xy() == direct.get_start_xy(), c.end_moves_to_start) << c.name;
    // Exactly half a turn does not count as major, nor does a zero sweep.
    EXPECT_EQ(direct.is_major(), std::fabs(c.want_sweep) > pi) << c.name;
    // A zero sweep has no sign to tell the direction, so there the requested direction has to
    // survive in the flags.
    EXPECT_EQ(direct.is_clockwise(), c.want_sweep != 0 ? c.want_sweep < 0 : !c.ccw) << c.name;
  }
}

TEST(Arc_layouts, parameter_stream_round_trip)
{
  const Elliptic_arc arcs[] = {
      Elliptic_arc(Point_2D(1, 2), 3, true),
      Elliptic_arc(Point_2D(0, 0), Point_2D(2, 0), Point_2D(1, 1)),
      by_angles(3, 0.5, Point_2D(1, -2), 0.3, -2.1, 0.4),
      point_arc(true),
      line_arc(false),
  };
  for (const Elliptic_arc& arc : arcs) {
    // Thirteen slots filled with -7: the arc takes 2 to 11, and slots 1 and 12 on either side must
    // keep the filler. The write returns the next free position, 2 + 10 = 12.
    auto stream = Attribute_stream_base::create_double_stream(13, -7.0);
    EXPECT_EQ(Curve_segment_helper::write_in_buffer(*stream, 2, arc), 12);
    EXPECT_EQ(stream->read(1), -7.0);
    EXPECT_EQ(stream->read(2), static_cast<double>(arc.get_flags()));
    EXPECT_EQ(stream->read(12), -7.0);
    Elliptic_arc back;
    // The stream holds only the arc's parameters, so the end points are set on the arc before it
    // reads them.
    back.set_start_xy(arc.get_start_xy());
    back.set_end_xy(arc.get_end_xy());
    Curve_segment_helper::read_from_buffer(*stream, 2, back);
    EXPECT_TRUE(back.equals(arc));
    EXPECT_EQ(back.get_cos_rotation(), arc.get_cos_rotation());
    EXPECT_EQ(back.get_sin_rotation(), arc.get_sin_rotation());
    // Reversed in the stream as the arc itself reverses.
    Curve_segment_helper::reverse_in_buffer(*stream, 2, 4);
    Elliptic_arc reversed;
    // Reversing in the buffer cannot swap end points that are kept elsewhere, so the test swaps
    // them itself before reading the reversed parameters.
    reversed.set_start_xy(arc.get_end_xy());
    reversed.set_end_xy(arc.get_start_xy());
    Curve_segment_helper::read_from_buffer(*stream, 2, reversed);
    Elliptic_arc expected(arc);
    expected.reverse();
    EXPECT_TRUE(reversed.equals(expected));
  }
  // The size is the same ten doubles whether asked for with an arc or with the value 4, which is
  // also what reverse_in_buffer is given above.
  EXPECT_EQ(Curve_segment_helper::size_in_buffer(Elliptic_arc()), 10);
  EXPECT_EQ(Curve_segment_helper::size_in_buffer(4), 10);
}

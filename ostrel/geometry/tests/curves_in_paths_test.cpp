// Bezier curves held by polylines and polygons: building, reading back,
// measures, transformation, equality, the curve counters, the parameter
// stream and shape-record layouts, segment streams from a record, whole
// paths copied from another multipath with the curves they keep, and open
// paths, which never end in a curve.
#include "geometry/cubic_bezier.h"
#include "geometry/elliptic_arc.h"
#include "geometry/envelope_2d.h"
#include "geometry/envelope_3d.h"
#include "geometry/line.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment_buffer.h"
#include "geometry/transformation_2d.h"

#include "geometry/byte_buffer.h"
#include "geometry/operators/operator_wexo_shape.h"
#include "curves/curve_data_cache.h"
#include "curves/curve_segment_helper.h"
#include "model/multi_path_impl.h"
#include "path_vertices.h"

#include "common/exception.h"
#include "csv_fixture.h"
#include "thrown_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

const Cubic_bezier arch(Point_2D(0, 0), Point_2D(1, 2), Point_2D(3, 2), Point_2D(4, 0));
// The arch's length by mpmath (data/bezier_measures.csv).
const double arch_length = 5.2683655430185141453;
constexpr double pi_value = 3.14159265358979323846;

Multi_path_impl& impl(Multi_path& mp)
{
  return *static_cast<Multi_path_impl*>(mp.get_impl_());
}

// Live curves outside the curve data cache, whose keys are curves too.
int live_curves()
{
  return Multi_path_impl::st_total_curve_count.load() -
         static_cast<int>(Curve_data_cache_2d::get_instance().entry_count());
}

// A ring of the arch closed by the chord back to its start: two vertices,
// the Bezier and the closing segment.
Polygon arch_ring()
{
  Polygon p;
  p.add_segment(arch, true);
  return p;
}

} // namespace

TEST(Curves_in_paths, adding_and_reading_back)
{
  Polyline p;
  p.add_segment(arch, false);
  Multi_path_impl& mp = impl(p);
  EXPECT_EQ(p.get_point_count(), 2);
  EXPECT_TRUE(mp.has_non_linear_segments());
  EXPECT_EQ(mp.get_number_of_curves(0), 1);
  EXPECT_EQ(mp.get_bezier_count_(), 1);
  EXPECT_EQ(mp.get_curve_param_write_point_(), 4);
  EXPECT_EQ(mp.get_segment_flags(0), Multi_path_impl::enum_bezier_seg);
  EXPECT_EQ(mp.get_segment_flags(1), Multi_path_impl::enum_line_seg);

  // A curve must start where the path stands; a line need not.
  Cubic_bezier away(Point_2D(5, 0), Point_2D(6, 1), Point_2D(7, 1), Point_2D(8, 0));
  EXPECT_EQ(thrown_message([&] { p.add_segment(away, false); }),
            "add_segment: start point mismatch");
  p.add_segment(Line(Point_2D(9, 9), Point_2D(5, 0)), false);
  Cubic_bezier next(Point_2D(5, 0), Point_2D(6, -1), Point_2D(7, -1), Point_2D(8, 0));
  p.add_segment(next, false);
  EXPECT_EQ(p.get_point_count(), 4);
  EXPECT_EQ(mp.get_curve_param_write_point_(), 8);

  Segment_buffer buffer;
  const Segment* s = p.get_segment(2, buffer, false);
  ASSERT_EQ(s->get_geometry_type(), Wexo_ostrel::Geometry::Geometry::enum_bezier);
  EXPECT_TRUE(s->equals(next));
  // The iterator hands out the same curves.
  auto it = p.query_segment_iterator();
  ASSERT_TRUE(it.next_path());
  const Segment* first = it.next_segment();
  ASSERT_EQ(first->get_geometry_type(), Wexo_ostrel::Geometry::Geometry::enum_bezier);
  EXPECT_EQ(static_cast<const Cubic_bezier*>(first)->get_control_point_2(), Point_2D(3, 2));
  EXPECT_EQ(it.next_segment()->get_geometry_type(), Wexo_ostrel::Geometry::Geometry::enum_line);
}

TEST(Curves_in_paths, a_curve_ending_at_no_position_is_refused_and_leaves_the_path)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Polyline p;
  p.start_path(0, 0);
  p.line_to(1, 0);
  const Cubic_bezier nowhere(Point_2D(1, 0), Point_2D(2, 1), Point_2D(3, 1), Point_2D(nan, nan));
  EXPECT_THROW(p.add_segment(nowhere, false), Wexo_ostrel::Common::Invalid_argument_exception);
  EXPECT_EQ(paths_of(p), (std::vector<std::vector<Point_2D>>{{{0, 0}, {1, 0}}}));
  EXPECT_FALSE(p.has_non_linear_segments());
  p.line_to(2, 0);
  EXPECT_EQ(p.calculate_length_2D(), 2.0);
}

TEST(Curves_in_paths, a_curve_continuing_a_started_path_begins_at_its_start_point)
{
  Polyline p;
  p.start_path(0, 0);
  p.line_to(1, 0);
  p.start_path(5, 5);
  const Cubic_bezier from_start(Point_2D(5, 5), Point_2D(6, 6), Point_2D(8, 6), Point_2D(9, 5));
  EXPECT_NO_THROW(p.add_segment(from_start, false));
  EXPECT_EQ(paths_of(p), (std::vector<std::vector<Point_2D>>{{{0, 0}, {1, 0}}, {{5, 5}, {9, 5}}}));
  EXPECT_EQ(p.get_number_of_curves(1), 1);
  // A curve from the last vertex of the path before does not start there.
  p.start_path(20, 20);
  const Cubic_bezier from_before(Point_2D(9, 5), Point_2D(10, 6), Point_2D(12, 6), Point_2D(13, 5));
  EXPECT_THROW(p.add_segment(from_before, false), Wexo_ostrel::Common::Invalid_argument_exception);
  EXPECT_EQ(p.get_point_count(), 4);
}

TEST(Curves_in_paths, measures_follow_the_curves)
{
  Polygon ring = arch_ring();
  EXPECT_NEAR(ring.calculate_length_2D(), arch_length + 4, 1e-12 * arch_length);
  EXPECT_NEAR(ring.calculate_area_2D(), 4.2, 1e-12);
  Envelope_2D e;
  ring.query_envelope(e);
  EXPECT_EQ(e.ymax, 1.5); // the arch's top, B(0.5), not its control points
  EXPECT_EQ(e.xmax, 4);
  Envelope_2D loose;
  ring.query_loose_envelope(loose);
  EXPECT_GE(loose.ymax, 1.5);

  // A 2D transformation moves the control points with the vertices.
  Polygon moved = arch_ring();
  Transformation_2D t;
  t.set_shift(10, -1);
  moved.apply_transformation(t);
  moved.query_envelope(e);
  EXPECT_EQ(e.xmin, 10);
  EXPECT_EQ(e.ymax, 0.5);
  EXPECT_NEAR(moved.calculate_area_2D(), 4.2, 1e-12);
  EXPECT_NEAR(moved.calculate_length_2D(), arch_length + 4, 1e-12 * arch_length);

  // Points along a path and interpolated attributes follow the curve's
  // length: half-way along the symmetric arch is its top.
  Polyline line;
  line.add_segment(arch, true);
  Point half;
  EXPECT_EQ(line.query_point_along_path(0, arch_length / 2, half), 0);
  EXPECT_NEAR(half.get_x(), 2, 1e-9);
  EXPECT_NEAR(half.get_y(), 1.5, 1e-9);
  EXPECT_NEAR(impl(line).calculate_sub_length_2D(0, 0, 0, 1), arch_length, 1e-12 * arch_length);

  // Equality sees the control points.
  EXPECT_TRUE(arch_ring().equals(ring));
  Polygon other;
  other.add_segment(Cubic_bezier(Point_2D(0, 0), Point_2D(1, 2.5), Point_2D(3, 2), Point_2D(4, 0)),
                    true);
  EXPECT_FALSE(other.equals(ring));
}

// The loose box reaches the arch's control points (y = 2), the exact one
// its top (y = 1.5). Whichever was asked for first, and whether the
// geometry holds only x and y (a plain cached box) or z too (a cached
// envelope object), each query keeps its own answer: callers derive
// tolerances from the loose box, so it must not change with what ran
// before.
TEST(Curves_in_paths, loose_and_exact_boxes_do_not_depend_on_the_order_asked)
{
  for (bool with_z : {false, true}) {
    for (bool exact_first : {false, true}) {
      SCOPED_TRACE(std::string(with_z ? "x, y, z" : "x, y") +
                   (exact_first ? ", exact first" : ", loose first"));
      Polyline line;
      line.add_segment(arch, true);
      if (with_z)
        line.add_attribute(Vertex_description::enum_z);
      Envelope_2D loose, exact;
      for (int round = 0; round < 2; ++round) {
        if (exact_first) {
          line.query_envelope(exact);
          line.query_loose_envelope(loose);
        } else {
          line.query_loose_envelope(loose);
          line.query_envelope(exact);
        }
        EXPECT_EQ(loose.ymax, 2.0) << "round " << round;
        EXPECT_EQ(exact.ymax, 1.5) << "round " << round;
        Envelope_3D loose_3d;
        line.query_loose_envelope(loose_3d);
        EXPECT_EQ(loose_3d.ymax, 2.0) << "round " << round;
      }
    }
  }
}

TEST(Curves_in_paths, curve_counter_follows_copies)
{
  const int before = Multi_path_impl::st_total_curve_count.load();
  {
    Polyline p;
    for (int i = 0; i < 3; ++i)
      p.add_segment(Cubic_bezier(Point_2D(i, 0), Point_2D(i + 0.3, 1), Point_2D(i + 0.6, 1),
                                 Point_2D(i + 1, 0)),
                    false);
    EXPECT_EQ(Multi_path_impl::st_total_curve_count.load(), before + 3);
    {
      Polyline copy(p);
      EXPECT_EQ(Multi_path_impl::st_total_curve_count.load(), before + 6);
    }
    EXPECT_EQ(Multi_path_impl::st_total_curve_count.load(), before + 3);
  }
  EXPECT_EQ(Multi_path_impl::st_total_curve_count.load(), before);
}

// Segment streams from a record reader are checked before anything reads
// through them.
TEST(Curves_in_paths, segment_streams_from_a_record_are_checked)
{
  Polyline p;
  Point_2D pts[3] = {{0, 0}, {1, 0}, {2, 0}};
  p.add_path(pts, 3, true);
  Multi_path_impl& mp = impl(p);
  auto make = [](int index, int flag, int params, int vertex = 0) {
    auto idx = Attribute_stream_base::create_index_stream(3, -1);
    auto flags = Attribute_stream_base::create_byte_stream(3, 1);
    idx->write(vertex, index);
    flags->write(vertex, static_cast<signed char>(flag));
    return std::make_tuple(idx, Attribute_stream_base::create_double_stream(params, 0.5), flags);
  };
  struct Case {
    const char* name;
    int index, flag, params, write_point;
    int vertex = 0;
  } bad[] = {
      {"index past the parameters", 2, 2, 4, 4},
      {"negative index", -1, 2, 4, 4},
      {"unknown segment type", 0, 3, 4, 4},
      {"write point past the end", 0, 2, 4, 5},
      // The line is open: its last vertex starts no segment.
      {"curve from the last vertex", 0, 2, 4, 4, 2},
  };
  for (const Case& c : bad) {
    auto [idx, params, flags] = make(c.index, c.flag, c.params, c.vertex);
    EXPECT_THROW(mp.set_segment_data(idx, params, flags, c.write_point),
                 Wexo_ostrel::Geometry::Corrupted_geometry_exception)
        << c.name;
  }
  auto short_flags = Attribute_stream_base::create_byte_stream(2, 1);
  auto [idx, params, flags] = make(0, 2, 4);
  EXPECT_THROW(mp.set_segment_data(idx, params, short_flags, 4),
               Wexo_ostrel::Geometry::Corrupted_geometry_exception);
  mp.set_segment_data(idx, params, flags, 4);
  mp.inc_curve_type_(2, 1);
  mp.update_curve_counter_(1);
  Segment_buffer buffer;
  const Segment* s = p.get_segment(0, buffer, true);
  ASSERT_EQ(s->get_geometry_type(), Wexo_ostrel::Geometry::Geometry::enum_bezier);
  EXPECT_EQ(static_cast<const Cubic_bezier*>(s)->get_control_point_1(), Point_2D(0.5, 0.5));
}

// One round trip per format over Beziers of several shapes.
TEST(Curves_in_paths, bezier_layouts_round_trip)
{
  EXPECT_EQ(Curve_segment_helper::size_in_buffer(6), 0);
  EXPECT_EQ(Curve_segment_helper::size_in_buffer(12), 10);
  EXPECT_EQ(Curve_segment_helper::size_in_buffer(2), 4);
  EXPECT_EQ(Curve_segment_helper::export_to_shape_data_size(Line(0, 0, 1, 1)), 0);
  EXPECT_THROW(Curve_segment_helper::size_in_buffer(Line(0, 0, 1, 1)),
               Common::Internal_error_exception);

  const Cubic_bezier curves[] = {
      arch,
      Cubic_bezier(Point_2D(0, 0), Point_2D(0, 0), Point_2D(2, 1), Point_2D(3, 3)),
      Cubic_bezier(Point_2D(-1e6, 3), Point_2D(-0.0, 1e-300), Point_2D(7.25, -2), Point_2D(1, 1)),
      Cubic_bezier(Point_2D(1, 1), Point_2D(1, 1), Point_2D(1, 1), Point_2D(1, 1)),
  };
  for (const Cubic_bezier& c : curves) {
    Byte_buffer record(40);
    record.set_byte_order(false); // a foreign record
    ASSERT_EQ(Curve_segment_helper::export_to_shape_data_size(c), 32);
    Curve_segment_helper::export_to_shape_data(c, record, 8);
    Cubic_bezier read;
    ASSERT_TRUE(Curve_segment_helper::construct_cubic_bezier_from_shape_data(
        read, c.get_start_xy(), c.get_end_xy(), record, 8));
    EXPECT_TRUE(read.equals(c));
    EXPECT_THROW(Curve_segment_helper::export_to_shape_data(c, record, 9),
                 Common::Out_of_range_exception);

    auto stream = Attribute_stream_base::create_double_stream(6, 0.0);
    EXPECT_EQ(Curve_segment_helper::write_in_buffer(*stream, 2, c), 6);
    Cubic_bezier back;
    back.set_start_xy(c.get_start_xy());
    back.set_end_xy(c.get_end_xy());
    Curve_segment_helper::read_from_buffer(*stream, 2, back);
    EXPECT_TRUE(back.equals(c));
  }
}

// Runs of segments copied from another path: curves keep their place, a run
// that ends with the closing segment keeps that segment, and a partial run of
// a closed path becomes a closed path only in a polygon.
TEST(Curves_in_paths, runs_of_segments_from_another_path)
{
  // Open source: line, Bezier, line.
  Polyline src;
  src.add_segment(Line(Point_2D(-1, 0), Point_2D(0, 0)), true);
  src.add_segment(arch, false);
  src.add_segment(Line(Point_2D(4, 0), Point_2D(5, 1)), false);
  Polyline q;
  q.add_segment(Line(Point_2D(-3, 0), Point_2D(0, 0)), true);
  q.add_segments_from_path(src, 0, 1, 2, false); // continuing at (0, 0)
  EXPECT_EQ(vertices(q), (std::vector<Point_2D>{{-3, 0}, {0, 0}, {4, 0}, {5, 1}}));
  Segment_buffer buffer;
  EXPECT_TRUE(q.get_segment(1, buffer, false)->equals(arch));
  EXPECT_EQ(q.get_segment(2, buffer, false)->get_geometry_type(),
            Wexo_ostrel::Geometry::Geometry::enum_line);
  EXPECT_NEAR(q.calculate_length_2D(), 3 + arch_length + std::sqrt(2.0), 1e-12);

  // The arch ring: the Bezier, then the closing line back to (0, 0).
  Polygon ring = arch_ring();
  ASSERT_TRUE(ring.is_closed_path(0));
  ASSERT_EQ(ring.get_segment_count(0), 2);
  struct Case {
    const char* name;
    bool polygon, new_path;
    int first, count;
    std::vector<Point_2D> expected;
    bool closed;
  } cases[] = {
      {"continued run ending with the closing segment",
       false,
       false,
       0,
       2,
       {{-3, 0}, {0, 0}, {4, 0}, {0, 0}},
       false},
      {"continued closing segment alone", false, false, 1, 1, {{-3, 0}, {0, 0}, {0, 0}}, false},
      {"whole ring as a new path stays closed",
       false,
       true,
       0,
       2,
       {{-3, 0}, {0, 0}, {0, 0}, {4, 0}},
       true},
      {"partial run in a polyline is open",
       false,
       true,
       1,
       1,
       {{-3, 0}, {0, 0}, {4, 0}, {0, 0}},
       false},
      {"partial run in a polygon is closed",
       true,
       true,
       1,
       1,
       {{-3, 0}, {0, 0}, {4, 0}, {0, 0}},
       true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Multi_path> dst;
    if (c.polygon)
      dst.reset(new Polygon());
    else
      dst.reset(new Polyline());
    dst->add_segment(Line(Point_2D(-3, 0), Point_2D(0, 0)), true);
    dst->add_segments_from_path(ring, 0, c.first, c.count, c.new_path);
    EXPECT_EQ(vertices(*dst), c.expected) << c.name;
    EXPECT_EQ(dst->is_closed_path(dst->get_path_count() - 1), c.closed) << c.name;
  }
  // The whole ring copied as a polygon ring keeps its area.
  Polygon copy;
  copy.add_segments_from_path(ring, 0, 0, 2, true);
  EXPECT_NEAR(copy.calculate_area_2D(), 4.2, 1e-12);

  // A negative source path means the last one; a source without paths has
  // none.
  Polyline empty;
  EXPECT_THROW(q.add_segments_from_path(empty, -1, 0, 1, false), Common::Out_of_range_exception);
}

// Editing keeps segment entries with their vertices: reversal reverses the
// curves too, a vertex inserted into a curve or removed from its ends leaves
// lines, and removed curves leave the counters.
TEST(Curves_in_paths, edits_keep_curves_with_their_vertices)
{
  Segment_buffer buffer; // its own Bezier and arc count as live curves
  const int curves_before = live_curves();
  Polyline p;
  p.add_segment(arch, true);
  p.add_segment(Line(Point_2D(4, 0), Point_2D(5, 1)), false);
  const double length = p.calculate_length_2D();
  p.reverse_path(0);
  EXPECT_EQ(vertices(p), (std::vector<Point_2D>{{5, 1}, {4, 0}, {0, 0}}));
  const Segment* s = p.get_segment(1, buffer, false);
  ASSERT_EQ(s->get_geometry_type(), Wexo_ostrel::Geometry::Geometry::enum_bezier);
  EXPECT_EQ(static_cast<const Cubic_bezier*>(s)->get_control_point_1(), Point_2D(3, 2));
  EXPECT_NEAR(p.calculate_length_2D(), length, 1e-12);
  p.reverse_path(0);
  EXPECT_TRUE(p.get_segment(0, buffer, false)->equals(arch));

  // A closed ring keeps its first vertex; the Bezier becomes the closing
  // segment, run backwards, and the area changes sign.
  Polygon ring = arch_ring();
  ring.reverse_path(0);
  EXPECT_EQ(ring.get_segment(0, buffer, true)->get_geometry_type(),
            Wexo_ostrel::Geometry::Geometry::enum_line);
  s = ring.get_segment(1, buffer, true);
  ASSERT_EQ(s->get_geometry_type(), Wexo_ostrel::Geometry::Geometry::enum_bezier);
  EXPECT_EQ(s->get_start_xy(), Point_2D(4, 0));
  EXPECT_NEAR(ring.calculate_area_2D(), -4.2, 1e-12);

  // Inserting into the curve leaves two lines.
  Multi_path_impl& mp = impl(p);
  ASSERT_EQ(mp.get_number_of_curves(0), 1);
  p.insert_point(0, 1, Point_2D(2, 1.5));
  EXPECT_EQ(mp.get_number_of_curves(0), 0);
  EXPECT_EQ(vertices(p), (std::vector<Point_2D>{{0, 0}, {2, 1.5}, {4, 0}, {5, 1}}));
  EXPECT_NEAR(p.calculate_length_2D(), 2 * 2.5 + std::sqrt(2.0), 1e-12);

  // Removing the end of a curve joins it with the next segment as a line;
  // removing a path takes its curves out of the counts.
  Polyline q;
  q.add_segment(arch, true);
  q.add_segment(Cubic_bezier(Point_2D(4, 0), Point_2D(5, 1), Point_2D(6, 1), Point_2D(7, 0)),
                false);
  q.add_segment(arch, true);
  EXPECT_EQ(impl(q).get_number_of_curves(0), 2);
  q.remove_point(0, 1);
  EXPECT_EQ(impl(q).get_number_of_curves(0), 0);
  EXPECT_NEAR(q.calculate_path_length_2D(0), 7, 1e-12);
  EXPECT_TRUE(q.get_segment(2, buffer, false)->equals(arch));
  q.remove_path(0);
  EXPECT_EQ(impl(q).get_number_of_curves(0), 1);
  EXPECT_TRUE(q.get_segment(0, buffer, false)->equals(arch));
  q.remove_path(0);
  EXPECT_FALSE(impl(q).has_non_linear_segments());

  // New paths and vertices from point arrays are lines; points inserted
  // into a curve split it.
  Polyline r;
  r.add_segment(arch, true);
  Point_2D more[2] = {{7, 7}, {8, 8}};
  r.add_path(more, 2, true);
  EXPECT_EQ(impl(r).get_number_of_curves(0), 1);
  EXPECT_TRUE(r.get_segment(0, buffer, false)->equals(arch));
  Point_2D inner[2] = {{1, 1}, {3, 1}};
  r.insert_points(0, 1, inner, 0, 2, true);
  EXPECT_EQ(impl(r).get_number_of_curves(0), 0);
  EXPECT_EQ(vertices(r), (std::vector<Point_2D>{{0, 0}, {1, 1}, {3, 1}, {4, 0}, {7, 7}, {8, 8}}));

  // Opening a ring whose closing segment is a curve keeps that curve, now
  // ending at the copy of the first vertex.
  Polyline closed;
  closed.start_path(4, 0);
  closed.line_to(0, 0);
  closed.add_segment(arch, false);
  closed.close_path_with_line();
  ASSERT_EQ(closed.get_point_count(), 3);
  impl(closed).open_path_and_duplicate_start_vertex(0);
  EXPECT_EQ(vertices(closed), (std::vector<Point_2D>{{4, 0}, {0, 0}, {4, 0}, {4, 0}}));
  EXPECT_TRUE(closed.get_segment(1, buffer, false)->equals(arch));
  EXPECT_EQ(closed.get_segment(2, buffer, false)->get_geometry_type(),
            Wexo_ostrel::Geometry::Geometry::enum_line);

  // Whole paths from another multipath bring their curves along, reversed
  // with the vertices when asked.
  Polygon both;
  both.add(arch_ring(), false);
  both.add(arch_ring(), true);
  Polygon reversed = arch_ring();
  reversed.reverse_path(0);
  EXPECT_TRUE(both.get_segment(0, buffer, false)->equals(arch));
  std::unique_ptr<Wexo_ostrel::Geometry::Geometry> backwards =
      reversed.get_segment(1, buffer, false)->clone();
  const Segment* copied_back = both.get_segment(3, buffer, false);
  ASSERT_EQ(copied_back->get_geometry_type(), Wexo_ostrel::Geometry::Geometry::enum_bezier);
  EXPECT_TRUE(copied_back->equals(*backwards));
  EXPECT_NEAR(both.calculate_ring_area_2D(0), 4.2, 1e-12);
  EXPECT_NEAR(both.calculate_ring_area_2D(1), -4.2, 1e-12);
  Polyline open_src;
  open_src.add_segment(arch, true);
  open_src.add_segment(Line(Point_2D(4, 0), Point_2D(5, 1)), false);
  Polyline open_back;
  open_back.add(open_src, true);
  Polyline expected_back(open_src);
  expected_back.reverse_path(0);
  EXPECT_TRUE(open_back.equals(expected_back));

  p.set_empty();
  ring.set_empty();
  r.set_empty();
  both.set_empty();
  reversed.set_empty();
  open_src.set_empty();
  open_back.set_empty();
  expected_back.set_empty();
  backwards.reset();
  closed.set_empty();
  EXPECT_EQ(live_curves(), curves_before);
}

namespace {

// The upper half of the circle of radius 2 about the origin, clockwise from
// (−2, 0) to (2, 0).
Elliptic_arc upper_half()
{
  Elliptic_arc arc;
  arc.construct_circular_arc(2, Point_2D(0, 0), pi_value, -pi_value);
  arc.set_end_xy(Point_2D(2, 0));
  arc.set_start_xy(Point_2D(-2, 0));
  return arc;
}

// A quarter of an ellipse from (3, 0) to (0, 1).
Elliptic_arc quarter()
{
  Elliptic_arc arc;
  arc.construct_elliptic_arc(Point_2D(3, 0), Point_2D(0, 1), 3, 1.0 / 3, 0, false, true,
                             Point_2D(0, 0));
  return arc;
}

} // namespace

TEST(Curves_in_paths, arcs_in_paths)
{
  Polygon ring;
  ring.add_segment(upper_half(), true);
  Multi_path_impl& mp = impl(ring);
  EXPECT_EQ(ring.get_point_count(), 2);
  EXPECT_EQ(mp.get_arc_count_(), 1);
  EXPECT_EQ(mp.get_curve_param_write_point_(), 10);
  EXPECT_EQ(mp.get_segment_flags(0), Multi_path_impl::enum_arc_seg);
  Segment_buffer buffer;
  const Segment* s = ring.get_segment(0, buffer, false);
  ASSERT_EQ(s->get_geometry_type(), Wexo_ostrel::Geometry::Geometry::enum_elliptic_arc);
  EXPECT_TRUE(s->equals(upper_half()));
  EXPECT_NEAR(ring.calculate_area_2D(), 2 * pi_value, 1e-14);
  EXPECT_NEAR(ring.calculate_length_2D(), 2 * pi_value + 4, 1e-14);
  Envelope_2D e;
  ring.query_envelope(e);
  EXPECT_NEAR(e.ymax, 2, 1e-15);
  EXPECT_EQ(e.ymin, 0);
  Elliptic_arc off(Point_2D(9, 9), Point_2D(10, 9), Point_2D(9.5, 9.2));
  EXPECT_EQ(thrown_message([&] { ring.add_segment(off, false); }),
            "add_segment: start point mismatch");

  // Transformations move the arcs with the vertices.
  struct Move {
    const char* name;
    Transformation_2D t;
    double area_factor;
  } moves[3];
  moves[0].name = "shift";
  moves[0].t.set_shift(5, -3);
  moves[0].area_factor = 1;
  moves[1].name = "scale";
  moves[1].t.set_scale(2, 2);
  moves[1].area_factor = 4;
  moves[2].name = "shear";
  moves[2].t.xy = 0.5;
  moves[2].area_factor = 1;
  for (const Move& m : moves) {
    Polygon moved(ring);
    moved.apply_transformation(m.t);
    EXPECT_NEAR(moved.calculate_area_2D(), 2 * pi_value * m.area_factor, 1e-12) << m.name;
    const Segment* a = moved.get_segment(0, buffer, true);
    EXPECT_EQ(a->get_start_xy(), m.t.transform(Point_2D(-2, 0))) << m.name;
    EXPECT_NEAR(Point_2D::distance(a->get_coord_2D(0.5), m.t.transform(Point_2D(0, 2))), 0, 1e-12)
        << m.name;
  }

  // Reversal runs the arc the other way and flips the area.
  Polygon reversed(ring);
  reversed.reverse_path(0);
  EXPECT_NEAR(reversed.calculate_area_2D(), -2 * pi_value, 1e-14);
  Elliptic_arc back = upper_half();
  back.reverse();
  EXPECT_TRUE(reversed.get_segment(1, buffer, false)->equals(back));
}

// Opening every path and inserting part of a path keep each curve with the
// vertex it starts at.
TEST(Curves_in_paths, opening_and_partial_inserts_carry_curves)
{
  Polyline two;
  two.add_segment(upper_half(), true);
  two.close_path_with_line();
  two.start_path(10, 0);
  two.line_to(13, 0);
  two.add_segment(Elliptic_arc(Point_2D(13, 0), Point_2D(10, 0), Point_2D(11.5, 1.5)), false);
  two.close_path_with_line();
  Segment_buffer buffer;
  std::unique_ptr<Wexo_ostrel::Geometry::Geometry> second_arc =
      two.get_segment(3, buffer, false)->clone();
  const double length = two.calculate_length_2D();
  impl(two).open_all_paths_and_duplicate_start_vertex();
  EXPECT_EQ(vertices(two),
            (std::vector<Point_2D>{{-2, 0}, {2, 0}, {-2, 0}, {10, 0}, {13, 0}, {10, 0}, {10, 0}}));
  EXPECT_FALSE(two.is_closed_path(0));
  EXPECT_TRUE(two.get_segment(0, buffer, false)->equals(upper_half()));
  EXPECT_EQ(two.get_segment(1, buffer, false)->get_geometry_type(),
            Wexo_ostrel::Geometry::Geometry::enum_line);
  EXPECT_TRUE(two.get_segment(4, buffer, false)->equals(*second_arc));
  EXPECT_EQ(two.get_segment(5, buffer, false)->get_geometry_type(),
            Wexo_ostrel::Geometry::Geometry::enum_line);
  EXPECT_NEAR(two.calculate_length_2D(), length, 1e-13);

  // Source: line, quarter ellipse, line.
  Polyline src;
  src.add_segment(Line(Point_2D(4, -1), Point_2D(3, 0)), true);
  src.add_segment(quarter(), false);
  src.add_segment(Line(Point_2D(0, 1), Point_2D(0, 5)), false);
  const double quarter_length = quarter().calculate_length_2D();
  struct Case {
    const char* name;
    int src_start, count;
    bool forward;
    int curve_at; // vertex of the target where the copied curve starts, −1 for none
  } cases[] = {
      {"run holding the curve", 1, 2, true, 1},
      {"run holding the curve, backwards", 1, 2, false, 1},
      {"longer run backwards", 0, 4, false, 2},
      {"run ending where the curve starts", 0, 2, true, -1},
  };
  for (const Case& c : cases) {
    Polyline dst;
    dst.start_path(-10, -10);
    dst.line_to(-20, -20);
    dst.insert_points(0, 1, src, 0, c.src_start, c.count, c.forward);
    ASSERT_EQ(dst.get_point_count(), 2 + c.count) << c.name;
    Multi_path_impl& d = impl(dst);
    EXPECT_EQ(d.get_number_of_curves(0), c.curve_at < 0 ? 0 : 1) << c.name;
    if (c.curve_at < 0)
      continue;
    Elliptic_arc want = quarter();
    if (!c.forward)
      want.reverse();
    const Segment* got = dst.get_segment(c.curve_at, buffer, false);
    EXPECT_TRUE(got->equals(want)) << c.name;
    EXPECT_NEAR(got->calculate_length_2D(), quarter_length, 1e-14) << c.name;
  }
}

namespace {

// The open path (0, 0), (4, 0), (4, -2): the arch, then a line.
Polyline arch_then_line()
{
  Polyline p;
  p.add_segment(arch, true);
  p.line_to(4, -2);
  return p;
}

std::vector<unsigned char> shape_record(const Multi_path& g)
{
  std::shared_ptr<Byte_buffer> b = Operator_export_to_wexo_shape::local()->execute(0, &g, nullptr);
  return std::vector<unsigned char>(b->data(), b->data() + b->size());
}

} // namespace

// A whole path copied from another multipath lands in its own room, its
// curves on the vertices that start them there: a reversed open path's
// curve starts where its end vertex landed, and runs the other way.
TEST(Curves_in_paths, copied_paths_keep_their_curves_in_their_own_room)
{
  const Polyline src = arch_then_line();
  ASSERT_FALSE(src.is_closed_path(0));
  ASSERT_TRUE(src.is_non_linear_segment(0));
  Cubic_bezier back(arch);
  back.reverse();
  enum Route { insert, add_path, add };
  struct Case {
    const char* name;
    bool polygon;
    Route route;
    int at; // the path the copy becomes
    bool forward;
  } cases[] = {
      {"first, reversed", false, insert, 0, false},
      {"middle, reversed", false, insert, 1, false},
      {"last, reversed", false, insert, 2, false},
      {"first", false, insert, 0, true},
      {"middle", false, insert, 1, true},
      {"added, reversed", false, add_path, 2, false},
      {"added whole, reversed", false, add, 2, false},
      {"ring first, reversed", true, insert, 0, false},
      {"ring middle, reversed", true, insert, 1, false},
      {"ring added, reversed", true, add_path, 2, false},
      {"ring middle", true, insert, 1, true},
      {"ring added whole", true, add, 2, true},
  };
  Segment_buffer buffer;
  for (const Case& c : cases) {
    std::unique_ptr<Multi_path> dst;
    if (c.polygon)
      dst.reset(new Polygon());
    else
      dst.reset(new Polyline());
    const Point_2D first[3] = {{10, 10}, {11, 10}, {11, 11}};
    const Point_2D second[3] = {{20, 20}, {21, 20}, {21, 21}};
    dst->add_path(first, 3, true);
    dst->add_path(second, 3, true);
    std::unique_ptr<Multi_path> reference(static_cast<Multi_path*>(dst->clone().release()));
    switch (c.route) {
    case insert:
      dst->insert_path(c.at, src, 0, c.forward);
      break;
    case add_path:
      dst->add_path(src, 0, c.forward);
      break;
    case add:
      dst->add(src, !c.forward);
      break;
    }
    std::vector<std::vector<Point_2D>> want = {{first, first + 3}, {second, second + 3}};
    want.insert(want.begin() + c.at, c.forward ? std::vector<Point_2D>{{0, 0}, {4, 0}, {4, -2}}
                                               : std::vector<Point_2D>{{4, -2}, {4, 0}, {0, 0}});
    ASSERT_EQ(paths_of(*dst), want) << c.name;
    ASSERT_EQ(dst->is_closed_path(c.at), c.polygon) << c.name;
    for (int p = 0; p < 3; ++p)
      EXPECT_EQ(impl(*dst).get_number_of_curves(p), p == c.at ? 1 : 0) << c.name << " path " << p;

    // Every segment, with the copy closed: the arch (or its reverse) from
    // the vertex it starts at, lines everywhere else, the closing one too.
    std::unique_ptr<Multi_path> closed(static_cast<Multi_path*>(dst->clone().release()));
    impl(*closed).close_path_with_line(c.at);
    const int curve_at = closed->get_path_start(c.at) + (c.forward ? 0 : 1);
    for (int p = 0; p < 3; ++p) {
      const int s = closed->get_path_start(p), e = closed->get_path_end(p);
      for (int v = s; v < s + closed->get_segment_count(p); ++v) {
        const Segment* seg = closed->get_segment(v, buffer, false);
        const bool curve = v == curve_at;
        ASSERT_EQ(seg->get_geometry_type(), curve ? Wexo_ostrel::Geometry::Geometry::enum_bezier
                                                  : Wexo_ostrel::Geometry::Geometry::enum_line)
            << c.name << " vertex " << v;
        EXPECT_EQ(seg->get_start_xy(), closed->get_xy(v)) << c.name << " vertex " << v;
        EXPECT_EQ(seg->get_end_xy(), closed->get_xy(v + 1 < e ? v + 1 : s))
            << c.name << " vertex " << v;
        if (curve) {
          EXPECT_TRUE(seg->equals(c.forward ? arch : back)) << c.name;
        }
      }
    }

    // The same record, open and closed, as the source path reversed in
    // place, then copied forwards.
    Polyline turned(src);
    if (!c.forward)
      turned.reverse_path(0);
    reference->insert_path(c.at, turned, 0, true);
    EXPECT_EQ(shape_record(*dst), shape_record(*reference)) << c.name;
    impl(*reference).close_path_with_line(c.at);
    EXPECT_EQ(shape_record(*closed), shape_record(*reference)) << c.name;
  }
}

// A run continuing an empty path: the path takes the run's vertices after its
// first, so the first segment, which has no start vertex there, brings no
// curve, and no other path's vertices gain one; later curves come along.
TEST(Curves_in_paths, runs_continuing_an_empty_path)
{
  Polyline arch_first; // the arch, then a line
  arch_first.add_segment(arch, true);
  arch_first.line_to(5, 1);
  Polyline arch_second; // a line, then the arch
  arch_second.start_path(-1, 0);
  arch_second.line_to(0, 0);
  arch_second.add_segment(arch, false);
  struct Case {
    const char* name;
    bool path_before;
    const Polyline* src;
    std::vector<Point_2D> expected; // the continued path
    int curve_at;                   // its vertex starting the arch, −1 for none
  } cases[] = {
      {"first segment a curve, alone", false, &arch_first, {{4, 0}, {5, 1}}, -1},
      {"first segment a curve, after a path", true, &arch_first, {{4, 0}, {5, 1}}, -1},
      {"second segment a curve, alone", false, &arch_second, {{0, 0}, {4, 0}}, 0},
      {"second segment a curve, after a path", true, &arch_second, {{0, 0}, {4, 0}}, 0},
  };
  Segment_buffer buffer;
  for (const Case& c : cases) {
    Polyline dst;
    const Point_2D before[2] = {{10, 10}, {11, 10}};
    if (c.path_before)
      dst.add_path(before, 2, true);
    dst.add_path(static_cast<const Point_2D*>(nullptr), 0, true);
    dst.add_segments_from_path(*c.src, 0, 0, 2, false);
    const int last = dst.get_path_count() - 1;
    ASSERT_EQ(last, c.path_before ? 1 : 0) << c.name;
    EXPECT_EQ(paths_of(dst).back(), c.expected) << c.name;
    for (int p = 0; p <= last; ++p)
      EXPECT_EQ(impl(dst).get_number_of_curves(p), p == last && c.curve_at >= 0 ? 1 : 0)
          << c.name << " path " << p;
    if (c.curve_at >= 0) {
      EXPECT_TRUE(
          dst.get_segment(dst.get_path_start(last) + c.curve_at, buffer, false)->equals(arch))
          << c.name;
    }
  }
}

// No open path ends in a curve, whatever built it, and no vertex takes up a
// curve it was not given: a segment continuing an empty path gives that path
// its end alone (its start is no vertex there, as for a run of segments
// continuing it), and the path before keeps its own segments; opening a
// ring, or appending to it, turns a closing curve into nothing; a vertex
// appended after others were removed starts a line. Each line is then read
// whole: its box, its length and its shape record.
TEST(Curves_in_paths, open_paths_never_end_in_a_curve)
{
  const Point_2D nothing[1] = {{0, 0}};
  // Adds the ring (-2, 0), (2, 0) closed by the upper half run backwards.
  auto ring_closed_by_an_arc = [](Polyline& p) {
    p.add_segment(upper_half(), true);
    p.close_path_with_line();
    p.reverse_path(p.get_path_count() - 1);
  };
  struct Case {
    const char* name;
    std::function<void(Polyline&)> build;
    std::vector<std::vector<Point_2D>> paths;
    std::vector<int> curves; // per path
    bool closed;             // the last path
    Envelope_2D box;
    double length;
  } cases[] = {
      {"Bezier onto an empty path after a line",
       [&](Polyline& p) {
         const Point_2D line[2] = {{-1, 0}, {0, 0}};
         p.add_path(line, 2, true);
         p.add_path(nothing, 0, true);
         p.add_segment(arch, false);
       },
       {{{-1, 0}, {0, 0}}, {{4, 0}}},
       {0, 0},
       false,
       Envelope_2D(-1, 0, 4, 0),
       1},
      {"Bezier onto an empty path after a ring",
       [&](Polyline& p) {
         const Point_2D ring[3] = {{-1, -1}, {0, -1}, {0, 0}};
         p.add_path(ring, 3, true);
         p.close_path_with_line();
         p.add_path(nothing, 0, true);
         p.add_segment(arch, false);
       },
       {{{-1, -1}, {0, -1}, {0, 0}}, {{4, 0}}},
       {0, 0},
       false,
       Envelope_2D(-1, -1, 4, 0),
       2 + std::sqrt(2.0)},
      {"circular arc onto an empty path, starting elsewhere",
       [&](Polyline& p) {
         const Point_2D line[2] = {{9, 9}, {10, 10}};
         p.add_path(line, 2, true);
         p.add_path(nothing, 0, true);
         p.add_segment(upper_half(), false);
       },
       {{{9, 9}, {10, 10}}, {{2, 0}}},
       {0, 0},
       false,
       Envelope_2D(2, 0, 10, 10),
       std::sqrt(2.0)},
      {"elliptic arc onto an empty path, continued by a line and a Bezier",
       [&](Polyline& p) {
         const Point_2D line[2] = {{3, -1}, {3, 0}};
         p.add_path(line, 2, true);
         p.add_path(nothing, 0, true);
         p.add_segment(quarter(), false);
         p.line_to(0, 0);
         p.add_segment(arch, false);
       },
       {{{3, -1}, {3, 0}}, {{0, 1}, {0, 0}, {4, 0}}},
       {0, 1},
       false,
       Envelope_2D(0, -1, 4, 1.5),
       2 + arch_length},
      {"ring closed by an arc, its box asked, opened",
       [&](Polyline& p) {
         ring_closed_by_an_arc(p);
         Envelope_2D before;
         p.query_envelope(before); // the arc's box, kept until the path changes
         impl(p).open_path(0);
       },
       {{{-2, 0}, {2, 0}}},
       {0},
       false,
       Envelope_2D(-2, 0, 2, 0),
       4},
      {"ring closed by an arc, opened and closed again",
       [&](Polyline& p) {
         ring_closed_by_an_arc(p);
         impl(p).open_path(0);
         p.close_path_with_line();
       },
       {{{-2, 0}, {2, 0}}},
       {0},
       true,
       Envelope_2D(-2, 0, 2, 0),
       8},
      {"line continuing a ring closed by an arc",
       [&](Polyline& p) {
         ring_closed_by_an_arc(p);
         p.line_to(0, -3);
       },
       {{{-2, 0}, {2, 0}, {0, -3}}},
       {0},
       true,
       Envelope_2D(-2, -3, 2, 0),
       4 + 2 * std::sqrt(13.0)},
      {"run of segments continuing a ring closed by an arc",
       [&](Polyline& p) {
         ring_closed_by_an_arc(p);
         Polyline run;
         const Point_2D from[3] = {{2, 0}, {0, -3}, {-1, -3}};
         run.add_path(from, 3, true);
         p.add_segments_from_path(run, 0, 0, 2, false);
       },
       {{{-2, 0}, {2, 0}, {0, -3}, {-1, -3}}},
       {0},
       true,
       Envelope_2D(-2, -3, 2, 0),
       4 + std::sqrt(13.0) + 1 + std::sqrt(10.0)},
      {"lines appended into room reserved after a curve",
       [&](Polyline& p) {
         Polyline curved;
         curved.add_segment(arch, true);
         p.add(curved, false);
         p.reserve(p.get_point_count() + 5);
         p.line_to(5, 0);
         p.line_to(5, 1);
       },
       {{{0, 0}, {4, 0}, {5, 0}, {5, 1}}},
       {1},
       false,
       Envelope_2D(0, 0, 5, 1.5),
       arch_length + 2},
      {"line after removing the path before a curve",
       [&](Polyline& p) {
         p.reserve(16);
         const Point_2D line[2] = {{10, 10}, {11, 10}};
         p.add_path(line, 2, true);
         p.add_segment(arch, true);
         p.remove_path(0);
         p.line_to(5, 0);
         p.line_to(5, 1);
       },
       {{{0, 0}, {4, 0}, {5, 0}, {5, 1}}},
       {1},
       false,
       Envelope_2D(0, 0, 5, 1.5),
       arch_length + 2},
      {"line after removing a vertex before a ring closed by an arc",
       [&](Polyline& p) {
         p.reserve(16);
         p.add_segment(arch, true);
         p.line_to(4, -2);
         ring_closed_by_an_arc(p);
         p.remove_point(0, 2);
         p.line_to(0, -3);
         p.line_to(-1, -3);
       },
       {{{0, 0}, {4, 0}}, {{-2, 0}, {2, 0}, {0, -3}, {-1, -3}}},
       {1, 0},
       true,
       Envelope_2D(-2, -3, 4, 1.5),
       arch_length + 4 + std::sqrt(13.0) + 1 + std::sqrt(10.0)},
  };
  for (const Case& c : cases) {
    Polyline line;
    EXPECT_NO_THROW(c.build(line)) << c.name;
    EXPECT_EQ(paths_of(line), c.paths) << c.name;
    if (paths_of(line) != c.paths)
      continue;
    const int last = line.get_path_count() - 1;
    EXPECT_EQ(line.is_closed_path(last), c.closed) << c.name;
    for (int p = 0; p <= last; ++p) {
      EXPECT_EQ(line.get_number_of_curves(p), c.curves[p]) << c.name << " path " << p;
      if (!line.is_closed_path(p)) {
        EXPECT_FALSE(line.is_non_linear_segment(line.get_path_end(p) - 1))
            << c.name << " path " << p;
      }
    }
    Envelope_2D box;
    EXPECT_NO_THROW(line.query_envelope(box)) << c.name;
    EXPECT_EQ(box, c.box) << c.name;
    EXPECT_NEAR(line.calculate_length_2D(), c.length, 1e-14) << c.name;
    // The record reads back as a line that writes the same record (a closed
    // path comes back open, ending on its first vertex).
    std::shared_ptr<Byte_buffer> record;
    EXPECT_NO_THROW(record = Operator_export_to_wexo_shape::local()->execute(0, &line, nullptr))
        << c.name;
    if (!record)
      continue;
    std::shared_ptr<Wexo_ostrel::Geometry::Geometry> read =
        Operator_import_from_wexo_shape::local()->execute(
            0, Wexo_ostrel::Geometry::Geometry::enum_polyline, *record, nullptr);
    EXPECT_EQ(shape_record(static_cast<const Multi_path&>(*read)),
              std::vector<unsigned char>(record->data(), record->data() + record->size()))
        << c.name;
  }
  // A polygon's empty ring is closed: a vertex added to it leaves the ring
  // before, and its closing arc, as they were.
  Polygon polygon;
  polygon.add_segment(upper_half(), true);
  polygon.reverse_path(0);
  polygon.add_path(nothing, 0, true);
  polygon.line_to(5, 5);
  EXPECT_EQ(paths_of(polygon), (std::vector<std::vector<Point_2D>>{{{-2, 0}, {2, 0}}, {{5, 5}}}));
  EXPECT_EQ(polygon.get_number_of_curves(0), 1);
  EXPECT_NEAR(polygon.calculate_length_2D(), 4 + 2 * pi_value, 1e-14);
}

// Edit shape: loading geometries, reading them back, editing vertices and
// paths, close point filtering, ring measures and the y order.
#include "topology/edit_shape.h"
#include "index/segment_intersector.h"
#include "thrown_message.h"

#include "common/exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using VD = Vertex_description;

namespace {

// The walk is bounded by the path size and not by a -1 link, because the last vertex of a closed
// path links back to the first and would never end the loop. A path emptied by filtering has size
// 0, so it gives an empty list and no vertex is read.
std::vector<Point_2D> path_xy(const Edit_shape& shape, int path)
{
  std::vector<Point_2D> out;
  int v = shape.get_first_vertex(path);
  for (int i = 0; i < shape.get_path_size(path); ++i, v = shape.get_next_vertex(v))
    out.push_back(shape.get_xy(v));
  return out;
}

// Returns the geometry's handle, not the path's; callers take the path with get_first_path. The
// list must hold at least one point, since pts[0] is read unconditionally. Closing adds no vertex,
// so a list of three points gives a path of three vertices whether it is closed or not.
int add_polyline(Edit_shape& shape, const std::vector<Point_2D>& pts, bool closed = false)
{
  Polyline line;
  line.start_path(pts[0]);
  for (std::size_t i = 1; i < pts.size(); ++i)
    line.line_to(pts[i]);
  if (closed)
    line.close_path_with_line();
  return shape.add_geometry(line);
}

// There is no closing call because a polygon's paths are closed as they stand. The list must
// therefore not repeat its first point at the end, or the ring would hold that point as an extra
// vertex.
int add_ring(Edit_shape& shape, const std::vector<Point_2D>& pts)
{
  Polygon polygon;
  polygon.start_path(pts[0]);
  for (std::size_t i = 1; i < pts.size(); ++i)
    polygon.line_to(pts[i]);
  return shape.add_geometry(polygon);
}

} // namespace

TEST(Edit_shape, polygon_rings_become_circular_lists)
{
  // Two unit squares, one starting at x = 0 and one at x = 10, give 2 paths and 8 vertices, and
  // the envelope ends at 10 + 1 = 11.
  Polygon polygon;
  for (double off : {0.0, 10.0}) {
    polygon.start_path(off, 0);
    polygon.line_to(off, 1);
    polygon.line_to(off + 1, 1);
    polygon.line_to(off + 1, 0);
  }
  Edit_shape shape;
  int g = shape.add_geometry(polygon);
  EXPECT_EQ(shape.get_geometry_type(g), 27656);
  EXPECT_EQ(shape.get_path_count(g), 2);
  EXPECT_EQ(shape.get_point_count(g), 8);
  EXPECT_EQ(shape.get_total_point_count(), 8);
  // The list of paths ends with -1, while the vertices inside each ring have no such end: the last
  // links forward to the first and the first links back to the last.
  for (int p = shape.get_first_path(g); p != -1; p = shape.get_next_path(p)) {
    EXPECT_TRUE(shape.is_closed_path(p));
    EXPECT_EQ(shape.get_next_vertex(shape.get_last_vertex(p)), shape.get_first_vertex(p));
    EXPECT_EQ(shape.get_prev_vertex(shape.get_first_vertex(p)), shape.get_last_vertex(p));
  }
  shape.dbg_verify_integrity();
  EXPECT_EQ(shape.get_envelope_2D().xmax, 11.0);
}

TEST(Edit_shape, geometries_read_back_with_attributes_and_path_flags)
{
  // z and m are computed from the coordinates (x * 10 and y * 100), so the loop further down can
  // check them against the x and y read back. The ids are independent of position and show which
  // vertices came through and in which order.
  Vertex_description_ref d(Vertex_description_designer::get_vertex_description(
      (1 << VD::enum_xy) | (1 << VD::enum_z) | (1 << VD::enum_m) | (1 << VD::enum_id)));
  Polyline line(d.get());
  Point p(d.get());
  // The one Point is captured by reference and overwritten on each call, but it is returned by
  // value, so a vertex handed to the line is not changed by the next call.
  auto vertex = [&](double x, double y, int id) {
    p.set_xy(x, y);
    p.set_z(x * 10);
    p.set_m(y * 100);
    p.set_ID(id);
    return p;
  };
  line.start_path(vertex(0, 0, 1));
  line.line_to(vertex(1, 0, 2));
  line.line_to(vertex(1, 1, 3));
  line.close_path_with_line();
  line.start_path(vertex(5, 5, 4));
  line.line_to(vertex(6, 5, 5));
  // A path of one vertex is skipped on the way in.
  line.start_path(vertex(9, 9, 6));
  line.start_path(vertex(7, 7, 7));
  line.line_to(vertex(8, 7, 8));

  Edit_shape shape;
  Multi_point points;
  points.add(3, 4);
  int g = shape.add_geometry(line);
  int m = shape.add_geometry(points);
  // Four paths were started, and the one holding only vertex 6 is gone, which leaves 3 + 2 + 2 = 7
  // vertices.
  EXPECT_EQ(shape.get_path_count(g), 3);
  EXPECT_TRUE(shape.has_point_features());
  // The cast is unchecked and holds only because g was added as a polyline; the same goes for the
  // multipoint cast below.
  auto back = std::static_pointer_cast<Polyline>(shape.get_geometry(g));
  ASSERT_EQ(back->get_path_count(), 3);
  EXPECT_TRUE(back->is_closed_path(0));
  EXPECT_FALSE(back->is_closed_path(1));
  EXPECT_EQ(back->get_point_count(), 7);
  const int ids[] = {1, 2, 3, 4, 5, 7, 8};
  Point q;
  // The index runs through all paths in turn: 0 to 2 is the closed path, 3 and 4 the second, 5 and
  // 6 the third. Id 6 is absent from the expected list because its path was skipped.
  for (int i = 0; i < 7; ++i) {
    back->get_point_by_val(i, q);
    EXPECT_EQ(q.get_ID(), ids[i]);
    EXPECT_EQ(q.get_z(), q.get_x() * 10);
    EXPECT_EQ(q.get_m(), q.get_y() * 100);
  }
  auto mp = std::static_pointer_cast<Multi_point>(shape.get_geometry(m));
  ASSERT_EQ(mp->get_point_count(), 1);
  EXPECT_EQ(mp->get_xy(0), Point_2D(3, 4));
  EXPECT_EQ(mp->get_description()->get_attribute_count(), 4); // the shape's description

  using Wexo_ostrel::Common::Invalid_argument_exception;
  // A single point and a bare segment are refused with an exception instead of being turned into a
  // multipoint or a polyline.
  EXPECT_THROW(shape.add_geometry(Point(1, 1)), Invalid_argument_exception);
  EXPECT_THROW(shape.add_geometry(Line(0, 0, 1, 1)), Invalid_argument_exception);
}

TEST(Edit_shape, filter_close_points)
{
  struct Case {
    const char* name;
    std::vector<Point_2D> pts;
    bool closed;
    std::vector<Point_2D> kept;
    // In these cases the result is 0 when nothing is removed, -1 when only exact repeats are, and
    // 1 when a vertex at a real distance is, such as 0.5 against the tolerance of 1.0.
    int status;
  };
  const Case cases[] = {
      {"middle vertex close to the start",
       {{0, 0}, {0.5, 0}, {10, 0}},
       false,
       {{0, 0}, {10, 0}},
       1},
      {"two close vertices vanish", {{0, 0}, {0.5, 0}}, false, {}, 1},
      {"repeated ring vertex",
       {{0, 0}, {0, 5}, {0, 5}, {5, 5}, {5, 0}},
       true,
       {{0, 0}, {0, 5}, {5, 5}, {5, 0}},
       -1},
      {"nothing close", {{0, 0}, {0, 5}, {5, 5}}, false, {{0, 0}, {0, 5}, {5, 5}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edit_shape shape;
    int g = add_polyline(shape, c.pts, c.closed);
    // With false as the second argument a path that loses all its vertices stays in the geometry
    // at size 0. That is why the two-vertex case can still ask for the first path and compare it
    // with an empty list.
    int status = shape.filter_close_points(1.0, false);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(path_xy(shape, shape.get_first_path(g)), c.kept);
    shape.dbg_verify_integrity();
  }
  // With degenerate paths removed, the emptied path goes too.
  Edit_shape shape;
  // The same input as the case of two vanishing vertices; only the flag differs, and the geometry
  // now ends with no path at all.
  int g = add_polyline(shape, {{0, 0}, {0.5, 0}});
  shape.filter_close_points(1.0, true);
  EXPECT_EQ(shape.get_path_count(g), 0);
}

// A vertex repeated any number of times folds into one, wherever it stands
// on the path: the rest of the path stays as it was. Each pass walks only
// half the path forward, so a long run of repeats at the start is left to
// the backward walk, which once took the first vertex with the run and
// turned a line into its last segment, or removed a two-vertex line whole.
TEST(Edit_shape, filter_close_points_folds_runs_of_repeats)
{
  // A closed line and a ring are both circular, but one is a polyline path closed by a call and
  // the other a polygon path, so they are built by different helpers.
  enum Kind { open_line, closed_line, ring };
  struct Base {
    const char* name;
    Kind kind;
    std::vector<Point_2D> pts;
  };
  // Neighbouring vertices of each base lie 4 apart, well beyond the tolerance of 1.0, so only
  // inserted repeats may go. The line back at its start is open: its first and last vertices
  // coincide without being neighbours, and both must survive.
  const Base bases[] = {
      {"segment", open_line, {{0, 0}, {4, 0}}},
      {"open line", open_line, {{0, 0}, {4, 0}, {4, 4}}},
      {"line back at its start", open_line, {{0, 0}, {4, 0}, {4, 4}, {0, 0}}},
      {"closed line", closed_line, {{0, 0}, {4, 0}, {4, 4}}},
      {"ring", ring, {{0, 0}, {0, 4}, {4, 4}, {4, 0}}},
  };
  // Five bases, three positions, five run lengths and two flag values make 150 combinations. For
  // the segment, index 1 is also the last one, so its end is covered twice.
  for (const Base& base : bases)
    for (std::size_t at : {std::size_t(0), std::size_t(1), base.pts.size() - 1})
      for (int times = 2; times <= 6; ++times)
        for (bool remove_degenerate : {false, true}) {
          SCOPED_TRACE(std::string(base.name) + ", vertex " + std::to_string(at) + " " +
                       std::to_string(times) + " times" +
                       (remove_degenerate ? ", degenerate paths removed" : ""));
          std::vector<Point_2D> pts = base.pts;
          // Adding times - 1 copies in front of the vertex gives a run of times equal vertices.
          // For the segment with at = 1 and times = 3 the list becomes (0,0), (4,0), (4,0), (4,0).
          pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(at), times - 1, pts[at]);
          Edit_shape shape;
          const int g = base.kind == ring ? add_ring(shape, pts)
                                          : add_polyline(shape, pts, base.kind == closed_line);
          EXPECT_EQ(shape.filter_close_points(1.0, remove_degenerate), -1);
          EXPECT_EQ(shape.get_path_count(g), 1);
          // The count is checked with EXPECT so that one failing combination does not stop the
          // others, and this condition then keeps the path from being read when there is none.
          if (shape.get_path_count(g) == 1) {
            EXPECT_EQ(path_xy(shape, shape.get_first_path(g)), base.pts);
          }
          shape.dbg_verify_integrity();
        }
}

// The ends of a line keep their own attributes through the folding of
// their runs: a run of repeats at the start folds into its first copy,
// one at the end into its last, however long the run, so a line's start
// does not take the height of a later copy once the run outgrows the
// forward walk.
TEST(Edit_shape, filter_close_points_keeps_the_attributes_of_a_lines_ends)
{
  // The description must include z before the line is built, since the heights are what tells
  // coincident copies apart.
  Vertex_description_ref d(
      Vertex_description_designer::get_vertex_description((1 << VD::enum_xy) | (1 << VD::enum_z)));
  const std::vector<std::vector<Point_2D>> bases = {
      {{0, 0}, {4, 0}}, {{0, 0}, {4, 0}, {4, 4}}, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}};
  for (const auto& base : bases)
    for (bool at_start : {true, false})
      for (int times = 2; times <= 8; ++times) {
        SCOPED_TRACE(std::to_string(base.size()) + " vertices, " + std::to_string(times) +
                     (at_start ? " copies of the start" : " copies of the end"));
        // Each vertex (each copy) has a height of its own: 1, 2, 3, ...
        std::vector<Point_2D> pts = base;
        const std::size_t at = at_start ? 0 : base.size() - 1;
        // With the segment and three copies of its start, the heights are 1, 2, 3 for the copies
        // and 4 for the end; the fold must leave 1 and 4. With three copies of the end, the start
        // has 1 and the copies 2, 3, 4, and again 1 and 4 must remain.
        pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(at),
                   static_cast<std::size_t>(times - 1), base[at]);
        Polyline line(d.get());
        Point p(d.get());
        for (std::size_t i = 0; i < pts.size(); ++i) {
          p.set_xy(pts[i]);
          p.set_z(static_cast<double>(i + 1));
          if (i == 0)
            line.start_path(p);
          else
            line.line_to(p);
        }
        Edit_shape shape;
        const int g = shape.add_geometry(line);
        // Exact repeats fold even at a tolerance of zero, and the result is -1 as for any
        // filtering that removes nothing but repeats.
        EXPECT_EQ(shape.filter_close_points(0.0, true), -1);
        // ASSERT is needed here, as the lines below read vertices of the path and would have none
        // to read if it were gone.
        ASSERT_EQ(shape.get_path_count(g), 1);
        const int path = shape.get_first_path(g);
        EXPECT_EQ(path_xy(shape, path), base);
        EXPECT_EQ(shape.get_attribute_as_dbl(VD::enum_z, shape.get_first_vertex(path), 0), 1.0);
        // Heights count up from 1, so the last input vertex has a height equal to the number of
        // input points, whichever end the run is at.
        EXPECT_EQ(shape.get_attribute_as_dbl(VD::enum_z, shape.get_last_vertex(path), 0),
                  static_cast<double>(pts.size()));
        shape.dbg_verify_integrity();
      }
}

TEST(Edit_shape, split_segment_at_parameters_interpolates_attributes)
{
  Vertex_description_ref d(
      Vertex_description_designer::get_vertex_description((1 << VD::enum_xy) | (1 << VD::enum_z)));
  Polyline line(d.get());
  Point p(d.get());
  p.set_xy(0, 0);
  p.set_z(0);
  line.start_path(p);
  p.set_xy(4, 0);
  p.set_z(8);
  line.line_to(p);
  Edit_shape shape;
  int g = shape.add_geometry(line);
  int path = shape.get_first_path(g);
  // The parameters 0 and 1 fall on the existing ends and add no vertex, so four parameters give
  // two splits. On a segment of length 4, 0.25 lands at x = 1 and 0.75 at x = 3; the height,
  // running from 0 to 8, becomes 2 and 6 there. The 1 standing before 0.75 must not end the
  // splitting early.
  const double t[] = {0, 0.25, 1, 0.75};
  EXPECT_EQ(shape.split_segment(shape.get_first_vertex(path), t, 4), 2);
  EXPECT_EQ(path_xy(shape, path), (std::vector<Point_2D>{{0, 0}, {1, 0}, {3, 0}, {4, 0}}));
  int v = shape.get_next_vertex(shape.get_first_vertex(path));
  EXPECT_EQ(shape.get_attribute_as_dbl(VD::enum_z, v, 0), 2.0);
  EXPECT_EQ(shape.get_attribute_as_dbl(VD::enum_z, shape.get_next_vertex(v), 0), 6.0);
  // The last vertex of an open path starts no segment, so there is nothing to split and the call
  // throws.
  EXPECT_THROW(shape.split_segment(shape.get_last_vertex(path), t, 4),
               Wexo_ostrel::Common::Invalid_argument_exception);
}

TEST(Edit_shape, split_segment_by_intersector_results_in_both_directions)
{
  // The intersector is given the segment from (0,0) to (4,0) in both rounds, while the path stores
  // it reversed in the second. The forward flag tells split_segment whether the two directions
  // agree.
  for (bool forward : {true, false}) {
    Edit_shape shape;
    int g = add_polyline(shape, forward ? std::vector<Point_2D>{{0, 0}, {4, 0}}
                                        : std::vector<Point_2D>{{4, 0}, {0, 0}});
    add_polyline(shape, {{2, -1}, {2, 1}});
    Segment_intersector si;
    Line a(0, 0, 4, 0), b(2, -1, 2, 1);
    // Push order sets the index used later: the horizontal segment is 0, and that 0 is what the
    // result count and split_segment are asked for.
    si.push_segment(a);
    si.push_segment(b);
    si.intersect(0.001, true);
    // The crossing at (2,0) cuts the segment into two pieces, which means one new vertex and a
    // path of three.
    ASSERT_EQ(si.get_result_segment_count(0), 2);
    int path = shape.get_first_path(g);
    shape.split_segment(shape.get_first_vertex(path), si, 0, forward);
    auto pts = path_xy(shape, path);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[1], Point_2D(2, 0));
  }
}

TEST(Edit_shape, ring_area_follows_edits_and_reversal)
{
  Edit_shape shape;
  // The points run clockwise, and that order gives a positive area here; the same square listed
  // counter-clockwise at the end of the test gives -1.
  int g = add_ring(shape, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  int path = shape.get_first_path(g);
  EXPECT_EQ(shape.get_ring_area(path), 1.0);
  EXPECT_EQ(shape.get_ring_area(path), 1.0); // cached
  // Moving a vertex and reversing the ring must not return the stale area.
  shape.set_xy(shape.get_first_vertex(path), -1, 0);
  // With the first vertex at (-1,0) the ring is a trapezoid with parallel sides 2 and 1 and height
  // 1, so its area is (2 + 1) / 2 = 1.5.
  EXPECT_EQ(shape.get_ring_area(path), 1.5);
  shape.reverse_ring_internal_(shape.get_first_vertex(path));
  EXPECT_EQ(shape.get_ring_area(path), -1.5);

  Edit_shape reversed;
  int r = add_ring(reversed, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  EXPECT_EQ(reversed.get_ring_area(reversed.get_first_path(r)), -1.0);
}

TEST(Edit_shape, sub_length_walks_the_path_not_the_rows)
{
  Edit_shape shape;
  int g = add_polyline(shape, {{0, 0}, {10, 0}, {10, 10}});
  int path = shape.get_first_path(g);
  int a = shape.get_first_vertex(path);
  int b = shape.get_next_vertex(a);
  int c = shape.get_next_vertex(b);
  // A vertex inserted before the start gets a higher row than the rest.
  Point p(-5, 0);
  int z = shape.insert_vertex_(path, a, &p);
  // This makes sure the setup is what the test needs: z comes first on the path but last by row,
  // so a sum that followed the rows would go wrong.
  EXPECT_GT(shape.get_vertex_index(z), shape.get_vertex_index(c));
  // The way from (-5,0) through (0,0) and (10,0) to (10,10) is 5 + 10 + 10 = 25.
  EXPECT_EQ(shape.calculate_sub_length_2D(path, z, c), 25.0);
  EXPECT_EQ(shape.calculate_sub_length_2D(path, b, b), 0.0);
  // Going from c to a would mean passing the end of the path, and an open path has no link from
  // its last vertex to its first.
  EXPECT_EQ(thrown_message([&] { shape.calculate_sub_length_2D(path, c, a); }),
            "cannot iterate across an open path");

  Edit_shape ring;
  int rg = add_ring(ring, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  int rp = ring.get_first_path(rg);
  int last = ring.get_last_vertex(rp);
  // On a ring the walk may pass the end: from (1,0) to (0,0) and on to (0,1), which is 1 + 1 = 2.
  EXPECT_EQ(ring.calculate_sub_length_2D(rp, last, ring.get_next_vertex(ring.get_first_vertex(rp))),
            2.0);
}

TEST(Edit_shape, vertex_and_path_edits_keep_counts)
{
  Edit_shape shape;
  int g = add_polyline(shape, {{0, 0}, {1, 0}, {2, 0}});
  int path = shape.get_first_path(g);
  // Closing and reopening change only the links between the two end vertices; the path keeps its
  // three vertices, as the count of 4 after one more point confirms.
  shape.set_closed_path(path, true);
  EXPECT_EQ(shape.get_next_vertex(shape.get_last_vertex(path)), shape.get_first_vertex(path));
  shape.set_closed_path(path, false);
  EXPECT_EQ(shape.get_next_vertex(shape.get_last_vertex(path)), -1);
  EXPECT_EQ(shape.get_prev_vertex(shape.get_first_vertex(path)), -1);

  int lone = shape.insert_path(g, -1);
  int v = shape.add_point(lone, Point(5, 5));
  EXPECT_EQ(shape.get_point_count(g), 4);
  // Removing the only vertex leaves the path in the geometry, empty, with -1 for both ends. The
  // caller has to expect such paths when it starts from get_first_vertex.
  shape.remove_vertex(v, true);
  EXPECT_EQ(shape.get_first_vertex(lone), -1);
  EXPECT_EQ(shape.get_last_vertex(lone), -1);
  EXPECT_EQ(shape.get_path_size(lone), 0);
  int other = shape.create_geometry(Geometry::enum_polyline);
  // The three vertices move with their path from one geometry's count to the other's. What stays
  // in g is the empty path, so its point count drops to 0.
  shape.move_path(other, -1, path);
  EXPECT_EQ(shape.get_point_count(g), 0);
  EXPECT_EQ(shape.get_point_count(other), 3);
  shape.dbg_verify_integrity();
  // The path now belongs to the other geometry, so it cannot mark a position in g.
  EXPECT_THROW(shape.insert_path(g, path), Wexo_ostrel::Common::Invalid_argument_exception);
  // The first geometry in the list is removed, so the head of the list must move on to the next
  // one.
  shape.remove_geometry(g);
  EXPECT_EQ(shape.get_first_geometry(), other);
}

TEST(Edit_shape, user_indices_and_weights)
{
  Edit_shape shape;
  int g = add_polyline(shape, {{0, 0}, {1, 0}});
  int v = shape.get_first_vertex(shape.get_first_path(g));
  int w = shape.get_next_vertex(v);
  int column = shape.create_user_index();
  // An entry that was never set reads as -1, so -1 cannot be told apart from a stored -1.
  EXPECT_EQ(shape.get_user_index(v, column), -1);
  shape.set_user_index(v, column, 42);
  EXPECT_EQ(shape.get_user_index(v, column), 42);
  shape.transfer_all_data_to_the_vertex(v, w);
  EXPECT_EQ(shape.get_user_index(w, column), 42);
  shape.remove_user_index(column);
  EXPECT_EQ(shape.create_user_index(), column); // the freed slot comes back
  // The column has the same number as before, but the 42 stored under it must not show through: a
  // reused slot starts again at -1.
  EXPECT_EQ(shape.get_user_index(v, column), -1);

  int pc = shape.create_path_user_index();
  shape.set_path_user_index(shape.get_first_path(g), pc, 3);
  EXPECT_EQ(shape.get_path_user_index(shape.get_first_path(g), pc), 3);
  int gc = shape.create_geometry_user_index();
  shape.set_geometry_user_index(g, gc, 9);
  EXPECT_EQ(shape.get_geometry_user_index(g, gc), 9);

  shape.set_weight(v, 0.5);
  // A weight of 0.5 reads back as 1.0, while 2.0 below is kept as given. The other vertex, whose
  // weight is never set, also has 1.0.
  EXPECT_EQ(shape.get_weight(v), 1.0);
  shape.set_weight(v, 2.0);
  EXPECT_EQ(shape.get_weight(v), 2.0);
  EXPECT_EQ(shape.get_weight(w), 1.0);
}

TEST(Edit_shape, vertices_sort_by_y_then_x_then_path)
{
  Edit_shape shape;
  Dynamic_array<int, 10> vertices;
  // 40 vertices on one row (bucket step skipped), then a spread set.
  for (int i = 0; i < 40; ++i)
    add_polyline(shape, {{double((i * 17) % 40), 5}, {double((i * 17) % 40), 5}});
  // Each line contributes its point twice, so the array holds 80 vertices. As 17 and 40 share no
  // factor, the 40 x values are all different and arrive out of order.
  auto it = shape.query_vertex_iterator();
  for (int v = it.next(); v != -1; v = it.next())
    vertices.add(v);
  shape.sort_vertices_simple_by_y_(vertices, 0, vertices.size());
  for (int i = 1; i < vertices.size(); ++i) {
    const Point_2D& a = shape.get_xy(vertices[i - 1]);
    const Point_2D& b = shape.get_xy(vertices[i]);
    // All y values are 5, so x decides. Equal x occurs only for the two vertices of one line,
    // which share a path, hence the <= on the paths.
    ASSERT_TRUE(a.x < b.x || (a.x == b.x && shape.get_path_from_vertex(vertices[i - 1]) <=
                                                shape.get_path_from_vertex(vertices[i])));
  }
  Edit_shape spread;
  Dynamic_array<int, 10> sv;
  // The strides 37 and 53 with the moduli 101 and 97 scatter the 200 points, and since i and i +
  // 97 have the same y, x has to settle some of the order too.
  std::vector<Point_2D> pts;
  for (int i = 0; i < 200; ++i)
    pts.emplace_back((i * 37) % 101, (i * 53) % 97);
  add_polyline(spread, pts);
  auto it2 = spread.query_vertex_iterator();
  for (int v = it2.next(); v != -1; v = it2.next())
    sv.add(v);
  spread.sort_vertices_simple_by_y_(sv, 0, sv.size());
  for (int i = 1; i < sv.size(); ++i)
    ASSERT_LE(spread.compare_vertices_simple_x_(sv[i - 1], sv[i]), 0);

  // Of chosen geometries only, each vertex once.
  int other = add_ring(spread, {{0, 0}, {0, 1}, {1, 1}});
  Dynamic_array<int, 10> chosen, merged;
  chosen.add(other);
  // Only the ring's three vertices may come out, each once although the ring is circular. (0,1)
  // and (1,1) tie on y, and the smaller x goes first, which puts (1,1) last.
  spread.sort_vertices_simple_by_y_heap_merge(merged, &chosen);
  ASSERT_EQ(merged.size(), 3);
  EXPECT_EQ(spread.get_xy(merged[0]), Point_2D(0, 0));
  EXPECT_EQ(spread.get_xy(merged[2]), Point_2D(1, 1));
  // A null list stands for all geometries: 200 + 3 = 203. The array still held three entries from
  // the call before, so the count also shows that the output is replaced and not appended to.
  spread.sort_vertices_simple_by_y_heap_merge(merged, nullptr);
  EXPECT_EQ(merged.size(), 203);
}

TEST(Edit_shape, vertex_iterator_skips_point_geometries_on_request)
{
  Edit_shape shape;
  // The multipoint lies between the line and the ring, so skipping it must carry on to a later
  // geometry. The counts are 2 + 1 + 3 = 6 with it and 5 without.
  add_polyline(shape, {{0, 0}, {1, 0}});
  Multi_point mp;
  mp.add(9, 9);
  shape.add_geometry(mp);
  add_ring(shape, {{0, 0}, {0, 1}, {1, 1}});
  int all = 0, paths_only = 0;
  auto it = shape.query_vertex_iterator();
  for (int v = it.next(); v != -1; v = it.next())
    ++all;
  auto it2 = shape.query_vertex_iterator(true);
  for (int v = it2.next(); v != -1; v = it2.next())
    ++paths_only;
  EXPECT_EQ(all, 6);
  EXPECT_EQ(paths_only, 5);
}

TEST(Edit_shape, vertex_iterator_resumes_at_a_vertex_and_copies_rearm)
{
  Edit_shape shape;
  const int line = add_polyline(shape, {{0, 0}, {1, 0}, {2, 0}});
  const int ring = add_ring(shape, {{5, 5}, {5, 6}, {6, 6}, {6, 5}});
  const int tail = add_polyline(shape, {{9, 9}, {9, 8}});
  // The iterator is taken by value, so draining it here does not advance the caller's own.
  auto xs = [&](Edit_shape::Vertex_iterator it) {
    std::vector<Point_2D> out;
    for (int v = it.next(); v != -1; v = it.next())
      out.push_back(shape.get_xy(v));
    return out;
  };
  const int ring_path = shape.get_first_path(ring);
  const int r0 = shape.get_first_vertex(ring_path);
  // Two steps from (5,5) lead to (6,6), the middle of the ring, from which both cases resume.
  const int r2 = shape.get_next_vertex(shape.get_next_vertex(r0));
  struct Case {
    const char* name;
    // The ring counts as finished when the walk comes back to this vertex. Starting at (6,6), the
    // value r0 stops it after (6,5), while r2 lets it pass (5,5) and (5,6) as well.
    int first_vertex;
    std::vector<Point_2D> expected;
  } cases[] = {
      // Resumed inside the ring, the walk ends the ring where it would have
      // and goes on with the next geometry; the line before is not visited.
      {"resume within the ring", r0, {{6, 6}, {6, 5}, {9, 9}, {9, 8}}},
      // With the resume vertex as the ring's first vertex it goes round once.
      {"go round from the middle", r2, {{6, 6}, {6, 5}, {5, 5}, {5, 6}, {9, 9}, {9, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto it =
        Edit_shape::Vertex_iterator::create(&shape, ring, ring_path, r2, c.first_vertex, 2, false);
    EXPECT_EQ(xs(it), c.expected);
  }
  // The count runs on within the path and starts again with the next one.
  auto it = Edit_shape::Vertex_iterator::create(&shape, ring, ring_path, r2, r0, 2, false);
  // The iterator was created with a count of 2, for the two vertices ahead of r2, so returning r2
  // brings it to 3.
  EXPECT_EQ(it.next(), r2);
  EXPECT_EQ(it.current_count(), 3);
  EXPECT_EQ(it.current_geometry(), ring);
  it.next();
  EXPECT_EQ(it.current_count(), 4);
  // A copy stands where the original stands: its first call returns the
  // vertex the original returned last, with the same count.
  Edit_shape::Vertex_iterator copy(it);
  const int last = shape.get_next_vertex(r2);
  EXPECT_EQ(copy.next(), last);
  EXPECT_EQ(copy.current_count(), 4);
  // Stepping the copy has not moved the original, which leaves the ring for the next geometry,
  // where the count is 1 again.
  EXPECT_EQ(it.next(), shape.get_first_vertex(shape.get_first_path(tail)));
  EXPECT_EQ(it.current_count(), 1);
  EXPECT_EQ(it.current_geometry(), tail);
  // A fresh iterator counts from the first vertex of the first path.
  auto fresh = shape.query_vertex_iterator();
  EXPECT_EQ(fresh.next(), shape.get_first_vertex(shape.get_first_path(line)));
  EXPECT_EQ(fresh.current_count(), 1);
}

TEST(Edit_shape, envelope_form_takes_only_the_points_inside)
{
  Multi_point mp;
  for (int i = 0; i < 6; ++i)
    mp.add(i, 0);
  struct Case {
    Envelope_2D envelope;
    std::vector<Point_2D> kept;
  };
  const Case cases[] = {
      {Envelope_2D(-1, -1, 9, 1), {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
      {Envelope_2D(1, 0, 2, 0), {{1, 0}, {2, 0}}}, // closed bounds
      {Envelope_2D(10, 10, 11, 11), {}},
  };
  for (const Case& c : cases) {
    Edit_shape shape;
    // The geometry is created even when no point lies inside; it then has no path, so the loop
    // must not go on to read one.
    int g = shape.add_geometry(mp, c.envelope);
    if (c.kept.empty()) {
      EXPECT_EQ(shape.get_path_count(g), 0);
      continue;
    }
    ASSERT_EQ(shape.get_path_count(g), 1);
    EXPECT_EQ(path_xy(shape, shape.get_first_path(g)), c.kept);
  }
}

// Segment iteration over polylines and polygons.
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "model/multi_path_impl.h"
#include "model/multi_path_segment_iterator_impl.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using VD = Vertex_description;

namespace {

// The same three vertices serve both kinds: a polyline made here has the two segments (0, 0)-(1,
// 0) and (1, 0)-(1, 1), a polygon a third that closes it from (1, 1) back to (0, 0).
template <class M>
M triangle()
{
  M m;
  m.start_path(0, 0);
  m.line_to(1, 0);
  m.line_to(1, 1);
  return m;
}

} // namespace

TEST(Segment_iterator, empty_and_short_paths)
{
  Polyline empty;
  auto it = empty.query_segment_iterator();
  EXPECT_FALSE(it.next_path());
  Polyline one;
  const Point_2D p(3, 3);
  // A path of one point still counts as a path, so next_path() enters it, but it has no segment;
  // asking for one throws instead of returning null.
  one.add_path(&p, 1, true);
  auto it1 = one.query_segment_iterator();
  ASSERT_TRUE(it1.next_path());
  EXPECT_FALSE(it1.has_next_segment());
  EXPECT_THROW(it1.next_segment(), Common::Out_of_range_exception);
  EXPECT_FALSE(it1.next_path());
}

TEST(Segment_iterator, open_and_closed_paths)
{
  Polyline line = triangle<Polyline>();
  auto it = line.query_segment_iterator();
  ASSERT_TRUE(it.next_path());
  int n = 0;
  while (it.has_next_segment()) {
    it.next_segment();
    ++n;
  }
  EXPECT_EQ(n, 2);
  EXPECT_FALSE(it.is_closing_segment());

  Polygon ring = triangle<Polygon>();
  auto r = ring.query_segment_iterator();
  ASSERT_TRUE(r.next_path());
  // Kept beyond the loop to look at the last segment; the iterator takes no further step before s
  // is read.
  const Segment* s = nullptr;
  n = 0;
  while (r.has_next_segment()) {
    s = r.next_segment();
    ++n;
  }
  EXPECT_EQ(n, 3);
  EXPECT_TRUE(r.is_closing_segment());
  EXPECT_TRUE(r.is_last_segment_in_path());
  // The closing segment runs from vertex 2 to the path's first vertex, so its end index is the
  // smaller one.
  EXPECT_EQ(r.get_end_point_index(), 0);
  EXPECT_EQ(r.get_start_point_index(), 2);
  EXPECT_EQ(s->get_end_xy(), Point_2D(0, 0));
  EXPECT_EQ(s->get_start_xy(), Point_2D(1, 1));
}

TEST(Segment_iterator, circulator_mode)
{
  Polygon ring;
  ring.add_envelope(Envelope_2D(0, 0, 1, 1), false);
  auto it = ring.query_segment_iterator();
  ASSERT_TRUE(it.next_path());
  // Set once the path is entered: stepping then goes round this one ring.
  it.set_circulator(true);
  Point_2D first = it.next_segment()->get_start_xy();
  // With the call above, these three hand out all four sides of the box.
  for (int i = 0; i < 3; ++i)
    it.next_segment();
  EXPECT_EQ(it.next_segment()->get_start_xy(), first); // the fifth call wraps
  // Wrap-around stepping is still on after the reset, so stepping back from before the first
  // segment gives the last one; the open line below, without it, throws.
  it.reset_to_first_segment();
  EXPECT_EQ(it.previous_segment()->get_start_xy(), Point_2D(1, 0)); // the last segment

  Polyline line = triangle<Polyline>();
  auto l = line.query_segment_iterator();
  ASSERT_TRUE(l.next_path());
  EXPECT_THROW(l.previous_segment(), Common::Out_of_range_exception);
}

TEST(Segment_iterator, positioning)
{
  Polyline p;
  const Point_2D a[3] = {{0, 0}, {1, 0}, {2, 0}};
  const Point_2D b[4] = {{0, 5}, {1, 5}, {2, 5}, {3, 5}};
  p.add_path(a, 3, true);
  p.add_path(b, 4, true);
  // Vertices are numbered through all paths: path 0 holds 0 to 2 and path 1 holds 3 to 6, so
  // vertex 4 is the second point of path 1 and 7 is one past the end.
  auto it = p.query_segment_iterator_at_vertex(4);
  EXPECT_EQ(it.next_segment()->get_start_xy(), Point_2D(1, 5));
  EXPECT_EQ(it.get_start_point_index(), 4);
  EXPECT_EQ(it.get_path_index(), 1);
  EXPECT_THROW(p.query_segment_iterator_at_vertex(7), Common::Out_of_range_exception);
  EXPECT_THROW(p.query_segment_iterator_at_vertex(-1), Common::Out_of_range_exception);

  it.reset_to_vertex(1, 1); // a wrong hint still finds path 0
  EXPECT_EQ(it.get_path_index(), 0);
  EXPECT_EQ(it.next_segment()->get_start_xy(), Point_2D(1, 0));

  // This leaves path 1 still to be entered, by previous_path(), and stepping back then begins at
  // the path's end: the segment from (2, 5) to (3, 5).
  it.reset_to_last_path();
  ASSERT_TRUE(it.previous_path());
  EXPECT_EQ(it.get_path_index(), 1);
  EXPECT_EQ(it.previous_segment()->get_start_xy(), Point_2D(2, 5));
  EXPECT_THROW(it.reset_to_path(3), Common::Out_of_range_exception);
  EXPECT_THROW(it.reset_to_path(-1), Common::Out_of_range_exception);
  // The next_path() that follows enters path 1 itself, not the one after it.
  it.reset_to_path(1);
  ASSERT_TRUE(it.next_path());
  EXPECT_EQ(it.get_path_index(), 1);
  it.reset_to_first_path();
  ASSERT_TRUE(it.next_path());
  EXPECT_EQ(it.get_path_index(), 0);
}

TEST(Segment_iterator, copies_stand_where_the_source_stands)
{
  Polygon ring;
  ring.add_envelope(Envelope_2D(0, 0, 2, 1), false);
  auto it = ring.query_segment_iterator();
  ASSERT_TRUE(it.next_path());
  it.next_segment();
  it.next_segment();
  // The iterator stands between segments: two steps on and one back leave it before the second
  // segment, which both it and its copy must hand out next.
  it.previous_segment();
  Multi_path::Segment_iterator copy(it);
  Point_2D from_copy = copy.next_segment()->get_start_xy();
  EXPECT_EQ(it.next_segment()->get_start_xy(), from_copy);

  Polygon other;
  other.add_envelope(Envelope_2D(0, 0, 1, 1), false);
  auto foreign = other.query_segment_iterator();
  // A position can only be taken over from an iterator on the same geometry; one on another
  // polygon is refused.
  EXPECT_THROW(it.get_impl_()->reset_to(*foreign.get_impl_()), Common::Invalid_call_exception);
}

TEST(Segment_iterator, curves_and_attributes)
{
  Polyline p;
  Point a(0, 0);
  a.set_m(1);
  Point b(2, 0);
  b.set_m(3);
  p.start_path(a);
  p.line_to(b);
  auto it = p.query_segment_iterator();
  ASSERT_TRUE(it.next_path());
  // The only segment is straight, so the search for a curve runs to the path's end and uses it up;
  // hence the reset before the segment is read.
  EXPECT_EQ(it.next_curve(), nullptr);
  EXPECT_FALSE(it.has_next_segment());
  it.reset_to_first_segment();
  const Segment* s = it.next_segment();
  // Halfway between m = 1 and m = 3.
  EXPECT_EQ(s->get_attribute_as_dbl(0.5, VD::enum_m, 0), 2.0);
}

TEST(Segment_iterator, limited_iteration_scans_for_the_envelope)
{
  Polyline p;
  Point_2D pts[5] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
  p.add_path(pts, 5, true);
  auto& storage = static_cast<const Multi_path_impl&>(*p.get_impl_());
  auto limited = storage.query_limited_segment_iterator(Envelope_2D(1.5, -1, 2.5, 1));
  std::vector<Point_2D> starts;
  // This iterator needs no next_path() and ends with null.
  while (Segment* s = limited->next_segment())
    starts.push_back(s->get_start_xy());
  // The box spans x from 1.5 to 2.5: the first segment ends at 1 and the last starts at 3, so only
  // the two between them reach it.
  EXPECT_EQ(starts, (std::vector<Point_2D>{{1, 0}, {2, 0}}));
}

// Every segment handed out must carry the vertices its indices name, whether
// the iterator steps on, steps back, jumps or crosses storage blocks.
TEST(Segment_iterator, segments_match_their_vertices_in_every_walk)
{
  Polyline p;
  // The one-point path gives no segment and must be passed over; the long ones are there to cross
  // storage blocks.
  const int sizes[] = {20000, 1, 3, 17000};
  for (int path = 0; path < 4; ++path) {
    p.start_path(path * 100.0, 0.0);
    for (int k = 1; k < sizes[path]; ++k)
      p.line_to(path * 100.0 + k, k * 0.25);
  }
  p.close_path_with_line(); // the last path gets a closing segment
  // The iterator comes by reference, so its indices are read after the step made in the call's
  // other argument.
  auto check = [&p](const Multi_path::Segment_iterator& it, const Segment* s) {
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->get_start_xy(), p.get_xy(it.get_start_point_index()));
    EXPECT_EQ(s->get_end_xy(), p.get_xy(it.get_end_point_index()));
  };
  auto it = p.query_segment_iterator();
  int count = 0;
  while (it.next_path())
    while (it.has_next_segment()) {
      check(it, it.next_segment());
      ++count;
    }
  // That is 19999 + 0 + 2 + 17000, the closing segment included.
  EXPECT_EQ(count, p.get_segment_count());
  EXPECT_TRUE(it.is_closing_segment());

  auto back = p.query_segment_iterator();
  back.reset_to_last_path();
  ASSERT_TRUE(back.previous_path());
  back.reset_to_last_segment();
  for (int k = 0; k < 5; ++k)
    check(back, back.previous_segment());
  check(back, back.next_segment()); // the segment just handed back, again
  check(back, back.next_segment());

  auto jump = p.query_segment_iterator_at_vertex(16383); // at a block edge
  check(jump, jump.next_segment());
  check(jump, jump.next_segment());
  jump.reset_to_vertex(5);
  check(jump, jump.next_segment());
  EXPECT_EQ(jump.get_start_point_index(), 5);
  // The copy steps on alone; jump stays just past segment 5.
  auto copy = jump;
  check(copy, copy.next_segment());
  EXPECT_EQ(copy.get_start_point_index(), 6);

  // A moved iterator walks on from where its source stood.
  Multi_path::Segment_iterator moved(std::move(copy));
  check(moved, moved.next_segment());
  EXPECT_EQ(moved.get_start_point_index(), 7);
  // Assignment drops the position past 7 and takes jump's, so the next start is 6.
  moved = std::move(jump);
  check(moved, moved.next_segment());
  EXPECT_EQ(moved.get_start_point_index(), 6);

  // Switching to wrap-around stepping in the closed last path, past its
  // closing segment and around again.
  auto ring = p.query_segment_iterator_at_vertex(p.get_point_count() - 3);
  ring.next_segment();
  ring.set_circulator(true);
  // From the third vertex before the end, already passed, these start at the last two vertices,
  // then at the path's first and second.
  for (int k = 0; k < 4; ++k)
    check(ring, ring.next_segment());
  EXPECT_EQ(ring.get_start_point_index(), p.get_path_start(p.get_path_count() - 1) + 1);
  // Switching back keeps the place, so the walk goes on at the third vertex.
  ring.set_circulator(false);
  check(ring, ring.next_segment());
  EXPECT_EQ(ring.get_start_point_index(), p.get_path_start(p.get_path_count() - 1) + 2);
}

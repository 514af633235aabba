// The polyline cutter. Cracking and clustering first make every meeting of
// cuttee and cutter a vertex of both with identical coordinates, so the
// events are found by one sort of all vertices and exact comparison, and
// their parameters are always 0 or 1. The walk then consumes the events in
// order along the cuttee with a cursor that never moves back.
#include "operators/cutter.h"

#include "topology/crack_and_cluster.h"

#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/segment_buffer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Splits a cuttee polyline where a cutter polyline crosses, touches or overlaps it, and reports
// each piece with its side and the places where it starts and ends. cut_polyline puts both lines
// into one Edit_shape, the cuttee first, and cracks them. get_cut_events_ then pairs up coinciding
// vertices and lists the events in order along the cuttee. cut_ walks the cuttee's segments and
// those events together, asks classify_ how the lines pass each other, and emits the pieces. The
// event lists are tied to the shape by user indexes that hold the first event of a vertex.
constexpr double nan_ = std::numeric_limits<double>::quiet_NaN();

// Does nothing: a pair may share the caller's cuttee without owning it.
struct Null_deleter {
  void operator()(const void*) const {}
};

// Sides are 0 for left and 1 for right. The other states (2 overlap, 3 undetermined, 4 not cut
// yet) have no opposite and give 3.
int opposite_side(int state)
{
  return state == 1 ? 0 : state == 0 ? 1 : 3;
}

// f(vertex) for every vertex of the shape: geometries, their paths and the
// paths' vertices, each in order.
template <class F>
void for_each_vertex(const Edit_shape& shape, F&& f)
{
  for (int g = shape.get_first_geometry(); g != -1; g = shape.get_next_geometry(g))
    for (int p = shape.get_first_path(g); p != -1; p = shape.get_next_path(p))
      for (int v = shape.get_first_vertex(p), i = 0, n = shape.get_path_size(p); i < n;
           ++i, v = shape.get_next_vertex(v))
        f(v);
}

} // namespace

// Segments and directions.

void Cutter::segment_at_(const Edit_shape& shape, int vertex, Line& line)
{
  // The vertex stands for the segment that starts at it, so it must not be the last one of its
  // path.
  const int next = shape.get_next_vertex(vertex);
  GEOMETRY_RELEASE_ASSERT(next != -1);
  Point p;
  shape.query_point(vertex, p);
  line.set_start(p);
  shape.query_point(next, p);
  line.set_end(p);
}

Point_2D Cutter::tangent_(const Edit_shape& shape, int vertex, double t)
{
  Line line;
  shape.query_line_connector(vertex, line);
  Point_2D d = line.get_tangent_(t);
  // Unit length lets classify_ compare directions with ==: segments from (0, 0) to (2, 0) and to
  // (5, 0) both give (1, 0).
  d.normalize();
  return d;
}

int Cutter::intersect_segments_(const Edit_shape& shape, int cuttee_vertex, int cutter_vertex,
                                double cuttee_t[2], double cutter_t[2])
{
  Line a, b;
  shape.query_line_connector(cuttee_vertex, a);
  shape.query_line_connector(cutter_vertex, b);
  std::vector<double> ta(2), tb(2);
  // Tolerance 0 is enough because cracking has already given both lines identical vertices. One
  // common point gives count 1 and an overlap gives 2. For a cuttee segment (0, 0)-(1, 0) and a
  // cutter segment (1, 0)-(1, 1) the parameters are 1 and 0, with NaN in the second slots.
  const int count = a.intersect_(b, nullptr, &ta, &tb, 0.0);
  // The segments share a vertex.
  GEOMETRY_RELEASE_ASSERT(count > 0);
  for (int i = 0; i < 2; ++i) {
    cuttee_t[i] = i < count ? ta[static_cast<std::size_t>(i)] : nan_;
    cutter_t[i] = i < count ? tb[static_cast<std::size_t>(i)] : nan_;
  }
  return count;
}

void Cutter::add_event_(int index, Edit_shape* shape, Events& events, int count, int cuttee_path,
                        int cuttee_vertex, const double cuttee_t[2], int cutter_path,
                        int cutter_vertex, const double cutter_t[2])
{
  const bool overlap = count == 2;
  events.add(cut_event(cuttee_vertex, cuttee_path, cuttee_t[0], overlap ? cuttee_t[1] : nan_,
                       overlap ? 2 : 1, cutter_vertex, cutter_path, cutter_t[0],
                       overlap ? cutter_t[1] : nan_));
  // The index keeps the first event of a cuttee vertex; readers step on from there while the
  // vertex stays the same. The events of one vertex must therefore stand next to each other in the
  // list.
  if (shape->get_user_index(cuttee_vertex, index) == -1)
    shape->set_user_index(cuttee_vertex, index, events.size() - 1);
}

// Events.

bool Cutter::cuttee_end_cutter_end_event_(int end_index, Edit_shape* shape, Events& cut_events,
                                          int cuttee_path, int cuttee_segment_vertex,
                                          int cutter_path, int cutter_segment_vertex)
{
  double te[2], tc[2];
  const int count =
      intersect_segments_(*shape, cuttee_segment_vertex, cutter_segment_vertex, te, tc);
  // Two arriving segments that overlap add nothing and still return true. Their overlap is
  // recorded at the vertex where the cuttee segment starts.
  if (count == 1)
    add_event_(end_index, shape, cut_events, 1, cuttee_path, cuttee_segment_vertex, te, cutter_path,
               cutter_segment_vertex, tc);
  return true;
}

bool Cutter::cuttee_end_cutter_start_event_(int end_index, Edit_shape* shape, Events& cut_events,
                                            int cuttee_path, int cuttee_segment_vertex,
                                            int cutter_path, int cutter_segment_vertex)
{
  double te[2], tc[2];
  const int count =
      intersect_segments_(*shape, cuttee_segment_vertex, cutter_segment_vertex, te, tc);
  // Unlike the function above, this one returns true only when it has added an event.
  // cuttee_cutter_events_ relies on that when it removes the last event.
  if (count != 1)
    return false;
  add_event_(end_index, shape, cut_events, 1, cuttee_path, cuttee_segment_vertex, te, cutter_path,
             cutter_segment_vertex, tc);
  return true;
}

bool Cutter::cuttee_start_cutter_end_event_(int start_index, Edit_shape* shape,
                                            Events& cut_events_temp, int cuttee_path,
                                            int cuttee_segment_vertex, int cutter_path,
                                            int cutter_segment_vertex, int cuttee_first_vertex)
{
  double te[2], tc[2];
  const int count =
      intersect_segments_(*shape, cuttee_segment_vertex, cutter_segment_vertex, te, tc);
  // A point where the cuttee passes through is recorded by the arriving
  // segment; only a path's first vertex has no arriving segment.
  if (count == 1 && cuttee_segment_vertex != cuttee_first_vertex)
    return false;
  // What gets here is an overlap, or a single point at the first vertex of the path.
  add_event_(start_index, shape, cut_events_temp, count, cuttee_path, cuttee_segment_vertex, te,
             cutter_path, cutter_segment_vertex, tc);
  return true;
}

bool Cutter::cuttee_start_cutter_start_event_(int start_index, Edit_shape* shape,
                                              Events& cut_events_temp, int cuttee_path,
                                              int cuttee_segment_vertex, int cutter_path,
                                              int cutter_segment_vertex, int cuttee_first_vertex)
{
  // The direction of the cutter segment makes no difference to the rule; it shows in the cutter
  // parameters alone.
  return cuttee_start_cutter_end_event_(start_index, shape, cut_events_temp, cuttee_path,
                                        cuttee_segment_vertex, cutter_path, cutter_segment_vertex,
                                        cuttee_first_vertex);
}

bool Cutter::cuttee_cutter_events_(int end_index, int start_index, Edit_shape* shape,
                                   Events& cut_events, Events& cut_events_temp, int cuttee_path,
                                   int cuttee_vertex, int cutter_path, int cutter_vertex)
{
  // At a shared vertex each line may have an arriving and a leaving segment, which makes up to
  // four pairings: e and f for the arriving cuttee segment, g and h for the leaving one. An
  // arriving segment is named by its start, hence the previous vertices. Ends of paths lack one of
  // the two.
  const int cuttee_first = shape->get_first_vertex(cuttee_path);
  const bool cuttee_arrives = cuttee_vertex != cuttee_first;
  const bool cuttee_leaves = cuttee_vertex != shape->get_last_vertex(cuttee_path);
  const bool cutter_arrives = cutter_vertex != shape->get_first_vertex(cutter_path);
  const bool cutter_leaves = cutter_vertex != shape->get_last_vertex(cutter_path);
  const int cuttee_prev = shape->get_prev_vertex(cuttee_vertex);
  const int cutter_prev = shape->get_prev_vertex(cutter_vertex);

  bool e = false, f = false, g = false, h = false;
  int e_position = -1;
  if (cuttee_arrives) {
    if (cutter_arrives) {
      const int before = cut_events.size();
      e = cuttee_end_cutter_end_event_(end_index, shape, cut_events, cuttee_path, cuttee_prev,
                                       cutter_path, cutter_prev);
      // e can be true with no event added, when both arriving segments overlap. e_position then
      // stays -1, and there is nothing to replace below.
      if (cut_events.size() > before)
        e_position = before;
    }
    if (cutter_leaves)
      f = cuttee_end_cutter_start_event_(end_index, shape, cut_events, cuttee_path, cuttee_prev,
                                         cutter_path, cutter_vertex);
  }
  if (cuttee_leaves) {
    if (cutter_arrives)
      g = cuttee_start_cutter_end_event_(start_index, shape, cut_events_temp, cuttee_path,
                                         cuttee_vertex, cutter_path, cutter_prev, cuttee_first);
    const bool g_overlap = g && cut_events_temp.back().m_count == 2;
    if (e && f && g_overlap) {
      // The cuttee goes back along the arriving cutter segment: the point
      // with that segment is part of the overlap.
      if (e_position != -1) {
        // The later event is moved into the earlier one's slot. Both belong to the same cuttee
        // vertex, so an end index that holds this position stays correct.
        cut_events[e_position] = cut_events.back();
        cut_events.remove_last();
      }
    }
    if (cutter_leaves)
      h = cuttee_start_cutter_start_event_(start_index, shape, cut_events_temp, cuttee_path,
                                           cuttee_vertex, cutter_path, cutter_vertex, cuttee_first);
    if (!(e && f && g_overlap) && e && f && h && cut_events_temp.back().m_count == 2) {
      // The cuttee goes on along the leaving cutter segment.
      const int last = cut_events.size() - 1;
      const int v = cut_events[last].m_ivertex_cuttee;
      cut_events.remove_last();
      // The removed event may have been the first of its vertex, namely when the pairing e added
      // none. The index must then be cleared, or it would point past the end or at an event of
      // another vertex.
      if (shape->get_user_index(v, end_index) == last)
        shape->set_user_index(v, end_index, -1);
    }
  }
  return e || f || g || h;
}

void Cutter::get_cut_events_(int order_index, Edit_shape* shape, Events& cut_events_sorted)
{
  GEOMETRY_RELEASE_ASSERT(cut_events_sorted.size() == 0);
  std::vector<int> vertices;
  vertices.reserve(static_cast<std::size_t>(shape->get_total_point_count()));
  for_each_vertex(*shape, [&vertices](int v) { vertices.push_back(v); });
  // The walk order is saved before the sort destroys it; the merge at the end needs it.
  const std::vector<int> traversal = vertices;
  std::sort(vertices.begin(), vertices.end(), [shape, order_index](int a, int b) {
    const Point_2D& pa = shape->get_xy(a);
    const Point_2D& pb = shape->get_xy(b);
    if (pa.y != pb.y)
      return pa.y < pb.y;
    if (pa.x != pb.x)
      return pa.x < pb.x;
    // Coinciding vertices keep their order along the lines. The events of an arriving and a
    // leaving cutter segment thus tend to be neighbours, which same_place looks for.
    return shape->get_user_index(a, order_index) < shape->get_user_index(b, order_index);
  });

  Events cut_events, cut_events_temp;
  const int end_index = shape->create_user_index();
  const int start_index = shape->create_user_index();
  const int cuttee = shape->get_first_geometry();
  for (std::size_t i = 0; i < vertices.size();) {
    std::size_t j = i + 1;
    const Point_2D& p = shape->get_xy(vertices[i]);
    while (j < vertices.size() && shape->get_xy(vertices[j]) == p)
      ++j;
    for (std::size_t a = i; a < j; ++a) {
      const int v = vertices[a];
      if (shape->get_geometry_from_vertex(v) != cuttee)
        continue;
      // Each cuttee vertex of the group meets each cutter vertex of it. Pairs within one line are
      // skipped, so a line that crosses itself makes no event.
      for (std::size_t b = i; b < j; ++b) {
        const int w = vertices[b];
        if (shape->get_geometry_from_vertex(w) == cuttee)
          continue;
        cuttee_cutter_events_(end_index, start_index, shape, cut_events, cut_events_temp,
                              shape->get_path_from_vertex(v), v, shape->get_path_from_vertex(w), w);
      }
    }
    i = j;
  }

  // Along the cuttee: each segment's start events, then its end events.
  for (int v : traversal) {
    const int s = shape->get_user_index(v, start_index);
    if (s != -1) {
      GEOMETRY_RELEASE_ASSERT(cut_events_temp[s].m_ivertex_cuttee == v);
      for (int k = s; k < cut_events_temp.size() && cut_events_temp[k].m_ivertex_cuttee == v; ++k)
        cut_events_sorted.add(cut_events_temp[k]);
    }
    const int e = shape->get_user_index(v, end_index);
    if (e != -1) {
      GEOMETRY_RELEASE_ASSERT(cut_events[e].m_ivertex_cuttee == v);
      for (int k = e; k < cut_events.size() && cut_events[k].m_ivertex_cuttee == v; ++k)
        cut_events_sorted.add(cut_events[k]);
    }
  }
  // Each event must have been reached from exactly one vertex. A run broken up in the lists, or an
  // index left stale, would show up here as a differing total.
  GEOMETRY_RELEASE_ASSERT(cut_events.size() + cut_events_temp.size() == cut_events_sorted.size());
  shape->remove_user_index(start_index);
  shape->remove_user_index(end_index);
}

// Directions at an event.

bool Cutter::cutter_tangents_(bool consider_touch, Edit_shape* shape, Events& events,
                              int event_index, Point_2D& backward, Point_2D& forward)
{
  // A result of true tells cut_ to skip the event, and backward and forward are then not set.
  // Otherwise both point away from the event, backward to where the cutter comes from and forward
  // to where it goes.
  const double t = events[event_index].m_scalar_cutter_0;
  if (t == 1)
    return cutter_end_tangents_(consider_touch, shape, events, event_index, backward, forward);
  if (t == 0)
    return cutter_start_tangents_(consider_touch, shape, events, event_index, backward, forward);
  throw_internal_error_exception("");
}

namespace {

// The neighbour event lies on the same cuttee segment and the same cutter
// path, with the given cutter segment.
bool same_place(const Cutter::Events& events, int i, int ivertex_cuttee, int ipath_cutter,
                int ivertex_cutter)
{
  // Callers pass i - 1 and i + 1 unchecked and rely on this test at both ends of the list.
  if (i < 0 || i >= events.size())
    return false;
  const Cutter::cut_event& n = events[i];
  return n.m_ivertex_cuttee == ivertex_cuttee && n.m_ipath_cutter == ipath_cutter &&
         n.m_ivertex_cutter == ivertex_cutter;
}

// An overlap along the cutter segment that starts at cutter_vertex lies
// right before event i on its cuttee segment, or right after it on the
// next cuttee segment: the cuttee runs along the cutter there.
bool overlap_beside(const Edit_shape& shape, const Cutter::Events& events, int i, int cutter_vertex)
{
  const Cutter::cut_event& e = events[i];
  return (same_place(events, i - 1, e.m_ivertex_cuttee, e.m_ipath_cutter, cutter_vertex) &&
          events[i - 1].m_count == 2) ||
         (same_place(events, i + 1, shape.get_next_vertex(e.m_ivertex_cuttee), e.m_ipath_cutter,
                     cutter_vertex) &&
          events[i + 1].m_count == 2);
}

} // namespace

bool Cutter::cutter_end_tangents_(bool consider_touch, Edit_shape* shape, Events& events,
                                  int event_index, Point_2D& backward, Point_2D& forward)
{
  const cut_event& e = events[event_index];
  const int w = e.m_ivertex_cutter;
  const int nw = shape->get_next_vertex(w);
  // The cutter is treated as a straight line through the point, with both directions taken from
  // the arriving segment. The lambda named through uses the real bend, with the leaving segment
  // ahead.
  const auto straight = [&] {
    forward = tangent_(*shape, w, 1);
    backward = -forward;
    return false;
  };
  const auto through = [&] {
    backward = -tangent_(*shape, w, 1);
    forward = tangent_(*shape, nw, 0);
    return false;
  };
  const bool next_here =
      same_place(events, event_index + 1, e.m_ivertex_cuttee, e.m_ipath_cutter, nw);
  // With touches considered, a cutter that ends at the point still counts and is extended straight
  // on. Without them, such an end is skipped by the last return unless an overlap lies beside it.
  if (consider_touch) {
    if (next_here && events[event_index + 1].m_count != 2)
      return through();
    return straight();
  }
  if (overlap_beside(*shape, events, event_index, nw))
    return straight();
  if (next_here)
    return through();
  return true;
}

bool Cutter::cutter_start_tangents_(bool consider_touch, Edit_shape* shape, Events& events,
                                    int event_index, Point_2D& backward, Point_2D& forward)
{
  const cut_event& e = events[event_index];
  const int w = e.m_ivertex_cutter;
  const int pw = shape->get_prev_vertex(w);
  const auto straight = [&] {
    forward = tangent_(*shape, w, 0);
    backward = -forward;
    return false;
  };
  if (consider_touch) {
    // The event before, with the arriving cutter segment, stands for this
    // point.
    if (same_place(events, event_index - 1, e.m_ivertex_cuttee, e.m_ipath_cutter, pw) &&
        events[event_index - 1].m_count != 2)
      return true;
    return straight();
  }
  // The arriving segment runs along the cuttee here, so it gives no usable direction and the
  // leaving one is extended backwards. Without such an overlap the event is skipped: either the
  // arriving segment's event covers the point, or the cutter merely starts there.
  if (overlap_beside(*shape, events, event_index, pw))
    return straight();
  return true;
}

void Cutter::cuttee_tangents_(Edit_shape* shape, Events& events, int event_index, int cuttee_path,
                              int cuttee_vertex, Point_2D& backward, Point_2D& forward)
{
  const double t = events[event_index].m_scalar_cuttee_0;
  // At the last vertex of the path the cuttee is extended straight on. For t = 0 it is extended
  // backwards, since single points with t = 0 are recorded only at the first vertex of a path.
  if (t == 1) {
    backward = -tangent_(*shape, cuttee_vertex, 1);
    const int end = shape->get_next_vertex(cuttee_vertex);
    forward = end == shape->get_last_vertex(cuttee_path) ? -backward : tangent_(*shape, end, 0);
  } else if (t == 0) {
    forward = tangent_(*shape, cuttee_vertex, 0);
    backward = -forward;
  } else {
    throw_internal_error_exception("");
  }
}

Cutter::Passage Cutter::classify_(const Point_2D& cb, const Point_2D& cf, const Point_2D& eb,
                                  const Point_2D& ef)
{
  // A shared direction means the lines run together on one side of the point, so this is neither a
  // crossing nor a touch.
  if (cb == eb || cb == ef || cf == eb || cf == ef)
    return no_cut;
  // The answer depends on the cyclic order of the four directions. For a cutter going east, cb is
  // west and cf east; a cuttee going north has eb south and ef north. Counter-clockwise from west
  // comes south, which is eb, so the cuttee crosses from the right. Had cf come next, the right
  // sector would be empty and the cuttee would touch from the left.
  Point_2D v[4] = {cb, cf, eb, ef};
  std::sort(v, v + 4, [](const Point_2D& a, const Point_2D& b) {
    return Point_2D::compare_vectors(a, b) < 0;
  });
  // cb is one of the four, so when the first three are not it the last is.
  // A direction with a NaN part (NaN or infinite vertices) equals none, not
  // even itself, and is taken to be the last too, rather than searched for
  // past the end.
  int i = 0;
  while (i < 3 && !(v[i] == cb))
    ++i;
  // The right sector runs counter-clockwise from backward to forward.
  if (v[(i + 1) % 4] == cf)
    return touch_left;
  if (v[(i + 3) % 4] == cf)
    return touch_right;
  return v[(i + 1) % 4] == eb ? cross_from_right : cross_from_left;
}

// The walk.

namespace {

// A place on the cuttee together with the matching place on the cutter. The cutter fields keep -1
// and NaN where no cut was made, as at the free ends of a path.
struct Position {
  int path = -1;
  int vertex = -1;
  double t = nan_;
  int cutter_path = -1;
  int cutter_vertex = -1;
  double cutter_t = nan_;
};

} // namespace

void Cutter::cut_(bool consider_touch, Events& events, Edit_shape* shape, Pairs* cut_pairs)
{
  const int cuttee = shape->get_first_geometry();
  const Vertex_description* description = shape->get_vertex_description();
  Segment_buffer buffer;
  buffer.create_line();
  Line segment(description);
  // The cursor is not reset between paths, so the events must be in exactly the order in which the
  // loops below visit the segments.
  int cursor = 0;

  for (int path = shape->get_first_path(cuttee); path != -1; path = shape->get_next_path(path)) {
    // side_state holds the side from which the last cut was reached: after a crossing from the
    // right it is 1, and the piece that follows lies on the left. 4 means that nothing has been
    // cut on this path yet.
    int side_state = 4;
    Position start;
    start.path = path;
    start.t = 0;
    Position current;
    bool uncut = true, in_overlap = false, tail_pending = true;
    std::shared_ptr<Polyline> piece;
    int last_event_path = -1;
    double t_last = 0;

    // Adds the part from a to b of the current segment to the open piece. The first part starts a
    // new path in the polyline and later ones continue it, so a piece can span many segments.
    const auto append = [&](double a, double b) {
      const bool first = !piece;
      if (first)
        piece = std::make_shared<Polyline>(description);
      piece->add_segment(*segment.cut(a, b, buffer), first);
    };
    // Closes the open piece. It reads start, current and side_state as they stand, so callers
    // update start and side_state for the next piece after the call, not before.
    const auto emit = [&](int side) {
      Cut_pair pair;
      pair.m_geometry = piece;
      pair.m_side = side;
      pair.m_ipath_to = current.path;
      pair.m_ivertex_to = current.vertex;
      pair.m_scalar_to = current.t;
      pair.m_side_from = side_state;
      pair.m_ipath_from = start.path;
      pair.m_ivertex_from = start.vertex;
      pair.m_scalar_from = start.t;
      pair.m_ipath_cutter_to = current.cutter_path;
      pair.m_ivertex_cutter_to = current.cutter_vertex;
      pair.m_scalar_cutter_to = current.cutter_t;
      pair.m_ipath_cutter_from = start.cutter_path;
      pair.m_ivertex_cutter_from = start.cutter_vertex;
      pair.m_scalar_cutter_from = start.cutter_t;
      cut_pairs->add(pair);
      piece.reset();
    };

    const int last = shape->get_last_vertex(path);
    for (int v = shape->get_first_vertex(path); v != -1 && v != last;
         v = shape->get_next_vertex(v)) {
      segment_at_(*shape, v, segment);
      if (start.vertex == -1)
        start.vertex = v;
      // Parameters run from 0 to 1 on each segment anew.
      t_last = 0;
      for (; cursor < events.size() && events[cursor].m_ivertex_cuttee == v; ++cursor) {
        const cut_event& e = events[cursor];
        current = {e.m_ipath_cuttee, e.m_ivertex_cuttee, e.m_scalar_cuttee_0,
                   e.m_ipath_cutter, e.m_ivertex_cutter, e.m_scalar_cutter_0};
        last_event_path = e.m_ipath_cuttee;
        const double t = e.m_scalar_cuttee_0;
        const bool has_next = cursor + 1 < events.size();
        const cut_event* next = has_next ? &events[cursor + 1] : nullptr;

        if (e.m_count == 2) {
          if (!in_overlap) {
            // A piece left open by a point that did not cut ends where the
            // overlap begins; its side is what a cut here would give it.
            if (piece)
              emit(opposite_side(side_state));
            start = current;
            side_state = 2;
          }
          // current moves to the far end of the overlap, so that a pair emitted now ends there and
          // the next piece starts there.
          current.t = e.m_scalar_cuttee_1;
          current.cutter_t = e.m_scalar_cutter_1;
          append(t_last, e.m_scalar_cuttee_1);
          t_last = e.m_scalar_cuttee_1;
          in_overlap = true;
          uncut = false;
          // Overlaps on successive segments are joined into one piece. If the cuttee follows the
          // cutter for three segments, the first two only append, and the third emits a single
          // pair with side 2.
          const bool continues =
              next != nullptr && next->m_count == 2 &&
              (next->m_ivertex_cuttee == shape->get_next_vertex(v) ||
               (next->m_ivertex_cuttee == v && next->m_scalar_cuttee_0 == t_last));
          if (!continues) {
            emit(2);
            start = current;
            side_state = 2;
            in_overlap = false;
            tail_pending = false;
          }
          continue;
        }

        // A point the walk has passed: an overlap on this segment has
        // taken it in. Where the cutter is only all but straight there, its
        // directions need not match the cuttee's exactly, and taking the
        // point again would go back and add the overlap a second time.
        if (t < t_last)
          continue;

        if (next != nullptr && next->m_count == 2 &&
            next->m_ivertex_cuttee == shape->get_next_vertex(v) &&
            next->m_ivertex_cutter == e.m_ivertex_cutter) {
          // The cuttee reaches a cutter segment and then runs along it.
          if (t == t_last)
            continue;
          // No directions are compared here; the side follows from the last cut alone. After a
          // crossing from the right (1) the piece is on the left (0), and with nothing cut before
          // (4) it is undetermined (3).
          const int side = opposite_side(side_state);
          append(t_last, t);
          emit(side);
          t_last = t;
          start = current;
          side_state = side;
          tail_pending = false;
          uncut = false;
          continue;
        }

        Point_2D cb, cf, eb, ef;
        if (cutter_tangents_(consider_touch, shape, events, cursor, cb, cf))
          continue;
        cuttee_tangents_(shape, events, cursor, path, v, eb, ef);
        const Passage passage = classify_(cb, cf, eb, ef);
        const bool touch = passage == touch_left || passage == touch_right;
        // The piece stays open here, and later parts are added to it.
        if (passage == no_cut || (touch && !consider_touch))
          continue;
        // A cut at the very start of the path has no piece before it.
        const bool productive = (t != t_last || t_last == 0) && !(t == 0 && !piece);
        if (productive)
          append(t_last, t);
        const bool touch_ends_path =
            cursor + 2 >= events.size() || events[cursor + 2].m_ipath_cuttee != e.m_ipath_cuttee;
        if (passage == cross_from_right || passage == touch_right) {
          // The last cut also came from the right, so this piece should have begun on the left,
          // yet it arrives from the right. The two disagree, and the piece gets side 3.
          if (side_state == 1) {
            if (productive)
              emit(3);
          } else {
            if (productive)
              emit(1);
            // After a touch the cuttee stays on its side. State 0 makes opposite_side return 1 for
            // the tail, which is again the right.
            if (!touch)
              side_state = 1;
            else if (touch_ends_path)
              side_state = 0;
          }
        } else {
          if (side_state == 0) {
            if (productive)
              emit(3);
          } else {
            if (productive)
              emit(0);
            if (!touch)
              side_state = 0;
            else if (touch_ends_path)
              side_state = 1;
          }
        }
        // A further event at a point already cut may change side_state but leaves start as the
        // first one set it.
        if (t == t_last && t_last != 0)
          continue;
        t_last = t;
        start = current;
        tail_pending = false;
        uncut = false;
      }
      // The rest of the segment goes into the open piece, which the next segment or the tail below
      // takes up.
      if (t_last != 1) {
        append(t_last, 1);
        tail_pending = true;
      }
    }

    if (tail_pending && piece) {
      // The end of the path is not a cut, so the cutter fields are cleared. A path that was not
      // cut comes out whole with side 4.
      current = Position();
      current.path = last_event_path;
      current.vertex = shape->get_prev_vertex(last);
      current.t = 1;
      emit(uncut ? 4 : opposite_side(side_state));
    }
  }
}

std::shared_ptr<Edit_shape> Cutter::cut_polyline(bool consider_touch, const Polyline& cuttee,
                                                 const Polyline& cutter, double tolerance,
                                                 Pairs* cut_pairs)
{
  if (cuttee.is_empty()) {
    Cut_pair pair;
    // The pair points at the caller's own polyline without owning it, so the cuttee must outlive
    // the pair. There is no shape to return in this case.
    pair.m_geometry = std::shared_ptr<Multi_path>(const_cast<Polyline*>(&cuttee), Null_deleter());
    pair.m_side = 4;
    pair.m_side_from = 4;
    cut_pairs->add(pair);
    return nullptr;
  }
  auto shape = std::make_shared<Edit_shape>();
  // The cuttee has to go in first: the event search and the walk both take the first geometry of
  // the shape as the cuttee.
  shape->add_geometry(cuttee);
  // An empty cutter still takes the second place: it gives no events.
  if (cutter.is_empty())
    shape->create_geometry(Geometry::enum_polyline, cutter.get_description());
  else
    shape->add_geometry(cutter);
  Crack_and_cluster::execute(*shape, tolerance, nullptr);

  // The numbering comes after cracking, which can change the vertices, and has to cover all those
  // that the event sort compares.
  const int order_index = shape->create_user_index();
  int order = 0;
  for_each_vertex(*shape, [&](int v) { shape->set_user_index(v, order_index, order++); });
  Events events;
  get_cut_events_(order_index, shape.get(), events);
  shape->remove_user_index(order_index);
  cut_(consider_touch, events, shape.get(), cut_pairs);
  // The path and vertex numbers in the pairs refer to this shape, so the caller needs it to make
  // use of them.
  return shape;
}

} // namespace Geometry
} // namespace Wexo_ostrel

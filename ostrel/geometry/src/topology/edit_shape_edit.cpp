// Edit shape: editing of paths and vertices, splits, ring measures, close
// point filtering and the vertex orderings the plane sweeps start from.
// Every change of a path's vertices drops the path's cached ring area, so the
// sign read by orientation code is never stale.
#include "topology/edit_shape.h"

#include "index/segment_intersector.h"

#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/segment.h"
#include "geometry/transformation_2d.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

// ---- paths ----

int Edit_shape::insert_path(int geometry, int before_path)
{
  // A before_path of another geometry is refused, because linking in front of it would splice two
  // geometries' path lists together.
  if (before_path != -1 && get_geometry_from_path(before_path) != geometry)
    throw_invalid_argument_exception("");
  int p = new_path_(geometry);
  link_path_(geometry, before_path, p);
  // new_path_ and link_path_ leave the counts to their callers: here one path with no vertices.
  // move_path calls the same link step but adds the path's size as well.
  add_geometry_counts_(geometry, 1, 0);
  return p;
}

// Takes a cycle whose vertices are already linked and puts a new closed path record over it,
// stamping the path into each vertex on the way round. The links must close, since the walk ends
// only on coming back to first_vertex. The geometry gains a path here but no vertices in its
// count; recount_paths_ brings that up to date once the rings are settled.
int Edit_shape::insert_closed_path_(int geometry, int first_vertex, int preferred_first,
                                    bool& found)
{
  int p = insert_path(geometry, -1);
  found = false;
  int count = 0;
  int v = first_vertex;
  do {
    m_vertices.set_field(v, v_path, p);
    found = found || v == preferred_first;
    ++count;
    v = get_next_vertex(v);
  } while (v != first_vertex);
  // preferred_first becomes the start only if the walk met it. A vertex of another cycle would
  // give a path whose first vertex is not its own.
  int first = found ? preferred_first : first_vertex;
  // Assigned rather than or-ed in: the new ring begins without the exterior mark and without a
  // cached area.
  set_path_field_(p, p_flags, path_closed);
  set_path_field_(p, p_count, count);
  set_path_field_(p, p_first, first);
  set_path_field_(p, p_last, get_prev_vertex(first));
  return p;
}

// Vertices name their path and reach the geometry through it, so a whole path changes owner
// without a walk over its vertices. Only the counts have to follow: a path of 5 vertices takes 1
// path and 5 vertices from the old geometry and adds them to the new one. Moving a path before
// itself changes nothing.
void Edit_shape::move_path(int geometry, int before_path, int path)
{
  if (path == -1)
    throw_invalid_argument_exception("");
  if (before_path == path)
    return;
  int from = get_geometry_from_path(path);
  int n = get_path_size(path);
  unlink_path_(path);
  add_geometry_counts_(from, -1, -n);
  link_path_(geometry, before_path, path);
  add_geometry_counts_(geometry, 1, n);
}

void Edit_shape::clear_path(int path)
{
  int n = get_path_size(path);
  int v = get_first_vertex(path);
  // Counted by size instead of testing for -1, so the same loop frees an open list and a circular
  // one. The next handle is read before the record that holds it is deleted.
  for (int i = 0; i < n; ++i) {
    int next = get_next_vertex(v);
    m_vertices.delete_element(v);
    v = next;
  }
  add_geometry_counts_(get_geometry_from_path(path), 0, -n);
  set_path_field_(path, p_count, 0);
  set_path_field_(path, p_first, -1);
  set_path_field_(path, p_last, -1);
  invalidate_area_(path);
}

// Returns the path that followed, so a loop can remove while it walks with p = remove_path(p). The
// successor and the geometry are read while the record is still linked, and the vertices are freed
// first because clear_path needs the path's size and first vertex.
int Edit_shape::remove_path(int path)
{
  int next = get_next_path(path);
  clear_path(path);
  int g = get_geometry_from_path(path);
  unlink_path_(path);
  add_geometry_counts_(g, -1, 0);
  m_paths.delete_element(path);
  return next;
}

// Frees the record but neither the vertices nor the counts. The vertices still carry the freed
// path handle until insert_closed_path_ or assign_cycle_to_path_ stamps a new one, and the
// geometry's totals are wrong until recount_paths_ runs.
void Edit_shape::remove_path_only_(int path)
{
  unlink_path_(path);
  set_path_field_(path, p_first, -1);
  set_path_field_(path, p_last, -1);
  m_paths.delete_element(path);
}

void Edit_shape::remove_path_records_(int geometry)
{
  for (int p = get_first_path(geometry); p != -1;) {
    const int next = get_next_path(p);
    unlink_path_(p);
    // Lowers the path count only. The vertex count is lowered one at a time by
    // drop_vertex_record_, so subtracting path sizes here as well would count the vertices twice.
    add_geometry_counts_(geometry, -1, 0);
    m_paths.delete_element(p);
    p = next;
  }
}

void Edit_shape::drop_vertex_record_(int vertex, int geometry)
{
  // The curve entry is found through the vertex's storage row, so it has to be cleared before the
  // vertex record is deleted.
  if (m_curves != nullptr)
    set_curve_(vertex, nullptr);
  add_geometry_counts_(geometry, 0, -1);
  m_vertices.delete_element(vertex);
}

int Edit_shape::remove_geometry(int geometry)
{
  // Paths go first, while the geometry record that their counts are taken from still exists. Then
  // the record is cut out of the list, with the first or last handle of the shape moved on when it
  // stood at an end.
  for (int p = get_first_path(geometry); p != -1;)
    p = remove_path(p);
  int prev = get_prev_geometry(geometry);
  int next = get_next_geometry(geometry);
  if (prev == -1)
    m_first_geometry = next;
  else
    set_geometry_field_(prev, g_next, next);
  if (next == -1)
    m_last_geometry = prev;
  else
    set_geometry_field_(next, g_prev, prev);
  m_geometries.delete_element(geometry);
  return next;
}

void Edit_shape::remove_all_paths()
{
  for (int g = m_first_geometry; g != -1; g = get_next_geometry(g))
    for (int p = get_first_path(g); p != -1;)
      p = remove_path(p);
}

// Turns the vertex list into a ring or cuts it between last and first. A single vertex closes onto
// itself, as first and last are then the same. An empty path just changes its flag.
void Edit_shape::set_closed_path(int path, bool closed)
{
  if (is_closed_path(path) == closed)
    return;
  int first = get_first_vertex(path);
  if (first != -1) {
    int last = get_last_vertex(path);
    m_vertices.set_field(last, v_next, closed ? first : -1);
    m_vertices.set_field(first, v_prev, closed ? last : -1);
    // The closing segment is straight; an open path's last vertex starts
    // no segment.
    if (m_curves != nullptr)
      set_curve_(last, nullptr);
  }
  // The exterior mark survives while the cached area goes. Opening a path with all three flags
  // set, 1 + 2 + 4 = 7, first drops 4 to give 3 and then drops 1, which leaves 2, exterior.
  int f = m_paths.get_field(path, p_flags) & ~path_area_cached;
  set_path_field_(path, p_flags, closed ? (f | path_closed) : (f & ~path_closed));
}

void Edit_shape::close_all_paths(int geometry)
{
  int type = get_geometry_type(geometry);
  // Polygons are skipped without looking at their paths. Types without the length bit, such as
  // multipoints, have no segments to close and are refused.
  if (type == Geometry::enum_polygon)
    return;
  if ((type & Geometry::enum_length_bit) == 0)
    throw_invalid_argument_exception("");
  for (int p = get_first_path(geometry); p != -1; p = get_next_path(p))
    set_closed_path(p, true);
}

// Swaps the two links of each vertex and leaves the path record alone. In a ring A B C D with
// first A, the vertex before A is B afterwards, so the caller has to set the last vertex anew. An
// open list must be entered at its first vertex, because the walk goes forward only and stops at
// -1.
void Edit_shape::reverse_ring_internal_(int vertex)
{
  invalidate_area_(get_path_from_vertex(vertex));
  if (m_curves != nullptr) {
    // The curve from a vertex to its next becomes, reversed, the curve of
    // that next vertex, which now leads back to it. All are read before
    // any entry is written.
    std::vector<std::pair<int, std::shared_ptr<Segment>>> moved;
    int v = vertex;
    do {
      const int p = get_prev_vertex(v);
      // Collected while the old links still hold. In a ring A B C the curve from A to B sits at A;
      // it is noted for B, which leads to A once the links are swapped.
      moved.emplace_back(v, p == -1 ? nullptr : get_segment(p));
      v = get_next_vertex(v);
    } while (v != vertex && v != -1);
    for (auto& m : moved) {
      if (m.second != nullptr)
        m.second->reverse();
      set_curve_(m.first, m.second);
    }
  }
  int v = vertex;
  do {
    int prev = get_prev_vertex(v);
    int next = get_next_vertex(v);
    m_vertices.set_field(v, v_prev, next);
    m_vertices.set_field(v, v_next, prev);
    // Goes on with the successor read before the swap; asking the record now would lead back to
    // where the walk came from.
    v = next;
  } while (v != vertex && v != -1);
}

// The former successor of from and the former predecessor of to keep their old links, so a cut or
// join needs a second call to relink them. Both areas are dropped because the two vertices may
// belong to different paths when rings are joined.
void Edit_shape::link_vertices_(int from, int to)
{
  m_vertices.set_field(from, v_next, to);
  m_vertices.set_field(to, v_prev, from);
  invalidate_area_(get_path_from_vertex(from));
  invalidate_area_(get_path_from_vertex(to));
}

void Edit_shape::set_first_vertex_(int path, int vertex)
{
  // The cached area may stay: in a closed ring the sum in get_ring_area does not depend on the
  // vertex it starts from.
  set_path_field_(path, p_first, vertex);
}

void Edit_shape::set_last_vertex_(int path, int vertex)
{
  set_path_field_(path, p_last, vertex);
}

void Edit_shape::set_path_size_(int path, int count)
{
  set_path_field_(path, p_count, count);
  invalidate_area_(path);
}

// Unlike insert_closed_path_, this reuses an existing path record and leaves its flags alone,
// apart from the cached area. The last vertex is taken as the one before first, which exists only
// in a true cycle. The geometry's counts are left to recount_paths_.
int Edit_shape::assign_cycle_to_path_(int path, int first)
{
  int count = 0;
  int v = first;
  do {
    m_vertices.set_field(v, v_path, path);
    ++count;
    v = get_next_vertex(v);
  } while (v != first && v != -1);
  set_path_field_(path, p_first, first);
  set_path_field_(path, p_last, get_prev_vertex(first));
  set_path_field_(path, p_count, count);
  invalidate_area_(path);
  return count;
}

// Adds up the sizes stored in the path records and does not walk vertices, so those sizes must be
// right beforehand. Two paths of 4 and 3 vertices give 2 paths and 7 vertices.
void Edit_shape::recount_paths_(int geometry)
{
  int paths = 0, vertices = 0;
  for (int p = get_first_path(geometry); p != -1; p = get_next_path(p)) {
    ++paths;
    vertices += get_path_size(p);
  }
  set_geometry_field_(geometry, g_path_count, paths);
  set_geometry_field_(geometry, g_vertex_count, vertices);
}

// Tells whether two vertices lie on the same cycle by following links alone; the path stored in
// the vertices is not consulted, as it may be out of date while rings are cut and joined. Both
// cycles are walked in step, so the shorter one bounds the work: against a ring of 1000 vertices,
// a ring of 3 settles the answer in the third round.
bool Edit_shape::ring_parentage_check_internal_(int v1, int v2) const
{
  if (v1 == v2)
    return true;
  int a = get_next_vertex(v1);
  int b = get_next_vertex(v2);
  for (;;) {
    if (a == v2 || b == v1)
      return true;
    if (a == v1 || b == v2 || a == -1 || b == -1)
      return false;
    a = get_next_vertex(a);
    b = get_next_vertex(b);
  }
}

// ---- vertices ----

int Edit_shape::insert_vertex_(int path, int before_vertex, const Point* point)
{
  int row = new_row_();
  if (point != nullptr)
    write_point_to_row_(row, *point);
  return insert_vertex_row_(path, before_vertex, row);
}

// Links a new vertex before before_vertex, or at the end of the path for -1. On a closed path the
// end lies between last and first, so the new vertex becomes the last one and leads to the first.
// Inserting before the first vertex makes the new one first, while the last stays as it was.
int Edit_shape::insert_vertex_row_(int path, int before_vertex, int row)
{
  int v = new_vertex_(row);
  int prev = before_vertex == -1 ? get_last_vertex(path) : get_prev_vertex(before_vertex);
  int next = before_vertex;
  bool closed = is_closed_path(path);
  if (before_vertex == -1 && closed)
    next = get_first_vertex(path);
  m_vertices.set_field(v, v_path, path);
  // The first vertex of an empty closed path is its own neighbour on both sides. The tests against
  // v below then skip relinking, as there is no other vertex to update.
  if (prev == -1 && next == -1 && closed) {
    prev = v;
    next = v;
  }
  m_vertices.set_field(v, v_prev, prev);
  m_vertices.set_field(v, v_next, next);
  if (prev != -1 && prev != v) {
    m_vertices.set_field(prev, v_next, v);
    // A vertex put into a curve ends it: the curve no longer describes
    // the segment to the new vertex.
    if (m_curves != nullptr)
      set_curve_(prev, nullptr);
  }
  if (next != -1 && next != v)
    m_vertices.set_field(next, v_prev, v);
  if (before_vertex == -1)
    set_path_field_(path, p_last, v);
  if (get_first_vertex(path) == -1 ||
      (before_vertex != -1 && before_vertex == get_first_vertex(path)))
    set_path_field_(path, p_first, v);
  set_path_field_(path, p_count, get_path_size(path) + 1);
  add_geometry_counts_(get_geometry_from_path(path), 0, 1);
  invalidate_area_(path);
  return v;
}

// Takes the vertex out of the list without touching the path's first, last or size or the
// geometry's counts; remove_vertex does those. keep_predecessor_curve chooses which of the two
// segments meeting at the vertex gives its shape to the joined one. For a ring of one vertex the
// returned handle is the vertex just freed.
int Edit_shape::remove_vertex_internal_(int vertex, bool keep_predecessor_curve)
{
  int prev = get_prev_vertex(vertex);
  int next = get_next_vertex(vertex);
  if (m_curves != nullptr && prev != -1 && prev != vertex) {
    if (next == -1) {
      set_curve_(prev, nullptr); // prev ends the open path now
    } else if (keep_predecessor_curve) {
      if (Segment* c = curve_(prev))
        c->set_end_xy(get_xy(next));
    } else {
      std::shared_ptr<Segment> c = get_segment(vertex);
      if (c != nullptr)
        c->set_start_xy(get_xy(prev));
      set_curve_(prev, c);
    }
  }
  if (prev != -1)
    m_vertices.set_field(prev, v_next, next);
  if (next != -1)
    m_vertices.set_field(next, v_prev, prev);
  invalidate_area_(get_path_from_vertex(vertex));
  m_vertices.delete_element(vertex);
  return next;
}

// The path record is brought up to date before the vertex is freed, since its neighbours and path
// are read from the vertex itself. Returns the next vertex, or -1 when the path is now empty, even
// for a ring whose only vertex was its own successor.
int Edit_shape::remove_vertex(int vertex, bool keep_predecessor_curve)
{
  int path = get_path_from_vertex(vertex);
  int prev = get_prev_vertex(vertex);
  int next = get_next_vertex(vertex);
  bool only = get_path_size(path) < 2;
  if (get_first_vertex(path) == vertex)
    set_path_field_(path, p_first, only ? -1 : next);
  if (get_last_vertex(path) == vertex)
    set_path_field_(path, p_last, only ? -1 : prev);
  set_path_field_(path, p_count, get_path_size(path) - 1);
  add_geometry_counts_(get_geometry_from_path(path), 0, -1);
  remove_vertex_internal_(vertex, keep_predecessor_curve);
  return only ? -1 : next;
}

void Edit_shape::set_xy(int vertex, double x, double y)
{
  m_xy[static_cast<std::size_t>(get_vertex_index(vertex))] = Point_2D(x, y);
  invalidate_area_(get_path_from_vertex(vertex));
  // Curves hold end points of their own, so the two that meet at this vertex must follow it. This
  // comes after the coordinates are written, because move_curve_ends_ reads them back.
  if (m_curves != nullptr)
    move_curve_ends_(vertex);
}

void Edit_shape::set_point(int vertex, const Point& p)
{
  // The description is merged before the write, so that attributes the shape did not have yet find
  // a place in the row.
  merge_description_(p.get_description());
  write_point_to_row_(get_vertex_index(vertex), p);
  invalidate_area_(get_path_from_vertex(vertex));
  if (m_curves != nullptr)
    move_curve_ends_(vertex);
}

void Edit_shape::move_curve_ends_(int vertex)
{
  const Point_2D& xy = get_xy(vertex);
  if (Segment* c = curve_(vertex))
    c->set_start_xy(xy);
  const int prev = get_prev_vertex(vertex);
  if (prev != -1)
    if (Segment* c = curve_(prev))
      c->set_end_xy(xy);
}

// The weight is overwritten, but a user index is copied only where it is set. With columns (-1, 7)
// on from and (3, 4) on to, to ends as (3, 7). Coordinates and attributes stay as they are.
void Edit_shape::transfer_all_data_to_the_vertex(int from, int to)
{
  if (!m_weights.empty())
    m_weights[static_cast<std::size_t>(get_vertex_index(to))] = get_weight(from);
  for (int i = 0; i < m_vertex_indices.size(); ++i) {
    if (!m_vertex_indices.exists(i))
      continue;
    int value = get_user_index(from, i);
    if (value != -1)
      set_user_index(to, i, value);
  }
}

// Returns how many vertices were inserted. All go in before the same next vertex, so ascending
// parameters come out in path order. Splitting the closing segment of a ring inserts before its
// first vertex, and the first new vertex then becomes the path's first.
int Edit_shape::split_segment(int vertex, const double* t, int count)
{
  int next = get_next_vertex(vertex);
  if (next == -1)
    throw_invalid_argument_exception("");
  int path = get_path_from_vertex(vertex);
  int row_a = get_vertex_index(vertex);
  int row_b = get_vertex_index(next);
  if (const std::shared_ptr<Segment> curve = get_segment(vertex))
    return split_curve_(vertex, *curve, t, count, next);
  int inserted = 0;
  for (int i = 0; i < count; ++i) {
    // Written as a negated test so that a NaN is skipped too, along with 0, 1 and anything
    // outside.
    if (!(t[i] > 0.0 && t[i] < 1.0))
      continue;
    int v = insert_vertex_(path, next, nullptr);
    // Interpolated between the original two ends and not from the last inserted vertex, so each t
    // refers to the whole segment: from x = 0 to x = 8, the values 0.25 and 0.5 give 2 and 4.
    interpolate_row_(get_vertex_index(v), row_a, row_b, t[i]);
    ++inserted;
  }
  return inserted;
}

int Edit_shape::split_curve_(int vertex, const Segment& curve, const double* t, int count, int next)
{
  // Attributes are interpolated by length along the curve; each piece
  // becomes the curve of the vertex it starts at, and the new vertices are
  // put on the curve's points. The caller's pointer keeps the whole curve
  // alive while its entry is replaced by pieces.
  const int path = get_path_from_vertex(vertex);
  const int row_a = get_vertex_index(vertex);
  const int row_b = get_vertex_index(next);
  const double length = curve.calculate_length_2D();
  int inserted = 0;
  int at = vertex;
  double t0 = 0.0;
  for (int i = 0; i < count; ++i) {
    const double ti = t[i];
    if (!(ti > 0.0 && ti < 1.0))
      continue;
    // Insertion clears the curve entry of the vertex before it, so the piece for that vertex can
    // only be stored afterwards.
    const int v = insert_vertex_(path, next, nullptr);
    // The parameter of a curve need not run evenly with its length. If t = 0.5 lies 3 units along
    // a curve of length 10, the attributes are taken at 0.3. A curve of zero length takes those of
    // its start.
    interpolate_row_(get_vertex_index(v), row_a, row_b,
                     length > 0.0 ? curve.t_to_length(ti) / length : 0.0);
    // Cuts are made from the whole curve with its own parameters. For 0.25 and 0.5 the pieces are
    // 0 to 0.25 and 0.25 to 0.5, and the remainder after the loop is 0.5 to 1.
    std::shared_ptr<Segment> piece = curve.cut(t0, ti);
    piece->set_start_xy(get_xy(at));
    set_curve_(at, piece);
    set_xy(v, piece->get_end_xy());
    at = v;
    t0 = ti;
    ++inserted;
  }
  // If no parameter was usable, the original curve is still in place and must stay there uncut.
  if (inserted > 0) {
    std::shared_ptr<Segment> piece = curve.cut(t0, 1.0);
    piece->set_start_xy(get_xy(at));
    piece->set_end_xy(get_xy(next));
    set_curve_(at, piece);
  }
  return inserted;
}

int Edit_shape::insert_vertex_on_segment_(int vertex, double t, const Point_2D& xy)
{
  int next = get_next_vertex(vertex);
  if (const std::shared_ptr<Segment> curve = get_segment(vertex)) {
    const double ts[1] = {t};
    if (split_curve_(vertex, *curve, ts, 1, next) == 1) {
      const int v = get_next_vertex(vertex);
      // The given point may lie slightly off the curve; set_xy pulls the ends of both pieces onto
      // it, so they still meet.
      set_xy(v, xy);
      return v;
    }
  }
  // Straight segments come here, and so do curves whose t is not strictly between 0 and 1. In that
  // case the insertion drops the curve and both new segments are straight.
  int v = insert_vertex_(get_path_from_vertex(vertex), next, nullptr);
  int row = get_vertex_index(v);
  interpolate_row_(row, get_vertex_index(vertex), get_vertex_index(next), t);
  // Written straight into the row, after interpolation so that it replaces the interpolated
  // position. set_xy is not needed: the insertion has already dropped the area and left no curve
  // at either side of the new vertex.
  m_xy[static_cast<std::size_t>(row)] = xy;
  return v;
}

// For n pieces n - 1 vertices are inserted, and the two ends of the segment are moved onto the
// outer ends of the pieces. With no pieces the segment is left alone.
void Edit_shape::split_segment(int vertex, Segment_intersector& intersector, int input,
                               bool forward)
{
  int next = get_next_vertex(vertex);
  if (next == -1)
    throw_invalid_argument_exception("");
  int n = intersector.get_result_segment_count(input);
  if (n == 0)
    return;
  int path = get_path_from_vertex(vertex);
  Point p;
  auto result = [&](int i) -> const Segment& { return *intersector.get_result_segment(input, i); };
  // The piece from v to the vertex after it: a curve piece is copied, run
  // along the path (a backward piece reversed), a line clears the entry.
  auto keep_piece = [&](int v, const Segment& s) {
    if (!s.is_curve()) {
      if (m_curves != nullptr)
        set_curve_(v, nullptr);
      return;
    }
    std::shared_ptr<Segment> copy(static_cast<Segment*>(s.clone().release()));
    if (!forward)
      copy->reverse();
    set_curve_(v, copy);
  };
  auto place = [&](int v, const Point_2D& xy, const Segment& s, int end) {
    // Full points are read from the piece only when the shape stores attributes beyond x and y;
    // otherwise the coordinates are enough.
    if (m_attributes != nullptr) {
      s.get_(end, p);
      set_point(v, p);
    } else {
      set_xy(v, xy);
    }
  };
  if (forward) {
    const Segment& first = result(0);
    place(vertex, first.get_start_xy(), first, 0);
    int at = vertex;
    for (int i = 0; i < n; ++i) {
      const Segment& s = result(i);
      // The order of the three steps matters. Insertion clears the curve entry of at, keep_piece
      // then fills it, and place finally moves the end vertex and, with it, the end of the curve
      // just stored.
      const int end = i + 1 < n ? insert_vertex_(path, next, nullptr) : next;
      keep_piece(at, s);
      place(end, s.get_end_xy(), s, 1);
      at = end;
    }
  } else {
    // Pieces numbered along the input run against the path here. With three, vertex takes the end
    // of piece 2, the new vertices take the starts of pieces 2 and 1, and next takes the start of
    // piece 0.
    const Segment& last = result(n - 1);
    place(vertex, last.get_end_xy(), last, 1);
    int at = vertex;
    for (int i = n - 1; i >= 0; --i) {
      const Segment& s = result(i);
      const int end = i > 0 ? insert_vertex_(path, next, nullptr) : next;
      keep_piece(at, s);
      place(end, s.get_start_xy(), s, 0);
      at = end;
    }
  }
}

// ---- queries ----

int Edit_shape::compare_vertices_simple_x_(int v1, int v2) const
{
  const Point_2D& a = get_xy(v1);
  const Point_2D& b = get_xy(v2);
  if (a.y != b.y)
    return a.y < b.y ? -1 : 1;
  if (a.x != b.x)
    return a.x < b.x ? -1 : 1;
  return 0;
}

// Returns a vertex handle, not a coordinate: the lowest vertex, the leftmost of several equally
// low ones, and the first in path order among coincident ones. The path must not be empty.
int Edit_shape::get_min_path_vertex_y(int path) const
{
  int first = get_first_vertex(path);
  int best = first;
  int v = get_next_vertex(first);
  for (int i = 1, n = get_path_size(path); i < n; ++i, v = get_next_vertex(v))
    if (compare_vertices_simple_x_(v, best) < 0)
      best = v;
  return best;
}

double Edit_shape::segment_length_(int vertex) const
{
  int next = get_next_vertex(vertex);
  if (next == -1)
    return 0.0;
  if (const Segment* c = curve_(vertex))
    return c->calculate_length_2D();
  return Point_2D::distance(get_xy(vertex), get_xy(next));
}

double Edit_shape::get_ring_area(int path)
{
  int flags = m_paths.get_field(path, p_flags);
  double& cached = m_ring_areas[static_cast<std::size_t>(get_path_index(path))];
  if (flags & path_area_cached)
    return cached;
  int v = get_first_vertex(path);
  double area = 0.0;
  if (v != -1) {
    // Heights are measured from the first vertex to keep the products small far from the origin.
    // In a closed ring the x steps add up to zero, so this shift does not change the sum.
    double y0 = get_xy(v).y;
    for (int i = 0, n = get_path_size(path); i < n; ++i, v = get_next_vertex(v)) {
      int next = get_next_vertex(v);
      if (next == -1)
        break;
      const Point_2D& a = get_xy(v);
      const Point_2D& b = get_xy(next);
      // The curve's own term is counted from the height of its start, so a rectangle from y0 up to
      // that start is added. A line is a trapezoid: the square (0,0), (0,1), (1,1), (1,0) sums 0 +
      // 1 + 0 + 0 = 1, positive as it runs clockwise.
      if (const Segment* c = curve_(v))
        area += c->calculate_area_2D_helper_() + (a.y - y0) * (b.x - a.x);
      else
        area += (b.x - a.x) * (0.5 * (a.y + b.y) - y0);
    }
  }
  cached = area;
  set_path_field_(path, p_flags, flags | path_area_cached);
  return area;
}

double Edit_shape::calculate_sub_length_2D(int path, int from_vertex, int to_vertex) const
{
  // Walks the path itself: storage rows say nothing about path order once
  // vertices have been inserted or removed.
  double length = 0.0;
  // Equal ends give 0, not the length of the whole ring. On a ring that lacks to_vertex the walk
  // would go round for good, so coming back to from_vertex throws.
  for (int v = from_vertex; v != to_vertex;) {
    int next = get_next_vertex(v);
    if (next == -1)
      throw_invalid_argument_exception("cannot iterate across an open path");
    length += segment_length_(v);
    v = next;
    if (v == from_vertex)
      throw_invalid_argument_exception(""); // to_vertex is not on the path
  }
  (void)path;
  return length;
}

void Edit_shape::interpolate_attributes_for_closed_path(int path, int from_vertex, int to_vertex)
{
  if (m_attributes == nullptr)
    return;
  double total = calculate_sub_length_2D(path, from_vertex, to_vertex);
  // With no length between the ends the ratio below would divide by zero, so the attributes in
  // between are left as they are.
  if (total == 0.0)
    return;
  int row_a = get_vertex_index(from_vertex);
  int row_b = get_vertex_index(to_vertex);
  double s = 0.0;
  for (int v = get_next_vertex(from_vertex), prev = from_vertex; v != to_vertex;
       prev = v, v = get_next_vertex(v)) {
    s += segment_length_(prev);
    double ratio = s / total;
    for (int i = 1; i < m_description->get_attribute_count(); ++i) {
      auto sem = m_description->get_semantics(i);
      // A straight blend is wrong for angles that wrap around, so these attributes keep their
      // values.
      if (Vertex_description::get_interpolation(sem) == Vertex_description::enum_angular)
        continue;
      for (int c = 0, n = Vertex_description::get_component_count(sem); c < n; ++c) {
        double a = m_attributes->get_attribute_as_dbl(sem, row_a, c);
        double b = m_attributes->get_attribute_as_dbl(sem, row_b, c);
        // Values of 10 and 20 at the ends, 3 units along a stretch of 4, give 20 * 0.75 + 10 *
        // 0.25 = 17.5.
        m_attributes->set_attribute(sem, get_vertex_index(v), c, b * ratio + a * (1.0 - ratio));
      }
    }
  }
}

bool Edit_shape::has_degenerate_segments(double tolerance) const
{
  for (int g = m_first_geometry; g != -1; g = get_next_geometry(g)) {
    int type = get_geometry_type(g);
    if (!Geometry::is_multi_path(type))
      continue;
    // A ring needs three vertices to enclose an area and a line needs two; an empty path counts as
    // degenerate as well.
    int min_size = type == Geometry::enum_polygon ? 3 : 2;
    for (int p = get_first_path(g); p != -1; p = get_next_path(p)) {
      int n = get_path_size(p);
      if (n < min_size)
        return true;
      int v = get_first_vertex(p);
      for (int i = 0; i < n; ++i, v = get_next_vertex(v))
        if (get_next_vertex(v) != -1 && segment_length_(v) <= tolerance)
          return true;
    }
  }
  return false;
}

// Two passes per path: a forward one over about half the path that folds successors into the
// vertex before them, then a backward one that covers the rest. Multipoints are skipped. A status
// of 1, once set, is not lowered again.
int Edit_shape::filter_close_points(double tolerance, bool remove_degenerate_paths)
{
  const double e = tolerance * tolerance;
  int status = 0;
  // A curve between close ends (an almost closed arc) is no close pair.
  auto long_curve = [&](int v) {
    const Segment* c = curve_(v);
    if (c == nullptr)
      return false;
    const double length = c->calculate_length_2D();
    return length * length > e;
  };
  auto note = [&status](double d2) {
    if (d2 != 0.0)
      status = 1;
    else if (status == 0)
      status = -1;
  };
  for (int g = m_first_geometry; g != -1; g = get_next_geometry(g)) {
    int type = get_geometry_type(g);
    if (!Geometry::is_multi_path(type))
      continue;
    bool polygon = type == Geometry::enum_polygon;
    for (int path = get_first_path(g); path != -1;) {
      if (get_path_size(path) >= 2) {
        // Forward: fold successors into v.
        int v = get_first_vertex(path);
        // The limit is fixed before any removal. A path of 10 vertices gets 5 steps, and a step
        // that removes a vertex uses one up just as a step forward does.
        for (int steps = 0, limit = get_path_size(path) / 2; steps < limit; ++steps) {
          int w = get_next_vertex(v);
          if (w == -1)
            break;
          double d2 = Point_2D::sqr_distance(get_xy(v), get_xy(w));
          if (d2 > e || long_curve(v)) {
            v = w;
            continue;
          }
          note(d2);
          // The last vertex is not folded away in this direction; a close pair there is left to
          // the backward pass.
          if (w == get_last_vertex(path))
            continue;
          transfer_all_data_to_the_vertex(w, v);
          remove_vertex(w, true);
        }
      }
      // Backward: fold predecessors into u until u reaches the first vertex.
      int u = is_closed_path(path) ? get_first_vertex(path) : get_last_vertex(path);
      int end_mark = get_first_vertex(path);
      while (get_path_size(path) > 0) {
        int p = get_prev_vertex(u);
        if (p == -1) {
          // u starts an open path. Alone it is what is left of a path of
          // zero length; otherwise it starts the path's first segment.
          if (get_path_size(path) == 1) {
            remove_vertex(u, true);
            if (status == 0)
              status = -1;
          }
          break;
        }
        if (p == u)
          break; // a closed path down to one vertex
        double d2 = Point_2D::sqr_distance(get_xy(p), get_xy(u));
        if (d2 <= e && !long_curve(p)) {
          note(d2);
          if (!is_closed_path(path) && p == get_first_vertex(path)) {
            // A run of repeats longer than the forward walk reached ends at
            // the start of an open path. The start stays, with its own
            // attributes, as the forward walk keeps the last vertex: a
            // line's ends are what its runs fold into.
            transfer_all_data_to_the_vertex(u, p);
            remove_vertex(u, false);
            u = p;
            continue;
          }
          transfer_all_data_to_the_vertex(p, u);
          // Asked before the removal, which moves the path's first vertex on. The end mark then
          // has to be read again, because a freed handle would never be met by the walk.
          bool was_first = p == get_first_vertex(path);
          remove_vertex(p, false);
          if (was_first)
            end_mark = get_first_vertex(path);
        } else {
          u = p;
          if (u == end_mark)
            break;
        }
      }
      int n = get_path_size(path);
      if (remove_degenerate_paths && (polygon ? n <= 2 : n < 2)) {
        // Vertices left over mean that a path with some extent is dropped, which counts as a
        // change; an empty leftover only reports -1, and only if nothing else was met.
        if (n > 0)
          status = 1;
        else if (status == 0)
          status = -1;
        path = remove_path(path);
      } else {
        path = get_next_path(path);
      }
    }
  }
  return status;
}

void Edit_shape::apply_transformation(const Transformation_2D& t)
{
  for (Point_2D& p : m_xy)
    t.transform(p);
  if (m_curves != nullptr)
    for (const std::shared_ptr<Segment>& c : *m_curves)
      if (c != nullptr)
        c->apply_transformation(t);
  // A mirroring transformation (such as the x, y swap of the sweeps) flips
  // every ring's orientation: no cached area survives.
  for (int g = m_first_geometry; g != -1; g = get_next_geometry(g))
    for (int p = get_first_path(g); p != -1; p = get_next_path(p))
      invalidate_area_(p);
}

// ---- orderings ----

namespace {

// The full order behind the y sorts. The path handle separates coincident vertices of different
// paths; two on the same path compare equal, and their mutual order is not fixed.
struct Y_order {
  const Edit_shape* shape;
  bool operator()(int a, int b) const
  {
    const Point_2D& pa = shape->get_xy(a);
    const Point_2D& pb = shape->get_xy(b);
    if (pa.y != pb.y)
      return pa.y < pb.y;
    if (pa.x != pb.x)
      return pa.x < pb.x;
    return shape->get_path_from_vertex(a) < shape->get_path_from_vertex(b);
  }
};

class Y_sorter final : public Bucket_sort::Sorter {
public:
  explicit Y_sorter(const Edit_shape* shape) : m_shape(shape) {}
  double get_value(int vertex) const override { return m_shape->get_y(vertex); }
  void user_sort(int begin, int end, Dynamic_array<int, 10>& indices) override
  {
    // The bucket sort is handed only y values, so a range it passes back is ordered here by the
    // full comparison, which settles equal y by x and path.
    std::sort(indices.data() + begin, indices.data() + end, Y_order{m_shape});
  }

private:
  const Edit_shape* m_shape;
};

} // namespace

void Edit_shape::sort_vertices_simple_by_y_(Dynamic_array<int, 10>& vertices, int begin, int end)
{
  Y_sorter sorter(this);
  m_bucket_sort.sort(vertices, begin, end, sorter);
}

void Edit_shape::sort_vertices_simple_by_y_heap_merge(Dynamic_array<int, 10>& out,
                                                      const Dynamic_array<int, 10>* geometries)
{
  // Collecting and bucket sorting gives the same order as merging the
  // monotone arcs of the paths, in near linear time for spread coordinates.
  out.clear();
  // Walks by path size, so open and closed paths need no separate treatment. A geometry listed
  // twice has its vertices collected twice.
  auto collect = [&](int g) {
    for (int p = get_first_path(g); p != -1; p = get_next_path(p)) {
      int v = get_first_vertex(p);
      for (int i = 0, n = get_path_size(p); i < n; ++i, v = get_next_vertex(v))
        out.add(v);
    }
  };
  if (geometries == nullptr) {
    for (int g = m_first_geometry; g != -1; g = get_next_geometry(g))
      collect(g);
  } else {
    for (int i = 0; i < geometries->size(); ++i)
      collect((*geometries)[i]);
  }
  sort_vertices_simple_by_y_(out, 0, out.size());
}

// Gives the order of sort_vertices_simple_by_y_ through a plain comparison sort. It does not use
// the shape's bucket sort member, so it can be const.
void Edit_shape::sort_vertices_simple_by_y_helper_(Dynamic_array<int, 10>& vertices, int begin,
                                                   int end) const
{
  std::sort(vertices.data() + begin, vertices.data() + end, Y_order{this});
}

// Sorts by y and then x as well, but without the path handle: coincident vertices compare equal
// and may come out in either order.
void Edit_shape::sort_vertices_simple_by_x_(Dynamic_array<int, 10>& vertices, int begin,
                                            int end) const
{
  std::sort(vertices.data() + begin, vertices.data() + end,
            [this](int a, int b) { return compare_vertices_simple_x_(a, b) < 0; });
}

} // namespace Geometry
} // namespace Wexo_ostrel

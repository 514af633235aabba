// The plane-sweep cracker: event queue, sweep structure and the cutting of
// neighbouring edges.
#include "topology/plane_sweep_cracker_helper.h"

#include "topology/edit_shape.h"
#include "topology/sweep_neighbours.h"
#include "topology/user_index_guard.h"

#include "geometry/geometry_exception.h"
#include "geometry/progress_tracker.h"
#include "geometry/transformation_2d.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Exchanges x and y of a shape and exchanges them back when the scope
// ends, also when a tracker or an allocation throws in between.
class Axis_swap {
public:
  explicit Axis_swap(Edit_shape& shape) : m_shape(shape)
  {
    m_swap.set_zero();
    m_swap.xy = 1.0;
    m_swap.yx = 1.0;
    m_shape.apply_transformation(m_swap);
  }
  ~Axis_swap() { m_shape.apply_transformation(m_swap); }
  Axis_swap(const Axis_swap&) = delete;
  Axis_swap& operator=(const Axis_swap&) = delete;

private:
  Edit_shape& m_shape;
  Transformation_2D m_swap;
};

} // namespace

int Plane_sweep_cracker_helper::compare_xy_(const Point_2D& a, const Point_2D& b)
{
  if (a.y != b.y)
    return a.y < b.y ? -1 : 1;
  if (a.x != b.x)
    return a.x < b.x ? -1 : 1;
  return 0;
}

bool Plane_sweep_cracker_helper::sweep(Edit_shape& shape, double tolerance,
                                       Progress_tracker* tracker)
{
  shape.check_no_curves_(); // straight segments only
  m_b_recheck = false;
  m_b_unordered = false;
  bool changed = false;
  {
    Axis_swap swapped(shape);
    changed = pass_(shape, tolerance, tracker);
  }
  if (!m_b_unordered && !changed)
    changed = pass_(shape, tolerance, tracker);
  return m_b_unordered ? empty_unordered_(shape) : changed;
}

bool Plane_sweep_cracker_helper::sweep_vertical(Edit_shape& shape, double tolerance,
                                                Progress_tracker* tracker)
{
  shape.check_no_curves_(); // straight segments only
  m_b_recheck = false;
  m_b_unordered = false;
  bool changed = pass_(shape, tolerance, tracker);
  if (m_b_unordered)
    return empty_unordered_(shape);
  // Vertices the cuts brought within the tolerance of each other need the
  // clusterer, which only the full crack and cluster runs.
  if (!m_b_recheck && shape.filter_close_points(tolerance, true) == 1)
    m_b_recheck = true;
  return changed;
}

bool Plane_sweep_cracker_helper::empty_unordered_(Edit_shape& shape)
{
  // NaN or infinite input leaves such vertices; it has no planar form, and
  // the shape is emptied, as crack and cluster empties it.
  shape.remove_all_paths();
  m_b_recheck = false;
  return true;
}

bool Plane_sweep_cracker_helper::pass_(Edit_shape& shape, double tolerance,
                                       Progress_tracker* tracker)
{
  m_shape = &shape;
  m_tracker = tracker;
  m_tolerance = tolerance;
  m_b_modified = false;
  Vertex_user_index_guard upper_0(shape), upper_1(shape), riders(shape);
  m_upper[0] = upper_0.get();
  m_upper[1] = upper_1.get();
  m_rider_index = riders.get();
  // The structures refer to the shape; whatever ends the pass, they go.
  struct Reset {
    Plane_sweep_cracker_helper& h;
    ~Reset()
    {
      h.m_sweep.clear();
      h.m_queue.clear();
      h.m_added.clear();
      h.m_queue_head = 0;
      h.m_pending.clear();
      h.m_riders.clear();
      h.m_recent_edges.clear();
      h.m_recent_points.clear();
      h.m_recent_edges_head = h.m_recent_points_head = 0;
      h.m_intersector.clear();
      h.m_comparator.reset();
      h.m_moniker.reset();
      h.m_upper[0] = h.m_upper[1] = h.m_rider_index = -1;
      h.m_shape = nullptr;
    }
  } reset{*this};
  return sweep_impl_();
}

int Plane_sweep_cracker_helper::upper_vertex_(int edge) const
{
  int w = m_shape->get_next_vertex(edge);
  return compare_xy_(m_shape->get_xy(edge), m_shape->get_xy(w)) < 0 ? w : edge;
}

bool Plane_sweep_cracker_helper::is_long_edge_(int edge) const
{
  // Shorter edges are the clusterer's: they collapse into one point there.
  return Point_2D::sqr_distance(m_shape->get_xy(edge),
                                m_shape->get_xy(m_shape->get_next_vertex(edge))) >
         m_tolerance * m_tolerance;
}

void Plane_sweep_cracker_helper::queue_edge_(int edge)
{
  if (is_long_edge_(edge))
    m_pending.push_back(edge);
  else
    m_b_recheck = true;
}

bool Plane_sweep_cracker_helper::sweep_impl_()
{
  Edit_shape& shape = *m_shape;
  Dynamic_array<int, 10> vertices;
  auto it = shape.query_vertex_iterator(false);
  for (int v = it.next(); v != -1; v = it.next())
    vertices.add(v);
  shape.sort_vertices_simple_by_y_(vertices, 0, vertices.size());

  m_queue.clear();
  m_queue.reserve(static_cast<std::size_t>(vertices.size()));
  for (int i = 0; i < vertices.size(); ++i)
    m_queue.push_back(vertices[i]);
  m_queue_head = 0;
  m_added.clear();

  m_comparator = std::make_shared<Sweep_comparator>(&shape, m_tolerance, false);
  m_sweep.clear();
  m_sweep.set_comparator(m_comparator);
  m_sweep.set_balancing(true);
  m_moniker.reset(new Sweep_moniker_comparator(&shape, m_tolerance));

  Dynamic_array<int, 10> group;
  Dynamic_array<int, 10> collected;
  int events = 0;
  while (peek_event_(m_sweep_point)) {
    if ((++events & 255) == 0)
      geometry_progress(m_tracker);
    group.clear();
    collected.clear();
    while (m_queue_head < m_queue.size() && shape.get_xy(m_queue[m_queue_head]) == m_sweep_point)
      group.add(m_queue[m_queue_head++]);
    while (!m_added.empty() && m_added.front().first == m_sweep_point) {
      group.add(m_added.front().second);
      std::pop_heap(m_added.begin(), m_added.end(), later_event_);
      m_added.pop_back();
    }
    if (__builtin_expect(group.size() == 0, 0)) {
      // The event is at a NaN position, which equals none, its own included:
      // it would never leave the queue.
      m_b_unordered = true;
      break;
    }
    for (int g = 0; g < group.size(); ++g) {
      int v = group[g];
      for (int k : m_upper) {
        int node = shape.get_user_index(v, k);
        if (node != -1) {
          collected.add(node);
          shape.set_user_index(v, k, -1);
        }
      }
    }
    int left = -1, right = -1;
    outer_sweep_neighbours(m_sweep, collected, left, right);
    m_comparator->set_sweep_point(m_sweep_point.x, m_sweep_point.y);
    forget_behind_band_();
    check_recent_edges_(m_sweep_point);
    const int through =
        group.size() == 1 && collected.size() == 1 ? single_rising_edge_(group[0]) : -1;
    if (through != -1) {
      // Most vertices of a path only pass the sweep on from one edge to the
      // next. The next edge starts where the last ended, between the same
      // neighbours, which were held clear of this vertex when they met the
      // last edge: it takes the last edge's node, with no search.
      replace_edge_(collected[0], through);
    } else {
      for (int c = 0; c < collected.size(); ++c) {
        const int edge = m_sweep.get_element(collected[c]);
        drop_riders_(edge);
        m_recent_edges.push_back(edge);
        m_sweep.delete_node(collected[c], -1);
      }

      for (int g = 0; g < group.size(); ++g) {
        int v = group[g];
        if (!Geometry::is_multi_path(shape.get_geometry_type(shape.get_geometry_from_vertex(v)))) {
          process_point_(v);
          continue;
        }
        int w = shape.get_next_vertex(v);
        int u = shape.get_prev_vertex(v);
        if (w != -1 && shape.compare_vertices_simple_x_(v, w) < 0)
          queue_edge_(v);
        if (u != -1 && shape.compare_vertices_simple_x_(v, u) < 0)
          queue_edge_(u);
      }
      if (m_pending.empty() && !collected.empty()) {
        // Only edges end here: no new edge holds this point against its
        // neighbours, so it is held against them directly.
        if (left != -1)
          check_point_against_(m_sweep_point, left);
        if (right != -1)
          check_point_against_(m_sweep_point, right);
      }
      if (m_pending.empty() && left != -1 && right != -1)
        check_and_fix_(left, right);
    }
    if (m_b_checking) {
      for (int g = 0; g < group.size(); ++g)
        dbg_check_cluster_(group[g]);
      dbg_check_new_edges_array_();
    }
    insert_pending_();
    m_recent_points.push_back(m_sweep_point);
    if (m_b_checking)
      for (int node = m_sweep.get_first(-1); node != -1; node = m_sweep.get_next(node))
        dbg_check_edge_(node);
  }
  return m_b_modified;
}

void Plane_sweep_cracker_helper::insert_pending_()
{
  // Each cut shortens the edges it touches, so this ends; the cap guards
  // against runaway splitting of near-parallel edges.
  const std::size_t cap = static_cast<std::size_t>(std::max(100, m_shape->get_total_point_count()));
  while (!m_pending.empty()) {
    if (m_pending.size() > cap) {
      m_pending.clear();
      m_b_recheck = true;
      return;
    }
    int edge = m_pending.back();
    m_pending.pop_back();
    int node = m_sweep.add_unique_element(edge, -1);
    if (node == -1) {
      // The same two end points as an edge already there: nothing can cut
      // one without the other.
      add_rider_(m_sweep.get_element(m_sweep.get_duplicate_element(-1)), edge);
      continue;
    }
    check_recent_points_(edge);
    set_upper_node_(edge, node);
    if (m_comparator->intersection_detected()) {
      m_comparator->clear_intersection_flag();
      int other = m_comparator->get_current_node();
      if (other != -1 && other != node) {
        const int cut = fix_pair_(other, node);
        if (cut & 2)
          continue; // the new edge was cut; its pieces are pending
        if (cut & 1) {
          // From the contact on, the comparator answered without looking:
          // the new edge stands wherever the search was. Now that the edge
          // it met is cut, it goes in again and finds its place.
          remove_edge_(node);
          m_pending.push_back(edge);
          continue;
        }
        // Nothing could be cut: the contact is left to the full cracker.
        m_b_recheck = true;
      }
    }
    // The search compares only the nodes on its path, which need not hold
    // both neighbours the new edge ends up between.
    check_neighbours_(node);
  }
}

void Plane_sweep_cracker_helper::check_neighbours_(int node)
{
  int prev = m_sweep.get_prev(node);
  if (prev != -1 && check_and_fix_(prev, node))
    return;
  int next = m_sweep.get_next(node);
  if (next != -1)
    check_and_fix_(node, next);
}

void Plane_sweep_cracker_helper::set_upper_node_(int edge, int node)
{
  const int top = upper_vertex_(edge);
  m_shape->set_user_index(
      top, m_shape->get_user_index(top, m_upper[0]) == -1 ? m_upper[0] : m_upper[1], node);
}

int Plane_sweep_cracker_helper::single_rising_edge_(int vertex) const
{
  if (!Geometry::is_multi_path(
          m_shape->get_geometry_type(m_shape->get_geometry_from_vertex(vertex))))
    return -1;
  int found = -1, count = 0;
  const int w = m_shape->get_next_vertex(vertex);
  const int u = m_shape->get_prev_vertex(vertex);
  if (w != -1 && m_shape->compare_vertices_simple_x_(vertex, w) < 0)
    found = vertex, ++count;
  if (u != -1 && m_shape->compare_vertices_simple_x_(vertex, u) < 0)
    found = u, ++count;
  return count == 1 && is_long_edge_(found) ? found : -1;
}

void Plane_sweep_cracker_helper::replace_edge_(int node, int edge)
{
  const int last = m_sweep.get_element(node);
  drop_riders_(last);
  m_recent_edges.push_back(last);
  m_sweep.set_element(node, edge);
  check_recent_points_(edge);
  set_upper_node_(edge, node);
  check_neighbours_(node);
}

bool Plane_sweep_cracker_helper::peek_event_(Point_2D& p) const
{
  bool any = false;
  if (m_queue_head < m_queue.size()) {
    p = m_shape->get_xy(m_queue[m_queue_head]);
    any = true;
  }
  if (!m_added.empty() && (!any || compare_xy_(m_added.front().first, p) < 0)) {
    p = m_added.front().first;
    any = true;
  }
  return any;
}

bool Plane_sweep_cracker_helper::check_and_fix_(int left, int right)
{
  m_comparator->compare(m_sweep, m_sweep.get_element(left), right);
  if (!m_comparator->intersection_detected())
    return false;
  m_comparator->clear_intersection_flag();
  return (fix_pair_(left, right) & 2) != 0;
}

void Plane_sweep_cracker_helper::remove_edge_(int node)
{
  int top = upper_vertex_(m_sweep.get_element(node));
  for (int k : m_upper)
    if (m_shape->get_user_index(top, k) == node)
      m_shape->set_user_index(top, k, -1);
  m_sweep.delete_node(node, -1);
}

bool Plane_sweep_cracker_helper::split_edge_(int node, int input)
{
  int n = m_intersector.get_result_segment_count(input);
  if (n < 2)
    return false;
  int edge = m_sweep.get_element(node);
  int end = m_shape->get_next_vertex(edge);
  const Point_2D a = m_shape->get_xy(edge);
  const Point_2D b = m_shape->get_xy(end);
  const Point_2D d = b - a;
  m_cuts.clear();
  for (int k = 0; k + 1 < n; ++k) {
    const Point_2D p = onto_sweep_line_(m_intersector.get_result_segment(input, k)->get_end_xy());
    if (p == a || p == b)
      continue; // end points the intersector moves are the clusterer's
    double t = std::min(1.0, std::max(0.0, (p - a).dot_product(d) / d.sqr_length()));
    if (t <= 0.0 || t >= 1.0)
      continue;
    m_cuts.push_back(p);
  }
  if (m_cuts.empty())
    return false;
  remove_edge_(node);
  // Each carried segment is cut at the same points and goes back in as
  // pieces that meet the edge's pieces again.
  const int riders = m_shape->get_user_index(edge, m_rider_index);
  m_shape->set_user_index(edge, m_rider_index, -1);
  split_segment_at_cuts_(edge);
  if (riders != -1) {
    for (int n = m_riders.get_first(riders); n != -1; n = m_riders.get_next(n))
      split_segment_at_cuts_(m_riders.get_element(n));
    m_riders.delete_list(riders);
  }
  m_b_modified = true;
  return true;
}

void Plane_sweep_cracker_helper::split_segment_at_cuts_(int vertex)
{
  const int end = m_shape->get_next_vertex(vertex);
  const Point_2D a = m_shape->get_xy(vertex);
  const Point_2D d = m_shape->get_xy(end) - a;
  // The cut parameters were taken along the edge; a carried segment may run
  // the other way.
  m_order.clear();
  for (std::size_t i = 0; i < m_cuts.size(); ++i)
    m_order.emplace_back((m_cuts[i] - a).dot_product(d) / d.sqr_length(), static_cast<int>(i));
  std::sort(m_order.begin(), m_order.end());
  int cur = vertex;
  double cur_t = 0;
  for (const auto& o : m_order) {
    const double t = o.first;
    const Point_2D p = m_cuts[static_cast<std::size_t>(o.second)];
    if (t <= cur_t || t >= 1.0 || p == m_shape->get_xy(cur))
      continue;
    int v = m_shape->insert_vertex_on_segment_(cur, (t - cur_t) / (1.0 - cur_t), p);
    cur = v;
    cur_t = t;
    int side = compare_xy_(p, m_sweep_point);
    if (side > 0) {
      m_added.emplace_back(p, v);
      std::push_heap(m_added.begin(), m_added.end(), later_event_);
    } else if (side < 0)
      m_b_recheck = true; // behind the sweep line: left to the next round
  }
  // The comparator knows an edge by its start vertex, which the first piece
  // keeps: forget the line it cached for the whole edge.
  m_comparator->on_delete(vertex);
  m_comparator->set_sweep_point(m_sweep_point.x, m_sweep_point.y);
  // The pieces that span the sweep line or start on it go back in now; the
  // others start at a queued vertex and enter when the sweep reaches it.
  for (int v = vertex; v != end; v = m_shape->get_next_vertex(v)) {
    int w = m_shape->get_next_vertex(v);
    const Point_2D& p = m_shape->get_xy(v);
    const Point_2D& q = m_shape->get_xy(w);
    bool lo_p = compare_xy_(p, q) < 0;
    const Point_2D& lo = lo_p ? p : q;
    const Point_2D& hi = lo_p ? q : p;
    if (compare_xy_(hi, m_sweep_point) <= 0)
      m_recent_edges.push_back(v); // ended at the cut, at or below the line
    else if (compare_xy_(lo, m_sweep_point) <= 0)
      queue_edge_(v);
  }
}

void Plane_sweep_cracker_helper::add_rider_(int kept, int rider)
{
  int list = m_shape->get_user_index(kept, m_rider_index);
  if (list == -1) {
    list = m_riders.create_list();
    m_shape->set_user_index(kept, m_rider_index, list);
  }
  m_riders.add_element(list, rider);
}

void Plane_sweep_cracker_helper::drop_riders_(int kept)
{
  const int list = m_shape->get_user_index(kept, m_rider_index);
  if (list != -1) {
    m_riders.delete_list(list);
    m_shape->set_user_index(kept, m_rider_index, -1);
  }
}

void Plane_sweep_cracker_helper::forget_behind_band_()
{
  const double floor = m_sweep_point.y - m_tolerance;
  while (m_recent_edges_head < m_recent_edges.size() &&
         m_shape->get_xy(upper_vertex_(m_recent_edges[m_recent_edges_head])).y < floor)
    ++m_recent_edges_head;
  while (m_recent_points_head < m_recent_points.size() &&
         m_recent_points[m_recent_points_head].y < floor)
    ++m_recent_points_head;
  // Keep the lists short without moving them at every event.
  if (m_recent_edges_head > 64 && m_recent_edges_head * 2 > m_recent_edges.size()) {
    m_recent_edges.erase(m_recent_edges.begin(),
                         m_recent_edges.begin() + static_cast<std::ptrdiff_t>(m_recent_edges_head));
    m_recent_edges_head = 0;
  }
  if (m_recent_points_head > 64 && m_recent_points_head * 2 > m_recent_points.size()) {
    m_recent_points.erase(m_recent_points.begin(),
                          m_recent_points.begin() +
                              static_cast<std::ptrdiff_t>(m_recent_points_head));
    m_recent_points_head = 0;
  }
}

void Plane_sweep_cracker_helper::check_recent_edges_(const Point_2D& p)
{
  if (m_b_recheck)
    return; // the full cracker runs anyway
  for (std::size_t i = m_recent_edges_head; i < m_recent_edges.size(); ++i) {
    const int edge = m_recent_edges[i];
    const Point_2D& a = m_shape->get_xy(edge);
    const Point_2D& b = m_shape->get_xy(m_shape->get_next_vertex(edge));
    if (p.x < std::min(a.x, b.x) - m_tolerance || p.x > std::max(a.x, b.x) + m_tolerance)
      continue;
    m_shape->query_line_connector(edge, m_line_a);
    if (m_line_a.is_intersecting_point_(p, m_tolerance, true)) {
      m_b_recheck = true;
      return;
    }
  }
}

void Plane_sweep_cracker_helper::check_recent_points_(int edge)
{
  if (m_b_recheck || m_recent_points_head == m_recent_points.size())
    return;
  const Point_2D& a = m_shape->get_xy(edge);
  const Point_2D& b = m_shape->get_xy(m_shape->get_next_vertex(edge));
  const double x_min = std::min(a.x, b.x) - m_tolerance, x_max = std::max(a.x, b.x) + m_tolerance;
  bool loaded = false;
  for (std::size_t i = m_recent_points_head; i < m_recent_points.size(); ++i) {
    const Point_2D& q = m_recent_points[i];
    if (q.x < x_min || q.x > x_max)
      continue;
    if (!loaded) {
      m_shape->query_line_connector(edge, m_line_b);
      loaded = true;
    }
    if (m_line_b.is_intersecting_point_(q, m_tolerance, true)) {
      m_b_recheck = true;
      return;
    }
  }
}

void Plane_sweep_cracker_helper::check_point_against_(const Point_2D& p, int node)
{
  if (m_b_recheck)
    return;
  m_shape->query_line_connector(m_sweep.get_element(node), m_line_a);
  if (m_line_a.is_intersecting_point_(p, m_tolerance, true))
    m_b_recheck = true;
}

int Plane_sweep_cracker_helper::fix_pair_(int node_a, int node_b)
{
  m_shape->query_line_connector(m_sweep.get_element(node_a), m_line_a);
  m_shape->query_line_connector(m_sweep.get_element(node_b), m_line_b);
  m_intersector.push_segment(m_line_a);
  m_intersector.push_segment(m_line_b);
  if (m_intersector.intersect(m_tolerance, false) || end_moved_(0, m_line_a) ||
      end_moved_(1, m_line_b))
    m_b_recheck = true;
  // Removing one node leaves the other's handle valid.
  const bool a_cut = split_edge_(node_a, 0);
  const bool b_cut = split_edge_(node_b, 1);
  m_intersector.clear();
  return (a_cut ? 1 : 0) | (b_cut ? 2 : 0);
}

Point_2D Plane_sweep_cracker_helper::onto_sweep_line_(const Point_2D& p) const
{
  // The crossing of an edge with one that lies along the sweep line is
  // computed with a rounding error that can put it a unit in the last place
  // below the line: the piece between the event and the cut would then run
  // backwards, never re-enter the sweep, and the whole shape would go
  // through the full cracker. The point moves by less than the tolerance,
  // the same way for both edges, so they still share it exactly.
  if (p.y < m_sweep_point.y && m_sweep_point.y - p.y <= m_tolerance)
    return Point_2D(p.x, m_sweep_point.y);
  return p;
}

bool Plane_sweep_cracker_helper::end_moved_(int input, const Line& line) const
{
  // The sweep cuts interiors only and leaves the clusters of the ends where
  // they are; an end the intersector agrees elsewhere (a vertex of another
  // edge within the tolerance of it, not equal to it) stays a second
  // position next to the first, which the graph, comparing exactly, would
  // take for two points. Only the clusterer can join them.
  const int n = m_intersector.get_result_segment_count(input);
  if (n == 0)
    return false;
  return !(m_intersector.get_result_segment(input, 0)->get_start_xy() == line.get_start_xy()) ||
         !(m_intersector.get_result_segment(input, n - 1)->get_end_xy() == line.get_end_xy());
}

void Plane_sweep_cracker_helper::process_point_(int vertex)
{
  m_moniker->reset_found();
  m_moniker->set_point(m_shape->get_xy(vertex));
  m_sweep.search_upper_bound(*m_moniker, -1);
  if (m_moniker->is_found() && m_moniker->get_found_node() != -1)
    fix_point_(m_moniker->get_found_node(), vertex);
}

void Plane_sweep_cracker_helper::fix_point_(int node, int vertex)
{
  m_shape->query_line_connector(m_sweep.get_element(node), m_line_a);
  m_shape->query_point(vertex, m_point);
  m_intersector.push_segment(m_line_a);
  m_intersector.intersect(m_tolerance, m_point, 0, 1.0, false);
  if (end_moved_(0, m_line_a))
    m_b_recheck = true;
  if (m_intersector.get_result_segment_count(0) > 1) {
    const Point_2D p = onto_sweep_line_(m_intersector.get_result_point().get_xy());
    if (split_edge_(node, 0) || !(p == m_shape->get_xy(vertex))) {
      m_shape->set_xy(vertex, p);
      m_b_modified = true;
    }
  }
  m_intersector.clear();
}

int Plane_sweep_cracker_helper::estimate_memory_size() const
{
  // 168 bytes stand for the object's own members, whatever the build.
  std::size_t bytes = 168 +
                      (m_pending.capacity() + m_recent_edges.capacity() + m_queue.capacity()) * 4 +
                      m_added.capacity() * sizeof(m_added[0]) +
                      (m_cuts.capacity() + m_recent_points.capacity()) * sizeof(Point_2D) +
                      m_order.capacity() * sizeof(m_order[0]);
  int total =
      static_cast<int>(bytes) + m_sweep.estimate_memory_size() + m_riders.estimate_memory_size();
  if (m_shape != nullptr)
    total += m_shape->estimate_memory_size();
  return total;
}

void Plane_sweep_cracker_helper::dbg_check_edge_(int node) const
{
  const int edge = m_sweep.get_element(node);
  const int top = upper_vertex_(edge);
  if (!is_long_edge_(edge))
    throw_internal_error_exception(
        "plane sweep: an edge shorter than the tolerance in the sweep structure");
  if (m_shape->get_user_index(top, m_upper[0]) != node &&
      m_shape->get_user_index(top, m_upper[1]) != node)
    throw_internal_error_exception("plane sweep: an edge not known at its upper vertex");
  if (compare_xy_(m_shape->get_xy(top), m_sweep_point) <= 0)
    throw_internal_error_exception("plane sweep: an edge left behind the sweep line");
}

void Plane_sweep_cracker_helper::dbg_check_cluster_(int vertex) const
{
  if (!(m_shape->get_xy(vertex) == m_sweep_point))
    throw_internal_error_exception("plane sweep: an event vertex away from the sweep point");
  for (int k : m_upper)
    if (m_shape->get_user_index(vertex, k) != -1)
      throw_internal_error_exception("plane sweep: an edge still ending at a passed vertex");
}

void Plane_sweep_cracker_helper::dbg_check_new_edges_array_() const
{
  for (int edge : m_pending) {
    if (!is_long_edge_(edge))
      throw_internal_error_exception("plane sweep: a waiting edge shorter than the tolerance");
    const int top = upper_vertex_(edge);
    const int bottom = top == edge ? m_shape->get_next_vertex(edge) : edge;
    if (compare_xy_(m_shape->get_xy(bottom), m_sweep_point) > 0 ||
        compare_xy_(m_shape->get_xy(top), m_sweep_point) <= 0)
      throw_internal_error_exception(
          "plane sweep: a waiting edge that does not reach the sweep line");
    if (m_shape->get_user_index(top, m_upper[0]) != -1 &&
        m_shape->get_user_index(top, m_upper[1]) != -1)
      throw_internal_error_exception(
          "plane sweep: a waiting edge whose upper vertex has no free slot");
  }
}

} // namespace Geometry
} // namespace Wexo_ostrel

// Edge ordering with contact detection along the sweep line.
#include "topology/sweep_comparator.h"

#include "topology/edit_shape.h"

#include "geometry/geometry_exception.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

Sweep_comparator::Sweep_comparator(const Edit_shape* shape, double tolerance, bool is_simple)
    : Treap::Comparator(true), m_shape(shape), m_tolerance(tolerance), m_b_is_simple(is_simple)
{
}

// Forgets the last loaded pair, which belongs to the previous sweep position; compare_segments
// fills both vertices again before a report reads them.
void Sweep_comparator::set_sweep_point(double x, double y)
{
  m_sweep_x = x;
  m_sweep_y = y;
  m_last_left_vertex = -1;
  m_last_right_vertex = -1;
}

int Sweep_comparator::compare(const Treap& treap, int element, int node)
{
  // Returning ahead of the assignment below leaves m_current_node at the last node that was really
  // compared, until the owner clears the flag.
  if (m_b_intersection_detected)
    return -1;
  m_current_node = node;
  int other = treap.get_element(node);
  // A treap element is itself a start vertex, so it serves here as both cache key and vertex.
  return compare_segments(element, element, other, other);
}

Sweep_comparator::Simple_edge* Sweep_comparator::try_get_cached_edge_(int element)
{
  const std::size_t row = static_cast<std::size_t>(element);
  if (row >= m_cache.size())
    return nullptr;
  Simple_edge* e = m_cache[row];
  return e != nullptr && e->m_value == element ? e : nullptr;
}

Sweep_comparator::Simple_edge* Sweep_comparator::try_create_cached_edge_(int element)
{
  const std::size_t row = static_cast<std::size_t>(element);
  // Grows by at least half, so that rising handles do not force a resize each time: 100 rows asked
  // for row 100 become 150, and asked for row 400 become 401.
  if (row >= m_cache.size())
    m_cache.resize(std::max(row + 1, m_cache.size() * 3 / 2), nullptr);
  // Taken after the resize, which can move the pointers and would leave an earlier reference
  // dangling.
  Simple_edge*& slot = m_cache[row];
  if (slot != nullptr) {
    slot->m_value = element;
    return slot;
  }
  Simple_edge* e;
  if (!m_recycled.empty()) {
    e = m_recycled.back();
    m_recycled.pop_back();
  } else {
    m_buffer.emplace_back();
    e = &m_buffer.back();
  }
  e->m_value = element;
  slot = e;
  return e;
}

void Sweep_comparator::try_delete_cached_edge_(int element)
{
  const std::size_t row = static_cast<std::size_t>(element);
  if (row >= m_cache.size())
    return;
  Simple_edge*& slot = m_cache[row];
  if (slot != nullptr && slot->m_value == element) {
    // The record keeps its old line while it waits in m_recycled; load_ runs init_simple_edge_ on
    // it before handing it out again.
    slot->m_value = -1;
    m_recycled.push_back(slot);
    slot = nullptr;
  }
}

void Sweep_comparator::init_simple_edge_(Simple_edge& edge, int vertex) const
{
  if (m_shape->get_segment(vertex) != nullptr)
    throw_not_implemented_exception("");
  m_shape->query_line_connector(vertex, edge.m_line);
  const Point_2D& a = edge.m_line.get_start_xy();
  const Point_2D& b = edge.m_line.get_end_xy();
  edge.m_x_min = std::min(a.x, b.x);
  // Widening this one side serves both range tests in compare_segments: with tolerance 0.1, an
  // edge ending at x 5 and one starting at 5.05 go on to the closer comparison, while one starting
  // at 5.2 is ordered by range alone.
  edge.m_x_max = std::max(a.x, b.x) + m_tolerance;
  edge.m_line.orient_bottom_up_();
  const Point_2D& s = edge.m_line.get_start_xy();
  const Point_2D& e = edge.m_line.get_end_xy();
  edge.m_b_horizontal = e.y == s.y;
  // A recycled record keeps its former slope and band when the new edge is horizontal;
  // compare_segments keeps such edges away from the code that reads them.
  if (!edge.m_b_horizontal) {
    // Change of x per unit of y. An edge from (0, 0) to (10, 1) gets 10 and so a band of about 100
    // tolerances; a vertical edge gets 0 and a band of 10.
    edge.m_dx_dy = (e.x - s.x) / (e.y - s.y);
    // Ten tolerances across the edge, as an offset along the sweep line:
    // beside a nearly horizontal edge a point within the tolerance of it can
    // lie far from it along the line.
    edge.m_band = 10 * m_tolerance * std::sqrt(1 + edge.m_dx_dy * edge.m_dx_dy);
  }
}

Sweep_comparator::Simple_edge& Sweep_comparator::load_(int element, int vertex, int& last_vertex)
{
  // Recorded on a cache hit too, because the reports name the pair by these vertices. The line is
  // found by element alone, so an element must leave the cache before it stands for another edge.
  last_vertex = vertex;
  if (Simple_edge* cached = try_get_cached_edge_(element))
    return *cached;
  Simple_edge* e = try_create_cached_edge_(element);
  init_simple_edge_(*e, vertex);
  return *e;
}

int Sweep_comparator::compare_segments(int left_element, int left_vertex, int right_element,
                                       int right_vertex)
{
  Simple_edge& l = load_(left_element, left_vertex, m_last_left_vertex);
  Simple_edge& r = load_(right_element, right_vertex, m_last_right_vertex);
  if (l.m_x_max < r.m_x_min)
    return -1;
  if (r.m_x_max < l.m_x_min)
    return 1;
  if (!l.m_b_horizontal && !r.m_b_horizontal)
    return compare_non_horizontal_(l, r);
  if (l.m_b_horizontal && !r.m_b_horizontal)
    return compare_horizontal_1_(l.m_line, r.m_line);
  // Negated because the function ranks the horizontal edge against the other one. A contact
  // therefore comes out as 1 here, so it has to be read from the flag and not from the sign.
  if (!l.m_b_horizontal)
    return -compare_horizontal_1_(r.m_line, l.m_line);
  return compare_horizontal_2_(l.m_line, r.m_line);
}

int Sweep_comparator::report_intersection_()
{
  m_b_intersection_detected = true;
  if (m_b_is_simple) {
    m_non_simple_result.m_reason = Non_simple_result::contact;
    m_non_simple_result.m_vertex_index1 = m_last_left_vertex;
    m_non_simple_result.m_vertex_index2 = m_last_right_vertex;
  } else {
    m_last_left_vertex = m_last_right_vertex = -1;
  }
  return -1;
}

int Sweep_comparator::report_coincidence_()
{
  m_b_intersection_detected = true;
  m_non_simple_result.m_reason = Non_simple_result::coincidence;
  m_non_simple_result.m_vertex_index1 = m_last_left_vertex;
  m_non_simple_result.m_vertex_index2 = m_last_right_vertex;
  return -1;
}

// Orders the edges at one end by measuring an end of B along the sweep line from A, chosen so that
// A reaches that height where the edges overlap in y. With L from (0, 0) to (0, 10) and R from (1,
// 2) to (1, 8), the lower ends make L the A edge; R's end gives d = 1, so R is to the right and
// the result is -1.
int Sweep_comparator::compare_non_horizontal_end_(const Simple_edge& l, const Simple_edge& r,
                                                  bool lower)
{
  const Point_2D& ls = lower ? l.m_line.get_start_xy() : l.m_line.get_end_xy();
  const Point_2D& rs = lower ? r.m_line.get_start_xy() : r.m_line.get_end_xy();
  // A: the edge whose end is lower (lower ends) or higher (upper ends); R on ties.
  bool a_is_left = lower ? ls.y < rs.y : ls.y > rs.y;
  const Simple_edge& a = a_is_left ? l : r;
  const Point_2D& b_end = a_is_left ? rs : ls;
  const Point_2D& a0 = a.m_line.get_start_xy();
  double d = b_end.x - (a0.x + (b_end.y - a0.y) * a.m_dx_dy);
  bool b_left_of_a;
  if (d < -a.m_band) {
    b_left_of_a = true;
  } else if (d > a.m_band) {
    b_left_of_a = false;
  } else {
    if (a.m_line.is_intersecting_point_(b_end, m_tolerance, true))
      return report_intersection_();
    b_left_of_a = d < 0;
  }
  // L left of R: B is R and lies right of A, or B is L and lies left of A.
  bool l_left = a_is_left ? !b_left_of_a : b_left_of_a;
  return l_left ? -1 : 1;
}

int Sweep_comparator::compare_non_horizontal_(const Simple_edge& l, const Simple_edge& r)
{
  bool lower_same = l.m_line.get_start_xy() == r.m_line.get_start_xy();
  bool upper_same = l.m_line.get_end_xy() == r.m_line.get_end_xy();
  // A shared end would measure as zero distance and says nothing about order, so the other end
  // alone decides.
  if (lower_same) {
    if (upper_same)
      return m_b_is_simple ? report_coincidence_() : 0;
    return compare_non_horizontal_end_(l, r, false);
  }
  if (upper_same)
    return compare_non_horizontal_end_(l, r, true);
  int lo = compare_non_horizontal_end_(l, r, true);
  // A contact also returns -1, so the flag must be tested before lo is taken for an order.
  if (m_b_intersection_detected)
    return -1;
  int hi = compare_non_horizontal_end_(l, r, false);
  if (m_b_intersection_detected)
    return -1;
  // Different sides at the two ends mean a crossing: (0, 0) to (4, 4) against (4, 0) to (0, 4)
  // gives -1 below and 1 above.
  if (lo == hi)
    return lo;
  return report_intersection_();
}

int Sweep_comparator::compare_horizontal_1_(const Line& h, const Line& n)
{
  const Point_2D& hs = h.get_start_xy();
  const Point_2D& he = h.get_end_xy();
  const Point_2D& ns = n.get_start_xy();
  const Point_2D& ne = n.get_end_xy();
  // h runs left to right (bottom-up orientation of a horizontal line).
  if (hs == ns) {
    bool hit;
    if (he.x > ne.x)
      hit = ne.x > ns.x && ne.y - ns.y < 2 * m_tolerance &&
            h.is_intersecting_point_(ne, m_tolerance, true);
    else
      hit = (he.x - hs.x) * (ne.y - ns.y) < 10 * m_tolerance * Point_2D::distance(ns, ne) &&
            n.is_intersecting_point_(he, m_tolerance, true);
    return hit ? report_intersection_() : 1;
  }
  if (he == ne) {
    bool hit;
    if (hs.x < ns.x)
      hit = ns.x < ne.x && ne.y - ns.y < 2 * m_tolerance &&
            h.is_intersecting_point_(ne, m_tolerance, true);
    else
      hit = (he.x - hs.x) * (ne.y - ns.y) < 10 * m_tolerance * Point_2D::distance(ns, ne) &&
            n.is_intersecting_point_(hs, m_tolerance, true);
    return hit ? report_intersection_() : -1;
  }
  // The unit normal points to the right of the upward edge n, so d1 and d2 are signed distances of
  // the ends of h. For n from (0, 0) to (0, 10), an end at x = 2 gives 2.
  Point_2D dir = ne - ns;
  double len = dir.length();
  Point_2D normal(dir.y / len, -dir.x / len);
  double d1 = (hs - ns).dot_product(normal);
  double d2 = (he - ns).dot_product(normal);
  bool start_nearer = std::fabs(d1) < std::fabs(d2);
  double d = start_nearer ? d1 : d2;
  if (std::fabs(d) < 10 * m_tolerance &&
      n.is_intersecting_point_(start_nearer ? hs : he, m_tolerance, true))
    return report_intersection_();
  if (d1 < 0 && d2 < 0)
    return -1;
  if (d1 > 0 && d2 > 0)
    return 1;
  return report_intersection_();
}

int Sweep_comparator::compare_horizontal_2_(const Line& l, const Line& r)
{
  if (l.get_start_xy() == r.get_start_xy() && l.get_end_xy() == r.get_end_xy())
    return m_b_is_simple ? report_coincidence_() : 0;
  return report_intersection_();
}

// ---- point against edges ----

Sweep_moniker_comparator::Sweep_moniker_comparator(const Edit_shape* shape, double tolerance)
    : m_shape(shape), m_point(std::nan(""), std::nan("")), m_tolerance(tolerance)
{
}

int Sweep_moniker_comparator::compare(const Treap& treap, int node)
{
  return compare_vertex_(treap, node, treap.get_element(node));
}

int Sweep_moniker_comparator::compare_vertex_(const Treap&, int node, int vertex)
{
  if (m_shape->get_segment(vertex) != nullptr)
    throw_not_implemented_exception("");
  m_shape->query_line_connector(vertex, m_line);
  const Point_2D& a = m_line.get_start_xy();
  const Point_2D& b = m_line.get_end_xy();
  double x_min = std::min(a.x, b.x), x_max = std::max(a.x, b.x);
  if (x_min > m_point.x + m_tolerance)
    return -1;
  if (m_point.x - m_tolerance > x_max)
    return 1;
  // Once the x ranges meet, a horizontal edge ends the search by itself; no distance is worked out
  // for it.
  if (a.y == b.y) {
    m_found_node = node;
    m_b_found = true;
    return 0;
  }
  m_line.orient_bottom_up_();
  const Point_2D& s = m_line.get_start_xy();
  Point_2D d = m_line.get_end_xy() - s;
  // Signed distance from the edge, positive to its right: for an edge from (0, 0) to (0, 10) the
  // point (2, 5) gives (2 * 10 - 5 * 0) / 10 = 2.
  double m = ((m_point.x - s.x) * d.y - (m_point.y - s.y) * d.x) / d.length();
  if (m < -10 * m_tolerance)
    return -1;
  if (m > 10 * m_tolerance)
    return 1;
  if (m_line.is_intersecting_point_(m_point, m_tolerance, false))
    m_b_found = true;
  // Keeps the nearest edge met on the way down, even if the search ends without a 0. The best
  // distance carries over between searches, so reset_found has to come before a new one.
  if (std::fabs(m) < m_best_distance) {
    m_found_node = node;
    m_best_distance = std::fabs(m);
  }
  if (std::fabs(m) < 0.25 * m_tolerance)
    return 0;
  return m < 0 ? -1 : 1;
}

} // namespace Geometry
} // namespace Wexo_ostrel

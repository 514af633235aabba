// Pair enumeration, cutting and splitting of the cracker.
#include "topology/cracker.h"

#include "topology/crack_history.h"
#include "topology/edit_shape.h"
#include "index/envelope_2d_intersector_impl.h"
#include "index/segment_intersector.h"
#include "curves/segment_separation.h"
#include "topology/sweep_comparator.h"
#include "topology/sweep_neighbours.h"
#include "index/thread_scratch.h"
#include "index/treap.h"
#include "topology/user_index_guard.h"

#include "geometry/line.h"
#include "geometry/progress_tracker.h"
#include "geometry/transformation_2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// One segment (its start vertex) or one isolated point of the shape, with
// its ends as the pass found them (a point's twice): the pairs come in
// sweep order, scattered over the shape's records, and are settled from
// these alone.
struct Item {
  int vertex;
  bool is_point;
  Point_2D start;
  Point_2D end;
};

constexpr std::size_t max_kept_item_bytes = 4u << 20;

struct Split {
  int item;
  double t;
  Point_2D xy;
};

class Crack_run {
public:
  // With a history that knows the last pass, only pairs with at least one
  // segment or point changed since are cut: the others were cut against
  // each other in an earlier pass, in the same places, and left whole.
  Crack_run(Edit_shape& shape, double tolerance, Progress_tracker* tracker, Crack_history* history)
      : m_shape(shape), m_tolerance(tolerance), m_tracker(tracker), m_history(history)
  {
    Thread_scratch<std::vector<Item>>::take(m_items);
    m_items.clear();
    m_items.reserve(static_cast<std::size_t>(shape.get_total_point_count()));
    for (int g = shape.get_first_geometry(); g != -1; g = shape.get_next_geometry(g)) {
      bool point = !Geometry::is_multi_path(shape.get_geometry_type(g));
      for (int p = shape.get_first_path(g); p != -1; p = shape.get_next_path(p)) {
        int v = shape.get_first_vertex(p);
        for (int i = 0, n = shape.get_path_size(p); i < n; ++i, v = shape.get_next_vertex(v)) {
          if (point) {
            m_items.push_back({v, true, shape.get_xy(v), shape.get_xy(v)});
          } else if (shape.get_next_vertex(v) != -1) {
            // Segments within the tolerance of a point are the clusterer's.
            const Point_2D& a = shape.get_xy(v);
            const Point_2D& b = shape.get_xy(shape.get_next_vertex(v));
            if (Point_2D::distance(a, b) > tolerance)
              m_items.push_back({v, false, a, b});
          }
        }
      }
    }
    m_cut.assign(m_items.size(), 0);
    if (m_history != nullptr && m_history->knows_segments()) {
      m_changed.assign(m_items.size(), 0);
      for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (!m_history->is_segment_cleared(item.vertex, item.start, item.end)) {
          m_changed[i] = 1;
          ++m_changed_count;
        }
      }
    } else {
      m_changed.assign(m_items.size(), 1);
      m_changed_count = static_cast<int>(m_items.size());
    }
  }

  // The item list goes to the thread's slot for the next pass (up to 4 MB).
  ~Crack_run()
  {
    m_items.clear();
    if (capacity_bytes(m_items) <= max_kept_item_bytes)
      Thread_scratch<std::vector<Item>>::give(std::move(m_items));
  }
  Crack_run(const Crack_run&) = delete;
  Crack_run& operator=(const Crack_run&) = delete;

  // Calls visit(i, j) for every pair of items whose boxes meet within the
  // tolerance; stops when visit returns false.
  template <class Visit>
  void for_each_pair_(Visit visit)
  {
    const int n = static_cast<int>(m_items.size());
    if (m_shape.get_total_point_count() <= Cracker::brute_force_limit) {
      for (int i = 0; i < n; ++i) {
        geometry_progress(m_tracker);
        Envelope_2D a = envelope_(i);
        a.inflate(m_tolerance, m_tolerance);
        for (int j = i + 1; j < n; ++j)
          if ((m_changed[static_cast<std::size_t>(i)] || m_changed[static_cast<std::size_t>(j)]) &&
              a.is_intersecting(envelope_(j)) && !visit(i, j))
            return;
      }
      return;
    }
    if (m_changed_count == 0)
      return;
    Envelope_2D_intersector_impl intersector;
    intersector.set_tolerance(m_tolerance);
    if (m_changed_count == n) {
      intersector.start_construction();
      for (int i = 0; i < n; ++i)
        intersector.add_envelope(i, envelope_(i));
      intersector.end_construction();
    } else {
      // The changed items against all; a pair of two changed items comes
      // up twice and is taken once.
      intersector.start_red_construction();
      for (int i = 0; i < n; ++i)
        if (m_changed[static_cast<std::size_t>(i)])
          intersector.add_red_envelope(i, envelope_(i));
      intersector.end_red_construction();
      intersector.start_blue_construction();
      for (int i = 0; i < n; ++i)
        intersector.add_blue_envelope(i, envelope_(i));
      intersector.end_blue_construction();
    }
    const bool red_red = m_changed_count == n;
    int count = 0;
    while (intersector.next()) {
      if ((++count & 1023) == 0)
        geometry_progress(m_tracker);
      int a = intersector.get_red_element(intersector.get_handle_a());
      int b = red_red ? intersector.get_red_element(intersector.get_handle_b())
                      : intersector.get_blue_element(intersector.get_handle_b());
      if (!red_red && (a == b || (m_changed[static_cast<std::size_t>(b)] && b < a)))
        continue;
      if (!visit(std::min(a, b), std::max(a, b)))
        return;
    }
  }

  bool crack()
  {
    bool changed = false;
    for_each_pair_([&](int i, int j) {
      if (cut_pair_(i, j)) {
        changed = true;
        m_cut[static_cast<std::size_t>(i)] = m_cut[static_cast<std::size_t>(j)] = 1;
      }
      return true;
    });
    apply_splits_();
    if (m_history != nullptr)
      record_cleared_();
    return changed;
  }

private:
  // Every item no pair cut is unchanged by the pass; a cut item counts as
  // changed even where its split points fell on its ends and were dropped.
  void record_cleared_()
  {
    m_history->clear_segments();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
      if (m_cut[i])
        continue;
      const Item& item = m_items[i];
      const Point_2D& a = m_shape.get_xy(item.vertex);
      m_history->add_cleared_segment(
          item.vertex, a, item.is_point ? a : m_shape.get_xy(m_shape.get_next_vertex(item.vertex)));
    }
  }

  Envelope_2D envelope_(int i) const
  {
    const Item& item = m_items[static_cast<std::size_t>(i)];
    Envelope_2D e;
    e.set_empty();
    e.merge(item.start);
    e.merge(item.end);
    return e;
  }

  bool apart_(int i, int j) const
  {
    const Item& a = m_items[static_cast<std::size_t>(i)];
    const Item& b = m_items[static_cast<std::size_t>(j)];
    return Segment_separation::apart(a.start, a.end, b.start, b.end, m_tolerance);
  }

  void load_line_(int i, Line& line) const
  {
    const Item& item = m_items[static_cast<std::size_t>(i)];
    line.set_start_xy(item.start);
    line.set_end_xy(item.end);
  }

  void add_splits_(int item, int input)
  {
    int n = m_si.get_result_segment_count(input);
    for (int k = 0; k + 1 < n; ++k) {
      const Point_2D& p = m_si.get_result_segment(input, k)->get_end_xy();
      m_splits.push_back({item, parameter_(item, p), p});
    }
  }

  double parameter_(int item, const Point_2D& p) const
  {
    const Point_2D& a = m_items[static_cast<std::size_t>(item)].start;
    const Point_2D& b = m_items[static_cast<std::size_t>(item)].end;
    Point_2D d = b - a;
    double t = (p - a).dot_product(d) / d.sqr_length();
    return std::min(1.0, std::max(0.0, t));
  }

  bool cut_pair_(int i, int j)
  {
    const Item& a = m_items[static_cast<std::size_t>(i)];
    const Item& b = m_items[static_cast<std::size_t>(j)];
    if (a.is_point && b.is_point)
      return false;
    if (a.is_point || b.is_point) {
      int seg = a.is_point ? j : i;
      int pt = a.is_point ? i : j;
      load_line_(seg, m_line_a);
      const Point_2D& p = m_items[static_cast<std::size_t>(pt)].start;
      if (!m_line_a.is_intersecting_point_(p, m_tolerance, true))
        return false;
      m_shape.query_point(m_items[static_cast<std::size_t>(pt)].vertex, m_point);
      m_si.push_segment(m_line_a);
      m_si.intersect(m_tolerance, m_point, 0, 1.0, false);
      bool cut = m_si.get_result_segment_count(0) > 1;
      if (cut) {
        add_splits_(seg, 0);
        m_point_moves.push_back({pt, 0.0, m_si.get_result_point().get_xy()});
      }
      m_si.clear();
      return cut;
    }
    if (apart_(i, j))
      return false;
    load_line_(i, m_line_a);
    load_line_(j, m_line_b);
    m_si.push_segment(m_line_a);
    m_si.push_segment(m_line_b);
    m_si.intersect(m_tolerance, false);
    bool cut = m_si.get_result_segment_count(0) > 1 || m_si.get_result_segment_count(1) > 1;
    if (cut) {
      add_splits_(i, 0);
      add_splits_(j, 1);
    }
    m_si.clear();
    return cut;
  }

  void apply_splits_()
  {
    std::sort(m_splits.begin(), m_splits.end(), [](const Split& a, const Split& b) {
      return a.item != b.item ? a.item < b.item : a.t < b.t;
    });
    int cur = -1;     // the vertex the next split point follows
    double cur_t = 0; // its parameter on the original segment
    for (std::size_t k = 0; k < m_splits.size(); ++k) {
      const Split& s = m_splits[k];
      if (k == 0 || m_splits[k - 1].item != s.item) {
        cur = m_items[static_cast<std::size_t>(s.item)].vertex;
        cur_t = 0;
      }
      int next = m_shape.get_next_vertex(cur);
      // The ends and repeats of one point give no new vertex.
      if (s.xy == m_shape.get_xy(cur) || s.xy == m_shape.get_xy(next) || s.t <= cur_t || s.t >= 1.0)
        continue;
      cur = m_shape.insert_vertex_on_segment_(cur, (s.t - cur_t) / (1.0 - cur_t), s.xy);
      cur_t = s.t;
    }
    for (const Split& move : m_point_moves)
      m_shape.set_xy(m_items[static_cast<std::size_t>(move.item)].vertex, move.xy);
    m_splits.clear();
    m_point_moves.clear();
  }

  Edit_shape& m_shape;
  double m_tolerance;
  Progress_tracker* m_tracker;
  Crack_history* m_history;
  std::vector<Item> m_items;
  std::vector<char> m_changed; // by item: changed since the last pass
  std::vector<char> m_cut;     // by item: a pair of this pass cut it
  int m_changed_count = 0;
  std::vector<Split> m_splits;
  std::vector<Split> m_point_moves;
  Segment_intersector m_si;
  Line m_line_a;
  Line m_line_b;
  Point m_point;
};

} // namespace

bool Cracker::can_be_cracked(const Edit_shape& shape)
{
  for (int g = shape.get_first_geometry(); g != -1; g = shape.get_next_geometry(g))
    if (Geometry::is_multi_path(shape.get_geometry_type(g)))
      return true;
  return false;
}

bool Cracker::execute(Edit_shape& shape, double tolerance, Progress_tracker* tracker,
                      Crack_history* history)
{
  shape.check_no_curves_(); // straight segments only
  if (!can_be_cracked(shape))
    return false;
  Crack_run run(shape, tolerance, tracker, history);
  return run.crack();
}

namespace {

// One bottom-up sweep over the edges, stopping at the first contact or at
// the first vertex it cannot place. With a member column (not -1) only the
// edges whose start vertex it marks take part; the vertices are the ends of
// those edges.
Cracker::Test needs_cracking_sweep(bool test_only, Edit_shape& shape, double tolerance,
                                   Non_simple_result& result, Progress_tracker* tracker, int member,
                                   const std::vector<int>& member_vertices)
{
  Dynamic_array<int, 10> vertices;
  if (member == -1) {
    auto it = shape.query_vertex_iterator(true);
    for (int v = it.next(); v != -1; v = it.next())
      vertices.add(v);
  } else {
    for (int v : member_vertices)
      vertices.add(v);
  }
  auto takes_part = [&](int edge) {
    return member == -1 || shape.get_user_index(edge, member) == 1;
  };
  shape.sort_vertices_simple_by_y_(vertices, 0, vertices.size());
  // The sweep node of each edge, kept at its upper vertex (at most two).
  Vertex_user_index_guard upper_0(shape), upper_1(shape);
  const int upper[2] = {upper_0.get(), upper_1.get()};
  auto comparator = std::make_shared<Sweep_comparator>(&shape, tolerance, !test_only);
  Treap treap;
  treap.set_comparator(comparator);
  Dynamic_array<int, 10> collected;
  Dynamic_array<int, 10> queued; // pairs: element, upper vertex
  const int n = vertices.size();
  for (int i = 0; i < n;) {
    if ((i & 1023) == 0)
      geometry_progress(tracker);
    const Point_2D p = shape.get_xy(vertices[i]);
    collected.clear();
    queued.clear();
    int j = i;
    for (; j < n && shape.get_xy(vertices[j]) == p; ++j) {
      int v = vertices[j];
      int w = shape.get_next_vertex(v);
      int u = shape.get_prev_vertex(v);
      if (w != -1 && shape.compare_vertices_simple_x_(v, w) < 0 && takes_part(v))
        queued.add(v), queued.add(w);
      if (u != -1 && shape.compare_vertices_simple_x_(v, u) < 0 && takes_part(u))
        queued.add(u), queued.add(u);
      for (int k : upper) {
        int node = shape.get_user_index(v, k);
        if (node != -1) {
          collected.add(node);
          shape.set_user_index(v, k, -1);
        }
      }
    }
    if (j == i) {
      // A NaN coordinate: the vertex is not even at its own position, so no
      // event holds it and the sweep would stand still here.
      result.m_reason = Non_simple_result::contact;
      result.m_vertex_index1 = vertices[i];
      result.m_vertex_index2 = -1;
      return Cracker::Test::unordered;
    }
    i = j;
    bool pass_through = collected.size() == 1 && queued.size() == 2;
    int left = -1, right = -1;
    outer_sweep_neighbours(treap, collected, left, right);
    comparator->set_sweep_point(p.x, p.y);
    for (int c = 0; c < collected.size(); ++c)
      treap.delete_node(collected[c], -1);
    if (!pass_through && left != -1 && right != -1) {
      comparator->compare(treap, treap.get_element(left), right);
      if (comparator->intersection_detected()) {
        result = comparator->get_non_simple_result();
        return Cracker::Test::needed;
      }
    }
    for (int q = 0; q < queued.size(); q += 2) {
      int node = q == 0 && pass_through
                     ? treap.add_element_at_position(left, right, queued[q], true, true, -1)
                     : treap.add_element(queued[q], -1);
      if (comparator->intersection_detected()) {
        result = comparator->get_non_simple_result();
        return Cracker::Test::needed;
      }
      if (node == -1)
        continue; // an equal edge is already in place
      int top = queued[q + 1];
      shape.set_user_index(top, shape.get_user_index(top, upper[0]) == -1 ? upper[0] : upper[1],
                           node);
    }
  }
  return Cracker::Test::clear;
}

// The edges of a test: the start vertex of every segment of the shape's
// polylines and polygons.
std::vector<int> collect_edges(const Edit_shape& shape)
{
  std::vector<int> edges;
  for (int g = shape.get_first_geometry(); g != -1; g = shape.get_next_geometry(g)) {
    if (!Geometry::is_multi_path(shape.get_geometry_type(g)))
      continue;
    for (int p = shape.get_first_path(g); p != -1; p = shape.get_next_path(p)) {
      int v = shape.get_first_vertex(p);
      for (int i = 0, n = shape.get_path_size(p); i < n; ++i, v = shape.get_next_vertex(v))
        if (shape.get_next_vertex(v) != -1)
          edges.push_back(v);
    }
  }
  return edges;
}

Envelope_2D edge_envelope(const Edit_shape& shape, int edge)
{
  const Point_2D& a = shape.get_xy(edge);
  const Point_2D& b = shape.get_xy(shape.get_next_vertex(edge));
  return Envelope_2D(a.x, a.y, b.x, b.y);
}

// The edges that take part in a sweep, marked in a column of their start
// vertices, and the end vertices of all of them, each once.
class Suspects {
public:
  explicit Suspects(Edit_shape& shape) : m_shape(shape), m_member(shape) {}

  // Both edges of a pair of candidates that may touch take part.
  void add_pair(int e, int f, double tolerance)
  {
    const Point_2D& a0 = m_shape.get_xy(e);
    const Point_2D& a1 = m_shape.get_xy(m_shape.get_next_vertex(e));
    const Point_2D& b0 = m_shape.get_xy(f);
    const Point_2D& b1 = m_shape.get_xy(m_shape.get_next_vertex(f));
    if (Segment_separation::apart(a0, a1, b0, b1, tolerance))
      return;
    add_edge_(e);
    add_edge_(f);
  }
  bool empty() const { return m_vertices.empty(); }
  int column() const { return m_member.get(); }
  const std::vector<int>& vertices()
  {
    std::sort(m_vertices.begin(), m_vertices.end());
    m_vertices.erase(std::unique(m_vertices.begin(), m_vertices.end()), m_vertices.end());
    return m_vertices;
  }

private:
  void add_edge_(int edge)
  {
    if (m_shape.get_user_index(edge, m_member.get()) == 1)
      return;
    m_shape.set_user_index(edge, m_member.get(), 1);
    m_vertices.push_back(edge);
    m_vertices.push_back(m_shape.get_next_vertex(edge));
  }

  Edit_shape& m_shape;
  Vertex_user_index_guard m_member;
  std::vector<int> m_vertices;
};

// Below this many edges the sweep over all of them costs less than
// choosing the suspects.
constexpr std::size_t all_edges_limit = 64;

// Changed edges up to this fraction of all are looked up through the index
// below. Beyond it (after a first crack pass nearly every edge has changed)
// the search windows overlap so much that the plain sweep over all edges
// costs less: on 100,000 crossing segments the lookups took twice as long.
constexpr std::size_t few_changed_ratio = 16;

// The envelopes of a few changed edges, inflated by the tolerance, binned
// in a grid over their union of a few cells per envelope: each edge of
// the shape finds the ones it meets in the few cells it covers, instead of
// a sort of all the shape's edges. An envelope that would cover many cells
// goes to a short list that every query scans. A pair found in several
// cells is reported only in the cell holding the lower left corner of the
// two envelopes' intersection, so each once.
class Changed_edge_index {
public:
  Changed_edge_index(const std::vector<int>& changed, const std::vector<int>& edges,
                     const Edit_shape& shape, double tolerance)
  {
    m_bounds.set_empty();
    std::vector<Box> boxes;
    for (int i : changed) {
      Envelope_2D e = edge_envelope(shape, edges[static_cast<std::size_t>(i)]);
      e.inflate(tolerance, tolerance);
      if (!(e.xmin <= e.xmax && e.ymin <= e.ymax && e.get_width() + e.get_height() < huge))
        continue; // no place in any order, as with the envelope intersector
      boxes.push_back({e, i});
      m_bounds.merge(e);
    }
    if (boxes.empty())
      return;
    // Cells shaped like the union; a union without width or height (or
    // beyond the doubles) gets one column or row. Changes gather where the
    // last round cut, so the cells are several times finer than one per
    // envelope: a coarse cell holding a few crossings is met by every edge
    // passing them, and each tests all their envelopes.
    const double w = m_bounds.get_width(), h = m_bounds.get_height();
    const double n = cells_per_box * static_cast<double>(boxes.size());
    double columns = 1, rows = 1;
    if (w > 0 && h > 0 && w < huge && h < huge) {
      columns = std::sqrt(n * w / h);
      rows = std::sqrt(n * h / w);
    } else if (w > 0 && w < huge) {
      columns = n;
    } else if (h > 0 && h < huge) {
      rows = n;
    }
    m_columns = static_cast<int>(std::min(max_cells_per_side, std::max(1.0, std::round(columns))));
    m_rows = static_cast<int>(std::min(max_cells_per_side, std::max(1.0, std::round(rows))));
    m_x_scale = w > 0 && w < huge ? m_columns / w : 0.0;
    m_y_scale = h > 0 && h < huge ? m_rows / h : 0.0;
    std::vector<int> counts(
        static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows) + 1, 0);
    auto cells_of = [&](const Envelope_2D& e, auto each) {
      const int x0 = column_(e.xmin), x1 = column_(e.xmax), y0 = row_(e.ymin), y1 = row_(e.ymax);
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
          each(cell_(x, y));
    };
    std::vector<Box> small;
    for (const Box& b : boxes) {
      const long long cells =
          (static_cast<long long>(column_(b.envelope.xmax)) - column_(b.envelope.xmin) + 1) *
          (static_cast<long long>(row_(b.envelope.ymax)) - row_(b.envelope.ymin) + 1);
      if (cells > max_cells_per_box) {
        m_wide.push_back(b);
        continue;
      }
      small.push_back(b);
      cells_of(b.envelope, [&](std::size_t c) { ++counts[c + 1]; });
    }
    for (std::size_t c = 1; c < counts.size(); ++c)
      counts[c] += counts[c - 1];
    m_cell_start = counts;
    m_cell_boxes.resize(static_cast<std::size_t>(counts.back()));
    for (const Box& b : small)
      cells_of(b.envelope,
               [&](std::size_t c) { m_cell_boxes[static_cast<std::size_t>(counts[c]++)] = b; });
  }

  // Calls visit(changed edge index) for every inflated envelope meeting e,
  // once each.
  template <class Visit>
  void query(const Envelope_2D& e, Visit visit) const
  {
    for (const Box& b : m_wide)
      if (b.envelope.is_intersecting(e))
        visit(b.edge);
    if (m_cell_start.empty() || !m_bounds.is_intersecting(e))
      return;
    const int x0 = column_(e.xmin), x1 = column_(e.xmax), y0 = row_(e.ymin), y1 = row_(e.ymax);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const std::size_t c = cell_(x, y);
        for (int k = m_cell_start[c], end = m_cell_start[c + 1]; k < end; ++k) {
          const Box& b = m_cell_boxes[static_cast<std::size_t>(k)];
          if (!b.envelope.is_intersecting(e))
            continue;
          // The corner lies in both envelopes, so in a cell of each: in
          // exactly one cell visited here that also holds b.
          if ((x0 == x1 || column_(std::max(e.xmin, b.envelope.xmin)) == x) &&
              (y0 == y1 || row_(std::max(e.ymin, b.envelope.ymin)) == y))
            visit(b.edge);
        }
      }
  }

private:
  static constexpr double huge = std::numeric_limits<double>::max();
  static constexpr double max_cells_per_side = 4096;
  static constexpr long long max_cells_per_box = 16;
  static constexpr double cells_per_box = 16;
  struct Box {
    Envelope_2D envelope;
    int edge;
  };
  // Monotone in the coordinate, so that envelopes and queries agree on the
  // cells they cover; values off the grid (or NaN) go to its edge cells.
  static int clamp_(double t, int cells)
  {
    if (!(t > 0))
      return 0;
    return t < cells ? static_cast<int>(t) : cells - 1;
  }
  int column_(double x) const { return clamp_((x - m_bounds.xmin) * m_x_scale, m_columns); }
  int row_(double y) const { return clamp_((y - m_bounds.ymin) * m_y_scale, m_rows); }
  std::size_t cell_(int x, int y) const
  {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_columns) +
           static_cast<std::size_t>(x);
  }

  Envelope_2D m_bounds;
  int m_columns = 1;
  int m_rows = 1;
  double m_x_scale = 0;
  double m_y_scale = 0;
  std::vector<int> m_cell_start; // by cell, and one past the last
  std::vector<Box> m_cell_boxes;
  std::vector<Box> m_wide; // envelopes covering more than max_cells_per_box cells
};

// A few changed edges are looked up from every edge of the shape.
void find_suspects_through_index(const Edit_shape& shape, double tolerance,
                                 const std::vector<int>& changed, const std::vector<int>& edges,
                                 Suspects& suspects, Progress_tracker* tracker)
{
  const Changed_edge_index index(changed, edges, shape, tolerance);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if ((i & 4095) == 0)
      geometry_progress(tracker);
    index.query(edge_envelope(shape, edges[i]), [&](int a) {
      if (a != static_cast<int>(i))
        suspects.add_pair(edges[static_cast<std::size_t>(a)], edges[i], tolerance);
    });
  }
}

} // namespace

bool Cracker::needs_cracking(bool test_only, Edit_shape& shape, double tolerance,
                             Non_simple_result* result, Progress_tracker* tracker)
{
  return needs_cracking_test_(test_only, shape, tolerance, result, tracker) != Test::clear;
}

Cracker::Test Cracker::needs_cracking_test_(bool test_only, Edit_shape& shape, double tolerance,
                                            Non_simple_result* result, Progress_tracker* tracker)
{
  if (!can_be_cracked(shape))
    return Test::clear;
  // A simplicity test reports the first pair the sweep of every edge meets.
  if (!test_only)
    return needs_cracking_impl_(false, shape, tolerance, result, tracker, -1, {});
  const std::vector<int> edges = collect_edges(shape);
  if (edges.size() < all_edges_limit)
    return needs_cracking_impl_(true, shape, tolerance, result, tracker, -1, {});
  // Only edges with a neighbour that may touch them can meet a contact: the
  // sweep over those alone finds the contacts the sweep of all would.
  Suspects suspects(shape);
  Envelope_2D_intersector_impl intersector;
  intersector.set_tolerance(tolerance);
  intersector.start_construction();
  for (std::size_t i = 0; i < edges.size(); ++i)
    intersector.add_envelope(static_cast<int>(i), edge_envelope(shape, edges[i]));
  intersector.end_construction();
  int count = 0;
  while (intersector.next()) {
    if ((++count & 1023) == 0)
      geometry_progress(tracker);
    suspects.add_pair(
        edges[static_cast<std::size_t>(intersector.get_red_element(intersector.get_handle_a()))],
        edges[static_cast<std::size_t>(intersector.get_red_element(intersector.get_handle_b()))],
        tolerance);
  }
  if (suspects.empty())
    return Test::clear;
  return needs_cracking_impl_(true, shape, tolerance, result, tracker, suspects.column(),
                              suspects.vertices());
}

Cracker::Test Cracker::needs_cracking_since(Edit_shape& shape, double tolerance,
                                            const Crack_history& history, Progress_tracker* tracker)
{
  if (!can_be_cracked(shape))
    return Test::clear;
  if (!history.knows_segments())
    return needs_cracking_test_(true, shape, tolerance, nullptr, tracker);
  const std::vector<int> edges = collect_edges(shape);
  std::vector<int> changed; // indices into edges
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const int v = edges[i];
    if (!history.is_segment_cleared(v, shape.get_xy(v), shape.get_xy(shape.get_next_vertex(v))))
      changed.push_back(static_cast<int>(i));
  }
  if (changed.empty())
    return Test::clear;
  if (changed.size() * few_changed_ratio >= edges.size())
    return needs_cracking_impl_(true, shape, tolerance, nullptr, tracker, -1, {});
  // A changed edge against every edge; two unchanged edges were cut against
  // each other before and left whole.
  Suspects suspects(shape);
  find_suspects_through_index(shape, tolerance, changed, edges, suspects, tracker);
  if (suspects.empty())
    return Test::clear;
  return needs_cracking_impl_(true, shape, tolerance, nullptr, tracker, suspects.column(),
                              suspects.vertices());
}

Cracker::Test Cracker::needs_cracking_impl_(bool test_only, Edit_shape& shape, double tolerance,
                                            Non_simple_result* result, Progress_tracker* tracker,
                                            int member, const std::vector<int>& member_vertices)
{
  shape.check_no_curves_(); // straight segments only
  Non_simple_result found;
  Test answer =
      needs_cracking_sweep(test_only, shape, tolerance, found, tracker, member, member_vertices);
  if (answer == Test::clear) {
    // Again with x and y exchanged, which catches what horizontal edges hid.
    Transformation_2D swap;
    swap.set_zero();
    swap.xy = 1.0;
    swap.yx = 1.0;
    struct Swap_back {
      Edit_shape& shape;
      const Transformation_2D& swap;
      ~Swap_back() { shape.apply_transformation(swap); }
    };
    shape.apply_transformation(swap);
    Swap_back guard{shape, swap};
    answer =
        needs_cracking_sweep(test_only, shape, tolerance, found, tracker, member, member_vertices);
  }
  if (answer != Test::clear && result != nullptr)
    *result = found;
  return answer;
}

} // namespace Geometry
} // namespace Wexo_ostrel

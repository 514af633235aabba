// Topology graph: the bottom-up plane sweep that nests chains, locates
// isolated points and gives every face its parentage under the geometry-id,
// even-odd or winding rule; chain measures, membership questions and polygon
// extraction.
#include "topology/topo_graph.h"

#include "numerics/kahan_summator.h"
#include "index/treap.h"

#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/progress_tracker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// The x of an upward segment on the horizontal line y; a horizontal
// segment gives its smallest x.
double x_at(const Point_2D& a, const Point_2D& b, double y)
{
  if (a.y == b.y)
    return std::min(a.x, b.x);
  if (y == a.y)
    return a.x;
  if (y == b.y)
    return b.x;
  return a.x + (y - a.y) * ((b.x - a.x) / (b.y - a.y));
}

// The end points of an edge in the sweep line's tree, by half-edge index:
// each comparison reads one entry instead of walking the half-edge and
// cluster records of both edges. Kept per thread from one sweep to the
// next, so that the pages are not faulted in afresh by every overlay.
struct Edge_ends {
  Point_2D from, to;
};
thread_local std::vector<Edge_ends> sweep_edge_ends;

} // namespace

// The sweep over a built graph; a friend so that it can set parents and
// parentage directly.
class Topo_graph_sweep {
public:
  Topo_graph_sweep(Topo_graph& graph, Topo_graph::Enum_input_mode mode)
      : m_graph(graph), m_mode(mode)
  {
  }

  // False when a face was met that the sweep could not nest: the sweep
  // stops there and the parents are incomplete.
  bool run(Progress_tracker* tracker);

private:
  // Orders upward half-edges along the current sweep line.
  class Edge_comparator final : public Treap::Comparator {
  public:
    Edge_comparator(const Topo_graph& graph, const std::vector<Edge_ends>& ends)
        : m_graph(graph), m_ends(ends)
    {
    }
    int compare(const Treap& treap, int a, int node) override;
    double m_sweep_y = 0;

  private:
    const Edge_ends& ends_(int e) const
    {
      return m_ends[static_cast<std::size_t>(m_graph.he_index_(e))];
    }

    const Topo_graph& m_graph;
    const std::vector<Edge_ends>& m_ends; // filled for every edge before it enters the tree
  };

  // Compares an isolated cluster's point with the edges of the sweep line.
  class Point_moniker final : public Treap::Moniker_comparator {
  public:
    Point_moniker(const Topo_graph& graph, const Point_2D& p) : m_graph(graph), m_p(p) {}
    int compare(const Treap& treap, int node) override;

  private:
    const Topo_graph& m_graph;
    Point_2D m_p;
  };

  static int marker_() { return Strided_index_type_collection::impossible_index_2(); }
  static int unknown_winding_() { return std::numeric_limits<int>::min(); }
  int& tree_node_(int e) { return m_tree_nodes[static_cast<std::size_t>(m_graph.he_index_(e))]; }
  // Records the edge's end points for the comparator; before it enters the tree.
  void load_ends_(int e)
  {
    Edge_ends& ends = sweep_edge_ends[static_cast<std::size_t>(m_graph.he_index_(e))];
    ends.from = m_graph.get_half_edge_from_xy(e);
    ends.to = m_graph.get_half_edge_to_xy(e);
  }
  bool try_optimized_insertion_(int cluster);
  // Puts the edges leaving the cluster upwards where those ending at it
  // were; false, with nothing changed, when those are not side by side.
  bool replace_edges_in_place_(int cluster);
  int get_left_skip_polylines_(int node) const;
  // False, with nothing set, when the face west of the node's edge has no
  // parent to take.
  bool propagate_(int node);
  void rule_build_graph_(int e, int node, int left, int r, int t);
  void rule_alternate_(int e, int left, int r, int t);
  void rule_winding_(int e, int node, int left, int r, int t);
  int& chain_winding_(int chain)
  {
    return m_chain_winding[static_cast<std::size_t>(m_graph.chain_index_(chain))];
  }
  void set_parentage_(int chain, int p)
  {
    m_graph.set_(m_graph.m_chains, chain, Topo_graph::ch_parentage, p);
  }
  int contribution_(int e) const
  {
    return m_graph.m_winding[static_cast<std::size_t>(m_graph.he_index_(e))] +
           m_graph.m_winding[static_cast<std::size_t>(
               m_graph.he_index_(m_graph.get_half_edge_twin(e)))];
  }

  Topo_graph& m_graph;
  Topo_graph::Enum_input_mode m_mode;
  Treap m_treap;
  std::shared_ptr<Edge_comparator> m_comparator;
  std::vector<int> m_tree_nodes;    // by half-edge index
  std::vector<int> m_chain_winding; // by chain index; unknown_winding_ until found
  Dynamic_array<int, 10> m_new_nodes;
  Dynamic_array<int, 10> m_down, m_up, m_gap, m_up_nodes; // per cluster
};

int Topo_graph_sweep::Edge_comparator::compare(const Treap& treap, int a, int node)
{
  const Edge_ends& ea = ends_(a);
  const Edge_ends& eb = ends_(treap.get_element(node));
  const Point_2D a0 = ea.from, a1 = ea.to;
  const Point_2D b0 = eb.from, b1 = eb.to;
  double a_min = std::min(a0.x, a1.x), a_max = std::max(a0.x, a1.x);
  double b_min = std::min(b0.x, b1.x), b_max = std::max(b0.x, b1.x);
  if (a_max < b_min)
    return -1;
  if (a_min > b_max)
    return 1;
  bool ha = a0.y == a1.y;
  bool hb = b0.y == b1.y;
  if (ha || hb) {
    if (ha && hb)
      return 0;
    if (a0 == b0)
      return ha ? 1 : -1;
    if (a1 == b1)
      return ha ? -1 : 1;
  }
  double xa = x_at(a0, a1, m_sweep_y);
  double xb = x_at(b0, b1, m_sweep_y);
  if (xa == xb) {
    double top = std::min(a1.y, b1.y);
    double y = 0.5 * (m_sweep_y + top);
    if (y == m_sweep_y)
      y = top;
    xa = x_at(a0, a1, y);
    xb = x_at(b0, b1, y);
  }
  return xa < xb ? -1 : xa > xb ? 1 : 0;
}

int Topo_graph_sweep::Point_moniker::compare(const Treap& treap, int node)
{
  int e = treap.get_element(node);
  Point_2D a = m_graph.get_half_edge_from_xy(e), b = m_graph.get_half_edge_to_xy(e);
  if (m_p.x < std::min(a.x, b.x))
    return -1;
  if (m_p.x > std::max(a.x, b.x))
    return 1;
  double x = a.y == b.y ? m_p.x : x_at(a, b, m_p.y);
  return m_p.x < x ? -1 : m_p.x > x ? 1 : 0;
}

bool Topo_graph_sweep::run(Progress_tracker* tracker)
{
  if (sweep_edge_ends.size() < static_cast<std::size_t>(m_graph.m_half_edges.index_bound()) + 1)
    sweep_edge_ends.resize(static_cast<std::size_t>(m_graph.m_half_edges.index_bound()) + 1);
  struct Release_large {
    ~Release_large()
    {
      if (sweep_edge_ends.capacity() > (std::size_t(1) << 18)) // entries, 8 MB
        std::vector<Edge_ends>().swap(sweep_edge_ends);
    }
  } release_large;
  m_comparator = std::make_shared<Edge_comparator>(m_graph, sweep_edge_ends);
  m_treap.set_comparator(m_comparator);
  m_treap.set_capacity(m_graph.m_shape->get_total_point_count() / 2 + 1);
  m_tree_nodes.assign(static_cast<std::size_t>(m_graph.m_half_edges.index_bound()) + 1, -1);
  if (m_mode == Topo_graph::enum_input_mode_simplify_winding)
    m_chain_winding.assign(static_cast<std::size_t>(m_graph.m_chains.index_bound()) + 1,
                           unknown_winding_());
  int count = 0;
  for (int c = m_graph.get_first_cluster(); c != -1; c = m_graph.get_next_cluster(c)) {
    if ((++count & 255) == 0)
      geometry_progress(tracker);
    int h = m_graph.get_cluster_half_edge(c);
    if (h == -1) {
      if (m_graph.get_cluster_chain(c) != -1)
        continue;
      int face = m_graph.m_universe_chain;
      Point_moniker moniker(m_graph, m_graph.xy_(c));
      int node = m_treap.search_lower_bound(moniker, -1);
      if (node != -1) {
        int e = m_treap.get_element(node);
        if (m_graph.get_half_edge_chain(e) ==
            m_graph.get_half_edge_chain(m_graph.get_half_edge_twin(e)))
          e = get_left_skip_polylines_(node);
        if (e != -1)
          face = m_graph.get_half_edge_chain(e);
      }
      m_graph.set_(m_graph.m_clusters, c, Topo_graph::c_chain, face);
      continue;
    }
    m_new_nodes.clear();
    if (!try_optimized_insertion_(c)) {
      m_comparator->m_sweep_y = m_graph.xy_(c).y;
      if (!replace_edges_in_place_(c)) {
        int e = h;
        do {
          int& tn = tree_node_(e);
          if (tn != -1 && tn != marker_()) {
            m_treap.delete_node(tn, -1);
            tn = marker_();
          }
          e = m_graph.get_half_edge_next(m_graph.get_half_edge_twin(e));
        } while (e != h);
        do {
          if (tree_node_(e) == -1) {
            load_ends_(e);
            m_new_nodes.add(m_treap.add_element(e, -1));
          }
          e = m_graph.get_half_edge_next(m_graph.get_half_edge_twin(e));
        } while (e != h);
      }
    }
    for (int i = m_new_nodes.size() - 1; i >= 0; --i) {
      int node = m_new_nodes[i];
      tree_node_(m_graph.get_half_edge_twin(m_treap.get_element(node))) = node;
      if (__builtin_expect(!propagate_(node), 0))
        return false;
    }
  }
  return true;
}

bool Topo_graph_sweep::replace_edges_in_place_(int cluster)
{
  // The edges that end at the cluster lie side by side in the tree, with no
  // other edge between them (they meet at one point and edges never cross),
  // and the edges that leave it upwards take exactly their place, in the
  // order around the cluster: leaving edges come counterclockwise from the
  // +x axis, so the one met first is the rightmost. Their nodes are reused
  // left to right, the rest deleted or inserted beside them, and only a
  // cluster where nothing ends needs a search of the tree.
  m_down.clear();
  m_up.clear();
  const int h = m_graph.get_cluster_half_edge(cluster);
  int e = h;
  do {
    const int tn = tree_node_(e);
    if (tn == -1)
      m_up.add(e);
    else if (tn != marker_())
      m_down.add(e);
    e = m_graph.get_half_edge_next(m_graph.get_half_edge_twin(e));
  } while (e != h);

  auto ends_here = [&](int node) {
    return m_graph.get_half_edge_to(m_treap.get_element(node)) == cluster;
  };
  int left = -1, right = -1;
  m_gap.clear();
  if (m_down.size() > 0) {
    int first = tree_node_(m_down[0]);
    for (int p = m_treap.get_prev(first); p != -1 && ends_here(p); p = m_treap.get_prev(p))
      first = p;
    left = m_treap.get_prev(first);
    for (int n = first; n != -1 && ends_here(n); n = m_treap.get_next(n)) {
      m_gap.add(n);
      right = m_treap.get_next(n);
    }
    if (m_gap.size() != m_down.size())
      return false; // not side by side: the tree is out of order here; search
  }
  for (int i = 0; i < m_down.size(); ++i)
    tree_node_(m_down[i]) = marker_();

  const int k = m_gap.size(), m = m_up.size();
  m_up_nodes.resize(m);
  int prev = left, next = right;
  for (int i = 0; i < m; ++i) {
    const int j = m - 1 - i; // left to right
    const int up = m_up[j];
    load_ends_(up);
    int node;
    if (i < k) {
      node = m_gap[i];
      m_treap.set_element(node, up);
    } else if (k == 0 && i == 0) {
      node = m_treap.add_element(up, -1);
      next = m_treap.get_next(node);
    } else {
      node = m_treap.add_element_at_position(prev, next, up, false, false, -1);
    }
    m_up_nodes[j] = node;
    prev = node;
  }
  for (int i = m; i < k; ++i)
    m_treap.delete_node(m_gap[i], -1);
  for (int j = 0; j < m; ++j)
    m_new_nodes.add(m_up_nodes[j]);
  return true;
}

bool Topo_graph_sweep::try_optimized_insertion_(int cluster)
{
  int h = m_graph.get_cluster_half_edge(cluster);
  int down = -1, up = -1;
  int e = h;
  int n = 0;
  do {
    if (++n > 2)
      return false;
    int tn = tree_node_(e);
    if (tn == -1) {
      if (up != -1)
        return false;
      up = e;
    } else if (tn != marker_()) {
      if (down != -1)
        return false;
      down = e;
    } else {
      return false;
    }
    e = m_graph.get_half_edge_next(m_graph.get_half_edge_twin(e));
  } while (e != h);
  if (down == -1 || up == -1)
    return false;
  int node = tree_node_(down);
  tree_node_(down) = marker_();
  load_ends_(up);
  m_treap.set_element(node, up);
  m_new_nodes.add(node);
  return true;
}

int Topo_graph_sweep::get_left_skip_polylines_(int node) const
{
  for (int n = m_treap.get_prev(node); n != -1; n = m_treap.get_prev(n)) {
    int e = m_treap.get_element(n);
    if (m_graph.get_half_edge_chain(e) !=
        m_graph.get_half_edge_chain(m_graph.get_half_edge_twin(e)))
      return e;
  }
  return -1;
}

bool Topo_graph_sweep::propagate_(int node)
{
  int e = m_treap.get_element(node);
  int r = m_graph.get_half_edge_chain(e);
  int t = m_graph.get_half_edge_chain(m_graph.get_half_edge_twin(e));
  if (m_graph.get_chain_parent(r) != -1)
    return true;
  int left = get_left_skip_polylines_(node);
  double area_r = m_graph.get_chain_area(r);
  double area_t = m_graph.get_chain_area(t);
  if (left == -1) {
    if (r == t) {
      m_graph.set_chain_parent_(r, m_graph.m_universe_chain);
    } else {
      if (m_graph.get_chain_parent(t) == -1)
        m_graph.set_chain_parent_(t, m_graph.m_universe_chain);
      m_graph.set_chain_parent_(r, t);
    }
  } else if (m_graph.get_chain_parent(t) == -1) {
    int p = m_graph.get_half_edge_chain(left);
    if (m_graph.get_chain_area(p) <= 0)
      p = m_graph.get_chain_parent(p);
    // A bounded face gets its parent where the sweep first meets it, if its
    // area says which side it lies on. A sliver whose area rounds to zero
    // (widths near the smallest doubles beside lengths of 1e15, say) gets
    // none, and the face east of it has no parent to inherit.
    if (__builtin_expect(p == -1, 0))
      return false;
    m_graph.set_chain_parent_(t, p);
  }
  if (m_graph.get_chain_parent(r) == -1 && area_r != 0) {
    if ((area_r > 0) != (area_t > 0) && area_t != 0)
      m_graph.set_chain_parent_(r, t);
    else if (m_graph.get_chain_parent(t) != -1)
      m_graph.set_chain_parent_(r, m_graph.get_chain_parent(t));
  }
  switch (m_mode) {
  case Topo_graph::enum_input_mode_build_graph:
    rule_build_graph_(e, node, left, r, t);
    break;
  case Topo_graph::enum_input_mode_simplify_alternate:
    rule_alternate_(e, left, r, t);
    break;
  case Topo_graph::enum_input_mode_simplify_winding:
    rule_winding_(e, node, left, r, t);
    break;
  }
  return true;
}

void Topo_graph_sweep::rule_build_graph_(int e, int node, int left, int r, int t)
{
  int a = m_graph.get_chain_parentage(r);
  if (left != -1) {
    int d = m_graph.get_chain_parentage(m_graph.get_half_edge_chain(left)) &
            ~m_graph.get_half_edge_parentage(e);
    set_parentage_(t, m_graph.get_chain_parentage(t) | d);
    set_parentage_(r, m_graph.get_chain_parentage(r) | d);
    a |= d;
  }
  // Ids that no edge to the east bounds reach the faces on both its sides.
  for (int n = m_treap.get_next(node); n != -1 && a != 0; n = m_treap.get_next(n)) {
    int h = m_treap.get_element(n);
    int west = m_graph.get_half_edge_chain(m_graph.get_half_edge_twin(h));
    int east = m_graph.get_half_edge_chain(h);
    a &= ~m_graph.get_half_edge_parentage(h) |
         (m_graph.get_chain_parentage(west) & m_graph.get_chain_parentage(east));
    if (a == 0)
      break;
    set_parentage_(west, m_graph.get_chain_parentage(west) | a);
    set_parentage_(east, m_graph.get_chain_parentage(east) | a);
  }
}

void Topo_graph_sweep::rule_alternate_(int e, int left, int r, int t)
{
  const int g = m_graph.m_simplified_geometry_id;
  const int u = m_graph.m_universe_id;
  bool odd = (m_graph.m_even_odd[static_cast<std::size_t>(m_graph.he_index_(e))] & 1) != 0;
  if (left == -1) {
    set_parentage_(t, u);
    set_parentage_(r, odd ? g : u);
    return;
  }
  int w = m_graph.get_chain_parentage(t);
  if (w == 0) {
    w = m_graph.get_chain_parentage(m_graph.get_half_edge_chain(left));
    set_parentage_(t, w);
  }
  set_parentage_(r, !odd ? w : (w == g ? u : g));
}

void Topo_graph_sweep::rule_winding_(int e, int node, int left, int r, int t)
{
  if (r == t)
    return;
  // The winding number of the face east of e: the contributions of every
  // boundary edge the sweep line crosses to its west, plus e's own. The face
  // is inside exactly when it is not zero, whatever encloses it, so holes
  // (0 inside 1) stay holes and islands of winding 2 stay filled. The face
  // between the nearest boundary edge to the west and e has one winding
  // number wherever the sweep line crosses it: once known it is reused,
  // and only a face not met yet is summed over the sweep line.
  int west = 0;
  if (left != -1) {
    int& known = chain_winding_(m_graph.get_half_edge_chain(left));
    if (known == unknown_winding_()) {
      known = 0;
      for (int n = m_treap.get_first(-1); n != node && n != -1; n = m_treap.get_next(n)) {
        int h = m_treap.get_element(n);
        if (m_graph.get_half_edge_chain(h) !=
            m_graph.get_half_edge_chain(m_graph.get_half_edge_twin(h)))
          known += contribution_(h);
      }
    }
    west = known;
  }
  const int s = west + contribution_(e);
  chain_winding_(r) = s;
  if (chain_winding_(t) == unknown_winding_())
    chain_winding_(t) = west;
  if (s != 0)
    set_parentage_(r, m_graph.m_simplified_geometry_id);
  // The face west of e is usually reached first as some edge's east side;
  // the ring of a hole, seen from the face around it, is not, and without
  // a parentage of its own it would be left out of that face's boundary.
  if (m_graph.get_chain_parentage(t) == 0 && west != 0)
    set_parentage_(t, m_graph.m_simplified_geometry_id);
}

bool Topo_graph::plane_sweep_parentage_(Enum_input_mode mode, Progress_tracker* tracker)
{
  Topo_graph_sweep sweep(*this, mode);
  return sweep.run(tracker);
}

void Topo_graph::set_chain_parent_(int chain, int parent)
{
  set_(m_chains, chain, ch_parent, parent);
  set_(m_chains, chain, ch_next_island, get_chain_first_island(parent));
  set_(m_chains, parent, ch_first_island, chain);
}

// ---- measures ----

// The sweep asks every chain's area, and only the area: the perimeter's
// square roots are left until someone asks for it.
void Topo_graph::update_chain_area_(int chain)
{
  Kahan_summator area(0.0);
  const int start = get_chain_half_edge(chain);
  if (start != -1) {
    const double y0 = get_half_edge_from_xy(start).y;
    int e = start;
    do {
      if (get_half_edge_chain(get_half_edge_twin(e)) != chain) {
        const Point_2D from = get_half_edge_from_xy(e);
        const Point_2D to = get_half_edge_to_xy(e);
        area.add((to.x - from.x) * ((to.y - y0) + (from.y - y0)) * 0.5);
      }
      e = get_half_edge_next(e);
    } while (e != start);
  }
  m_chain_areas[static_cast<std::size_t>(chain_index_(chain))] = area.get_result();
}

void Topo_graph::update_chain_perimeter_(int chain)
{
  Kahan_summator perimeter(0.0);
  const int start = get_chain_half_edge(chain);
  if (start != -1) {
    int e = start;
    do {
      perimeter.add(Point_2D::distance(get_half_edge_from_xy(e), get_half_edge_to_xy(e)));
      e = get_half_edge_next(e);
    } while (e != start);
  }
  m_chain_perimeters[static_cast<std::size_t>(chain_index_(chain))] = perimeter.get_result();
}

double Topo_graph::get_chain_area(int chain)
{
  std::size_t i = static_cast<std::size_t>(chain_index_(chain));
  if (std::isnan(m_chain_areas[i]))
    update_chain_area_(chain);
  return m_chain_areas[i];
}

double Topo_graph::get_chain_perimeter(int chain)
{
  std::size_t i = static_cast<std::size_t>(chain_index_(chain));
  if (std::isnan(m_chain_perimeters[i]))
    update_chain_perimeter_(chain);
  return m_chain_perimeters[i];
}

int Topo_graph::get_chain_topmost_edge_(int chain) const
{
  const int start = get_chain_half_edge(chain);
  if (start == -1)
    return -1;
  int best = start;
  Point_2D top = get_half_edge_from_xy(start);
  for (int e = get_half_edge_next(start); e != start; e = get_half_edge_next(e)) {
    const Point_2D p = get_half_edge_from_xy(e);
    if (p.y > top.y || (p.y == top.y && p.x > top.x)) {
      best = e;
      top = p;
    }
  }
  return best;
}

// ---- membership ----

bool Topo_graph::does_half_edge_belong_to_a_polygon_interioir(int e, int mask) const
{
  return (get_chain_parentage(get_half_edge_chain(e)) & mask) != 0 &&
         (get_chain_parentage(get_half_edge_chain(get_half_edge_twin(e))) & mask) != 0;
}

bool Topo_graph::does_half_edge_belong_to_a_polygon_exterior(int e, int mask) const
{
  return (get_chain_parentage(get_half_edge_chain(e)) & mask) == 0 &&
         (get_chain_parentage(get_half_edge_chain(get_half_edge_twin(e))) & mask) == 0;
}

bool Topo_graph::does_half_edge_belong_to_a_polygon_boundary(int e, int mask) const
{
  return (get_half_edge_parentage(e) & mask) != 0;
}

bool Topo_graph::does_half_edge_belong_to_a_polyline_interioir(int e, int mask) const
{
  return (get_half_edge_parentage(e) & mask) != 0;
}

bool Topo_graph::does_half_edge_belong_to_a_polyline_exterior(int e, int mask) const
{
  return (get_half_edge_parentage(e) & mask) == 0 &&
         (get_cluster_parentage(get_half_edge_origin(e)) & mask) == 0 &&
         (get_cluster_parentage(get_half_edge_to(e)) & mask) == 0;
}

bool Topo_graph::does_cluster_belong_to_a_polygon_boundary(int c, int mask) const
{
  return (get_cluster_parentage(c) & mask) != 0;
}

bool Topo_graph::does_cluster_belong_to_a_polygon_interioir(int c, int mask) const
{
  int e = get_cluster_half_edge(c);
  if (e == -1) {
    int face = get_cluster_chain(c);
    return face != -1 && (get_chain_parentage(face) & mask) != 0;
  }
  if (does_cluster_belong_to_a_polygon_boundary(c, mask))
    return false;
  return (get_chain_parentage(get_half_edge_chain(e)) & mask) != 0;
}

bool Topo_graph::does_cluster_belong_to_a_polygon_exterior(int c, int mask) const
{
  if (does_cluster_belong_to_a_polygon_boundary(c, mask))
    return false;
  return !does_cluster_belong_to_a_polygon_interioir(c, mask);
}

// ---- extraction ----

void Topo_graph::extract_polygon_path_from_chain(Polygon& polygon, int chain, int geometry) const
{
  int start = get_chain_half_edge(chain);
  if (start == -1)
    return;
  Point point;
  bool first = true;
  int e = start;
  do {
    if (get_half_edge_chain(get_half_edge_twin(e)) != chain) {
      int c = get_half_edge_origin(e);
      int node = get_cluster_vertex_iterator(c);
      int vertex = get_vertex_from_vertex_iterator(node);
      if (geometry != -1)
        for (int n = node; n != -1; n = get_next_cluster_vertex_iterator(n)) {
          int v = get_vertex_from_vertex_iterator(n);
          if (m_shape->get_geometry_from_vertex(v) == geometry) {
            vertex = v;
            break;
          }
        }
      m_shape->query_point(vertex, point);
      if (first)
        polygon.start_path(point);
      else
        polygon.line_to(point);
      first = false;
    }
    e = get_half_edge_next(e);
  } while (e != start);
}

std::shared_ptr<Polygon> Topo_graph::extract_polygon_from_chain_and_islands(int chain,
                                                                            int geometry) const
{
  auto polygon = std::make_shared<Polygon>(m_shape->get_vertex_description());
  extract_polygon_path_from_chain(*polygon, chain, geometry);
  for (int island = get_chain_first_island(chain); island != -1;
       island = get_chain_next_island(island))
    extract_polygon_path_from_chain(*polygon, island, geometry);
  return polygon;
}

} // namespace Geometry
} // namespace Wexo_ostrel

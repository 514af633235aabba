// The hash-grid clustering pass over an edit shape.
#include "topology/clusterer.h"

#include "index/bucket_sort.h"
#include "topology/crack_history.h"
#include "topology/edit_shape.h"
#include "index/index_hash_table.h"
#include "index/index_multi_list.h"
#include "index/thread_scratch.h"
#include "topology/user_index_guard.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

int grid_hash(int ix, int iy)
{
  std::uint32_t u = (static_cast<std::uint32_t>(ix) + 0x8152A534u) & 0x7FFFFFFFu;
  std::uint32_t v = (static_cast<std::uint32_t>(iy) + 0x8152A534u) & 0x7FFFFFFFu;
  return static_cast<int>((v + 0x9E3779B9u + (u << 6) + (u >> 2)) & 0x7FFFFFFFu);
}

class Cluster_hash_function final : public Index_hash_table::Hash_function {
public:
  Cluster_hash_function(const Edit_shape& shape, double tolerance_squared, int hash_index)
      : m_shape(shape), m_tolerance_squared(tolerance_squared), m_hash_index(hash_index)
  {
  }
  int get_hash(int vertex) const override { return m_shape.get_user_index(vertex, m_hash_index); }
  bool equal(int a, int b) const override
  {
    const Point_2D& pa = m_shape.get_xy(a);
    const Point_2D& pb = m_shape.get_xy(b);
    return Clusterer::is_cluster_candidate(pa.x, pa.y, pb.x, pb.y, m_tolerance_squared);
  }
  int get_hash(void*) const override { return 0; }
  bool equal(void*, int) const override { return false; }

private:
  const Edit_shape& m_shape;
  double m_tolerance_squared;
  int m_hash_index;
};

class Cluster_run {
public:
  // The grid of the nearest-neighbour chains starts at the first vertex and
  // keeps the plain cell size; the other clustering widens the cells so that
  // indices across the whole envelope fit an int.
  Cluster_run(Edit_shape& shape, double tolerance, bool reciprocal = false)
      : m_shape(shape), m_hash_index(shape), m_cluster_index(shape),
        m_tolerance_squared(tolerance * tolerance)
  {
    double cell = 2.0 * tolerance;
    if (reciprocal) {
      auto it = shape.query_vertex_iterator();
      m_origin = shape.get_xy(it.next());
    } else {
      Envelope_2D env = shape.get_envelope_2D();
      m_origin = Point_2D(env.xmin, env.ymin);
      cell = std::max(cell, std::max(env.get_width(), env.get_height()) / 2147483646.0);
    }
    m_inverse_cell = 1.0 / cell;
  }

  // Chains of nearest neighbours: from an unclustered vertex, step to the
  // nearest vertex within the tolerance while each step is strictly shorter
  // than the one before; a pair that are each other's nearest merges, and
  // the merged vertex starts a new chain. Unlike the one-pass clustering the
  // result does not depend on the order of the vertices but on distances.
  bool run_reciprocal()
  {
    // The table holds the vertices still free to merge, chain members too,
    // so that the top of a chain finds the link it came by.
    const std::unique_ptr<Index_hash_table> owned =
        hash_all_vertices_((5 * m_shape.get_total_point_count()) / 4);
    bool moved = false;
    std::vector<int> chain;
    std::vector<double> links; // links[i]: squared length of the step from chain[i]
    std::vector<int> pending;  // merged vertices that start chains of their own
    auto active = [&](int v) {
      return m_shape.get_user_index(v, m_cluster_index.get()) != merged_marker_() &&
             m_shape.get_user_index(v, m_hash_index.get()) != done_marker_();
    };
    auto it2 = m_shape.query_vertex_iterator();
    for (int start = it2.next(); start != -1; start = it2.next()) {
      pending.assign(1, start);
      while (!pending.empty()) {
        const int s = pending.back();
        pending.pop_back();
        if (!active(s))
          continue;
        chain.assign(1, s);
        links.clear();
        while (!chain.empty()) {
          const int top = chain.back();
          double d2 = 0;
          const int c = find_cluster_candidate_(top, d2);
          if (c == -1) {
            retire_(top); // nothing within the tolerance: the vertex is final
            chain.pop_back();
            if (!links.empty())
              links.pop_back();
            continue;
          }
          if (chain.size() == 1 && d2 == 0) {
            absorb_(top, c); // a repeat of the vertex: nothing to weigh up
            continue;
          }
          const bool back_link = chain.size() > 1 && c == chain[chain.size() - 2];
          const bool not_nearer = !links.empty() && d2 >= links.back();
          if (back_link || not_nearer) {
            const int prev = chain[chain.size() - 2];
            moved |= absorb_(prev, top);
            chain.resize(chain.size() - 2);
            links.resize(chain.empty() ? 0 : chain.size() - 1);
            pending.push_back(prev);
            continue;
          }
          chain.push_back(c);
          links.push_back(d2);
        }
      }
    }
    if (moved)
      apply_cluster_positions_();
    m_table = nullptr;
    return moved;
  }

  bool run(Crack_history* history)
  {
    // A vertex the last clustering left alone, with no changed vertex
    // within the tolerance, has no partner left: a partner that was
    // settled too would have been merged with it then, as both were where
    // they are now. Its turn only takes it out of the table, as a search
    // that finds nothing would; a moving cluster can still take it in.
    std::unique_ptr<Vertex_user_index_guard> searching;
    std::unique_ptr<Index_hash_table> owned;
    if (history != nullptr && history->knows_vertices())
      owned = hash_near_changes_(*history, searching);
    if (!owned) {
      searching.reset();
      owned = hash_all_vertices_((4 * m_shape.get_total_point_count()) / 3);
      if (history != nullptr && history->knows_vertices())
        searching = mark_searching_vertices_(*history);
    }
    Index_hash_table& table = *owned;

    bool moved = false;
    auto it2 = m_shape.query_vertex_iterator();
    for (int v = it2.next(); v != -1; v = it2.next()) {
      if (m_shape.get_user_index(v, m_cluster_index.get()) == merged_marker_())
        continue;
      const int hash = m_shape.get_user_index(v, m_hash_index.get());
      if (hash == -1)
        continue; // never hashed: far from every change, see hash_near_changes_
      table.delete_element(v, hash);
      if (searching && m_shape.get_user_index(v, searching->get()) != 1)
        continue;
      for (;;) {
        collect_candidates_(v);
        if (m_candidates.empty())
          break;
        bool pass = false;
        for (std::size_t i = 0; i < m_candidates.size(); ++i) {
          int node = m_candidates[i];
          int other = table.get_element(node);
          table.delete_node(node);
          pass |= merge_clusters_(v, other, i + 1 == m_candidates.size());
        }
        moved |= pass;
        if (!pass)
          break;
      }
    }
    if (moved)
      apply_cluster_positions_();
    if (history != nullptr && m_near_only) {
      // Nothing moved, and only near vertices can have merged or changed:
      // the entries of the others still hold.
      for (int v : m_near) {
        if (m_shape.get_user_index(v, m_cluster_index.get()) != -1)
          history->unsettle_vertex(v);
        else if (!history->is_vertex_settled(v))
          history->add_settled_vertex(v);
      }
    } else if (history != nullptr) {
      history->clear_vertices();
      auto it3 = m_shape.query_vertex_iterator();
      for (int v = it3.next(); v != -1; v = it3.next())
        if (m_shape.get_user_index(v, m_cluster_index.get()) == -1)
          history->add_settled_vertex(v);
    }
    m_table = nullptr;
    return moved;
  }

private:
  // Marks (1) the vertices that changed since the last clustering and every
  // vertex within the tolerance of one of them; all are still in the table.
  std::unique_ptr<Vertex_user_index_guard> mark_searching_vertices_(const Crack_history& history)
  {
    auto searching = std::make_unique<Vertex_user_index_guard>(m_shape);
    const int column = searching->get();
    auto it = m_shape.query_vertex_iterator();
    for (int v = it.next(); v != -1; v = it.next()) {
      if (history.is_vertex_settled(v))
        continue;
      m_shape.set_user_index(v, column, 1);
      collect_candidates_(v);
      for (int node : m_candidates)
        m_shape.set_user_index(m_table->get_element(node), column, 1);
    }
    m_candidates.clear();
    return searching;
  }

  // The table of a later round with few changes, holding only the vertices
  // within twice the tolerance of a change; the searching ones (the changes
  // and the vertices within the tolerance of one) are marked as
  // mark_searching_vertices_ would. That is the whole run while no merge
  // moves a vertex: every search then starts where its vertex lies, and
  // finds only vertices within the tolerance of a searching one, which are
  // near a change. Merges move nothing when every searching vertex has its
  // partners at its own place, as the copies of a crossing that a crack
  // pass put in both segments; otherwise null, and the caller hashes every
  // vertex.
  std::unique_ptr<Index_hash_table>
  hash_near_changes_(const Crack_history& history,
                     std::unique_ptr<Vertex_user_index_guard>& searching)
  {
    const int total = m_shape.get_total_point_count();
    std::vector<int> changed;
    auto it = m_shape.query_vertex_iterator();
    for (int v = it.next(); v != -1; v = it.next())
      if (!history.is_vertex_settled(v))
        changed.push_back(v);
    // Beyond this share the full table costs no more.
    if (changed.size() * 8 > static_cast<std::size_t>(total))
      return nullptr;
    for (int v : changed) {
      const Point_2D& p = m_shape.get_xy(v);
      if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return nullptr; // no place in the order below
    }
    std::sort(changed.begin(), changed.end(),
              [this](int a, int b) { return m_shape.get_xy(a).x < m_shape.get_xy(b).x; });
    std::vector<double> changed_x;
    changed_x.reserve(changed.size());
    for (int v : changed)
      changed_x.push_back(m_shape.get_xy(v).x);
    // Twice the tolerance with room for the rounding of the distances.
    const double reach = 2.5 * std::sqrt(m_tolerance_squared);
    const double reach_squared = reach * reach;
    searching = std::make_unique<Vertex_user_index_guard>(m_shape);
    const int column = searching->get();
    std::vector<int> near;
    auto it2 = m_shape.query_vertex_iterator();
    for (int v = it2.next(); v != -1; v = it2.next()) {
      const Point_2D& p = m_shape.get_xy(v);
      bool is_near = false, is_searching = false;
      auto k =
          std::lower_bound(changed_x.begin(), changed_x.end(), p.x - reach) - changed_x.begin();
      for (auto n = static_cast<std::ptrdiff_t>(changed.size());
           k < n && changed_x[k] <= p.x + reach; ++k) {
        const int c = changed[static_cast<std::size_t>(k)];
        const Point_2D& q = m_shape.get_xy(c);
        if (Clusterer::is_cluster_candidate(p.x, p.y, q.x, q.y, reach_squared))
          is_near = true;
        if (c == v || Clusterer::is_cluster_candidate(p.x, p.y, q.x, q.y, m_tolerance_squared)) {
          is_searching = true;
          break;
        }
      }
      if (is_near)
        near.push_back(v);
      if (is_searching)
        m_shape.set_user_index(v, column, 1);
    }
    const int n = static_cast<int>(near.size());
    auto table = new_table_(n, (4 * n) / 3);
    for (int v : near)
      hash_vertex_(v);
    for (int v : near) {
      if (m_shape.get_user_index(v, column) != 1)
        continue;
      collect_candidates_(v);
      const Point_2D& p = m_shape.get_xy(v);
      for (int node : m_candidates)
        if (m_shape.get_xy(table->get_element(node)) != p) {
          // A merge would move: start again with every vertex.
          for (int u : near)
            m_shape.set_user_index(u, m_hash_index.get(), -1);
          m_candidates.clear();
          m_table = nullptr;
          return nullptr;
        }
    }
    m_candidates.clear();
    m_near = std::move(near);
    m_near_only = true;
    return table;
  }

  static int merged_marker_() { return Strided_index_type_collection::impossible_index_2(); }
  // Reserves the cluster lists for n vertices and makes the table they go
  // into, of the given number of buckets.
  std::unique_ptr<Index_hash_table> new_table_(int n, int buckets)
  {
    m_lists.reserve_lists(n / 3 + 1);
    m_lists.reserve_nodes(n / 3 + 1);
    auto hash =
        std::make_shared<Cluster_hash_function>(m_shape, m_tolerance_squared, m_hash_index.get());
    auto table = std::make_unique<Index_hash_table>(std::max(1, buckets), hash);
    table->reserve_elements(n);
    m_table = table.get();
    return table;
  }
  // Into the table under its grid hash, which the hash column keeps.
  void hash_vertex_(int v)
  {
    const int h = hash_of_vertex_(v);
    m_shape.set_user_index(v, m_hash_index.get(), h);
    m_table->add_element(v, h);
  }
  // Every vertex into a new table of the given number of buckets.
  std::unique_ptr<Index_hash_table> hash_all_vertices_(int buckets)
  {
    auto table = new_table_(m_shape.get_total_point_count(), buckets);
    auto it = m_shape.query_vertex_iterator();
    for (int v = it.next(); v != -1; v = it.next())
      hash_vertex_(v);
    return table;
  }

  // In the hash column: the vertex has left the table for good.
  static int done_marker_() { return -2; }

  // The nearest other vertex of the table within the tolerance, -1 when
  // none; ties keep the first found.
  int find_cluster_candidate_(int v, double& best_d2) const
  {
    const Point_2D& p = m_shape.get_xy(v);
    const int cx = static_cast<int>(m_inverse_cell * (p.x - m_origin.x));
    const int cy = static_cast<int>(m_inverse_cell * (p.y - m_origin.y));
    int best = -1;
    best_d2 = DBL_MAX;
    int seen[4];
    int count = 0;
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) {
        const int first = m_table->get_first_in_bucket(grid_hash(cx + j, cy + k));
        if (first == -1 || std::find(seen, seen + count, first) != seen + count)
          continue; // two cells in one bucket are walked once
        seen[count++] = first;
        for (int node = first; node != -1; node = m_table->get_next_in_bucket(node)) {
          const int d = m_table->get_element(node);
          if (d == v)
            continue;
          const Point_2D& q = m_shape.get_xy(d);
          const double d2 = Point_2D::sqr_distance(p, q);
          if (d2 <= m_tolerance_squared && d2 < best_d2) {
            best = d;
            best_d2 = d2;
          }
        }
      }
    return best;
  }

  void retire_(int v)
  {
    m_table->delete_element(v, m_shape.get_user_index(v, m_hash_index.get()));
    m_shape.set_user_index(v, m_hash_index.get(), done_marker_());
  }

  // a absorbs b; a moves to the weighted mean and is hashed anew.
  bool absorb_(int a, int b)
  {
    m_table->delete_element(b, m_shape.get_user_index(b, m_hash_index.get()));
    m_table->delete_element(a, m_shape.get_user_index(a, m_hash_index.get()));
    const bool moved = merge_clusters_(a, b, true);
    m_table->add_element(a, m_shape.get_user_index(a, m_hash_index.get()));
    return moved;
  }

  int hash_of_vertex_(int v) const
  {
    const Point_2D& p = m_shape.get_xy(v);
    int ix = static_cast<int>(0.5 + m_inverse_cell * (p.x - m_origin.x));
    int iy = static_cast<int>(0.5 + m_inverse_cell * (p.y - m_origin.y));
    return grid_hash(ix, iy);
  }

  void collect_candidates_(int v)
  {
    m_candidates.clear();
    const Point_2D& p = m_shape.get_xy(v);
    int cx = static_cast<int>(m_inverse_cell * (p.x - m_origin.x));
    int cy = static_cast<int>(m_inverse_cell * (p.y - m_origin.y));
    int firsts[4];
    int hashes[4];
    int count = 0;
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) {
        int h = grid_hash(cx + j, cy + k);
        int first = m_table->get_first_in_bucket(h);
        if (first != -1) {
          firsts[count] = first;
          hashes[count++] = h;
        }
      }
    // Two cells in one bucket: walk that bucket once, without a hash filter.
    for (int i = count - 1; i > 0; --i)
      for (int j = 0; j < i; ++j)
        if (firsts[i] == firsts[j]) {
          hashes[j] = -1;
          firsts[i] = firsts[count - 1];
          hashes[i] = hashes[count - 1];
          --count;
          break;
        }
    for (int i = 0; i < count; ++i)
      for (int node = firsts[i]; node != -1; node = m_table->get_next_in_bucket(node)) {
        int d = m_table->get_element(node);
        if (d == v ||
            (hashes[i] != -1 && hashes[i] != m_shape.get_user_index(d, m_hash_index.get())))
          continue;
        const Point_2D& q = m_shape.get_xy(d);
        if (Clusterer::is_cluster_candidate(p.x, p.y, q.x, q.y, m_tolerance_squared))
          m_candidates.push_back(node);
      }
  }

  bool merge_clusters_(int a, int b, bool last)
  {
    int list_a = m_shape.get_user_index(a, m_cluster_index.get());
    if (list_a == -1) {
      list_a = m_lists.create_list();
      m_lists.add_element(list_a, a);
      m_shape.set_user_index(a, m_cluster_index.get(), list_a);
    }
    int list_b = m_shape.get_user_index(b, m_cluster_index.get());
    if (list_b == -1)
      m_lists.add_element(list_a, b);
    else
      m_lists.concatenate_lists(list_a, list_b);
    m_shape.set_user_index(b, m_cluster_index.get(), merged_marker_());
    bool moved = merge_vertices_(a, b);
    if (last)
      m_shape.set_user_index(a, m_hash_index.get(), hash_of_vertex_(a));
    return moved;
  }

  bool merge_vertices_(int a, int b)
  {
    double wa = m_shape.get_weight(a);
    double wb = m_shape.get_weight(b);
    double w = wa + wb;
    Point_2D pa = m_shape.get_xy(a);
    const Point_2D& pb = m_shape.get_xy(b);
    bool moved = false;
    if (pa.x != pb.x) {
      pa.x = (wb * pb.x + wa * pa.x) / w;
      moved = true;
    }
    if (pa.y != pb.y) {
      pa.y = (wb * pb.y + wa * pa.y) / w;
      moved = true;
    }
    if (moved)
      m_shape.set_xy(a, pa);
    m_shape.set_weight(a, w);
    return moved;
  }

  void apply_cluster_positions_()
  {
    for (int list = m_lists.get_first_list(); list != -1; list = m_lists.get_next_list(list)) {
      int node = m_lists.get_first(list);
      Point_2D head = m_shape.get_xy(m_lists.get_element(node));
      for (node = m_lists.get_next(node); node != -1; node = m_lists.get_next(node)) {
        int v = m_lists.get_element(node);
        if (m_shape.get_xy(v) != head)
          m_shape.set_xy(v, head);
      }
    }
  }

  Edit_shape& m_shape;
  Vertex_user_index_guard m_hash_index;
  Vertex_user_index_guard m_cluster_index;
  Index_multi_list m_lists;
  Index_hash_table* m_table = nullptr;
  std::vector<int> m_candidates;
  std::vector<int> m_near;  // the vertices hashed by hash_near_changes_
  bool m_near_only = false; // only those were hashed
  Point_2D m_origin;
  double m_inverse_cell = 0;
  double m_tolerance_squared;
};

// The coordinates and working lists of the close pair check, handed on
// between checks on one thread (at most 4 MB).
struct Close_pair_lists {
  std::vector<Point_2D> points;
  std::vector<Point_2D> spread;
  std::vector<int> starts;
};
constexpr std::size_t max_kept_close_pair_bytes = 4u << 20;

// Whether any two vertices lie within the tolerance, by one sort of the
// coordinates by y and a scan of each point's neighbours in y (any order
// among equal y will do). Most shapes handed to a first clustering have no
// such pair, and then the hash grid would find none. True (let the grid
// decide) once the scan would grow quadratic.
bool may_have_close_pair(Edit_shape& shape, double tolerance)
{
  Close_pair_lists lists;
  Thread_scratch<Close_pair_lists>::take(lists);
  std::vector<Point_2D>& points = lists.points;
  points.clear();
  points.reserve(static_cast<std::size_t>(shape.get_total_point_count()));
  bool answer = false;
  auto it = shape.query_vertex_iterator();
  for (int v = it.next(); v != -1; v = it.next()) {
    const Point_2D& p = shape.get_xy(v);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      answer = true; // no order to scan in
      break;
    }
    points.push_back(p);
  }
  if (!answer) {
    bucket_sort_by_key(
        points, lists.spread, lists.starts, [](const Point_2D& p) { return p.y; },
        [](const Point_2D& a, const Point_2D& b) { return a.y < b.y; });
    const double t2 = tolerance * tolerance;
    long long budget = 8LL * static_cast<long long>(points.size()) + 64;
    for (std::size_t i = 0; i < points.size() && !answer; ++i) {
      const Point_2D& p = points[i];
      for (std::size_t j = i + 1; j < points.size(); ++j) {
        const Point_2D& q = points[j];
        if (q.y - p.y > tolerance)
          break;
        if (--budget < 0 || Clusterer::is_cluster_candidate(p.x, p.y, q.x, q.y, t2)) {
          answer = true;
          break;
        }
      }
    }
  }
  if (capacity_bytes(lists.points) + capacity_bytes(lists.spread) + capacity_bytes(lists.starts) <=
      max_kept_close_pair_bytes)
    Thread_scratch<Close_pair_lists>::give(std::move(lists));
  return answer;
}

} // namespace

bool Clusterer::execute_non_reciprocal(Edit_shape& shape, double tolerance, Crack_history* history)
{
  shape.check_no_curves_(); // straight segments only
  if (shape.get_total_point_count() == 0)
    return false;
  // Later rounds only search near what changed; a first one is often empty.
  if ((history == nullptr || !history->knows_vertices()) &&
      !may_have_close_pair(shape, tolerance)) {
    if (history != nullptr) {
      history->clear_vertices();
      auto it = shape.query_vertex_iterator();
      for (int v = it.next(); v != -1; v = it.next())
        history->add_settled_vertex(v);
    }
    return false;
  }
  Cluster_run run(shape, tolerance);
  return run.run(history);
}

bool Clusterer::execute_reciprocal(Edit_shape& shape, double tolerance)
{
  shape.check_no_curves_(); // straight segments only
  if (shape.get_total_point_count() == 0)
    return false;
  Cluster_run run(shape, tolerance, true);
  return run.run_reciprocal();
}

bool Clusterer::merge_vertices_2D(const Point_2D& p1, const Point_2D& p2, double weight_1,
                                  int rank_1, double weight_2, int rank_2, Point_2D& out,
                                  double& out_weight, int& out_rank)
{
  bool differ = p1.x != p2.x || p1.y != p2.y;
  if (rank_1 != rank_2) {
    bool first = rank_1 > rank_2;
    out = first ? p1 : p2;
    out_weight = first ? weight_1 : weight_2;
    out_rank = first ? rank_1 : rank_2;
    return differ;
  }
  double w = weight_1 + weight_2;
  out.x = p1.x != p2.x ? (weight_2 * p2.x + weight_1 * p1.x) / w : p1.x;
  out.y = p1.y != p2.y ? (weight_2 * p2.y + weight_1 * p1.y) / w : p1.y;
  out_weight = w;
  out_rank = rank_1;
  return differ;
}

bool Clusterer::merge_vertices(const Point& p1, const Point& p2, double weight_1, int rank_1,
                               double weight_2, int rank_2, Point& out, double& out_weight,
                               int& out_rank)
{
  bool equal = p1.equals(p2);
  if (rank_1 > rank_2) {
    out = p1;
    out_weight = weight_1;
    out_rank = rank_1;
  } else if (rank_1 < rank_2) {
    out = p2;
    out_weight = weight_2;
    out_rank = rank_2;
  } else {
    Point_2D xy;
    merge_vertices_2D(p1.get_xy(), p2.get_xy(), weight_1, rank_1, weight_2, rank_2, xy, out_weight,
                      out_rank);
    out = p1;
    out.set_xy(xy);
  }
  return equal;
}

} // namespace Geometry
} // namespace Wexo_ostrel

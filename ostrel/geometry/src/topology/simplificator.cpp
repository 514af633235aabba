// The bunch-by-bunch pass loop of the simplificator. Only points where
// vertices coincide are examined, found from one y-sorted list per pass.
#include "topology/simplificator.h"

#include "topology/ring_orientation_fixer.h"
#include "index/thread_scratch.h"

#include "geometry/geometry_exception.h"
#include "geometry/point_2d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

Simplificator::Simplificator(Edit_shape& shape, int geometry, bool fix_self_tangency)
    : shape_(shape), geometry_(geometry), fix_self_tangency_(fix_self_tangency)
{
}

bool Simplificator::execute(Edit_shape& shape, int geometry, int, bool fix_self_tangency)
{
  Simplificator simplificator(shape, geometry, fix_self_tangency);
  return simplificator.simplify_();
}

void Simplificator::execute_on_polygons(Edit_shape& shape, int known_simple_result,
                                        bool fix_self_tangency)
{
  for (int g = shape.get_first_geometry(); g != -1; g = shape.get_next_geometry(g))
    if (shape.get_geometry_type(g) == Geometry::enum_polygon)
      execute(shape, g, known_simple_result, fix_self_tangency);
}

void Simplificator::link_(int x, int y)
{
  shape_.link_vertices_(x, y);
}

void Simplificator::merge_vertex_(int u, int w)
{
  // The transfer takes user indices along; w keeps its own sorted-list node
  // and angle position.
  const int node = shape_.get_user_index(w, node_index_);
  const int angle = shape_.get_user_index(w, angle_index_);
  shape_.transfer_all_data_to_the_vertex(u, w);
  shape_.set_user_index(w, node_index_, node);
  shape_.set_user_index(w, angle_index_, angle);
  remove_vertex_(u);
  remove_angle_sort_info_(w);
}

namespace {

// An open-addressing table of the positions themselves (a NaN x is a free
// slot), so that a probe compares in place; its storage is kept per thread
// (up to 4 MB) so that overlays do not fault its pages in every time.
struct Position_table {
  std::vector<Point_2D> slots;
};

struct Kept_position_table {
  Position_table table;
  Kept_position_table() { Thread_scratch<Position_table>::take(table); }
  ~Kept_position_table()
  {
    if (capacity_bytes(table.slots) <= (std::size_t(4) << 20))
      Thread_scratch<Position_table>::give(std::move(table));
  }
};

std::uint64_t position_hash(const Point_2D& p)
{
  // -0 and 0 are one position.
  const double x = p.x + 0.0, y = p.y + 0.0;
  std::uint64_t a, b;
  std::memcpy(&a, &x, sizeof a);
  std::memcpy(&b, &y, sizeof b);
  std::uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xC2B2AE3D27D4EB4Full;
  return h ^ (h >> 29);
}

// A ring of the fast path: its lowest (then leftmost) vertex, which is a
// convex corner of a simple ring, and its envelope.
struct Distinct_ring {
  int path;
  int lowest;
  double xmin, ymin, xmax, ymax;
  int depth;
  int turn; // at the lowest vertex: -1 clockwise, 1 counterclockwise
};

} // namespace

bool Simplificator::settle_distinct_rings_(bool& changed)
{
  // With every vertex at its own point there is no bunch: nothing to relink
  // and no spike (a spike comes back to a vertex's position). Cracking has
  // put every crossing and touch on a vertex, so the rings neither cross
  // nor touch, and what the ring orientation fixer decides follows from
  // which rings hold which: a ring inside an odd number of others is a
  // hole. One vertex of each ring is tested against the rings whose
  // envelope holds the ring's; anything doubtful, a vertex on another ring
  // included, goes to the sweep.
  constexpr std::size_t max_rings = 512;
  std::vector<Distinct_ring> rings;
  std::size_t total = 0;
  for (int p = shape_.get_first_path(geometry_); p != -1; p = shape_.get_next_path(p)) {
    const int n = shape_.get_path_size(p);
    if (n < 3 || rings.size() == max_rings)
      return false;
    rings.push_back({p, -1, 0, 0, 0, 0, 0, 0});
    total += static_cast<std::size_t>(n);
  }
  if (rings.empty())
    return false;

  std::size_t size = 16;
  while (size < 2 * total)
    size <<= 1;
  const double free_slot = std::numeric_limits<double>::quiet_NaN();
  Kept_position_table kept;
  std::vector<Point_2D>& table = kept.table.slots;
  table.assign(size, Point_2D(free_slot, 0));
  const std::size_t mask = size - 1;
  for (Distinct_ring& ring : rings) {
    int v = shape_.get_first_vertex(ring.path);
    Point_2D low = shape_.get_xy(v);
    ring.lowest = v;
    ring.xmin = ring.xmax = low.x;
    ring.ymin = ring.ymax = low.y;
    for (int i = 0, n = shape_.get_path_size(ring.path); i < n;
         ++i, v = shape_.get_next_vertex(v)) {
      const Point_2D& p = shape_.get_xy(v);
      if (!(p.x == p.x && p.y == p.y))
        return false;
      for (std::size_t slot = position_hash(p) & mask;; slot = (slot + 1) & mask) {
        if (std::isnan(table[slot].x)) {
          table[slot] = p;
          break;
        }
        if (table[slot] == p)
          return false;
      }
      ring.xmin = std::min(ring.xmin, p.x);
      ring.xmax = std::max(ring.xmax, p.x);
      ring.ymin = std::min(ring.ymin, p.y);
      ring.ymax = std::max(ring.ymax, p.y);
      if (p.y < low.y || (p.y == low.y && p.x < low.x)) {
        low = p;
        ring.lowest = v;
      }
    }
  }

  auto reverse = [this](int path) {
    const int first = shape_.get_first_vertex(path);
    shape_.reverse_ring_internal_(first);
    shape_.set_last_vertex_(path, shape_.get_prev_vertex(first));
  };
  if (rings.size() == 1) {
    const int path = rings[0].path;
    shape_.set_exterior_path(path, true);
    if (shape_.get_ring_area(path) < 0.0) {
      reverse(path);
      changed = true;
    }
    return true;
  }

  // Depths first; nothing changes until every ring is settled. Each ring
  // that may hold others is walked once for all of them.
  std::vector<std::pair<int, int>> holders; // (holding ring, held ring), by index
  std::vector<int> held;
  std::vector<char> inside;
  std::size_t budget = 8 * total + 1024; // segment tests before the sweep is cheaper
  for (std::size_t o = 0; o < rings.size(); ++o) {
    const Distinct_ring& other = rings[o];
    held.clear();
    for (std::size_t r = 0; r < rings.size(); ++r) {
      const Distinct_ring& ring = rings[r];
      if (r != o && other.xmin <= ring.xmin && other.ymin <= ring.ymin && other.xmax >= ring.xmax &&
          other.ymax >= ring.ymax)
        held.push_back(static_cast<int>(r));
    }
    if (held.empty())
      continue;
    const std::size_t n = static_cast<std::size_t>(shape_.get_path_size(other.path));
    if (n * held.size() > budget)
      return false;
    budget -= n * held.size();
    inside.assign(held.size(), 0);
    int v = shape_.get_first_vertex(other.path);
    for (std::size_t i = 0; i < n; ++i) {
      const int w = shape_.get_next_vertex(v);
      const Point_2D& a = shape_.get_xy(v);
      const Point_2D& b = shape_.get_xy(w);
      v = w;
      const double ylo = std::min(a.y, b.y), yhi = std::max(a.y, b.y);
      const double xlo = std::min(a.x, b.x), xhi = std::max(a.x, b.x);
      for (std::size_t k = 0; k < held.size(); ++k) {
        const Point_2D& q = shape_.get_xy(rings[static_cast<std::size_t>(held[k])].lowest);
        if (q.y < ylo || q.y > yhi || q.x > xhi)
          continue;
        if (q.x < xlo) {
          if ((a.y > q.y) != (b.y > q.y))
            inside[k] ^= 1;
          continue;
        }
        const int side = Point_2D::orientation_robust(a, b, q);
        if (side == 0)
          return false; // on the other ring
        if ((a.y > q.y) != (b.y > q.y) && (side > 0) == (b.y > a.y))
          inside[k] ^= 1;
      }
    }
    for (std::size_t k = 0; k < held.size(); ++k)
      if (inside[k]) {
        ++rings[static_cast<std::size_t>(held[k])].depth;
        holders.emplace_back(static_cast<int>(o), held[k]);
      }
  }
  for (Distinct_ring& ring : rings) {
    // The turn at the lowest vertex tells the way round: clockwise turns right.
    ring.turn = Point_2D::orientation_robust(shape_.get_xy(shape_.get_prev_vertex(ring.lowest)),
                                             shape_.get_xy(ring.lowest),
                                             shape_.get_xy(shape_.get_next_vertex(ring.lowest)));
    if (ring.turn == 0)
      return false;
  }

  // Exterior rings keep their order, each followed by its holes; a hole
  // belongs to the ring one level up of those that hold it.
  std::vector<int> parent(rings.size(), -1);
  for (const auto& [holder, inner] : holders)
    if (rings[static_cast<std::size_t>(holder)].depth + 1 ==
        rings[static_cast<std::size_t>(inner)].depth)
      parent[static_cast<std::size_t>(inner)] = holder;
  for (std::size_t r = 0; r < rings.size(); ++r)
    if ((rings[r].depth & 1) != 0 && parent[r] == -1)
      return false; // not nested as rings that never cross are
  std::vector<std::vector<int>> holes(rings.size());
  for (std::size_t r = 0; r < rings.size(); ++r) {
    Distinct_ring& ring = rings[r];
    const bool exterior = (ring.depth & 1) == 0;
    if (!exterior)
      holes[static_cast<std::size_t>(parent[r])].push_back(ring.path);
    if ((ring.turn < 0) != exterior) {
      reverse(ring.path);
      changed = true;
    }
    shape_.set_exterior_path(ring.path, exterior);
  }
  for (std::size_t r = 0; r < rings.size(); ++r) {
    if (rings[r].depth & 1)
      continue;
    shape_.move_path(geometry_, -1, rings[r].path);
    for (int hole : holes[r])
      shape_.move_path(geometry_, -1, hole);
  }
  return true;
}

bool Simplificator::simplify_()
{
  bool settled_changed = false;
  if (settle_distinct_rings_(settled_changed))
    return settled_changed;
  Dynamic_array<int, 10> vertices;
  for (int p = shape_.get_first_path(geometry_); p != -1; p = shape_.get_next_path(p)) {
    int v = shape_.get_first_vertex(p);
    for (int i = 0, n = shape_.get_path_size(p); i < n; ++i, v = shape_.get_next_vertex(v))
      vertices.add(v);
  }
  shape_.sort_vertices_simple_by_y_(vertices, 0, vertices.size());
  node_index_ = shape_.create_user_index();
  angle_index_ = shape_.create_user_index();
  list_ = sorted_.create_list(0);
  for (int i = 0; i < vertices.size(); ++i)
    shape_.set_user_index(vertices[i], node_index_, sorted_.add_element(list_, vertices[i]));

  bool changed = cleanup_spikes_();
  bool cleared = false;
  for (int pass = 0;; ++pass) {
    bool pass_changed = false;
    for (int node = sorted_.get_first(list_); node != -1;) {
      bunch_first_ = node;
      bunch_point_ = shape_.get_xy(sorted_.get_data(node));
      int count = 0;
      int end = node;
      while (end != -1 && shape_.get_xy(sorted_.get_data(end)) == bunch_point_) {
        end = sorted_.get_next(end);
        ++count;
      }
      bunch_end_ = end;
      if (count == 0) {
        // The vertex lies at a NaN position, which equals no position, its
        // own included: no bunch holds it and the sweep cannot pass it.
        // Cracking leaves such vertices where the input has NaN or infinite
        // coordinates; the geometry has no area to settle and is emptied.
        clear_geometry_();
        cleared = true;
        break;
      }
      if (count > 1) {
        const Bunch result = process_bunch_();
        if (result == Bunch::unordered) {
          clear_geometry_();
          cleared = true;
          break;
        }
        if (result == Bunch::changed)
          pass_changed = true;
      }
      // Processing may have removed vertices; the end node stays valid.
      node = bunch_end_;
    }
    if (cleared) {
      changed = true;
      break;
    }
    if (pass > 10)
      throw_internal_error_exception("");
    if (pass_changed)
      fix_orphan_vertices_();
    changed = changed || pass_changed;
    if (cleanup_spikes_()) {
      changed = true;
      continue;
    }
    if (!pass_changed)
      break;
  }

  shape_.remove_user_index(node_index_);
  shape_.remove_user_index(angle_index_);
  bool fixed = Ring_orientation_fixer::execute(shape_, geometry_, &sorted_, fix_self_tangency_);
  return changed || fixed;
}

// Orders the edges at the bunch point by angle and resolves what crosses
// there, round after round until a round changes nothing. An edge whose
// direction is NaN (a NaN far end, or an infinite one seen from an infinite
// bunch point) has no angle: its place in the order is arbitrary, and a
// round can undo what an earlier one relinked. A round that brings such a
// bunch back to links it has had before would go on for ever: the bunch is
// reported unordered instead. Other bunches settle in a few rounds; one
// still crossing after many is watched the same way. Such are edges towards
// two infinite far ends, whose directions have an infinite part and compare
// equal however the edges run, and near-parallel edges far from the origin,
// cut under a tolerance below their precision, whose order by angle is no
// order.
Simplificator::Bunch Simplificator::process_bunch_()
{
  bool changed = false;
  std::vector<std::vector<int>> seen; // the links after each round, while watched
  constexpr int rounds_unwatched = 16;
  for (int round = 0;; ++round) {
    far_.clear();
    centre_.clear();
    order_.clear();
    bool no_angle = false;
    for (int node = bunch_first_; node != bunch_end_; node = sorted_.get_next(node)) {
      int v = sorted_.get_data(node);
      for (int far : {shape_.get_prev_vertex(v), shape_.get_next_vertex(v)}) {
        if (shape_.get_user_index(far, angle_index_) == collecting_marker)
          continue;
        shape_.set_user_index(far, angle_index_, collecting_marker);
        order_.push_back(static_cast<int>(far_.size()));
        far_.push_back(far);
        centre_.push_back(v);
        const Point_2D& f = shape_.get_xy(far);
        no_angle |= std::isnan(f.x - bunch_point_.x) || std::isnan(f.y - bunch_point_.y);
      }
    }
    if (far_.size() < 2) {
      for (int far : far_)
        shape_.set_user_index(far, angle_index_, -1);
      return changed ? Bunch::changed : Bunch::unchanged;
    }
    std::sort(order_.begin(), order_.end(),
              [this](int a, int b) { return compare_angles_(a, b) < 0; });
    for (std::size_t i = 0; i < order_.size(); ++i)
      shape_.set_user_index(far_[static_cast<std::size_t>(order_[i])], angle_index_,
                            static_cast<int>(i));
    bool crossed = process_cross_overs_();
    for (int e : order_)
      if (e != -1)
        shape_.set_user_index(far_[static_cast<std::size_t>(e)], angle_index_, -1);
    if (__builtin_expect(unsettled_, 0))
      return Bunch::unordered;
    if (!crossed)
      return changed ? Bunch::changed : Bunch::unchanged;
    changed = true;
    if (no_angle || round >= rounds_unwatched) {
      std::vector<int> links;
      for (int node = bunch_first_; node != bunch_end_; node = sorted_.get_next(node)) {
        const int v = sorted_.get_data(node);
        links.insert(links.end(), {v, shape_.get_prev_vertex(v), shape_.get_next_vertex(v)});
      }
      if (std::find(seen.begin(), seen.end(), links) != seen.end())
        return Bunch::unordered;
      seen.push_back(std::move(links));
    }
  }
}

int Simplificator::compare_angles_(int edge1, int edge2) const
{
  const Point_2D& f1 = shape_.get_xy(far_[static_cast<std::size_t>(edge1)]);
  const Point_2D& f2 = shape_.get_xy(far_[static_cast<std::size_t>(edge2)]);
  if (f1 == f2)
    return 0;
  const Point_2D& c1 = shape_.get_xy(centre_[static_cast<std::size_t>(edge1)]);
  const Point_2D& c2 = shape_.get_xy(centre_[static_cast<std::size_t>(edge2)]);
  return Point_2D::compare_vectors(Point_2D(f1.x - c1.x, f1.y - c1.y),
                                   Point_2D(f2.x - c2.x, f2.y - c2.y));
}

int Simplificator::get_next_edge_index_(int i) const
{
  const int n = static_cast<int>(order_.size());
  if (i == -1 || n < 2)
    return -1;
  for (int k = 1; k < n; ++k) {
    int j = (i + k) % n;
    if (order_[static_cast<std::size_t>(j)] != -1)
      return j;
  }
  return -1;
}

int Simplificator::get_prev_edge_index_(int i) const
{
  const int n = static_cast<int>(order_.size());
  if (i == -1 || n < 2)
    return -1;
  for (int k = 1; k < n; ++k) {
    int j = (i - k + n) % n;
    if (order_[static_cast<std::size_t>(j)] != -1)
      return j;
  }
  return -1;
}

void Simplificator::remove_angle_sort_info_(int far_vertex)
{
  int position = shape_.get_user_index(far_vertex, angle_index_);
  if (position < 0 || position == collecting_marker)
    return;
  order_[static_cast<std::size_t>(position)] = -1;
  shape_.set_user_index(far_vertex, angle_index_, -1);
}

void Simplificator::before_remove_vertex_(int vertex)
{
  int node = shape_.get_user_index(vertex, node_index_);
  if (node == bunch_end_)
    bunch_end_ = sorted_.get_next(node);
  if (node == bunch_first_)
    bunch_first_ = sorted_.get_next(node);
  sorted_.delete_element(list_, node);
  remove_angle_sort_info_(vertex);
  // Relinking joins rings without touching the vertices' path records, so a
  // neighbour may already belong to another record. Handing such a neighbour
  // on as this record's first vertex would let a later removal under that
  // other record delete it, and the rebuild would then walk a dead vertex.
  const int path = shape_.get_path_from_vertex(vertex);
  if (shape_.get_first_vertex(path) != vertex)
    return;
  int first = -1;
  for (int n : {shape_.get_next_vertex(vertex), shape_.get_prev_vertex(vertex)})
    if (n != vertex && shape_.get_path_from_vertex(n) == path) {
      first = n;
      break;
    }
  shape_.set_first_vertex_(path, first);
  if (first == -1)
    shape_.set_last_vertex_(path, -1);
}

void Simplificator::remove_vertex_(int vertex)
{
  before_remove_vertex_(vertex);
  shape_.remove_vertex(vertex, false);
}

Simplificator::Bunch_edge Simplificator::edge_at_(int position) const
{
  Bunch_edge e;
  e.far = far_[static_cast<std::size_t>(order_[static_cast<std::size_t>(position)])];
  e.centre = centre_of_(e.far);
  e.leaves = get_direction_(e.centre, e.far);
  e.other = e.leaves ? shape_.get_prev_vertex(e.centre) : shape_.get_next_vertex(e.centre);
  return e;
}

int Simplificator::centre_of_(int far_vertex) const
{
  int next = shape_.get_next_vertex(far_vertex);
  return shape_.is_equal_xy(next, bunch_point_) ? next : shape_.get_prev_vertex(far_vertex);
}

bool Simplificator::remove_spike_(int vertex)
{
  bool removed = false;
  int v = vertex;
  for (;;) {
    int prev = shape_.get_prev_vertex(v);
    int next = shape_.get_next_vertex(v);
    if (next == v) {
      // A path of one vertex.
      remove_vertex_(v);
      return true;
    }
    if (!shape_.is_equal_xy(prev, next))
      return removed;
    // The path goes out to v and comes straight back.
    remove_angle_sort_info_(prev);
    remove_angle_sort_info_(next);
    remove_vertex_(v);
    removed = true;
    if (prev == next)
      return true;
    merge_vertex_(next, prev);
    v = prev;
  }
}

bool Simplificator::cleanup_spikes_()
{
  bool removed = false;
  for (int p = shape_.get_first_path(geometry_); p != -1;) {
    int v = shape_.get_first_vertex(p);
    for (int steps = shape_.get_path_size(p); steps > 0 && shape_.get_path_size(p) > 1; --steps) {
      int prev = shape_.get_prev_vertex(v);
      int next = shape_.get_next_vertex(v);
      if (shape_.is_equal_xy(prev, next)) {
        remove_vertex_(v);
        if (next != prev)
          remove_vertex_(next);
        else
          prev = shape_.get_first_vertex(p);
        removed = true;
        v = prev;
        if (v == -1)
          break;
      } else {
        v = next;
      }
    }
    if (shape_.get_path_size(p) < 2) {
      for (int u = shape_.get_first_vertex(p); u != -1 && shape_.get_path_size(p) > 0;)
        u = (before_remove_vertex_(u), shape_.remove_vertex(u, false));
      p = shape_.remove_path(p);
      removed = true;
    } else {
      p = shape_.get_next_path(p);
    }
  }
  return removed;
}

void Simplificator::clear_geometry_()
{
  // Path by path, in the order later steps are used to. After relinking, a
  // path record's count and its vertices' cycle need not agree: a walk can
  // come back to a vertex already removed or run off the cycle. Where it
  // would, the rest goes by the sorted list, which holds each remaining
  // vertex once, and the records go without a walk.
  std::unordered_set<int> removed;
  for (int p = shape_.get_first_path(geometry_); p != -1;) {
    for (int u = shape_.get_first_vertex(p); u != -1 && shape_.get_path_size(p) > 0;) {
      if (removed.count(u) != 0 || removed.count(shape_.get_next_vertex(u)) != 0 ||
          removed.count(shape_.get_prev_vertex(u)) != 0)
        return clear_sorted_vertices_(removed);
      removed.insert(u);
      before_remove_vertex_(u);
      u = shape_.remove_vertex(u, false);
    }
    // A record still counting vertices has them taken from its first one on.
    // They count as removed only once the record took them: a walk that
    // stops part-way leaves them all to the sorted list.
    std::vector<int> counted;
    for (int i = 0, n = shape_.get_path_size(p), v = shape_.get_first_vertex(p); i < n; ++i) {
      if (v == -1 || removed.count(v) != 0) {
        for (int c : counted)
          removed.erase(c);
        return clear_sorted_vertices_(removed);
      }
      removed.insert(v);
      counted.push_back(v);
      v = shape_.get_next_vertex(v);
    }
    p = shape_.remove_path(p);
  }
}

void Simplificator::clear_sorted_vertices_(const std::unordered_set<int>& removed)
{
  // Every vertex left goes, so none is relinked: its links may lead to a
  // vertex already removed.
  for (int node = sorted_.get_first(list_); node != -1;) {
    const int v = sorted_.get_data(node);
    const int next = sorted_.get_next(node);
    sorted_.delete_element(list_, node);
    if (removed.count(v) == 0) {
      remove_angle_sort_info_(v);
      shape_.drop_vertex_record_(v, geometry_);
    }
    node = next;
  }
  bunch_first_ = bunch_end_ = -1;
  shape_.remove_path_records_(geometry_);
}

bool Simplificator::process_cross_overs_()
{
  bool changed = false;
  auto edge_at = [this](int i) { return order_[static_cast<std::size_t>(i)]; };
  auto first_valid = [this]() {
    for (std::size_t k = 0; k < order_.size(); ++k)
      if (order_[k] != -1)
        return static_cast<int>(k);
    return -1;
  };

  for (bool again = true; again;) {
    again = false;
    int i = first_valid();
    int j = get_next_edge_index_(i);
    for (std::size_t steps = 0; steps < order_.size() && i != -1 && j != -1 && i != j; ++steps) {
      const auto [a1, b1, c1, d1] = edge_at_(i);
      const auto [a2, b2, c2, d2] = edge_at_(j);
      bool step_changed = false;
      for (int v : {a1, a2, b1, b2, c1, c2}) {
        if (remove_spike_(v)) {
          step_changed = true;
          break;
        }
      }
      // Two edges at one centre vertex are consecutive segments of a path,
      // no overlap (after a merge the surviving vertex holds both).
      if (!step_changed && a1 != a2) {
        if (shape_.is_equal_xy(b1, b2))
          step_changed = resolve_overlap_(d1, d2, a1, b1, a2, b2);
        else if (shape_.is_equal_xy(c1, c2))
          step_changed = resolve_overlap_(!d1, !d2, a1, c1, a2, c2);
        if (unsettled_)
          return true;
      }
      if (step_changed) {
        changed = true;
        again = true;
      }
      i = get_next_edge_index_(i);
      j = get_next_edge_index_(i);
      if (i == -1 || edge_at(i) == -1)
        break;
    }
  }
  if (changed)
    return true;

  int i = first_valid();
  int j = get_next_edge_index_(i);
  for (std::size_t steps = 0; steps < order_.size() && i != -1 && j != -1 && i != j; ++steps) {
    const auto [a1, b1, c1, d1] = edge_at_(i);
    const auto [a2, b2, c2, d2] = edge_at_(j);
    int r = detect_and_resolve_cross_over_(d1, d2, b1, a1, c1, b2, a2, c2);
    if (r == 1) {
      changed = true;
      j = get_next_edge_index_(i);
      continue;
    }
    if (r != 0)
      i = get_prev_edge_index_(i);
    i = get_next_edge_index_(i);
    j = get_next_edge_index_(i);
  }
  return changed;
}

int Simplificator::detect_and_resolve_cross_over_(bool d1, bool d2, int b1, int a1, int c1, int b2,
                                                  int a2, int c2)
{
  if (a1 == a2) {
    // Consecutive segments of one path.
    remove_angle_sort_info_(b1);
    remove_angle_sort_info_(b2);
    return -1;
  }
  struct Tagged {
    int position;
    int tag;
  };
  Tagged t[4] = {{shape_.get_user_index(b1, angle_index_), 0},
                 {shape_.get_user_index(c1, angle_index_), 0},
                 {shape_.get_user_index(b2, angle_index_), 1},
                 {shape_.get_user_index(c2, angle_index_), 1}};
  for (const Tagged& x : t)
    if (x.position < 0)
      return 0;
  std::sort(std::begin(t), std::end(t),
            [](const Tagged& a, const Tagged& b) { return a.position < b.position; });
  bool alternating = t[0].tag != t[1].tag && t[1].tag != t[2].tag && t[2].tag != t[3].tag;
  if (!alternating)
    return 0;
  // The two paths cross here; each is turned back into its own side.
  if (d1 && d2) {
    link_(c2, a1);
    link_(c1, a2);
  } else if (!d1 && !d2) {
    link_(a1, c2);
    link_(a2, c1);
  } else if (d1) {
    link_(b2, a1);
    link_(c1, a2);
  } else {
    link_(a1, b2);
    link_(a2, c1);
  }
  return 1;
}

bool Simplificator::row_gone_(int vertex)
{
  // When the two segments are one, seen from both its ends (two vertices at
  // one point that clustering left apart, which only NaN or infinite
  // coordinates cause), the first merge removes the vertex the second merges
  // into. While the removed record still names a row, the merge goes on as
  // it always has; once it names none, it would write outside the shape's
  // columns. The bunch then cannot be settled.
  if (shape_.get_vertex_index(vertex) >= 0)
    return false;
  unsettled_ = true;
  return true;
}

bool Simplificator::resolve_overlap_(bool d1, bool d2, int a1, int b1, int a2, int b2)
{
  // Two coincident segments a1-b1 and a2-b2 (a at the bunch point) cancel
  // under the even-odd rule; what remains of their rings is joined so that
  // the second pair of vertices can merge into the first.
  if (d1 != d2) {
    if (d1) {
      link_(a1, a2);
      link_(b2, b1);
    } else {
      link_(a2, a1);
      link_(b1, b2);
    }
    merge_vertex_(a2, a1);
    if (__builtin_expect(row_gone_(b1), 0))
      return true;
    merge_vertex_(b2, b1);
    return true;
  }
  // Same direction: source -> target on both.
  const int s1 = d1 ? a1 : b1, t1 = d1 ? b1 : a1;
  const int s2 = d1 ? a2 : b2, t2 = d1 ? b2 : a2;
  // The stretch from t2 on, up to whichever source comes first, turns
  // round: on one ring that is s1, across two rings it is s2.
  std::vector<int> chain{t2};
  while (chain.back() != s1 && chain.back() != s2)
    chain.push_back(shape_.get_next_vertex(chain.back()));
  for (std::size_t i = 1; i < chain.size(); ++i)
    link_(chain[i], chain[i - 1]);
  const int reached = chain.back();
  const int other = reached == s1 ? s2 : s1;
  link_(other, reached);
  link_(t2, t1);
  merge_vertex_(s2, s1);
  if (__builtin_expect(row_gone_(t1), 0))
    return true;
  merge_vertex_(t2, t1);
  return true;
}

void Simplificator::fix_orphan_vertices_()
{
  // Relinking joins and splits rings: the path records are rebuilt from the
  // cycles, keeping a record whose first vertex still starts an unclaimed
  // cycle.
  const int claimed = shape_.create_user_index();
  const auto claim = [&](int first) {
    int v = first;
    do {
      shape_.set_user_index(v, claimed, 1);
      v = shape_.get_next_vertex(v);
    } while (v != first);
  };
  for (int p = shape_.get_first_path(geometry_); p != -1;) {
    const int next = shape_.get_next_path(p);
    const int first = shape_.get_first_vertex(p);
    if (first == -1 || shape_.get_user_index(first, claimed) != -1) {
      shape_.remove_path_only_(p);
    } else {
      claim(first);
      shape_.assign_cycle_to_path_(p, first);
    }
    p = next;
  }
  for (int node = sorted_.get_first(list_); node != -1; node = sorted_.get_next(node)) {
    const int v = sorted_.get_data(node);
    if (shape_.get_user_index(v, claimed) != -1)
      continue;
    bool found = false;
    shape_.insert_closed_path_(geometry_, v, -1, found);
    claim(v);
  }
  shape_.recount_paths_(geometry_);
  shape_.remove_user_index(claimed);
}

} // namespace Geometry
} // namespace Wexo_ostrel

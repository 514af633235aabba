// The sweep visits corners from the top down (greater y first, then
// smaller x, then the lower number, so that no two corners tie) and adds
// diagonals at the corners where the polygon splits or merges, as the
// usual monotone partition does; a corner's kind follows from whether its
// neighbours come before or after it and which way it turns. The pieces
// are then walked: at a corner with diagonals, the way on from an edge
// arriving there is the next edge leaving clockwise from it, found by
// angle among that corner's few diagonals. Orientation tests are cross
// products of the given coordinates, positive for a left turn; rings are
// linked with the inside on the left (outer rings counter-clockwise, holes
// clockwise).
#include "graphics_pipeline/low_level_renderer/monotone_sweep.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
constexpr double two_pi = 6.283185307179586476925286766559;

struct Sort_key {
  double y, x;
  std::uint32_t node;
};
} // namespace

double Monotone_sweep::cross_(std::uint32_t a, std::uint32_t b, std::uint32_t c) const
{
  const Node& p = nodes_[a];
  const Node& q = nodes_[b];
  const Node& r = nodes_[c];
  return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
}

bool Monotone_sweep::Edge_order::operator()(const Edge_key& a, const Edge_key& b) const
{
  if (a.edge == b.edge)
    return false;
  // The edge whose upper corner comes later has that corner within the
  // other's height: its side of the other edge tells, or, when it lies on
  // the other's line, the side of its lower corner.
  if (a.rank > b.rank) {
    const double side = side_of_(b, a.ux, a.uy);
    return side != 0.0 ? side < 0.0 : side_of_(b, a.lx, a.ly) < 0.0;
  }
  const double side = side_of_(a, b.ux, b.uy);
  return side != 0.0 ? side > 0.0 : side_of_(a, b.lx, b.ly) > 0.0;
}

void Monotone_sweep::link_ring_(const double* xy, const Ear_clipper::Ring& ring,
                                bool counter_clockwise)
{
  if (ring.count < 3)
    return;
  double twice_area = ring.twice_area;
  const std::uint32_t end = ring.first + ring.count;
  if (twice_area == 0.0)
    for (std::uint32_t i = ring.first, j = end - 1; i < end; j = i++)
      twice_area += xy[2 * j] * xy[2 * i + 1] - xy[2 * i] * xy[2 * j + 1];
  if (twice_area == 0.0)
    return;
  const bool forward = (twice_area > 0.0) == counter_clockwise;
  const auto base = static_cast<std::uint32_t>(nodes_.size());
  for (std::uint32_t k = 0; k < ring.count; ++k) {
    const std::uint32_t i = forward ? ring.first + k : end - 1 - k;
    const double x = xy[2 * i], y = xy[2 * i + 1];
    // Repeated points make no edge.
    if (nodes_.size() > base && nodes_.back().x == x && nodes_.back().y == y)
      continue;
    nodes_.push_back(Node{x, y, i, 0, 0});
  }
  while (nodes_.size() > base + 1 && nodes_.back().x == nodes_[base].x &&
         nodes_.back().y == nodes_[base].y)
    nodes_.pop_back();
  const std::size_t count = nodes_.size() - base;
  if (count < 3) {
    nodes_.resize(base);
    return;
  }
  const auto last = static_cast<std::uint32_t>(nodes_.size() - 1);
  for (std::uint32_t k = base; k <= last; ++k) {
    nodes_[k].prev = k == base ? last : k - 1;
    nodes_[k].next = k == last ? base : k + 1;
  }
}

bool Monotone_sweep::triangulate(const double* xy, const Ear_clipper::Ring& outer,
                                 const std::vector<Ear_clipper::Ring>& holes,
                                 std::vector<std::uint32_t>& triangles, double& twice_area)
{
  nodes_.clear();
  link_ring_(xy, outer, true);
  if (nodes_.empty())
    return true;
  for (const Ear_clipper::Ring& hole : holes)
    link_ring_(xy, hole, false);
  const std::size_t before = triangles.size();
  out_ = &triangles;
  twice_area_ = 0.0;
  const bool done = sweep_() && cut_pieces_();
  out_ = nullptr;
  tree_.clear();
  if (!done) {
    triangles.resize(before);
    return false;
  }
  twice_area += twice_area_;
  return true;
}

bool Monotone_sweep::sweep_()
{
  const std::size_t n = nodes_.size();
  {
    std::vector<Sort_key> keys(n);
    for (std::size_t i = 0; i < n; ++i)
      keys[i] = Sort_key{nodes_[i].y, nodes_[i].x, static_cast<std::uint32_t>(i)};
    std::sort(keys.begin(), keys.end(), [](const Sort_key& a, const Sort_key& b) {
      if (a.y != b.y)
        return a.y > b.y;
      if (a.x != b.x)
        return a.x < b.x;
      return a.node < b.node;
    });
    order_.resize(n);
    rank_.resize(n);
    for (std::size_t r = 0; r < n; ++r) {
      order_[r] = keys[r].node;
      rank_[keys[r].node] = static_cast<std::uint32_t>(r);
    }
  }
  helper_.assign(n, none_);
  merge_.assign(n, 0);
  in_tree_.assign(n, 0);
  where_.resize(n);
  diagonals_.clear();
  tree_.clear();

  auto insert = [this](std::uint32_t e) {
    const Node& u = nodes_[e];
    const Node& l = nodes_[u.next];
    const auto placed = tree_.insert(Edge_key{u.x, u.y, l.x, l.y, rank_[e], e});
    if (!placed.second)
      return false; // an edge lying along another
    where_[e] = placed.first;
    in_tree_[e] = 1;
    helper_[e] = e;
    return true;
  };
  // The edge arriving at v leaves the tree, joined first to a merge
  // corner left as its helper.
  auto finish = [this](std::uint32_t v) {
    const std::uint32_t e = nodes_[v].prev;
    if (!in_tree_[e])
      return false;
    if (merge_[helper_[e]])
      diagonals_.insert(diagonals_.end(), {v, helper_[e]});
    tree_.erase(where_[e]);
    in_tree_[e] = 0;
    return true;
  };
  // The edge directly left of v, or none_.
  auto left_of = [this](std::uint32_t v) {
    auto it = tree_.lower_bound(Probe{nodes_[v].x, nodes_[v].y});
    if (it == tree_.begin())
      return none_;
    return (--it)->edge;
  };

  for (std::size_t r = 0; r < n; ++r) {
    const std::uint32_t v = order_[r];
    const std::uint32_t p = nodes_[v].prev, q = nodes_[v].next;
    const bool p_below = rank_[p] > r, q_below = rank_[q] > r;
    if (p_below == q_below) {
      const double turn = cross_(p, v, q);
      if (turn == 0.0)
        return false; // a spike doubling back along its line
      if (p_below && turn > 0.0) { // a start corner
        if (!insert(v))
          return false;
      } else if (p_below) { // a split corner
        const std::uint32_t left = left_of(v);
        if (left == none_)
          return false;
        diagonals_.insert(diagonals_.end(), {v, helper_[left]});
        helper_[left] = v;
        if (!insert(v))
          return false;
      } else if (turn > 0.0) { // an end corner
        if (!finish(v))
          return false;
      } else { // a merge corner
        merge_[v] = 1;
        if (!finish(v))
          return false;
        const std::uint32_t left = left_of(v);
        if (left == none_)
          return false;
        if (merge_[helper_[left]])
          diagonals_.insert(diagonals_.end(), {v, helper_[left]});
        helper_[left] = v;
      }
    } else if (!p_below) { // on a left side: the inside to its right
      if (!finish(v) || !insert(v))
        return false;
    } else { // on a right side
      const std::uint32_t left = left_of(v);
      if (left == none_)
        return false;
      if (merge_[helper_[left]])
        diagonals_.insert(diagonals_.end(), {v, helper_[left]});
      helper_[left] = v;
    }
  }
  return tree_.empty();
}

double Monotone_sweep::turn_from_edge_(std::uint32_t v, std::uint32_t w) const
{
  const Node& a = nodes_[v];
  const Node& e = nodes_[a.next];
  const Node& b = nodes_[w];
  const double ex = e.x - a.x, ey = e.y - a.y, dx = b.x - a.x, dy = b.y - a.y;
  double angle = std::atan2(ex * dy - ey * dx, ex * dx + ey * dy);
  if (angle < 0.0)
    angle += two_pi;
  return angle;
}

bool Monotone_sweep::cut_pieces_()
{
  // Half-edges: number v < n is the edge from corner v to its next; the
  // two ways of diagonal k are n + 2k and n + 2k + 1, from and to
  // diagonals_[2k] and diagonals_[2k + 1] in turn.
  const auto n = static_cast<std::uint32_t>(nodes_.size());
  const std::size_t half_edges = n + diagonals_.size();
  out_first_.assign(std::size_t{n} + 1, 0);
  for (const std::uint32_t v : diagonals_)
    ++out_first_[std::size_t{v} + 1];
  for (std::size_t v = 0; v < n; ++v)
    out_first_[v + 1] += out_first_[v];
  out_end_.resize(diagonals_.size());
  out_turn_.resize(diagonals_.size());
  {
    std::vector<std::uint32_t> fill(out_first_.begin(), out_first_.end() - 1);
    for (std::size_t i = 0; i < diagonals_.size(); ++i) {
      const std::uint32_t from = diagonals_[i], to = diagonals_[i ^ 1];
      const std::uint32_t at = fill[from]++;
      out_end_[at] = static_cast<std::uint32_t>(n + i);
      out_turn_[at] = turn_from_edge_(from, to);
    }
  }
  // Each corner's diagonals by angle (a corner has few).
  for (std::size_t v = 0; v < n; ++v)
    for (std::uint32_t i = out_first_[v] + 1; i < out_first_[v + 1]; ++i)
      for (std::uint32_t j = i; j > out_first_[v] && out_turn_[j - 1] > out_turn_[j]; --j) {
        std::swap(out_turn_[j - 1], out_turn_[j]);
        std::swap(out_end_[j - 1], out_end_[j]);
      }

  auto origin = [this, n](std::uint32_t h) { return h < n ? h : diagonals_[h - n]; };
  auto next_of = [this, n, &origin](std::uint32_t h) -> std::uint32_t {
    const std::uint32_t u = origin(h);
    const std::uint32_t v = h < n ? nodes_[h].next : diagonals_[(h - n) ^ 1];
    const std::uint32_t first = out_first_[v], end = out_first_[std::size_t{v} + 1];
    if (first == end)
      return v;
    // The first way out clockwise from the way back to u: the greatest
    // angle below its own, or the corner's edge (angle 0).
    const double back = turn_from_edge_(v, u);
    std::uint32_t best = v;
    for (std::uint32_t i = first; i < end && out_turn_[i] < back; ++i)
      best = out_end_[i];
    return best;
  };

  walked_.assign(half_edges, 0);
  for (std::uint32_t start = 0; start < half_edges; ++start) {
    if (walked_[start])
      continue;
    piece_.clear();
    std::uint32_t h = start;
    do {
      if (walked_[h])
        return false; // the ways on do not close into pieces
      walked_[h] = 1;
      piece_.push_back(origin(h));
      h = next_of(h);
    } while (h != start);
    if (!triangulate_piece_())
      return false;
  }
  return true;
}

void Monotone_sweep::emit_(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
  const double turn = cross_(a, b, c);
  if (turn < 0.0)
    std::swap(b, c);
  out_->push_back(nodes_[a].point);
  out_->push_back(nodes_[b].point);
  out_->push_back(nodes_[c].point);
  twice_area_ += std::fabs(turn);
}

bool Monotone_sweep::triangulate_piece_()
{
  const std::size_t k = piece_.size();
  if (k < 3)
    return false;
  std::size_t top = 0, bottom = 0;
  for (std::size_t i = 1; i < k; ++i) {
    if (rank_[piece_[i]] < rank_[piece_[top]])
      top = i;
    if (rank_[piece_[i]] > rank_[piece_[bottom]])
      bottom = i;
  }
  // The corners from the top down, merged from the left side (forward
  // from the top) and the right side (backward); each side must descend.
  chain_.clear();
  left_.clear();
  chain_.push_back(piece_[top]);
  left_.push_back(1);
  std::size_t f = (top + 1) % k, b = (top + k - 1) % k;
  std::uint32_t last_left = rank_[piece_[top]], last_right = last_left;
  while (f != bottom || b != bottom) {
    const bool take_left = b == bottom || (f != bottom && rank_[piece_[f]] < rank_[piece_[b]]);
    const std::uint32_t v = take_left ? piece_[f] : piece_[b];
    std::uint32_t& last = take_left ? last_left : last_right;
    if (rank_[v] < last)
      return false; // not monotone
    last = rank_[v];
    chain_.push_back(v);
    left_.push_back(take_left ? 1 : 0);
    if (take_left)
      f = (f + 1) % k;
    else
      b = (b + k - 1) % k;
  }
  chain_.push_back(piece_[bottom]);
  left_.push_back(1);

  const std::size_t made = out_->size();
  stack_.clear();
  stack_.push_back(0);
  stack_.push_back(1);
  for (std::size_t j = 2; j + 1 < k; ++j) {
    const auto uj = static_cast<std::uint32_t>(j);
    if (left_[j] != left_[stack_.back()]) {
      for (std::size_t i = 0; i + 1 < stack_.size(); ++i)
        emit_(chain_[j], chain_[stack_[i]], chain_[stack_[i + 1]]);
      stack_.clear();
      stack_.push_back(uj - 1);
      stack_.push_back(uj);
      continue;
    }
    std::uint32_t last = stack_.back();
    stack_.pop_back();
    while (!stack_.empty()) {
      const std::uint32_t above = stack_.back();
      const double turn = cross_(chain_[above], chain_[last], chain_[j]);
      if (left_[j] ? turn <= 0.0 : turn >= 0.0)
        break;
      emit_(chain_[j], chain_[last], chain_[above]);
      last = above;
      stack_.pop_back();
    }
    stack_.push_back(last);
    stack_.push_back(uj);
  }
  for (std::size_t i = 0; i + 1 < stack_.size(); ++i)
    emit_(chain_[k - 1], chain_[stack_[i]], chain_[stack_[i + 1]]);
  return out_->size() - made == 3 * (k - 2);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel

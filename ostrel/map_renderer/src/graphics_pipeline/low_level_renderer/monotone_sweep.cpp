// The sweep visits corners from the top down (greater y first, then
// smaller x, then the lower number, so that no two corners tie) and adds
// diagonals at the corners where the polygon splits or merges, as the
// usual monotone partition does; a corner's kind follows from whether its
// neighbours come before or after it and which way it turns. The pieces
// are then walked: at a corner with diagonals, the way on from an edge
// arriving there is the next edge leaving clockwise from it, found among
// that corner's few diagonals by a measure that grows with the angle. Orientation tests are cross
// products of the given coordinates, positive for a left turn; rings are
// linked with the inside on the left (outer rings counter-clockwise, holes
// clockwise).
#include "graphics_pipeline/low_level_renderer/monotone_sweep.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Wexo_ostrel {
namespace Map_renderer {

double Monotone_sweep::cross_(const Node& p, const Node& q, const Node& r)
{
  return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
}

bool Monotone_sweep::Edge_order::operator()(const Edge_key& a, const Edge_key& b) const
{
  if (a.edge == b.edge)
    return false;
  // The edge whose upper corner comes later has that corner within the
  // other's height: its side of the other edge tells, or, when it lies on
  // the other's line, the side of its lower corner.
  if (a.edge > b.edge) {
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
  const auto base = static_cast<std::uint32_t>(ring_nodes_.size());
  // A corner where the ring doubles back along its line (the tip of a
  // spike of no width) covers nothing but leaves the sweep no side to
  // take; it is dropped, and again at the corner before when that one
  // becomes such a tip. Repeated points make no edge.
  auto same = [](const Node& a, double x, double y) { return a.x == x && a.y == y; };
  auto doubles_back = [](const Node& a, const Node& b, double cx, double cy) {
    const double ux = a.x - b.x, uy = a.y - b.y, vx = cx - b.x, vy = cy - b.y;
    return ux * vy - uy * vx == 0.0 && ux * vx + uy * vy > 0.0;
  };
  for (std::uint32_t k = 0; k < ring.count; ++k) {
    const std::uint32_t i = forward ? ring.first + k : end - 1 - k;
    const double x = xy[2 * i], y = xy[2 * i + 1];
    bool repeated = ring_nodes_.size() > base && same(ring_nodes_.back(), x, y);
    while (!repeated && ring_nodes_.size() >= std::size_t{base} + 2 &&
           doubles_back(ring_nodes_[ring_nodes_.size() - 2], ring_nodes_.back(), x, y)) {
      ring_nodes_.pop_back();
      repeated = same(ring_nodes_.back(), x, y);
    }
    if (!repeated)
      ring_nodes_.push_back(Node{x, y, i, 0, 0});
  }
  // Where the ring closes: repeats and tips at its last or first corner.
  std::size_t first = base;
  for (bool changed = true; changed && ring_nodes_.size() - first >= 3;) {
    const Node& f = ring_nodes_[first];
    const Node& last = ring_nodes_.back();
    changed = true;
    if (same(last, f.x, f.y) || doubles_back(ring_nodes_[ring_nodes_.size() - 2], last, f.x, f.y))
      ring_nodes_.pop_back();
    else if (doubles_back(last, f, ring_nodes_[first + 1].x, ring_nodes_[first + 1].y))
      ++first;
    else
      changed = false;
  }
  ring_nodes_.erase(ring_nodes_.begin() + static_cast<std::ptrdiff_t>(base),
                    ring_nodes_.begin() + static_cast<std::ptrdiff_t>(first));
  const std::size_t count = ring_nodes_.size() - base;
  if (count < 3) {
    ring_nodes_.resize(base);
    return;
  }
  const auto last = static_cast<std::uint32_t>(ring_nodes_.size() - 1);
  for (std::uint32_t k = base; k <= last; ++k) {
    ring_nodes_[k].prev = k == base ? last : k - 1;
    ring_nodes_[k].next = k == last ? base : k + 1;
  }
}

bool Monotone_sweep::triangulate(const double* xy, const Ear_clipper::Ring& outer,
                                 const std::vector<Ear_clipper::Ring>& holes,
                                 std::vector<std::uint32_t>& triangles, double& twice_area)
{
  ring_nodes_.clear();
  // Grown once, not by doubling: after a large polygon it starts empty.
  std::size_t corners = outer.count;
  for (const Ear_clipper::Ring& hole : holes)
    corners += hole.count;
  ring_nodes_.reserve(corners);
  link_ring_(xy, outer, true);
  if (ring_nodes_.empty()) {
    // An outer ring of no area has nothing to cut, but the room reserved
    // for its corners is bounded as any polygon's.
    if (ring_nodes_.capacity() > max_kept_corners)
      let_go_storage_();
    return true;
  }
  for (const Ear_clipper::Ring& hole : holes)
    link_ring_(xy, hole, false);
  const std::size_t before = triangles.size();
  out_ = &triangles;
  twice_area_ = 0.0;
  const bool done = sweep_() && cut_pieces_();
  out_ = nullptr;
  tree_.clear();
  if (ring_nodes_.capacity() > max_kept_corners)
    let_go_storage_();
  if (!done) {
    triangles.resize(before);
    return false;
  }
  twice_area += twice_area_;
  return true;
}

namespace {

template <class T>
void let_go(std::vector<T>& v)
{
  std::vector<T>().swap(v);
}

template <class T>
std::size_t bytes_of(const std::vector<T>& v)
{
  return v.capacity() * sizeof(T);
}

} // namespace

// Every buffer grows with the corners of one polygon, so letting all go
// when the rings' own list outgrew the bound keeps the rest bounded too.
void Monotone_sweep::let_go_storage_()
{
  let_go(ring_nodes_);
  let_go(nodes_);
  let_go(keys_);
  let_go(place_);
  let_go(edges_);
  let_go(diagonals_);
  let_go(out_first_);
  let_go(out_end_);
  let_go(out_turn_);
  let_go(walked_);
  let_go(piece_);
  let_go(chain_);
  let_go(stack_);
  let_go(left_);
}

std::size_t Monotone_sweep::kept_bytes() const
{
  return bytes_of(ring_nodes_) + bytes_of(nodes_) + bytes_of(keys_) + bytes_of(place_) +
         bytes_of(edges_) + bytes_of(diagonals_) + bytes_of(out_first_) + bytes_of(out_end_) +
         bytes_of(out_turn_) + bytes_of(walked_) + bytes_of(piece_) + bytes_of(chain_) +
         bytes_of(stack_) + bytes_of(left_);
}

bool Monotone_sweep::sweep_()
{
  // The corners are numbered again from the top down, so that the sweep
  // reads them in storage order and a corner's number is its place.
  const std::size_t n = ring_nodes_.size();
  keys_.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    keys_[i] = Sort_key{ring_nodes_[i].y, ring_nodes_[i].x, static_cast<std::uint32_t>(i)};
  std::sort(keys_.begin(), keys_.end(), [](const Sort_key& a, const Sort_key& b) {
    if (a.y != b.y)
      return a.y > b.y;
    if (a.x != b.x)
      return a.x < b.x;
    return a.node < b.node;
  });
  place_.resize(n);
  for (std::size_t r = 0; r < n; ++r)
    place_[keys_[r].node] = static_cast<std::uint32_t>(r);
  nodes_.resize(n);
  for (std::size_t r = 0; r < n; ++r) {
    const Node& a = ring_nodes_[keys_[r].node];
    nodes_[r] = Node{a.x, a.y, a.point, place_[a.prev], place_[a.next]};
  }
  edges_.assign(n, Edge_state{});
  // Room for a diagonal a corner, reserved rather than grown by doubling,
  // so that a large polygon after storage was let go seldom copies.
  diagonals_.clear();
  diagonals_.reserve(2 * n);
  tree_.clear();

  auto insert = [this](std::uint32_t e) {
    const Node& u = nodes_[e];
    const Node& l = nodes_[u.next];
    const auto placed = tree_.insert(Edge_key{u.x, u.y, l.x, l.y, e});
    if (!placed.second)
      return false; // an edge lying along another
    Edge_state& state = edges_[e];
    state.where = placed.first;
    state.in_tree = true;
    state.helper = e;
    state.helper_merge = false;
    return true;
  };
  // The edge arriving at v leaves the tree, joined first to a merge
  // corner left as its helper.
  auto finish = [this](std::uint32_t v) {
    Edge_state& state = edges_[nodes_[v].prev];
    if (!state.in_tree)
      return false;
    if (state.helper_merge)
      diagonals_.insert(diagonals_.end(), {v, state.helper});
    tree_.erase(state.where);
    state.in_tree = false;
    return true;
  };
  // v becomes the helper of the edge directly left of it, joined first to
  // the helper before when that one merges, or always (a split corner);
  // false when no edge is left of v.
  auto help_left = [this](std::uint32_t v, bool merge, bool join) {
    auto it = tree_.lower_bound(Probe{nodes_[v].x, nodes_[v].y});
    if (it == tree_.begin())
      return false;
    Edge_state& left = edges_[(--it)->edge];
    if (join || left.helper_merge)
      diagonals_.insert(diagonals_.end(), {v, left.helper});
    left.helper = v;
    left.helper_merge = merge;
    return true;
  };

  for (std::uint32_t v = 0; v < n; ++v) {
    const std::uint32_t p = nodes_[v].prev, q = nodes_[v].next;
    const bool p_below = p > v, q_below = q > v;
    if (p_below == q_below) {
      const double turn = cross_(nodes_[p], nodes_[v], nodes_[q]);
      // No turn: a spike doubling back along its line.
      if (turn == 0.0)
        return false;
      if (p_below && turn > 0.0) { // a start corner
        if (!insert(v))
          return false;
      } else if (p_below) { // a split corner
        if (!help_left(v, false, true) || !insert(v))
          return false;
      } else if (turn > 0.0) { // an end corner
        if (!finish(v))
          return false;
      } else if (!finish(v) || !help_left(v, true, false)) { // a merge corner
        return false;
      }
    } else if (!p_below) { // on a left side: the inside to its right
      if (!finish(v) || !insert(v))
        return false;
    } else if (!help_left(v, false, false)) { // on a right side
      return false;
    }
  }
  return tree_.empty();
}

double Monotone_sweep::turn_from_edge_(std::uint32_t v, std::uint32_t w) const
{
  const Node& a = ring_nodes_[v];
  const Node& e = ring_nodes_[a.next];
  const Node& b = ring_nodes_[w];
  const double ex = e.x - a.x, ey = e.y - a.y, dx = b.x - a.x, dy = b.y - a.y;
  // Sine and cosine parts, each scaled by both lengths; their ratio,
  // quarter by quarter, grows with the angle as the angle itself would.
  const double s = ex * dy - ey * dx, c = ex * dx + ey * dy;
  if (s == 0.0 && c == 0.0)
    return 0.0;
  if (s >= 0.0)
    return c >= 0.0 ? s / (s + c) : 1.0 - c / (s - c);
  return c < 0.0 ? 2.0 + s / (s + c) : 3.0 + c / (c - s);
}

bool Monotone_sweep::cut_pieces_()
{
  // Half-edges: number v < n is the edge from corner v to its next; the
  // two ways of diagonal k are n + 2k and n + 2k + 1, from and to
  // diagonals_[2k] and diagonals_[2k + 1] in turn.
  // The pieces are walked round the rings as linked, in storage order
  // along each ring: the diagonals' ends are named as there.
  for (std::uint32_t& v : diagonals_)
    v = keys_[v].node;
  const auto n = static_cast<std::uint32_t>(ring_nodes_.size());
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
    const std::uint32_t v = h < n ? ring_nodes_[h].next : diagonals_[(h - n) ^ 1];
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
  const double turn = ring_cross_(a, b, c);
  if (turn < 0.0)
    std::swap(b, c);
  out_->push_back(ring_nodes_[a].point);
  out_->push_back(ring_nodes_[b].point);
  out_->push_back(ring_nodes_[c].point);
  twice_area_ += std::fabs(turn);
}

bool Monotone_sweep::triangulate_piece_()
{
  const std::size_t k = piece_.size();
  if (k < 3)
    return false;
  std::size_t top = 0, bottom = 0;
  for (std::size_t i = 1; i < k; ++i) {
    if (place_[piece_[i]] < place_[piece_[top]])
      top = i;
    if (place_[piece_[i]] > place_[piece_[bottom]])
      bottom = i;
  }
  // The corners from the top down, merged from the left side (forward
  // from the top) and the right side (backward); each side must descend.
  chain_.clear();
  left_.clear();
  chain_.push_back(piece_[top]);
  left_.push_back(1);
  std::size_t f = (top + 1) % k, b = (top + k - 1) % k;
  std::uint32_t last_left = place_[piece_[top]], last_right = last_left;
  while (f != bottom || b != bottom) {
    const bool take_left = b == bottom || (f != bottom && place_[piece_[f]] < place_[piece_[b]]);
    const std::uint32_t v = take_left ? piece_[f] : piece_[b];
    std::uint32_t& last = take_left ? last_left : last_right;
    if (place_[v] < last)
      return false; // not monotone
    last = place_[v];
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
      const double turn = ring_cross_(chain_[above], chain_[last], chain_[j]);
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

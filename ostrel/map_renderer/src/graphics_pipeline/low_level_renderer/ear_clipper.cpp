// Ear clipping over a chain of nodes held in one vector and linked by
// number, so that a polygon costs no allocation once the vector has grown.
// Orientation tests use cross products of the given coordinates: positive
// is a left turn, and the chain runs counter-clockwise with its inside on
// the left. Chains of more than 80 corners also keep their reflex corners
// in z order over a 32768 x 32768 grid of their box, so that a cell of the
// quad tree on that grid is a run of the sorted array.
#include "graphics_pipeline/low_level_renderer/ear_clipper.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
// Below this many corners a plain walk round the chain beats the index.
constexpr std::size_t indexed_above = 80;
// Index cells are split down to this many corners; a search reads cells
// of up to scan_corners whole, as the run is quicker read than pruned.
constexpr std::size_t leaf_corners = 8;
constexpr std::size_t scan_corners = 32;
// Up to this many reflex corners the index is one cell, read over the z
// run of each ear's box.
constexpr std::size_t flat_corners = 512;
constexpr int grid_bits = 15;

int sign(double v)
{
  return (v > 0.0) - (v < 0.0);
}

// Spreads the low 16 bits of v over the even bits.
std::uint32_t spread_bits(std::uint32_t v)
{
  v = (v | (v << 8)) & 0x00FF00FFu;
  v = (v | (v << 4)) & 0x0F0F0F0Fu;
  v = (v | (v << 2)) & 0x33333333u;
  v = (v | (v << 1)) & 0x55555555u;
  return v;
}

// p inside or on the triangle a, b, c of either turn.
bool in_triangle(double ax, double ay, double bx, double by, double cx, double cy, double px,
                 double py)
{
  const double d1 = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  const double d2 = (cx - bx) * (py - by) - (cy - by) * (px - bx);
  const double d3 = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
  return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}
} // namespace

std::uint32_t Ear_clipper::make_node_(std::uint32_t point, double x, double y)
{
  // Written in place field by field: a node built aside and copied in is
  // read back before its parts have reached memory, which stalls the copy.
  const auto n = static_cast<std::uint32_t>(nodes_.size());
  Node& node = nodes_.emplace_back();
  node.x = x;
  node.y = y;
  node.point = point;
  node.prev = node.next = n;
  node.quad = node.slot = none_;
  node.counted = false;
  return n;
}

double Ear_clipper::cross_(std::uint32_t a, std::uint32_t b, std::uint32_t c) const
{
  const Node& p = nodes_[a];
  const Node& q = nodes_[b];
  const Node& r = nodes_[c];
  return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
}

std::uint32_t Ear_clipper::link_ring_(const double* xy, const Ring& ring, bool counter_clockwise)
{
  if (ring.count == 0)
    return none_;
  double twice_area = ring.twice_area;
  const std::uint32_t end = ring.first + ring.count;
  if (twice_area == 0.0)
    for (std::uint32_t i = ring.first, j = end - 1; i < end; j = i++)
      twice_area += xy[2 * j] * xy[2 * i + 1] - xy[2 * i] * xy[2 * j + 1];
  const bool forward = (twice_area > 0) == counter_clockwise;
  // The ring's nodes are made in chain order, each linked to the nodes
  // made just before and after it, the ends to each other.
  const auto base = static_cast<std::uint32_t>(nodes_.size());
  for (std::uint32_t k = 0; k < ring.count; ++k) {
    const std::uint32_t i = forward ? ring.first + k : end - 1 - k;
    Node& n = nodes_[make_node_(i, xy[2 * i], xy[2 * i + 1])];
    n.prev = base + k - 1;
    n.next = base + k + 1;
  }
  std::uint32_t last = base + ring.count - 1;
  nodes_[base].prev = last;
  nodes_[last].next = base;
  // The closing point of a ring given closed repeats the first.
  if (same_place_(last, base)) {
    unlink_(last);
    last = base;
  }
  return last;
}

void Ear_clipper::unlink_(std::uint32_t n)
{
  Node& node = nodes_[n];
  nodes_[node.next].prev = node.prev;
  nodes_[node.prev].next = node.next;
  if (node.counted)
    count_(n, false);
}

void Ear_clipper::count_(std::uint32_t n, bool reflex)
{
  Node& node = nodes_[n];
  node.counted = reflex;
  for (std::uint32_t q = node.quad; q != none_; q = quads_[q].parent) {
    if (reflex)
      ++quads_[q].alive;
    else
      --quads_[q].alive;
  }
}

std::uint32_t Ear_clipper::filter_(std::uint32_t start, std::uint32_t end)
{
  if (start == none_)
    return start;
  if (end == none_)
    end = start;
  std::uint32_t p = start;
  bool again;
  do {
    again = false;
    const std::uint32_t next = nodes_[p].next;
    if (same_place_(p, next) || cross_(nodes_[p].prev, p, next) == 0.0) {
      unlink_(p);
      p = end = nodes_[p].prev;
      if (p == nodes_[p].next)
        break;
      again = true;
    } else {
      p = next;
    }
  } while (again || p != end);
  return end;
}

bool Ear_clipper::inside_at_(std::uint32_t a, std::uint32_t b) const
{
  // Whether the diagonal a-b leaves a into the polygon's side of its
  // corner: between its two edges, the wedge being the inside one at a
  // convex corner and its complement at a reflex one.
  const std::uint32_t prev = nodes_[a].prev, next = nodes_[a].next;
  if (cross_(prev, a, next) > 0)
    return cross_(a, b, next) <= 0 && cross_(a, prev, b) <= 0;
  return cross_(a, b, prev) > 0 || cross_(a, next, b) > 0;
}

bool Ear_clipper::middle_inside_(std::uint32_t a, std::uint32_t b) const
{
  const double mx = 0.5 * (nodes_[a].x + nodes_[b].x), my = 0.5 * (nodes_[a].y + nodes_[b].y);
  bool inside = false;
  std::uint32_t p = a;
  do {
    --budget_;
    const Node& u = nodes_[p];
    const Node& v = nodes_[u.next];
    if ((u.y > my) != (v.y > my) && v.y != u.y && mx < (v.x - u.x) * (my - u.y) / (v.y - u.y) + u.x)
      inside = !inside;
    p = u.next;
  } while (p != a);
  return inside;
}

bool Ear_clipper::segments_meet_(std::uint32_t p1, std::uint32_t q1, std::uint32_t p2,
                                 std::uint32_t q2) const
{
  const int o1 = sign(cross_(p1, q1, p2)), o2 = sign(cross_(p1, q1, q2));
  const int o3 = sign(cross_(p2, q2, p1)), o4 = sign(cross_(p2, q2, q1));
  if (o1 != o2 && o3 != o4)
    return true;
  // Collinear: r lies on the segment p-q when it is within its box.
  auto on = [this](std::uint32_t p, std::uint32_t r, std::uint32_t q) {
    const Node &a = nodes_[p], &b = nodes_[q], &c = nodes_[r];
    return c.x <= std::max(a.x, b.x) && c.x >= std::min(a.x, b.x) && c.y <= std::max(a.y, b.y) &&
           c.y >= std::min(a.y, b.y);
  };
  return (o1 == 0 && on(p1, p2, q1)) || (o2 == 0 && on(p1, q2, q1)) ||
         (o3 == 0 && on(p2, p1, q2)) || (o4 == 0 && on(p2, q1, q2));
}

bool Ear_clipper::crosses_chain_(std::uint32_t a, std::uint32_t b) const
{
  const std::uint32_t pa = nodes_[a].point, pb = nodes_[b].point;
  std::uint32_t p = a;
  do {
    --budget_;
    const std::uint32_t q = nodes_[p].next;
    const std::uint32_t pp = nodes_[p].point, pq = nodes_[q].point;
    if (pp != pa && pq != pa && pp != pb && pq != pb && segments_meet_(p, q, a, b))
      return true;
    p = q;
  } while (p != a);
  return false;
}

bool Ear_clipper::valid_diagonal_(std::uint32_t a, std::uint32_t b) const
{
  const Node& na = nodes_[a];
  if (nodes_[na.next].point == nodes_[b].point || nodes_[na.prev].point == nodes_[b].point ||
      crosses_chain_(a, b))
    return false;
  if (inside_at_(a, b) && inside_at_(b, a) && middle_inside_(a, b))
    // Both halves must keep an area: a diagonal along which the corners
    // on each side are collinear would leave a sliver facing backwards.
    return cross_(na.prev, a, nodes_[b].prev) != 0.0 || cross_(a, nodes_[b].prev, b) != 0.0;
  // Two copies of one point (where a bridge or a touching hole meets the
  // chain) may be joined when both corners are reflex.
  return same_place_(a, b) && cross_(na.prev, a, na.next) < 0 &&
         cross_(nodes_[b].prev, b, nodes_[b].next) < 0;
}

std::uint32_t Ear_clipper::split_(std::uint32_t a, std::uint32_t b)
{
  const std::uint32_t a2 = make_node_(nodes_[a].point, nodes_[a].x, nodes_[a].y);
  const std::uint32_t b2 = make_node_(nodes_[b].point, nodes_[b].x, nodes_[b].y);
  const std::uint32_t an = nodes_[a].next, bp = nodes_[b].prev;
  nodes_[a].next = b;
  nodes_[b].prev = a;
  nodes_[a2].next = an;
  nodes_[an].prev = a2;
  nodes_[b2].next = a2;
  nodes_[a2].prev = b2;
  nodes_[bp].next = b2;
  nodes_[b2].prev = bp;
  return b2;
}

std::uint32_t Ear_clipper::bridge_corner_(std::uint32_t hole, std::uint32_t outer) const
{
  // A ray from the hole's leftmost corner to the left meets the outer
  // chain first on an edge running down (the inside is on the left of a
  // counter-clockwise chain); the edge's end further right is the first
  // candidate. Any reflex corner inside the triangle of the hole corner,
  // the meeting point and that candidate would block the bridge: of those
  // the one at the smallest angle to the ray is taken instead.
  const double hx = nodes_[hole].x, hy = nodes_[hole].y;
  double qx = -std::numeric_limits<double>::infinity();
  std::uint32_t m = none_;
  std::uint32_t p = outer;
  do {
    const Node& u = nodes_[p];
    const Node& v = nodes_[u.next];
    if (hy <= u.y && hy >= v.y && v.y != u.y) {
      const double x = u.x + (hy - u.y) * (v.x - u.x) / (v.y - u.y);
      if (x <= hx && x > qx) {
        qx = x;
        m = u.x < v.x ? p : u.next;
        if (x == hx)
          return m; // the hole touches the chain there
      }
    }
    p = u.next;
  } while (p != outer);
  if (m == none_)
    return none_;

  const std::uint32_t stop = m;
  const double mx = nodes_[m].x, my = nodes_[m].y;
  double best_tan = std::numeric_limits<double>::infinity();
  p = m;
  do {
    const Node& u = nodes_[p];
    if (hx >= u.x && u.x >= mx && hx != u.x &&
        in_triangle(hy < my ? hx : qx, hy, mx, my, hy < my ? qx : hx, hy, u.x, u.y)) {
      const double tan = std::fabs(hy - u.y) / (hx - u.x);
      if (inside_at_(p, hole)) {
        const bool nearer = tan < best_tan;
        const bool tie_right =
            tan == best_tan &&
            (u.x > nodes_[m].x || (u.x == nodes_[m].x && cross_(nodes_[m].prev, m, u.prev) > 0 &&
                                   cross_(u.next, m, nodes_[m].next) > 0));
        if (nearer || tie_right) {
          m = p;
          best_tan = tan;
        }
      }
    }
    p = u.next;
  } while (p != stop);
  return m;
}

std::uint32_t Ear_clipper::join_holes_(const double* xy, const std::vector<Ring>& holes,
                                       std::uint32_t outer)
{
  order_.clear();
  for (const Ring& ring : holes) {
    if (ring.count < 3)
      continue;
    std::uint32_t list = link_ring_(xy, ring, false);
    if (list == none_)
      continue;
    if (list == nodes_[list].next)
      continue;
    std::uint32_t leftmost = list, p = list;
    do {
      const Node& n = nodes_[p];
      if (n.x < nodes_[leftmost].x || (n.x == nodes_[leftmost].x && n.y < nodes_[leftmost].y))
        leftmost = p;
      p = n.next;
    } while (p != list);
    order_.push_back(leftmost);
  }
  // Left to right, so that each bridge sees the holes joined before it as
  // part of the outer chain.
  std::sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
    return nodes_[a].x < nodes_[b].x || (nodes_[a].x == nodes_[b].x && nodes_[a].y < nodes_[b].y);
  });
  for (std::uint32_t hole : order_) {
    const std::uint32_t bridge = bridge_corner_(hole, outer);
    if (bridge == none_)
      continue;
    const std::uint32_t back = split_(bridge, hole);
    filter_(back, nodes_[back].next);
    outer = filter_(bridge, nodes_[bridge].next);
  }
  return outer;
}

std::uint32_t Ear_clipper::grid_x_(double x) const
{
  // The box holds every corner, so only rounding could leave the grid.
  return static_cast<std::uint32_t>(std::min((x - min_x_) * z_scale_, 32767.0));
}

std::uint32_t Ear_clipper::grid_y_(double y) const
{
  return static_cast<std::uint32_t>(std::min((y - min_y_) * z_scale_, 32767.0));
}

std::uint32_t Ear_clipper::z_of_(double x, double y) const
{
  return spread_bits(grid_x_(x)) | (spread_bits(grid_y_(y)) << 1);
}

void Ear_clipper::index_reflex_(std::uint32_t start)
{
  reflex_.clear();
  late_.clear();
  std::size_t corners = 0;
  std::uint32_t p = start;
  do {
    Node& n = nodes_[p];
    n.counted = cross_(n.prev, p, n.next) <= 0;
    n.quad = n.slot = none_;
    if (n.counted) {
      Entry& e = reflex_.emplace_back();
      e.z = z_of_(n.x, n.y);
      e.node = p;
      e.x = n.x;
      e.y = n.y;
    }
    ++corners;
    p = n.next;
  } while (p != start);
  std::sort(reflex_.begin(), reflex_.end(), [](const Entry& u, const Entry& v) {
    return u.z < v.z || (u.z == v.z && u.node < v.node);
  });
  built_corners_ = chain_corners_ = corners;
  for (std::uint32_t i = 0; i < reflex_.size(); ++i)
    nodes_[reflex_[i].node].slot = i;

  // Cells split in four until they hold few corners; built breadth first,
  // so that a cell's four children stand together.
  const auto all = static_cast<std::uint32_t>(reflex_.size());
  quads_.assign(1, Quad{0, all, none_, none_, all, 0, 0, 0});
  for (std::uint32_t q = 0; q < quads_.size(); ++q) {
    const Quad cell = quads_[q];
    if (cell.hi - cell.lo <= (q == 0 ? flat_corners : leaf_corners) || cell.level == grid_bits) {
      for (std::uint32_t i = cell.lo; i < cell.hi; ++i)
        nodes_[reflex_[i].node].quad = q;
      continue;
    }
    const int shift = 2 * (grid_bits - cell.level - 1);
    const std::uint32_t half = std::uint32_t{1} << (grid_bits - cell.level - 1);
    const std::uint32_t z0 = spread_bits(cell.x0) | spread_bits(cell.y0) << 1;
    quads_[q].children = static_cast<std::uint32_t>(quads_.size());
    std::uint32_t lo = cell.lo;
    for (std::uint32_t k = 0; k < 4; ++k) {
      std::uint32_t hi = cell.hi;
      if (k < 3) {
        const std::uint32_t bound = z0 + ((k + 1) << shift);
        hi = static_cast<std::uint32_t>(
            std::lower_bound(reflex_.begin() + lo, reflex_.begin() + cell.hi, bound,
                             [](const Entry& e, std::uint32_t z) { return e.z < z; }) -
            reflex_.begin());
      }
      quads_.push_back(Quad{lo, hi, none_, q, hi - lo,
                            static_cast<std::uint16_t>(cell.x0 + (k & 1) * half),
                            static_cast<std::uint16_t>(cell.y0 + (k >> 1) * half), cell.level + 1});
      lo = hi;
    }
  }
}

void Ear_clipper::note_clip_(std::uint32_t prev, std::uint32_t next)
{
  // Cutting an ear narrows the corners on either side: a reflex one may
  // turn convex and leaves the counts, and a convex one stays convex but
  // for a flat spike left behind, which joins late_ (read one by one until
  // there are enough of them to rebuild for).
  --chain_corners_;
  auto recount = [this](std::uint32_t p) {
    Node& n = nodes_[p];
    const bool reflex = cross_(n.prev, p, n.next) <= 0;
    if (reflex == n.counted)
      return;
    if (reflex && n.quad == none_)
      late_.push_back(p);
    count_(p, reflex);
  };
  recount(prev);
  recount(next);
  if (4 * chain_corners_ < built_corners_ || late_.size() > 32 + reflex_.size() / 4)
    index_reflex_(next);
}

inline bool Ear_clipper::convex_corner_(std::uint32_t b, Ear& ear) const
{
  ear.a = nodes_[b].prev;
  ear.c = nodes_[b].next;
  if (cross_(ear.a, b, ear.c) <= 0)
    return false;
  const Node &na = nodes_[ear.a], &nb = nodes_[b], &nc = nodes_[ear.c];
  ear.ax = na.x;
  ear.ay = na.y;
  ear.bx = nb.x;
  ear.by = nb.y;
  ear.cx = nc.x;
  ear.cy = nc.y;
  ear.box[0] = std::min(na.x, std::min(nb.x, nc.x));
  ear.box[1] = std::min(na.y, std::min(nb.y, nc.y));
  ear.box[2] = std::max(na.x, std::max(nb.x, nc.x));
  ear.box[3] = std::max(na.y, std::max(nb.y, nc.y));
  return true;
}

inline bool Ear_clipper::blocks_ear_(const Ear& ear, std::uint32_t p, double x, double y) const
{
  // A corner inside the ear that is reflex (or flat) reaches into it; a
  // convex one inside it would mean a reflex one is inside too. The
  // callers have checked the ear's box, the cheap test most corners fail.
  if (p == ear.a || p == ear.c ||
      !in_triangle(ear.ax, ear.ay, ear.bx, ear.by, ear.cx, ear.cy, x, y))
    return false;
  const Node& n = nodes_[p];
  return cross_(n.prev, p, n.next) <= 0;
}

bool Ear_clipper::is_ear_(std::uint32_t b) const
{
  Ear ear;
  if (!convex_corner_(b, ear))
    return false;
  for (std::uint32_t p = nodes_[ear.c].next; p != ear.a; p = nodes_[p].next) {
    const Node& n = nodes_[p];
    if (ear.holds(n.x, n.y) && blocks_ear_(ear, p, n.x, n.y))
      return false;
  }
  return true;
}

bool Ear_clipper::is_ear_indexed_(std::uint32_t b) const
{
  Ear ear;
  if (!convex_corner_(b, ear))
    return false;
  const double* box = ear.box;
  for (std::uint32_t p : late_) {
    const Node& n = nodes_[p];
    if (n.counted && ear.holds(n.x, n.y) && blocks_ear_(ear, p, n.x, n.y))
      return false;
  }
  // Every corner in the ear's box is in the smallest cell holding both of
  // the box's corners, the cell of their grid places' common leading bits,
  // and in the z run between theirs.
  const std::uint32_t x0 = grid_x_(box[0]), y0 = grid_y_(box[1]);
  const std::uint32_t x1 = grid_x_(box[2]), y1 = grid_y_(box[3]);
  const std::uint32_t z_min = spread_bits(x0) | spread_bits(y0) << 1;
  const std::uint32_t z_max = spread_bits(x1) | spread_bits(y1) << 1;
  // A cell read whole is read over that z run only.
  auto blocks = [&](const Entry& e) {
    return ear.holds(e.x, e.y) && nodes_[e.node].counted && blocks_ear_(ear, e.node, e.x, e.y);
  };
  auto blocked_in = [&](const Quad& cell) {
    const Entry* const first = reflex_.data() + cell.lo;
    const Entry* const last = reflex_.data() + cell.hi;
    // A neighbour of the ear in the run is inside the z run: read out
    // from it both ways, nearest first.
    std::uint32_t slot = nodes_[ear.a].slot;
    if (slot == none_ || slot < cell.lo || slot >= cell.hi)
      slot = nodes_[ear.c].slot;
    if (slot != none_ && slot >= cell.lo && slot < cell.hi) {
      const Entry* down = reflex_.data() + slot;
      const Entry* up = down;
      while (up != last && up->z <= z_max) {
        if (blocks(*up++))
          return true;
        if (down != first && (down - 1)->z >= z_min && blocks(*--down))
          return true;
      }
      while (down != first && (down - 1)->z >= z_min)
        if (blocks(*--down))
          return true;
      return false;
    }
    // Else from the run's first corner at z_min or past it, found by
    // halving without branches (the halves taken are a coin toss to a
    // predictor).
    const Entry* i = first;
    for (std::size_t n = cell.hi - cell.lo; n > 1;) {
      const std::size_t half = n / 2;
      i = i[half - 1].z < z_min ? i + half : i;
      n -= half;
    }
    if (i != last && i->z < z_min)
      ++i;
    for (; i != last && i->z <= z_max; ++i)
      if (blocks(*i))
        return true;
    return false;
  };
  auto read_whole = [](const Quad& cell) {
    return cell.children == none_ || cell.hi - cell.lo <= scan_corners;
  };

  const std::uint32_t spread = (x0 ^ x1) | (y0 ^ y1);
  const int level = spread == 0 ? grid_bits : __builtin_clz(spread) - (32 - grid_bits);
  std::uint32_t q = 0;
  for (int l = 0; l < level && quads_[q].children != none_; ++l) {
    const int bit = grid_bits - 1 - l;
    q = quads_[q].children + (((x0 >> bit) & 1) | ((y0 >> bit) & 1) << 1);
  }
  if (read_whole(quads_[q]))
    return !blocked_in(quads_[q]);

  // Larger ears search down from there in grid units. A cell is passed
  // over when it holds no reflex corner, lies off the ear's box or wholly
  // right of one of its edges (the ear turns counter-clockwise); a margin
  // of one grid unit keeps corners on an edge, whatever the rounding.
  const double gx[3] = {(ear.ax - min_x_) * z_scale_, (ear.bx - min_x_) * z_scale_,
                        (ear.cx - min_x_) * z_scale_};
  const double gy[3] = {(ear.ay - min_y_) * z_scale_, (ear.by - min_y_) * z_scale_,
                        (ear.cy - min_y_) * z_scale_};
  const double lo_x = std::min({gx[0], gx[1], gx[2]}) - 1.0;
  const double lo_y = std::min({gy[0], gy[1], gy[2]}) - 1.0;
  const double hi_x = std::max({gx[0], gx[1], gx[2]}) + 1.0;
  const double hi_y = std::max({gy[0], gy[1], gy[2]}) + 1.0;
  auto near_ear = [&](const Quad& cell) {
    if (cell.alive == 0)
      return false;
    const double side = static_cast<double>(std::uint32_t{1} << (grid_bits - cell.level));
    const double cx0 = cell.x0 - 1.0, cy0 = cell.y0 - 1.0;
    const double cx1 = cell.x0 + side + 1.0, cy1 = cell.y0 + side + 1.0;
    if (cx1 < lo_x || cx0 > hi_x || cy1 < lo_y || cy0 > hi_y)
      return false;
    for (int k = 0; k < 3; ++k) {
      const int j = k == 2 ? 0 : k + 1;
      const double ex = gx[j] - gx[k], ey = gy[j] - gy[k];
      // The cell's corner furthest to the edge's left.
      const double qx = ey < 0 ? cx1 : cx0, qy = ex > 0 ? cy1 : cy0;
      if (ex * (qy - gy[k]) - ey * (qx - gx[k]) < 0)
        return false;
    }
    return true;
  };
  std::uint32_t stack[3 * grid_bits + 4];
  int top = 0;
  stack[top++] = q;
  while (top > 0) {
    const Quad& cell = quads_[stack[--top]];
    if (read_whole(cell)) {
      if (blocked_in(cell))
        return false;
      continue;
    }
    for (std::uint32_t k = 0; k < 4; ++k)
      if (near_ear(quads_[cell.children + k]))
        stack[top++] = cell.children + k;
  }
  return true;
}

std::uint32_t Ear_clipper::mend_crossings_(std::uint32_t start)
{
  // Where the edges before and after a short edge cross, the chain folds
  // over itself there: the small triangle they make is cut off and the
  // fold's two corners leave the chain.
  std::uint32_t p = start;
  do {
    const std::uint32_t a = nodes_[p].prev, next = nodes_[p].next, b = nodes_[next].next;
    if (!same_place_(a, b) && segments_meet_(a, p, next, b) && inside_at_(a, b) &&
        inside_at_(b, a)) {
      emit_(a, p, b);
      unlink_(p);
      unlink_(next);
      p = start = b;
    }
    p = nodes_[p].next;
  } while (p != start);
  return filter_(p);
}

bool Ear_clipper::split_at_diagonal_(std::uint32_t start, std::uint32_t& first,
                                     std::uint32_t& second)
{
  std::uint32_t a = start;
  do {
    for (std::uint32_t b = nodes_[nodes_[a].next].next; b != nodes_[a].prev; b = nodes_[b].next) {
      if (--budget_ < 0)
        return false;
      if (nodes_[a].point != nodes_[b].point && valid_diagonal_(a, b)) {
        std::uint32_t c = split_(a, b);
        first = filter_(a, nodes_[a].next);
        second = filter_(c, nodes_[c].next);
        return true;
      }
    }
    a = nodes_[a].next;
  } while (a != start);
  return false;
}

bool Ear_clipper::clip_(std::uint32_t start)
{
  pending_.assign(1, start);
  while (!pending_.empty()) {
    std::uint32_t ear = pending_.back();
    pending_.pop_back();
    if (ear == none_)
      continue;
    if (indexed_)
      index_reflex_(ear);
    // Pass 0 clips plain ears; when a round finds none, pass 1 drops
    // corners that became flat and tries again, pass 2 mends local folds,
    // and pass 3 splits the chain in two.
    int pass = 0;
    std::uint32_t stop = ear;
    while (nodes_[ear].prev != nodes_[ear].next) {
      const std::uint32_t prev = nodes_[ear].prev, next = nodes_[ear].next;
      if (indexed_ ? is_ear_indexed_(ear) : is_ear_(ear)) {
        emit_(prev, ear, next);
        unlink_(ear);
        if (indexed_)
          note_clip_(prev, next);
        ear = stop = nodes_[next].next;
        continue;
      }
      ear = next;
      if (ear != stop)
        continue;
      if (pass == 0) {
        ear = stop = filter_(ear);
        pass = 1;
        if (indexed_)
          index_reflex_(ear);
      } else if (pass == 1) {
        ear = stop = mend_crossings_(filter_(ear));
        pass = 2;
        if (indexed_)
          index_reflex_(ear);
      } else {
        std::uint32_t first = none_, second = none_;
        if (split_at_diagonal_(ear, first, second)) {
          pending_.push_back(second);
          pending_.push_back(first);
        } else if (budget_ < 0) {
          return false;
        }
        break;
      }
    }
  }
  return true;
}

bool Ear_clipper::triangulate(const double* xy, const Ring& outer, const std::vector<Ring>& holes,
                              std::vector<std::uint32_t>& triangles, double& twice_area,
                              const double* box)
{
  if (outer.count < 3)
    return true;
  nodes_.clear();
  std::uint32_t start = link_ring_(xy, outer, true);
  if (start == none_ || nodes_[start].next == nodes_[start].prev)
    return true;
  out_ = &triangles;
  twice_area_ = twice_area;
  std::size_t corners = outer.count;
  for (const Ring& hole : holes)
    corners += hole.count;
  budget_ = 64 * static_cast<std::int64_t>(corners) + 1000000;
  if (!holes.empty())
    start = join_holes_(xy, holes, start);

  indexed_ = corners > indexed_above;
  if (indexed_) {
    double max_x, max_y;
    if (box) {
      min_x_ = box[0];
      min_y_ = box[1];
      max_x = box[2];
      max_y = box[3];
    } else {
      min_x_ = min_y_ = std::numeric_limits<double>::infinity();
      max_x = max_y = -min_x_;
      for (const Node& n : nodes_) {
        min_x_ = std::min(min_x_, n.x);
        min_y_ = std::min(min_y_, n.y);
        max_x = std::max(max_x, n.x);
        max_y = std::max(max_y, n.y);
      }
    }
    const double size = std::max(max_x - min_x_, max_y - min_y_);
    z_scale_ = size > 0 ? 32767.0 / size : 0.0;
  }
  const bool whole = clip_(filter_(start));
  out_ = nullptr;
  twice_area = twice_area_;
  return whole;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel

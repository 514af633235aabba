// The earcut peer of the tessellation benchmark: its published algorithm
// (ear clipping over a doubly linked ring; holes joined left to right by
// bridges to the outer ring; above 80 points a z-order hash, the ring's
// nodes sorted by Morton code with a linked-list merge sort and searched
// from the ear in both directions over the z range of its box; when no ear
// is left, a pass that drops flat corners, one that cuts off local self
// crossings, then a split along a valid diagonal with both halves
// clipped), written for this benchmark as a reference to time against. No
// library of it is packaged for C++ here; it is not part of the toolkit.
//
// Input: x, y pairs of every ring, the outer ring first, `hole_starts`
// giving the first point of each hole. Output: triangles as point numbers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace bench_reference {

// Rings live as circular lists of node numbers inside one vector, and a call turns the input into
// one such ring before clipping it. Holes are spliced into the outer ring first, so the clipper
// sees a single closed walk; it then recurses through numbered passes, and a split starts the
// passes again on each half. The lists, the box and the output pointer are shared state that a
// call resets, so an object can be reused but not by two calls at once. Ears are recognised by the
// sign of the corner's area, which depends on the winding chosen when the rings are built.
class Earcut {
public:
  void operator()(const std::vector<double>& xy, const std::vector<std::uint32_t>& hole_starts,
                  std::vector<std::uint32_t>& triangles)
  {
    // Only the nodes are cleared. Triangles are appended to whatever the caller's vector already
    // holds.
    nodes_.clear();
    out_ = &triangles;
    const auto points = static_cast<std::uint32_t>(xy.size() / 2);
    const std::uint32_t outer_end = hole_starts.empty() ? points : hole_starts[0];
    int outer = linked_list_(xy, 0, outer_end, true);
    // An empty outer ring gives -1, and a ring of one or two nodes has the same neighbour on both
    // sides, so neither can yield a triangle.
    if (outer < 0 || nodes_[outer].next == nodes_[outer].prev)
      return;
    if (!hole_starts.empty())
      outer = eliminate_holes_(xy, hole_starts, points, outer);
    // Zero switches the z-order index off; the clipper then scans the whole ring for each ear.
    inv_size_ = 0.0;
    if (points > 80) {
      min_x_ = max_x_ = xy[0];
      min_y_ = max_y_ = xy[1];
      // The box comes from the outer ring alone, so z_order_ relies on hole points lying inside
      // it.
      for (std::uint32_t i = 1; i < outer_end; ++i) {
        min_x_ = std::min(min_x_, xy[2 * i]);
        min_y_ = std::min(min_y_, xy[2 * i + 1]);
        max_x_ = std::max(max_x_, xy[2 * i]);
        max_y_ = std::max(max_y_, xy[2 * i + 1]);
      }
      const double size = std::max(max_x_ - min_x_, max_y_ - min_y_);
      // The longer side maps to 0..32767, which is 15 bits per axis; the interleaved code then
      // takes 30 bits and stays positive in an int32. A box without extent keeps the index off
      // instead of dividing by zero.
      inv_size_ = size != 0.0 ? 32767.0 / size : 0.0;
    }
    earcut_linked_(outer, 0);
  }

private:
  // Links are indices, not pointers, because split_polygon_ grows the vector while rings are in
  // use and would move the nodes. Several nodes may carry the same point number i, since bridges
  // and diagonals copy their ends. In prev_z and next_z, -1 marks the end of the z list, which
  // unlike the ring is not circular.
  struct Node {
    std::uint32_t i;
    double x, y;
    int prev, next;
    std::int32_t z;
    int prev_z, next_z;
    bool steiner;
  };

  // With last negative the node becomes a ring of its own, linked to itself. Otherwise it goes in
  // after last, whose old next must be read before it is overwritten.
  int insert_(std::uint32_t i, double x, double y, int last)
  {
    const int p = static_cast<int>(nodes_.size());
    nodes_.push_back(Node{i, x, y, p, p, 0, -1, -1, false});
    if (last >= 0) {
      nodes_[p].next = nodes_[last].next;
      nodes_[p].prev = last;
      nodes_[nodes_[last].next].prev = p;
      nodes_[last].next = p;
    }
    return p;
  }
  // Unlinks the node from the ring and the z list but leaves its own links untouched.
  // filter_points_ and cure_local_intersections_ read them after the removal.
  void remove_(int p)
  {
    Node& n = nodes_[p];
    nodes_[n.next].prev = n.prev;
    nodes_[n.prev].next = n.next;
    if (n.prev_z >= 0)
      nodes_[n.prev_z].next_z = n.next_z;
    if (n.next_z >= 0)
      nodes_[n.next_z].prev_z = n.prev_z;
  }
  // Twice the signed area, negative for a counter-clockwise turn with y up: (0,0), (1,0), (1,1)
  // gives -1. A convex corner of the outer ring is therefore negative, a reflex one positive and a
  // flat one zero.
  double area_(int p, int q, int r) const
  {
    const Node &a = nodes_[p], &b = nodes_[q], &c = nodes_[r];
    return (b.y - a.y) * (c.x - b.x) - (b.x - a.x) * (c.y - b.y);
  }
  bool equals_(int p, int q) const
  {
    return nodes_[p].x == nodes_[q].x && nodes_[p].y == nodes_[q].y;
  }

  // Clockwise when `clockwise` (y up, the area sign of area_ reversed).
  int linked_list_(const std::vector<double>& xy, std::uint32_t start, std::uint32_t end,
                   bool clockwise)
  {
    double sum = 0.0;
    // j trails i and starts at the last point, so the closing edge is counted. The square (0,0),
    // (1,0), (1,1), (0,1) sums to 2: it keeps its input order as an outer ring and is reversed as
    // a hole.
    for (std::uint32_t i = start, j = end - 1; i < end; j = i++)
      sum += (xy[2 * j] - xy[2 * i]) * (xy[2 * i + 1] + xy[2 * j + 1]);
    int last = -1;
    if (clockwise == (sum > 0)) {
      for (std::uint32_t i = start; i < end; ++i)
        last = insert_(i, xy[2 * i], xy[2 * i + 1], last);
    } else {
      // Testing before the decrement lets the unsigned index reach a start of 0 without wrapping.
      for (std::uint32_t i = end; i-- > start;)
        last = insert_(i, xy[2 * i], xy[2 * i + 1], last);
    }
    // Drops a closing point that repeats the first. A one-point ring equals itself here, and
    // removing it leaves it linked to itself, so it survives.
    if (last >= 0 && equals_(last, nodes_[last].next)) {
      const int next = nodes_[last].next;
      remove_(last);
      last = next;
    }
    return last;
  }

  // Removes repeated and collinear points. A removal can make the previous corner flat too, so the
  // walk steps back and takes that node as the new end, which forces another full lap. If nothing
  // is removed, passing start's next as end checks start alone. The result is a node still in the
  // ring, whereas the start passed in may be gone.
  int filter_points_(int start, int end = -1)
  {
    if (start < 0)
      return start;
    if (end < 0)
      end = start;
    int p = start;
    bool again;
    do {
      again = false;
      const Node& n = nodes_[p];
      if (!n.steiner && (equals_(p, n.next) || area_(n.prev, p, n.next) == 0)) {
        remove_(p);
        p = end = nodes_[p].prev;
        if (p == nodes_[p].next)
          break;
        again = true;
      } else {
        p = n.next;
      }
    } while (again || p != end);
    return end;
  }

  // Pass 0 clips plainly, pass 1 works on the filtered ring, and pass 2 ends in a split when it
  // too gets stuck. Only pass 0 builds the index; later passes reuse it because remove_ keeps the
  // z links joined.
  void earcut_linked_(int ear, int pass)
  {
    if (ear < 0)
      return;
    if (pass == 0 && inv_size_ != 0.0)
      index_curve_(ear);
    int stop = ear;
    while (nodes_[ear].prev != nodes_[ear].next) {
      const int prev = nodes_[ear].prev, next = nodes_[ear].next;
      if (inv_size_ != 0.0 ? is_ear_hashed_(ear) : is_ear_(ear)) {
        out_->push_back(nodes_[prev].i);
        out_->push_back(nodes_[ear].i);
        out_->push_back(nodes_[next].i);
        remove_(ear);
        // The walk skips the corner after the cut, which spreads the cuts and tends to give fewer
        // slivers. stop moves along with it, so a full lap without an ear is needed before the
        // next pass.
        ear = nodes_[next].next;
        stop = nodes_[next].next;
        continue;
      }
      ear = next;
      // A whole lap found no ear. The recursive call takes over the rest of the ring, so this loop
      // must end.
      if (ear == stop) {
        if (pass == 0) {
          earcut_linked_(filter_points_(ear), 1);
        } else if (pass == 1) {
          ear = cure_local_intersections_(filter_points_(ear));
          earcut_linked_(ear, 2);
        } else {
          split_earcut_(ear);
        }
        break;
      }
    }
  }

  // Points on an edge count as inside. The test holds only for triangles wound like the outer
  // ring, so callers must pass the corners in that order.
  static bool point_in_triangle(double ax, double ay, double bx, double by, double cx, double cy,
                                double px, double py)
  {
    return (cx - px) * (ay - py) >= (ax - px) * (cy - py) &&
           (ax - px) * (by - py) >= (bx - px) * (ay - py) &&
           (bx - px) * (cy - py) >= (cx - px) * (by - py);
  }

  // The ear at corner b between a and c, with its box; `blocks` says
  // whether a corner lies in it and is reflex.
  struct Ear {
    // A reference into the node vector, valid because no node is added while an ear is being
    // tested.
    const std::vector<Node>& nodes;
    int a, b, c;
    double x0, y0, x1, y1;

    Ear(const std::vector<Node>& all, int ear)
        : nodes(all), a(all[ear].prev), b(ear), c(all[ear].next)
    {
      const Node &na = nodes[a], &nb = nodes[b], &nc = nodes[c];
      x0 = std::min({na.x, nb.x, nc.x});
      y0 = std::min({na.y, nb.y, nc.y});
      x1 = std::max({na.x, nb.x, nc.x});
      y1 = std::max({na.y, nb.y, nc.y});
    }
    bool blocks(const Earcut& cut, int p) const
    {
      const Node &n = nodes[p], &na = nodes[a], &nb = nodes[b], &nc = nodes[c];
      // The cheap box test runs first. a and c are excluded by node number, so a bridge's copy at
      // the same coordinates is still tested.
      return n.x >= x0 && n.x <= x1 && n.y >= y0 && n.y <= y1 && p != a && p != c &&
             point_in_triangle(na.x, na.y, nb.x, nb.y, nc.x, nc.y, n.x, n.y) &&
             cut.area_(n.prev, p, n.next) >= 0;
    }
  };

  bool is_ear_(int ear) const
  {
    if (area_(nodes_[ear].prev, ear, nodes_[ear].next) >= 0)
      return false;
    const Ear e(nodes_, ear);
    for (int p = nodes_[e.c].next; p != e.a; p = nodes_[p].next)
      if (e.blocks(*this, p))
        return false;
    return true;
  }

  // Morton codes never fall when x or y grows, so every point in the ear's box has a code between
  // those of its two corners. The reverse does not hold: for cells (1,1) to (2,2) the range is 3
  // to 12, yet cell (0,2) has code 8, which is why blocks checks the box again.
  bool is_ear_hashed_(int ear) const
  {
    if (area_(nodes_[ear].prev, ear, nodes_[ear].next) >= 0)
      return false;
    const Ear e(nodes_, ear);
    const std::int32_t min_z = z_order_(e.x0, e.y0), max_z = z_order_(e.x1, e.y1);
    auto blocks = [&](int p) { return e.blocks(*this, p); };
    int p = nodes_[ear].prev_z, n = nodes_[ear].next_z;
    // Looks outward on both sides at once, as a blocking corner is often close by; the two loops
    // below finish whichever side remains.
    while (p >= 0 && nodes_[p].z >= min_z && n >= 0 && nodes_[n].z <= max_z) {
      if (blocks(p) || blocks(n))
        return false;
      p = nodes_[p].prev_z;
      n = nodes_[n].next_z;
    }
    for (; p >= 0 && nodes_[p].z >= min_z; p = nodes_[p].prev_z)
      if (blocks(p))
        return false;
    for (; n >= 0 && nodes_[n].z <= max_z; n = nodes_[n].next_z)
      if (blocks(n))
        return false;
    return true;
  }

  // Looks for edges a-p and q-b that cross, q being the node after p. It emits a, p, b, removes p
  // and q, and restarts the lap from b because the neighbourhood has changed.
  int cure_local_intersections_(int start)
  {
    int p = start;
    do {
      const int a = nodes_[p].prev, b = nodes_[nodes_[p].next].next;
      if (!equals_(a, b) && intersects_(a, p, nodes_[p].next, b) && locally_inside_(a, b) &&
          locally_inside_(b, a)) {
        out_->push_back(nodes_[a].i);
        out_->push_back(nodes_[p].i);
        out_->push_back(nodes_[b].i);
        remove_(p);
        remove_(nodes_[p].next);
        p = start = b;
      }
      p = nodes_[p].next;
    } while (p != start);
    return filter_points_(p);
  }

  // Tries each node against the non-adjacent ones and splits at the first valid diagonal.
  // Comparing point numbers keeps two copies of one point from being joined. Both halves go back
  // to pass 0, which indexes each afresh. If no diagonal is valid, the remaining ring adds no
  // triangles.
  void split_earcut_(int start)
  {
    int a = start;
    do {
      int b = nodes_[nodes_[a].next].next;
      while (b != nodes_[a].prev) {
        if (nodes_[a].i != nodes_[b].i && is_valid_diagonal_(a, b)) {
          int c = split_polygon_(a, b);
          a = filter_points_(a, nodes_[a].next);
          c = filter_points_(c, nodes_[c].next);
          earcut_linked_(a, 0);
          earcut_linked_(c, 0);
          return;
        }
        b = nodes_[b].next;
      }
      a = nodes_[a].next;
    } while (a != start);
  }

  int eliminate_holes_(const std::vector<double>& xy, const std::vector<std::uint32_t>& starts,
                       std::uint32_t points, int outer)
  {
    std::vector<int> queue;
    for (std::size_t h = 0; h < starts.size(); ++h) {
      const std::uint32_t end = h + 1 < starts.size() ? starts[h + 1] : points;
      const int list = linked_list_(xy, starts[h], end, false);
      if (list < 0)
        continue;
      // A one-point hole is marked so that filter_points_ does not remove it as a flat corner once
      // it is bridged.
      if (list == nodes_[list].next)
        nodes_[list].steiner = true;
      queue.push_back(leftmost_(list));
    }
    // Left to right, so a hole already joined is part of the outer ring when a later one looks
    // left for its bridge. Holes sharing a leftmost point are ordered by the slope of the edge
    // leaving it.
    std::sort(queue.begin(), queue.end(), [this](int a, int b) {
      const double d = nodes_[a].x - nodes_[b].x;
      if (d != 0)
        return d < 0;
      return nodes_[a].y - nodes_[b].y < 0 ||
             (nodes_[a].y == nodes_[b].y &&
              (nodes_[nodes_[a].next].y - nodes_[a].y) / (nodes_[nodes_[a].next].x - nodes_[a].x) <
                  (nodes_[nodes_[b].next].y - nodes_[b].y) /
                      (nodes_[nodes_[b].next].x - nodes_[b].x));
    });
    for (int hole : queue)
      outer = eliminate_hole_(hole, outer);
    return outer;
  }

  // The two nodes lie in different rings, so split_polygon_ merges them here instead of dividing.
  // Without a bridge the hole is left out and the outer ring is unchanged.
  int eliminate_hole_(int hole, int outer)
  {
    const int bridge = find_hole_bridge_(hole, outer);
    if (bridge < 0)
      return outer;
    const int reverse = split_polygon_(bridge, hole);
    filter_points_(reverse, nodes_[reverse].next);
    return filter_points_(bridge, nodes_[bridge].next);
  }

  // Casts a ray left from the hole's point and keeps the nearest edge it meets, taking that edge's
  // left end as candidate. From (5,5), the edge (2,8)-(0,2) is met at x = 1 and offers (0,2).
  int find_hole_bridge_(int hole, int outer) const
  {
    int p = outer;
    const double hx = nodes_[hole].x, hy = nodes_[hole].y;
    double qx = -std::numeric_limits<double>::infinity();
    int m = -1;
    do {
      const Node& n = nodes_[p];
      const Node& nn = nodes_[n.next];
      // Only downward edges count: in a counter-clockwise ring they have the interior on their
      // right, where the hole is.
      if (hy <= n.y && hy >= nn.y && nn.y != n.y) {
        const double x = n.x + (hy - n.y) * (nn.x - n.x) / (nn.y - n.y);
        if (x <= hx && x > qx) {
          qx = x;
          m = n.x < nn.x ? p : n.next;
          if (x == hx)
            return m;
        }
      }
      p = n.next;
    } while (p != outer);
    if (m < 0)
      return -1;
    // m may change in the search below, while the triangle and the stopping node must stay those
    // of the first candidate.
    const int stop = m;
    const double mx = nodes_[m].x, my = nodes_[m].y;
    double tan_min = std::numeric_limits<double>::infinity();
    p = m;
    do {
      const Node& n = nodes_[p];
      // Ring points inside the triangle of hole point, ray hit and candidate could block the
      // bridge. The two ray ends swap with the side m lies on to keep the winding
      // point_in_triangle expects, and hx != n.x guards the division.
      if (hx >= n.x && n.x >= mx && hx != n.x &&
          point_in_triangle(hy < my ? hx : qx, hy, mx, my, hy < my ? qx : hx, hy, n.x, n.y)) {
        // The smallest angle to the ray wins, as nothing in the triangle can then hide that point.
        // Ties go to the point nearer the hole, then to the inner corner of two at one position.
        const double tan = std::fabs(hy - n.y) / (hx - n.x);
        if (locally_inside_(p, hole) &&
            (tan < tan_min ||
             (tan == tan_min &&
              (n.x > nodes_[m].x || (n.x == nodes_[m].x && sector_contains_sector_(m, p)))))) {
          m = p;
          tan_min = tan;
        }
      }
      p = n.next;
    } while (p != stop);
    return m;
  }

  bool sector_contains_sector_(int m, int p) const
  {
    return area_(nodes_[m].prev, m, nodes_[p].prev) < 0 &&
           area_(nodes_[p].next, m, nodes_[m].next) < 0;
  }

  int leftmost_(int start) const
  {
    int p = start, left = start;
    do {
      const Node &n = nodes_[p], &l = nodes_[left];
      if (n.x < l.x || (n.x == l.x && n.y < l.y))
        left = p;
      p = n.next;
    } while (p != start);
    return left;
  }

  // Spreads the bits of each coordinate apart and interleaves them, x in the even places. Cell
  // (3,1) gives 5 for x and 1 for y, so 5 | 2 = 7.
  std::int32_t z_order_(double px, double py) const
  {
    auto x = static_cast<std::uint32_t>((px - min_x_) * inv_size_);
    auto y = static_cast<std::uint32_t>((py - min_y_) * inv_size_);
    x = (x | (x << 8)) & 0x00FF00FF;
    x = (x | (x << 4)) & 0x0F0F0F0F;
    x = (x | (x << 2)) & 0x33333333;
    x = (x | (x << 1)) & 0x55555555;
    y = (y | (y << 8)) & 0x00FF00FF;
    y = (y | (y << 4)) & 0x0F0F0F0F;
    y = (y | (y << 2)) & 0x33333333;
    y = (y | (y << 1)) & 0x55555555;
    return static_cast<std::int32_t>(x | (y << 1));
  }

  void index_curve_(int start)
  {
    int p = start;
    do {
      Node& n = nodes_[p];
      n.z = z_order_(n.x, n.y);
      n.prev_z = n.prev;
      n.next_z = n.next;
      p = n.next;
    } while (p != start);
    // Opens the circle into a list; the first node's prev_z must be used before the next line
    // clears it. The sorted head is not needed, as searches start from the ear.
    nodes_[nodes_[p].prev_z].next_z = -1;
    nodes_[p].prev_z = -1;
    sort_linked_(p);
  }

  // Merge sort of the list linked by next_z, runs doubling each round.
  int sort_linked_(int list)
  {
    int in_size = 1, merges;
    do {
      int p = list, tail = -1;
      list = -1;
      merges = 0;
      while (p >= 0) {
        ++merges;
        int q = p, p_size = 0;
        for (int i = 0; i < in_size && q >= 0; ++i) {
          ++p_size;
          q = nodes_[q].next_z;
        }
        int q_size = in_size;
        while (p_size > 0 || (q_size > 0 && q >= 0)) {
          int e;
          if (p_size != 0 && (q_size == 0 || q < 0 || nodes_[p].z <= nodes_[q].z)) {
            e = p;
            p = nodes_[p].next_z;
            --p_size;
          } else {
            e = q;
            q = nodes_[q].next_z;
            --q_size;
          }
          if (tail >= 0)
            nodes_[tail].next_z = e;
          else
            list = e;
          nodes_[e].prev_z = tail;
          tail = e;
        }
        p = q;
      }
      nodes_[tail].next_z = -1;
      in_size *= 2;
    } while (merges > 1);
    return list;
  }

  static int sign(double v) { return (v > 0) - (v < 0); }
  bool on_segment_(int p, int q, int r) const
  {
    const Node &a = nodes_[p], &b = nodes_[q], &c = nodes_[r];
    return b.x <= std::max(a.x, c.x) && b.x >= std::min(a.x, c.x) && b.y <= std::max(a.y, c.y) &&
           b.y >= std::min(a.y, c.y);
  }
  // Differing orientations on both sides mean a proper crossing. The zero cases catch collinear
  // ends, so merely touching also counts.
  bool intersects_(int p1, int q1, int p2, int q2) const
  {
    const int o1 = sign(area_(p1, q1, p2)), o2 = sign(area_(p1, q1, q2));
    const int o3 = sign(area_(p2, q2, p1)), o4 = sign(area_(p2, q2, q1));
    if (o1 != o2 && o3 != o4)
      return true;
    return (o1 == 0 && on_segment_(p1, p2, q1)) || (o2 == 0 && on_segment_(p1, q2, q1)) ||
           (o3 == 0 && on_segment_(p2, p1, q2)) || (o4 == 0 && on_segment_(p2, q1, q2));
  }
  bool intersects_polygon_(int a, int b) const
  {
    int p = a;
    do {
      const int q = nodes_[p].next;
      // Edges that end at a or b are skipped by point number, so those of bridge copies are
      // skipped too.
      if (nodes_[p].i != nodes_[a].i && nodes_[q].i != nodes_[a].i && nodes_[p].i != nodes_[b].i &&
          nodes_[q].i != nodes_[b].i && intersects_(p, q, a, b))
        return true;
      p = q;
    } while (p != a);
    return false;
  }
  // Tells whether the direction to b starts inside the corner at a: within both edges at a convex
  // corner, within either at a reflex one.
  bool locally_inside_(int a, int b) const
  {
    const int prev = nodes_[a].prev, next = nodes_[a].next;
    return area_(prev, a, next) < 0 ? area_(a, b, next) >= 0 && area_(a, prev, b) >= 0
                                    : area_(a, b, prev) < 0 || area_(a, next, b) < 0;
  }
  // Even-odd count of the edges to the right of the midpoint.
  bool middle_inside_(int a, int b) const
  {
    int p = a;
    bool inside = false;
    const double px = (nodes_[a].x + nodes_[b].x) / 2, py = (nodes_[a].y + nodes_[b].y) / 2;
    do {
      const Node &n = nodes_[p], &nn = nodes_[n.next];
      if (((n.y > py) != (nn.y > py)) && nn.y != n.y &&
          (px < (nn.x - n.x) * (py - n.y) / (nn.y - n.y) + n.x))
        inside = !inside;
      p = n.next;
    } while (p != a);
    return inside;
  }
  // The midpoint test rejects diagonals that run outside, and the area test those that would only
  // join collinear corners. The last case accepts a zero-length diagonal between two coincident
  // reflex corners, where the ring touches itself.
  bool is_valid_diagonal_(int a, int b) const
  {
    const Node &na = nodes_[a], &nb = nodes_[b];
    return nodes_[na.next].i != nb.i && nodes_[na.prev].i != nb.i && !intersects_polygon_(a, b) &&
           ((locally_inside_(a, b) && locally_inside_(b, a) && middle_inside_(a, b) &&
             (area_(na.prev, a, nb.prev) != 0 || area_(a, nb.prev, b) != 0)) ||
            (equals_(a, b) && area_(na.prev, a, na.next) > 0 && area_(nb.prev, b, nb.next) > 0));
  }
  // Joins a to b and their copies b2 to a2 in the opposite direction. In one ring this makes two,
  // with b2 in the second; across two rings it makes one. The old neighbours are saved before the
  // links change.
  int split_polygon_(int a, int b)
  {
    const int a2 = static_cast<int>(nodes_.size());
    nodes_.push_back(Node{nodes_[a].i, nodes_[a].x, nodes_[a].y, a2, a2, 0, -1, -1, false});
    const int b2 = static_cast<int>(nodes_.size());
    nodes_.push_back(Node{nodes_[b].i, nodes_[b].x, nodes_[b].y, b2, b2, 0, -1, -1, false});
    const int an = nodes_[a].next, bp = nodes_[b].prev;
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

  std::vector<Node> nodes_;
  // Borrowed from the caller and meaningful only during a call.
  std::vector<std::uint32_t>* out_ = nullptr;
  double min_x_ = 0, min_y_ = 0, max_x_ = 0, max_y_ = 0, inv_size_ = 0;
};

} // namespace bench_reference

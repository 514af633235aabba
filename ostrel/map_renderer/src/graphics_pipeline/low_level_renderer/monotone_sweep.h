// Triangles of one large polygon (an outer ring and the holes inside it)
// in n log n steps on any shape: a sweep from top to bottom cuts the
// polygon into y-monotone pieces, keeping the edges the sweep line crosses
// in a balanced tree ordered along the line, and each piece is then
// triangulated in one pass down its two sides. Ear clipping slows down on
// rough rings of thin spikes, where every ear is a sliver with many reflex
// corners beside it; the sweep does not care how the ring looks.
//
// It makes no new points (every corner is one of the given points, by
// number) and expects rings that neither cross nor touch, as the
// tessellator's ring checks leave them. Spikes of no width (a ring
// doubling back along its line) cover nothing and are left out. On input
// it cannot place (edges lying along one another, pieces that come out
// not monotone) it gives up, and the caller takes another way; triangles
// it made of rings that cross or pass through one point twice are caught
// by the caller's area check.
//
// Not thread-safe: one sweep per tessellator; its storage is reused, up
// to a bound: after a polygon of more corners it is let go.
#pragma once

#include "graphics_pipeline/low_level_renderer/ear_clipper.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Monotone_sweep {
public:
  Monotone_sweep() = default;
  Monotone_sweep(const Monotone_sweep&) = delete;
  Monotone_sweep& operator=(const Monotone_sweep&) = delete;

  // Appends the triangles of `outer` less `holes` to `triangles`, three
  // point numbers each, counter-clockwise (y up), and adds twice the area
  // of each to `twice_area`, as the ear clipper does. False when the sweep
  // gave up; `triangles` and `twice_area` then keep what they held before.
  bool triangulate(const double* xy, const Ear_clipper::Ring& outer,
                   const std::vector<Ear_clipper::Ring>& holes,
                   std::vector<std::uint32_t>& triangles, double& twice_area);

  // Storage is about 130 bytes a corner. Kept for the next polygon up to
  // this many corners (about 17 MB, so that rings of 100k points redrawn
  // do not fault it in again each time: that cost 10-15 % on spiky ones);
  // after a larger polygon it is let go, so that one very large ring does
  // not hold its memory for good (a 1M-point ring then costs 5-10 % more).
  static constexpr std::size_t max_kept_corners = std::size_t{1} << 17;
  // The bytes kept between polygons.
  std::size_t kept_bytes() const;

private:
  static constexpr std::uint32_t none_ = UINT32_MAX;
  struct Node {
    double x, y;
    std::uint32_t point; // number of the given point
    std::uint32_t prev, next;
  };
  // An edge the sweep line crosses, named by its upper corner (the edge
  // runs from it to its next corner, downwards, with the inside on its
  // right), with both ends' places at hand so that ordering reads nothing
  // else.
  struct Edge_key {
    double ux, uy, lx, ly;
    std::uint32_t edge; // also its upper corner's place from the top
  };
  // Positive where (x, y) is right of the edge (on its inside).
  static double side_of_(const Edge_key& e, double x, double y)
  {
    return (e.lx - e.ux) * (y - e.uy) - (e.ly - e.uy) * (x - e.ux);
  }
  // Orders edges from left to right along the sweep line; a probe point
  // finds its place among them.
  struct Probe {
    double x, y;
  };
  struct Edge_order {
    using is_transparent = void;
    bool operator()(const Edge_key& a, const Edge_key& b) const;
    bool operator()(const Edge_key& edge, const Probe& p) const
    {
      return side_of_(edge, p.x, p.y) > 0.0;
    }
    bool operator()(const Probe& p, const Edge_key& edge) const
    {
      return side_of_(edge, p.x, p.y) < 0.0;
    }
  };
  using Edge_tree = std::set<Edge_key, Edge_order>;

  void let_go_storage_();
  void link_ring_(const double* xy, const Ear_clipper::Ring& ring, bool counter_clockwise);
  bool sweep_();
  bool cut_pieces_();
  bool triangulate_piece_();
  void emit_(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  static double cross_(const Node& p, const Node& q, const Node& r);
  double ring_cross_(std::uint32_t a, std::uint32_t b, std::uint32_t c) const
  {
    return cross_(ring_nodes_[a], ring_nodes_[b], ring_nodes_[c]);
  }
  // How far the way from v to w turns counter-clockwise from the edge
  // leaving v, in [0, 4): a measure that orders ways as their angles do.
  double turn_from_edge_(std::uint32_t v, std::uint32_t w) const;

  // The rings' corners as linked, then numbered from the top down (the
  // first corner is the highest, of the highest the leftmost).
  std::vector<Node> ring_nodes_, nodes_;
  struct Sort_key {
    double y, x;
    std::uint32_t node;
  };
  std::vector<Sort_key> keys_;
  std::vector<std::uint32_t> place_;
  // Per edge while the sweep line crosses it: its place in the tree and
  // the lowest corner seen so far between it and the next edge right
  // (its helper), and whether that corner merges two pieces.
  struct Edge_state {
    Edge_tree::iterator where;
    std::uint32_t helper = 0;
    bool helper_merge = false;
    bool in_tree = false;
  };
  std::vector<Edge_state> edges_;
  Edge_tree tree_;
  std::vector<std::uint32_t> diagonals_; // pairs of corners
  // The diagonals leaving each corner, sorted by turn_from_edge_ (ends
  // and turns), and which half-edges were walked.
  std::vector<std::uint32_t> out_first_;
  std::vector<std::uint32_t> out_end_;
  std::vector<double> out_turn_;
  std::vector<std::uint8_t> walked_;
  std::vector<std::uint32_t> piece_, chain_, stack_;
  std::vector<std::uint8_t> left_;
  std::vector<std::uint32_t>* out_ = nullptr;
  double twice_area_ = 0.0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel

// Triangles of one polygon (an outer ring and the holes inside it) by ear
// clipping: the holes are joined to the outer ring by bridges so that one
// closed chain remains, then convex corners with no other corner inside are
// cut off one at a time. Large chains keep their corners in Morton (z)
// order so that the "no corner inside" test only looks at corners near the
// ear. When no ear is left the chain is mended where two neighbouring
// edges cross, and as a last resort split along a diagonal into two chains.
//
// The work is linear to n log n on the rings maps draw, against GLU's sweep
// whose edge dictionary is walked as a list. It makes no new points: every
// triangle corner is one of the given points, by number.
//
// Not thread-safe: one clipper per tessellator; its storage is reused.
#pragma once

#include <cstdint>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Ear_clipper {
public:
  // One ring: points `first` to `first + count - 1` of the coordinates
  // given to triangulate (x, y pairs). The outer ring may turn either way;
  // holes are reoriented as needed.
  struct Ring {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };

  // Appends the triangles of `outer` less `holes` to `triangles`, three
  // point numbers each, counter-clockwise (y up). Rings of fewer than
  // three points are ignored, and so is a hole with no bridge to the outer
  // ring (it lies outside it). False when the chain had to be split so
  // often that the search for diagonals would grow quadratic (rings that
  // fold over themselves everywhere): the triangles are then incomplete.
  bool triangulate(const double* xy, const Ring& outer, const std::vector<Ring>& holes,
                   std::vector<std::uint32_t>& triangles);

private:
  static constexpr std::uint32_t none_ = UINT32_MAX;
  struct Node {
    double x, y;
    std::uint32_t point; // number of the given point
    std::uint32_t prev, next;
    std::uint32_t z;
    std::uint32_t prev_z, next_z; // neighbours in z order (none_ at the ends)
  };

  std::uint32_t make_node_(std::uint32_t point, double x, double y);
  // The ring as a closed chain turning the way `counter_clockwise` says;
  // none_ for an empty ring.
  std::uint32_t link_ring_(const double* xy, const Ring& ring, bool counter_clockwise);
  void unlink_(std::uint32_t n);
  // Drops repeated and collinear corners from `start` round to `end` (the
  // whole chain when `end` is none_); returns a corner still in the chain.
  std::uint32_t filter_(std::uint32_t start, std::uint32_t end = none_);
  std::uint32_t join_holes_(const double* xy, const std::vector<Ring>& holes, std::uint32_t outer);
  std::uint32_t bridge_corner_(std::uint32_t hole, std::uint32_t outer) const;
  // Cuts the chain along the diagonal a-b: a's side keeps a and b, the
  // new chain starts at the copy of b.
  std::uint32_t split_(std::uint32_t a, std::uint32_t b);
  bool clip_(std::uint32_t start);
  bool is_ear_(std::uint32_t ear) const;
  bool is_ear_indexed_(std::uint32_t ear) const;
  // `box` is the ear's: x and y least, then greatest.
  bool blocks_ear_(std::uint32_t p, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                   const double box[4]) const;
  // The corner's neighbours and the box of the three; false when the
  // corner is not convex (no ear).
  bool convex_corner_(std::uint32_t ear, std::uint32_t& a, std::uint32_t& c, double box[4]) const;
  std::uint32_t mend_crossings_(std::uint32_t start);
  // Splits the chain at its first usable diagonal; false when none is left.
  bool split_at_diagonal_(std::uint32_t start, std::uint32_t& first, std::uint32_t& second);
  void index_z_(std::uint32_t start);
  std::uint32_t z_of_(double x, double y) const;

  double cross_(std::uint32_t a, std::uint32_t b, std::uint32_t c) const;
  bool same_place_(std::uint32_t a, std::uint32_t b) const
  {
    return nodes_[a].x == nodes_[b].x && nodes_[a].y == nodes_[b].y;
  }
  bool inside_at_(std::uint32_t a, std::uint32_t b) const;
  bool middle_inside_(std::uint32_t a, std::uint32_t b) const;
  bool crosses_chain_(std::uint32_t a, std::uint32_t b) const;
  bool valid_diagonal_(std::uint32_t a, std::uint32_t b) const;
  bool segments_meet_(std::uint32_t p1, std::uint32_t q1, std::uint32_t p2, std::uint32_t q2) const;
  void emit_(std::uint32_t a, std::uint32_t b, std::uint32_t c)
  {
    out_->push_back(nodes_[a].point);
    out_->push_back(nodes_[b].point);
    out_->push_back(nodes_[c].point);
  }

  std::vector<Node> nodes_;
  std::vector<std::uint32_t> order_; // scratch: leftmost hole corners, z sorting
  std::vector<std::uint32_t> pending_;
  std::vector<std::uint32_t>* out_ = nullptr;
  bool indexed_ = false;
  // Steps left for the diagonal search, walks round the chain included.
  mutable std::int64_t budget_ = 0;
  double min_x_ = 0.0, min_y_ = 0.0, z_scale_ = 0.0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel

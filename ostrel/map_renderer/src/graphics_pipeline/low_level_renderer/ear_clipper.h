// Triangles of one polygon (an outer ring and the holes inside it) by ear
// clipping: the holes are joined to the outer ring by bridges so that one
// closed chain remains, then convex corners with no other corner inside are
// cut off one at a time. Chains of more than 80 corners keep their reflex
// corners (the only ones that can block an ear) sorted in Morton (z)
// order: up to 512 of them are read over the z run of each ear's box, out
// from a neighbour of the ear; more are searched as a quad tree whose cells
// are pruned by the ear's triangle itself, not by its box, since on rough
// rings most ears end up long and thin, with boxes covering much of the
// ring. When no ear is left the chain is mended where two neighbouring
// edges cross, and as a last resort split along a diagonal into two
// chains.
//
// The work grows about as n log n on the rings maps draw; on rough rings
// of thin spikes, whose ears are slivers beside many reflex corners, about
// as n^1.4 (a million points in seconds), against n^1.9 for GLU's sweep,
// whose edge dictionary is walked as a list. It makes no new points: every
// triangle corner is one of the given points, by number.
//
// Not thread-safe: one clipper per tessellator; its storage is reused.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Ear_clipper {
public:
  // One ring: points `first` to `first + count - 1` of the coordinates
  // given to triangulate (x, y pairs). The outer ring may turn either way;
  // holes are reoriented as needed.
  // `twice_area` is the ring's shoelace sum when the caller has it (its
  // sign gives the turn), else 0 and found here.
  struct Ring {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    double twice_area = 0.0;
  };

  // Appends the triangles of `outer` less `holes` to `triangles`, three
  // point numbers each, counter-clockwise (y up). Rings of fewer than
  // three points are ignored, and so is a hole with no bridge to the outer
  // ring (it lies outside it). Twice the area of each triangle is added to
  // `twice_area` as it is made, so that a caller checks the cover without
  // reading the triangles again. `box` (x and y least, then greatest)
  // holds every point of the rings when the caller knows it, else null.
  // False when the chain had to be split so often that the search for
  // diagonals would grow quadratic (rings that fold over themselves
  // everywhere): the triangles are then incomplete.
  bool triangulate(const double* xy, const Ring& outer, const std::vector<Ring>& holes,
                   std::vector<std::uint32_t>& triangles, double& twice_area,
                   const double* box = nullptr);

private:
  static constexpr std::uint32_t none_ = UINT32_MAX;
  struct Node {
    double x, y;
    std::uint32_t point; // number of the given point
    std::uint32_t prev, next;
    std::uint32_t quad; // index leaf holding the corner, none_ if none
    std::uint32_t slot; // its place in reflex_, none_ if none
    bool counted;       // reflex, in the index's counts or late_
  };
  // A cell of the index's quad tree: a run of reflex_, with the number of
  // its corners still reflex so that emptied cells are passed over.
  struct Quad {
    std::uint32_t lo, hi;
    std::uint32_t children; // the first of four, none_ for a leaf
    std::uint32_t parent;
    std::uint32_t alive;
    std::uint16_t x0, y0; // grid corner
    int level;            // side 2^(15 - level) grid units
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
  // A candidate ear: the corner b between a and c, their places and box
  // (x and y least, then greatest).
  struct Ear {
    std::uint32_t a, c;
    double ax, ay, bx, by, cx, cy;
    double box[4];
    // Without branches: most corners asked about are near the box, where
    // the branches would be mispredicted.
    bool holds(double x, double y) const
    {
      return (x >= box[0]) & (x <= box[2]) & (y >= box[1]) & (y <= box[3]);
    }
  };
  // Whether corner p, at (x, y) in the ear's box, lies in the ear and
  // would be cut off.
  bool blocks_ear_(const Ear& ear, std::uint32_t p, double x, double y) const;
  // False when the corner is not convex (no ear).
  bool convex_corner_(std::uint32_t b, Ear& ear) const;
  std::uint32_t mend_crossings_(std::uint32_t start);
  // Splits the chain at its first usable diagonal; false when none is left.
  bool split_at_diagonal_(std::uint32_t start, std::uint32_t& first, std::uint32_t& second);
  // The reflex corners of the chain through `start`, sorted by z.
  void index_reflex_(std::uint32_t start);
  // After a clip: a corner that stopped being convex joins the index, and
  // the index is rebuilt once three quarters of the chain it was built
  // from are gone.
  void note_clip_(std::uint32_t prev, std::uint32_t next);
  // Sets whether corner n counts as reflex, in the cells above it too.
  void count_(std::uint32_t n, bool reflex);
  // Places on the index's grid over the box of every corner, and their
  // Morton code.
  std::uint32_t grid_x_(double x) const;
  std::uint32_t grid_y_(double y) const;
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
    twice_area_ += std::fabs(cross_(a, b, c));
  }

  std::vector<Node> nodes_;
  std::vector<std::uint32_t> order_; // scratch: leftmost hole corners
  // A reflex corner of the index, its place copied so that the corners a
  // cell holds are read from one run of memory.
  struct Entry {
    std::uint32_t z, node;
    double x, y;
  };
  std::vector<Entry> reflex_; // ascending z
  std::vector<Quad> quads_;
  std::vector<std::uint32_t> late_; // turned reflex since the index was built
  std::size_t built_corners_ = 0, chain_corners_ = 0;
  std::vector<std::uint32_t> pending_;
  std::vector<std::uint32_t>* out_ = nullptr;
  bool indexed_ = false;
  // Steps left for the diagonal search, walks round the chain included.
  mutable std::int64_t budget_ = 0;
  double min_x_ = 0.0, min_y_ = 0.0, z_scale_ = 0.0;
  double twice_area_ = 0.0; // of the triangles appended so far
};

} // namespace Map_renderer
} // namespace Wexo_ostrel

// The room a label takes: oriented rectangles (Rect) and footprints (the
// rectangles of one label with their envelope), and the tests the placement
// pass makes with them: rectangle against rectangle, footprint against
// footprint, envelope and circle, each across the seam of a world that
// repeats every W map units, and containment in the view.
//
// A Rect runs counter-clockwise with y up: corner 0 to 1 is the base,
// corner 2 lies at the height left of it, and the inside is left of every
// edge. Touching shapes do not overlap, except that two axis-aligned
// rectangles in overlap() are judged on their envelopes, boundaries
// included; each side's envelope is that rectangle's own, so a curved label
// counts only its character boxes as occupied.
#pragma once

#include "family_pool.h"
#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

#include <iosfwd>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {
struct Normalized_extent_2D;
}
namespace Labeling {

class Extent;

struct Rect {
  Geometry::Point_2D pts[4];

  Rect() = default;
  Rect(const Geometry::Point_2D& p0, const Geometry::Point_2D& p1, double height)
  {
    assign(p0, p1, height);
  }

  void assign(const Geometry::Point_2D& p0, const Geometry::Point_2D& p1, double height);
  Geometry::Envelope_2D bnds() const;
  // Shapes that only touch do not overlap.
  bool overlaps(const Rect& other) const;
  // Strictly inside.
  bool contains(const Geometry::Point_2D& p) const;
  // Each corner moves d outward along its diagonal.
  void expand(double d);
  // Scales about the centre.
  void apply_scale(double s);
  bool is_axis_aligned() const { return pts[0].y == pts[1].y || pts[0].x == pts[1].x; }
  void move_x(double dx);
};

// A footprint's rectangles: an engine's labels cut them from its pool,
// every other footprint takes them from the heap.
using Rects = std::vector<Rect, Block_allocator<Rect>>;

bool overlaps_circle(const Rect& r, const Geometry::Point_2D& centre, double radius);
bool overlap(const Rects& a, const Rects& b);

// Envelope_2D::merge of a box, written out here: the pass merges every
// label's and every feature's box, and the call costs more than the work.
inline void merge_envelope(Geometry::Envelope_2D& into, const Geometry::Envelope_2D& e)
{
  if (e.is_empty())
    return;
  if (into.is_empty()) {
    into.xmin = into.xmax = e.xmin;
    into.ymin = into.ymax = e.ymin;
  } else {
    into.merge_ne(e.xmin, e.ymin);
  }
  into.merge_ne(e.xmax, e.ymax);
}
std::ostream& operator<<(std::ostream& out, const Rect& r);

struct Footprint {
  Rects rects;
  Geometry::Envelope_2D envelope;

  bool overlaps(const Footprint& other, double W) const;
  bool overlaps(const Geometry::Envelope_2D& e, double W) const;
  bool overlaps_circle(const Geometry::Point_2D& centre, double radius, double W) const;
  // Moves the footprint by whole worlds so that its xmax lies in
  // [-W/2, W/2).
  void normalize_for_wrap_around(double W);
  bool is_contained_in(const Extent& extent) const;
  // Boundaries included.
  bool is_contained_in(const Geometry::Envelope_2D& e) const;
  bool is_contained_in(const Map_renderer::Normalized_extent_2D& extent, double W) const;
  // The envelope of all rectangles.
  void update_envelope();
};

bool extent_contains_envelope(const Map_renderer::Normalized_extent_2D& extent,
                              const Geometry::Envelope_2D& e, double W);

} // namespace Labeling
} // namespace Wexo_ostrel

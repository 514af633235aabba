// The label point of a polygon: its area centroid when that lies inside a
// ring without holes, otherwise a point found by triangulation. The rings
// are cut into triangles, the heaviest fan of triangles round one vertex is
// chained edge to edge, and the centroid of the largest convex hull inside
// the heaviest chain's outline is taken.
//
// The triangles come from the map core's polygon tessellator; its code is
// linked where the engine and the map core meet (see CMakeLists.txt). Each
// thread keeps one tessellator for all its polygons: making one (GLU's
// tessellator, the first point block, lists grown from empty) cost more
// than feeding a small polygon's points, and GLU carries nothing from one
// polygon to the next, so the triangles are the same. The simplified rings
// go into lists the thread keeps as well, so that a label point allocates
// nothing once a thread has made one of its size.
#include "common/points.h"

#include "geometry/envelope_3d.h"
#include "graphics_pipeline/low_level_renderer/tessellator.h"

#include <cmath>
#include <memory>

namespace Wexo_ostrel {
namespace Labeling {

namespace {

// Collects the tessellator's triangles, without z, taking GLU's whole.
class Simple_2Dtessellator final : public Map_renderer::Tessellator {
public:
  explicit Simple_2Dtessellator(Winding_rule rule) : Tessellator(rule)
  {
    take_glu_triangles_whole_(true);
  }

  std::vector<Triangle> triangles;
  Triangle current;

protected:
  void glu_triangle_ready_(const float* a, const float* b, const float* c) override
  {
    // The corners as the tessellator moves them back (its centre is in
    // double precision).
    const Geometry::Point_3D& o = center();
    triangles.push_back(
        Triangle{{Point_2D(a[0] + o.x, a[1] + o.y), Point_2D(b[0] + o.x, b[1] + o.y),
                  Point_2D(c[0] + o.x, c[1] + o.y)}});
  }
  void construct_triangle_vertex_(unsigned slot, const Geometry::Point_3D& p) override
  {
    current.v[slot] = Point_2D(p.x, p.y);
  }
  void move_triangle_vertex_(unsigned to, unsigned from) override
  {
    current.v[to] = current.v[from];
  }
  void triangle_ready_() override { triangles.push_back(current); }
  void reset_() override { triangles.clear(); }
};

void run_tessellator(Simple_2Dtessellator& tess, const Ring& outer, const Ring* holes,
                     std::size_t hole_count)
{
  // The tessellator works in single precision relative to the envelope's
  // centre: centring on the outer ring keeps map coordinates far from the
  // origin exact enough. The box is the one merging the points (at height
  // 1) into an empty envelope gives: a point whose coordinates add up to
  // NaN is left out.
  Geometry::Envelope_3D envelope;
  envelope.set_empty();
  bool any = false;
  double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
  for (const Point_2D& p : outer) {
    if (std::isnan(p.x + p.y + 1.0))
      continue;
    if (!any) {
      x0 = x1 = p.x;
      y0 = y1 = p.y;
      any = true;
      continue;
    }
    if (p.x < x0)
      x0 = p.x;
    else if (p.x > x1)
      x1 = p.x;
    if (p.y < y0)
      y0 = p.y;
    else if (p.y > y1)
      y1 = p.y;
  }
  // Stored as the merges leave it, not normalised: a box of opposite
  // infinities (whose sums are NaN) keeps its corners, as merging gives.
  if (any) {
    envelope.set_coords(x0, y0, 1.0);
    envelope.xmax = x1;
    envelope.ymax = y1;
  }
  tess.begin_polygon(envelope);
  tess.add_contour(outer.data(), outer.size(), 1.0);
  for (std::size_t h = 0; h < hole_count; ++h)
    tess.add_contour(holes[h].data(), holes[h].size(), 1.0);
  tess.end_polygon();
}

// The thread's tessellator, with the triangles of its last polygon. One
// that grew for a very large polygon is let go after it, so that a thread
// does not hold its blocks for good.
class Thread_tessellator {
public:
  Thread_tessellator()
  {
    thread_local std::unique_ptr<Simple_2Dtessellator> kept;
    if (!kept)
      kept = std::make_unique<Simple_2Dtessellator>(Map_renderer::Tessellator::winding_odd);
    kept_ = &kept;
  }
  Thread_tessellator(const Thread_tessellator&) = delete;
  Thread_tessellator& operator=(const Thread_tessellator&) = delete;
  ~Thread_tessellator()
  {
    if ((*kept_)->point_block_count() > max_kept_blocks_ ||
        (*kept_)->triangles.capacity() > max_kept_triangles_)
      kept_->reset();
  }

  // Tessellates the rings; the triangles stay valid until the next call.
  const std::vector<Triangle>& run(const Ring& outer, const Ring* holes, std::size_t hole_count)
  {
    Simple_2Dtessellator& tess = **kept_;
    // Rings of n points in all give at most n - 2 + 2 x holes triangles.
    std::size_t points = 0;
    for (std::size_t h = 0; h < hole_count; ++h)
      points += holes[h].size() + 2;
    tess.triangles.reserve(outer.size() + points);
    run_tessellator(tess, outer, holes, hole_count);
    return tess.triangles;
  }

private:
  static constexpr std::size_t max_kept_blocks_ = 16;
  static constexpr std::size_t max_kept_triangles_ = std::size_t{1} << 14;
  std::unique_ptr<Simple_2Dtessellator>* kept_;
};

} // namespace

std::vector<Triangle> tesselate_polygon(const std::vector<Point_2D>& outer,
                                        const std::vector<Ring>& holes)
{
  Thread_tessellator tess;
  return tess.run(outer, holes.data(), holes.size());
}

namespace {

// The rings handed to the thread's tessellator: the outer ring and the
// holes that count, simplified, in lists the thread keeps for its next
// polygon (let go after one that grew them past max_kept_points).
class Thread_rings {
public:
  Thread_rings()
  {
    thread_local Kept kept;
    kept_ = &kept;
    kept_->hole_count = 0;
  }
  Thread_rings(const Thread_rings&) = delete;
  Thread_rings& operator=(const Thread_rings&) = delete;
  ~Thread_rings()
  {
    if (kept_->outer.capacity() > max_kept_points)
      Ring().swap(kept_->outer);
    for (Ring& hole : kept_->holes)
      if (hole.capacity() > max_kept_points)
        Ring().swap(hole);
    if (kept_->holes.size() > max_kept_points)
      std::vector<Ring>().swap(kept_->holes);
  }

  Ring& outer() { return kept_->outer; }
  Ring& next_hole()
  {
    if (kept_->hole_count == kept_->holes.size())
      kept_->holes.emplace_back();
    return kept_->holes[kept_->hole_count++];
  }
  const Ring* holes() const { return kept_->holes.data(); }
  std::size_t hole_count() const { return kept_->hole_count; }

private:
  static constexpr std::size_t max_kept_points = std::size_t{1} << 14;
  struct Kept {
    Ring outer;
    std::vector<Ring> holes;
    std::size_t hole_count = 0;
  };
  Kept* kept_;
};

Point_2D label_point_by_triangles(const Point_2D* first, const Point_2D* last,
                                  const std::vector<Ring>& holes)
{
  const std::size_t size = static_cast<std::size_t>(last - first);
  if (size == 0)
    return Point_2D(0.0, 0.0);
  if (size < 3)
    return *first;
  Thread_rings rings;
  create_polygon_for_tesselation(first, last, rings.outer());
  for (const Ring& hole : holes)
    if (!hole.empty() && is_pnt_on_polygon(first, last, hole.front()))
      create_polygon_for_tesselation(hole.data(), hole.data() + hole.size(), rings.next_hole());
  Thread_tessellator tess;
  return label_point_of_triangles(first, last,
                                  tess.run(rings.outer(), rings.holes(), rings.hole_count()));
}

} // namespace

Point_2D calculate_centroid_triangulate_method(const std::vector<Point_2D>& outer,
                                               const std::vector<Ring>& holes)
{
  return label_point_by_triangles(outer.data(), outer.data() + outer.size(), holes);
}

Point_2D Points::get_centroid(const std::vector<Ring>& holes) const
{
  if (cache_flags & centroid_valid)
    return centroid;
  Point_2D c;
  bool found = false;
  if (holes.empty()) {
    const Point_2D* first = coords.data();
    const Point_2D* last = first + coords.size();
    c = Labeling::centroid(first, last);
    found = is_pnt_on_polygon(first, last, c);
  }
  if (!found)
    c = label_point_by_triangles(coords.data(), coords.data() + coords.size(), holes);
  centroid = c;
  cache_flags |= centroid_valid;
  return c;
}

} // namespace Labeling
} // namespace Wexo_ostrel

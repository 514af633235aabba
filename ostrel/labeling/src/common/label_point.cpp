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
// polygon to the next, so the triangles are the same.
#include "common/points.h"

#include "geometry/envelope_3d.h"
#include "graphics_pipeline/low_level_renderer/tessellator.h"

#include <memory>

namespace Wexo_ostrel {
namespace Labeling {

namespace {

// Collects the tessellator's triangles, without z.
class Simple_2Dtessellator : public Map_renderer::Tessellator {
public:
  explicit Simple_2Dtessellator(Winding_rule rule) : Tessellator(rule) {}

  std::vector<Triangle> triangles;
  Triangle current;

protected:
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

void add_contour(Simple_2Dtessellator& tess, const std::vector<Point_2D>& ring)
{
  tess.begin_contour();
  for (const Point_2D& p : ring)
    tess.add_point(Geometry::Point_3D(p.x, p.y, 1.0));
  tess.end_contour();
}

void run_tessellator(Simple_2Dtessellator& tess, const std::vector<Point_2D>& outer,
                     const std::vector<Ring>& holes)
{
  // The tessellator works in single precision relative to the envelope's
  // centre: centring on the outer ring keeps map coordinates far from the
  // origin exact enough.
  Geometry::Envelope_3D envelope;
  envelope.set_empty();
  for (const Point_2D& p : outer)
    envelope.merge(p.x, p.y, 1.0);
  tess.begin_polygon(envelope);
  add_contour(tess, outer);
  for (const Ring& hole : holes)
    add_contour(tess, hole);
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
  const std::vector<Triangle>& run(const std::vector<Point_2D>& outer,
                                   const std::vector<Ring>& holes)
  {
    Simple_2Dtessellator& tess = **kept_;
    // Rings of n points in all give at most n - 2 + 2 x holes triangles.
    std::size_t points = 0;
    for (const Ring& hole : holes)
      points += hole.size() + 2;
    tess.triangles.reserve(outer.size() + points);
    run_tessellator(tess, outer, holes);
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
  return tess.run(outer, holes);
}

Point_2D calculate_centroid_triangulate_method(const std::vector<Point_2D>& outer,
                                               const std::vector<Ring>& holes)
{
  if (outer.empty())
    return Point_2D(0.0, 0.0);
  if (outer.size() < 3)
    return outer.front();
  const std::vector<Point_2D> outer_input = create_polygon_for_tesselation(outer);
  std::vector<Ring> hole_inputs;
  for (const Ring& hole : holes)
    if (!hole.empty() && is_pnt_on_polygon(outer, hole.front()))
      hole_inputs.push_back(create_polygon_for_tesselation(hole));
  Thread_tessellator tess;
  return label_point_of_triangles(outer, tess.run(outer_input, hole_inputs));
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
  // Triangulating costs far more than copying the ring for it.
  if (!found)
    c = calculate_centroid_triangulate_method(Ring(coords.begin(), coords.end()), holes);
  centroid = c;
  cache_flags |= centroid_valid;
  return c;
}

} // namespace Labeling
} // namespace Wexo_ostrel

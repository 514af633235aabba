// Clipping of any geometry to an axis-aligned rectangle, boundary included.
// Points, multipoints and envelopes are filtered or intersected directly; a
// polyline is cut side by side into a new polyline; a polygon's rings are
// cut side by side, the stretches outside a side collapsing onto its line,
// after which the stretches of the rectangle's boundary that rings now cover
// twice in opposite directions are removed, so that the result is made of
// separate rings. Stretches along the boundary can be densified on request.
#pragma once

#include "geometry/dynamic_array.h"
#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Geometry;
class Multi_path;
class Polygon;
class Polyline;
class Vertex_description;

// Where a segment lies against the line of one side of a rectangle, from
// the segment's 2D envelope: 1 on the kept side (touching or on the line),
// 0 on the outer side (touching it at most at one end), -1 across it.
// Sides: 0 left (xmin), 1 bottom (ymin), 2 right (xmax), 3 top (ymax);
// any other side gives 0.
int check_segment_intersection_(const Envelope_2D& segment_envelope, int side, double clip_value);

class Clipper {
public:
  // The part of the geometry inside the extent: the input itself when
  // nothing is cut away (or it is empty), a new empty geometry of its kind
  // when nothing remains, else a new geometry. The tolerance is not used.
  // densify_dist > 0 splits a polygon result's stretches along the extent
  // into pieces no longer than it (at most 2048 per stretch).
  static std::shared_ptr<Geometry> clip(const std::shared_ptr<Geometry>& geometry,
                                        const Envelope_2D& extent, double tolerance,
                                        double densify_dist);
  // The input's loose envelope must meet the extent: a side whose line it
  // does not reach is taken to have the whole input on its kept side.
  static std::shared_ptr<Multi_path> clip_multi_path_(const std::shared_ptr<Multi_path>& multi_path,
                                                      const Envelope_2D& extent, double tolerance,
                                                      double densify_dist);

  ~Clipper();

private:
  // The linked rings of the polygon being clipped: vertices with their
  // coordinates, attributes beyond x and y, and ring links; ring records in
  // order.
  class Ring_store;

  explicit Clipper(const Envelope_2D& extent);

  std::shared_ptr<Multi_path> clip_multi_path_2_(const std::shared_ptr<Multi_path>& multi_path,
                                                 double tolerance, double densify_dist);
  std::shared_ptr<Polyline> clip_polyline_(const std::shared_ptr<Polyline>& polyline,
                                           double tolerance);
  std::shared_ptr<Polyline> clip_straight_polyline_(const std::shared_ptr<Polyline>& polyline);
  std::shared_ptr<Polygon> clip_polygon_2_(const std::shared_ptr<Polygon>& polygon,
                                           double tolerance, double densify_dist);
  // Cuts every ring at one side's line; false when no segment was left on
  // the kept side.
  template <int Side>
  bool clip_rings_at_side_(double clip_value);
  // The same for rings with curves, one segment at a time.
  bool clip_curved_rings_at_side_(int side, double clip_value);

  // Removal of the stretches of the extent's lines that are covered twice.
  void resolve_boundary_overlaps_();
  // The vertices of the segments along each line (xmin, xmax, ymin, ymax),
  // each once, in ring order.
  void collect_segments_along_lines_(Dynamic_array<int, 256> (&lines)[4]) const;
  void split_segments_(bool horizontal, double clip_value, Dynamic_array<int, 256>& collected);
  void resolve_overlaps_(bool horizontal, double clip_value);
  void remove_overlap_(Dynamic_array<int, 256>& sorted, int v, int nextv, int v_1, int prevv_1,
                       std::vector<int>& sort_index);
  void before_remove_vertex_(int vertex, Dynamic_array<int, 256>& sorted,
                             std::vector<int>& sort_index);
  void fix_paths_();
  void densify_along_clip_extent_(double densify_dist);

  bool on_line_(int vertex, bool horizontal, double clip_value) const;
  // Orders vertices by y, then x.
  bool sorts_before_(int a, int b) const;
  void sort_vertices_(Dynamic_array<int, 256>& vertices) const;

  Envelope_2D m_extent;
  std::unique_ptr<Ring_store> m_shape;
  // Each vertex's position in m_vertices_on_extent, -1 for none, while the
  // on-extent list exists.
  std::vector<int> m_on_extent_position;
  Dynamic_array<int, 10> m_vertices_on_extent;
  // Per-vertex scratch of resolve_overlaps_, -1 between its calls.
  std::vector<int> m_sort_index;
  // Per-vertex flags of split_segments_, -1 between its calls.
  std::vector<int> m_forward;
  std::vector<int> m_backward;
};

} // namespace Geometry
} // namespace Wexo_ostrel

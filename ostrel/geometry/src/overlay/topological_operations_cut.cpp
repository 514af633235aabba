// Cutting a polygon along a polyline on the topology graph of both. Each
// face of the polygon that the cutter bounds becomes one cut; which side of
// the cutter the cut lies on is read from the directions of the cutter edges
// along its boundary. A cut is only the outer cycle of its face: the caller
// restores holes by intersecting each cut with the cracked polygon.
#include "overlay/topological_operations.h"

#include "geometry/geometry.h"
#include "geometry/geometry_exception.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geometry {

// Takes only a polygon cut by a geometry of dimension 1; every other pair of dimensions throws.
// The cuts are appended to the caller's array, and a side_index of -1 means that no sides are
// recorded.
void Topological_operations::cut(int side_index, int polygon, int cutter,
                                 Dynamic_array<int, 10>& cuts)
{
  const Edit_shape& shape = *m_topo_graph->get_shape();
  if (Geometry::get_dimension_from_type(shape.get_geometry_type(cutter)) == 1 &&
      Geometry::get_dimension_from_type(shape.get_geometry_type(polygon)) == 2) {
    cut_polygon_polyline_(side_index, polygon, cutter, cuts);
    return;
  }
  throw_internal_error_exception("");
}

// On entry the edit shape must hold nothing but the polygon and the cutter, because every other
// geometry found in it after the walk is taken for a cut.
void Topological_operations::cut_polygon_polyline_(int side_index, int polygon, int cutter,
                                                   Dynamic_array<int, 10>& cuts)
{
  Topo_graph& g = *m_topo_graph;
  g.remove_spikes_();
  int orientation_index = -1;
  if (side_index != -1) {
    orientation_index = g.create_user_index_for_half_edges();
    set_half_edge_orientations_(orientation_index, cutter);
  }
  // Runs after the cutter's edges are marked, since it reads those marks to work out the sides; an
  // orientation index of -1 tells it that there are none.
  process_polygon_cuts_(orientation_index, side_index, polygon, cutter);

  Edit_shape& shape = *g.get_shape();
  for (int geometry = shape.get_first_geometry(); geometry != -1;
       geometry = shape.get_next_geometry(geometry))
    if (geometry != polygon && geometry != cutter)
      cuts.add(geometry);
  // Not stable: cuts of equal area may come in either order.
  std::sort(cuts.data(), cuts.data() + cuts.size(), [&shape](int a, int b) {
    // Each cut is built with a single path, so the area of its first ring is the area of the whole
    // cut.
    return shape.get_ring_area(shape.get_first_path(a)) <
           shape.get_ring_area(shape.get_first_path(b));
  });
}

// Marks the half edge that runs the cutter's way with 1 and its twin with 2, so the two faces
// beside a cutter edge read different values. If the cutter passes over an edge again, the last
// pass decides.
void Topological_operations::set_half_edge_orientations_(int orientation_index, int cutter)
{
  Topo_graph& g = *m_topo_graph;
  const Edit_shape& shape = *g.get_shape();
  for (int path = shape.get_first_path(cutter); path != -1; path = shape.get_next_path(path)) {
    const int last = shape.get_last_vertex(path);
    const bool closed = shape.is_closed_path(path);
    for (int v = shape.get_first_vertex(path); v != -1;) {
      // The last vertex of an open path starts no segment. On a closed path it starts the one back
      // to the first vertex, so the loop ends only after that one is marked.
      if (v == last && !closed)
        break;
      const int w = shape.get_next_vertex(v);
      const int e =
          g.get_half_edge_connector(g.get_cluster_from_vertex(v), g.get_cluster_from_vertex(w));
      if (e != -1) {
        g.set_half_edge_user_index(e, orientation_index, 1);
        g.set_half_edge_user_index(g.get_half_edge_twin(e), orientation_index, 2);
      }
      if (v == last)
        break;
      v = w;
    }
  }
}

void Topological_operations::process_polygon_cuts_(int orientation_index, int side_index,
                                                   int polygon, int cutter)
{
  Topo_graph& g = *m_topo_graph;
  Edit_shape& shape = *g.get_shape();
  const int id_p = g.get_geometry_id(polygon);
  const int id_c = g.get_geometry_id(cutter);
  const int visited = g.create_user_index_for_half_edges();
  Dynamic_array<int, 10> vertices;
  const auto along_cutter = [&](int h) { return (g.get_half_edge_parentage(h) & id_c) != 0; };

  // The callback comes once per half edge, but the first one reached marks its whole cycle as
  // visited, so a face yields at most one cut.
  for_each_half_edge_([&](int, int e) {
    if (g.get_half_edge_user_index(e, visited) == 1)
      return;
    int start = -1;
    int h = e;
    do {
      g.set_half_edge_user_index(h, visited, 1);
      // A face qualifies only if it belongs to the polygon and has a cutter edge on its cycle. A
      // polygon the cutter never bounds therefore gives no cuts at all.
      if (start == -1 && along_cutter(h) &&
          (g.get_chain_parentage(g.get_half_edge_chain(h)) & id_p) != 0)
        start = h;
      h = g.get_half_edge_next(h);
    } while (h != e);

    if (start != -1 && g.get_chain_area(g.get_half_edge_chain(start)) > 0) {
      int side = 0;
      h = start;
      do {
        const int origin = g.get_half_edge_origin(h);
        vertices.add(g.get_vertex_from_vertex_iterator(g.get_cluster_vertex_iterator(origin)));
        // Sides combine as bits: a cycle that meets marks 1 and 2 gets 1 | 2 = 3, so it lies on
        // both sides of the cutter. The clamp to 0 matters because a negative index would set
        // every bit.
        if (orientation_index != -1 && along_cutter(h))
          side |= std::max(0, g.get_half_edge_user_index(h, orientation_index));
        h = g.get_half_edge_next(h);
      } while (h != start);
      const int cut = shape.create_geometry(Geometry::enum_polygon);
      flush_vertices_(cut, vertices);
      if (side_index != -1)
        shape.set_geometry_user_index(cut, side_index, side);
    }
    // The array is shared by all callbacks and must be empty before the next face.
    vertices.clear();
  });
  g.delete_user_index_for_half_edges(visited);
}

void Topological_operations::flush_vertices_(int geometry, const Dynamic_array<int, 10>& vertices)
{
  Edit_shape& shape = *m_topo_graph->get_shape();
  const int path = shape.insert_path(geometry, -1);
  for (int i = 0; i < vertices.size(); ++i)
    shape.add_vertex(path, vertices[i]);
  // The walk adds each half edge's origin once and never repeats the first vertex, so closing the
  // path supplies the final segment.
  shape.set_closed_path(path, true);
}

} // namespace Geometry
} // namespace Wexo_ostrel

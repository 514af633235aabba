// One geometry, or many merged into one, run through the topology graph on
// its own: planar simplification (the simplify operators and the buffer),
// the dirty dissolve behind the union operator, which merges a whole batch
// with a single cracking pass instead of pairwise overlays, and the faces
// that new polylines close off (auto-complete).
#include "overlay/topological_operations.h"

#include "overlay/chain_stash.h"
#include "topology/crack_and_cluster.h"
#include "model/internal_utils.h"
#include "model/multi_path_impl.h"
#include "topology/plane_sweep_cracker_helper.h"

#include "geometry/geometry_cursor.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/polygon.h"
#include "geometry/spatial_reference.h"

#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

const Multi_vertex_geometry_impl& impl_of(const Geometry& g)
{
  return static_cast<const Multi_vertex_geometry_impl&>(*g.get_impl_());
}

// Rings of fewer vertices than this are left out of the count that
// decides whether a merge of areas tries to stand stretches in by chords.
constexpr int long_ring_vertices = 32;

// The shape lives on the caller's stack; the graph only borrows it.
struct Null_deleter {
  void operator()(const void*) const {}
};

} // namespace

std::shared_ptr<Geometry>
Topological_operations::planar_simplify(const std::shared_ptr<const Multi_vertex_geometry>& g,
                                        double tolerance, bool winding, bool sweep,
                                        Progress_tracker* progress)
{
  Topological_operations engine;
  return engine.planar_simplify_impl_(g, tolerance, winding, sweep, progress);
}

std::shared_ptr<Geometry>
Topological_operations::simplify_OGC(const std::shared_ptr<const Multi_vertex_geometry>& g,
                                     double tolerance, bool sweep, Progress_tracker* progress)
{
  Topological_operations engine;
  engine.m_ogc_mode = true;
  return engine.planar_simplify_impl_(g, tolerance, false, sweep, progress);
}

std::shared_ptr<Geometry>
Topological_operations::planar_simplify_impl_(const std::shared_ptr<const Multi_vertex_geometry>& g,
                                              double tolerance, bool winding, bool sweep,
                                              Progress_tracker* progress)
{
  if (g->is_empty())
    return std::shared_ptr<Geometry>(g->clone());
  auto shape = std::make_shared<Edit_shape>();
  const int handle = shape->add_geometry(*g);
  return planar_simplify(shape, handle, tolerance, winding, sweep, progress);
}

std::shared_ptr<Geometry>
Topological_operations::planar_simplify(const std::shared_ptr<Edit_shape>& shape, int geometry,
                                        double tolerance, bool winding, bool sweep,
                                        Progress_tracker* progress)
{
  const int type = shape->get_geometry_type(geometry);
  const bool points = type == Geometry::enum_multi_point;
  m_topo_graph.reset(new Topo_graph());
  if (!sweep || points) {
    Crack_and_cluster::execute(*shape, tolerance, progress);
  } else {
    Plane_sweep_cracker_helper sweeper;
    sweeper.sweep_vertical(*shape, tolerance, progress);
    if (sweeper.is_recheck_needed())
      Crack_and_cluster::execute(*shape, tolerance, progress);
  }
  m_shape = shape;
  if (winding && !points)
    m_topo_graph->set_and_simplify_edit_shape_winding(shape, geometry, progress);
  else
    m_topo_graph->set_and_simplify_edit_shape_alternate(shape, geometry, progress);

  const int id = m_topo_graph->get_geometry_id(geometry);
  reset_parentage_mask_(id + 1);
  set_good_parentage_(id);

  if (type == Geometry::enum_polygon || (winding && !points)) {
    const int out = topo_operation_polygon_polygon_(geometry, -1, -1);
    std::shared_ptr<Polygon> result = std::static_pointer_cast<Polygon>(shape->get_geometry(out));
    result->set_fill_rule(enum_fill_rule_odd_even);
    if (!sweep) {
      impl_of(*result).set_is_simple(2, tolerance, false);
      static_cast<const Multi_path_impl&>(*result->get_impl_()).update_OGC_flags_unsafe_();
    } else {
      impl_of(*result).set_is_simple(1, 0.0, false);
    }
    return result;
  }
  int out;
  if (type == Geometry::enum_polyline)
    out = topo_operation_polyline_polyline_or_polygon_(-1);
  else if (points)
    out = topo_operation_multi_point_();
  else
    throw_internal_error_exception("");
  std::shared_ptr<Geometry> result = shape->get_geometry(out);
  if (!sweep)
    impl_of(*result).set_is_simple(2, tolerance, false);
  return result;
}

std::shared_ptr<Geometry>
Topological_operations::dissolve_dirty(const std::shared_ptr<Geometry>* geometries, int count,
                                       const std::shared_ptr<Spatial_reference>& sr,
                                       Progress_tracker* progress)
{
  if (count < 2)
    throw_invalid_argument_exception("not enough geometries to dissolve");
  int dim = 0;
  for (int i = 0; i < count; ++i)
    dim = std::max(dim, geometries[i]->get_dimension());

  Envelope_2D extent;
  extent.set_empty();
  std::shared_ptr<Geometry> remembered;
  int merged = 0;
  for (int i = 0; i < count; ++i) {
    const std::shared_ptr<Geometry>& g = geometries[i];
    if (g->get_dimension() != dim)
      continue;
    if (g->is_empty()) {
      if (!remembered)
        remembered = g;
      continue;
    }
    Envelope_2D env;
    normalize_input_geometry_(g)->query_loose_envelope(env);
    extent.merge(env);
    remembered = g;
    ++merged;
  }
  if (merged < 2)
    return normalize_input_geometry_(remembered);

  // Areas and lines are merged at the tolerance of their own extent: the
  // spatial reference's tolerance would let a batch of small parts snap
  // together.
  const double t = Internal_utils::calculate_tolerance_from_geometry(dim == 0 ? sr.get() : nullptr,
                                                                     extent, true);
  std::shared_ptr<Geometry> result =
      dim == 2 ? dissolve_areas_by_chords_(geometries, count, t, progress) : nullptr;
  if (!result) {
    Edit_shape local;
    std::shared_ptr<Edit_shape> shape(&local, Null_deleter());
    int handle = -1;
    for (int i = 0; i < count; ++i) {
      const std::shared_ptr<Geometry>& g = geometries[i];
      if (g->get_dimension() != dim || g->is_empty())
        continue;
      const std::shared_ptr<Geometry> normal = normalize_input_geometry_(g);
      if (handle == -1)
        handle = shape->add_geometry(*normal);
      else
        shape->append_geometry(handle, *normal);
    }
    Topological_operations engine;
    result = engine.planar_simplify(shape, handle, t, dim == 2, true, progress);
  }
  // The sweep leaves nothing to crack and no two vertices within t of
  // each other (or the crack and cluster after it saw to that), and the
  // stretches put back keep many times t from everything else: a simplify
  // of the merged areas at t or less need not crack them again, only
  // settle their rings.
  if (dim == 2 && result->get_geometry_type() == Geometry::enum_polygon && !result->is_empty())
    impl_of(*result).set_is_simple(1, t, false);
  return result;
}

std::shared_ptr<Geometry>
Topological_operations::dissolve_areas_by_chords_(const std::shared_ptr<Geometry>* geometries,
                                                  int count, double tolerance,
                                                  Progress_tracker* progress)
{
  // Where areas overlap only along part of their boundaries, most of each
  // boundary runs far from every other: those stretches stand in by their
  // chords while the rings are merged under the winding rule, which then
  // cracks and links only what lies near a crossing. The stash keeps to
  // plain coordinates, so areas with attributes merge the usual way.
  std::vector<std::shared_ptr<Geometry>> normals;
  normals.reserve(static_cast<std::size_t>(count));
  int vertices = 0, on_long_rings = 0;
  for (int i = 0; i < count; ++i) {
    const std::shared_ptr<Geometry>& g = geometries[i];
    if (g->get_dimension() != 2 || g->is_empty())
      continue;
    normals.push_back(normalize_input_geometry_(g));
    const Geometry& normal = *normals.back();
    if (normal.get_geometry_type() != Geometry::enum_polygon ||
        normal.get_description()->get_attribute_count() != 1)
      return nullptr;
    const Multi_path& areas = static_cast<const Multi_path&>(normal);
    vertices += areas.get_point_count();
    for (int p = 0; p < areas.get_path_count(); ++p)
      if (areas.get_path_size(p) >= long_ring_vertices)
        on_long_rings += areas.get_path_size(p);
  }
  // A stretch takes a few segments clear of the rest: on many small rings,
  // such as squares, the search finds next to nothing and only costs.
  if (2 * on_long_rings < vertices)
    return nullptr;
  auto rings = std::make_shared<Polygon>();
  for (const std::shared_ptr<Geometry>& normal : normals)
    rings->add(static_cast<const Multi_path&>(*normal), false);
  Chain_stash stash;
  // Well beyond every distance at which the merge snaps or cracks.
  const std::shared_ptr<Multi_path> stand_in = stash.stash(*rings, 16.0 * tolerance, true);
  if (!stand_in)
    return nullptr;
  const std::shared_ptr<Geometry> merged =
      planar_simplify(stand_in, tolerance, true, true, progress);
  const std::shared_ptr<Multi_path> result = stash.restore(static_cast<const Multi_path&>(*merged));
  return result;
}

std::shared_ptr<Geometry_cursor>
Topological_operations::auto_complete(const std::shared_ptr<Edit_shape>& shape, int polylines,
                                      double tolerance, Progress_tracker* progress)
{
  Topological_operations engine;
  return engine.auto_complete_impl_(shape, polylines, tolerance, progress);
}

std::shared_ptr<Geometry_cursor>
Topological_operations::auto_complete_impl_(const std::shared_ptr<Edit_shape>& shape, int polylines,
                                            double tolerance, Progress_tracker* progress)
{
  set_edit_shape_crack_and_cluster(shape, tolerance, progress);
  Topo_graph& g = *m_topo_graph;
  const int id_lines = g.get_geometry_id(polylines);
  const int visited = g.create_user_index_for_chains();
  auto visit_with_islands = [&](int chain) {
    g.set_chain_user_index(chain, visited, 1);
    for (int i = g.get_chain_first_island(chain); i != -1; i = g.get_chain_next_island(i))
      g.set_chain_user_index(i, visited, 1);
  };
  visit_with_islands(g.get_universe_chain());

  std::vector<std::shared_ptr<Geometry>> polygons;
  for (int c = g.get_first_chain(); c != -1; c = g.get_next_chain(c)) {
    if (g.get_chain_user_index(c, visited) == 1)
      continue;
    visit_with_islands(c);
    if (g.get_chain_parentage(c) != 0)
      continue; // inside an existing polygon
    bool along_line = false;
    const int first = g.get_chain_half_edge(c);
    int e = first;
    do {
      const int twin = g.get_half_edge_twin(e);
      if (g.get_half_edge_chain(twin) != c && (g.get_half_edge_parentage(e) & id_lines) != 0)
        along_line = true;
      e = g.get_half_edge_next(e);
    } while (e != first && !along_line);
    if (along_line && g.get_chain_area(c) != 0)
      polygons.push_back(g.extract_polygon_from_chain_and_islands(c, -1));
  }
  g.delete_user_index_for_chains(visited);
  return std::make_shared<Simple_geometry_cursor>(std::move(polygons));
}

} // namespace Geometry
} // namespace Wexo_ostrel

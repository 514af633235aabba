// The overlay engine. The graph decides which inputs each face, edge and
// cluster belongs to; a set operation is a mask over those parentage values,
// and the extraction writes the selected parts back as rings, lines and
// points built from the shape's own vertices, preferring one input's
// vertices so that its attributes survive.
#include "overlay/topological_operations.h"

#include "topology/crack_and_cluster.h"
#include "model/internal_utils.h"
#include "model/multi_path_impl.h"
#include "topology/polygon_utils.h"
#include "topology/simplificator.h"

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Multiplies the tolerance that apart_for_intersection_ adds around the second envelope. With a
// tolerance of 0.001 the envelope grows by about 0.00283 on each side before two inputs count as
// apart.
constexpr double disjoint_intersection_factor = 2.8284271247461903; // 2 times the root of 2

int dimension_of(const Geometry& g)
{
  return g.get_dimension();
}

int dimension_of_type(int type)
{
  return Geometry::get_dimension_from_type(type);
}

// The cast is unchecked, so the caller must already know that the geometry holds many vertices.
// finish_ calls this after testing is_multi_path.
const Multi_vertex_geometry_impl& impl_of(const Geometry& g)
{
  return static_cast<const Multi_vertex_geometry_impl&>(*g.get_impl_());
}

} // namespace

Topological_operations::Topological_operations() = default;

Topological_operations::~Topological_operations() = default;

// Masks.

void Topological_operations::reset_parentage_mask_(int size)
{
  // Assigning rather than resizing clears flags that an earlier operation on the same engine left
  // behind.
  m_parentage_mask.assign(static_cast<std::size_t>(size), false);
}

void Topological_operations::set_good_parentage_(int parentage)
{
  // Values outside the mask are ignored, so the mask must be sized by reset_parentage_mask_ before
  // any flag is set.
  if (parentage >= 0 && parentage < static_cast<int>(m_parentage_mask.size()))
    m_parentage_mask[static_cast<std::size_t>(parentage)] = true;
}

// The list uses its own small code: 1 stands for parts of a alone, 2 for parts of b alone, and
// anything else for parts of both. It is translated here into the ids that the graph gave the two
// geometries.
void Topological_operations::set_mask_(int a, int b, const std::vector<int>& parentages)
{
  const int id_a = m_topo_graph->get_geometry_id(a), id_b = m_topo_graph->get_geometry_id(b);
  // The largest value that two inputs can combine to is the OR of their ids, hence the size. With
  // ids 1 and 2 the mask has 4 slots; {3} sets slot 3 and {1, 2} sets slots 1 and 2.
  reset_parentage_mask_((id_a | id_b) + 1);
  for (int p : parentages)
    set_good_parentage_(p == 1 ? id_a : p == 2 ? id_b : (id_a | id_b));
}

// Output vertices.

int Topological_operations::select_vertex_(int cluster, const Edit_shape& shape) const
{
  // Looks for a vertex whose own geometry is selected by itself. When the mask holds just the
  // combined value, as for an intersection, no single id matches and the cluster's first vertex is
  // used. An empty cluster gives -1.
  const Topo_graph& g = *m_topo_graph;
  const int first = g.get_cluster_vertex_iterator(cluster);
  for (int it = first; it != -1; it = g.get_next_cluster_vertex_iterator(it)) {
    const int v = g.get_vertex_from_vertex_iterator(it);
    if (is_good_parentage(g.get_geometry_id(shape.get_geometry_from_vertex(v))))
      return v;
  }
  return first == -1 ? -1 : g.get_vertex_from_vertex_iterator(first);
}

int Topological_operations::get_vertex_by_id_(int vertex, int vertex_geometry) const
{
  // -1 means that the caller has no preferred input, so the vertex already chosen stands.
  if (vertex_geometry == -1)
    return vertex;
  return get_vertex_by_id_impl_(vertex, vertex_geometry);
}

int Topological_operations::get_vertex_by_id_impl_(int vertex, int vertex_geometry) const
{
  // Searches the vertex's cluster for one that belongs to the preferred geometry. The result stays
  // in the same cluster, so swapping vertices changes which input supplies the attributes but not
  // the place in the graph.
  const Topo_graph& g = *m_topo_graph;
  const int cluster = g.get_cluster_from_vertex(vertex);
  for (int it = g.get_cluster_vertex_iterator(cluster); it != -1;
       it = g.get_next_cluster_vertex_iterator(it)) {
    const int v = g.get_vertex_from_vertex_iterator(it);
    if (m_shape->get_geometry_from_vertex(v) == vertex_geometry)
      return v;
  }
  // The preferred geometry has no vertex here, for instance on a stretch that the other input
  // alone supplies, so the given vertex is kept.
  return vertex;
}

int Topological_operations::face_parentage_(int half_edge) const
{
  // A face's parentage is stored on its chain, so any half-edge around the face gives the same
  // answer.
  return m_topo_graph->get_chain_parentage(m_topo_graph->get_half_edge_chain(half_edge));
}

// Joins what the edge itself belongs to with the faces on both sides of it. Take a line with id 1
// and an area with id 2: an edge of the line inside the area gives 2 | 1 | 2 = 3 and counts for
// the intersection, while one outside gives 1 and counts for the difference.
int Topological_operations::get_combined_half_edge_parentage_(int half_edge) const
{
  const Topo_graph& g = *m_topo_graph;
  // The mask drops the top bit of the edge's own value, which would otherwise make the result
  // negative and so useless as an index into the parentage mask.
  return face_parentage_(half_edge) | (g.get_half_edge_parentage(half_edge) & 0x7FFFFFFF) |
         face_parentage_(g.get_half_edge_twin(half_edge));
}

// Areas.

void Topological_operations::dissolve_common_edges_()
{
  // An edge with selected faces on both sides lies inside the result and must not show as a
  // boundary. In a union this is the edge between the part of a alone and the overlap.
  Topo_graph& g = *m_topo_graph;
  // The edges are gathered first and deleted afterwards, because deleting during the walk would
  // change the lists being walked.
  Dynamic_array<int, 10> common;
  // Each pair once, from the end met first: clusters are numbered in list
  // order, so that is the half-edge leaving the lower-numbered cluster.
  for_each_half_edge_([&](int c, int e) {
    if (c < g.get_half_edge_to(e)) {
      const int t = g.get_half_edge_twin(e);
      if (is_good_parentage(face_parentage_(e)) && is_good_parentage(face_parentage_(t)))
        common.add(e);
    }
  });
  if (common.size() > 0)
    g.delete_edges_break_faces_(common);
}

int Topological_operations::topo_operation_polygon_polygon_(int geometry_a, int geometry_b,
                                                            int vertex_geometry)
{
  // Must come before the rings are traced. The tracing follows the edges around one face, so
  // without this step neighbouring selected faces would come out as separate rings.
  dissolve_common_edges_();
  Topo_graph& g = *m_topo_graph;
  const int output =
      m_shape->create_geometry(Geometry::enum_polygon, m_shape->get_vertex_description());
  // A temporary value per half-edge, shared by the two passes of the helper: 1 means written to a
  // ring, 2 means that the face beside it is not selected. It is released once the rings exist.
  const int mark = g.create_user_index_for_half_edges();
  topo_operation_polygon_polygon_helper_(geometry_a, geometry_b, output, vertex_geometry, mark, -1);
  g.delete_user_index_for_half_edges(mark);
  simplify_output_polygon_(output);
  return output;
}

void Topological_operations::simplify_output_polygon_(int polygon)
{
  // The faces come out as rings in walk order, and a face pinched at a
  // vertex as one ring through it twice: this orients the rings, puts each
  // hole after its exterior ring and, under OGC rules, cuts pinched rings.
  Simplificator::execute(*m_shape, polygon, 1, m_ogc_mode);
}

// Works in two passes. The first starts from the input rings, so that the output follows their
// start points and vertices where it can. The second sweeps the half-edges and traces the selected
// faces that the first pass did not reach.
void Topological_operations::topo_operation_polygon_polygon_helper_(int geometry_a, int geometry_b,
                                                                    int output, int vertex_geometry,
                                                                    int half_edge_index,
                                                                    int cluster_index)
{
  collect_polygon_paths_preserving_from_(geometry_a, output, half_edge_index, cluster_index,
                                         vertex_geometry);
  // extract_shape passes -1, as it has one geometry to write.
  if (geometry_b != -1)
    collect_polygon_paths_preserving_from_(geometry_b, output, half_edge_index, cluster_index,
                                           vertex_geometry);
  Topo_graph& g = *m_topo_graph;
  Edit_shape& shape = *m_shape;
  // The first pass tries just the edge at the first vertex of each input path. A face whose
  // boundary holds no such edge, as the overlap of two crossing squares may, is found here.
  for_each_half_edge_([&](int, int r) {
    const int m = g.get_half_edge_user_index(r, half_edge_index);
    if (m != 1 && m != 2) {
      if (is_good_parentage(face_parentage_(r))) {
        const int path = shape.insert_path(output, -1);
        int s = r;
        do {
          // A half-edge carries a vertex iterator if an input segment ran in its direction;
          // otherwise the vertex has to be reached through the twin.
          int it = g.get_half_edge_vertex_iterator(s);
          int v;
          if (it != -1) {
            v = g.get_vertex_from_vertex_iterator(it);
          } else {
            // Only the twin came from a segment: the vertex after its
            // start lies at this half-edge's origin.
            const int twin_it = g.get_half_edge_vertex_iterator(g.get_half_edge_twin(s));
            v = shape.get_next_vertex(g.get_vertex_from_vertex_iterator(twin_it));
          }
          const int chosen = get_vertex_by_id_(v, vertex_geometry);
          shape.add_vertex(path, chosen);
          // Marking while walking keeps the outer sweep from starting the same ring again at a
          // later half-edge.
          g.set_half_edge_user_index(s, half_edge_index, 1);
          // The chosen vertex lies in the same cluster as v, so this records that the cluster is
          // covered by an area and need not be written again as a point.
          if (cluster_index != -1)
            g.set_cluster_user_index(g.get_cluster_from_vertex(chosen), cluster_index, 1);
          s = g.get_half_edge_next(s);
        } while (s != r);
        shape.set_closed_path(path, true);
      } else {
        // Just this half-edge is marked, not the whole face. The sweep reaches the others in turn,
        // so that afterwards a half-edge carries either 1 or 2, which
        // topo_operation_polygon_polygon_ex_ relies on.
        g.set_half_edge_user_index(r, half_edge_index, 2);
      }
    }
  });
}

// Traces selected faces while staying on the input ring's own vertices as long as the face's
// boundary follows that ring. Both the walk around the face and the walk along the ring advance
// together, compared by cluster.
void Topological_operations::collect_polygon_paths_preserving_from_(int geometry, int output,
                                                                    int half_edge_index,
                                                                    int cluster_index,
                                                                    int vertex_geometry)
{
  Edit_shape& shape = *m_shape;
  // Lines and points have no rings to preserve, so other geometry types leave without output.
  if (shape.get_geometry_type(geometry) != Geometry::enum_polygon)
    return;
  Topo_graph& g = *m_topo_graph;
  for (int p = shape.get_first_path(geometry); p != -1; p = shape.get_next_path(p)) {
    int v = shape.get_first_vertex(p);
    if (v == -1)
      continue;
    int e = g.get_half_edge_from_vertex(v);
    // The path's first segment has no half-edge in the graph to start from; the sweep in the
    // helper picks up the face if it is selected.
    if (e == -1)
      continue;
    const int m = g.get_half_edge_user_index(e, half_edge_index);
    // Another input path already led to this half-edge, for example when both polygons start on
    // the same edge.
    if (m == 1 || m == 2)
      continue;
    if (!is_good_parentage(face_parentage_(e))) {
      g.set_half_edge_user_index(e, half_edge_index, 2);
      continue;
    }
    g.set_half_edge_user_index(e, half_edge_index, 1);
    const int path = shape.insert_path(output, -1);
    const int first_edge = e;
    // Bounds the search in step below, which would circle forever on a ring whose vertices have
    // all fallen into one cluster.
    const int ring_size = shape.get_path_size(p);
    // The direction of travel along the input ring: 1 for its stored order, -1 against it. It can
    // flip during the walk, since the face may follow a ring either way round.
    int d = 1;
    int c = g.get_cluster_from_vertex(v);
    // Captures c by reference, so it always compares with the cluster where the walk now stands.
    // Vertices that were merged into that cluster are skipped, since the graph has no edge between
    // them.
    auto step = [&](int from, int dir) {
      // The next vertex of the ring that has left cluster c.
      int w = from;
      for (int i = 0; i < ring_size; ++i) {
        w = dir > 0 ? shape.get_next_vertex(w) : shape.get_prev_vertex(w);
        if (w == -1 || g.get_cluster_from_vertex(w) != c)
          return w;
      }
      return -1;
    };
    // Every turn writes the vertex at the origin of e, moves e to the next edge of the face and
    // then finds an input vertex at the new origin.
    for (;;) {
      shape.add_vertex(path, get_vertex_by_id_(v, vertex_geometry));
      if (cluster_index != -1)
        g.set_cluster_user_index(c, cluster_index, 1);
      g.set_half_edge_user_index(e, half_edge_index, 1);
      e = g.get_half_edge_next(e);
      const int t = g.get_half_edge_origin(e);
      // The current direction is tried first, so a ring that passes the same neighbour both ways
      // keeps its course.
      const int ahead = step(v, d);
      if (ahead != -1 && g.get_cluster_from_vertex(ahead) == t) {
        v = ahead;
      } else {
        // The ring does go to the next cluster, but the other way round, so the direction is
        // turned for the following steps as well.
        const int behind = step(v, -d);
        if (behind != -1 && g.get_cluster_from_vertex(behind) == t) {
          v = behind;
          d = -d;
        } else {
          // The face has left this input ring, as at a crossing where its boundary goes on along
          // the other polygon. Any vertex of the cluster will do, and from the next turn on the
          // walk follows that vertex's own ring.
          v = g.get_vertex_from_vertex_iterator(g.get_cluster_vertex_iterator(t));
        }
      }
      // Has to wait until both searches are done, because step measures from the cluster of the
      // old vertex.
      c = t;
      if (e == first_edge)
        break;
    }
    shape.set_closed_path(path, true);
  }
}

// Lines.

int Topological_operations::topo_operation_polyline_polyline_or_polygon_(int vertex_geometry)
{
  // No common edges are dissolved on this route: a selected line may run inside a selected face,
  // and its edges would be deleted.
  Topo_graph& g = *m_topo_graph;
  const int output =
      m_shape->create_geometry(Geometry::enum_polyline, m_shape->get_vertex_description());
  const int mark = g.create_user_index_for_half_edges();
  extract_lines_(output, mark, -1, vertex_geometry);
  g.delete_user_index_for_half_edges(mark);
  return output;
}

void Topological_operations::extract_lines_(int output, int half_edge_index, int cluster_index,
                                            int vertex_geometry)
{
  Topo_graph& g = *m_topo_graph;
  // An edge that passes the mask starts one run. The run marks both half-edges of what it takes,
  // so that the twin met later in the sweep does not write the same stretch again.
  for_each_half_edge_([&](int, int e) {
    if (g.get_half_edge_user_index(e, half_edge_index) != 1 &&
        is_good_parentage(get_combined_half_edge_parentage_(e)))
      restore_polyline_parts_(e, output, half_edge_index, cluster_index, vertex_geometry);
  });
}

// Grows a run from e0 backwards and then forwards over selected edges, votes on its direction, and
// writes it out from first to last. A run ends at a loose end, at an unselected edge, or at a
// crossroad where the way on is not unique.
void Topological_operations::restore_polyline_parts_(int e0, int output, int half_edge_index,
                                                     int cluster_index, int vertex_geometry)
{
  Topo_graph& g = *m_topo_graph;
  Edit_shape& shape = *m_shape;
  auto mark = [&](int e) { g.set_half_edge_user_index(e, half_edge_index, 1); };
  mark(e0);
  mark(g.get_half_edge_twin(e0));
  // Must be reset before the first call to prevailing_direction_, which may set it. A value left
  // from the previous run would point to an edge that this run does not contain.
  m_from_edge_for_polylines = -1;
  int count = 1;
  bool crossroad = false;
  // The sign says which way the inputs travel this edge, and the length is its weight. The sum
  // over the run decides the direction of the output.
  double direction = prevailing_direction_(shape, e0);

  // s is the earliest edge so far and r its twin; the pair is kept in step so that the next test
  // can compare both sides of the vertex.
  int s = e0;
  int r = g.get_half_edge_twin(e0);
  bool closed = false;
  for (;;) {
    // If the edge before s is its own twin, nothing else meets at this vertex.
    int p = g.get_half_edge_prev(s);
    if (p == r)
      break; // a loose end
    r = g.get_half_edge_next(r);
    // With exactly two edges at the vertex, going round it from either side gives the same edge. A
    // mismatch means that more edges meet here.
    if (r != g.get_half_edge_twin(p)) {
      p = try_move_through_crossroad_backwards_(s);
      if (p == -1)
        break;
      r = g.get_half_edge_twin(p);
      crossroad = true;
    }
    // Back at the starting edge: the run is a ring, and the backward walk alone has covered it.
    if (p == e0) {
      closed = true;
      break;
    }
    if (!is_good_parentage(get_combined_half_edge_parentage_(p)))
      break;
    mark(p);
    mark(r);
    direction += prevailing_direction_(shape, p);
    ++count;
    s = p;
  }

  int first, last;
  // The same walk in the other direction, from the end of e0. A closed run has no free end left to
  // extend.
  if (!closed) {
    int p = e0;
    r = g.get_half_edge_twin(e0);
    for (;;) {
      int n = g.get_half_edge_next(p);
      if (n == r)
        break;
      r = g.get_half_edge_prev(r);
      if (r != g.get_half_edge_twin(n)) {
        // If several selected edges lead on, no choice is made here; the run ends, and the others
        // are picked up later as runs of their own.
        n = try_move_through_crossroad_forward_(p);
        if (n == -1) {
          crossroad = true;
          break;
        }
        r = g.get_half_edge_twin(n);
      }
      if (!is_good_parentage(get_combined_half_edge_parentage_(n)))
        break;
      mark(n);
      mark(r);
      direction += prevailing_direction_(shape, n);
      ++count;
      p = n;
    }
    first = s;
    // The ring holds no known path start. The backward walk stopped because the edge before s was
    // e0, so s to e0 is the full round.
    last = p;
  } else if (m_from_edge_for_polylines == -1) {
    first = s;
    last = e0;
  } else {
    // The ring is opened at the edge where an input path starts, so that the output begins at that
    // vertex too.
    first = m_from_edge_for_polylines;
    last = g.get_half_edge_prev(first);
    // Other edges meet at the chosen start, so the face's previous edge may not belong to the run;
    // the one selected edge arriving there is looked up instead.
    if (g.get_half_edge_twin(last) != g.get_half_edge_next(g.get_half_edge_twin(first))) {
      last = try_move_through_crossroad_backwards_(first);
      if (last == -1)
        throw_internal_error_exception("");
    }
  }
  // Most of the length was digitized against the run, so it is turned round: the twin of the last
  // edge becomes the first. The negated form is also true for NaN.
  if (!(direction >= 0)) {
    const int reversed_first = g.get_half_edge_twin(last);
    last = g.get_half_edge_twin(first);
    first = reversed_first;
  }

  int path = shape.insert_path(output, -1);
  // A run that passes a crossroad and ends where it began is written as two paths. With 5 edges
  // the cut falls at (5 + 1) / 2 = 3, giving paths of 3 and 2 edges.
  const bool split = crossroad && g.get_half_edge_origin(first) == g.get_half_edge_to(last);
  auto add_cluster_vertex = [&](int cluster) {
    // select_vertex_ prefers an input that is selected by itself; a given vertex_geometry then
    // takes precedence if it has a vertex in the cluster.
    const int v = get_vertex_by_id_(select_vertex_(cluster, shape), vertex_geometry);
    shape.add_vertex(path, v);
    if (cluster_index != -1)
      g.set_cluster_user_index(cluster, cluster_index, 1);
    return v;
  };
  // The origin of the first edge is written once before the loop, and the loop then adds the end
  // of each edge. A ring therefore repeats its starting cluster at the end instead of being
  // flagged as closed.
  add_cluster_vertex(g.get_half_edge_origin(first));
  s = first;
  for (int i = 1;; ++i) {
    const int v = add_cluster_vertex(g.get_half_edge_to(s));
    // The vertex at the cut ends one path and starts the next, so the two stay connected. i counts
    // the edges written so far.
    if (split && i == (count + 1) / 2) {
      path = shape.insert_path(output, -1);
      shape.add_vertex(path, v);
    }
    if (s == last)
      break;
    // The run has count edges, so a walk that takes more has missed last and would go on without
    // end.
    GEOMETRY_RELEASE_ASSERT(i <= count);
    s = next_on_run_(s);
    if (s == -1)
      throw_internal_error_exception("");
  }
}

// Looks at how the input paths travel between the two clusters: each one going from origin to end
// adds one, each one going back takes one off. Two forward and one back over a length of 4 give (2
// - 1) * 4 = 4. As a side effect it notes where a path starts.
double Topological_operations::prevailing_direction_(const Edit_shape& shape, int half_edge)
{
  const Topo_graph& g = *m_topo_graph;
  const int to = g.get_half_edge_to(half_edge);
  const int origin = g.get_half_edge_origin(half_edge);
  // n counts just the geometries that are selected by themselves, b counts every input.
  int n = 0, b = 0;
  for (int it = g.get_cluster_vertex_iterator(origin); it != -1;
       it = g.get_next_cluster_vertex_iterator(it)) {
    const int v = g.get_vertex_from_vertex_iterator(it);
    const int geometry_id = g.get_geometry_id(shape.get_geometry_from_vertex(v));
    // An input path begins at this edge's origin, so a closed run may be opened here. A later find
    // in the same run replaces this one.
    if (v == shape.get_first_vertex(shape.get_path_from_vertex(v)))
      m_from_edge_for_polylines = half_edge;
    const int next = shape.get_next_vertex(v);
    if (next != -1 && g.get_cluster_from_vertex(next) == to) {
      ++b;
      if (is_good_parentage(geometry_id)) {
        ++n;
        // The path's first vertex lies at the far end, so the run should open with the edge that
        // follows. next_on_run_ may give -1, which leaves the run without a preferred start.
        if (next == shape.get_first_vertex(shape.get_path_from_vertex(next)))
          m_from_edge_for_polylines = next_on_run_(half_edge);
      }
      // The segment has been counted forwards; going on to the test of the previous vertex could
      // count the same vertex a second time in the other direction.
      continue;
    }
    const int prev = shape.get_prev_vertex(v);
    if (prev != -1 && g.get_cluster_from_vertex(prev) == to) {
      --b;
      if (is_good_parentage(geometry_id)) {
        --n;
        if (prev == shape.get_first_vertex(shape.get_path_from_vertex(prev)))
          m_from_edge_for_polylines = next_on_run_(half_edge);
      }
    }
  }
  m_dummy_pt_1 = g.get_xy(origin);
  m_dummy_pt_2 = g.get_xy(to);
  // When the selected inputs cancel out or none is selected by itself, the vote of all inputs
  // decides. An intersection selects the combined value, so its direction normally comes from b.
  return (n != 0 ? n : b) * Point_2D::distance(m_dummy_pt_1, m_dummy_pt_2);
}

int Topological_operations::next_on_run_(int half_edge) const
{
  // Where other edges meet at the end, the face's next edge may be one of
  // them rather than the run's own: a run that is to start at a path's
  // first vertex then started on an edge it does not take, and its walk
  // could not close.
  const Topo_graph& g = *m_topo_graph;
  const int n = g.get_half_edge_next(half_edge);
  // The same test for exactly two edges at the vertex that restore_polyline_parts_ uses, so
  // walking and writing take the same turns.
  if (g.get_half_edge_twin(n) == g.get_half_edge_prev(g.get_half_edge_twin(half_edge)))
    return n;
  return try_move_through_crossroad_forward_(half_edge);
}

// Circles the cluster at the end of half_edge, visiting the half-edges that arrive there, and goes
// on only if exactly one other edge is selected. A line crossing an unselected one passes through;
// where three selected lines meet, the result is -1.
int Topological_operations::try_move_through_crossroad_forward_(int half_edge) const
{
  const Topo_graph& g = *m_topo_graph;
  int found = -1, good = 0;
  for (int x = g.get_half_edge_twin(g.get_half_edge_next(half_edge)); x != half_edge;
       x = g.get_half_edge_twin(g.get_half_edge_next(x))) {
    if (is_good_parentage(get_combined_half_edge_parentage_(x))) {
      ++good;
      found = x;
    }
  }
  // found arrives at the crossroad, so its twin is the edge that leaves it.
  return good == 1 ? g.get_half_edge_twin(found) : -1;
}

// The mirror image of the forward search: it circles the origin of half_edge over the half-edges
// that leave it, and returns the single selected one turned to arrive there.
int Topological_operations::try_move_through_crossroad_backwards_(int half_edge) const
{
  const Topo_graph& g = *m_topo_graph;
  int found = -1, good = 0;
  for (int x = g.get_half_edge_twin(g.get_half_edge_prev(half_edge)); x != half_edge;
       x = g.get_half_edge_twin(g.get_half_edge_prev(x))) {
    if (is_good_parentage(get_combined_half_edge_parentage_(x))) {
      ++good;
      found = x;
    }
  }
  return good == 1 ? g.get_half_edge_twin(found) : -1;
}

// Points.

int Topological_operations::topo_operation_multi_point_()
{
  // One vertex is written per selected cluster, so input points that were merged within the
  // tolerance come out once.
  Topo_graph& g = *m_topo_graph;
  Edit_shape& shape = *m_shape;
  const int output =
      shape.create_geometry(Geometry::enum_multi_point, shape.get_vertex_description());
  const int path = shape.insert_path(output, -1);
  for (int c = g.get_first_cluster(); c != -1; c = g.get_next_cluster(c))
    if (is_good_parentage(g.get_cluster_parentage(c)))
      shape.add_vertex(path, select_vertex_(c, shape));
  return output;
}

void Topological_operations::add_unmarked_clusters_(int multi_point, int cluster_index,
                                                    int vertex_geometry)
{
  Topo_graph& g = *m_topo_graph;
  Edit_shape& shape = *m_shape;
  // The path is made when the first point turns up, so a result without such points stays without
  // a path.
  int path = -1;
  for (int c = g.get_first_cluster(); c != -1; c = g.get_next_cluster(c)) {
    // Clusters marked 1 are already part of a line or area in the result. What is left are places
    // where the inputs merely touch, such as two polygons meeting at a corner.
    if (g.get_cluster_user_index(c, cluster_index) == 1 ||
        !is_good_parentage(g.get_cluster_parentage(c)))
      continue;
    if (path == -1)
      path = shape.insert_path(multi_point, -1);
    const int v = g.get_vertex_from_vertex_iterator(g.get_cluster_vertex_iterator(c));
    shape.add_vertex(path, get_vertex_by_id_(v, vertex_geometry));
  }
}

// Splits the result by dimension in a fixed order: areas first, then edges that no area used, then
// clusters that neither used. Two squares sharing a side give no area but one line, and the ends
// of that line are not repeated as points.
std::vector<int> Topological_operations::topo_operation_polygon_polygon_ex_(int geometry_a,
                                                                            int geometry_b,
                                                                            int vertex_geometry)
{
  Edit_shape& shape = *m_shape;
  const int polygon = shape.create_geometry(Geometry::enum_polygon, shape.get_vertex_description());
  const int polyline =
      shape.create_geometry(Geometry::enum_polyline, shape.get_vertex_description());
  const int multi_point =
      shape.create_geometry(Geometry::enum_multi_point, shape.get_vertex_description());
  dissolve_common_edges_();
  Topo_graph& g = *m_topo_graph;
  const int mark = g.create_user_index_for_half_edges();
  const int cluster_mark = g.create_user_index_for_clusters();
  topo_operation_polygon_polygon_helper_(geometry_a, geometry_b, polygon, vertex_geometry, mark,
                                         cluster_mark);

  // 2 on both sides means that neither face beside the edge is in the result, so the edge does not
  // bound an output area.
  auto both_unused = [&](int e) {
    return g.get_half_edge_user_index(e, mark) == 2 &&
           g.get_half_edge_user_index(g.get_half_edge_twin(e), mark) == 2;
  };
  // Writing 1 takes the edge out of later checks, whether it was written to a line or rejected.
  auto set_pair = [&](int e) {
    g.set_half_edge_user_index(e, mark, 1);
    g.set_half_edge_user_index(g.get_half_edge_twin(e), mark, 1);
  };
  for_each_half_edge_([&](int p, int r) {
    if (both_unused(r)) {
      // Here the edge's own parentage counts, without the faces beside it. A side shared by two
      // polygons carries both ids although each neighbouring face carries just one.
      if (is_good_parentage(g.get_half_edge_parentage(r) & 0x7FFFFFFF)) {
        const int path = shape.insert_path(polyline, -1);
        shape.add_vertex(path, get_vertex_by_id_(select_vertex_(p, shape), vertex_geometry));
        g.set_cluster_user_index(p, cluster_mark, 1);
        int s = r;
        for (;;) {
          const int to = g.get_half_edge_to(s);
          shape.add_vertex(path, get_vertex_by_id_(select_vertex_(to, shape), vertex_geometry));
          set_pair(s);
          g.set_cluster_user_index(to, cluster_mark, 1);
          s = g.get_half_edge_next(s);
          // Stops after a full round or at an edge that an area or an earlier line already used.
          if (s == r || !both_unused(s))
            break;
          if (!is_good_parentage(g.get_half_edge_parentage(s) & 0x7FFFFFFF)) {
            // The edge after the line is unselected; marking it now saves the sweep from examining
            // it again.
            set_pair(s);
            break;
          }
        }
      } else {
        set_pair(r);
      }
    }
  });
  add_unmarked_clusters_(multi_point, cluster_mark, vertex_geometry);
  g.delete_user_index_for_half_edges(mark);
  g.delete_user_index_for_clusters(cluster_mark);
  simplify_output_polygon_(polygon);
  return {multi_point, polyline, polygon};
}

std::vector<int>
Topological_operations::topo_operation_polyline_polyline_or_polygon_ex_(int vertex_geometry)
{
  Edit_shape& shape = *m_shape;
  Topo_graph& g = *m_topo_graph;
  const int polyline =
      shape.create_geometry(Geometry::enum_polyline, shape.get_vertex_description());
  const int multi_point =
      shape.create_geometry(Geometry::enum_multi_point, shape.get_vertex_description());
  const int mark = g.create_user_index_for_half_edges();
  const int cluster_mark = g.create_user_index_for_clusters();
  // Lines have to be extracted before the points, because this call marks the clusters that they
  // cover.
  extract_lines_(polyline, mark, cluster_mark, vertex_geometry);
  add_unmarked_clusters_(multi_point, cluster_mark, vertex_geometry);
  g.delete_user_index_for_half_edges(mark);
  g.delete_user_index_for_clusters(cluster_mark);
  return {multi_point, polyline};
}

// Returns 1 if the envelope lies inside the area, 0 if outside, and -1 if this quick test cannot
// tell. Callers must treat -1 as undecided, not as crossing.
int Topological_operations::envelope_side_of_area_(const Polygon& area, const Envelope_2D& env,
                                                   double tolerance)
{
  // The test below bounds a segment by its two end points, which does not hold for curves.
  if (area.is_empty() || env.is_empty() || area.has_non_linear_segments())
    return -1;
  const Envelope_2D reach = env.get_inflated(tolerance, tolerance);
  Envelope_2D extent;
  area.query_envelope(extent);
  if (!extent.is_intersecting(reach))
    return 0;
  // No boundary inside the reach: the envelope, being connected, lies
  // wholly on one side, and its centre tells which.
  for (int p = 0, n = area.get_path_count(); p < n; ++p) {
    const int start = area.get_path_start(p), end = area.get_path_end(p);
    // Starting from the last vertex brings in the segment that closes the ring.
    Point_2D from = area.get_xy(end - 1);
    for (int v = start; v < end; ++v) {
      const Point_2D to = area.get_xy(v);
      // Compares bounding boxes, not the segments themselves. A diagonal that passes near a corner
      // of the reach may give -1 without touching it, which costs speed but not correctness.
      if (std::max(from.x, to.x) >= reach.xmin && std::min(from.x, to.x) <= reach.xmax &&
          std::max(from.y, to.y) >= reach.ymin && std::min(from.y, to.y) <= reach.ymax)
        return -1;
      from = to;
    }
  }
  const Polygon_utils::Pi_p_result side =
      Polygon_utils::is_point_in_polygon_2D(area, env.get_center(), tolerance);
  return side == Polygon_utils::pi_p_inside ? 1 : side == Polygon_utils::pi_p_outside ? 0 : -1;
}

// The graph layer.

void Topological_operations::set_edit_shape(std::shared_ptr<Edit_shape> shape,
                                            Progress_tracker* progress)
{
  if (!m_topo_graph)
    m_topo_graph.reset(new Topo_graph());
  // Copied before the pointer is moved into the graph on the next line, so the engine and the
  // graph hold the same shape.
  m_shape = shape;
  m_topo_graph->set_edit_shape(std::move(shape), progress, true);
}

void Topological_operations::set_edit_shape_crack_and_cluster(std::shared_ptr<Edit_shape> shape,
                                                              double tolerance,
                                                              Progress_tracker* progress)
{
  // Changes the shape in place, so the handles stay usable while vertices may move or be added.
  Crack_and_cluster::execute(*shape, tolerance, progress);
  // The graph's face parentage needs input areas that are simple under the
  // even-odd rule: rings that cover a stretch twice, spikes and rings of
  // the wrong orientation are settled here, once cracking has put every
  // crossing on a vertex.
  Simplificator::execute_on_polygons(*shape, -1, m_ogc_mode);
  set_edit_shape(std::move(shape), progress);
}

int Topological_operations::dissolve(int a, int b)
{
  const int dim_a = dimension_of_type(m_shape->get_geometry_type(a));
  const int dim_b = dimension_of_type(m_shape->get_geometry_type(b));
  // Of two different dimensions the higher one is the result as it stands; the other input is left
  // out.
  if (dim_b < dim_a)
    return a;
  if (dim_a < dim_b)
    return b;
  set_mask_(a, b, {1, 2, 3});
  switch (dim_a) {
  case 2:
    return topo_operation_polygon_polygon_(a, b, -1);
  case 1:
    return topo_operation_polyline_polyline_or_polygon_(-1);
  case 0:
    return topo_operation_multi_point_();
  default:
    throw_internal_error_exception("");
  }
}

int Topological_operations::intersection(int a, int b)
{
  const int dim_a = dimension_of_type(m_shape->get_geometry_type(a));
  const int dim_b = dimension_of_type(m_shape->get_geometry_type(b));
  set_mask_(a, b, {3});
  // With fewer than two attributes no vertex preference is passed on. Otherwise vertices of a are
  // taken wherever it has one in the cluster.
  const int vsel = m_shape->get_vertex_description()->get_attribute_count() < 2 ? -1 : a;
  if (dim_a == 2 && dim_b == 2)
    return topo_operation_polygon_polygon_(a, b, vsel);
  // Covers line with line and line with area. The combined edge parentage already tells whether a
  // line runs inside an area.
  if ((dim_a == 1 && dim_b > 0) || (dim_b == 1 && dim_a > 0))
    return topo_operation_polyline_polyline_or_polygon_(vsel);
  return topo_operation_multi_point_();
}

// Returns one handle per dimension that can occur: three for two areas, two when a line takes
// part, one for points.
std::vector<int> Topological_operations::intersection_ex(int a, int b)
{
  const int dim_a = dimension_of_type(m_shape->get_geometry_type(a));
  const int dim_b = dimension_of_type(m_shape->get_geometry_type(b));
  set_mask_(a, b, {3});
  const int vsel = m_shape->get_vertex_description()->get_attribute_count() < 2 ? -1 : a;
  if (dim_a == 2 && dim_b == 2)
    return topo_operation_polygon_polygon_ex_(a, b, vsel);
  if ((dim_a == 1 && dim_b > 0) || (dim_b == 1 && dim_a > 0))
    return topo_operation_polyline_polyline_or_polygon_ex_(vsel);
  return {topo_operation_multi_point_()};
}

int Topological_operations::difference(int a, int b)
{
  const int dim_a = dimension_of_type(m_shape->get_geometry_type(a));
  const int dim_b = dimension_of_type(m_shape->get_geometry_type(b));
  // Taking away something of lower dimension leaves a unchanged, as a line has no area to remove
  // from a polygon.
  if (dim_b < dim_a)
    return a;
  set_mask_(a, b, {1});
  if (dim_a == 2 && dim_b == 2)
    return topo_operation_polygon_polygon_(a, b, -1);
  if (dim_a == 1 && (dim_b == 1 || dim_b == 2))
    return topo_operation_polyline_polyline_or_polygon_(-1);
  // Reached for points against any b, and it compares clusters alone. The geometry layer keeps
  // points against lines and areas away from here.
  if (dim_a == 0)
    return topo_operation_multi_point_();
  throw_internal_error_exception("");
}

int Topological_operations::symmetric_difference(int a, int b)
{
  // Both inputs must have the same dimension; a mixed pair ends in the exception.
  // one_operand_result_ settles such pairs before a graph is built.
  const int dim_a = dimension_of_type(m_shape->get_geometry_type(a));
  const int dim_b = dimension_of_type(m_shape->get_geometry_type(b));
  set_mask_(a, b, {1, 2});
  if (dim_a == 2 && dim_b == 2)
    return topo_operation_polygon_polygon_(a, b, -1);
  if (dim_a == 1 && dim_b == 1)
    return topo_operation_polyline_polyline_or_polygon_(-1);
  if (dim_a == 0 && dim_b == 0)
    return topo_operation_multi_point_();
  throw_internal_error_exception("");
}

int Topological_operations::extract_shape(int geometry)
{
  // Selects the geometry's own id alone, so parts that it shares with another geometry, whose
  // parentage combines both ids, are left out.
  const int id = m_topo_graph->get_geometry_id(geometry);
  reset_parentage_mask_(id + 1);
  set_good_parentage_(id);
  switch (dimension_of_type(m_shape->get_geometry_type(geometry))) {
  case 0:
    return topo_operation_multi_point_();
  case 1:
    return topo_operation_polyline_polyline_or_polygon_(-1);
  case 2:
    return topo_operation_polygon_polygon_(geometry, -1, -1);
  default:
    throw_internal_error_exception("");
  }
}

// The geometry layer.

std::shared_ptr<Geometry>
Topological_operations::normalize_input_geometry_(const std::shared_ptr<Geometry>& g)
{
  // Brings the input down to multipoint, polyline or polygon, the types the engine writes. An
  // empty input gives an empty geometry of the matching type. Other types are returned as the same
  // object, so callers must clone before changing the result.
  switch (g->get_geometry_type()) {
  case Geometry::enum_envelope: {
    auto out = std::make_shared<Polygon>(g->get_description());
    if (!g->is_empty())
      out->add_envelope(static_cast<const Envelope&>(*g), false);
    return out;
  }
  case Geometry::enum_point: {
    auto out = std::make_shared<Multi_point>(g->get_description());
    if (!g->is_empty())
      out->add(static_cast<const Point&>(*g));
    return out;
  }
  case Geometry::enum_line: {
    auto out = std::make_shared<Polyline>(g->get_description());
    if (!g->is_empty())
      out->add_segment(static_cast<const Segment&>(*g), true);
    return out;
  }
  default:
    return g;
  }
}

// Settles the output type by the operator. Unions and symmetric differences turn a point into a
// multipoint, while a point input keeps the point type under difference and intersection.
std::shared_ptr<Geometry>
Topological_operations::normalize_result_(const std::shared_ptr<Geometry>& result,
                                          const std::shared_ptr<Geometry>& a,
                                          const std::shared_ptr<Geometry>&, char op)
{
  const int type = result->get_geometry_type();
  if (type == Geometry::enum_envelope || type == Geometry::enum_line)
    return normalize_input_geometry_(result);
  if (type == Geometry::enum_point) {
    if (op == '|' || op == '^')
      return normalize_input_geometry_(result);
    return result;
  }
  // The input was a single point, so at most one point can remain. An empty multipoint becomes an
  // empty point.
  if (type == Geometry::enum_multi_point && a->get_geometry_type() == Geometry::enum_point &&
      (op == '-' || op == '&')) {
    const Multi_point& points = static_cast<const Multi_point&>(*result);
    auto out = std::make_shared<Point>(result->get_description());
    if (!points.is_empty())
      points.get_point_by_val(0, *out);
    return out;
  }
  return result;
}

std::shared_ptr<Geometry> Topological_operations::finish_(const Edit_shape& shape, int handle,
                                                          const std::shared_ptr<Geometry>& a,
                                                          const std::shared_ptr<Geometry>& b,
                                                          char op, double tolerance)
{
  // The type is settled first so that the flags below are set on the object that is returned, with
  // the tolerance the graph was built with.
  std::shared_ptr<Geometry> g = normalize_result_(shape.get_geometry(handle), a, b, op);
  if (Geometry::is_multi_path(g->get_geometry_type())) {
    impl_of(*g).set_is_simple(2, tolerance, false);
    if (g->get_geometry_type() == Geometry::enum_polygon)
      static_cast<const Multi_path_impl&>(*g->get_impl_()).update_OGC_flags_unsafe_();
  }
  return g;
}

// The handles are filled in by reference, and the shape is returned because finish_ needs it to
// read the result.
std::shared_ptr<Edit_shape> Topological_operations::build_graph_(const std::shared_ptr<Geometry>& a,
                                                                 const std::shared_ptr<Geometry>& b,
                                                                 double tolerance,
                                                                 Progress_tracker* progress,
                                                                 int& handle_a, int& handle_b)
{
  auto shape = std::make_shared<Edit_shape>();
  handle_a = shape->add_geometry(*normalize_input_geometry_(a));
  handle_b = shape->add_geometry(*normalize_input_geometry_(b));
  set_edit_shape_crack_and_cluster(shape, tolerance, progress);
  return shape;
}

std::shared_ptr<Geometry> Topological_operations::graph_operation_(
    const std::shared_ptr<Geometry>& a, const std::shared_ptr<Geometry>& b, double tolerance,
    Progress_tracker* progress, Graph_operation op, char op_char)
{
  // A fresh engine per call, so no mask or graph carries over. The shape pointer outlives the
  // operation and still holds the result when finish_ reads it.
  Topological_operations engine;
  int ha, hb;
  const std::shared_ptr<Edit_shape> shape = engine.build_graph_(a, b, tolerance, progress, ha, hb);
  int result = -1;
  switch (op) {
  case op_dissolve:
    result = engine.dissolve(ha, hb);
    break;
  case op_intersection:
    result = engine.intersection(ha, hb);
    break;
  case op_difference:
    result = engine.difference(ha, hb);
    break;
  case op_symmetric_difference:
    result = engine.symmetric_difference(ha, hb);
    break;
  }
  return finish_(*shape, result, a, b, op_char, tolerance);
}

namespace {

double tolerance_of(const std::shared_ptr<Spatial_reference>& sr, const Geometry& a,
                    const Geometry& b)
{
  // The tolerance is derived from the joint extent, so both inputs are measured alike even if one
  // is much larger. Without a spatial reference a null pointer is passed on.
  Envelope_2D env, other;
  a.query_envelope(env);
  b.query_envelope(other);
  env.merge(other);
  return Internal_utils::calculate_tolerance_from_geometry(sr.get(), env, true);
}

bool is_point_kind(const Geometry& g)
{
  return g.get_geometry_type() == Geometry::enum_point ||
         g.get_geometry_type() == Geometry::enum_multi_point;
}

} // namespace

// Answers a union or symmetric difference that needs no graph, and returns null if both inputs
// must be combined. In that case they are non-empty and of equal dimension.
std::shared_ptr<Geometry>
Topological_operations::one_operand_result_(const std::shared_ptr<Geometry>& a,
                                            const std::shared_ptr<Geometry>& b, char op)
{
  const int dim_a = dimension_of(*a), dim_b = dimension_of(*b);
  // Dimension is compared before emptiness, so an empty polygon is returned ahead of a line that
  // is not empty.
  if (dim_b < dim_a)
    return normalize_result_(normalize_input_geometry_(a), a, b, op);
  if (dim_a < dim_b || a->is_empty())
    return normalize_result_(normalize_input_geometry_(b), a, b, op);
  if (b->is_empty())
    return normalize_result_(normalize_input_geometry_(a), a, b, op);
  return nullptr;
}

std::shared_ptr<Geometry> Topological_operations::dissolve(
    const std::shared_ptr<Geometry>& a, const std::shared_ptr<Geometry>& b,
    const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* progress)
{
  if (std::shared_ptr<Geometry> one = one_operand_result_(a, b, '|'))
    return one;
  const double t = tolerance_of(sr, *a, *b);
  Envelope_2D env_a, env_b;
  a->query_envelope(env_a);
  b->query_envelope(env_b);
  // Further apart than the tolerance, the inputs cannot share a cluster, so the union is a plain
  // joining of their parts.
  if (!env_a.is_intersecting(env_b.get_inflated(t, t))) {
    const std::shared_ptr<Geometry> na = normalize_input_geometry_(a),
                                    nb = normalize_input_geometry_(b);
    // Normalizing may return the caller's own object, and the parts of b are about to be added to
    // it.
    std::shared_ptr<Geometry> out(na->clone());
    const int type = out->get_geometry_type();
    if (type == Geometry::enum_polyline || type == Geometry::enum_polygon)
      static_cast<Multi_path&>(*out).add(static_cast<const Multi_path&>(*nb), false);
    else if (type == Geometry::enum_multi_point)
      static_cast<Multi_point&>(*out).add(static_cast<const Multi_vertex_geometry&>(*nb), 0, -1);
    else
      throw_internal_error_exception("");
    return out;
  }
  return graph_operation_(a, b, t, progress, op_dissolve, '|');
}

// Returns null if the envelopes come close enough for the intersection to need work, otherwise an
// empty result.
std::shared_ptr<Geometry> Topological_operations::apart_for_intersection_(
    const std::shared_ptr<Geometry>& a, const std::shared_ptr<Geometry>& b, double tolerance)
{
  Envelope_2D env_a, env_b;
  a->query_envelope(env_a);
  b->query_envelope(env_b);
  const double grow = tolerance * disjoint_intersection_factor;
  if (env_a.is_intersecting(env_b.get_inflated(grow, grow)))
    return nullptr;
  // An intersection cannot have a higher dimension than its lower input, so a line against a
  // polygon gives an empty polyline. On a tie the type of a is used.
  const std::shared_ptr<Geometry>& lower = dimension_of(*b) < dimension_of(*a) ? b : a;
  return normalize_result_(
      normalize_input_geometry_(std::shared_ptr<Geometry>(lower->create_instance())), a, b, '&');
}

std::shared_ptr<Geometry> Topological_operations::intersection(
    const std::shared_ptr<Geometry>& a, const std::shared_ptr<Geometry>& b,
    const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* progress)
{
  const double t = tolerance_of(sr, *a, *b);
  if (std::shared_ptr<Geometry> apart = apart_for_intersection_(a, b, t))
    return apart;
  // A point or multipoint against a line or an area is answered by point
  // tests: the graph compares clusters only and would miss a point lying
  // inside an area.
  if (is_point_kind(*a) && dimension_of(*b) > 0) {
    // The original pointer is passed on, so a point that is kept comes back as the same object.
    if (a->get_geometry_type() == Geometry::enum_point)
      return intersection(std::static_pointer_cast<Point>(a), b, t);
    return intersection(std::static_pointer_cast<Multi_point>(a), b, t);
  }
  if (is_point_kind(*b) && dimension_of(*a) > 0) {
    if (b->get_geometry_type() == Geometry::enum_multi_point)
      return intersection(std::static_pointer_cast<Multi_point>(b), a, t);
    // The graph would give the points of B as a multipoint here.
    return normalize_input_geometry_(intersection(std::static_pointer_cast<Point>(b), a, t));
  }
  return graph_operation_(a, b, t, progress, op_intersection, '&');
}

std::vector<std::shared_ptr<Geometry>> Topological_operations::intersection_ex(
    const std::shared_ptr<Geometry>& a, const std::shared_ptr<Geometry>& b,
    const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* progress)
{
  // The slot is the dimension: 0 for points, 1 for lines, 2 for areas. Slots that the operation
  // does not fill stay null, so callers must check before using them.
  std::vector<std::shared_ptr<Geometry>> out(3);
  auto put = [&out](const std::shared_ptr<Geometry>& g) {
    out[static_cast<std::size_t>(g->get_dimension())] = g;
  };
  const double t = tolerance_of(sr, *a, *b);
  if (std::shared_ptr<Geometry> apart = apart_for_intersection_(a, b, t)) {
    put(apart);
    return out;
  }
  // Point tests yield a single result, so one slot is filled.
  if ((is_point_kind(*a) && dimension_of(*b) > 0) || (is_point_kind(*b) && dimension_of(*a) > 0)) {
    put(intersection(a, b, sr, progress));
    return out;
  }
  Topological_operations engine;
  int ha, hb;
  const std::shared_ptr<Edit_shape> shape = engine.build_graph_(a, b, t, progress, ha, hb);
  for (int handle : engine.intersection_ex(ha, hb))
    put(finish_(*shape, handle, a, b, '&', t));
  return out;
}

std::shared_ptr<Geometry> Topological_operations::difference(
    const std::shared_ptr<Geometry>& a, const std::shared_ptr<Geometry>& b,
    const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* progress)
{
  // Nothing to remove, or nothing that could change a. A point a passes through a multipoint here
  // and is turned back into a point by normalize_result_.
  if (a->is_empty() || b->is_empty() || dimension_of(*b) < dimension_of(*a))
    return normalize_result_(normalize_input_geometry_(a), a, b, '-');
  Envelope_2D env_a, env_b;
  a->query_envelope(env_a);
  b->query_envelope(env_b);
  if (!env_a.is_intersecting(env_b))
    return normalize_result_(normalize_input_geometry_(a), a, b, '-');
  const double t = tolerance_of(sr, *a, *b);
  // As for the intersection: points against lines and areas are tested, not
  // overlaid.
  if (is_point_kind(*a) && dimension_of(*b) > 0) {
    if (a->get_geometry_type() == Geometry::enum_point)
      return difference(std::static_pointer_cast<Point>(a), b, t);
    return difference(std::static_pointer_cast<Multi_point>(a), b, t);
  }
  return graph_operation_(a, b, t, progress, op_difference, '-');
}

std::shared_ptr<Geometry> Topological_operations::symmetric_difference(
    const std::shared_ptr<Geometry>& a, const std::shared_ptr<Geometry>& b,
    const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* progress)
{
  if (std::shared_ptr<Geometry> one = one_operand_result_(a, b, '^'))
    return one;
  const double t = tolerance_of(sr, *a, *b);
  return graph_operation_(a, b, t, progress, op_symmetric_difference, '^');
}

// Points.

std::shared_ptr<Geometry> Topological_operations::intersection(const std::shared_ptr<Point>& a,
                                                               const std::shared_ptr<Point>& b,
                                                               double tolerance)
{
  if (a->is_empty() || b->is_empty())
    return std::shared_ptr<Geometry>(a->create_instance());
  // Two points within the tolerance give one merged point, a new object. Both are passed with the
  // same figures, so neither is favoured.
  if (Crack_and_cluster::non_empty_points_need_to_cluster(tolerance, *a, *b))
    return std::make_shared<Point>(
        Crack_and_cluster::cluster_non_empty_points(*a, *b, 1.0, 1, 1.0, 1));
  return std::shared_ptr<Geometry>(a->create_instance());
}

std::shared_ptr<Geometry> Topological_operations::difference(const std::shared_ptr<Point>& a,
                                                             const std::shared_ptr<Point>& b,
                                                             double tolerance)
{
  if (a->is_empty())
    return std::shared_ptr<Geometry>(a->create_instance());
  // The caller's own point is returned, not a copy.
  if (b->is_empty() || !Crack_and_cluster::non_empty_points_need_to_cluster(tolerance, *a, *b))
    return a;
  return std::shared_ptr<Geometry>(a->create_instance());
}

std::shared_ptr<Geometry> Topological_operations::intersection(const std::shared_ptr<Point>& a,
                                                               const std::shared_ptr<Geometry>& b,
                                                               double tolerance)
{
  return process_point_intersect_or_diff_(a, b, tolerance, true);
}

std::shared_ptr<Geometry> Topological_operations::difference(const std::shared_ptr<Point>& a,
                                                             const std::shared_ptr<Geometry>& b,
                                                             double tolerance)
{
  return process_point_intersect_or_diff_(a, b, tolerance, false);
}

std::shared_ptr<Geometry>
Topological_operations::intersection(const std::shared_ptr<Multi_point>& a,
                                     const std::shared_ptr<Geometry>& b, double tolerance)
{
  return process_multi_point_intersect_or_diff_(a, b, tolerance, true);
}

std::shared_ptr<Geometry> Topological_operations::difference(const std::shared_ptr<Multi_point>& a,
                                                             const std::shared_ptr<Geometry>& b,
                                                             double tolerance)
{
  return process_multi_point_intersect_or_diff_(a, b, tolerance, false);
}

namespace {

void classify(const Geometry& b, const Point_2D* points, int count, double tolerance,
              Polygon_utils::Pi_p_result* results)
{
  // Dimensions other than 2 go to the line test, so callers check for 1 or 2 first. The results
  // array must have room for count entries.
  if (b.get_dimension() == 2)
    Polygon_utils::test_points_in_area_2D(b, points, count, tolerance, results);
  else
    Polygon_utils::test_points_on_line_2D(b, points, count, tolerance, results);
}

} // namespace

std::shared_ptr<Geometry>
Topological_operations::process_point_intersect_or_diff_(const std::shared_ptr<Point>& a,
                                                         const std::shared_ptr<Geometry>& b,
                                                         double tolerance, bool intersect)
{
  if (a->is_empty())
    return std::shared_ptr<Geometry>(a->create_instance());
  // An empty b contains nothing: the intersection is empty and the difference is a itself.
  if (b->is_empty())
    return intersect ? std::shared_ptr<Geometry>(a->create_instance())
                     : std::shared_ptr<Geometry>(a);
  const int dim = b->get_dimension();
  if (dim != 1 && dim != 2)
    throw_internal_error_exception("");
  const Point_2D p = a->get_xy();
  Polygon_utils::Pi_p_result result;
  classify(*b, &p, 1, tolerance, &result);
  // A point on the boundary counts as met: the intersection keeps it and the difference drops it.
  // So for the same inputs exactly one of the two keeps the point.
  const bool keep =
      intersect ? result != Polygon_utils::pi_p_outside : result == Polygon_utils::pi_p_outside;
  return keep ? std::shared_ptr<Geometry>(a) : std::shared_ptr<Geometry>(a->create_instance());
}

std::shared_ptr<Geometry> Topological_operations::process_multi_point_intersect_or_diff_(
    const std::shared_ptr<Multi_point>& a, const std::shared_ptr<Geometry>& b, double tolerance,
    bool intersect)
{
  // The new object is released from its first owner and taken over by the shared pointer, with a
  // cast to the type that create_instance gives for a multipoint.
  std::shared_ptr<Multi_point> out(static_cast<Multi_point*>(a->create_instance().release()));
  const int dim = b->get_dimension();
  if (dim != 1 && dim != 2)
    throw_internal_error_exception("");
  // Points are tested in blocks with fixed arrays on the stack: 250 points make blocks of 100, 100
  // and 50.
  constexpr int batch = 100;
  Point_2D points[batch];
  Polygon_utils::Pi_p_result results[batch];
  const int n = a->get_point_count();
  bool dropped_any = false;
  // The first index not yet copied or dropped. It carries over from block to block, so a run of
  // kept points may cross a block boundary.
  int run_start = 0;
  for (int from = 0; from < n; from += batch) {
    const int count = std::min(batch, n - from);
    a->query_coordinates(points, count, from, from + count);
    classify(*b, points, count, tolerance, results);
    for (int i = 0; i < count; ++i) {
      const bool outside = results[i] == Polygon_utils::pi_p_outside;
      if (intersect ? !outside : outside)
        continue;
      const int index = from + i;
      // Copies the kept points before the dropped one. With 5 points and index 2 dropped, points 0
      // and 1 are added and the next run starts at 3. Two dropped points in a row add nothing in
      // between.
      if (index > run_start)
        out->add(*a, run_start, index);
      run_start = index + 1;
      dropped_any = true;
    }
  }
  // Nothing was dropped, so the input is returned as the same object and the empty out is
  // discarded.
  if (!dropped_any)
    return a;
  // Adds the kept points after the last dropped one; -1 stands for the end. If the last point
  // itself was dropped, run_start equals n and there is nothing left.
  if (run_start < n)
    out->add(*a, run_start, -1);
  return out;
}

} // namespace Geometry
} // namespace Wexo_ostrel

// Topology graph: clusters, half-edge pairs, their order around each
// cluster, the face chains, edge deletion and the user-index columns.
#include "topology/topo_graph.h"

#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/progress_tracker.h"
#include "geometry/segment_buffer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// A segment of the input as the pairing of coincident segments needs it:
// its clusters' indices in order, its start vertex, and in bits its
// geometry's id, whether it starts at lo and whether it is a polygon's.
struct Segment_record {
  // The three masks share no bit, so an id and both flags can be or-ed together and taken apart
  // again without loss.
  static constexpr unsigned id_bits = 0x3FFFFFFFu; // ids stop below 1 << 30
  static constexpr unsigned from_lo_bit = 0x40000000u;
  static constexpr unsigned polygon_bit = 0x80000000u;
  int lo, hi;
  int vertex;
  unsigned bits;
};

// The grouping's arrays, kept per thread from one graph to the next so
// that their pages are not faulted in afresh by every overlay; past a few
// megabytes they are given back.
struct Segment_scratch {
  std::vector<Segment_record> segs, sorted;
  std::vector<int> starts;
  void release_if_large()
  {
    constexpr std::size_t kept_max = std::size_t(1) << 18; // records, 4 MB
    if (segs.capacity() > kept_max || sorted.capacity() > kept_max ||
        starts.capacity() > kept_max) {
      // Swapping with an empty temporary frees the storage, which clear would keep. One large
      // array is enough to release all three.
      std::vector<Segment_record>().swap(segs);
      std::vector<Segment_record>().swap(sorted);
      std::vector<int>().swap(starts);
    }
  }
};

thread_local Segment_scratch segment_scratch;

} // namespace

Topo_graph::~Topo_graph()
{
  remove_shape();
}

void Topo_graph::set_edit_shape(std::shared_ptr<Edit_shape> shape, Progress_tracker* tracker,
                                bool sweep)
{
  set_edit_shape_impl_(std::move(shape), enum_input_mode_build_graph, -1, tracker, sweep);
}

void Topo_graph::set_and_simplify_edit_shape_alternate(std::shared_ptr<Edit_shape> shape,
                                                       int geometry, Progress_tracker* tracker)
{
  // Read before the shape is moved away in the call below, which would leave this pointer null.
  bool polygon = shape->get_geometry_type(geometry) == Geometry::enum_polygon;
  set_edit_shape_impl_(std::move(shape), enum_input_mode_simplify_alternate, geometry, tracker,
                       polygon);
}

void Topo_graph::set_and_simplify_edit_shape_winding(std::shared_ptr<Edit_shape> shape,
                                                     int geometry, Progress_tracker* tracker)
{
  set_edit_shape_impl_(std::move(shape), enum_input_mode_simplify_winding, geometry, tracker, true);
}

void Topo_graph::remove_shape()
{
  if (m_shape == nullptr)
    return;
  // The columns belong to the shape, so they must go before the pointer is reset. An index still
  // at -1 was not created, which happens when a build fails part way and its guard calls this.
  for (int* index : {&m_geometry_id_index, &m_cluster_index, &m_half_edge_index}) {
    if (*index == -1)
      continue;
    if (index == &m_geometry_id_index)
      m_shape->remove_geometry_user_index(*index);
    else
      m_shape->remove_user_index(*index);
    *index = -1;
  }
  m_shape.reset();
  m_clusters.delete_all(true);
  m_vertex_nodes.delete_all(true);
  m_half_edges.delete_all(true);
  m_chains.delete_all(true);
  m_edge_indices.clear();
  m_cluster_indices.clear();
  m_chain_indices.clear();
  m_candidate_parentage.clear();
  m_winding.clear();
  m_even_odd.clear();
  m_cluster_xy.clear();
  m_chain_areas.clear();
  m_chain_perimeters.clear();
  m_first_cluster = m_last_cluster = -1;
  m_first_chain = m_last_chain = -1;
  m_universe_chain = -1;
  m_universe_id = 0;
}

int Topo_graph::get_geometry_id(int geometry) const
{
  // A geometry left out of the build has no id and gives 0, which adds nothing when ids are or-ed
  // into a parentage.
  int id = m_shape->get_geometry_user_index(geometry, m_geometry_id_index);
  return id == -1 ? 0 : id;
}

void Topo_graph::set_edit_shape_impl_(std::shared_ptr<Edit_shape> shape, Enum_input_mode mode,
                                      int geometry, Progress_tracker* tracker, bool sweep)
{
  // Comes before remove_shape, so that an exception here leaves the graph built earlier as it was.
  shape->check_no_curves_(); // the graph is built of straight edges only
  remove_shape();
  m_shape = std::move(shape);
  // Whatever fails below, the shape keeps no column of the graph's.
  struct Failure_guard {
    Topo_graph* graph;
    bool done = false;
    ~Failure_guard()
    {
      if (!done)
        graph->remove_shape();
    }
  } guard{this};

  m_geometry_id_index = m_shape->create_geometry_user_index();
  Dynamic_array<int, 10> vertices;
  vertices.set_capacity(m_shape->get_total_point_count());
  int id = 1;
  int path_total = 0;
  for (int g = m_shape->get_first_geometry(); g != -1; g = m_shape->get_next_geometry(g)) {
    if (geometry != -1 && g != geometry)
      continue;
    // Ids are single bits, so a set of geometries fits one int: the first three get 1, 2 and 4,
    // and the universe then gets 8, the next free bit.
    if (id == (1 << 30))
      throw_invalid_argument_exception(""); // at most 30 geometries
    m_shape->set_geometry_user_index(g, m_geometry_id_index, id);
    id <<= 1;
    for (int p = m_shape->get_first_path(g); p != -1; p = m_shape->get_next_path(p)) {
      int v = m_shape->get_first_vertex(p);
      // Counts vertices instead of waiting for -1, so one loop serves closed rings and open paths
      // alike.
      for (int i = 0, n = m_shape->get_path_size(p); i < n; ++i, v = m_shape->get_next_vertex(v))
        vertices.add(v);
    }
    if (Geometry::is_multi_path(m_shape->get_geometry_type(g)))
      path_total += m_shape->get_path_count(g);
  }
  m_universe_id = id;
  m_simplified_geometry_id = geometry == -1 ? 0 : 1;
  // Brings vertices at equal points next to each other, which create_clusters_ relies on: it
  // compares a vertex with the latest cluster and no other.
  m_shape->sort_vertices_simple_by_y_(vertices, 0, vertices.size());

  const int n = vertices.size();
  m_vertex_nodes.set_capacity(n);
  m_clusters.set_capacity(n + 10);
  // A vertex starts at most one segment, and a segment needs at most one pair, so two half-edges
  // per vertex are enough.
  m_half_edges.set_capacity(2 * (n + 16));
  m_chains.set_capacity(std::max(path_total, 32));
  geometry_progress(tracker);
  m_cluster_index = m_shape->create_user_index();
  // The order of these steps is fixed: half-edges look up the clusters of their ends, the sort
  // completes the next and prev links, and the chains are walked along those links.
  create_clusters_(vertices, tracker);
  create_half_edges_(vertices, mode);
  sort_half_edges_by_angle_();
  build_chains_(mode);
  if (sweep && !plane_sweep_parentage_(mode, tracker)) {
    // Such faces come of cracking under a tolerance far below the
    // coordinates' precision, which is what the extent of NaN vertices
    // gives: the shape is emptied, as crack and cluster empties what it
    // cannot order, and the graph is built again over what is left.
    std::shared_ptr<Edit_shape> kept = m_shape;
    // The local pointer keeps the shape alive while the graph lets go of it and removes its
    // columns.
    remove_shape();
    // The nested call has its own guard. Without this, the guard of this call would tear down the
    // rebuilt graph on return.
    guard.done = true;
    kept->remove_all_paths();
    set_edit_shape_impl_(std::move(kept), mode, geometry, tracker, sweep);
    return;
  }
  m_candidate_parentage.clear();
  m_winding.clear();
  m_even_odd.clear();
  guard.done = true;
}

void Topo_graph::create_clusters_(Dynamic_array<int, 10>& vertices, Progress_tracker* tracker)
{
  int cluster = -1;
  m_cluster_xy.reserve(static_cast<std::size_t>(vertices.size()));
  // Vertices come in y order, so geometries alternate: remember the last.
  int last_geometry = -1, last_id = 0;
  for (int i = 0; i < vertices.size(); ++i) {
    int v = vertices[i];
    const int g = m_shape->get_geometry_from_vertex(v);
    if (g != last_geometry) {
      last_geometry = g;
      last_id = get_geometry_id(g);
    }
    const Point_2D& p = m_shape->get_xy(v);
    // The comparison is exact: points that differ in the last bit become separate clusters, so any
    // snapping must be done before the build.
    if (cluster == -1 || !(p == xy_(cluster))) {
      cluster = m_clusters.new_element();
      const std::size_t index = static_cast<std::size_t>(m_clusters.element_to_index(cluster));
      // A fresh store numbers its records 0, 1, 2, ...
      if (m_cluster_xy.size() == index)
        m_cluster_xy.push_back(p);
      else {
        // A handle out of sequence lands here; its row is made if needed, so that xy_ can find the
        // point by the cluster's index.
        if (m_cluster_xy.size() < index)
          m_cluster_xy.resize(index + 1);
        m_cluster_xy[index] = p;
      }
      set_(m_clusters, cluster, c_parentage, 0);
      // Appends to the cluster list, which thus keeps the sorted order of the vertices.
      set_(m_clusters, cluster, c_prev, m_last_cluster);
      if (m_last_cluster == -1)
        m_first_cluster = cluster;
      else
        set_(m_clusters, m_last_cluster, c_next, cluster);
      m_last_cluster = cluster;
    }
    // Overwritten by each vertex of the cluster, so the last one stays as its representative. The
    // parentage gathers ids instead: vertices of geometries 1 and 2 give 3.
    set_(m_clusters, cluster, c_vertex, v);
    set_(m_clusters, cluster, c_parentage, get_cluster_parentage(cluster) | last_id);
    // A list node holds a vertex and the next node. The new one goes in front, so a cluster lists
    // its vertices in reverse of the sorted order.
    int node = m_vertex_nodes.new_element();
    set_(m_vertex_nodes, node, 0, v);
    set_(m_vertex_nodes, node, 1, get_cluster_vertex_iterator(cluster));
    set_(m_clusters, cluster, c_vertices, node);
    m_shape->set_user_index(v, m_cluster_index, cluster);
  }
  geometry_progress(tracker);
}

void Topo_graph::create_half_edges_(const Dynamic_array<int, 10>& vertices, Enum_input_mode mode)
{
  // Coincident segments (the same two clusters, either direction) become one
  // edge pair: group the segments by their cluster pair first. Each segment
  // keeps what the pairing below needs, read from the shape once.
  Segment_scratch& scratch = segment_scratch;
  std::vector<Segment_record>& segs = scratch.segs;
  segs.clear();
  segs.reserve(static_cast<std::size_t>(vertices.size()));
  // Vertices come in y order, so geometries alternate: remember the last.
  int last_geometry = -1, last_type = 0;
  unsigned last_bits = 0;
  for (int i = 0; i < vertices.size(); ++i) {
    int v = vertices[i];
    int g = m_shape->get_geometry_from_vertex(v);
    if (g != last_geometry) {
      last_geometry = g;
      last_type = m_shape->get_geometry_type(g);
      last_bits = static_cast<unsigned>(get_geometry_id(g)) |
                  (last_type == Geometry::enum_polygon ? Segment_record::polygon_bit : 0u);
    }
    if (!Geometry::is_multi_path(last_type))
      continue;
    int next = m_shape->get_next_vertex(v);
    // The last vertex of an open path starts no segment.
    if (next == -1)
      continue;
    int a = m_clusters.element_to_index(get_cluster_from_vertex(v));
    int b = m_clusters.element_to_index(get_cluster_from_vertex(next));
    if (a == b)
      continue; // a segment within one cluster has no direction
    // The pair is stored in index order and the bit keeps the direction, so both directions group
    // together: a segment from cluster 7 to 3 has lo 3, hi 7 and the bit clear.
    segs.push_back({std::min(a, b), std::max(a, b), v,
                    last_bits | (a < b ? Segment_record::from_lo_bit : 0u)});
  }
  // Order by (lo, hi, input order). Cluster indices are dense, so a
  // counting pass by lo does most of it in linear time; the segments that
  // share a lo are then put in hi order by a stable sort, which keeps their
  // input order.
  {
    std::vector<int>& starts = scratch.starts;
    // Counts go one row up, so that the running sum turns them into start positions. With three
    // clusters and lo values 0, 2, 0 the counts are 0, 2, 0, 1 and the starts 0, 2, 2, 3.
    starts.assign(m_cluster_xy.size() + 1, 0);
    for (const Segment_record& seg : segs)
      ++starts[static_cast<std::size_t>(seg.lo) + 1];
    for (std::size_t c = 1; c < starts.size(); ++c)
      starts[c] += starts[c - 1];
    std::vector<Segment_record>& sorted = scratch.sorted;
    sorted.resize(segs.size());
    // Each placement moves the start of its lo forward, so segments with the same lo land in input
    // order.
    for (const Segment_record& seg : segs)
      sorted[static_cast<std::size_t>(starts[static_cast<std::size_t>(seg.lo)]++)] = seg;
    segs.swap(sorted);
    for (std::size_t i = 0; i < segs.size();) {
      std::size_t j = i + 1;
      while (j < segs.size() && segs[j].lo == segs[i].lo)
        ++j;
      if (j - i > 16) {
        // A hub with many edges: insertion would be quadratic.
        std::stable_sort(
            segs.begin() + static_cast<std::ptrdiff_t>(i),
            segs.begin() + static_cast<std::ptrdiff_t>(j),
            [](const Segment_record& x, const Segment_record& y) { return x.hi < y.hi; });
      } else {
        // The strict comparison leaves equal hi values in input order. That matters because the
        // first segment of a group sets the direction of its edge pair.
        for (std::size_t k = i + 1; k < j; ++k)
          for (std::size_t m = k; m > i && segs[m - 1].hi > segs[m].hi; --m)
            std::swap(segs[m - 1], segs[m]);
      }
      i = j;
    }
  }
  // Runs when the function is left, by an exception too. It cannot run earlier, since the pairing
  // below still reads segs.
  struct Release_large_scratch {
    Segment_scratch& scratch;
    ~Release_large_scratch() { scratch.release_if_large(); }
  } release_large_scratch{scratch};

  m_half_edge_index = m_shape->create_user_index();
  // Large enough for the case where no two segments coincide and each gets its own pair of
  // half-edges.
  const std::size_t capacity = 2 * segs.size() + 2;
  m_candidate_parentage.assign(capacity, 0);
  if (mode == enum_input_mode_simplify_winding)
    m_winding.assign(capacity, 0);
  if (mode == enum_input_mode_simplify_alternate)
    m_even_odd.assign(capacity, 0);

  auto link_at_origin = [this](int e) {
    // Rings of leaving edges through twin->next; ordered later by angle.
    int c = get_half_edge_origin(e);
    int t = get_half_edge_twin(e);
    int h = get_cluster_half_edge(c);
    // The first edge at a cluster forms a ring of one: its twin leads straight back to it.
    if (h == -1) {
      set_(m_clusters, c, c_half_edge, e);
      set_(m_half_edges, t, h_next, e);
    } else {
      // Puts e right after h: the twin of h led to some edge x and now leads to e, while the twin
      // of e leads to x. The prev links stay unset until sort_half_edges_by_angle_.
      int th = get_half_edge_twin(h);
      set_(m_half_edges, t, h_next, get_half_edge_next(th));
      set_(m_half_edges, th, h_next, e);
    }
  };
  auto add_vertex_node = [this](int e, int v) {
    int node = m_vertex_nodes.new_element();
    set_(m_vertex_nodes, node, 0, v);
    set_(m_vertex_nodes, node, 1, get_half_edge_vertex_iterator(e));
    set_(m_half_edges, e, h_vertices, node);
  };

  for (std::size_t i = 0; i < segs.size();) {
    std::size_t j = i;
    while (j < segs.size() && segs[j].lo == segs[i].lo && segs[j].hi == segs[i].hi)
      ++j;
    // The pair's first half-edge e runs the way of the group's first segment; the others are
    // judged against that direction.
    const bool first_from_lo = (segs[i].bits & Segment_record::from_lo_bit) != 0;
    const int from =
        (first_from_lo ? segs[i].lo : segs[i].hi) + 1; // cluster handles are indices plus one
    const int to = (first_from_lo ? segs[i].hi : segs[i].lo) + 1;
    int e = m_half_edges.new_element();
    int t = m_half_edges.new_element();
    set_(m_half_edges, e, h_origin, from);
    set_(m_half_edges, t, h_origin, to);
    set_(m_half_edges, e, h_twin, t);
    set_(m_half_edges, t, h_twin, e);
    // Zero means that no face has been assigned yet; build_chains_ starts a new chain where it
    // finds it.
    set_(m_half_edges, e, h_chain, 0);
    set_(m_half_edges, t, h_chain, 0);
    const std::size_t ie = static_cast<std::size_t>(he_index_(e));
    const std::size_t it = static_cast<std::size_t>(he_index_(t));
    bool e_up = compare_points_yx_(xy_(from), xy_(to)) < 0;
    int parentage = 0;
    for (std::size_t k = i; k < j; ++k) {
      const Segment_record& seg = segs[k];
      const int id = static_cast<int>(seg.bits & Segment_record::id_bits);
      const bool polygon = (seg.bits & Segment_record::polygon_bit) != 0;
      const bool along = ((seg.bits & Segment_record::from_lo_bit) != 0) == first_from_lo;
      add_vertex_node(along ? e : t, seg.vertex); // the half-edge in the segment's direction
      // Both half-edges share this value: the ids of all geometries with a segment here, and the
      // top bit if one of them is a polygon.
      parentage |= id | (polygon ? static_cast<int>(0x80000000u) : 0);
      if (mode == enum_input_mode_build_graph) {
        // The id goes to the half-edge that runs with the ring and not to its twin, so that
        // build_chains_ gathers it for the face on that side alone.
        if (polygon)
          m_candidate_parentage[along ? ie : it] |= id;
      } else if (mode == enum_input_mode_simplify_winding) {
        // The count is kept on the upward half-edge: an upward segment adds 1 there and a downward
        // one takes 1 away. Two coincident segments in opposite directions thus leave 0.
        bool up = along ? e_up : !e_up;
        if (up)
          m_winding[along ? ie : it] += 1;
        else
          m_winding[along ? it : ie] -= 1;
      } else {
        // Direction does not matter for the even-odd rule, so both sides count every segment of
        // the group.
        m_even_odd[ie] += 1;
        m_even_odd[it] += 1;
      }
    }
    set_(m_half_edges, e, h_parentage, parentage);
    set_(m_half_edges, t, h_parentage, parentage);
    // Vertices of coincident segments are mapped to their half-edge; a lone segment's vertex gets
    // no entry in this column.
    if (j - i > 1) {
      for (int h : {e, t})
        for (int n = get_half_edge_vertex_iterator(h); n != -1;
             n = get_next_cluster_vertex_iterator(n))
          m_shape->set_user_index(get_vertex_from_vertex_iterator(n), m_half_edge_index, h);
    }
    // Needs the origins and twins set above, as the ring round a cluster runs through the twins.
    link_at_origin(e);
    link_at_origin(t);
    i = j;
  }
}

int Topo_graph::compare_edge_angles_(int a, int b) const
{
  // Edges to the same cluster have the same direction, so no vectors are needed. Both edges must
  // leave the same cluster, since the origin of a serves for the two of them.
  if (a == b || get_half_edge_to(a) == get_half_edge_to(b))
    return 0;
  Point_2D o = get_half_edge_from_xy(a);
  return Point_2D::compare_vectors(get_half_edge_to_xy(a) - o, get_half_edge_to_xy(b) - o);
}

void Topo_graph::sort_half_edges_by_angle_()
{
  Dynamic_array<int, 10> edges;
  for (int c = m_first_cluster; c != -1; c = get_next_cluster(c)) {
    int h = get_cluster_half_edge(c);
    if (h == -1)
      continue;
    // Most clusters join two edges: the ring round the cluster is already
    // the one either order makes, and only which edge comes first needs
    // the angle.
    const int second = get_half_edge_next(get_half_edge_twin(h));
    // True for exactly two edges: the step from h reaches another edge and the next step comes
    // back. A single edge fails the first test and takes the general path below.
    if (second != h && get_half_edge_next(get_half_edge_twin(second)) == h) {
      if (compare_edge_angles_(h, second) > 0)
        set_(m_clusters, c, c_half_edge, second);
      // The next links are already right, so just the prev links are filled in to mirror them.
      set_(m_half_edges, second, h_prev, get_half_edge_twin(h));
      set_(m_half_edges, h, h_prev, get_half_edge_twin(second));
      continue;
    }
    edges.clear();
    int e = h;
    // The edges are collected before any link changes, because the ring being walked is the one
    // rewritten below.
    do {
      edges.add(e);
      e = get_half_edge_next(get_half_edge_twin(e));
    } while (e != h);
    if (edges.size() > 2) {
      std::sort(edges.data(), edges.data() + edges.size(),
                [this](int a, int b) { return compare_edge_angles_(a, b) < 0; });
    }
    // Counterclockwise order keeps each face on the right of its edges.
    const int n = edges.size();
    // With edges A, B, C in angle order, the twin of A leads to B, that of B to C and that of C to
    // A. A face arriving along one edge so leaves by the next.
    for (int i = 0; i < n; ++i) {
      int p = edges[i];
      int next = edges[(i + 1) % n];
      int tp = get_half_edge_twin(p);
      set_(m_half_edges, tp, h_next, next);
      set_(m_half_edges, next, h_prev, tp);
    }
    set_(m_clusters, c, c_half_edge, edges[0]);
  }
}

void Topo_graph::build_chains_(Enum_input_mode mode)
{
  for (int c = m_first_cluster; c != -1; c = get_next_cluster(c)) {
    int h = get_cluster_half_edge(c);
    if (h == -1)
      continue;
    int e = h;
    do {
      // Edges already walked as part of a face are skipped, so a half-edge belongs to one chain.
      // Following next comes back to e, because each half-edge is the next of exactly one other or
      // of itself.
      if (get_half_edge_chain(e) == 0) {
        int chain = new_chain_();
        set_(m_chains, chain, ch_half_edge, e);
        int parentage = 0;
        int x = e;
        do {
          set_(m_half_edges, x, h_chain, chain);
          // The face takes the ids of its whole boundary: edges marked 1, 0 and 2 give 3. In the
          // two simplify modes it stays 0 at this step.
          if (mode == enum_input_mode_build_graph)
            parentage |= m_candidate_parentage[static_cast<std::size_t>(he_index_(x))];
          x = get_half_edge_next(x);
        } while (x != e);
        set_(m_chains, chain, ch_parentage, parentage);
      }
      e = get_half_edge_next(get_half_edge_twin(e));
    } while (e != h);
  }
  // Made last, so its index plus one is the number of chains. It has no half-edge and infinite
  // size; for the faces, NaN stands for an area or perimeter not known.
  m_universe_chain = new_chain_();
  const std::size_t n = static_cast<std::size_t>(chain_index_(m_universe_chain)) + 1;
  m_chain_areas.assign(n, std::numeric_limits<double>::quiet_NaN());
  m_chain_perimeters.assign(n, std::numeric_limits<double>::quiet_NaN());
  m_chain_areas.back() = std::numeric_limits<double>::infinity();
  m_chain_perimeters.back() = std::numeric_limits<double>::infinity();
}

int Topo_graph::new_chain_()
{
  int chain = m_chains.new_element();
  set_(m_chains, chain, ch_parentage, 0);
  set_(m_chains, chain, ch_prev, m_last_chain);
  if (m_last_chain == -1)
    m_first_chain = chain;
  else
    set_(m_chains, m_last_chain, ch_next, chain);
  m_last_chain = chain;
  return chain;
}

void Topo_graph::query_segment_xy(int e, Segment_buffer& buffer) const
{
  Line* line = buffer.create_line();
  line->set_start_xy(get_half_edge_from_xy(e));
  line->set_end_xy(get_half_edge_to_xy(e));
}

int Topo_graph::get_half_edge_connector(int from, int to) const
{
  int a = get_cluster_half_edge(from);
  int b = get_cluster_half_edge(to);
  if (a == -1 || b == -1)
    return -1;
  // Walks the edges round both clusters in step. A joining edge appears in both rings, so the
  // search can stop when the shorter one is through: between a hub of 1000 edges and a cluster of
  // two it takes at most two steps.
  int ea = a, eb = b;
  do {
    if (get_half_edge_to(ea) == to)
      return ea;
    // Found from the far side, so the twin is returned and the result still runs from the first
    // cluster to the second.
    if (get_half_edge_to(eb) == from)
      return get_half_edge_twin(eb);
    ea = get_half_edge_next(get_half_edge_twin(ea));
    eb = get_half_edge_next(get_half_edge_twin(eb));
  } while (ea != a && eb != b);
  return -1;
}

// ---- deletion ----

void Topo_graph::delete_edge_impl_(int e)
{
  // The neighbours are all read first, since the relinking below overwrites links that the later
  // tests would need.
  int t = get_half_edge_twin(e);
  int en = get_half_edge_next(e);
  int ep = get_half_edge_prev(e);
  int tn = get_half_edge_next(t);
  int tp = get_half_edge_prev(t);
  // At the end of e, the edge that came before the twin now leads to the one that followed e. If e
  // turned straight into its twin, no other edge is there to join.
  if (en != t) {
    set_(m_half_edges, tp, h_next, en);
    set_(m_half_edges, en, h_prev, tp);
  }
  if (ep != t) {
    set_(m_half_edges, ep, h_next, tn);
    set_(m_half_edges, tn, h_prev, ep);
  }
  int ce = get_half_edge_origin(e);
  // The cluster must not keep a deleted edge as its first. The edge after the twin leaves the same
  // cluster; if that is e itself, none is left and the cluster gets -1.
  if (get_cluster_half_edge(ce) == e)
    set_(m_clusters, ce, c_half_edge, tn == e ? -1 : tn);
  int ct = get_half_edge_origin(t);
  if (get_cluster_half_edge(ct) == t)
    set_(m_clusters, ct, c_half_edge, en == t ? -1 : en);
  m_half_edges.delete_element(e);
  m_half_edges.delete_element(t);
}

void Topo_graph::clear_vertex_to_half_edge_(int e)
{
  for (int h : {e, get_half_edge_twin(e)})
    for (int n = get_half_edge_vertex_iterator(h); n != -1; n = get_next_cluster_vertex_iterator(n))
      m_shape->set_user_index(get_vertex_from_vertex_iterator(n), m_half_edge_index, -1);
}

int Topo_graph::delete_edge_internal_(int e)
{
  int t = get_half_edge_twin(e);
  // Picks an edge that outlives the deletion: the one after e, or the one after the twin if e
  // turns back at its end. An isolated pair has neither and gives -1.
  int replacement = get_half_edge_next(e);
  if (replacement == t) {
    replacement = get_half_edge_next(t);
    if (replacement == e)
      replacement = -1;
  }
  for (int h : {e, t}) {
    int chain = get_half_edge_chain(h);
    std::size_t i = static_cast<std::size_t>(chain_index_(chain));
    // Drops the cached measures of the faces on both sides, as their boundary changes.
    m_chain_areas[i] = std::numeric_limits<double>::quiet_NaN();
    m_chain_perimeters[i] = std::numeric_limits<double>::quiet_NaN();
    // A replacement from another face is not taken over; the chain then has no half-edge. Chains
    // are neither merged nor split here.
    if (get_chain_half_edge(chain) == h)
      set_(m_chains, chain, ch_half_edge,
           replacement == -1 || get_half_edge_chain(replacement) != chain ? -1 : replacement);
  }
  // Must precede the deletion, because the vertices are listed on the half-edges about to go.
  clear_vertex_to_half_edge_(e);
  delete_edge_impl_(e);
  return replacement;
}

void Topo_graph::delete_edges_break_faces_(const Dynamic_array<int, 10>& half_edges)
{
  for (int i = 0; i < half_edges.size(); ++i) {
    // Deletes the twin as well, so the list must not hold both halves of a pair. The remaining
    // edges keep their old chain handles, and nothing here rebuilds the faces.
    int e = half_edges[i];
    set_(m_chains, get_half_edge_chain(e), ch_half_edge, -1);
    set_(m_chains, get_half_edge_chain(get_half_edge_twin(e)), ch_half_edge, -1);
    clear_vertex_to_half_edge_(e);
    delete_edge_impl_(e);
  }
}

bool Topo_graph::remove_spikes_()
{
  bool removed = false;
  for (int c = m_first_cluster; c != -1; c = get_next_cluster(c)) {
    // A dangling edge is eaten from its tip: its origin has no other edge.
    for (bool again = true; again;) {
      again = false;
      int h = get_cluster_half_edge(c);
      if (h == -1)
        break;
      int e = h;
      do {
        int t = get_half_edge_twin(e);
        int next_around = get_half_edge_next(t);
        if (get_half_edge_prev(e) == t) {
          // Read before the deletion, after which the edge can no longer tell where it led.
          int other = get_half_edge_to(e);
          delete_edge_internal_(e);
          removed = true;
          // Follow the dangling path from its new tip.
          for (int tip = other; tip != -1;) {
            // Goes on while the tip has a single edge. With a path A-B-C hanging from a ring at C,
            // deleting A-B makes B the tip, B-C goes next, and the walk stops at C, where the
            // ring's edges remain.
            int he = get_cluster_half_edge(tip);
            if (he == -1 || get_half_edge_prev(he) != get_half_edge_twin(he))
              break;
            tip = get_half_edge_to(he);
            delete_edge_internal_(he);
          }
          // The edge h may be gone, so the walk round the cluster starts afresh from whatever
          // first edge it has now.
          again = true;
          break;
        }
        e = next_around;
      } while (e != h);
    }
  }
  return removed;
}

} // namespace Geometry
} // namespace Wexo_ostrel

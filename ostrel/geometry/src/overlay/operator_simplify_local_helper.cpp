// The simplicity checks. They run in a fixed order and the first failing one
// writes the reason; a hole out of order under planar rules is only recorded,
// since such a polygon is still weakly simple.
#include "overlay/operator_simplify_local_helper.h"

#include "topology/clusterer.h"
#include "topology/cracker.h"
#include "topology/edit_shape.h"
#include "model/internal_utils.h"
#include "model/multi_path_impl.h"
#include "model/multi_vertex_geometry_impl.h"

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_path.h"
#include "geometry/polyline.h"
#include "geometry/progress_tracker.h"
#include "geometry/segment.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace Wexo_ostrel {
namespace Geometry {

namespace {
// The low two bits of a ring's flags hold its class found by the sweep, and neither bit set means
// not yet resolved. Bit 8 is set beforehand from the area, so tests for the class must mask with
// 3.
constexpr signed char ring_exterior = 1;
constexpr signed char ring_hole = 2;
constexpr signed char ring_positive_area = 8;

// NaN fails both comparisons and so gives 0, the same as equality.
int sign_of(double d)
{
  return d < 0.0 ? -1 : (d > 0.0 ? 1 : 0);
}

// Counterclockwise from the positive x axis.
int get_quarter(const Point_2D& d)
{
  // Each quarter includes the axis it starts from and excludes the one it ends at: (1, 0) is in 1,
  // (0, 1) in 2, (-1, 0) in 3 and (0, -1) in 4. A zero vector falls through to 4.
  if (d.x > 0.0)
    return d.y >= 0.0 ? 1 : 4;
  if (d.y > 0.0)
    return 2;
  return d.x < 0.0 ? 3 : 4;
}

// Orders directions by angle without trigonometry. Within one quarter two directions are less than
// a right angle apart, so the sign of the cross product settles the order: for (1, 0) and (1, 1)
// it is 1, and the first sorts first. Parallel directions of any length compare equal.
int compare_directions(const Point_2D& a, const Point_2D& b)
{
  int qa = get_quarter(a);
  int qb = get_quarter(b);
  if (qa != qb)
    return qa < qb ? -1 : 1;
  double c = a.x * b.y - a.y * b.x;
  return c > 0.0 ? -1 : (c < 0.0 ? 1 : 0);
}
} // namespace

// Orders the vertices in the clustering sweep by x alone. Their y needs no key, because the events
// already limit the treap to vertices whose y ranges overlap. Elements are indices into m_xy,
// which must be filled before the first insertion.
class OperatorSimplifyLocalHelper::ClusterTestComparator final : public Treap::Comparator {
public:
  explicit ClusterTestComparator(const OperatorSimplifyLocalHelper* helper) : helper_(helper) {}
  int compare(const Treap& treap, int element, int node) override
  {
    double xa = helper_->m_xy[static_cast<std::size_t>(element)].x;
    double xb = helper_->m_xy[static_cast<std::size_t>(treap.get_element(node))].x;
    return sign_of(xa - xb);
  }

private:
  const OperatorSimplifyLocalHelper* helper_;
};

// Orders the edges in the orientation sweep by where they meet the horizontal line at m_sweep_y.
// Elements are slots of m_edges, so a slot must be written before it is inserted. The order of
// nodes already present holds as the line moves up because the cracking test has ruled out
// crossings between them.
class OperatorSimplifyLocalHelper::Ring_orientation_test_comparator final
    : public Treap::Comparator {
public:
  explicit Ring_orientation_test_comparator(const OperatorSimplifyLocalHelper* helper)
      : helper_(helper)
  {
  }
  int compare(const Treap& treap, int element, int node) override
  {
    const Sweep_edge& a = helper_->m_edges[static_cast<std::size_t>(element)];
    const Sweep_edge& b = helper_->m_edges[static_cast<std::size_t>(treap.get_element(node))];
    double y = helper_->m_sweep_y;
    double xa = helper_->sweep_edge_x_(a, y);
    double xb = helper_->sweep_edge_x_(b, y);
    if (xa == xb) {
      // Edges leaving one vertex are ordered just above the sweep line.
      double m = std::min(helper_->m_xy[static_cast<std::size_t>(a.upper)].y,
                          helper_->m_xy[static_cast<std::size_t>(b.upper)].y);
      // Halfway to the lower of the two upper ends both edges still exist: at y = 0 with upper
      // ends at 4 and 10 they are compared at 2. If rounding brings the midpoint back to y, the
      // lower upper end itself is used.
      double y2 = y + (m - y) * 0.5;
      if (y2 == y)
        y2 = m;
      xa = helper_->sweep_edge_x_(a, y2);
      xb = helper_->sweep_edge_x_(b, y2);
    }
    return xa < xb ? -1 : (xa > xb ? 1 : 0);
  }

private:
  const OperatorSimplifyLocalHelper* helper_;
};

OperatorSimplifyLocalHelper::OperatorSimplifyLocalHelper(
    const Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr, int known_simple_result,
    Progress_tracker* tracker, bool ogc)
    : m_geometry(geometry), m_sr(sr), m_known_simple_result(known_simple_result), m_ogc(ogc),
      m_planar(ogc), m_tracker(tracker)
{
  // Both tolerances from one look at the extent.
  Envelope_2D extent;
  geometry.query_envelope(extent);
  m_tolerance = Internal_utils::calculate_tolerance_from_geometry(sr.get(), extent, false);
  m_conservative_tolerance =
      Internal_utils::calculate_tolerance_from_geometry(sr.get(), extent, true);
  // Only polylines and polygons get a path view here. Code that also runs for multipoints must not
  // touch m_multi_path, which is why _CheckClustering guards its path loop.
  if (Geometry::is_multi_path(geometry.get_geometry_type()))
    m_multi_path = static_cast<const Multi_path_impl*>(geometry.get_impl_());
}

// Replaces whatever was recorded before, so a definite failure overrides a ring order problem
// noted earlier; places that only note such a problem test for reason 0 first. What the indices
// mean depends on the reason: path or ring numbers for some, vertices for others.
void OperatorSimplifyLocalHelper::set_result_(int reason, int first, int second)
{
  m_result.m_reason = reason;
  m_result.m_vertex_index1 = first;
  m_result.m_vertex_index2 = second;
}

int OperatorSimplifyLocalHelper::is_simple_planar(const Geometry& geometry,
                                                  const std::shared_ptr<Spatial_reference>& sr,
                                                  bool force, Non_simple_result* result,
                                                  Progress_tracker* tracker)
{
  return is_simple_(geometry, sr, force, result, tracker, Rules::planar);
}

int OperatorSimplifyLocalHelper::is_simple_OGC(const Geometry& geometry,
                                               const std::shared_ptr<Spatial_reference>& sr,
                                               bool force, Non_simple_result* result,
                                               Progress_tracker* tracker)
{
  return is_simple_(geometry, sr, force, result, tracker, Rules::ogc);
}

int OperatorSimplifyLocalHelper::is_simple_as_feature(const Geometry& geometry,
                                                      const std::shared_ptr<Spatial_reference>& sr,
                                                      bool force, Non_simple_result* result,
                                                      Progress_tracker* tracker)
{
  return is_simple_(geometry, sr, force, result, tracker, Rules::feature);
}

// Shared driver of the three public tests. It settles trivial inputs first, then a stored verdict,
// and only then builds a helper for the full checks. 0 means not simple; 1 and 2 both mean simple,
// 1 being the weaker answer, also given for trivial inputs under feature rules.
int OperatorSimplifyLocalHelper::is_simple_(const Geometry& geometry,
                                            const std::shared_ptr<Spatial_reference>& sr,
                                            bool force, Non_simple_result* result,
                                            Progress_tracker* tracker, Rules rules)
{
  // Cleared before any early return, so the caller never sees the reason of a previous call.
  if (result != nullptr)
    *result = Non_simple_result();
  const int simple = rules == Rules::feature ? 1 : 2;
  const int type = geometry.get_geometry_type();
  if (geometry.is_empty() || type == Geometry::enum_point)
    return simple;

  double tolerance = Internal_utils::calculate_tolerance_from_geometry(sr, geometry, false);
  if (type == Geometry::enum_envelope) {
    Envelope_2D env;
    geometry.query_envelope(env);
    // An envelope has no vertices to run the checks on, so being degenerate at the tolerance is
    // its only way to fail; it gets the same reason as a degenerate segment.
    if (env.is_degenerate(tolerance)) {
      if (result != nullptr)
        result->m_reason = 2;
      return 0;
    }
    return simple;
  }

  if (Geometry::is_segment(type)) {
    const Segment& segment = static_cast<const Segment&>(geometry);
    Polyline polyline(segment.get_description());
    polyline.add_segment(segment, true);
    // A lone segment differs between the planar and the feature rules only
    // when it is shorter than the tolerance; the feature rules decide then.
    if (rules == Rules::ogc)
      return is_simple_OGC(polyline, sr, force, result, tracker);
    return is_simple_as_feature(polyline, sr, force, result, tracker);
  }

  const Multi_vertex_geometry_impl* cache = nullptr;
  if (Geometry::is_multi_vertex(type))
    cache = static_cast<const Multi_vertex_geometry_impl*>(geometry.get_impl_());
  // Only feature verdicts are stored, so only feature tests may read them. A stored 0 comes back
  // with the result still cleared; passing force runs the checks again and fills in the reason.
  if (rules == Rules::feature && !force && cache != nullptr) {
    double stored = 0.0;
    int known = cache->get_is_simple(tolerance, stored);
    if (known != -1)
      return known;
  }

  OperatorSimplifyLocalHelper helper(geometry, sr, -1, tracker, rules == Rules::ogc);
  int verdict;
  if (type != Geometry::enum_multi_point && type != Geometry::enum_polyline &&
      type != Geometry::enum_polygon)
    throw_internal_error_exception("");
  // A feature's multipoints and polylines have rules of their own; every
  // other case is the planar test.
  if (rules == Rules::feature && type == Geometry::enum_multi_point)
    verdict = helper._MultiPointIsSimpleAsFeature();
  else if (rules == Rules::feature && type == Geometry::enum_polyline)
    verdict = helper._PolylineIsSimpleAsFeature();
  else
    verdict = helper._IsSimplePlanarImpl();

  // The verdict is stored with the tolerance it was found at, even when force skipped the lookup.
  // Planar and OGC verdicts are left out, since a later feature test would take them for its own.
  if (rules == Rules::feature && cache != nullptr)
    cache->set_is_simple(verdict, tolerance, false);
  // Copied on success too: a polygon that gets 1 still carries the reason for its misplaced hole.
  if (result != nullptr)
    *result = helper.m_result;
  return verdict;
}

// The full planar test, also used for a feature's polygon. The order matters: _CheckClustering
// fills m_xy, m_path_of_vertex and m_sorted_events, which the intersection and orientation tests
// read, and those tests compare coordinates exactly, which is enough only once near misses and
// crossings have been ruled out.
int OperatorSimplifyLocalHelper::_IsSimplePlanarImpl()
{
  m_planar = true;
  const int type = m_geometry.get_geometry_type();
  if (type != Geometry::enum_multi_point) {
    if (!_CheckStructure() || !_CheckDegenerateSegments(false))
      return 0;
  }
  // Multipoints need nothing beyond this, having no segments to cross.
  if (!_CheckClustering())
    return 0;
  if (type == Geometry::enum_multi_point)
    return 2;
  if (!_CheckCracking())
    return 0;
  if (type == Geometry::enum_polyline)
    return check_self_intersections_polyline_planar_() ? 2 : 0;
  if (!_CheckSelfIntersections())
    return 0;
  return _CheckValidRingOrientation();
}

// A feature's polyline may cross itself freely, so neither clustering nor cracking is run.
// Segments are judged with z, which lets a vertical segment pass.
int OperatorSimplifyLocalHelper::_PolylineIsSimpleAsFeature()
{
  return _CheckStructure() && _CheckDegenerateSegments(true) ? 2 : 0;
}

// Requires at least 3 vertices in a polygon's ring and 2 in a polyline's path, so an empty path
// fails as well. The first index recorded is the path's number, not a vertex.
bool OperatorSimplifyLocalHelper::_CheckStructure()
{
  const int minimum = is_polygon_() ? 3 : 2;
  for (int p = 0, n = m_multi_path->get_path_count(); p < n; ++p) {
    if (m_multi_path->get_path_size(p) < minimum) {
      set_result_(1, p, 0);
      return false;
    }
  }
  return true;
}

// Fails at the first segment no longer than the tolerance; a length exactly equal to it counts as
// degenerate. With test_z and a z attribute, such a segment still passes when its ends differ in z
// by more than the z tolerance, for example a vertical one from z = 5 to z = 7 at a z tolerance of
// 0.001.
bool OperatorSimplifyLocalHelper::_CheckDegenerateSegments(bool test_z)
{
  bool with_z = test_z && m_geometry.has_attribute(Vertex_description::enum_z);
  double z_tolerance =
      with_z ? Internal_utils::calculate_z_tolerance_from_geometry(m_sr.get(), m_geometry, false)
             : 0.0;
  const Multi_path& multi_path = static_cast<const Multi_path&>(m_geometry);
  Multi_path::Segment_iterator it = multi_path.query_segment_iterator();
  while (it.next_path()) {
    while (it.has_next_segment()) {
      const Segment* segment = it.next_segment();
      if (segment->calculate_length_2D() > m_tolerance)
        continue;
      int start = it.get_start_point_index();
      if (with_z) {
        double z0 = m_multi_path->get_attribute_as_dbl(Vertex_description::enum_z, start, 0);
        double z1 = m_multi_path->get_attribute_as_dbl(Vertex_description::enum_z,
                                                       it.get_end_point_index(), 0);
        if (std::fabs(z1 - z0) > z_tolerance)
          continue;
      }
      set_result_(2, start, -1);
      return false;
    }
  }
  return true;
}

// Orders sweep events. Event 2v is where vertex v enters, at y minus the tolerance, and 2v + 1 is
// where it leaves, at y plus the tolerance: vertex 3 at y = 2 with tolerance 0.5 gives event 6 at
// 1.5 and event 7 at 2.5. Ties go by x and then by path, which puts coincident vertices side by
// side for the later passes.
int OperatorSimplifyLocalHelper::compare_vertices_(int event1, int event2, bool with_paths) const
{
  if (event1 == event2)
    return 0;
  int v1 = event1 >> 1;
  int v2 = event2 >> 1;
  const Point_2D& a = m_xy[static_cast<std::size_t>(v1)];
  const Point_2D& b = m_xy[static_cast<std::size_t>(v2)];
  double ka = (event1 & 1) ? a.y + m_tolerance : a.y - m_tolerance;
  double kb = (event2 & 1) ? b.y + m_tolerance : b.y - m_tolerance;
  if (ka != kb)
    return ka < kb ? -1 : 1;
  if (a.x != b.x)
    return a.x < b.x ? -1 : 1;
  if (with_paths) {
    int pa = m_path_of_vertex[static_cast<std::size_t>(v1)];
    int pb = m_path_of_vertex[static_cast<std::size_t>(v2)];
    if (pa != pb)
      return pa < pb ? -1 : 1;
  }
  return 0;
}

// True means the pair is acceptable: either too far apart to be clustered or, for polylines and
// polygons, exactly coincident. In a multipoint coincident points fail too, since there they are
// duplicates.
bool OperatorSimplifyLocalHelper::_TestToleranceDistance(int vertex1, int vertex2) const
{
  const Point_2D& a = m_xy[static_cast<std::size_t>(vertex1)];
  const Point_2D& b = m_xy[static_cast<std::size_t>(vertex2)];
  if (!Clusterer::is_cluster_candidate(a.x, a.y, b.x, b.y, m_tolerance * m_tolerance))
    return true;
  if (m_geometry.get_dimension() == 0)
    return false;
  // Exactly coincident vertices are one node of the planar graph.
  return a == b;
}

// Sweeps upwards, keeping in a treap ordered by x the vertices within the tolerance of the line in
// y, and tests pairs as they become neighbours. It also sets up the coordinates, path numbers and
// event order that the rest of the planar test relies on.
bool OperatorSimplifyLocalHelper::_CheckClustering()
{
  const int type = m_geometry.get_geometry_type();
  const bool with_paths = (m_planar || m_ogc) && type != Geometry::enum_multi_point;
  const Multi_vertex_geometry& mv = static_cast<const Multi_vertex_geometry&>(m_geometry);
  const int n = mv.get_point_count();
  m_xy.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    m_xy[static_cast<std::size_t>(i)] = mv.get_xy(i);
  m_path_of_vertex.assign(static_cast<std::size_t>(n), 0);
  if (with_paths) {
    for (int p = 0, pc = m_multi_path->get_path_count(); p < pc; ++p)
      for (int v = m_multi_path->get_path_start(p), e = m_multi_path->get_path_end(p); v < e; ++v)
        m_path_of_vertex[static_cast<std::size_t>(v)] = p;
  }
  m_sorted_events.resize(2 * static_cast<std::size_t>(n));
  std::iota(m_sorted_events.begin(), m_sorted_events.end(), 0);
  // The sort must be stable. With a zero tolerance a vertex's two events compare equal, and only
  // their starting order, 2v before 2v + 1, keeps the deletion after the insertion that supplies
  // its node.
  std::stable_sort(
      m_sorted_events.begin(), m_sorted_events.end(),
      [this, with_paths](int a, int b) { return compare_vertices_(a, b, with_paths) < 0; });

  m_treap.clear();
  m_treap.set_comparator(std::make_shared<ClusterTestComparator>(this));
  m_treap.set_capacity(n);
  // The end event deletes the node its own start event made: a search by x
  // could find another vertex of the same x and leave this one behind.
  std::vector<int> node_of_vertex(static_cast<std::size_t>(n), -1);
  for (int event : m_sorted_events) {
    int v = event >> 1;
    if ((event & 1) == 0) {
      int node = m_treap.add_element(v, -1);
      node_of_vertex[static_cast<std::size_t>(v)] = node;
      // The new vertex is tested only against its neighbours in x on each side; the pair it
      // separates is tested again when it leaves.
      int p = m_treap.get_prev(node);
      if (p != -1 && !_TestToleranceDistance(m_treap.get_element(p), v)) {
        set_result_(3, v, m_treap.get_element(p));
        return false;
      }
      int q = m_treap.get_next(node);
      if (q != -1 && !_TestToleranceDistance(m_treap.get_element(q), v)) {
        set_result_(3, v, m_treap.get_element(q));
        return false;
      }
    } else {
      int node = node_of_vertex[static_cast<std::size_t>(v)];
      int p = m_treap.get_prev(node);
      int q = m_treap.get_next(node);
      m_treap.delete_node(node, -1);
      // Removing the vertex makes its two neighbours adjacent, a pair that may not have been
      // tested while it stood between them.
      if (p != -1 && q != -1 &&
          !_TestToleranceDistance(m_treap.get_element(p), m_treap.get_element(q))) {
        set_result_(3, m_treap.get_element(p), m_treap.get_element(q));
        return false;
      }
    }
  }
  return true;
}

// Small shapes are cheaper to test pair by pair, nine segments making only 36 pairs, than to copy
// into an Edit_shape for the plane sweep.
bool OperatorSimplifyLocalHelper::_CheckCracking()
{
  if (static_cast<const Multi_vertex_geometry&>(m_geometry).get_point_count() <= 9)
    return _CheckCrackingBrute();
  return _CheckCrackingPlanesweep();
}

// Tests every pair of segments directly and stops at the first that meets in a way not allowed.
// The starts array runs parallel to lines, so that a failing pair can be reported by the vertices
// its segments begin at.
bool OperatorSimplifyLocalHelper::_CheckCrackingBrute()
{
  std::vector<Line> lines;
  std::vector<int> starts;
  const Multi_path& multi_path = static_cast<const Multi_path&>(m_geometry);
  Multi_path::Segment_iterator it = multi_path.query_segment_iterator();
  while (it.next_path()) {
    while (it.has_next_segment()) {
      const Segment* segment = it.next_segment();
      // The pairwise test below works on straight lines only, so a curve here is an internal error
      // rather than a verdict.
      if (segment->get_geometry_type() != Geometry::enum_line)
        throw_internal_error_exception("");
      lines.emplace_back(segment->get_start_xy(), segment->get_end_xy());
      starts.push_back(it.get_start_point_index());
    }
  }
  // Written as i + 1 < size() because size() - 1 would wrap around to a huge value when there are
  // no segments.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      int answer = lines[i].is_intersecting_(lines[j], m_tolerance, true);
      if (answer != 0) {
        set_result_(answer == 2 ? 5 : 4, starts[i], starts[j]);
        return false;
      }
    }
  }
  return true;
}

// Hands the test to the cracker on a copy of the geometry. The cracker names vertices by their
// handles in the copy, so these are turned back into the geometry's own indices, with -1 kept for
// no vertex.
bool OperatorSimplifyLocalHelper::_CheckCrackingPlanesweep()
{
  Edit_shape shape;
  shape.add_geometry(m_geometry);
  Non_simple_result found;
  if (!Cracker::needs_cracking(false, shape, m_tolerance, &found, m_tracker))
    return true;
  int first = found.m_vertex_index1 == -1 ? -1 : shape.get_vertex_index(found.m_vertex_index1);
  int second = found.m_vertex_index2 == -1 ? -1 : shape.get_vertex_index(found.m_vertex_index2);
  set_result_(found.m_reason, first, second);
  return false;
}

// With crossings already ruled out, paths can meet only at coincident vertices, which are
// neighbours among the start events. Each vertex is compared with the one before it, so a run of
// three is checked as two pairs.
bool OperatorSimplifyLocalHelper::check_self_intersections_polyline_planar_()
{
  const int path_count = m_multi_path->get_path_count();
  std::vector<char> closed(static_cast<std::size_t>(path_count));
  for (int p = 0; p < path_count; ++p)
    closed[static_cast<std::size_t>(p)] = m_multi_path->is_closed_path_in_xy_plane(p) ? 1 : 0;
  int prev = -1;
  bool prev_end = false;
  bool prev_boundary = false;
  for (int event : m_sorted_events) {
    // Odd events mark leaving vertices; skipping them visits each vertex once.
    if (event & 1)
      continue;
    int v = event >> 1;
    int path = m_path_of_vertex[static_cast<std::size_t>(v)];
    bool end = v == m_multi_path->get_path_start(path) || v == m_multi_path->get_path_end(path) - 1;
    // Under OGC rules a closed path has no boundary, so its ends count as interior points when
    // another path touches them.
    bool boundary = m_ogc ? end && !closed[static_cast<std::size_t>(path)] : end;
    if (prev != -1 && m_xy[static_cast<std::size_t>(v)] == m_xy[static_cast<std::size_t>(prev)]) {
      if (!m_ogc) {
        // Planar rules let paths meet only end to end; an end resting on another path's inner
        // vertex fails.
        if (!(end && prev_end)) {
          set_result_(5, v, prev);
          return false;
        }
      } else if (!(boundary && prev_boundary)) {
        // A path may touch its own end. This lets a closed path through: its first and last
        // vertices coincide without being boundary, but they belong to one path and are ends.
        bool same_path = path == m_path_of_vertex[static_cast<std::size_t>(prev)];
        if (!(same_path && (end || prev_end))) {
          set_result_(8, v, prev);
          return false;
        }
      }
    }
    prev = v;
    prev_end = end;
    prev_boundary = boundary;
  }
  return true;
}

// A total comparison for finding duplicates: x, then y, then each component of the remaining
// attributes, starting at 1 because the position has just been compared. Points at one place with
// different z are therefore different.
int OperatorSimplifyLocalHelper::_CompareVerticesMultiPoint(int a, int b) const
{
  if (a == b)
    return 0;
  const Multi_vertex_geometry& mv = static_cast<const Multi_vertex_geometry&>(m_geometry);
  Point_2D pa = mv.get_xy(a);
  Point_2D pb = mv.get_xy(b);
  if (pa.x != pb.x)
    return pa.x < pb.x ? -1 : 1;
  if (pa.y != pb.y)
    return pa.y < pb.y ? -1 : 1;
  const Vertex_description* d = m_geometry.get_description();
  for (int i = 1; i < d->get_attribute_count(); ++i) {
    Vertex_description::Semantics s = d->get_semantics(i);
    for (int c = 0, nc = Vertex_description::get_component_count(s); c < nc; ++c) {
      double va = mv.get_attribute_as_dbl(s, a, c);
      double vb = mv.get_attribute_as_dbl(s, b, c);
      if (va != vb)
        return va < vb ? -1 : 1;
    }
  }
  return 0;
}

// Looks for points equal in every attribute, with no tolerance. Sorting brings equal points
// together, so comparing neighbours is enough; the tie on index makes the order definite, and the
// lower index is reported first.
int OperatorSimplifyLocalHelper::_MultiPointIsSimpleAsFeature()
{
  const int n = static_cast<const Multi_vertex_geometry&>(m_geometry).get_point_count();
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [this](int a, int b) {
    int c = _CompareVerticesMultiPoint(a, b);
    return c != 0 ? c < 0 : a < b;
  });
  for (std::size_t i = 1; i < order.size(); ++i) {
    if (_CompareVerticesMultiPoint(order[i - 1], order[i]) == 0) {
      set_result_(3, order[i - 1], order[i]);
      return 0;
    }
  }
  return 2;
}

// Treats the path as a closed ring: for one holding vertices 4 to 7, the vertex after 7 is 4, and
// prev_in_path_ takes 4 back to 7. It needs m_path_of_vertex from _CheckClustering.
int OperatorSimplifyLocalHelper::next_in_path_(int vertex) const
{
  int path = m_path_of_vertex[static_cast<std::size_t>(vertex)];
  return vertex + 1 < m_multi_path->get_path_end(path) ? vertex + 1
                                                       : m_multi_path->get_path_start(path);
}

int OperatorSimplifyLocalHelper::prev_in_path_(int vertex) const
{
  int path = m_path_of_vertex[static_cast<std::size_t>(vertex)];
  return vertex > m_multi_path->get_path_start(path) ? vertex - 1
                                                     : m_multi_path->get_path_end(path) - 1;
}

// Gathers each run of exactly coincident vertices among the start events and tests whether the
// rings passing through that point cross there.
bool OperatorSimplifyLocalHelper::_CheckSelfIntersections()
{
  std::vector<int> bunch;
  for (int event : m_sorted_events) {
    if (event & 1)
      continue;
    int v = event >> 1;
    if (!bunch.empty() &&
        !(m_xy[static_cast<std::size_t>(v)] == m_xy[static_cast<std::size_t>(bunch.back())])) {
      if (!process_bunch_for_self_intersection_test_(bunch))
        return false;
      bunch.clear();
    }
    bunch.push_back(v);
  }
  // The last run has no following vertex to close it, so it is tested here; an empty or single run
  // passes.
  return process_bunch_for_self_intersection_test_(bunch);
}

// Decides whether rings that share a point merely touch or cross. The two edges at each occurrence
// are sorted by angle and matched like brackets: the orders a a b b and a b b a cancel completely,
// while a b a b leaves all four on the stack. Where the circle is cut does not matter, because
// nesting survives rotation.
bool OperatorSimplifyLocalHelper::process_bunch_for_self_intersection_test_(
    const std::vector<int>& bunch)
{
  if (bunch.size() < 2)
    return true;
  struct Bunch_edge {
    Point_2D direction;
    int vertex;
  };
  std::vector<Bunch_edge> edges;
  for (int v : bunch) {
    const Point_2D& c = m_xy[static_cast<std::size_t>(v)];
    const Point_2D& p = m_xy[static_cast<std::size_t>(prev_in_path_(v))];
    const Point_2D& n = m_xy[static_cast<std::size_t>(next_in_path_(v))];
    edges.push_back({Point_2D(p.x - c.x, p.y - c.y), v});
    edges.push_back({Point_2D(n.x - c.x, n.y - c.y), v});
  }
  std::sort(edges.begin(), edges.end(), [](const Bunch_edge& a, const Bunch_edge& b) {
    return compare_directions(a.direction, b.direction) < 0;
  });
  // The two edges of one ring occurrence cancel when they are neighbours in
  // the angular order; whatever is left interleaves, so rings cross here.
  std::vector<int> stack;
  for (const Bunch_edge& e : edges) {
    if (!stack.empty() && stack.back() == e.vertex)
      stack.pop_back();
    else
      stack.push_back(e.vertex);
  }
  if (stack.empty())
    return true;
  // At least two entries are left: edges come in pairs and each step changes the stack's size by
  // one, so the size is even here. The top two differ, or they would have cancelled.
  set_result_(5, stack[stack.size() - 2], stack.back());
  return false;
}

// The edge's x at height y, clamped to its ends. At an end the vertex's own x is returned
// unrounded, so edges sharing that vertex compare exactly equal and reach the comparator's tie
// rule. A horizontal edge always takes one of the early returns, so the division is never by zero.
// From (0, 0) to (10, 4), y = 1 gives 2.5.
double OperatorSimplifyLocalHelper::sweep_edge_x_(const Sweep_edge& edge, double y) const
{
  const Point_2D& a = m_xy[static_cast<std::size_t>(edge.lower)];
  const Point_2D& b = m_xy[static_cast<std::size_t>(edge.upper)];
  if (y <= a.y)
    return a.x;
  if (y >= b.y)
    return b.x;
  return a.x + (b.x - a.x) * ((y - a.y) / (b.y - a.y));
}

// Checks that exterior rings have positive area, that holes have negative area and follow their
// exterior, and that the actual nesting agrees. Areas give each ring's expected role and parent;
// an upward sweep then finds the real ones. Returns 2, 0, or 1 for a planar polygon whose only
// problem is ring order.
int OperatorSimplifyLocalHelper::_CheckValidRingOrientation()
{
  const int ring_count = m_multi_path->get_path_count();
  // Written as a negated comparison so that a NaN area fails too.
  if (!(m_multi_path->calculate_area_2D() > 0.0)) {
    set_result_(6, ring_count == 1 ? 1 : -1, -1);
    return 0;
  }
  // A lone ring of positive area can only be an exterior, so no sweep is needed.
  if (ring_count == 1)
    return !m_ogc || check_self_intersections_polygons_OGC_() ? 2 : 0;

  m_ring_flags.assign(static_cast<std::size_t>(ring_count), 0);
  m_ring_parent.assign(static_cast<std::size_t>(ring_count), -1);
  int exterior = -1;
  double exterior_area = 0.0;
  for (int r = 0; r < ring_count; ++r) {
    double area = m_multi_path->calculate_ring_area_2D(r);
    if (area > 0.0) {
      m_ring_flags[static_cast<std::size_t>(r)] = ring_positive_area;
      exterior = r;
      exterior_area = area;
    } else if (area == 0.0) {
      set_result_(6, r, -1);
      return 0;
    } else {
      // A hole belongs to the last positive ring before it. One that comes before any exterior, or
      // is larger than its own (area -12 after an exterior of 10), cannot lie inside it. OGC rules
      // fail at once; planar rules note the first such ring and go on.
      if (exterior == -1 || -area > exterior_area) {
        if (m_result.m_reason == 0)
          set_result_(7, r, -1);
        if (m_ogc)
          return 0;
      }
      m_ring_parent[static_cast<std::size_t>(r)] = exterior;
    }
  }

  m_unknown_rings = ring_count;
  m_new_nodes.clear();
  m_sweep_y = std::numeric_limits<double>::quiet_NaN();
  // A vertex can be the upper end of at most two edges, those to its previous and next vertices,
  // hence two node slots per vertex.
  m_node1.assign(m_xy.size(), -1);
  m_node2.assign(m_xy.size(), -1);
  m_free_edges.clear();
  m_edges.clear();
  // The clustering sweep may have left nodes behind, and they hold vertex indices, which the new
  // comparator would read as edge slots.
  m_treap.clear();
  m_treap.set_comparator(std::make_shared<Ring_orientation_test_comparator>(this));

  std::vector<int> bunch;
  for (int event : m_sorted_events) {
    if (m_unknown_rings == 0)
      break;
    if (event & 1)
      continue;
    int v = event >> 1;
    double y = m_xy[static_cast<std::size_t>(v)].y;
    // The finished row is processed while m_sweep_y still holds its height, since the comparator
    // evaluates edges there; only then does the line move up.
    if (!bunch.empty() && y != m_sweep_y) {
      if (!process_bunch_for_ring_orientation_test_(bunch))
        return 0;
      bunch.clear();
    }
    m_sweep_y = y;
    bunch.push_back(v);
  }
  if (m_unknown_rings > 0 && !bunch.empty() && !process_bunch_for_ring_orientation_test_(bunch))
    return 0;

  if (!m_ogc)
    return m_result.m_reason == 0 ? 2 : 1;
  if (m_result.m_reason != 0)
    return 0;
  return check_self_intersections_polygons_OGC_() ? 2 : 0;
}

// Advances the sweep past one row of vertices of equal y: edges ending there leave, edges starting
// there enter, and rings seen for the first time are classified by their place from west to east.
// False means the polygon has failed and the reason is set.
bool OperatorSimplifyLocalHelper::process_bunch_for_ring_orientation_test_(
    const std::vector<int>& bunch)
{
  for (int v : bunch) {
    // All ending edges go before any new one is inserted. Left in, they would be compared above
    // their upper end, where sweep_edge_x_ only repeats the end's x.
    for (std::vector<int>* slots : {&m_node1, &m_node2}) {
      int& node = (*slots)[static_cast<std::size_t>(v)];
      if (node == -1)
        continue;
      m_free_edges.push_back(m_treap.get_element(node));
      m_treap.delete_node(node, -1);
      node = -1;
    }
  }

  m_new_nodes.clear();
  for (int v : bunch) {
    const double y = m_xy[static_cast<std::size_t>(v)].y;
    const int ring = m_path_of_vertex[static_cast<std::size_t>(v)];
    const int prev = prev_in_path_(v);
    const int next = next_in_path_(v);
    // Edges are stored from the lower to the upper vertex. The one to the previous vertex runs
    // against the ring's direction, so it is marked reversed: the ring goes down along it.
    const Sweep_edge candidates[2] = {{v, prev, ring, true}, {v, next, ring, false}};
    for (const Sweep_edge& edge : candidates) {
      // Horizontal segments never cross the sweep line.
      if (!(m_xy[static_cast<std::size_t>(edge.upper)].y > y))
        continue;
      int slot;
      if (!m_free_edges.empty()) {
        slot = m_free_edges.back();
        m_free_edges.pop_back();
        // The slot is filled before the insertion, because the comparator reads it while placing
        // the node.
        m_edges[static_cast<std::size_t>(slot)] = edge;
      } else {
        slot = static_cast<int>(m_edges.size());
        m_edges.push_back(edge);
      }
      int node = m_treap.add_element(slot, -1);
      int& upper_slot = m_node1[static_cast<std::size_t>(edge.upper)] == -1
                            ? m_node1[static_cast<std::size_t>(edge.upper)]
                            : m_node2[static_cast<std::size_t>(edge.upper)];
      upper_slot = node;
      if ((m_ring_flags[static_cast<std::size_t>(ring)] & 3) == 0)
        m_new_nodes.push_back(node);
    }
  }

  auto ring_of = [this](int node) {
    return m_edges[static_cast<std::size_t>(m_treap.get_element(node))].ring;
  };
  auto resolved = [this](int ring) {
    return (m_ring_flags[static_cast<std::size_t>(ring)] & 3) != 0;
  };
  for (int e : m_new_nodes) {
    if (m_unknown_rings == 0)
      break;
    // An earlier new edge may have settled this ring on its way through the row.
    if (resolved(ring_of(e)))
      continue;
    // Steps west to the nearest edge of a ring already classified, whose role and direction tell
    // what must come next; everything between it and e is still unresolved.
    int o = m_treap.get_prev(e);
    while (o != -1 && !resolved(ring_of(o)))
      o = m_treap.get_prev(o);
    int enclosing;
    int m;
    int start;
    if (o == -1) {
      enclosing = -1;
      m = 1;
      start = m_treap.get_first(-1);
    } else {
      int ring = ring_of(o);
      // Past an edge of a hole, the ring around is the exterior the hole belongs to.
      enclosing = (m_ring_flags[static_cast<std::size_t>(ring)] & 3) == ring_exterior
                      ? ring
                      : m_ring_parent[static_cast<std::size_t>(ring)];
      // m is 1 when the next edge must go up and 0 when it must go down. After a downward edge an
      // upward one is due, and the reverse.
      m = m_edges[static_cast<std::size_t>(m_treap.get_element(o))].reversed ? 1 : 0;
      start = m_treap.get_next(o);
    }
    // West to east the edges of nested rings alternate up and down,
    // starting upwards: exterior rings clockwise, holes counterclockwise.
    for (int node = start; node != -1; node = m_treap.get_next(node)) {
      const Sweep_edge& edge = m_edges[static_cast<std::size_t>(m_treap.get_element(node))];
      const int ring = edge.ring;
      signed char& flags = m_ring_flags[static_cast<std::size_t>(ring)];
      if ((flags & 3) == 0) {
        // For a square from x = 0 to 10 with a hole from 3 to 7, the edges go up at 0, down at 3,
        // up at 7 and down at 10. The first edge met of each unresolved ring is its west side, so
        // up makes it an exterior and down a hole; any other direction means the ring is wound the
        // wrong way.
        if (edge.reversed != (m == 0)) {
          set_result_(6, ring, -1);
          return false;
        }
        flags = static_cast<signed char>(flags | (edge.reversed ? ring_hole : ring_exterior));
        // The hole lies in a different exterior from the one it follows in ring order. Only the
        // first such problem is recorded.
        if (edge.reversed && m_result.m_reason == 0 &&
            enclosing != m_ring_parent[static_cast<std::size_t>(ring)]) {
          set_result_(7, ring, -1);
          if (m_ogc)
            return false;
        }
        if (--m_unknown_rings == 0)
          return true;
      }
      if ((flags & 3) == ring_exterior)
        enclosing = ring;
      m ^= 1;
      if (node == e)
        break;
    }
  }
  m_new_nodes.clear();
  return true;
}

// The extra OGC rules for polygons: no ring may touch itself, and the rings of one polygon may
// touch each other only at points that do not close a cycle. It reads the sorted events, where
// coincident vertices are ordered by ring, so repeats of a ring stand next to each other.
bool OperatorSimplifyLocalHelper::check_self_intersections_polygons_OGC_()
{
  const int ring_count = m_multi_path->get_path_count();
  std::vector<int> polygon_of_ring(static_cast<std::size_t>(ring_count), -1);
  {
    int polygon = -1;
    int exterior = -1;
    for (int r = 0; r < ring_count; ++r) {
      if (m_multi_path->calculate_ring_area_2D(r) > 0.0) {
        ++polygon;
        exterior = r;
      } else if (exterior != -1) {
        // An exterior gets its polygon number only once a hole follows it. Exteriors without holes
        // keep -1 and are left out, having no other ring of their own polygon to meet.
        polygon_of_ring[static_cast<std::size_t>(exterior)] = polygon;
        polygon_of_ring[static_cast<std::size_t>(r)] = polygon;
      }
    }
  }

  struct Entry {
    Point_2D xy;
    int ring;
  };
  std::vector<Entry> entries;
  int prev = -1;
  int last_recorded = -1;
  for (int event : m_sorted_events) {
    if (event & 1)
      continue;
    int v = event >> 1;
    if (prev != -1 && m_xy[static_cast<std::size_t>(v)] == m_xy[static_cast<std::size_t>(prev)]) {
      int ring = m_path_of_vertex[static_cast<std::size_t>(v)];
      int prev_ring = m_path_of_vertex[static_cast<std::size_t>(prev)];
      if (ring == prev_ring) {
        set_result_(9, v, prev);
        return false;
      }
      int polygon = polygon_of_ring[static_cast<std::size_t>(ring)];
      if (polygon != -1 && polygon == polygon_of_ring[static_cast<std::size_t>(prev_ring)]) {
        // In a run of several coincident vertices prev may already be listed as the v of the last
        // pair; adding it again would join the same ring to the same point twice and look like a
        // cycle.
        if (last_recorded != prev)
          entries.push_back({m_xy[static_cast<std::size_t>(prev)], prev_ring});
        entries.push_back({m_xy[static_cast<std::size_t>(v)], ring});
        last_recorded = v;
      }
    }
    prev = v;
  }
  if (entries.empty())
    return true;

  // Rings and meeting points form a bipartite graph; a cycle in it means
  // the rings of one polygon enclose a piece of its interior on their own.
  std::vector<int> parent(static_cast<std::size_t>(ring_count) + entries.size());
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&parent](int x) {
    while (parent[static_cast<std::size_t>(x)] != x) {
      // Halves the path while climbing, which keeps later lookups short.
      parent[static_cast<std::size_t>(x)] =
          parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(x)])];
      x = parent[static_cast<std::size_t>(x)];
    }
    return x;
  };
  int point_node = -1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i == 0 || !(entries[i].xy == entries[i - 1].xy))
      point_node = ring_count + static_cast<int>(i);
    int a = find(entries[i].ring);
    int b = find(point_node);
    // The ring and the point are already connected, so this link closes a cycle. With rings 0 and
    // 1 meeting at two points, the first point becomes node 2 and the second node 4; 0-2, 1-2 and
    // 0-4 join, and 1-4 then finds both in one set. A single meeting point passes.
    if (a == b) {
      set_result_(10, entries[i].ring, -1);
      return false;
    }
    parent[static_cast<std::size_t>(a)] = b;
  }
  return true;
}

} // namespace Geometry
} // namespace Wexo_ostrel

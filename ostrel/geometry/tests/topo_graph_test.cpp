// Topology graph: clusters, edges and chains, face parentage by geometry ids
// and by the even-odd and winding rules, located points, spikes and polygon
// extraction.
#include "topology/crack_and_cluster.h"
#include "topology/edit_shape.h"
#include "topology/topo_graph.h"

#include "geometry/multi_point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/progress_tracker.h"

#include <gtest/gtest.h>

#include "geos_handles.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

using Ring = std::vector<Point_2D>;

// Expects at least one point. The first point is not repeated at the end: a polygon closes its
// rings itself, and for a polyline the same call gives an open path, two points making one
// segment.
void add_ring(Multi_path& mp, const Ring& r)
{
  mp.start_path(r[0]);
  for (std::size_t i = 1; i < r.size(); ++i)
    mp.line_to(r[i]);
}

#if GAVLIN_HAVE_GEOS
// The even-odd area of rings as GEOS sees it: each ring made a valid polygon
// on its own, the parts folded by symmetric difference, so a point counts
// when an odd number of rings enclose it.
double geos_even_odd_area(const std::vector<Ring>& rings)
{
  Geos_context ctx;
  // The empty polygon is the neutral start of the fold: its symmetric difference with the first
  // ring is that ring.
  GEOSGeometry* acc = GEOSGeom_createEmptyPolygon_r(ctx.h);
  for (const Ring& r : rings) {
    // GEOS wants a closed ring, so there is one more coordinate than points; in the loop i %
    // r.size() brings the first point round again as the last.
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx.h, static_cast<unsigned>(r.size() + 1), 2);
    for (std::size_t i = 0; i <= r.size(); ++i)
      GEOSCoordSeq_setXY_r(ctx.h, seq, static_cast<unsigned>(i), r[i % r.size()].x,
                           r[i % r.size()].y);
    // The ring takes over the sequence and the polygon takes over the ring, so raw.g is the only
    // one left to destroy.
    Geos_geometry raw{ctx.h, GEOSGeom_createPolygon_r(
                                 ctx.h, GEOSGeom_createLinearRing_r(ctx.h, seq), nullptr, 0)};
    // A ring that crosses itself is not valid input for the overlay. The bow-tie, for example,
    // becomes two triangles of area 1 that meet at (1, 1).
    Geos_geometry valid{ctx.h, GEOSMakeValid_r(ctx.h, raw.g)};
    // The old sum is an operand here, so it is destroyed only after the new one exists. For a
    // square traced twice the sum goes from empty to the square and back to empty, area 0.
    GEOSGeometry* next = GEOSSymDifference_r(ctx.h, acc, valid.g);
    GEOSGeom_destroy_r(ctx.h, acc);
    acc = next;
  }
  Geos_geometry result{ctx.h, acc};
  double area = 0;
  GEOSArea_r(ctx.h, result.g, &area);
  return area;
}
#endif

// All rings become paths of one geometry, so they share one geometry id in the graph. Tests that
// need separate ids build separate polygons.
Polygon polygon(const std::vector<Ring>& rings)
{
  Polygon p;
  for (const Ring& r : rings)
    add_ring(p, r);
  return p;
}

// Clockwise squares (exterior orientation).
Ring square(double x, double y, double size)
{
  // Up the left side, along the top and down the right side; the bottom side is the closing one.
  return {{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}};
}

Ring reversed(Ring r)
{
  std::reverse(r.begin(), r.end());
  return r;
}

// The order of the list decides the ids the tests expect: the first geometry is 1, the second 2,
// and parentage 3 means both.
std::shared_ptr<Edit_shape> planar_shape(const std::vector<const Geometry*>& geometries)
{
  auto shape = std::make_shared<Edit_shape>();
  for (const Geometry* g : geometries)
    shape->add_geometry(*g);
  // Must run before the graph is built: it splits segments where they cross and joins points
  // within the tolerance, so that edges meet only at shared vertices.
  Crack_and_cluster::execute(*shape, 1e-9, nullptr);
  return shape;
}

// Bounded faces (positive area: the chain's own cycle, islands not taken
// off) and their parentage.
std::vector<std::pair<int, double>> bounded_faces(Topo_graph& graph)
{
  std::vector<std::pair<int, double>> out;
  for (int c = graph.get_first_chain(); c != -1; c = graph.get_next_chain(c)) {
    // The universe has infinite area and would pass the test for a positive one.
    if (c == graph.get_universe_chain())
      continue;
    double area = graph.get_chain_area(c);
    if (area > 0)
      out.emplace_back(graph.get_chain_parentage(c), area);
  }
  // Sorted by parentage, then by area, so that the expected lists do not depend on the order in
  // which the graph numbers its chains.
  std::sort(out.begin(), out.end());
  return out;
}

// The area of the faces holding id: each bounded face less its islands.
double inside_area(Topo_graph& graph, int id)
{
  // With a shell of area 16 around a hole of area 4 whose face does not hold id, the sum is 16 - 4
  // = 12. If the inner face holds id too, it is added as a face of its own: 16 - 4 + 4 = 16.
  double total = 0;
  for (int c = graph.get_first_chain(); c != -1; c = graph.get_next_chain(c)) {
    // Parentage is a set of bits, so a face shared by several geometries counts for each of their
    // ids.
    if (c == graph.get_universe_chain() || graph.get_chain_area(c) <= 0 ||
        !(graph.get_chain_parentage(c) & id))
      continue;
    total += graph.get_chain_area(c);
    // Islands are outside cycles with negative area, so adding them takes their extent off the
    // face.
    for (int i = graph.get_chain_first_island(c); i != -1; i = graph.get_chain_next_island(i))
      total += graph.get_chain_area(i);
  }
  return total;
}

// Compares with == and no tolerance, so p must be the exact position of a cluster; -1 when there
// is none. The tests use small whole coordinates for this reason.
int cluster_at(const Topo_graph& graph, const Point_2D& p)
{
  for (int c = graph.get_first_cluster(); c != -1; c = graph.get_next_cluster(c))
    if (graph.get_xy(c) == p)
      return c;
  return -1;
}

} // namespace

TEST(Topo_graph, points_only_give_bare_clusters_and_the_universe)
{
  Multi_point mp;
  mp.add(0, 0);
  mp.add(1, 1);
  // The same point twice: three points, but two clusters. The shape is not cracked here, so the
  // graph itself has to merge them.
  mp.add(1, 1);
  auto shape = std::make_shared<Edit_shape>();
  shape->add_geometry(mp);
  Topo_graph graph;
  graph.set_edit_shape(shape, nullptr);
  EXPECT_EQ(graph.get_cluster_count(), 2);
  EXPECT_EQ(graph.get_first_chain(), graph.get_universe_chain());
  for (int c = graph.get_first_cluster(); c != -1; c = graph.get_next_cluster(c)) {
    // With no segments there are no half-edges, and each cluster lies directly in the universe
    // chain.
    EXPECT_EQ(graph.get_cluster_half_edge(c), -1);
    EXPECT_EQ(graph.get_cluster_chain(c), graph.get_universe_chain());
  }
  EXPECT_TRUE(std::isinf(graph.get_chain_area(graph.get_universe_chain())));
}

TEST(Topo_graph, square_face_nests_in_its_outside_cycle_under_the_universe)
{
  Polygon sq = polygon({square(0, 0, 2)});
  auto shape = planar_shape({&sq});
  Topo_graph graph;
  graph.set_edit_shape(shape, nullptr);
  int inner = -1, outer = -1;
  // Relies on the universe being listed after the other chains. The sign of the area picks which
  // variable receives the chain.
  for (int c = graph.get_first_chain(); c != graph.get_universe_chain();
       c = graph.get_next_chain(c))
    (graph.get_chain_area(c) > 0 ? inner : outer) = c;
  ASSERT_NE(inner, -1);
  ASSERT_NE(outer, -1);
  // One ring gives two cycles over the same four edges, walked in opposite directions: the face
  // inside with +4 and the outside with -4.
  EXPECT_EQ(graph.get_chain_area(inner), 4.0);
  EXPECT_EQ(graph.get_chain_area(outer), -4.0);
  EXPECT_EQ(graph.get_chain_perimeter(inner), 8.0);
  EXPECT_EQ(graph.get_chain_parentage(inner), 1);
  EXPECT_EQ(graph.get_chain_parentage(outer), 0);
  EXPECT_EQ(graph.get_chain_parent(inner), outer);
  EXPECT_EQ(graph.get_chain_parent(outer), graph.get_universe_chain());
  // Faces lie on the right of their half-edges: the inner cycle runs clockwise.
  int e = graph.get_chain_half_edge(inner);
  Point_2D a = graph.get_half_edge_from_xy(e), b = graph.get_half_edge_to_xy(e);
  Point_2D c = graph.get_half_edge_to_xy(graph.get_half_edge_next(e));
  // A negative cross product is a right turn. From (0, 0) to (0, 2) to (2, 2) it is 0 * 0 - 2 * 2
  // = -4.
  EXPECT_LT((b - a).cross_product(c - b), 0);
  // Opposite corners of the square share no edge, so there is nothing to connect them.
  EXPECT_EQ(graph.get_half_edge_connector(cluster_at(graph, {0, 0}), cluster_at(graph, {2, 2})),
            -1);
  int connector =
      graph.get_half_edge_connector(cluster_at(graph, {0, 0}), cluster_at(graph, {0, 2}));
  ASSERT_NE(connector, -1);
  // The connector is directed: it leads from the first cluster given to the second, not the other
  // way round.
  EXPECT_EQ(graph.get_half_edge_to_xy(connector), Point_2D(0, 2));
}

TEST(Topo_graph, overlapping_and_nested_polygons_get_faces_by_geometry_ids)
{
  struct Case {
    const char* name;
    Ring a, b;
    // Pairs of parentage and area in the sorted order of bounded_faces. In the overlapping case
    // each square keeps 4 - 1 = 3 for itself and the shared unit has parentage 1 | 2 = 3. In the
    // nested case the outer face is listed with 16, not 12, as its island is not taken off.
    std::vector<std::pair<int, double>> faces;
  };
  const Case cases[] = {
      {"overlapping", square(0, 0, 2), square(1, 1, 2), {{1, 3}, {2, 3}, {3, 1}}},
      {"nested", square(0, 0, 4), square(1, 1, 2), {{1, 16}, {3, 4}}},
      {"apart", square(0, 0, 1), square(5, 0, 1), {{1, 1}, {2, 1}}},
      {"sharing an edge", square(0, 0, 1), square(1, 0, 1), {{1, 1}, {2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Polygon a = polygon({c.a});
    Polygon b = polygon({c.b});
    Topo_graph graph;
    graph.set_edit_shape(planar_shape({&a, &b}), nullptr);
    EXPECT_EQ(bounded_faces(graph), c.faces);
  }
}

TEST(Topo_graph, coincident_segments_of_two_geometries_become_one_edge)
{
  Polyline a, b;
  add_ring(a, {{0, 0}, {4, 0}});
  // The same segment drawn backwards. It must still fall on the edge of a, giving one pair of
  // half-edges whose parentage is 1 | 2 = 3.
  add_ring(b, {{4, 0}, {0, 0}});
  auto shape = planar_shape({&a, &b});
  Topo_graph graph;
  graph.set_edit_shape(shape, nullptr);
  EXPECT_EQ(graph.get_half_edge_count(), 2);
  int e = graph.get_cluster_half_edge(graph.get_first_cluster());
  EXPECT_EQ(graph.get_half_edge_parentage(e), 3);
  EXPECT_FALSE(graph.is_half_edge_from_polygon(e));
  auto it = shape->query_vertex_iterator();
  // The last vertex of an open path has no next one and starts no segment, so it is passed over.
  for (int v = it.next(); v != -1; v = it.next())
    if (shape->get_next_vertex(v) != -1) {
      int h = graph.get_half_edge_from_vertex(v);
      ASSERT_NE(h, -1);
      // The segments of a and b run in opposite directions, so their start vertices must map to
      // the two different halves of the one edge.
      EXPECT_EQ(graph.get_half_edge_from_xy(h),
                shape->get_xy(v)); // the half-edge along the segment
    }
  // A bare polyline cycle has no area.
  EXPECT_EQ(graph.get_chain_area(graph.get_half_edge_chain(e)), 0.0);
}

TEST(Topo_graph, coincident_spokes_of_a_hub_merge_pairwise)
{
  // Every spoke leaves the hub upward, so all segments of both geometries
  // share the hub as their lower cluster: with few spokes they are grouped
  // by a short insertion, with many by a sort, and either way each spoke
  // of one geometry must meet its reversed twin of the other and no other.
  for (int spokes : {3, 20}) {
    SCOPED_TRACE(spokes);
    Polyline a, b;
    // The tips lie at height 5 and at whole x: -1 to 1 for 3 spokes, -10 to 9 for 20. No two
    // spokes share a direction, so they meet at the hub alone.
    for (int i = 0; i < spokes; ++i)
      add_ring(a, {{0, 0}, {static_cast<double>(i - spokes / 2), 5}});
    // The second geometry holds the same spokes in reverse order and from tip to hub, so neither
    // the order nor the direction of the input lines up with the first.
    for (int i = spokes - 1; i >= 0; --i)
      add_ring(b, {{static_cast<double>(i - spokes / 2), 5}, {0, 0}});
    auto shape = planar_shape({&a, &b});
    Topo_graph graph;
    graph.set_edit_shape(shape, nullptr);
    // Two half-edges for each spoke; without the merge there would be four.
    EXPECT_EQ(graph.get_half_edge_count(), 2 * spokes);
    const int hub = cluster_at(graph, {0, 0});
    ASSERT_NE(hub, -1);
    int around = 0;
    const int first = graph.get_cluster_half_edge(hub);
    int e = first;
    do {
      EXPECT_EQ(graph.get_half_edge_parentage(e), 3);
      ++around;
      // e leaves the hub, its twin comes back to it, and the next of the twin leaves along the
      // neighbouring spoke. Repeating this turns once around the hub.
      e = graph.get_half_edge_next(graph.get_half_edge_twin(e));
    } while (e != first && around <= 2 * spokes);
    // The loop also ends once around exceeds 2 * spokes, so a badly linked graph that never
    // returns to the first half-edge fails here instead of running on.
    EXPECT_EQ(around, spokes);
    auto it = shape->query_vertex_iterator();
    for (int v = it.next(); v != -1; v = it.next()) {
      const int next = shape->get_next_vertex(v);
      if (next == -1)
        continue;
      const int h = graph.get_half_edge_from_vertex(v);
      ASSERT_NE(h, -1);
      // Both ends are checked, since a half-edge of the wrong spoke could still start at the hub,
      // and the twin of the right one would run backwards.
      EXPECT_EQ(graph.get_half_edge_from_xy(h), shape->get_xy(v));
      EXPECT_EQ(graph.get_half_edge_to_xy(h), shape->get_xy(next));
    }
  }
}

TEST(Topo_graph, isolated_points_lie_in_the_face_around_them)
{
  Polygon sq = polygon({square(0, 0, 2)});
  Multi_point points;
  points.add(1, 1);  // inside
  points.add(-5, 1); // nothing to its west
  points.add(3, 1);  // east of the square, within its height
  auto shape = planar_shape({&sq, &points});
  Topo_graph graph;
  graph.set_edit_shape(shape, nullptr);
  int inside = cluster_at(graph, {1, 1});
  int west = cluster_at(graph, {-5, 1});
  int east = cluster_at(graph, {3, 1});
  EXPECT_EQ(graph.get_chain_parentage(graph.get_cluster_chain(inside)), 1);
  EXPECT_GT(graph.get_chain_area(graph.get_cluster_chain(inside)), 0);
  EXPECT_EQ(graph.get_cluster_chain(west), graph.get_universe_chain());
  // West of (3, 1) stands the right side of the square, so the point is placed in the square's
  // outside cycle, with area -4 and parentage 0, and not in the universe as the western point is.
  int outside_cycle = graph.get_cluster_chain(east);
  EXPECT_LT(graph.get_chain_area(outside_cycle), 0);
  EXPECT_EQ(graph.get_chain_parentage(outside_cycle), 0);

  // The 1 is the id of the square, which was added first; the question is asked about that polygon
  // and not about the points.
  EXPECT_TRUE(graph.does_cluster_belong_to_a_polygon_interioir(inside, 1));
  EXPECT_FALSE(graph.does_cluster_belong_to_a_polygon_exterior(inside, 1));
  EXPECT_TRUE(graph.does_cluster_belong_to_a_polygon_exterior(east, 1));
  int corner = cluster_at(graph, {0, 0});
  // Interior, boundary and exterior exclude each other: a corner is on the boundary and must be
  // refused by the other two.
  EXPECT_TRUE(graph.does_cluster_belong_to_a_polygon_boundary(corner, 1));
  EXPECT_FALSE(graph.does_cluster_belong_to_a_polygon_exterior(corner, 1));
  EXPECT_FALSE(graph.does_cluster_belong_to_a_polygon_interioir(corner, 1));
}

TEST(Topo_graph, fill_rules_by_area)
{
  // Expected areas follow the non-zero winding rule and the even-odd rule.
  struct Case {
    const char* name;
    std::vector<Ring> rings;
    double winding_area;
    double even_odd_area;
  };
  // In the nested rings the inner square has winding number 2, so it counts under the winding rule
  // (16) but not under even-odd (16 - 4 = 12). A ring traced twice likewise gives 4 or 0, and
  // traced once each way its winding number is 0, so both rules leave nothing.
  const Case cases[] = {
      {"shell with a separate opposite hole", {square(0, 0, 4), reversed(square(1, 1, 2))}, 12, 12},
      {"nested rings in the same direction", {square(0, 0, 4), square(1, 1, 2)}, 16, 12},
      {"ring traced twice", {square(0, 0, 2), square(0, 0, 2)}, 4, 0},
      {"bow-tie", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, 2, 2},
      {"ring traced twice in opposite directions",
       {square(0, 0, 2), reversed(square(0, 0, 2))},
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Polygon p = polygon(c.rings);
    auto shape = planar_shape({&p});
    Topo_graph winding;
    winding.set_and_simplify_edit_shape_winding(shape, shape->get_first_geometry(), nullptr);
    EXPECT_DOUBLE_EQ(inside_area(winding, 1), c.winding_area);
    // The same shape goes into a second graph below, so the first graph has to let go of it before
    // that one is built.
    winding.remove_shape();
    Topo_graph even_odd;
    even_odd.set_and_simplify_edit_shape_alternate(shape, shape->get_first_geometry(), nullptr);
    EXPECT_DOUBLE_EQ(inside_area(even_odd, 1), c.even_odd_area);
#if GAVLIN_HAVE_GEOS
    // The hand-set even-odd column must agree with an independent reading.
    EXPECT_NEAR(geos_even_odd_area(c.rings), c.even_odd_area, 1e-12);
#endif
  }
}

TEST(Topo_graph, face_with_a_hole_extracts_as_one_polygon_hole_last)
{
  Polygon p = polygon({square(0, 0, 4), reversed(square(1, 1, 2))});
  auto shape = planar_shape({&p});
  Topo_graph graph;
  graph.set_edit_shape(shape, nullptr);
  int face = -1;
  // Two chains have positive area, the shell's face and the inside of the hole. Only the face
  // carries the polygon's id, so the parentage test is what tells them apart.
  for (int c = graph.get_first_chain(); c != -1; c = graph.get_next_chain(c))
    if (c != graph.get_universe_chain() && graph.get_chain_parentage(c) == 1 &&
        graph.get_chain_area(c) > 0)
      face = c;
  ASSERT_NE(face, -1);
  EXPECT_EQ(graph.get_chain_area(face), 16.0);
  auto out = graph.extract_polygon_from_chain_and_islands(face, -1);
  ASSERT_EQ(out->get_path_count(), 2);
  // The extracted polygon has the hole as a path, so its area is 16 - 4 = 12, whereas the chain's
  // own area above is still 16.
  EXPECT_EQ(out->calculate_area_2D(), 12.0);
  Polygon hole;
  // Path 1 is put into a polygon of its own to measure it alone. The area of -4 shows both that
  // the hole comes after the shell and that it keeps its opposite direction.
  hole.add_path(*out, 1, true);
  EXPECT_EQ(hole.calculate_area_2D(), -4.0);
  EXPECT_EQ(out->get_path_size(0), 4);
}

TEST(Topo_graph, spikes_are_eaten_from_their_tips)
{
  Polygon sq = polygon({square(0, 0, 2)});
  Polyline tail;
  add_ring(tail, {{2, 2}, {3, 3}, {4, 3}});
  auto shape = planar_shape({&sq, &tail});
  Topo_graph graph;
  graph.set_edit_shape(shape, nullptr);
  // Four edges of the square and two of the tail, two half-edges each.
  EXPECT_EQ(graph.get_half_edge_count(), 12);
  // Removing the tip segment from (4, 3) to (3, 3) turns (3, 3) into a new tip, so one call must
  // carry on to the square's corner. That takes 4 half-edges and leaves 8; a second call finds
  // nothing and returns false.
  EXPECT_TRUE(graph.remove_spikes_());
  EXPECT_EQ(graph.get_half_edge_count(), 8);
  EXPECT_FALSE(graph.remove_spikes_());
  // The cluster at the old tip stays in the graph, but no edge touches it any more.
  EXPECT_EQ(graph.get_cluster_half_edge(cluster_at(graph, {4, 3})), -1);
}

TEST(Topo_graph, topmost_edge_of_a_chain_starts_at_its_highest_then_rightmost_point)
{
  // A roof with two corners at the top height: the right one wins. A spike
  // sticking up out of a square belongs to the outside cycle only, which
  // passes the spike's foot twice.
  Polygon roof = polygon({{{0, 0}, {0, 2}, {1, 3}, {3, 3}, {3, 0}}});
  Polygon sq = polygon({square(0, 0, 2)});
  Polyline spike;
  add_ring(spike, {{2, 2}, {2, 5}});
  struct Case {
    const char* name;
    std::vector<const Geometry*> input;
    // The roof's two cycles run through the same vertices, so both start at (3, 3) rather than (1,
    // 3). With the spike the face inside reaches only the square's top, where (2, 2) beats (0, 2),
    // while the outside cycle climbs to (2, 5).
    Point_2D inner_top, outer_top;
  } cases[] = {
      {"roof", {&roof}, {3, 3}, {3, 3}},
      {"square with a spike", {&sq, &spike}, {2, 2}, {2, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Topo_graph graph;
    graph.set_edit_shape(planar_shape(c.input), nullptr);
    // The universe has no edges of its own, hence no topmost one.
    EXPECT_EQ(graph.get_chain_topmost_edge_(graph.get_universe_chain()), -1);
    int faces = 0;
    for (int ch = graph.get_first_chain(); ch != graph.get_universe_chain();
         ch = graph.get_next_chain(ch), ++faces) {
      const int e = graph.get_chain_topmost_edge_(ch);
      ASSERT_NE(e, -1);
      EXPECT_EQ(graph.get_half_edge_chain(e), ch);
      EXPECT_EQ(graph.get_half_edge_from_xy(e),
                graph.get_chain_area(ch) > 0 ? c.inner_top : c.outer_top);
    }
    // Each input has one inside and one outside cycle. The count makes sure that the loop above
    // really checked both.
    EXPECT_EQ(faces, 2);
  }
}

TEST(Topo_graph, user_indices_grow_on_write)
{
  Polygon sq = polygon({square(0, 0, 2)});
  Topo_graph graph;
  graph.set_edit_shape(planar_shape({&sq}), nullptr);
  int ci = graph.create_user_index_for_clusters();
  int hi = graph.create_user_index_for_half_edges();
  int chi = graph.create_user_index_for_chains();
  int c = graph.get_first_cluster();
  int e = graph.get_cluster_half_edge(c);
  int ch = graph.get_half_edge_chain(e);
  // An index that exists but was never written for this cluster reads as -1.
  EXPECT_EQ(graph.get_cluster_user_index(c, ci), -1);
  graph.set_cluster_user_index(c, ci, 5);
  graph.set_half_edge_user_index(e, hi, 6);
  graph.set_chain_user_index(ch, chi, 7);
  EXPECT_EQ(graph.get_cluster_user_index(c, ci), 5);
  EXPECT_EQ(graph.get_half_edge_user_index(e, hi), 6);
  EXPECT_EQ(graph.get_chain_user_index(ch, chi), 7);
  // Values belong to a single half-edge: writing 6 for e must not show on its twin, which still
  // reads -1.
  EXPECT_EQ(graph.get_half_edge_user_index(graph.get_half_edge_twin(e), hi), -1);
}

namespace {

// The data is the number of reports left. The report that brings it to 0 throws; with k = 3 two
// reports pass and the third cancels.
void throw_on_k(const std::shared_ptr<void>& data)
{
  auto* k = static_cast<int*>(data.get());
  if (--*k == 0)
    throw std::runtime_error("cancelled");
}

} // namespace

TEST(Topo_graph, cancelled_construction_leaves_the_shape_clean)
{
  std::vector<Ring> rings;
  // 800 squares of side 2, spaced 3 apart, so gaps of 1 keep them from touching and the graph has
  // 3200 separate edges to build.
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 20; ++j)
      rings.push_back(square(i * 3.0, j * 3.0, 2));
  Polygon p = polygon(rings);
  auto shape = planar_shape({&p});
  // Each round cancels one report later, so the build is broken off at different stages. The shape
  // is shared by all rounds, and anything one round leaves behind would show in the next.
  for (int k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    auto data = std::make_shared<int>(k);
    Progress_tracker tracker(data, &throw_on_k);
    Topo_graph graph;
    bool thrown = false;
    try {
      graph.set_edit_shape(shape, &tracker);
    } catch (const std::runtime_error&) {
      thrown = true;
    }
    // A finished build still holds the shape, so the checks for a cancelled one do not apply.
    if (!thrown)
      break; // fewer reports than k
    EXPECT_EQ(graph.get_shape(), nullptr);
    // Getting index 0 shows that the cancelled build gave back the user indices it had taken on
    // the shape; one still in use would push the new index higher.
    EXPECT_EQ(shape->create_user_index(), 0);
    EXPECT_EQ(shape->create_geometry_user_index(), 0);
    // The two probe indices are released again, or the next round would be given 1 and fail for no
    // fault of the graph.
    shape->remove_user_index(0);
    shape->remove_geometry_user_index(0);
  }
}

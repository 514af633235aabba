// Clustering of close vertices, cracking at contacts, the needs-cracking
// test and the alternation that makes an edit shape planar.
#include "topology/clusterer.h"
#include "topology/crack_and_cluster.h"
#include "topology/cracker.h"
#include "topology/edit_shape.h"
#include "throwing_progress.h"

#include "common/exception.h"
#include "geometry/multi_point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/progress_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

std::vector<int> all_vertices(const Edit_shape& shape)
{
  std::vector<int> out;
  auto it = shape.query_vertex_iterator();
  for (int v = it.next(); v != -1; v = it.next())
    out.push_back(v);
  return out;
}

int count_at(const Edit_shape& shape, const Point_2D& p)
{
  int n = 0;
  for (int v : all_vertices(shape))
    n += shape.get_xy(v) == p;
  return n;
}

// A ring through the given corners, each edge cut into `parts` pieces.
Polygon ring(const std::vector<Point_2D>& corners, int parts = 1)
{
  Polygon polygon;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Point_2D& a = corners[i];
    const Point_2D& b = corners[(i + 1) % corners.size()];
    for (int k = 0; k < parts; ++k) {
      Point_2D p(a.x + (b.x - a.x) * k / parts, a.y + (b.y - a.y) * k / parts);
      if (i == 0 && k == 0)
        polygon.start_path(p);
      else
        polygon.line_to(p);
    }
  }
  return polygon;
}

Polyline segment(double x1, double y1, double x2, double y2)
{
  Polyline line;
  line.start_path(x1, y1);
  line.line_to(x2, y2);
  return line;
}

} // namespace

TEST(Clusterer, chains_of_close_vertices_meet_at_the_weighted_mean)
{
  const double t = 1.0;
  Edit_shape shape;
  Multi_point points;
  points.add(0, 0);
  points.add(0.6 * t, 0);
  points.add(1.2 * t, 0);
  shape.add_geometry(points);
  EXPECT_TRUE(Clusterer::execute_non_reciprocal(shape, t));
  auto v = all_vertices(shape);
  for (int x : v)
    EXPECT_DOUBLE_EQ(shape.get_xy(x).x, 0.6 * t);
  EXPECT_EQ(shape.get_weight(v[0]), 3.0);
  EXPECT_EQ(shape.create_user_index(), 0); // the run left no column behind

  // Exactly the tolerance apart still merges; equal x moves only y.
  Edit_shape edge;
  Multi_point pair;
  pair.add(5, 0);
  pair.add(5, 1);
  edge.add_geometry(pair);
  EXPECT_TRUE(Clusterer::execute_non_reciprocal(edge, 1.0));
  for (int x : all_vertices(edge))
    EXPECT_EQ(edge.get_xy(x), Point_2D(5, 0.5));
  Edit_shape apart;
  Multi_point far_pair;
  far_pair.add(0, 0);
  far_pair.add(0, 1.01);
  apart.add_geometry(far_pair);
  EXPECT_FALSE(Clusterer::execute_non_reciprocal(apart, 1.0));
}

// The nearest-neighbour chains join the closest pair first, whatever the
// order of the vertices: of 0, 0.9t and 1.5t the last two merge (0.6t
// apart), leaving the first alone; the one-pass clustering starts from the
// first vertex and takes the middle one to it instead.
TEST(Clusterer, reciprocal_chains_merge_the_closest_pair_in_any_order)
{
  const double t = 1.0;
  struct Case {
    std::vector<double> xs;
    std::vector<double> expected; // each vertex's x afterwards, in input order
    bool moved;
    double head_weight; // the largest weight: that of the biggest cluster's head
  };
  const Case cases[] = {
      {{0, 0.9, 1.5}, {0, 1.2, 1.2}, true, 2},
      {{1.5, 0.9, 0}, {1.2, 1.2, 0}, true, 2},
      {{0.9, 0, 1.5}, {1.2, 0, 1.2}, true, 2},
      // Chains along a line of three: the ends are equally near the middle.
      {{0, 0.6, 1.2}, {0.6, 0.6, 0.6}, true, 3},
      // Repeats of one position merge without moving.
      {{3, 3, 3}, {3, 3, 3}, false, 3},
      {{0, 1.01}, {0, 1.01}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.xs));
    Edit_shape shape;
    Multi_point points;
    for (double x : c.xs)
      points.add(x * t, 2.0);
    shape.add_geometry(points);
    EXPECT_EQ(Clusterer::execute_reciprocal(shape, t), c.moved);
    auto v = all_vertices(shape);
    ASSERT_EQ(v.size(), c.expected.size());
    double weight = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
      EXPECT_NEAR(shape.get_xy(v[i]).x, c.expected[i] * t, 1e-12);
      EXPECT_EQ(shape.get_xy(v[i]).y, 2.0);
      weight = std::max(weight, shape.get_weight(v[i]));
    }
    EXPECT_EQ(weight, c.head_weight) << "the head carries the weight of its cluster";
    EXPECT_EQ(shape.create_user_index(), 0);
  }
  Edit_shape order_bound;
  Multi_point points;
  points.add(0, 0);
  points.add(0.9, 0);
  points.add(1.5, 0);
  order_bound.add_geometry(points);
  Clusterer::execute_non_reciprocal(order_bound, t);
  EXPECT_DOUBLE_EQ(order_bound.get_xy(all_vertices(order_bound)[0]).x, 0.45);
}

TEST(Clusterer, ranks_decide_before_weights)
{
  Point_2D out;
  double w;
  int r;
  EXPECT_TRUE(Clusterer::merge_vertices_2D({0, 0}, {4, 0}, 1, 0, 3, 0, out, w, r));
  EXPECT_EQ(out, Point_2D(3, 0));
  EXPECT_EQ(w, 4.0);
  Clusterer::merge_vertices_2D({0, 0}, {4, 0}, 1, 2, 3, 0, out, w, r);
  EXPECT_EQ(out, Point_2D(0, 0));
  EXPECT_EQ(w, 1.0);
  EXPECT_EQ(r, 2);

  Point a(0, 0, 7);
  Point b(2, 0, 9);
  Point merged = Crack_and_cluster::cluster_non_empty_points(a, b, 1, 0, 1, 0);
  EXPECT_EQ(merged.get_xy(), Point_2D(1, 0));
  EXPECT_EQ(merged.get_z(), 7.0); // attributes of the first
  EXPECT_EQ(Crack_and_cluster::cluster_non_empty_points(a, b, 1, 1, 1, 0).get_xy(), Point_2D(0, 0));
}

TEST(Crack_and_cluster, iteration_limit_grows_with_small_shapes_only)
{
  EXPECT_EQ(Crack_and_cluster::iteration_limit(20) + 1, 901);
  EXPECT_EQ(Crack_and_cluster::iteration_limit(21) + 1, 1001);
  EXPECT_EQ(Crack_and_cluster::iteration_limit(0), 100);
}

TEST(Cracker, bow_tie_gains_one_shared_crossing_vertex_by_pairs_and_by_index)
{
  // 4 vertices take the all-pairs path; cut into 5 pieces per edge (20
  // vertices) the same figure takes the indexed path.
  for (int parts : {1, 5}) {
    SCOPED_TRACE(parts);
    Edit_shape shape;
    shape.add_geometry(ring({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, parts));
    const int before = shape.get_total_point_count();
    EXPECT_EQ(before <= Cracker::brute_force_limit, parts == 1);
    EXPECT_TRUE(Cracker::needs_cracking(true, shape, 1e-9, nullptr, nullptr));
    EXPECT_TRUE(Cracker::execute(shape, 1e-9, nullptr));
    EXPECT_EQ(shape.get_total_point_count(), before + 2);
    EXPECT_EQ(count_at(shape, {1, 1}), 2);
    EXPECT_FALSE(Cracker::needs_cracking(false, shape, 1e-9, nullptr, nullptr));
    shape.dbg_verify_integrity();
  }
}

TEST(Cracker, needs_cracking_cases)
{
  struct Case {
    const char* name;
    std::vector<Polyline> lines;
    bool test_only;
    bool expected;
    int reason;
  };
  const Case cases[] = {
      {"identical segments, full test", {segment(0, 0, 4, 0), segment(0, 0, 4, 0)}, false, true, 5},
      {"identical segments reversed", {segment(0, 0, 4, 0), segment(4, 0, 0, 0)}, false, true, 5},
      {"identical segments, test only", {segment(0, 0, 4, 0), segment(0, 0, 4, 0)}, true, false, 0},
      {"shared end only", {segment(0, 0, 4, 0), segment(4, 0, 4, 4)}, false, false, 0},
      {"end within tolerance of a segment",
       {segment(0, 0, 4, 0), segment(2, 0.05, 2, 4)},
       false,
       true,
       4},
      {"crossing", {segment(0, 0, 4, 4), segment(0, 4, 4, 0)}, false, true, 4},
      {"apart", {segment(0, 0, 4, 0), segment(0, 1, 4, 1)}, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edit_shape shape;
    for (const Polyline& l : c.lines)
      shape.add_geometry(l);
    Non_simple_result result;
    EXPECT_EQ(Cracker::needs_cracking(c.test_only, shape, 0.1, &result, nullptr), c.expected);
    EXPECT_EQ(result.m_reason, c.reason);
    if (c.expected) {
      EXPECT_NE(result.m_vertex_index1, -1);
      EXPECT_NE(result.m_vertex_index2, -1);
    }
  }
  Edit_shape points;
  Multi_point mp;
  mp.add(0, 0);
  mp.add(0, 0);
  points.add_geometry(mp);
  EXPECT_FALSE(Cracker::can_be_cracked(points));
  EXPECT_FALSE(Cracker::execute(points, 1, nullptr));
  EXPECT_FALSE(Cracker::needs_cracking(false, points, 1, nullptr, nullptr));
}

TEST(Cracker, point_near_a_segment_is_snapped_into_it)
{
  Edit_shape shape;
  shape.add_geometry(segment(0, 0, 4, 0));
  Multi_point mp;
  mp.add(2, 0.01);
  int g = shape.add_geometry(mp);
  EXPECT_TRUE(Cracker::execute(shape, 0.1, nullptr));
  EXPECT_EQ(shape.get_total_point_count(), 4);
  int p = shape.get_first_vertex(shape.get_first_path(g));
  EXPECT_EQ(count_at(shape, shape.get_xy(p)), 2); // the segment passes through the point
}

TEST(Crack_and_cluster, overlapping_and_near_miss_segments_end_planar)
{
  Edit_shape shape;
  shape.add_geometry(segment(0, 0, 10, 0));
  shape.add_geometry(segment(5, 0, 15, 0.000001));  // overlaps the first
  shape.add_geometry(segment(3, -5, 3.0000001, 5)); // crosses both near x = 3
  shape.add_geometry(segment(8, 0.0000004, 8, 7));  // ends on the first within t
  const double t = 0.001;
  EXPECT_TRUE(Crack_and_cluster::execute(shape, t, nullptr));
  EXPECT_FALSE(Cracker::needs_cracking(true, shape, Crack_and_cluster::needs_cracking_tolerance(t),
                                       nullptr, nullptr));
  EXPECT_FALSE(shape.has_degenerate_segments(Crack_and_cluster::cluster_tolerance(t)));
  shape.dbg_verify_integrity();
}

// Two slivers point-symmetric about their shared corner at the origin. Each
// far corner lies just beyond the cluster tolerance (2.83) of the origin but
// within the crack tolerance (1.41) of its sliver's long edge, which the
// crack splits at a point within the cluster tolerance of the origin. The
// clustering that went out from the origin took both new vertices back,
// and their mean is the origin itself: each round left the shape exactly as
// it found it, until the iteration limit raised an internal error.
TEST(Crack_and_cluster, splits_that_the_clustering_takes_back_exactly_still_settle)
{
  Polygon slivers;
  slivers.start_path(0, 0);
  slivers.line_to(8, 0);
  slivers.line_to(2.8125, 0.375);
  slivers.start_path(0, 0);
  slivers.line_to(-8, 0);
  slivers.line_to(-2.8125, -0.375);
  Edit_shape shape;
  shape.add_geometry(slivers);
  const double t = 1.0;
  bool changed = false;
  ASSERT_NO_THROW(changed = Crack_and_cluster::execute(shape, t, nullptr));
  EXPECT_TRUE(changed);
  EXPECT_FALSE(Cracker::needs_cracking(true, shape, Crack_and_cluster::needs_cracking_tolerance(t),
                                       nullptr, nullptr));
  EXPECT_FALSE(shape.has_degenerate_segments(Crack_and_cluster::cluster_tolerance(t)));
  shape.dbg_verify_integrity();
  // Clustering moves no vertex farther than its tolerance.
  for (int v : all_vertices(shape)) {
    const Point_2D p = shape.get_xy(v);
    EXPECT_LE(
        std::min({Point_2D::distance(p, Point_2D(0, 0)), Point_2D::distance(p, Point_2D(8, 0)),
                  Point_2D::distance(p, Point_2D(-8, 0)),
                  Point_2D::distance(p, Point_2D(2.8125, 0.375)),
                  Point_2D::distance(p, Point_2D(-2.8125, -0.375))}),
        Crack_and_cluster::cluster_tolerance(t));
  }
}

namespace {

Edit_shape* grid_shape(Edit_shape& shape)
{
  // 40 segments crossing in a grid, taller than wide so that a shape left
  // with x and y exchanged shows in its envelope.
  for (int i = 0; i < 20; ++i) {
    shape.add_geometry(segment(i + 0.5, -1, i + 0.5, 25));
    shape.add_geometry(segment(-1, i + 0.25, 21, i + 0.25));
  }
  return &shape;
}

} // namespace

TEST(Crack_and_cluster, cancelled_run_leaves_no_column_and_the_axes_in_place)
{
  int total = 0;
  {
    Edit_shape shape;
    auto data = std::make_shared<Throw_at>(Throw_at{-1});
    Progress_tracker tracker(data, &count_and_throw);
    Crack_and_cluster::execute(*grid_shape(shape), 1e-6, &tracker);
    total = data->calls;
  }
  ASSERT_GT(total, 0);
  for (int k = 1; k <= total; ++k) {
    SCOPED_TRACE(k);
    Edit_shape shape;
    grid_shape(shape);
    Envelope_2D before = shape.get_envelope_2D();
    auto data = std::make_shared<Throw_at>(Throw_at{k});
    Progress_tracker tracker(data, &count_and_throw);
    EXPECT_THROW(Crack_and_cluster::execute(shape, 1e-6, &tracker), std::runtime_error);
    EXPECT_EQ(shape.create_user_index(), 0);
    EXPECT_TRUE(shape.get_envelope_2D().equals(before));
    shape.dbg_verify_integrity();
  }
}

// The later rounds of crack and cluster look only at what the round before
// changed, and the needs-cracking test sweeps only the edges that have a
// neighbour they may touch. Both must find what a look at everything finds:
// random bundles of segments through shared hubs, where every clustering
// moves crossings onto new contacts, are checked against the sweep of every
// edge and against rounds that look at everything.
#include "topology/clusterer.h"
#include "topology/crack_history.h"
#include "topology/crack_and_cluster.h"
#include "topology/cracker.h"
#include "topology/edit_shape.h"
#include "curves/segment_separation.h"

#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

struct Bundle_case {
  unsigned seed;
  int hubs; // segments run between points scattered around these; 0: anywhere
  int segments;
  double spread;      // how far, in tolerances, an end may lie from its hub
  bool rings;         // closed rings of one polygon instead of open segments
  int background = 0; // segments of a lattice beside the bundle
};

constexpr double tolerance = 0.01;

// Short segments beside the area of the bundles (x from 12 on), clear of
// each other: they make the changes of a round a small part of the shape,
// as in large overlays, where the rounds look only near the changes.
void add_lattice(Edit_shape& shape, int count)
{
  Polyline lattice;
  const int side = static_cast<int>(std::ceil(std::sqrt(count)));
  for (int i = 0; i < count; ++i) {
    const double x = 12.0 + 0.5 * (i % side), y = 0.5 * (i / side);
    lattice.start_path(Point_2D(x, y));
    lattice.line_to(Point_2D(x + 0.3, y + 0.2));
  }
  shape.add_geometry(lattice);
}

// Ends scattered around a few hubs: many segments cross near each hub, a
// few tolerances apart, so that clustering one crossing moves edges onto
// others.
void add_bundle(Edit_shape& shape, const Bundle_case& c)
{
  std::mt19937 rng(c.seed);
  std::uniform_real_distribution<double> at(0.0, 10.0),
      near(-c.spread * tolerance, c.spread * tolerance);
  std::vector<Point_2D> hubs;
  for (int i = 0; i < c.hubs; ++i)
    hubs.emplace_back(at(rng), at(rng));
  std::uniform_int_distribution<int> hub(0, std::max(0, c.hubs - 1));
  auto end = [&] {
    if (hubs.empty())
      return Point_2D(at(rng), at(rng));
    const Point_2D& h = hubs[static_cast<std::size_t>(hub(rng))];
    return Point_2D(h.x + near(rng), h.y + near(rng));
  };
  if (c.background > 0)
    add_lattice(shape, c.background);
  if (c.rings) {
    Polygon polygon;
    for (int i = 0; i < c.segments; i += 4) {
      polygon.start_path(end());
      for (int k = 1; k < 4; ++k)
        polygon.line_to(end());
    }
    shape.add_geometry(polygon);
    return;
  }
  Polyline lines;
  for (int i = 0; i < c.segments; ++i) {
    // Some segments run straight through a hub on to another.
    lines.start_path(end());
    lines.line_to(end());
  }
  shape.add_geometry(lines);
}

const std::vector<Bundle_case>& bundle_cases()
{
  static const std::vector<Bundle_case> cases = [] {
    std::vector<Bundle_case> out;
    unsigned seed = 911;
    for (int hubs : {0, 3, 6, 12})
      for (double spread : {0.5, 2.0, 6.0})
        for (bool rings : {false, true})
          for (int k = 0; k < 4; ++k)
            out.push_back({seed++, hubs, (hubs == 0 ? 20 : 80) + 20 * k, spread, rings});
    // Beside a lattice: a few crossings far apart, whose later rounds only
    // join the copies of each crossing, and hubs, where clustering moves.
    for (int k = 0; k < 8; ++k)
      out.push_back({seed++, 0, 8 + 4 * (k % 2), 0.0, k >= 4, 2500});
    for (int hubs : {3, 6})
      for (double spread : {0.0, 0.5, 2.0})
        for (bool rings : {false, true})
          out.push_back({seed++, hubs, 40, spread, rings, 2500});
    return out;
  }();
  return cases;
}

// One value read from each vertex, in the shape's order.
template <class Read>
auto per_vertex(const Edit_shape& shape, Read read)
{
  std::vector<decltype(read(0))> out;
  auto it = shape.query_vertex_iterator();
  for (int v = it.next(); v != -1; v = it.next())
    out.push_back(read(v));
  return out;
}

std::vector<Point_2D> vertices_of(const Edit_shape& shape)
{
  return per_vertex(shape, [&](int v) { return shape.get_xy(v); });
}

// What clustering gathered at each vertex: merging copies of one crossing
// changes no position, only these.
std::vector<double> weights_of(const Edit_shape& shape)
{
  return per_vertex(shape, [&](int v) { return shape.get_weight(v); });
}

// The test of suspects (test only) against the sweep of every edge (the
// simplicity form). That form also reports identical edges, which
// clustering makes of segments between the same hubs; such an answer says
// nothing about contacts and is skipped. Returns the answer, -1 if skipped.
int expect_same_answer(Edit_shape& shape, double t)
{
  Non_simple_result why;
  const bool full = Cracker::needs_cracking(false, shape, t, &why, nullptr);
  if (full && why.m_reason == Non_simple_result::coincidence)
    return -1;
  EXPECT_EQ(Cracker::needs_cracking(true, shape, t, nullptr, nullptr), full);
  return full;
}

} // namespace

// A pair proved apart is never cut or swept, so every proof must hold:
// pairs that touch within the tolerance, or come within twice of it away
// from an end they share, are never apart.
TEST(Segment_separation, only_pairs_farther_than_twice_the_tolerance_are_apart)
{
  struct Row {
    const char* what;
    Point_2D a0, a1, b0, b1;
    bool apart;
  };
  const double t = 0.1;
  const Row rows[] = {
      {"parallel, 3t apart", {0, 0}, {10, 0}, {0, 0.3}, {10, 0.3}, true},
      {"parallel, 1.5t apart", {0, 0}, {10, 0}, {0, 0.15}, {10, 0.15}, false},
      {"crossing", {0, 0}, {10, 0}, {5, -1}, {5, 1}, false},
      {"end 3t beside a long slanted one", {0, 0}, {10, 10}, {5, 5.5}, {0, 9}, true},
      {"end within t of the other", {0, 0}, {10, 0}, {5, 0.05}, {5, 3}, false},
      {"path going on straight", {0, 0}, {1, 0}, {1, 0}, {2, 0}, true},
      {"path turning at a right angle", {0, 0}, {1, 0}, {1, 0}, {1, 1}, true},
      {"path folding back at 3t", {0, 0}, {1, 0}, {1, 0}, {0, 0.3}, true},
      {"path folding back within t", {0, 0}, {1, 0}, {1, 0}, {0, 0.05}, false},
      {"path folding back onto itself", {0, 0}, {1, 0}, {1, 0}, {0.5, 0}, false},
      {"shared end, the other shorter than 2t", {0, 0}, {1, 0}, {1, 0}, {1.1, 0.1}, false},
      {"shared start, each far end 3t from the other", {0, 0}, {1, 0}, {0, 0}, {1, 0.3}, true},
      {"shared start, a far end within t of the other", {0, 0}, {1, 0}, {0, 0}, {1, 0.05}, false},
      {"the same segment", {0, 0}, {1, 0}, {0, 0}, {1, 0}, false},
      {"the same segment reversed", {0, 0}, {1, 0}, {1, 0}, {0, 0}, false},
      {"a NaN end", {0, 0}, {1, 0}, {5, 5}, {std::nan(""), 6}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(Segment_separation::apart(r.a0, r.a1, r.b0, r.b1, t), r.apart);
    EXPECT_EQ(Segment_separation::apart(r.b1, r.b0, r.a0, r.a1, t),
              r.apart); // either order, either direction
  }
}

// Raw bundles cross everywhere; after a crack pass most edges meet their
// neighbours at shared ends and only some ends still sit within the
// tolerance of an edge; after clustering, crossings have moved; after the
// whole crack and cluster nothing is left to find.
TEST(Cracker, test_of_suspect_edges_agrees_with_the_sweep_of_every_edge)
{
  int answers[2] = {0, 0};
  auto count = [&](int answer) {
    if (answer >= 0)
      ++answers[answer];
  };
  for (const Bundle_case& c : bundle_cases()) {
    SCOPED_TRACE(c.seed);
    Edit_shape shape;
    add_bundle(shape, c);
    const double t = Crack_and_cluster::needs_cracking_tolerance(tolerance);
    count(expect_same_answer(shape, t));
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      Cracker::execute(shape, Crack_and_cluster::crack_tolerance(tolerance), nullptr);
      count(expect_same_answer(shape, t));
      Clusterer::execute_non_reciprocal(shape, Crack_and_cluster::cluster_tolerance(tolerance));
      shape.filter_close_points(Crack_and_cluster::cluster_tolerance(tolerance), true);
      count(expect_same_answer(shape, t));
    }
    // Planar at the end: nothing touches any more.
    Edit_shape planar;
    add_bundle(planar, c);
    Crack_and_cluster::execute(planar, tolerance, nullptr);
    count(expect_same_answer(planar, t));
  }
  // Both answers came up often enough to mean something.
  EXPECT_GT(answers[0], 10);
  EXPECT_GT(answers[1], 20);
}

// A few lattice vertices moved after a crack pass that cut nothing: the
// test of the changed edges and their neighbours against the test of all.
// The moves are short, so some edges come to touch others and some not,
// and the changed edges spread over the lattice, so that edges meet them
// across the cells of the lookup.
TEST(Cracker, test_since_a_pass_agrees_with_the_test_of_every_edge)
{
  const double t = Crack_and_cluster::needs_cracking_tolerance(tolerance);
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> pick(0, 2 * 2500 - 1), moves(1, 20);
  std::uniform_real_distribution<double> shift(-0.6, 0.6);
  int answers[2] = {0, 0};
  for (int trial = 0; trial < 150; ++trial) {
    SCOPED_TRACE(trial);
    Edit_shape shape;
    add_lattice(shape, 2500);
    Crack_history history(shape);
    ASSERT_FALSE(
        Cracker::execute(shape, Crack_and_cluster::crack_tolerance(tolerance), nullptr, &history));
    std::vector<int> vertices;
    auto it = shape.query_vertex_iterator();
    for (int v = it.next(); v != -1; v = it.next())
      vertices.push_back(v);
    for (int m = moves(rng); m > 0; --m) {
      const int v = vertices[static_cast<std::size_t>(pick(rng))];
      const Point_2D p = shape.get_xy(v);
      shape.set_xy(v, Point_2D(p.x + shift(rng), p.y + shift(rng)));
    }
    const bool all = Cracker::needs_cracking(true, shape, t, nullptr, nullptr);
    EXPECT_EQ(Cracker::needs_cracking_since(shape, t, history, nullptr) != Cracker::Test::clear,
              all);
    ++answers[all];
  }
  EXPECT_GT(answers[0], 10);
  EXPECT_GT(answers[1], 10);
}

// The rounds the driver runs against rounds that cluster, test and crack
// the whole shape every time: the same vertices at the same places.
TEST(Crack_and_cluster, later_rounds_find_what_rounds_over_everything_find)
{
  int several_rounds = 0;
  for (const Bundle_case& c : bundle_cases()) {
    SCOPED_TRACE(c.seed);
    Edit_shape driven, whole;
    add_bundle(driven, c);
    add_bundle(whole, c);
    Crack_and_cluster::execute(driven, tolerance, nullptr);

    const double cluster_t = Crack_and_cluster::cluster_tolerance(tolerance);
    int rounds = 0;
    for (int i = 0;; ++i) {
      Clusterer::execute_non_reciprocal(whole, cluster_t);
      whole.filter_close_points(cluster_t, true);
      if (i > 0 && !Cracker::needs_cracking(true, whole,
                                            Crack_and_cluster::needs_cracking_tolerance(tolerance),
                                            nullptr, nullptr))
        break;
      if (!Cracker::execute(whole, Crack_and_cluster::crack_tolerance(tolerance), nullptr))
        break;
      ++rounds;
    }
    several_rounds += rounds > 1;
    EXPECT_EQ(vertices_of(driven), vertices_of(whole));
    EXPECT_EQ(weights_of(driven), weights_of(whole));
    EXPECT_FALSE(Cracker::needs_cracking(
        true, driven, Crack_and_cluster::needs_cracking_tolerance(tolerance), nullptr, nullptr));
    EXPECT_FALSE(driven.has_degenerate_segments(cluster_t));
    driven.dbg_verify_integrity();
  }
  EXPECT_GT(several_rounds, 10);
}

// A line through an existing vertex of another path: the crack pass puts a
// copy of that vertex on the line, and the next clustering must join the
// two, whichever of them comes first, although the vertex itself never
// changed. A lattice around them makes the change a small part of the shape.
TEST(Crack_and_cluster, a_crossing_on_an_unchanged_vertex_joins_it)
{
  for (bool line_first : {false, true}) {
    SCOPED_TRACE(line_first);
    auto build = [&](Edit_shape& shape) {
      add_lattice(shape, 2500);
      Polyline vee, line;
      vee.start_path(Point_2D(0, 0));
      vee.line_to(Point_2D(1, 1));
      vee.line_to(Point_2D(2, 0));
      line.start_path(Point_2D(0, 1));
      line.line_to(Point_2D(2, 1));
      shape.add_geometry(line_first ? line : vee);
      shape.add_geometry(line_first ? vee : line);
    };
    Edit_shape driven, whole;
    build(driven);
    build(whole);
    Crack_and_cluster::execute(driven, tolerance, nullptr);
    const double cluster_t = Crack_and_cluster::cluster_tolerance(tolerance);
    Clusterer::execute_non_reciprocal(whole, cluster_t);
    Cracker::execute(whole, Crack_and_cluster::crack_tolerance(tolerance), nullptr);
    Clusterer::execute_non_reciprocal(whole, cluster_t);
    EXPECT_EQ(vertices_of(driven), vertices_of(whole));
    EXPECT_EQ(weights_of(driven), weights_of(whole));
    const std::vector<double> w = weights_of(driven);
    EXPECT_EQ(std::count(w.begin(), w.end(), 2.0), 1); // the two copies of (1, 1) joined
  }
}

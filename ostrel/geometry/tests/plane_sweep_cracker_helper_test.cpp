// The plane-sweep cracker: crossings found between neighbours along the
// sweep, pieces that re-enter it, points snapped into edges, the recheck
// flag, and a cancelled sweep that must leave the shape as it was.
#include "topology/crack_and_cluster.h"
#include "topology/cracker.h"
#include "topology/edit_shape.h"
#include "model/internal_utils.h"
#include "topology/plane_sweep_cracker_helper.h"
#include "throwing_progress.h"
#include "topology/topo_graph.h"

#include "common/exception.h"
#include "geometry/multi_point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/progress_tracker.h"

#include <gtest/gtest.h>

#include "geos_handles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

int count_at(const Edit_shape& shape, const Point_2D& p)
{
  int n = 0;
  auto it = shape.query_vertex_iterator();
  for (int v = it.next(); v != -1; v = it.next())
    n += shape.get_xy(v) == p;
  return n;
}

Polyline segment(double x1, double y1, double x2, double y2)
{
  Polyline line;
  line.start_path(x1, y1);
  line.line_to(x2, y2);
  return line;
}

// n vertical and n horizontal segments, each crossing all of the other
// kind once; taller than wide so that exchanged axes show in the envelope.
void add_grid(Edit_shape& shape, int n)
{
  for (int i = 0; i < n; ++i) {
    shape.add_geometry(segment(i + 0.5, -1, i + 0.5, n + 5));
    shape.add_geometry(segment(-1, i + 0.25, n + 1, i + 0.25));
  }
}

} // namespace

TEST(Plane_sweep_cracker_helper, bow_tie_with_many_vertices_gains_one_shared_crossing_vertex)
{
  // The bow-tie's edges cut into 5 pieces each: 20 vertices.
  Polygon p;
  const Point_2D corners[] = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 5; ++k) {
      const Point_2D& a = corners[i];
      const Point_2D& b = corners[(i + 1) % 4];
      Point_2D q(a.x + (b.x - a.x) * k / 5, a.y + (b.y - a.y) * k / 5);
      if (i == 0 && k == 0)
        p.start_path(q);
      else
        p.line_to(q);
    }
  Edit_shape shape;
  shape.add_geometry(p);
  const int before = shape.get_total_point_count();
  Plane_sweep_cracker_helper helper;
  EXPECT_TRUE(helper.sweep(shape, 1e-9));
  EXPECT_EQ(shape.get_total_point_count(), before + 2);
  EXPECT_EQ(count_at(shape, {1, 1}), 2);
  EXPECT_FALSE(Cracker::needs_cracking(false, shape, 1e-9, nullptr, nullptr));
  EXPECT_FALSE(helper.sweep(shape, 1e-9)); // nothing left to cut
  shape.dbg_verify_integrity();
}

TEST(Plane_sweep_cracker_helper, every_crossing_of_a_slanted_grid_is_cut_in_one_sweep)
{
  // Each cut piece must re-enter the sweep for the crossings above it to be
  // found in the same pass. No edge is horizontal: those are the exchanged
  // pass's.
  const int n = 12;
  Edit_shape shape;
  for (int i = 0; i < n; ++i) {
    shape.add_geometry(segment(i + 0.5, -1, i + 0.8, n + 5));
    shape.add_geometry(segment(-1, i + 0.25, n + 1, i + 0.95));
  }
  Plane_sweep_cracker_helper helper;
  EXPECT_TRUE(helper.sweep_vertical(shape, 1e-9));
  EXPECT_FALSE(helper.is_recheck_needed());
  EXPECT_EQ(shape.get_total_point_count(), 4 * n + 2 * n * n);
  // Every crossing is one position held by a vertex of each segment.
  std::map<std::pair<double, double>, int> at;
  auto it = shape.query_vertex_iterator();
  for (int v = it.next(); v != -1; v = it.next())
    ++at[{shape.get_xy(v).x, shape.get_xy(v).y}];
  int shared = 0;
  for (const auto& e : at)
    shared += e.second == 2;
  EXPECT_EQ(shared, n * n);
  EXPECT_FALSE(Cracker::needs_cracking(false, shape, 1e-9, nullptr, nullptr));
  shape.dbg_verify_integrity();
}

TEST(Plane_sweep_cracker_helper, point_within_tolerance_is_snapped_into_the_edge)
{
  Edit_shape shape;
  add_grid(shape, 4); // enough points for the sweep to matter
  shape.add_geometry(segment(20, -5, 30, 5));
  Multi_point mp;
  mp.add(25, 0.01); // 0.007 off the segment
  int g = shape.add_geometry(mp);
  Plane_sweep_cracker_helper helper;
  EXPECT_TRUE(helper.sweep_vertical(shape, 0.1));
  int point = shape.get_first_vertex(shape.get_first_path(g));
  EXPECT_NEAR(shape.get_xy(point).y, 0, 0.1);
  EXPECT_EQ(count_at(shape, shape.get_xy(point)), 2);
}

TEST(Plane_sweep_cracker_helper, segment_shorter_than_the_tolerance_asks_for_a_recheck)
{
  Edit_shape shape;
  add_grid(shape, 4);
  shape.add_geometry(segment(50, 50, 50.01, 50));
  Plane_sweep_cracker_helper helper;
  helper.sweep_vertical(shape, 0.1);
  EXPECT_TRUE(helper.is_recheck_needed());
}

TEST(Plane_sweep_cracker_helper, cancelled_sweep_leaves_no_column_and_the_axes_in_place)
{
  const int n = 30;
  int total = 0;
  {
    Edit_shape shape;
    add_grid(shape, n);
    auto data = std::make_shared<Throw_at>(Throw_at{-1});
    Progress_tracker tracker(data, &count_and_throw);
    Plane_sweep_cracker_helper helper;
    helper.sweep(shape, 1e-9, &tracker);
    total = data->calls;
  }
  ASSERT_GT(total, 2);
  for (int k = 1; k <= total; ++k) {
    SCOPED_TRACE(k);
    Edit_shape shape;
    add_grid(shape, n);
    Envelope_2D before = shape.get_envelope_2D();
    auto data = std::make_shared<Throw_at>(Throw_at{k});
    Progress_tracker tracker(data, &count_and_throw);
    Plane_sweep_cracker_helper helper;
    EXPECT_THROW(helper.sweep(shape, 1e-9, &tracker), std::runtime_error);
    EXPECT_EQ(shape.create_user_index(), 0);
    EXPECT_TRUE(shape.get_envelope_2D().equals(before));
    shape.dbg_verify_integrity();
  }
}

namespace {

using Ring = std::vector<Point_2D>;

Polygon polygon_of(const Ring& ring)
{
  Polygon p;
  p.start_path(ring[0]);
  for (std::size_t i = 1; i < ring.size(); ++i)
    p.line_to(ring[i]);
  return p;
}

// The graph compares positions exactly: two vertices closer than the
// tolerance must be one position.
bool has_close_distinct_vertices(const Edit_shape& shape, double t)
{
  std::vector<Point_2D> at;
  auto it = shape.query_vertex_iterator();
  for (int v = it.next(); v != -1; v = it.next())
    at.push_back(shape.get_xy(v));
  for (std::size_t i = 0; i < at.size(); ++i)
    for (std::size_t j = i + 1; j < at.size(); ++j)
      if (!(at[i] == at[j]) && Point_2D::distance(at[i], at[j]) <= t)
        return true;
  return false;
}

// Brute force over all pairs: a vertex within the tolerance of an edge it
// is not an end of, or two edges crossing away from their ends.
bool has_vertex_near_foreign_edge(const Edit_shape& shape, double t)
{
  std::vector<Point_2D> at;
  std::vector<std::pair<Point_2D, Point_2D>> edges;
  auto it = shape.query_vertex_iterator();
  for (int v = it.next(); v != -1; v = it.next()) {
    at.push_back(shape.get_xy(v));
    const int w = shape.get_next_vertex(v);
    if (w != -1)
      edges.emplace_back(shape.get_xy(v), shape.get_xy(w));
  }
  for (const auto& e : edges) {
    const Point_2D d = e.second - e.first;
    for (const Point_2D& p : at) {
      if (p == e.first || p == e.second)
        continue;
      const double u = std::min(1.0, std::max(0.0, (p - e.first).dot_product(d) / d.sqr_length()));
      if (Point_2D::distance(p, e.first + d * u) <= t * (1 - 1e-9))
        return true;
    }
  }
  auto side = [](const Point_2D& a, const Point_2D& b, const Point_2D& c) {
    const double z = (b - a).cross_product(c - a);
    return (z > 0) - (z < 0);
  };
  for (std::size_t i = 0; i < edges.size(); ++i)
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      const auto& e = edges[i];
      const auto& f = edges[j];
      if (side(e.first, e.second, f.first) * side(e.first, e.second, f.second) < 0 &&
          side(f.first, f.second, e.first) * side(f.first, f.second, e.second) < 0)
        return true;
    }
  return false;
}

// One sweep as planar simplification runs it. When it does not ask for the
// full cracker (trusted), the full test and a brute-force look at all pairs
// must find nothing left to do.
::testing::AssertionResult trusted_sweep_left_nothing(Edit_shape& shape, double t, bool& trusted)
{
  Plane_sweep_cracker_helper helper;
  helper.set_checking(true);
  helper.sweep_vertical(shape, t);
  trusted = !helper.is_recheck_needed();
  if (!trusted)
    return ::testing::AssertionSuccess();
  if (Cracker::needs_cracking(true, shape, t, nullptr, nullptr))
    return ::testing::AssertionFailure() << "the trusted sweep left something to crack";
  if (has_close_distinct_vertices(shape, t))
    return ::testing::AssertionFailure()
           << "the trusted sweep left two vertices within the tolerance";
  if (has_vertex_near_foreign_edge(shape, t))
    return ::testing::AssertionFailure()
           << "the trusted sweep left a vertex beside an edge or a crossing";
  return ::testing::AssertionSuccess();
}

// What the fast path of planar simplification does: one sweep, and the
// full crack and cluster only when the sweep asks for it. A sweep that does
// not ask must have left nothing to crack; the sweep checks its own records
// at every event on the way.
void sweep_as_planar_simplify(Edit_shape& shape, double t)
{
  Plane_sweep_cracker_helper helper;
  helper.set_checking(true);
  helper.sweep_vertical(shape, t);
  if (helper.is_recheck_needed())
    Crack_and_cluster::execute(shape, t, nullptr);
  else
    EXPECT_TRUE(!Cracker::needs_cracking(true, shape, t, nullptr, nullptr) &&
                !has_close_distinct_vertices(shape, t))
        << "the sweep trusted itself";
}

// Each bounded face's area (its islands taken off), smallest first.
std::vector<double> face_areas(Topo_graph& graph)
{
  std::vector<double> out;
  for (int c = graph.get_first_chain(); c != -1; c = graph.get_next_chain(c)) {
    if (c == graph.get_universe_chain() || graph.get_chain_area(c) <= 0)
      continue;
    double a = graph.get_chain_area(c);
    for (int i = graph.get_chain_first_island(c); i != -1; i = graph.get_chain_next_island(i))
      a += graph.get_chain_area(i);
    out.push_back(a);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Two 12-gons of radius 1 about (0, 0) and (1, 0): they cross at two
// vertices they share, exactly when rounded to 13 decimals, and only up to
// the last digits as computed.
Ring twelve_gon(double cx, bool rounded)
{
  const double pi = std::acos(-1.0);
  Ring ring;
  for (int k = 12; k > 0; --k) {
    double x = cx + std::cos(2 * pi * k / 12), y = std::sin(2 * pi * k / 12);
    if (rounded)
      x = std::round(x * 1e13) / 1e13, y = std::round(y * 1e13) / 1e13;
    ring.emplace_back(x, y);
  }
  return ring;
}

} // namespace

TEST(Plane_sweep_cracker_helper, rings_crossing_at_shared_vertices_give_a_planar_graph)
{
  for (bool rounded : {true, false}) {
    SCOPED_TRACE(rounded ? "exactly shared" : "shared to the last digits");
    auto shape = std::make_shared<Edit_shape>();
    const int a = shape->add_geometry(polygon_of(twelve_gon(0, rounded)));
    const int b = shape->add_geometry(polygon_of(twelve_gon(1, rounded)));
    const double t =
        Internal_utils::calculate_tolerance_from_geometry(nullptr, shape->get_envelope_2D(), true);
    sweep_as_planar_simplify(*shape, t);
    EXPECT_FALSE(Cracker::needs_cracking(false, *shape, t, nullptr, nullptr));
    EXPECT_FALSE(has_close_distinct_vertices(*shape, t));
    Topo_graph graph;
    graph.set_edit_shape(shape, nullptr);
    // Three faces: each disc less the lens, and the lens of both.
    const std::vector<double> areas = face_areas(graph);
    ASSERT_EQ(areas.size(), 3u);
    const int ids = graph.get_geometry_id(a) | graph.get_geometry_id(b);
    int lens = 0;
    for (int c = graph.get_first_chain(); c != -1; c = graph.get_next_chain(c))
      if (c != graph.get_universe_chain() && graph.get_chain_parentage(c) == ids) {
        ++lens;
        EXPECT_NEAR(graph.get_chain_area(c), 1.1339745962, 1e-9);
      }
    EXPECT_EQ(lens, 1);
  }
}

// A crossing with an edge that lies along the sweep line can come out of
// the intersector a unit in the last place below the line (these two edges
// of random squares do). Such a cut must stay on the fast path: one sweep
// that leaves the shape planar, without asking for the full cracker.
TEST(Plane_sweep_cracker_helper, crossing_on_the_sweep_line_needs_no_recheck)
{
  const double y = 2.4591098663085558, x = 122.83496031959106;
  Edit_shape shape;
  shape.add_geometry(segment(122.36024931728163, y, 125.71525166346484, y));
  shape.add_geometry(segment(x, 4.55985929341072, x, 1.3148610437601449));
  const double t =
      Internal_utils::calculate_tolerance_from_geometry(nullptr, shape.get_envelope_2D(), true);
  Plane_sweep_cracker_helper helper;
  EXPECT_TRUE(helper.sweep_vertical(shape, t));
  EXPECT_FALSE(helper.is_recheck_needed());
  EXPECT_EQ(count_at(shape, {x, y}), 2);
  EXPECT_FALSE(Cracker::needs_cracking(true, shape, t, nullptr, nullptr));
}

// The sweep holds an edge only while its line crosses it. Each figure puts
// a vertex within the tolerance of an edge the sweep never holds it
// against; the sweep must ask for the full cracker, which leaves nothing to
// crack. Tolerance 0.01.
TEST(Plane_sweep_cracker_helper, contacts_the_sweep_line_never_holds_ask_for_a_recheck)
{
  struct Case {
    const char* name;
    std::vector<Ring> rings;
  } cases[] = {
      // The vertex lies above the upper end of the edge it nearly touches.
      {"vertex above a flat edge's upper end",
       {{{0, 0}, {10, 0.001}, {5, -1}}, {{5, 0.004}, {6, 1}, {4, 1}}}},
      // The second edge starts where the first ended, less than the
      // tolerance to the right, on the same height: two positions that only
      // the clusterer can make one.
      {"flat edges end to end", {{{0, 0}, {10, 0}, {5, -1}}, {{10.005, 0}, {20, 0}, {15, 1}}}},
      // A ring's top vertex, where edges only end, just below a rising edge
      // that is not new there.
      {"top vertex under a passing edge",
       {{{4, 0}, {5, 2}, {6, 0}}, {{0, 1.505}, {10, 2.505}, {10, 3}, {0, 3}}}},
      // A flat edge starts just above a top vertex it passes over.
      {"edge starting above a passed top",
       {{{4, 0}, {5, 2}, {6, 0}}, {{0, 2.004}, {10, 2.006}, {10, 5}, {0, 5}}}},
  };
  const double t = 0.01;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edit_shape shape;
    for (const Ring& r : c.rings)
      shape.add_geometry(polygon_of(r));
    ASSERT_TRUE(Cracker::needs_cracking(true, shape, t, nullptr, nullptr) ||
                has_close_distinct_vertices(shape, t));
    Plane_sweep_cracker_helper helper;
    helper.sweep_vertical(shape, t);
    EXPECT_TRUE(helper.is_recheck_needed());
    Crack_and_cluster::execute(shape, t, nullptr);
    EXPECT_FALSE(Cracker::needs_cracking(true, shape, t, nullptr, nullptr));
    EXPECT_FALSE(has_close_distinct_vertices(shape, t));
  }
}

// Copies of one ring, some reversed, crossed by a long bar: the copies are
// one edge in the sweep, and every copy gains the crossing vertices, at
// exactly the same positions, in its own direction.
TEST(Plane_sweep_cracker_helper, identical_segments_are_cut_together)
{
  const Ring diamond = {{0, -3}, {-3, 0}, {0, 3}, {3, 0}};
  const Ring reversed_diamond = {{0, -3}, {3, 0}, {0, 3}, {-3, 0}};
  const int copies = 6;
  auto shape = std::make_shared<Edit_shape>();
  std::vector<int> ids;
  for (int k = 0; k < copies; ++k)
    ids.push_back(shape->add_geometry(polygon_of(k % 2 ? reversed_diamond : diamond)));
  shape->add_geometry(polygon_of({{-5, -1}, {-5, 1}, {5, 1.5}, {5, -0.5}}));
  const double t = 1e-9;
  Plane_sweep_cracker_helper helper;
  helper.set_checking(true);
  EXPECT_TRUE(helper.sweep_vertical(*shape, t));
  EXPECT_FALSE(helper.is_recheck_needed());
  EXPECT_FALSE(Cracker::needs_cracking(true, *shape, t, nullptr, nullptr));
  std::vector<Point_2D> first;
  for (int k = 0; k < copies; ++k) {
    SCOPED_TRACE(k);
    std::vector<Point_2D> ring;
    for (int v = shape->get_first_vertex(shape->get_first_path(ids[static_cast<std::size_t>(k)])),
             n = 0;
         n < shape->get_path_size(shape->get_first_path(ids[static_cast<std::size_t>(k)]));
         v = shape->get_next_vertex(v), ++n)
      ring.push_back(shape->get_xy(v));
    EXPECT_EQ(ring.size(), 8u); // four crossings with the bar
    std::sort(ring.begin(), ring.end(), [](const Point_2D& a, const Point_2D& b) {
      return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    if (k == 0)
      first = ring;
    else
      EXPECT_EQ(ring, first);
  }
  // The copies make one face with the bar's pieces, whatever their number.
  Topo_graph graph;
  graph.set_edit_shape(shape, nullptr);
  const std::vector<double> areas = face_areas(graph);
  EXPECT_EQ(areas.size(), 5u);
}

// Rings on a grid with every vertex moved by up to twice the tolerance:
// vertices land just beside edges and other vertices, above and below
// their ends. Whenever the sweep does not ask for the full cracker, nothing
// may be left to crack.
TEST(Plane_sweep_cracker_helper, sweep_that_asks_for_no_recheck_leaves_nothing_to_crack)
{
  std::mt19937 rng(1842);
  std::uniform_int_distribution<int> coordinate(0, 6);
  std::uniform_int_distribution<int> size(3, 7);
  std::uniform_real_distribution<double> nudge(-0.015, 0.015);
  const double t = 0.01;
  int trusted = 0;
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    Edit_shape shape;
    for (int r = 0; r < 2; ++r) {
      Ring ring;
      for (int k = size(rng); k > 0; --k)
        ring.emplace_back(coordinate(rng) + nudge(rng), coordinate(rng) + nudge(rng));
      shape.add_geometry(polygon_of(ring));
    }
    bool sure = false;
    ASSERT_TRUE(trusted_sweep_left_nothing(shape, t, sure));
    trusted += sure;
  }
  EXPECT_GT(trusted, 0);
}

// Nearly flat rings (edges mostly within a few degrees of the sweep line),
// with vertices put within twice the tolerance across an edge of an earlier
// ring: beside such an edge a vertex can be within the tolerance of it and
// still far from it along the sweep line. Half the shapes are turned by a
// random angle. Whenever the sweep does not ask for the full cracker, the
// full test and a brute-force look at all pairs must find nothing left.
TEST(Plane_sweep_cracker_helper, vertices_beside_nearly_flat_edges_are_never_trusted_away)
{
  std::mt19937 rng(6021);
  std::uniform_real_distribution<double> along(0.0, 10.0);
  std::uniform_real_distribution<double> height(0.0, 0.6);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_real_distribution<double> across(-0.02, 0.02);
  std::uniform_int_distribution<int> size(3, 6);
  const double t = 0.01;
  const double pi = std::acos(-1.0);
  int trusted = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<Ring> rings(2 + trial % 2);
    for (std::size_t r = 0; r < rings.size(); ++r)
      for (int k = size(rng); k > 0; --k) {
        Point_2D p(along(rng), height(rng));
        if (r > 0 && unit(rng) < 0.6) {
          // Beside a point of an edge of an earlier ring, across the edge.
          const Ring& o = rings[static_cast<std::size_t>(rng() % r)];
          const std::size_t i = rng() % o.size();
          const Point_2D a = o[i], b = o[(i + 1) % o.size()];
          const Point_2D d = b - a;
          const double len = d.length();
          if (len > 0)
            p = a + d * unit(rng) + Point_2D(-d.y / len, d.x / len) * across(rng);
        }
        rings[r].push_back(p);
      }
    if (trial % 2 == 1) {
      const double angle = 2 * pi * unit(rng), c = std::cos(angle), s = std::sin(angle);
      for (Ring& r : rings)
        for (Point_2D& p : r)
          p = Point_2D(c * p.x - s * p.y, s * p.x + c * p.y);
    }
    Edit_shape shape;
    for (const Ring& r : rings)
      shape.add_geometry(polygon_of(r));
    bool sure = false;
    ASSERT_TRUE(trusted_sweep_left_nothing(shape, t, sure));
    trusted += sure;
  }
  EXPECT_GT(trusted, 30);
}

// A tracker callback sees the sweep at work.
struct Sweep_probe {
  Plane_sweep_cracker_helper* helper;
  Edit_shape* shape;
  int calls = 0;
  int least_over_shape = 0; // the estimate less the shape's, smallest seen
  bool corrupt = false;
};

void probe(const std::shared_ptr<void>& data)
{
  auto* p = static_cast<Sweep_probe*>(data.get());
  const int over = p->helper->estimate_memory_size() - p->shape->estimate_memory_size();
  p->least_over_shape = p->calls++ ? std::min(p->least_over_shape, over) : over;
  if (p->corrupt) {
    // Pull the top of every long vertical segment down below the sweep
    // line: the edges in the sweep structure now end behind it.
    auto it = p->shape->query_vertex_iterator();
    for (int v = it.next(); v != -1; v = it.next())
      if (p->shape->get_xy(v).y > 30)
        p->shape->set_xy(v, p->shape->get_xy(v).x, -0.5);
  }
}

TEST(Plane_sweep_cracker_helper, memory_estimate_counts_the_shape_only_while_sweeping_it)
{
  Edit_shape shape;
  add_grid(shape, 30);
  Plane_sweep_cracker_helper helper;
  const int idle = helper.estimate_memory_size();
  auto data = std::make_shared<Sweep_probe>(Sweep_probe{&helper, &shape});
  Progress_tracker tracker(data, &probe);
  helper.sweep(shape, 1e-9, &tracker);
  ASSERT_GT(data->calls, 0) << "the tracker was never called";
  const int after = helper.estimate_memory_size();
  // While sweeping, the shape is counted besides the structures, which are
  // then in use.
  EXPECT_GT(data->least_over_shape, idle);
  EXPECT_GT(after, idle); // the structures keep their storage
  EXPECT_LT(after, shape.estimate_memory_size());
}

TEST(Plane_sweep_cracker_helper, checking_sweep_reports_broken_sweep_records)
{
  Edit_shape shape;
  add_grid(shape, 30);
  Plane_sweep_cracker_helper helper;
  helper.set_checking(true);
  auto data = std::make_shared<Sweep_probe>(Sweep_probe{&helper, &shape});
  data->corrupt = true;
  Progress_tracker tracker(data, &probe);
  EXPECT_THROW(helper.sweep_vertical(shape, 1e-9, &tracker),
               Wexo_ostrel::Common::Internal_error_exception);
  EXPECT_EQ(shape.create_user_index(), 0); // nothing left behind
}

#if GAVLIN_HAVE_GEOS
namespace {

std::string wkt_of(const std::vector<Ring>& rings)
{
  std::string out = "MULTILINESTRING(";
  char buf[64];
  for (std::size_t r = 0; r < rings.size(); ++r) {
    out += r ? ",(" : "(";
    for (std::size_t i = 0; i <= rings[r].size(); ++i) {
      const Point_2D& p = rings[r][i % rings[r].size()];
      std::snprintf(buf, sizeof buf, "%s%.17g %.17g", i ? "," : "", p.x, p.y);
      out += buf;
    }
    out += ")";
  }
  return out + ")";
}

// The areas of GEOS's faces of the noded rings, smallest first.
std::vector<double> geos_face_areas(const std::vector<Ring>& rings)
{
  Geos_context ctx;
  GEOSWKTReader* reader = GEOSWKTReader_create_r(ctx.h);
  Geos_geometry lines{ctx.h, GEOSWKTReader_read_r(ctx.h, reader, wkt_of(rings).c_str())};
  GEOSWKTReader_destroy_r(ctx.h, reader);
  Geos_geometry noded{ctx.h, GEOSNode_r(ctx.h, lines.g)};
  const GEOSGeometry* parts[] = {noded.g};
  Geos_geometry faces{ctx.h, GEOSPolygonize_r(ctx.h, parts, 1)};
  std::vector<double> out;
  for (int i = 0, n = GEOSGetNumGeometries_r(ctx.h, faces.g); i < n; ++i) {
    double a = 0;
    GEOSArea_r(ctx.h, GEOSGetGeometryN_r(ctx.h, faces.g, i), &a);
    // GEOS's noding rounds crossing points independently per pair, which
    // leaves slivers of no area where several lines meet at one point.
    if (a > 1e-12)
      out.push_back(a);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Sweeps the input rings as planar simplification does: the faces must be
// those GEOS finds for the exact rings.
void expect_geos_faces(const std::vector<Ring>& input, const std::vector<Ring>& exact,
                       const std::vector<double>& expected)
{
  auto shape = std::make_shared<Edit_shape>();
  for (const Ring& r : input)
    shape->add_geometry(polygon_of(r));
  const double t =
      Internal_utils::calculate_tolerance_from_geometry(nullptr, shape->get_envelope_2D(), true);
  sweep_as_planar_simplify(*shape, t);
  ASSERT_FALSE(Cracker::needs_cracking(true, *shape, t, nullptr, nullptr)) << wkt_of(exact);
  Topo_graph graph;
  graph.set_edit_shape(shape, nullptr);
  const std::vector<double> areas = face_areas(graph);
  ASSERT_EQ(areas.size(), expected.size()) << wkt_of(exact);
  for (std::size_t i = 0; i < areas.size(); ++i)
    EXPECT_NEAR(areas[i], expected[i], 1e-9) << wkt_of(exact);
}

} // namespace

// Random rings on a small grid share vertices and run along each other;
// moved by a small part of the tolerance they share them only nearly. The
// sweep (with the full cracker when it asks for it) must leave a planar
// shape whose faces are GEOS's faces of the exact rings.
TEST(Plane_sweep_cracker_helper, random_rings_sharing_vertices_match_geos_faces)
{
  std::mt19937 rng(4207);
  std::uniform_int_distribution<int> coordinate(0, 8);
  std::uniform_int_distribution<int> size(3, 7);
  std::uniform_int_distribution<int> nudge(-3, 3);
  for (int trial = 0; trial < 120; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<Ring> rings(2);
    for (Ring& r : rings)
      for (int k = size(rng); k > 0; --k)
        r.emplace_back(coordinate(rng) + 100.0, coordinate(rng) + 100.0);
    const std::vector<double> expected = geos_face_areas(rings);
    for (bool nudged : {false, true}) {
      SCOPED_TRACE(nudged ? "nudged" : "exact");
      std::vector<Ring> input = rings;
      if (nudged)
        for (Point_2D& p : input[1])
          p = Point_2D(p.x + nudge(rng) * 1e-12, p.y + nudge(rng) * 1e-12);
      expect_geos_faces(input, rings, expected);
    }
  }
}

// Longer rings on a wider grid cross each other many times, several edges
// meeting at one point; the faces must still be GEOS's.
TEST(Plane_sweep_cracker_helper, random_long_rings_match_geos_faces)
{
  std::mt19937 rng(90417);
  std::uniform_int_distribution<int> coordinate(0, 12);
  std::uniform_int_distribution<int> size(8, 16);
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<Ring> rings(3);
    for (Ring& r : rings)
      for (int k = size(rng); k > 0; --k)
        r.emplace_back(coordinate(rng) * 0.5 - 3.0, coordinate(rng) * 0.5 - 3.0);
    expect_geos_faces(rings, rings, geos_face_areas(rings));
  }
}
#endif

// Simplicity verdicts under the planar, OGC and feature rules: the verdict,
// the reason and the vertices of the first fault, for each geometry kind.
#include "model/internal_utils.h"
#include "overlay/operator_simplify_local_helper.h"

#include "geometry/envelope.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/operators/operator_wkt.h"

#include "csv_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using Helper = OperatorSimplifyLocalHelper;
using Rings = std::vector<std::vector<Point_2D>>;

namespace {

template <class Path_geometry>
std::shared_ptr<Geometry> make_paths(const Rings& paths)
{
  auto g = std::make_shared<Path_geometry>();
  for (const auto& path : paths)
    g->add_path(path.data(), static_cast<int>(path.size()), true);
  return g;
}

std::shared_ptr<Geometry> polygon(const Rings& rings)
{
  return make_paths<Polygon>(rings);
}
std::shared_ptr<Geometry> polyline(const Rings& paths)
{
  return make_paths<Polyline>(paths);
}

double tolerance_of(const Geometry& g)
{
  return Internal_utils::calculate_tolerance_from_geometry(nullptr, g, false);
}

struct Verdict {
  int verdict;
  int reason;
  int first;
  int second;
};

Verdict run(int (*test)(const Geometry&, const std::shared_ptr<Spatial_reference>&, bool,
                        Non_simple_result*, Progress_tracker*),
            const Geometry& g)
{
  Non_simple_result r;
  r.m_reason = -7; // every entry resets the record
  int v = test(g, nullptr, false, &r, nullptr);
  return {v, r.m_reason, r.m_vertex_index1, r.m_vertex_index2};
}

const std::vector<Point_2D> shell = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
const std::vector<Point_2D> hole = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};

struct Case {
  std::string name;
  std::function<std::shared_ptr<Geometry>()> make;
  Verdict planar;
  Verdict ogc;
};

} // namespace

TEST(Simplicity, verdicts_reasons_and_vertices_by_rule_set)
{
  const std::vector<Case> cases = {
      {"empty polyline",
       [] { return std::make_shared<Polyline>(); },
       {2, 0, -1, -1},
       {2, 0, -1, -1}},
      {"degenerate envelope",
       [] {
         double t = tolerance_of(Envelope(0, 0, 10, 0));
         return std::make_shared<Envelope>(0, 0, 10, t);
       },
       {0, 2, -1, -1},
       {0, 2, -1, -1}},
      {"regular envelope",
       [] { return std::make_shared<Envelope>(0, 0, 10, 5); },
       {2, 0, -1, -1},
       {2, 0, -1, -1}},
      {"ring of two points",
       [] {
         return polygon({shell, {{0, 0}, {1, 1}}});
       },
       {0, 1, 1, 0},
       {0, 1, 1, 0}},
      {"path of one point",
       [] {
         return polyline({{{0, 0}, {1, 1}}, {{5, 5}}});
       },
       {0, 1, 1, 0},
       {0, 1, 1, 0}},
      {"points closer than the tolerance",
       [] {
         auto mp = std::make_shared<Multi_point>();
         mp->add(10, 10);
         mp->add(20, 20);
         double t = tolerance_of(*mp);
         mp->add(10 + 0.9 * t, 10);
         return mp;
       },
       {0, 3, 2, 0},
       {0, 3, 2, 0}},
      {"paths sharing an end point",
       [] {
         return polyline({{{0, 0}, {5, 5}}, {{5, 5}, {10, 0}}});
       },
       {2, 0, -1, -1},
       {2, 0, -1, -1}},
      {"paths sharing an interior vertex",
       [] {
         return polyline({{{0, 0}, {5, 5}, {10, 0}}, {{0, 10}, {5, 5}, {10, 10}}});
       },
       {0, 5, 4, 1},
       {0, 8, 4, 1}},
      {"closed path through its own end point",
       [] {
         return polyline({{{0, 0}, {10, 0}, {10, 10}, {0, 0}, {-5, 5}}});
       },
       {0, 5, 3, 0},
       {2, 0, -1, -1}},
      {"crossing segments",
       [] {
         return polyline({{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}});
       },
       {0, 4, 0, 2},
       {0, 4, 0, 2}},
      {"repeated segment",
       [] {
         return polyline({{{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}});
       },
       {0, 5, 0, 2},
       {0, 5, 0, 2}},
      {"crossing found by the plane sweep",
       [] {
         std::vector<Point_2D> along;
         for (int i = 0; i <= 10; ++i)
           along.push_back({double(i), 0});
         return polyline({along, {{5, -5}, {5.5, 5}}});
       },
       {0, 4, 5, 11},
       {0, 4, 5, 11}},
      {"shell with hole",
       [] {
         return polygon({shell, hole});
       },
       {2, 0, -1, -1},
       {2, 0, -1, -1}},
      {"counterclockwise ring",
       [] {
         return polygon({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
       },
       {0, 6, 1, -1},
       {0, 6, 1, -1}},
      {"two counterclockwise rings",
       [] {
         return polygon({hole, {{20, 0}, {30, 0}, {30, 10}, {20, 10}}});
       },
       {0, 6, -1, -1},
       {0, 6, -1, -1}},
      {"hole before its shell",
       [] {
         return polygon({hole, shell});
       },
       {1, 7, 0, -1},
       {0, 7, 0, -1}},
      {"hole after the wrong shell",
       [] {
         return polygon({shell, {{20, 0}, {20, 10}, {30, 10}, {30, 0}}, hole});
       },
       {1, 7, 2, -1},
       {0, 7, 2, -1}},
      {"island in a hole",
       [] {
         return polygon({shell, hole, {{4, 4}, {4, 6}, {6, 6}, {6, 4}}});
       },
       {2, 0, -1, -1},
       {2, 0, -1, -1}},
      {"hole running the wrong way",
       [] {
         return polygon({shell, {{2, 2}, {2, 8}, {8, 8}, {8, 2}}});
       },
       {0, 6, 1, -1},
       {0, 6, 1, -1}},
      {"shells touching at a vertex",
       [] {
         return polygon({shell, {{10, 10}, {10, 20}, {20, 20}, {20, 10}}});
       },
       {2, 0, -1, -1},
       {2, 0, -1, -1}},
      {"hole touching its shell once",
       [] {
         return polygon(
             {{{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 0}}, {{0, 5}, {5, 2}, {8, 5}, {5, 8}}});
       },
       {2, 0, -1, -1},
       {2, 0, -1, -1}},
      {"hole touching its shell twice",
       [] {
         return polygon({{{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 5}, {10, 0}},
                         {{0, 5}, {5, 2}, {10, 5}, {5, 8}}});
       },
       {2, 0, -1, -1},
       {0, 10, 1, -1}},
      {"figure eight crossing itself",
       [] {
         return polygon({{{0, 0}, {1, 1}, {1, -1}, {0, 0}, {-1, 1}, {-1, -1}}});
       },
       {0, 5, 0, 3},
       {0, 5, 0, 3}},
      {"ring touching itself",
       [] {
         return polygon({{{0, 0}, {1, 1}, {1, -1}, {0, 0}, {-1, -1}, {-1, 1}}});
       },
       {2, 0, -1, -1},
       {0, 9, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = c.make();
    for (auto [test, want] : {std::pair{&Helper::is_simple_planar, c.planar},
                              std::pair{&Helper::is_simple_OGC, c.ogc}}) {
      Verdict got = run(test, *g);
      EXPECT_EQ(got.verdict, want.verdict);
      EXPECT_EQ(got.reason, want.reason);
      EXPECT_EQ(got.first, want.first);
      EXPECT_EQ(got.second, want.second);
    }
  }
}

// A column of vertices of one x, each alive in the sweep together with the
// next: every end event must take its own vertex out of the sweep, or the
// vertex after it leaves early and a close pair at it goes unseen.
TEST(Simplicity, close_pair_beside_a_column_of_equal_x)
{
  Multi_point probe;
  probe.add(0, 0);
  probe.add(100, 100);
  const double t = tolerance_of(probe);
  const int column = 12;
  for (int near = 1; near < column; ++near) {
    Multi_point mp;
    mp.add(100, 100);
    for (int i = 0; i < column; ++i)
      mp.add(0, 1.5 * t * i);
    mp.add(0.6 * t, 1.5 * t * near + 0.75 * t);
    ASSERT_EQ(tolerance_of(mp), t);
    Non_simple_result r;
    EXPECT_EQ(Helper::is_simple_planar(mp, nullptr, false, &r, nullptr), 0) << near;
    EXPECT_EQ(r.m_reason, 3) << near;
  }
}

TEST(Simplicity, feature_rules)
{
  Polyline empty;
  EXPECT_EQ(Helper::is_simple_as_feature(empty, nullptr, false, nullptr, nullptr), 1);
  EXPECT_EQ(Helper::is_simple_as_feature(Point(1, 2), nullptr, false, nullptr, nullptr), 1);
  EXPECT_EQ(Helper::is_simple_as_feature(Envelope(0, 0, 3, 4), nullptr, false, nullptr, nullptr),
            1);
  EXPECT_EQ(Helper::is_simple_planar(Line(0, 0, 10, 0), nullptr, false, nullptr, nullptr), 2);

  // Only exact duplicates count for multipoints; z tells points apart.
  Multi_point twins;
  twins.add(1, 1);
  twins.add(2, 2);
  twins.add(1, 1);
  Non_simple_result r;
  EXPECT_EQ(Helper::is_simple_as_feature(twins, nullptr, false, &r, nullptr), 0);
  EXPECT_EQ(r.m_reason, 3);
  EXPECT_EQ(r.m_vertex_index1, 0);
  EXPECT_EQ(r.m_vertex_index2, 2);
  Multi_point stacked;
  stacked.add(1, 1, 1);
  stacked.add(1, 1, 2);
  EXPECT_EQ(Helper::is_simple_as_feature(stacked, nullptr, false, &r, nullptr), 2);
  EXPECT_EQ(Helper::is_simple_planar(stacked, nullptr, false, &r, nullptr), 0);

  // A zero-length segment is degenerate unless its ends differ in z.
  Polyline riser;
  riser.start_path(Point(0, 0, 0));
  riser.line_to(Point(0, 0, 5));
  riser.line_to(Point(10, 0, 5));
  EXPECT_EQ(Helper::is_simple_as_feature(riser, nullptr, false, &r, nullptr), 2);
  EXPECT_EQ(Helper::is_simple_planar(riser, nullptr, false, &r, nullptr), 0);
  EXPECT_EQ(r.m_reason, 2);
  EXPECT_EQ(r.m_vertex_index1, 0);
}

TEST(Simplicity, feature_verdicts_are_cached)
{
  auto weak = polygon({hole, shell});
  Non_simple_result r;
  EXPECT_EQ(Helper::is_simple_as_feature(*weak, nullptr, false, &r, nullptr), 1);
  EXPECT_EQ(r.m_reason, 7);
  EXPECT_EQ(Helper::is_simple_as_feature(*weak, nullptr, false, &r, nullptr), 1);
  EXPECT_EQ(r.m_reason, 0);
  EXPECT_EQ(Helper::is_simple_as_feature(*weak, nullptr, true, &r, nullptr), 1);
  EXPECT_EQ(r.m_reason, 7);

  // Not simple is never cached: the test runs again and reports again.
  auto bad = polygon({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Helper::is_simple_as_feature(*bad, nullptr, false, &r, nullptr), 0);
    EXPECT_EQ(r.m_reason, 6);
  }
}

// The OGC rules as this engine defines them, against GEOS's verdicts
// (data/unary_cases.tsv: the rows "simple", and for polygons the rows
// "valid", since the engine's OGC test of an area is a test of a valid
// area). Holes that meet at one point leave the interior connected and
// pass; three that close a loop round a piece of it fail. The verdicts
// differ only where the engine's own rules for its data model do, each
// with its reason:
// - every path and ring has no segment of 2D length at most the
//   tolerance, so a repeated vertex is a degenerate segment (reason 2)
//   even at a line's end or at the point where two holes meet, where OGC
//   ignores it;
// - a ring's vertex lying on another ring's segment, not on a vertex of
//   it, is a contact that needs cracking (reason 4) even where it leaves
//   the interior connected;
// - coincident vertices are allowed where they lie on one path and one of
//   them is an end point of it, so a path may come back to one of its own
//   vertices at its end point.
TEST(Simplicity, ogc_verdicts_differ_from_geos_only_by_definition)
{
  struct Known {
    const char* wkt;
    int verdict, reason;
  };
  const Known by_definition[] = {
      {"LINESTRING (10 10, 10 10, 20 20)", 0, 2},
      {"LINESTRING (10 10, 20 20, 20 20)", 0, 2},
      {"POLYGON ((107 246, 107 246, 250 285, 294 137, 151 90, 15 125, 157 174, 107 246))", 0, 2},
      {"POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0), (2 2, 2 4, 4 4, 4 4, 4 2, 2 2), (4 4, 4 6, 6 6, 6 "
       "4, 4 4))",
       0, 2},
      {"POLYGON ((190 190, 360 20, 20 20, 190 190), (110 110, 250 100, 140 30, 110 110))", 0, 4},
      {"LINESTRING (20 60, 60 60, 100 60, 60 100, 60 60)", 2, 0},
      {"LINESTRING (0 0, 10 0, 10 10, 0 10, 10 0)", 2, 0},
  };
  const auto read = [](const std::string& text) {
    return Operator_import_from_WKT::local()->execute(0, Geometry::enum_unknown, text, nullptr);
  };
  for (const Known& k : by_definition) {
    SCOPED_TRACE(k.wkt);
    const Verdict v = run(&Helper::is_simple_OGC, *read(k.wkt));
    EXPECT_EQ(v.verdict, k.verdict);
    EXPECT_EQ(v.reason, k.reason);
  }
  int rows = 0;
  for (const auto& row : csv_fixture::read_rows("unary_cases.tsv", '\t', false)) {
    const std::shared_ptr<Geometry> g = read(row[1]);
    const bool area = g->get_geometry_type() == Geometry::enum_polygon;
    if (row[0] != (area ? "valid" : "simple"))
      continue;
    ++rows;
    SCOPED_TRACE(row[1]);
    const bool ours = run(&Helper::is_simple_OGC, *g).verdict != 0;
    bool known = false;
    for (const Known& k : by_definition)
      known = known || row[1] == k.wkt;
    if (!known) {
      EXPECT_EQ(ours, row[3] == "1");
    }
  }
  EXPECT_GE(rows, 12);
}

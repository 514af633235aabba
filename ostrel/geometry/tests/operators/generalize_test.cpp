// Generalize: kept vertices, degenerate parts with and without removal,
// pass-through objects, curves, the streaming deviation, rings kept apart,
// and GEOS's simplifications as the reference for open polylines and rings.
#include "geometry/elliptic_arc.h"
#include "geometry/envelope.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/operators/operator_generalize.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/operators/operator_wkt.h"
#include "operators/operator_generalize_local.h"
#include "../csv_fixture.h"
#include "../path_vertices.h"
#include "../thrown_message.h"
#include "constructive_geos.h"
#include "constructive_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;
using Pts = std::vector<Point_2D>;

namespace {

std::shared_ptr<Geom> generalize(const std::shared_ptr<Geom>& g, double deviation,
                                 bool remove = false)
{
  return Operator_generalize::local()->execute(g, deviation, remove, nullptr);
}

const Multi_path& mp(const std::shared_ptr<Geom>& g)
{
  return static_cast<const Multi_path&>(*g);
}

} // namespace

TEST(Generalize, keeps_the_vertices_beyond_the_deviation)
{
  struct Case {
    const char* name;
    Pts in;
    double deviation;
    Pts out;
  };
  const std::vector<Case> cases = {
      {"collinear middle goes", {{0, 0}, {1, 0}, {2, 0}}, 0, {{0, 0}, {2, 0}}},
      {"a bump within the deviation goes", {{0, 0}, {5, 0.5}, {10, 0}}, 1, {{0, 0}, {10, 0}}},
      {"a bump beyond it stays", {{0, 0}, {5, 2}, {10, 0}}, 1, {{0, 0}, {5, 2}, {10, 0}}},
      {"a negative deviation keeps everything",
       {{0, 0}, {1, 0}, {2, 0}},
       -1,
       {{0, 0}, {1, 0}, {2, 0}}},
      {"the farthest splits first",
       {{0, 0}, {2, 1}, {4, 3}, {6, 1}, {8, 0}},
       1.5,
       {{0, 0}, {4, 3}, {8, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vertices(mp(generalize(multi_path<Polyline>({c.in}), c.deviation))), c.out);
  }
}

TEST(Generalize, rings_and_degenerate_parts)
{
  const Pts square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  Pts dense = {{0, 0}, {0, 5}, {0, 10}, {5, 10}, {10, 10}, {10, 5}, {10, 0}, {5, 0}};
  EXPECT_EQ(vertices(mp(generalize(multi_path<Polygon>({dense}), 1))), square);

  // A thin ring reduces to two vertices: written with three, or dropped.
  const Pts thin = {{0, 0}, {5, 0.1}, {10, 0}, {5, -0.1}};
  auto kept = generalize(multi_path<Polygon>({thin}), 1);
  EXPECT_EQ(vertices(mp(kept)), (Pts{{0, 0}, {10, 0}, {10, 0}}));
  EXPECT_TRUE(mp(kept).is_closed_path(0));
  EXPECT_TRUE(generalize(multi_path<Polygon>({thin}), 1, true)->is_empty());

  // A ring within the deviation of its first vertex is copied whole.
  const Pts dot = {{0, 0}, {0.1, 0.1}, {0.2, 0}};
  for (const bool remove : {false, true})
    EXPECT_EQ(vertices(mp(generalize(multi_path<Polygon>({dot}), 1, remove))), dot);

  // Open zig-zags with the flag: dropped when the ends are close.
  EXPECT_TRUE(
      generalize(multi_path<Polyline>({{{0, 0}, {0.5, 0.3}, {0.8, 0}}}), 1, true)->is_empty());
  EXPECT_EQ(vertices(mp(generalize(multi_path<Polyline>({{{0, 0}, {5, 0.3}, {10, 0}}}), 1, true))),
            (Pts{{0, 0}, {10, 0}}));
  // One-vertex paths are dropped.
  EXPECT_TRUE(generalize(multi_path<Polyline>({{{1, 1}}, {{2, 2}}}), 1)->is_empty());
}

TEST(Generalize, what_passes_through_and_what_is_converted)
{
  std::shared_ptr<Geom> pt = std::make_shared<Point>(1, 2);
  EXPECT_EQ(generalize(pt, 1), pt);
  std::shared_ptr<Geom> mpt = std::make_shared<Multi_point>();
  EXPECT_EQ(generalize(mpt, 1), mpt);
  std::shared_ptr<Geom> empty = std::make_shared<Polyline>();
  EXPECT_EQ(generalize(empty, 1), empty);
  EXPECT_EQ(generalize(std::make_shared<Envelope>(0, 0, 4, 2), 1)->get_geometry_type(),
            Geom::enum_polygon);
  EXPECT_EQ(thrown_message([] {
              Operator_generalize::local()->execute(std::shared_ptr<Geom>(), 1.0, false, nullptr);
            }),
            "null param is not allowed.");
}

// A curve lowers the deviation for its own geometry only: the next
// geometry of the stream is generalized with the deviation given.
TEST(Generalize, curves_lower_the_deviation_of_their_geometry_only)
{
  Elliptic_arc arc;
  arc.construct_circular_arc(10.0, Point_2D(0, 0), 0.0, 3.141592653589793);
  auto curved = std::make_shared<Polyline>();
  curved->add_segment(arc, true);
  // The bump of 0.97 survives a deviation of 1 only when it is lowered.
  auto bump = multi_path<Polyline>({{{0, 0}, {5, 0.97}, {10, 0}}});
  auto cursor = Operator_generalize::local()->execute(
      std::make_shared<Simple_geometry_cursor>(
          std::vector<std::shared_ptr<Geom>>{curved, bump, bump}),
      1.0, false, nullptr);
  auto flat = cursor->next();
  EXPECT_FALSE(mp(flat).has_non_linear_segments());
  EXPECT_GT(mp(flat).get_point_count(), 2);
  EXPECT_EQ(mp(cursor->next()).get_point_count(), 2);
  EXPECT_EQ(cursor->get_geometry_ID(), 1);
  EXPECT_EQ(mp(cursor->next()).get_point_count(), 2);
  EXPECT_EQ(cursor->next(), nullptr);
}

#if GAVLIN_HAVE_GEOS
TEST(Generalize, open_polylines_agree_with_geos)
{
  Geos_context context;
  GEOSContextHandle_t h = context.h;
  std::mt19937 rng(4812);
  std::uniform_real_distribution<double> step(-1, 1), dev(0.05, 2);
  for (int round = 0; round < 200; ++round) {
    Pts pts = {{0, 0}};
    for (int i = 1, n = 3 + round % 40; i < n; ++i)
      pts.emplace_back(pts.back().x + 1 + step(rng), pts.back().y + 3 * step(rng));
    const double d = dev(rng);
    Geos_geometry line{h, geos_line_string(h, pts)};
    Geos_geometry simple{h, GEOSSimplify_r(h, line.g, d)};
    EXPECT_EQ(vertices(mp(generalize(multi_path<Polyline>({pts}), d))), geos_points(h, simple.g))
        << round;
  }
}
#endif

// Rings generalized as GEOS's Douglas-Peucker does them (data/unary_cases.tsv,
// the rows "simplify"): the thin triangle keeps its three corners at a
// deviation of 1, since each corner lies farther than that from the chord
// of the other two, with the degenerate-part removal on or off.
TEST(Generalize, rings_agree_with_geos)
{
  int rows = 0;
  for (const auto& row : csv_fixture::read_rows("unary_cases.tsv", '\t', false)) {
    if (row[0] != "simplify")
      continue;
    ++rows;
    SCOPED_TRACE(row[1]);
    const auto read = [](const std::string& text) {
      return Operator_import_from_WKT::local()->execute(0, Geom::enum_unknown, text, nullptr);
    };
    const auto expected = read(row[3]);
    for (bool remove : {false, true}) {
      const auto ours = generalize(read(row[1]), std::stod(row[2]), remove);
      EXPECT_EQ(static_cast<const Multi_path&>(*ours).get_point_count(),
                static_cast<const Multi_path&>(*expected).get_point_count());
      EXPECT_NEAR(ours->calculate_area_2D(), expected->calculate_area_2D(), 1e-9);
    }
  }
  EXPECT_GE(rows, 1);
}

namespace {

bool ogc_simple(const Geom& g)
{
  return Operator_simplify_OGC::local()->is_simple(g, nullptr, true, nullptr, nullptr);
}

// A star ring round the origin, clockwise (an exterior ring) or not.
Pts star(std::mt19937& rng, Point_2D centre, double r0, double r1, int n, bool clockwise)
{
  std::uniform_real_distribution<double> radius(r0, r1);
  Pts ring;
  for (int i = 0; i < n; ++i) {
    const double a = (clockwise ? -2.0 : 2.0) * 3.141592653589793 * i / n;
    const double r = radius(rng);
    ring.emplace_back(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
  }
  return ring;
}

} // namespace

// A polygon keeps the vertices without which its rings would meet, where
// removing every vertex within the deviation would cut a hole through the
// shell, leave it outside, or fold a ring over itself.
TEST(Generalize, rings_stay_apart)
{
  struct Case {
    const char* name;
    std::vector<Pts> rings;
    double deviation;
    std::vector<Pts> out;
  };
  const Pts square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  const std::vector<Case> cases = {
      // The chord across the bump would leave the hole in it outside.
      {"a hole in a bump",
       {{{0, 0}, {0, 10}, {5, 12}, {10, 10}, {10, 0}}, {{4.5, 10.5}, {5.5, 10.5}, {5, 11.5}}},
       3,
       {{{0, 0}, {0, 10}, {5, 12}, {10, 10}, {10, 0}}, {{4.5, 10.5}, {5.5, 10.5}, {5, 11.5}}}},
      // The hole touches the bump's edge at one point.
      {"a hole touching the bump",
       {{{0, 0}, {0, 10}, {5, 12}, {10, 10}, {10, 0}}, {{2.5, 11}, {2.5, 4}, {7, 4}}},
       3,
       {{{0, 0}, {0, 10}, {5, 12}, {10, 10}, {10, 0}}, {{2.5, 11}, {2.5, 4}, {7, 4}}}},
      // Dropping the two vertices within the deviation would run the last
      // edge through the ring's own vertex (10 10).
      {"a chord through the ring's own vertex",
       {{{5, 15}, {10, 10}, {10, 1}, {19, 1}, {17, 4}, {6, 16}}},
       2,
       {{{5, 15}, {10, 10}, {10, 1}, {19, 1}, {6, 16}}}},
      // Without neighbours the same rings lose what lies within the deviation.
      {"a hole away from the bump",
       {{{0, 0}, {0, 10}, {5, 12}, {10, 10}, {10, 0}}, {{4, 4}, {6, 4}, {5, 5}}},
       3,
       {square, {{4, 4}, {6, 4}, {5, 5}}}},
      // Two shells of a multipolygon: the chord closing the dent of one
      // would cut through the other.
      {"a shell in a dent",
       {{{0, 0}, {0, 10}, {5, 6}, {10, 10}, {10, 0}}, {{4, 9}, {5, 11}, {6, 9}}},
       5,
       {{{0, 0}, {0, 10}, {5, 6}, {10, 10}, {10, 0}}, {{4, 9}, {5, 11}, {6, 9}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = generalize(multi_path<Polygon>(c.rings), c.deviation);
    EXPECT_EQ(paths_of(mp(result)), c.out);
  }

  // Random stars with holes close under their shell, at deviations that
  // drop most vertices: every result is OGC simple, holes inside, once the
  // holes that collapse to two vertices are removed.
  std::mt19937 rng(65);
  std::uniform_real_distribution<double> dev(2, 40);
  for (int round = 0; round < 60; ++round) {
    std::vector<Pts> rings = {star(rng, {0, 0}, 80, 120, 40 + round, true)};
    for (int h = 0; h < 6; ++h) {
      const double a = h * 3.141592653589793 / 3;
      rings.push_back(star(rng, {65 * std::cos(a), 65 * std::sin(a)}, 4, 14, 12, false));
    }
    auto input = multi_path<Polygon>(rings);
    ASSERT_TRUE(ogc_simple(*input)) << round;
    const double d = dev(rng);
    auto result = generalize(input, d, true);
    EXPECT_TRUE(ogc_simple(*result)) << round << " at " << d;
    EXPECT_LT(mp(result).get_point_count(), mp(input).get_point_count()) << round;
  }
}

// Rings whose edge collapses at the deviation: dropping a vertex within it
// would lay an edge onto another vertex of the ring (a pinch that splits
// the area in two) or run a hole's edge into its shell (a lost or stray
// hole). The result stays one valid area with every ring, and each ring
// loses only vertices that take no part in the collapse.
TEST(Generalize, collapsing_edges_keep_one_valid_area)
{
  const auto read = [](const std::string& text) {
    return Operator_import_from_WKT::local()->execute(0, Geom::enum_unknown, text, nullptr);
  };
  const struct {
    const char* wkt;
    double deviation;
    int points; // of the result, closing vertices not counted
  } cases[] = {
      // The top edge's middle vertex is within 1 of the chord that would
      // run through the ring's own vertex (160 240).
      {"POLYGON ((40 240, 160 241, 280 240, 280 160, 160 240, 40 140, 40 240))", 1, 6},
      {"POLYGON ((40 240, 160 250, 280 240, 280 160, 160 245, 40 140, 40 240))", 10, 6},
      // The hole's apex reaches past the chord that would drop the
      // shell's bump.
      {"POLYGON ((0 0, 0 10, 5 11, 10 10, 10 0, 0 0), (2 2, 5 10.2, 8 2, 2 2))", 2, 8},
      {"POLYGON ((0 0, 0 10, 5 10.5, 10 10, 10 0, 0 0), (2 2, 5 9.8, 8 2, 2 2))", 1, 7},
      // A narrow notch whose sides the deviation would merge.
      {"POLYGON ((0 0, 0 10, 10 10, 10 0, 5.5 0, 5 9, 4.5 0, 0 0))", 2, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wkt);
    const auto input = read(c.wkt);
    for (bool remove : {false, true}) {
      const auto result = generalize(input, c.deviation, remove);
      EXPECT_EQ(mp(result).get_path_count(), mp(input).get_path_count()) << remove;
      EXPECT_EQ(mp(result).get_point_count(), c.points) << remove;
      EXPECT_TRUE(ogc_simple(*result)) << remove;
    }
  }
}

// GEOS's topology-preserving simplification (data/unary_cases.tsv, rows
// "simplify_preserving") keeps the shell vertex the hole meets.
TEST(Generalize, polygons_agree_with_geos_topology_preserving)
{
  int rows = 0;
  for (const auto& row : csv_fixture::read_rows("unary_cases.tsv", '\t', false)) {
    if (row[0] != "simplify_preserving")
      continue;
    ++rows;
    SCOPED_TRACE(row[1]);
    const auto read = [](const std::string& text) {
      return Operator_import_from_WKT::local()->execute(0, Geom::enum_unknown, text, nullptr);
    };
    const auto ours = generalize(read(row[1]), std::stod(row[2]));
    EXPECT_EQ(paths_of(mp(ours)), paths_of(mp(read(row[3]))));
    EXPECT_TRUE(ogc_simple(*ours));
  }
  EXPECT_GE(rows, 1);
}

// Runs split in place: each path cut into runs of a few segments, every run
// generalized as a path of its own and the runs joined again, as the buffer
// prepares long polylines. The reference builds the runs as paths, open and
// closed paths alike (a closed path's last run ends on its first vertex).
TEST(Generalize, runs_split_in_place_match_the_runs_as_paths)
{
  auto by_runs_as_paths = [](const Multi_path& line, double deviation, int run) {
    auto runs = std::make_shared<Polyline>();
    for (int p = 0; p < line.get_path_count(); ++p)
      for (int k = 0; k < line.get_segment_count(p); k += run)
        runs->add_segments_from_path(line, p, k, std::min(run, line.get_segment_count(p) - k),
                                     true);
    const std::shared_ptr<Geom> g = generalize(runs, deviation);
    auto joined = std::make_shared<Polyline>();
    int piece = 0;
    for (int p = 0; p < line.get_path_count(); ++p) {
      joined->add_path(mp(g), piece++, true);
      for (int k = run; k < line.get_segment_count(p); k += run, ++piece)
        joined->add_segments_from_path(mp(g), piece, 0, mp(g).get_segment_count(piece), false);
      if (line.is_closed_path(p)) {
        const int last = joined->get_path_count() - 1;
        joined->remove_point(last, joined->get_path_size(last) - 1);
        joined->close_path_with_line();
      }
    }
    return joined;
  };
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int trial = 0; trial < 60; ++trial) {
    Polyline line;
    for (int p = 0; p < 1 + trial % 3; ++p) {
      Pts v;
      Point_2D q(100.0 * u(rng), 100.0 * u(rng));
      for (int i = 0, n = 40 + static_cast<int>(rng() % 200); i < n; ++i) {
        v.push_back(q);
        q = Point_2D(q.x + 0.3 + (trial % 2 ? 1.0 : 0.1) * u(rng), q.y + u(rng));
      }
      line.add_path(v.data(), static_cast<int>(v.size()), true);
      if ((trial / 2 + p) % 2)
        line.close_path_with_line();
    }
    for (int run : {8, 32}) {
      const double deviation = std::pow(10.0, -2 + trial % 4);
      SCOPED_TRACE("trial " + std::to_string(trial) + ", runs of " + std::to_string(run));
      OperatorGeneralizeCursor cursor(nullptr, deviation, false, nullptr);
      const std::shared_ptr<Multi_path> in_place = cursor.generalize_in_runs(line, run);
      ASSERT_TRUE(in_place);
      const std::shared_ptr<Polyline> expected = by_runs_as_paths(line, deviation, run);
      EXPECT_EQ(paths_of(*in_place), paths_of(*expected));
      for (int p = 0; p < std::min(in_place->get_path_count(), expected->get_path_count()); ++p)
        EXPECT_EQ(in_place->is_closed_path(p), expected->is_closed_path(p));
    }
  }
  // A path of no more segments than a run, or a curve, leaves it to the
  // operator.
  OperatorGeneralizeCursor cursor(nullptr, 0.1, false, nullptr);
  EXPECT_FALSE(
      cursor.generalize_in_runs(mp(Operator_import_from_WKT::local()->execute(
                                    0, Geom::enum_unknown, "LINESTRING(0 0, 1 1, 2 0)", nullptr)),
                                32));
}

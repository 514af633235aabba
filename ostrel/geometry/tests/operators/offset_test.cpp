// Offset curves: sides, lone lines, round corner steps, squared and
// mitred tips, mitre cuts that would come too near their vertex, repeated
// vertices under every join, pass-through, envelopes in both routes, coarse
// flattening, and GEOS's offset curve as the reference for round joins; a
// long rough walk whose loops must be cut without trying every pair of its
// segments, open paths whose loops cannot all be cut where they cross, and
// open paths whose near side has nothing at the distance, rings whose
// first cuts would keep only loops still to be cut, combs shrunk past
// their base, whose cuts would leave a ring turned against them, and rings
// whose cuts would leave a small ring within the distance of one edge.
#include "geometry/envelope.h"
#include "geometry/line.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/operators/operator_offset.h"
#include "geometry/progress_tracker.h"
#include "../path_vertices.h"
#include "constructive_geos.h"
#include "constructive_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>

using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;
using Pts = std::vector<Point_2D>;
using J = Operator_offset::Join_type;

namespace {

std::shared_ptr<Geom> offset(const std::shared_ptr<Geom>& g, double d, J join = J::Round,
                             double ratio = 10, double f = 1e-6)
{
  return Operator_offset::local()->execute(g, nullptr, d, join, ratio, f, nullptr);
}

const Multi_path& mp(const std::shared_ptr<Geom>& g)
{
  return static_cast<const Multi_path&>(*g);
}

void expect_near(const Pts& got, const Pts& want)
{
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
  }
}

} // namespace

TEST(Offset, sides_of_a_polyline_and_of_a_lone_line)
{
  auto line = single_path<Polyline>({{0, 0}, {2, 0}});
  for (const J join : {J::Round, J::Bevel, J::Miter, J::Square}) {
    SCOPED_TRACE(join);
    expect_near(vertices(mp(offset(line, 1, join))), {{0, -1}, {2, -1}});
    expect_near(vertices(mp(offset(line, -1, join))), {{0, 1}, {2, 1}});
  }
  auto lone = offset(std::make_shared<Line>(Point_2D(0, 0), Point_2D(2, 0)), 1);
  ASSERT_EQ(lone->get_geometry_type(), Geom::enum_line);
  EXPECT_EQ(static_cast<const Line&>(*lone).get_start_xy(), Point_2D(0, 1));
  EXPECT_EQ(static_cast<const Line&>(*lone).get_end_xy(), Point_2D(2, 1));
  // Repeated end points are ignored; a path of one repeated point gives
  // nothing.
  expect_near(vertices(mp(offset(single_path<Polyline>({{0, 0}, {0, 0}, {2, 0}, {2, 0}}), 1))),
              {{0, -1}, {2, -1}});
  EXPECT_TRUE(offset(single_path<Polyline>({{1, 1}, {1, 1}}), 1)->is_empty());
}

TEST(Offset, tips_and_corners)
{
  const double d = 0.5;
  // A path that turns back on itself gets its tip squared off, with
  // square and with miter joins alike.
  for (const J join : {J::Square, J::Miter}) {
    SCOPED_TRACE(join);
    expect_near(vertices(mp(offset(single_path<Polyline>({{0, 0}, {2, 0}, {1, 0}}), d, join))),
                {{0, -d}, {2 + d, -d}, {2 + d, d}, {1, d}});
  }
  // A right-angle corner outside: the exact miter point, or the cut
  // square to the bisector, in front of the offset lines' points at the
  // vertex or through the vertex itself.
  auto corner = single_path<Polyline>({{0, 0}, {0, 10}, {10, 10}});
  expect_near(vertices(mp(offset(corner, -1, J::Miter, 10))), {{-1, 0}, {-1, 11}, {10, 11}});
  const double past = (0.8 - std::sqrt(0.5)) / std::sqrt(0.5);
  expect_near(vertices(mp(offset(corner, -1, J::Miter, 0.8))),
              {{-1, 0}, {-1, 10 + past}, {-past, 11}, {10, 11}});
  expect_near(vertices(mp(offset(corner, -1, J::Miter, 0))), {{-1, 0}, {-1, 9}, {1, 11}, {10, 11}});
  expect_near(vertices(mp(offset(corner, -1, J::Bevel))), {{-1, 0}, {-1, 10}, {0, 11}, {10, 11}});
  // Inside the corner the two offsets meet.
  for (const J join : {J::Round, J::Bevel, J::Miter, J::Square}) {
    SCOPED_TRACE(join);
    expect_near(vertices(mp(offset(corner, 1, join))), {{1, 0}, {1, 9}, {10, 9}});
  }
}

// Mitres at vertices where a path goes straight on. The cosine of the
// edges' angle rounds an ulp below -1 for the first path; the second is
// exactly -1, where a ratio under 1 asked to cut a tip that is not there.
// Either way each vertex moves sideways by the distance, as on a segment.
TEST(Offset, mitres_where_a_path_goes_straight_on)
{
  struct Case {
    Pts path;
    double ratio;
  };
  const Case cases[] = {
      {{{0, 0}, {3, -0.5}, {4.5, -0.75}}, 2},
      {{{-5.25, -0.25}, {-8.25, 0.25}, {-9.75, 0.5}}, 3.44},
      {{{0, 0}, {3, -0.5}, {4.5, -0.75}}, 0.5},
      {{{0, 0}, {3, 4}, {6, 8}}, 0.5},
      {{{0, 0}, {3, 4}, {6, 8}}, 2},
  };
  for (const Case& c : cases) {
    const Point_2D u = c.path.back() - c.path.front();
    const Point_2D right = Point_2D(u.y, -u.x) * (1.0 / u.length());
    for (const double d : {0.5, -0.146}) {
      SCOPED_TRACE(testing::Message()
                   << c.path[1].x << " " << c.path[1].y << " ratio " << c.ratio << " d " << d);
      Pts want;
      for (const Point_2D& p : c.path)
        want.push_back(p + right * d);
      expect_near(vertices(mp(offset(single_path<Polyline>(c.path), d, J::Miter, c.ratio))), want);
    }
  }
  // In a ring the straight vertex only adds its own point to the offset
  // of the ring without it.
  const Pts with = {{4.5, -0.75}, {3, -0.5}, {0, 0}, {0, 4}, {4.5, 4}};
  Pts without = with;
  without.erase(without.begin() + 1);
  for (const double d : {-0.5, 0.5}) {
    SCOPED_TRACE(d);
    Pts got = vertices(mp(offset(single_path<Polygon>(with), d, J::Miter, 2)));
    const Pts want = vertices(mp(offset(single_path<Polygon>(without), d, J::Miter, 2)));
    const Point_2D on = Point_2D(3, -0.5) + Point_2D(0.5, 3) * (d / std::sqrt(9.25));
    const auto at = std::find_if(got.begin(), got.end(), [&](const Point_2D& p) {
      return std::fabs(p.x - on.x) < 1e-12 && std::fabs(p.y - on.y) < 1e-12;
    });
    ASSERT_NE(at, got.end());
    got.erase(at);
    expect_near(got, want);
  }
}

// A ratio under the cosine of half the turn puts the cut nearer the vertex
// than the offset lines' own points there, so that it ends back along both
// lines: some way at a right angle, without bound as the turn shrinks.
// Where it ended past a vertex beside it, the offset ran back over that
// vertex's points: a ring came back empty, a path in slivers, and a nearly
// straight vertex sent a path's offset hundreds of distances away. Such a
// corner is bevelled; every other keeps its cut.
TEST(Offset, mitres_cut_nearer_than_the_offset_lines_are_bevels)
{
  // How far a right angle's cut under a ratio of 0.5 ends back from the
  // offset lines' points at the vertex.
  const double p = (std::sqrt(0.5) - 0.5) / std::sqrt(0.5);
  struct Ring_case {
    const char* what;
    Pts pts;
    double ratio, tolerance;
    Pts want; // in any order
  };
  const Ring_case rings[] = {
      {"a square with a straight vertex beside a corner",
       {{0, 0}, {0, 10}, {0.1, 10}, {10, 10}, {10, 0}},
       0.5,
       1e-9,
       {{p, -1},
        {-1, p},
        {-1, 10},
        {0, 11},
        {0.1, 11},
        {10 - p, 11},
        {11, 10 - p},
        {11, p},
        {10 - p, -1}}},
      {"the same, cut through the vertices",
       {{0, 0}, {0, 10}, {0.1, 10}, {10, 10}, {10, 0}},
       0,
       1e-9,
       {{1, -1}, {-1, 1}, {-1, 10}, {0, 11}, {0.1, 11}, {9, 11}, {11, 9}, {11, 1}, {9, -1}}},
      {"the straight vertex before the other corner",
       {{0, 0}, {0, 10}, {9.9, 10}, {10, 10}, {10, 0}},
       0.5,
       1e-9,
       {{p, -1},
        {-1, p},
        {-1, 10 - p},
        {p, 11},
        {9.9, 11},
        {10, 11},
        {11, 10},
        {11, p},
        {10 - p, -1}}},
      {"a square with a nearly straight vertex",
       {{0, 0}, {0, 10}, {5, 10.001}, {10, 10}, {10, 0}},
       0.5,
       2e-3,
       {{p, -1},
        {-1, p},
        {-1, 10 - p},
        {p, 11},
        {5, 11.001},
        {5, 11.001},
        {10 - p, 11},
        {11, 10 - p},
        {11, p},
        {10 - p, -1}}},
  };
  const auto sorted = [](Pts pts) {
    std::sort(pts.begin(), pts.end(), [](const Point_2D& a, const Point_2D& b) {
      return a.x < b.x - 1e-2 || (a.x <= b.x + 1e-2 && a.y < b.y);
    });
    return pts;
  };
  for (const Ring_case& c : rings) {
    SCOPED_TRACE(c.what);
    const auto got = offset(single_path<Polygon>(c.pts), -1, J::Miter, c.ratio);
    ASSERT_EQ(mp(got).get_path_count(), 1);
    const Pts ours = sorted(vertices(mp(got))), want = sorted(c.want);
    ASSERT_EQ(ours.size(), want.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
      EXPECT_NEAR(ours[i].x, want[i].x, c.tolerance) << i;
      EXPECT_NEAR(ours[i].y, want[i].y, c.tolerance) << i;
    }
  }

  // A corner beside a short edge, and paths whose every vertex is nearly
  // straight: their mitres are the bevels, as GEOS has them too.
  Pts wiggle, arc;
  for (int i = 0; i <= 40; ++i)
    wiggle.emplace_back(i, (i % 2) * 1e-3);
  for (int i = 0; i <= 2000; ++i)
    arc.emplace_back(1000 * std::cos(i * 1e-6), 1000 * std::sin(i * 1e-6));
  struct Path_case {
    const char* what;
    Pts pts;
    double d;
  };
  const Path_case paths[] = {
      {"a corner and a straight vertex", {{0, 0}, {0, 10}, {0.1, 10}, {10, 10}}, -1},
      {"a nearly straight vertex", {{0, 0}, {1, 0.001}, {2, 0}}, -1},
      {"a wiggle", wiggle, 1},
      {"a densified arc", arc, 0.3},
  };
  expect_near(vertices(mp(offset(single_path<Polyline>(paths[0].pts), -1, J::Miter, 0.5))),
              {{-1, 0}, {-1, 10}, {0, 11}, {0.1, 11}, {10, 11}});
  for (const Path_case& c : paths) {
    SCOPED_TRACE(c.what);
    const auto shape = single_path<Polyline>(c.pts);
    const auto got = offset(shape, c.d, J::Miter, 0.5);
    ASSERT_EQ(mp(got).get_path_count(), 1);
    // The bevel at a straight vertex puts both its points at one place.
    Pts bevel = vertices(mp(offset(shape, c.d, J::Bevel)));
    bevel.erase(std::unique(bevel.begin(), bevel.end(),
                            [](const Point_2D& a, const Point_2D& b) { return a == b; }),
                bevel.end());
    expect_near(vertices(mp(got)), bevel);
#if GAVLIN_HAVE_GEOS
    Geos_context context;
    GEOSContextHandle_t h = context.h;
    Geos_geometry ours{h, geos_line_string(h, vertices(mp(got)))};
    Geos_geometry line{h, geos_line_string(h, c.pts)};
    Geos_geometry reference{h, GEOSOffsetCurve_r(h, line.g, -c.d, 8, GEOSBUF_JOIN_MITRE, 0.5)};
    double hd = 0;
    ASSERT_EQ(GEOSHausdorffDistance_r(h, ours.g, reference.g, &hd), 1);
    // GEOS first drops the vertices nearly in line with their neighbours,
    // which moves its offset by about d times the square of their turn.
    EXPECT_LE(hd, 1e-6);
#endif
  }
}

// A mitre at a repeated vertex has no direction to go by: a ring came back
// empty or as NaN points, a path as its first point and NaN. Either must be
// the offset with the vertex once.
TEST(Offset, mitres_at_a_repeated_vertex)
{
  struct Path_case {
    Pts path;
    double d;
    Pts want;
  };
  const Path_case paths[] = {
      {{{0, 0}, {1, 0}, {1, 1}}, -0.1, {{0, 0.1}, {0.9, 0.1}, {0.9, 1}}},
      {{{0, 0}, {1, 0}, {1, 1}}, 0.1, {{0, -0.1}, {1.1, -0.1}, {1.1, 1}}},
      {{{0, 0}, {-1, 0}, {1, 1}}, 0.1, {}},
      {{{0, 0}, {1, 0}, {2, 1}, {2, 3}}, 0.1, {}},
  };
  for (const Path_case& c : paths) {
    const Pts want = c.want.empty()
                         ? vertices(mp(offset(single_path<Polyline>(c.path), c.d, J::Miter, 2)))
                         : c.want;
    ASSERT_FALSE(want.empty());
    for (std::size_t twice = 0; twice < c.path.size(); ++twice) {
      SCOPED_TRACE(testing::Message() << c.path[1].x << " d " << c.d << " vertex " << twice);
      Pts repeated = c.path;
      repeated.insert(repeated.begin() + static_cast<std::ptrdiff_t>(twice), c.path[twice]);
      expect_near(vertices(mp(offset(single_path<Polyline>(repeated), c.d, J::Miter, 2))), want);
    }
  }

  struct Case {
    Pts ring;
    double d;
    double area;
  };
  const Pts square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  const Pts wedge = {{0, -2}, {0.75, -1}, {2.5, -1}, {2.5, -2}};
  const Case cases[] = {
      {square, 1, 64}, {square, -1, 144}, {wedge, 0.3, 0}, {wedge, -0.3, 0}, {wedge, 0.0958, 0},
  };
  for (const Case& c : cases) {
    for (std::size_t twice = 0; twice < c.ring.size(); ++twice) {
      SCOPED_TRACE(testing::Message() << c.ring[1].x << " d " << c.d << " vertex " << twice);
      Pts repeated = c.ring;
      repeated.insert(repeated.begin() + static_cast<std::ptrdiff_t>(twice), c.ring[twice]);
      const auto got = offset(single_path<Polygon>(repeated), c.d, J::Miter, 4);
      const auto want = offset(single_path<Polygon>(c.ring), c.d, J::Miter, 4);
      ASSERT_FALSE(want->is_empty());
      if (c.area > 0) {
        EXPECT_NEAR(want->calculate_area_2D(), c.area, 1e-9);
      }
      // Where the ring starts may differ; the vertices and area may not.
      EXPECT_EQ(mp(got).get_point_count(), mp(want).get_point_count());
      EXPECT_NEAR(got->calculate_area_2D(), want->calculate_area_2D(), 1e-12);
      Pts left = vertices(mp(got));
      for (const Point_2D& w : vertices(mp(want))) {
        const auto at = std::find_if(left.begin(), left.end(), [&](const Point_2D& p) {
          return std::fabs(p.x - w.x) < 1e-12 && std::fabs(p.y - w.y) < 1e-12;
        });
        if (at == left.end()) {
          ADD_FAILURE() << "missing " << w.x << " " << w.y;
          break;
        }
        left.erase(at);
      }
    }
  }
}

// An edge so short that its squared length underflows has a length of 0,
// and the cosine of the mitre's angle beside it came out 0 / 0: the corner
// was NaN, left in the path as a NaN point, or the ring was lost. The
// edge's direction still gives the mitre, as for any edge.
TEST(Offset, mitres_beside_an_edge_whose_squared_length_underflows)
{
  struct Case {
    bool ring;
    Pts path;
    double d;
    Pts want;
  };
  const double e = 1e-300;
  const Case cases[] = {
      {false, {{0, 0}, {5, 0}, {5, e}, {5, 5}}, 1, {{0, -1}, {6, -1}, {6, e}, {6, 5}}},
      {false, {{0, 0}, {5, 0}, {5, e}, {5, 5}}, -1, {{0, 1}, {4, 1}, {4, 5}}},
      {true,
       {{0, 0}, {0, 5}, {e, 5}, {5, 5}, {5, 0}},
       -1,
       {{-1, -1}, {-1, 6}, {e, 6}, {6, 6}, {6, -1}}},
      {true, {{0, 0}, {0, 5}, {e, 5}, {5, 5}, {5, 0}}, 1, {{1, 1}, {1, 4}, {4, 4}, {4, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.ring ? "ring" : "path") << " d " << c.d);
    const auto g = c.ring ? std::shared_ptr<Geom>(single_path<Polygon>(c.path))
                          : std::shared_ptr<Geom>(single_path<Polyline>(c.path));
    Pts got = vertices(mp(offset(g, c.d, J::Miter, 2)));
    // A ring may start anywhere.
    if (c.ring) {
      const auto first =
          std::min_element(got.begin(), got.end(), [](const Point_2D& a, const Point_2D& b) {
            return a.x + a.y < b.x + b.y;
          });
      std::rotate(got.begin(), first, got.end());
    }
    expect_near(got, c.want);
  }
}

// A repeated vertex has no direction of its own: the bevel, round and
// square joins turned there from an arbitrary one and left a spike, as the
// mitre left a NaN, so the square ring inset by 1 with a bevel gained a
// point at (1, 10). Every join, at every vertex, repeated twice or three
// times, gives the offset of the path without the repeat, bit for bit.
TEST(Offset, every_join_offsets_a_repeated_vertex_as_the_path_without_it)
{
  struct Case {
    const char* what;
    bool ring;
    Pts path;
    std::vector<double> distances;
  };
  // The wedge is one high: inset by 1, nothing is left of it.
  const Case cases[] = {
      {"square ring", true, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {0.3, -0.3, 1, -1}},
      {"wedge ring", true, {{0, -2}, {0.75, -1}, {2.5, -1}, {2.5, -2}}, {0.3, -0.3, -1}},
      {"corner", false, {{0, 0}, {0, 10}, {10, 10}}, {0.3, -0.3, 1, -1}},
      {"straight on", false, {{0, 0}, {5, 0}, {10, 0}}, {0.3, -0.3, 1, -1}},
      {"zigzag", false, {{0, 0}, {4, 0}, {6, 3}, {9, 1}, {9, -4}}, {0.3, -0.3, 1, -1}},
  };
  auto make = [](bool ring, const Pts& path) {
    return ring ? std::shared_ptr<Geom>(single_path<Polygon>(path)) : single_path<Polyline>(path);
  };
  for (const Case& c : cases) {
    for (const J join : {J::Round, J::Bevel, J::Miter, J::Square}) {
      for (const double d : c.distances) {
        const auto want = offset(make(c.ring, c.path), d, join, 2, 1e-2);
        ASSERT_FALSE(want->is_empty()) << c.what;
        for (std::size_t at = 0; at < c.path.size(); ++at) {
          for (const int copies : {1, 2}) {
            SCOPED_TRACE(testing::Message() << c.what << " join " << join << " d " << d
                                            << " vertex " << at << " copies " << copies);
            Pts repeated = c.path;
            repeated.insert(repeated.begin() + static_cast<std::ptrdiff_t>(at),
                            static_cast<std::size_t>(copies), c.path[at]);
            const auto got = offset(make(c.ring, repeated), d, join, 2, 1e-2);
            EXPECT_EQ(paths_of(mp(got)), paths_of(mp(want)));
          }
        }
      }
    }
  }
  // The inset square has the same four corners whichever the join.
  const Pts repeated = {{0, 0}, {0, 10}, {0, 10}, {10, 10}, {10, 0}};
  for (const J join : {J::Round, J::Bevel, J::Miter, J::Square}) {
    SCOPED_TRACE(join);
    expect_near(vertices(mp(offset(single_path<Polygon>(repeated), 1, join, 2, 1e-2))),
                {{1, 1}, {1, 9}, {9, 9}, {9, 1}});
  }
}

// One-degree steps: a quarter turn in floor(90 + 1.5) = 91 points.
TEST(Offset, round_corners_of_a_square_ring)
{
  auto square = single_path<Polygon>({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  auto out = offset(square, -1, J::Round, 0, 1e-12);
  ASSERT_EQ(out->get_geometry_type(), Geom::enum_polygon);
  EXPECT_EQ(mp(out).get_point_count(), 4 * 91);
  EXPECT_NEAR(out->calculate_area_2D(), 100 + 40 + 3.141592653589793, 1e-3);
  auto in = offset(square, 1, J::Round);
  expect_near(vertices(mp(in)), {{1, 1}, {1, 9}, {9, 9}, {9, 1}});
}

TEST(Offset, pass_through_and_errors)
{
  auto line = single_path<Polyline>({{0, 0}, {2, 0}});
  EXPECT_EQ(offset(line, 0), line);
  std::shared_ptr<Geom> empty = std::make_shared<Polygon>();
  EXPECT_EQ(offset(empty, 1), empty);
  EXPECT_THROW(offset(std::make_shared<Point>(1, 1), 1),
               Wexo_ostrel::Common::Invalid_argument_exception);
  // A path all at the origin under a NaN distance has no scale of its own
  // (the size it would be rescaled by is 0).
  for (const J join : {J::Round, J::Bevel, J::Miter, J::Square})
    for (const std::shared_ptr<Geom>& at_origin :
         {std::shared_ptr<Geom>(single_path<Polyline>({{0, 0}, {0, 0}})),
          std::shared_ptr<Geom>(single_path<Polygon>({{0, 0}, {0, 0}, {0, 0}}))})
      EXPECT_NO_THROW(offset(at_origin, std::nan(""), join, 2));
}

// A positive distance grows an envelope whichever route it takes.
TEST(Offset, envelopes_grow_for_positive_distances)
{
  auto env = std::make_shared<Envelope>(0, 0, 4, 2);
  auto round = offset(env, 1, J::Round);
  ASSERT_EQ(round->get_geometry_type(), Geom::enum_polygon);
  EXPECT_NEAR(round->calculate_area_2D(), 8 + 12 + 3.141592653589793, 1e-3);
  auto miter = offset(env, 1, J::Miter);
  ASSERT_EQ(miter->get_geometry_type(), Geom::enum_envelope);
  EXPECT_EQ(miter->calculate_area_2D(), 6.0 * 4.0);
  EXPECT_EQ(offset(env, -0.5, J::Round)->calculate_area_2D(), 3.0 * 1.0);
  EXPECT_TRUE(offset(env, -2, J::Round)->is_empty());
}

// A flatten error far above the distance still turns at most a quarter
// turn per step: caps and corners stay within sqrt(2) distances.
TEST(Offset, coarse_flattening_stays_near)
{
  auto zig = single_path<Polyline>({{0, 0}, {5, 5}, {10, 0}, {15, 5}});
  for (const double d : {1.0, -1.0}) {
    auto r = offset(zig, d, J::Round, 0, 100);
    Envelope_2D e;
    r->query_envelope(e);
    EXPECT_LT(e.get_width(), 15 + 4);
    EXPECT_LT(e.get_height(), 5 + 4);
    EXPECT_FALSE(r->is_empty());
  }
  auto ring =
      offset(single_path<Polygon>({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), -1, J::Round, 0, 100);
  Envelope_2D e;
  ring->query_envelope(e);
  EXPECT_LE(e.get_width(), 12 + 1e-9);
}

#if GAVLIN_HAVE_GEOS
TEST(Offset, round_joins_agree_with_geos)
{
  Geos_context context;
  GEOSContextHandle_t h = context.h;
  std::mt19937 rng(4819);
  std::uniform_real_distribution<double> turn(-0.6, 0.6);
  for (int round = 0; round < 100; ++round) {
    Pts pts = {{0, 0}};
    double heading = 0;
    for (int i = 0; i < 3 + round % 12; ++i) {
      heading += turn(rng);
      pts.emplace_back(pts.back().x + 2 * std::cos(heading), pts.back().y + 2 * std::sin(heading));
    }
    const double d = round % 2 ? 0.2 : -0.2;
    const double f = 1e-4;
    auto ours = offset(single_path<Polyline>(pts), d, J::Round, 0, f);
    ASSERT_EQ(mp(ours).get_path_count(), 1) << round;
    Geos_geometry line{h, geos_line_string(h, pts)};
    Geos_geometry theirs{h, GEOSOffsetCurve_r(h, line.g, -d, 64, GEOSBUF_JOIN_ROUND, 5.0)};
    Geos_geometry got{h, geos_line_string(h, vertices(mp(ours)))};
    double hd = 0;
    ASSERT_EQ(GEOSHausdorffDistance_r(h, got.g, theirs.g, &hd), 1);
    // GEOS flattens its arcs too, within |d| (1 - cos(pi / 256)).
    EXPECT_LE(hd, f + 0.2 * (1 - std::cos(3.141592653589793 / 256)) + 1e-9) << round;
  }
}
#endif

namespace {

// Counts progress reports and stops the work past a cap: the crossing search
// reports once per 256 pairs it looks at, so the count tells how many it saw,
// and a search that runs away fails fast instead of running for minutes.
struct Report_cap {
  long calls = 0, most = 0;
};

void count_or_stop(const std::shared_ptr<void>& data)
{
  auto& cap = *static_cast<Report_cap*>(data.get());
  if (++cap.calls > cap.most)
    throw std::runtime_error("too many progress reports");
}

} // namespace

// A random walk in every direction crosses itself all over, so its offset
// has loops of every length to cut. The search for each loop's crossing
// tried every pair of segments around it, the square of the loop's length:
// some fifty million reports for this walk, where the pairs whose boxes meet
// take under two hundred thousand.
TEST(Offset, loops_of_a_long_rough_walk_are_cut_in_near_linear_work)
{
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Pts walk(40000);
  Point_2D p(0, 0);
  for (Point_2D& v : walk) {
    v = p;
    // Drawn in a fixed order, so that the walk is the same on every compiler.
    const double dy = u(rng);
    const double dx = u(rng);
    p = Point_2D(p.x + dx, p.y + dy);
  }
  const double d = 0.25, f = 1e-3;
  auto cap = std::make_shared<Report_cap>();
  cap->most = 25 * static_cast<long>(walk.size());
  Progress_tracker reports(cap, &count_or_stop);
  std::shared_ptr<Geom> got;
  ASSERT_NO_THROW(got = Operator_offset::local()->execute(single_path<Polyline>(walk), nullptr, d,
                                                          J::Round, 0, f, &reports))
      << cap->calls;
  ASSERT_EQ(got->get_geometry_type(), Geom::enum_polyline);
  const Pts out = vertices(mp(got));
  // The old search's answer, which the walk had to wait minutes for.
  EXPECT_EQ(out.size(), 1954u);
#if GAVLIN_HAVE_GEOS
  // Every vertex lies on the offset of some stretch of the walk: no farther
  // from it than the distance and the flattening allow.
  Geos_context context;
  GEOSContextHandle_t h = context.h;
  Geos_geometry line{h, geos_line_string(h, walk)};
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, line.g);
  double farthest = 0;
  for (const Point_2D& q : out) {
    Geos_geometry point{h, GEOSGeom_createPointFromXY_r(h, q.x, q.y)};
    double dist = 0;
    ASSERT_EQ(GEOSPreparedDistance_r(h, prepared, point.g, &dist), 1);
    farthest = std::max(farthest, dist);
  }
  GEOSPreparedGeom_destroy_r(h, prepared);
  EXPECT_LE(farthest, d + f + 1e-9);
#endif
}

// A walk that keeps turning tightly leaves loops its cuts cannot close.
// Each such point was searched again on every lap of the shrunken ring,
// over spans that counted the points cut away: some twenty thousand
// reports for this walk, where the offset took about four hundred before
// points were left out, and takes about twice that with them.
TEST(Offset, points_left_out_are_searched_once)
{
  std::mt19937_64 rng(2);
  std::uniform_real_distribution<double> u(-2.8, 2.8);
  Pts walk(250);
  double x = 0, y = 0, heading = 0;
  for (Point_2D& v : walk) {
    heading += u(rng);
    x += 0.3 * std::cos(heading);
    y += 0.3 * std::sin(heading);
    v = Point_2D(x, y);
  }
  auto cap = std::make_shared<Report_cap>();
  cap->most = 7 * static_cast<long>(walk.size());
  Progress_tracker reports(cap, &count_or_stop);
  std::shared_ptr<Geom> got;
  ASSERT_NO_THROW(got = Operator_offset::local()->execute(single_path<Polyline>(walk), nullptr,
                                                          -1.14, J::Miter, 0, 0.0067, &reports))
      << cap->calls;
  EXPECT_EQ(got->get_geometry_type(), Geom::enum_polyline);
}

// Cutting loops shortens the ring, so that the search from a later bad
// segment can walk all the way round it; the crossing it needs may then lie
// farther out than either side's walk reached. A segment with a NaN end
// never crosses and must be passed over without upsetting the order of the
// others. Small lattice walks whose offsets need both.
TEST(Offset, loop_cutting_goes_round_a_shortened_ring_and_passes_over_nan)
{
  const double nan = std::nan("");
  struct Case {
    const char* what;
    bool polygon;
    double d;
    Pts walk;
    std::size_t vertices;
    int paths;
  };
  const Case cases[] = {
      {"round a shortened ring, 26 vertices",
       true,
       1.3968859820352573,
       {{0, 0},  {3, 0},  {0, 1}, {-3, 2}, {0, -1}, {0, 2},  {1, 2}, {1, -1}, {4, 0},
        {6, -2}, {5, -1}, {2, 2}, {-1, 1}, {2, 3},  {5, 0},  {5, 3}, {4, 5},  {6, 7},
        {4, 6},  {1, 9},  {1, 8}, {0, 9},  {1, 6},  {-1, 5}, {0, 6}, {1, 6}},
       106,
       1},
      {"round a shortened ring, 24 vertices",
       true,
       -1.0470297536488988,
       {{0, 0},  {2, 2},  {3, 0},  {5, 2},  {2, 3},  {0, 6},   {0, 3},   {1, 5},
        {3, 2},  {6, 4},  {4, 3},  {7, 5},  {7, 8},  {5, 5},   {5, 7},   {5, 8},
        {8, 10}, {8, 11}, {9, 10}, {10, 7}, {12, 8}, {13, 11}, {13, 11}, {14, 8}},
       89,
       1},
      {"a NaN vertex",
       false,
       0.63461701558140593,
       {{0, 0},   {nan, 1}, {-6, 2},  {-5, 2},  {-6, 1},  {-7, 0},  {-7, 1},  {-10, 3}, {-8, 6},
        {-6, 7},  {-5, 6},  {-5, 9},  {-5, 11}, {-7, 13}, {-7, 15}, {-8, 18}, {-7, 15}, {-4, 12},
        {-5, 14}, {-3, 11}, {0, 10},  {-1, 12}, {2, 13},  {4, 12},  {5, 12},  {5, 12},  {7, 13},
        {4, 10},  {7, 13},  {10, 10}, {11, 12}, {11, 10}, {12, 8},  {12, 6},  {15, 3},  {17, 3},
        {19, 5},  {20, 8},  {22, 8},  {25, 7},  {25, 6},  {23, 5},  {20, 6},  {20, 5},  {18, 5},
        {18, 2},  {16, -1}, {17, -2}, {15, 0},  {13, 2},  {11, 1},  {10, 3},  {9, 5},   {12, 2},
        {12, 0},  {14, -2}, {13, -4}, {13, -1}, {13, -4}, {10, -6}, {8, -8},  {5, -11}, {8, -11},
        {5, -8},  {8, -9},  {5, -11}, {5, -8},  {2, -5},  {4, -4},  {2, -4},  {4, -4},  {7, -1},
        {5, -1},  {7, 0},   {10, 0},  {8, 1},   {7, 1},   {6, -2},  {5, -1},  {3, -3},  {3, -3},
        {0, -4},  {0, -2},  {-3, -4}, {-2, -2}, {1, -2},  {-1, 0},  {1, -3},  {4, -3},  {2, -4},
        {5, -7},  {2, -5},  {5, -7},  {4, -5},  {6, -6},  {4, -3},  {4, -3},  {7, -4},  {6, -6},
        {6, -4},  {3, -1},  {5, -4},  {2, -7},  {4, -9},  {7, -9},  {4, -11}, {6, -13}, {9, -10},
        {10, -8}, {12, -8}, {11, -8}, {12, -9}, {9, -6},  {9, -6},  {8, -5},  {5, -2},  {4, 0},
        {7, 2},   {9, 5},   {9, 8}},
       161,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::shared_ptr<Geom> input = c.polygon
                                            ? std::shared_ptr<Geom>(single_path<Polygon>(c.walk))
                                            : single_path<Polyline>(c.walk);
    const auto got = offset(input, c.d, J::Round, 10, 1e-2);
    EXPECT_EQ(vertices(mp(got)).size(), c.vertices);
    EXPECT_EQ(mp(got).get_path_count(), c.paths);
  }
}

namespace {

// How far q lies from the path, over all its segments.
double from_path(const Point_2D& q, const Pts& path)
{
  double least = INFINITY;
  for (std::size_t i = 1; i < path.size(); ++i) {
    const Line segment(path[i - 1], path[i]);
    const Point_2D foot = segment.get_coord_2D(segment.get_closest_coordinate(q, false));
    least = std::min(least, Point_2D::distance(q, foot));
  }
  return least;
}

} // namespace

// An open path's offset gave nothing at all when one of its loops could not
// be cut, or when its cuts joined the near side to the far side and its caps
// until no near side was left; cutting only near-side crossings then kept
// whole raw segment offsets that run deep inside the distance. Each case is
// a small random walk where that went wrong: every point of the answer must
// lie at the distance from the whole path (not just from some segment), on
// GEOS's buffer boundary, and keep what GEOS's offset curve keeps there.
TEST(Offset, a_path_whose_loops_cut_badly_keeps_its_pieces)
{
  struct Case {
    const char* what;
    double d;
    Pts walk;
    bool pieces;
    J join = J::Round;
    double ratio = 0;
  };
  const Pts corner = {{-1, 0.7}, {-3.5, 0.2}, {-0.9, 1.3}};
  const Case cases[] = {
      // The narrow corner's near side lies wholly within the distance of the
      // other segment past 0.33, so nothing is left of it.
      {"a narrow corner, a piece left", 0.3, corner, true},
      {"a narrow corner, nothing left", 0.4, corner, false},
      {"a narrow corner, cut from cap to cap", 0.5, corner, false},
      // Nothing of a walk smaller than the distance, or of the inside of a
      // bend tighter than it, lies at the distance on that side.
      {"a walk smaller than the distance",
       1.25,
       {{0, 0}, {0.34, 0.3}, {1.52, 0.82}, {1.3, 0.14}, {0.39, -0.81}},
       false},
      {"a bend tighter than the distance",
       -5.08,
       {{0, 0}, {-1.09, 0.95}, {-2.55, 1.13}, {-4.52, 1.27}, {-5.67, 0.23}},
       false},
      {"a loop whose crossing an earlier cut took",
       -0.25,
       {{4, 3.7},
        {0.3, -2.4},
        {0.5, -3.5},
        {0.8, -2.9},
        {-0.3, -3},
        {-0.2, -2.4},
        {1.3, -3.9},
        {5.3, 2},
        {4.9, 2.3},
        {5.9, 1.1},
        {5.4, 3.8},
        {5.5, 3.6},
        {4.3, 3.8}},
       true},
      // A mitred corner at a repeated vertex has no direction: the vertex
      // counts once, and no piece may keep NaN points.
      {"a repeated vertex with a mitred corner",
       0.069571389988605375,
       {{-1, -2}, {1, 3}, {1, 3}, {3, -1}, {-2, -3}, {1, 1}, {-2, -2}},
       true,
       J::Miter,
       0.902115},
  };
  const double f = 1e-3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = offset(single_path<Polyline>(c.walk), c.d, c.join, c.ratio, f);
    EXPECT_EQ(!got->is_empty(), c.pieces);
    // Vertices and the middle of each segment: a raw segment offset left in
    // runs well inside the distance of another segment. Mitred corners lie
    // farther out, or where a ratio under 1 cuts them; round ones within f
    // of the distance.
    const Multi_path& r = mp(got);
    const bool round = c.join == J::Round;
    const double least = std::fabs(c.d) * (c.join == J::Miter ? std::min(1.0, c.ratio) : 1.0);
    for (int p = 0; p < r.get_path_count(); ++p) {
      for (int i = r.get_path_start(p); i < r.get_path_end(p); ++i) {
        const Point_2D q = r.get_xy(i);
        Pts at = {q};
        if (i + 1 < r.get_path_end(p))
          at.push_back((q + r.get_xy(i + 1)) * 0.5);
        for (const Point_2D& x : at) {
          const double from = from_path(x, c.walk);
          EXPECT_FALSE(std::isnan(x.x) || std::isnan(x.y)) << p << " " << i;
          EXPECT_GE(from, least - f) << p << " " << i;
          if (round) {
            EXPECT_LE(from, std::fabs(c.d) + f) << p << " " << i;
          }
        }
      }
    }
    if (!round)
      continue;
#if GAVLIN_HAVE_GEOS
    Geos_context context;
    GEOSContextHandle_t h = context.h;
    Geos_geometry line{h, geos_line_string(h, c.walk)};
    Geos_geometry theirs{h, GEOSOffsetCurve_r(h, line.g, -c.d, 64, GEOSBUF_JOIN_ROUND, 5.0)};
    Geos_geometry buffer{h, GEOSBuffer_r(h, line.g, std::fabs(c.d), 64)};
    Geos_geometry boundary{h, GEOSBoundary_r(h, buffer.g)};
    std::vector<GEOSGeometry*> parts;
    for (int p = 0; p < r.get_path_count(); ++p) {
      Pts part;
      for (int i = r.get_path_start(p); i < r.get_path_end(p); ++i)
        part.push_back(r.get_xy(i));
      parts.push_back(geos_line_string(h, part));
    }
    Geos_geometry ours{h, GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, parts.data(),
                                                      static_cast<unsigned>(parts.size()))};
    // No line of ours off the buffer's boundary.
    Geos_geometry near_boundary{h, GEOSBuffer_r(h, boundary.g, f, 8)};
    EXPECT_TRUE(got->is_empty() || GEOSCovers_r(h, near_boundary.g, ours.g) == 1);
    // GEOS's offset curve, where it lies on that boundary, lies on ours.
    Geos_geometry on_boundary{h, GEOSBuffer_r(h, boundary.g, f / 4, 8)};
    Geos_geometry kept{h, GEOSIntersection_r(h, theirs.g, on_boundary.g)};
    Geos_geometry near_ours{h, GEOSBuffer_r(h, ours.g, f, 8)};
    EXPECT_EQ(GEOSisEmpty_r(h, kept.g) != 1, c.pieces);
    EXPECT_TRUE(!c.pieces || GEOSCovers_r(h, near_ours.g, kept.g) == 1);
#endif
  }
}

// Where no stretch of an open path's near side lies at the distance from the
// whole path (the inside of a narrow corner, of a bend tighter than the
// distance, of a walk smaller than it), the offset is empty under every
// join: its runs as cut lie inside the distance, some across the path and
// through the joins' construction points beside its vertices.
TEST(Offset, a_near_side_wholly_within_the_distance_gives_nothing)
{
  struct Case {
    const char* what;
    double d;
    Pts walk;
    double ratio;
    std::vector<J> joins = {J::Round, J::Bevel, J::Miter, J::Square};
  };
  const Pts corner = {{-1, 0.7}, {-3.5, 0.2}, {-0.9, 1.3}};
  const Case cases[] = {
      {"a narrow corner", 0.4, corner, 2},
      {"a narrow corner, cut from cap to cap", 0.5, corner, 2},
      {"a walk smaller than the distance",
       1.25,
       {{0, 0}, {0.34, 0.3}, {1.52, 0.82}, {1.3, 0.14}, {0.39, -0.81}},
       2},
      {"a bend tighter than the distance",
       -5.08,
       {{0, 0}, {-1.09, 0.95}, {-2.55, 1.13}, {-4.52, 1.27}, {-5.67, 0.23}},
       2},
      {"a bevelled walk far inside the distance",
       23.973414195707537,
       {{0, 0},
        {0.56, -0.31},
        {0.83, -0.1},
        {1.86, -1.49},
        {2.48, -2.94},
        {3.35, -3.52},
        {3.47, -3.86},
        {3.18, -5.14}},
       2,
       {J::Round, J::Bevel}},
      {"a mitred walk far inside the distance",
       62.30875606523997,
       {{0, 0}, {-0.54, 0.94}, {-0.75, 2.63}, {-0.62, 3.07}, {0.81, 3.58}},
       0.5,
       {J::Round, J::Miter}},
  };
  const double f = 1e-3;
  for (const Case& c : cases) {
    for (const J join : c.joins) {
      SCOPED_TRACE(testing::Message() << c.what << ", join " << static_cast<int>(join));
      EXPECT_TRUE(offset(single_path<Polyline>(c.walk), c.d, join, c.ratio, f)->is_empty());
    }
  }
}

// Where a path runs nearly straight on into its concave side, the bevel and
// mitre joins went in by the vertex and back out, and the two offset lines
// crossed at so small an angle that rounding lost their crossing: the loop
// was left with nothing to cross, so that the square below, with such a
// vertex near a corner, came back empty when grown, and its outline as a
// path came back in pieces. The corner is the lines' crossing, as the round
// join has it.
TEST(Offset, a_concave_vertex_where_the_path_runs_nearly_straight_on)
{
  const Pts ring = {{0, 0}, {2.1e-9, 0.17}, {0, 10}, {10, 10}, {10, 0}};
  const Pts square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  Pts outline = ring;
  outline.push_back(ring.front());
  const double d = -0.3;
  struct Case {
    J join;
    double ratio;
  };
  const Case cases[] = {{J::Bevel, 0}, {J::Miter, 2}, {J::Miter, 0.9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "join " << c.join << " ratio " << c.ratio);
    const auto grown = offset(single_path<Polygon>(ring), d, c.join, c.ratio, 1e-3);
    ASSERT_EQ(mp(grown).get_path_count(), 1);
    // The vertex moves the offset by no more than it lies off the square's
    // side.
    const auto plain = offset(single_path<Polygon>(square), d, c.join, c.ratio, 1e-3);
    EXPECT_NEAR(grown->calculate_area_2D(), plain->calculate_area_2D(), 1e-6);

    const auto path = offset(single_path<Polyline>(outline), d, c.join, c.ratio, 1e-3);
    ASSERT_EQ(mp(path).get_path_count(), 1);
    const double least = std::fabs(d) * (c.join == J::Miter ? std::min(1.0, c.ratio) : 1.0);
    for (const Point_2D& q : vertices(mp(path)))
      EXPECT_GE(from_path(q, outline), least - 1e-6) << q.x << " " << q.y;
  }
}

// A bevel at a vertex where the path goes straight on has both its ends at
// the point at the distance; it gave that point twice.
TEST(Offset, a_bevel_where_the_path_goes_straight_on_is_one_point)
{
  struct Case {
    bool ring;
    Pts path;
    double d;
    std::size_t vertices;
  };
  const Case cases[] = {
      {false, {{0, 0}, {5, 0}, {10, 0}}, 1, 3},
      {false, {{0, 0}, {3, 4}, {6, 8}, {6, 12}}, -0.5, 4},
      {false, {{0, 0}, {5, 0}, {10, 0}, {15, 0}}, -1, 4},
      {true, {{0, 0}, {0, 10}, {5, 10}, {10, 10}, {10, 0}}, -1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path[1].x << " " << c.path[1].y << " d " << c.d);
    const auto g = c.ring ? std::shared_ptr<Geom>(single_path<Polygon>(c.path))
                          : std::shared_ptr<Geom>(single_path<Polyline>(c.path));
    const Pts got = vertices(mp(offset(g, c.d, J::Bevel)));
    EXPECT_EQ(got.size(), c.vertices);
    for (std::size_t i = 1; i < got.size(); ++i)
      EXPECT_FALSE(got[i] == got[i - 1]) << i;
  }
  expect_near(vertices(mp(offset(single_path<Polyline>({{0, 0}, {5, 0}, {10, 0}}), 1, J::Bevel))),
              {{0, -1}, {5, -1}, {10, -1}});
}

// Paths whose every coordinate, and the distance, are of denormal scale:
// the cross products of their edges underflow to 0, and the offset broke
// into pieces under every join. It is the offset of the path at a scale
// near 1, scaled down. Far above the denormals the same befalls products of
// three coordinates (a join's side, at 2^-380) and of four (the trimming of
// an open path that closes on itself, at 2^-300): the inside of the closed
// square outline, all of it nearer the path than the distance, came back in
// pieces.
TEST(Offset, paths_of_denormal_scale_offset_as_at_any_scale)
{
  struct Case {
    bool ring;
    Pts path;
    double d;
  };
  const Case cases[] = {
      {false, {{0, 0}, {4, 0}, {6, 3}, {9, 1}, {9, -4}}, 1},
      {false, {{0, 0}, {4, 0}, {6, 3}, {9, 1}, {9, -4}}, -1},
      {true, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 1},
      {true, {{0, 0}, {0, 10}, {5, 7}, {10, 10}, {10, 0}}, -1},
      {false, {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, 1},
  };
  auto make = [](bool ring, Pts path, double scale) {
    for (Point_2D& q : path)
      q = q * scale;
    return ring ? std::shared_ptr<Geom>(single_path<Polygon>(path)) : single_path<Polyline>(path);
  };
  for (const int e : {-1050, -380, -300}) {
    const double s = std::ldexp(1.0, e);
    for (const Case& c : cases) {
      for (const J join : {J::Round, J::Bevel, J::Miter, J::Square}) {
        SCOPED_TRACE(testing::Message() << "scale 2^" << e << (c.ring ? " ring" : " path") << " d "
                                        << c.d << " join " << join);
        const auto want = paths_of(mp(offset(make(c.ring, c.path, 1), c.d, join, 2, 0.1)));
        const auto got = paths_of(mp(offset(make(c.ring, c.path, s), c.d * s, join, 2, 0.1 * s)));
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t p = 0; p < got.size(); ++p) {
          ASSERT_EQ(got[p].size(), want[p].size()) << p;
          // Scaled down among the denormals, a coordinate keeps some 24 bits.
          for (std::size_t i = 0; i < got[p].size(); ++i) {
            EXPECT_NEAR(got[p][i].x / s, want[p][i].x, 1e-6) << p << " " << i;
            EXPECT_NEAR(got[p][i].y / s, want[p][i].y, 1e-6) << p << " " << i;
          }
        }
      }
    }
  }
}

// Under a ratio below 1 the cuts of two corners beside one short edge can
// end past each other on its offset line: the offset ran back over the
// corner before's cut, which crosses this one the wrong way round for the
// loop cutting, and a regular polygon grown with a ratio of 0.5 came back
// empty. The two cuts meet where they cross, the last corner's and the
// first's too: the outline is the polygon of the cuts, each at the ratio
// times the distance from its vertex.
TEST(Offset, mitre_cuts_that_pass_each_other_meet_where_they_cross)
{
  struct Case {
    int sides;
    double side;
  };
  const Case cases[] = {{12, 3}, {12, 2.5}, {10, 2.5}, {16, 2.5}};
  const double d = -1, ratio = 0.5;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sides << " sides of " << c.side);
    const double step = 2 * 3.141592653589793 / c.sides;
    const double radius = c.side / (2 * std::sin(step / 2));
    Pts ring;
    for (int k = 0; k < c.sides; ++k)
      ring.emplace_back(radius * std::cos(-k * step), radius * std::sin(-k * step));
    const auto got = offset(single_path<Polygon>(ring), d, J::Miter, ratio, 1e-3);
    ASSERT_EQ(mp(got).get_path_count(), 1);
    const Pts pts = vertices(mp(got));
    ASSERT_EQ(pts.size(), static_cast<std::size_t>(c.sides));
    // Each cut lies square to its vertex's bisector, ratio * |d| out.
    const double apothem = radius + ratio * std::fabs(d);
    for (const Point_2D& q : pts)
      EXPECT_NEAR(q.length(), apothem / std::cos(step / 2), 1e-9) << q.x << " " << q.y;
    EXPECT_NEAR(got->calculate_area_2D(), c.sides * apothem * apothem * std::tan(step / 2), 1e-9);
  }
}

// A concave vertex where the path turns by some 1e-8: the mitre length
// rounds to the distance, so that the cut under a ratio below 1 had an
// infinite width and NaN ends, and the shrunk ring came back empty. It is
// the straight vertex's point, and the offset is the square's shrunk (as
// the bevel gives it), on either side of where the rounding sets in too.
TEST(Offset, a_mitre_cut_at_a_vertex_turning_by_a_rounding_is_no_nan)
{
  const double d = 0.3;
  const double want = (10 - 2 * d) * (10 - 2 * d);
  for (const double x : {3e-8, 4.5e-8, 5e-8, 6e-8, 7e-8, 1e-7}) {
    const Pts ring = {{0, 0}, {x, 5}, {0, 10}, {10, 10}, {10, 0}};
    for (const double ratio : {0.5, 0.99, 2.0}) {
      SCOPED_TRACE(testing::Message() << "x " << x << " ratio " << ratio);
      const auto got = offset(single_path<Polygon>(ring), d, J::Miter, ratio, 1e-3);
      ASSERT_EQ(mp(got).get_path_count(), 1);
      EXPECT_NEAR(got->calculate_area_2D(), want, 1e-6);
      for (const Point_2D& q : vertices(mp(got)))
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
    }
  }
}

// Paths of huge scale, where products of two to four coordinates overflow
// (the mitre's cut, a join's side, the trimming of an open path): rings
// and pieces were lost. Their offsets are those at a scale near 1, scaled
// up, bit for bit, for a path about the origin and for one far from it
// whose extent is small beside its coordinates.
TEST(Offset, paths_of_huge_scale_offset_as_at_any_scale)
{
  struct Case {
    bool ring;
    Pts path;
    double d;
  };
  const Case cases[] = {
      {false, {{0, 0}, {4, 0}, {6, 3}, {9, 1}, {9, -4}}, 1},
      {false, {{0, 0}, {4, 0}, {6, 3}, {9, 1}, {9, -4}}, -1},
      {true, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 1},
      {true, {{0, 0}, {0, 10}, {5, 7}, {10, 10}, {10, 0}}, -1},
      {true, {{0, 0}, {0, 10}, {5, 7}, {10, 10}, {10, 0}}, 0.5},
      {false, {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, 1},
  };
  auto make = [](bool ring, Pts path, Point_2D shift, double scale) {
    for (Point_2D& q : path)
      q = (q + shift) * scale;
    return ring ? std::shared_ptr<Geom>(single_path<Polygon>(path)) : single_path<Polyline>(path);
  };
  for (const int e : {300, 664, 1000}) {
    const double s = std::ldexp(1.0, e);
    for (const Point_2D shift : {Point_2D(0, 0), Point_2D(3e6, -2e6)}) {
      for (const Case& c : cases) {
        for (const J join : {J::Round, J::Bevel, J::Miter, J::Square}) {
          for (const double ratio : {0.5, 2.0}) {
            SCOPED_TRACE(testing::Message()
                         << "scale 2^" << e << " shift " << shift.x << (c.ring ? " ring" : " path")
                         << " d " << c.d << " join " << join << " ratio " << ratio);
            const auto want =
                paths_of(mp(offset(make(c.ring, c.path, shift, 1), c.d, join, ratio, 0.1)));
            const auto got =
                paths_of(mp(offset(make(c.ring, c.path, shift, s), c.d * s, join, ratio, 0.1 * s)));
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t p = 0; p < got.size(); ++p) {
              ASSERT_EQ(got[p].size(), want[p].size()) << p;
              for (std::size_t i = 0; i < got[p].size(); ++i)
                EXPECT_TRUE(got[p][i] * (1 / s) == want[p][i]) << p << " " << i;
            }
          }
        }
      }
    }
  }
}

// Rings with edges far shorter than the distance beside corners routed in
// by their vertices, where the first corner's nearest crossing lay back
// round the ring and its cut kept only loops with nothing left to cross:
// the offset came back empty. Each keeps the one ring GEOS's buffer has,
// of the area it has.
TEST(Offset, rings_whose_first_cut_would_keep_only_later_loops)
{
  struct Case {
    double d;
    J join;
    double ratio;
    double area;
    Pts ring;
  };
  const Case cases[] = {
      {-0.5,
       J::Miter,
       10,
       92.0604,
       {{8.404789462, -1.481258971},
        {-0.7191619994, -2.162549528},
        {-0.2332923027, -1.984588315},
        {-0.481012144, -1.842666385},
        {-4.975552312, -2.681107121},
        {-2.441621002, 3.35368797},
        {4.451700749, 6.704356866}}},
      {2,
       J::Miter,
       10,
       5.56793,
       {{4.740225837, -2.890779971},
        {0.5553822311, -3.253370651},
        {-7.282176617, -0.4987291586},
        {-1.312936294, 2.476009903},
        {-1.7517903, 2.294156153},
        {-1.544212675, 2.646938966},
        {1.823192963, 5.150807464}}},
      {0.5,
       J::Bevel,
       10,
       0.0494611,
       {{0, 0},
        {0.1021634986, -0.02476829193},
        {0.6112753069, -1.048091222},
        {0.6983210586, -1.064924878},
        {1.017576332, -1.199551553},
        {1.062662727, -1.226719249},
        {2.227704725, -4.826817672},
        {4.447076086, -7.187536127},
        {4.631815567, -10.4945802}}},
      {2,
       J::Miter,
       2,
       2.18145,
       {{5.978878921, -0.8846665265},
        {0.5982230015, -2.108293317},
        {-5.649566862, -4.264882199},
        {-2.658060311, 0.5700494277},
        {-2.240755415, 0.850148219},
        {-0.6176097408, 6.341046664},
        {2.227749407, 2.569055809},
        {2.070615461, 2.849725677},
        {2.519784148, 2.605102291}}},
      {0.5,
       J::Bevel,
       10,
       0.267295,
       {{0, 0},
        {3.123715955, -0.2860721794},
        {3.294183362, -0.5344709701},
        {2.953480259, -2.311157992},
        {1.746206454, -3.739102593},
        {1.712615406, -3.79573615},
        {1.623090171, -3.79955016},
        {1.530186251, -3.668410319},
        {1.388420099, -3.415188936},
        {2.126951191, -0.7015026497}}},
      {0.5,
       J::Miter,
       1,
       0.263798,
       {{0, 0},
        {3.123715955, -0.2860721794},
        {3.294183362, -0.5344709701},
        {2.953480259, -2.311157992},
        {1.746206454, -3.739102593},
        {1.712615406, -3.79573615},
        {1.623090171, -3.79955016},
        {1.530186251, -3.668410319},
        {1.388420099, -3.415188936},
        {2.126951191, -0.7015026497}}},
      {1,
       J::Bevel,
       10,
       0.267682,
       {{0, 0},
        {0.1089368961, 0.02464251965},
        {0.4346439077, -0.07220951792},
        {0.6038238509, -0.2492645635},
        {0.6903523885, -0.3527249329},
        {0.9299689183, -0.4304460726},
        {2.521694191, -0.7846078727},
        {3.38487812, -1.427534384},
        {3.625186189, -1.671284017},
        {3.103669995, -5.580227547},
        {3.006874166, -5.646930467},
        {2.930174694, -5.661173476},
        {2.656179313, -5.454047924}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.ring.size() << " vertices offset by " << c.d << ", ratio " << c.ratio);
    const auto got = offset(single_path<Polygon>(c.ring), c.d, c.join, c.ratio, 1e-4);
    EXPECT_EQ(mp(got).get_path_count(), 1);
    EXPECT_NEAR(got->calculate_area_2D(), c.area, 2e-5 * c.area);
  }
}

// A ring whose second try leaves only a sliver within what a mitre sweeps
// past its vertex keeps nothing, as the buffer does: the first cuts lost
// it, and the sliver is no part of the offset.
TEST(Offset, a_second_try_within_a_mitre_keeps_nothing)
{
  const Pts ring = {
      {8.301422766, -1.054700735},   {2.497842765, -2.187563789},   {2.287294052, -2.131076722},
      {2.53447215, -2.210000208},    {1.532674936, -5.354312743},   {-0.3016769094, -2.810803555},
      {-0.1064812005, -2.512671905}, {-0.4377616899, -2.560325091}, {-4.535395169, -4.884195146},
      {-3.015354328, -1.553843114},  {-7.634494869, 0.154460935},   {-2.410403764, 1.92410624},
      {-2.220993242, 1.672179193},   {-1.925489154, 6.180396315},   {0.1188985219, 3.154576928},
      {3.97299339, 6.68746788},      {1.89267988, 0.8324921525},    {1.870857323, 0.8345229098},
      {1.982227199, 0.3516344272}};
  EXPECT_TRUE(offset(single_path<Polygon>(ring), 2, J::Miter, 2, 1e-4)->is_empty());
}

// Rings whose second try left a sliver where the offset cannot be: outside
// a comb shrunk past its teeth (under a bevel, and under a mitre cut at the
// distance), within a square join's corner past a star's inner vertex, and
// within the distance of a star's ring under round joins. Each offset is
// empty, as the first cuts have it, and GEOS's buffer under the round, bevel
// and mitre joins (the square's corners, unioned with the edges' bands,
// cover the star whole).
TEST(Offset, a_second_try_off_the_offset_side_or_within_the_joins_keeps_nothing)
{
  struct Case {
    const char* what;
    double d;
    J join;
    double ratio;
    Pts ring;
  };
  const Case cases[] = {
      {"a comb under a bevel",
       1.211819706,
       J::Bevel,
       1.5,
       {{0, 0},
        {0, 1.57464608},
        {0.6263057239, 2.275063987},
        {0.6263057239, 0.2198802623},
        {1.929223438, 0.2198802623},
        {1.929223438, 1.767333048},
        {2.555529162, 2.144121681},
        {2.555529162, 0}}},
      {"a comb under a mitre",
       1.433778534,
       J::Miter,
       1,
       {{0, 0},
        {0, 2.02505837},
        {1.162838554, 3.14877388},
        {1.162838554, 0.7302051702},
        {2.177399491, 0.7302051702},
        {2.177399491, 2.089907367},
        {3.340238045, 2.907815176},
        {3.340238045, 0}}},
      {"a star under square joins",
       0.4474490636,
       J::Square,
       2,
       {{5.520668354, -0.3091650458},
        {0.5689637316, -0.3806220318},
        {2.522183869, -6.468035892},
        {0.08179748307, -0.6778859088},
        {-4.07053181, -4.908807988},
        {-0.4659930595, -0.2892921822},
        {-7.067191457, -0.6549026769},
        {-0.4287199176, 0.2752683753},
        {-3.406265359, 4.214659145},
        {0.05021350302, 0.5178753377},
        {2.849518746, 6.209742415},
        {0.5669457642, 0.3645271435}}},
      {"a star under round joins",
       2.150714888,
       J::Round,
       1.5,
       {{9.748603111, 0.8544882408},
        {1.939834965, -0.8629914604},
        {7.253976973, -6.212215056},
        {0.5707237393, -1.747235587},
        {-0.03654468232, -8.604934149},
        {-0.8271429798, -1.911054727},
        {-5.038117322, -5.378355717},
        {-1.95982216, -0.7085697211},
        {-8.05644821, -0.1472659769},
        {-2.070340562, 0.8441074889},
        {-6.724819142, 5.705843804},
        {-0.8281573128, 1.977269736},
        {0.5143296134, 7.193952767},
        {0.6453135755, 2.060190754},
        {6.292295358, 7.089126457},
        {2.134909935, 0.9794054727}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(offset(single_path<Polygon>(c.ring), c.d, c.join, c.ratio, 1e-4)->is_empty());
  }
}

namespace {

// A clockwise comb along the x axis: a base of the given height under
// teeth of one width and height, with gaps between them.
Pts comb(int teeth, double width, double gap, double base, double height)
{
  Pts p = {{0, 0}};
  double x = 0;
  for (int t = 0; t < teeth; ++t) {
    p.emplace_back(x, base + height);
    p.emplace_back(x + width, base + height);
    x += width;
    if (t + 1 < teeth) {
      p.emplace_back(x, base);
      p.emplace_back(x + gap, base);
      x += gap;
    }
  }
  p.emplace_back(x, 0);
  return p;
}

} // namespace

// Shrunk past its base's half-height, a comb's base vanishes: the offset
// lines of the base and of the gaps above it pass each other, and the cuts
// of the corners' loops used to leave the band between them as a ring
// turning against the comb. Where GEOS's buffer keeps one piece the offset
// has its area; where the buffer splits into pieces in the teeth, which one
// ring cannot follow, the offset keeps at most their area, never a ring
// turned the other way. GEOS's areas, for each comb's ring closed as WKT:
//   ogrinfo :memory: -q -dialect SQLite -sql "SELECT
//     ST_Area(ST_Buffer(ST_GeomFromText('POLYGON((...))'), -d)),
//     ST_NumGeometries(ST_Buffer(ST_GeomFromText('POLYGON((...))'), -d))"
TEST(Offset, a_comb_shrunk_past_its_base_keeps_its_turn)
{
  struct Comb {
    int teeth;
    double width, gap, base, height;
  };
  struct Case {
    Comb comb;
    double d;
    double geos_area;
    int geos_pieces;
  };
  const Comb two = {2, 1, 1, 1, 2}, three = {3, 0.8, 0.6, 0.8, 2.5}, four = {4, 1, 0.5, 1.2, 2},
             five = {5, 0.6, 0.4, 0.6, 1.5}, six = {6, 0.5, 0.5, 1, 1.5};
  const Case cases[] = {
      {two, 0.475, 0.399500996, 1},
      {two, 0.525, 0.0484972846, 2},
      {two, 0.6, 0, 0},
      {three, 0.38, 0.537761275, 1},
      {three, 0.44, 0.0314840061, 3},
      {three, 0.48, 0.00221001043, 1},
      {four, 0.57, 0.484699916, 1},
      {four, 0.63, 0.0782203981, 4},
      {five, 0.285, 0.485581435, 1},
      {five, 0.36, 0.00372939261, 3},
      {six, 0.475, 0.273637192, 1},
      {six, 0.525, 0.00140570516, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.comb.teeth << " teeth shrunk by " << c.d);
    const Pts ring = comb(c.comb.teeth, c.comb.width, c.comb.gap, c.comb.base, c.comb.height);
    const double area =
        offset(single_path<Polygon>(ring), c.d, J::Round, 2, 1e-4)->calculate_area_2D();
    // GEOS flattens its arcs more coarsely, and cuts a little off.
    if (c.geos_pieces <= 1) {
      EXPECT_NEAR(area, c.geos_area, 1e-3);
    } else {
      EXPECT_GE(area, 0.0);
      EXPECT_LE(area, c.geos_area + 1e-3);
    }
  }
  // Under the other joins too no ring of such an offset turns against its
  // comb.
  for (const Comb& k : {two, three, four, five, six}) {
    const Pts ring = comb(k.teeth, k.width, k.gap, k.base, k.height);
    for (const double f : {0.9, 1.05, 1.1, 1.2, 1.4}) {
      for (const J join : {J::Bevel, J::Miter, J::Square}) {
        SCOPED_TRACE(testing::Message()
                     << k.teeth << " teeth shrunk by " << f << " of half the base, join " << join);
        const auto got = offset(single_path<Polygon>(ring), k.base / 2 * f, join, 1, 1e-4);
        for (const Pts& part : paths_of(mp(got)))
          EXPECT_GE(single_path<Polygon>(part)->calculate_area_2D(), 0.0);
      }
    }
  }
}

// Rings whose cuts joined the offset lines of edges far apart round the
// ring and closed a small ring beside a vertex, every point of it within
// the distance of one edge or within the band of one edge or the corner of
// one join, which came back as the offset: a five-toothed comb shrunk past
// its teeth and its base under round joins (area 0.0909), and five- to
// eight-vertex rings under each join. GEOS's buffer of each by -d is empty
// (the driver links libgeos_c and prints the area of
// GEOSBufferWithStyle_r(h, ring, -d, 64, GEOSBUF_CAP_ROUND, join, ratio),
// with the round join for the square one, which sweeps more). A ring just
// at the distance stays: a square of side 2.2 shrunk by 1.0999 keeps its
// tiny square, whose corners lie at the distance from two edges each.
TEST(Offset, a_ring_cut_to_a_piece_within_the_distance_of_one_edge_keeps_nothing)
{
  struct Case {
    const char* what;
    double d;
    J join;
    double ratio;
    Pts ring;
    double area;
  };
  const Case cases[] = {
      {"a comb under round joins", 1.070941839, J::Round, 4,
       comb(5, 0.33568021978617713, 0.6923983237580386, 1.3599911991048068, 1.1304845631827143), 0},
      {"a ring under round joins",
       1.858881153,
       J::Round,
       1.5,
       {{-0.7287205033, -3.035755526},
        {-4.069153126, 1.963868487},
        {-1.098820974, 1.651506545},
        {-1.178310064, 2.909096456},
        {3.747451304, 1.805246744}},
       0},
      {"a ring under a bevel",
       2.029088061,
       J::Bevel,
       4,
       {{-1.532155981, -3.302645465},
        {-1.326834714, -1.45567914},
        {-1.384164171, 5.597794341},
        {-0.06146977469, 0.9662810118},
        {0.1165540893, 2.245452634},
        {5.55385541, 0.7391221302}},
       0},
      {"a ring under a mitre",
       1.360131684,
       J::Miter,
       1.5,
       {{0.04153580324, -1.949316507},
        {-3.207755407, 1.939391405},
        {1.252665477, 1.59061285},
        {1.172931565, 0.3524947658},
        {5.977211803, 1.635281287}},
       0},
      {"a ring under square joins",
       2.031182331,
       J::Square,
       1.5,
       {{2.976167517, -1.238850022},
        {-3.781800682, -4.037513123},
        {-2.228258836, 1.041028158},
        {-0.4361630546, 1.168620723},
        {0.5045411549, 2.24723735}},
       0},
      {"a star within a bevel's corner",
       2.213079177,
       J::Bevel,
       2,
       {{1.412525321, -1.359504825},
        {-0.4358617139, -9.186347658},
        {-1.102955934, -1.496598885},
        {-7.458650514, 1.493720531},
        {-1.108930336, 0.8629662308},
        {-1.157826805, 7.388006526},
        {1.449258319, 1.297333322},
        {10.38455187, 0.2487932121}},
       0},
      {"a ring within a mitre's corner cut nearer than the distance",
       2.122017853,
       J::Miter,
       0.5,
       {{3.654009571, -3.832085102},
        {5.102794662, -5.932119801},
        {-6.231210877, 1.143214227},
        {-2.937854565, 1.762962703},
        {-2.07804525, 5.677199768}},
       0},
      {"a square just wider than twice the distance",
       1.0999,
       J::Round,
       4,
       {{0, 0}, {0, 2.2}, {2.2, 2.2}, {2.2, 0}},
       0.0002 * 0.0002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = offset(single_path<Polygon>(c.ring), c.d, c.join, c.ratio, 1e-4);
    EXPECT_EQ(got->is_empty(), c.area == 0);
    EXPECT_NEAR(got->calculate_area_2D(), c.area, 1e-6 * c.area);
  }
}

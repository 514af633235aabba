// Offset curves: sides, lone lines, round corner steps, squared and
// mitred tips, pass-through, envelopes in both routes, coarse flattening,
// and GEOS's offset curve as the reference for round joins; a long rough
// walk whose loops must be cut within a deadline.
#include "geometry/envelope.h"
#include "geometry/line.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/operators/operator_offset.h"
#include "../path_vertices.h"
#include "constructive_geos.h"
#include "constructive_shapes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <random>
#include <thread>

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
  // square to the bisector through the vertex.
  auto corner = single_path<Polyline>({{0, 0}, {0, 10}, {10, 10}});
  expect_near(vertices(mp(offset(corner, -1, J::Miter, 10))), {{-1, 0}, {-1, 11}, {10, 11}});
  expect_near(vertices(mp(offset(corner, -1, J::Miter, 0))), {{-1, 0}, {-1, 9}, {1, 11}, {10, 11}});
  expect_near(vertices(mp(offset(corner, -1, J::Bevel))), {{-1, 0}, {-1, 10}, {0, 11}, {10, 11}});
  // Inside the corner the two offsets meet.
  for (const J join : {J::Round, J::Bevel, J::Miter, J::Square}) {
    SCOPED_TRACE(join);
    expect_near(vertices(mp(offset(corner, 1, join))), {{1, 0}, {1, 9}, {10, 9}});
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

// Offsets on a thread of its own and gives up on it after the deadline, so
// that a loop search that runs away fails the test instead of hanging it
// (the thread is left to the end of the process).
std::shared_ptr<Geom> offset_within_deadline(const std::shared_ptr<Geom>& g, double d, double f,
                                             bool& returned)
{
  auto done = std::make_shared<std::promise<std::shared_ptr<Geom>>>();
  std::future<std::shared_ptr<Geom>> result = done->get_future();
  std::thread([g, d, f, done] {
    try {
      done->set_value(offset(g, d, J::Round, 0, f));
    } catch (...) {
      done->set_exception(std::current_exception());
    }
  }).detach();
  returned = result.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  return returned ? result.get() : nullptr;
}

} // namespace

// A random walk in every direction crosses itself all over, so its offset
// has loops of every length to cut. The search for each loop's crossing
// tried every pair of segments around it, the square of the loop's length:
// minutes for this walk, where the pairs whose boxes meet take a second.
TEST(Offset, loops_of_a_long_rough_walk_are_cut_within_a_deadline)
{
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Pts walk(40000);
  Point_2D p(0, 0);
  for (Point_2D& v : walk) {
    v = p;
    p = Point_2D(p.x + u(rng), p.y + u(rng));
  }
  const double d = 0.25, f = 1e-3;
  bool returned = false;
  auto got = offset_within_deadline(single_path<Polyline>(walk), d, f, returned);
  ASSERT_TRUE(returned);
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

// Boundaries of every geometry kind and the boundary operator.
#include "geometry/operators/boundary.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_boundary.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#if GAVLIN_HAVE_GEOS
#include <geos_c.h>
#endif

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using VD = Vertex_description;
using Geom = Wexo_ostrel::Geometry::Geometry;

namespace {

// Hands ownership from the base pointer to a Multi_point one. The static_cast checks nothing at
// run time, so the callers rely on the type expectation before it.
std::unique_ptr<Multi_point> boundary_points(const Polyline& p)
{
  std::unique_ptr<Geom> b = Boundary::calculate(p, nullptr);
  EXPECT_EQ(b->get_geometry_type(), Geom::enum_multi_point);
  return std::unique_ptr<Multi_point>(static_cast<Multi_point*>(b.release()));
}

// Keeps the vertex order, so a comparison with a literal list also pins the order in which the
// boundary emits its points.
std::vector<Point_2D> points_of(const Multi_point& mp)
{
  std::vector<Point_2D> v;
  for (int i = 0; i < mp.get_point_count(); ++i)
    v.push_back(mp.get_xy(i));
  return v;
}

// Adds one path that stays open even when its last point repeats its first; such a path has two
// ends on one point rather than no ends.
void add_open(Polyline& p, std::vector<Point_2D> pts)
{
  p.add_path(pts.data(), static_cast<int>(pts.size()), true);
}

} // namespace

// A point belongs to the boundary of a polyline when an odd number of path ends lie on it. Each
// block below builds one arrangement of ends and counts them.
TEST(Boundary, polyline_end_points_by_the_mod_2_rule)
{
  Polyline one;
  add_open(one, {{0, 0}, {1, 0}, {2, 1}});
  // The middle vertex (1, 0) is no path end and so never counts.
  EXPECT_EQ(points_of(*boundary_points(one)), (std::vector<Point_2D>{{0, 0}, {2, 1}}));

  Polyline chain;
  add_open(chain, {{0, 0}, {1, 0}});
  add_open(chain, {{1, 0}, {2, 0}});
  // (1, 0) ends the first path and starts the second: two ends, an even number, so it drops out.
  // (0, 0) and (2, 0) have one end each and stay.
  EXPECT_EQ(points_of(*boundary_points(chain)), (std::vector<Point_2D>{{0, 0}, {2, 0}}));

  Polyline star;
  // Three paths start at (5, 5) with z of 1, 2 and 3. Three ends are odd, so the point stays, but
  // only once: with the three outer ends that makes 4 points, not 6.
  star.start_path(Point(5, 5, 1));
  star.line_to(Point(0, 0, 0));
  star.start_path(Point(5, 5, 2));
  star.line_to(Point(10, 0, 0));
  star.start_path(Point(5, 5, 3));
  star.line_to(Point(5, 10, 0));
  auto b = boundary_points(star);
  ASSERT_EQ(b->get_point_count(), 4);
  EXPECT_EQ(b->get_xyz(0), Point_3D(5, 5, 1)); // the smallest vertex index, with its z
  EXPECT_EQ(b->get_xy(1), Point_2D(0, 0));

  Polyline near;
  add_open(near, {{0, 0}, {1, 0}});
  // 1 + 1e-12 is a different double from 1, so the two middle ends do not cancel and all four ends
  // have an odd count of one.
  add_open(near, {{1 + 1e-12, 0}, {2, 0}});
  EXPECT_EQ(boundary_points(near)->get_point_count(), 4); // no tolerance

  Polyline closed;
  // Three ways to have no boundary: a closed path has no ends, the open path from (3, 3) back to
  // (3, 3) puts two ends on one point, and the path of a single vertex starts and ends on it.
  closed.add_envelope(Envelope_2D(0, 0, 1, 1), false);
  add_open(closed, {{3, 3}, {4, 4}, {3, 3}});
  add_open(closed, {{9, 9}});
  EXPECT_TRUE(boundary_points(closed)->is_empty());
  EXPECT_FALSE(Boundary::has_non_empty_boundary(closed, nullptr));
  EXPECT_TRUE(Boundary::has_non_empty_boundary(one, nullptr));
  EXPECT_FALSE(Boundary::has_non_empty_boundary(Polyline(), nullptr));
}

TEST(Boundary, other_geometry_kinds)
{
  Polygon ring;
  ring.add_envelope(Envelope_2D(0, 0, 2, 2), false);
  auto b = Boundary::calculate(ring, nullptr);
  ASSERT_EQ(b->get_geometry_type(), Geom::enum_polyline);
  const Polyline& line = static_cast<const Polyline&>(*b);
  // The closing segment is implied by the closed path, so the first vertex is not repeated and the
  // count is 4, not 5.
  EXPECT_EQ(line.get_point_count(), 4);
  EXPECT_TRUE(line.is_closed_path(0));
  EXPECT_TRUE(Boundary::has_non_empty_boundary(ring, nullptr));
  Polygon flat;
  // All three vertices lie on the x axis, so the ring encloses no area and counts as having no
  // boundary, although it has vertices.
  const Point_2D pts[3] = {{0, 0}, {1, 0}, {2, 0}};
  flat.add_path(pts, 3, true);
  EXPECT_FALSE(Boundary::has_non_empty_boundary(flat, nullptr));
  EXPECT_TRUE(Boundary::calculate(Polygon(), nullptr)->is_empty());
  // At this level a point has no boundary geometry at all and the answer is null.
  // Operator_boundary turns the same case into an empty point, as the next test shows.
  EXPECT_EQ(Boundary::calculate(Point(1, 1), nullptr), nullptr);
  EXPECT_FALSE(Boundary::has_non_empty_boundary(Point(1, 1), nullptr));
  Multi_point mp;
  mp.add(1, 1);
  EXPECT_FALSE(Boundary::has_non_empty_boundary(mp, nullptr));
  EXPECT_TRUE(Boundary::has_non_empty_boundary(Envelope(0, 0, 1, 1), nullptr));
}

TEST(Operator_boundary, single_geometries_and_cursors)
{
  auto op = Operator_boundary::local();
  ASSERT_TRUE(op);
  EXPECT_EQ(op->get_operator_type(), Operator::Type_boundary);
  // The third coordinate gives the point a z attribute, so the description compared below differs
  // from a plain xy one: the empty result must keep the attributes of its input.
  auto point = std::make_shared<Point>(1, 2, 3);
  auto result = op->execute(std::static_pointer_cast<Geom>(point), nullptr);
  ASSERT_EQ(result->get_geometry_type(), Geom::enum_point);
  EXPECT_TRUE(result->is_empty());
  EXPECT_EQ(result->get_description(), point->get_description());

  auto line = std::make_shared<Polyline>();
  line->start_path(0, 0);
  line->line_to(1, 0);
  // The line and the point are shared with this list, not moved into it, so both can still be used
  // after the cursor has taken the list.
  std::vector<std::shared_ptr<Geom>> input = {line, point, std::make_shared<Envelope>(0, 0, 1, 1)};
  auto cursor = op->execute(std::make_shared<Simple_geometry_cursor>(std::move(input)), nullptr);
  std::vector<int> types, ids;
  // The identifier belongs to the geometry next() returned last, so it is read after the call,
  // within the same pass.
  while (auto g = cursor->next()) {
    types.push_back(g->get_geometry_type());
    ids.push_back(cursor->get_geometry_ID());
  }
  EXPECT_EQ(types,
            (std::vector<int>{Geom::enum_multi_point, Geom::enum_point, Geom::enum_polyline}));
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(cursor->next(), nullptr);
  // The null pointer is typed as a cursor to select the cursor overload; the refusal comes from
  // execute itself, before any next().
  EXPECT_THROW(op->execute(std::shared_ptr<Geometry_cursor>(), nullptr),
               Common::Invalid_argument_exception);

  // A cursor over one geometry hands out the very object it was given, under identifier 0, and
  // then ends.
  Simple_geometry_cursor single(line);
  EXPECT_EQ(single.next(), line);
  EXPECT_EQ(single.get_geometry_ID(), 0);
  EXPECT_EQ(single.next(), nullptr);
  // The braces matter: with parentheses this line would declare a function. A null geometry gives
  // a cursor that is at its end from the start.
  Simple_geometry_cursor nothing(std::shared_ptr<Geom>{});
  EXPECT_EQ(nothing.next(), nullptr);
}

#if GAVLIN_HAVE_GEOS
namespace {

// Ties one GEOS context to a scope. Geometries made with the handle must be destroyed before this
// object goes.
struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  ~Geos() { GEOS_finish_r(h); }
};

// The boundary of the multipath as a GEOS geometry, computed by GEOS.
GEOSGeometry* geos_boundary(Geos& g, const Polyline& p)
{
  std::vector<GEOSGeometry*> lines;
  for (int i = 0; i < p.get_path_count(); ++i) {
    // GEOS closes a line by repeating its first vertex, while our closed path only carries a flag,
    // hence one coordinate more.
    int n = p.get_path_size(i) + (p.is_closed_path(i) ? 1 : 0);
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(g.h, static_cast<unsigned>(n), 2);
    for (int k = 0; k < n; ++k) {
      // The modulo wraps the extra coordinate to the path's start: with 4 vertices, k = 4 gives
      // offset 0.
      int v = p.get_path_start(i) + (k % p.get_path_size(i));
      GEOSCoordSeq_setXY_r(g.h, seq, static_cast<unsigned>(k), p.get_xy(v).x, p.get_xy(v).y);
    }
    // The line string takes over the sequence, and the collection below takes over the line
    // strings, so destroying the collection releases them all. The boundary is a separate geometry
    // that the caller must destroy.
    lines.push_back(GEOSGeom_createLineString_r(g.h, seq));
  }
  GEOSGeometry* multi = GEOSGeom_createCollection_r(g.h, GEOS_MULTILINESTRING, lines.data(),
                                                    static_cast<unsigned>(lines.size()));
  GEOSGeometry* b = GEOSBoundary_r(g.h, multi);
  GEOSGeom_destroy_r(g.h, multi);
  return b;
}

} // namespace

// Random multipaths on a coarse grid, so that end points often coincide:
// the mod-2 boundary must equal GEOS's boundary as a point set.
TEST(Boundary, matches_geos_on_random_multipaths)
{
  Geos g;
  std::mt19937 rng(20240611);
  // Coordinates fall on 25 grid points and are small integers, so the sets can be compared
  // exactly. Paths have at least 2 vertices, enough for a GEOS line string.
  std::uniform_int_distribution<int> coord(0, 4), paths(1, 6), size(2, 5), coin(0, 3);
  for (int trial = 0; trial < 300; ++trial) {
    Polyline p;
    for (int i = 0, n = paths(rng); i < n; ++i) {
      std::vector<Point_2D> pts;
      for (int k = 0, m = size(rng); k < m; ++k)
        pts.emplace_back(coord(rng), coord(rng));
      p.add_path(pts.data(), static_cast<int>(pts.size()), true);
      // In about one case out of four this closes all paths added so far, earlier ones included;
      // paths added later stay open unless it happens again.
      if (coin(rng) == 0)
        static_cast<Multi_path&>(p).close_all_paths();
    }
    std::set<std::pair<double, double>> ours;
    auto b = boundary_points(p);
    for (int i = 0; i < b->get_point_count(); ++i)
      ours.emplace(b->get_xy(i).x, b->get_xy(i).y);
    // The set swallows repeats, so a smaller size than the point count means a boundary point was
    // emitted twice.
    EXPECT_EQ(static_cast<int>(ours.size()), b->get_point_count()) << "duplicate boundary points";

    std::set<std::pair<double, double>> theirs;
    GEOSGeometry* gb = geos_boundary(g, p);
    for (int i = 0, n = GEOSGetNumGeometries_r(g.h, gb); i < n; ++i) {
      const GEOSGeometry* pt = GEOSGetGeometryN_r(g.h, gb, i);
      if (GEOSisEmpty_r(g.h, pt))
        continue;
      double x, y;
      GEOSGeomGetX_r(g.h, pt, &x);
      GEOSGeomGetY_r(g.h, pt, &y);
      theirs.emplace(x, y);
    }
    // Released before the assertion below, which leaves the test at once when it fails.
    GEOSGeom_destroy_r(g.h, gb);
    ASSERT_EQ(ours, theirs) << "trial " << trial;
    EXPECT_EQ(Boundary::has_non_empty_boundary(p, nullptr), !theirs.empty());
  }
}
#else
// Same name as the real test, so that a build without GEOS reports it as skipped instead of
// silently lacking it.
TEST(Boundary, matches_geos_on_random_multipaths)
{
  GTEST_SKIP() << "GEOS (libgeos-dev) was not found when the tests were configured";
}
#endif

// Point sequences: positions along lines, ring measures, simplification and
// the polygon label point, checked against GEOS on seeded random shapes and
// on the small cases where the rules are easy to get wrong (one-point
// lines, extrapolation, rings collapsing under a large tolerance).
#include "common/points.h"

#include "geos_oracle.h"
#include "tsv_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace L = Wexo_ostrel::Labeling;
using Wexo_ostrel::Geometry::Point_2D;
using Pts = std::vector<Point_2D>;

namespace {

const double pi = 3.141592653589793;

Pts random_line(std::mt19937_64& rng, int n)
{
  std::uniform_real_distribution<double> step(-10.0, 10.0);
  Pts pts{{step(rng) * 100.0, step(rng) * 100.0}};
  for (int i = 1; i < n; ++i)
    pts.emplace_back(pts.back().x + step(rng), pts.back().y + step(rng));
  return pts;
}

// A star-shaped ring round (cx, cy), counter-clockwise, open; radii in
// [r/3, r], so the disc of radius r/4 round the centre lies inside.
Pts random_star(std::mt19937_64& rng, int n, double cx, double cy, double r, bool integral = false)
{
  std::uniform_real_distribution<double> jitter(-0.25, 0.25);
  std::uniform_real_distribution<double> radius(r / 3.0, r);
  Pts pts;
  for (int k = 0; k < n; ++k) {
    const double a = 2.0 * pi * (k + jitter(rng)) / n;
    const double q = radius(rng);
    Point_2D p(cx + q * std::cos(a), cy + q * std::sin(a));
    if (integral)
      p = Point_2D(std::round(p.x), std::round(p.y));
    if (pts.empty() || pts.back() != p)
      pts.push_back(p);
  }
  return pts;
}

Pts reversed(Pts pts)
{
  return Pts(pts.rbegin(), pts.rend());
}

} // namespace

TEST(Points, positions_on_short_and_degenerate_lines)
{
  const L::Points one(Pts{{3.0, 4.0}});
  Point_2D out(9.0, 9.0);
  L::position_at_distance_along_line(one, 0.0, out);
  EXPECT_EQ(out, Point_2D(0.0, 0.0));
  EXPECT_EQ(L::position_at_distance_along_line(one, 5.0), Point_2D(3.0, 4.0));
  EXPECT_EQ(L::angle_at_distance_along_line(one, 0.0), Point_2D(0.0, 0.0));
  EXPECT_EQ(L::position_at_distance_along_line(L::Points(), 1.0), Point_2D(0.0, 0.0));

  // The first two points coincide: the zero-length segment gives the plain
  // difference as direction.
  const L::Points doubled(Pts{{1.0, 1.0}, {1.0, 1.0}, {4.0, 5.0}});
  EXPECT_EQ(L::position_at_distance_along_line(doubled, 0.0), Point_2D(1.0, 1.0));
  EXPECT_EQ(L::angle_at_distance_along_line(doubled, 0.0), Point_2D(0.0, 0.0));
}

TEST(Points, positions_at_the_ends_and_beyond)
{
  // Segments of length 5 and 10.
  const L::Points line(Pts{{0.0, 0.0}, {3.0, 4.0}, {3.0, 14.0}});
  struct Case {
    double d;
    Point_2D position;
    Point_2D direction;
  };
  const Case cases[] = {
      {0.0, {0.0, 0.0}, {0.6, 0.8}},
      {5.0, {3.0, 4.0}, {0.6, 0.8}},    // the end of the first segment belongs to it
      {15.0, {3.0, 14.0}, {0.0, 1.0}},  // the whole length: the last point
      {-5.0, {-3.0, -4.0}, {0.6, 0.8}}, // extrapolated before the start
      {20.0, {3.0, 19.0}, {0.0, 1.0}},  // and past the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    const Point_2D p = L::position_at_distance_along_line(line, c.d);
    EXPECT_NEAR(p.x, c.position.x, 1e-12);
    EXPECT_NEAR(p.y, c.position.y, 1e-12);
    const Point_2D a = L::angle_at_distance_along_line(line, c.d);
    EXPECT_NEAR(a.x, c.direction.x, 1e-12);
    EXPECT_NEAR(a.y, c.direction.y, 1e-12);
  }
  EXPECT_DOUBLE_EQ(line.length(), 15.0);
}

TEST(Points, positions_match_geos_interpolate)
{
  geos_oracle::Context geos;
  std::mt19937_64 rng(9101);
  for (int trial = 0; trial < 50; ++trial) {
    const Pts pts = random_line(rng, 2 + trial % 20);
    const L::Points line(pts);
    GEOSGeometry* g = geos.line(pts);
    const double total = line.length();
    std::uniform_real_distribution<double> along(0.0, total);
    for (int k = 0; k < 20; ++k) {
      const double d = k == 0 ? total : along(rng);
      const Point_2D ours = L::position_at_distance_along_line(line, d);
      const Point_2D theirs = geos.xy(geos.own(GEOSInterpolate_r(geos.handle(), g, d)));
      ASSERT_NEAR(ours.x, theirs.x, 1e-12 * total) << trial << " " << d;
      ASSERT_NEAR(ours.y, theirs.y, 1e-12 * total) << trial << " " << d;
    }
  }
}

TEST(Points, signed_area_is_positive_for_clockwise_rings)
{
  geos_oracle::Context geos;
  std::mt19937_64 rng(9102);
  for (int trial = 0; trial < 40; ++trial) {
    Pts ring = random_star(rng, 5 + trial % 17, 50.0, -20.0, 30.0);
    if (trial % 2)
      ring = reversed(ring);
    GEOSGeometry* polygon = geos.polygon(ring);
    double expected = 0.0;
    GEOSArea_r(geos.handle(), polygon, &expected);
    if (geos.is_ccw(ring))
      expected = -expected;
    const Pts closed = geos_oracle::Context::closed(ring);
    EXPECT_NEAR(L::area(ring), expected, 1e-9 * std::fabs(expected)) << trial;
    EXPECT_NEAR(L::area(closed), expected, 1e-9 * std::fabs(expected)) << trial;
  }
  EXPECT_EQ(L::area(Pts{{1.0, 1.0}}), 0.0);
}

TEST(Points, centroids_match_geos)
{
  geos_oracle::Context geos;
  std::mt19937_64 rng(9103);
  for (int trial = 0; trial < 40; ++trial) {
    const Pts ring =
        geos_oracle::Context::closed(random_star(rng, 4 + trial % 15, -300.0, 700.0, 80.0));
    const Point_2D ours = L::centroid(ring);
    const Point_2D theirs = geos.xy(geos.own(GEOSGetCentroid_r(geos.handle(), geos.polygon(ring))));
    EXPECT_NEAR(ours.x, theirs.x, 1e-12 * 160.0) << trial;
    EXPECT_NEAR(ours.y, theirs.y, 1e-12 * 160.0) << trial;

    const Pts line = random_line(rng, 2 + trial % 9);
    const Point_2D ours_line = L::centroid(line);
    const Point_2D theirs_line =
        geos.xy(geos.own(GEOSGetCentroid_r(geos.handle(), geos.line(line))));
    const double extent = 2000.0;
    EXPECT_NEAR(ours_line.x, theirs_line.x, 1e-12 * extent) << trial;
    EXPECT_NEAR(ours_line.y, theirs_line.y, 1e-12 * extent) << trial;
  }
  // A closed range of two distinct vertices has no area centroid.
  EXPECT_EQ(L::centroid(Pts{{1.0, 1.0}, {5.0, 1.0}, {1.0, 1.0}}), Point_2D(0.0, 0.0));
}

TEST(Points, point_in_polygon_matches_geos_contains)
{
  geos_oracle::Context geos;
  std::mt19937_64 rng(9104);
  std::uniform_real_distribution<double> coordinate(-60.0, 60.0);
  for (int trial = 0; trial < 30; ++trial) {
    Pts ring = random_star(rng, 6 + trial % 20, 0.0, 0.0, 50.0);
    if (trial % 3 == 0)
      ring = reversed(ring);
    if (trial % 2)
      ring = geos_oracle::Context::closed(ring);
    GEOSGeometry* polygon = geos.polygon(ring);
    for (int k = 0; k < 100; ++k) {
      const Point_2D q(coordinate(rng), coordinate(rng));
      const bool expected = GEOSContains_r(geos.handle(), polygon, geos.point(q)) == 1;
      ASSERT_EQ(L::is_pnt_on_polygon(ring, q), expected) << trial << " " << q;
    }
    EXPECT_TRUE(L::is_pnt_on_polygon(ring, ring[2])) << "a vertex counts as inside";
  }
  EXPECT_FALSE(L::is_pnt_on_polygon(Pts(), Point_2D(0.0, 0.0)));
}

TEST(Points, proper_crossings_only)
{
  struct Case {
    Point_2D a1, a2, b1, b2;
    bool crosses;
  };
  const Case cases[] = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
      {{0, 0}, {2, 2}, {2, 2}, {3, 0}, false},  // touching at an end
      {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false},  // collinear overlap
      {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false},  // parallel
      {{0, 0}, {2, 0}, {1, -1}, {1, 0}, false}, // ending on the other segment
      {{0, 0}, {1, 1}, {3, 0}, {0, 3}, false},  // the lines cross, the segments do not
  };
  for (const Case& c : cases) {
    EXPECT_EQ(L::do_lines_intersect(c.a1, c.a2, c.b1, c.b2), c.crosses)
        << c.a1 << c.a2 << c.b1 << c.b2;
    EXPECT_EQ(L::do_lines_intersect(c.b1, c.b2, c.a1, c.a2), c.crosses);
  }
}

TEST(Points, simplify_matches_geos_on_open_lines)
{
  geos_oracle::Context geos;
  std::mt19937_64 rng(9105);
  for (int trial = 0; trial < 60; ++trial) {
    // The last trial is long: the split must not recurse once per vertex.
    const int n = trial == 59 ? 200000 : 3 + trial * 7;
    const Pts line = random_line(rng, n);
    const double tolerance = 0.5 + (trial % 10) * 2.0;
    const Pts ours = L::simplify(line, tolerance);
    const Pts theirs =
        geos.coordinates(geos.own(GEOSSimplify_r(geos.handle(), geos.line(line), tolerance)));
    ASSERT_EQ(ours, theirs) << trial;
  }
}

TEST(Points, simplify_keeps_rings_with_area)
{
  // A square with a point in the middle of each side.
  const Pts ring{{0, 0}, {0, 5}, {0, 10}, {5, 10}, {10, 10}, {10, 5}, {10, 0}, {5, 0}, {0, 0}};
  // Tolerance 100 keeps only the start, the farthest corner and the close,
  // which has no area; halving down to 6.25 keeps the corners again.
  EXPECT_EQ(L::simplify(ring, 100.0), (Pts{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
  EXPECT_EQ(L::simplify(ring, 0.0), ring);
  // Halving never reaches 0 from these; the ring comes back as it is.
  EXPECT_EQ(L::simplify(ring, std::numeric_limits<double>::infinity()), ring);
  EXPECT_EQ(L::simplify(ring, std::numeric_limits<double>::quiet_NaN()), ring);
  // A two-point line has nothing to drop.
  const Pts two{{0, 0}, {7, 1}};
  EXPECT_EQ(L::simplify(two, 50.0), two);

  // The feature-part form: a copy keeps the caches, a reduced part has none.
  L::Points part(ring);
  part.get_cum_lengths();
  EXPECT_EQ(L::simplify(part, 0.0).cache_flags, L::Points::cum_lengths_valid);
  EXPECT_EQ(L::simplify(part, 100.0).cache_flags, 0);
  EXPECT_EQ(L::simplify(part, 100.0).size(), 5u);
}

// One point is held in place and longer parts on the heap: swapping,
// growing and moving across the two keep each part's points and caches.
TEST(Points, parts_in_place_and_on_the_heap_swap_grow_and_move_whole)
{
  auto part = [](std::size_t n, double base) {
    Pts out;
    for (std::size_t i = 0; i < n; ++i)
      out.emplace_back(base + static_cast<double>(i), base - 2.0 * static_cast<double>(i * i));
    return out;
  };
  const std::size_t sizes[] = {0, 1, 2, 5};
  for (const std::size_t a : sizes)
    for (const std::size_t b : sizes) {
      SCOPED_TRACE(std::to_string(a) + " and " + std::to_string(b) + " points");
      const Pts first = part(a, 10.0), second = part(b, 100.0);
      L::Points x(first), y(second);
      x.get_cum_lengths();
      y.get_cum_lengths();
      swap(x, y);
      EXPECT_EQ(x.coords, second);
      EXPECT_EQ(y.coords, first);
      EXPECT_FALSE(x.coords == part(b + 1, 100.0));
      EXPECT_EQ(x.get_cum_lengths(), L::Points(second).get_cum_lengths());
      EXPECT_EQ(y.get_cum_lengths(), L::Points(first).get_cum_lengths());
      Pts grown = second;
      grown.emplace_back(-1.0, -1.0);
      x.push_back(grown.back());
      EXPECT_EQ(x.coords, grown);
      EXPECT_EQ(x.length(), L::Points(grown).length());
      const L::Points moved(std::move(y));
      EXPECT_EQ(moved.coords, first);
      EXPECT_EQ(moved.get_cum_lengths(), L::Points(first).get_cum_lengths());
    }
}

TEST(Points, text_forms)
{
  std::ostringstream points;
  points << L::Points(Pts{{1, 2}, {3.5, 4}});
  EXPECT_EQ(points.str(), "vector(2)[[1,2],\t[3.5,4]]");
  std::ostringstream triangle;
  triangle << L::Triangle{{{0, 0}, {1, 0}, {0, 1}}};
  EXPECT_EQ(triangle.str(), "p0:[0,0] p1:[1,0] p2[0,1]\t");
}

TEST(Points, fan_of_a_hexagon_becomes_its_outline)
{
  // Six triangles round the centre, some listed clockwise, corners in any
  // order: the fan is the whole hexagon and its chain goes all round, so
  // the centre is no corner of the outline.
  Pts hex;
  for (int k = 0; k < 6; ++k)
    hex.emplace_back(std::round(10.0 * std::cos(k * pi / 3.0)),
                     std::round(10.0 * std::sin(k * pi / 3.0)));
  const Point_2D c(0.0, 0.0);
  std::vector<L::Triangle> all;
  for (int k = 0; k < 6; ++k) {
    const Point_2D& a = hex[k];
    const Point_2D& b = hex[(k + 1) % 6];
    all.push_back(k % 2 ? L::Triangle{{a, c, b}} : L::Triangle{{b, a, c}});
  }
  Point_2D fan_point;
  std::vector<L::Triangle> fan =
      L::find_largest_triangle_fan(all[L::find_largest_triangle(all)], all, fan_point);
  EXPECT_EQ(fan_point, c);
  ASSERT_EQ(fan.size(), 6u);
  L::make_coincident_point_first_point(fan, fan_point);
  L::ensure_triangles_have_same_winding(fan);
  for (const L::Triangle& t : fan) {
    EXPECT_EQ(t.v[0], c);
    EXPECT_GT(L::triangle_area_2(t), 0.0);
  }
  std::vector<L::Link> links;
  L::link_triangles_in_fan(fan, links);
  const int head = L::find_largest_connect_set_in_fan(links);
  ASSERT_GE(head, 0);
  L::Points outline;
  L::create_polygon_from_links(links, head, outline);
  ASSERT_TRUE(L::is_closed(outline.coords));
  EXPECT_EQ(outline.size(), 7u);
  for (const Point_2D& p : outline)
    EXPECT_NE(p, c);
  EXPECT_NEAR(std::fabs(L::area(outline.coords)), std::fabs(L::area(hex)), 1e-9);

  // No chain with area: no head.
  std::vector<L::Triangle> flat{{{{0, 0}, {1, 0}, {2, 0}}}};
  L::link_triangles_in_fan(flat, links);
  EXPECT_EQ(L::find_largest_connect_set_in_fan(links), -1);
  links.clear();
  EXPECT_EQ(L::find_largest_connect_set_in_fan(links), -1);
}

// A ring that runs back along itself to a corner it has already passed
// (here the square's corner (20, 20), reached five times) gives a fan round
// that corner whose chain closes into a loop away from the link it started
// from; walking the chain for a link must still end. The triangles are the
// tessellator's for the ring, so the whole method is checked on the ring
// and the fan steps on the triangles alone.
TEST(Points, a_ring_that_runs_back_to_a_corner_it_passed_still_gets_a_label_point)
{
  const Pts ring{{20, 20}, {20, 20}, {0, 20}, {20, 20}, {0, 20}, {0, 20}, {0, 0},
                 {0, 0},   {20, 20}, {0, 0},  {20, 0},  {20, 0}, {20, 20}};
  const std::vector<L::Triangle> triangles{
      {{{20, 20}, {0, 20}, {20, 20}}}, {{{20, 20}, {20, 20}, {0, 20}}},
      {{{20, 20}, {0, 20}, {0, 0}}},   {{{20, 20}, {0, 0}, {20, 20}}},
      {{{20, 20}, {20, 20}, {0, 0}}},  {{{20, 20}, {0, 0}, {20, 0}}}};
  const Pts square{{0, 0}, {0, 20}, {20, 20}, {20, 0}, {0, 0}};
  for (const Point_2D& p : {L::label_point_of_triangles(ring, triangles),
                            L::calculate_centroid_triangulate_method(ring, {})}) {
    EXPECT_TRUE(L::is_pnt_on_polygon(square, p)) << p;
    EXPECT_GT(p.x, 0.0) << p;
    EXPECT_GT(p.y, 0.0) << p;
  }
  // The chain walk itself: a loop b -> c -> b that does not pass through a.
  L::Link a, b, c, elsewhere;
  a.next = &b;
  b.next = &c;
  c.next = &b;
  EXPECT_TRUE(L::is_link_in_connected_set(&c, &a, 4));
  EXPECT_FALSE(L::is_link_in_connected_set(&elsewhere, &a, 4));
}

TEST(Points, label_point_without_a_chain_with_area)
{
  // Triangles of no area leave no outline to grow a hull in: the ring's
  // area centroid where it lies inside, otherwise the ring's first point.
  const std::vector<L::Triangle> flat{{{{0, 0}, {1, 0}, {2, 0}}}, {{{0, 0}, {0, 1}, {0, 2}}}};
  const Pts square{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  EXPECT_EQ(L::label_point_of_triangles(square, flat), Point_2D(5, 5));
  const Pts u{{0, 0}, {0, 10}, {2, 10}, {2, 2}, {8, 2}, {8, 10}, {10, 10}, {10, 0}, {0, 0}};
  EXPECT_EQ(L::label_point_of_triangles(u, flat), Point_2D(0, 0));
  const Pts shifted_u = [&] {
    Pts p = u;
    for (Point_2D& q : p)
      q.x += 100.0;
    return p;
  }();
  EXPECT_EQ(L::label_point_of_triangles(shifted_u, flat), Point_2D(100, 0));
  EXPECT_EQ(L::label_point_of_triangles(square, {}), Point_2D(0, 0));
}

namespace {

// Whether some chord the hull grew by properly crosses an edge between
// consecutive stored points that has neither chord end as a corner, as
// do_lines_intersect judges from the vertex added (the hull search's own
// test): the chord to each vertex added, and the closing chord from the
// last, but not the ring edge a hull starts from.
bool hull_crosses_its_ring(const Pts& ring, const std::vector<int>& hull)
{
  if (hull.size() < 4)
    return false; // nothing added
  for (std::size_t k = 1; k + 1 < hull.size(); ++k) {
    const bool closing = k + 2 == hull.size();
    const Point_2D& added = ring[static_cast<std::size_t>(hull[closing ? k : k + 1])];
    const Point_2D& other = ring[static_cast<std::size_t>(hull[closing ? k + 1 : k])];
    for (std::size_t e = 0; e + 1 < ring.size(); ++e) {
      const Point_2D& p = ring[e];
      const Point_2D& q = ring[e + 1];
      if (p == added || p == other || q == added || q == other)
        continue;
      if (L::do_lines_intersect(added, other, p, q))
        return true;
    }
  }
  return false;
}

} // namespace

// A hull grows only by chords that cross no edge of the outline. Rings
// whose points lie almost on one line, or on a small grid with some
// coordinates an ulp off, at scales from subnormal to huge, are where
// the search's shortcuts past edges that cannot cross must keep to the
// rounded crossing test exactly.
TEST(Points, hull_chords_cross_no_edge_of_nearly_straight_rings)
{
  // Points a few metres apart along a line 2,300 km north: the rounding
  // decides which chords cross.
  std::vector<Pts> rings{{{0x1.3cda989c136p-3, 0x1.1f2152e06e5f8p+21},
                          {0x1.282c9ac07a3a5p+8, 0x1.1f25f2f46c152p+21},
                          {0x1.2818cd16f0791p+9, 0x1.1f2a930869cabp+21},
                          {0x1.282c9ac07a3a5p+8, 0x1.1f25f2f46c152p+21},
                          {0x1.bc1b4ccda3d5p+9, 0x1.1f2f331c67805p+21},
                          {0x1.280ee6422b988p+10, 0x1.1f33d3306535fp+21},
                          {0x1.7210261d85468p+10, 0x1.1f38734462eb8p+21}}};
  std::mt19937_64 rng(5521);
  for (int k = 0; k < 400; ++k) {
    Pts ring;
    const int n = 4 + k % 12;
    if (k % 2 == 0) {
      // Along a line far from the origin, with a spike back.
      const double x0 = std::uniform_real_distribution<double>(-3e6, 3e6)(rng),
                   y0 = std::uniform_real_distribution<double>(-3e6, 3e6)(rng);
      const double dx = std::uniform_real_distribution<double>(1.0, 1000.0)(rng),
                   dy = std::uniform_real_distribution<double>(-0.5, 0.5)(rng) * dx;
      for (int i = 0; i < n; ++i)
        ring.emplace_back(x0 + i * dx, y0 + i * dy);
      ring.insert(ring.begin() + 3, ring[1]);
    } else {
      const double scales[] = {1.0, 0x1p-1040, 1e-300, 1e300};
      const double scale = scales[(k / 2) % 4];
      for (int i = 0; i < n; ++i) {
        double x = static_cast<double>(rng() % 3), y = static_cast<double>(rng() % 3);
        if (rng() % 4 == 0)
          x = std::nextafter(x, 10.0);
        if (rng() % 4 == 0)
          y = std::nextafter(y, -10.0);
        ring.emplace_back(x * scale, y * scale);
      }
    }
    rings.push_back(ring);
  }
  for (std::size_t r = 0; r < rings.size(); ++r) {
    const L::Points points(rings[r]);
    const L::Internal_convex_hull_generator hulls(points);
    std::vector<int> hull;
    for (int start = 0; start < hulls.n; ++start) {
      hulls.find_hull(start, hull, nullptr);
      EXPECT_FALSE(hull_crosses_its_ring(rings[r], hull)) << "ring " << r << " from " << start;
    }
  }
}

TEST(Points, simplify_into_a_kept_list_gives_what_simplify_returns)
{
  std::mt19937_64 rng(5522);
  std::vector<Point_2D> out{{7, 7}, {8, 8}, {9, 9}}; // left from an earlier ring
  const double tolerances[] = {0.0, 2.0, 50.0, std::numeric_limits<double>::infinity()};
  for (int k = 0; k < 40; ++k) {
    Pts ring = random_star(rng, 3 + k, 0.0, 0.0, 100.0);
    if (k % 2)
      ring.push_back(ring.front());
    for (double t : tolerances) {
      L::simplify(ring.data(), ring.data() + ring.size(), t, out);
      EXPECT_EQ(L::simplify(ring, t), out) << k << " " << t;
    }
    L::create_polygon_for_tesselation(ring.data(), ring.data() + ring.size(), out);
    EXPECT_EQ(L::create_polygon_for_tesselation(ring), out) << k;
  }
  L::create_polygon_for_tesselation(nullptr, nullptr, out);
  EXPECT_TRUE(out.empty());
}

TEST(Points, triangles_cover_the_polygon)
{
  geos_oracle::Context geos;
  std::mt19937_64 rng(9106);
  for (int trial = 0; trial < 30; ++trial) {
    // Whole coordinates reach the single-precision tessellator exactly.
    const Pts outer = random_star(rng, 6 + trial % 25, 5000.0, -3000.0, 1000.0, true);
    std::vector<Pts> holes;
    if (trial % 2)
      holes.push_back(reversed(random_star(rng, 5, 5000.0, -3000.0, 150.0, true)));
    double expected = 0.0;
    GEOSArea_r(geos.handle(), geos.polygon(outer, holes), &expected);
    double sum = 0.0;
    for (const L::Triangle& t : L::tesselate_polygon(outer, holes))
      sum += 0.5 * std::fabs(L::triangle_area_2(t));
    EXPECT_NEAR(sum, expected, 1e-9 * expected) << trial;
  }
}

TEST(Points, label_point_lies_inside)
{
  geos_oracle::Context geos;
  // A U: the area centroid falls into the gap between the arms.
  const Pts u{{0, 0}, {0, 10}, {2, 10}, {2, 2}, {8, 2}, {8, 10}, {10, 10}, {10, 0}, {0, 0}};
  const L::Points u_ring(u);
  ASSERT_FALSE(L::is_pnt_on_polygon(u, L::centroid(u)));
  const Point_2D u_point = u_ring.get_centroid({});
  EXPECT_TRUE(GEOSContains_r(geos.handle(), geos.polygon(u), geos.point(u_point))) << u_point;
  EXPECT_TRUE(u_ring.cache_flags & L::Points::centroid_valid);

  // With holes the triangulation is always used, even where the area
  // centroid lies inside; a hole round the centre keeps the point out.
  const Pts square{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  const std::vector<Pts> corner_hole{{{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}};
  EXPECT_EQ(L::Points(square).get_centroid(corner_hole),
            L::calculate_centroid_triangulate_method(square, corner_hole));
  EXPECT_EQ(L::Points(square).get_centroid({}), Point_2D(5.0, 5.0));
  const std::vector<Pts> middle_hole{{{3, 3}, {7, 3}, {7, 7}, {3, 7}, {3, 3}}};
  const Point_2D around = L::Points(square).get_centroid(middle_hole);
  EXPECT_TRUE(GEOSContains_r(geos.handle(), geos.polygon(square, middle_hole), geos.point(around)))
      << around;

  // Degenerate rings.
  EXPECT_EQ(L::calculate_centroid_triangulate_method(Pts(), {}), Point_2D(0.0, 0.0));
  EXPECT_EQ(L::calculate_centroid_triangulate_method(Pts{{4, 5}, {6, 7}}, {}), Point_2D(4.0, 5.0));
  // Rings holding opposite infinities: their box keeps its infinite
  // corners, so the tessellator centres on no finite point, takes no
  // vertex and gives no triangle; the method's answer for that is (0, 0).
  const double inf = std::numeric_limits<double>::infinity();
  for (const Pts& ring : {Pts{{0, 0}, {4, 0}, {4, 4}, {inf, 2}, {0, 4}, {1, -inf}},
                          Pts{{0, 0}, {inf, 1}, {4, 4}, {0, 4}, {2, -inf}}})
    EXPECT_EQ(L::calculate_centroid_triangulate_method(ring, {}), Point_2D(0.0, 0.0))
        << ring.size();
}

TEST(Points, label_points_of_random_polygons_with_holes_lie_inside)
{
  geos_oracle::Context geos;
  std::mt19937_64 rng(9107);
  for (int trial = 0; trial < 60; ++trial) {
    const Pts outer = random_star(rng, 5 + trial % 30, -1.0e6, 4.0e6, 2000.0);
    std::vector<Pts> holes;
    if (trial % 3 != 0)
      holes.push_back(reversed(random_star(rng, 4 + trial % 6, -1.0e6, 4.0e6, 400.0)));
    // A hole whose first point lies outside the ring is ignored.
    if (trial % 5 == 0)
      holes.push_back(Pts{{0, 0}, {1, 0}, {1, 1}, {0, 0}});
    const Point_2D p = L::Points(outer).get_centroid(holes);
    const std::vector<Pts> inside_holes(holes.begin(), holes.begin() + (trial % 3 != 0 ? 1 : 0));
    EXPECT_TRUE(GEOSContains_r(geos.handle(), geos.polygon(outer, inside_holes), geos.point(p)))
        << trial << " " << p;
  }
}

namespace {

struct Holed_polygon {
  const char* name;
  Pts outer;
  std::vector<Pts> holes;
};

Pts rect_ring(double x0, double y0, double x1, double y1)
{
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Polygons with holes whose shapes trip up triangulations: rays that meet a vertex, holes level
// with each other, holes that hide the nearest vertex from one another, straight runs and repeated
// points, either orientation, open and closed rings.
std::vector<Holed_polygon> holed_polygons()
{
  const Pts comb{{0, 0},   {30, 0},  {30, 20}, {26, 20}, {26, 6}, {18, 6},
                 {18, 20}, {12, 20}, {12, 6},  {4, 6},   {4, 20}, {0, 20}};
  return {
      {"centre hole", rect_ring(0, 0, 10, 10), {reversed(rect_ring(3, 3, 7, 7))}},
      {"hole running the same way as the ring", rect_ring(0, 0, 10, 10), {rect_ring(3, 3, 7, 7)}},
      {"closed rings",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
       {{{4, 4}, {4, 6}, {6, 6}, {6, 4}, {4, 4}}}},
      {"ray meets an outer vertex",
       {{0, 0}, {10, 0}, {20, 5}, {10, 10}, {0, 10}},
       {{{4, 4}, {8, 5}, {4, 6}}}},
      {"thin frame", rect_ring(0, 0, 100, 100), {reversed(rect_ring(1, 1, 99, 99))}},
      {"two holes level",
       rect_ring(0, 0, 30, 10),
       {rect_ring(2, 2, 8, 8), rect_ring(12, 2, 18, 8)}},
      {"hole behind a hole",
       rect_ring(0, 0, 30, 10),
       {rect_ring(20, 1, 28, 9), rect_ring(5, 4, 10, 6)}},
      {"holes sharing a rightmost x",
       rect_ring(0, 0, 20, 20),
       {rect_ring(10, 2, 15, 6), rect_ring(11, 10, 15, 16)}},
      {"outer vertex hidden by the ring",
       {{0, 0}, {20, 0}, {20, 10}, {12, 10}, {14, 5}, {10, 10}, {0, 10}},
       {{{2, 4}, {6, 4}, {6, 6}, {2, 6}}}},
      {"straight runs and repeated points",
       {{0, 0}, {5, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}},
       {{{3, 3}, {3, 5}, {3, 7}, {7, 7}, {7, 7}, {7, 3}}}},
      {"comb with a hole in each tooth",
       comb,
       {rect_ring(1, 8, 3, 18), rect_ring(13, 8, 17, 18), rect_ring(27, 8, 29, 18),
        rect_ring(2, 1, 28, 4)}},
      // The ray from the middle hole meets the end of the right one's bridge,
      // a point two vertices share.
      {"ray meets the end of a bridge",
       {{411, 46}, {624, -543}, {-234, -609}, {-690, -134}, {-416, 299}, {-83, 422}, {438, 840}},
       {{{-113, -63}, {-199, -137}, {-189, -26}},
        {{47, -70}, {-16, -112}, {-54, -60}},
        {{236, -70}, {180, -125}, {155, -75}}}},
      {"far from the origin",
       {{-1.0e6, 4.0e6}, {-1.0e6 + 500, 4.0e6}, {-1.0e6 + 500, 4.0e6 + 300}, {-1.0e6, 4.0e6 + 300}},
       {reversed(rect_ring(-1.0e6 + 100, 4.0e6 + 100, -1.0e6 + 400, 4.0e6 + 200))}},
  };
}

} // namespace

TEST(Points, label_points_of_polygons_with_holes_lie_inside_and_outside_every_hole)
{
  geos_oracle::Context geos;
  std::vector<Holed_polygon> cases = holed_polygons();
  // The ring's area centroid falls into a hole, or between the arms.
  cases.push_back(
      {"hole over the centroid", rect_ring(0, 0, 10, 4), {reversed(rect_ring(4, 1, 6, 3))}});
  // A large ring with a hole.
  std::mt19937_64 rng(9109);
  cases.push_back({"many vertices",
                   random_star(rng, 1500, 0.0, 0.0, 1.0e4),
                   {random_star(rng, 40, 0.0, 0.0, 2.0e3)}});
  cases.push_back({"U with holes in its arms",
                   {{0, 0}, {10, 0}, {10, 10}, {8, 10}, {8, 2}, {2, 2}, {2, 10}, {0, 10}},
                   {rect_ring(0.5, 3, 1.5, 9), rect_ring(8.5, 3, 9.5, 9)}});
  for (const Holed_polygon& c : cases) {
    SCOPED_TRACE(c.name);
    const Point_2D p = L::Points(c.outer).get_centroid(c.holes);
    EXPECT_TRUE(GEOSContains_r(geos.handle(), geos.polygon(c.outer, c.holes), geos.point(p))) << p;
    for (const Pts& hole : c.holes)
      EXPECT_FALSE(GEOSIntersects_r(geos.handle(), geos.polygon(hole), geos.point(p))) << p;
  }
}

TEST(Points, label_points_of_crossing_rings_lie_in_the_odd_area)
{
  // Rings that cross: the label point lies where an odd number of rings
  // encloses it.
  const std::vector<Holed_polygon> cases{
      {"bow tie", {{0, 0}, {10, 6}, {10, 0}, {0, 10}}, {}},
      {"hole across the ring", rect_ring(0, 0, 10, 10), {reversed(rect_ring(6, 2, 14, 8))}},
      {"overlapping holes",
       rect_ring(0, 0, 20, 10),
       {rect_ring(2, 2, 12, 8), rect_ring(8, 1, 18, 9)}},
      {"ring over itself",
       {{0, 0}, {10, 0}, {10, 10}, {2, 10}, {2, 2}, {8, 2}, {8, 12}, {0, 12}},
       {}},
  };
  for (const Holed_polygon& c : cases) {
    SCOPED_TRACE(c.name);
    const Point_2D p = L::calculate_centroid_triangulate_method(c.outer, c.holes);
    int enclosing = L::is_pnt_on_polygon(c.outer, p) ? 1 : 0;
    for (const Pts& hole : c.holes)
      enclosing += L::is_pnt_on_polygon(hole, p) ? 1 : 0;
    EXPECT_EQ(enclosing % 2, 1) << p;
  }
}

namespace {

// Uniform in [lo, hi) from the generator's bits alone, so the shapes below
// are the same wherever the test is built.
double uniform(std::mt19937_64& rng, double lo, double hi)
{
  return lo + (hi - lo) * (static_cast<double>(rng() >> 11) * 0x1.0p-53);
}

// A star of n points round (cx, cy) with radii in [r/3, r], open, running
// clockwise or counter-clockwise.
Pts star_ring(std::mt19937_64& rng, int n, double cx, double cy, double r, bool clockwise)
{
  Pts pts;
  for (int k = 0; k < n; ++k) {
    const double a = 2.0 * pi * (k + uniform(rng, -0.3, 0.3)) / n * (clockwise ? -1.0 : 1.0);
    const double q = uniform(rng, r / 3.0, r);
    pts.emplace_back(cx + q * std::cos(a), cy + q * std::sin(a));
  }
  return pts;
}

// Polygon k of the label point record: stars of 5 to 44 points with none,
// one or two star holes inside the disc every star contains, some closed,
// some whole-numbered, some far from the origin.
Holed_polygon recorded_polygon(std::mt19937_64& rng, int k)
{
  const double r = uniform(rng, 10.0, 1000.0);
  const double cx = k % 3 == 0 ? uniform(rng, -2.0e6, 2.0e6) : uniform(rng, -500.0, 500.0);
  const double cy = k % 3 == 0 ? uniform(rng, -2.0e6, 2.0e6) : uniform(rng, -500.0, 500.0);
  Holed_polygon p{"", star_ring(rng, 5 + k % 40, cx, cy, r, k % 2 == 0), {}};
  const int hole_count = k % 4 == 0 ? 0 : 1 + k % 2;
  for (int h = 0; h < hole_count; ++h) {
    const double hx = hole_count == 1 ? cx : cx + (h == 0 ? -r / 10.0 : r / 10.0);
    p.holes.push_back(
        star_ring(rng, 3 + (k + h) % 9, hx, cy, hole_count == 1 ? r / 6.0 : r / 20.0, k % 2 != 0));
  }
  std::vector<Pts*> rings{&p.outer};
  for (Pts& hole : p.holes)
    rings.push_back(&hole);
  for (Pts* ring : rings) {
    if (k % 5 == 1)
      for (Point_2D& q : *ring)
        q = Point_2D(std::round(q.x), std::round(q.y));
    if (k % 7 == 2)
      ring->push_back(ring->front());
  }
  return p;
}

} // namespace

// The label points of these polygons were recorded before the triangle fan
// and hull search were reworked for speed; every one must come out bit for
// bit the same. Setting GAVLIN_RECORD_LABEL_POINTS to a file name writes the
// present points there instead (that is how the record was made).
TEST(Points, label_points_of_polygons_with_holes_stay_as_recorded)
{
  const char* record = "holed_polygon_label_points.tsv";
  std::mt19937_64 rng(9126);
  std::vector<Point_2D> points;
  for (int k = 0; k < 2000; ++k) {
    const Holed_polygon p = recorded_polygon(rng, k);
    points.push_back(p.holes.empty() ? L::calculate_centroid_triangulate_method(p.outer, p.holes)
                                     : L::Points(p.outer).get_centroid(p.holes));
  }
  if (const char* out_name = std::getenv("GAVLIN_RECORD_LABEL_POINTS")) {
    std::ofstream out(out_name);
    out << "# made by GAVLIN_RECORD_LABEL_POINTS=<file> labeling_tests "
           "--gtest_filter=Points.label_points_of_polygons_with_holes_stay_as_recorded\n"
        << "# polygon\tx\ty (hexadecimal floating point)\n";
    for (std::size_t k = 0; k < points.size(); ++k) {
      char line[128];
      std::snprintf(line, sizeof line, "%zu\t%a\t%a\n", k, points[k].x, points[k].y);
      out << line;
    }
    GTEST_SKIP() << "recorded " << points.size() << " label points in " << out_name;
  }
  // The record holds good answers: every point lies inside its polygon.
  geos_oracle::Context geos;
  std::mt19937_64 again(9126);
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Holed_polygon p = recorded_polygon(again, static_cast<int>(k));
    ASSERT_TRUE(
        GEOSContains_r(geos.handle(), geos.polygon(p.outer, p.holes), geos.point(points[k])))
        << "polygon " << k << ": " << points[k];
  }
  const auto rows = tsv_fixture::read_rows(record);
  ASSERT_EQ(rows.size(), points.size()) << record;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    ASSERT_EQ(rows[k].size(), 3u) << record << " row " << k;
    const Point_2D expected(std::strtod(rows[k][1].c_str(), nullptr),
                            std::strtod(rows[k][2].c_str(), nullptr));
    EXPECT_EQ(points[k], expected)
        << "polygon " << k << ": " << points[k] << " recorded " << expected;
  }
}

// Each thread keeps one tessellator for all its label points. Whatever came
// before (a small polygon, a large one that makes the thread let its
// tessellator go, a ring with too few points), a polygon's triangles and
// label point must be those a thread that has done nothing else finds.
TEST(Points, label_points_do_not_depend_on_the_polygons_before_them)
{
  std::mt19937_64 rng(4410);
  std::vector<Holed_polygon> polygons;
  for (int k = 0; k < 6; ++k)
    polygons.push_back(recorded_polygon(rng, 3 * k + 1));
  // More points than a kept tessellator may hold (the rings are
  // tessellated as they are, and simplified for the label point).
  polygons.push_back({"large", star_ring(rng, 20000, 50.0, 50.0, 1000.0, true), {}});
  polygons.push_back({"bow tie", {{0, 0}, {10, 6}, {10, 0}, {0, 10}}, {}});
  polygons.push_back({"two points", {{1, 2}, {3, 4}}, {}});
  polygons.push_back(
      {"holes", rect_ring(0, 0, 20, 10), {rect_ring(2, 2, 12, 8), rect_ring(8, 1, 18, 9)}});

  struct Result {
    std::vector<L::Triangle> triangles;
    Point_2D label;
  };
  auto result_of = [](const Holed_polygon& p) {
    return Result{L::tesselate_polygon(p.outer, p.holes),
                  L::calculate_centroid_triangulate_method(p.outer, p.holes)};
  };
  auto expect_same = [](const Result& got, const Result& alone) {
    ASSERT_EQ(got.triangles.size(), alone.triangles.size());
    for (std::size_t t = 0; t < got.triangles.size(); ++t)
      for (int v = 0; v < 3; ++v)
        EXPECT_EQ(got.triangles[t].v[v], alone.triangles[t].v[v]) << "triangle " << t;
    EXPECT_EQ(got.label, alone.label);
  };
  std::vector<Result> alone;
  for (const Holed_polygon& p : polygons) {
    std::thread fresh([&] { alone.push_back(result_of(p)); });
    fresh.join();
  }
  // Forwards, then backwards, on this one thread.
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < polygons.size(); ++i) {
      const std::size_t k = pass == 0 ? i : polygons.size() - 1 - i;
      SCOPED_TRACE(std::string(polygons[k].name) + " #" + std::to_string(k) + " pass " +
                   std::to_string(pass));
      expect_same(result_of(polygons[k]), alone[k]);
    }
}

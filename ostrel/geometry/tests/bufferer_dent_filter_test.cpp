// The dent filter: which vertices of a ring it drops before the offset, and
// that the buffer of a ring with narrow dents still has the true outline.
// The true offset across a dent narrower than 2r is the cusp where the
// circles about the dent's rims meet; a filtered dent must neither fill that
// cusp (an outline pushed out) nor cut into the area the dent's walls cover.
#include "construct/bufferer.h"
#include "topology/polygon_utils.h"

#include "geometry/operators/operator_wkt.h"
#include "geometry/polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace Wexo_ostrel {
namespace Geometry {

// Runs the filter on one ring as the buffer would, with the buffer's own
// deviation for the distance.
class Bufferer_dent_filter_probe {
public:
  static std::vector<Point_2D> filter(const std::vector<Point_2D>& ring_points, double r, int dir)
  {
    Bufferer b;
    b.m_abs_distance = r;
    b.m_abs_distance_reversed = 1.0 / r;
    b.m_max_deviation = r * (1.0 - std::cos(3.14159265358979323846 / 96.0));
    b.m_filter_tolerance = 1e-12;
    Bufferer::Ring& ring = b.m_ring;
    const int n = static_cast<int>(ring_points.size());
    ring.xy = ring_points;
    ring.next.resize(ring_points.size());
    ring.prev.resize(ring_points.size());
    for (int i = 0; i < n; ++i) {
      ring.next[i] = (i + 1) % n;
      ring.prev[i] = (i + n - 1) % n;
    }
    ring.first = 0;
    ring.count = n;
    b.filter_path_(ring, dir);
    std::vector<Point_2D> kept;
    for (int v = ring.first, i = 0; i < ring.count; ++i, v = ring.next[v])
      kept.push_back(ring.xy[v]);
    return kept;
  }
};

} // namespace Geometry
} // namespace Wexo_ostrel

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double r = 2.0;
const double deviation = r * (1.0 - std::cos(pi / 96.0));

struct Dent {
  double x0;    // left rim on the top edge y = 10
  double width; // distance between the rims
  bool box;     // a 1-deep box instead of a 3-deep V
};

// A clockwise 40 × 10 rectangle with the dents cut into its top edge,
// walked west to east along the top.
std::vector<Point_2D> comb(const std::vector<Dent>& dents)
{
  std::vector<Point_2D> v = {{0.0, 0.0}, {0.0, 10.0}};
  for (const Dent& d : dents) {
    v.emplace_back(d.x0, 10.0);
    if (d.box) {
      v.emplace_back(d.x0, 9.0);
      v.emplace_back(d.x0 + d.width, 9.0);
    } else {
      v.emplace_back(d.x0 + 0.5 * d.width, 7.0);
    }
    v.emplace_back(d.x0 + d.width, 10.0);
  }
  v.emplace_back(40.0, 10.0);
  v.emplace_back(40.0, 0.0);
  return v;
}

// Depth below the top edge at which edges from both rims touch the arc of
// radius r through them: an apex there would put the offset's corner on the
// cusp itself.
double tangent_apex_depth(double width)
{
  const double half = 0.5 * width;
  return half * half / std::sqrt(r * r - half * half);
}

// How far outside the cusp the offset's corner lies for an apex at that
// depth on the dent's axis: the offsets of the edges from the rims to the
// apex meet on the axis, r / cos of the edges' slope above the apex.
double corner_overshoot(double width, double depth)
{
  const double half = 0.5 * width;
  const double corner = r * std::sqrt(1.0 + (depth / half) * (depth / half)) - depth;
  return std::sqrt(half * half + corner * corner) - r;
}

// Height above the top edge of the cusp of the circles about the rims.
double cusp_height(double width)
{
  return std::sqrt(r * r - 0.25 * width * width);
}

std::vector<Point_2D> inside_dent(const std::vector<Point_2D>& ring, const Dent& d)
{
  std::vector<Point_2D> in;
  for (const Point_2D& p : ring)
    if (p.x >= d.x0 && p.x <= d.x0 + d.width && p.y < 10.0)
      in.push_back(p);
  return in;
}

} // namespace

// What becomes of each dent: a sagitta within half the deviation drops the
// dent; a shallow arc keeps one vertex on the arc, whose offset corner stays
// within half the deviation; a deeper arc keeps one vertex on the axis below
// the arc, deep enough that the corner lies a quarter of the deviation
// outside the cusp; a dent not as deep as that vertex would be is kept
// whole, as is any dent at least 2r wide. The rims and the rest stay.
TEST(Bufferer_dent_filter, each_dent_becomes_what_keeps_the_outline)
{
  enum Outcome { dropped, on_arc, below_arc, kept };
  struct Case {
    Dent dent;
    Outcome outcome;
  };
  const std::vector<Case> cases = {
      {{4.0, 0.02, false}, dropped},  {{8.0, 0.15, false}, on_arc}, {{12.0, 1.0, false}, below_arc},
      {{16.0, 1.5, true}, below_arc}, {{20.0, 3.5, false}, kept},   {{28.0, 5.0, false}, kept},
  };
  std::vector<Dent> dents;
  for (const Case& c : cases)
    dents.push_back(c.dent);
  const std::vector<Point_2D> ring = comb(dents);
  const std::vector<Point_2D> filtered = Bufferer_dent_filter_probe::filter(ring, r, 1);

  std::size_t expected_size = ring.size();
  for (const Case& c : cases) {
    const Dent& d = c.dent;
    SCOPED_TRACE("dent of width " + std::to_string(d.width));
    const std::vector<Point_2D> before = inside_dent(ring, d), after = inside_dent(filtered, d);
    const Point_2D mid(d.x0 + 0.5 * d.width, 10.0);
    switch (c.outcome) {
    case dropped:
      EXPECT_TRUE(after.empty());
      expected_size -= before.size();
      break;
    case on_arc: {
      ASSERT_EQ(after.size(), 1u);
      const double sagitta = r - cusp_height(d.width);
      EXPECT_NEAR(Point_2D::distance(after[0], mid - Point_2D(0.0, sagitta)), 0.0, 1e-12);
      expected_size -= before.size() - 1;
      break;
    }
    case below_arc: {
      ASSERT_EQ(after.size(), 1u);
      EXPECT_NEAR(after[0].x, mid.x, 1e-12);
      const double depth = 10.0 - after[0].y;
      EXPECT_GT(depth, r - cusp_height(d.width));
      EXPECT_LT(depth, tangent_apex_depth(d.width));
      EXPECT_NEAR(corner_overshoot(d.width, depth), 0.25 * deviation, 1e-9);
      expected_size -= before.size() - 1;
      break;
    }
    case kept:
      EXPECT_EQ(after, before);
      break;
    }
    // The rims stay where they were.
    for (const double x : {d.x0, d.x0 + d.width}) {
      bool found = false;
      for (const Point_2D& p : filtered)
        found = found || p == Point_2D(x, 10.0);
      EXPECT_TRUE(found) << x;
    }
  }
  EXPECT_EQ(filtered.size(), expected_size);

  // Walked the other way the V dents open to the offset side: their floors
  // stay.
  const std::vector<Point_2D> reversed = Bufferer_dent_filter_probe::filter(ring, r, -1);
  for (const Case& c : cases) {
    if (c.dent.box)
      continue;
    const Point_2D floor(c.dent.x0 + 0.5 * c.dent.width, 7.0);
    bool found = false;
    for (const Point_2D& p : reversed)
      found = found || p == floor;
    EXPECT_TRUE(found) << c.dent.width;
  }
}

// The buffer of a ring whose dents all close: the true outline is the
// rounded rectangle less, over each dent, the area above the cusp of the
// rims' circles. The area matches within the arcs' deviation, and just
// above each cusp the buffer ends: a filtered dent that pushed the outline
// out by a quarter of its sagitta, as a vertex left on the arc would, puts
// that point inside.
// Neighbours closer than the tolerance are dropped after the dents, the
// later of each pair and, round the ring's end, the last vertex before the
// first; a ring with none keeps every vertex.
TEST(Bufferer_dent_filter, drops_neighbours_closer_than_the_tolerance)
{
  const std::vector<Point_2D> clean = {
      {0.0, 0.0}, {0.0, 5.0}, {0.0, 10.0}, {40.0, 10.0}, {40.0, 0.0}};
  const std::vector<Point_2D> close = {{0.0, 0.0},   {0.0, 5.0},  {0.0, 5.0 + 1e-13}, {0.0, 10.0},
                                       {40.0, 10.0}, {40.0, 0.0}, {1e-13, 0.0}};
  EXPECT_EQ(Bufferer_dent_filter_probe::filter(clean, r, 1), clean);
  EXPECT_EQ(Bufferer_dent_filter_probe::filter(close, r, 1), clean);
  // A close pair in the middle of a long ring, past the pairs scanned
  // together.
  std::vector<Point_2D> long_ring;
  for (int i = 0; i <= 40; ++i)
    long_ring.emplace_back(0.0, 0.25 * i);
  long_ring.emplace_back(40.0, 10.0);
  long_ring.emplace_back(40.0, 0.0);
  std::vector<Point_2D> with_pair = long_ring;
  with_pair.insert(with_pair.begin() + 23, Point_2D(0.0, 0.25 * 22 + 1e-13));
  EXPECT_EQ(Bufferer_dent_filter_probe::filter(with_pair, r, 1), long_ring);
}

TEST(Bufferer_dent_filter, buffer_keeps_the_cusps_of_closed_dents)
{
  const std::vector<Dent> dents = {{4.0, 0.02, false},
                                   {8.0, 0.15, false},
                                   {12.0, 1.0, false},
                                   {16.0, 1.5, true},
                                   {22.0, 2.5, false}};
  const std::vector<Point_2D> ring = comb(dents);
  auto polygon = std::make_shared<Polygon>();
  polygon->add_path(ring.data(), static_cast<int>(ring.size()), true);
  const std::shared_ptr<Geometry> grown =
      Bufferer::Buffer(polygon, r, nullptr, std::numeric_limits<double>::quiet_NaN(), 96, nullptr);
  ASSERT_EQ(grown->get_geometry_type(), Geometry::enum_polygon);
  const Polygon& result = static_cast<const Polygon&>(*grown);
  ASSERT_EQ(result.get_path_count(), 1);

  double exact = (40.0 + 2.0 * r) * (10.0 + 2.0 * r) - (4.0 - pi) * r * r;
  for (const Dent& d : dents) {
    const double a = 0.5 * d.width;
    exact -= d.width * r - (a * std::sqrt(r * r - a * a) + r * r * std::asin(a / r));
  }
  // Every arc of the outline is a run of chords at most the deviation
  // inside it; the arcs come to a little more than one full circle.
  // A dent may push the outline out by at most half the deviation.
  const double area = result.calculate_area_2D();
  double widths = 0.0;
  for (const Dent& d : dents)
    widths += d.width;
  EXPECT_LE(area, exact + 0.5 * deviation * widths);
  EXPECT_GE(area, exact - 1.5 * 2.0 * pi * r * deviation);

  for (const Dent& d : dents) {
    SCOPED_TRACE("dent of width " + std::to_string(d.width));
    const double x = d.x0 + 0.5 * d.width, top = 10.0 + cusp_height(d.width);
    EXPECT_EQ(Polygon_utils::is_point_in_polygon_2D(result, Point_2D(x, top - deviation), 0.0),
              Polygon_utils::pi_p_inside);
    EXPECT_EQ(
        Polygon_utils::is_point_in_polygon_2D(result, Point_2D(x, top + 0.5 * deviation), 0.0),
        Polygon_utils::pi_p_outside);
    // The floor of the dent is covered.
    EXPECT_EQ(Polygon_utils::is_point_in_polygon_2D(result, Point_2D(x, d.box ? 9.01 : 7.01), 0.0),
              Polygon_utils::pi_p_inside);
  }
}

// Clipping polygons whose rings hold arcs and Beziers: the result keeps the
// curve pieces inside the extent, runs along the sides where rings were cut
// away, and has the area of the clip of a finely chorded copy (and the
// exact area where it is known).
#include "overlay/clipper.h"

#include "curved_rings.h"

#include "geometry/polygon.h"
#include "geometry/segment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;

namespace {

constexpr double pi_value = 3.14159265358979323846;

// The polygon with every curve replaced by n chords.
std::shared_ptr<Polygon> chorded(const Polygon& p, int n)
{
  auto out = std::make_shared<Polygon>();
  Multi_path::Segment_iterator it = p.query_segment_iterator();
  std::vector<Point_2D> ring;
  while (it.next_path()) {
    ring.clear();
    while (it.has_next_segment()) {
      const Segment& s = *it.next_segment();
      const int pieces = s.is_curve() ? n : 1;
      for (int k = 0; k < pieces; ++k) {
        Point_2D q;
        s.query_coord_2D(static_cast<double>(k) / pieces, q);
        ring.push_back(q);
      }
    }
    out->add_path(ring.data(), static_cast<int>(ring.size()), true);
  }
  return out;
}

int curve_count(const Polygon& p)
{
  int n = 0;
  for (int i = 0; i < p.get_point_count(); ++i)
    n += p.is_non_linear_segment(i);
  return n;
}

// Every vertex inside the extent, every segment (a curve's bulge too)
// inside it up to rounding.
void expect_inside(const Polygon& p, const Envelope_2D& e)
{
  Envelope_2D loose = e;
  loose.inflate(1e-9 * (e.get_width() + e.get_height()), 1e-9 * (e.get_width() + e.get_height()));
  for (int i = 0; i < p.get_point_count(); ++i)
    EXPECT_TRUE(e.contains(p.get_xy(i)))
        << "vertex " << i << ": " << p.get_xy(i).x << ", " << p.get_xy(i).y;
  Multi_path::Segment_iterator it = p.query_segment_iterator();
  int k = 0;
  while (it.next_path())
    while (it.has_next_segment()) {
      Envelope_2D box;
      it.next_segment()->query_envelope(box);
      EXPECT_TRUE(loose.contains(box)) << "segment " << k << ": " << box.xmin << " " << box.ymin
                                       << " " << box.xmax << " " << box.ymax;
      ++k;
    }
}

std::shared_ptr<Polygon> circle_with_hole()
{
  auto p = circle_polygon(10);
  add_circle(*p, {0, 0}, 4, false);
  return p;
}

// A line up, a line across and an arc bulging up and out down to (4, 0),
// closed along y = 0: cut at y = 2, the stretch beyond ends with a curve.
std::shared_ptr<Polygon> roof_ending_in_an_arc()
{
  auto p = std::make_shared<Polygon>();
  const Elliptic_arc arc(Point_2D(2, 3), Point_2D(4, 0), Point_2D(3.4, 1.8));
  add_curved_ring(*p, {{0, 0}, {0, 3}, {2, 3}, {4, 0}}, {nullptr, nullptr, &arc, nullptr});
  return p;
}

// A half disk right of x = 0: the line up x = 0 and the arc back down to
// the start, both of whose ends lie on the line x = 0.
std::shared_ptr<Polygon> half_disk()
{
  auto p = std::make_shared<Polygon>();
  const Elliptic_arc arc(Point_2D(0, 4), Point_2D(0, 0), Point_2D(2, 2));
  add_curved_ring(*p, {{0, 0}, {0, 4}}, {nullptr, &arc});
  return p;
}

// The half disk and a square right of it, which the extent cuts: the arc
// stays whole, both its ends on the extent's left side.
std::shared_ptr<Polygon> half_disk_and_square()
{
  auto p = half_disk();
  const std::vector<Point_2D> square = {{2.5, 0}, {2.5, 4}, {4, 4}, {4, 0}};
  p->add_path(square.data(), 4, true);
  return p;
}

// A triangle whose long side is a straight Bezier, its controls at the
// thirds, cut by the extent's left and right sides: the piece between them
// keeps a derivative whose leading terms are rounding noise.
std::shared_ptr<Polygon> triangle_with_a_straight_bezier()
{
  const Point_2D a(-2, 4), b(8, 12);
  const Cubic_bezier straight(a, a + (b - a) * (1.0 / 3), a + (b - a) * (2.0 / 3), b);
  auto p = std::make_shared<Polygon>();
  add_curved_ring(*p, {a, b, {8, 4}}, {&straight, nullptr, nullptr});
  return p;
}

double circle_segment(double r, double d)
{
  return r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d);
}

// The arch's cap above y = 2: the integral of (y - 2) dx over the
// parameters where the arch is above it, by Simpson's rule.
double arch_cap_area()
{
  const double t1 = (1 - std::sqrt(1.0 / 3)) / 2, t2 = (1 + std::sqrt(1.0 / 3)) / 2;
  auto f = [](double t) { return (12 * t * (1 - t) - 2) * (24 * t - 24 * t * t); };
  const int n = 2000;
  const double h = (t2 - t1) / n;
  double sum = f(t1) + f(t2);
  for (int i = 1; i < n; ++i)
    sum += f(t1 + i * h) * (i % 2 ? 4 : 2);
  return sum * h / 3;
}

} // namespace

TEST(Clipper_curves, curved_rings_are_cut_to_the_extent)
{
  const double nan = std::nan("");
  struct Case {
    const char* name;
    std::shared_ptr<Polygon> polygon;
    Envelope_2D extent;
    double exact_area; // NaN when only the chorded copy tells
    int curves;        // in the result
  } cases[] = {
      {"circle, every arc cut twice", circle_polygon(10), Envelope_2D(-8, -8, 8, 8),
       pi_value * 100 - 4 * circle_segment(10, 8), 4},
      {"circle cut by the bottom side only", circle_polygon(10), Envelope_2D(-20, -5, 20, 20),
       pi_value * 100 - circle_segment(10, 5), 4},
      {"circle around the extent", circle_polygon(10), Envelope_2D(-5, -5, 5, 5), 100, 0},
      {"circle with a hole cut through", circle_with_hole(), Envelope_2D(-8, -2, 8, 8), nan, 6},
      {"Bezier arch crossing the top twice", arch_polygon(), Envelope_2D(-1, -1, 5, 2),
       9.6 - arch_cap_area(), 2},
      {"stretch beyond the top ending in an arc", roof_ending_in_an_arc(),
       Envelope_2D(-1, -1, 5, 2), nan, 1},
      {"ring of a line and an arc, the arc cut twice", half_disk(), Envelope_2D(0, -1, 1.5, 5),
       2 * pi_value - circle_segment(2, 1.5), 2},
      {"arc with both ends on a side, beside a cut ring", half_disk_and_square(),
       Envelope_2D(0, -1, 3, 5), 2 * pi_value + 2, 1},
      {"straight Bezier cut by the left and top sides", triangle_with_a_straight_bezier(),
       Envelope_2D(2, 0, 7, 8), 19.6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = std::static_pointer_cast<Polygon>(Clipper::clip(c.polygon, c.extent, 0.0, 0.0));
    auto reference = std::static_pointer_cast<Polygon>(
        Clipper::clip(chorded(*c.polygon, 4096), c.extent, 0.0, 0.0));
    ASSERT_FALSE(result->is_empty());
    EXPECT_NEAR(result->calculate_area_2D(), reference->calculate_area_2D(),
                1e-6 * reference->calculate_area_2D());
    if (!std::isnan(c.exact_area)) {
      EXPECT_NEAR(result->calculate_area_2D(), c.exact_area, 1e-9 * c.exact_area);
    }
    EXPECT_EQ(result->get_path_count(), reference->get_path_count());
    EXPECT_EQ(curve_count(*result), c.curves);
    expect_inside(*result, c.extent);

    // Densifying splits the straight stretches along the sides, never a
    // curve.
    auto dense = std::static_pointer_cast<Polygon>(Clipper::clip(c.polygon, c.extent, 0.0, 0.5));
    EXPECT_NEAR(dense->calculate_area_2D(), result->calculate_area_2D(),
                1e-9 * result->calculate_area_2D());
    EXPECT_EQ(curve_count(*dense), c.curves);
  }
}

TEST(Clipper_curves, whole_and_missed_polygons)
{
  const std::shared_ptr<Geom> circle = circle_polygon(10);
  EXPECT_EQ(Clipper::clip(circle, Envelope_2D(-20, -20, 20, 20), 0.0, 0.0), circle);
  // The extent meets the circle's envelope in its corner, outside the disk.
  auto outside = Clipper::clip(circle, Envelope_2D(8.5, 8.5, 9.5, 9.5), 0.0, 0.0);
  EXPECT_EQ(outside->get_geometry_type(), Geom::enum_polygon);
  EXPECT_TRUE(outside->is_empty());
}

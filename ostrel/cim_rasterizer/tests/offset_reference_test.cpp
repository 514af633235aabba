// The offset-curve, tapered-polygon and arrow effects against GEOS's
// offset curves for the same lines (tests/data/offset_reference.tsv): each
// copy, the ring, and each side of an arrow's shaft within the effects'
// flattening of 0.03 of GEOS's curves, in both directions.
#include "cim_rasterizer/property_set.h"

#include "geometry/polyline.h"

#include "effect_fixture.h"
#include "path_fixture.h"
#include "property_set_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using Geometry::Point_2D;
using Points = std::vector<Point_2D>;

// Points are split by ';' and curves by '|', so "0 0;10 0|5 5" gives one curve of two points and
// one of a single point. A cell without two numbers adds nothing, so empty text gives one empty
// curve.
std::vector<Points> curves_of(const std::string& text)
{
  std::vector<Points> out(1);
  std::string cell;
  auto flush = [&] {
    std::stringstream ss(cell);
    double x, y;
    if (ss >> x >> y)
      out.back().emplace_back(x, y);
    cell.clear();
  };
  for (char c : text) {
    if (c == ';' || c == '|') {
      // The pending point must be stored before a new curve opens, or it would land in the next
      // one.
      flush();
      if (c == '|')
        out.emplace_back();
    } else {
      cell += c;
    }
  }
  // The last point has no separator after it.
  flush();
  return out;
}

// Distance from p to the nearest segment. An open line with fewer than two points has no segments
// and gives infinity, which fails every bound below.
double to_segments(const Point_2D& p, const Points& line, bool closed)
{
  double best = INFINITY;
  const size_t n = line.size();
  // Four points make three segments when open and four when closed, the last running from index 3
  // back to 0.
  for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
    const Point_2D a = line[i], b = line[(i + 1) % n];
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    // Clamping keeps the foot on the segment: for (12, 1) against (0, 0)-(10, 0), 1.2 becomes 1. A
    // zero-length segment counts as its start point.
    const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
  }
  return best;
}

// The larger of the two one-way vertex-to-line distances.
double apart(const Points& a, bool a_closed, const std::vector<Points>& b)
{
  double d = 0;
  for (const auto& p : a) {
    double best = INFINITY;
    for (const auto& curve : b)
      best = std::min(best, to_segments(p, curve, false));
    d = std::max(d, best);
  }
  // This direction catches a result that stops short: its own vertices all lie on the curve, but
  // the curve's far end is distant from it.
  for (const auto& curve : b)
    for (const auto& p : curve)
      d = std::max(d, to_segments(p, a, a_closed));
  return d;
}

Points points_of(const cim_test::Path& path)
{
  Points out;
  for (const auto& v : path)
    out.push_back(v.at);
  return out;
}

TEST(Offset_reference, copies_and_rings_follow_the_offset_curves)
{
  int rows = 0;
  for (const auto& cells : cim_test::read_rows("offset_reference.tsv")) {
    ASSERT_EQ(cells.size(), 4u);
    SCOPED_TRACE(cells[0] + " " + cells[1] + " " + cells[2]);
    ++rows;
    const auto line = cim_test::line(curves_of(cells[1])[0]);
    std::stringstream numbers(cells[2]);
    double a = 0, b = 0;
    numbers >> a >> b;
    const auto expected = curves_of(cells[3]);
    Property_set p;
    if (cells[0] == "arrow") {
      p.set_as_integer(0, 0);
      p.set_as_double(1, a);
      const auto got = cim_test::run_effect(Carto_operator::arrow, p, {line});
      ASSERT_EQ(got.size(), 1u);
      // The left side runs up to the head's first corner, the right side
      // back from its last one.
      const auto& outline = got[0].paths.at(0);
      // The control vertices bound the head. With them at 2, 3 and 4 of seven, the left side is 0
      // to 1 and the right side 5 to 6.
      size_t first = 0, last = outline.size() - 1;
      while (first < outline.size() && !outline[first].control)
        ++first;
      while (last > 0 && !outline[last].control)
        --last;
      // Also keeps the slices below in range: with no control vertex, first is the size and last
      // is 0.
      ASSERT_EQ(last, first + 2);
      const Points all = points_of(outline);
      const Points left(all.begin(), all.begin() + first);
      const Points right(all.begin() + last + 1, all.end());
      ASSERT_EQ(expected.size(), 2u);
      EXPECT_LE(apart(left, false, {expected[0]}), 0.03 + 1e-9);
      EXPECT_LE(apart(right, false, {expected[1]}), 0.03 + 1e-9);
      continue;
    }
    if (cells[0] == "taper") {
      p.set_as_double(0, a);
      const auto got = cim_test::run_effect(Carto_operator::tapered_polygon, p, {line});
      ASSERT_EQ(got.size(), 1u);
      EXPECT_LE(apart(points_of(got[0].paths.at(0)), true, expected), 0.03 + 1e-9);
      continue;
    }
    p.set_as_double(0, a);
    // Every remaining kind of row lands here, and b is its number of copies.
    p.set_as_integer(1, cells[0] == "round" ? 2 : 0);
    p.set_as_integer(4, static_cast<int>(b));
    const auto got = cim_test::run_effect(Carto_operator::offset_curve, p, {line});
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_LE(apart(points_of(got[k].paths.at(0)), false, {expected[k]}), 0.03 + 1e-9);
    }
  }
  // Without this count, a table that yields no rows would pass unchecked.
  EXPECT_EQ(rows, 9);
}

} // namespace

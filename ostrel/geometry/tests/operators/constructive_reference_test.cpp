// Densify, generalize, convex hull and distance against the GEOS results
// recorded in tests/data/constructive_reference.csv (made by
// tools/gen_constructive_fixtures.cpp), so that the comparison runs also
// where GEOS is not installed.
#include "geometry/multi_point.h"
#include "geometry/operators/operator_convex_hull.h"
#include "geometry/operators/operator_densify.h"
#include "geometry/operators/operator_distance.h"
#include "geometry/operators/operator_generalize.h"
#include "geometry/polyline.h"
#include "../csv_fixture.h"
#include "../path_vertices.h"
#include "constructive_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

using namespace Wexo_ostrel::Geometry;
using Pts = std::vector<Point_2D>;

namespace {

Pts parse(const std::string& text)
{
  return csv_fixture::points<Point_2D>(text);
}

// The largest absolute coordinate, but at least 1, used to scale the tolerance: points reaching to
// -250 give 250 and so allow 2.5e-10, while tiny shapes keep 1e-12.
double extent(const Pts& pts)
{
  double e = 1.0;
  for (const Point_2D& p : pts)
    e = std::max({e, std::fabs(p.x), std::fabs(p.y)});
  return e;
}

} // namespace

// Each row holds the kind, a parameter, the input and the recorded answer; the kind decides how
// the last two are read.
TEST(Constructive_reference, agrees_with_the_recorded_geos_results)
{
  const auto rows = csv_fixture::read("constructive_reference.csv");
  // Without a minimum, an empty or cut-off fixture would pass by comparing nothing.
  ASSERT_GE(rows.size(), 70u);
  // Rows seen per kind, in the order densify, simplify, hull, distance.
  int kinds[4] = {0, 0, 0, 0};
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 4u);
    SCOPED_TRACE(row[0] + " " + row[2]);
    const std::string& kind = row[0];
    const double param = std::strtod(row[1].c_str(), nullptr);
    if (kind == "densify" || kind == "simplify") {
      const Pts in = parse(row[2]), want = parse(row[3]);
      auto line = single_path<Polyline>(in);
      auto got = kind == "densify"
                     ? Operator_densify_by_length::local()->execute(line, param, nullptr)
                     : Operator_generalize::local()->execute(line, param, false, nullptr);
      const Pts v = vertices(static_cast<const Multi_path&>(*got));
      // An assertion, because the loop below indexes both lists by the same position.
      ASSERT_EQ(v.size(), want.size());
      for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_NEAR(v[i].x, want[i].x, 1e-12 * extent(in));
        EXPECT_NEAR(v[i].y, want[i].y, 1e-12 * extent(in));
      }
      ++kinds[kind == "densify" ? 0 : 1];
    } else if (kind == "hull") {
      auto points = std::make_shared<Multi_point>();
      for (const Point_2D& p : parse(row[2]))
        points->add(p.x, p.y);
      auto hull = Operator_convex_hull::local()->execute(points, nullptr);
      Pts got = vertices(static_cast<const Multi_path&>(*hull)), want = parse(row[3]);
      // The two hulls may start at different vertices or run in opposite directions, so both are
      // sorted by x, then y. Exact equality is fair because hull vertices are input points, not
      // computed ones.
      auto order = [](const Point_2D& a, const Point_2D& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
      };
      std::sort(got.begin(), got.end(), order);
      std::sort(want.begin(), want.end(), order);
      EXPECT_EQ(got, want);
      ++kinds[2];
    } else if (kind == "distance") {
      // The input of a distance row is two lines joined by a bar.
      const std::size_t bar = row[2].find('|');
      auto a = single_path<Polyline>(parse(row[2].substr(0, bar)));
      auto b = single_path<Polyline>(parse(row[2].substr(bar + 1)));
      const double want = std::strtod(row[3].c_str(), nullptr);
      // The tolerance is absolute up to a distance of 1 and relative beyond: a distance of 250
      // allows 2.5e-10.
      EXPECT_NEAR(Operator_distance::local()->execute(*a, *b, nullptr), want,
                  1e-12 * std::max(1.0, want));
      ++kinds[3];
    } else {
      // Records the failure and goes on, so the remaining rows are still compared.
      ADD_FAILURE() << "unknown kind " << kind;
    }
  }
  // A kind that has vanished from the fixture fails here, even when the total number of rows is
  // still large enough.
  for (const int k : kinds)
    EXPECT_GT(k, 0);
}

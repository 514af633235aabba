// Every named predicate must answer what its DE-9IM pattern answers on the
// matrix the engine itself computes for the same pair. The predicates take
// shortcuts of their own (rasters, boundary walks, crossing tests) before
// the matrix, so a shortcut that misreads a configuration shows here as a
// disagreement with the matrix. Random pairs on a small grid make shared
// vertices, holes touching shells and parts touching parts common; the
// hand cases are pairs where a shortcut was once wrong.
#include "relate/relational_operations.h"
#include "relational_test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using relational_test::parse;
using relational_test::predicates;

namespace {

bool pattern_holds(const std::string& matrix, const char* pattern)
{
  for (int i = 0; i < 9; ++i) {
    const char p = pattern[i], m = matrix[i];
    if (p == '*')
      continue;
    if (p == 'T' ? m == 'F' : p != m)
      return false;
  }
  return true;
}

// The eight predicates read off a matrix, in the order of
// relational_test::predicates(), by the patterns that define them.
std::string expected_from_matrix(const std::string& m, int da, int db)
{
  const bool equals = pattern_holds(m, "T*F**FFF*");
  const bool disjoint = pattern_holds(m, "FF*FF****");
  const bool touches =
      !(da == 0 && db == 0) && (pattern_holds(m, "FT*******") || pattern_holds(m, "F**T*****") ||
                                pattern_holds(m, "F***T****"));
  bool crosses = false;
  if (da < db)
    crosses = pattern_holds(m, "T*T******");
  else if (da > db)
    crosses = pattern_holds(m, "T*****T**");
  else if (da == 1)
    crosses = pattern_holds(m, "0********");
  const bool within = pattern_holds(m, "T*F**F***");
  const bool contains = pattern_holds(m, "T*****FF*");
  bool overlaps = false;
  if (da == db)
    overlaps = pattern_holds(m, da == 1 ? "1*T***T**" : "T*T***T**");
  std::string out;
  for (bool b : {equals, disjoint, !disjoint, touches, crosses, within, contains, overlaps})
    out += b ? '1' : '0';
  return out;
}

std::string matrix_text(const Geometry& a, const Geometry& b)
{
  char text[10];
  Relational_operations::compute_matrix(a, b, nullptr, nullptr).to_text(text);
  return text;
}

// Shapes on a 0..10 grid: rectangles, triangles, a shell with a hole whose
// corner lies on it, two parts of which one has a corner on the other,
// lines (some through a grid point, so that they pass through vertices),
// multi-lines, closed lines, points and multipoints. Every area is valid:
// parts and holes meet only at points.
class Grid_shapes {
public:
  explicit Grid_shapes(unsigned seed) : rng_(seed) {}

  // An area whose boundary passes twice through one point (a hole's
  // corner on the shell, a part's corner on another part) and a line
  // through that point in a random direction.
  std::pair<std::string, std::string> pinched_pair()
  {
    int px, py;
    const std::string area = pick(0, 1) ? holed(px, py) : stacked(px, py);
    int dx = 0, dy = 0;
    while (dx == 0 && dy == 0) {
      dx = pick(-3, 3);
      dy = pick(-3, 3);
    }
    const std::string line = "(" + xy(px - dx, py - dy) + ", " + xy(px + dx, py + dy) + ")";
    return {area, pick(0, 1) ? "LINESTRING " + line
                             : "MULTILINESTRING (" + line + ", " + this->line() + ")"};
  }

  // A multi-line with a path of zero length, which may lie on the other
  // path's vertices or anywhere else on the grid.
  std::string line_with_point_path()
  {
    const std::string p = point();
    return "MULTILINESTRING (" + line() + ", (" + p + ", " + p + "))";
  }

  std::string next()
  {
    switch (pick(0, 11)) {
    case 0:
      return "POLYGON (" + random_rectangle() + ")";
    case 1:
      return "POLYGON (" + triangle() + ")";
    case 2:
      return holed();
    case 3:
    case 4:
      return stacked();
    case 5:
      return "LINESTRING " + line();
    case 6:
      return "LINESTRING " + line_through_point();
    case 7:
      return "MULTILINESTRING (" + line() + ", " + line_through_point() + ")";
    case 8:
      return "POINT (" + point() + ")";
    case 9:
      return "MULTIPOINT ((" + point() + "), (" + point() + "), (" + point() + "))";
    case 10:
      return envelope();
    default:
      return "LINESTRING (" + closed_ring() + ")";
    }
  }

private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  static std::string xy(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
  std::string point() { return xy(pick(0, 10), pick(0, 10)); }

  std::string rectangle(int x0, int y0, int x1, int y1)
  {
    return "(" + xy(x0, y0) + ", " + xy(x0, y1) + ", " + xy(x1, y1) + ", " + xy(x1, y0) + ", " +
           xy(x0, y0) + ")";
  }

  std::string random_rectangle()
  {
    const int x0 = pick(0, 8), y0 = pick(0, 8);
    return rectangle(x0, y0, pick(x0 + 1, 10), pick(y0 + 1, 10));
  }

  // Proper, line-like or point-like.
  std::string envelope()
  {
    const int x0 = pick(0, 9), y0 = pick(0, 9);
    return "ENVELOPE (" + xy(x0, y0) + " " + xy(pick(x0, 10), pick(y0, 10)) + ")";
  }

  std::string closed_ring()
  {
    int x[3], y[3];
    for (;;) {
      for (int i = 0; i < 3; ++i) {
        x[i] = pick(0, 10);
        y[i] = pick(0, 10);
      }
      if ((x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]) != 0)
        break;
    }
    return xy(x[0], y[0]) + ", " + xy(x[1], y[1]) + ", " + xy(x[2], y[2]) + ", " + xy(x[0], y[0]);
  }

  std::string triangle() { return "(" + closed_ring() + ")"; }

  // A square shell with a triangular hole whose first corner lies on the
  // shell's left side or on its corner.
  std::string holed()
  {
    int x, y;
    return holed(x, y);
  }

  std::string holed(int& px, int& py)
  {
    const int s = pick(4, 6), b = pick(2, 2 + s - 1);
    px = 2;
    py = b;
    const std::string hole =
        "(" + xy(2, b) + ", " + xy(1 + s, 1 + s) + ", " + xy(1 + s, 3) + ", " + xy(2, b) + ")";
    return "POLYGON (" + rectangle(2, 2, 2 + s, 2 + s) + ", " + hole + ")";
  }

  // A rectangle and a triangle standing with one corner on its top side.
  std::string stacked()
  {
    int x, y;
    return stacked(x, y);
  }

  std::string stacked(int& px, int& py)
  {
    const int x0 = pick(1, 4), x1 = pick(x0 + 2, 9), top = pick(2, 6), apex = pick(x0 + 1, x1 - 1);
    px = apex;
    py = top;
    const std::string roof = "(" + xy(apex, top) + ", " + xy(apex - 1, top + 3) + ", " +
                             xy(apex + 1, top + 3) + ", " + xy(apex, top) + ")";
    return "MULTIPOLYGON ((" + rectangle(x0, 1, x1, top) + "), (" + roof + "))";
  }

  std::string line()
  {
    const int n = pick(2, 4);
    std::string s = "(";
    int px = -1, py = -1;
    for (int i = 0; i < n;) {
      const int x = pick(0, 10), y = pick(0, 10);
      if (x == px && y == py)
        continue;
      s += (i ? ", " : "") + xy(x, y);
      px = x;
      py = y;
      ++i;
    }
    return s + ")";
  }

  // A segment centred on a grid point, so that it runs through it.
  std::string line_through_point()
  {
    const int cx = pick(2, 8), cy = pick(2, 8);
    int dx = 0, dy = 0;
    while (dx == 0 && dy == 0) {
      dx = pick(-2, 2);
      dy = pick(-2, 2);
    }
    return "(" + xy(cx - dx, cy - dy) + ", " + xy(cx + dx, cy + dy) + ")";
  }

  std::mt19937 rng_;
};

// An envelope counts as the point, segment or area it covers, a line of
// zero length as its points.
int dimension_of(const Geometry& g)
{
  if (g.get_geometry_type() == Geometry::enum_polyline && g.calculate_length_2D() == 0.0)
    return 0;
  if (g.get_geometry_type() != Geometry::enum_envelope)
    return g.get_dimension();
  Envelope_2D e;
  g.query_envelope(e);
  if (e.get_width() > 0 && e.get_height() > 0)
    return 2;
  return e.get_width() > 0 || e.get_height() > 0 ? 1 : 0;
}

// With accelerate, both operands first get their rasters and quad trees,
// whose verdicts the predicates try before anything else.
void expect_predicates_follow_matrix(const std::string& wkt_a, const std::string& wkt_b,
                                     bool accelerate = false)
{
  SCOPED_TRACE(wkt_a + " | " + wkt_b + (accelerate ? " (accelerated)" : ""));
  const auto a = parse(wkt_a), b = parse(wkt_b);
  if (accelerate) {
    const auto op = Operator_intersects::local();
    op->accelerate_geometry(*a, nullptr, Acceleration_medium);
    op->accelerate_geometry(*b, nullptr, Acceleration_low);
  }
  const std::string m = matrix_text(*a, *b);
  const std::string want = expected_from_matrix(m, dimension_of(*a), dimension_of(*b));
  EXPECT_EQ(relational_test::answers(*a, *b), want)
      << "matrix " << m << "; equals disjoint intersects touches crosses within contains overlaps";
}

} // namespace

TEST(Relational_predicates_follow_matrix, hand_cases)
{
  const char* const pairs[][2] = {
      // The line meets the area only where its hole touches the shell.
      {"LINESTRING (60 160, 150 70)",
       "POLYGON ((190 190, 360 20, 20 20, 190 190), (110 110, 250 100, 140 30, 110 110))"},
      // The line passes from one part to the other where the parts touch.
      {"LINESTRING (70 50, 70 150)",
       "MULTIPOLYGON (((0 0, 0 100, 140 100, 140 0, 0 0)), ((20 170, 70 100, 130 170, 20 170)))"},
      {"MULTIPOLYGON (((100 30, 30 110, 150 110, 100 30)), ((90 110, 30 170, 140 170, 90 110)))",
       "LINESTRING (90 80, 90 150)"},
      // The line's box holds the flat envelope, and the line still leaves it.
      {"ENVELOPE (5 8 8 8)", "LINESTRING (2 9, 6 8, 9 8, 7 8)"},
      // Lines of zero length are points, for the matrix and the predicates.
      {"POINT (110 200)", "LINESTRING (110 200, 110 200)"},
      {"MULTIPOINT ((110 200), (0 0))", "LINESTRING (110 200, 110 200, 110 200)"},
      {"LINESTRING (100 200, 100 200)", "LINESTRING (100 200, 120 200)"},
      {"LINESTRING (5 5, 5 5)", "POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0))"},
      // Paths of zero length beside others are points of the line.
      {"MULTILINESTRING ((0 0, 10 0), (20 20, 20 20))",
       "POLYGON ((15 15, 15 25, 25 25, 25 15, 15 15))"},
      {"MULTILINESTRING ((0 0, 10 0), (20 20, 20 20))", "LINESTRING (15 15, 25 25)"},
      {"MULTILINESTRING ((0 0, 10 0), (20 20, 20 20))", "MULTIPOINT ((20 20), (5 0))"},
      {"MULTILINESTRING ((0 0, 10 0), (20 20, 20 20))", "LINESTRING (0 0, 10 0)"},
  };
  for (const auto& pair : pairs) {
    expect_predicates_follow_matrix(pair[0], pair[1]);
    expect_predicates_follow_matrix(pair[1], pair[0]);
  }
}

TEST(Relational_predicates_follow_matrix, random_grid_pairs)
{
  Grid_shapes shapes(65);
  for (int i = 0; i < 3000 && !testing::Test::HasFailure(); ++i) {
    const std::string a = shapes.next(), b = shapes.next();
    expect_predicates_follow_matrix(a, b, i % 2 == 1);
  }
}

TEST(Relational_predicates_follow_matrix, lines_with_point_paths)
{
  Grid_shapes shapes(650);
  for (int i = 0; i < 600 && !testing::Test::HasFailure(); ++i) {
    const std::string a = shapes.line_with_point_path(),
                      b = i % 3 ? shapes.next() : shapes.line_with_point_path();
    expect_predicates_follow_matrix(a, b, i % 2 == 1);
    expect_predicates_follow_matrix(b, a);
  }
}

TEST(Relational_predicates_follow_matrix, lines_through_pinched_boundaries)
{
  Grid_shapes shapes(6565);
  for (int i = 0; i < 1000 && !testing::Test::HasFailure(); ++i) {
    const auto pair = shapes.pinched_pair();
    expect_predicates_follow_matrix(pair.first, pair.second);
    expect_predicates_follow_matrix(pair.second, pair.first);
  }
}

// The walker, the sub-curves, the dash effect and the along-line placement
// against positions and pieces that GEOS's linear referencing gives for the
// same lines (tests/data/walk_reference.tsv), to 1e-9 of the line's length.
#include "cim_rasterizer/carto_operator_factory.h"
#include "cim_rasterizer/geometry_walker.h"
#include "cim_rasterizer/marker_placement.h"
#include "cim_rasterizer/property_set.h"

#include "geometry/polyline.h"

#include "path_fixture.h"
#include "property_set_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using Geometry::Point_2D;
using Paths = std::vector<std::vector<Point_2D>>;

// Reading stops at the first token that is no number, and an empty text gives an empty vector,
// which the size check in paths_of then passes over.
std::vector<double> numbers(const std::string& text)
{
  std::vector<double> out;
  std::stringstream ss(text);
  double v;
  while (ss >> v)
    out.push_back(v);
  return out;
}

// A ';' ends a point; a '|' ends a point and opens the next path. "0 0;1 0|2 0" gives two paths,
// of two points and of one. Empty text gives one empty path, not zero paths.
Paths paths_of(const std::string& text)
{
  Paths out(1);
  std::string current;
  auto flush = [&] {
    const auto v = numbers(current);
    if (v.size() == 2)
      out.back().emplace_back(v[0], v[1]);
    current.clear();
  };
  for (char c : text) {
    if (c == ';' || c == '|') {
      flush();
      if (c == '|')
        out.emplace_back();
    } else {
      current += c;
    }
  }
  // The last point has no separator after it, so without this call it would be lost.
  flush();
  return out;
}

// Vertex indices run through the whole geometry, with the end of a path excluded, so i does not
// restart at 0 for each path.
Paths paths_of(const Geometry::Multi_path& g)
{
  Paths out;
  for (int p = 0; p < g.get_path_count(); ++p) {
    out.emplace_back();
    for (int i = g.get_path_start(p); i < g.get_path_end(p); ++i)
      out.back().push_back(g.get_xy(i));
  }
  return out;
}

// A failed ASSERT returns from this function only, so the caller goes on to its next row. The size
// checks come first because the loops index both sides with got's sizes.
void expect_paths(const Paths& got, const Paths& expected, double tolerance)
{
  ASSERT_EQ(got.size(), expected.size());
  for (size_t p = 0; p < got.size(); ++p) {
    SCOPED_TRACE(p);
    ASSERT_EQ(got[p].size(), expected[p].size());
    for (size_t i = 0; i < got[p].size(); ++i) {
      EXPECT_NEAR(got[p][i].x, expected[p][i].x, tolerance) << i;
      EXPECT_NEAR(got[p][i].y, expected[p][i].y, tolerance) << i;
    }
  }
}

struct Row {
  std::string kind;
  std::shared_ptr<Geometry::Polyline> line;
  std::vector<double> numbers;
  Paths expected;
  double tolerance;
};

std::vector<Row> rows(const std::string& kind)
{
  std::vector<Row> out;
  for (const auto& cells : cim_test::read_rows("walk_reference.tsv")) {
    if (cells.size() != 4 || cells[0] != kind)
      continue;
    auto l = cim_test::line(paths_of(cells[1])[0]);
    const double tolerance = 1e-9 * l->calculate_length_2D();
    out.push_back({cells[0], l, numbers(cells[2]), paths_of(cells[3]), tolerance});
  }
  // Without this check a misspelt kind or an empty file would leave the callers' loops with no
  // rows, and their tests would pass.
  EXPECT_FALSE(out.empty()) << kind;
  return out;
}

TEST(Walk_reference, points_along_and_walker_steps)
{
  for (const auto& row : rows("along")) {
    SCOPED_TRACE(row.line->get_point_count());
    Paths got(1), walked(1);
    Geometry_walker walker;
    ASSERT_TRUE(walker.init(row.line, 0, Dash_pattern(), false));
    double at = 0;
    for (double d : row.numbers) {
      Point_2D p;
      ASSERT_TRUE(get_point_along(*row.line, 0, d, p)) << d;
      got[0].push_back(p);
      // The walker moves on from where it stands, while get_point_along measures from the start.
      // Distances 3, 7 and 12 therefore become steps of 3, 4 and 5, and a row has to list its
      // distances in ascending order to keep the steps from going negative.
      ASSERT_TRUE(walker.next_point(d - at, p)) << d;
      walked[0].push_back(p);
      at = d;
    }
    expect_paths(got, row.expected, row.tolerance);
    expect_paths(walked, row.expected, row.tolerance);
  }
}

TEST(Walk_reference, sub_curves)
{
  for (const auto& row : rows("sub")) {
    SCOPED_TRACE(row.numbers[0]);
    // The end distance goes in as the row gives it, while the reference was cut at the line's
    // length, so a row that ends past the line also tests the stop at the last vertex.
    expect_paths(paths_of(*get_sub_curve(*row.line, 0, row.numbers[0], row.numbers[1])),
                 row.expected, row.tolerance);
  }
}

TEST(Walk_reference, dashes_without_constraint)
{
  const auto op = std::static_pointer_cast<Geometric_effect_operator>(
      Carto_operator_factory::get_instance()->get_operator(Carto_operator::dash));
  for (const auto& row : rows("dash")) {
    SCOPED_TRACE(row.numbers[0]);
    Property_set properties;
    // The numbers are dash, then gap. With 3 and 2 on a line of 12, the reference dashes run 0 to
    // 3, 5 to 8 and 10 to 12, the last one cut by the line's end.
    properties.set_as_double_array(0, row.numbers);
    const auto cursor =
        op->execute(std::make_shared<Geometry::Simple_geometry_cursor>(row.line), &properties, 1);
    Paths got;
    // The paths are gathered in one list, so it makes no difference whether the cursor gives one
    // geometry per dash or several dashes in one.
    while (const auto g = cursor->next())
      for (const auto& path : paths_of(static_cast<const Geometry::Multi_path&>(*g)))
        got.push_back(path);
    expect_paths(got, row.expected, row.tolerance);
  }
}

TEST(Walk_reference, along_line_markers_with_the_ends)
{
  for (const auto& row : rows("markers")) {
    SCOPED_TRACE(row.numbers[0]);
    Marker_placement placement;
    placement.set_type(Carto_operator::along_line);
    // The reference rounds length / step to a whole count of at least 1 and stretches the step to
    // fit. A line of 10 with step 4 gets 3 steps, so 4 markers, at 0, 3.33, 6.67 and 10.
    placement.set_as_double_array(0, row.numbers);
    placement.set_as_integer(1, 0);
    const auto cursor = placement.execute(row.line, 1);
    Paths got(1);
    // Only the position of each marker is compared, so a change in its rotation would not fail
    // here.
    while (const auto t = cursor->next())
      got[0].emplace_back(t->xd, t->yd);
    expect_paths(got, row.expected, row.tolerance);
  }
}

} // namespace

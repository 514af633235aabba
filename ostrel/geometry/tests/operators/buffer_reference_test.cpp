// Buffers checked against GEOS's answers committed in
// tests/data/buffer_reference.tsv (the generator is named in its first
// line): closed lines away from the origin, a self-crossing surveyed line,
// self-crossing random walks, a ring flat to a segment and a polygon whose
// hole nearly splits it. Every result must be a polygon the engine itself
// finds simple, with GEOS's number of rings, its envelope and its area
// within what the two polygonizations of the arcs allow.
#include "geometry/operators/operator_buffer.h"

#include "../csv_fixture.h"
#include "geometry/envelope_2d.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr double pi = 3.14159265358979323846;

std::shared_ptr<Geometry> from_wkt(const std::string& text)
{
  return Operator_import_from_WKT::local()->execute(0, Geometry::enum_unknown, text, nullptr);
}

// One fixture row; a failed assertion ends the row, not the table.
void check_row(const std::vector<std::string>& row)
{
  ASSERT_EQ(row.size(), 5u);
  const double d = std::stod(row[1]);
  const double their_area = std::stod(row[2]);
  const int their_rings = std::stoi(row[3]);
  SCOPED_TRACE(row[0].substr(0, 70) + " at " + row[1]);
  std::shared_ptr<Geometry> ours;
  ASSERT_NO_THROW(ours = Operator_buffer::local()->execute(from_wkt(row[0]), nullptr, d, nullptr));
  ASSERT_EQ(ours->get_geometry_type(), Geometry::enum_polygon);
  const Polygon& polygon = static_cast<const Polygon&>(*ours);
  EXPECT_EQ(polygon.get_path_count(), their_rings);
  if (their_rings == 0) {
    EXPECT_TRUE(ours->is_empty());
    return;
  }
  // Forced: the buffer marks its results simple, the test must not trust it.
  EXPECT_TRUE(
      Operator_simplify::local()->is_simple_as_feature(*ours, nullptr, true, nullptr, nullptr));
  // And by the OGC rules: a ring that passes twice through one point is
  // two rings there.
  EXPECT_TRUE(Operator_simplify_OGC::local()->is_simple(*ours, nullptr, true, nullptr, nullptr));
  // Both sides put their vertices on the true arcs, ours 96 to the circle,
  // GEOS's the same; each lies within one arc's deviation of the truth.
  const double deviation = std::fabs(d) * (1.0 - std::cos(pi / 96.0));
  const double tolerance = 1e-6 * (1.0 + std::fabs(d));
  const double our_area = ours->calculate_area_2D();
  EXPECT_NEAR(our_area, their_area, ours->calculate_length_2D() * 2.0 * deviation + tolerance);
  Envelope_2D e;
  ours->query_envelope(e);
  std::istringstream box(row[4]);
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  box >> xmin >> ymin >> xmax >> ymax;
  const double slack = 2.0 * deviation + tolerance;
  EXPECT_NEAR(e.xmin, xmin, slack);
  EXPECT_NEAR(e.ymin, ymin, slack);
  EXPECT_NEAR(e.xmax, xmax, slack);
  EXPECT_NEAR(e.ymax, ymax, slack);
}

} // namespace

TEST(Operator_buffer_reference, agrees_with_geos_and_is_simple)
{
  const auto rows = csv_fixture::read_rows("buffer_reference.tsv", '\t', false);
  ASSERT_GE(rows.size(), 20u);
  for (const auto& row : rows)
    check_row(row);
}

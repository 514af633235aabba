// Runs a marker placement over geometries and reads back each marker's
// place, direction and scale, for the placement tests.
#pragma once

#include "cim_rasterizer/marker_placement.h"

#include "geometry/geometry_cursor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace cim_test {

using Wexo_ostrel::Geometry::Point_2D;

inline constexpr double pi = 3.14159265358979323846;

struct Placed {
  Point_2D at;
  double angle, scale;
};

// Every marker of the cursor, which must stay at its end; each transform
// must be a scaled turn.
inline std::vector<Placed> read_placed(Wexo_ostrel::Cim_rasterizer::Transformation_cursor& cursor)
{
  std::vector<Placed> out;
  while (const auto t = cursor.next()) {
    const double s = std::hypot(t->xx, t->yx);
    EXPECT_NEAR(t->xx, t->yy, 1e-12);
    EXPECT_NEAR(t->xy, -t->yx, 1e-12);
    out.push_back({{t->xd, t->yd}, std::atan2(t->yx, t->xx), s});
  }
  EXPECT_EQ(cursor.next(), nullptr);
  return out;
}

inline std::vector<Placed>
place(int type, std::vector<std::pair<int, double>> numbers, std::vector<std::pair<int, int>> enums,
      bool angle_to_line, int angle_key,
      std::vector<std::shared_ptr<Wexo_ostrel::Geometry::Geometry>> input, double scale = 1)
{
  Wexo_ostrel::Cim_rasterizer::Marker_placement placement;
  placement.set_type(type);
  for (auto [k, v] : numbers)
    placement.set_as_double(k, v);
  for (auto [k, v] : enums)
    placement.set_as_integer(k, v);
  placement.set_as_boolean(angle_key, angle_to_line);
  return read_placed(*placement.execute(
      std::make_shared<Wexo_ostrel::Geometry::Simple_geometry_cursor>(std::move(input)), scale));
}

inline void expect_placed(const std::vector<Placed>& got, const std::vector<Placed>& expected)
{
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(got[i].at.x, expected[i].at.x, 1e-12);
    EXPECT_NEAR(got[i].at.y, expected[i].at.y, 1e-12);
    // Angles compared as directions.
    EXPECT_NEAR(std::cos(got[i].angle), std::cos(expected[i].angle), 1e-12);
    EXPECT_NEAR(std::sin(got[i].angle), std::sin(expected[i].angle), 1e-12);
    EXPECT_NEAR(got[i].scale, expected[i].scale, 1e-12);
  }
}

} // namespace cim_test

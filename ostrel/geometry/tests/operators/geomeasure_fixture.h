// The rows of tests/data/geomeasure_reference.csv: lengths and distances on
// WGS 84 from GeographicLib's tools, with positions in degrees (lon lat).
#pragma once

#include "geometry/point_2d.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"
#include "spatial_reference/spatial_reference_impl.h"
#include "../csv_fixture.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace geomeasure_fixture {

struct Row {
  std::string kind;
  std::vector<Wexo_ostrel::Geometry::Point_2D> points;
  std::vector<Wexo_ostrel::Geometry::Point_2D> second; // the set after '|' of a "nearest" row
  double expected = 0.0;
};

inline std::vector<Wexo_ostrel::Geometry::Point_2D> parse_points(const std::string& text)
{
  return csv_fixture::points<Wexo_ostrel::Geometry::Point_2D>(text);
}

// The rows of one kind, in file order.
inline std::vector<Row> rows(const std::string& kind)
{
  std::vector<Row> out;
  for (const auto& cells : csv_fixture::read("geomeasure_reference.csv")) {
    if (cells.size() != 3 || cells[0] != kind)
      continue;
    Row r;
    r.kind = cells[0];
    const size_t bar = cells[1].find('|');
    r.points = parse_points(cells[1].substr(0, bar));
    if (bar != std::string::npos)
      r.second = parse_points(cells[1].substr(bar + 1));
    r.expected = std::stod(cells[2]);
    out.push_back(r);
  }
  return out;
}

// A one-path polyline through the points.
inline Wexo_ostrel::Geometry::Polyline
polyline(const std::vector<Wexo_ostrel::Geometry::Point_2D>& points)
{
  Wexo_ostrel::Geometry::Polyline p;
  p.start_path(points[0]);
  for (size_t i = 1; i < points.size(); ++i)
    p.line_to(points[i]);
  return p;
}

// Geographic positions in a projected system's coordinates.
inline std::vector<Wexo_ostrel::Geometry::Point_2D>
projected(const std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference>& sr,
          const std::vector<Wexo_ostrel::Geometry::Point_2D>& lon_lat)
{
  std::vector<Wexo_ostrel::Geometry::Point_2D> out(lon_lat.size());
  EXPECT_EQ(static_cast<Wexo_ostrel::Geometry::Spatial_reference_impl&>(*sr).from_GCS(lon_lat, out),
            static_cast<int>(lon_lat.size()));
  return out;
}

} // namespace geomeasure_fixture

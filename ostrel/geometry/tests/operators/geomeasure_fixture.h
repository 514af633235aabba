// The rows of tests/data/geomeasure_reference.csv: lengths and distances on
// WGS 84 from GeographicLib's tools, with positions in degrees (lon lat).
#pragma once

#include "geometry/point_2d.h"
#include "../csv_fixture.h"

#include <string>
#include <vector>

namespace geomeasure_fixture {

struct Row {
  std::string kind;
  std::vector<Wexo_ostrel::Geometry::Point_2D> points;
  std::vector<Wexo_ostrel::Geometry::Point_2D> second;  // the set after '|' of a "nearest" row
  double expected = 0.0;
};

inline std::vector<Wexo_ostrel::Geometry::Point_2D> parse_points(const std::string& text)
{
  std::vector<Wexo_ostrel::Geometry::Point_2D> out;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ';')) {
    std::stringstream xy(item);
    double x = 0, y = 0;
    xy >> x >> y;
    out.emplace_back(x, y);
  }
  return out;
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

}  // namespace geomeasure_fixture

// Polygons and coordinate systems shared by the area tests.
#pragma once

#include "geometry/operators/operator_project.h"
#include "geometry/polygon.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"

#include "pe/pe_factory_wrappers.h"
#include "pe/pe_wrappers.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace geoarea_shapes {

using namespace Wexo_ostrel::Geometry;

// Rings as "x y;x y|x y;..." (rings joined by '|'), each ring one path.
inline std::shared_ptr<Polygon> polygon_of(const std::string& text, double scale = 1.0)
{
  auto polygon = std::make_shared<Polygon>();
  std::stringstream rings(text);
  std::string ring;
  // Splitting runs twice, bars first and semicolons within each ring, so "0 0;0 1;1 1|5 5;5 6;6 6"
  // gives two paths of three points. Empty text never enters the loop and returns an empty
  // polygon.
  while (std::getline(rings, ring, '|')) {
    std::vector<Point_2D> points;
    std::stringstream pairs(ring);
    std::string pair;
    while (std::getline(pairs, pair, ';')) {
      std::stringstream xy(pair);
      // The zeros matter for a short pair: "5" has nothing left for y, which stays 0.
      double x = 0, y = 0;
      xy >> x >> y;
      // Both ordinates take the same factor, so "2 3" at scale 0.5 becomes (1, 1.5).
      points.emplace_back(x * scale, y * scale);
    }
    polygon->add_path(points.data(), static_cast<int>(points.size()), true);
  }
  return polygon;
}

// A clockwise rectangle.
inline std::shared_ptr<Polygon> rectangle(double x0, double y0, double x1, double y1)
{
  auto polygon = std::make_shared<Polygon>();
  // False keeps the clockwise order of an outer ring.
  polygon->add_envelope(Envelope_2D(x0, y0, x1, y1), false);
  return polygon;
}

// The WGS 84 geographic system in another angular unit (9101 radian, 9105
// grad).
inline std::shared_ptr<Spatial_reference> wgs84_in(int angular_unit)
{
  auto wgs84 = Spatial_reference::create(4326);
  // The downcast is unchecked and holds because 4326 is a geographic system, not a projected one.
  auto* gcs = static_cast<WEXO_Torvik_PE::PeGeogcs*>(wgs84->get_pe_coordsys_copy());
  WEXO_Torvik_PE::PeAngunit* unit = WEXO_Torvik_PE::PeFactory::angunit(angular_unit);
  WEXO_Torvik_PE::PeGeogcs* other = gcs->cloneAlterUnits(unit);
  auto sr = Spatial_reference::create(other, nullptr);
  // These PE objects are released by hand, and `other` only after the spatial reference has been
  // created from it.
  other->Delete();
  unit->Delete();
  gcs->Delete();
  return sr;
}

inline std::shared_ptr<Polygon> projected(const std::shared_ptr<Polygon>& polygon,
                                          const std::shared_ptr<Spatial_reference>& from,
                                          const std::shared_ptr<Spatial_reference>& to)
{
  auto t = Projection_transformation::create(from, to);
  // The unchecked cast relies on a projected polygon still being a polygon.
  return std::static_pointer_cast<Polygon>(Operator_project::local()->execute(polygon, t, nullptr));
}

} // namespace geoarea_shapes

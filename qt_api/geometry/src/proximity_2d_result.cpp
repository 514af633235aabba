// Proximity results keep the core's record beside the spatial reference of
// the geometry that was queried.
#include "qt_api/geometry/proximity_2d_result.h"

#include "geometry/proximity_2d_result.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

// A record without core stands for an empty result. Both constructors set record_, so the readers
// test core but not record_ itself.
struct Proximity2DResult::Record {
  std::shared_ptr<Wexo_ostrel::Geometry::Proximity_2D_result> core;
  SpatialReference spatial_reference;
};

Proximity2DResult::Proximity2DResult() : record_(std::make_shared<Record>()) {}

// Only x and y of the coordinate go into the core record, so its z and m are not kept.
Proximity2DResult::Proximity2DResult(const Point& coordinate, const int& vertexIndex, const double& distance)
{
  auto record = std::make_shared<Record>();
  record->core = std::make_shared<Wexo_ostrel::Geometry::Proximity_2D_result>(
      Wexo_ostrel::Geometry::Point_2D(coordinate.x(), coordinate.y()), vertexIndex, distance);
  record->spatial_reference = coordinate.spatialReference();
  record_ = std::move(record);
}

// The null test must come first. The other readers call this before they touch core.
bool Proximity2DResult::isEmpty() const { return !record_->core || record_->core->is_empty(); }

Point Proximity2DResult::coordinate() const
{
  if (isEmpty())
    return Point();
  const Wexo_ostrel::Geometry::Point_2D& p = record_->core->get_coordinate();
  return Point(p.x, p.y, record_->spatial_reference);
}

int Proximity2DResult::vertexIndex() const { return isEmpty() ? -1 : record_->core->get_vertex_index(); }

// 0.0 is also a genuine distance, for a query point on the geometry, so only isEmpty() tells the
// two apart.
double Proximity2DResult::distance() const { return isEmpty() ? 0.0 : record_->core->get_distance(); }

} // namespace Gavlin

// Column spatial references made from the geometry engine's: the grid is
// read once here, because every blob of the column is written on it.
#include "geodatabase/geometry_convert.h"

namespace Wexo_ostrel {
namespace Geodatabase {

std::shared_ptr<Spatial_ref>
Spatial_ref::initialize(const std::shared_ptr<Geometry::Spatial_reference>& spatial_reference)
{
  auto result = std::make_shared<Spatial_ref>();
  result->spatial_ref_ = spatial_reference;
  if (spatial_reference) {
    spatial_reference->query_precision_descriptor(result->precision_);
    result->srid_ = spatial_reference->get_ID();
  }
  return result;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel

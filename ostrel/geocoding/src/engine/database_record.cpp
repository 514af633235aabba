// The record operations that have a general answer in terms of the others,
// and the ends a held geometry keeps beside it.
#include "engine/database_record.h"

#include "geometry/multi_path.h"

namespace Wexo_ostrel {
namespace Geocoding {

bool Database_record::path_ends_of(const Geometry::Geometry* geometry, Geometry::Point_2D& first,
                                   Geometry::Point_2D& last)
{
  if (geometry == nullptr || !Geometry::Geometry::is_multi_path(geometry->get_geometry_type()))
    return false;
  const auto& path = static_cast<const Geometry::Multi_path&>(*geometry);
  const int count = path.get_point_count();
  if (count == 0)
    return false;
  first = path.get_xy(0);
  last = path.get_xy(count - 1);
  return true;
}

bool Database_record::get_path_ends(Geometry::Point_2D& first, Geometry::Point_2D& last)
{
  std::shared_ptr<Geometry::Geometry> scratch;
  const std::shared_ptr<Geometry::Geometry>* geometry = get_geometry_view(scratch);
  return geometry != nullptr && path_ends_of(geometry->get(), first, last);
}

void Database_record::Held_geometry::set(std::shared_ptr<Geometry::Geometry> geometry)
{
  geometry_ = std::move(geometry);
  has_ends_ = path_ends_of(geometry_.get(), first_, last_);
}

} // namespace Geocoding
} // namespace Wexo_ostrel

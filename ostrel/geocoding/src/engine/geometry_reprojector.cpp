// The transformations of a request and the projection operator that applies
// them, taken once per request rather than per geometry.
#include "engine/geometry_reprojector.h"

#include "common/exception.h"
#include "geocoding/geocode_exceptions.h"

#include "geometry/operators/operator_project.h"
#include "geometry/point.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

// Builds a pair of opposite transformations in initialize and applies one or the other to
// geometries afterwards. The pointer project_ doubles as the switch: while it is null, project
// hands back the pointer it was given and points_to_client reports success without touching
// anything. Both projecting methods are const and read what initialize set, so initialize has to
// come first for anything to be projected.
Geometry_reprojector::Geometry_reprojector(Transformation_maker make) : make_(std::move(make)) {}
Geometry_reprojector::~Geometry_reprojector() = default;

void Geometry_reprojector::clear_()
{
  to_internal_.reset();
  to_client_.reset();
  project_.reset();
}

void Geometry_reprojector::initialize(
    const std::shared_ptr<Geometry::Spatial_reference>& internal_sr,
    const std::shared_ptr<Geometry::Spatial_reference>& client_sr)
{
  // Clearing first means that an early return or a throw below leaves projection off, not running
  // on the previous request's references.
  clear_();
  if (!internal_sr || !client_sr)
    return;
  std::shared_ptr<Geometry::Projection_transformation> forward =
      make_ ? make_(client_sr, internal_sr)
            : Geometry::Projection_transformation::create(client_sr, internal_sr,
                                                          Geometry::Envelope_2D());
  if (!forward || forward->is_identity())
    return;
  if (!forward->get_input_SR() || !forward->get_output_SR())
    throw Unsupported_projection_transformation_exception("", Common::component_geocoding);
  // The inverse is taken before the move, which leaves forward empty.
  to_client_ = forward->get_inverse();
  to_internal_ = std::move(forward);
  project_ = Geometry::Operator_project::local();
}

std::shared_ptr<Geometry::Geometry>
Geometry_reprojector::project(const std::shared_ptr<Geometry::Geometry>& geometry,
                              bool to_internal) const
{
  if (!geometry)
    throw std::invalid_argument("geometry");
  if (!project_)
    return geometry;
  return project_->execute(geometry, to_internal ? to_internal_ : to_client_, nullptr);
}

bool Geometry_reprojector::points_to_client(
    std::vector<std::shared_ptr<Geometry::Geometry>>& geometries,
    std::vector<Geometry::Point_2D>& scratch) const
{
  if (!project_ || geometries.empty())
    return true;
  // The first half holds the points as they are, the second their
  // projections.
  const std::size_t count = geometries.size();
  // Three points need six entries: 0 to 2 for input, 3 to 5 for output.
  scratch.resize(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto* point = dynamic_cast<const Geometry::Point*>(geometries[i].get());
    // An attribute count of 1 means the position alone; a point carrying more is left to project.
    if (point == nullptr || point->is_empty() ||
        point->get_description()->get_attribute_count() != 1)
      return false;
    scratch[i] = point->get_xy();
  }
  Geometry::Point_2D* projected = scratch.data() + count;
  const int written =
      project_->transform(to_client_, scratch.data(), static_cast<unsigned>(count), projected);
  // Checked before any geometry is written, so a false result leaves them all unchanged.
  if (written != static_cast<int>(count))
    return false;
  // The static_cast holds because the first loop found every element to be a Point.
  for (std::size_t i = 0; i < count; ++i)
    static_cast<Geometry::Point&>(*geometries[i]).set_xy(projected[i]);
  return true;
}

} // namespace Geocoding
} // namespace Wexo_ostrel

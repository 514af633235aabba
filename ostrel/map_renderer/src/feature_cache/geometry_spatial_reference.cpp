// The adapter from the geometry engine's spatial references to the map
// core's.
#include "map_renderer/geometry_spatial_reference.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Shares ownership of the engine's reference, so the adapter may outlive the caller's pointer. The
// methods dereference it unchecked; as_map_spatial_reference() keeps null out.
class Geometry_reference : public Spatial_reference {
public:
  explicit Geometry_reference(std::shared_ptr<Geometry::Spatial_reference> sr) : sr_(std::move(sr)) {}
  int get_ID() const override { return sr_->get_ID(); }
  std::string get_text() const override { return sr_->get_text(); }
  bool equals(const Spatial_reference& other) const override
  {
    // Another implementation of the map core's interface compares unequal, even when its ID is the
    // same.
    const auto* geometry = dynamic_cast<const Geometry_reference*>(&other);
    return geometry != nullptr && sr_->equals(*geometry->sr_);
  }

private:
  std::shared_ptr<Geometry::Spatial_reference> sr_;
};

}  // namespace

std::shared_ptr<Spatial_reference>
as_map_spatial_reference(const std::shared_ptr<Geometry::Spatial_reference>& sr)
{
  // Null stays null, so callers can pass on an unknown reference without testing it.
  if (!sr)
    return nullptr;
  return std::make_shared<Geometry_reference>(sr);
}

}  // namespace Map_renderer
}  // namespace Wexo_ostrel

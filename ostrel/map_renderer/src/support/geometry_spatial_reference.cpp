// The map core's spatial reference over the geometry engine's. Units report
// their factor to the base unit of their kind (metres, radians), which is
// what the map's scale computation expects.
#include "map_renderer/geometry_spatial_reference.h"

#include "geometry/unit.h"

#include <limits>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Adapts a geometry engine reference to the map core's interface: the wrapper shares ownership of
// the engine object and forwards calls to it. as_map_spatial_reference wraps, and
// geometry_reference_of hands the engine object back out, which is also how equals compares two
// engine objects instead of two wrappers. Exceptions raised while asking for a unit factor or the
// pannable extent end here as values, NaN and a default envelope.
double base_factor(const Geometry::Unit& unit)
{
  // Unit 9001 is the metre, 9101 the radian: the base units of their kinds.
  const int base_id = unit.get_unit_type() == Geometry::Unit::angular ? 9101 : 9001;
  try {
    return unit.get_conversion_factor(*Geometry::Unit::create(base_id));
  } catch (const std::exception&) {
    return std::numeric_limits<double>::quiet_NaN();
  }
}

class Geometry_reference : public Spatial_reference {
public:
  explicit Geometry_reference(std::shared_ptr<Geometry::Spatial_reference> sr) : sr_(std::move(sr))
  {
  }

  int get_ID() const override { return sr_->get_ID(); }
  std::string get_text() const override { return sr_->get_text(); }
  bool equals(const Spatial_reference& other) const override
  {
    if (&other == this)
      return true;
    // A reference with no engine object behind it is unequal to this one, since there is nothing
    // to compare.
    const auto theirs = other.geometry_reference();
    return theirs && sr_->equals(*theirs);
  }
  Unit get_unit() const override
  {
    Unit result;
    const auto unit = sr_->get_unit();
    if (!unit)
      return result;
    switch (unit->get_unit_type()) {
    case Geometry::Unit::linear:
      result.type = Unit_type::linear;
      break;
    case Geometry::Unit::angular:
      result.type = Unit_type::angular;
      break;
    case Geometry::Unit::area:
      result.type = Unit_type::area;
      break;
    // Any other kind of unit is reported like a missing one, as a default Unit.
    default:
      return result;
    }
    // base_factor takes the metre for whatever is not angular, so an area would be measured
    // against a length. An area unit keeps the factor that Unit starts with.
    if (result.type != Unit_type::area)
      result.conversion_factor = base_factor(*unit);
    return result;
  }
  bool is_pannable() const override { return sr_->is_pannable(); }
  Geometry::Envelope_2D get_pannable_extent() const override
  {
    try {
      return sr_->get_pannable_extent();
    } catch (const std::exception&) {
      return Geometry::Envelope_2D();
    }
  }
  std::shared_ptr<Geometry::Spatial_reference> geometry_reference() const override { return sr_; }

private:
  // Not null: as_map_spatial_reference alone makes wrappers and turns null away, so the methods
  // use it unchecked.
  std::shared_ptr<Geometry::Spatial_reference> sr_;
};

} // namespace

std::shared_ptr<Spatial_reference>
as_map_spatial_reference(const std::shared_ptr<Geometry::Spatial_reference>& sr)
{
  if (!sr)
    return nullptr;
  return std::make_shared<Geometry_reference>(sr);
}

std::shared_ptr<Geometry::Spatial_reference>
geometry_reference_of(const std::shared_ptr<Spatial_reference>& sr)
{
  return sr ? sr->geometry_reference() : nullptr;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel

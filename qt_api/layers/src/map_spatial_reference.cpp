// Geometry engine references as core map references. Units report their
// factor to the base unit (metres, radians), which is what the core map's
// scale computation expects.
#include "qt_api/internal/map_spatial_reference.h"

#include "geometry/spatial_reference.h"
#include "geometry/unit.h"
#include "map_renderer/spatial_reference_factory.h"

#include <limits>

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;
namespace mr = Wexo_ostrel::Map_renderer;

namespace {

class Source : public mr::Spatial_reference_source {
public:
  std::shared_ptr<mr::Spatial_reference> create(int wkid) override
  {
    return std::make_shared<Map_spatial_reference>(core::Spatial_reference::create(wkid));
  }
  std::shared_ptr<mr::Spatial_reference> create(const std::string& text) override
  {
    return std::make_shared<Map_spatial_reference>(core::Spatial_reference::create(text));
  }
};

double base_factor(const core::Unit& unit)
{
  // Unit 9001 is the metre, 9101 the radian: the base units of their kinds.
  const int base_id = unit.get_unit_type() == core::Unit::angular ? 9101 : 9001;
  try {
    return unit.get_conversion_factor(*core::Unit::create(base_id));
  } catch (...) {
    return std::numeric_limits<double>::quiet_NaN();
  }
}

}  // namespace

Map_spatial_reference::Map_spatial_reference(std::shared_ptr<core::Spatial_reference> sr) : sr_(std::move(sr))
{
}

int Map_spatial_reference::get_ID() const
{
  return sr_ ? sr_->get_ID() : 0;
}

std::string Map_spatial_reference::get_text() const
{
  return sr_ ? sr_->get_text() : std::string();
}

bool Map_spatial_reference::equals(const mr::Spatial_reference& other) const
{
  if (&other == this)
    return true;
  const auto* o = dynamic_cast<const Map_spatial_reference*>(&other);
  return o && sr_ && o->sr_ && sr_->equals(*o->sr_);
}

mr::Spatial_reference::Unit Map_spatial_reference::get_unit() const
{
  Unit result;
  auto unit = sr_ ? sr_->get_unit() : nullptr;
  if (!unit)
    return result;
  switch (unit->get_unit_type()) {
  case core::Unit::linear: result.type = Unit_type::linear; break;
  case core::Unit::angular: result.type = Unit_type::angular; break;
  case core::Unit::area: result.type = Unit_type::area; break;
  default: return result;
  }
  if (result.type != Unit_type::area)
    result.conversion_factor = base_factor(*unit);
  return result;
}

bool Map_spatial_reference::is_pannable() const
{
  return sr_ && sr_->is_pannable();
}

core::Envelope_2D Map_spatial_reference::get_pannable_extent() const
{
  try {
    return sr_ ? sr_->get_pannable_extent() : core::Envelope_2D();
  } catch (...) {
    return core::Envelope_2D();
  }
}

std::shared_ptr<core::Spatial_reference>
Map_spatial_reference::to_geometry(const std::shared_ptr<mr::Spatial_reference>& sr)
{
  if (!sr)
    return nullptr;
  if (auto own = std::dynamic_pointer_cast<Map_spatial_reference>(sr))
    return own->sr_;
  try {
    if (sr->get_ID() > 0)
      return core::Spatial_reference::create(sr->get_ID());
    return core::Spatial_reference::create(sr->get_text());
  } catch (...) {
    return nullptr;
  }
}

void Map_spatial_reference::install_source()
{
  // Again whenever none is installed: a source taken away (as tests of
  // other sources do) comes back on the next use, and one installed in its
  // place stays.
  static const auto source = std::make_shared<Source>();
  mr::Spatial_reference_factory::set_source_if_none(source);
}

}  // namespace Gavlin

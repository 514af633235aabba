// The spheroid and angular unit of a geographic spatial reference.
#include "spatial_reference/gcs_spheroid.h"

#include "pe/pe_wrappers.h"
#include "spatial_reference/spatial_reference_impl.h"

namespace Wexo_ostrel {
namespace Geometry {

Gcs_spheroid read_gcs_spheroid(const Spatial_reference& gcs)
{
  const auto& value = *static_cast<const Spatial_reference_impl&>(gcs).get_value();
  auto* pe_gcs = static_cast<WEXO_Torvik_PE::PeGeogcs*>(value.get_coord_sys());
  WEXO_Torvik_PE::PeSpheroid* spheroid = pe_gcs->getDatum()->getSpheroid();
  Gcs_spheroid out;
  out.a = spheroid->getAxis();
  const double f = spheroid->getFlattening();
  out.e2 = f * (2.0 - f);
  out.radians_per_unit = value.get_GCS_unit_factor();
  return out;
}

} // namespace Geometry
} // namespace Wexo_ostrel

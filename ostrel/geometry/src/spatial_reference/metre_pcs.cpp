// Builds the projected systems that measures and figures make on the fly.
// The engine reads the angles of a projected system in the units of its
// geographic system, so the radians the callers work in are converted
// here, in one place.
#include "spatial_reference/metre_pcs.h"

#include "geometry/geometry_exception.h"
#include "spatial_reference/spatial_reference_impl.h"

#include "pe/pe_factory_wrappers.h"
#include "pe/pe_wrappers.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

using namespace WEXO_Torvik_PE;

namespace {

// The engine's parameter slots.
enum Slot : int {
  slot_false_easting = 0,
  slot_false_northing = 1,
  slot_central_meridian = 2,
  slot_standard_parallel_1 = 3,
  slot_standard_parallel_2 = 4,
  slot_latitude_of_origin = 6,
  slot_count = 16
};

struct Parameter_slots {
  PeParameter* slots[slot_count] = {};
  ~Parameter_slots()
  {
    for (PeParameter* p : slots)
      if (p)
        p->Delete();
  }
  void set(int slot, const char* name, double value)
  {
    if (std::isnan(value))
      return;
    slots[slot] = PeParameter::fromArgs(name, value);
    if (!slots[slot])
      throw std::bad_alloc();
  }
  void release()
  {
    for (PeParameter*& p : slots)
      p = nullptr;
  }
};

} // namespace

std::shared_ptr<Spatial_reference_impl>
create_equal_area_pcs(PeGeogcs& gcs, const Equal_area_parameters& parameters)
{
  return create_metre_pcs(gcs, "EqualAreaPCS", parameters,
                          Spatial_reference_precision_descriptor::enum_integer_64);
}

std::shared_ptr<Spatial_reference_impl>
create_metre_pcs(PeGeogcs& gcs, const char* name, const Metre_pcs_parameters& parameters,
                 Spatial_reference_precision_descriptor::Precision precision)
{
  PeAngunit* angunit = gcs.getUnit();
  const double per_radian = angunit ? 1.0 / angunit->getUnitFactor() : 1.0;
  Parameter_slots p;
  p.set(slot_false_easting, "False_Easting", 0.0);
  p.set(slot_false_northing, "False_Northing", 0.0);
  p.set(slot_central_meridian, "Central_Meridian", parameters.central_meridian * per_radian);
  p.set(slot_standard_parallel_1, "Standard_Parallel_1",
        parameters.standard_parallel_1 * per_radian);
  p.set(slot_standard_parallel_2, "Standard_Parallel_2",
        parameters.standard_parallel_2 * per_radian);
  p.set(slot_latitude_of_origin, "Latitude_Of_Origin", parameters.latitude_of_origin * per_radian);

  PeGeogcs* gcs_copy = gcs.clone();
  PeProjection* projection = PeFactory::projection(parameters.projection);
  PeLinunit* metre = PeFactory::linunit(9001);
  // On success the new system owns its parts; on failure they are ours.
  PeProjcs* pcs = (gcs_copy && projection && metre)
                      ? PeProjcs::fromArgs(name, gcs_copy, projection,
                                           reinterpret_cast<PeParameter**>(p.slots), metre)
                      : nullptr;
  if (!pcs) {
    if (gcs_copy)
      gcs_copy->Delete();
    if (projection)
      projection->Delete();
    if (metre)
      metre->Delete();
    throw_internal_error_exception("");
  }
  p.release();
  std::shared_ptr<Spatial_reference_impl> sr;
  try {
    sr = Spatial_reference_impl::create_impl(pcs, nullptr, precision, false);
  } catch (...) {
    pcs->Delete();
    throw;
  }
  pcs->Delete();
  return sr;
}

} // namespace Geometry
} // namespace Wexo_ostrel

// Precision grids and tolerances. A grid of an integer kind must not hold
// more cells across its span than its storage allows, which rounding in
// origin + limit / units can break; snap_precision_ repairs the units.
#include "geometry/spatial_reference_precision_descriptor.h"

#include "geometry/geometry_exception.h"
#include "model/internal_utils.h"

#include <cstdint>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {
// A hundred times the machine epsilon of a double.
constexpr double default_tolerance = 2.220446049250313e-14;
constexpr double limit_32 = 2147483645.0;       // 2^31 - 3
constexpr double limit_64 = 9007199254740990.0; // 2^53 - 2
} // namespace

// Sets the tolerances; initialize_2D() relies on it to return a used descriptor to its starting
// state.
Spatial_reference_precision_descriptor::Spatial_reference_precision_descriptor()
    : xy_tolerance_(default_tolerance), z_tolerance_(default_tolerance),
      m_tolerance_(default_tolerance)
{
}

// xy_units counts grid cells per coordinate unit, so 1000 means cells of 0.001. The values are
// stored as given; fitting the units to the integer range is left to snap_precision_().
void Spatial_reference_precision_descriptor::set_grid_params(double false_x, double false_y,
                                                             double xy_units)
{
  false_x_ = false_x;
  false_y_ = false_y;
  xy_units_ = xy_units;
}

void Spatial_reference_precision_descriptor::set_z_params(double false_z, double z_units)
{
  false_z_ = false_z;
  z_units_ = z_units;
}

void Spatial_reference_precision_descriptor::set_m_params(double false_m, double m_units)
{
  false_m_ = false_m;
  m_units_ = m_units;
}

// Stores the value without comparing it to the grid, so get_tolerance() may report a larger one.
// Only xy, z and m have a tolerance to set; other semantics throw.
void Spatial_reference_precision_descriptor::set_tolerance(Vertex_description::Semantics semantics,
                                                           double tolerance)
{
  switch (semantics) {
  case Vertex_description::enum_xy:
    xy_tolerance_ = tolerance;
    break;
  case Vertex_description::enum_z:
    z_tolerance_ = tolerance;
    break;
  case Vertex_description::enum_m:
    m_tolerance_ = tolerance;
    break;
  default:
    throw_invalid_argument_exception("cannot set tolerance for this attribute");
  }
}

// The tolerance as it was set, without regard to the grid. Semantics other than xy, z and m give 0
// here, where the setter throws.
double Spatial_reference_precision_descriptor::get_stored_tolerance(
    Vertex_description::Semantics semantics) const
{
  switch (semantics) {
  case Vertex_description::enum_xy:
    return xy_tolerance_;
  case Vertex_description::enum_z:
    return z_tolerance_;
  case Vertex_description::enum_m:
    return m_tolerance_;
  default:
    return 0.0;
  }
}

// The tolerance in effect: the stored one, but at least ten grid cells. With 1000 units the floor
// is 10 / 1000 = 0.01, so a stored 0.001 gives 0.01 and a stored 0.5 stays 0.5.
double
Spatial_reference_precision_descriptor::get_tolerance(Vertex_description::Semantics semantics) const
{
  double units;
  switch (semantics) {
  case Vertex_description::enum_xy:
    units = xy_units_;
    break;
  case Vertex_description::enum_z:
    units = z_units_;
    break;
  case Vertex_description::enum_m:
    units = m_units_;
    break;
  default:
    return 0.0;
  }
  // Floating-point precision has no grid, so the floor is 0 and the units are not used.
  const double grid = precision_ == enum_floating_point ? 0.0 : 10.0 / units;
  const double stored = get_stored_tolerance(semantics);
  return grid > stored ? grid : stored;
}

// Exact comparison of each number, with no tolerance: descriptors that differ in the last bit are
// different.
bool Spatial_reference_precision_descriptor::equals(
    const Spatial_reference_precision_descriptor& o) const
{
  return false_x_ == o.false_x_ && false_y_ == o.false_y_ && xy_units_ == o.xy_units_ &&
         false_z_ == o.false_z_ && z_units_ == o.z_units_ && false_m_ == o.false_m_ &&
         m_units_ == o.m_units_ && xy_tolerance_ == o.xy_tolerance_ &&
         z_tolerance_ == o.z_tolerance_ && m_tolerance_ == o.m_tolerance_ &&
         precision_ == o.precision_;
}

double Spatial_reference_precision_descriptor::get_limit_float()
{
  return std::numeric_limits<double>::max();
}

// The highest cell number along an axis. Floating-point precision gives 0, which is no usable
// limit, so callers handle that kind separately.
double Spatial_reference_precision_descriptor::grid_limit(Precision precision)
{
  switch (precision) {
  case enum_integer_32:
    return limit_32;
  case enum_integer_64:
    return limit_64;
  default:
    return 0.0;
  }
}

Envelope_2D Spatial_reference_precision_descriptor::get_xy_grid_range() const
{
  Envelope_2D env;
  switch (precision_) {
  case enum_integer_32:
  case enum_integer_64: {
    // One span for both axes, as they share their units: 32 bits with 1000 units span 2147483.645,
    // so from a false_x of -400 the range ends at 2147083.645.
    const double span = grid_limit(precision_) / xy_units_;
    env.set_coords(false_x_, false_y_, false_x_ + span, false_y_ + span);
    return env;
  }
  case enum_floating_point: {
    // The corners are finite, but the width between them overflows to infinity.
    const double f = get_limit_float();
    env.set_coords(-f, -f, f, f);
    return env;
  }
  }
  // Reached only if precision_ holds none of the kinds above. No return follows, so the throw must
  // not come back.
  env.set_empty();
  throw_internal_error_exception("");
}

void Spatial_reference_precision_descriptor::initialize_2D(const Envelope_2D& envelope,
                                                           double tolerance)
{
  *this = Spatial_reference_precision_descriptor();
  const double own = Internal_utils::calculate_tolerance_from_geometry(nullptr, envelope, false);
  // The tolerance worked out from the envelope is the lower bound. A NaN argument fails the
  // comparison and also ends up with that bound.
  xy_tolerance_ = tolerance >= own ? tolerance : own;
}

void Spatial_reference_precision_descriptor::snap_precision_()
{
  if (precision_ == enum_floating_point)
    return;
  const double limit = grid_limit(precision_);
  const std::int64_t ilimit = static_cast<std::int64_t>(limit);
  double u = xy_units_;
  // Not the same as limit / u: the sum is rounded, and that rounding is what has to be measured.
  // With the 64-bit limit, 1 unit and false_x 5, the sum 2^53 + 3 rounds to 2^53 + 4, so w is 2^53
  // - 1, one cell too many.
  const double w = (false_x_ + limit / u) - false_x_;
  const double h = (false_y_ + limit / u) - false_y_;
  // In that example u becomes limit / w, just below 1. The units only ever shrink here.
  if (static_cast<std::int64_t>(u * w) > ilimit)
    u = limit / w;
  // Uses the units already repaired for x. Lowering them further for y cannot push x over its
  // limit again.
  if (static_cast<std::int64_t>(h * u) > ilimit)
    u = limit / h;
  xy_units_ = u;
}

} // namespace Geometry
} // namespace Wexo_ostrel

// Precision grids of spatial references: deriving the descriptor from a
// coordinate system or a local unit, and snapping coordinates to the grid.
// Snapping on the floating kind is left alone: its origin is the lowest
// double, and rounding against it would turn coordinates into infinities.
#include "spatial_reference/spatial_reference_impl.h"

#include "geometry/attribute_stream.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/point.h"
#include "spatial_reference/unit_impl.h"

#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {
using Descriptor = Spatial_reference_precision_descriptor;
constexpr double default_tolerance = 2.220446049250313e-14;

// Adding 0.5 before the floor rounds to the nearest grid line, with halves going up for negative
// values too. With origin -1 and units 1000, 0.12345 becomes 1.12345 * 1000 + 0.5 = 1123.95, is
// floored to 1123 and comes back as 0.123. A NaN stays NaN.
double snap(double v, double origin, double units)
{
  return origin + std::floor((v - origin) * units + 0.5) / units;
}
} // namespace

void Spatial_reference_impl::init_SRPD_(Descriptor& d)
{
  d = Descriptor();
}

// Units are cells per coordinate unit, so the grid step is their reciprocal. The xy step is chosen
// in degrees or metres and then scaled to the system's own unit.
void Spatial_reference_impl::init_SRPD_(Descriptor& d, const PE_coord_sys_value& value,
                                        const PE_vertical_coord_sys_value* vertical,
                                        Descriptor::Precision kind)
{
  d = Descriptor();
  d.set_precision(kind);
  const double a = kind == Descriptor::enum_integer_32 ? 0.001 : 1e-4;
  const int type = value.get_type();
  // A type that is neither geographic nor projected keeps units at 1 here, while the integer kinds
  // below refuse it: they need a step and a domain to place the origin.
  if (kind == Descriptor::enum_floating_point) {
    const double lowest = std::numeric_limits<double>::lowest();
    double units = 1.0;
    if (type == geographic)
      units = 1.0 / (1e-9 * value.get_one_degree_GCS_unit());
    else if (type == projected)
      units = 1.0 / (1e-4 * value.get_one_meter_PCS_unit());
    d.set_grid_params(lowest, lowest, units);
  } else {
    if (type != geographic && type != projected)
      throw_internal_error_exception("");
    double units;
    if (type == geographic) {
      // Over 360 degrees the coarser step makes 360 / 5.555555555555555e-7 = 6.48e8 cells, which
      // fits in 31 bits; the 1e-9 step makes 3.6e11 and needs the 64-bit kind.
      const double cell = kind == Descriptor::enum_integer_64 ? 1e-9 : 5.555555555555555e-7;
      units = 1.0 / (cell * value.get_one_degree_GCS_unit());
    } else {
      units = 1.0 / (a * value.get_one_meter_PCS_unit());
    }
    Envelope_2D domain = value.get_domain_xy();
    if (domain.is_empty()) {
      // The engine reports no domain for this projected system: take one
      // around the origin wider than the earth's circumference. A far
      // origin would cost precision: snapping near the origin would then
      // round by more than a cell.
      const double half = 4e7 * value.get_one_meter_PCS_unit();
      domain.set_coords(-half, -half, half, half);
    }
    d.set_grid_params(domain.xmin, domain.ymin, units);
  }
  // Without a vertical system there is no unit to scale by, so z gets 10000 cells per unit
  // whatever the kind, a step of 1e-4.
  if (vertical)
    d.set_z_params(0.0, 1.0 / (a * vertical->get_one_meter_unit()));
  else
    d.set_z_params(0.0, 10000.0);
  d.set_m_params(0.0, 10000.0);
  d.snap_precision_();
  d.set_tolerance(Vertex_description::enum_xy, value.get_units_per_millimiter());
  d.set_tolerance(Vertex_description::enum_z,
                  vertical ? 0.001 * vertical->get_one_meter_unit() : 0.001);
  d.set_tolerance(Vertex_description::enum_m, default_tolerance);
}

// Centres the grid on zero: the range runs from -a to a and is divided into limit cells, hence
// units = limit / (2a). The floating kind borrows the 64-bit limit, so it gets a finite origin
// here, unlike the one derived from a coordinate system.
void Spatial_reference_impl::init_SRPD_for_local_cs_(Descriptor& d, const Unit* unit,
                                                     Descriptor::Precision kind)
{
  d = Descriptor();
  d.set_precision(kind);
  const double limit = Descriptor::grid_limit(
      kind == Descriptor::enum_floating_point ? Descriptor::enum_integer_64 : kind);
  if (!unit) {
    d.set_grid_params(-1.0, -1.0, limit / 2.0);
  } else {
    // An angular range is fixed, so a larger limit gives finer cells; a degree, with a factor of
    // about 0.0174533, gives a = 400. A linear range grows with the limit instead, so the step
    // stays near 1e-5 / factor: a factor of 0.3048 gives about 30480 units.
    double a;
    if (unit->get_unit_type() == Unit::angular)
      a = 6.981317007977318 / unit_factor_of(*unit);
    else
      a = static_cast<double>(static_cast<long long>(limit) / 2) * 1e-5 / unit_factor_of(*unit);
    d.set_grid_params(-a, -a, limit / (2.0 * a));
  }
  d.snap_precision_();
  d.set_tolerance(Vertex_description::enum_z, default_tolerance);
  d.set_tolerance(Vertex_description::enum_m, default_tolerance);
  // Ten cells of the grid as it now stands, so this has to follow set_grid_params; read earlier,
  // the units would be those of the blank descriptor.
  d.set_tolerance(Vertex_description::enum_xy, 10.0 / d.get_xy_units());
}

void Spatial_reference_impl::query_valid_coordinate_range(Envelope_2D& out) const
{
  switch (precision_.get_precision()) {
  case Descriptor::enum_integer_32:
  case Descriptor::enum_integer_64:
  case Descriptor::enum_floating_point:
    out = precision_.get_xy_grid_range();
    return;
  }
  throw_internal_error_exception("");
}

// Compares identity, not equality: an equal reference held in another object, or a null one, also
// returns true.
bool Spatial_reference_impl::requires_re_simplify(
    const std::shared_ptr<Spatial_reference>& other) const
{
  return other.get() != this;
}

void Spatial_reference_impl::snap_coordinates(Point_2D* points, unsigned count) const
{
  if (precision_.get_precision() == Descriptor::enum_floating_point)
    return;
  const double ox = precision_.get_false_x(), oy = precision_.get_false_y(),
               u = precision_.get_xy_units();
  for (unsigned i = 0; i < count; i++) {
    points[i].x = snap(points[i].x, ox, u);
    points[i].y = snap(points[i].y, oy, u);
  }
}

// Snaps one attribute in place. Since xy is interleaved, its stream must hold 2 * point_count
// values, and a z or m stream point_count; other semantics are left as they are. The geometry that
// owns the stream is not told, which is why snap_geometry calls notify_modified after its loop.
void Spatial_reference_impl::snap_attributes(Vertex_description::Semantics semantics,
                                             const std::shared_ptr<Attribute_stream_base>& stream,
                                             int point_count) const
{
  if (!stream || precision_.get_precision() == Descriptor::enum_floating_point)
    return;
  Attribute_stream_base& s = *stream;
  switch (semantics) {
  case Vertex_description::enum_xy: {
    const double ox = precision_.get_false_x(), oy = precision_.get_false_y(),
                 u = precision_.get_xy_units();
    for (int i = 0; i < point_count; i++) {
      s.write_as_dbl(2 * i, snap(s.read_as_dbl(2 * i), ox, u));
      s.write_as_dbl(2 * i + 1, snap(s.read_as_dbl(2 * i + 1), oy, u));
    }
    return;
  }
  case Vertex_description::enum_z:
  case Vertex_description::enum_m: {
    const bool z = semantics == Vertex_description::enum_z;
    const double o = z ? precision_.get_false_z() : precision_.get_false_m();
    const double u = z ? precision_.get_z_units() : precision_.get_m_units();
    for (int i = 0; i < point_count; i++)
      s.write_as_dbl(i, snap(s.read_as_dbl(i), o, u));
    return;
  }
  default:
    return;
  }
}

void Spatial_reference_impl::snap_geometry(Geometry* geometry) const
{
  if (!geometry || geometry->is_empty() ||
      precision_.get_precision() == Descriptor::enum_floating_point)
    return;
  const int type = geometry->get_geometry_type();
  if (Geometry::is_multi_vertex(type)) {
    auto* mv = static_cast<Multi_vertex_geometry*>(geometry);
    const Vertex_description* description = mv->get_description();
    const int n = mv->get_point_count();
    for (int i = 0; i < description->get_attribute_count(); i++) {
      const auto semantics = description->get_semantics(i);
      snap_attributes(semantics, mv->get_attribute_stream_ref(semantics), n);
    }
    mv->notify_modified();
    return;
  }
  if (type == Geometry::enum_point) {
    auto* point = static_cast<Point*>(geometry);
    Point_2D xy = point->get_xy();
    snap_coordinates(&xy, 1);
    point->set_xy(xy);
    // z and m are written only where the point already has them, so snapping does not add an
    // attribute.
    if (point->has_attribute(Vertex_description::enum_z))
      point->set_z(snap(point->get_z(), precision_.get_false_z(), precision_.get_z_units()));
    if (point->has_attribute(Vertex_description::enum_m))
      point->set_m(snap(point->get_m(), precision_.get_false_m(), precision_.get_m_units()));
  }
}

} // namespace Geometry
} // namespace Wexo_ostrel

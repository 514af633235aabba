// Public points over core points. Readers answer NaN (or false) when the
// handle holds no core point, writers then change nothing.
#include "qt_api/geometry/point.h"

#include "geometry_impl.h"

#include "geometry/point.h"

#include <QGeoCoordinate>
#include <QPointF>

#include <limits>

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

namespace {

// Stands for a missing value. NaN compares unequal even to itself, so callers need std::isnan to
// find it.
constexpr double nan_ = std::numeric_limits<double>::quiet_NaN();

core::Point* point_of(const Geometry& g) { return core_of<core::Point>(g); }

// z or m; NaN without core point and where the core refuses (an empty
// point has neither).
double attribute_or_nan(const core::Point* p, core::Vertex_description::Semantics semantics)
{
  if (!p)
    return nan_;
  try {
    // Any semantics other than enum_z reads m, so only enum_z and enum_m may be passed.
    return semantics == core::Vertex_description::enum_z ? p->get_z() : p->get_m();
  } catch (...) {
    return nan_;
  }
}

} // namespace

// Still makes a core point, though an empty one: x() and y() answer NaN, and the setters have
// something to write to.
Point::Point() : Point(SpatialReference()) {}

Point::Point(const SpatialReference& sr) : Geometry(impl_in_core_block<Point_impl, core::Point>(sr)) {}

Point::Point(double x, double y, const SpatialReference& sr)
    : Geometry(impl_in_core_block<Point_impl, core::Point>(sr, x, y))
{
}

Point::Point(double x, double y, double z, const SpatialReference& sr)
    : Geometry(impl_in_core_block<Point_impl, core::Point>(sr, x, y, z))
{
}

Point::Point(const QPointF& xy, const SpatialReference& sr) : Point(xy.x(), xy.y(), sr) {}

// The order is swapped on purpose: longitude is x and latitude is y. Latitude 52, longitude 13
// becomes (13, 52) in WGS 84 degrees.
Point::Point(const QGeoCoordinate& coordinate)
    : Point(coordinate.longitude(), coordinate.latitude(), SpatialReference(4326))
{
}

// The kind of geometry is not checked here; the readers and writers find out through point_of().
Point::Point(const Geometry& geometry) : Geometry(geometry) {}

double Point::x() const
{
  const auto* p = point_of(*this);
  // An empty point is caught before get_x(), which has no try block around it as the z and m
  // readers do.
  return p && !p->is_empty() ? p->get_x() : nan_;
}

double Point::y() const
{
  const auto* p = point_of(*this);
  return p && !p->is_empty() ? p->get_y() : nan_;
}

double Point::z() const { return attribute_or_nan(point_of(*this), core::Vertex_description::enum_z); }

double Point::m() const { return attribute_or_nan(point_of(*this), core::Vertex_description::enum_m); }

bool Point::hasZ() const
{
  const auto* p = point_of(*this);
  return p && p->has_attribute(core::Vertex_description::enum_z);
}

bool Point::hasM() const
{
  const auto* p = point_of(*this);
  return p && p->has_attribute(core::Vertex_description::enum_m);
}

QPointF Point::toQPointF() const
{
  // There are two different fallbacks: (0, 0) without a core point, but (NaN, NaN) for an empty
  // one, as x() and y() answer NaN for it.
  if (!point_of(*this))
    return QPointF(0, 0);
  return QPointF(x(), y());
}

void Point::setXY(double x, double y)
{
  // Detaching comes first, so that other handles sharing this state keep their coordinates; the
  // core point is looked up only afterwards. The other setters follow the same order.
  detach_();
  if (auto* p = point_of(*this))
    p->set_xy(x, y);
}

void Point::setXY(const QPointF& xy) { setXY(xy.x(), xy.y()); }

void Point::setXYZ(double x, double y, double z)
{
  detach_();
  if (auto* p = point_of(*this))
    p->set_xyz(core::Point_3D(x, y, z));
}

void Point::setX(double x)
{
  detach_();
  if (auto* p = point_of(*this))
    p->set_x(x);
}

void Point::setY(double y)
{
  detach_();
  if (auto* p = point_of(*this))
    p->set_y(y);
}

void Point::setZ(double z)
{
  detach_();
  if (auto* p = point_of(*this))
    p->set_z(z);
}

void Point::setM(double m)
{
  detach_();
  if (auto* p = point_of(*this))
    p->set_m(m);
}

} // namespace Gavlin

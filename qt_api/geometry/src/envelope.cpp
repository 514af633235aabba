// Public envelopes over core envelopes. A handle that holds no core envelope
// answers NaN for its coordinates (and what follows from them) and ignores
// every change.
#include "qt_api/geometry/envelope.h"

#include "geometry_impl.h"

#include "geometry/envelope.h"
#include "geometry/point.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

namespace {

constexpr double nan_ = std::numeric_limits<double>::quiet_NaN();

core::Envelope* envelope_of(const Geometry& g) { return core_of<core::Envelope>(g); }

} // namespace

Envelope::Envelope() : Envelope(SpatialReference()) {}

Envelope::Envelope(const SpatialReference& sr) : Geometry(impl_in_core_block<Envelope_impl, core::Envelope>(sr)) {}

Envelope::Envelope(double xmin, double ymin, double xmax, double ymax, const SpatialReference& sr)
    : Geometry(impl_in_core_block<Envelope_impl, core::Envelope>(sr, xmin, ymin, xmax, ymax))
{
}

Envelope::Envelope(const Point& point) : Envelope(point.x(), point.y(), point.x(), point.y(), point.spatialReference())
{
}

Envelope::Envelope(const Point& center, double width, double height)
    : Geometry(impl_in_core_block<Envelope_impl, core::Envelope>(center.spatialReference(),
                                                                 core::Point(center.x(), center.y()), width, height))
{
}

Envelope::Envelope(const Geometry& envelope) : Geometry(envelope) {}

Envelope& Envelope::operator=(const Geometry& other)
{
  Geometry::operator=(other);
  return *this;
}

double Envelope::xMin() const
{
  const auto* e = envelope_of(*this);
  return e ? e->get_xmin() : nan_;
}

double Envelope::yMin() const
{
  const auto* e = envelope_of(*this);
  return e ? e->get_ymin() : nan_;
}

double Envelope::xMax() const
{
  const auto* e = envelope_of(*this);
  return e ? e->get_xmax() : nan_;
}

double Envelope::yMax() const
{
  const auto* e = envelope_of(*this);
  return e ? e->get_ymax() : nan_;
}

double Envelope::width() const { return xMax() - xMin(); }

double Envelope::height() const { return yMax() - yMin(); }

double Envelope::centerX() const { return (xMin() + xMax()) * 0.5; }

double Envelope::centerY() const { return (yMin() + yMax()) * 0.5; }

Point Envelope::center() const { return Point(centerX(), centerY(), spatialReference()); }

Point Envelope::lowerLeft() const { return Point(xMin(), yMin(), spatialReference()); }

Point Envelope::lowerRight() const { return Point(xMax(), yMin(), spatialReference()); }

Point Envelope::upperLeft() const { return Point(xMin(), yMax(), spatialReference()); }

Point Envelope::upperRight() const { return Point(xMax(), yMax(), spatialReference()); }

Point Envelope::queryCornerByVal(int index) const
{
  const auto* e = envelope_of(*this);
  if (!e)
    return Point();
  core::Point corner;
  e->query_corner_by_val(index, corner);
  Point out(corner.get_x(), corner.get_y(), corner.get_z(), spatialReference());
  out.setM(corner.get_m());
  return out;
}

double Envelope::calculateArea2D() const { return isEmpty() ? 0.0 : width() * height(); }

double Envelope::calculateLength2D() const { return isEmpty() ? 0.0 : (width() + height()) * 2; }

bool Envelope::isIntersecting(const Envelope& other) const
{
  if (isEmpty() || other.isEmpty())
    return false;
  const auto overlaps = [](double min_a, double max_a, double min_b, double max_b) {
    return min_a <= min_b ? max_a >= min_b : max_b >= min_a;
  };
  return overlaps(xMin(), xMax(), other.xMin(), other.xMax()) && overlaps(yMin(), yMax(), other.yMin(), other.yMax());
}

int Envelope::dimension() const { return 2; }

void Envelope::setCoords(double xmin, double ymin, double xmax, double ymax)
{
  detach_();
  if (auto* e = envelope_of(*this))
    e->set_coords(xmin, ymin, xmax, ymax);
}

bool Envelope::intersect(const Envelope& other)
{
  if (isEmpty() || other.isEmpty())
    return false;
  const double xmin = std::max(xMin(), other.xMin());
  const double ymin = std::max(yMin(), other.yMin());
  const double xmax = std::min(xMax(), other.xMax());
  const double ymax = std::min(yMax(), other.yMax());
  detach_();
  auto* e = envelope_of(*this);
  if (!e)
    return false;
  if (xmin <= xmax && ymin <= ymax) {
    e->set_coords(xmin, ymin, xmax, ymax);
    return true;
  }
  e->set_empty();
  return false;
}

void Envelope::centerAt(const Point& center)
{
  detach_();
  if (auto* e = envelope_of(*this))
    e->center_at(center.x(), center.y());
}

void Envelope::centerAt(const Point& center, double width, double height)
{
  detach_();
  auto* e = envelope_of(*this);
  if (!e)
    return;
  if (center.isEmpty()) {
    e->set_empty();
    return;
  }
  e->center_at(center.x(), center.y());
  const double xmin = center.x() - width * 0.5;
  const double ymin = center.y() - height * 0.5;
  e->set_coords(xmin, ymin, xmin + width, ymin + height);
  normalize();
}

void Envelope::inflate(double dx, double dy)
{
  detach_();
  if (auto* e = envelope_of(*this))
    e->inflate(dx, dy);
}

void Envelope::merge(const Envelope& other)
{
  detach_();
  if (auto* e = envelope_of(*this))
    e->merge(core::Envelope(other.xMin(), other.yMin(), other.xMax(), other.yMax()));
}

void Envelope::merge(const Point& point)
{
  detach_();
  if (auto* e = envelope_of(*this))
    e->merge(core::Point(point.x(), point.y()));
}

void Envelope::normalize()
{
  if (isEmpty())
    return;
  const double x0 = xMin(), y0 = yMin(), x1 = xMax(), y1 = yMax();
  setCoords(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
}

void Envelope::offset(double dx, double dy)
{
  if (isEmpty())
    return;
  const double x0 = xMin(), y0 = yMin(), x1 = xMax(), y1 = yMax();
  setCoords(x0 + dx, y0 + dy, x1 + dx, y1 + dy);
}

} // namespace Gavlin

// Public envelopes over core envelopes.
#include "qt_api/geometry/envelope.h"

#include "geometry/envelope.h"

#include <limits>

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

namespace {

core::Envelope_2D rect_of(const Geometry& g)
{
  core::Envelope_2D e;
  if (g.core())
    g.core()->query_envelope(e);
  return e;
}

}  // namespace

Envelope::Envelope() : Geometry(std::make_shared<core::Envelope>(), SpatialReference()) {}

Envelope::Envelope(double xmin, double ymin, double xmax, double ymax, const SpatialReference& sr)
    : Geometry(std::make_shared<core::Envelope>(xmin, ymin, xmax, ymax), sr)
{
}

Envelope::Envelope(const Geometry& envelope)
    : Geometry(envelope.type() == GeometryType::Envelope ? envelope.core() : nullptr,
               envelope.spatialReference())
{
}

double Envelope::xMin() const
{
  return rect_of(*this).xmin;
}

double Envelope::yMin() const
{
  return rect_of(*this).ymin;
}

double Envelope::xMax() const
{
  return rect_of(*this).xmax;
}

double Envelope::yMax() const
{
  return rect_of(*this).ymax;
}

double Envelope::width() const
{
  const auto e = rect_of(*this);
  return e.xmax - e.xmin;
}

double Envelope::height() const
{
  const auto e = rect_of(*this);
  return e.ymax - e.ymin;
}

double Envelope::centerX() const
{
  const auto e = rect_of(*this);
  return (e.xmin + e.xmax) * 0.5;
}

double Envelope::centerY() const
{
  const auto e = rect_of(*this);
  return (e.ymin + e.ymax) * 0.5;
}

Point Envelope::center() const
{
  if (isEmpty())
    return Point();
  return Point(centerX(), centerY(), spatial_reference_);
}

void Envelope::setCoords(double xmin, double ymin, double xmax, double ymax)
{
  detach_();
  if (!core_)
    core_ = std::make_shared<core::Envelope>();
  static_cast<core::Envelope&>(*core_).set_coords(xmin, ymin, xmax, ymax);
}

void Envelope::offset(double dx, double dy)
{
  if (isEmpty())
    return;
  const auto e = rect_of(*this);
  setCoords(e.xmin + dx, e.ymin + dy, e.xmax + dx, e.ymax + dy);
}

bool Envelope::operator==(const Envelope& other) const
{
  if (isEmpty() || other.isEmpty())
    return isEmpty() && other.isEmpty();
  const auto a = rect_of(*this);
  const auto b = rect_of(other);
  return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax &&
         spatial_reference_ == other.spatial_reference_;
}

}  // namespace Gavlin

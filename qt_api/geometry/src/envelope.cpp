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
#include <new>

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

namespace {

constexpr double nan_ = std::numeric_limits<double>::quiet_NaN();

core::Envelope* envelope_of(const Geometry& g) { return core_of<core::Envelope>(g); }

// An envelope implementation placed in the block of its core envelope. It
// holds the block itself as well as its core, which a change of core (an
// assignment) replaces; when its last handle goes it lets go of the block
// only after its own destructor has run.
class Envelope_in_block_impl final : public Envelope_impl {
public:
  Envelope_in_block_impl(std::shared_ptr<void> block, std::shared_ptr<core::Geometry> core, const SpatialReference& sr)
      : Envelope_impl(std::move(core), sr), block_(std::move(block))
  {
  }
  void destroy() noexcept override
  {
    const std::shared_ptr<void> block = std::move(block_);
    this->~Envelope_in_block_impl();
  }

private:
  std::shared_ptr<void> block_;
};

struct Envelope_block {
  template <typename... Args>
  explicit Envelope_block(Args... args) : value(args...)
  {
  }
  core::Envelope value;
  alignas(Envelope_in_block_impl) unsigned char impl[sizeof(Envelope_in_block_impl)];
};

// A new envelope implementation over a new core envelope, empty or of the
// given corners, the two in one allocation: an envelope is made for every
// envelope query, and the second allocation and its release cost as much
// as the query. The block lasts while the implementation or any shared
// copy of its core does.
template <typename... Args>
Geometry_impl* envelope_impl_in_block(const SpatialReference& sr, Args... args)
{
  auto block = std::make_shared<Envelope_block>(args...);
  std::shared_ptr<core::Geometry> value(block, &block->value);
  void* place = block->impl;
  return new (place) Envelope_in_block_impl(std::move(block), std::move(value), sr);
}

} // namespace

Envelope::Envelope() : Envelope(SpatialReference()) {}

Envelope::Envelope(const SpatialReference& sr) : Geometry(envelope_impl_in_block(sr)) {}

Envelope::Envelope(double xmin, double ymin, double xmax, double ymax, const SpatialReference& sr)
    : Geometry(envelope_impl_in_block(sr, xmin, ymin, xmax, ymax))
{
}

Envelope::Envelope(const Point& point) : Envelope(point.x(), point.y(), point.x(), point.y(), point.spatialReference())
{
}

Envelope::Envelope(const Point& center, double width, double height)
    : Geometry(envelope_impl_in_block(center.spatialReference(), core::Point(center.x(), center.y()), width, height))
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

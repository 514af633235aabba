// Public envelopes over a box of their own (those the handles make) or over
// core envelopes (those wrapped from a core). A handle that holds no
// envelope answers NaN for its coordinates (and what follows from them) and
// ignores every change.
#include "qt_api/geometry/envelope.h"

#include "geometry_impl.h"

#include "geometry/envelope.h"
#include "geometry/envelope_1d.h"
#include "geometry/envelope_2d.h"
#include "geometry/point.h"
#include "geometry/vertex_description.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

// --- an envelope's own box ---------------------------------------------------

namespace {

// Sets the core envelope's box to exactly these four numbers. The core's
// constructors and set_coords normalize, and normalizing a box the core's
// own changes left with NaN on one axis only (an inflate by NaN) empties
// it: a box rebuilt that way would part from the core it stands for.
void hold_box(core::Envelope& e, const core::Envelope_2D& box)
{
  core::Envelope_1D along;
  along.vmin = box.xmin;
  along.vmax = box.xmax;
  e.set_interval(core::Vertex_description::enum_xy, 0, along);
  along.vmin = box.ymin;
  along.vmax = box.ymax;
  e.set_interval(core::Vertex_description::enum_xy, 1, along);
}

} // namespace

Box_envelope_impl::Box_envelope_impl(const core::Envelope_2D& box, const SpatialReference& sr)
    : Envelope_impl(core::Geometry::enum_envelope, sr), m_box(box)
{
}

Box_envelope_impl* Box_envelope_impl::make(const core::Envelope_2D& box, const SpatialReference& sr)
{
  void* place = Wexo_ostrel::Common::Block_pool::take(sizeof(Box_envelope_impl));
  try {
    return new (place) Box_envelope_impl(box, sr);
  } catch (...) {
    Wexo_ostrel::Common::Block_pool::give(place, sizeof(Box_envelope_impl));
    throw;
  }
}

void Box_envelope_impl::destroy() noexcept
{
  this->~Box_envelope_impl();
  Wexo_ostrel::Common::Block_pool::give(this, sizeof(Box_envelope_impl));
}

Geometry_impl* Box_envelope_impl::clone() const
{
  // The box is never changed while the implementation is shared, so a
  // sharer's clone may read it while another sharer makes the core.
  if (m_core_pending.load(std::memory_order_acquire))
    return make(m_box, m_spatial_reference);
  return new Envelope_impl(cloneCore(), m_spatial_reference);
}

double Box_envelope_impl::calculateLength2D() const
{
  const core::Envelope_2D box = envelopeBox();
  return box.is_empty() ? 0.0 : 2.0 * (box.get_width() + box.get_height());
}

Envelope Box_envelope_impl::queryEnvelope() const
{
  const core::Envelope_2D box = envelopeBox();
  if (box.is_empty())
    return Envelope(m_spatial_reference);
  return Envelope(box.xmin, box.ymin, box.xmax, box.ymax, m_spatial_reference);
}

void Box_envelope_impl::clear()
{
  m_spatial_reference.clear();
  if (core::Envelope_2D* box = pendingBox())
    box->set_empty();
  else
    m_sp_impl->set_empty();
}

core::Envelope_2D Box_envelope_impl::envelopeBox() const
{
  if (m_core_pending.load(std::memory_order_acquire))
    return m_box;
  return Envelope_impl::envelopeBox();
}

core::Envelope_2D* Box_envelope_impl::pendingBox()
{
  // Asked by a sole holder only, so the flag cannot turn under it.
  return m_core_pending.load(std::memory_order_acquire) ? &m_box : nullptr;
}

void Box_envelope_impl::make_core_() const
{
  // Cores are seldom asked of these envelopes; one lock for all of them
  // keeps the implementation small.
  static std::mutex making;
  const std::lock_guard<std::mutex> hold(making);
  if (!m_core_pending.load(std::memory_order_relaxed))
    return;
  auto made = std::make_shared<core::Envelope>();
  hold_box(*made, m_box);
  m_sp_impl = std::move(made);
  m_core_pending.store(false, std::memory_order_release);
}

namespace {

// The handle's box; NaN for a handle over no envelope.
core::Envelope_2D box_of(const Geometry& g)
{
  const Geometry_impl* impl = geometry_impl_of(g);
  if (!impl || !Core_kind<core::Envelope>::matches(impl->m_core_type))
    return core::Envelope_2D();
  return impl->envelopeBox();
}

// Reads the handle's core envelope, or a stack envelope of its box while it
// keeps only that; nothing for a handle over no envelope.
template <class Read>
void read_envelope(const Geometry& g, Read&& read)
{
  const Geometry_impl* impl = geometry_impl_of(g);
  if (!impl || !Core_kind<core::Envelope>::matches(impl->m_core_type))
    return;
  if (impl->m_core_pending.load(std::memory_order_acquire)) {
    core::Envelope e;
    hold_box(e, impl->envelopeBox());
    read(e);
    return;
  }
  read(static_cast<const core::Envelope&>(*impl->m_sp_impl));
}

// Runs a change on the handle's core envelope, or, while the handle keeps
// only its box, on a stack envelope of the box whose result the box takes:
// the change is the core's own in both cases. The caller has detached.
template <class Change>
void change_envelope(const Geometry& g, Change&& change)
{
  Geometry_impl* impl = geometry_impl_of(g);
  if (!impl)
    return;
  if (core::Envelope_2D* box = impl->pendingBox()) {
    core::Envelope e;
    hold_box(e, *box);
    change(e);
    e.query_envelope(*box);
    return;
  }
  if (auto* e = core_of<core::Envelope>(g))
    change(*e);
}

} // namespace

// --- the public envelope -----------------------------------------------------

Envelope::Envelope() : Envelope(SpatialReference()) {}

Envelope::Envelope(const SpatialReference& sr) : Geometry(Box_envelope_impl::make(core::Envelope_2D(), sr)) {}

Envelope::Envelope(double xmin, double ymin, double xmax, double ymax, const SpatialReference& sr)
    : Geometry(Box_envelope_impl::make(core::Envelope_2D(xmin, ymin, xmax, ymax), sr))
{
}

Envelope::Envelope(const Point& point) : Envelope(point.x(), point.y(), point.x(), point.y(), point.spatialReference())
{
}

namespace {

// The box the core makes around a centre (none around an empty one).
core::Envelope_2D box_around(const Point& center, double width, double height)
{
  core::Envelope_2D box;
  core::Envelope(core::Point(center.x(), center.y()), width, height).query_envelope(box);
  return box;
}

} // namespace

Envelope::Envelope(const Point& center, double width, double height)
    : Geometry(Box_envelope_impl::make(box_around(center, width, height), center.spatialReference()))
{
}

Envelope::Envelope(const Geometry& envelope) : Geometry(envelope) {}

Envelope& Envelope::operator=(const Geometry& other)
{
  Geometry::operator=(other);
  return *this;
}

double Envelope::xMin() const { return box_of(*this).xmin; }

double Envelope::yMin() const { return box_of(*this).ymin; }

double Envelope::xMax() const { return box_of(*this).xmax; }

double Envelope::yMax() const { return box_of(*this).ymax; }

double Envelope::width() const
{
  const core::Envelope_2D box = box_of(*this);
  return box.xmax - box.xmin;
}

double Envelope::height() const
{
  const core::Envelope_2D box = box_of(*this);
  return box.ymax - box.ymin;
}

double Envelope::centerX() const
{
  const core::Envelope_2D box = box_of(*this);
  return (box.xmin + box.xmax) * 0.5;
}

double Envelope::centerY() const
{
  const core::Envelope_2D box = box_of(*this);
  return (box.ymin + box.ymax) * 0.5;
}

Point Envelope::center() const { return Point(centerX(), centerY(), spatialReference()); }

Point Envelope::lowerLeft() const { return Point(xMin(), yMin(), spatialReference()); }

Point Envelope::lowerRight() const { return Point(xMax(), yMin(), spatialReference()); }

Point Envelope::upperLeft() const { return Point(xMin(), yMax(), spatialReference()); }

Point Envelope::upperRight() const { return Point(xMax(), yMax(), spatialReference()); }

Point Envelope::queryCornerByVal(int index) const
{
  bool envelope = false;
  core::Point corner;
  read_envelope(*this, [&](const core::Envelope& e) {
    envelope = true;
    e.query_corner_by_val(index, corner);
  });
  if (!envelope)
    return Point();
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
  change_envelope(*this, [&](core::Envelope& e) { e.set_coords(xmin, ymin, xmax, ymax); });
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
  bool left = false;
  change_envelope(*this, [&](core::Envelope& e) {
    left = xmin <= xmax && ymin <= ymax;
    if (left)
      e.set_coords(xmin, ymin, xmax, ymax);
    else
      e.set_empty();
  });
  return left;
}

void Envelope::centerAt(const Point& center)
{
  detach_();
  change_envelope(*this, [&](core::Envelope& e) { e.center_at(center.x(), center.y()); });
}

void Envelope::centerAt(const Point& center, double width, double height)
{
  detach_();
  bool envelope = false;
  change_envelope(*this, [&](core::Envelope& e) {
    envelope = true;
    if (center.isEmpty()) {
      e.set_empty();
      return;
    }
    e.center_at(center.x(), center.y());
    const double xmin = center.x() - width * 0.5;
    const double ymin = center.y() - height * 0.5;
    e.set_coords(xmin, ymin, xmin + width, ymin + height);
  });
  if (envelope && !center.isEmpty())
    normalize();
}

void Envelope::inflate(double dx, double dy)
{
  detach_();
  change_envelope(*this, [&](core::Envelope& e) { e.inflate(dx, dy); });
}

void Envelope::merge(const Envelope& other)
{
  detach_();
  const core::Envelope_2D box = box_of(other);
  change_envelope(*this, [&](core::Envelope& e) { e.merge(core::Envelope(box.xmin, box.ymin, box.xmax, box.ymax)); });
}

void Envelope::merge(const Point& point)
{
  detach_();
  change_envelope(*this, [&](core::Envelope& e) { e.merge(core::Point(point.x(), point.y())); });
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

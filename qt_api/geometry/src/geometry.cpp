// The public geometry base: sharing of one implementation between copies
// (a use-count block, copy on write), kind mapping between the public and
// the core type codes, and the readers every kind shares.
#include "qt_api/geometry/geometry.h"

#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/multi_path.h"
#include "qt_api/geometry/multi_point.h"
#include "qt_api/geometry/point.h"
#include "qt_api/geometry/segment.h"

#include "geometry_impl.h"

#include "geometry/envelope.h"
#include "geometry/geometry.h"
#include "geometry/multi_path.h"

#include <utility>

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

// --- implementation ---------------------------------------------------------

core::Multi_path* Geometry_impl::multi_path_in(core::Geometry* core, int core_type)
{
  return core && Core_kind<core::Multi_path>::matches(core_type) ? static_cast<core::Multi_path*>(core) : nullptr;
}

std::shared_ptr<core::Geometry> Geometry_impl::cloneCore() const
{
  return m_sp_impl ? std::shared_ptr<core::Geometry>(m_sp_impl->clone()) : nullptr;
}

GeometryType Geometry_impl::geometryType() const
{
  return m_sp_impl ? Geometry::typeOfCore(m_sp_impl->get_geometry_type()) : GeometryType::Geometry;
}

int Geometry_impl::dimension() const { return m_sp_impl ? m_sp_impl->get_dimension() : 0; }

double Geometry_impl::calculateArea2D() const { return m_sp_impl ? m_sp_impl->calculate_area_2D() : 0.0; }

double Geometry_impl::calculateLength2D() const { return m_sp_impl ? m_sp_impl->calculate_length_2D() : 0.0; }

Envelope Geometry_impl::queryEnvelope() const { return Envelope(); }

core::Envelope_2D Geometry_impl::envelopeBox() const
{
  core::Envelope_2D box;
  m_sp_impl->query_envelope(box);
  return box;
}

Envelope Geometry_impl::envelopeOfCore() const
{
  if (!m_sp_impl)
    return Envelope();
  core::Envelope_2D e;
  // A multipath's clean box is read in one call, not through the core's
  // two virtual ones.
  if (m_multi_path)
    m_multi_path->query_xy_envelope(e);
  else
    m_sp_impl->query_envelope(e);
  // A box in order (no NaN, each minimum at most its maximum) is one the
  // constructor would keep as it is: it goes to the envelope's own block
  // directly. Any other takes the constructor's path, NaN and all.
  if (e.xmin <= e.xmax && e.ymin <= e.ymax)
    return Envelope(Box_envelope_impl::make(e, m_spatial_reference));
  if (e.is_empty())
    return Envelope(m_spatial_reference);
  return Envelope(e.xmin, e.ymin, e.xmax, e.ymax, m_spatial_reference);
}

bool Geometry_impl::isEmpty() const { return !m_sp_impl || m_sp_impl->is_empty(); }

void Geometry_impl::clear()
{
  m_spatial_reference.clear();
  if (!isNull())
    m_sp_impl->set_empty();
}

namespace {

template <class Impl>
struct Kind {
  using type = Impl;
};

// The implementation of the kind matching the core's type code, made by
// make(Kind<Impl>(), core, sr, type); without a core, or for an unknown
// kind, a null one on the heap.
template <typename Make>
Geometry_impl* impl_of_kind(std::shared_ptr<core::Geometry> core, const SpatialReference& sr, Make&& make)
{
  if (!core)
    return new Geometry_impl();
  const int type = core->get_geometry_type();
  switch (type) {
  case core::Geometry::enum_point:
    return make(Kind<Point_impl>(), std::move(core), sr, type);
  case core::Geometry::enum_envelope:
    return make(Kind<Envelope_impl>(), std::move(core), sr, type);
  case core::Geometry::enum_line:
    return make(Kind<Line_impl>(), std::move(core), sr, type);
  case core::Geometry::enum_multi_point:
    return make(Kind<Multipoint_impl>(), std::move(core), sr, type);
  case core::Geometry::enum_polyline:
    return make(Kind<Polyline_impl>(), std::move(core), sr, type);
  case core::Geometry::enum_polygon:
    return make(Kind<Polygon_impl>(), std::move(core), sr, type);
  default:
    return new Geometry_impl();
  }
}

// A handle adopting an implementation made here.
struct Adopting_handle : Geometry {
  explicit Adopting_handle(Geometry_impl* impl) : Geometry(impl) {}
};

} // namespace

Geometry_impl* impl_for_core(std::shared_ptr<core::Geometry> core, const SpatialReference& sr)
{
  return impl_of_kind(
      std::move(core), sr,
      [](auto kind, std::shared_ptr<core::Geometry> shape, const SpatialReference& in, int type) -> Geometry_impl* {
        using Impl = typename decltype(kind)::type;
        return new Impl(std::move(shape), in, type);
      });
}

Geometry geometry_in_room(Geometry_handle_room& room, std::shared_ptr<const void> owner, Owner_core current,
                          const SpatialReference& sr)
{
  void* place = room.take();
  if (!place)
    return Geometry(current(owner.get()), sr);
  const void* const of = owner.get();
  bool placed = false;
  Geometry_impl* impl = impl_of_kind(
      room.core([current, of] { return current(of); }), sr,
      [place, &placed, &room, &owner](auto kind, std::shared_ptr<core::Geometry> shape, const SpatialReference& in,
                                      int type) -> Geometry_impl* {
        using Impl = typename decltype(kind)::type;
        using Placed = In_room_impl<Impl>;
        static_assert(sizeof(Placed) <= Geometry_handle_room::size && alignof(Placed) <= alignof(std::max_align_t),
                      "a handle's implementation must fit its room");
        placed = true;
        return new (place) Placed(room, std::move(owner), std::move(shape), in, type);
      });
  // No core, or one of no kind a handle has: nothing sits in the room.
  if (!placed)
    room.give_back();
  return Adopting_handle(impl);
}

Geometry create_geometry_from_core(std::shared_ptr<core::Geometry> core, const SpatialReference& sr)
{
  return Geometry(std::move(core), sr);
}

// --- handle -----------------------------------------------------------------

Geometry::Geometry() : Geometry(new Geometry_impl()) {}

Geometry::Geometry(std::shared_ptr<core::Geometry> core, const SpatialReference& sr)
    : Geometry(impl_for_core(std::move(core), sr))
{
}

// A new implementation's own count starts at one: this handle's.
Geometry::Geometry(Geometry_impl* impl) : block_(impl), impl_(impl) {}

Geometry& Geometry::operator=(const Geometry& other)
{
  if (&other == this || other.block_ == block_)
    return *this;
  release_();
  block_ = other.block_;
  impl_ = other.impl_;
  if (block_)
    block_->count.fetch_add(1, std::memory_order_relaxed);
  return *this;
}

Geometry& Geometry::operator=(Geometry&& other) noexcept
{
  if (&other == this || other.block_ == block_)
    return *this;
  release_();
  block_ = std::exchange(other.block_, nullptr);
  impl_ = std::exchange(other.impl_, nullptr);
  return *this;
}

void Geometry::release_() noexcept
{
  if (!block_)
    return;
  if (block_->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
    destroy_();
  block_ = nullptr;
  impl_ = nullptr;
}

void Geometry::destroy_() noexcept
{
  // The count lives in the implementation and goes with it.
  impl_->destroy();
}

Geometry_impl* Geometry::detachShared_()
{
  Geometry_impl* clone = impl_->clone();
  release_();
  block_ = clone;
  impl_ = clone;
  return impl_;
}

void Geometry::adoptSpatialReference_(const SpatialReference& sr)
{
  Geometry_impl* impl = detach_();
  if (impl && impl->m_spatial_reference.isEmpty())
    impl->m_spatial_reference = sr;
}

bool Geometry::isEmpty() const { return !impl_ || impl_->isEmpty(); }

void Geometry::clear()
{
  // Detached first: clearing one copy must leave the others and their
  // spatial references alone.
  if (Geometry_impl* impl = detach_())
    impl->clear();
}

bool Geometry::isValid() const { return impl_ && impl_->isValid(); }

bool Geometry::isNull() const { return !impl_ || impl_->isNull(); }

bool Geometry::operator==(const Geometry& other) const
{
  // Decided on the two implementations alone, never on the handles' static
  // kinds: a Point handle and a plain Geometry over the same point must give
  // the same answer whichever side asks.
  if (!impl_ || !other.impl_)
    return false;
  if (impl_ == other.impl_)
    return true;
  if (impl_->isNull() || other.impl_->isNull())
    return false;
  if (impl_->m_core_type != other.impl_->m_core_type ||
      !(impl_->m_spatial_reference == other.impl_->m_spatial_reference))
    return false;
  // Empties of one kind are the same value; this also keeps an empty
  // envelope (NaN corners) equal to itself.
  const bool mine_empty = impl_->isEmpty();
  if (mine_empty || other.impl_->isEmpty())
    return mine_empty == other.impl_->isEmpty();
  if (Core_kind<core::Envelope>::matches(impl_->m_core_type)) {
    // Envelopes compare by their four corners only, as they always have.
    const core::Envelope_2D a = impl_->envelopeBox();
    const core::Envelope_2D b = other.impl_->envelopeBox();
    return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
  }
  if (impl_->m_multi_path && impl_->m_multi_path->get_path_count() != other.impl_->m_multi_path->get_path_count())
    return false;
  return impl_->m_sp_impl->equals(*other.impl_->m_sp_impl);
}

GeometryType Geometry::type() const { return geometryType(); }

GeometryType Geometry::geometryType() const { return impl_ ? impl_->geometryType() : GeometryType::Geometry; }

int Geometry::dimension() const { return impl_ ? impl_->dimension() : 0; }

Envelope Geometry::queryEnvelope() const { return impl_ ? impl_->queryEnvelope() : Envelope(); }

double Geometry::calculateArea2D() const { return impl_ ? impl_->calculateArea2D() : 0.0; }

double Geometry::calculateLength2D() const { return impl_ ? impl_->calculateLength2D() : 0.0; }

SpatialReference Geometry::spatialReference() const { return impl_ ? impl_->m_spatial_reference : SpatialReference(); }

void Geometry::setSpatialReference(const SpatialReference& sr) { adoptSpatialReference_(sr); }

std::shared_ptr<core::Geometry> Geometry::core() const { return impl_ ? impl_->core() : nullptr; }

// --- kinds ------------------------------------------------------------------

GeometryType Geometry::typeOfCore(int core_type)
{
  switch (core_type) {
  case core::Geometry::enum_point:
    return GeometryType::Point;
  case core::Geometry::enum_line:
    return GeometryType::Line;
  case core::Geometry::enum_envelope:
    return GeometryType::Envelope;
  case core::Geometry::enum_multi_point:
    return GeometryType::MultiPoint;
  case core::Geometry::enum_polyline:
    return GeometryType::Polyline;
  case core::Geometry::enum_polygon:
    return GeometryType::Polygon;
  default:
    return GeometryType::Geometry;
  }
}

int Geometry::coreTypeOf(GeometryType type)
{
  switch (type) {
  case GeometryType::Point:
    return core::Geometry::enum_point;
  case GeometryType::Line:
    return core::Geometry::enum_line;
  case GeometryType::Envelope:
    return core::Geometry::enum_envelope;
  case GeometryType::MultiPoint:
    return core::Geometry::enum_multi_point;
  case GeometryType::Polyline:
    return core::Geometry::enum_polyline;
  case GeometryType::Polygon:
    return core::Geometry::enum_polygon;
  default:
    return 0;
  }
}

int Geometry::dimensionFromType(const GeometryType& type)
{
  return core::Geometry::get_dimension_from_type(coreTypeOf(type));
}

bool Geometry::isPoint(const GeometryType& type) { return (coreTypeOf(type) & 0x200) != 0; }
bool Geometry::isLinear(const GeometryType& type) { return (coreTypeOf(type) & 0x400) != 0; }
bool Geometry::isArea(const GeometryType& type) { return (coreTypeOf(type) & 0x800) != 0; }
bool Geometry::isSegment(const GeometryType& type) { return (coreTypeOf(type) & 0x1000) != 0; }
bool Geometry::isMultiVertex(const GeometryType& type) { return (coreTypeOf(type) & 0x2000) != 0; }
bool Geometry::isMultipath(const GeometryType& type) { return (coreTypeOf(type) & 0x4000) != 0; }

} // namespace Gavlin

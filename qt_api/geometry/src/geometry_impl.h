// The private side of the public geometry values: one implementation class
// per kind over a shared core geometry and a spatial reference. Each
// implementation carries the use count of the handles sharing it (declared
// with the handle), so a handle costs one allocation, not two; a handle
// made with a new core shares one allocation with it as well, one over a
// read feature's core can sit in room its record keeps, and an envelope the
// handles make keeps its box alone until a core is asked for.
#pragma once

#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/geometry.h"
#include "qt_api/internal/geometry_handle_room.h"

#include "common/block_pool.h"
#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace Wexo_ostrel {
namespace Geometry {
class Multi_path;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Geometry_impl : public Geometry_use_count {
public:
  Geometry_impl() = default;
  Geometry_impl(std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core, const SpatialReference& sr)
      : m_sp_impl(std::move(core)), m_spatial_reference(sr),
        m_core_type(m_sp_impl ? m_sp_impl->get_geometry_type() : 0),
        m_multi_path(multi_path_in(m_sp_impl.get(), m_core_type))
  {
  }
  // The same with the core's type code, read already by whoever chose the
  // kind: the handles a reader makes per feature skip a second virtual call.
  Geometry_impl(std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core, const SpatialReference& sr, int core_type)
      : m_sp_impl(std::move(core)), m_spatial_reference(sr), m_core_type(core_type),
        m_multi_path(multi_path_in(m_sp_impl.get(), m_core_type))
  {
  }
  virtual ~Geometry_impl() = default;
  // Ends an implementation whose last handle has gone.
  virtual void destroy() noexcept { delete this; }
  Geometry_impl(const Geometry_impl&) = delete;
  Geometry_impl& operator=(const Geometry_impl&) = delete;

  // Same class, own deep clone of the core geometry.
  virtual Geometry_impl* clone() const { return new Geometry_impl(cloneCore(), m_spatial_reference); }
  virtual GeometryType geometryType() const;
  virtual int dimension() const;
  virtual double calculateArea2D() const;
  virtual double calculateLength2D() const;
  virtual Envelope queryEnvelope() const;
  virtual bool isEmpty() const;
  // Drops the spatial reference and empties the core.
  virtual void clear();
  bool isValid() const { return !isEmpty() && !m_spatial_reference.isEmpty(); }
  bool isNull() const { return !m_core_pending.load(std::memory_order_acquire) && !m_sp_impl; }

  std::shared_ptr<Wexo_ostrel::Geometry::Geometry> cloneCore() const;
  // The core envelope in this spatial reference; empty when the core's is.
  Envelope envelopeOfCore() const;

  // The core geometry, made first when this implementation has kept only
  // its values so far. Every reader of the core outside the kind's own
  // implementation goes through here.
  const std::shared_ptr<Wexo_ostrel::Geometry::Geometry>& core() const
  {
    if (m_core_pending.load(std::memory_order_acquire))
      make_core_();
    return m_sp_impl;
  }
  // The box of an envelope (m_core_type an envelope's): read without making
  // a core.
  virtual Wexo_ostrel::Geometry::Envelope_2D envelopeBox() const;
  // The box a change of an envelope goes to while no core is made; null
  // once the core holds the values (or for any other kind).
  virtual Wexo_ostrel::Geometry::Envelope_2D* pendingBox() { return nullptr; }

  // Set once, when the implementation is made (an implementation placed in
  // its core's block counts on it: In_block_impl), or by make_core_ for one
  // that keeps its own values until then.
  mutable std::shared_ptr<Wexo_ostrel::Geometry::Geometry> m_sp_impl;
  SpatialReference m_spatial_reference;
  // The core type code of m_sp_impl (0 without), read on every access by
  // kind; a core object never changes its class.
  int m_core_type = 0;
  // True while m_sp_impl is still to be made by make_core_; it turns false
  // once, with a release, after m_sp_impl is set. Handles on several
  // threads may share one implementation and ask for its core together.
  mutable std::atomic<bool> m_core_pending{false};
  // m_sp_impl as a core multipath, or null: found once here, so that
  // building a path vertex by vertex tests no type code.
  Wexo_ostrel::Geometry::Multi_path* m_multi_path = nullptr;

protected:
  // An implementation that keeps its own values and makes its core (of the
  // type given) only when one is asked for.
  Geometry_impl(int core_type, const SpatialReference& sr)
      : m_spatial_reference(sr), m_core_type(core_type), m_core_pending(true)
  {
  }

private:
  // Makes m_sp_impl from the implementation's own values; runs only while
  // m_core_pending is true.
  virtual void make_core_() const {}
  static Wexo_ostrel::Geometry::Multi_path* multi_path_in(Wexo_ostrel::Geometry::Geometry* core, int core_type);
};

// An implementation of one kind: its own clone, and optionally a fixed type
// and dimension (-1: the core's answer).
template <int Type, int Dimension>
class Kind_impl : public Geometry_impl {
public:
  using Geometry_impl::Geometry_impl;
  Geometry_impl* clone() const override { return new Kind_impl(cloneCore(), m_spatial_reference); }
  GeometryType geometryType() const override
  {
    return Type < 0 ? Geometry_impl::geometryType() : static_cast<GeometryType>(Type);
  }
  int dimension() const override { return Dimension < 0 ? Geometry_impl::dimension() : Dimension; }
  Envelope queryEnvelope() const override { return envelopeOfCore(); }
};

using Point_impl = Kind_impl<1, 0>;
using Envelope_impl = Kind_impl<-1, 2>;
using Multipoint_impl = Kind_impl<4, -1>;
using Multipath_impl = Kind_impl<-1, -1>;
using Polyline_impl = Kind_impl<5, 1>;
using Polygon_impl = Kind_impl<6, 2>;
using Segment_impl = Kind_impl<-1, 1>;

// The core line always has two ends; a public line is empty until both are
// set (a new line's ends are NaN).
class Line_impl : public Kind_impl<2, 1> {
public:
  using Kind_impl::Kind_impl;
  Geometry_impl* clone() const override { return new Line_impl(cloneCore(), m_spatial_reference); }
  bool isEmpty() const override;
  // A core segment cannot be emptied: the ends go back to NaN instead.
  void clear() override;
};

// A public envelope made by the handles (a feature's extent, a query's
// window, the default value) keeps its box and spatial reference in its own
// pooled block and makes its core envelope only when one is asked for:
// most are read a coordinate or two and dropped, and a core envelope in a
// shared block costs more to make and end than the rest of the handle. The
// box answers every reader as the core would; a change runs the core's own
// code on a stack envelope of the box, so the two cannot part. Once a core
// is made it holds the values, as a core-backed envelope's does.
class Box_envelope_impl final : public Envelope_impl {
public:
  // In a block of the pool, which destroy gives back.
  static Box_envelope_impl* make(const Wexo_ostrel::Geometry::Envelope_2D& box, const SpatialReference& sr);
  void destroy() noexcept override;

  Geometry_impl* clone() const override;
  GeometryType geometryType() const override { return GeometryType::Envelope; }
  double calculateArea2D() const override { return envelopeBox().get_area(); }
  double calculateLength2D() const override;
  Envelope queryEnvelope() const override;
  bool isEmpty() const override { return envelopeBox().is_empty(); }
  void clear() override;
  Wexo_ostrel::Geometry::Envelope_2D envelopeBox() const override;
  Wexo_ostrel::Geometry::Envelope_2D* pendingBox() override;

private:
  Box_envelope_impl(const Wexo_ostrel::Geometry::Envelope_2D& box, const SpatialReference& sr);
  void make_core_() const override;

  // Read by any sharer until the core is made, changed only by a sole one.
  Wexo_ostrel::Geometry::Envelope_2D m_box;
};

// An implementation placed in the block of its core geometry. The core's
// hold is the block's only count: making and ending the pair takes one
// count, not two. When its last handle goes it lets go of the block only
// after its own destructor has run, so the core lasts for whoever still
// shares it.
template <class Impl>
class In_block_impl final : public Impl {
public:
  In_block_impl(std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core_of_block, const SpatialReference& sr)
      : Impl(std::move(core_of_block), sr)
  {
  }
  void destroy() noexcept override
  {
    const std::shared_ptr<void> block = std::move(this->m_sp_impl);
    this->~In_block_impl();
  }
};

// An implementation placed in a room its core's owner keeps (a read
// feature's record). It holds the owner while it sits there and gives the
// room back only after its own destructor has run, then lets the owner go:
// the room is the owner's memory.
template <class Impl>
class In_room_impl final : public Impl {
public:
  In_room_impl(Geometry_handle_room& room, std::shared_ptr<const void> owner,
               std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core, const SpatialReference& sr, int core_type)
      : Impl(std::move(core), sr, core_type), room_(&room), owner_(std::move(owner))
  {
  }
  void destroy() noexcept override
  {
    const std::shared_ptr<const void> owner = std::move(owner_);
    Geometry_handle_room* room = room_;
    this->~In_room_impl();
    room->give_back();
  }

private:
  Geometry_handle_room* room_;
  std::shared_ptr<const void> owner_;
};

// A new core geometry and its implementation in one allocation: handles are
// made by the thousand (a point per vertex asked for), and a second
// allocation and its release cost as much as the rest of making one. The
// shared core's block comes from the pool with room for
// the implementation after it, and lasts while the implementation or any
// shared copy of its core does.
//
// The allocator says where the room begins when the block is made; the
// library's later copies of it (the one the block keeps to free itself)
// only need the room's size, which is fixed by the type.
template <class T, std::size_t Room>
struct Pool_room_allocator {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = Pool_room_allocator<U, Room>;
  };

  explicit Pool_room_allocator(void** room) noexcept : m_room(room) {}
  template <class U>
  Pool_room_allocator(const Pool_room_allocator<U, Room>& other) noexcept // NOLINT(google-explicit-constructor)
      : m_room(other.m_room)
  {
  }

  T* allocate(std::size_t count)
  {
    const std::size_t head = head_bytes(count);
    auto* block = static_cast<unsigned char*>(Wexo_ostrel::Common::Block_pool::take(head + Room));
    *m_room = block + head;
    return reinterpret_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t count) noexcept
  {
    Wexo_ostrel::Common::Block_pool::give(block, head_bytes(count) + Room);
  }
  // The block's own bytes, rounded so that the room after them holds anything.
  static std::size_t head_bytes(std::size_t count)
  {
    constexpr std::size_t unit = alignof(std::max_align_t);
    return (count * sizeof(T) + unit - 1) / unit * unit;
  }

  template <class U>
  bool operator==(const Pool_room_allocator<U, Room>&) const noexcept
  {
    return true;
  }
  template <class U>
  bool operator!=(const Pool_room_allocator<U, Room>&) const noexcept
  {
    return false;
  }

  void** m_room;
};

// The block comes from the ones this thread freed last, when it kept any.
template <class Impl, class Core, typename... Args>
Geometry_impl* impl_in_core_block(const SpatialReference& sr, Args... args)
{
  static_assert(alignof(In_block_impl<Impl>) <= alignof(std::max_align_t), "the room is max-aligned");
  void* room = nullptr;
  std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core =
      std::allocate_shared<Core>(Pool_room_allocator<Core, sizeof(In_block_impl<Impl>)>(&room), args...);
  return new (room) In_block_impl<Impl>(std::move(core), sr);
}

// The implementation behind a handle (null for an unbound one).
Geometry_impl* geometry_impl_of(const Geometry& g);

} // namespace Gavlin

namespace Wexo_ostrel {
namespace Geometry {
class Envelope;
class Line;
class Multi_point;
class Point;
class Polygon;
class Polyline;
class Segment;
} // namespace Geometry
} // namespace Wexo_ostrel

namespace Gavlin {

// Whether a core type code belongs to the core class: the codes and kind
// bits are fixed, so the handles downcast by the code (a virtual call and a
// compare on every vertex of a polyline being built) rather than by RTTI.
template <class Core>
struct Core_kind;
#define GAVLIN_CORE_KIND(Class, test)                                                                                  \
  template <>                                                                                                          \
  struct Core_kind<Wexo_ostrel::Geometry::Class> {                                                                     \
    static bool matches(int type) { return test; }                                                                     \
  };
GAVLIN_CORE_KIND(Point, type == 513)
GAVLIN_CORE_KIND(Envelope, type == 3077)
GAVLIN_CORE_KIND(Multi_point, type == 8710)
GAVLIN_CORE_KIND(Polyline, type == 25607)
GAVLIN_CORE_KIND(Polygon, type == 27656)
GAVLIN_CORE_KIND(Multi_path, type == 25607 || type == 27656)
GAVLIN_CORE_KIND(Line, type == 5122)
GAVLIN_CORE_KIND(Segment, type == 5122 || type == 5123 || type == 5124)
#undef GAVLIN_CORE_KIND

// The core geometry of the handle as the given core class; null when the
// handle holds none or one of another class.
template <class Core>
Core* core_of(const Geometry& g)
{
  Geometry_impl* impl = geometry_impl_of(g);
  if (!impl || !Core_kind<Core>::matches(impl->m_core_type))
    return nullptr;
  return static_cast<Core*>(impl->core().get());
}

template <>
inline Wexo_ostrel::Geometry::Multi_path* core_of<Wexo_ostrel::Geometry::Multi_path>(const Geometry& g)
{
  Geometry_impl* impl = geometry_impl_of(g);
  return impl ? impl->m_multi_path : nullptr;
}

// A new implementation of the kind matching the core geometry's type code.
Geometry_impl* impl_for_core(std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core, const SpatialReference& sr);

} // namespace Gavlin

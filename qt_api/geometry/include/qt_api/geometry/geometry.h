// The public geometry value: a handle over a private implementation that
// holds a core geometry and the spatial reference its coordinates are in.
// Copies share one implementation through a use-count block; every changing
// operation of the kinds takes its own copy first (copy on write), so a copy
// never sees another's change. The kinds (points, envelopes, multipaths,
// multipoints, segments) derive from this class and add no data.
#pragma once

#include "qt_api/spatial_reference.h"

#include <atomic>
#include <memory>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Envelope;
class Geometry_impl;

// The count of the handles that share one implementation; a geometry's
// implementation carries its own. Copying and releasing are single atomic
// steps, kept inline: handles are copied as often as shared pointers.
struct Geometry_use_count {
  std::atomic<int> count{1};
};

enum class GeometryType { Geometry = 0, Point = 1, Line = 2, Envelope = 3, MultiPoint = 4, Polyline = 5, Polygon = 6 };

class Geometry {
public:
  // Null: no core geometry, empty spatial reference.
  Geometry();
  // Wraps the core geometry without copying it (see create_geometry_from_core).
  Geometry(std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core, const SpatialReference& sr);
  Geometry(const Geometry& other) : block_(other.block_), impl_(other.impl_)
  {
    if (block_)
      block_->count.fetch_add(1, std::memory_order_relaxed);
  }
  Geometry(Geometry&& other) noexcept : block_(other.block_), impl_(other.impl_)
  {
    other.block_ = nullptr;
    other.impl_ = nullptr;
  }
  virtual ~Geometry()
  {
    if (block_ && block_->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
      destroy_();
  }
  Geometry& operator=(const Geometry& other);
  virtual Geometry& operator=(Geometry&& other) noexcept;

  virtual bool isEmpty() const;
  // Empties this value and drops its spatial reference; copies keep theirs.
  virtual void clear();
  virtual bool isValid() const;
  virtual bool isNull() const;
  // Same kind of core geometry with equal coordinates (two empties of one
  // kind are equal), and equal spatial references. Decided on the values
  // held, whatever the handles' classes, so it answers the same both ways;
  // kinds do not override it. Envelopes compare their four corners.
  bool operator==(const Geometry& other) const;
  bool operator!=(const Geometry& other) const { return !(*this == other); }

  virtual GeometryType type() const;
  virtual GeometryType geometryType() const;
  virtual int dimension() const;
  virtual Envelope queryEnvelope() const;
  virtual double calculateArea2D() const;
  virtual double calculateLength2D() const;

  SpatialReference spatialReference() const;
  // Only a geometry without spatial reference takes the given one.
  void setSpatialReference(const SpatialReference& sr);

  // The core geometry, shared (null for a null or unbound handle).
  std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core() const;

  static GeometryType typeOfCore(int core_type);
  static int coreTypeOf(GeometryType type);
  static int dimensionFromType(const GeometryType& type);
  static bool isPoint(const GeometryType& type);
  static bool isLinear(const GeometryType& type);
  static bool isArea(const GeometryType& type);
  static bool isSegment(const GeometryType& type);
  static bool isMultiVertex(const GeometryType& type);
  static bool isMultipath(const GeometryType& type);

protected:
  // Adopts the implementation (may be null: the handle is then unbound).
  explicit Geometry(Geometry_impl* impl);

  Geometry_impl* getImpl() const { return impl_; }
  // The implementation, first cloned when another handle shares it. A
  // count of 1 cannot grow behind this handle's back: only a holder of this
  // handle could copy it, and that is the caller.
  Geometry_impl* detach_()
  {
    if (!block_ || block_->count.load(std::memory_order_acquire) == 1)
      return impl_;
    return detachShared_();
  }
  // The implementation when this handle alone holds one (a change needs no
  // detach_); null when it is shared or the handle is unbound.
  Geometry_impl* soleImpl_() const
  {
    return block_ && block_->count.load(std::memory_order_acquire) == 1 ? impl_ : nullptr;
  }
  // Takes the argument's spatial reference when this one has none.
  void adoptSpatialReference_(const SpatialReference& sr);

private:
  void release_() noexcept;
  // Deletes the implementation and the block of the last handle.
  void destroy_() noexcept;
  Geometry_impl* detachShared_();

  Geometry_use_count* block_ = nullptr;
  Geometry_impl* impl_ = nullptr;

  friend Geometry_impl* geometry_impl_of(const Geometry& g) { return g.impl_; }
};

// Wraps a core geometry into the handle of its kind, sharing (not copying)
// the core object; null or an unknown kind gives a null Geometry.
Geometry create_geometry_from_core(std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core, const SpatialReference& sr);

} // namespace Gavlin

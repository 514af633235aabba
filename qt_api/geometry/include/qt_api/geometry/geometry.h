// The public geometry value: a core geometry and the spatial reference its
// coordinates are in. Copies share the core geometry until one of them
// changes it (the changing operations of the kinds copy first). Only the
// kinds the map needs are here (points and envelopes); the other kinds
// derive from this class as well.
#pragma once

#include "qt_api/spatial_reference.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
}
}  // namespace Wexo_ostrel

namespace Gavlin {

class Envelope;

enum class GeometryType {
  Geometry = 0,
  Point = 1,
  Line = 2,
  Envelope = 3,
  MultiPoint = 4,
  Polyline = 5,
  Polygon = 6
};

class Geometry {
public:
  Geometry() = default;
  Geometry(std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core, const SpatialReference& sr);
  virtual ~Geometry() = default;
  Geometry(const Geometry&) = default;
  Geometry& operator=(const Geometry&) = default;

  GeometryType type() const;
  // No core geometry at all.
  bool isNull() const { return !core_; }
  // Null or without coordinates.
  virtual bool isEmpty() const;
  virtual void clear();
  virtual Envelope queryEnvelope() const;
  SpatialReference spatialReference() const { return spatial_reference_; }

  std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core() const { return core_; }

  static GeometryType typeOfCore(int core_type);

protected:
  // Gives this value its own core geometry before it changes it.
  void detach_();

  std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core_;
  SpatialReference spatial_reference_;
};

}  // namespace Gavlin

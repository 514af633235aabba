// The row projection of a feature source layer, made with the geometry
// engine's projection operator.
//
// Areas are carried by projecting many points of them, not their four
// corners: a rectangle of the view is curved in the source's system, may
// reach past the edge of the earth (a Robinson view's corners), may hold a
// pole (the source's rows there touch every longitude) or may cross the
// 180th meridian. An area carried back is widened rather than narrowed
// wherever it cannot be told exactly, and kept within the source's world:
// a query that finds a few rows too many costs little, one that misses a
// row leaves a hole in the map.
//
// Immutable once made; any thread may use one at the same time.
#pragma once

#include "map_renderer/row_projection.h"
#include "map_renderer/spatial_reference.h"

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

#include <cmath>
#include <memory>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
class Projection_transformation;
class Spatial_reference;
} // namespace Geometry
namespace Map_renderer {

class Source_projection : public Row_projection {
public:
  // Null when either system is missing, local or unknown to the projection
  // engine, or when no transformation joins them. The map's side is exactly
  // the geometry engine's reference the map's reference carries (a stand-in
  // that carries none gives null).
  static std::shared_ptr<const Source_projection>
  create(const std::shared_ptr<Geometry::Spatial_reference>& source_sr,
         const std::shared_ptr<Spatial_reference>& map_sr);

  Source_projection(const std::shared_ptr<Geometry::Spatial_reference>& source_sr,
                    const std::shared_ptr<Geometry::Spatial_reference>& map_sr,
                    std::shared_ptr<Spatial_reference> map_reference,
                    std::shared_ptr<Geometry::Projection_transformation> forward,
                    std::shared_ptr<Geometry::Projection_transformation> inverse);

  // The map reference it was made for (the very object), and the geometry
  // engine's reference it carries, which the projection goes into.
  const std::shared_ptr<Spatial_reference>& map_reference() const { return map_reference_; }
  const std::shared_ptr<Geometry::Spatial_reference>& map_geometry_reference() const
  {
    return map_geometry_;
  }

  std::shared_ptr<Geometry::Geometry>
  to_map(const std::shared_ptr<Geometry::Geometry>& geometry) const override;
  Geometry::Envelope_2D to_map(const Geometry::Envelope_2D& source_area) const override;
  Geometry::Envelope_2D to_source(const Geometry::Envelope_2D& map_area) const override;

private:
  // The survivors' envelope of a grid of points over the area (edges
  // sampled densely, the inside more coarsely).
  Geometry::Envelope_2D
  carry_(const std::shared_ptr<Geometry::Projection_transformation>& transformation,
         const Geometry::Envelope_2D& area) const;

  std::shared_ptr<Spatial_reference> map_reference_;
  std::shared_ptr<Geometry::Spatial_reference> map_geometry_;
  std::shared_ptr<Geometry::Projection_transformation> forward_;
  std::shared_ptr<Geometry::Projection_transformation> inverse_;
  // The source's world, where carried-back areas are clamped.
  Geometry::Envelope_2D source_world_;
  bool source_geographic_ = false;
  // One world of the map's system; empty when it does not repeat.
  Geometry::Envelope_2D map_pannable_;
  // The poles in map coordinates, NaN where the map cannot show them.
  Geometry::Point_2D north_pole_{NAN, NAN};
  Geometry::Point_2D south_pole_{NAN, NAN};
};

} // namespace Map_renderer
} // namespace Wexo_ostrel

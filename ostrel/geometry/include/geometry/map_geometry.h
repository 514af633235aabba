// A geometry paired with the spatial reference it is expressed in, as the
// format readers hand them back; either part may be null.
#pragma once

#include "geometry/geometry.h"
#include "geometry/spatial_reference.h"

#include <memory>
#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

class Map_geometry {
public:
  Map_geometry() = default;
  Map_geometry(std::shared_ptr<Geometry> geometry, std::shared_ptr<Spatial_reference> sr)
      : m_geometry(std::move(geometry)), m_sr(std::move(sr))
  {
  }

  const std::shared_ptr<Geometry>& get_geometry() const { return m_geometry; }
  const std::shared_ptr<Spatial_reference>& get_spatial_reference() const { return m_sr; }
  void set_geometry(std::shared_ptr<Geometry> g) { m_geometry = std::move(g); }
  void set_spatial_reference(std::shared_ptr<Spatial_reference> sr) { m_sr = std::move(sr); }

private:
  std::shared_ptr<Geometry> m_geometry;
  std::shared_ptr<Spatial_reference> m_sr;
};

} // namespace Geometry
} // namespace Wexo_ostrel

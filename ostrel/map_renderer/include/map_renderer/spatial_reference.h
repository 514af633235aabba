// What the map core needs of a spatial reference: its well-known ID, its
// text, equality with another, its unit (the view's scale) and whether it
// pans around (a world that repeats horizontally). The map core's references
// carry the geometry engine's reference they were made from
// (map_renderer/geometry_spatial_reference.h), which code that projects
// takes as it is; tests may stand in references of their own, which carry
// none.
#pragma once

#include <limits>
#include <memory>
#include <string>

#include "geometry/envelope_2d.h"

namespace Wexo_ostrel {
namespace Geometry {
class Spatial_reference;
}
namespace Map_renderer {

class Spatial_reference {
public:
  virtual ~Spatial_reference() = default;
  // The well-known ID; 0 or less when the reference has none.
  virtual int get_ID() const = 0;
  virtual std::string get_text() const = 0;
  // Both describe the same coordinate system.
  virtual bool equals(const Spatial_reference& other) const = 0;

  enum class Unit_type : int { unknown = 0, linear = 1, angular = 2, area = 3 };
  struct Unit {
    Unit_type type = Unit_type::unknown;
    // Metres per unit (linear), radians per unit (angular).
    double conversion_factor = std::numeric_limits<double>::quiet_NaN();
  };
  // A reference that does not say gives no usable view.
  virtual Unit get_unit() const { return Unit(); }
  virtual bool is_pannable() const { return false; }
  // The extent of one world; meaningful only when pannable.
  virtual Geometry::Envelope_2D get_pannable_extent() const { return Geometry::Envelope_2D(); }
  // The geometry engine's reference behind this one; null for a stand-in.
  virtual std::shared_ptr<Geometry::Spatial_reference> geometry_reference() const
  {
    return nullptr;
  }
};

// Builds spatial references for the factory in place of the geometry
// engine (tests install stand-ins). Failures are thrown as they come.
class Spatial_reference_source {
public:
  virtual ~Spatial_reference_source() = default;
  virtual std::shared_ptr<Spatial_reference> create(int wkid) = 0;
  virtual std::shared_ptr<Spatial_reference> create(const std::string& text) = 0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel

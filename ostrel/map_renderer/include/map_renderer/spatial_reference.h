// What the map core needs of a spatial reference: its well-known ID, its
// text and equality with another. The geometry engine's spatial reference
// provides these; until it is linked in, map code depends only on this
// interface, and the factory gets its references from an installed source.
#pragma once

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Map_renderer {

class Spatial_reference {
public:
  virtual ~Spatial_reference() = default;
  // The well-known ID; 0 or less when the reference has none.
  virtual int get_ID() const = 0;
  virtual std::string get_text() const = 0;
  // Both describe the same coordinate system.
  virtual bool equals(const Spatial_reference& other) const = 0;
};

// Builds spatial references for the factory (from the geometry engine in
// the product, from a fake in tests). Failures are thrown as they come.
class Spatial_reference_source {
public:
  virtual ~Spatial_reference_source() = default;
  virtual std::shared_ptr<Spatial_reference> create(int wkid) = 0;
  virtual std::shared_ptr<Spatial_reference> create(const std::string& text) = 0;
};

}  // namespace Map_renderer
}  // namespace Wexo_ostrel

// The core map's view of a public spatial reference: the map core asks a
// reference only for its id, text, unit and pannable world, which the
// geometry engine's reference answers. The source makes such references
// for the core map's factory.
#pragma once

#include "map_renderer/spatial_reference.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {
class Spatial_reference;
}
}  // namespace Wexo_ostrel

namespace Gavlin {

class Map_spatial_reference : public Wexo_ostrel::Map_renderer::Spatial_reference {
public:
  explicit Map_spatial_reference(std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference> sr);

  int get_ID() const override;
  std::string get_text() const override;
  bool equals(const Wexo_ostrel::Map_renderer::Spatial_reference& other) const override;
  Unit get_unit() const override;
  bool is_pannable() const override;
  Wexo_ostrel::Geometry::Envelope_2D get_pannable_extent() const override;

  const std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference>& geometry_reference() const { return sr_; }

  // The geometry reference behind a core map reference: its own when it is
  // one of these, else one made from its id or text (null when neither
  // works).
  static std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference>
  to_geometry(const std::shared_ptr<Wexo_ostrel::Map_renderer::Spatial_reference>& sr);
  // Installs the source unless one is installed.
  static void install_source();

private:
  std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference> sr_;
};

}  // namespace Gavlin

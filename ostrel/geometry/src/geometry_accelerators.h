// The accelerators (rasterized geometry, segment and path quad trees) that
// operators attach to a multi-vertex geometry. The accelerator structures
// themselves come with the spatial indexes; until then a geometry never has
// any, and every can_use_ test answers false.
#pragma once

#include "geometry/geometry.h"

namespace Wexo_ostrel {
namespace Geometry {

class Geometry_accelerators {
public:
  // Drops every accelerator; afterwards the owner has none.
  void remove_accelerators() {}
  int estimate_memory_size() const { return static_cast<int>(sizeof(Geometry_accelerators)); }

  static bool can_use_rasterized_geometry(const Geometry&) { return false; }
  static bool can_use_quad_tree(const Geometry&) { return false; }
  static bool can_use_quad_tree_for_paths(const Geometry&) { return false; }
};

}  // namespace Geometry
}  // namespace Wexo_ostrel

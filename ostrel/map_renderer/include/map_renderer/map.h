// The part of the core map that layers talk to. Layers only observe their
// map (weakly); the map owns its layers and rebuilds its list of drawables
// under its own state mutex when a bound group changes its children.
#pragma once

namespace Wexo_ostrel {
namespace Map_renderer {

class Map {
public:
  virtual ~Map() = default;
  // Takes the map's state mutex, under which it may lock group layers:
  // callers must not hold a group's mutex.
  virtual void reset_drawables() = 0;
};

}  // namespace Map_renderer
}  // namespace Wexo_ostrel

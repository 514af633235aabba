// The question canvas drawing asks at fixed points: has the drawing been
// called off? Drawings are cancelled, never interrupted.
#pragma once

namespace Wexo_ostrel {
namespace Map_renderer {

class Cancelable {
public:
  virtual ~Cancelable() = default;
  virtual bool canceled() const = 0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel

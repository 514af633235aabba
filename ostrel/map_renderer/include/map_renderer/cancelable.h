// Something a long-running job polls between steps to give up early:
// canvas drawings are cancelled, never interrupted, so drawing code asks
// at fixed points and stops there.
#pragma once

namespace Wexo_ostrel {
namespace Map_renderer {

class Cancelable {
public:
  virtual bool canceled() const = 0;

protected:
  ~Cancelable() = default;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel

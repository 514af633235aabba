// What the map implementation needs of whatever displays it (the Qt Quick
// map item). The base answers zero, empty or nothing and writes a warning:
// a view that forgets an operation shows up in the log, not as a crash.
#pragma once

#include <QObject>

#include <memory>

namespace Wexo_ostrel {
namespace HAL {
class Device;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class MapView {
public:
  virtual ~MapView() = default;
  virtual int getWidth();
  virtual int getHeight();
  virtual void draw_requested();
  virtual bool handles_touch_updates() { return false; }
  virtual std::shared_ptr<Wexo_ostrel::HAL::Device> device();
  virtual void make_context_current();
  virtual void release_mouse_grab() {}
  virtual QObject* getParent();
};

} // namespace Gavlin

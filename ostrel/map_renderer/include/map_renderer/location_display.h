// The device location shown on the map; the map makes one and pulses it
// right after its animator, so location changes animate with the view.
#pragma once

#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {

class Map;

class Location_display {
public:
  static std::shared_ptr<Location_display> create(const std::shared_ptr<Map>& map);
  virtual ~Location_display() = default;
  virtual void pulse() {}

protected:
  explicit Location_display(std::weak_ptr<Map> map) : map_(std::move(map)) {}
  std::weak_ptr<Map> map_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel

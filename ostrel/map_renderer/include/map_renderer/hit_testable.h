// A layer that answers hit tests. Requests queue from any thread and run
// during the map's pulse, against the view the pulse is about to publish.
#pragma once

#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {

class Display_properties;

class Hit_testable {
public:
  virtual void prepare_hit_tests(const std::shared_ptr<Display_properties>& display_properties) = 0;

protected:
  ~Hit_testable() = default;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel

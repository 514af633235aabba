// Which of a container's graphics a test shape in screen pixels meets. Both
// container kinds answer with it, so that a hit test finds what the
// application added whichever kind draws it (or will draw it): the shape
// goes to map units through the view of the map the core layer is bound
// to, and each graphic counts when its geometry comes within its symbol's
// reach of the shape.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qt_api/internal/container_graphic.h"

namespace Wexo_ostrel {
namespace Geometry {
class Multi_path;
}
namespace Map_renderer {
class Layer;
}
} // namespace Wexo_ostrel

namespace Gavlin {

// The graphics in drawing order (lowest draw index first, then by id);
// answers the ids of the hits from the top down, at most max_results (0:
// all). Nothing when the layer is not bound to a map or the shape is empty.
std::vector<std::int64_t> hit_test_graphics(const std::vector<std::shared_ptr<Container_graphic>>& drawing_order,
                                            const std::shared_ptr<Wexo_ostrel::Map_renderer::Layer>& core_layer,
                                            const std::shared_ptr<Wexo_ostrel::Geometry::Multi_path>& area,
                                            unsigned max_results);

} // namespace Gavlin

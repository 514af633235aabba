// A hit-test shape comes from the caller and sizes the bitmaps a test draws
// into, so it is cut to what can be seen first: the window, grown by how
// far a symbol can reach into it from outside. A shape wholly outside
// tests nothing.
#pragma once

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {
class Multi_path;
}
namespace Map_renderer {

// The shape (screen pixels, y down) within (-margin, -margin) ... (width +
// margin, height + margin); the shape itself when it lies inside, null
// when nothing of it does. A margin beyond the window's size counts as the
// window's size, so the area stays bounded by the window.
std::shared_ptr<Geometry::Multi_path>
clip_hit_test_shape(const std::shared_ptr<Geometry::Multi_path>& shape, double width, double height,
                    double margin);

} // namespace Map_renderer
} // namespace Wexo_ostrel

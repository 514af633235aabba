// What a layer is to the vector pipeline when its symbols need resources
// from outside (pictures by URL): the pipeline fetches them through the
// map's resource requests and hands them to the symbols the layer draws.
//
// Threads: bind_to_symbol runs on whatever thread completed the request (a
// task of the engine's schedulers), never necessarily the render thread.
#pragma once

#include <memory>

namespace Wexo_ostrel {
namespace HAL {
class Image_ARGB_32;
}
namespace Map_renderer {

class Symbol_image;

class Symbol_resource_bind {
public:
  virtual ~Symbol_resource_bind() = default;
  // The picture of the symbol image, or the download-error icon when it
  // could not be had.
  virtual void bind_to_symbol(const std::shared_ptr<Symbol_image>& symbol_image,
                              const std::shared_ptr<HAL::Image_ARGB_32>& image) = 0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel

// What a layer is to the vector pipeline when its symbols need resources
// from outside (pictures by URL): the pipeline fetches them through the
// map's resource requests and hands them to the symbols the layer draws.
#pragma once

namespace Wexo_ostrel {
namespace Map_renderer {

class Symbol_resource_bind {
public:
  virtual ~Symbol_resource_bind() = default;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel

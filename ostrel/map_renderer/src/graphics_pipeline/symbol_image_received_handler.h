// The waiter the vector pipeline registers for a symbol's picture URL: when
// the bytes arrive (or never will) it decodes them and hands the picture to
// the layer that binds the symbol, falling back on the pipeline's
// download-error icon, so a picture symbol never stays without a picture.
//
// Threads: the callbacks run on the thread that completed the request; the
// handler holds no lock and changes nothing after creation.
#pragma once

#include "map_renderer/resource_request_manager.h"

#include <cstddef>
#include <memory>

namespace Wexo_ostrel {
namespace HAL {
class Image_ARGB_32;
}
namespace Map_renderer {

class Symbol_image;
class Symbol_resource_bind;
class Vector_pipeline;

class Symbol_image_received_handler final
    : public Resource_request_manager::Resource_received_handler {
  struct Private_key {};

public:
  // Decoded pictures larger than this on a side, or in all, bind the error
  // icon: the bytes come from outside and would otherwise size the
  // allocation.
  static constexpr std::uint32_t max_picture_side = 8192;
  static constexpr std::uint64_t max_picture_pixels = 16u * 1024u * 1024u;

  static std::shared_ptr<Symbol_image_received_handler>
  create(const std::shared_ptr<Vector_pipeline>& pipeline,
         const std::shared_ptr<Symbol_image>& symbol_image,
         const std::shared_ptr<Symbol_resource_bind>& binder);
  Symbol_image_received_handler(Private_key, std::shared_ptr<Vector_pipeline> pipeline,
                                std::shared_ptr<Symbol_image> symbol_image,
                                std::shared_ptr<Symbol_resource_bind> binder);

  // A hash of the symbol image and the binder; the pair is the identity.
  std::size_t key() const override;
  std::pair<const void*, const void*> identity() const override
  {
    return {symbol_image_.get(), binder_.get()};
  }
  void on_resource_available(const std::string& url, const Resource& resource) override;
  void on_resource_unavailable(const std::string& url) override;

  // The decoded picture, or the error icon for bytes that are missing, not
  // a picture or past the size cap.
  std::shared_ptr<HAL::Image_ARGB_32> convert_to_image(const Resource& resource) const;

private:
  // Weak: the pipeline holds the request manager that holds this handler
  // while its request waits, and a host that never answers would keep the
  // pipeline (and its map) alive for good.
  std::weak_ptr<Vector_pipeline> pipeline_;
  std::shared_ptr<Symbol_image> symbol_image_;
  std::shared_ptr<Symbol_resource_bind> binder_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel

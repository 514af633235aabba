// The picture waiter. The picture's size is read from its header before
// anything is decoded, so an oversized download costs nothing; anything that
// does not give pixels binds the error icon rather than reporting a failure,
// since the binder runs on a request task with nobody to report to.
#include "graphics_pipeline/symbol_image_received_handler.h"

#include "graphics_pipeline/download_error_icon.h"

#include "cim_rasterizer/marker.h"
#include "hal/image_argb_32.h"
#include "map_renderer/symbol_resource_bind.h"
#include "map_renderer/vector_pipeline.h"

#include <boost/functional/hash.hpp>

#include <string>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// The pipeline keeps its icon only while its GPU side is set up; a request
// may complete outside that time and still needs an icon to bind.
std::shared_ptr<HAL::Image_ARGB_32> error_icon(const std::shared_ptr<Vector_pipeline>& pipeline)
{
  if (pipeline)
    if (auto icon = pipeline->download_error_icon())
      return icon;
  static const std::shared_ptr<HAL::Image_ARGB_32> built_in =
      HAL::Image_ARGB_32::create(std::string(c_image_download_error_icon));
  return built_in;
}

} // namespace

std::shared_ptr<Symbol_image_received_handler>
Symbol_image_received_handler::create(const std::shared_ptr<Vector_pipeline>& pipeline,
                                      const std::shared_ptr<Symbol_image>& symbol_image,
                                      const std::shared_ptr<Symbol_resource_bind>& binder)
{
  return std::make_shared<Symbol_image_received_handler>(Private_key{}, pipeline, symbol_image,
                                                         binder);
}

Symbol_image_received_handler::Symbol_image_received_handler(
    Private_key, std::shared_ptr<Vector_pipeline> pipeline,
    std::shared_ptr<Symbol_image> symbol_image, std::shared_ptr<Symbol_resource_bind> binder)
    : pipeline_(std::move(pipeline)), symbol_image_(std::move(symbol_image)),
      binder_(std::move(binder))
{
}

std::size_t Symbol_image_received_handler::key() const
{
  std::size_t seed = 0;
  boost::hash_combine(seed, static_cast<const void*>(symbol_image_.get()));
  boost::hash_combine(seed, static_cast<const void*>(binder_.get()));
  return seed;
}

std::shared_ptr<HAL::Image_ARGB_32>
Symbol_image_received_handler::convert_to_image(const Resource& resource) const
{
  std::shared_ptr<HAL::Image_ARGB_32> image;
  if (!resource.m_null && !resource.m_bytes.empty()) {
    const std::string bytes(resource.m_bytes.begin(), resource.m_bytes.end());
    std::uint32_t width = 0, height = 0;
    if (Cim_rasterizer::image_header_size(bytes, width, height) && width <= max_picture_side &&
        height <= max_picture_side && std::uint64_t(width) * height <= max_picture_pixels)
      image = HAL::Image_ARGB_32::create(bytes.data(), static_cast<unsigned>(bytes.size()));
  }
  if (image && image->has_data())
    return image;
  return error_icon(pipeline_.lock());
}

void Symbol_image_received_handler::on_resource_available(const std::string&,
                                                          const Resource& resource)
{
  if (binder_)
    binder_->bind_to_symbol(symbol_image_, convert_to_image(resource));
}

void Symbol_image_received_handler::on_resource_unavailable(const std::string&)
{
  if (binder_)
    binder_->bind_to_symbol(symbol_image_, error_icon(pipeline_.lock()));
}

} // namespace Map_renderer
} // namespace Wexo_ostrel

// Kept atlas storage is matched by size only: atlases of one manager all
// share a size, so a short list searched under one lock is enough. Clearing
// happens on the giving thread before the lock, so a taker never waits on
// someone else's memset and never sees storage that is not yet clear.
#include "graphics_pipeline/low_level_renderer/atlas_storage_pool.h"

#include "hal/image_argb_32.h"
#include "platform/sk_bitmap.h"

#include <algorithm>
#include <cstring>

namespace Wexo_ostrel {
namespace Map_renderer {

Atlas_storage_pool::Atlas_storage_pool(std::size_t capacity) : capacity_(capacity) {}

std::shared_ptr<HAL::Image_ARGB_32> Atlas_storage_pool::take(int width, int height)
{
  std::shared_ptr<SkBitmap> bitmap;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = std::find_if(kept_.begin(), kept_.end(), [&](const auto& b) {
      return b->width() == width && b->height() == height;
    });
    if (it != kept_.end()) {
      bitmap = std::move(*it);
      kept_.erase(it);
    }
  }
  if (bitmap)
    return HAL::Image_ARGB_32::create(std::move(bitmap));
  return HAL::Image_ARGB_32::create(width, height);
}

void Atlas_storage_pool::give_back(std::shared_ptr<HAL::Image_ARGB_32> image,
                                   const std::vector<Rect>& drawn)
{
  if (!image || image.use_count() != 1)
    return;
  std::shared_ptr<SkBitmap> bitmap = image->sk_bitmap();
  image.reset();
  // Held elsewhere (a copy of the image's bitmap pointer): its pixels may
  // still be read or written, so they are not reused.
  if (!bitmap || bitmap.use_count() != 1 || bitmap->config() != SkBitmap::kARGB_8888_Config)
    return;
  auto* pixels = static_cast<unsigned char*>(bitmap->getPixels());
  if (!pixels)
    return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (kept_.size() >= capacity_)
      return;
  }
  const int width = bitmap->width(), height = bitmap->height();
  const std::size_t row_bytes = bitmap->rowBytes();
  for (const Rect& r : drawn) {
    const int top = std::max(r.top, 0), bottom = std::min(r.bottom, height);
    const int left = std::max(r.left, 0), right = std::min(r.right, width);
    if (left >= right)
      continue;
    for (int y = top; y < bottom; ++y)
      std::memset(pixels + std::size_t(y) * row_bytes + std::size_t(left) * 4, 0,
                  std::size_t(right - left) * 4);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (kept_.size() < capacity_)
    kept_.push_back(std::move(bitmap));
}

std::size_t Atlas_storage_pool::kept() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return kept_.size();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel

// Pixel storage that destroyed glyph atlases give back for new ones. A new
// atlas of fresh memory makes the kernel fault in and clear every page of
// its 8 MiB on first touch; a kept one was cleared where its packer drew,
// so it starts transparent at the cost of its glyphs' pixels only. The pool keeps
// a bounded number of images, is safe to use from several threads, and
// frees what it keeps when its owner drops it (atlases hold it weakly).
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

class SkBitmap;

namespace Wexo_ostrel {
namespace HAL {
class Image_ARGB_32;
}

namespace Map_renderer {

class Atlas_storage_pool {
public:
  // Keeps at most `capacity` images.
  explicit Atlas_storage_pool(std::size_t capacity);

  // A transparent image of this size: kept storage of the same size when
  // there is some, else new. Null when no storage can be had.
  std::shared_ptr<HAL::Image_ARGB_32> take(int width, int height);

  // A rectangle of pixels, rows [top, bottom) by columns [left, right).
  struct Rect {
    int top, left, bottom, right;
  };

  // Keeps `image`'s pixels when nothing else holds the image or its
  // bitmap and there is room; first clears `drawn`, the only pixels
  // written since it was transparent.
  void give_back(std::shared_ptr<HAL::Image_ARGB_32> image, const std::vector<Rect>& drawn);

  std::size_t kept() const;

private:
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<SkBitmap>> kept_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel

// The stack of bitmaps of one canvas draw request. A layer's opacity is
// baked into its premultiplied pixels once, so compositing needs no paint,
// and finished slices fold into the first of their run as they arrive.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/exception.h"
#include "map_renderer/canvas_layer.h"
#include "platform/sk_bitmap.h"
#include "platform/sk_canvas.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Sandwich = Canvas_layer::Render_properties::Image_sandwich;

namespace {

[[noreturn]] void throw_allocation_failure()
{
  throw Common::Internal_error_exception("Failed to allocate bitmap pixels.",
                                         Common::component_map_renderer);
}

std::shared_ptr<SkBitmap> new_bitmap(int width, int height)
{
  auto bitmap = std::make_shared<SkBitmap>();
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, width, height);
  if (!bitmap->allocPixels())
    throw_allocation_failure();
  return bitmap;
}

// Every byte times k / 256: premultiplied pixels scale alpha and colour
// alike. Eight bytes at a time in two multiplies: the even and the odd
// bytes each sit in a 16-bit lane, where byte * k (k at most 256) cannot
// carry into the next lane.
void scale_bytes(const std::uint8_t* from, std::uint8_t* to, std::size_t size, unsigned k)
{
  constexpr std::uint64_t lanes = 0x00FF00FF00FF00FFull;
  const std::uint64_t factor = k;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, from + i, 8);
    const std::uint64_t even = (((w & lanes) * factor) >> 8) & lanes;
    const std::uint64_t odd = (((w >> 8) & lanes) * factor) & ~lanes;
    w = even | odd;
    std::memcpy(to + i, &w, 8);
  }
  for (; i < size; ++i)
    to[i] = std::uint8_t((from[i] * k) >> 8);
}

} // namespace

void Sandwich::Slice::set_image(const std::shared_ptr<SkBitmap>& new_image, bool is_partial)
{
  if (new_image) {
    image = new_image;
    partial = is_partial;
    finished_empty = false;
  } else {
    image.reset();
    partial = false;
    finished_empty = true;
  }
}

Sandwich::Image_sandwich(std::int32_t width, std::int32_t height, std::size_t slice_count)
    : width_(width), height_(height), slices_(slice_count)
{
}

bool Sandwich::complete() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return complete_;
}

Sandwich::Slice Sandwich::slice(std::size_t index) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return slices_.at(index);
}

void Sandwich::set_slice_opacity(std::size_t index, float opacity)
{
  // NaN and negative opacities draw nothing rather than an undefined scale.
  opacity = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < slices_.size())
    slices_[index].opacity = opacity;
}

int Sandwich::set_image_slice(std::shared_ptr<SkBitmap> image, unsigned index, bool partial)
{
  float opacity;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= slices_.size()) {
      int pending = 0;
      for (const Slice& s : slices_)
        pending += s.pending() ? 1 : 0;
      return pending;
    }
    opacity = slices_[index].opacity;
  }

  // Pixels are scaled and copied outside the lock; a partial image is
  // copied so that the layer can go on drawing into its own bitmap.
  if (image && !image->isNull()) {
    const auto* from = static_cast<const std::uint8_t*>(image->getPixels());
    const std::size_t size = image->getSize();
    std::shared_ptr<SkBitmap> target = image;
    if (partial) {
      target = std::make_shared<SkBitmap>();
      target->setConfig(SkBitmap::kARGB_8888_Config, image->width(), image->height(),
                        image->rowBytes());
      if (!target->allocPixels())
        throw_allocation_failure();
    }
    auto* to = static_cast<std::uint8_t*>(target->getPixels());
    if (opacity < 1.0f)
      scale_bytes(from, to, size, (unsigned(opacity * 255.0) + 1) & 0xFFFFu);
    else if (partial)
      std::memcpy(to, from, size);
    image = std::move(target);
  }

  std::lock_guard<std::mutex> lock(mutex_);
  slices_[index].set_image(image, partial);
  const int pending = merge_ajacent_();
  if (pending == 0)
    complete_ = true;
  if (partial) {
    // Only one of several layers drawing at once drives the progressive
    // refreshes of the shown image.
    if (slices_[index].skip_progressive_refresh)
      slices_[index].skip_progressive_refresh = false;
    else
      for (std::size_t i = 0; i < slices_.size(); ++i)
        if (i != index)
          slices_[i].skip_progressive_refresh = true;
  }
  return pending;
}

int Sandwich::merge_ajacent_()
{
  Slice* accumulator = nullptr;
  int pending = 0;
  for (Slice& s : slices_) {
    if (s.pending()) {
      accumulator = nullptr;
      ++pending;
    } else if (s.image) {
      if (!accumulator) {
        accumulator = &s;
      } else {
        SkCanvas(*accumulator->image).drawBitmap(*s.image, 0, 0);
        s.set_image(nullptr, false);
      }
    }
  }
  return pending;
}

std::shared_ptr<SkBitmap> Sandwich::get_flattened_image() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<const SkBitmap*> present;
  std::shared_ptr<SkBitmap> only;
  for (const Slice& s : slices_) {
    if (s.image) {
      if (complete_)
        return s.image;
      present.push_back(s.image.get());
      only = s.image;
    }
  }
  if (present.size() <= 1)
    return only;
  auto flat = new_bitmap(width_, height_);
  SkCanvas canvas(*flat);
  canvas.clear(0);
  for (const SkBitmap* b : present)
    canvas.drawBitmap(*b, 0, 0);
  return flat;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel

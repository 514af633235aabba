// In-memory bitmaps and the vertical flip that turns top-down bitmap rows
// into GL's bottom-up texture rows.
#include "hal/bitmap.h"

#include "platform/system_log.h"

#include <cstring>
#include <new>

namespace Wexo_ostrel {
namespace HAL {

// Negative sizes become 0, so (-3, 5) gives width 0, height 5 and no pixels. The buffer size is
// computed from width_ and height_, so both must be declared before pixels_ in the class.
Pixel_bitmap::Pixel_bitmap(int width, int height)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
      pixels_(std::size_t(width_) * std::size_t(height_), 0u)
{
}

// Copies whole rows in reverse order: with height 3, target row 0 takes source row 2. The source
// must hold 4 bytes per pixel with no padding between rows.
std::shared_ptr<Bitmap> create_mirrored_bitmap(const std::shared_ptr<Bitmap>& bitmap)
{
  if (!bitmap)
    return nullptr;
  std::shared_ptr<Pixel_bitmap> mirrored;
  try {
    mirrored = std::make_shared<Pixel_bitmap>(bitmap->width(), bitmap->height());
  } catch (const std::bad_alloc&) {
    Platform::log_print(Platform::log_error, "Ostrel",
                        "create_mirrored_bitmap_ FAILED to allocate memory");
    return nullptr;
  }
  const int width = mirrored->width(), height = mirrored->height();
  const auto* source = static_cast<const unsigned char*>(bitmap->pixels());
  // A source without pixels still gives a zero-filled bitmap of its size, not null.
  if (!source || width == 0 || height == 0)
    return mirrored;
  const std::size_t row_bytes = std::size_t(width) * 4;
  auto* target = reinterpret_cast<unsigned char*>(mirrored->mutable_pixels());
  for (int row = 0; row < height; ++row)
    std::memcpy(target + std::size_t(row) * row_bytes,
                source + std::size_t(height - 1 - row) * row_bytes, row_bytes);
  return mirrored;
}

} // namespace HAL
} // namespace Wexo_ostrel

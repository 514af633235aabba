// The 32-bit premultiplied bitmap textures are made from. The 2D kit's
// bitmap plugs in behind this interface; Pixel_bitmap is the plain in-memory
// one used for mirrored copies and by code without the kit.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {

class Bitmap {
public:
  virtual ~Bitmap() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // width x height 32-bit pixels, rows top-down and tightly packed; bytes
  // in memory order R, G, B, A.
  virtual const void* pixels() const = 0;
};

class Pixel_bitmap : public Bitmap {
public:
  // Transparent black.
  Pixel_bitmap(int width, int height);

  int width() const override { return width_; }
  int height() const override { return height_; }
  const void* pixels() const override { return pixels_.data(); }
  std::uint32_t* mutable_pixels() { return pixels_.data(); }
  // Pixel (x, y) with y counted from the top.
  std::uint32_t& at(int x, int y)
  {
    return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
  }

private:
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
};

// A new bitmap whose row r is row height - 1 - r of `bitmap`; empty for an
// empty argument or when the memory cannot be had (which is logged).
std::shared_ptr<Bitmap> create_mirrored_bitmap(const std::shared_ptr<Bitmap>& bitmap);

} // namespace HAL
} // namespace Wexo_ostrel

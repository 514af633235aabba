// The 2D-kit stand-in's bitmap: 32-bit premultiplied pixels whose bytes are
// red, green, blue, alpha in memory, rows top to bottom, `rowBytes` apart,
// or 8-bit alpha-only pixels (masks) with rows padded to four bytes.
// Pixel storage is shared between copies of a bitmap (copying a bitmap does
// not copy its pixels); `copyTo` makes a separate copy.
#pragma once

#include "platform/sk_types.h"

#include <cstddef>
#include <cstdint>
#include <memory>

typedef union pixman_image pixman_image_t;

class SkBitmap {
public:
  enum Config { kNo_Config, kA8_Config, kARGB_8888_Config };

  // Largest pixel storage a bitmap takes, in bytes: sizes are 32-bit
  // signed in the callers' arithmetic.
  static constexpr std::size_t kMaxByteSize = 0x7FFFFFFF;
  // Drawing works in 16.16 fixed point, which bounds either side.
  static constexpr int kMaxDimension = 32767;

  SkBitmap() = default;

  // Drops the pixels. A negative or too large size, or row bytes below
  // width x 4 (other than 0, which picks width x 4), leave a bitmap of no
  // configuration and size 0 x 0. Row bytes are rounded up to whole pixels.
  void setConfig(Config config, int width, int height, std::size_t rowBytes = 0);
  // New, uninitialised pixel storage for the configuration; false (and no
  // pixels) when there is no configuration, the size is empty or too
  // large, or the memory cannot be had.
  bool allocPixels();
  // As allocPixels, the pixels all zero (transparent): large blocks come
  // from the system already zeroed, so this costs less than clearing; the
  // whole huge pages inside a large block are asked for as huge pages,
  // where the system has them, so first writes fault far less often.
  bool allocZeroedPixels();
  // Points the bitmap at memory the caller owns and keeps alive, at least
  // rowBytes() x height() bytes; null detaches the pixels.
  void setPixels(void* pixels);
  // Drops pixels and configuration.
  void reset();

  Config config() const { return config_; }
  int width() const { return width_; }
  int height() const { return height_; }
  std::size_t rowBytes() const { return row_bytes_; }
  int bytesPerPixel() const
  {
    return config_ == kARGB_8888_Config ? 4 : config_ == kA8_Config ? 1 : 0;
  }
  // rowBytes() x height().
  std::size_t getSize() const { return row_bytes_ * std::size_t(height_); }
  void* getPixels() const;
  // No pixel storage.
  bool isNull() const { return getPixels() == nullptr; }
  // Zero width or height.
  bool empty() const { return width_ == 0 || height_ == 0; }
  // Null out of range or for another configuration.
  std::uint32_t* getAddr32(int x, int y) const;
  std::uint8_t* getAddr8(int x, int y) const;

  // Pixel memory never moves while a bitmap holds it; the pair is kept so
  // callers can bracket their access as they do on the device.
  void lockPixels() const {}
  void unlockPixels() const {}

  // Every pixel set to the colour, premultiplied (its alpha alone in A8).
  void eraseARGB(U8CPU a, U8CPU r, U8CPU g, U8CPU b) const;
  void eraseColor(SkColor color) const
  {
    eraseARGB(SkColorGetA(color), SkColorGetR(color), SkColorGetG(color), SkColorGetB(color));
  }

  // A new 8888 bitmap of this size with rows of width x 4 bytes and these
  // pixels; false (dst untouched) without pixels or memory.
  bool copyTo(SkBitmap* dst) const;

  // The pixman image over the pixels, for the canvas; null without pixels.
  pixman_image_t* pixman_image_() const;

private:
  struct Storage;

  bool alloc_pixels_(bool zeroed);

  Config config_ = kNo_Config;
  int width_ = 0;
  int height_ = 0;
  std::size_t row_bytes_ = 0;
  std::shared_ptr<Storage> storage_;
};

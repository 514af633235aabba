// Bitmap storage: pixels held in (or lent to) a pixman image of the byte
// order red, green, blue, alpha, so the canvas composites them in place.
#include "platform/sk_bitmap.h"

#include "huge_page_advice.h"

#include <pixman.h>

#include <cstdlib>
#include <cstring>

// Held through a shared_ptr, so the destructor runs once the last holder lets go.
struct SkBitmap::Storage {
  void* pixels = nullptr;
  // False for pixels lent through setPixels, which stay the lender's to free.
  bool owned = false;
  // Bytes over which huge pages were asked for; 0 when they were not.
  std::size_t huge_page_bytes = 0;
  pixman_image_t* image = nullptr;

  // The order matters: the image points into the pixels without owning them, so it goes first, and
  // the advice must be withdrawn while the block is still allocated.
  ~Storage()
  {
    if (image)
      pixman_image_unref(image);
    if (huge_page_bytes != 0)
      Wexo_ostrel::Platform::withdraw_huge_page_advice(pixels, huge_page_bytes);
    if (owned)
      std::free(pixels);
  }
};

void SkBitmap::reset()
{
  config_ = kNo_Config;
  width_ = height_ = 0;
  row_bytes_ = 0;
  storage_.reset();
}

// Rejected arguments leave the bitmap reset, with kNo_Config, so a later allocPixels returns
// false. Earlier pixels are dropped either way.
void SkBitmap::setConfig(Config config, int width, int height, std::size_t rowBytes)
{
  reset();
  if ((config != kARGB_8888_Config && config != kA8_Config) || width < 0 || height < 0 ||
      width > kMaxDimension || height > kMaxDimension)
    return;
  const std::size_t tight = std::size_t(width) * (config == kA8_Config ? 1 : 4);
  if (rowBytes == 0)
    rowBytes = tight;
  // Pixman wants strides in whole 32-bit words. An A8 row 5 pixels wide is 5 bytes tight and
  // becomes 8; an ARGB row of 5 is 20 and stays so.
  rowBytes = (rowBytes + 3) & ~std::size_t(3);
  if (rowBytes < tight || rowBytes * std::size_t(height) > kMaxByteSize)
    return;
  config_ = config;
  width_ = width;
  height_ = height;
  row_bytes_ = rowBytes;
}

namespace {

pixman_image_t* make_image(SkBitmap::Config config, int width, int height, void* pixels,
                           std::size_t row_bytes)
{
  return pixman_image_create_bits(config == SkBitmap::kA8_Config ? PIXMAN_a8 : PIXMAN_a8b8g8r8,
                                  width, height, static_cast<std::uint32_t*>(pixels),
                                  int(row_bytes));
}

} // namespace

bool SkBitmap::allocPixels()
{
  return alloc_pixels_(false);
}

bool SkBitmap::allocZeroedPixels()
{
  return alloc_pixels_(true);
}

// The old storage goes first, so a failed call leaves no pixels at all. The new one is stored only
// once complete.
bool SkBitmap::alloc_pixels_(bool zeroed)
{
  storage_.reset();
  if (config_ == kNo_Config || empty())
    return false;
  auto storage = std::make_shared<Storage>();
  storage->pixels = zeroed ? std::calloc(1, getSize()) : std::malloc(getSize());
  if (!storage->pixels)
    return false;
  // Set before the image is made, so that the destructor frees the block if make_image fails.
  storage->owned = true;
  // Cleared bitmaps are the ones first written piece by piece (glyph
  // atlases above all), so theirs are the faults worth saving.
  if (zeroed && Wexo_ostrel::Platform::advise_huge_pages(storage->pixels, getSize()))
    storage->huge_page_bytes = getSize();
  storage->image = make_image(config_, width_, height_, storage->pixels, row_bytes_);
  if (!storage->image)
    return false;
  storage_ = std::move(storage);
  return true;
}

// The lent block must span row_bytes_ times the height and outlive every holder of this storage.
// Null just detaches the current pixels.
void SkBitmap::setPixels(void* pixels)
{
  storage_.reset();
  if (!pixels || config_ == kNo_Config)
    return;
  auto storage = std::make_shared<Storage>();
  storage->pixels = pixels;
  // Without an area there is no image: getPixels returns the lent pointer while pixman_image_
  // returns null.
  if (!empty()) {
    storage->image = make_image(config_, width_, height_, pixels, row_bytes_);
    if (!storage->image)
      return;
  }
  storage_ = std::move(storage);
}

void* SkBitmap::getPixels() const
{
  return storage_ ? storage_->pixels : nullptr;
}

pixman_image_t* SkBitmap::pixman_image_() const
{
  return storage_ ? storage_->image : nullptr;
}

std::uint32_t* SkBitmap::getAddr32(int x, int y) const
{
  auto* base = static_cast<unsigned char*>(getPixels());
  if (!base || config_ != kARGB_8888_Config || x < 0 || y < 0 || x >= width_ || y >= height_)
    return nullptr;
  return reinterpret_cast<std::uint32_t*>(base + std::size_t(y) * row_bytes_ + std::size_t(x) * 4);
}

std::uint8_t* SkBitmap::getAddr8(int x, int y) const
{
  auto* base = static_cast<unsigned char*>(getPixels());
  if (!base || config_ != kA8_Config || x < 0 || y < 0 || x >= width_ || y >= height_)
    return nullptr;
  return base + std::size_t(y) * row_bytes_ + std::size_t(x);
}

// Const because only the storage's pixels change, so every bitmap sharing that storage sees the
// new colour.
void SkBitmap::eraseARGB(U8CPU a, U8CPU r, U8CPU g, U8CPU b) const
{
  auto* base = static_cast<unsigned char*>(getPixels());
  if (!base)
    return;
  a &= 0xFF;
  if (config_ == kA8_Config) {
    for (int y = 0; y < height_; ++y)
      std::memset(base + std::size_t(y) * row_bytes_, int(a), std::size_t(width_));
    return;
  }
  // Colours are stored premultiplied, rounded down: at alpha 128, a channel of 100 becomes 12800 /
  // 255 = 50.
  auto premultiply = [a](U8CPU c) { return (c & 0xFF) * a / 255u; };
  const unsigned char pixel[4] = {
      static_cast<unsigned char>(premultiply(r)), static_cast<unsigned char>(premultiply(g)),
      static_cast<unsigned char>(premultiply(b)), static_cast<unsigned char>(a)};
  std::uint32_t word;
  std::memcpy(&word, pixel, 4);
  // The word is zero exactly when alpha is 0, whatever the colour asked for, as premultiplying
  // then clears each channel.
  if (word == 0 && row_bytes_ == std::size_t(width_) * 4) {
    // Rows without padding clear in one call.
    std::memset(base, 0, row_bytes_ * std::size_t(height_));
    return;
  }
  for (int y = 0; y < height_; ++y) {
    unsigned char* row = base + std::size_t(y) * row_bytes_;
    if (word == 0) {
      std::memset(row, 0, std::size_t(width_) * 4);
      continue;
    }
    for (int x = 0; x < width_; ++x)
      std::memcpy(row + std::size_t(x) * 4, &word, 4);
  }
}

// The copy is built aside and moved in last, so a failure leaves dst as it was, and dst may be
// this bitmap itself.
bool SkBitmap::copyTo(SkBitmap* dst) const
{
  if (!dst || isNull() || empty() || config_ != kARGB_8888_Config)
    return false;
  SkBitmap copy;
  copy.setConfig(kARGB_8888_Config, width_, height_);
  if (!copy.allocPixels())
    return false;
  const auto* from = static_cast<const unsigned char*>(getPixels());
  auto* to = static_cast<unsigned char*>(copy.getPixels());
  // The copy's rows are tight: 5 pixels take 20 bytes there even if the source's stride is 32, and
  // then rows must be copied singly.
  const std::size_t row = std::size_t(width_) * 4;
  if (row == row_bytes_) {
    std::memcpy(to, from, getSize());
  } else {
    for (int y = 0; y < height_; ++y)
      std::memcpy(to + std::size_t(y) * row, from + std::size_t(y) * row_bytes_, row);
  }
  *dst = std::move(copy);
  return true;
}

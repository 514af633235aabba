// Fuzz target: bytes decoded as an image, the way tiles, attachments and
// picture markers arrive. A decoded bitmap must be well formed and
// premultiplied, must read back byte for byte once written as PNG, and
// must be writable as JPEG; a refused stream must leave the bitmap alone.
#include "platform/sk_image_codec.h"

#include "fuzz_support.h"

#include <cstdint>
#include <vector>

using fuzz_support::check;
using fuzz_support::same_pixels;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // An exact copy, so that a read past the end reaches the address checker.
  const std::vector<unsigned char> bytes(data, data + size);
  SkBitmap bitmap;
  if (!SkImageDecoder::DecodeMemory(bytes.data(), bytes.size(), &bitmap)) {
    check(bitmap.isNull());
    return 0;
  }
  check(bitmap.config() == SkBitmap::kARGB_8888_Config && bitmap.getPixels());
  check(bitmap.width() > 0 && bitmap.height() > 0 &&
        bitmap.width() <= SkImageDecoder::kMaxDimension &&
        bitmap.height() <= SkImageDecoder::kMaxDimension &&
        std::size_t(bitmap.width()) * std::size_t(bitmap.height()) <= SkImageDecoder::kMaxPixels);
  for (int y = 0; y < bitmap.height(); ++y) {
    const auto* p = reinterpret_cast<const unsigned char*>(bitmap.getAddr32(0, y));
    for (int x = 0; x < bitmap.width(); ++x, p += 4)
      check(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3]);
  }
  std::vector<unsigned char> png;
  check(SkImageEncoder::EncodeData(bitmap, SkImageEncoder::kPNG_Type, 100, &png));
  SkBitmap again;
  check(SkImageDecoder::DecodeMemory(png.data(), png.size(), &again));
  check(same_pixels(bitmap, again));
  std::vector<unsigned char> jpeg;
  check(SkImageEncoder::EncodeData(bitmap, SkImageEncoder::kJPEG_Type, int(size % 101), &jpeg));
  return 0;
}

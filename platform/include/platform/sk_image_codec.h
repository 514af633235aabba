// The 2D-kit stand-in's image decoding and encoding: PNG and JPEG, in
// memory and in files. Decoded images always come out as 8888 bitmaps with
// premultiplied colour. Decoding refuses images above kMaxPixels pixels or
// kMaxDimension on a side, and any damaged stream, without crashing.
#pragma once

#include "platform/sk_bitmap.h"

#include <cstddef>
#include <vector>

class SkImageDecoder {
public:
  enum Format { kUnknown_Format, kJPEG_Format, kPNG_Format };

  static constexpr std::size_t kMaxPixels = std::size_t(1) << 26;
  static constexpr int kMaxDimension = 16384;
  // Files larger than this are not read.
  static constexpr long kMaxFileBytes = 256L << 20;

  // The format the bytes start like, whether or not the rest decodes.
  static Format GetStreamFormat(const void* buffer, std::size_t size);
  // On success the bitmap gets a new configuration and pixels; on failure
  // it is left as it was. `format`, when given, receives what the bytes were.
  static bool DecodeMemory(const void* buffer, std::size_t size, SkBitmap* bitmap,
                           Format* format = nullptr);
  static bool DecodeFile(const char path[], SkBitmap* bitmap, Format* format = nullptr);
};

class SkImageEncoder {
public:
  enum Type { kJPEG_Type, kPNG_Type };

  // Quality 0 to 100 matters to JPEG only; JPEG drops the alpha, showing
  // the premultiplied colour as over black. False without pixels.
  static bool EncodeData(const SkBitmap& bitmap, Type type, int quality,
                         std::vector<unsigned char>* out);
  static bool EncodeFile(const char path[], const SkBitmap& bitmap, Type type, int quality);
};

// Format recognition, file reading and writing around the PNG and JPEG
// codecs. Files are read whole into memory first, so both codecs decode
// from one buffer with the same size limits.
#include "platform/sk_image_codec.h"

#include "sk_codecs.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace sk_codec {

// Tells PNG from JPEG by leading bytes and hands whole in-memory streams to the matching codec,
// within one shared limit on picture size. DecodeFile loads a file and ends in DecodeMemory, which
// picks the decoder through GetStreamFormat; EncodeFile runs EncodeData first and then writes its
// bytes out. Failures come back as false, and no state is kept between calls.
bool size_allowed(std::uint64_t width, std::uint64_t height)
{
  // Both sides are bounded before they are multiplied, so a huge claimed width cannot wrap the
  // pixel count round to a passing value.
  return width > 0 && height > 0 && width <= std::uint64_t(SkImageDecoder::kMaxDimension) &&
         height <= std::uint64_t(SkImageDecoder::kMaxDimension) &&
         width * height <= SkImageDecoder::kMaxPixels;
}

} // namespace sk_codec

SkImageDecoder::Format SkImageDecoder::GetStreamFormat(const void* buffer, std::size_t size)
{
  static const unsigned char png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  if (!bytes)
    return kUnknown_Format;
  if (size >= 8 && std::memcmp(bytes, png_signature, 8) == 0)
    return kPNG_Format;
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
    return kJPEG_Format;
  return kUnknown_Format;
}

bool SkImageDecoder::DecodeMemory(const void* buffer, std::size_t size, SkBitmap* bitmap,
                                  Format* format)
{
  const Format found = GetStreamFormat(buffer, size);
  // Reported before the bitmap is checked, so a call with a null bitmap returns false but still
  // names the format.
  if (format)
    *format = found;
  if (!bitmap)
    return false;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  switch (found) {
  case kPNG_Format:
    return sk_codec::decode_png(bytes, size, bitmap);
  case kJPEG_Format:
    return sk_codec::decode_jpeg(bytes, size, bitmap);
  default:
    return false;
  }
}

namespace {

struct File_closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, File_closer>;

} // namespace

bool SkImageDecoder::DecodeFile(const char path[], SkBitmap* bitmap, Format* format)
{
  if (format)
    *format = kUnknown_Format;
  if (!path || !bitmap)
    return false;
  File file(std::fopen(path, "rb"));
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
    return false;
  const long size = std::ftell(file.get());
  // ftell gives -1 on failure, so the lower bound refuses that as well as an empty file before the
  // size becomes a vector length.
  if (size <= 0 || size > kMaxFileBytes || std::fseek(file.get(), 0, SEEK_SET) != 0)
    return false;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    return false;
  return DecodeMemory(bytes.data(), bytes.size(), bitmap, format);
}

bool SkImageEncoder::EncodeData(const SkBitmap& bitmap, Type type, int quality,
                                std::vector<unsigned char>* out)
{
  if (!out || bitmap.isNull() || bitmap.empty() || bitmap.config() != SkBitmap::kARGB_8888_Config)
    return false;
  // Encoding into a local vector leaves out as it was when the codec fails.
  std::vector<unsigned char> bytes;
  const bool ok = type == kPNG_Type ? sk_codec::encode_png(bitmap, &bytes)
                                    : sk_codec::encode_jpeg(bitmap, quality, &bytes);
  if (!ok)
    return false;
  *out = std::move(bytes);
  return true;
}

bool SkImageEncoder::EncodeFile(const char path[], const SkBitmap& bitmap, Type type, int quality)
{
  if (!path)
    return false;
  std::vector<unsigned char> bytes;
  // Encoding comes before fopen, whose "wb" mode would empty an existing file even for a bitmap
  // that cannot be encoded.
  if (!EncodeData(bitmap, type, quality, &bytes))
    return false;
  File file(std::fopen(path, "wb"));
  if (!file)
    return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    return false;
  // release keeps File_closer from closing the handle a second time. Buffered bytes may reach the
  // file only here, so the result of fclose counts towards success.
  return std::fclose(file.release()) == 0;
}

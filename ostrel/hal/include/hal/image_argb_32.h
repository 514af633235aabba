// The engine's one CPU raster image: a 32-bit premultiplied picture in a
// kit bitmap (bytes red, green, blue, alpha), which symbols, tiles,
// overlays and pictures carry around as shared pointers. It decodes and
// encodes PNG and JPEG, edits its pixels in place, and keeps an MD5 digest
// of them that callers use as the picture's identity. Every change made
// through this class resets the digest; changes a holder of the shared
// bitmap makes directly are not seen, and such a holder resets nothing.
// Not thread-safe: holders that share an image serialise access.
#pragma once

#include "common/md5.h"
#include "platform/sk_bitmap.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {

class Image_ARGB_32 {
  struct Private_key {
    explicit Private_key() = default;
  };

public:
  // Straight (not premultiplied) colour.
  struct color {
    unsigned char alpha = 0;
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
  };

  // Layout of one source pixel of raw imports.
  enum Input_color_format : int {
    rgb = 0,
    rgba = 1,
    argb = 2,
    bgr = 3,
    bgra = 4,
    abgr = 5,
    gray = 6,
    gray_alpha = 7,
    alpha_gray = 8
  };

  // What the image was decoded from (the memory-block create only).
  enum Encoded_format : int { encoded_unknown = 0, encoded_jpeg = 1, encoded_png = 2 };
  // Encoder types of get_encoded_data and get_raw_encoded_data.
  enum Encoder_type : int { jpeg_encoder = 0, png_encoder = 1 };

  // Over a new empty bitmap: no data, width and height 0.
  static std::shared_ptr<Image_ARGB_32> create();
  // Transparent black; without data when the pixels cannot be had.
  static std::shared_ptr<Image_ARGB_32> create(int width, int height);
  // Base64 text of an encoded image; without data when it does not decode.
  static std::shared_ptr<Image_ARGB_32> create(const std::string& text);
  // Encoded bytes; records their format.
  static std::shared_ptr<Image_ARGB_32> create(const void* data, unsigned int size);
  // Shares the bitmap, no copy.
  static std::shared_ptr<Image_ARGB_32> create(std::shared_ptr<SkBitmap> bitmap);
  // Raw pixels, rows `stride` bytes apart. Null for null pixels, a size
  // below 1, a stride shorter than a row of source pixels, an unknown
  // format, or when the memory cannot be had.
  static std::shared_ptr<Image_ARGB_32> create(int width, int height, int stride,
                                               Input_color_format format, const void* pixels);

  explicit Image_ARGB_32(Private_key);
  Image_ARGB_32(Private_key, std::shared_ptr<SkBitmap> bitmap);
  // A copy owns new pixels; copying an image without data gives one
  // without a bitmap.
  Image_ARGB_32(const Image_ARGB_32& other);
  Image_ARGB_32& operator=(const Image_ARGB_32& other);
  virtual ~Image_ARGB_32() = default;

  // Shares the bitmap when it has pixels and a size; false otherwise.
  bool set_from_sk_bitmap(std::shared_ptr<SkBitmap> bitmap);
  const std::shared_ptr<SkBitmap>& sk_bitmap() const { return bitmap_; }

  // -1 when there is no bitmap.
  int width() const;
  int height() const;
  bool has_data() const;
  // width x height x 4; 0 without data.
  int byte_count() const;
  int encoded_format() const { return encoded_format_; }
  int jpeg_compression_quality() const { return jpeg_quality_; }
  void set_jpeg_compression_quality(int quality) { jpeg_quality_ = quality; }

  // Every pixel set to the colour, premultiplied.
  void fill(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha);
  // The first `length` pixel bytes, rows packed; false (nothing copied) for
  // a length outside 0 ... byte_count().
  bool copy_pixel_data(void* destination, int length) const;
  // Exactly byte_count() bytes, rows packed; false otherwise.
  bool set_pixel_data(const void* source, int length);
  // All of the other image's bytes, `offset` bytes after this image's first
  // (both taken with rows packed). False for a negative offset or when they
  // would run past the end.
  bool copy_other_image_data_into_image(const std::shared_ptr<Image_ARGB_32>& other, int offset);

  // MD5 of the pixel bytes, rows packed; computed once per pixel state. All
  // zeros without data.
  Common::MD5::Digest checksum();

  // Takes the other's pixels (new bitmap), encoded format, quality and
  // digest; nothing when the other has no data.
  void copy(const Image_ARGB_32& other);
  std::shared_ptr<Image_ARGB_32> clone() const;

  // Pixels whose stored (premultiplied) bytes equal `from` become `to`,
  // premultiplied.
  void substitute_colors(const color& from, const color& to);
  // Turns the image into the soft white outline drawn behind a symbol: its
  // alpha dilated and blurred by ceil(halo size / 2). False, unchanged, for
  // sizes of -2 or less, not finite, or too large for a pixel radius.
  bool convert_to_halo(float halo_size);
  // Source-over, unfiltered, the other's top-left at x = column, y = row.
  bool draw_other_image_into_image(const std::shared_ptr<Image_ARGB_32>& other, int row, int column,
                                   int = 0, int = 0);
  // The other's pixels written over this image's, unblended, the other's
  // top-left at x = column, y = row, clipped to this image: source-over
  // onto pixels known to be transparent, without the canvas.
  bool copy_other_image_into_image(const std::shared_ptr<Image_ARGB_32>& other, int row,
                                   int column);
  // Bilinear resampling to the new size.
  void scale(int width, int height);
  // Upside down.
  bool flip();

  bool load(const std::string& path);
  // PNG file.
  bool save(const std::string& path) const;
  // Base64 of the encoded image, JPEG at the stored quality.
  bool get_encoded_data(int encoder_type, std::string& text) const;
  std::vector<std::int8_t> get_raw_encoded_data(int encoder_type) const;

  // Swaps red and blue of every pixel in place.
  static void convert_to_BGRA(std::shared_ptr<SkBitmap>& bitmap);

private:
  void swap_red_and_blue_(std::shared_ptr<SkBitmap>& bitmap);
  std::shared_ptr<SkBitmap> create_mirrored_bitmap_() const;
  bool encode_(int encoder_type, int quality, std::vector<unsigned char>& bytes) const;
  void reset_checksum_() { checksum_ = {}; }

  std::shared_ptr<SkBitmap> bitmap_;
  Common::MD5::Digest checksum_;
  int encoded_format_ = encoded_unknown;
  int jpeg_quality_ = 100;
};

} // namespace HAL
} // namespace Wexo_ostrel

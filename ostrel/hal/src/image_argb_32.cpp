// The raster image: factories, pixel edits, the digest and the codecs.
// Pixel bytes are always walked row by row at the bitmap's row bytes,
// because a bitmap shared in from outside may pad its rows; "packed"
// offsets and lengths count only the width x 4 bytes of each row.
#include "hal/image_argb_32.h"

#include "bitmap_mirror.h"
#include "common/base64.h"
#include "hal/image_argb_32_helper.h"
#include "platform/sk_canvas.h"
#include "platform/sk_image_codec.h"
#include "platform/system_log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace Wexo_ostrel {
namespace HAL {

namespace {

// Holds a 32-bit premultiplied image, stored as R, G, B, A bytes in a shared SkBitmap, and offers
// ways to make, edit, hash and encode it. The factories decode, import or adopt a bitmap; the
// edits then work on its rows through the small helpers below. Edits that change pixels call
// reset_checksum_(), because checksum() keeps its digest until then. An image may exist without
// pixels, so methods test has_data() or the bitmap pointer before they touch it.
constexpr const char* tag = "Ostrel";

// The product is formed in size_t, so that large images do not overflow an int. y is not checked,
// and the pointer is writable even for a const bitmap.
unsigned char* row_of(const SkBitmap& bitmap, int y)
{
  return static_cast<unsigned char*>(bitmap.getPixels()) + std::size_t(y) * bitmap.rowBytes();
}

std::size_t packed_row(const SkBitmap& bitmap)
{
  return std::size_t(bitmap.width()) * 4;
}

// Calls visit(row pointer, first packed byte, row length) for the part of
// each row that overlaps the packed byte range [begin, begin + length).
template <typename Visit>
void for_packed_range(const SkBitmap& bitmap, std::size_t begin, std::size_t length, Visit visit)
{
  // With rows of 8 packed bytes, begin 6 and length 4 give two visits: 2 bytes at the end of row 0
  // with position 0, then 2 at the start of row 1 with position 2. The range is not checked here;
  // callers compare it with byte_count() first.
  const std::size_t row_bytes = packed_row(bitmap);
  // A bitmap of width 0 would otherwise divide by zero below.
  if (row_bytes == 0)
    return;
  std::size_t position = begin;
  const std::size_t end = begin + length;
  while (position < end) {
    const std::size_t y = position / row_bytes, x = position % row_bytes;
    const std::size_t count = std::min(row_bytes - x, end - position);
    visit(row_of(bitmap, int(y)) + x, position - begin, count);
    position += count;
  }
}

// The pointer is taken afresh for each row, so padding is neither visited nor changed. visit may
// write the four bytes it is given.
template <typename Visit>
void for_each_pixel(const SkBitmap& bitmap, Visit visit)
{
  for (int y = 0; y < bitmap.height(); ++y) {
    unsigned char* p = row_of(bitmap, y);
    for (int x = 0; x < bitmap.width(); ++x, p += 4)
      visit(p);
  }
}

// Adding 1 to alpha makes both ends exact: alpha 255 returns the channel unchanged and alpha 0
// gives 0. Channel 255 at alpha 128 gives 129 * 255 >> 8 = 128.
unsigned char premultiply_import(unsigned channel, unsigned alpha)
{
  return static_cast<unsigned char>(((alpha + 1) * channel) >> 8);
}

// Rounds lower than the import form: channel 255 at alpha 128 gives 127, and at alpha 255 it gives
// 254. fill() therefore skips it for opaque colours.
unsigned char premultiply_fill(unsigned channel, unsigned alpha)
{
  return static_cast<unsigned char>((channel * alpha) >> 8);
}

// Source bytes per pixel of each import format, and its conversion.
int source_bytes(Image_ARGB_32::Input_color_format format)
{
  // Indexed by the enum value, so the entries must stay in the order of the enumerators, and the
  // format must be in range before the call.
  static const int bytes[] = {3, 4, 4, 3, 4, 4, 1, 2, 2};
  return bytes[format];
}

void import_pixel(Image_ARGB_32::Input_color_format format, const unsigned char* s,
                  unsigned char* d)
{
  using F = Image_ARGB_32;
  // Alpha starts opaque for the formats that carry none.
  unsigned r = 0, g = 0, b = 0, a = 255;
  switch (format) {
  case F::rgb:
    r = s[0], g = s[1], b = s[2];
    break;
  case F::rgba:
    r = s[0], g = s[1], b = s[2], a = s[3];
    break;
  case F::argb:
    a = s[0], r = s[1], g = s[2], b = s[3];
    break;
  case F::bgr:
    b = s[0], g = s[1], r = s[2];
    break;
  case F::bgra:
    b = s[0], g = s[1], r = s[2], a = s[3];
    break;
  case F::abgr:
    a = s[0], b = s[1], g = s[2], r = s[3];
    break;
  case F::gray:
    r = g = b = s[0];
    break;
  case F::gray_alpha:
    r = g = b = s[0], a = s[1];
    break;
  case F::alpha_gray:
    a = s[0], r = g = b = s[1];
    break;
  }
  // Formats without alpha are opaque, so their channels are stored as they came.
  const bool has_alpha = format != F::rgb && format != F::bgr && format != F::gray;
  d[0] = has_alpha ? premultiply_import(r, a) : static_cast<unsigned char>(r);
  d[1] = has_alpha ? premultiply_import(g, a) : static_cast<unsigned char>(g);
  d[2] = has_alpha ? premultiply_import(b, a) : static_cast<unsigned char>(b);
  d[3] = static_cast<unsigned char>(a);
}

// Sets only the size and format; the caller still has to allocate the pixels, and chooses whether
// they are zeroed.
std::shared_ptr<SkBitmap> new_8888(int width, int height)
{
  auto bitmap = std::make_shared<SkBitmap>();
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, width, height);
  return bitmap;
}

} // namespace

// ---- factories

Image_ARGB_32::Image_ARGB_32(Private_key) {}

Image_ARGB_32::Image_ARGB_32(Private_key, std::shared_ptr<SkBitmap> bitmap)
    : bitmap_(std::move(bitmap))
{
}

// The bitmap is empty but not null, which is what load() needs to decode into.
std::shared_ptr<Image_ARGB_32> Image_ARGB_32::create()
{
  return std::make_shared<Image_ARGB_32>(Private_key(), std::make_shared<SkBitmap>());
}

// A failed allocation is logged, yet an image is still returned; test has_data(), not the pointer,
// to learn whether it has pixels.
std::shared_ptr<Image_ARGB_32> Image_ARGB_32::create(int width, int height)
{
  auto bitmap = new_8888(width, height);
  if (!bitmap->allocZeroedPixels())
    Platform::log_print(Platform::log_error, tag, "FAILED to create_ Image_ARGB_32 dim %d x %d",
                        width, height);
  return std::make_shared<Image_ARGB_32>(Private_key(), std::move(bitmap));
}

// The result of the decoder is not passed on: the image is returned either way, and has_data()
// tells whether pixels arrived.
std::shared_ptr<Image_ARGB_32> Image_ARGB_32::create(const std::string& text)
{
  const std::string bytes = Common::base64_decode(text);
  auto bitmap = std::make_shared<SkBitmap>();
  SkImageDecoder::DecodeMemory(bytes.data(), bytes.size(), bitmap.get());
  return std::make_shared<Image_ARGB_32>(Private_key(), std::move(bitmap));
}

std::shared_ptr<Image_ARGB_32> Image_ARGB_32::create(const void* data, unsigned int size)
{
  auto bitmap = std::make_shared<SkBitmap>();
  SkImageDecoder::Format format = SkImageDecoder::kUnknown_Format;
  const bool decoded = SkImageDecoder::DecodeMemory(data, size, bitmap.get(), &format);
  auto image = std::make_shared<Image_ARGB_32>(Private_key(), std::move(bitmap));
  // The format is noted only after a successful decode; a format other than JPEG or PNG counts as
  // unknown.
  if (decoded)
    image->encoded_format_ = format == SkImageDecoder::kJPEG_Format  ? encoded_jpeg
                             : format == SkImageDecoder::kPNG_Format ? encoded_png
                                                                     : encoded_unknown;
  return image;
}

// Adopts the bitmap without copying pixels, so edits made in place are seen by whoever else holds
// it.
std::shared_ptr<Image_ARGB_32> Image_ARGB_32::create(std::shared_ptr<SkBitmap> bitmap)
{
  return std::make_shared<Image_ARGB_32>(Private_key(), std::move(bitmap));
}

std::shared_ptr<Image_ARGB_32> Image_ARGB_32::create(int width, int height, int stride,
                                                     Input_color_format format, const void* pixels)
{
  // The format range is tested before source_bytes() uses it as an index. The row length is
  // compared in 64 bits so that a huge width cannot wrap; an rgb image 10 wide needs a stride of
  // at least 30.
  if (!pixels || width < 1 || height < 1 || format < rgb || format > alpha_gray || stride < 0 ||
      std::int64_t(stride) < std::int64_t(width) * source_bytes(format))
    return nullptr;
  auto bitmap = new_8888(width, height);
  // No zeroing is needed, since the loop below writes each pixel.
  if (!bitmap->allocPixels())
    return nullptr;
  const auto* source = static_cast<const unsigned char*>(pixels);
  const int step = source_bytes(format);
  // The source advances by its stride, which skips any padding at the end of its rows.
  for (int y = 0; y < height; ++y, source += stride) {
    unsigned char* target = row_of(*bitmap, y);
    for (int x = 0; x < width; ++x)
      import_pixel(format, source + std::size_t(x) * std::size_t(step), target + x * 4);
  }
  return create(std::move(bitmap));
}

// ---- copies

Image_ARGB_32::Image_ARGB_32(const Image_ARGB_32& other)
{
  copy(other);
}

Image_ARGB_32& Image_ARGB_32::operator=(const Image_ARGB_32& other)
{
  if (this != &other)
    copy(other);
  return *this;
}

// The pixels go into a new bitmap that replaces the old one only when the copy succeeded. If the
// other image has no pixels or the copy fails, this image stays as it was. The digest can come
// along because the pixels are equal.
void Image_ARGB_32::copy(const Image_ARGB_32& other)
{
  if (!other.has_data())
    return;
  auto bitmap = std::make_shared<SkBitmap>();
  if (!other.bitmap_->copyTo(bitmap.get()))
    return;
  bitmap_ = std::move(bitmap);
  encoded_format_ = other.encoded_format_;
  jpeg_quality_ = other.jpeg_quality_;
  checksum_ = other.checksum_;
}

std::shared_ptr<Image_ARGB_32> Image_ARGB_32::clone() const
{
  return std::make_shared<Image_ARGB_32>(*this);
}

// ---- state

bool Image_ARGB_32::set_from_sk_bitmap(std::shared_ptr<SkBitmap> bitmap)
{
  // Refused bitmaps leave the present one and its digest in place.
  if (!bitmap || bitmap->isNull() || bitmap->empty())
    return false;
  bitmap_ = std::move(bitmap);
  reset_checksum_();
  return true;
}

int Image_ARGB_32::width() const
{
  // -1 means there is no bitmap at all, as opposed to a bitmap of width 0.
  return bitmap_ ? bitmap_->width() : -1;
}

int Image_ARGB_32::height() const
{
  return bitmap_ ? bitmap_->height() : -1;
}

bool Image_ARGB_32::has_data() const
{
  return bitmap_ && !bitmap_->isNull() && !bitmap_->empty();
}

// Counts packed bytes: 10 x 4 pixels give 160 even when the rows are padded. The offsets and
// lengths of the copying methods are checked against this number.
int Image_ARGB_32::byte_count() const
{
  return has_data() ? bitmap_->bytesPerPixel() * bitmap_->width() * bitmap_->height() : 0;
}

// ---- pixel edits

void Image_ARGB_32::fill(unsigned char red, unsigned char green, unsigned char blue,
                         unsigned char alpha)
{
  if (!has_data())
    return;
  // Opaque colours bypass the premultiplication, which would turn 255 into 254.
  const unsigned char pixel[4] = {alpha == 255 ? red : premultiply_fill(red, alpha),
                                  alpha == 255 ? green : premultiply_fill(green, alpha),
                                  alpha == 255 ? blue : premultiply_fill(blue, alpha), alpha};
  // memset repeats a single byte, so all four must be equal. White at alpha 128 becomes 127, 127,
  // 127, 128 and takes the other branch.
  if (pixel[0] == pixel[1] && pixel[0] == pixel[2] && pixel[0] == pixel[3]) {
    // Transparent, black and white fills: one memset per row.
    for (int y = 0; y < bitmap_->height(); ++y)
      std::memset(row_of(*bitmap_, y), pixel[0], packed_row(*bitmap_));
  } else {
    for_each_pixel(*bitmap_, [&pixel](unsigned char* p) { std::memcpy(p, pixel, 4); });
  }
  reset_checksum_();
}

bool Image_ARGB_32::copy_pixel_data(void* destination, int length) const
{
  // A length shorter than the image is allowed and copies that many leading packed bytes.
  if (!destination || length < 0 || length > byte_count())
    return false;
  auto* out = static_cast<unsigned char*>(destination);
  for_packed_range(*bitmap_, 0, std::size_t(length),
                   [out](const unsigned char* row, std::size_t at, std::size_t count) {
                     std::memcpy(out + at, row, count);
                   });
  return true;
}

bool Image_ARGB_32::set_pixel_data(const void* source, int length)
{
  // Unlike copy_pixel_data(), this takes only the exact length of the whole image.
  if (!source || !has_data() || length != byte_count())
    return false;
  const auto* in = static_cast<const unsigned char*>(source);
  for_packed_range(*bitmap_, 0, std::size_t(length),
                   [in](unsigned char* row, std::size_t at, std::size_t count) {
                     std::memcpy(row, in + at, count);
                   });
  reset_checksum_();
  return true;
}

// Writes the other image as one run of packed bytes starting at the byte offset, not as a
// rectangle; copy_other_image_into_image() places by row and column.
bool Image_ARGB_32::copy_other_image_data_into_image(const std::shared_ptr<Image_ARGB_32>& other,
                                                     int offset)
{
  if (!other || offset < 0)
    return false;
  // Added in 64 bits, so a large offset cannot wrap round and pass the test.
  const std::int64_t needed = std::int64_t(offset) + other->byte_count();
  if (needed > byte_count()) {
    Platform::log_print(Platform::log_error, tag,
                        "Image_ARGB_32::copy_with_offset insufficient space in destination image");
    return false;
  }
  if (other->byte_count() == 0)
    return true;
  bitmap_->lockPixels();
  other->bitmap_->lockPixels();
  // Row by row of the other image, each written across this image's rows;
  // memmove, as the other image may be this one.
  const SkBitmap& from = *other->bitmap_;
  // A row of the other image may straddle two rows here. With a source 2 pixels wide, a target 3
  // wide and offset 0, source row 1 starts at packed byte 8: 4 bytes end target row 0 and 4 begin
  // row 1.
  for (int y = 0; y < from.height(); ++y) {
    const unsigned char* in = row_of(from, y);
    for_packed_range(*bitmap_, std::size_t(offset) + std::size_t(y) * packed_row(from),
                     packed_row(from), [in](unsigned char* row, std::size_t at, std::size_t count) {
                       std::memmove(row, in + at, count);
                     });
  }
  other->bitmap_->unlockPixels();
  bitmap_->unlockPixels();
  reset_checksum_();
  return true;
}

// A digest of all zeros stands for "not computed yet"; anything else is returned without reading
// the pixels. A new edit must therefore call reset_checksum_(), or the old digest would be given
// out.
Common::MD5::Digest Image_ARGB_32::checksum()
{
  const bool cached = std::any_of(checksum_.bytes.begin(), checksum_.bytes.end(),
                                  [](std::uint8_t b) { return b != 0; });
  if (cached || !has_data())
    return checksum_;
  bitmap_->lockPixels();
  Common::MD5 md5;
  md5.init_();
  // Only the packed part of each row is hashed, so equal pixels give equal digests however the
  // rows are padded.
  for (int y = 0; y < bitmap_->height(); ++y)
    md5.append_chunk_(row_of(*bitmap_, y), packed_row(*bitmap_));
  checksum_ = md5.finalize();
  bitmap_->unlockPixels();
  return checksum_;
}

// The stored bytes are premultiplied, and `from` is compared with them as given, so it must be in
// that form already. `to` is a plain colour and is premultiplied here.
void Image_ARGB_32::substitute_colors(const color& from, const color& to)
{
  if (!has_data())
    return;
  const unsigned char match[4] = {from.red, from.green, from.blue, from.alpha};
  const unsigned char replacement[4] = {premultiply_fill(to.red, to.alpha),
                                        premultiply_fill(to.green, to.alpha),
                                        premultiply_fill(to.blue, to.alpha), to.alpha};
  // When no pixel matches, the cached digest stays valid and is kept.
  bool changed = false;
  for_each_pixel(*bitmap_, [&](unsigned char* p) {
    if (std::memcmp(p, match, 4) == 0) {
      std::memcpy(p, replacement, 4);
      changed = true;
    }
  });
  if (changed)
    reset_checksum_();
}

// Swaps in place, so a second call restores the first order. It is the bitmap passed in that
// changes.
void Image_ARGB_32::convert_to_BGRA(std::shared_ptr<SkBitmap>& bitmap)
{
  if (!bitmap || bitmap->isNull() || bitmap->empty())
    return;
  bitmap->lockPixels();
  for_each_pixel(*bitmap, [](unsigned char* p) { std::swap(p[0], p[2]); });
  bitmap->unlockPixels();
}

void Image_ARGB_32::swap_red_and_blue_(std::shared_ptr<SkBitmap>& bitmap)
{
  convert_to_BGRA(bitmap);
  reset_checksum_();
}

// Replaces the image by a soft white shape made from its alpha: the alpha is spread outward by the
// radius, blurred by the same radius and written to all four channels. False leaves the pixels as
// they were.
bool Image_ARGB_32::convert_to_halo(float halo_size)
{
  if (!bitmap_)
    return false;
  // The radius must be a pixel count the filters take: sizes of -2 or less
  // (negative radii), NaN and sizes past an int would leave the image's
  // pixels reallocated and unfilled.
  const double radius = std::ceil(double(halo_size * 0.5f));
  // Written as a negated range because NaN fails both comparisons and is refused that way. Size 5
  // gives radius 3, and size -1 rounds up to 0 and passes.
  if (!(radius >= 0 && radius <= double(INT_MAX / 2)))
    return false;
  if (!has_data())
    return false;
  const int r = int(radius);
  // Two scratch bitmaps, because each filter reads one bitmap and writes another: a holds the
  // mask, b the dilated mask, and the blur writes back into the image.
  SkBitmap a, b;
  a.setConfig(SkBitmap::kARGB_8888_Config, width(), height());
  b.setConfig(SkBitmap::kARGB_8888_Config, width(), height());
  if (!a.allocPixels() || !b.allocPixels()) {
    Platform::log_print(Platform::log_error, tag,
                        "ImageARGB32::convert_to_halo FAILED to allocate memory");
    return false;
  }
  bitmap_->lockPixels();
  for (int y = 0; y < height(); ++y)
    std::memcpy(row_of(a, y), row_of(*bitmap_, y), packed_row(a));
  bitmap_->unlockPixels();
  // The mask travels in the colour channels of opaque pixels; the original colours are dropped
  // here.
  for_each_pixel(a, [](unsigned char* p) {
    p[0] = p[1] = p[2] = p[3];
    p[3] = 255;
  });
  Image_ARGB_32_helper::dilate_wrap_repeat(a, b, r, r);
  Image_ARGB_32_helper::blur_wrap_repeat(b, *bitmap_, r, r);
  // One channel of the blurred mask supplies all four, which is white premultiplied by that
  // coverage.
  for_each_pixel(*bitmap_, [](unsigned char* p) { p[0] = p[2] = p[3] = p[1]; });
  reset_checksum_();
  return true;
}

// Blends the other image over this one, whereas copy_other_image_into_image() overwrites. The last
// two arguments are ignored.
bool Image_ARGB_32::draw_other_image_into_image(const std::shared_ptr<Image_ARGB_32>& other,
                                                int row, int column, int, int)
{
  if (!has_data()) {
    Platform::log_print(Platform::log_error, tag,
                        "Image_ARGB_32::draw_other_image_into_image FAILED, local image is NULL "
                        "or Empty");
    return false;
  }
  if (!other || !other->bitmap_) {
    Platform::log_print(Platform::log_error, tag,
                        "Image_ARGB_32::draw_other_image_into_image FAILED, other image is NULL");
    return false;
  }
  // The canvas takes x before y, so column goes first.
  SkCanvas(*bitmap_).drawBitmap(*other->bitmap_, float(column), float(row));
  reset_checksum_();
  return true;
}

bool Image_ARGB_32::copy_other_image_into_image(const std::shared_ptr<Image_ARGB_32>& other,
                                                int row, int column)
{
  // Called once per glyph packed into an atlas: both bitmaps' pixels and
  // row bytes are read once here rather than again for every row.
  if (!bitmap_ || !other || !other->bitmap_)
    return false;
  const SkBitmap& to = *bitmap_;
  const SkBitmap& from = *other->bitmap_;
  auto* out = static_cast<unsigned char*>(to.getPixels());
  const auto* in = static_cast<const unsigned char*>(from.getPixels());
  if (!out || !in || to.empty() || from.empty())
    return false;
  // Clips to the target. With column -3, a source 10 wide and a target 20 wide, x0 is 0 and x1 is
  // 7: source pixels 3 to 9 are copied, 28 bytes a row.
  const int x0 = std::max(column, 0), x1 = std::min(column + from.width(), to.width());
  const int y0 = std::max(row, 0), y1 = std::min(row + from.height(), to.height());
  if (x0 < x1 && y0 < y1) {
    const std::size_t bytes = std::size_t(x1 - x0) * 4;
    const std::size_t out_stride = to.rowBytes(), in_stride = from.rowBytes();
    // Both pointers move to the first visible pixel; subtracting row and column turns target
    // positions into source positions.
    out += std::size_t(y0) * out_stride + std::size_t(x0) * 4;
    in += std::size_t(y0 - row) * in_stride + std::size_t(x0 - column) * 4;
    for (int y = y0; y < y1; ++y, out += out_stride, in += in_stride)
      std::memmove(out, in, bytes);
  }
  // Reached also when the images do not overlap, which counts as success with nothing copied.
  reset_checksum_();
  return true;
}

void Image_ARGB_32::scale(int new_width, int new_height)
{
  // A request for the present size is turned down and logged just like an invalid size; the image
  // stays unchanged.
  if (!has_data() || new_width <= 0 || new_height <= 0 ||
      (new_width == width() && new_height == height())) {
    Platform::log_print(Platform::log_error, tag, "Image_ARGB_32::scale FAILED");
    return;
  }
  auto scaled = new_8888(new_width, new_height);
  if (!scaled->allocPixels())
    return;
  SkMatrix matrix;
  // The ratios must be taken while bitmap_ still holds the old image, since width() and height()
  // read it. From 100 to 50 the factor is 0.5.
  matrix.setScale(float(new_width) / float(width()), float(new_height) / float(height()));
  SkPaint paint;
  paint.setFilterBitmap(true);
  // The scaled bitmap covers every new pixel: replacing them gives what
  // source-over onto transparent black gives, without clearing first.
  paint.setXfermodeMode(SkPaint::kSrc_Mode);
  SkCanvas(*scaled).drawBitmapMatrix(*bitmap_, matrix, &paint);
  bitmap_ = std::move(scaled);
  reset_checksum_();
}

// The result is never null, since a failure is only logged here. bitmap_ must be set before the
// call.
std::shared_ptr<SkBitmap> Image_ARGB_32::create_mirrored_bitmap_() const
{
  auto mirrored = std::make_shared<SkBitmap>();
  switch (mirror_bitmap(*bitmap_, *mirrored)) {
  case Mirror_result::no_bitmap:
    Platform::log_print(Platform::log_error, tag,
                        "Image_ARGB_32::create_mirrored_bitmap_ FAILED to create_ bitmap");
    break;
  case Mirror_result::no_memory:
    Platform::log_print(Platform::log_error, tag,
                        "Image_ARGB_32::create_mirrored_bitmap_ FAILED to allocate memory");
    break;
  case Mirror_result::done:
    break;
  }
  return mirrored;
}

bool Image_ARGB_32::flip()
{
  if (!has_data())
    return false;
  // The mirrored pixels come in a new bitmap, so other holders of the old one keep seeing it
  // unflipped.
  bitmap_ = create_mirrored_bitmap_();
  reset_checksum_();
  return true;
}

// ---- files and encoded data

bool Image_ARGB_32::load(const std::string& path)
{
  // Only the bitmap object is needed, not pixels: the file is decoded into that same object.
  if (!bitmap_) {
    Platform::log_print(Platform::log_error, tag,
                        "Image_ARGB_32::load FAILED to load file (%s) because p_image is NULL",
                        path.c_str());
    return false;
  }
  // The kit's decoder always gives 8888 premultiplied pixels, so no
  // conversion step follows.
  if (!SkImageDecoder::DecodeFile(path.c_str(), bitmap_.get())) {
    Platform::log_print(Platform::log_error, tag, "Image_ARGB_32::load FAILED to load file (%s)",
                        path.c_str());
    return false;
  }
  reset_checksum_();
  return true;
}

bool Image_ARGB_32::save(const std::string& path) const
{
  if (!has_data()) {
    Platform::log_print(Platform::log_error, tag,
                        "Image_ARGB_32::save FAILED to save file (%s) because p_image is NULL or "
                        "Empty",
                        path.c_str());
    return false;
  }
  // The file is written as PNG whatever extension the path has.
  if (!SkImageEncoder::EncodeFile(path.c_str(), *bitmap_, SkImageEncoder::kPNG_Type,
                                  jpeg_quality_)) {
    Platform::log_print(Platform::log_error, tag, "Image_ARGB_32::save FAILED to save file (%s)",
                        path.c_str());
    return false;
  }
  return true;
}

// Dereferences bitmap_ without a test, so callers check it first. Types other than the two
// encoders are refused before any work.
bool Image_ARGB_32::encode_(int encoder_type, int quality, std::vector<unsigned char>& bytes) const
{
  if (encoder_type != jpeg_encoder && encoder_type != png_encoder)
    return false;
  return SkImageEncoder::EncodeData(*bitmap_,
                                    encoder_type == png_encoder ? SkImageEncoder::kPNG_Type
                                                                : SkImageEncoder::kJPEG_Type,
                                    quality, &bytes);
}

bool Image_ARGB_32::get_encoded_data(int encoder_type, std::string& text) const
{
  if (!bitmap_)
    return false;
  // Cleared only after the bitmap test: without a bitmap the caller's text is left alone, while a
  // failed encoding leaves it empty.
  text.clear();
  std::vector<unsigned char> bytes;
  // Picture symbols store their image through this text: it keeps the
  // image's JPEG quality, not the lowest.
  if (!encode_(encoder_type, jpeg_quality_, bytes))
    return false;
  text = Common::base64_encode(bytes.data(), bytes.size());
  return true;
}

// An empty vector stands for failure.
std::vector<std::int8_t> Image_ARGB_32::get_raw_encoded_data(int encoder_type) const
{
  std::vector<unsigned char> bytes;
  if (!bitmap_ || !encode_(encoder_type, jpeg_quality_, bytes))
    return {};
  // Each byte keeps its bits but is read as signed, so 200 appears as -56.
  return std::vector<std::int8_t>(bytes.begin(), bytes.end());
}

} // namespace HAL
} // namespace Wexo_ostrel

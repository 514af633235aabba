// PNG through libpng's classic interface. libpng reports errors by
// longjmp: everything that changes after setjmp lives in a heap-held state
// so it keeps its value when a damaged stream jumps back, and no frame
// with destructors lies between libpng and the jump target.
//
// Plain 8-bit images (RGB, RGBA, palette, grey and grey with alpha), which
// is what tile and map services send, are first tried on a direct path:
// zlib's inflate copies repeated bytes one at a time, and on flat map
// imagery (long runs at distance 1 or one pixel) that was nine tenths of
// the decoding time, while libdeflate
// inflates the same stream an order of magnitude faster. That path takes
// only streams it can check completely (chunk checksums, chunk order,
// exact image data size, zlib checksum); anything else, damaged or merely
// unusual, goes to libpng, which has the last word.
#include "sk_codecs.h"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace sk_codec {

namespace {

// Premultiplies one decoded row of straight RGBA in place.
void premultiply_row(unsigned char* p, std::size_t width)
{
  // Most rows of most tiles are wholly opaque: one pass that only reads
  // the alpha bytes (and vectorises) spares them the per-pixel branch.
  unsigned all_alpha = 255;
  for (std::size_t x = 0; x < width; ++x)
    all_alpha &= p[4 * x + 3];
  if (all_alpha == 255)
    return;
  for (std::size_t x = 0; x < width; ++x, p += 4) {
    const unsigned a = p[3];
    if (a == 255)
      continue;
    p[0] = premultiply(p[0], a);
    p[1] = premultiply(p[1], a);
    p[2] = premultiply(p[2], a);
  }
}

// --- the direct path ---

std::uint32_t read_be32(const unsigned char* p)
{
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

bool chunk_is(const unsigned char* type, const char* name)
{
  return std::memcmp(type, name, 4) == 0;
}

bool chunk_name_valid(const unsigned char* type)
{
  for (int i = 0; i < 4; ++i) {
    const unsigned char c = type[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
      return false;
  }
  return true;
}

unsigned char paeth(unsigned a, unsigned b, unsigned c)
{
  const int pa = std::abs(int(b) - int(c));
  const int pb = std::abs(int(a) - int(c));
  const int pc = std::abs(int(a) + int(b) - 2 * int(c));
  if (pa <= pb && pa <= pc)
    return static_cast<unsigned char>(a);
  return static_cast<unsigned char>(pb <= pc ? b : c);
}

// Undoes one row's filter: `dst` receives the row, `prior` holds the row
// above as decoded (zeros above the first). `dst` may be `src` itself.
// False for a filter type PNG does not define.
bool unfilter_row(unsigned filter, const unsigned char* src, unsigned char* dst,
                  const unsigned char* prior, std::size_t n, std::size_t bpp)
{
  switch (filter) {
  case 0:
    if (dst != src)
      std::memcpy(dst, src, n);
    return true;
  case 1:
    for (std::size_t i = 0; i < bpp; ++i)
      dst[i] = src[i];
    for (std::size_t i = bpp; i < n; ++i)
      dst[i] = static_cast<unsigned char>(src[i] + dst[i - bpp]);
    return true;
  case 2:
    for (std::size_t i = 0; i < n; ++i)
      dst[i] = static_cast<unsigned char>(src[i] + prior[i]);
    return true;
  case 3:
    for (std::size_t i = 0; i < bpp; ++i)
      dst[i] = static_cast<unsigned char>(src[i] + (prior[i] >> 1));
    for (std::size_t i = bpp; i < n; ++i)
      dst[i] = static_cast<unsigned char>(src[i] + ((dst[i - bpp] + prior[i]) >> 1));
    return true;
  case 4:
    for (std::size_t i = 0; i < bpp; ++i)
      dst[i] = static_cast<unsigned char>(src[i] + prior[i]);
    for (std::size_t i = bpp; i < n; ++i)
      dst[i] = static_cast<unsigned char>(src[i] + paeth(dst[i - bpp], prior[i], prior[i - bpp]));
    return true;
  default:
    return false;
  }
}

struct Decompressor_release {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One per thread: its tables are reused for every image that thread reads.
libdeflate_decompressor* thread_decompressor()
{
  thread_local std::unique_ptr<libdeflate_decompressor, Decompressor_release> decompressor(
      libdeflate_alloc_decompressor());
  return decompressor.get();
}

// The inflated, still filtered image. Up to tile size it goes into one
// buffer per thread, kept between images: a fresh quarter megabyte per
// tile cost more in page faults than the filters cost to undo.
unsigned char* filtered_buffer(std::size_t size, std::unique_ptr<unsigned char[]>& own)
{
  constexpr std::size_t kept_size = std::size_t(1) << 20;
  if (size > kept_size) {
    own.reset(new unsigned char[size]);
    return own.get();
  }
  thread_local std::unique_ptr<unsigned char[]> kept(new unsigned char[kept_size]);
  return kept.get();
}

// Whether `deflated` bytes of zlib stream could inflate to `inflated`.
// Deflate codes at best a 258-byte match in two bits, 1032 bytes per byte,
// so an image needing more than that of its stream can never be complete.
// Such a stream is refused before its image is allocated: a few dozen bytes
// claiming the largest image otherwise had half a gigabyte allocated for it.
bool inflatable(std::uint64_t inflated, std::uint64_t deflated)
{
  constexpr std::uint64_t max_inflate_ratio = 1032;
  return inflated / max_inflate_ratio <= deflated;
}

// Decodes an 8-bit, non-interlaced RGB, RGBA, palette, grey or grey and
// alpha stream whose every chunk up to the end of the image data checks
// out (a palette image may carry a tRNS of palette alphas). False, with
// `bitmap` untouched, for every other stream, which libpng then reads or
// refuses.
bool decode_png_direct(const unsigned char* data, std::size_t size, SkBitmap* bitmap)
{
  static const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (size < 8 || std::memcmp(data, signature, 8) != 0)
    return false;

  std::uint32_t width = 0, height = 0;
  unsigned colour = 0;
  std::size_t channels = 0; // bytes per pixel of the filtered rows
  // A palette image's entries as premultiplied RGBA (opaque unless a tRNS
  // gives them alpha), palette_size of them.
  unsigned char palette[256 * 4];
  std::size_t palette_size = 0;
  bool palette_alpha = false;
  std::uint64_t idat_limit = 0;
  // The image data: one chunk is read where it lies, several are joined.
  const unsigned char* idat = nullptr;
  std::size_t idat_size = 0;
  std::unique_ptr<unsigned char[]> joined;
  std::size_t joined_capacity = 0;
  int idat_chunks = 0;

  for (std::size_t at = 8;;) {
    if (size - at < 12) {
      if (at == size && idat_chunks > 0)
        break; // the image data ends the stream
      return false;
    }
    const std::uint32_t length = read_be32(data + at);
    const unsigned char* type = data + at + 4;
    if (idat_chunks > 0 && !chunk_is(type, "IDAT"))
      break; // the first chunk after the image data is never needed
    if (length > 0x7FFFFFFFu || length > size - at - 12 || !chunk_name_valid(type))
      return false;
    if (crc32(0, type, uInt(length) + 4) != read_be32(type + 4 + length))
      return false;
    const unsigned char* body = type + 4;
    if (at == 8) {
      // Only what the direct path writes exactly as libpng would.
      if (!chunk_is(type, "IHDR") || length != 13)
        return false;
      width = read_be32(body);
      height = read_be32(body + 4);
      const unsigned depth = body[8];
      colour = body[9];
      if (!size_allowed(width, height) || depth != 8 || colour == 1 || colour == 5 || colour > 6 ||
          body[10] != 0 || body[11] != 0 || body[12] != 0)
        return false;
      static const std::size_t bytes_per_pixel[] = {1, 0, 3, 1, 2, 0, 4};
      channels = bytes_per_pixel[colour];
      // libpng's bound on one image data chunk: the filtered image plus
      // deflate's worst overhead. A longer chunk is left to it.
      const std::uint64_t row_factor = std::uint64_t(width) * channels + 1;
      idat_limit = std::uint64_t(height) * row_factor;
      idat_limit += 6 + 5 * (idat_limit / (row_factor > 32566 ? 32566 : row_factor) + 1);
    } else if (chunk_is(type, "IDAT")) {
      if (length > idat_limit)
        return false;
      if (idat_chunks == 0) {
        idat = body;
        idat_size = length;
      } else {
        if (idat_size + length > joined_capacity) {
          joined_capacity = 2 * (idat_size + length);
          std::unique_ptr<unsigned char[]> grown(new unsigned char[joined_capacity]);
          std::memcpy(grown.get(), idat, idat_size);
          joined = std::move(grown);
          idat = joined.get();
        }
        std::memcpy(joined.get() + idat_size, body, length);
        idat_size += length;
      }
      ++idat_chunks;
    } else if (colour == 3 && chunk_is(type, "PLTE")) {
      // One palette of 1 to 256 entries, before any tRNS.
      if (palette_size != 0 || palette_alpha || length == 0 || length % 3 != 0 || length > 256 * 3)
        return false;
      palette_size = length / 3;
      for (std::size_t i = 0; i < palette_size; ++i) {
        std::memcpy(palette + 4 * i, body + 3 * i, 3);
        palette[4 * i + 3] = 255;
      }
    } else if (colour == 3 && chunk_is(type, "tRNS")) {
      // Alphas of the first entries, at most one per entry, after the
      // palette and only once.
      if (palette_size == 0 || palette_alpha || length > palette_size)
        return false;
      for (std::size_t i = 0; i < length; ++i)
        palette[4 * i + 3] = body[i];
      palette_alpha = true;
    } else if (!(type[0] & 0x20) || chunk_is(type, "tRNS")) {
      // A critical chunk other than the image data (a palette where
      // none belongs, an end before any data, one libpng refuses), or a
      // transparent colour, which changes the pixels.
      return false;
    }
    at += std::size_t(length) + 12;
  }

  if (colour == 3 && palette_size == 0)
    return false;
  if (palette_alpha)
    premultiply_row(palette, palette_size);
  const std::size_t row_bytes = std::size_t(width) * channels;
  const std::size_t filtered_size = std::size_t(height) * (row_bytes + 1);
  if (!inflatable(filtered_size, idat_size))
    return false;
  std::unique_ptr<unsigned char[]> own_filtered;
  unsigned char* const filtered = filtered_buffer(filtered_size, own_filtered);
  libdeflate_decompressor* decompressor = thread_decompressor();
  // Exactly the image's bytes with a good zlib checksum; a short, long or
  // damaged stream is libpng's to judge.
  if (!decompressor || libdeflate_zlib_decompress(decompressor, idat, idat_size, filtered,
                                                  filtered_size, nullptr) != LIBDEFLATE_SUCCESS)
    return false;

  SkBitmap decoded;
  decoded.setConfig(SkBitmap::kARGB_8888_Config, int(width), int(height));
  if (!decoded.allocPixels())
    return false;
  auto* pixels = static_cast<unsigned char*>(decoded.getPixels());
  const std::size_t stride = decoded.rowBytes();
  std::unique_ptr<unsigned char[]> zeros(new unsigned char[row_bytes]());
  const unsigned char* prior = zeros.get();
  for (std::uint32_t y = 0; y < height; ++y) {
    unsigned char* raw = filtered + std::size_t(y) * (row_bytes + 1);
    unsigned char* out = pixels + std::size_t(y) * stride;
    if (colour == 6) {
      // Unfiltered straight into the bitmap; the row above is read as
      // decoded, so it is premultiplied only once this row is done.
      if (!unfilter_row(raw[0], raw + 1, out, prior, row_bytes, 4))
        return false;
      if (y > 0)
        premultiply_row(out - stride, width);
      prior = out;
      continue;
    }
    // The others in place among the filtered rows, then spread out.
    if (!unfilter_row(raw[0], raw + 1, raw + 1, prior, row_bytes, channels))
      return false;
    const unsigned char* p = raw + 1;
    prior = p;
    switch (colour) {
    case 2:
      for (std::uint32_t x = 0; x < width; ++x, p += 3, out += 4) {
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
        out[3] = 255;
      }
      break;
    case 3: {
      // An index past the palette is libpng's to judge.
      unsigned char largest = 0;
      for (std::uint32_t x = 0; x < width; ++x)
        largest = p[x] > largest ? p[x] : largest;
      if (largest >= palette_size)
        return false;
      for (std::uint32_t x = 0; x < width; ++x, out += 4)
        std::memcpy(out, palette + 4 * std::size_t(p[x]), 4);
      break;
    }
    case 0:
      for (std::uint32_t x = 0; x < width; ++x, out += 4) {
        out[0] = out[1] = out[2] = p[x];
        out[3] = 255;
      }
      break;
    default: // 4, grey and alpha
      for (std::uint32_t x = 0; x < width; ++x, p += 2, out += 4) {
        out[0] = out[1] = out[2] = p[0];
        out[3] = p[1];
      }
      premultiply_row(out - 4 * std::size_t(width), width);
      break;
    }
  }
  if (colour == 6)
    premultiply_row(pixels + std::size_t(height - 1) * stride, width);
  *bitmap = std::move(decoded);
  return true;
}

// --- libpng ---

void png_silent_warning(png_structp, png_const_charp) {}

void png_fail(png_structp png, png_const_charp)
{
  png_longjmp(png, 1);
}

struct Png_source {
  const unsigned char* data;
  std::size_t size;
  std::size_t position;
};

void png_read_memory(png_structp png, png_bytep target, png_size_t count)
{
  auto* source = static_cast<Png_source*>(png_get_io_ptr(png));
  if (count > source->size - source->position)
    png_error(png, "truncated");
  std::memcpy(target, source->data + source->position, count);
  source->position += count;
}

// The metadata chunks libpng is told to pass by unread, as its list of
// names: the kit reads no metadata, and asks libpng for no transform that
// one of these chunks changes (no gamma, background or significant-bits
// shift), so the pixels are those libpng gave when it read them.
constexpr png_byte unread_chunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0"
                                     "pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
constexpr int unread_chunk_count = int(sizeof unread_chunks / 5);

bool chunk_is_unread(const unsigned char* type)
{
  for (int i = 0; i < unread_chunk_count; ++i)
    if (std::memcmp(type, unread_chunks + 5 * i, 4) == 0)
      return true;
  return false;
}

// Whether every chunk before the image data lies wholly within the stream,
// and no metadata chunk comes before the header.
// libpng sizes a buffer from a chunk's length field before it reads the
// chunk (a length past its own bound only draws a warning), so a few bytes
// claiming a text chunk of two gigabytes had it allocate two gigabytes.
// libpng reads every chunk before the image data to its end, so such a
// stream always ends in the truncation error: refusing it first changes no
// result. A header cut short is left to libpng. libpng refused metadata
// ahead of the header while it still read metadata; passing it by unread,
// it would take such a stream.
bool chunks_before_image_data_fit(const unsigned char* data, std::size_t size)
{
  bool header_seen = false;
  for (std::size_t at = 8; at <= size && size - at >= 8;) {
    const unsigned char* type = data + at + 4;
    if (chunk_is(type, "IDAT"))
      return true;
    header_seen = header_seen || chunk_is(type, "IHDR");
    if (!header_seen && chunk_is_unread(type))
      return false;
    const std::size_t body_and_checksum = std::size_t(read_be32(data + at)) + 4;
    if (body_and_checksum > size - at - 8)
      return false;
    at += 8 + body_and_checksum;
  }
  return true;
}

struct Png_read_state {
  png_structp png = nullptr;
  png_infop info = nullptr;
  Png_source source{};
  SkBitmap bitmap;
  std::unique_ptr<png_bytep[]> rows;

  ~Png_read_state() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

bool decode_png_classic(const unsigned char* data, std::size_t size, SkBitmap* bitmap)
{
  if (!chunks_before_image_data_fit(data, size))
    return false;
  auto state = std::make_unique<Png_read_state>();
  state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_silent_warning);
  if (!state->png)
    return false;
  state->info = png_create_info_struct(state->png);
  if (!state->info)
    return false;
  state->source = {data, size, 0};
  png_set_read_fn(state->png, &state->source, png_read_memory);
  png_set_user_limits(state->png, SkImageDecoder::kMaxDimension, SkImageDecoder::kMaxDimension);
  // libpng would parse and keep every metadata chunk, inflating each
  // compressed one: a thousand text chunks of a hundred bytes each became
  // tens of megabytes.
  png_set_keep_unknown_chunks(state->png, PNG_HANDLE_CHUNK_NEVER, unread_chunks,
                              unread_chunk_count);
#ifdef PNG_IGNORE_ADLER32
  // The zlib checksum runs over every decompressed byte, a tenth of the
  // decoding time of a large tile; the chunk checksums, which stay on,
  // already cover every compressed byte it was computed from.
  png_set_option(state->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  if (setjmp(png_jmpbuf(state->png)))
    return false;

  png_structp png = state->png;
  png_infop info = state->info;
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!size_allowed(width, height))
    return false;
  const int depth = png_get_bit_depth(png, info);
  // Every pass of an interlaced image together holds at least the
  // pixels' bits, and the image data is no longer than the stream.
  if (!inflatable(std::uint64_t(width) * height * png_get_channels(png, info) * unsigned(depth) / 8,
                  size))
    return false;
  const int type = png_get_color_type(png, info);
  const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (type == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  if (has_trns)
    png_set_tRNS_to_alpha(png);
  if (depth == 16)
    png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  if (!(type & PNG_COLOR_MASK_ALPHA) && !has_trns)
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t(width) * 4)
    return false;

  state->bitmap.setConfig(SkBitmap::kARGB_8888_Config, int(width), int(height));
  if (!state->bitmap.allocPixels())
    return false;
  auto* pixels = static_cast<unsigned char*>(state->bitmap.getPixels());
  const std::size_t row_bytes = state->bitmap.rowBytes();
  state->rows.reset(new png_bytep[height]);
  for (png_uint_32 y = 0; y < height; ++y)
    state->rows[y] = pixels + y * row_bytes;
  png_read_image(png, state->rows.get());

  // Without an alpha channel or a transparent colour every pixel came out
  // opaque (the filler): nothing to premultiply.
  const bool opaque = !(type & PNG_COLOR_MASK_ALPHA) && !has_trns;
  for (png_uint_32 y = 0; y < height && !opaque; ++y)
    premultiply_row(state->rows[y], width);
  *bitmap = std::move(state->bitmap);
  return true;
}

} // namespace

bool decode_png(const unsigned char* data, std::size_t size, SkBitmap* bitmap)
{
  return decode_png_direct(data, size, bitmap) || decode_png_classic(data, size, bitmap);
}

namespace {

void png_write_memory(png_structp png, png_bytep data, png_size_t count)
{
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + count);
}

void png_flush_nothing(png_structp) {}

struct Png_write_state {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<unsigned char> row;

  ~Png_write_state() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

} // namespace

bool encode_png(const SkBitmap& bitmap, std::vector<unsigned char>* out)
{
  auto state = std::make_unique<Png_write_state>();
  state->png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_silent_warning);
  if (!state->png)
    return false;
  state->info = png_create_info_struct(state->png);
  if (!state->info)
    return false;
  const int width = bitmap.width(), height = bitmap.height();
  state->row.resize(std::size_t(width) * 4);
  if (setjmp(png_jmpbuf(state->png)))
    return false;

  png_structp png = state->png;
  png_set_write_fn(png, out, png_write_memory, png_flush_nothing);
  png_set_IHDR(png, state->info, png_uint_32(width), png_uint_32(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, state->info);
  const auto* pixels = static_cast<const unsigned char*>(bitmap.getPixels());
  for (int y = 0; y < height; ++y) {
    const unsigned char* p = pixels + std::size_t(y) * bitmap.rowBytes();
    unsigned char* q = state->row.data();
    for (int x = 0; x < width; ++x, p += 4, q += 4) {
      const unsigned a = p[3];
      q[3] = p[3];
      if (a == 255) {
        q[0] = p[0], q[1] = p[1], q[2] = p[2];
      } else {
        q[0] = unpremultiply(p[0], a);
        q[1] = unpremultiply(p[1], a);
        q[2] = unpremultiply(p[2], a);
      }
    }
    png_write_row(png, state->row.data());
  }
  png_write_end(png, nullptr);
  return true;
}

} // namespace sk_codec

// PNG through libpng's classic interface. libpng reports errors by
// longjmp: everything that changes after setjmp lives in a heap-held state
// so it keeps its value when a damaged stream jumps back, and no frame
// with destructors lies between libpng and the jump target.
#include "sk_codecs.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>

namespace sk_codec {

namespace {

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

struct Png_read_state {
  png_structp png = nullptr;
  png_infop info = nullptr;
  Png_source source{};
  SkBitmap bitmap;
  std::unique_ptr<png_bytep[]> rows;

  ~Png_read_state() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

} // namespace

bool decode_png(const unsigned char* data, std::size_t size, SkBitmap* bitmap)
{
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
  for (png_uint_32 y = 0; y < height && !opaque; ++y) {
    unsigned char* p = state->rows[y];
    // Most rows of most tiles are wholly opaque: one pass that only reads
    // the alpha bytes (and vectorises) spares them the per-pixel branch.
    unsigned all_alpha = 255;
    for (png_uint_32 x = 0; x < width; ++x)
      all_alpha &= p[4 * x + 3];
    if (all_alpha == 255)
      continue;
    for (png_uint_32 x = 0; x < width; ++x, p += 4) {
      const unsigned a = p[3];
      if (a == 255)
        continue;
      p[0] = premultiply(p[0], a);
      p[1] = premultiply(p[1], a);
      p[2] = premultiply(p[2], a);
    }
  }
  *bitmap = std::move(state->bitmap);
  return true;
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

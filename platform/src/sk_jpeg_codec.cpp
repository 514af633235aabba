// JPEG through libjpeg. Its errors end in error_exit, which jumps back
// to the decoder's or encoder's setjmp; the libjpeg objects and whatever
// changes after setjmp live in a heap-held state for that reason. A
// progress hook caps the scans of progressive streams, whose count a
// damaged file could otherwise make huge. libjpeg only warns of corrupt
// data and goes on with grey rows; such a warning refuses the stream too,
// and a header may not claim more pixels than its bytes could carry.
#include "sk_codecs.h"

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace sk_codec {

namespace {

constexpr int max_scans = 1000;
constexpr long max_decoder_memory = 512L << 20;
// Even a flat picture costs a few bits per 8 x 8 block, so no real stream
// carries more than about a thousand pixels per byte; small pictures pass
// whatever their size, since they cost little.
constexpr std::uint64_t max_pixels_per_byte = 1024;
constexpr std::uint64_t pixels_always_allowed = std::uint64_t(1) << 20;

struct Jpeg_error {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void jpeg_fail(j_common_ptr info)
{
  std::longjmp(reinterpret_cast<Jpeg_error*>(info->err)->jump, 1);
}

void jpeg_silent(j_common_ptr) {}

// Warnings (level -1) are corrupt data, but for those about metadata only.
void jpeg_refuse_corrupt_data(j_common_ptr info, int level)
{
  if (level >= 0)
    return;
  const int code = info->err->msg_code;
  if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC)
    return;
  jpeg_fail(info);
}

void jpeg_limit_scans(j_common_ptr info)
{
  if (info->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > max_scans)
    jpeg_fail(info);
}

struct Jpeg_read_state {
  jpeg_decompress_struct info{};
  Jpeg_error error{};
  jpeg_progress_mgr progress{};
  bool created = false;
  SkBitmap bitmap;

  ~Jpeg_read_state()
  {
    if (created)
      jpeg_destroy_decompress(&info);
  }
};

void prepare_errors(jpeg_common_struct& info, Jpeg_error& error)
{
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpeg_fail;
  error.manager.output_message = jpeg_silent;
  error.manager.emit_message = jpeg_refuse_corrupt_data;
}

bool size_carried(std::uint64_t width, std::uint64_t height, std::size_t bytes)
{
  const std::uint64_t pixels = width * height;
  return pixels <= pixels_always_allowed || pixels / max_pixels_per_byte <= bytes;
}

} // namespace

bool decode_jpeg(const unsigned char* data, std::size_t size, SkBitmap* bitmap)
{
  auto state = std::make_unique<Jpeg_read_state>();
  prepare_errors(*reinterpret_cast<jpeg_common_struct*>(&state->info), state->error);
  if (setjmp(state->error.jump))
    return false;

  j_decompress_ptr info = &state->info;
  jpeg_create_decompress(info);
  state->created = true;
  info->mem->max_memory_to_use = max_decoder_memory;
  state->progress.progress_monitor = jpeg_limit_scans;
  info->progress = &state->progress;
  jpeg_mem_src(info, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
    return false;
  if (!size_allowed(info->image_width, info->image_height) ||
      !size_carried(info->image_width, info->image_height, size))
    return false;
#ifdef JCS_EXTENSIONS
  info->out_color_space = JCS_EXT_RGBA;
  const int components = 4;
#else
  info->out_color_space = JCS_RGB;
  const int components = 3;
#endif
  jpeg_start_decompress(info);
  if (info->output_components != components ||
      !size_allowed(info->output_width, info->output_height))
    return false;
  const int width = int(info->output_width), height = int(info->output_height);
  state->bitmap.setConfig(SkBitmap::kARGB_8888_Config, width, height);
  if (!state->bitmap.allocPixels())
    return false;
  auto* pixels = static_cast<unsigned char*>(state->bitmap.getPixels());
  const std::size_t row_bytes = state->bitmap.rowBytes();
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = pixels + std::size_t(info->output_scanline) * row_bytes;
    if (jpeg_read_scanlines(info, &row, 1) != 1)
      return false;
#ifndef JCS_EXTENSIONS
    // Spread the RGB triples to RGBA in place, from the right.
    for (int x = width - 1; x >= 0; --x) {
      row[x * 4 + 3] = 255;
      row[x * 4 + 2] = row[x * 3 + 2];
      row[x * 4 + 1] = row[x * 3 + 1];
      row[x * 4 + 0] = row[x * 3 + 0];
    }
#endif
  }
  // The image is complete; a damaged tail after the last scan line would
  // only make jpeg_finish_decompress complain.
  *bitmap = std::move(state->bitmap);
  return true;
}

namespace {

struct Jpeg_write_state {
  jpeg_compress_struct info{};
  Jpeg_error error{};
  bool created = false;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<unsigned char> row;

  ~Jpeg_write_state()
  {
    if (created)
      jpeg_destroy_compress(&info);
    std::free(buffer);
  }
};

} // namespace

bool encode_jpeg(const SkBitmap& bitmap, int quality, std::vector<unsigned char>* out)
{
  auto state = std::make_unique<Jpeg_write_state>();
  prepare_errors(*reinterpret_cast<jpeg_common_struct*>(&state->info), state->error);
  state->row.resize(std::size_t(bitmap.width()) * 3);
  if (setjmp(state->error.jump))
    return false;

  j_compress_ptr info = &state->info;
  jpeg_create_compress(info);
  state->created = true;
  jpeg_mem_dest(info, &state->buffer, &state->size);
  info->image_width = JDIMENSION(bitmap.width());
  info->image_height = JDIMENSION(bitmap.height());
#ifdef JCS_EXTENSIONS
  // The alpha byte is skipped: premultiplied colour is the picture over black.
  info->in_color_space = JCS_EXT_RGBX;
  info->input_components = 4;
#else
  info->in_color_space = JCS_RGB;
  info->input_components = 3;
#endif
  jpeg_set_defaults(info);
  jpeg_set_quality(info, quality < 0 ? 0 : quality > 100 ? 100 : quality, TRUE);
  jpeg_start_compress(info, TRUE);
  const auto* pixels = static_cast<const unsigned char*>(bitmap.getPixels());
  while (info->next_scanline < info->image_height) {
    const unsigned char* source = pixels + std::size_t(info->next_scanline) * bitmap.rowBytes();
#ifdef JCS_EXTENSIONS
    JSAMPROW row = const_cast<unsigned char*>(source);
#else
    for (int x = 0; x < bitmap.width(); ++x)
      std::memcpy(&state->row[std::size_t(x) * 3], source + std::size_t(x) * 4, 3);
    JSAMPROW row = state->row.data();
#endif
    jpeg_write_scanlines(info, &row, 1);
  }
  jpeg_finish_compress(info);
  out->assign(state->buffer, state->buffer + state->size);
  return true;
}

} // namespace sk_codec

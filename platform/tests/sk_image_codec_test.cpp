// Image codec: PNG fixtures of several colour types decode to the expected
// premultiplied bytes, JPEG decodes as djpeg does, encoded PNG reads back
// byte for byte through Cairo's independent reader, JPEG quality reaches
// the encoder, and damaged streams are refused without touching the bitmap.
// Plain RGB and RGBA streams written by libpng with every row filter and
// chunk layout read back exactly, and hand-made streams whose checksums
// hold but whose structure does not are refused.
#include "platform/sk_image_codec.h"
#include "test_data_dir.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#if defined(__SANITIZE_ADDRESS__)
// The address checker's runtime exports this; g++ ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes read_file(const std::string& name)
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes pixels_of(const SkBitmap& bitmap)
{
  Bytes out;
  for (int y = 0; y < bitmap.height(); ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(bitmap.getAddr32(0, y));
    out.insert(out.end(), row, row + bitmap.width() * 4);
  }
  return out;
}

TEST(Sk_image_codec, png_colour_types_decode_to_premultiplied_rgba)
{
  struct Case {
    const char* file;
    int width, height;
    Bytes pixels;
  } cases[] = {
      {"rgba8.png", 3, 2, {255, 0,  0,  255, 0,  128, 0,  128, 0, 0, 0, 0, //
                           50,  25, 13, 64,  10, 20,  30, 255, 1, 1, 1, 1}},
      {"palette_trns.png",
       2,
       2,
       {10, 20, 30, 255, 80, 40, 0, 102, //
        80, 40, 0, 102, 10, 20, 30, 255}},
      {"gray_alpha16.png", 2, 1, {128, 128, 128, 255, 32, 32, 32, 128}},
      {"gray1.png", 8, 1, {255, 255, 255, 255, 0,   0,   0, 255, 255, 255, 255,
                           255, 255, 255, 255, 255, 0,   0, 0,   255, 0,   0,
                           0,   255, 255, 255, 255, 255, 0, 0,   0,   255}},
  };
  for (const auto& c : cases) {
    const Bytes file = read_file(c.file);
    ASSERT_FALSE(file.empty()) << c.file;
    SkBitmap bitmap;
    SkImageDecoder::Format format = SkImageDecoder::kUnknown_Format;
    ASSERT_TRUE(SkImageDecoder::DecodeMemory(file.data(), file.size(), &bitmap, &format)) << c.file;
    EXPECT_EQ(format, SkImageDecoder::kPNG_Format);
    EXPECT_EQ(bitmap.config(), SkBitmap::kARGB_8888_Config);
    EXPECT_EQ(bitmap.width(), c.width) << c.file;
    EXPECT_EQ(bitmap.height(), c.height) << c.file;
    EXPECT_EQ(pixels_of(bitmap), c.pixels) << c.file;
  }
}

// The gradient of make_fixtures.py, as encode_fixture.cc draws it.
SkBitmap gradient()
{
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, 16, 8);
  EXPECT_TRUE(bitmap.allocPixels());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      auto* p = reinterpret_cast<unsigned char*>(bitmap.getAddr32(x, y));
      p[0] = static_cast<unsigned char>(x * 16), p[1] = static_cast<unsigned char>(y * 32);
      p[2] = static_cast<unsigned char>(255 - x * 8), p[3] = 255;
    }
  return bitmap;
}

TEST(Sk_image_codec, jpeg_decodes_as_djpeg_does)
{
  // Each *_djpeg.ppm is djpeg's output for its JPEG: one made by cjpeg, one
  // by this kit's encoder (make_fixtures.py, encode_fixture.cc).
  const std::pair<const char*, const char*> cases[] = {
      {"gradient.jpg", "gradient_djpeg.ppm"}, {"encoded_q75.jpg", "encoded_q75_djpeg.ppm"}};
  const std::string header = "P6\n16 8\n255\n";
  for (const auto& [jpeg, ppm_name] : cases) {
    const Bytes ppm = read_file(ppm_name);
    ASSERT_EQ(std::string(ppm.begin(), ppm.begin() + long(header.size())), header) << ppm_name;
    SkBitmap bitmap;
    ASSERT_TRUE(SkImageDecoder::DecodeFile((std::string(GAVLIN_TEST_DATA_DIR) + "/" + jpeg).c_str(),
                                           &bitmap))
        << jpeg;
    ASSERT_EQ(bitmap.width(), 16);
    ASSERT_EQ(bitmap.height(), 8);
    const Bytes pixels = pixels_of(bitmap);
    for (std::size_t i = 0; i < 16 * 8; ++i) {
      for (std::size_t c = 0; c < 3; ++c)
        ASSERT_EQ(pixels[i * 4 + c], ppm[header.size() + i * 3 + c]) << jpeg << " pixel " << i;
      ASSERT_EQ(pixels[i * 4 + 3], 255);
    }
  }
  // The encoder still writes the stream djpeg read.
  Bytes encoded;
  ASSERT_TRUE(SkImageEncoder::EncodeData(gradient(), SkImageEncoder::kJPEG_Type, 75, &encoded));
  EXPECT_EQ(encoded, read_file("encoded_q75.jpg"));
}

SkBitmap premultiplied_sample()
{
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, 7, 3, 40); // padded rows
  EXPECT_TRUE(bitmap.allocPixels());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) {
      auto* p = reinterpret_cast<unsigned char*>(bitmap.getAddr32(x, y));
      const unsigned a = unsigned(x * 40 + y * 5) & 0xFF;
      p[3] = static_cast<unsigned char>(a);
      for (int c = 0; c < 3; ++c)
        p[c] =
            static_cast<unsigned char>(a == 0 ? 0 : (unsigned(x * 31 + y * 17 + c * 50) % (a + 1)));
    }
  return bitmap;
}

cairo_status_t read_from_vector(void* closure, unsigned char* data, unsigned int length)
{
  auto* source = static_cast<std::pair<const Bytes*, std::size_t>*>(closure);
  if (source->second + length > source->first->size())
    return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, source->first->data() + source->second, length);
  source->second += length;
  return CAIRO_STATUS_SUCCESS;
}

TEST(Sk_image_codec, encoded_png_reads_back_exactly_through_cairo)
{
  const SkBitmap bitmap = premultiplied_sample();
  Bytes png;
  ASSERT_TRUE(SkImageEncoder::EncodeData(bitmap, SkImageEncoder::kPNG_Type, 0, &png));

  std::pair<const Bytes*, std::size_t> source{&png, 0};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(read_from_vector, &source);
  ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(surface), 7);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) {
      // Cairo's premultiplied words hold blue, green, red, alpha in memory.
      const unsigned char* theirs = data + y * stride + x * 4;
      const auto* ours = reinterpret_cast<const unsigned char*>(bitmap.getAddr32(x, y));
      EXPECT_EQ((std::array<int, 4>{theirs[2], theirs[1], theirs[0], theirs[3]}),
                (std::array<int, 4>{ours[0], ours[1], ours[2], ours[3]}))
          << x << "," << y;
    }
  cairo_surface_destroy(surface);

  SkBitmap decoded;
  ASSERT_TRUE(SkImageDecoder::DecodeMemory(png.data(), png.size(), &decoded));
  EXPECT_EQ(pixels_of(decoded), pixels_of(bitmap));
}

TEST(Sk_image_codec, jpeg_quality_reaches_the_encoder)
{
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, 32, 32);
  ASSERT_TRUE(bitmap.allocPixels());
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      auto* p = reinterpret_cast<unsigned char*>(bitmap.getAddr32(x, y));
      p[0] = static_cast<unsigned char>(x * 8), p[1] = static_cast<unsigned char>(y * 8);
      p[2] = static_cast<unsigned char>((x + y) * 4), p[3] = 255;
    }
  auto mean_error = [&](int quality) {
    Bytes jpeg;
    EXPECT_TRUE(SkImageEncoder::EncodeData(bitmap, SkImageEncoder::kJPEG_Type, quality, &jpeg));
    SkBitmap decoded;
    EXPECT_TRUE(SkImageDecoder::DecodeMemory(jpeg.data(), jpeg.size(), &decoded));
    const Bytes a = pixels_of(bitmap), b = pixels_of(decoded);
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
  };
  const double best = mean_error(100), poorest = mean_error(0);
  EXPECT_LT(best, 1.0);
  EXPECT_GT(poorest, 4 * best);
}

TEST(Sk_image_codec, damaged_streams_are_refused_and_leave_the_bitmap)
{
  const Bytes png = read_file("rgba8.png");
  const Bytes jpeg = read_file("gradient.jpg");
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, 1, 1);
  ASSERT_TRUE(bitmap.allocPixels());
  void* const before = bitmap.getPixels();

  Bytes bad_crc = png;
  bad_crc[30] ^= 0x40; // inside IHDR
  // A damaged byte of compressed image data: the decoder skips zlib's own
  // checksum, so the chunk checksum has to catch it.
  Bytes bad_data = png;
  const auto idat =
      std::search(bad_data.begin(), bad_data.end(), std::begin("IDAT"), std::end("IDAT") - 1);
  ASSERT_LT(idat + 6, bad_data.end());
  idat[6] ^= 0x10;
  const Bytes cases[] = {
      Bytes(png.begin(), png.begin() + 40), // truncated in the image data
      bad_crc,
      bad_data,
      Bytes(jpeg.begin(), jpeg.begin() + 20), // truncated in the headers
      Bytes{'G', 'I', 'F', '8', '9', 'a'},    // a format the kit does not read
      Bytes{},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_FALSE(SkImageDecoder::DecodeMemory(cases[i].data(), cases[i].size(), &bitmap)) << i;
    EXPECT_EQ(bitmap.getPixels(), before) << i;
    EXPECT_EQ(bitmap.width(), 1) << i;
  }
  EXPECT_FALSE(SkImageDecoder::DecodeFile("/nonexistent/picture.png", &bitmap));
}

TEST(Sk_image_codec, images_beyond_the_size_limit_are_refused_from_their_header)
{
  // A PNG header announcing 20000 x 20000 pixels: refused before any
  // pixel memory is asked for.
  Bytes png = read_file("rgba8.png");
  const unsigned char huge[8] = {0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20};
  std::memcpy(&png[16], huge, 8);
  SkBitmap bitmap;
  EXPECT_FALSE(SkImageDecoder::DecodeMemory(png.data(), png.size(), &bitmap));
  EXPECT_TRUE(bitmap.isNull());
}

// libjpeg decodes a truncated or damaged scan with grey rows and only
// warns; those streams are refused, as is a header claiming far more
// pixels than its few bytes could carry.
TEST(Sk_image_codec, damaged_jpeg_scans_are_refused)
{
  const Bytes jpeg = read_file("gradient.jpg");
  const unsigned char start_of_scan[] = {0xFF, 0xDA}, start_of_frame[] = {0xFF, 0xC0};
  const auto sos =
      std::search(jpeg.begin(), jpeg.end(), std::begin(start_of_scan), std::end(start_of_scan));
  ASSERT_NE(sos, jpeg.end());
  const std::size_t scan = std::size_t(sos - jpeg.begin()) + 20;
  ASSERT_LT(scan + 40, jpeg.size());
  Bytes flipped = jpeg;
  for (std::size_t i = scan; i < scan + 8; ++i)
    flipped[i] = 0xFF; // a run of fill bytes: a bad code in the scan
  const Bytes cases[] = {
      Bytes(jpeg.begin(), jpeg.begin() + long(scan + (jpeg.size() - scan) / 2)), // cut in the scan
      Bytes(jpeg.begin(), jpeg.end() - 2),                                       // no end marker
      flipped,
  };
  SkBitmap bitmap;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_FALSE(SkImageDecoder::DecodeMemory(cases[i].data(), cases[i].size(), &bitmap)) << i;
    EXPECT_TRUE(bitmap.isNull()) << i;
  }
  EXPECT_TRUE(SkImageDecoder::DecodeMemory(jpeg.data(), jpeg.size(), &bitmap));

  // The stream's frame header claims 15376 x 4096 (63 M pixels) in a few
  // hundred bytes: refused before its pixels are allocated. A small picture
  // with the same bytes passes the bound.
  Bytes claim = jpeg;
  const auto sof =
      std::search(claim.begin(), claim.end(), std::begin(start_of_frame), std::end(start_of_frame));
  ASSERT_NE(sof, claim.end());
  const auto set_size = [&](unsigned width, unsigned height) {
    sof[5] = static_cast<unsigned char>(height >> 8);
    sof[6] = static_cast<unsigned char>(height);
    sof[7] = static_cast<unsigned char>(width >> 8);
    sof[8] = static_cast<unsigned char>(width);
  };
  set_size(15376, 4096);
  SkBitmap refused;
  EXPECT_FALSE(SkImageDecoder::DecodeMemory(claim.data(), claim.size(), &refused));
  EXPECT_TRUE(refused.isNull());
}

TEST(Sk_image_codec, file_encoding_writes_what_memory_encoding_gives)
{
  const SkBitmap bitmap = premultiplied_sample();
  const std::string path = testing::TempDir() + "sk_codec_test.png";
  ASSERT_TRUE(SkImageEncoder::EncodeFile(path.c_str(), bitmap, SkImageEncoder::kPNG_Type, 100));
  Bytes in_memory;
  ASSERT_TRUE(SkImageEncoder::EncodeData(bitmap, SkImageEncoder::kPNG_Type, 100, &in_memory));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), in_memory);
  std::remove(path.c_str());
  EXPECT_FALSE(
      SkImageEncoder::EncodeFile("/nonexistent/dir/x.png", bitmap, SkImageEncoder::kPNG_Type, 100));
  EXPECT_FALSE(SkImageEncoder::EncodeData(SkBitmap(), SkImageEncoder::kPNG_Type, 100, &in_memory));
}

// --- PNG streams written by libpng with chosen filters and layouts ---

struct Png_layout {
  int colour;  // PNG_COLOR_TYPE_RGB or PNG_COLOR_TYPE_RGB_ALPHA
  int filters; // PNG_FILTER_* mask offered to the writer
  bool interlaced;
  std::size_t idat_bytes; // the writer's buffer, so the chunk size of the image data
  bool text;              // an ancillary chunk before the image data
  bool transparent_first; // an RGB tRNS naming the first pixel's colour
};

void write_to_vector(png_structp png, png_bytep data, png_size_t count)
{
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + count);
}

void throw_on_error(png_structp, png_const_charp message)
{
  throw std::runtime_error(message);
}

// Straight RGBA rows, alpha ignored for RGB; noisy enough that every filter
// predicts from all its neighbours.
Bytes noisy_straight_rgba(int width, int height)
{
  Bytes out(std::size_t(width * height) * 4);
  unsigned state = 12345;
  for (std::size_t i = 0; i < out.size(); ++i) {
    state = state * 1103515245u + 12345u;
    out[i] = static_cast<unsigned char>(state >> 16);
  }
  for (std::size_t i = 3; i < out.size();
       i += 16) // some opaque and clear pixels among the partial ones
    out[i] = i % 32 == 3 ? 255 : 0;
  return out;
}

Bytes write_png(const Bytes& straight, int width, int height, const Png_layout& layout)
{
  Bytes out;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, throw_on_error, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, write_to_vector, nullptr);
  png_set_compression_buffer_size(png, layout.idat_bytes);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, layout.colour,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, layout.filters);
  png_text text{};
  char key[] = "Comment", value[] = "written for the decoder test";
  text.compression = PNG_TEXT_COMPRESSION_NONE, text.key = key, text.text = value;
  if (layout.text)
    png_set_text(png, info, &text, 1);
  png_color_16 key_colour{0, straight[0], straight[1], straight[2], 0};
  if (layout.transparent_first)
    png_set_tRNS(png, info, nullptr, 0, &key_colour);
  png_write_info(png, info);
  const int channels = layout.colour == PNG_COLOR_TYPE_RGB ? 3 : 4;
  std::vector<Bytes> rows(std::size_t(height), Bytes(std::size_t(width * channels)));
  std::vector<png_bytep> row_pointers;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c)
        rows[std::size_t(y)][std::size_t(x * channels + c)] =
            straight[std::size_t((y * width + x) * 4 + c)];
    row_pointers.push_back(rows[std::size_t(y)].data());
  }
  png_write_image(png, row_pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// What the kit must give for `straight` written as `layout`: premultiplied
// RGBA, opaque without alpha except for the transparent colour.
Bytes expected_pixels(const Bytes& straight, const Png_layout& layout)
{
  Bytes out(straight.size());
  for (std::size_t i = 0; i < straight.size(); i += 4) {
    unsigned a = layout.colour == PNG_COLOR_TYPE_RGB ? 255 : straight[i + 3];
    if (layout.transparent_first && std::equal(&straight[i], &straight[i] + 3, &straight[0]))
      a = 0;
    for (std::size_t c = 0; c < 3; ++c) {
      const unsigned t = straight[i + c] * a + 128;
      out[i + c] = static_cast<unsigned char>((t + (t >> 8)) >> 8);
    }
    out[i + 3] = static_cast<unsigned char>(a);
  }
  return out;
}

TEST(Sk_image_codec, rgb_and_rgba_read_back_exactly_under_every_row_filter_and_chunk_layout)
{
  constexpr int rgb = PNG_COLOR_TYPE_RGB, rgba = PNG_COLOR_TYPE_RGB_ALPHA;
  const Png_layout cases[] = {
      {rgb, PNG_FILTER_NONE, false, 8192, false, false},
      {rgb, PNG_FILTER_SUB, false, 8192, false, false},
      {rgb, PNG_FILTER_UP, false, 8192, false, false},
      {rgb, PNG_FILTER_AVG, false, 8192, false, false},
      {rgb, PNG_FILTER_PAETH, false, 8192, false, false},
      {rgba, PNG_FILTER_NONE, false, 8192, false, false},
      {rgba, PNG_FILTER_SUB, false, 8192, false, false},
      {rgba, PNG_FILTER_UP, false, 8192, false, false},
      {rgba, PNG_FILTER_AVG, false, 8192, false, false},
      {rgba, PNG_FILTER_PAETH, false, 8192, false, false},
      // Mixed filters in many small image data chunks behind a text chunk.
      {rgb, PNG_ALL_FILTERS, false, 64, true, false},
      {rgba, PNG_ALL_FILTERS, false, 64, true, false},
      // Interlaced, and a transparent colour without an alpha channel.
      {rgba, PNG_ALL_FILTERS, true, 8192, false, false},
      {rgb, PNG_ALL_FILTERS, false, 8192, false, true},
  };
  const int width = 37, height = 11;
  const Bytes straight = noisy_straight_rgba(width, height);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Bytes png = write_png(straight, width, height, cases[i]);
    SkBitmap bitmap;
    ASSERT_TRUE(SkImageDecoder::DecodeMemory(png.data(), png.size(), &bitmap)) << "case " << i;
    ASSERT_EQ(bitmap.width(), width);
    ASSERT_EQ(bitmap.height(), height);
    EXPECT_EQ(pixels_of(bitmap), expected_pixels(straight, cases[i])) << "case " << i;
  }
}

// Palette (opaque, and with alphas for its first entries), grey and grey
// with alpha under each row filter, and under mixed filters in small image
// data chunks, read back as premultiplied RGBA.
TEST(Sk_image_codec, palette_and_grey_read_back_exactly_under_every_row_filter)
{
  struct Colour {
    int type;
    int alphas; // palette entries given an alpha
    const char* what;
  };
  const Colour colours[] = {{PNG_COLOR_TYPE_PALETTE, 0, "palette"},
                            {PNG_COLOR_TYPE_PALETTE, 7, "palette with alphas"},
                            {PNG_COLOR_TYPE_GRAY, 0, "grey"},
                            {PNG_COLOR_TYPE_GRAY_ALPHA, 0, "grey and alpha"}};
  struct Layout {
    int filters;
    std::size_t idat_bytes;
  };
  const Layout layouts[] = {{PNG_FILTER_NONE, 8192},  {PNG_FILTER_SUB, 8192},
                            {PNG_FILTER_UP, 8192},    {PNG_FILTER_AVG, 8192},
                            {PNG_FILTER_PAETH, 8192}, {PNG_ALL_FILTERS, 64}};
  const int width = 37, height = 11, entries = 40;
  const Bytes noise = noisy_straight_rgba(width, height);
  std::vector<png_color> palette;
  Bytes alpha_of(entries, 255);
  for (int i = 0; i < entries; ++i)
    palette.push_back({static_cast<png_byte>(i * 6), static_cast<png_byte>(255 - i * 5),
                       static_cast<png_byte>(i * 97)});
  for (const Colour& colour : colours)
    for (const Layout& layout : layouts) {
      SCOPED_TRACE(std::string(colour.what) + ", filters " + std::to_string(layout.filters));
      const int channels = colour.type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
      Bytes straight(std::size_t(width * height) * 4), rows_bytes;
      for (std::size_t i = 0; i < std::size_t(width * height); ++i) {
        const unsigned char v = noise[4 * i],
                            a = colour.type == PNG_COLOR_TYPE_GRAY_ALPHA ? noise[4 * i + 3] : 255;
        if (colour.type == PNG_COLOR_TYPE_PALETTE) {
          const int k = v % entries;
          const unsigned char alpha = k < colour.alphas ? static_cast<unsigned char>(k * 42) : 255;
          straight[4 * i] = palette[k].red, straight[4 * i + 1] = palette[k].green;
          straight[4 * i + 2] = palette[k].blue, straight[4 * i + 3] = alpha;
          rows_bytes.push_back(static_cast<unsigned char>(k));
        } else {
          straight[4 * i] = straight[4 * i + 1] = straight[4 * i + 2] = v;
          straight[4 * i + 3] = a;
          rows_bytes.push_back(v);
          if (channels == 2)
            rows_bytes.push_back(a);
        }
      }
      Bytes png;
      png_structp writer =
          png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, throw_on_error, nullptr);
      png_infop info = png_create_info_struct(writer);
      png_set_write_fn(writer, &png, write_to_vector, nullptr);
      png_set_compression_buffer_size(writer, layout.idat_bytes);
      png_set_IHDR(writer, info, width, height, 8, colour.type, PNG_INTERLACE_NONE,
                   PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      png_set_filter(writer, PNG_FILTER_TYPE_BASE, layout.filters);
      Bytes alphas;
      for (int k = 0; k < colour.alphas; ++k)
        alphas.push_back(static_cast<unsigned char>(k * 42));
      if (colour.type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(writer, info, palette.data(), entries);
      if (colour.alphas)
        png_set_tRNS(writer, info, alphas.data(), colour.alphas, nullptr);
      png_write_info(writer, info);
      for (int y = 0; y < height; ++y)
        png_write_row(writer, rows_bytes.data() + std::size_t(y * width * channels));
      png_write_end(writer, nullptr);
      png_destroy_write_struct(&writer, &info);

      SkBitmap bitmap;
      ASSERT_TRUE(SkImageDecoder::DecodeMemory(png.data(), png.size(), &bitmap));
      ASSERT_EQ(bitmap.width(), width);
      ASSERT_EQ(bitmap.height(), height);
      Png_layout rgba{PNG_COLOR_TYPE_RGB_ALPHA, 0, false, 0, false, false};
      EXPECT_EQ(pixels_of(bitmap), expected_pixels(straight, rgba));
    }
}

// A palette image with an index past its palette is left to libpng, which
// reads such an index as an opaque black entry.
TEST(Sk_image_codec, palette_index_past_the_palette_reads_as_libpng_reads_it)
{
  Bytes png;
  png_structp writer =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, throw_on_error, nullptr);
  png_infop info = png_create_info_struct(writer);
  png_set_write_fn(writer, &png, write_to_vector, nullptr);
  png_set_IHDR(writer, info, 2, 1, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_benign_errors(writer, 1); // the writer would refuse the index otherwise
  png_color palette[2] = {{10, 20, 30}, {40, 50, 60}};
  png_set_PLTE(writer, info, palette, 2);
  png_write_info(writer, info);
  const unsigned char row[2] = {1, 5};
  png_write_row(writer, row);
  png_write_end(writer, nullptr);
  png_destroy_write_struct(&writer, &info);
  SkBitmap bitmap;
  ASSERT_TRUE(SkImageDecoder::DecodeMemory(png.data(), png.size(), &bitmap));
  EXPECT_EQ(pixels_of(bitmap), (Bytes{40, 50, 60, 255, 0, 0, 0, 255}));
}

// A flat image at zlib's best compression comes closest, among streams
// real writers make, to the most bytes deflate can give per input byte;
// the decoder refuses streams too short for their header by that bound, so
// a bound drawn below it would refuse these valid images. Plain RGBA is
// read by the direct path, interlaced by libpng.
TEST(Sk_image_codec, flat_images_at_the_best_compression_still_decode)
{
  const int side = 1024;
  for (const bool interlaced : {false, true}) {
    Bytes png;
    png_structp writer =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, throw_on_error, nullptr);
    png_infop info = png_create_info_struct(writer);
    png_set_write_fn(writer, &png, write_to_vector, nullptr);
    png_set_compression_level(writer, 9);
    png_set_compression_buffer_size(writer, 1 << 20);
    png_set_IHDR(writer, info, side, side, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(writer, info);
    Bytes pixels(std::size_t(side) * side * 4, 0);
    std::vector<png_bytep> rows;
    for (int y = 0; y < side; ++y)
      rows.push_back(pixels.data() + std::size_t(y) * side * 4);
    png_write_image(writer, rows.data());
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    // The whole stream, headers and all, is past 1010 pixel bytes per byte.
    ASSERT_GT(pixels.size(), png.size() * 1010) << interlaced;

    SkBitmap bitmap;
    const bool decoded = SkImageDecoder::DecodeMemory(png.data(), png.size(), &bitmap);
    EXPECT_TRUE(decoded) << interlaced;
    if (decoded) {
      EXPECT_EQ(pixels_of(bitmap), pixels) << interlaced;
    }
  }
}

// --- hand-made streams with sound checksums ---

void put_be32(Bytes& out, std::uint32_t v)
{
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(v >> shift));
}

void put_chunk(Bytes& out, const char* type, const Bytes& body)
{
  put_be32(out, std::uint32_t(body.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  put_be32(out, std::uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

Bytes zlib_of(const Bytes& raw)
{
  Bytes out(compressBound(uLong(raw.size())));
  uLongf size = uLongf(out.size());
  EXPECT_EQ(compress(out.data(), &size, raw.data(), uLong(raw.size())), Z_OK);
  out.resize(size);
  return out;
}

struct Hand_stream {
  std::uint32_t height = 2;
  Bytes filtered;                      // filter byte and row, per row
  const char* before_data = nullptr;   // an extra chunk ahead of the image data
  bool split_by_text = false;          // the image data in two chunks with a text chunk between
  bool data_first = false;             // the image data ahead of the header
  const char* before_header = nullptr; // an extra chunk ahead of the header
};

// A 2-pixel-wide RGBA stream.
Bytes hand_png(const Hand_stream& h)
{
  Bytes header;
  put_be32(header, 2);
  put_be32(header, h.height);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  const Bytes data = zlib_of(h.filtered);
  const Bytes first(data.begin(), data.begin() + long(data.size() / 2)),
      second(data.begin() + long(data.size() / 2), data.end());
  Bytes out = {137, 80, 78, 71, 13, 10, 26, 10};
  if (h.before_header)
    put_chunk(out, h.before_header, {'k', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
  if (h.data_first)
    put_chunk(out, "IDAT", data);
  put_chunk(out, "IHDR", header);
  if (h.before_data)
    put_chunk(out, h.before_data, {1, 2, 3});
  if (h.split_by_text) {
    put_chunk(out, "IDAT", first);
    put_chunk(out, "tEXt", {'a', 0, 'b'});
    put_chunk(out, "IDAT", second);
  } else if (!h.data_first) {
    put_chunk(out, "IDAT", data);
  }
  put_chunk(out, "IEND", {});
  return out;
}

// The largest single allocation made while `run` runs, and all it
// allocated, as the address checker's allocator sees it (libpng allocates
// with malloc).
#if defined(__SANITIZE_ADDRESS__)
std::atomic<std::size_t> largest_allocation{0};
std::atomic<std::size_t> total_allocation{0};

void note_allocation(const volatile void*, std::size_t size)
{
  total_allocation += size;
  std::size_t seen = largest_allocation.load();
  while (size > seen && !largest_allocation.compare_exchange_weak(seen, size)) {
  }
}

void note_free(const volatile void*) {}

struct Allocations {
  std::size_t largest = 0;
  std::size_t total = 0;
};

template <typename Run>
Allocations allocations_of(Run run)
{
  static const bool installed =
      __sanitizer_install_malloc_and_free_hooks(note_allocation, note_free);
  // Without the hook nothing is seen, and every bound below would hold.
  if (!installed) {
    ADD_FAILURE() << "the address checker took no allocation hook";
    return {};
  }
  largest_allocation = 0;
  total_allocation = 0;
  run();
  return {largest_allocation.load(), total_allocation.load()};
}

template <typename Run>
std::size_t largest_allocation_of(Run run)
{
  return allocations_of(run).largest;
}
#endif

// A stream of a few dozen bytes whose chunk ahead of the image data claims
// nearly two gigabytes must be refused without memory of that order being
// asked for: libpng would size its chunk buffer from the claim.
TEST(Sk_image_codec, chunk_lengths_past_the_stream_allocate_nothing_of_their_size)
{
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "allocations are watched through the address checker's allocator";
#else
  Bytes header;
  put_be32(header, 2);
  put_be32(header, 2);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  for (const char* type : {"zTXt", "iCCP", "tEXt", "iTXt", "sPLT", "abCd"}) {
    Bytes png = {137, 80, 78, 71, 13, 10, 26, 10};
    put_chunk(png, "IHDR", header);
    put_be32(png, 0x7A000000u);
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), {'k', 'e', 'y', 0, 0, 0x78, 0x9C, 1, 2, 3});
    SkBitmap refused;
    bool decoded = true;
    const std::size_t largest = largest_allocation_of(
        [&] { decoded = SkImageDecoder::DecodeMemory(png.data(), png.size(), &refused); });
    EXPECT_FALSE(decoded) << type;
    EXPECT_TRUE(refused.isNull()) << type;
    EXPECT_LT(largest, std::size_t(16) << 20) << type;
  }
#endif
}

// A compressed text chunk of a few kilobytes that inflates to megabytes
// must not be inflated whole and kept: libpng keeps a thousand such chunks,
// gigabytes from a stream of a few megabytes. The image is interlaced, so
// libpng reads it, and decodes as before.
TEST(Sk_image_codec, compressed_text_chunks_are_not_kept_inflated)
{
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "allocations are watched through the address checker's allocator";
#else
  const int width = 3, height = 2;
  const Bytes straight = noisy_straight_rgba(width, height);
  Bytes png;
  png_structp writer =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, throw_on_error, nullptr);
  png_infop info = png_create_info_struct(writer);
  png_set_write_fn(writer, &png, write_to_vector, nullptr);
  png_set_IHDR(writer, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::string long_text(7000000, 'a');
  char key[] = "Comment";
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_zTXt, text.key = key, text.text = &long_text[0];
  text.text_length = long_text.size();
  png_set_text(writer, info, &text, 1);
  png_write_info(writer, info);
  std::vector<png_bytep> rows;
  Bytes copy = straight;
  for (int y = 0; y < height; ++y)
    rows.push_back(copy.data() + std::size_t(y * width * 4));
  png_write_image(writer, rows.data());
  png_write_end(writer, nullptr);
  png_destroy_write_struct(&writer, &info);
  ASSERT_LT(png.size(), std::size_t(64) << 10);

  SkBitmap bitmap;
  bool decoded = false;
  const std::size_t largest = largest_allocation_of(
      [&] { decoded = SkImageDecoder::DecodeMemory(png.data(), png.size(), &bitmap); });
  ASSERT_TRUE(decoded);
  EXPECT_EQ(pixels_of(bitmap),
            expected_pixels(straight, {PNG_COLOR_TYPE_RGB_ALPHA, 0, true, 0, false, false}));
  EXPECT_LT(largest, std::size_t(1) << 20);
#endif
}

// A thousand compressed text chunks that each inflate to just under any
// sensible per-chunk bound make a stream of a hundred kilobytes that libpng
// would inflate and keep whole: tens of megabytes for a one-pixel image.
// The kit reads no metadata, so none of it may cost more than reading it
// past. The image is interlaced, so libpng reads it.
TEST(Sk_image_codec, metadata_chunks_cost_no_memory_of_their_inflated_size)
{
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "allocations are watched through the address checker's allocator";
#else
  const Bytes inflated_text = zlib_of(Bytes(65000, 'a'));
  struct Case {
    const char* type;
    Bytes body; // keyword and what follows it up to the compressed text
  };
  const Case cases[] = {
      {"zTXt", {'k', 0, 0}},
      {"iTXt", {'k', 0, 1, 0, 0, 0}},
  };
  Bytes header;
  put_be32(header, 1);
  put_be32(header, 1);
  header.insert(header.end(), {8, 2, 0, 0, 1});
  for (const Case& c : cases) {
    Bytes body = c.body;
    body.insert(body.end(), inflated_text.begin(), inflated_text.end());
    Bytes png = {137, 80, 78, 71, 13, 10, 26, 10};
    put_chunk(png, "IHDR", header);
    for (int i = 0; i < 999; ++i)
      put_chunk(png, c.type, body);
    put_chunk(png, "IDAT", zlib_of({0, 10, 20, 30}));
    put_chunk(png, "IEND", {});
    ASSERT_LT(png.size(), std::size_t(128) << 10);
    SkBitmap bitmap;
    bool decoded = false;
    const Allocations seen = allocations_of(
        [&] { decoded = SkImageDecoder::DecodeMemory(png.data(), png.size(), &bitmap); });
    ASSERT_TRUE(decoded) << c.type;
    EXPECT_EQ(pixels_of(bitmap), (Bytes{10, 20, 30, 255})) << c.type;
    EXPECT_LT(seen.largest, std::size_t(1) << 20) << c.type;
    EXPECT_LT(seen.total, std::size_t(4) << 20) << c.type;
  }
#endif
}

// A stream of a few dozen bytes cannot hold the image data of the largest
// image its header may claim, so it must be refused before memory for such
// an image is asked for, on either of the decoder's paths: plain 8-bit
// RGBA, and interlaced (which libpng alone reads).
TEST(Sk_image_codec, image_data_too_short_for_its_header_allocates_no_image)
{
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "allocations are watched through the address checker's allocator";
#else
  for (const unsigned char interlace : {0, 1}) {
    Bytes header;
    put_be32(header, 8192);
    put_be32(header, 8192);
    header.insert(header.end(), {8, 6, 0, 0, interlace});
    Bytes png = {137, 80, 78, 71, 13, 10, 26, 10};
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", zlib_of(Bytes(4000, 0)));
    put_chunk(png, "IEND", {});
    SkBitmap refused;
    bool decoded = true;
    const std::size_t largest = largest_allocation_of(
        [&] { decoded = SkImageDecoder::DecodeMemory(png.data(), png.size(), &refused); });
    EXPECT_FALSE(decoded) << int(interlace);
    EXPECT_TRUE(refused.isNull()) << int(interlace);
    EXPECT_LT(largest, std::size_t(16) << 20) << int(interlace);
  }
#endif
}

TEST(Sk_image_codec, streams_whose_structure_breaks_under_sound_checksums_are_refused)
{
  // Row 1 Sub, row 2 Paeth, read back as the filters define them.
  const Bytes rows = {1, 10, 20, 30, 255, 5, 5, 5, 0, //
                      4, 1,  1,  1,  0,   2, 2, 2, 0};
  SkBitmap bitmap;
  Hand_stream sound;
  sound.filtered = rows;
  ASSERT_TRUE(
      SkImageDecoder::DecodeMemory(hand_png(sound).data(), hand_png(sound).size(), &bitmap));
  EXPECT_EQ(pixels_of(bitmap), (Bytes{10, 20, 30, 255, 15, 25, 35, 255, //
                                      11, 21, 31, 255, 17, 27, 37, 255}));
  Hand_stream with_ancillary = sound;
  with_ancillary.before_data = "tIME";
  ASSERT_TRUE(SkImageDecoder::DecodeMemory(hand_png(with_ancillary).data(),
                                           hand_png(with_ancillary).size(), &bitmap));

  std::vector<Hand_stream> cases(8, sound);
  cases[0].filtered[9] = 5;      // a filter type PNG does not define
  cases[1].height = 3;           // a row of image data missing
  cases[2].before_data = "ABCD"; // a critical chunk nobody knows
  cases[3].split_by_text = true; // the image data interrupted
  cases[4].data_first = true;    // the image data ahead of the header
  // metadata ahead of the header, which libpng's readers of it refuse
  cases[5].before_header = "tEXt";
  cases[6].before_header = "gAMA";
  cases[7].before_header = "zTXt";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Bytes png = hand_png(cases[i]);
    SkBitmap refused;
    EXPECT_FALSE(SkImageDecoder::DecodeMemory(png.data(), png.size(), &refused)) << "case " << i;
    EXPECT_TRUE(refused.isNull()) << "case " << i;
  }
}

} // namespace

// Image codec: PNG fixtures of several colour types decode to the expected
// premultiplied bytes, JPEG decodes as djpeg does, encoded PNG reads back
// byte for byte through Cairo's independent reader, JPEG quality reaches
// the encoder, and damaged streams are refused without touching the bitmap.
#include "platform/sk_image_codec.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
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
  const auto idat = std::search(bad_data.begin(), bad_data.end(), std::begin("IDAT"), std::end("IDAT") - 1);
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

} // namespace

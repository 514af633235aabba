// Decoding 256 x 256 palette and grey map tiles with the platform kit's PNG
// codec, beside libpng's simplified API reading the same streams into RGBA.
// Argument 0: a palette tile (flat areas of a few dozen colours, roads and
// sparse detail, as a rendered street map has); 1: the same with alphas for
// some entries; 2: an 8-bit grey hillshade (smooth relief with fine noise).
// The tiles are written once by libpng at its default compression.
#include "platform/sk_bitmap.h"
#include "platform/sk_image_codec.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int side = 256;

// libpng's write callback: compressed bytes arrive in pieces of whatever size libpng chooses, and
// each piece is appended in order to the vector that encode registered as the I/O pointer.
void append(png_structp png, png_bytep data, png_size_t count)
{
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + count);
}

// Builds a whole PNG stream in memory. The rows must hold side * side bytes, one per pixel without
// padding, which suits both palette indices and 8-bit grey. The alphas flag has an effect only for
// a palette image.
std::vector<unsigned char> encode(int colour, const std::vector<unsigned char>& rows, bool alphas)
{
  std::vector<unsigned char> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng keeps the address of out, so the vector must stay in place until png_write_end has
  // delivered the last bytes.
  png_set_write_fn(png, &out, append, nullptr);
  png_set_IHDR(png, info, side, side, 8, colour, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  std::vector<unsigned char> trns;
  if (colour == PNG_COLOR_TYPE_PALETTE) {
    // Forty entries cover the highest index that street_indices produces, 30 + 9 = 39. The moduli
    // keep each channel within a byte: entry 13 becomes 230, 201, 219.
    for (int i = 0; i < 40; ++i)
      palette.push_back({static_cast<png_byte>(200 + i % 5 * 10),
                         static_cast<png_byte>(180 + i * 7 % 70),
                         static_cast<png_byte>(150 + i * 13 % 100)});
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (alphas) {
      // The alphas run 0, 32, up to 224 for entries 0 to 7. PNG treats palette entries beyond the
      // end of tRNS as opaque, so the other 32 need no value.
      for (int i = 0; i < 8; ++i)
        trns.push_back(static_cast<unsigned char>(i * 32));
      png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    }
  }
  png_write_info(png, info);
  for (int y = 0; y < side; ++y)
    png_write_row(png, rows.data() + std::size_t(y) * side);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Later rules override earlier ones at the same pixel: blocks, then roads, then scattered points,
// then the corner. All indices must stay below the 40 palette entries of encode.
std::vector<unsigned char> street_indices()
{
  std::vector<unsigned char> v(std::size_t(side) * side);
  std::uint32_t state = 7;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Blocks are 37 by 53 pixels. At x = 100, y = 60 the sum is 2 + 1, giving index 11.
      int k = 8 + ((x / 37 + y / 53) % 6); // blocks
      // Adding 999 keeps the second dividend positive, since 3 * x - y can fall to -255 and a
      // negative remainder would pass the test < 4.
      if ((x + 2 * y) % 61 < 3 || (3 * x - y + 999) % 89 < 4)
        k = 20 + (x + y) / 128; // roads
      // The generator steps once per pixel whichever rule wins, and unsigned overflow wraps by
      // definition, so the tile is the same in every run.
      state = state * 1103515245u + 12345u;
      if ((state >> 16) % 97 == 0)
        k = 30 + (state >> 24) % 10; // labels, points
      // Applied last so that the 20 by 20 corner uses only entries 0 to 7, the ones that get
      // alphas in tile 1.
      if (x < 20 && y < 20)
        k = (x + y) % 8; // entries that may be translucent
      v[std::size_t(y) * side + x] = static_cast<unsigned char>(k);
    }
  return v;
}

// The relief lies between 70 and 230 and the noise adds at most 4, so the conversion to a byte
// cannot overflow.
std::vector<unsigned char> hillshade()
{
  std::vector<unsigned char> v(std::size_t(side) * side);
  std::uint32_t state = 11;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      state = state * 1103515245u + 12345u;
      const double relief =
          150 + 60 * std::sin(x * 0.05) * std::cos(y * 0.031) + 20 * std::sin((x + y) * 0.13);
      v[std::size_t(y) * side + x] = static_cast<unsigned char>(relief + (state >> 16) % 5);
    }
  return v;
}

// The three streams are encoded together on the first call and shared by both benchmarks. The kind
// is used as an index without a check, so it must be 0, 1 or 2.
const std::vector<unsigned char>& tile(int kind)
{
  static const std::vector<unsigned char> tiles[3] = {
      encode(PNG_COLOR_TYPE_PALETTE, street_indices(), false),
      encode(PNG_COLOR_TYPE_PALETTE, street_indices(), true),
      encode(PNG_COLOR_TYPE_GRAY, hillshade(), false)};
  return tiles[kind];
}

void BM_png_tile_decode(benchmark::State& state)
{
  const std::vector<unsigned char>& png = tile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A new bitmap in each iteration keeps its setup and release inside the timing, as the pixel
    // vector is in the libpng benchmark.
    SkBitmap bitmap;
    if (!SkImageDecoder::DecodeMemory(png.data(), png.size(), &bitmap)) {
      state.SkipWithError("not decoded");
      return;
    }
    benchmark::DoNotOptimize(bitmap.getPixels());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_png_tile_decode)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_libpng_simplified_tile_decode(benchmark::State& state)
{
  const std::vector<unsigned char>& png = tile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The simplified API needs the structure zeroed, with only the version filled in, before
    // reading begins.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
      state.SkipWithError("not read");
      return;
    }
    // Reading the header sets the format to the file's own, so RGBA must be chosen after it and
    // before PNG_IMAGE_SIZE, which then gives 256 * 256 * 4 = 262144 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows. This call also releases what the begin call
    // allocated, whether or not it succeeds.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
      state.SkipWithError("not decoded");
      return;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_libpng_simplified_tile_decode)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

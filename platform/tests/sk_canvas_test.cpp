// Bitmap and canvas: pixel storage and row bytes, the premultiplied erase,
// and drawing through matrices (placement, source-over, flips, filtered
// scaling with solid edges).
#include "platform/sk_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Rgba = std::array<int, 4>;

Rgba pixel(const SkBitmap& bitmap, int x, int y)
{
  const auto* p = reinterpret_cast<const unsigned char*>(bitmap.getAddr32(x, y));
  return {p[0], p[1], p[2], p[3]};
}

void set_pixel(const SkBitmap& bitmap, int x, int y, Rgba value)
{
  auto* p = reinterpret_cast<unsigned char*>(bitmap.getAddr32(x, y));
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<unsigned char>(value[std::size_t(i)]);
}

SkBitmap make(int width, int height, std::size_t row_bytes = 0)
{
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, width, height, row_bytes);
  EXPECT_TRUE(bitmap.allocPixels());
  bitmap.eraseARGB(0, 0, 0, 0);
  return bitmap;
}

// Small blocks are reused by the allocator: zeroed storage must be zero
// even where earlier pixels were written, padding included.
TEST(Sk_bitmap, zeroed_storage_is_zero_after_earlier_pixels)
{
  for (int round = 0; round < 4; ++round) {
    SkBitmap dirty;
    dirty.setConfig(SkBitmap::kARGB_8888_Config, 5, 3, 24);
    ASSERT_TRUE(dirty.allocPixels());
    std::memset(dirty.getPixels(), 0xab, dirty.getSize());
  }
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, 5, 3, 24);
  ASSERT_TRUE(bitmap.allocZeroedPixels());
  const auto* bytes = static_cast<const unsigned char*>(bitmap.getPixels());
  for (std::size_t i = 0; i < bitmap.getSize(); ++i)
    ASSERT_EQ(bytes[i], 0) << i;
  SkBitmap unconfigured;
  EXPECT_FALSE(unconfigured.allocZeroedPixels());
}

// The transparent huge page size when the system offers them, else 0.
std::size_t huge_page_size()
{
  std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  if (!std::getline(enabled, modes) || modes.find("[never]") != std::string::npos)
    return 0;
  std::ifstream size_file("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size");
  std::size_t size = 0;
  return size_file >> size ? size : 0;
}

// The "THPeligible" figure of the mapping holding `address`; -1 when the
// kernel does not report it.
int huge_page_eligible(const void* address)
{
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long long begin = 0, end = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> begin >> dash >> end && dash == '-' &&
        line.find(':') > line.find(' ')) {
      inside = begin <= at && at < end;
      continue;
    }
    if (inside && line.rfind("THPeligible:", 0) == 0)
      return std::stoi(line.substr(12));
  }
  return -1;
}

// Large zeroed bitmaps ask for huge pages over their storage: every byte
// up to the padding of the last row is there and zero, storage a reset
// bitmap gave back is not handed out dirty, copies keep the pixels after
// the first holder lets go, and the whole huge pages inside the block can
// be backed by huge pages where the system has them.
TEST(Sk_bitmap, large_zeroed_storage_is_whole_zero_and_outlives_its_first_holder)
{
  struct Case {
    int width, height;
    std::size_t row_bytes;
  } cases[] = {
      {2048, 1024, 0},    // a glyph atlas: whole huge pages
      {1000, 700, 0},     // neither whole huge pages nor whole small pages
      {1023, 1030, 4100}, // padded rows
      {64, 64, 0},        // below a huge page: from the heap
  };
  const std::size_t huge = huge_page_size();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " rows of " << c.row_bytes);
    for (int round = 0; round < 2; ++round) {
      SkBitmap bitmap;
      bitmap.setConfig(SkBitmap::kARGB_8888_Config, c.width, c.height, c.row_bytes);
      ASSERT_TRUE(bitmap.allocZeroedPixels());
      const auto* bytes = static_cast<unsigned char*>(bitmap.getPixels());
      const auto* end = bytes + bitmap.getSize();
      ASSERT_EQ(std::find_if(bytes, end, [](unsigned char b) { return b != 0; }), end)
          << "round " << round;
      // The first whole huge page inside the block, when there is one.
      const std::uintptr_t first_huge =
          huge == 0 ? 0 : (reinterpret_cast<std::uintptr_t>(bytes) + huge - 1) / huge * huge;
      if (huge != 0 && first_huge + huge <= reinterpret_cast<std::uintptr_t>(end)) {
        const int eligible = huge_page_eligible(reinterpret_cast<const void*>(first_huge));
        if (eligible != -1) {
          EXPECT_EQ(eligible, 1);
        }
      }
      std::memset(bitmap.getPixels(), 0xab, bitmap.getSize());
      bitmap.eraseARGB(255, 10, 20, 30); // through the pixman image over the block
      EXPECT_EQ(pixel(bitmap, c.width - 1, c.height - 1), (Rgba{10, 20, 30, 255}));

      SkBitmap copy = bitmap;
      bitmap.reset();
      EXPECT_EQ(pixel(copy, c.width - 1, c.height - 1), (Rgba{10, 20, 30, 255}));
      EXPECT_EQ(pixel(copy, 0, 0), (Rgba{10, 20, 30, 255}));
    }
  }
}

TEST(Sk_bitmap, configuration_and_storage)
{
  struct Case {
    int width, height;
    std::size_t row_bytes;
    int expect_width;
    std::size_t expect_row_bytes;
  } cases[] = {
      {3, 2, 0, 3, 12},    {3, 2, 14, 3, 16}, // row bytes rounded to whole pixels
      {3, 2, 8, 0, 0},     {-1, 2, 0, 0, 0},  // too short rows, negative sizes
      {40000, 1, 0, 0, 0},                    // beyond 16.16 drawing
  };
  for (const auto& c : cases) {
    SkBitmap bitmap;
    bitmap.setConfig(SkBitmap::kARGB_8888_Config, c.width, c.height, c.row_bytes);
    EXPECT_EQ(bitmap.width(), c.expect_width) << c.width << " " << c.row_bytes;
    EXPECT_EQ(bitmap.rowBytes(), c.expect_row_bytes) << c.width << " " << c.row_bytes;
  }
  SkBitmap none;
  EXPECT_FALSE(none.allocPixels());
  EXPECT_TRUE(none.isNull());
  SkBitmap empty;
  empty.setConfig(SkBitmap::kARGB_8888_Config, 0, 5);
  EXPECT_FALSE(empty.allocPixels());
}

TEST(Sk_bitmap, copies_share_pixels_and_copy_to_packs_rows)
{
  SkBitmap padded = make(2, 2, 16);
  set_pixel(padded, 1, 1, {1, 2, 3, 4});
  SkBitmap shared = padded;
  EXPECT_EQ(shared.getPixels(), padded.getPixels());

  SkBitmap packed;
  ASSERT_TRUE(padded.copyTo(&packed));
  EXPECT_NE(packed.getPixels(), padded.getPixels());
  EXPECT_EQ(packed.rowBytes(), 8u);
  EXPECT_EQ(pixel(packed, 1, 1), (Rgba{1, 2, 3, 4}));
}

TEST(Sk_bitmap, erase_premultiplies_and_respects_row_padding)
{
  std::array<unsigned char, 2 * 12> memory;
  memory.fill(0xEE);
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, 2, 2, 12);
  bitmap.setPixels(memory.data());
  bitmap.eraseARGB(128, 255, 100, 0);
  EXPECT_EQ(pixel(bitmap, 1, 1), (Rgba{128, 50, 0, 128}));
  // The padding pixel of each row is not part of the image.
  EXPECT_EQ(memory[8], 0xEE);
  EXPECT_EQ(memory[20], 0xEE);
}

TEST(Sk_canvas, draw_bitmap_places_and_blends_source_over)
{
  SkBitmap target = make(4, 4);
  target.eraseARGB(255, 0, 0, 255);
  SkBitmap source = make(2, 1);
  set_pixel(source, 0, 0, {255, 0, 0, 255});
  set_pixel(source, 1, 0, {128, 0, 0, 128}); // half-transparent red
  SkCanvas canvas(target);
  canvas.drawBitmap(source, 1, 2);
  EXPECT_EQ(pixel(target, 1, 2), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(pixel(target, 2, 2)[0], 128);
  EXPECT_NEAR(pixel(target, 2, 2)[2], 127, 1);
  EXPECT_EQ(pixel(target, 0, 2), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(pixel(target, 1, 1), (Rgba{0, 0, 255, 255}));
  // Off the target: clipped, nothing written out of bounds.
  canvas.drawBitmap(source, 3, 3);
  EXPECT_EQ(pixel(target, 3, 3), (Rgba{255, 0, 0, 255}));
  canvas.drawBitmap(source, -5, 0);
}

TEST(Sk_canvas, source_mode_replaces_instead_of_blending)
{
  SkBitmap source = make(1, 1);
  set_pixel(source, 0, 0, {64, 0, 0, 128});
  for (float scale : {1.0f, -1.0f, 3.0f}) { // whole rows, mirrored rows, resampled
    SkBitmap target = make(3, 3);
    target.eraseARGB(255, 255, 255, 255);
    SkMatrix matrix;
    matrix.setScale(scale, scale);
    if (scale < 0)
      matrix.postTranslate(1, 1);
    SkPaint paint;
    paint.setXfermodeMode(SkPaint::kSrc_Mode);
    SkCanvas(target).drawBitmapMatrix(source, matrix, &paint);
    EXPECT_EQ(pixel(target, 0, 0), (Rgba{64, 0, 0, 128})) << scale;
  }
}

TEST(Sk_canvas, mirror_matrix_reverses_rows)
{
  SkBitmap source = make(2, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x)
      set_pixel(source, x, y, {y * 10 + x, 0, 0, 255});
  SkBitmap target = make(2, 3);
  SkMatrix matrix;
  matrix.setScale(1, -1);
  matrix.postTranslate(0, 3);
  SkCanvas(target).drawBitmapMatrix(source, matrix);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x)
      EXPECT_EQ(pixel(target, x, y)[0], (2 - y) * 10 + x) << x << "," << y;

  // Mirrored and moved one row down into a taller target: row 0 stays clear.
  SkBitmap taller = make(2, 4);
  matrix.postTranslate(0, 1);
  SkCanvas(taller).drawBitmapMatrix(source, matrix);
  EXPECT_EQ(pixel(taller, 0, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel(taller, 1, 1)[0], 21);
  EXPECT_EQ(pixel(taller, 0, 3), (Rgba{0, 0, 0, 255}));
}

TEST(Sk_canvas, filtered_scaling_interpolates_and_keeps_edges_solid)
{
  SkBitmap source = make(2, 1);
  set_pixel(source, 0, 0, {0, 0, 0, 255});
  set_pixel(source, 1, 0, {200, 200, 200, 255});
  SkBitmap target = make(4, 2);
  SkMatrix matrix;
  matrix.setScale(2, 2);
  SkPaint paint;
  paint.setFilterBitmap(true);
  SkCanvas(target).drawBitmapMatrix(source, matrix, &paint);
  // Destination centres 0.5, 1.5, 2.5, 3.5 sample source x 0.25 ... 1.75.
  const int expected[4] = {0, 50, 150, 200};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_NEAR(pixel(target, x, y)[0], expected[x], 1) << x << "," << y;
      EXPECT_EQ(pixel(target, x, y)[3], 255) << x << "," << y;
    }

  // Without the paint the same draw takes the nearest pixel.
  SkBitmap nearest = make(4, 2);
  SkCanvas(nearest).drawBitmapMatrix(source, matrix);
  EXPECT_EQ(pixel(nearest, 1, 0)[0], 0);
  EXPECT_EQ(pixel(nearest, 2, 0)[0], 200);
}

TEST(Sk_canvas, unusable_draws_change_nothing)
{
  SkBitmap target = make(2, 2);
  SkBitmap source = make(1, 1);
  source.eraseARGB(255, 255, 255, 255);
  SkCanvas canvas(target);
  SkMatrix singular;
  singular.setScale(0, 1);
  canvas.drawBitmapMatrix(source, singular);
  SkMatrix perspective;
  perspective.set(SkMatrix::kMPersp0, 0.5f);
  canvas.drawBitmapMatrix(source, perspective);
  SkBitmap unallocated;
  unallocated.setConfig(SkBitmap::kARGB_8888_Config, 1, 1);
  canvas.drawBitmap(unallocated, 0, 0);
  SkCanvas(unallocated).drawBitmap(source, 0, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      EXPECT_EQ(pixel(target, x, y), (Rgba{0, 0, 0, 0}));
}

TEST(Sk_matrix, concatenation_order_and_inverse)
{
  SkMatrix m;
  m.setScale(2, -1);
  m.postTranslate(3, 10); // scale first, then translate
  SkPoint p;
  m.mapXY(1, 1, &p);
  EXPECT_EQ(p, SkPoint::Make(5, 9));
  m.preTranslate(1, 0); // translate first, then the rest
  m.mapXY(1, 1, &p);
  EXPECT_EQ(p, SkPoint::Make(7, 9));
  SkMatrix inverse;
  ASSERT_TRUE(m.invert(&inverse));
  inverse.mapXY(7, 9, &p);
  EXPECT_FLOAT_EQ(p.fX, 1);
  EXPECT_FLOAT_EQ(p.fY, 1);
  SkMatrix singular;
  singular.setScale(0, 0);
  EXPECT_FALSE(singular.invert(&inverse));
}

} // namespace

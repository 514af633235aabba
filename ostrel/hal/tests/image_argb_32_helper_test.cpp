// Wrap-around filters of the halo: window means and maxima across the
// image's edges, windows wider than the image, and the refused radii.
#include "hal/image_argb_32_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

using Wexo_ostrel::HAL::Image_ARGB_32_helper;

namespace {

// A bitmap of one row or one column whose pixels carry `values` in all
// four bytes.
SkBitmap line(const std::vector<int>& values, bool vertical)
{
  SkBitmap bitmap;
  const int n = int(values.size());
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, vertical ? 1 : n, vertical ? n : 1);
  EXPECT_TRUE(bitmap.allocPixels());
  for (int i = 0; i < n; ++i) {
    auto* p =
        reinterpret_cast<unsigned char*>(bitmap.getAddr32(vertical ? 0 : i, vertical ? i : 0));
    for (int c = 0; c < 4; ++c)
      p[c] = static_cast<unsigned char>(values[std::size_t(i)] + c);
  }
  return bitmap;
}

std::vector<int> values_of(const SkBitmap& bitmap, int channel)
{
  std::vector<int> out;
  const bool vertical = bitmap.width() == 1;
  const int n = vertical ? bitmap.height() : bitmap.width();
  for (int i = 0; i < n; ++i)
    out.push_back(reinterpret_cast<const unsigned char*>(
        bitmap.getAddr32(vertical ? 0 : i, vertical ? i : 0))[channel]);
  return out;
}

TEST(Image_ARGB_32_helper, blur_means_wrap_around_in_both_directions)
{
  const std::vector<int> row = {10, 20, 30, 40, 50};
  struct Case {
    int radius;
    std::vector<int> means; // truncated window means of channel 0
  } cases[] = {
      {1, {26, 20, 30, 40, 33}},
      // A window of 7 on a ring of 5 counts two pixels twice.
      {3, {31, 34, 30, 25, 28}},
      // A window of 21: four whole turns and one pixel more.
      {10, {29, 29, 30, 30, 30}},
  };
  for (bool vertical : {false, true})
    for (const auto& c : cases) {
      SkBitmap target;
      const SkBitmap source = line(row, vertical);
      ASSERT_TRUE(vertical ? Image_ARGB_32_helper::blur_y_wrap_repeat(source, target, c.radius)
                           : Image_ARGB_32_helper::blur_x_wrap_repeat(source, target, c.radius));
      EXPECT_EQ(values_of(target, 0), c.means) << "radius " << c.radius << " vertical " << vertical;
      // Each byte is its own channel: channel 3 holds every value plus 3.
      std::vector<int> plus_three;
      for (int v : c.means)
        plus_three.push_back(v + 3);
      EXPECT_EQ(values_of(target, 3), plus_three) << "radius " << c.radius;
    }
}

TEST(Image_ARGB_32_helper, dilation_takes_the_window_maximum_across_edges)
{
  const std::vector<int> row = {90, 0, 0, 0, 0, 0, 60};
  SkBitmap target;
  ASSERT_TRUE(Image_ARGB_32_helper::dilate_x_wrap_repeat(line(row, false), target, 2));
  EXPECT_EQ(values_of(target, 0), (std::vector<int>{90, 90, 90, 0, 60, 90, 90}));
  ASSERT_TRUE(Image_ARGB_32_helper::dilate_y_wrap_repeat(line(row, true), target, 5));
  EXPECT_EQ(values_of(target, 0), std::vector<int>(7, 90));
}

// Every row of a padded image against the maximum taken position by
// position round the ring: the windows near either edge read the pixels
// the row wraps to, and rows of every length up to a few vector widths
// meet both the four-pixel steps and the single pixels after them.
TEST(Image_ARGB_32_helper, dilation_matches_the_ring_maximum_for_every_width_and_radius)
{
  unsigned state = 12345;
  const auto next_byte = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<unsigned char>(state >> 16);
  };
  for (int width = 1; width <= 37; ++width)
    for (int radius = 0; radius <= width / 2 + 1; ++radius) {
      SkBitmap source, target;
      const int height = 3;
      source.setConfig(SkBitmap::kARGB_8888_Config, width, height, std::size_t(width) * 4 + 8);
      ASSERT_TRUE(source.allocPixels());
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          auto* p = reinterpret_cast<unsigned char*>(source.getAddr32(x, y));
          // Mostly dark, so that a window reaching one pixel too far or
          // too short shows.
          for (int c = 0; c < 4; ++c)
            p[c] = next_byte() % 5 == 0 ? next_byte() : 0;
        }
      ASSERT_TRUE(Image_ARGB_32_helper::dilate_x_wrap_repeat(source, target, radius));
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          for (int c = 0; c < 4; ++c) {
            int top = 0;
            for (int k = x - radius; k <= x + radius; ++k) {
              const int at = ((k % width) + width) % width;
              top = std::max<int>(
                  top, reinterpret_cast<const unsigned char*>(source.getAddr32(at, y))[c]);
            }
            ASSERT_EQ(reinterpret_cast<const unsigned char*>(target.getAddr32(x, y))[c], top)
                << "width " << width << " radius " << radius << " pixel " << x << " row " << y
                << " channel " << c;
          }
    }
}

TEST(Image_ARGB_32_helper, refused_radii_and_sources)
{
  const SkBitmap source = line({1, 2, 3}, false);
  SkBitmap target;
  EXPECT_FALSE(Image_ARGB_32_helper::blur_wrap_repeat(source, target, -1, 1));
  EXPECT_FALSE(Image_ARGB_32_helper::dilate_wrap_repeat(source, target, 1, -1));
  // Dilation, unlike the blur, refuses exactly one zero radius.
  EXPECT_FALSE(Image_ARGB_32_helper::dilate_wrap_repeat(source, target, 0, 2));
  EXPECT_TRUE(Image_ARGB_32_helper::blur_wrap_repeat(source, target, 0, 2));
  // Two zero radii copy.
  ASSERT_TRUE(Image_ARGB_32_helper::dilate_wrap_repeat(source, target, 0, 0));
  EXPECT_EQ(values_of(target, 0), (std::vector<int>{1, 2, 3}));
  SkBitmap no_pixels;
  no_pixels.setConfig(SkBitmap::kARGB_8888_Config, 3, 1);
  EXPECT_FALSE(Image_ARGB_32_helper::blur_wrap_repeat(no_pixels, target, 1, 1));
}

} // namespace

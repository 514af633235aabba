// Image adjustment lookup: the tables that brightness, contrast and gamma
// give, the dirty flag, and the hand-over between the host thread that
// sets values and the render thread that uploads them.
#include "hal/image_modify.h"

#include <gtest/gtest.h>

using Wexo_ostrel::HAL::Image_modify;

namespace {

// Builds the table for one adjustment at a time and samples it where the curve is telling. At
// gamma 100 entry 1 gives 64, which is 255 * (1/255)^(1/4) = 63.8 rounded; at -100 entry 128 gives
// 16, from the fourth power.
TEST(Image_modify, lookup_entries_for_each_adjustment)
{
  struct Case {
    float brightness, contrast, gamma;
    std::vector<std::pair<int, int>> entries; // (entry, value)
  } cases[] = {
      {0, 0, 0, {{0, 0}, {1, 1}, {128, 128}, {255, 255}}},
      {-100, 0, 0, {{0, 0}, {255, 128}}},
      {100, 0, 0, {{0, 128}, {255, 255}}},
      {0, -100, 0, {{0, 128}, {100, 128}, {255, 128}}},
      {0, 99, 0, {{0, 0}, {126, 0}, {127, 64}, {128, 191}, {129, 255}, {255, 255}}},
      {0, 150, 0, {{126, 0}, {127, 64}, {128, 191}, {129, 255}}}, // as 99
      {0, 0, 100, {{0, 0}, {1, 64}, {128, 215}, {255, 255}}},
      {0, 0, 300, {{1, 64}, {128, 215}}}, // as 100
      {0, 0, -100, {{0, 0}, {128, 16}, {255, 255}}},
  };
  for (const auto& c : cases) {
    Image_modify modifier;
    modifier.set_brightness(c.brightness);
    modifier.set_contrast(c.contrast);
    modifier.set_gamma(c.gamma);
    const auto pixels = modifier.pixel_data();
    // 256 entries of four bytes. ASSERT, because the indexing below would read past a shorter
    // result.
    ASSERT_EQ(pixels.size(), 1024u);
    for (const auto& [entry, value] : c.entries)
      for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(pixels[std::size_t(entry * 4 + channel)], value)
            << "b " << c.brightness << " c " << c.contrast << " g " << c.gamma << " entry " << entry
            << " channel " << channel;
    // The fourth byte stays 255 whatever the adjustment; entry 77 stands in for the rest.
    EXPECT_EQ(pixels[4 * 77 + 3], 255);
  }
}

// The three tables differ so that a swapped channel or a swapped order shows. Were brightness
// applied first, entry 200 would become 100 and green would read 155 instead of 27.
TEST(Image_modify, colour_tables_apply_per_channel_before_the_adjustment)
{
  Image_modify modifier;
  Image_modify::Renderer_buffer tables;
  for (int i = 0; i < 256; ++i) {
    // The buffer holds three planes of 256 bytes, one after the other: red unchanged, green
    // inverted, blue constant.
    tables[std::size_t(i)] = static_cast<unsigned char>(i);
    tables[std::size_t(256 + i)] = static_cast<unsigned char>(255 - i);
    tables[std::size_t(512 + i)] = 255;
  }
  modifier.set_renderer_buffer(tables);
  modifier.set_brightness(-100); // halves every table's output
  const auto pixels = modifier.pixel_data();
  EXPECT_EQ(pixels[4 * 200 + 0], 100);
  EXPECT_EQ(pixels[4 * 200 + 1], 27); // 55 halved, 27.4999 in single precision
  // 255 halved is 127.5, which rounds up.
  EXPECT_EQ(pixels[4 * 200 + 2], 128);
}

TEST(Image_modify, dirty_marks_changes_only)
{
  Image_modify modifier;
  // A new object starts dirty, so the first upload happens without any setter call.
  EXPECT_TRUE(modifier.dirty());
  modifier.set_dirty(false);
  modifier.set_brightness(5);
  EXPECT_TRUE(modifier.dirty());
  modifier.set_dirty(false);
  modifier.set_brightness(5);
  // Zero is the starting value of contrast and gamma, so these calls change nothing.
  modifier.set_contrast(0);
  modifier.set_gamma(0);
  EXPECT_FALSE(modifier.dirty());
  modifier.set_renderer_buffer(Image_modify::Renderer_buffer{});
  EXPECT_TRUE(modifier.dirty());

  std::vector<unsigned char> pixels;
  // Taking the pixels also clears the flag, so a second take without a change in between returns
  // false.
  EXPECT_TRUE(modifier.take_pixel_data_if_dirty(pixels));
  EXPECT_FALSE(modifier.dirty());
  EXPECT_FALSE(modifier.take_pixel_data_if_dirty(pixels));
  // pixel_data recomputes but leaves the flag for the upload.
  modifier.set_gamma(10);
  modifier.pixel_data();
  EXPECT_TRUE(modifier.dirty());
}

} // namespace

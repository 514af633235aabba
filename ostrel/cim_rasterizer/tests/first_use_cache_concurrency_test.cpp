// Values that strokes and picture markers make on first use, read by many
// threads at once: a canvas task and a hit test may draw one symbol
// together, and each must see the one value made (run under
// ThreadSanitizer for the races themselves).
#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/pattern.h"
#include "cim_rasterizer/stroke_layer.h"

#include "hal/image_argb_32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace Wexo_ostrel::Cim_rasterizer;

namespace {

constexpr int thread_count = 8;

// Runs `read` on every thread at once and returns what each thread saw.
template <typename T>
std::vector<T> read_together(const std::function<T()>& read)
{
  std::vector<T> seen(thread_count);
  std::atomic<int> ready{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < thread_count; ++t)
    pool.emplace_back([&, t] {
      ++ready;
      while (ready.load() < thread_count) {
      }
      seen[t] = read();
    });
  for (auto& thread : pool)
    thread.join();
  return seen;
}

// A 2 x 1 red PNG.
const char* const two_by_one_png =
    "data:image/"
    "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAADklEQVR4nGP4z8DwH4QBEfcD/"
    "ePF9e8AAAAASUVORK5CYII=";

} // namespace

TEST(First_use_cache_concurrency, threads_reading_one_stroke_share_one_solid_pattern)
{
  for (int round = 0; round < 20; ++round) {
    const Stroke stroke(2, Color_RGBA{10, 20, 30, 255}, Cap_type::Round, Join_type::Round);
    const auto seen = read_together<std::shared_ptr<Pattern>>([&] { return stroke.pattern(); });
    ASSERT_TRUE(seen[0]);
    Color_RGBA c;
    ASSERT_TRUE(seen[0]->get_color(c));
    EXPECT_EQ(c, (Color_RGBA{10, 20, 30, 255}));
    for (const auto& p : seen)
      EXPECT_EQ(p, seen[0]) << "round " << round;
    // A copy made while the value is there carries its own.
    const Stroke copy(stroke);
    EXPECT_NE(copy.pattern(), seen[0]);
  }
}

TEST(First_use_cache_concurrency, threads_reading_one_picture_marker_decode_it_once)
{
  for (int round = 0; round < 20; ++round) {
    Picture_marker picture;
    picture.m_size = 10;
    picture.m_url = two_by_one_png;
    picture.m_color_substitutions.push_back(
        {Color_RGBA{255, 0, 0, 255}, Color_RGBA{0, 0, 255, 255}});
    const auto seen = read_together<std::shared_ptr<Wexo_ostrel::HAL::Image_ARGB_32>>(
        [&] { return picture.get_image_data(); });
    ASSERT_TRUE(seen[0]);
    EXPECT_EQ(seen[0]->width(), 2);
    for (const auto& image : seen)
      EXPECT_EQ(image, seen[0]) << "round " << round;
    // Envelopes decode the image too: first read on many threads, each
    // sees the image's aspect ratio.
    Picture_marker measured;
    measured.m_size = 10;
    measured.m_url = two_by_one_png;
    const auto boxes = read_together<double>([&] { return measured.get_envelope().xmax; });
    for (double xmax : boxes)
      EXPECT_DOUBLE_EQ(xmax, 10);
  }
}

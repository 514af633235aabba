// The canvas layer's per-request pixel work beside pixman doing the same
// compositing directly: baking a layer's opacity into its slice, folding
// eight finished slices into one, and running a full hit-test queue.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "map_renderer/canvas_layer.h"
#include "map_renderer/hit_testable.h"
#include "platform/sk_bitmap.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using Sandwich = mr::Canvas_layer::Render_properties::Image_sandwich;

// Both libraries work on squares of this size, and wrap() relies on it: at four bytes a pixel one
// bitmap is 1024 * 1024 * 4 = 4 MiB.
constexpr int side = 1024;

// Fills a bitmap with a repeatable pattern picked by the seed. Alpha steps by 7 modulo 256, so
// each run of 256 pixels goes through every alpha value. The colour bytes are half the alpha and
// so never exceed it, as premultiplied pixels require: with seed 1 the first pixel has alpha 31
// and colour 15, the next 38 and 19.
std::shared_ptr<SkBitmap> premultiplied(unsigned seed)
{
  auto b = std::make_shared<SkBitmap>();
  b->setConfig(SkBitmap::kARGB_8888_Config, side, side);
  b->allocPixels();
  auto* p = static_cast<std::uint8_t*>(b->getPixels());
  for (std::size_t i = 0; i < b->getSize(); i += 4) {
    const std::uint8_t a = std::uint8_t((i / 4 * 7 + seed * 31) % 256);
    p[i] = p[i + 1] = p[i + 2] = std::uint8_t(a / 2);
    p[i + 3] = a;
  }
  return b;
}

// The pixman image borrows the bitmap's pixels without copying them, so the bitmap must outlive it
// and the caller must unref it. On a little-endian machine this format keeps alpha in the fourth
// byte, where premultiplied() puts it.
pixman_image_t* wrap(SkBitmap& b)
{
  return pixman_image_create_bits(PIXMAN_a8b8g8r8, side, side,
                                  static_cast<std::uint32_t*>(b.getPixels()), int(b.rowBytes()));
}

void BM_canvas_slice_opacity(benchmark::State& state)
{
  auto image = premultiplied(1);
  for (auto _ : state) {
    Sandwich sandwich(side, side, 1);
    sandwich.set_slice_opacity(0, 0.5f);
    benchmark::DoNotOptimize(sandwich.set_image_slice(image, 0, false));
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(image->getSize()));
}
BENCHMARK(BM_canvas_slice_opacity)->Unit(benchmark::kMillisecond);

void BM_pixman_solid_mask_over(benchmark::State& state)
{
  auto src = premultiplied(1), dst = premultiplied(2);
  pixman_image_t* s = wrap(*src);
  pixman_image_t* d = wrap(*dst);
  // Without component alpha only the mask's alpha scales the source; 0x8000 of 0xffff is about one
  // half, matching the 0.5f given to the sandwich.
  const pixman_color_t half = {0, 0, 0, 0x8000};
  pixman_image_t* mask = pixman_image_create_solid_fill(&half);
  // The destination is not reset between rounds, so each one composites over the result of the
  // last.
  for (auto _ : state)
    pixman_image_composite32(PIXMAN_OP_OVER, s, mask, d, 0, 0, 0, 0, 0, 0, side, side);
  pixman_image_unref(mask);
  pixman_image_unref(s);
  pixman_image_unref(d);
  state.SetBytesProcessed(state.iterations() * std::int64_t(src->getSize()));
}
BENCHMARK(BM_pixman_solid_mask_over)->Unit(benchmark::kMillisecond);

// Eight layers finishing in drawing order: each is folded into the first
// as it arrives.
void BM_canvas_fold_8_slices(benchmark::State& state)
{
  std::vector<std::shared_ptr<SkBitmap>> layers;
  for (unsigned i = 0; i < 8; ++i)
    layers.push_back(premultiplied(i));
  for (auto _ : state) {
    Sandwich sandwich(side, side, layers.size());
    for (unsigned i = 0; i < layers.size(); ++i)
      sandwich.set_image_slice(layers[i], i, false);
    benchmark::DoNotOptimize(sandwich.get_flattened_image());
  }
  // Eight slices take seven folds, since the first has nothing beneath it: 7 * 4 MiB a round, the
  // same count as the pixman loop.
  state.SetBytesProcessed(state.iterations() * 7 * std::int64_t(layers[0]->getSize()));
}
BENCHMARK(BM_canvas_fold_8_slices)->Unit(benchmark::kMillisecond);

void BM_pixman_over_7_onto_1(benchmark::State& state)
{
  std::vector<std::shared_ptr<SkBitmap>> layers;
  std::vector<pixman_image_t*> images;
  for (unsigned i = 0; i < 8; ++i) {
    layers.push_back(premultiplied(i));
    // Growing the vector moves only the shared pointers, so the pixels already wrapped stay where
    // they are.
    images.push_back(wrap(*layers.back()));
  }
  for (auto _ : state)
    for (unsigned i = 1; i < images.size(); ++i)
      pixman_image_composite32(PIXMAN_OP_OVER, images[i], nullptr, images[0], 0, 0, 0, 0, 0, 0,
                               side, side);
  for (auto* image : images)
    pixman_image_unref(image);
  state.SetBytesProcessed(state.iterations() * 7 * std::int64_t(layers[0]->getSize()));
}
BENCHMARK(BM_pixman_over_7_onto_1)->Unit(benchmark::kMillisecond);

// 10,000 queued requests run and completed on the calling thread.
void BM_hit_test_execute_all_10000(benchmark::State& state)
{
  using Details = mr::Hit_testable::Hit_test_request_details;
  const auto shape = mr::Hit_testable::construct_circle(0, 0, 8);
  // The callbacks hold this counter by reference, so it is declared before the queue and outlives
  // it.
  std::int64_t completed = 0;
  mr::Hit_testable::Hit_test_requests requests;
  for (auto _ : state) {
    state.PauseTiming();
    // The queue is refilled for each round while the clock is stopped, which keeps 10,000
    // allocations out of the measured time.
    for (int i = 0; i < 10000; ++i)
      requests.push(std::make_shared<Details>(
          shape,
          [&completed](const std::shared_ptr<mr::Hit_testable::Hit_test_request>&) { ++completed; },
          1));
    state.ResumeTiming();
    requests.execute_all([](std::shared_ptr<Details>& r) { r->results.push_back(1); }, false);
  }
  benchmark::DoNotOptimize(completed);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_hit_test_execute_all_10000)->Unit(benchmark::kMicrosecond);

} // namespace

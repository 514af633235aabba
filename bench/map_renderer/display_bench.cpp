// Screen/map conversion of point arrays against a plain six-coefficient
// affine loop, and Variant's text-to-double against std::strtod, on the
// same inputs in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "map_renderer/display_properties.h"
#include "map_renderer/variant.h"

namespace {

using Wexo_ostrel::Geometry::Point_2D;
using Wexo_ostrel::Map_renderer::Display_properties;
using Wexo_ostrel::Map_renderer::Variant;

// Shared by the three conversion benchmarks, so their items per second all mean points per second
// and compare directly.
constexpr int point_count = 1000000;

const std::vector<Point_2D>& points()
{
  static const std::vector<Point_2D> p = [] {
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> d(0, 2000);
    std::vector<Point_2D> v(point_count);
    for (Point_2D& q : v)
      q = Point_2D(d(rng), d(rng));
    return v;
  }();
  return p;
}

std::shared_ptr<Display_properties> view()
{
  // Every conversion benchmark takes its view from here. Changing an argument therefore changes
  // the coefficients for the plain loop as well as for the library calls.
  return Display_properties::create(39.37, Point_2D(1.5e6, -4.2e6), 50000.0, 33.0, 1920, 1080, 96);
}

void BM_display_to_map(benchmark::State& state)
{
  auto d = view();
  // Allocated once before the loop and overwritten by each pass, which keeps the allocation out of
  // the timing.
  std::vector<Point_2D> out(point_count);
  for (auto _ : state) {
    d->display_to_map(points().data(), out.data(), point_count);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * point_count);
}
BENCHMARK(BM_display_to_map);

void BM_map_to_display(benchmark::State& state)
{
  auto d = view();
  std::vector<Point_2D> out(point_count);
  for (auto _ : state) {
    d->map_to_display(points().data(), out.data(), point_count);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * point_count);
}
BENCHMARK(BM_map_to_display);

// Peer: the same transform written inline as six coefficients.
void BM_plain_affine_loop(benchmark::State& state)
{
  const auto& t = view()->display_to_map_transform();
  const double xx = t.xx, xy = t.xy, xd = t.xd, yx = t.yx, yy = t.yy, yd = t.yd;
  const std::vector<Point_2D>& in = points();
  std::vector<Point_2D> out(point_count);
  for (auto _ : state) {
    for (int i = 0; i < point_count; ++i) {
      // The results go to a separate array, so in[i].x still holds its input value when the y line
      // reads it.
      out[i].x = xx * in[i].x + xy * in[i].y + xd;
      out[i].y = yx * in[i].x + yy * in[i].y + yd;
    }
    // This loop is fully visible to the compiler. Exposing the buffer and then clobbering memory
    // makes every pass's stores count as used, so they cannot be dropped.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * point_count);
}
BENCHMARK(BM_plain_affine_loop);

const std::vector<std::string>& numeric_texts()
{
  static const std::vector<std::string> t = [] {
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<double> d(-1e6, 1e6);
    std::vector<std::string> v;
    char buf[64];
    for (int i = 0; i < 4096; ++i) {
      // Every fourth text is a whole number; the others keep six significant digits, so 1234.5678
      // becomes 1234.57 but 123456.789 becomes 123457. With values spread evenly up to a million
      // in size, about nine in ten of those also come out without a decimal point.
      std::snprintf(buf, sizeof buf, i % 4 == 0 ? "%.0f" : "%.6g", d(rng));
      v.emplace_back(buf);
    }
    return v;
  }();
  return t;
}

void BM_variant_value_as_double(benchmark::State& state)
{
  // The variants are built from their texts before timing starts, so the loop measures
  // value_as_double and the summing, not construction.
  std::vector<Variant> values;
  for (const std::string& s : numeric_texts())
    values.emplace_back(s);
  for (auto _ : state) {
    // Summing makes each result needed, and the peer does the same, so the addition costs both
    // sides equally.
    double sum = 0;
    for (const Variant& v : values)
      sum += v.value_as_double();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}
BENCHMARK(BM_variant_value_as_double);

// Peer: strtod on the same texts.
void BM_strtod(benchmark::State& state)
{
  const auto& texts = numeric_texts();
  for (auto _ : state) {
    double sum = 0;
    for (const std::string& s : texts)
      sum += std::strtod(s.c_str(), nullptr);
    benchmark::DoNotOptimize(sum);
  }
  // Counted per text, as on the Variant side, so the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * static_cast<long>(texts.size()));
}
BENCHMARK(BM_strtod);

} // namespace

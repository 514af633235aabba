// The spatial indexes on a large polyline: a quad tree built over the
// envelopes of its 1,000,000 segments (height 8 and the previous segment as
// the hint, as path storage builds it) and then asked 1,000,000 small
// envelope queries; and a red-blue sweep of two sets of 100,000 segment
// envelopes. Beside each, GEOS's STR tree (C API) does the same job on the
// same boxes: build, then the same queries; for the sweep, a tree over the
// blue set queried with every red envelope. The GEOS boxes are made as
// geometries once, outside the timing, since its tree takes geometries.
#include "index/envelope_2d_intersector_impl.h"
#include "index/quad_tree_impl.h"

#include "geometry/envelope_2d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
#include <geos_c.h>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr int segment_count = 1000000;
constexpr int query_count = 1000000;
constexpr int sweep_set_size = 100000;

// The segment envelopes of a polyline that meanders over a 1000 x 1000
// square: a walk with unit steps whose heading turns slowly, reflected at
// the borders, like a long digitised line.
std::vector<Envelope_2D> polyline_segment_envelopes(int n, unsigned seed)
{
  std::mt19937 rng(seed);
  std::normal_distribution<double> turn(0.0, 0.3);
  std::vector<Envelope_2D> out;
  out.reserve(static_cast<size_t>(n));
  double x = 500, y = 500, heading = 0;
  for (int i = 0; i < n; ++i) {
    heading += turn(rng);
    double nx = x + std::cos(heading), ny = y + std::sin(heading);
    if (nx < 0 || nx > 1000) {
      heading = 3.141592653589793 - heading;
      nx = x + std::cos(heading);
    }
    if (ny < 0 || ny > 1000) {
      heading = -heading;
      ny = y + std::sin(heading);
    }
    out.push_back(Envelope_2D(x, y, nx, ny));
    x = nx;
    y = ny;
  }
  return out;
}

const std::vector<Envelope_2D>& segments()
{
  static const std::vector<Envelope_2D> boxes = polyline_segment_envelopes(segment_count, 1);
  return boxes;
}

// Query boxes of 2 x 2 spread over the square.
const std::vector<Envelope_2D>& queries()
{
  static const std::vector<Envelope_2D> boxes = [] {
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> v(0, 998);
    std::vector<Envelope_2D> q;
    q.reserve(query_count);
    for (int i = 0; i < query_count; ++i) {
      double x = v(rng), y = v(rng);
      q.push_back(Envelope_2D(x, y, x + 2, y + 2));
    }
    return q;
  }();
  return boxes;
}

Envelope_2D extent_of(const std::vector<Envelope_2D>& boxes)
{
  Envelope_2D e = boxes[0];
  for (const Envelope_2D& b : boxes)
    e.merge(b);
  return e;
}

void BM_quad_tree_build_and_query(benchmark::State& state)
{
  const auto& boxes = segments();
  const auto& qs = queries();
  const Envelope_2D extent = extent_of(boxes);
  long long hits = 0;
  for (auto _ : state) {
    Quad_tree_impl tree(extent, 8);
    int hint = -1;
    for (int i = 0; i < segment_count; ++i)
      hint = tree.insert(i, boxes[static_cast<size_t>(i)], hint);
    auto it = tree.get_iterator();
    hits = 0;
    for (const Envelope_2D& q : qs) {
      it->reset_iterator(q, 0.0);
      for (int h = it->next(); h != -1; h = it->next())
        ++hits;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.SetItemsProcessed(state.iterations() * query_count);
}
BENCHMARK(BM_quad_tree_build_and_query)->Unit(benchmark::kMillisecond);

// The build alone, to tell how the build-and-query time splits.
void BM_quad_tree_build_only(benchmark::State& state)
{
  const auto& boxes = segments();
  const Envelope_2D extent = extent_of(boxes);
  for (auto _ : state) {
    Quad_tree_impl tree(extent, 8);
    int hint = -1;
    for (int i = 0; i < segment_count; ++i)
      hint = tree.insert(i, boxes[static_cast<size_t>(i)], hint);
    benchmark::DoNotOptimize(hint);
  }
  state.SetItemsProcessed(state.iterations() * segment_count);
}
BENCHMARK(BM_quad_tree_build_only)->Unit(benchmark::kMillisecond);

void BM_quad_tree_query_only(benchmark::State& state)
{
  const auto& boxes = segments();
  const auto& qs = queries();
  Quad_tree_impl tree(extent_of(boxes), 8);
  int hint = -1;
  for (int i = 0; i < segment_count; ++i)
    hint = tree.insert(i, boxes[static_cast<size_t>(i)], hint);
  auto it = tree.get_iterator();
  for (auto _ : state) {
    long long hits = 0;
    for (const Envelope_2D& q : qs) {
      it->reset_iterator(q, 0.0);
      for (int h = it->next(); h != -1; h = it->next())
        ++hits;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * query_count);
}
BENCHMARK(BM_quad_tree_query_only)->Unit(benchmark::kMillisecond);

const std::vector<Envelope_2D>& sweep_set(bool red)
{
  static const std::vector<Envelope_2D> r = polyline_segment_envelopes(sweep_set_size, 3);
  static const std::vector<Envelope_2D> b = polyline_segment_envelopes(sweep_set_size, 4);
  return red ? r : b;
}

void BM_envelope_intersector_red_blue(benchmark::State& state)
{
  const auto& red = sweep_set(true);
  const auto& blue = sweep_set(false);
  Envelope_2D_intersector_impl x;
  long long pairs = 0;
  for (auto _ : state) {
    x.start_red_construction();
    for (int i = 0; i < sweep_set_size; ++i)
      x.add_red_envelope(i, red[static_cast<size_t>(i)]);
    x.end_red_construction();
    x.start_blue_construction();
    for (int i = 0; i < sweep_set_size; ++i)
      x.add_blue_envelope(i, blue[static_cast<size_t>(i)]);
    x.end_blue_construction();
    pairs = 0;
    while (x.next())
      ++pairs;
    benchmark::DoNotOptimize(pairs);
  }
  state.counters["pairs"] = static_cast<double>(pairs);
  state.SetItemsProcessed(state.iterations() * 2 * sweep_set_size);
}
BENCHMARK(BM_envelope_intersector_red_blue)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS_C

struct Geos_boxes {
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> geometries;
  explicit Geos_boxes(const std::vector<Envelope_2D>& boxes)
  {
    geometries.reserve(boxes.size());
    for (const Envelope_2D& b : boxes)
      geometries.push_back(GEOSGeom_createRectangle_r(h, b.xmin, b.ymin, b.xmax, b.ymax));
  }
  ~Geos_boxes()
  {
    for (GEOSGeometry* g : geometries)
      GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
  }
};

void count_hit(void*, void* user)
{
  ++*static_cast<long long*>(user);
}

// Builds an STR tree over one set of boxes and queries it with every box of
// the other; returns the number of hits.
long long geos_build_and_query(const Geos_boxes& tree_boxes, const Geos_boxes& query_boxes)
{
  GEOSContextHandle_t h = tree_boxes.h;
  GEOSSTRtree* tree = GEOSSTRtree_create_r(h, 10);
  for (GEOSGeometry* g : tree_boxes.geometries)
    GEOSSTRtree_insert_r(h, tree, g, g);
  long long hits = 0;
  for (GEOSGeometry* q : query_boxes.geometries)
    GEOSSTRtree_query_r(h, tree, q, count_hit, &hits);
  GEOSSTRtree_destroy_r(h, tree);
  return hits;
}

void BM_geos_strtree_build_and_query(benchmark::State& state)
{
  static const Geos_boxes tree_boxes(segments());
  static const Geos_boxes query_boxes(queries());
  long long hits = 0;
  for (auto _ : state) {
    hits = geos_build_and_query(tree_boxes, query_boxes);
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.SetItemsProcessed(state.iterations() * query_count);
}
BENCHMARK(BM_geos_strtree_build_and_query)->Unit(benchmark::kMillisecond);

void BM_geos_strtree_red_blue(benchmark::State& state)
{
  static const Geos_boxes red(sweep_set(true));
  static const Geos_boxes blue(sweep_set(false));
  long long pairs = 0;
  for (auto _ : state) {
    pairs = geos_build_and_query(blue, red);
    benchmark::DoNotOptimize(pairs);
  }
  state.counters["pairs"] = static_cast<double>(pairs);
  state.SetItemsProcessed(state.iterations() * 2 * sweep_set_size);
}
BENCHMARK(BM_geos_strtree_red_blue)->Unit(benchmark::kMillisecond);

#endif

} // namespace

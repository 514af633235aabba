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
#include <ctime>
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

double thread_cpu_seconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// What a caller reads of every hit: the element and its box, summed so that
// the two sides can be compared whatever order they find the hits in.
struct Hit_sum {
  long long hits = 0, elements = 0, xmins = 0;
  void add(int element, const Envelope_2D& box)
  {
    ++hits;
    elements += element;
    xmins += static_cast<long long>(std::floor(box.xmin * 1e6));
  }
  bool operator==(const Hit_sum& o) const
  {
    return hits == o.hits && elements == o.elements && xmins == o.xmins;
  }
};

// The quad tree and GEOS's STR tree, each built over n segment boxes of a
// meandering line and asked n small window queries whose every hit is read
// (its element and its box; GEOS hands out the item, here the box itself),
// in one loop, each side timed on the thread's CPU clock and both sums
// checked equal. speed is GEOS's time over the quad tree's.
void BM_quad_tree_hits_beside_strtree(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const std::vector<Envelope_2D> boxes = polyline_segment_envelopes(n, 5);
  const Envelope_2D extent = extent_of(boxes);
  std::vector<Envelope_2D> qs;
  {
    std::mt19937 rng(6);
    std::uniform_real_distribution<double> x(extent.xmin, extent.xmax - 2.0),
        y(extent.ymin, extent.ymax - 2.0);
    for (int i = 0; i < n; ++i) {
      const double qx = x(rng), qy = y(rng);
      qs.push_back(Envelope_2D(qx, qy, qx + 2, qy + 2));
    }
  }
  const Geos_boxes tree_boxes(boxes), query_boxes(qs);
  GEOSContextHandle_t h = tree_boxes.h;
  double ours_s = 0.0, geos_s = 0.0;
  Hit_sum ours, theirs;
  for (auto _ : state) {
    const double t0 = thread_cpu_seconds();
    ours = Hit_sum();
    {
      Quad_tree_impl tree(extent, 8);
      int hint = -1;
      for (int i = 0; i < n; ++i)
        hint = tree.insert(i, boxes[static_cast<size_t>(i)], hint);
      auto it = tree.get_iterator();
      for (const Envelope_2D& q : qs) {
        it->reset_iterator(q, 0.0);
        for (int e = it->next(); e != -1; e = it->next())
          ours.add(tree.get_element(e), tree.get_element_extent(e));
      }
    }
    const double t1 = thread_cpu_seconds();
    struct Reader {
      const Envelope_2D* first;
      Hit_sum* sum;
    } reader{boxes.data(), &theirs};
    theirs = Hit_sum();
    GEOSSTRtree* tree = GEOSSTRtree_create_r(h, 10);
    for (int i = 0; i < n; ++i)
      GEOSSTRtree_insert_r(h, tree, tree_boxes.geometries[static_cast<size_t>(i)],
                           const_cast<Envelope_2D*>(&boxes[static_cast<size_t>(i)]));
    for (GEOSGeometry* q : query_boxes.geometries)
      GEOSSTRtree_query_r(
          h, tree, q,
          [](void* item, void* user) {
            auto* r = static_cast<Reader*>(user);
            const auto* box = static_cast<const Envelope_2D*>(item);
            r->sum->add(static_cast<int>(box - r->first), *box);
          },
          &reader);
    GEOSSTRtree_destroy_r(h, tree);
    const double t2 = thread_cpu_seconds();
    ours_s += t1 - t0;
    geos_s += t2 - t1;
    if (!(ours == theirs)) {
      state.SkipWithError("the quad tree and the STR tree read different hits");
      break;
    }
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["hits"] = static_cast<double>(ours.hits);
  state.counters["quad_ms"] = 1e3 * ours_s / rounds;
  state.counters["geos_ms"] = 1e3 * geos_s / rounds;
  state.counters["speed"] = ours_s > 0.0 ? geos_s / ours_s : 0.0;
}
BENCHMARK(BM_quad_tree_hits_beside_strtree)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

#endif

} // namespace

// Tessellating polygons into triangle lists: the map core's tessellator
// (ear clipping, its sweep for large rings) beside the two a user without
// the toolkit would call: GLU's tessellator directly (with an edge-flag
// callback, so that GLU hands out plain triangles) and earcut (its
// published algorithm, earcut_reference.h). The world map's countries, one
// polygon each, rough rings of 1k to 1M points (some with spikes of no
// width) and rough coasts round lakes of 10k to 1M points (the peers to
// 100k: both grow as n^2 on them). Each pair runs in one loop, the two sides
// taking turns (paired_timing.h); before timing both sides'
// triangles are checked to cover the same area. The counters give each
// side's time per iteration and `speedup`, the peer's time over ours.
//
// Run pinned to one core:
//   taskset -c 12 build/release/bench/map_renderer/bench_map_renderer
//     --benchmark_filter='BM_tessellate_'
#include "earcut_reference.h"
#include "../paired_timing.h"
#include "graphics_pipeline/low_level_renderer/tessellation_fixtures.h"
#include "graphics_pipeline/low_level_renderer/tessellator.h"

#include "geometry/polygon.h"

#include <benchmark/benchmark.h>

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <utility>
#include <random>
#include <vector>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
using map_renderer_test::Ring;

// Triangle corners as x, y floats, the same store on both sides.
struct Corners {
  std::vector<float> xy;
  void clear() { xy.clear(); }
  std::size_t triangles() const { return xy.size() / 6; }
  double area() const
  {
    double sum = 0.0;
    for (std::size_t i = 0; i + 5 < xy.size(); i += 6)
      sum += 0.5 * std::fabs((double(xy[i + 2]) - xy[i]) * (double(xy[i + 5]) - xy[i + 1]) -
                             (double(xy[i + 3]) - xy[i + 1]) * (double(xy[i + 4]) - xy[i]));
    return sum;
  }
};

class Corner_tessellator : public mr::Tessellator {
public:
  // Without the sweep every ring goes to ear clipping.
  explicit Corner_tessellator(bool sweep = true) : Tessellator(winding_odd)
  {
    set_ear_clipping_limit(default_ear_clipping_limit);
    if (!sweep)
      set_sweep_from(std::numeric_limits<std::size_t>::max());
  }
  Corners out;

protected:
  void construct_triangle_vertex_(unsigned slot, const geo::Point_3D& p) override
  {
    corner_[slot] = {float(p.x), float(p.y)};
  }
  void move_triangle_vertex_(unsigned to, unsigned from) override { corner_[to] = corner_[from]; }
  void triangle_ready_() override
  {
    for (const auto& c : corner_)
      out.xy.insert(out.xy.end(), c.begin(), c.end());
  }
  // Ear-clipped triangles come in blocks, written in one go as a caller
  // storing triangle lists would.
  void polygon_triangles_ready_(const Polygon_corner* corners, std::size_t count) override
  {
    const std::size_t at = out.xy.size();
    out.xy.resize(at + 6 * count);
    float* xy = out.xy.data() + at;
    for (std::size_t i = 0; i < 3 * count; ++i) {
      xy[2 * i] = float(corners[i].point.x);
      xy[2 * i + 1] = float(corners[i].point.y);
    }
  }

private:
  std::array<std::array<float, 2>, 3> corner_{};
};

struct Glu_side {
  GLUtesselator* tess = gluNewTess();
  Corners out;
  std::vector<std::array<double, 3>> combined;

  Glu_side()
  {
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA,
                    reinterpret_cast<_GLUfuncptr>(+[](void* v, void* d) {
                      const double* p = static_cast<const double*>(v);
                      auto& xy = static_cast<Glu_side*>(d)->out.xy;
                      xy.push_back(float(p[0]));
                      xy.push_back(float(p[1]));
                    }));
    // With an edge-flag callback GLU delivers triangles only, no fans or
    // strips.
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA,
                    reinterpret_cast<_GLUfuncptr>(+[](GLboolean, void*) {}));
    gluTessCallback(
        tess, GLU_TESS_COMBINE_DATA,
        reinterpret_cast<_GLUfuncptr>(+[](double c[3], void**, float*, void** out, void* d) {
          auto& combined = static_cast<Glu_side*>(d)->combined;
          combined.push_back({c[0], c[1], c[2]});
          *out = combined.back().data();
        }));
  }
  ~Glu_side() { gluDeleteTess(tess); }

  void tessellate(std::vector<std::vector<std::array<double, 3>>>& rings)
  {
    combined.clear();
    combined.reserve(1 << 16); // pointers into it are kept by GLU
    gluTessBeginPolygon(tess, this);
    for (auto& ring : rings) {
      gluTessBeginContour(tess);
      for (auto& p : ring)
        gluTessVertex(tess, p.data(), p.data());
      gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
  }
};

// The earcut reference over one polygon: its rings' points, the outer
// ring first, and where each hole starts.
struct Earcut_polygon {
  std::vector<double> xy;
  std::vector<std::uint32_t> hole_starts;
};

struct Earcut_side {
  bench_reference::Earcut cut;
  std::vector<std::uint32_t> triangles;
  Corners out;

  void tessellate(const Earcut_polygon& p)
  {
    triangles.clear();
    cut(p.xy, p.hole_starts, triangles);
    for (std::uint32_t i : triangles) {
      out.xy.push_back(float(p.xy[2 * i]));
      out.xy.push_back(float(p.xy[2 * i + 1]));
    }
  }
};

// One set of polygons in every side's form.
struct Polygons {
  std::vector<geo::Polygon> ours;
  std::vector<std::vector<std::vector<std::array<double, 3>>>> glu;
  std::vector<Earcut_polygon> earcut; // one per part
  std::size_t points = 0;
  double shoelace = 0.0; // the rings' area, holes taken off

  void add(const std::vector<Ring>& rings, const std::vector<std::size_t>& part_starts = {0})
  {
    // Rings turning the other way from the first are holes.
    double first_sum = 0.0;
    for (const Ring& r : rings) {
      double sum = 0.0;
      for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        sum += r[j][0] * r[i][1] - r[i][0] * r[j][1];
      if (first_sum == 0.0)
        first_sum = sum;
      shoelace += 0.5 * std::fabs(sum) * ((sum > 0.0) == (first_sum > 0.0) ? 1.0 : -1.0);
    }
    geo::Polygon p;
    glu.emplace_back();
    for (std::size_t k = 0; k < rings.size(); ++k) {
      const Ring& ring = rings[k];
      p.start_path(ring[0][0], ring[0][1]);
      for (std::size_t i = 1; i < ring.size(); ++i)
        p.line_to(ring[i][0], ring[i][1]);
      glu.back().emplace_back();
      for (const auto& q : ring)
        glu.back().back().push_back({q[0], q[1], 0.0});
      if (std::find(part_starts.begin(), part_starts.end(), k) != part_starts.end())
        earcut.emplace_back();
      else
        earcut.back().hole_starts.push_back(std::uint32_t(earcut.back().xy.size() / 2));
      for (const auto& q : ring)
        earcut.back().xy.insert(earcut.back().xy.end(), {q[0], q[1]});
      points += ring.size();
    }
    ours.push_back(std::move(p));
  }
};

const Polygons& countries()
{
  static const Polygons set = [] {
    Polygons out;
    for (const auto& c : map_renderer_test::read_countries(GAVLIN_WORLD_COUNTRIES_GPKG))
      out.add(c.rings, c.part_starts);
    return out;
  }();
  return set;
}

// The polygon of `rings()`'s rings, made on first use for each key. Each
// caller's `rings` is a type of its own, and so are its kept sets.
template <class Key, class Make>
const Polygons& made_once(const Key& key, Make rings)
{
  static std::map<Key, Polygons> sets;
  auto found = sets.find(key);
  if (found == sets.end()) {
    Polygons out;
    out.add(rings());
    found = sets.emplace(key, std::move(out)).first;
  }
  return found->second;
}

// One ring of n points, radii random down to (100 - rough_percent)% of
// the largest: 90 is spiky, 20 a rough coast.
const Polygons& rough(int n, int rough_percent)
{
  return made_once(std::make_pair(n, rough_percent), [&] {
    std::mt19937 rng(190 + n);
    return std::vector<Ring>{
        map_renderer_test::rough_ring(rng, n, 0, 0, 1000, rough_percent / 100.0)};
  });
}

// A rough coast of n / 2 points round lakes of 50 points each, n / 100
// of them on a grid inside the coast's nearest reach.
const Polygons& holed(int n)
{
  return made_once(n, [&] {
    std::mt19937 rng(290 + n);
    std::vector<Ring> rings{map_renderer_test::rough_ring(rng, n / 2, 0, 0, 1000, 0.2)};
    const int lakes = n / 100;
    const double reach = 700.0;
    const int side = int(std::ceil(std::sqrt(lakes * 4.0 / M_PI))) + 2;
    const double cell = 2.0 * reach / side;
    for (int i = 0; i < side && int(rings.size()) <= lakes; ++i)
      for (int j = 0; j < side && int(rings.size()) <= lakes; ++j) {
        const double x = -reach + cell * (i + 0.5), y = -reach + cell * (j + 0.5);
        if (x * x + y * y > reach * reach)
          continue;
        Ring lake = map_renderer_test::rough_ring(rng, 50, x, y, 0.4 * cell, 0.5);
        std::reverse(lake.begin(), lake.end());
        rings.push_back(std::move(lake));
      }
    return rings;
  });
}

// A spiky ring of n points with a spike of no width at every 48th corner
// of its round, in halfway to the centre and straight back (the ring is
// star shaped round the centre, so the spike stays inside): the sweep
// leaves such spikes out, where before it gave the ring to ear clipping.
const Polygons& flat_spiked(int n)
{
  return made_once(n, [&] {
    std::mt19937 rng(390 + n);
    const Ring round = map_renderer_test::rough_ring(rng, n - n / 50 * 2, 0, 0, 1000, 0.9);
    Ring ring;
    ring.reserve(std::size_t(n));
    for (std::size_t k = 0; k < round.size(); ++k) {
      ring.push_back(round[k]);
      if (k % 48 == 0 && ring.size() + 2 <= std::size_t(n))
        ring.insert(ring.end(), {{0.5 * round[k][0], 0.5 * round[k][1]}, round[k]});
    }
    return std::vector<Ring>{ring};
  });
}

// `ears` is our own tessellator with its sweep off, as it was before the
// sweep took large rings.
enum class Peer { none, glu, earcut, ears };

// Each side's whole set once, into its cleared store.
struct Sides {
  Corner_tessellator ours;
  Glu_side glu;
  Earcut_side earcut;
  Corner_tessellator ears{false};

  const Corners& run(Peer side, Polygons& set)
  {
    switch (side) {
    case Peer::none:
      ours.out.clear();
      for (const auto& p : set.ours)
        ours.tesselate(p);
      return ours.out;
    case Peer::glu:
      glu.out.clear();
      for (auto& p : set.glu)
        glu.tessellate(p);
      return glu.out;
    case Peer::earcut:
      earcut.out.clear();
      for (const auto& p : set.earcut)
        earcut.tessellate(p);
      return earcut.out;
    case Peer::ears:
      ears.out.clear();
      for (const auto& p : set.ours)
        ears.tesselate(p);
      return ears.out;
    }
    return ours.out;
  }
};

// Our side and the peer's taking turns in one loop. Before timing both
// cover the same area (the triangle counts may differ by the slivers GLU
// leaves where it merges points), and on the generated rings (one polygon
// each, `own_area`) each side's area is held to the rings' own shoelace
// area.
void measure(benchmark::State& state, const Polygons& const_set, Peer peer, bool own_area = true)
{
  auto& set = const_cast<Polygons&>(const_set);
  Sides sides;
  const double a = sides.run(Peer::none, set).area();
  const double b = peer == Peer::none ? set.shoelace : sides.run(peer, set).area();
  state.counters["triangles"] = double(sides.ours.out.triangles());
  const double c = own_area ? set.shoelace : b;
  if (std::fabs(a - b) > 1e-6 * b || std::fabs(a - c) > 1e-6 * c || std::fabs(b - c) > 1e-6 * c) {
    char text[200];
    std::snprintf(text, sizeof text, "outputs differ: area %.9g against %.9g (rings %.9g)", a, b,
                  c);
    state.SkipWithError(text);
    return;
  }
  bench_pair::Paired_clock clock;
  for (auto _ : state)
    clock.turn(
        state, [&] { benchmark::DoNotOptimize(sides.run(Peer::none, set).xy.data()); },
        [&] {
          if (peer != Peer::none)
            benchmark::DoNotOptimize(sides.run(peer, set).xy.data());
        });
  clock.report(state, peer != Peer::none);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(set.points));
}

void BM_tessellate_countries(benchmark::State& state)
{
  measure(state, countries(), Peer(state.range(0)), false);
}
BENCHMARK(BM_tessellate_countries)
    ->ArgName("peer")
    ->Arg(int(Peer::earcut))
    ->Arg(int(Peer::glu))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Rough rings: n, roughness, peer (0 none, 1 GLU, 2 earcut, 3 ear
// clipping alone). GLU and earcut stop at 100k points, where they already
// take seconds a ring.
void BM_tessellate_rough(benchmark::State& state)
{
  measure(state, rough(int(state.range(0)), int(state.range(1))), Peer(state.range(2)));
}
BENCHMARK(BM_tessellate_rough)
    ->ArgNames({"n", "rough", "peer"})
    ->ArgsProduct({{1000, 10000, 30000, 100000}, {90, 20}, {int(Peer::earcut), int(Peer::glu)}})
    ->ArgsProduct({{10000, 30000, 100000, 300000, 1000000}, {90, 20}, {int(Peer::ears)}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Rough coasts with lakes: n points in all, peer (0 none, 1 GLU, 2
// earcut, 3 ear clipping alone), GLU and earcut to 100k points.
void BM_tessellate_holed(benchmark::State& state)
{
  measure(state, holed(int(state.range(0))), Peer(state.range(1)));
}
BENCHMARK(BM_tessellate_holed)
    ->ArgNames({"n", "peer"})
    ->ArgsProduct({{10000, 30000, 100000}, {int(Peer::earcut), int(Peer::glu)}})
    ->ArgsProduct({{10000, 30000, 100000, 300000, 1000000}, {int(Peer::ears)}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Spiky rings with spikes of no width: n, peer (2 earcut to 10k, 3 ear
// clipping alone).
void BM_tessellate_flat_spiked(benchmark::State& state)
{
  measure(state, flat_spiked(int(state.range(0))), Peer(state.range(1)));
}
BENCHMARK(BM_tessellate_flat_spiked)
    ->ArgNames({"n", "peer"})
    ->Args({10000, int(Peer::earcut)})
    ->ArgsProduct({{10000, 100000}, {int(Peer::ears)}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

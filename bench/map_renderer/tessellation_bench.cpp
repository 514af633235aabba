// Tessellating polygons into triangle lists: the map core's tessellator
// (ear clipping, GLU past its limit) beside GLU's tessellator called
// directly, as a user without the toolkit would (with an edge-flag
// callback, so that GLU hands out plain triangles). The world map's
// countries, one polygon each, and rough rings of 1k to 1M points (GLU to
// 100k). Before timing, both sides' triangles are checked to cover the
// same area.
//
// Run pinned to one core, the pairs interleaved:
//   taskset -c 12 build/release/bench/map_renderer/bench_map_renderer
//     --benchmark_filter='BM_tessellate_(countries|rough)'
//     --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
//     --benchmark_report_aggregates_only=true
#include "graphics_pipeline/low_level_renderer/tessellation_fixtures.h"
#include "graphics_pipeline/low_level_renderer/tessellator.h"

#include "geometry/polygon.h"

#include <benchmark/benchmark.h>

#include <GL/glu.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
  Corner_tessellator() : Tessellator(winding_odd)
  {
    set_ear_clipping_limit(default_ear_clipping_limit);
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

// One set of polygons in both sides' forms.
struct Polygons {
  std::vector<geo::Polygon> ours;
  std::vector<std::vector<std::vector<std::array<double, 3>>>> glu;
  std::size_t points = 0;
  double shoelace = 0.0; // of one ring each

  void add(const std::vector<Ring>& rings)
  {
    if (rings.size() == 1) {
      double sum = 0.0;
      const Ring& r = rings[0];
      for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        sum += r[j][0] * r[i][1] - r[i][0] * r[j][1];
      shoelace += 0.5 * std::fabs(sum);
    }
    geo::Polygon p;
    glu.emplace_back();
    for (const Ring& ring : rings) {
      p.start_path(ring[0][0], ring[0][1]);
      for (std::size_t i = 1; i < ring.size(); ++i)
        p.line_to(ring[i][0], ring[i][1]);
      glu.back().emplace_back();
      for (const auto& q : ring)
        glu.back().back().push_back({q[0], q[1], 0.0});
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
      out.add(c.rings);
    return out;
  }();
  return set;
}

// One ring of n points, radii random down to (100 - rough_percent)% of
// the largest: 90 is spiky, 20 a rough coast.
const Polygons& rough(int n, int rough_percent)
{
  static std::map<std::pair<int, int>, Polygons> sets;
  auto found = sets.find({n, rough_percent});
  if (found == sets.end()) {
    std::mt19937 rng(190 + n);
    Polygons out;
    out.add({map_renderer_test::rough_ring(rng, n, 0, 0, 1000, rough_percent / 100.0)});
    found = sets.emplace(std::make_pair(n, rough_percent), std::move(out)).first;
  }
  return found->second;
}

void run_ours(Corner_tessellator& tess, const Polygons& set)
{
  tess.out.clear();
  for (const auto& p : set.ours)
    tess.tesselate(p);
}

void run_glu(Glu_side& glu, Polygons& set)
{
  glu.out.clear();
  for (auto& p : set.glu)
    glu.tessellate(p);
}

// Past GLU's largest size (it would take most of an hour at 1M points) the
// rings' own shoelace area is the reference.
constexpr std::size_t glu_points_max = 100000;

// Both sides once, before timing: the same area covered (the triangle
// counts may differ by the slivers GLU leaves where it merges points).
bool same_output(benchmark::State& state, const Polygons& set, bool glu_side)
{
  Corner_tessellator tess;
  Glu_side glu;
  run_ours(tess, set);
  const bool with_glu = set.points <= glu_points_max;
  if (with_glu)
    run_glu(glu, const_cast<Polygons&>(set));
  const double a = tess.out.area(), b = with_glu ? glu.out.area() : set.shoelace;
  state.counters["triangles"] = double(glu_side ? glu.out.triangles() : tess.out.triangles());
  if (std::fabs(a - b) > 1e-6 * b) {
    char text[160];
    std::snprintf(text, sizeof text, "outputs differ: area %.9g against %.9g", a, b);
    state.SkipWithError(text);
    return false;
  }
  return true;
}

void measure(benchmark::State& state, const Polygons& set, bool glu_side)
{
  if (!same_output(state, set, glu_side))
    return;
  Corner_tessellator tess;
  Glu_side glu;
  for (auto _ : state) {
    if (glu_side)
      run_glu(glu, const_cast<Polygons&>(set));
    else
      run_ours(tess, set);
    benchmark::DoNotOptimize(glu_side ? glu.out.xy.data() : tess.out.xy.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(set.points));
}

void BM_tessellate_countries_ours(benchmark::State& state)
{
  measure(state, countries(), false);
}
void BM_tessellate_countries_glu(benchmark::State& state)
{
  measure(state, countries(), true);
}
BENCHMARK(BM_tessellate_countries_ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_tessellate_countries_glu)->Unit(benchmark::kMicrosecond);

void BM_tessellate_rough_ours(benchmark::State& state)
{
  measure(state, rough(int(state.range(0)), int(state.range(1))), false);
}
void BM_tessellate_rough_glu(benchmark::State& state)
{
  measure(state, rough(int(state.range(0)), int(state.range(1))), true);
}
BENCHMARK(BM_tessellate_rough_ours)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {90, 20}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tessellate_rough_glu)
    ->ArgsProduct({{1000, 10000, 100000}, {90, 20}})
    ->Unit(benchmark::kMillisecond);

} // namespace

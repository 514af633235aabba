// The largest projected horizons the engine builds (Bonne's 7201-vertex
// meridians, the complex transverse Mercator's 6761-vertex rectangle, the
// Gauss-Kruger band and the Berghaus star's 36001-vertex outline near the
// pole), each beside PROJ projecting the same geographic vertices where
// PROJ has the projection (it has no Berghaus star). A horizon is built once per coordinate system;
// items are vertices.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "horizons/horizon_support.h"
#include "internal/projections.h"
#include "pe/pe.h"
#include "../paired_timing.h"
#include "proj_runner.h"

namespace {

constexpr double kDeg = 0.017453292519943295;
const double kWgs84[2] = {6378137.0, 0.0066943799901413165};

struct Case {
  const pe_hzn_vector_t* record;
  const pe_prj_vector_t* module;
  double sp1_deg;
  const char* proj;
  double origin_deg = 0; // Latitude_Of_Origin
};

const Case kBonne{&pe_hzn_bonne_vector, &pe_prj_bonne_vector, 45,
                  "+proj=bonne +lat_1=45 +ellps=WGS84"};
const Case kComplexTm{&pe_hzn_transverse_mercator_complex_vector,
                      &pe_prj_transverse_mercator_complex_vector, 0, "+proj=tmerc +ellps=WGS84"};
const Case kGaussKruger{&pe_hzn_gauss_kruger_vector, &pe_prj_gauss_kruger_vector, 0,
                        "+proj=tmerc +approx +ellps=WGS84"};
// A centre beyond 85 degrees traces the cuts in steps of 0.025 degrees.
const Case kBerghaus{&pe_hzn_berghaus_star_vector, &pe_prj_berghaus_star_vector, 0, nullptr, 88};

void parms_of(const Case& c, double p[PE_PARM_MAX])
{
  for (int i = 0; i < PE_PARM_MAX; ++i)
    p[i] = 0;
  p[2] = 30 * kDeg, p[3] = c.sp1_deg * kDeg, p[5] = 1, p[6] = c.origin_deg * kDeg;
}

void run_ours(benchmark::State& state, const Case& c)
{
  int64_t vertices = 0;
  for (auto _ : state) {
    double p[PE_PARM_MAX];
    parms_of(c, p);
    pe_horizon_t* h = c.record->horizon_pcs(kWgs84, p);
    if (!h) {
      state.SkipWithError("no horizon");
      return;
    }
    vertices += h->size;
    benchmark::DoNotOptimize(h->coord);
    pe_horizon_del(h);
  }
  state.SetItemsProcessed(vertices);
}

void BM_horizon_bonne(benchmark::State& s)
{
  run_ours(s, kBonne);
}
void BM_horizon_transverse_mercator_complex(benchmark::State& s)
{
  run_ours(s, kComplexTm);
}
void BM_horizon_gauss_kruger(benchmark::State& s)
{
  run_ours(s, kGaussKruger);
}
void BM_horizon_berghaus_star(benchmark::State& s)
{
  run_ours(s, kBerghaus);
}
BENCHMARK(BM_horizon_bonne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_horizon_transverse_mercator_complex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_horizon_gauss_kruger)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_horizon_berghaus_star)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_PROJ
// The horizon's geographic vertices, recovered with the module's inverse,
// as PROJ's input (radians, about a zero central meridian); empty, with the
// benchmark skipped, when there is no horizon.
std::vector<double> geographic_vertices(benchmark::State& state, const Case& c)
{
  double p[PE_PARM_MAX];
  parms_of(c, p);
  pe_horizon_t* h = c.record->horizon_pcs(kWgs84, p);
  if (!h) {
    state.SkipWithError("no horizon");
    return {};
  }
  std::vector<double> pairs(h->coord, h->coord + 2 * h->size);
  pe_horizon_del(h);
  // The horizon zeroed the central meridian in p, as its vertices have it.
  c.module->inverse(kWgs84, p, static_cast<int>(pairs.size() / 2),
                    reinterpret_cast<double(*)[2]>(pairs.data()), nullptr, nullptr);
  return pairs;
}

void run_proj(benchmark::State& state, const Case& c)
{
  std::vector<double> pairs = geographic_vertices(state, c);
  if (!pairs.empty())
    bench_pe::run_proj(state, c.proj, std::move(pairs), true);
}

void BM_proj_bonne(benchmark::State& s)
{
  run_proj(s, kBonne);
}
void BM_proj_transverse_mercator_complex(benchmark::State& s)
{
  run_proj(s, kComplexTm);
}
void BM_proj_gauss_kruger(benchmark::State& s)
{
  run_proj(s, kGaussKruger);
}
BENCHMARK(BM_proj_bonne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_proj_transverse_mercator_complex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_proj_gauss_kruger)->Unit(benchmark::kMillisecond);

// The complex transverse Mercator's horizon and PROJ's forward of its
// geographic vertices in one loop. PROJ's series part from the exact
// mapping by up to 137 m at 80 degrees from the central meridian, so the
// check allows 150 m there.
void BM_paired_horizon_transverse_mercator_complex(benchmark::State& state)
{
  const Case& c = kComplexTm;
  const std::vector<double> geographic = geographic_vertices(state, c);
  if (geographic.empty())
    return;
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_create(ctx, c.proj);
  std::vector<double> ours, theirs(geographic.size());
  bench_pair::Paired_timing pair;
  for (auto _ : state) {
    pair.run(
        [&] {
          double q[PE_PARM_MAX];
          parms_of(c, q);
          pe_horizon_t* built = c.record->horizon_pcs(kWgs84, q);
          ours.assign(built->coord, built->coord + 2 * built->size);
          pe_horizon_del(built);
        },
        [&] {
          std::copy(geographic.begin(), geographic.end(), theirs.begin());
          bench_pe::proj_pairs(pj, PJ_FWD, theirs);
        });
  }
  for (size_t i = 0; i < theirs.size(); ++i)
    if (!(std::fabs(ours[i] - theirs[i]) <= 150.0)) {
      state.SkipWithError("the horizon and PROJ's vertices differ");
      break;
    }
  pair.report(state, static_cast<double>(geographic.size() / 2));
  proj_destroy(pj);
  proj_context_destroy(ctx);
}
BENCHMARK(BM_paired_horizon_transverse_mercator_complex)->Unit(benchmark::kMillisecond);
#endif

} // namespace

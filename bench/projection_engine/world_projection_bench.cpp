// Throughput of the world projections through the projection drivers:
// Mollweide, Robinson and Winkel tripel, forward and inverse, on 1,000,000
// points per iteration, beside PROJ's proj_trans_generic with moll, robin and
// wintri on the same points (points per second; the Winkel tripel inverse is
// iterative in both).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "pe/pe_projcs.h"
#include "pe/projection_drivers.h"

#ifdef GAVLIN_BENCH_HAVE_PROJ
#include <proj.h>
#endif

namespace {

// Projects a grid of world points with the engine and with PROJ on a sphere of the same radius, so
// that the two rates compare equal work. A Projection_case carries the engine's name and
// parameters and the PROJ definition, and run_engine and run_peer each take one. Both prepare
// geographic and projected input before the clock starts, pick one by direction and convert a
// fresh copy in place in each iteration. An inverse run therefore undoes the forward result of its
// own library.
constexpr int kPoints = 1000000;
constexpr double kRadius = 6378137.0;

std::string sphere_pcs(const char* projection, const char* extra)
{
  // The zero in SPHEROID stands for no flattening, which makes it a sphere and matches +R in the
  // PROJ definitions. The extra text is placed right before UNIT, so it must be empty or end with
  // a comma, as the Winkel tripel parameter does.
  return std::string("PROJCS[\"World\",GEOGCS[\"GCS_Sphere\",DATUM[\"D_Sphere\",") +
         "SPHEROID[\"Sphere\",6378137.0,0.0]],PRIMEM[\"Greenwich\",0.0],"
         "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"" +
         projection +
         "\"],"
         "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
         "PARAMETER[\"Central_Meridian\",0.0]," +
         extra + "UNIT[\"Meter\",1.0]]";
}

// The same world for both: longitudes and latitudes on a 1000 x 1000 grid
// inside the map outline, in degrees.
std::vector<double> world_points()
{
  // The first point is (-179.5, -89) and the last (179.5, 89), with longitude changing fastest.
  // Staying half a degree off the antimeridian and one degree off the poles avoids the places
  // where a longitude is ambiguous or lost.
  std::vector<double> v(2 * kPoints);
  for (int i = 0; i < kPoints; ++i) {
    v[2 * i] = 359.0 * ((i % 1000) / 999.0 - 0.5);
    v[2 * i + 1] = 178.0 * ((i / 1000) / 999.0 - 0.5);
  }
  return v;
}

struct Projection_case {
  const char* name;  // the engine's projection
  const char* extra; // its further parameters
  const char* peer;  // the same projection for PROJ
};

// The radius appears here and in sphere_pcs; both must change together or the two libraries
// project different spheres.
const Projection_case kMollweide = {"Mollweide", "", "+proj=moll +R=6378137"};
const Projection_case kRobinson = {"Robinson", "", "+proj=robin +R=6378137"};
// phi1 = acos(2/pi), the peer's default.
const Projection_case kWinkelTripel = {"Winkel_Tripel",
                                       "PARAMETER[\"Standard_Parallel_1\",50.459776252189805],",
                                       "+proj=wintri +R=6378137 +lat_1=50.459776252189805"};

// The text is assembled and parsed once, and the parsed system serves the preparation and each
// timed call.
void run_engine(benchmark::State& state, const Projection_case& c, bool forward)
{
  std::string wkt = sphere_pcs(c.name, c.extra);
  pe_projcs_t* pcs = pe_projcs_from_string(wkt.c_str());
  if (pcs == nullptr) {
    state.SkipWithError("cannot read the coordinate system");
    return;
  }
  std::vector<double> geo = world_points();
  std::vector<double> proj = geo;
  // Runs for both directions, though a forward benchmark ignores the result; it is outside the
  // timing and overwrites the copy, leaving geo in degrees.
  pe_geog_to_proj(pcs, kPoints, reinterpret_cast<double(*)[2]>(proj.data()));
  const std::vector<double>& input = forward ? geo : proj;
  // Allocated at full size up front, so the assignment in the loop copies values without
  // allocating.
  std::vector<double> work(input.size());
  int converted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The previous pass left converted values here; without the copy the next one would project
    // metres as if they were degrees.
    work = input;
    state.ResumeTiming();
    auto* coord = reinterpret_cast<double(*)[2]>(work.data());
    converted =
        forward ? pe_geog_to_proj(pcs, kPoints, coord) : pe_proj_to_geog(pcs, kPoints, coord);
    benchmark::DoNotOptimize(converted);
    benchmark::ClobberMemory();
  }
  // Shows the count from the last iteration next to the rate. A value below 1,000,000 tells that
  // the rate includes points the driver did not convert.
  state.counters["converted"] = converted;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
  pe_projcs_del(pcs);
}

#ifdef GAVLIN_BENCH_HAVE_PROJ
// PROJ's projection operations take radians and give meters (and back).
void run_peer(benchmark::State& state, const Projection_case& c, bool forward)
{
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* p = proj_create(ctx, c.peer);
  if (p == nullptr) {
    state.SkipWithError("PROJ cannot create the projection");
    proj_context_destroy(ctx);
    return;
  }
  std::vector<double> geo = world_points();
  // Done once ahead of the loop, so PROJ is timed on the projection alone.
  for (double& v : geo)
    v *= M_PI / 180.0;
  std::vector<double> proj = geo;
  // x and y share one array: y starts one double later and both step by two doubles, so point i is
  // read from elements 2i and 2i+1. Heights and times are absent, given as null with zero count.
  proj_trans_generic(p, PJ_FWD, proj.data(), 2 * sizeof(double), kPoints, proj.data() + 1,
                     2 * sizeof(double), kPoints, nullptr, 0, 0, nullptr, 0, 0);
  const std::vector<double>& input = forward ? geo : proj;
  std::vector<double> work(input.size());
  for (auto _ : state) {
    state.PauseTiming();
    work = input;
    state.ResumeTiming();
    // The inverse leaves radians in work; they are not turned back into degrees, since nothing
    // reads them.
    size_t n = proj_trans_generic(p, forward ? PJ_FWD : PJ_INV, work.data(), 2 * sizeof(double),
                                  kPoints, work.data() + 1, 2 * sizeof(double), kPoints, nullptr, 0,
                                  0, nullptr, 0, 0);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  // Counts points, as run_engine does, so the two items-per-second figures can be divided
  // directly.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
  proj_destroy(p);
  proj_context_destroy(ctx);
}
#endif

void BM_mollweide_forward(benchmark::State& s)
{
  run_engine(s, kMollweide, true);
}
void BM_mollweide_inverse(benchmark::State& s)
{
  run_engine(s, kMollweide, false);
}
void BM_robinson_forward(benchmark::State& s)
{
  run_engine(s, kRobinson, true);
}
void BM_robinson_inverse(benchmark::State& s)
{
  run_engine(s, kRobinson, false);
}
void BM_winkel_tripel_forward(benchmark::State& s)
{
  run_engine(s, kWinkelTripel, true);
}
void BM_winkel_tripel_inverse(benchmark::State& s)
{
  run_engine(s, kWinkelTripel, false);
}

BENCHMARK(BM_mollweide_forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mollweide_inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_robinson_forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_robinson_inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_winkel_tripel_forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_winkel_tripel_inverse)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_PROJ
// The peers reuse the engine's cases, so both sides of a pair always share one set of parameters.
void BM_proj_moll_forward(benchmark::State& s)
{
  run_peer(s, kMollweide, true);
}
void BM_proj_moll_inverse(benchmark::State& s)
{
  run_peer(s, kMollweide, false);
}
void BM_proj_robin_forward(benchmark::State& s)
{
  run_peer(s, kRobinson, true);
}
void BM_proj_robin_inverse(benchmark::State& s)
{
  run_peer(s, kRobinson, false);
}
void BM_proj_wintri_forward(benchmark::State& s)
{
  run_peer(s, kWinkelTripel, true);
}
void BM_proj_wintri_inverse(benchmark::State& s)
{
  run_peer(s, kWinkelTripel, false);
}

BENCHMARK(BM_proj_moll_forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_proj_moll_inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_proj_robin_forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_proj_robin_inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_proj_wintri_forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_proj_wintri_inverse)->Unit(benchmark::kMillisecond);
#endif

} // namespace

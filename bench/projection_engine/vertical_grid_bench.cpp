// Throughput of the standard vertical grid transform (bilinear, type 2) on
// 1,000,000 heights per iteration, in memory and on demand, beside PROJ's
// proj_trans_generic with +proj=vgridshift on the same nodes written as GTX.
// The 100 x 100 grid is synthesized into a temporary data home when the
// program starts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../projection_engine/tests/grids/grid_files.h"
#include "grids/vertical_grid.h"
#include "pe/pe.h"

#ifdef GAVLIN_BENCH_HAVE_PROJ
#include <proj.h>
#endif

namespace {

// Shifts a block of equal heights through a synthesized grid, once per iteration, with the engine
// and with PROJ. Vertical_home writes the same node values in two formats, one for each library,
// when grids() is first called. The engine side looks up the method by name, loads its constants
// in the chosen mode and calls the method's forward function directly. Heights are changed in
// place, so both loops set them back to 100 with the clock stopped.
constexpr int kPoints = 1000000;
constexpr double kDeg = 0.017453292519943295;

struct Vertical_home {
  pe_test::Data_home home;
  std::string gtx;
  Vertical_home()
  {
    // Nodes cover longitudes 0 to 9.9 and latitudes 40 to 49.9, and their values lie between 35
    // and 45 (40, give or take 3 and 2).
    pe_test::Vertical_grid g;
    g.ncols = g.nrows = 100;
    g.lon_min = 0, g.lat_min = 40, g.dlon = g.dlat = 0.1;
    g.value = [](double lat, double lon) {
      return 40 + std::sin(lat * 0.7) * 3 + std::cos(lon * 0.3) * 2;
    };
    g.vtd().save(home.path("vertical/vtgridfiles", "bench.vtd"));
    gtx = home.path("vertical", "bench.gtx");
    g.gtx().save(gtx);
  }
};

Vertical_home& grids()
{
  static Vertical_home g;
  return g;
}

// (longitude, latitude) pairs in degrees inside the grid.
std::vector<double> points()
{
  // From 0.05 to 9.85 east and 40.05 to 49.85 north, so each point has four surrounding nodes for
  // the bilinear step.
  std::vector<double> v(2 * kPoints);
  for (int i = 0; i < kPoints; ++i) {
    v[2 * i] = 0.05 + 9.8 * ((i % 1000) / 999.0);
    v[2 * i + 1] = 40.05 + 9.8 * ((i / 1000) / 999.0);
  }
  return v;
}

// Dataset_bench matches the base name of the bench.vtd file written above; renaming one means
// renaming the other.
const char* kTran =
    "VERTTRAN[\"VT\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
    "298.257223563]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
    "VERTCS[\"V\",VDATUM[\"D\"],PARAMETER[\"Vertical_Shift\",0.0],PARAMETER[\"Direction\",1.0],"
    "UNIT[\"Meter\",1.0]],"
    "VERTCS[\"V\",VDATUM[\"D\"],PARAMETER[\"Vertical_Shift\",0.0],PARAMETER[\"Direction\",1.0],"
    "UNIT[\"Meter\",1.0]],"
    "VTMETHOD[\"VTGridFile\"],PARAMETER[\"Interpolation_Type\",2],PARAMETER[\"Dataset_bench\",0]]";

void engine(benchmark::State& state, int in_memory)
{
  grids();
  pe_verttran_t* t = pe_verttran_from_string(kTran);
  const pe_vtm_vector_t* r = pe_vtmethlist_from_name("VTGridFile");
  // Loading comes last because it needs a parsed transformation; the short circuit skips it when
  // the parse or the method lookup gave null. A result other than 1 counts as failure.
  if (!t || !r || pe_verttran_load_constants(t, in_memory) != 1) {
    state.SkipWithError("no transformation");
    pe_verttran_del(t);
    return;
  }
  std::vector<double> xy = points(), z(kPoints);
  for (auto _ : state) {
    state.PauseTiming();
    std::fill(z.begin(), z.end(), 100.0);
    state.ResumeTiming();
    // The positions are in degrees, and kDeg is the factor from degrees to radians.
    const int done = r->forward(t, nullptr, kDeg, 0, 1, 1, nullptr, kPoints,
                                reinterpret_cast<double(*)[2]>(xy.data()), z.data());
    // A count short of kPoints means some heights were not shifted, which would make the rate
    // meaningless, so it is reported as an error.
    if (done != kPoints)
      state.SkipWithError("heights left unchanged");
    benchmark::DoNotOptimize(done);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
  pe_verttran_del(t);
}

void BM_vertical_grid_in_memory(benchmark::State& s)
{
  engine(s, 1);
}
void BM_vertical_grid_on_demand(benchmark::State& s)
{
  engine(s, 0);
}
BENCHMARK(BM_vertical_grid_in_memory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vertical_grid_on_demand)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_PROJ
void BM_proj_vgridshift(benchmark::State& state)
{
  PJ_CONTEXT* ctx = proj_context_create();
  const std::string def =
      "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step +proj=vgridshift "
      "+grids=" +
      grids().gtx + " +multiplier=-1 +step +proj=unitconvert +xy_in=rad +xy_out=deg";
  // With multiplier -1 the forward direction subtracts the grid value: a height of 100 over a
  // value of 40 becomes 60.
  PJ* p = proj_create(ctx, def.c_str());
  if (!p) {
    state.SkipWithError("PROJ refused the definition");
    proj_context_destroy(ctx);
    return;
  }
  const std::vector<double> input = points();
  std::vector<double> xy(input.size()), z(kPoints);
  for (auto _ : state) {
    state.PauseTiming();
    // The pipeline rewrites the positions too, from degrees to radians and back, so they are
    // restored with the heights and rounding cannot build up.
    xy = input;
    std::fill(z.begin(), z.end(), 100.0);
    state.ResumeTiming();
    const size_t stride = 2 * sizeof(double);
    const size_t n =
        proj_trans_generic(p, PJ_FWD, xy.data(), stride, kPoints, xy.data() + 1, stride, kPoints,
                           z.data(), sizeof(double), kPoints, nullptr, 0, 0);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
  proj_destroy(p);
  proj_context_destroy(ctx);
}
BENCHMARK(BM_proj_vgridshift)->Unit(benchmark::kMillisecond);
#endif

} // namespace

// Throughput of the NTv2 grid shift through pe_geog_to_geog on 1,000,000
// points per iteration, with the grids in memory and read on demand, beside
// PROJ's proj_trans_generic with +proj=hgridshift on the same file: a
// synthesized 100 x 100 parent grid with one child, written into a temporary
// data home when the program starts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../projection_engine/tests/grids/grid_files.h"
#include "driver_runner.h"
#include "pe/pe.h"

#include "proj_runner.h"

namespace {

// Builds a two-level shift grid on disk and times the same degree points through the engine and,
// when built in, PROJ. Both sides reach the file through grids(), which writes it on the first
// call and keeps it for the rest of the process. The two engine cases differ in one number, the
// value of the dataset parameter, and hand the finished transformation to the shared timing loop.
constexpr int kPoints = 1000000;

struct Ntv2_home {
  pe_test::Data_home home;
  std::string gsb;
  Ntv2_home() {
    pe_test::Ntv2_subgrid parent;
    parent.name = "PARENT";
    parent.lat_min = 30, parent.lat_max = 39.9, parent.lon_min = -100, parent.lon_max = -90.1;
    parent.lat_inc = parent.lon_inc = 0.1;
    parent.lat_shift = [](double phi, double lam) { return 1 + std::sin(lam * 0.7) + 0.01 * phi; };
    parent.lon_shift = [](double phi, double lam) { return -2 + std::cos(phi * 0.9) + 0.02 * lam; };
    // The copy takes over the parent's shift functions, so child nodes sample the same surface,
    // just twice as densely: 41 nodes a side (33 to 35 by 0.05) against the parent's 100 (30 to
    // 39.9 by 0.1).
    pe_test::Ntv2_subgrid child = parent;
    child.name = "CHILD";
    child.parent = "PARENT";
    child.lat_min = 33, child.lat_max = 35, child.lon_min = -97, child.lon_max = -95;
    child.lat_inc = child.lon_inc = 0.05;
    pe_test::Ntv2_file f;
    f.grids = {parent, child};
    gsb = home.path("ntv2", "bench.gsb");
    f.bytes().save(gsb);
  }
};

Ntv2_home &grids() {
  static Ntv2_home g;
  return g;
}

// (longitude, latitude) pairs in degrees inside the parent grid.
std::vector<double> points() {
  // Longitudes run from -99.95 to -90.15 and latitudes from 30.05 to 39.85, half a cell or more
  // inside the parent's edge. About 4% of the points (2 x 2 of 9.8 x 9.8 degrees) fall in the
  // child.
  std::vector<double> v(2 * kPoints);
  for (int i = 0; i < kPoints; ++i) {
    v[2 * i] = -99.95 + 9.8 * ((i % 1000) / 999.0);
    v[2 * i + 1] = 30.05 + 9.8 * ((i / 1000) / 999.0);
  }
  return v;
}

const char *kFrom =
    "GEOGCS[\"NAD27\",DATUM[\"D_North_American_1927\",SPHEROID[\"Clarke_1866\",6378206.4,294.9786982]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
const char *kTo =
    "GEOGCS[\"NAD83\",DATUM[\"D_North_American_1983\",SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

void engine(benchmark::State &state, double on_demand) {
  // The grid file must exist before the transformation that names it is created.
  grids();
  pe_parameter_t *p[PE_PARM_MAX] = {nullptr};
  pe_parameter_t *d = pe_parameter_new("Dataset_bench", on_demand);
  // The parameter goes in the slot the library assigns to it; the other slots stay null.
  p[pe_parameter_index(d)] = d;
  pe_geogtran_t *t = pe_geogtran_new_errext("T", pe_geogcs_from_string(kFrom), pe_geogcs_from_string(kTo),
                                            pe_methlist_method_from_name("NTv2", nullptr), p, nullptr);
  if (t == nullptr) {
    state.SkipWithError("no transformation");
    return;
  }
  bench_pe::run_geog_to_geog(state, t, points(), true);
  pe_geogtran_del(t);
}

void BM_ntv2_in_memory(benchmark::State &s) { engine(s, 0); }
void BM_ntv2_on_demand(benchmark::State &s) { engine(s, 1); }
BENCHMARK(BM_ntv2_in_memory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ntv2_on_demand)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_PROJ
void BM_proj_ntv2_hgridshift(benchmark::State &s) {
  // The points are in degrees while hgridshift works in radians, so the pipeline converts on the
  // way in and back out.
  const std::string def = "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step +proj=hgridshift "
                          "+grids=" + grids().gsb + " +step +proj=unitconvert +xy_in=rad +xy_out=deg";
  bench_pe::run_proj(s, def.c_str(), points(), true);
}
BENCHMARK(BM_proj_ntv2_hgridshift)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

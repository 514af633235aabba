// Throughput of the NADCON and NTv2 grid shifts through pe_geog_to_geog on
// 1,000,000 points per iteration, with the grids in memory and read on
// demand, beside PROJ's proj_trans_generic with +proj=hgridshift on the same
// nodes written as an NTv2 file. The 100 x 100 grids (for NTv2 with one
// child) are synthesized into a temporary data home when the program starts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../projection_engine/tests/grids/grid_files.h"
#include "driver_runner.h"
#include "pe/pe.h"

#include "proj_runner.h"

namespace {

// Measures datum shifts from NAD27 to NAD83 that read their offsets from synthetic grid files. The
// first call of grids() writes those files into a temporary data home, and later calls reuse them.
// Each engine benchmark names a method, a dataset and a reading mode; engine() builds the
// transformation from them and hands it to the shared runner with the points. The PROJ benchmarks
// take the same points and the paths of the NTv2 files, so both sides look up the same nodes.
constexpr int kPoints = 1000000;

struct Grid_home {
  pe_test::Data_home home;
  pe_test::Nadcon_grid grid;
  std::string gsb, tree_gsb;
  Grid_home()
  {
    // 100 nodes at a step of 0.1 span 9.9 degrees: longitudes -100 to -90.1 and latitudes 30 to
    // 39.9. points() has to stay within these bounds.
    grid.ncols = 100;
    grid.nrows = 100;
    grid.nz = 1;
    grid.xmin = -100;
    grid.ymin = 30;
    grid.dx = grid.dy = 0.1f;
    // The shifts vary smoothly with column and row, so neighbouring nodes differ and interpolation
    // has real work to do.
    auto las = [](int c, int r) { return 1 + std::sin(c * 0.1) + 0.01 * r; };
    auto los = [](int c, int r) { return -2 + std::cos(r * 0.1) + 0.02 * c; };
    grid.bytes("bench", las).save(home.path("nadcon", "bench.las"));
    grid.bytes("bench", los).save(home.path("nadcon", "bench.los"));
    gsb = home.path("ntv2", "bench.gsb");
    // Reuses the NADCON nodes and shift functions, which lets PROJ, reading this file, be set
    // beside the NADCON benchmarks.
    pe_test::ntv2_from_nadcon(grid, las, los).save(gsb);
    // The same parent area as an NTv2 grid with a finer child.
    pe_test::Ntv2_subgrid parent;
    parent.name = "PARENT";
    parent.lat_min = 30, parent.lat_max = 39.9, parent.lon_min = -100, parent.lon_max = -90.1;
    parent.lat_inc = parent.lon_inc = 0.1;
    parent.lat_shift = [](double phi, double lam) { return 1 + std::sin(lam * 0.7) + 0.01 * phi; };
    parent.lon_shift = [](double phi, double lam) { return -2 + std::cos(phi * 0.9) + 0.02 * lam; };
    // Copying the parent carries over its shift functions; only the name, the link to the parent,
    // the bounds and the steps change below.
    pe_test::Ntv2_subgrid child = parent;
    child.name = "CHILD";
    child.parent = "PARENT";
    // The child covers 2 by 2 degrees in the middle of the parent at half its step. About 4% of
    // the points fall inside it, (2 / 9.8) squared, and the others use the parent.
    child.lat_min = 33, child.lat_max = 35, child.lon_min = -97, child.lon_max = -95;
    child.lat_inc = child.lon_inc = 0.05;
    pe_test::Ntv2_file tree;
    tree.grids = {parent, child};
    tree_gsb = home.path("ntv2", "tree.gsb");
    tree.bytes().save(tree_gsb);
  }
};

Grid_home& grids()
{
  // A function-local static is built on the first call, so whichever benchmark runs first, even
  // under a filter, creates the files.
  static Grid_home g;
  return g;
}

// (longitude, latitude) pairs in degrees inside the grid.
std::vector<double> points()
{
  std::vector<double> v(2 * kPoints);
  for (int i = 0; i < kPoints; ++i) {
    // A 1000 x 1000 raster with longitude varying fastest. Dividing by 999.0 puts the last column
    // at -90.15 and the last row at 39.85, still inside the grid. For i = 1500, column 500 and row
    // 1 give about -95.0451 and 30.0598.
    v[2 * i] = -99.95 + 9.8 * ((i % 1000) / 999.0);
    v[2 * i + 1] = 30.05 + 9.8 * ((i / 1000) / 999.0);
  }
  return v;
}

const char* kNad27 = "GEOGCS[\"NAD27\",DATUM[\"D_North_American_1927\",SPHEROID[\"Clarke_1866\","
                     "6378206.4,294.9786982]],"
                     "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
const char* kNad83 = "GEOGCS[\"NAD83\",DATUM[\"D_North_American_1983\",SPHEROID[\"GRS_1980\","
                     "6378137.0,298.257222101]],"
                     "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

void engine(benchmark::State& state, const char* method, const char* dataset, double on_demand)
{
  // Called for its side effect: the grid files must exist before the transformation that names
  // them is created.
  grids();
  pe_parameter_t* p[PE_PARM_MAX] = {nullptr};
  pe_parameter_t* d = pe_parameter_new(dataset, on_demand);
  // The parameter itself tells which slot of the array it belongs in; the other slots stay null.
  p[pe_parameter_index(d)] = d;
  pe_geogtran_t* t =
      pe_geogtran_new_errext("T", pe_geogcs_from_string(kNad27), pe_geogcs_from_string(kNad83),
                             pe_methlist_method_from_name(method, nullptr), p, nullptr);
  if (t == nullptr) {
    state.SkipWithError("no transformation");
    return;
  }
  bench_pe::run_geog_to_geog(state, t, points(), true);
  pe_geogtran_del(t);
}

void BM_nadcon_in_memory(benchmark::State& s)
{
  engine(s, "NADCON", "Dataset_bench", 0);
}
void BM_nadcon_on_demand(benchmark::State& s)
{
  engine(s, "NADCON", "Dataset_bench", 1);
}
void BM_ntv2_in_memory(benchmark::State& s)
{
  // The dataset is the parent and child file, so the lookup also has to choose between two
  // subgrids.
  engine(s, "NTv2", "Dataset_tree", 0);
}
void BM_ntv2_on_demand(benchmark::State& s)
{
  engine(s, "NTv2", "Dataset_tree", 1);
}
BENCHMARK(BM_nadcon_in_memory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_nadcon_on_demand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ntv2_in_memory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ntv2_on_demand)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_PROJ
void proj_hgridshift(benchmark::State& s, const std::string& gsb)
{
  // hgridshift works in radians while points() gives degrees, so the pipeline converts on the way
  // in and back on the way out. Those two steps are part of PROJ's measured work.
  const std::string def =
      "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step +proj=hgridshift "
      "+grids=" +
      gsb + " +step +proj=unitconvert +xy_in=rad +xy_out=deg";
  bench_pe::run_proj(s, def.c_str(), points(), true);
}
void BM_proj_hgridshift(benchmark::State& s)
{
  proj_hgridshift(s, grids().gsb);
}
void BM_proj_ntv2_hgridshift(benchmark::State& s)
{
  proj_hgridshift(s, grids().tree_gsb);
}
BENCHMARK(BM_proj_hgridshift)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_proj_ntv2_hgridshift)->Unit(benchmark::kMillisecond);
#endif

} // namespace

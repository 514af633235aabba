// Forward projection of the systems users name by code (polar
// stereographic 3413, Lambert 93 2154, Conus Albers 5070, Krovak 5514,
// Peninsula RSO 3375, world Mollweide, and web Mercator 3857 and UTM 33N
// 32633 as the fast references) beside PROJ's bare projection with the same
// parameters, both in one loop on the same 250,000 points over each
// system's area, each side's output checked equal to a millimetre. Ours
// takes degrees and adds the false origin, PROJ radians: the conversion in
// and the false origin are in our time, not in PROJ's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "../paired_timing.h"
#include "pe/pe_factory.h"
#include "pe/pe_projcs.h"
#include "pe/projection_drivers.h"

#include "driver_runner.h"

#ifdef GAVLIN_BENCH_HAVE_PROJ
#include "proj_runner.h"

namespace {

constexpr int kPoints = 250000;

const char* const kMollweideWkt =
    "PROJCS[\"World_Mollweide\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_"
    "1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0."
    "0174532925199433]],PROJECTION[\"Mollweide\"],PARAMETER[\"False_Easting\",0.0],PARAMETER["
    "\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",0.0],UNIT[\"Meter\",1.0]]";

struct System {
  int code;         // the factory's code, or 0 for the text below
  const char* wkt;  // when there is no code
  const char* proj; // PROJ's bare projection, false origin included
  double lon0, lon_span, lat0, lat_span;
};

const System kSystems[] = {
    {3413, nullptr, "+proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45 +ellps=WGS84", -45.0, 360.0, 75.0,
     30.0},
    {2154, nullptr,
     "+proj=lcc +lat_0=46.5 +lon_0=3 +lat_1=49 +lat_2=44 +x_0=700000 +y_0=6600000 +ellps=GRS80",
     3.0, 14.0, 46.5, 10.0},
    {5070, nullptr, "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +ellps=GRS80", -96.0,
     60.0, 37.5, 25.0},
    {5514, nullptr,
     "+proj=krovak +lat_0=49.5 +lon_0=24.83333333333333 +alpha=30.28813975277778 +k=0.9999 "
     "+ellps=bessel +axis=enu",
     17.5, 10.0, 49.5, 3.0},
    {3375, nullptr,
     "+proj=omerc +no_uoff +lat_0=4 +lonc=102.25 +alpha=323.0257964666667 "
     "+gamma=323.1301023611111 +k=0.99984 +x_0=804671 +ellps=GRS80",
     102.0, 4.0, 4.0, 6.0},
    {0, kMollweideWkt, "+proj=moll +R=6378137", 0.0, 359.0, 0.0, 178.0},
    {3857, nullptr,
     "+proj=merc +a=6378137 +b=6378137 +lat_ts=0 +lon_0=0 +x_0=0 +y_0=0 +k=1 +nadgrids=@null", 0.0,
     359.0, 0.0, 170.0},
    {32633, nullptr, "+proj=tmerc +lon_0=15 +k=0.9996 +x_0=500000 +ellps=WGS84", 15.0, 6.0, 0.0,
     160.0},
};

// Longitudes and latitudes (degrees) on a 500 x 500 grid over the area.
std::vector<double> area_points(const System& s)
{
  return bench_pe::grid_points(s.lon0, s.lon_span, s.lat0, s.lat_span, 500);
}

void BM_named_system_forward(benchmark::State& state)
{
  const System& s = kSystems[state.range(0)];
  state.SetLabel(s.code ? std::to_string(s.code) : "Mollweide");
  pe_factory_init(nullptr, 0);
  pe_projcs_t* pcs = s.code ? pe_factory_projcs(s.code) : pe_projcs_from_string(s.wkt);
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_create(ctx, s.proj);
  if (pcs == nullptr || pj == nullptr) {
    state.SkipWithError("cannot make the system");
  } else {
    const std::vector<double> degrees = area_points(s);
    std::vector<double> radians = degrees;
    for (double& v : radians)
      v *= M_PI / 180.0;
    std::vector<double> ours(degrees.size()), theirs(radians.size());
    bench_pair::Paired_timing pair;
    for (auto _ : state) {
      ours = degrees;
      theirs = radians;
      pair.run(
          [&] {
            benchmark::DoNotOptimize(
                pe_geog_to_proj(pcs, kPoints, reinterpret_cast<double(*)[2]>(ours.data())));
          },
          [&] { benchmark::DoNotOptimize(bench_pe::proj_pairs(pj, PJ_FWD, theirs)); });
    }
    for (size_t i = 0; i < ours.size(); ++i)
      if (!(std::fabs(ours[i] - theirs[i]) <= 1e-3)) {
        state.SkipWithError("the two projections differ");
        break;
      }
    pair.report(state, kPoints);
  }
  if (pj)
    proj_destroy(pj);
  proj_context_destroy(ctx);
  if (pcs)
    pe_projcs_del(pcs);
}
BENCHMARK(BM_named_system_forward)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

} // namespace
#endif

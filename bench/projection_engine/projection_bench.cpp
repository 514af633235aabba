// Throughput of the projection drivers: web Mercator and UTM, and the
// conic, azimuthal and oblique Mercator projections beside PROJ, forward and
// inverse, on 1,000,000 points per iteration (points per second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "driver_runner.h"
#include "proj_runner.h"

namespace {

// Times coordinate systems given as well-known text on a grid of points, forward and inverse. A
// Region ties together the text, the matching PROJ definition and the area covered; run_engine
// sends it to the engine's driver and run_proj to PROJ, both starting from region_points, so the
// two sides see the same places. The first two systems run on the engine alone through run, while
// the others are registered by a macro that adds the PROJ pair when PROJ is built in. Strings,
// regions and macro uses depend on one another in file order.
const char* const kWebMercator =
    "PROJCS[\"WGS_1984_Web_Mercator_Auxiliary_Sphere\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_"
    "1984\","
    "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
    "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Mercator_Auxiliary_Sphere\"],"
    "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
    "PARAMETER[\"Central_Meridian\",0.0],PARAMETER[\"Standard_Parallel_1\",0.0],"
    "PARAMETER[\"Auxiliary_Sphere_Type\",0.0],UNIT[\"Meter\",1.0]]";

const char* const kUtm33 =
    "PROJCS[\"WGS_1984_UTM_Zone_33N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
    "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
    "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
    "PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],"
    "PARAMETER[\"Central_Meridian\",15.0],PARAMETER[\"Scale_Factor\",0.9996],"
    "PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";

// Where the points lie (degrees) and the projection in both libraries.
struct Region {
  const char* wkt;       // the engine's coordinate system
  const char* proj;      // PROJ's definition of the same projection
  // The values read as a centre and a full width: latitude 30 with span 100 covers -20 to 80,
  // whereas a lower corner there would run past the pole.
  double lon0, lon_span; // degrees
  double lat0, lat_span;
};

// Longitudes and latitudes spread over the region on a 1000 x 1000 grid.
std::vector<double> region_points(const Region& r)
{
  return bench_pe::grid_points(r.lon0, r.lon_span, r.lat0, r.lat_span, 1000);
}

// The engine takes the points in degrees as they come, unlike the PROJ side, which converts them
// first.
void run_engine(benchmark::State& state, const Region& r, bool forward)
{
  bench_pe::run_driver(state, r.wkt, region_points(r), forward);
}

// Shorthand for cases without a PROJ counterpart: proj is null, so such a Region must not reach
// run_proj, and the latitudes are centred on the equator.
void run(benchmark::State& state, const char* wkt, bool forward, double lon0, double lon_span,
         double lat_span)
{
  run_engine(state, Region{wkt, nullptr, lon0, lon_span, 0.0, lat_span}, forward);
}

void BM_web_mercator_forward(benchmark::State& s)
{
  // Latitudes stay within 85 degrees of the equator, because Mercator northings grow without bound
  // towards the poles; longitudes stop half a degree short of the antimeridian on each side.
  run(s, kWebMercator, true, 0.0, 359.0, 170.0);
}
void BM_web_mercator_inverse(benchmark::State& s)
{
  run(s, kWebMercator, false, 0.0, 359.0, 170.0);
}
void BM_utm_forward(benchmark::State& s)
{
  // The span covers the zone's own six degrees, 12 to 18 east around the central meridian 15, and
  // latitudes from -80 to 80.
  run(s, kUtm33, true, 15.0, 6.0, 160.0);
}
void BM_utm_inverse(benchmark::State& s)
{
  run(s, kUtm33, false, 15.0, 6.0, 160.0);
}

BENCHMARK(BM_web_mercator_forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_web_mercator_inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_utm_forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_utm_inverse)->Unit(benchmark::kMillisecond);

// ---- Conic, azimuthal and oblique Mercator projections beside PROJ ----
//
// Each case projects (or unprojects) the same 1,000,000 points of a region
// with the engine's driver and with PROJ's proj_trans_generic for the same
// projection; the ratio of the two items-per-second figures is ours / PROJ's.

std::string projcs(const char* name, const char* projection, const char* parameters)
{
  // The parameters argument is a comma-separated list with no comma at either end, since the
  // commas around it are added here. False easting and northing are already fixed at zero and must
  // not be repeated in it.
  return std::string("PROJCS[\"") + name +
         "\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298."
         "257223563]],"
         "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"" +
         projection + "\"],PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0]," +
         parameters + ",UNIT[\"Meter\",1.0]]";
}

// These strings own the text that the regions below point into with c_str(). They must stay at
// namespace scope, unchanged, for as long as the benchmarks run.
const std::string kLcc =
    projcs("Lcc", "Lambert_Conformal_Conic",
           "PARAMETER[\"Central_Meridian\",-96.0],PARAMETER[\"Standard_Parallel_1\",33.0],"
           "PARAMETER[\"Standard_Parallel_2\",45.0],PARAMETER[\"Latitude_Of_Origin\",39.0]");
const std::string kAlbers =
    projcs("Albers", "Albers",
           "PARAMETER[\"Central_Meridian\",-96.0],PARAMETER[\"Standard_Parallel_1\",29.5],"
           "PARAMETER[\"Standard_Parallel_2\",45.5],PARAMETER[\"Latitude_Of_Origin\",23.0]");
const std::string kLaea =
    projcs("Laea", "Lambert_Azimuthal_Equal_Area",
           "PARAMETER[\"Central_Meridian\",10.0],PARAMETER[\"Latitude_Of_Origin\",52.0]");
// The natural-origin variant corresponds to +no_uoff in the PROJ definition below; without that
// flag PROJ would measure from the projection centre and the two sides would compute different
// coordinates.
const std::string kHotine =
    projcs("Hotine", "Hotine_Oblique_Mercator_Azimuth_Natural_Origin",
           "PARAMETER[\"Scale_Factor\",0.99984],PARAMETER[\"Azimuth\",53.31582],"
           "PARAMETER[\"Longitude_Of_Center\",115.0],PARAMETER[\"Latitude_Of_Center\",4.0]");
const std::string kAeqd =
    projcs("Aeqd", "Azimuthal_Equidistant",
           "PARAMETER[\"Central_Meridian\",-100.0],PARAMETER[\"Latitude_Of_Origin\",40.0]");

// Must come after kLcc: objects in one file are initialized in order of definition, and c_str() on
// a string not yet constructed is undefined. The same holds for each region below and its string.
// The parameters are stated twice, in the text and in the PROJ definition, so a change to one
// needs the same change in the other.
const Region kLccRegion = {
    kLcc.c_str(), "+proj=lcc +lat_1=33 +lat_2=45 +lat_0=39 +lon_0=-96 +ellps=WGS84",
    -96.0,        60.0,
    37.5,         25.0};
const Region kAlbersRegion = {kAlbers.c_str(),
                              "+proj=aea +lat_1=29.5 +lat_2=45.5 +lat_0=23 +lon_0=-96 +ellps=WGS84",
                              -96.0,
                              60.0,
                              37.5,
                              25.0};
const Region kLaeaRegion = {
    kLaea.c_str(), "+proj=laea +lat_0=52 +lon_0=10 +ellps=WGS84", 10.0, 60.0, 52.0, 40.0};
const Region kHotineRegion = {
    kHotine.c_str(),
    "+proj=omerc +no_uoff +lonc=115 +lat_0=4 +alpha=53.31582 +k_0=0.99984 +ellps=WGS84",
    115.0,
    20.0,
    4.0,
    14.0};
// The widest of the five areas: longitudes -160 to -40 and latitudes -20 to 80 around a projection
// centre at 40 north, 100 west.
const Region kAeqdRegion = {
    kAeqd.c_str(), "+proj=aeqd +lat_0=40 +lon_0=-100 +ellps=WGS84", -100.0, 120.0, 30.0, 100.0};

#ifdef GAVLIN_BENCH_HAVE_PROJ
// PROJ's side: the bare projection takes radians and gives meters.
void run_proj(benchmark::State& state, const Region& r, bool forward)
{
  std::vector<double> geo = region_points(r);
  // Converted before the timed loop starts, so the cost of the conversion is not charged to PROJ;
  // 180 degrees becomes pi.
  for (double& v : geo)
    v *= M_PI / 180.0;
  // For an inverse run the callee first projects these radians itself, so the caller passes
  // geographic points in both directions.
  bench_pe::run_proj(state, r.proj, std::move(geo), forward);
}
#endif

// Defines and registers BM_lcc_forward and BM_lcc_inverse for the name lcc, then leaves the PROJ
// pair to the peer macro. That macro may be defined further down, because it is looked up where
// this one is used, not here. The expansion brings its own semicolons, so uses are written without
// one.
#define GAVLIN_PROJECTION_BENCH(name, region)                                                      \
  void BM_##name##_forward(benchmark::State& s)                                                    \
  {                                                                                                \
    run_engine(s, region, true);                                                                   \
  }                                                                                                \
  void BM_##name##_inverse(benchmark::State& s)                                                    \
  {                                                                                                \
    run_engine(s, region, false);                                                                  \
  }                                                                                                \
  BENCHMARK(BM_##name##_forward)->Unit(benchmark::kMillisecond);                                   \
  BENCHMARK(BM_##name##_inverse)->Unit(benchmark::kMillisecond);                                   \
  GAVLIN_PROJECTION_PEER(name, region)

#ifdef GAVLIN_BENCH_HAVE_PROJ
// The _proj suffix keeps these function names apart from the engine's and puts the counterpart
// next to it in a name search, as in BM_lcc_forward and BM_lcc_forward_proj.
#define GAVLIN_PROJECTION_PEER(name, region)                                                       \
  void BM_##name##_forward_proj(benchmark::State& s)                                               \
  {                                                                                                \
    run_proj(s, region, true);                                                                     \
  }                                                                                                \
  void BM_##name##_inverse_proj(benchmark::State& s)                                               \
  {                                                                                                \
    run_proj(s, region, false);                                                                    \
  }                                                                                                \
  BENCHMARK(BM_##name##_forward_proj)->Unit(benchmark::kMillisecond);                              \
  BENCHMARK(BM_##name##_inverse_proj)->Unit(benchmark::kMillisecond);
#else
// Expands to nothing, so the uses below stay the same without PROJ and yield two benchmarks per
// projection instead of four.
#define GAVLIN_PROJECTION_PEER(name, region)
#endif

// Each name becomes part of function names, so it must be a unique, valid identifier piece.
GAVLIN_PROJECTION_BENCH(lcc, kLccRegion)
GAVLIN_PROJECTION_BENCH(albers, kAlbersRegion)
GAVLIN_PROJECTION_BENCH(laea, kLaeaRegion)
GAVLIN_PROJECTION_BENCH(hotine, kHotineRegion)
GAVLIN_PROJECTION_BENCH(aeqd, kAeqdRegion)

} // namespace

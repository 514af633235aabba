// Throughput of the national-grid projections beside PROJ doing the same
// projection: double stereographic (the Dutch grid), Krovak and Laborde,
// forward and inverse, on 1,000,000 points per iteration over each grid's
// area (points per second; the ratio is ours over PROJ's).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "driver_runner.h"

#include "proj_runner.h"

namespace {

// Compares three national projections with PROJ's equivalents, each described once as WKT for our
// engine and once as a PROJ string. A Grid ties the two descriptions to one geographic area, and
// geographic_points() turns that area into the degrees both sides start from. run_ours() passes
// them on unchanged, while run_proj() converts them to radians first. The benchmark functions only
// pick a grid and a direction, so a change to a grid's parameters must be made in both of its
// descriptions to keep the comparison fair.
struct Grid {
  // Borrowed from one of the strings below, which has to outlive the Grid and stay unmodified.
  const char* wkt;
  const char* proj;
  // Centre and full width of the area in degrees: kRd's 52.2 and 3.0 cover latitudes 50.7 to 53.7.
  double lon0, lon_span, lat0, lat_span;
};

// Pastes its arguments into the text unchecked. The spheroid carries its own quoted name, axis and
// inverse flattening, and the parameters must end with a comma because UNIT follows them directly.
std::string projcs(const char* name, const char* spheroid, const char* projection,
                   const char* parameters)
{
  // Starting from a std::string makes each + a concatenation; two bare character pointers can't be
  // added.
  return std::string("PROJCS[\"") + name + "\",GEOGCS[\"GCS\",DATUM[\"D\",SPHEROID[" + spheroid +
         "]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"" +
         projection + "\"]," + parameters + "UNIT[\"Meter\",1.0]]";
}

// These strings must stay above the Grid constants. Objects in one source file are initialized in
// order of definition, and the Grids call c_str() on them.
const std::string kRdWkt =
    projcs("RD", "\"Bessel_1841\",6377397.155,299.1528128", "Double_Stereographic",
           "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
           "PARAMETER[\"Central_Meridian\",5.38763888888889],PARAMETER[\"Scale_Factor\",0.9999079],"
           "PARAMETER[\"Latitude_Of_Origin\",52.15616055555555],");
// The two scales and the 90 degree rotation set the direction of the plane axes, so they affect
// the signs and order of the coordinates and not the shape of the projection.
const std::string kKrovakWkt = projcs(
    "Krovak", "\"Bessel_1841\",6377397.155,299.1528128", "Krovak",
    "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
    "PARAMETER[\"Pseudo_Standard_Parallel_1\",78.5],PARAMETER[\"Scale_Factor\",0.9999],"
    "PARAMETER[\"Azimuth\",30.28813975277778],PARAMETER[\"Longitude_Of_Center\",24.83333333333333],"
    "PARAMETER[\"Latitude_Of_Center\",49.5],PARAMETER[\"X_Scale\",-1.0],PARAMETER[\"Y_Scale\",1.0],"
    "PARAMETER[\"XY_Plane_Rotation\",90.0],");
const std::string kLabordeWkt = projcs(
    "Laborde", "\"International_1924\",6378388.0,297.0", "Laborde_Oblique_Mercator",
    "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
    "PARAMETER[\"Scale_Factor\",0.9995],PARAMETER[\"Azimuth\",18.9],"
    "PARAMETER[\"Longitude_Of_Center\",46.4372291],PARAMETER[\"Latitude_Of_Center\",-18.9],");

// sterea is PROJ's double stereographic, which goes through a conformal sphere; plain stere is a
// different projection away from the poles. Neither description sets a false origin, so
// coordinates count from the projection's centre.
const Grid kRd{
    kRdWkt.c_str(),
    "+proj=sterea +lat_0=52.15616055555555 +lon_0=5.38763888888889 +k_0=0.9999079 +ellps=bessel",
    5.4,
    4.0,
    52.2,
    3.0};
// The PROJ string names only the ellipsoid, since PROJ's krovak defaults to the centre at 49.5 and
// 24.8333 degrees and the scale 0.9999 that kKrovakWkt spells out.
const Grid kKrovak{kKrovakWkt.c_str(), "+proj=krovak +ellps=bessel", 17.5, 10.0, 49.5, 3.0};
// The azimuth of 18.9 and the latitude of -18.9 are separate parameters that happen to share their
// digits; intl is the ellipsoid 6378388, 297 of the WKT.
const Grid kLaborde{kLabordeWkt.c_str(),
                    "+proj=labrd +lat_0=-18.9 +lon_0=46.4372291 +azi=18.9 +k_0=0.9995 +ellps=intl",
                    46.5,
                    6.0,
                    -19.0,
                    13.0};

// Degrees, spread over the grid's area.
std::vector<double> geographic_points(const Grid& g)
{
  // 1000 steps along each axis make the 1,000,000 points.
  return bench_pe::grid_points(g.lon0, g.lon_span, g.lat0, g.lat_span, 1000);
}

void run_ours(benchmark::State& state, const Grid& g, bool forward)
{
  // The points are geographic for both directions; forward only tells the runner which one to
  // time.
  bench_pe::run_driver(state, g.wkt, geographic_points(g), forward);
}

#ifdef GAVLIN_BENCH_HAVE_PROJ
// PROJ's bare projection takes radians and gives metres.
void run_proj(benchmark::State& state, const Grid& g, bool forward)
{
  std::vector<double> geo = geographic_points(g);
  // Converted before the runner is entered, so the cost stays out of PROJ's time.
  for (double& v : geo)
    v *= M_PI / 180.0;
  // geo is given away here and must not be read afterwards.
  bench_pe::run_proj(state, g.proj, std::move(geo), forward);
}
#endif

void BM_double_stereographic_forward(benchmark::State& s)
{
  run_ours(s, kRd, true);
}
void BM_double_stereographic_inverse(benchmark::State& s)
{
  run_ours(s, kRd, false);
}
void BM_krovak_forward(benchmark::State& s)
{
  run_ours(s, kKrovak, true);
}
void BM_krovak_inverse(benchmark::State& s)
{
  run_ours(s, kKrovak, false);
}
void BM_laborde_forward(benchmark::State& s)
{
  run_ours(s, kLaborde, true);
}
void BM_laborde_inverse(benchmark::State& s)
{
  run_ours(s, kLaborde, false);
}
BENCHMARK(BM_double_stereographic_forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_double_stereographic_inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_krovak_forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_krovak_inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_laborde_forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_laborde_inverse)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_PROJ
// The PROJ benchmarks mirror ours one for one, with the same Grid and direction, so each ratio
// compares like with like.
void BM_proj_sterea_forward(benchmark::State& s)
{
  run_proj(s, kRd, true);
}
void BM_proj_sterea_inverse(benchmark::State& s)
{
  run_proj(s, kRd, false);
}
void BM_proj_krovak_forward(benchmark::State& s)
{
  run_proj(s, kKrovak, true);
}
void BM_proj_krovak_inverse(benchmark::State& s)
{
  run_proj(s, kKrovak, false);
}
void BM_proj_labrd_forward(benchmark::State& s)
{
  run_proj(s, kLaborde, true);
}
void BM_proj_labrd_inverse(benchmark::State& s)
{
  run_proj(s, kLaborde, false);
}
BENCHMARK(BM_proj_sterea_forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_proj_sterea_inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_proj_krovak_forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_proj_krovak_inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_proj_labrd_forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_proj_labrd_inverse)->Unit(benchmark::kMillisecond);
#endif

} // namespace

// Throughput of the projection drivers: web Mercator and UTM, forward and
// inverse, on 1,000,000 points per iteration (points per second).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "driver_runner.h"

namespace {

constexpr int kPoints = 1000000;

const char* const kWebMercator =
    "PROJCS[\"WGS_1984_Web_Mercator_Auxiliary_Sphere\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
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

// Longitudes and latitudes spread over the zone (or the web map's world).
std::vector<double> geographic_points(double lon0, double lon_span, double lat_span) {
  std::vector<double> v(2 * kPoints);
  for (int i = 0; i < kPoints; ++i) {
    v[2 * i] = lon0 + lon_span * ((i % 1000) / 999.0 - 0.5);
    v[2 * i + 1] = lat_span * ((i / 1000) / 999.0 - 0.5);
  }
  return v;
}

void run(benchmark::State& state, const char* wkt, bool forward, double lon0, double lon_span,
         double lat_span) {
  bench_pe::run_driver(state, wkt, geographic_points(lon0, lon_span, lat_span), forward);
}

void BM_web_mercator_forward(benchmark::State& s) { run(s, kWebMercator, true, 0.0, 359.0, 170.0); }
void BM_web_mercator_inverse(benchmark::State& s) { run(s, kWebMercator, false, 0.0, 359.0, 170.0); }
void BM_utm_forward(benchmark::State& s) { run(s, kUtm33, true, 15.0, 6.0, 160.0); }
void BM_utm_inverse(benchmark::State& s) { run(s, kUtm33, false, 15.0, 6.0, 160.0); }

BENCHMARK(BM_web_mercator_forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_web_mercator_inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_utm_forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_utm_inverse)->Unit(benchmark::kMillisecond);

}  // namespace

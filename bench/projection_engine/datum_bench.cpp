// Throughput of datum transformations through pe_geog_to_geog on 1,000,000
// points per iteration, beside PROJ's proj_trans_generic on the pipeline
// that PROJ itself builds for the same EPSG transformation (points per
// second): OSGB36 to WGS 84 (EPSG 1314, Position_Vector) and NAD27 to WGS 84
// (EPSG 1173, Geocentric_Translation).
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "driver_runner.h"
#include "pe/pe_factory.h"

#include "proj_runner.h"

namespace {

constexpr int kPoints = 1000000;

struct Case {
  int epsg;
  double west, south, east, north;
  // projinfo -o PROJ -q --single-line urn:ogc:def:coordinateOperation:EPSG::<epsg>
  const char* pipeline;
};

const Case kOsgb36 = {1314,
                      -8.82,
                      49.79,
                      1.92,
                      60.94,
                      "+proj=pipeline +step +proj=axisswap +order=2,1 +step +proj=unitconvert "
                      "+xy_in=deg +xy_out=rad +step "
                      "+proj=push +v_3 +step +proj=cart +ellps=airy +step +proj=helmert +x=446.448 "
                      "+y=-125.157 +z=542.06 "
                      "+rx=0.15 +ry=0.247 +rz=0.842 +s=-20.489 +convention=position_vector +step "
                      "+inv +proj=cart +ellps=WGS84 "
                      "+step +proj=pop +v_3 +step +proj=unitconvert +xy_in=rad +xy_out=deg +step "
                      "+proj=axisswap +order=2,1"};
const Case kNad27 = {1173,
                     -124.79,
                     24.41,
                     -66.91,
                     49.38,
                     "+proj=pipeline +step +proj=axisswap +order=2,1 +step +proj=unitconvert "
                     "+xy_in=deg +xy_out=rad +step "
                     "+proj=push +v_3 +step +proj=cart +ellps=clrk66 +step +proj=helmert +x=-8 "
                     "+y=160 +z=176 +step +inv "
                     "+proj=cart +ellps=WGS84 +step +proj=pop +v_3 +step +proj=unitconvert "
                     "+xy_in=rad +xy_out=deg +step "
                     "+proj=axisswap +order=2,1"};

// (longitude, latitude) pairs in degrees spread over the area of use.
std::vector<double> points(const Case& c)
{
  std::vector<double> v(2 * kPoints);
  for (int i = 0; i < kPoints; ++i) {
    v[2 * i] = c.west + (c.east - c.west) * ((i % 1000) / 999.0);
    v[2 * i + 1] = c.south + (c.north - c.south) * ((i / 1000) / 999.0);
  }
  return v;
}

void engine(benchmark::State& state, const Case& c)
{
  pe_geogtran_t* t = pe_factory_geogtran(c.epsg);
  if (t == nullptr) {
    state.SkipWithError("no such transformation");
    return;
  }
  bench_pe::run_geog_to_geog(state, t, points(c));
  pe_geogtran_del(t);
}

#ifdef GAVLIN_BENCH_HAVE_PROJ
// The same points as (latitude, longitude), the order of PROJ's pipeline.
void proj(benchmark::State& state, const Case& c)
{
  std::vector<double> input = points(c);
  for (int i = 0; i < kPoints; ++i)
    std::swap(input[2 * i], input[2 * i + 1]);
  bench_pe::run_proj(state, c.pipeline, std::move(input), true);
}
#endif

void BM_position_vector_epsg1314(benchmark::State& s)
{
  engine(s, kOsgb36);
}
void BM_geocentric_translation_epsg1173(benchmark::State& s)
{
  engine(s, kNad27);
}
BENCHMARK(BM_position_vector_epsg1314)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_geocentric_translation_epsg1173)->Unit(benchmark::kMillisecond);
#ifdef GAVLIN_BENCH_HAVE_PROJ
void BM_proj_position_vector_epsg1314(benchmark::State& s)
{
  proj(s, kOsgb36);
}
void BM_proj_geocentric_translation_epsg1173(benchmark::State& s)
{
  proj(s, kNad27);
}
BENCHMARK(BM_proj_position_vector_epsg1314)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_proj_geocentric_translation_epsg1173)->Unit(benchmark::kMillisecond);
#endif

} // namespace

// The timed loops of the driver benchmarks: a projected system from its
// text, n points (degrees) projected forward or, from their projection, back;
// and a geographic transformation run forward over n points. Items are
// points.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "internal/geographic_transformation.h"
#include "pe/pe_projcs.h"
#include "pe/projection_drivers.h"

namespace bench_pe {

// side x side longitudes and latitudes (degrees) evenly over the area
// centred on (lon0, lat0), row by row.
inline std::vector<double> grid_points(double lon0, double lon_span, double lat0, double lat_span,
                                       int side)
{
  const int n = side * side;
  std::vector<double> v(2 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    v[2 * i] = lon0 + lon_span * ((i % side) / (side - 1.0) - 0.5);
    v[2 * i + 1] = lat0 + lat_span * ((i / side) / (side - 1.0) - 0.5);
  }
  return v;
}

inline void run_driver(benchmark::State& state, const char* wkt,
                       const std::vector<double>& geographic, bool forward)
{
  pe_projcs_t* pcs = pe_projcs_from_string(wkt);
  if (pcs == nullptr) {
    state.SkipWithError("cannot read the coordinate system");
    return;
  }
  const int n = static_cast<int>(geographic.size() / 2);
  std::vector<double> plane = geographic;
  pe_geog_to_proj(pcs, n, reinterpret_cast<double(*)[2]>(plane.data()));
  const std::vector<double>& input = forward ? geographic : plane;
  std::vector<double> work(input.size());
  for (auto _ : state) {
    state.PauseTiming();
    work = input;
    state.ResumeTiming();
    auto* coord = reinterpret_cast<double(*)[2]>(work.data());
    int done = forward ? pe_geog_to_proj(pcs, n, coord) : pe_proj_to_geog(pcs, n, coord);
    benchmark::DoNotOptimize(done);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
  pe_projcs_del(pcs);
}

// The points given (longitude, latitude in the source system's unit) through
// the transformation, forward; with every_point, a run that leaves any point
// unconverted is reported as an error.
inline void run_geog_to_geog(benchmark::State& state, pe_geogtran_t* t,
                             const std::vector<double>& input, bool every_point = false)
{
  const int n = static_cast<int>(input.size() / 2);
  std::vector<double> work(input.size());
  for (auto _ : state) {
    state.PauseTiming();
    work = input;
    state.ResumeTiming();
    int done = pe_geog_to_geog(t, n, reinterpret_cast<double(*)[2]>(work.data()), nullptr, 0);
    if (every_point && done != n)
      state.SkipWithError("points left unshifted");
    benchmark::DoNotOptimize(done);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

} // namespace bench_pe

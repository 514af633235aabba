// The timed loop of the projection-driver benchmarks: a projected system from
// its text, n points (degrees) projected forward or, from their projection,
// back; items are points.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "pe/pe_projcs.h"
#include "pe/projection_drivers.h"

namespace bench_pe {

inline void run_driver(benchmark::State& state, const char* wkt, const std::vector<double>& geographic,
                       bool forward) {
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

}  // namespace bench_pe

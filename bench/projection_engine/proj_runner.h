// The timed loop of PROJ as the peer of the engine's benchmarks: a PROJ
// definition or pipeline run by proj_trans_generic over interleaved pairs,
// forward or, from the forward result, inverse; items are points.
#pragma once

#ifdef GAVLIN_BENCH_HAVE_PROJ
#include <benchmark/benchmark.h>
#include <proj.h>

#include <vector>

namespace bench_pe {

inline size_t proj_pairs(PJ* p, PJ_DIRECTION direction, std::vector<double>& pairs)
{
  const size_t stride = 2 * sizeof(double), n = pairs.size() / 2;
  return proj_trans_generic(p, direction, pairs.data(), stride, n, pairs.data() + 1, stride, n,
                            nullptr, 0, 0, nullptr, 0, 0);
}

// pairs are PROJ's input for the forward direction; an inverse run times the
// inverse of their forward result.
inline void run_proj(benchmark::State& state, const char* definition, std::vector<double> pairs,
                     bool forward)
{
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* p = proj_create(ctx, definition);
  if (p == nullptr) {
    state.SkipWithError("PROJ refused the definition");
    proj_context_destroy(ctx);
    return;
  }
  if (!forward)
    proj_pairs(p, PJ_FWD, pairs);
  std::vector<double> work(pairs.size());
  for (auto _ : state) {
    state.PauseTiming();
    work = pairs;
    state.ResumeTiming();
    size_t n = proj_pairs(p, forward ? PJ_FWD : PJ_INV, work);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pairs.size() / 2));
  proj_destroy(p);
  proj_context_destroy(ctx);
}

} // namespace bench_pe
#endif

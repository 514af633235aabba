// Our side and a peer's taking turns in one benchmark loop, each timed by
// the thread's CPU time, so that both meet the same machine state (the
// caches, a busy neighbour core) and one run gives their ratio. The
// benchmark registers UseManualTime: the library sizes its iterations by
// the pair's time together.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>

namespace bench_pair {

inline double thread_seconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

class Paired_clock {
public:
  // One iteration: `ours` then `peer` (which may do nothing, for a row
  // of ours alone).
  template <typename Ours, typename Peer>
  void turn(benchmark::State& state, Ours&& ours, Peer&& peer)
  {
    const double t0 = thread_seconds();
    ours();
    const double t1 = thread_seconds();
    peer();
    const double t2 = thread_seconds();
    ours_ += t1 - t0;
    peer_ += t2 - t1;
    state.SetIterationTime(t2 - t0);
  }
  // Each side's time per iteration and `speedup`, the peer's time over
  // ours (left out without a peer).
  void report(benchmark::State& state, bool with_peer = true) const
  {
    const double n = double(state.iterations());
    state.counters["ours_ms"] = 1e3 * ours_ / n;
    if (with_peer) {
      state.counters["peer_ms"] = 1e3 * peer_ / n;
      state.counters["speedup"] = peer_ / ours_;
    }
  }

private:
  double ours_ = 0.0, peer_ = 0.0;
};

} // namespace bench_pair

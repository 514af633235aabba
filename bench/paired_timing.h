// Both sides of a comparison timed in one benchmark loop: each iteration
// runs our code and the peer's on the same input, in alternating order so
// that neither always meets the caches the other left, and adds up each
// side's thread CPU time. Two benchmark functions run one after the other
// would meet different machine states (frequency, other tenants); in one
// loop both see the same. The counters give each side's items per second
// and their ratio (ours / peer's; above 1 we lead).
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>

namespace bench_pair {

class Paired_timing {
public:
  // Runs both sides once, timing each; first_ours alternates per call.
  template <typename Ours, typename Peer>
  void run(Ours&& ours, Peer&& peer)
  {
    if (first_ours_) {
      ours_ += timed(ours);
      peer_ += timed(peer);
    } else {
      peer_ += timed(peer);
      ours_ += timed(ours);
    }
    first_ours_ = !first_ours_;
  }

  // Sets the counters: items are what one side does in one iteration.
  void report(benchmark::State& state, double items_per_iteration) const
  {
    const double n = items_per_iteration * static_cast<double>(state.iterations());
    state.counters["ours_per_s"] = ours_ > 0 ? n / ours_ : 0.0;
    state.counters["peer_per_s"] = peer_ > 0 ? n / peer_ : 0.0;
    state.counters["ratio"] = ours_ > 0 ? peer_ / ours_ : 0.0;
  }

private:
  static double now()
  {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
  }
  template <typename F>
  static double timed(F& f)
  {
    const double start = now();
    f();
    return now() - start;
  }

  double ours_ = 0.0, peer_ = 0.0;
  bool first_ours_ = true;
};

} // namespace bench_pair

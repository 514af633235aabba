// Both sides of a comparison timed in one benchmark loop: each iteration
// runs our code and the peer's on the same input, in alternating order so
// that neither always meets the caches the other left, and adds up each
// side's thread CPU time. Two benchmark functions run one after the other
// would meet different machine states (frequency, other tenants); in one
// loop both see the same. The counters give each side's items per second
// and their ratio (ours / peer's; above 1 we lead). Paired_clock does the
// same for benchmarks that register UseManualTime, so that the library
// sizes its iterations by the pair's time together.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>

namespace bench_pair {

inline double clock_seconds(clockid_t clock)
{
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

inline double thread_seconds()
{
  return clock_seconds(CLOCK_THREAD_CPUTIME_ID);
}

class Paired_timing {
public:
  // Work that runs on threads of its own (a network manager's) is timed by
  // the whole process's CPU time instead.
  enum class Clock { thread, process };
  explicit Paired_timing(Clock clock = Clock::thread)
      : clock_(clock == Clock::thread ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID)
  {
  }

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
  template <typename F>
  double timed(F& f) const
  {
    const double start = clock_seconds(clock_);
    f();
    return clock_seconds(clock_) - start;
  }

  clockid_t clock_;
  double ours_ = 0.0, peer_ = 0.0;
  bool first_ours_ = true;
};

class Paired_clock {
public:
  // One iteration: `ours` and `peer` (which may do nothing, for a row of
  // ours alone), in alternating order per call: the side that runs second
  // meets the caches and allocator state the first left, so a fixed order
  // would shift time from one side to the other.
  template <typename Ours, typename Peer>
  void turn(benchmark::State& state, Ours&& ours, Peer&& peer)
  {
    const double t0 = thread_seconds();
    double ours_time = 0.0, peer_time = 0.0;
    if (ours_first_) {
      ours();
      const double t1 = thread_seconds();
      peer();
      ours_time = t1 - t0;
      peer_time = thread_seconds() - t1;
    } else {
      peer();
      const double t1 = thread_seconds();
      ours();
      peer_time = t1 - t0;
      ours_time = thread_seconds() - t1;
    }
    ours_first_ = !ours_first_;
    ours_ += ours_time;
    peer_ += peer_time;
    state.SetIterationTime(ours_time + peer_time);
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
  bool ours_first_ = true;
};

} // namespace bench_pair

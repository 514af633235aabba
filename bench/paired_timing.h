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

  // Runs both sides once, timing each, in alternating order per call: the
  // side that runs second meets the caches and allocator state the first
  // left, so a fixed order would shift time from one side to the other.
  // Answers this call's time of both sides together.
  template <typename Ours, typename Peer>
  double run(Ours&& ours, Peer&& peer)
  {
    double ours_time = 0.0, peer_time = 0.0;
    if (first_ours_) {
      ours_time = timed(ours);
      peer_time = timed(peer);
    } else {
      peer_time = timed(peer);
      ours_time = timed(ours);
    }
    first_ours_ = !first_ours_;
    ours_ += ours_time;
    peer_ += peer_time;
    return ours_time + peer_time;
  }
  double ours_seconds() const { return ours_; }
  double peer_seconds() const { return peer_; }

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
  // ours alone), taking turns as Paired_timing does.
  template <typename Ours, typename Peer>
  void turn(benchmark::State& state, Ours&& ours, Peer&& peer)
  {
    state.SetIterationTime(timing_.run(ours, peer));
  }
  // Each side's time per iteration and `speedup`, the peer's time over
  // ours (left out without a peer).
  void report(benchmark::State& state, bool with_peer = true) const
  {
    const double n = double(state.iterations());
    state.counters["ours_ms"] = 1e3 * timing_.ours_seconds() / n;
    if (with_peer) {
      state.counters["peer_ms"] = 1e3 * timing_.peer_seconds() / n;
      state.counters["speedup"] = timing_.peer_seconds() / timing_.ours_seconds();
    }
  }

private:
  Paired_timing timing_;
};

} // namespace bench_pair

// Envelope intersector against brute force over random integer boxes, in
// red-red and red-blue mode, through the brute-force path (below 10
// envelopes) and the sweep, with touching, equal and zero-width boxes, and
// on the arrays an earlier intersector of the thread handed on.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in envelope_2d_intersector_test.cpp.

#include <gtest/gtest.h>

#include "envelope_2d_intersector_fixture.h"

using namespace Wexo_ostrel::Geometry;

using Wexo_ostrel::Common::Invalid_call_exception;

// Threads keep their handed-on arrays apart.
TEST(Envelope_2D_intersector_concurrency, threads_pair_as_brute_force_does)
{
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      std::mt19937 rng(30 + t);
      const auto runs = mixed_runs(rng);
      for (int round = 0; round < 3; ++round)
        for (const auto& run : runs) {
          Envelope_2D_intersector_impl x;
          run.second(x);
        }
    });
  for (std::thread& thread : threads)
    thread.join();
}

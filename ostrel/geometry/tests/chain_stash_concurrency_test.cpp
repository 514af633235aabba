// The buffer's cleanup simplifies its raw rings with small loops cut off
// and isolated stretches stood in by their chords. Whatever it cuts and
// stashes, the restored result must be the winding simplify of the rings
// as they are: these cases put rings across, inside and near each other's
// arcs, and loops inside and outside a ring, and compare the two outcomes
// vertex for vertex.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in chain_stash_test.cpp.

#include <gtest/gtest.h>

#include "chain_stash_fixture.h"

using namespace Wexo_ostrel::Geometry;

// The stash works in arrays kept per thread: buffers running at once on
// several threads, each through rings of other sizes, get what one thread
// alone gets.
TEST(Chain_stash_concurrency, threads_keep_their_own_working_arrays)
{
  std::vector<std::shared_ptr<Polygon>> rings;
  for (int n : {60, 400, 150}) {
    std::mt19937_64 rng(static_cast<unsigned>(n));
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<Point_2D> walk;
    Point_2D p(0.0, 0.0);
    for (int i = 0; i < n; ++i) {
      walk.push_back(p);
      p = Point_2D(p.x + 1.0 + 0.5 * u(rng), p.y + 1.5 * u(rng));
    }
    rings.push_back(Bufferer_raw_rings_probe::walk_rings(walk, 2.0));
  }
  std::vector<std::vector<Point_2D>> alone;
  for (const auto& r : rings) {
    const Outcome o = run(r);
    ASSERT_GT(o.kept_out, 0);
    std::vector<Point_2D> v(static_cast<std::size_t>(o.stashed->get_point_count()));
    o.stashed->query_coordinates(v.data(), static_cast<int>(v.size()), 0,
                                 static_cast<int>(v.size()));
    alone.push_back(std::move(v));
  }
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 6; ++round) {
        const std::size_t k = static_cast<std::size_t>(t + round) % rings.size();
        const Outcome o = run(rings[k]);
        std::vector<Point_2D> v(static_cast<std::size_t>(o.stashed->get_point_count()));
        o.stashed->query_coordinates(v.data(), static_cast<int>(v.size()), 0,
                                     static_cast<int>(v.size()));
        if (v != alone[k])
          ++mismatches;
      }
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

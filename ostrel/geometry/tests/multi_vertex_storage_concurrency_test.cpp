// The shared vertex storage: streams, caches and their invalidation.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in multi_vertex_storage_test.cpp.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "curved_rings.h"
#include "multi_vertex_storage_fixture.h"

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Geometry;

// A reader must never combine one publication's verdict with another's
// tolerance: each writer below pairs verdict 2 with 0.5 and verdict 1 with 0.25.
TEST(Multi_vertex_storage_concurrency, verdict_and_tolerance_are_read_together)
{
  Multi_point_impl mp;
  fill(mp, 3);
  mp.set_is_simple(2, 0.5, true);
  std::atomic<bool> stop{false};
  std::atomic<int> mixed{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < 2; ++w)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        if (i % 2 == 0)
          mp.set_is_simple(1, 0.25, true);
        else
          mp.set_is_simple(2, 0.5, true);
      }
      stop = true;
    });
  for (int r = 0; r < 4; ++r)
    threads.emplace_back([&] {
      while (!stop.load()) {
        double stored;
        int v = mp.get_is_simple(0.0, stored);
        if (!((v == 2 && stored == 0.5) || (v == 1 && stored == 0.25)))
          mixed.fetch_add(1);
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(mixed.load(), 0);
}

TEST(Multi_vertex_storage_concurrency, concurrent_envelope_queries)
{
  Multi_point_impl mp;
  mp.add_attribute(VD::enum_z);
  for (int i = 0; i < 1000; ++i)
    mp.add(i, -i, 2.0 * i);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int k = 0; k < 200; ++k) {
        Envelope_3D e;
        mp.query_envelope(e);
        Envelope_1D z = mp.query_interval(VD::enum_z, 0);
        if (e.xmax != 999 || e.ymin != -999 || z.vmax != 1998)
          wrong.fetch_add(1);
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(wrong.load(), 0);
}

// An empty geometry's box asked by several readers at once: a reader that
// found it dirty must not make it again under another that already reads
// it (which then read a box half made, or threw on it).
TEST(Multi_vertex_storage_concurrency, an_empty_geometrys_box_asked_at_once_is_made_once)
{
  std::atomic<int> wrong{0};
  for (int round = 0; round < 2000; ++round) {
    Multi_point_impl mp;
    mp.add_attribute(VD::enum_z);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&] {
        ready.fetch_add(1);
        while (ready.load() < 4)
          std::this_thread::yield();
        try {
          for (int k = 0; k < 4; ++k) {
            Envelope_3D e;
            mp.query_envelope(e);
            if (!e.is_empty() || !e.is_empty_z())
              wrong.fetch_add(1);
          }
        } catch (...) {
          wrong.fetch_add(1);
        }
      });
    for (auto& t : threads)
      t.join();
  }
  EXPECT_EQ(wrong.load(), 0);
}

// A curve's loose box (its control points) is not its exact one, so a loose
// query leaves the exact intervals dirty and an exact query on another
// thread replaces the cached envelope while loose readers read it: those
// reads must hold the lock, the ones after both are known need not. Each
// round starts from a fresh curved polygon so that both kinds race to fill
// the cache.
TEST(Multi_vertex_storage_concurrency, loose_and_exact_envelope_queries_of_curves)
{
  std::atomic<int> wrong{0};
  for (int round = 0; round < 100; ++round) {
    const std::shared_ptr<Polygon> arch = arch_polygon();
    const Multi_path_impl& impl = static_cast<const Multi_path_impl&>(*arch->get_impl_());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&, t] {
        for (int k = 0; k < 50; ++k) {
          Envelope_2D box;
          const bool exact = (t + k) % 2 == 0;
          if (exact)
            impl.query_envelope(box);
          else
            impl.query_loose_envelope(box);
          // The arch rises to 3, its controls to 4; a loose query after an
          // exact one may serve the exact box.
          const bool top_exact = std::fabs(box.ymax - 3.0) <= 1e-12;
          const bool top_loose = box.ymax == 4.0;
          if (box.xmin != 0.0 || box.xmax != 4.0 || box.ymin != 0.0 ||
              !(top_exact || (!exact && top_loose)))
            wrong.fetch_add(1);
        }
      });
    for (auto& t : threads)
      t.join();
  }
  EXPECT_EQ(wrong.load(), 0);
}

// The planar operations of the public geometry engine: the error text, the
// failure of each operation with its message, the neutral cases, and the
// results on integer-grid polygon pairs against GEOS (tests/data/
// engine_cases.csv, made by make_engine_cases.c beside it).
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in geometry_engine_planar_test.cpp.

#include <gtest/gtest.h>

#include "geometry_engine_planar_fixture.h"

using namespace Gavlin;

TEST(Geometry_engine_error_concurrency, failures_and_reads_on_eight_threads)
{
  GeometryEngine::clearError();
  const QString a = QStringLiteral("join:Input geometries cannot be empty.");
  const QString b = QStringLiteral("maxSegmentLength cannot be negative.");
  std::vector<std::thread> threads;
  std::atomic<int> unexpected{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      const Polygon p = square(0, 0, 1);
      for (int i = 0; i < 500; ++i) {
        if (t % 2)
          GeometryEngine::join({});
        else
          GeometryEngine::densifyGeometry(p, 0.0);
        const QString seen = GeometryEngine::error(i % 3 == 0);
        if (!seen.isEmpty() && seen != a && seen != b)
          ++unexpected;
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(unexpected.load(), 0);
}

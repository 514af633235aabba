// Copies of one geometry changed and read on eight threads at once: the
// use-count block is the only state the copies share, so every thread sees
// exactly its own changes and the source stays as it was.
#include "qt_api/geometry/point.h"
#include "qt_api/geometry/polyline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Gavlin;

TEST(GeometryHandle_concurrency, CopiesOnEightThreadsChangeOnlyThemselves)
{
  constexpr int threads = 8;
  constexpr int rounds = 200;
  const Point source(1, 2, SpatialReference(3857));
  Polyline line_source;
  line_source.startPath(0, 0);
  line_source.lineTo(1, 1);

  std::atomic<int> wrong{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int r = 0; r < rounds; ++r) {
        Point mine = source;
        Point reader = mine;
        mine.setX(t * 1000 + r);
        if (mine.x() != t * 1000 + r || reader.x() != 1.0 || mine.spatialReference().wkid() != 3857)
          ++wrong;
        Polyline line = line_source;
        line.lineTo(t, r);
        if (line.pointCount() != 3 || line.qxy(2) != QPointF(t, r))
          ++wrong;
        mine.clear();
        if (!mine.isEmpty() || reader.isEmpty())
          ++wrong;
      }
    });
  }
  for (auto& w : workers)
    w.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(source.x(), 1.0);
  EXPECT_EQ(line_source.pointCount(), 2);
}

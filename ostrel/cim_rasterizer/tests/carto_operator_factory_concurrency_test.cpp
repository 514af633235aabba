// The operator registry made on first use from many threads at once: every
// thread gets the one instance. The registry's other cases are in
// carto_operator_test.cpp; this one starts threads, so it builds into the
// module's concurrency test program, which the ThreadSanitizer tree runs.
#include "cim_rasterizer/carto_operator_factory.h"
#include "cim_rasterizer/path_geometry_cursor.h"
#include "cim_rasterizer/path_transformation_cursor.h"

#include "geometry/envelope.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "path_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Cim_rasterizer;

using cim_test::line;

using Geometry::Point_2D;

TEST(Carto_operator_factory_concurrency, first_calls_from_many_threads_share_one_instance)
{
  constexpr int thread_count = 8;
  std::vector<std::shared_ptr<Carto_operator_factory>> seen(thread_count);
  std::vector<std::thread> threads;
  for (int i = 0; i < thread_count; ++i)
    threads.emplace_back([&seen, i] { seen[i] = Carto_operator_factory::get_instance(); });
  for (auto& t : threads)
    t.join();
  for (const auto& f : seen)
    EXPECT_EQ(f, seen[0]);
}

} // namespace

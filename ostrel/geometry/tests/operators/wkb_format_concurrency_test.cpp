// WKB reading from many threads at once.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in wkb_format_test.cpp.
#include "geometry/byte_buffer.h"
#include "geometry/operators/operator_wkb.h"
#include "geometry/polygon.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Geometry;
using G = Wexo_ostrel::Geometry::Geometry;

namespace {

std::shared_ptr<G> read_record(std::vector<char> bytes)
{
  Byte_buffer b(static_cast<int>(bytes.size()), bytes.data());
  return Operator_import_from_WKB::local()->execute(0, G::enum_unknown, b, nullptr);
}

// A polygon of one ring of n vertices around (shift, 0) per entry of sizes.
std::vector<char> polygon_wkb(const std::vector<int>& sizes)
{
  Polygon pg;
  double shift = 0;
  for (const int n : sizes) {
    std::vector<Point_2D> ring;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n;
      ring.emplace_back(shift + 10 * std::cos(a), 10 * std::sin(a) + 0.001 * i);
    }
    pg.add_path(ring.data(), n, true);
    shift += 30;
  }
  auto b = Operator_export_to_WKB::local()->execute(0, pg, nullptr);
  return std::vector<char>(b->data(), b->data() + b->size());
}

} // namespace

// Each reading thread gathers short polygons in room of its own and longer
// ones in arrays of its own: threads reading records of both kinds at once,
// in waves of threads that start and end, read each as one thread alone
// reads it.
TEST(WKB_format_concurrency, polygons_read_on_many_threads_are_read_alone)
{
  const std::vector<std::vector<int>> shapes = {{5}, {40, 12}, {255}, {256}, {300}, {200, 90}};
  std::vector<std::vector<char>> records;
  std::vector<std::shared_ptr<G>> alone;
  for (const auto& sizes : shapes) {
    records.push_back(polygon_wkb(sizes));
    alone.push_back(read_record(records.back()));
  }
  std::atomic<int> differ{0};
  for (int wave = 0; wave < 3; ++wave) {
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
      threads.emplace_back([&, t] {
        while (!go.load()) {
        }
        for (int i = 0; i < 200; ++i) {
          const std::size_t k = static_cast<std::size_t>(t + i) % records.size();
          if (!read_record(records[k])->equals(*alone[k]))
            differ.fetch_add(1);
        }
      });
    go = true;
    for (auto& th : threads)
      th.join();
  }
  EXPECT_EQ(differ.load(), 0);
}

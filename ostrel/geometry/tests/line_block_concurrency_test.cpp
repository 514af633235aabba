// Lines made in one block with their storage, shared across threads: the
// block's memory goes with the last of its keepers (the block's control, the
// storage, a handed-out stream), which may go on different threads at once.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// one-thread cases are in multi_path_test.cpp.

#include "geometry/attribute_stream.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using VD = Vertex_description;

namespace {

std::vector<Point_2D> zigzag(int n)
{
  std::vector<Point_2D> v;
  for (int i = 0; i < n; ++i)
    v.push_back({2.0 * i, i % 2 == 0 ? 0.0 : 1.0});
  return v;
}

} // namespace

// Readers of one line ask for its position stream at once, while it is
// handed out for the first time, and keep it; the line goes while they
// read. Every reader must get the same stream and read every vertex, and
// the block must go once, after the last reader (ThreadSanitizer reports
// two first hand-outs racing, the address sanitizer a stream read after it
// was destroyed).
TEST(Line_block_concurrency, readers_share_the_first_hand_out_of_a_stream)
{
  const std::vector<Point_2D> v = zigzag(5);
  for (int round = 0; round < 200; ++round) {
    std::shared_ptr<const Polyline> line = Polyline::make_shared_line(v.data(), 5);
    std::atomic<int> ready{0};
    std::atomic<const Attribute_stream_base*> first{nullptr};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
      readers.emplace_back([&, held_line = line]() mutable {
        ready.fetch_add(1);
        while (ready.load() < 4) {
        }
        auto stream = held_line->get_attribute_stream_ref(VD::enum_xy);
        const Attribute_stream_base* expected = nullptr;
        if (!first.compare_exchange_strong(expected, stream.get()) && expected != stream.get())
          wrong.fetch_add(1);
        std::shared_ptr<const Polyline> gone = std::move(held_line);
        gone.reset();
        for (int i = 0; i < 5; ++i)
          if (stream->read_as_dbl(2 * i) != v[static_cast<std::size_t>(i)].x)
            wrong.fetch_add(1);
      });
    line.reset();
    for (auto& t : readers)
      t.join();
    EXPECT_EQ(wrong.load(), 0) << round;
  }
}

// The storage of a line made in one block is moved out on one thread while
// the block's line is let go on another, and both goes race: the block's
// memory must be given back once, after both (ThreadSanitizer reports the
// two keepers' goes racing, the address sanitizer a block freed twice or
// read after it was freed).
TEST(Line_block_concurrency, storage_and_block_let_go_on_different_threads)
{
  const std::vector<Point_2D> v = zigzag(4);
  constexpr int lines = 500;
  std::vector<std::shared_ptr<Polyline>> made;
  std::vector<std::unique_ptr<Polyline>> taken;
  for (int i = 0; i < lines; ++i) {
    made.push_back(Polyline::make_shared_line(v.data(), 4));
    taken.push_back(std::make_unique<Polyline>(std::move(*made.back())));
  }
  std::atomic<int> ready{0};
  std::atomic<int> wrong{0};
  std::thread blocks([&] {
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    for (auto& line : made)
      line.reset();
  });
  std::thread storages([&] {
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    for (auto& line : taken) {
      if (line->get_point_count() != 4 || line->get_xy(3) != v[3])
        wrong.fetch_add(1);
      line.reset();
    }
  });
  blocks.join();
  storages.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A copy taken while another reader of the same geometry fills its cached
// length and area must read them under the lock that reader writes them
// under, and carry either the finished figures or none (ThreadSanitizer
// reports the copy's read racing the reader's write).
TEST(Line_block_concurrency, a_copy_taken_while_another_reader_measures_the_geometry)
{
  for (int round = 0; round < 200; ++round) {
    Polygon polygon;
    polygon.start_path(0, 0);
    polygon.line_to(4, 0);
    polygon.line_to(4, 3 + round);
    polygon.line_to(0, 3 + round);
    const double length = 14.0 + 2.0 * round;
    const double area = -4.0 * (3 + round);
    std::thread measurer([&] {
      EXPECT_EQ(polygon.calculate_length_2D(), length);
      EXPECT_EQ(polygon.calculate_area_2D(), area);
    });
    const auto copy = polygon.clone();
    measurer.join();
    EXPECT_EQ(copy->calculate_length_2D(), length);
    EXPECT_EQ(copy->calculate_area_2D(), area);
  }
}

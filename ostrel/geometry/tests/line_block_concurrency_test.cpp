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

// Joined lines of up to 256 vertices all start with one set of path ends
// and flags, which nothing may change: lines that threads only read share
// it while other threads edit joined lines of their own of the same size,
// each edit taking its line's own copy first. Every reader must keep
// seeing one open path of all its vertices (ThreadSanitizer reports an
// edit that wrote into the shared set).
TEST(Line_block_concurrency, joined_lines_are_edited_on_some_threads_while_others_read_theirs)
{
  const std::vector<Point_2D> v = zigzag(6);
  Polyline record;
  record.add_path(v.data(), 6, true);
  std::vector<std::shared_ptr<const Polyline>> read_only;
  for (int i = 0; i < 8; ++i)
    read_only.push_back(Polyline::make_shared_joined_line(record, nullptr, 0));
  std::atomic<int> ready{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      ready.fetch_add(1);
      while (ready.load() < 8) {
      }
      for (int round = 0; round < 300; ++round)
        for (const auto& line : read_only)
          if (line->get_path_count() != 1 || line->get_path_start(0) != 0 ||
              line->get_path_end(0) != 6 || line->is_closed_path(0) ||
              line->get_segment_count() != 5)
            wrong.fetch_add(1);
    });
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < 8) {
      }
      for (int round = 0; round < 300; ++round) {
        const auto line = Polyline::make_shared_joined_line(record, nullptr, 0);
        switch ((round + t) % 4) {
        case 0:
          line->close_path_with_line();
          break;
        case 1:
          line->insert_point(0, 1, Point_2D(-1, -1));
          break;
        case 2:
          line->start_path(Point_2D(9, 9));
          line->line_to(Point_2D(10, 10));
          break;
        default:
          line->reverse_path(0);
          break;
        }
        if (line->get_path_end(line->get_path_count() - 1) != line->get_point_count())
          wrong.fetch_add(1);
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(wrong.load(), 0);
}

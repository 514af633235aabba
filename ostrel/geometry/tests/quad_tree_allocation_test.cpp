// Queries of a grown quad tree take no heap memory: the iterators keep their
// stacks between resets, so an operator that asks a tree once per segment
// or per point does not pay an allocation each time; nor does a one-point
// test of an accelerated polygon. The test binary's operator new counts the
// allocations made on the calling thread, and fails one on request
// (`gavlin_test_allocation_to_fail`, for tests of edits a failure cuts
// short).
#include "model/multi_path_impl.h"
#include "topology/point_in_polygon_helper.h"
#include "index/quad_tree_impl.h"

#include "geometry/envelope_2d.h"
#include "geometry/polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <vector>

namespace {
thread_local long allocations_on_this_thread = 0;
}

// Set by a test: the allocation that many calls on from now on this thread
// fails with std::bad_alloc (0: none fails).
thread_local long gavlin_test_allocation_to_fail = 0;

// Out of line: inlined into a caller's new-expression, the free() would look
// to the compiler like a release through the wrong function.
__attribute__((noinline)) void* operator new(std::size_t size)
{
  ++allocations_on_this_thread;
  if (gavlin_test_allocation_to_fail > 0 && --gavlin_test_allocation_to_fail == 0)
    throw std::bad_alloc();
  for (;;) {
    if (void* p = std::malloc(size == 0 ? 1 : size))
      return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr)
      throw std::bad_alloc();
    handler();
  }
}
void* operator new[](std::size_t size)
{
  return operator new(size);
}
// Every plain form goes through the two above and the one below, so that
// whatever new gave, delete frees (the aligned forms stay the library's).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  return operator new(size, std::nothrow);
}
__attribute__((noinline)) void operator delete(void* p) noexcept
{
  std::free(p);
}
void operator delete[](void* p) noexcept
{
  operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept
{
  operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
  operator delete(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
  operator delete(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
  operator delete(p);
}

using namespace Wexo_ostrel::Geometry;

TEST(Quad_tree, grown_iterators_query_without_allocating)
{
  // Dense enough for several levels of quads, and boxes across centre lines
  // at every level, so that stacks and groups are all in use.
  const Envelope_2D extent(0, 0, 256, 256);
  Quad_tree_impl tree(extent, 8);
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> v(0, 254);
  int hint = -1;
  for (int i = 0; i < 40000; ++i) {
    const double x = v(rng), y = v(rng);
    hint = tree.insert(i, Envelope_2D(x, y, x + (i % 5 == 0 ? 2 : 0.5), y + 0.5), hint);
    ASSERT_NE(hint, -1);
  }
  std::vector<Envelope_2D> queries;
  for (int i = 0; i < 200; ++i) {
    const double x = v(rng), y = v(rng);
    queries.push_back(i % 10 == 0 ? Envelope_2D(0, y, 256, y + 0.1)
                                  : Envelope_2D(x, y, x + 2, y + 2));
  }
  auto it = tree.get_iterator();
  auto sorted = tree.get_sorted_iterator();
  auto drain = [](auto& iterator) {
    long hits = 0;
    for (int h = iterator.next(); h != -1; h = iterator.next())
      ++hits;
    return hits;
  };
  // The bucket sort gives its storage back after a sort over more than 100
  // buckets, so the sorted iterator is held to this only for the small
  // queries, which most are.
  struct Kind {
    const char* name;
    bool b_small_queries_only;
    std::function<long(const Envelope_2D&)> query;
  };
  const Kind kinds[] = {
      {"plain", false,
       [&](const Envelope_2D& q) {
         it->reset_iterator(q, 0.5);
         return drain(*it);
       }},
      {"sorted", true,
       [&](const Envelope_2D& q) {
         sorted->reset_iterator(q, 0.5);
         return drain(*sorted);
       }},
      {"count", false,
       [&](const Envelope_2D& q) {
         return static_cast<long>(tree.get_intersection_count(q, 0.5, 0));
       }},
  };
  for (const Kind& kind : kinds) {
    auto run = [&] {
      long hits = 0;
      for (const Envelope_2D& q : queries)
        if (!kind.b_small_queries_only || q.get_width() < 10)
          hits += kind.query(q);
      return hits;
    };
    const long first = run(); // grows the stacks and the sorted handles
    const long before = allocations_on_this_thread;
    const long again = run();
    EXPECT_GT(first, 0) << kind.name;
    EXPECT_EQ(again, first) << kind.name;
    EXPECT_EQ(allocations_on_this_thread, before) << kind.name;
  }
}

TEST(Point_in_polygon, tests_through_the_tree_do_not_allocate)
{
  // A wavy ring of 5,000 vertices, so that rays cross many quads.
  std::vector<Point_2D> ring;
  for (int i = 0; i < 5000; ++i) {
    const double a = -i * 2 * 3.141592653589793 / 5000;
    const double r = 100 + 10 * std::sin(37 * a);
    ring.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  Polygon polygon;
  polygon.add_path(ring.data(), static_cast<int>(ring.size()), true);
  ASSERT_TRUE(static_cast<Multi_path_impl&>(*polygon.get_impl_())
                  .build_quad_tree_accelerator_(Acceleration_high));
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(-115, 115);
  std::vector<Point_2D> points;
  for (int i = 0; i < 300; ++i)
    points.emplace_back(u(rng), u(rng));
  int inside =
      PointInPolygonHelper::IsPointInPolygon(polygon, points[0], 0.0); // a first call may set up
  const long before = allocations_on_this_thread;
  for (const Point_2D& p : points)
    inside += PointInPolygonHelper::IsPointInPolygon(polygon, p, 0.0) == 1 ? 1 : 0;
  EXPECT_EQ(allocations_on_this_thread, before);
  EXPECT_GT(inside, 50);
}

// The on-demand requests of a feature service table: which arrivals are
// sent, which are held, and which held request goes out again when the
// running query ends, over one lock shared by every table.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in service_request_queue_test.cpp.
#include "service_request_queue.h"

#include <gtest/gtest.h>

#include <thread>

using Gavlin::Service_request;

using Gavlin::Service_request_queue;

using Wexo_ostrel::Geometry::Envelope_2D;

namespace {

// Many tables' workers and the table threads meet on the one lock: per
// table at most one query runs, and no request is both sent and held.
TEST(Service_request_queue_concurrency, one_query_in_flight_per_table_under_contention)
{
  constexpr int tables = 4;
  constexpr int threads_per_table = 3;
  constexpr int rounds = 2000;
  std::vector<Service_request_queue> queues(tables);
  std::vector<std::atomic<int>> running(tables);
  std::atomic<int> overlaps{0};
  std::atomic<int> sent{0};
  std::atomic<int> reissued{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < tables * threads_per_table; ++t) {
    threads.emplace_back([&, t] {
      const int table = t % tables;
      for (int i = 0; i < rounds; ++i) {
        Service_request next({t, i}, Envelope_2D(i, 0, i + 1.0, 1), 100.0 + i);
        if (!queues[table].arrive(next))
          continue;
        ++sent;
        if (running[table].fetch_add(1) != 0)
          ++overlaps;
        running[table].fetch_sub(1);
        // The query ends; a taken request is handed back as the table's
        // handler would, and must again be sent or held.
        std::optional<Service_request> again = queues[table].finish(i % 7 != 0);
        if (again) {
          ++reissued;
          if (queues[table].arrive(*again)) {
            running[table].fetch_add(1);
            running[table].fetch_sub(1);
            queues[table].finish(true);
          }
        }
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_GT(sent.load(), 0);
  for (Service_request_queue& queue : queues)
    EXPECT_FALSE(queue.in_flight());
}

} // namespace

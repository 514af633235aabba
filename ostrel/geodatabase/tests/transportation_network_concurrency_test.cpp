// Networks on several threads: each thread opens the city through its own
// database (the per-thread database cache hands every thread one of its
// own) and converts times; and views of one network, one per thread, read
// the shared index sections and convert times at once.
#include "transportation_network_fixture.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/transportation_network_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

using namespace network_test;
using Wexo_ostrel::Common::Date_time;
using View = gdb::Transportation_network_view;
using Element_type = View::Element_type;

namespace {

constexpr int thread_count = 4;

// What one thread computes: local times of every junction and directed
// edge at a few instants, and each edge's end junctions.
std::vector<std::int64_t> work(const View& view)
{
  std::vector<std::int64_t> out;
  for (std::int64_t instant : {0LL, 1719835200LL, 1705320000LL, 2000000000LL}) {
    const Date_time at = Date_time::from_unix_milliseconds(instant * 1000);
    for (std::int64_t j = 1; j <= view.get_element_count(Element_type::junction); ++j)
      out.push_back(view.convert_utc_time_to_local_time(Element_type::junction, j, at)
                        .to_unix_milliseconds());
    for (std::int64_t e = 1; e <= view.get_element_count(Element_type::edge); ++e)
      out.push_back(
          view.convert_local_time_to_utc_time(Element_type::edge, e, at).to_unix_milliseconds());
  }
  for (std::int64_t e = 1; e <= view.get_element_count(Element_type::edge); ++e)
    out.push_back(view.get_from_to_junctions(e).first);
  return out;
}

class Network_dataset_concurrency : public City_test {};

TEST_F(Network_dataset_concurrency, threads_open_the_network_through_databases_of_their_own)
{
  store(city_definition());
  const std::string file = db_->get_file();
  const std::vector<std::int64_t> expected = work(View(Schema::open(db_, "City_ND")));
  std::vector<std::vector<std::int64_t>> results(thread_count);
  std::vector<const Network*> networks(thread_count);
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < thread_count; ++t)
    threads.emplace_back([&, t] {
      try {
        const std::shared_ptr<gdb::Database> db = gdb::open_database(file);
        const std::shared_ptr<Network> network = Schema::open(db, "city_nd");
        networks[static_cast<std::size_t>(t)] = network.get();
        // The same database on the same thread: the same network.
        if (Schema::open(gdb::open_database(file), "City_ND") != network)
          ++failures;
        results[static_cast<std::size_t>(t)] = work(View(network));
      } catch (...) {
        ++failures;
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(0, failures.load());
  for (int t = 0; t < thread_count; ++t) {
    EXPECT_EQ(expected, results[static_cast<std::size_t>(t)]) << t;
    for (int u = 0; u < t; ++u)
      EXPECT_NE(networks[static_cast<std::size_t>(t)], networks[static_cast<std::size_t>(u)]);
  }
}

TEST_F(Network_dataset_concurrency, views_of_one_network_run_on_several_threads)
{
  const std::shared_ptr<Network> network = open_city();
  const std::vector<std::int64_t> expected = work(View(network));
  std::vector<std::vector<std::int64_t>> results(thread_count);
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t)
    threads.emplace_back([&, t] { results[static_cast<std::size_t>(t)] = work(View(network)); });
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < thread_count; ++t)
    EXPECT_EQ(expected, results[static_cast<std::size_t>(t)]) << t;
}

} // namespace

// Locators over views of one freshly opened network placing stops on
// several threads at once, as parallel first route solves do: the first
// queries of the network's shared source tables come from all threads
// together (their columns' spatial references are made then).
#include "located_network_fixture.h"

#include "network_locator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace route_test {
namespace {

using trevan::Network_locator;
using View = gdb::Transportation_network_view;

class Network_locator_concurrency : public Located_network_test {};

TEST_F(Network_locator_concurrency, first_locations_on_a_fresh_network_from_several_threads)
{
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const auto town = open_town(located_town(true));
    std::atomic<int> located{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&town, &located, t] {
        // A view serves one thread; the network and its tables are shared.
        const View view(town);
        Network_locator locator(view, "Minutes", {}, mercator(), mercator(), -1, -1);
        std::vector<trevan::Stop> stops{trevan::Stop("a", point_at(1030 + t, 5110)),
                                        trevan::Stop("b", point_at(1500, 5500 - t))};
        if (locator.locate_route_stops(stops, false))
          ++located;
      });
    for (std::thread& thread : threads)
      thread.join();
    EXPECT_EQ(located.load(), 4);
  }
}

} // namespace
} // namespace route_test

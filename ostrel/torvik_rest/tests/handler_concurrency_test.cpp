// Readers on several threads while another thread sets and clears the
// unknown-member handler: every unknown member is reported at most once, to
// a complete handler, and is kept whatever the handler.
#include "test_support.h"
#include "torvik_rest/quorin_label_placement_properties.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Torvik_rest;
using namespace Wexo_ostrel::Torvik_rest::CIM;

TEST(Torvik_rest_handler_concurrency, readers_run_while_the_handler_is_replaced)
{
  const std::string document =
      R"({"featureType":"Point","extra":{"a":1},"strategyPriorities":{"more":true}})";
  constexpr int readers = 4;
  constexpr int reads_per_reader = 400;
  std::atomic<long> heard{0};
  std::atomic<bool> done{false};

  std::thread switcher([&] {
    int round = 0;
    while (!done.load()) {
      if (++round % 2 == 0) {
        set_unknown_JSON_handler(nullptr);
      } else {
        // Each handler owns state, so that a half-replaced slot would show.
        auto counted = std::make_shared<std::string>("member");
        set_unknown_JSON_handler([&heard, counted](const char*, const char* name, const char*) {
          if (!counted->empty() && name[0] != '\0')
            heard.fetch_add(1);
        });
      }
    }
  });

  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < readers; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < reads_per_reader; ++i) {
        const auto object = torvik_rest_test::read<Quorin_label_placement_properties>(document);
        if (object.get_unknown_JSON().at("extra") != R"({"a":1})" ||
            object.get_strategy_priorities().get_unknown_JSON().at("more") != "true" ||
            object.get_feature_type() != feature_point)
          wrong.fetch_add(1);
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  done.store(true);
  switcher.join();
  set_unknown_JSON_handler(nullptr);

  EXPECT_EQ(wrong.load(), 0);
  EXPECT_LE(heard.load(), 2L * readers * reads_per_reader);
}

} // namespace

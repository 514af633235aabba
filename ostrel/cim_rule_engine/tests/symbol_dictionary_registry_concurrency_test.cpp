// The process-wide registries under threads: engines registered while
// other threads list them and open dictionaries by name, and one name
// asked for by many threads at once giving one dictionary.
#include "cim_rule_engine/symbol_dictionary.h"

#include "generated_dictionary.h"
#include "scripted_rule_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

namespace rule = Wexo_ostrel::Cim_rule_engine;
using dictionary_test::Scripted_rule_engine;

// Eight threads register, list and open together, with nothing to hold them in step, so the
// interleaving differs from run to run. The checks therefore hold for any order.
TEST(Symbol_dictionary_registry_concurrency, registering_listing_and_opening_at_once)
{
  dictionary_test::Scratch_dictionaries scratch;
  scratch.copy("symbols", "shared.dat");
  // Registered before the threads start, so every listing has to contain it. One without it would
  // mean that a registration had disturbed the list.
  rule::Symbol_dictionary::register_rule_engine(
      "shared", [] { return std::make_shared<Scripted_rule_engine>(); });
  // Sized in advance: each thread writes only its own element and the vector does not grow, so no
  // lock is needed.
  std::vector<std::shared_ptr<rule::Symbol_dictionary>> opened(8);
  std::atomic<int> missing{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        // Eight threads of 50 rounds make 400 registrations of only five names, so most of them
        // replace a factory while others read.
        rule::Symbol_dictionary::register_rule_engine(
            "registered_" + std::to_string(round % 5),
            [] { return std::make_shared<Scripted_rule_engine>(); });
        const auto names = rule::Symbol_dictionary::get_available_rule_engines();
        if (std::find(names.begin(), names.end(), "shared") == names.end())
          ++missing;
      }
      opened[static_cast<std::size_t>(t)] =
          rule::Symbol_dictionary::get_instance_by_name("shared", scratch.path(""));
    });
  // The results may be read only after the joins.
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(missing, 0);
  // Without this check, eight null pointers would pass as equal.
  ASSERT_TRUE(opened.front());
  // Each finished thread leaves its pointer in the vector, which keeps the dictionary held, so
  // later requests have to find that same one.
  for (const auto& dictionary : opened)
    EXPECT_EQ(dictionary, opened.front());
  const auto names = rule::Symbol_dictionary::get_available_rule_engines();
  // Two threads adding the same new name at once must not list it twice.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(std::count(names.begin(), names.end(), "registered_" + std::to_string(i)), 1);
}

} // namespace

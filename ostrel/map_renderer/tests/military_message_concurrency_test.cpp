// Clients look message and graphic ids up from their own threads while
// another thread processes messages: the look-ups must never meet the id
// maps half changed, and an id they find names its partner both ways.
#include "map_renderer/military_message_names.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "military_message_test_support.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using M = mr::Military_message_processor;
using map_renderer_test::message;

TEST(Message_processor_concurrency, look_ups_run_beside_message_processing)
{
  map_renderer_test::Message_environment environment;
  map_renderer_test::Message_dictionary_folder folder;
  folder.add_types({"unit.json"});
  map_renderer_test::Bound_group bound;
  const auto processor = M::create(nullptr, nullptr, bound.group, folder.path(), M::Mil_2525c, 1.0);
  constexpr int messages = 200;

  std::atomic<bool> done{false};
  std::atomic<int> mismatches{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r)
    readers.emplace_back([&, r] {
      while (!done.load()) {
        for (int i = r; i < messages; i += 4) {
          const std::string id = "m" + std::to_string(i);
          std::int32_t graphic = -1;
          if (!processor->get_graphic_id(id, graphic))
            continue;
          std::string back;
          // Removal may come between the two look-ups; a wrong partner may not.
          if (processor->get_message_id(graphic, back) && back != id)
            ++mismatches;
        }
      }
    });
  for (int i = 0; i < messages; ++i) {
    const std::string id = "m" + std::to_string(i);
    const std::string points = std::to_string(i) + "," + std::to_string(-i);
    EXPECT_TRUE(processor->process_message(message(
        {{"_ID", id}, {"_Action", "update"}, {"_Type", "Unit"}, {"_control_points", points}})));
    if (i % 3 == 0) {
      EXPECT_TRUE(processor->process_message(message({{"_ID", id}, {"_Action", "remove"}})));
    }
  }
  done = true;
  for (auto& reader : readers)
    reader.join();
  EXPECT_EQ(mismatches.load(), 0);
  std::int32_t graphic = -1;
  EXPECT_FALSE(processor->get_graphic_id("m0", graphic));
  EXPECT_TRUE(processor->get_graphic_id("m1", graphic));
}

} // namespace

// Eight threads build symbols of one name through one dictionary renderer,
// each with a graphic of its own: the class-wide mutex keeps the adapter's
// caches whole, and every symbol shares the one imported piece.
#include "map_renderer/graphics_pipeline/dictionary_renderer.h"

#include "attribute_graphic.h"
#include "fake_rule_engine.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using renderer_test::Attribute_graphic;

TEST(Dictionary_renderer_concurrency, eight_threads_build_one_name)
{
  renderer_test::Dictionary_folder folder({"mil2525c"});
  auto renderer = mr::Dictionary_renderer::create();
  renderer->set_dictionary(mr::Dictionary_adapter::create("mil2525c", folder.path()));
  ASSERT_TRUE(renderer->dictionary());
  // A second renderer over the same adapter takes the same lock.
  const auto twin = std::dynamic_pointer_cast<mr::Dictionary_renderer>(renderer->clone());

  constexpr int threads = 8, rounds = 50;
  std::vector<std::vector<std::shared_ptr<mr::Symbol>>> built(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      const auto& use = t % 2 ? twin : renderer;
      for (int i = 0; i < rounds; ++i) {
        const auto graphic = Attribute_graphic::make(
            {{"SIDC", "SFGPUCI"}, {"kind", "point"}, {"label", "unit " + std::to_string(i)}});
        built[t].push_back(use->get_symbol(graphic));
        EXPECT_EQ(graphic->symbol(), built[t].back());
      }
    });
  for (auto& worker : workers)
    worker.join();

  const auto first = std::dynamic_pointer_cast<mr::CIM_symbol>(built[0][0]);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->parts().size(), 1u);
  for (const auto& list : built)
    for (const auto& symbol : list) {
      const auto cim = std::dynamic_pointer_cast<mr::CIM_symbol>(symbol);
      ASSERT_TRUE(cim);
      ASSERT_EQ(cim->parts().size(), 1u);
      EXPECT_EQ(cim->parts()[0].symbol, first->parts()[0].symbol);
    }
  EXPECT_EQ(renderer->dictionary()->symbol_cache_size(), 1u);
  EXPECT_EQ(renderer->dictionary()->label_layer_cache_size(), 1u);
}

} // namespace

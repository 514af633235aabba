// Edits of a feature source on one thread while the label engine reads the
// layer's features through its registered data source on another: every
// edit reaches the engine, every pass ends, and nothing deadlocks.
#include "feature_layer_label_support.h"

#include <thread>

using namespace feature_label_test;

namespace {

class Feature_label_concurrency : public Label_cache_test {};

TEST_F(Feature_label_concurrency, edits_while_the_engine_reads)
{
  open_layer("blocks_layer.json");
  std::string features;
  for (int i = 1; i <= 20; ++i)
    features += std::string(i > 1 ? "," : "") +
                "{\"attributes\":{\"OBJECTID\":" + std::to_string(i) +
                ",\"NAME\":\"n\"},\"geometry\":{\"x\":" + std::to_string(i) + ",\"y\":1}}";
  import(features);
  auto engine = std::make_shared<labelable_fakes::Recording_engine>();
  M::Feature_layer_label_registration registration;
  const int id = registration.register_with(engine, layer_, source_.get());
  const auto held = engine->held_source(id);
  ASSERT_TRUE(held);

  constexpr int edits = 60;
  std::thread editor([&] {
    for (int i = 0; i < edits; ++i)
      source_->update_row(1 + i % 20, {{"NAME", "e" + std::to_string(i)}});
  });
  const auto cls = label_class();
  std::size_t last = 0;
  for (int pass = 0; pass < 30; ++pass) {
    last = label_pass(static_cast<M::Feature_layer_label_data_source&>(*held), *cls,
                      view({0, 0, 100, 100}))
               .size();
    engine->update_labels();
  }
  editor.join();
  EXPECT_EQ(last, 20u);
  EXPECT_EQ(engine->updated_features().size(), std::size_t(edits));
  registration.unregister_from(engine, source_.get());
}

} // namespace

// A feature source layer whose labels are switched on and off while rows
// are hidden and shown and the source is edited on other threads, and the
// engine reads the layer's rows meanwhile: the layer's selection mutex,
// its Labelable mutex and the source's listener mutex are never taken in
// a cycle, every thread finishes, and the layer ends registered once.
#include "../feature_layer/feature_layer_support.h"
#include "labelable_fakes.h"

#include "map_renderer/label_extent_2d.h"

#include "labeling/feature_data.h"

#include <atomic>
#include <thread>

using namespace feature_layer_test;

namespace {

namespace L = Wexo_ostrel::Labeling;

TEST(Feature_layer_labels_concurrency, hiding_rows_editing_and_reading_while_labels_toggle)
{
  auto description = json(read_fixture("places_layer.json"));
  description->put_pair(
      "drawingInfo",
      json(R"({"v": {"renderer": {"type": "simple", "symbol": {"type": "wexoSMS", "size": 6}},)"
           R"( "labelingInfo": [{"labelExpression": "[NAME]"}]}})")
          ->get_JSON_value("v"));
  Places places(description);
  std::vector<Place> rows;
  for (long long id = 1; id <= 10; ++id)
    rows.push_back({id, double(10 * id), 10, ", \"NAME\": \"p\""});
  places.import(rows);
  map_renderer_test::Running_map running;
  auto engine = std::make_shared<labelable_fakes::Recording_engine>();
  running.map->set_label_engine_(engine);
  auto layer = Feature_source_layer::create(nullptr);
  layer->initialize(places.source, nullptr);
  running.map->add_layer(layer);

  constexpr int rounds = 40;
  std::atomic<bool> stop{false};
  std::thread toggler([&] {
    for (int i = 0; i < rounds; ++i)
      layer->set_labels_enabled(i % 2 == 0);
    layer->set_labels_enabled(true);
  });
  std::thread hider([&] {
    for (int i = 0; i < rounds; ++i)
      layer->set_row_hidden(1 + i % 10, i % 3 != 0);
    layer->unhide_all_rows();
  });
  std::thread editor([&] {
    for (int i = 0; i < rounds; ++i)
      places.source->update_row(1 + i % 10, {{"NAME", "e" + std::to_string(i)}});
  });
  std::thread reader([&] {
    const mr::Label_extent_2D view(geo::Envelope_2D(0, 0, 640, 480), geo::Envelope_2D(), 1000, 10,
                                   0, 0);
    const auto cls = labelable_fakes::make_class();
    L::Feature_parts<2> feature;
    while (!stop) {
      const auto source = engine->held_source(layer->label_data_source_id());
      if (!source)
        continue;
      source->set_query(*cls, view, {}, nullptr);
      while (source->get_next_feature(feature)) {
      }
    }
  });
  toggler.join();
  hider.join();
  editor.join();
  stop = true;
  reader.join();

  const int id = layer->label_data_source_id();
  ASSERT_NE(id, -1);
  const auto before = engine->updated_features().size();
  places.source->update_row(3, {{"NAME", "last"}});
  const auto updates = engine->updated_features();
  ASSERT_EQ(updates.size(), before + 1);
  EXPECT_EQ(updates.back(), (std::vector<L::Feature_id>{{id, 3}}));
  layer->set_labels_enabled(false);
}

} // namespace

// A feature source layer and the label engine of its map: the layer
// registers its label data source when it is bound and labels are on, the
// engine reads the layer's rows back through it, edits reach the engine
// under the layer's id, and label classes that read missing fields are
// left out when the layer is initialised.
#include "../feature_layer/feature_layer_support.h"
#include "labelable_fakes.h"

#include "map_renderer/label_extent_2d.h"

#include "labeling/feature_data.h"

using namespace feature_layer_test;

namespace {

namespace L = Wexo_ostrel::Labeling;

std::shared_ptr<common::JSON_object> places_labelled_by(const std::vector<std::string>& expressions)
{
  std::string classes;
  for (const std::string& expression : expressions)
    classes += std::string(classes.empty() ? "" : ",") + "{\"labelExpression\": \"" + expression +
               "\", \"symbol\": {\"type\": \"wexoTS\", \"font\": {\"family\": \"DejaVu Sans\", \"size\": 9}}}";
  auto layer = json(read_fixture("places_layer.json"));
  auto drawing = json("{\"v\": {\"renderer\": {\"type\": \"simple\", \"symbol\": {\"type\": \"wexoSMS\", "
                      "\"style\": \"wexoSMSCircle\", \"color\": [0, 0, 0, 255], \"size\": 6}}, "
                      "\"labelingInfo\": [" + classes + "]}}");
  layer->put_pair("drawingInfo", drawing->get_JSON_value("v"));
  return layer;
}

struct Labelled_layer {
  explicit Labelled_layer(const std::vector<std::string>& expressions = {"[name]"})
      : places(places_labelled_by(expressions))
  {
    places.import({{1, 10, 10, ", \"NAME\": \"one\""}, {2, 20, 20, ", \"NAME\": \"two\""}});
    layer->initialize(places.source, nullptr);
  }
  void bind()
  {
    running.map->set_label_engine_(engine);
    running.map->add_layer(layer);
  }
  std::shared_ptr<mr::Feature_layer_label_data_source> held() const
  {
    return std::dynamic_pointer_cast<mr::Feature_layer_label_data_source>(
        engine->held_source(layer->label_data_source_id()));
  }

  Places places;
  map_renderer_test::Running_map running;
  std::shared_ptr<Feature_source_layer> layer = Feature_source_layer::create(nullptr);
  std::shared_ptr<labelable_fakes::Recording_engine> engine =
      std::make_shared<labelable_fakes::Recording_engine>();
};

TEST(Feature_layer_labels, a_class_reading_a_missing_field_is_left_out)
{
  Labelled_layer f({"[name]", "[missing]", "[NAME] CONCAT [POP]"});
  EXPECT_EQ(f.layer->labeling_attributes(), (std::set<std::string>{"NAME", "POP", "name"}));
}

TEST(Feature_layer_labels, an_unbound_layer_has_no_engine_and_stays_unregistered)
{
  Labelled_layer f;
  f.layer->set_labels_enabled(true);
  {
    std::lock_guard<std::mutex> lock(f.layer->labelable_mutex());
    EXPECT_FALSE(f.layer->registered_());
  }
  EXPECT_EQ(f.layer->label_data_source_id(), -1);
  EXPECT_EQ(f.engine->scheduled(), 0);
}

TEST(Feature_layer_labels, the_engine_reads_the_layers_rows_and_hears_of_its_edits)
{
  Labelled_layer f;
  f.layer->set_labels_enabled(true);
  f.bind();
  const int id = f.layer->label_data_source_id();
  ASSERT_NE(id, -1);
  const auto source = f.held();
  ASSERT_TRUE(source);

  f.engine->update_labels();
  ASSERT_EQ(f.engine->received.size(), 1u);
  const auto& cls = *f.engine->received[0].cls;
  const mr::Label_extent_2D view(geo::Envelope_2D(0, 0, 640, 480), geo::Envelope_2D(), 1000, 10, 0, 0);
  source->set_query(cls, view, {}, nullptr);
  std::vector<std::string> seen;
  L::Feature_parts<2> feature;
  while (source->get_next_feature(feature)) {
    seen.push_back(std::to_string(feature.get_id().object_id) + " " + feature.get_text());
    EXPECT_GT(feature.get_width_pixel(), 0);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1 one", "2 two"}));

  f.places.source->update_row(2, {{"NAME", std::string("deux")}});
  f.places.source->delete_rows_({1}, false);
  const auto updates = f.engine->updated_features();
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0], (std::vector<L::Feature_id>{{id, 2}}));
  EXPECT_EQ(updates[1], (std::vector<L::Feature_id>{{id, 1}}));

  // Labels off: the engine lets the source go and hears of no more edits.
  f.layer->set_labels_enabled(false);
  EXPECT_EQ(f.layer->label_data_source_id(), -1);
  f.places.source->update_row(2, {{"NAME", std::string("zwei")}});
  EXPECT_EQ(f.engine->updated_features().size(), 2u);
  f.engine->update_labels();
  EXPECT_FALSE(f.engine->held_source(id));
}

} // namespace

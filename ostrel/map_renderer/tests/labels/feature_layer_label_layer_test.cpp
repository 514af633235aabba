// A feature source layer and the label engine of its map: the layer
// registers its label data source when it is bound and labels are on, the
// engine reads the layer's rows back through it, edits reach the engine
// under the layer's id, and label classes that read missing fields are
// left out when the layer is initialised.
#include "../feature_layer/feature_layer_support.h"
#include "labelable_fakes.h"

#include "map_renderer/label_extent_2d.h"

#include "labeling/feature_data.h"

#include <functional>
#include <unordered_set>

using namespace feature_layer_test;

namespace {

namespace L = Wexo_ostrel::Labeling;

// Builds the fixture layer's JSON with its drawingInfo replaced by a simple renderer and one label
// class per expression, in the order given. An empty list leaves an empty labelingInfo array. Each
// expression is pasted into the text unescaped, so one holding a quote or a backslash would have
// to arrive already escaped.
std::shared_ptr<common::JSON_object> places_labelled_by(const std::vector<std::string>& expressions)
{
  std::string classes;
  // The comma goes before each class but the first, told by the text still being empty, so no
  // trailing comma can spoil the array.
  for (const std::string& expression : expressions)
    classes += std::string(classes.empty() ? "" : ",") + "{\"labelExpression\": \"" + expression +
               "\", \"symbol\": {\"type\": \"wexoTS\", \"font\": {\"family\": \"DejaVu Sans\", "
               "\"size\": 9}}}";
  auto layer = json(read_fixture("places_layer.json"));
  // The drawing info is wrapped under the key v because put_pair below is given a JSON value,
  // which get_JSON_value("v") takes out of the parsed object.
  auto drawing =
      json("{\"v\": {\"renderer\": {\"type\": \"simple\", \"symbol\": {\"type\": \"wexoSMS\", "
           "\"style\": \"wexoSMSCircle\", \"color\": [0, 0, 0, 255], \"size\": 6}}, "
           "\"labelingInfo\": [" +
           classes + "]}}");
  layer->put_pair("drawingInfo", drawing->get_JSON_value("v"));
  return layer;
}

// Holds a layer of two named rows, a running map and a recording engine, not yet joined: nothing
// reaches the engine until bind() is called, so a test can set labels or a renderer first.
struct Labelled_layer {
  explicit Labelled_layer(const std::vector<std::string>& expressions = {"[name]"},
                          bool initialize = true)
      : places(places_labelled_by(expressions))
  {
    // Both rows lie inside the 640 by 480 view that the tests query, so a pass over that view
    // should return each of them.
    places.import({{1, 10, 10, ", \"NAME\": \"one\""}, {2, 20, 20, ", \"NAME\": \"two\""}});
    if (initialize)
      layer->initialize(places.source, nullptr);
  }
  // The map gets its engine before the layer, because the layer registers while it is being added
  // and needs to find the engine there.
  void bind()
  {
    running.map->set_label_engine_(engine);
    running.map->add_layer(layer);
  }
  // Applies what the engine has queued; the events it applied since the
  // last call.
  std::vector<std::string> applied_now()
  {
    // The engine's list only grows here, so its old length marks where the new events start: with
    // two events before and one added, only the third is returned.
    const std::size_t before = engine->applied.size();
    engine->update_labels();
    return std::vector<std::string>(engine->applied.begin() + static_cast<std::ptrdiff_t>(before),
                                    engine->applied.end());
  }
  // Looks the source up under the layer's current id, and gives null when the engine holds none
  // there or holds one of another type.
  std::shared_ptr<mr::Feature_layer_label_data_source> held() const
  {
    return std::dynamic_pointer_cast<mr::Feature_layer_label_data_source>(
        engine->held_source(layer->label_data_source_id()));
  }

  // The constructor's body runs after the default initialisers below, so it can already use the
  // layer. Members are destroyed in reverse order, so places goes last, after the fixture's
  // engine, layer and map.
  Places places;
  map_renderer_test::Running_map running;
  std::shared_ptr<Feature_source_layer> layer = Feature_source_layer::create(nullptr);
  std::shared_ptr<labelable_fakes::Recording_engine> engine =
      std::make_shared<labelable_fakes::Recording_engine>();
};

TEST(Feature_layer_labels, a_class_reading_a_missing_field_is_left_out)
{
  // Names are kept as the expressions spell them, so NAME and name both appear in the set. The
  // second class would add "missing" if it were kept.
  Labelled_layer f({"[name]", "[missing]", "[NAME] CONCAT [POP]"});
  EXPECT_EQ(f.layer->labeling_attributes(), (std::set<std::string>{"NAME", "POP", "name"}));
}

TEST(Feature_layer_labels, an_unbound_layer_has_no_engine_and_stays_unregistered)
{
  Labelled_layer f;
  f.layer->set_labels_enabled(true);
  {
    // The registration state is read with the layer's labelable mutex held, and the block releases
    // it before the layer is asked for its id.
    std::lock_guard<std::mutex> lock(f.layer->labelable_mutex());
    EXPECT_FALSE(f.layer->registered_());
  }
  EXPECT_EQ(f.layer->label_data_source_id(), -1);
  EXPECT_EQ(f.engine->scheduled(), 0);
}

TEST(Feature_layer_labels, each_row_labels_with_the_width_of_its_own_symbol)
{
  // A renderer that reads a field gives rows their own symbols; one that
  // reads none, or only fields the table lacks, gives every row one.
  const auto unique_by = [](const std::string& field) {
    return mr::Renderer::create(
        "{\"type\":\"uniqueValue\",\"field1\":\"" + field +
        "\",\"uniqueValueInfos\":["
        "{\"value\":\"one\",\"symbol\":{\"type\":\"wexoSMS\",\"style\":\"wexoSMSSquare\","
        "\"color\":[0,0,255,255],\"size\":4}},"
        "{\"value\":\"two\",\"symbol\":{\"type\":\"wexoSMS\",\"style\":\"wexoSMSSquare\","
        "\"color\":[0,0,255,255],\"size\":20}}]}");
  };
  // The unique values give row one size 4 and row two size 20, so the widths must differ. The
  // simple renderer gives both size 6, so they must match.
  const struct {
    std::shared_ptr<mr::Renderer> renderer;
    bool varies;
    bool widths_differ;
  } cases[] = {{unique_by("NAME"), true, true},
               {mr::Renderer::create(
                    std::string(R"({"type":"simple","symbol":{"type":"wexoSMS",)"
                                R"("style":"wexoSMSCircle","color":[0,0,0,255],"size":6}})")),
                false, false}};
  for (const auto& c : cases) {
    Labelled_layer f;
    f.layer->set_renderer(c.renderer);
    f.layer->set_labels_enabled(true);
    f.bind();
    const auto source = f.held();
    ASSERT_TRUE(source);
    // The field set holds lower-case names while the renderer asks for NAME, so the expected true
    // also shows that case does not matter.
    std::unordered_set<std::string> fields{"objectid", "name", "pop", "shape"};
    EXPECT_EQ(f.layer->label_symbol_varies_by_row_(c.renderer, fields), c.varies);
    // The label classes arrive in received only once the queued work is applied; the one
    // expression gives one class.
    f.engine->update_labels();
    ASSERT_EQ(f.engine->received.size(), 1u);
    const mr::Label_extent_2D view(geo::Envelope_2D(0, 0, 640, 480), geo::Envelope_2D(), 1000, 10,
                                   0, 0);
    source->set_query(*f.engine->received[0].cls, view, {}, nullptr);
    std::vector<double> widths;
    L::Feature_parts<2> feature;
    while (source->get_next_feature(feature))
      widths.push_back(feature.get_width_pixel());
    ASSERT_EQ(widths.size(), 2u) << c.varies;
    EXPECT_EQ(widths[0] != widths[1], c.widths_differ) << c.varies;
  }
  // The layer refuses such a renderer, but its answer holds all the same.
  Labelled_layer f;
  EXPECT_FALSE(
      f.layer->label_symbol_varies_by_row_(unique_by("MISSING"), {"objectid", "name", "shape"}));
}

TEST(Feature_layer_labels, the_engine_reads_the_layers_rows_and_hears_of_its_edits)
{
  Labelled_layer f;
  f.layer->set_labels_enabled(true);
  f.bind();
  // Kept for the end of the test: once labels are off the layer answers -1, and the engine can be
  // asked about the old source only by this number.
  const int id = f.layer->label_data_source_id();
  ASSERT_NE(id, -1);
  const auto source = f.held();
  ASSERT_TRUE(source);

  f.engine->update_labels();
  ASSERT_EQ(f.engine->received.size(), 1u);
  const auto& cls = *f.engine->received[0].cls;
  const mr::Label_extent_2D view(geo::Envelope_2D(0, 0, 640, 480), geo::Envelope_2D(), 1000, 10, 0,
                                 0);
  source->set_query(cls, view, {}, nullptr);
  std::vector<std::string> seen;
  L::Feature_parts<2> feature;
  while (source->get_next_feature(feature)) {
    seen.push_back(std::to_string(feature.get_id().object_id) + " " + feature.get_text());
    EXPECT_GT(feature.get_width_pixel(), 0);
  }
  // The texts show that [name] reads the field NAME, and the list also fixes the order of the
  // rows.
  EXPECT_EQ(seen, (std::vector<std::string>{"1 one", "2 two"}));

  f.places.source->update_row(2, {{"NAME", std::string("deux")}});
  // A deleted row is reported like an edited one, by its id, although it can no longer be read
  // back.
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
  // Removal is queued like registration, so the engine is asked about the source only after the
  // queue has been applied.
  f.engine->update_labels();
  EXPECT_FALSE(f.engine->held_source(id));
}

TEST(Feature_layer_labels, a_new_definition_redraws_and_reloads_the_labels)
{
  Labelled_layer f;
  f.layer->set_labels_enabled(true);
  f.bind();
  // Drains the events of the registration itself, so that each round below sees only what its own
  // definition caused.
  f.applied_now();
  // The same text again counts as a change too: the rows behind it may
  // have changed meanwhile.
  for (const char* where : {"POP > 1000", "POP > 1000", ""}) {
    SCOPED_TRACE(where);
    // Discards a change left by binding or by the round before, so the true expected below must
    // come from set_display_where.
    f.layer->take_changed_();
    f.layer->set_display_where(where);
    EXPECT_TRUE(f.layer->take_changed_());
    EXPECT_EQ(f.applied_now(), std::vector<std::string>{"reload empty"});
  }
}

TEST(Feature_layer_labels, hiding_and_showing_rows_redraw_them_and_reload_the_labels)
{
  Labelled_layer f;
  f.layer->set_labels_enabled(true);
  f.bind();
  f.applied_now();
  f.layer->take_update_envelope_();

  // The steps run on one layer and each starts from the rows the last one left hidden, so their
  // order matters: "show all" needs row 1 still hidden, and the step after it needs none. Row 42
  // does not exist, so hiding it must change nothing.
  const struct {
    const char* what;
    std::function<void(Feature_source_layer&)> act;
    bool changes;
  } steps[] = {
      {"hide 2", [](Feature_source_layer& l) { l.set_row_hidden(2, true); }, true},
      {"hide 2 again", [](Feature_source_layer& l) { l.set_row_hidden(2, true); }, false},
      {"hide a missing row", [](Feature_source_layer& l) { l.set_row_hidden(42, true); }, false},
      {"show 2", [](Feature_source_layer& l) { l.set_row_hidden(2, false); }, true},
      {"hide 1", [](Feature_source_layer& l) { l.set_row_hidden(1, true); }, true},
      {"show all", [](Feature_source_layer& l) { l.unhide_all_rows(); }, true},
      {"show all with none hidden", [](Feature_source_layer& l) { l.unhide_all_rows(); }, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(*f.layer);
    // Taking the envelope also empties it, so each step is judged by its own redraw: an empty one
    // means that nothing needs drawing again.
    EXPECT_EQ(!f.layer->take_update_envelope_().is_empty(), step.changes);
    EXPECT_EQ(f.applied_now(),
              step.changes ? std::vector<std::string>{"reload empty"} : std::vector<std::string>{});
  }
  EXPECT_TRUE(f.layer->hidden_ids().empty());
}

TEST(Feature_layer_labels, each_edit_reaches_the_engine_once_whichever_comes_first)
{
  // Initialised before binding, or bound first and initialised while
  // bound; then bound again: the engine hears of one edit once, under the
  // layer's current id.
  for (const bool bind_first : {false, true}) {
    SCOPED_TRACE(bind_first ? "bound, then initialised" : "initialised, then bound");
    // With bind_first the layer is added to the map before it has a source, and initialize()
    // further down has to complete the registration.
    Labelled_layer f({"[name]"}, !bind_first);
    f.layer->set_labels_enabled(true);
    f.bind();
    if (bind_first)
      f.layer->initialize(f.places.source, nullptr);
    const int first = f.layer->label_data_source_id();
    ASSERT_NE(first, -1);
    f.places.source->update_row(2, {{"NAME", std::string("deux")}});
    // The whole list is compared, so a callback registered twice would fail here as a second
    // entry.
    EXPECT_EQ(f.engine->updated_features(),
              (std::vector<std::vector<L::Feature_id>>{{{first, 2}}}));

    f.running.map->remove_layer(1); // after the map's own drawing layer
    f.running.map->add_layer(f.layer);
    // The id is read again because the layer has registered anew; the update that follows must
    // carry this one.
    const int second = f.layer->label_data_source_id();
    f.places.source->update_row(1, {{"NAME", std::string("un")}});
    // The engine's record covers the whole test, so the first edit is still in it. A callback left
    // over from the first binding would add a third entry.
    EXPECT_EQ(f.engine->updated_features(),
              (std::vector<std::vector<L::Feature_id>>{{{first, 2}}, {{second, 1}}}));
  }
}

} // namespace

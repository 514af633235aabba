// Labels of the graphics layers: the GPU layer showing and hiding its
// graphics' text by label scale on prepare (with the dictionary renderer's
// label settings standing in for the layer's), and both layers registering
// a label data source with the map's label engine while labels are
// enabled and the layer is bound.
#include "map_renderer/graphics_layer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../map_test_support.h"
#include "wait_until.h"
#include "geometry/point.h"
#include "label_test_support.h"
#include "map_renderer/graphics_canvas_layer.h"
#include "map_renderer/graphics_pipeline/dictionary_renderer.h"
#include "map_renderer/graphics_pipeline/simple_renderer.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/symbol.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;

std::shared_ptr<mr::Graphic_2D> text_graphic()
{
  return mr::Graphic_2D::create(mr::Text_symbol::create("label", {}, {}),
                                std::make_shared<geo::Point>(320, 240));
}

// Binds one GPU layer holding a single text graphic to a running map. Each test changes the label
// settings, then reads the outcome through prepare_at, since the layer settles its text's
// visibility in prepare.
class Graphics_layer_text : public testing::Test {
protected:
  void SetUp() override
  {
    // The layer is initialized before the map takes it. If add_layer fails, the fatal assertion
    // leaves SetUp and the test body is not run.
    layer->initialize(nullptr, nullptr, nullptr);
    ASSERT_TRUE(running.map->add_layer(layer));
    layer->add_graphic(text_graphic());
    wait_for_sequences();
  }
  // The update task must not outlive the map's schedulers.
  void TearDown() override { wait_for_sequences(); }
  // Polls until the layer reports no more work. A timeout fails the test but does not stop it, so
  // TearDown can use this as well.
  void wait_for_sequences()
  {
    EXPECT_TRUE(
        gavlin_test::wait_until("the layer's sequences", [this] { return !layer->processing_(); }));
  }
  bool prepare_at(double scale)
  {
    // The scale is set on a copy, so one call's scale does not carry over to the next through the
    // map's own properties.
    auto dp = running.map->copy_display_properties();
    dp->set_scale(scale);
    std::shared_ptr<mr::Drawable::Render_properties> rp;
    layer->prepare(rp, dp);
    return layer->text_visible();
  }

  map_renderer_test::Running_map running;
  std::shared_ptr<mr::Graphics_layer> layer = mr::Graphics_layer::create(nullptr);
};

TEST_F(Graphics_layer_text, text_follows_the_label_scale_range_on_prepare)
{
  EXPECT_EQ(layer->min_label_scale(), 10000000.0);
  EXPECT_EQ(layer->max_label_scale(), 0.0);
  // Scales are denominators, so the minimum scale is the larger number. The limit itself still
  // shows text and 10000001 is just past it; a maximum of 0 sets no limit for close views such as
  // 5000.
  EXPECT_TRUE(prepare_at(10000000.0));
  EXPECT_FALSE(prepare_at(10000001.0));
  EXPECT_TRUE(prepare_at(5000.0));

  layer->set_labels_visible(false);
  EXPECT_TRUE(layer->text_visible()) << "a setter changes nothing before the next prepare";
  EXPECT_FALSE(prepare_at(5000.0));
  layer->set_labels_visible(true);
  EXPECT_TRUE(prepare_at(5000.0));
}

TEST_F(Graphics_layer_text, a_dictionary_renderer_holds_the_label_settings_while_it_is_set)
{
  // This value stays in the layer while the dictionary renderer is set, and is read back once
  // another renderer replaces it.
  layer->set_min_label_scale(20000.0);
  auto dictionary = mr::Dictionary_renderer::create();
  const double renderers_own = dictionary->min_label_scale();
  layer->set_renderer(dictionary);
  EXPECT_EQ(layer->min_label_scale(), renderers_own);
  layer->set_min_label_scale(50000.0);
  EXPECT_EQ(dictionary->min_label_scale(), 50000.0);
  // 40000 lies inside the renderer's limit of 50000 but outside the layer's own 20000, so visible
  // text shows which of the two was used. The same scale hides the text after the renderer is
  // replaced.
  EXPECT_TRUE(prepare_at(40000.0)) << "the renderer's range decides";

  layer->set_renderer(mr::Simple_renderer::create());
  EXPECT_EQ(layer->min_label_scale(), 20000.0);
  EXPECT_FALSE(prepare_at(40000.0));
}

TEST(Graphics_layer_labels, an_unbound_layer_keeps_its_text_as_it_is)
{
  map_renderer_test::Running_map running;
  auto layer = mr::Graphics_layer::create(nullptr);
  layer->add_graphic(text_graphic());
  auto dp = running.map->copy_display_properties();
  // Twice the default minimum scale of 10000000: a bound layer would hide its text here. The map
  // only supplies display properties, as the layer is never added to it.
  dp->set_scale(20000000.0);
  std::shared_ptr<mr::Drawable::Render_properties> rp;
  layer->prepare(rp, dp);
  EXPECT_TRUE(layer->text_visible());
}

template <class Layer>
struct Labelled_layer {
  Labelled_layer()
  {
    // The recording engine is set before the layer is added, so that nothing the layer registers
    // on binding can miss it.
    running.map->set_label_engine_(engine);
    layer->initialize(nullptr, nullptr, nullptr);
    EXPECT_TRUE(running.map->add_layer(layer));
  }
  map_renderer_test::Running_map running;
  std::shared_ptr<label_test::Engine> engine = std::make_shared<label_test::Engine>();
  std::shared_ptr<Layer> layer = Layer::create(nullptr);
};

template <class Layer>
class Graphics_layers_label_source : public testing::Test {
};
using Both_layers = testing::Types<mr::Graphics_layer, mr::Graphics_canvas_layer>;
TYPED_TEST_SUITE(Graphics_layers_label_source, Both_layers);

TYPED_TEST(Graphics_layers_label_source, registers_while_enabled_and_bound_with_one_callback)
{
  Labelled_layer<TypeParam> f;
  auto& layer = *f.layer;
  // Enabling again takes a new id, 1, instead of reusing 0, and the three switches arrive in order
  // without being merged.
  layer.set_labels_enabled(true);
  layer.set_labels_enabled(false);
  layer.set_labels_enabled(true);
  f.engine->update_labels();
  ASSERT_EQ(f.engine->applied,
            (std::vector<std::string>{"add_source 0", "remove_source 0", "add_source 1"}));

  // Changes reach the engine once, under the newer id.
  const int id = layer.add_graphic(text_graphic());
  const auto updates = f.engine->updates();
  ASSERT_EQ(updates.size(), 1u);
  // The pair is the source's id, then the graphic's.
  EXPECT_EQ(updates[0], (std::vector<label_test::L::Feature_id>{{1, id}}));

  // Unbinding ends the registration. (An unbind asked for while the GPU
  // layer's update task holds the binding runs when the task lets go.)
  f.running.map->remove_layer(f.running.map->layer_count() - 1);
  EXPECT_TRUE(
      gavlin_test::wait_until("the layer to be unbound", [&] { return !layer.is_bound(); }));
  f.engine->update_labels();
  EXPECT_EQ(f.engine->applied.back(), "remove_source 1");
  layer.add_graphic(text_graphic());
  EXPECT_EQ(f.engine->updates().size(), 1u) << "no callback after unregistering";
}

TYPED_TEST(Graphics_layers_label_source, a_layer_never_registered_calls_nothing_on_the_engine)
{
  // Each half meets one condition only: this layer is bound but never enabled, the second is
  // enabled but never bound.
  Labelled_layer<TypeParam> f;
  f.layer->set_labels_enabled(false);
  auto unbound = TypeParam::create(nullptr);
  unbound->set_labels_enabled(true);
  unbound->set_labels_enabled(false);
  EXPECT_EQ(f.engine->scheduled(), 0);
}

} // namespace

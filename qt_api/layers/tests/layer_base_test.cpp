// The layer base: defaults, values kept until the core layer exists, the
// initialisation protocol and its status, credentials, the render
// resolution per kind, thumbnails of any image format, and the map's
// layer list.
#include "test_layers.h"

#include "qt_api/graphics_layer.h"
#include "qt_api/map.h"
#include "qt_api/user_credentials.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using layers_test::Test_layer;
using layers_test::Test_layer_impl;

TEST(Layer_base, a_new_layer_answers_the_defaults_and_takes_the_next_id)
{
  Test_layer first;
  Test_layer second;
  EXPECT_EQ(second.layerId(), first.layerId() + 1);
  EXPECT_EQ(second.status(), Gavlin::LayerStatusUninitialized);
  EXPECT_DOUBLE_EQ(second.opacity(), 1.0);
  EXPECT_TRUE(second.visible());
  EXPECT_EQ(second.minScale(), 0.0);
  EXPECT_EQ(second.maxScale(), 0.0);
  EXPECT_EQ(second.progress(), 0);
  EXPECT_NE(second.credentials(), nullptr);
}

TEST(Layer_base, a_layer_without_private_object_answers_fixed_defaults)
{
  Gavlin::Layer layer;
  EXPECT_EQ(layer.layerId(), -1);
  EXPECT_EQ(layer.status(), Gavlin::LayerStatusUninitialized);
  EXPECT_FALSE(layer.isReady());
  EXPECT_FALSE(layer.visible());
  EXPECT_DOUBLE_EQ(layer.opacity(), 1.0);
  EXPECT_EQ(layer.resolution(), -1.0);
  EXPECT_EQ(layer.progress(), -1);
  EXPECT_EQ(layer.credentials(), nullptr);
  EXPECT_TRUE(layer.thumbnail().isNull());
  layer.setName("ignored");
  EXPECT_TRUE(layer.name().isEmpty());
}

TEST(Layer_base, values_set_before_the_core_layer_reach_it_when_it_is_made)
{
  const std::pair<double, float> opacities[] = {{1.0, 1.0f}, {0.5, 0.5f}};
  for (const auto& [set, core] : opacities) {
    Test_layer layer;
    layer.setVisible(false);
    layer.setOpacity(set);
    layer.setMinScale(5000);
    EXPECT_FALSE(layer.visible());
    EXPECT_EQ(layer.minScale(), 5000.0);
    layer.initialize();
    const auto fill = layer.test_impl()->fill_layer();
    ASSERT_NE(fill, nullptr);
    EXPECT_FALSE(fill->is_visible());
    EXPECT_FLOAT_EQ(fill->opacity(), core);
    layer.setName("Roads");
    EXPECT_EQ(layer.name(), "Roads");
    layer.setVisible(true);
    EXPECT_TRUE(fill->is_visible());
  }
}

// A name that starts with a byte order mark holds it as its first
// character, where Qt's UTF-8 reading of the core layer's name dropped it.
TEST(Layer_base, a_name_keeps_a_leading_byte_order_mark)
{
  const QString mark(QChar(0xFEFF));
  Test_layer layer;
  layer.initialize();
  for (const QString& name : {mark + "Roads", mark + mark + "Roads", mark, "Ro" + mark + "ads",
                              mark + QString::fromUtf8(u8"\u00e9"), QString()}) {
    layer.setName(name);
    EXPECT_EQ(layer.name(), name) << name.size();
  }
}

TEST(Layer_base, initialising_twice_reports_an_error_and_keeps_the_status)
{
  Test_layer layer;
  QSignalSpy complete(&layer, &Gavlin::Layer::layerCreateComplete);
  QSignalSpy error(&layer, &Gavlin::Layer::layerCreateError);
  layer.initialize();
  EXPECT_EQ(layer.status(), Gavlin::LayerStatusInitialized);
  EXPECT_TRUE(layer.isReady());
  layer.initialize();
  EXPECT_EQ(layer.status(), Gavlin::LayerStatusInitialized);
  EXPECT_EQ(complete.count(), 1);
  ASSERT_EQ(error.count(), 1);
  EXPECT_EQ(error.at(0).at(0).toString(), "Layer already initialized");
  // Connections are made once however often they are asked for.
  layer.initConnections();
  layer.initialize();
  EXPECT_EQ(error.count(), 2);
}

TEST(Layer_base, credentials_change_only_before_or_after_a_failed_initialisation)
{
  auto* impl = new Test_layer_impl();
  impl->needs_service = true;
  Test_layer layer(impl);
  Gavlin::UserCredentials mine;
  layer.initialize();
  ASSERT_EQ(layer.status(), Gavlin::LayerStatusInitializing);
  Gavlin::UserCredentials* own = layer.credentials();
  layer.setCredentials(&mine);
  EXPECT_EQ(layer.credentials(), own);

  impl->set_status(Gavlin::LayerStatusErrored);
  layer.reinitialize(&mine);
  EXPECT_EQ(layer.credentials(), &mine);
  EXPECT_EQ(layer.status(), Gavlin::LayerStatusInitializing);
  EXPECT_EQ(impl->connect_messages, 2);

  impl->set_status(Gavlin::LayerStatusInitialized);
  layer.reinitialize(nullptr);
  EXPECT_EQ(impl->connect_messages, 2);
  EXPECT_EQ(layer.credentials(), &mine);
}

TEST(Layer_base, credentials_deleted_by_the_application_are_not_handed_out)
{
  Test_layer layer;
  auto* credentials = new Gavlin::UserCredentials();
  layer.setCredentials(credentials);
  delete credentials;
  EXPECT_EQ(layer.credentials(), nullptr);
}

TEST(Layer_base, render_resolution_is_capped_per_kind)
{
  // 160 dpi at a pixel ratio of 1.5.
  const int screen = 240;
  EXPECT_EQ(Gavlin::Layer_impl::capped_render_dpi(screen, Gavlin::LayerTypeTorvikTiledMapService, false), 192);
  EXPECT_EQ(Gavlin::Layer_impl::capped_render_dpi(screen, Gavlin::LayerTypeTorvikLocalTiled, false), 192);
  EXPECT_EQ(Gavlin::Layer_impl::capped_render_dpi(screen, Gavlin::LayerTypeOpenStreetMap, false), 192);
  EXPECT_EQ(Gavlin::Layer_impl::capped_render_dpi(screen, Gavlin::LayerTypeTorvikDynamicMapService, true), 213);
  EXPECT_EQ(Gavlin::Layer_impl::capped_render_dpi(screen, Gavlin::LayerTypeGraphics, false), 240);
  EXPECT_EQ(Gavlin::Layer_impl::capped_render_dpi(96, Gavlin::LayerTypeTorvikTiledMapService, false), 96);
}

TEST(Layer_base, thumbnails_of_any_format_keep_their_pixels)
{
  // An odd width pads the lines of 24-bit and 8-bit images.
  QImage rgb(3, 2, QImage::Format_RGB888);
  rgb.fill(QColor(10, 200, 30));
  rgb.setPixelColor(2, 1, QColor(250, 5, 60));
  QImage indexed = rgb.convertToFormat(QImage::Format_Indexed8);
  QImage argb = rgb.convertToFormat(QImage::Format_ARGB32);
  for (const QImage& source : {rgb, indexed, argb}) {
    Test_layer layer(new Test_layer_impl(true));
    layer.setThumbnail(source);
    const QImage back = layer.thumbnail();
    ASSERT_EQ(back.size(), source.size()) << source.format();
    for (int y = 0; y < source.height(); ++y) {
      for (int x = 0; x < source.width(); ++x)
        EXPECT_EQ(back.pixelColor(x, y).rgb(), source.pixelColor(x, y).rgb())
            << source.format() << " " << x << "," << y;
    }
  }
}

class Layer_in_map : public map_test::Map_window {};

TEST_F(Layer_in_map, the_map_binds_initialises_and_releases_its_layers)
{
  Test_layer a;
  Test_layer b;
  a.test_impl()->add_resolution(100.0);
  ASSERT_TRUE(map->addLayer(&a));
  EXPECT_TRUE(a.isReady());
  EXPECT_EQ(a.map(), map.data());
  EXPECT_FALSE(map->addLayer(&a));
  EXPECT_TRUE(map->insertLayer(&b, 0));
  EXPECT_EQ(map->layers(), (QList<Gavlin::Layer*>{&b, &a}));
  EXPECT_EQ(impl->core_map()->layer_count(), 2);
  EXPECT_EQ(map->layer(-1), nullptr);
  EXPECT_EQ(map->layer(2), nullptr);
  EXPECT_EQ(map->resolutionList()->size(), 1);
  ASSERT_TRUE(wait_ready());
  EXPECT_EQ(a.spatialReference(), map->spatialReference());

  a.setName("Roads");
  b.setName("ROADS");
  map->removeLayer(QStringLiteral("roads"));
  EXPECT_EQ(map->layerCount(), 0);
  EXPECT_EQ(a.status(), Gavlin::LayerStatusUninitialized);
  EXPECT_EQ(a.map(), nullptr);
  EXPECT_TRUE(map->resolutionList()->isEmpty());

  EXPECT_TRUE(map->setLayers({&a, &b}));
  EXPECT_EQ(map->layerCount(), 2);
  EXPECT_TRUE(map->moveLayer(0, 1));
  EXPECT_EQ(map->layer(0), &b);
}

TEST_F(Layer_in_map, a_layer_deleted_in_a_map_leaves_it_first)
{
  auto* layer = new Test_layer();
  ASSERT_TRUE(map->addLayer(layer));
  delete layer;
  EXPECT_EQ(map->layerCount(), 0);
  EXPECT_EQ(impl->core_map()->layer_count(), 0);
}

TEST(Layer_without_map_item, adding_refuses_but_starts_initialisation)
{
  Gavlin::Map map;
  Test_layer layer;
  EXPECT_FALSE(map.addLayer(&layer));
  EXPECT_EQ(map.layerCount(), 0);
  EXPECT_TRUE(layer.isReady());
  Gavlin::Layer plain;
  EXPECT_FALSE(map.addLayer(&plain));
  EXPECT_FALSE(map.addLayer(nullptr));
}

// A refusal leaves the layer free: no map, so another map (or this one
// once its item exists) can take it.
TEST_F(Layer_in_map, a_layer_refused_without_a_map_item_can_be_added_later)
{
  Gavlin::Map itemless;
  Test_layer layer;
  EXPECT_FALSE(itemless.addLayer(&layer));
  EXPECT_FALSE(itemless.insertLayer(&layer, 0));
  EXPECT_EQ(layer.map(), nullptr);
  ASSERT_TRUE(map->addLayer(&layer));
  EXPECT_EQ(layer.map(), map.data());
  EXPECT_EQ(map->layers(), (QList<Gavlin::Layer*>{&layer}));
}

// One core layer in two core maps would be drawn and bound twice.
TEST_F(Layer_in_map, set_layers_refuses_a_layer_of_another_map)
{
  Test_layer mine;
  Test_layer theirs;
  auto* other_map = new Gavlin::Map();
  auto* other_item = Gavlin::MapQuickItem::create(other_map, window->contentItem());
  ASSERT_NE(other_item, nullptr);
  ASSERT_TRUE(other_map->addLayer(&theirs));
  EXPECT_FALSE(map->setLayers({&mine, &theirs}));
  EXPECT_EQ(map->layers(), (QList<Gavlin::Layer*>{&mine}));
  EXPECT_EQ(impl->core_map()->layer_count(), 1);
  EXPECT_EQ(theirs.map(), other_map);
  other_map->removeAll();
  delete other_item;
  delete other_map;
}

// A map drops the binding of a layer it lets go; a graphics layer's scale
// range and labels, read and written meanwhile, are its own and are drawn
// once it joins a map again.
TEST_F(Layer_in_map, a_graphics_layer_out_of_its_map_keeps_its_scale_range_and_labels)
{
  for (const Gavlin::RenderingMode mode : {Gavlin::RenderingModeStatic, Gavlin::RenderingModeDynamic}) {
    SCOPED_TRACE(mode);
    Gavlin::GraphicsLayer layer(mode);
    ASSERT_TRUE(map->addLayer(&layer));
    layer.setMinScale(1e6);
    layer.setMaxScale(100);
    map->removeLayer(0);
    ASSERT_EQ(layer.map(), nullptr);
    EXPECT_EQ(layer.minScale(), 1e6);
    EXPECT_EQ(layer.maxScale(), 100);
    EXPECT_FALSE(layer.isEnableLabels());

    layer.setMinScale(2e6);
    layer.setMaxScale(50);
    layer.setEnableLabels(true);
    EXPECT_EQ(layer.minScale(), 2e6);
    EXPECT_EQ(layer.maxScale(), 50);
    ASSERT_TRUE(map->addLayer(&layer));
    EXPECT_EQ(layer.minScale(), 2e6);
    EXPECT_EQ(layer.maxScale(), 50);
    EXPECT_TRUE(layer.isEnableLabels());
    ASSERT_EQ(impl->core_map()->layer_count(), 1);
    EXPECT_EQ(impl->core_map()->layer_at(0), layer.getImpl()->core_layer());
    EXPECT_EQ(impl->core_map()->layer_at(0)->minimum_scale(), 2e6);
    EXPECT_EQ(impl->core_map()->layer_at(0)->maximum_scale(), 50);
    map->removeAll();
  }
}

// So are its name, visibility and opacity: out of its map they read as
// it draws with them, and what is written meanwhile is drawn once it joins
// a map again, where they read as a new layer's and the writes went
// nowhere (a layer hidden in one map and shown while out of it stayed
// hidden in the next, reading hidden again).
TEST_F(Layer_in_map, a_graphics_layer_out_of_its_map_keeps_its_name_visibility_and_opacity)
{
  for (const Gavlin::RenderingMode mode : {Gavlin::RenderingModeStatic, Gavlin::RenderingModeDynamic}) {
    SCOPED_TRACE(mode);
    Gavlin::GraphicsLayer layer(mode);
    ASSERT_TRUE(map->addLayer(&layer));
    layer.setName("Stops");
    layer.setVisible(false);
    layer.setOpacity(0.5);
    map->removeLayer(0);
    ASSERT_EQ(layer.map(), nullptr);
    EXPECT_EQ(layer.name(), "Stops");
    EXPECT_FALSE(layer.visible());
    EXPECT_DOUBLE_EQ(layer.opacity(), 0.5);

    layer.setName("Stations");
    layer.setVisible(true);
    layer.setOpacity(1.0);
    EXPECT_EQ(layer.name(), "Stations");
    EXPECT_TRUE(layer.visible());
    EXPECT_DOUBLE_EQ(layer.opacity(), 1.0);
    ASSERT_TRUE(map->addLayer(&layer));
    EXPECT_EQ(layer.name(), "Stations");
    EXPECT_TRUE(layer.visible());
    EXPECT_DOUBLE_EQ(layer.opacity(), 1.0);
    ASSERT_EQ(impl->core_map()->layer_count(), 1);
    const auto core = impl->core_map()->layer_at(0);
    EXPECT_EQ(core->name(), "Stations");
    EXPECT_TRUE(core->is_visible());
    EXPECT_FLOAT_EQ(core->opacity(), 1.0f);
    map->removeAll();
  }
}

} // namespace

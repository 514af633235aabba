// The layers that draw one server-made image per view, as QML declares
// them: the adjustments and addresses change only on a different value, the
// map service's lists follow the layer (empty before it initialises, its own
// entries afterwards), the time interval the layer gets is one the wrapper
// keeps, and the factory gives each public kind its own wrapper.
#include "layers_test_data.h"
#include "map_test_view.h"
#include "quenfel_test_support.h"

#include <TorvikRuntimeLib/CommonTypes/qml_dynamic_layer_info.h>
#include <TorvikRuntimeLib/Layers/qml_layer_factory.h>
#include <TorvikRuntimeLib/Layers/qml_torvik_dynamic_map_service_layer.h>
#include <TorvikRuntimeLib/Layers/qml_torvik_image_service_layer.h>
#include <TorvikRuntimeLib/Layers/qml_wms_dynamic_map_service_layer.h>

#include "local_service.h"

#include <QQmlEngine>
#include <QQmlListReference>
#include <QSignalSpy>

#include <memory>

using namespace Quenfel_test;

namespace {

// Used both for the route and for the layer's url; the two have to agree for the layer to find its
// description.
constexpr const char* service_path = "/svc/rest/services/Dyn/MapServer";

class Quenfel_dynamic_layers : public Map_view {
protected:
  void SetUp() override
  {
    // A fatal failure during set-up makes the test body be skipped, so no test runs against a
    // server that did not start.
    ASSERT_TRUE(http.start());
    http.route(service_path, Gavlin_test::Http_response::json(layers_test::read_data("dynamic_map_server.json")));
  }

  Gavlin_test::Local_service http{false};
};

TEST_F(Quenfel_dynamic_layers, the_map_services_lists_are_empty_until_it_initialises_then_its_own_entries)
{
  QmlMap* map = load(QStringLiteral("Map { wexoLogoVisible: false\n"
                                    "  TorvikDynamicMapServiceLayer { objectName: \"service\"; url: \"%1\" } }")
                         .arg(http.url(service_path)));
  ASSERT_NE(map, nullptr);
  auto* layer = map->findChild<QmlTorvikDynamicMapServiceLayer*>(QStringLiteral("service"));
  ASSERT_NE(layer, nullptr);
  Gavlin::TorvikDynamicMapServiceLayer* rt = layer->rtTorvikDynamicMapServiceLayer();
  // The description arrives over HTTP while events are processed, so the lists may be read only
  // after this wait. On a timeout the last status is printed.
  ASSERT_TRUE(wait_for([rt] { return rt->status() == Gavlin::LayerStatusInitialized; }))
      << static_cast<int>(rt->status());

  // Reads the property by name, as QML does. The reference is live: the same one is used again
  // after the layer's collection has been replaced.
  QQmlListReference infos(layer, "dynamicLayerInfos");
  QQmlListReference sublayers(layer, "layers");
  ASSERT_EQ(sublayers.count(), 4);
  ASSERT_EQ(infos.count(), rt->dynamicLayerInfos().size());
  // Guards the reads of entry 0 below, both from the list and from the layer's ids.
  ASSERT_GT(infos.count(), 0);
  EXPECT_TRUE(layer->dynamicLayersSupported());
  // An index equal to the count is one past the end and gives null.
  EXPECT_EQ(infos.at(infos.count()), nullptr);

  // Two reads are two wrappers over the same entry of the layer: a change
  // through either is the layer's.
  auto* first = qobject_cast<QmlDynamicLayerInfo*>(infos.at(0));
  // Reading an entry makes a new wrapper that the reader has to free: this one through the
  // unique_ptr, the first by the delete below.
  std::unique_ptr<QObject> again(infos.at(0));
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, again.get());
  const int id = rt->dynamicLayerInfos().layerIds().at(0);
  // The value is read first and then flipped, so the test does not depend on the visibility
  // written in the service description.
  const bool shown = rt->dynamicLayerInfos().get(id)->isVisible();
  first->setVisible(!shown);
  EXPECT_EQ(rt->dynamicLayerInfos().get(id)->isVisible(), !shown);
  // This wrapper was made before the change, so seeing the new value shows that it reads the
  // layer's entry and keeps no copy.
  EXPECT_EQ(qobject_cast<QmlDynamicLayerInfo*>(again.get())->visible(), !shown);
  delete first;

  // Replacing the layer's collection is seen at the next read.
  rt->setDynamicLayerInfos(Gavlin::DynamicLayerInfoCollection(QList<int>{5}));
  EXPECT_EQ(infos.count(), rt->dynamicLayerInfos().size());

  std::unique_ptr<QmlMapServiceLayerInfo> rivers(layer->subLayerByName(QStringLiteral("Rivers")));
  ASSERT_NE(rivers, nullptr);
  std::unique_ptr<QmlMapServiceLayerInfo> by_id(layer->subLayerById(5));
  ASSERT_NE(by_id, nullptr);
  // Name and id lead to different wrappers around one shared object, so the wrapped objects are
  // compared and not the wrappers.
  EXPECT_EQ(by_id->rtObject(), rivers->rtObject());
  // Lookups go by the service's ids, not by position: there are four sublayers, yet 5 finds one
  // and 4 does not.
  EXPECT_EQ(layer->subLayerById(4), nullptr);
  EXPECT_EQ(layer->subLayerByName(QStringLiteral("Lakes")), nullptr);
}

TEST_F(Quenfel_dynamic_layers, an_unlisted_layer_lists_nothing_and_the_time_interval_is_the_wrappers_copy)
{
  QmlTorvikDynamicMapServiceLayer layer;
  EXPECT_EQ(QQmlListReference(&layer, "dynamicLayerInfos").count(), 0);
  EXPECT_EQ(QQmlListReference(&layer, "layerTimeOptions").count(), 0);
  EXPECT_EQ(QQmlListReference(&layer, "layers").count(), 0);
  EXPECT_EQ(layer.timeInterval(), nullptr);

  // Must exist before the first assignment, because the count at the end covers the whole test.
  QSignalSpy changed(&layer, &QmlTorvikDynamicMapServiceLayer::timeIntervalChanged);
  const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'500'000'000'000, Qt::UTC);
  {
    // Lives in its own block so that it is destroyed before the layer is read again. A layer that
    // kept a pointer to it would be caught below.
    QmlTimeExtent assigned;
    assigned.setStartDate(start);
    assigned.setEndDate(start.addDays(1));
    layer.setTimeInterval(&assigned);
  }
  // The assigned wrapper is gone; the layer still has the span.
  Gavlin::TimeExtent* held = layer.rtTorvikDynamicMapServiceLayer()->timeInterval();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->startDate(), start);
  // The getter hands out a new wrapper that the caller owns.
  std::unique_ptr<QmlTimeExtent> read(layer.timeInterval());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->endDate(), start.addDays(1));

  // Earlier tests of the program may have left the plug-in's logging quiet.
  auto engine = make_engine();
  load_plugin_with_logging(*engine);
  Log_capture log;
  layer.setTimeInterval(nullptr);
  EXPECT_TRUE(log.contains(QStringLiteral("propertyName=timeInterval")));
  EXPECT_EQ(layer.rtTorvikDynamicMapServiceLayer()->timeInterval(), nullptr);
  // One signal for the assignment and one for the clearing; reading the interval in between adds
  // none.
  EXPECT_EQ(changed.count(), 2);
}

TEST(Quenfel_dynamic_layer_values, adjustments_and_addresses_signal_only_a_different_value)
{
  QmlTorvikImageServiceLayer image;
  QSignalSpy brightness(&image, &QmlDynamicLayer::brightnessChanged);
  // Writes back the current value, so the check holds whatever the default brightness is.
  image.setBrightness(image.brightness());
  EXPECT_EQ(brightness.count(), 0);

  QmlWmsDynamicMapServiceLayer wms;
  QSignalSpy url(&wms, &QmlLayer::urlChanged);
  wms.setUrl(QStringLiteral("http://127.0.0.1:1/wms"));
  wms.setUrl(QStringLiteral("http://127.0.0.1:1/wms"));
  EXPECT_EQ(url.count(), 1);
  EXPECT_EQ(wms.url(), QStringLiteral("http://127.0.0.1:1/wms"));

  // A wrapper around nothing answers neutrally.
  QmlTorvikImageServiceLayer nothing(static_cast<Gavlin::Layer*>(nullptr), nullptr);
  // Without a layer the write has nowhere to go and is not remembered: contrast reads 0
  // afterwards, not 5.
  nothing.setContrast(5);
  nothing.setUrl(QStringLiteral("x"));
  nothing.refresh();
  EXPECT_EQ(nothing.contrast(), 0.0f);
}

TEST(Quenfel_dynamic_layer_values, the_factory_wraps_each_kind_once_and_a_property_map_sets_url_and_name)
{
  // The three layers live on the stack and are declared before their wrappers, so they outlive
  // them. The wrappers must not delete them.
  Gavlin::TorvikDynamicMapServiceLayer service(QStringLiteral("http://127.0.0.1:1/MapServer"));
  Gavlin::TorvikImageServiceLayer image(QStringLiteral("http://127.0.0.1:1/ImageServer"));
  Gavlin::WmsDynamicMapServiceLayer wms(QStringLiteral("http://127.0.0.1:1/wms"));
  QmlLayer* a = QmlLayerFactory::create(&service);
  EXPECT_TRUE(qobject_cast<QmlTorvikDynamicMapServiceLayer*>(a));
  // A second call for a wrapped layer returns the existing wrapper. That is why a is a plain
  // pointer with a single delete: two unique_ptrs would free it twice.
  EXPECT_EQ(QmlLayerFactory::create(&service), a);
  std::unique_ptr<QmlLayer> b(QmlLayerFactory::create(&image));
  EXPECT_TRUE(qobject_cast<QmlTorvikImageServiceLayer*>(b.get()));
  std::unique_ptr<QmlLayer> c(QmlLayerFactory::create(&wms));
  EXPECT_TRUE(qobject_cast<QmlWmsDynamicMapServiceLayer*>(c.get()));
  delete a;

  QmlTorvikDynamicMapServiceLayer made(
      QVariantMap{{"url", QStringLiteral("http://127.0.0.1:1/MapServer")}, {"name", QStringLiteral("Roads")}}, nullptr);
  EXPECT_EQ(made.url(), QStringLiteral("http://127.0.0.1:1/MapServer"));
  EXPECT_EQ(made.name(), QStringLiteral("Roads"));
  // Made from a property map, the wrapper creates its own layer and, as its QObject parent,
  // deletes it. This differs from the factory calls above, which wrap layers that belong to the
  // caller.
  EXPECT_EQ(made.rtTorvikDynamicMapServiceLayer()->parent(), &made);
}

TEST(Quenfel_layer_factory, type_names_are_case_sensitive_and_make_engine_owned_wrappers_from_a_map)
{
  // Holds near misses as well as real names: one in lower case, and others that look like layer
  // types but must be refused.
  const struct {
    const char* name;
    bool is_layer;
  } names[] = {{"GraphicsLayer", true},       {"graphicslayer", false},     {"TiledMapServiceLayer", false},
               {"OpenStreetMapLayer", false}, {"MessageGroupLayer", false}, {"WmsDynamicMapServiceLayer", true}};
  for (const auto& n : names)
    EXPECT_EQ(QmlLayerFactory::isLayer(QString::fromLatin1(n.name)), n.is_layer) << n.name;
  // Pins the number of creatable types, so a type added to the factory has to be counted here too.
  EXPECT_EQ(QmlLayerFactory::layerTypes().size(), 10);

  const QVariantMap properties{{"url", QStringLiteral("http://127.0.0.1:1/MapServer")},
                               {"name", QStringLiteral("Roads")}};
  std::unique_ptr<QmlLayer> made(QmlLayerFactory::create(QStringLiteral("TorvikDynamicMapServiceLayer"), properties));
  ASSERT_TRUE(qobject_cast<QmlTorvikDynamicMapServiceLayer*>(made.get()));
  EXPECT_EQ(made->name(), QStringLiteral("Roads"));
  EXPECT_EQ(made->url(), QStringLiteral("http://127.0.0.1:1/MapServer"));
  // Nobody but the caller holds a wrapper made by name, so it is left to the JavaScript engine to
  // collect; here the unique_ptr frees it.
  EXPECT_EQ(QQmlEngine::objectOwnership(made.get()), QQmlEngine::JavaScriptOwnership);
  std::unique_ptr<QmlLayer> group(QmlLayerFactory::create(QStringLiteral("GroupLayer"), {{"name", "G"}}));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->name(), QStringLiteral("G"));

  auto engine = make_engine();
  load_plugin_with_logging(*engine);
  Log_capture log;
  // The properties are the ones that worked above, so the type name alone is what gets refused,
  // with null and a logged message.
  EXPECT_EQ(QmlLayerFactory::create(QStringLiteral("Layer"), properties), nullptr);
  EXPECT_TRUE(log.contains(QStringLiteral("Unhandled layer type:")));
}

} // namespace

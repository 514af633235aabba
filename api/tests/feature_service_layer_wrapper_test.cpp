// The QML layer of an online feature service against a local service: the
// settings a public layer is made from rebuild it until the layer is in
// use and are refused afterwards, the wrapper keeps its own credentials,
// each operation has a status, result and error with a second start of a
// running one refused, out fields signal only real changes, created
// features are new and the QML engine's, and the factory wraps the layer.

#include <gtest/gtest.h>

#include "feature_service_layer_wrapper_fixture.h"

using namespace Quenfel_test;
using Gavlin_test::Http_response;

namespace {

TEST(Quenfel_feature_service_collection, each_definition_rebuilds_the_layer_and_its_description_is_read_again)
{
  const auto definition = [](const QByteArray& fields) {
    return QString::fromUtf8(R"({"id":0,"name":"Notes","type":"Feature Layer","geometryType":"wexoGeometryPoint",
      "objectIdField":"OBJECTID","capabilities":"Query","fields":[)" +
                             fields + "]}");
  };
  const QByteArray oid = R"({"name":"OBJECTID","type":"wexoFieldTypeOID"})";
  const QByteArray name = R"({"name":"NAME","type":"wexoFieldTypeString"})";
  // The list properties need the plugin's types, also when this test runs alone.
  const std::unique_ptr<QQmlEngine> engine = make_engine();
  load_plugin_with_logging(*engine);
  QmlTorvikFeatureLayer layer;
  layer.setLayerDefinition(definition(oid));
  EXPECT_TRUE(layer.canRecreate());
  EXPECT_EQ(QQmlListReference(&layer, "fields").count(), 1);
  layer.setLayerDefinition(definition(oid + "," + name));
  QQmlListReference fields(&layer, "fields");
  ASSERT_EQ(fields.count(), 2) << "not the first layer's list";
  std::unique_ptr<QObject> second(fields.at(1));
  EXPECT_EQ(qobject_cast<QmlField*>(second.get())->name(), QStringLiteral("NAME"));

  // A collection answers no queries: the error reaches the status.
  layer.queryFeatures(QVariantMap{{"where", "1=1"}});
  EXPECT_TRUE(wait_for([&] { return layer.queryFeaturesStatus() == QmlEnums::QueryFeaturesStatusErrored; }));
  std::unique_ptr<QmlServiceError> error(layer.queryFeaturesError());
  EXPECT_EQ(error->message(), QStringLiteral("Feature Collections do not support querying."));
}

TEST(Quenfel_feature_service_layer_factory, the_factory_makes_and_wraps_service_layers)
{
  std::unique_ptr<QmlLayer> made(QmlLayerFactory::create(QStringLiteral("TorvikFeatureLayer"), {{"opacity", 0.5}}));
  auto* layer = qobject_cast<QmlTorvikFeatureLayer*>(made.get());
  ASSERT_NE(layer, nullptr);
  EXPECT_DOUBLE_EQ(layer->opacity(), 0.5);
  EXPECT_EQ(layer->rtTorvikFeatureLayer()->parent(), layer);

  // A wrapper made for an existing layer does not read its settings back.
  QObject owner;
  auto* existing = new Gavlin::TorvikFeatureLayer(QStringLiteral("http://127.0.0.1:1/FeatureServer/0"), &owner);
  QmlLayer* wrapper = QmlLayerFactory::create(existing, &owner);
  ASSERT_TRUE(qobject_cast<QmlTorvikFeatureLayer*>(wrapper));
  EXPECT_EQ(QmlLayerFactory::create(existing), wrapper);
  auto* service_layer = static_cast<QmlTorvikFeatureLayer*>(wrapper);
  EXPECT_TRUE(service_layer->url().isEmpty());
  EXPECT_EQ(service_layer->queryFeaturesResult(), nullptr);

  // Given a URL, it builds a layer of its own; the old one stays its
  // owner's, and its end no longer takes the wrapper with it.
  QPointer<QmlLayer> guarded(wrapper);
  service_layer->setUrl(QStringLiteral("http://127.0.0.1:1/FeatureServer/1"));
  EXPECT_NE(service_layer->rtTorvikFeatureLayer(), existing);
  EXPECT_EQ(existing->parent(), &owner);
  delete existing;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(guarded.isNull());
  EXPECT_EQ(service_layer->rtTorvikFeatureLayer()->url(), QStringLiteral("http://127.0.0.1:1/FeatureServer/1"));
}

} // namespace

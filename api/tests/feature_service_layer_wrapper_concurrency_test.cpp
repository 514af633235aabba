// The QML layer of an online feature service against a local service: the
// settings a public layer is made from rebuild it until the layer is in
// use and are refused afterwards, the wrapper keeps its own credentials,
// each operation has a status, result and error with a second start of a
// running one refused, out fields signal only real changes, created
// features are new and the QML engine's, and the factory wraps the layer.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in feature_service_layer_wrapper_test.cpp.

#include <gtest/gtest.h>

#include "feature_service_layer_wrapper_fixture.h"

using namespace Quenfel_test;

using Gavlin_test::Http_response;

namespace {

constexpr const char* layer_path = "/svc/rest/services/Parks/FeatureServer/0";

const QByteArray description = R"({"id":0,"name":"Parks","type":"Feature Layer","geometryType":"wexoGeometryPoint",
  "objectIdField":"OBJECTID","displayField":"NAME","capabilities":"Query,Editing",
  "extent":{"xmin":0,"ymin":0,"xmax":100,"ymax":100,"spatialReference":{"wkid":3857}},
  "fields":[{"name":"OBJECTID","type":"wexoFieldTypeOID"},{"name":"NAME","type":"wexoFieldTypeString"}],
  "templates":[{"name":"Park","description":"","prototype":{"attributes":{"NAME":"new"}},"drawingTool":"wexoFeatureEditToolPoint"}]})";

// Two parks, one of them with an id beyond 32 bits.
const QByteArray two_parks = R"({"objectIdFieldName":"OBJECTID","geometryType":"wexoGeometryPoint",
  "spatialReference":{"wkid":3857},"fields":[{"name":"OBJECTID","type":"wexoFieldTypeOID"}],
  "features":[{"attributes":{"OBJECTID":1},"geometry":{"x":1,"y":1}},
              {"attributes":{"OBJECTID":4294967296},"geometry":{"x":2,"y":2}}]})";

class Quenfel_feature_service_layer_concurrency : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(http.start_on_own_thread());
    http.route(layer_path, Http_response::json(description));
    http.route(QString(layer_path) + "/query", Http_response::json(two_parks));
    engine_ = make_engine();
    load_plugin_with_logging(*engine_);
  }
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  QString url() const { return http.url(layer_path); }
  // A layer over the service, initialised.
  bool initialised(QmlTorvikFeatureLayer& layer)
  {
    layer.setUrl(url());
    layer.initialize();
    return wait_for([&] { return layer.status() == QmlEnums::LayerStatusInitialized; });
  }
  int queries() const { return http.count(QString(layer_path) + "/query"); }

  Gavlin_test::Local_service http{false};
  std::unique_ptr<QQmlEngine> engine_;
};

TEST_F(Quenfel_feature_service_layer_concurrency, settings_rebuild_the_layer_until_it_is_in_use)
{
  QmlTorvikFeatureLayer layer;
  QSignalSpy url_changed(&layer, &QmlLayer::urlChanged);
  QPointer<Gavlin::TorvikFeatureLayer> first = layer.rtTorvikFeatureLayer();
  layer.setUrl(url());
  QPointer<Gavlin::TorvikFeatureLayer> second = layer.rtTorvikFeatureLayer();
  EXPECT_NE(second.data(), first.data());
  EXPECT_EQ(second->url(), url());
  layer.setUrl(url());
  EXPECT_NE(layer.rtTorvikFeatureLayer(), second.data()) << "the same text builds again";
  EXPECT_EQ(url_changed.count(), 2);
  EXPECT_EQ(QmlLayerFactory::create(layer.rtTorvikFeatureLayer()), &layer);

  // The credentials are copied: the caller's object stays the caller's and
  // may go first.
  auto credentials = std::make_unique<QmlUserCredentials>();
  credentials->setUserName(QStringLiteral("ranger"));
  QObject* caller_parent = credentials->rtUserCredentials()->parent();
  layer.setCredentials(credentials.get());
  Gavlin::UserCredentials* held = layer.rtTorvikFeatureLayer()->credentials();
  ASSERT_NE(held, nullptr);
  EXPECT_NE(held, credentials->rtUserCredentials());
  EXPECT_EQ(credentials->rtUserCredentials()->parent(), caller_parent);
  credentials.reset();
  EXPECT_EQ(layer.rtTorvikFeatureLayer()->credentials()->userName(), QStringLiteral("ranger"));
  QSignalSpy credentials_changed(&layer, &QmlLayer::credentialsChanged);
  layer.setCredentials(nullptr);
  EXPECT_EQ(credentials_changed.count(), 0);

  // Once initialised, every construction setting is refused.
  layer.initialize();
  ASSERT_TRUE(wait_for([&] { return layer.status() == QmlEnums::LayerStatusInitialized; }));
  EXPECT_EQ(layer.objectIdField(), QStringLiteral("OBJECTID"));
  Gavlin::TorvikFeatureLayer* in_use = layer.rtTorvikFeatureLayer();
  const struct {
    std::function<void()> assign;
    QString message;
  } refusals[] = {
      {[&] { layer.setUrl(http.url("/other")); }, "Layer is already initialized, URL cannot be changed"},
      {[&] { layer.setLayerDefinition("{}"); }, "Layer is already initialized, layerDefinition cannot be changed"},
      {[&] {
         QmlUserCredentials other;
         layer.setCredentials(&other);
       },
       "Layer is already initialized, credentials cannot be changed"},
      {[&] { layer.setRenderingMode(QmlEnums::RenderingModeStatic); },
       "Layer is already initialized, RenderingMode cannot be changed"},
  };
  for (const auto& r : refusals) {
    Log_capture log;
    r.assign();
    EXPECT_TRUE(log.contains(r.message)) << r.message.toStdString();
    EXPECT_EQ(layer.rtTorvikFeatureLayer(), in_use);
  }
  EXPECT_EQ(layer.url(), url());
  EXPECT_EQ(layer.renderingMode(), QmlEnums::RenderingModeDynamic);
}

TEST_F(Quenfel_feature_service_layer_concurrency, a_running_query_blocks_a_second_and_an_error_keeps_the_last_result)
{
  QmlTorvikFeatureLayer layer;
  ASSERT_TRUE(initialised(layer));
  QSignalSpy status(&layer, &QmlTorvikFeatureLayer::queryFeaturesStatusChanged);

  layer.queryFeatures(QVariantMap{{"where", "1=1"}});
  EXPECT_EQ(layer.queryFeaturesStatus(), QmlEnums::QueryFeaturesStatusInProgress);
  ASSERT_TRUE(wait_for([&] { return layer.queryFeaturesStatus() == QmlEnums::QueryFeaturesStatusCompleted; }));
  std::unique_ptr<QmlFeatureSet> first(layer.queryFeaturesResult());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->rtFeatureSet()->graphics().size(), 2);
  EXPECT_TRUE(first->objectIds().contains(QStringLiteral("4294967296")));
  EXPECT_EQ(status.count(), 2);

  // A slow answer: the second start is dropped without a signal, while a
  // selection may run beside it.
  Http_response slow = Http_response::json(two_parks);
  slow.delay_ms = 400;
  http.route(QString(layer_path) + "/query", slow);
  const int before = queries();
  layer.queryFeatures(QVariantMap{{"where", "1=1"}});
  {
    Log_capture log;
    layer.queryFeatures(QVariantMap{{"where", "1=1"}});
    EXPECT_TRUE(log.contains(
        QStringLiteral("queryFeatures blocked. There is a queryFeatures operation currently in progress.")));
  }
  EXPECT_EQ(status.count(), 3);
  EXPECT_EQ(layer.queryFeaturesStatus(), QmlEnums::QueryFeaturesStatusInProgress);
  layer.selectFeatures(QVariantMap{{"where", "1=1"}}, QmlEnums::SelectionMethodNew);
  EXPECT_EQ(layer.selectFeaturesStatus(), QmlEnums::SelectFeaturesStatusInProgress);
  ASSERT_TRUE(wait_for([&] {
    return layer.queryFeaturesStatus() == QmlEnums::QueryFeaturesStatusCompleted &&
           layer.selectFeaturesStatus() == QmlEnums::SelectFeaturesStatusCompleted;
  }));
  EXPECT_EQ(queries() - before, 2) << "one query and one selection";
  std::unique_ptr<QmlFeatureSet> selected(layer.selectFeaturesResult());
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->rtFeatureSet()->graphics().size(), 2);

  // An error keeps the previous result readable.
  http.route(QString(layer_path) + "/query",
             Http_response::json(R"({"error":{"code":400,"message":"Unable to complete operation.","details":[]}})"));
  layer.queryFeatures(QVariantMap{{"where", "broken"}});
  ASSERT_TRUE(wait_for([&] { return layer.queryFeaturesStatus() == QmlEnums::QueryFeaturesStatusErrored; }));
  std::unique_ptr<QmlServiceError> error(layer.queryFeaturesError());
  EXPECT_EQ(error->code(), 400);
  std::unique_ptr<QmlFeatureSet> kept(layer.queryFeaturesResult());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->rtFeatureSet()->graphics().size(), 2);
  // Wrappers handed out earlier share the result, so they stay readable.
  EXPECT_EQ(first->rtFeatureSet()->graphics().size(), 2);
}

TEST_F(Quenfel_feature_service_layer_concurrency, out_fields_signal_changes_and_created_features_are_new)
{
  QmlTorvikFeatureLayer layer;
  ASSERT_TRUE(initialised(layer));
  QSignalSpy changed(&layer, &QmlTorvikFeatureLayer::outFieldsChanged);
  const struct {
    QStringList fields;
    int signals_after;
  } cases[] = {
      {{"OBJECTID", "NAME"}, 1},
      {{"OBJECTID", "NAME"}, 1},
      {{"NAME", "OBJECTID"}, 2},
      {{"NAME"}, 3},
  };
  for (const auto& c : cases) {
    layer.setOutFields(c.fields);
    EXPECT_EQ(changed.count(), c.signals_after) << c.fields.join(',').toStdString();
  }

  QQmlListReference templates(&layer, "templates");
  ASSERT_EQ(templates.count(), 1);
  std::unique_ptr<QObject> park(templates.at(0));
  auto* park_template = qobject_cast<QmlFeatureTemplate*>(park.get());
  ASSERT_NE(park_template, nullptr);
  QmlPoint point;
  point.setXY(5, 5);
  EXPECT_EQ(layer.createFeatureWithTemplate(park_template, nullptr), nullptr);
  std::unique_ptr<QmlGraphic> made(layer.createFeatureWithTemplate(park_template, &point));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(QQmlEngine::objectOwnership(made.get()), QQmlEngine::JavaScriptOwnership);
  EXPECT_EQ(made->rtGraphic()->parent(), made.get());
  EXPECT_EQ(QmlObject::qmlObject(made->rtGraphic()), nullptr) << "not cached";
  EXPECT_EQ(made->attributes().value("NAME").toString(), QStringLiteral("new"));
  const int graphics = layer.numberOfGraphics();
  std::unique_ptr<QmlGraphic> again(layer.createFeatureWithTemplate(park_template, &point));
  EXPECT_NE(again->rtGraphic(), made->rtGraphic());
  EXPECT_EQ(layer.numberOfGraphics(), graphics) << "not added to the layer";
}

TEST_F(Quenfel_feature_service_layer_concurrency, related_records_answer_by_status_and_keep_the_last_result)
{
  QmlTorvikFeatureLayer layer;
  ASSERT_TRUE(initialised(layer));
  const QString related_path = QString(layer_path) + "/queryRelatedRecords";
  Http_response slow = Http_response::json(R"({"fields":[{"name":"OBJECTID","type":"wexoFieldTypeOID"}],
    "relatedRecordGroups":[{"objectId":1,"relatedRecords":[{"attributes":{"OBJECTID":7}}]},
                           {"objectId":2,"relatedRecords":[]}]})");
  slow.delay_ms = 200;
  http.route(related_path, slow);
  layer.queryRelatedRecords({1, 2}, 4, {"OBJECTID"}, false);
  {
    Log_capture log;
    layer.queryRelatedRecords({1, 2}, 4, {"OBJECTID"}, false);
    EXPECT_TRUE(log.contains(QStringLiteral(
        "queryRelatedRecords blocked. There is a queryRelatedRecords operation currently in progress.")));
  }
  ASSERT_TRUE(
      wait_for([&] { return layer.queryRelatedRecordsStatus() == QmlEnums::QueryRelatedRecordsStatusCompleted; }));
  EXPECT_EQ(http.count(related_path), 1);
  std::unique_ptr<QmlRelatedRecordSet> result(layer.queryRelatedRecordsResult());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(QQmlListReference(result.get(), "relatedRecordGroups").count(), 2);

  http.route(related_path, Http_response::json(R"({"error":{"code":500,"message":"Broken.","details":[]}})"));
  layer.queryRelatedRecords({1}, 4, {}, false);
  ASSERT_TRUE(
      wait_for([&] { return layer.queryRelatedRecordsStatus() == QmlEnums::QueryRelatedRecordsStatusErrored; }));
  std::unique_ptr<QmlServiceError> error(layer.queryRelatedRecordsError());
  EXPECT_EQ(error->code(), 500);
  std::unique_ptr<QmlRelatedRecordSet> kept(layer.queryRelatedRecordsResult());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(QQmlListReference(kept.get(), "relatedRecordGroups").count(), 2);
}

TEST_F(Quenfel_feature_service_layer_concurrency, default_z_time_and_relationships_are_read_from_the_description)
{
  QByteArray described = description;
  described.insert(described.lastIndexOf('}'), R"(,"zDefault":12.5,"enableZDefaults":true,
    "timeInfo":{"startTimeField":"Opened","timeExtent":[946684800000,1262304000000]},
    "relationships":[{"id":1,"name":"Inspections","relatedTableId":3},{"id":2,"name":"Owners","relatedTableId":4}])");
  const QString described_path = "/svc/rest/services/Parks/FeatureServer/1";
  http.route(described_path, Http_response::json(described));

  // Read as QML reads them, through the meta-object.
  QmlTorvikFeatureLayer layer;
  EXPECT_FALSE(layer.property("isDefaultZEnabled").toBool());
  EXPECT_EQ(layer.property("defaultZ").toDouble(), 0.0);
  EXPECT_EQ(layer.property("timeExtent").value<QmlTimeExtent*>(), nullptr);
  EXPECT_EQ(layer.property("timeInfo").value<QmlTimeInfo*>(), nullptr);
  EXPECT_EQ(QQmlListReference(&layer, "relationships").count(), 0);

  layer.setUrl(http.url(described_path));
  layer.initialize();
  ASSERT_TRUE(wait_for([&] { return layer.status() == QmlEnums::LayerStatusInitialized; }));
  EXPECT_TRUE(layer.property("isDefaultZEnabled").toBool());
  EXPECT_EQ(layer.property("defaultZ").toDouble(), 12.5);
  std::unique_ptr<QmlTimeInfo> time(layer.property("timeInfo").value<QmlTimeInfo*>());
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->parent(), nullptr);
  EXPECT_EQ(time->startTimeField(), QStringLiteral("Opened"));
  std::unique_ptr<QmlTimeExtent> extent(layer.property("timeExtent").value<QmlTimeExtent*>());
  ASSERT_NE(extent, nullptr);
  EXPECT_EQ(extent->parent(), nullptr);
  EXPECT_EQ(extent->startDate().toMSecsSinceEpoch(), 946684800000LL);
  EXPECT_EQ(extent->endDate().toMSecsSinceEpoch(), 1262304000000LL);
  QQmlListReference relationships(&layer, "relationships");
  ASSERT_EQ(relationships.count(), 2);
  std::unique_ptr<QObject> second(relationships.at(1));
  auto* owners = qobject_cast<QmlLayerRelationship*>(second.get());
  ASSERT_NE(owners, nullptr);
  EXPECT_EQ(owners->name(), QStringLiteral("Owners"));
  EXPECT_EQ(owners->relatedTableId(), 4);

  // A rebuilt layer reads its own relationships, not the first layer's.
  QmlTorvikFeatureLayer collection;
  collection.setLayerDefinition(QString::fromUtf8(described));
  EXPECT_EQ(QQmlListReference(&collection, "relationships").count(), 2);
  collection.setLayerDefinition(QString::fromUtf8(description));
  EXPECT_EQ(QQmlListReference(&collection, "relationships").count(), 0);
}

} // namespace

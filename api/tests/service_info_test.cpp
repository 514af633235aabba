// Service descriptions through their wrappers: a real feature service
// description read into layers, tables, extents and capability flags; the
// property error for a description without URL; lists that follow JSON
// writes instead of pointing into the replaced description.
#include "quenfel_test_support.h"
#include "test_data_dir.h"

#include <TorvikRuntimeLib/CommonTypes/qml_editor_tracking_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_feature_layer_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_feature_service_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_map_service_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_map_service_layer_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_sync_capabilities.h>
#include <TorvikRuntimeLib/Core/qml_debug.h>
#include <TorvikRuntimeLib/Core/qml_error.h>
#include <TorvikRuntimeLib/Geometry/qml_envelope.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <QFile>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Quenfel_test;

namespace {

// A loopback address. The text comes from a file, and this URL is only handed in beside it and
// compared with what url() gives back.
const char service_url[] = "http://127.0.0.1:1/server/rest/services/Harbour/FeatureServer";

// A file that cannot be opened fails the test but does not end it: readAll() then yields no bytes,
// and the caller goes on with an empty text.
QString feature_server_text()
{
  // The directory macro has to expand to a string literal, since it is joined to the file name by
  // literal concatenation at compile time.
  QFile file(QStringLiteral(LAYERS_TEST_DATA_DIR "/feature_server.json"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QString::fromUtf8(file.readAll());
}

// Like feature_server_text(), this goes on after a failed open. The name is streamed into the
// failure so that the message tells which of the description files was not found.
QVariantMap layer_info_json(const char* name)
{
  QFile file(QStringLiteral(LAYERS_TEST_DATA_DIR "/layer_info/") + QString::fromLatin1(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return JsonUtility::toVariantMap(QString::fromUtf8(file.readAll()));
}

// Gives each caller its own description, parsed from the file's text together with service_url, so
// a test that rewrites its copy does not disturb another.
Gavlin::FeatureServiceInfo read_service()
{
  Gavlin::FeatureServiceInfo info;
  info.fromJson(feature_server_text(), QString::fromLatin1(service_url));
  return info;
}

} // namespace

// Fixture with a fresh engine for each test. Wrappers made inside a test body are destroyed before
// the fixture, and so before the engine whose root context they were given.
class Quenfel_service_info : public ::testing::Test {
protected:
  void SetUp() override { load_plugin_with_logging(*engine_); }
  // The debug switch is static and would otherwise stay on for tests that run later in the same
  // process.
  void TearDown() override { QmlDebug::setAllEnabled(false); }

  // Filled while the fixture is constructed, which comes before SetUp() dereferences it.
  std::unique_ptr<QQmlEngine> engine_ = make_engine();

  // Evaluates a script with the given object as scope, so its properties can be named without a
  // prefix. A script error is reported as a test failure, yet the value is still returned and the
  // caller's own comparison runs too.
  QVariant eval(QObject* scope, const char* script)
  {
    QString error;
    const QVariant value = evaluate(*engine_, scope, QString::fromLatin1(script), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return value;
  }
};

TEST_F(Quenfel_service_info, a_feature_service_description_reads_through_its_wrapper)
{
  // The argument is a temporary that is gone after this statement, so all reads below depend on
  // what the wrapper keeps itself.
  QmlFeatureServiceInfo info(read_service(), nullptr);
  // An object built in C++ has no QML context of its own. It gets one here, before the first
  // script runs with it as scope.
  QQmlEngine::setContextForObject(&info, engine_->rootContext());
  EXPECT_EQ(info.url(), QString::fromLatin1(service_url));
  EXPECT_EQ(info.maximumRecordCount(), 2000);
  EXPECT_EQ(eval(&info, "layers.length").toInt(), 3);
  // Joining two properties checks both in one evaluation. The layer at index 1 has id 3, so an id
  // mixed up with the list position would show.
  EXPECT_EQ(eval(&info, "layers[1].featureLayerId + ':' + layers[1].name").toString(), QStringLiteral("3:Buoys"));
  EXPECT_EQ(eval(&info, "tables.length").toInt(), 1);
  EXPECT_EQ(eval(&info, "tables[0].tableId + ':' + tables[0].tableName").toString(), QStringLiteral("5:Inspections"));

  // Out of range: null for layers, a default table for tables.
  QQmlListProperty<QmlFeatureLayerInfo> layers = info.layers();
  // Three layers take indexes 0 to 2, so 3 is the first one past the end and -1 lies just before
  // the start.
  EXPECT_EQ(layers.at(&layers, 3), nullptr);
  EXPECT_EQ(layers.at(&layers, -1), nullptr);
  QQmlListProperty<QmlTable> tables = info.tables();
  // The default table is an object made for this call, and the caller has to delete it, hence the
  // unique_ptr.
  std::unique_ptr<QmlTable> past(tables.at(&tables, 9));
  ASSERT_TRUE(past);
  EXPECT_EQ(past->rtTable(), Gavlin::Table());

  // Values are new copies on every read.
  std::unique_ptr<QmlEnvelope> first(info.fullExtent());
  std::unique_ptr<QmlEnvelope> second(info.fullExtent());
  // Both envelopes are alive here, so different addresses prove two objects. Had the first been
  // freed already, the second could have reused its address.
  EXPECT_NE(first.get(), second.get());
  EXPECT_TRUE(first->rtGeometry() == second->rtGeometry());
  EXPECT_DOUBLE_EQ(first->xMin(), 10.2);
  // With JavaScript ownership the engine may collect a copy that a script drops. A C++ caller
  // takes over that duty, as the smart pointers do here.
  EXPECT_EQ(QQmlEngine::objectOwnership(first.get()), QQmlEngine::JavaScriptOwnership);

  // The capability flags as the service gives them.
  std::unique_ptr<QmlSyncCapabilities> sync(info.syncCapabilities());
  EXPECT_TRUE(sync->supportsAsync());
  EXPECT_TRUE(sync->supportsPerLayerSync());
  std::unique_ptr<QmlEditorTrackingInfo> tracking(info.editorTrackingInfo());
  EXPECT_TRUE(tracking->enableEditorTracking());
  EXPECT_FALSE(tracking->enableOwnershipAccessControl());
  EXPECT_TRUE(tracking->allowOthersToUpdate());
  EXPECT_FALSE(tracking->allowOthersToDelete());
  // Written back through its own JSON property.
  tracking->setJson(JsonUtility::toVariantMap(QStringLiteral(
      R"({"enableEditorTracking":false,"enableOwnershipAccessControl":true,"allowOthersToUpdate":false,"allowOthersToDelete":true})")));
  // The write reverses all four flags read above. The two checked here went from true to false and
  // from false to true, so a write that did nothing would fail both.
  EXPECT_FALSE(tracking->enableEditorTracking());
  EXPECT_TRUE(tracking->allowOthersToDelete());
  // The capture must exist before json() is called, because the warning is logged during that
  // read. The description takes JSON in but gives an empty map back.
  Log_capture log;
  EXPECT_TRUE(tracking->json().isEmpty());
  EXPECT_TRUE(log.contains("Conversion to JSON is not supported for"));
}

TEST_F(Quenfel_service_info, a_json_write_replaces_the_layers_the_lists_show)
{
  QmlFeatureServiceInfo info(read_service(), nullptr);
  QQmlEngine::setContextForObject(&info, engine_->rootContext());
  // This read comes before the write on purpose of the check: a list that kept its old entries
  // would still answer 3 afterwards.
  ASSERT_EQ(eval(&info, "layers.length").toInt(), 3);
  // A wrapper handed out before the write: it must not reach into the old
  // description once that is replaced.
  QPointer<QmlFeatureLayerInfo> before = eval(&info, "layers[0]").value<QmlFeatureLayerInfo*>();
  QSignalSpy changed(&info, &QmlFeatureServiceInfo::changed);
  info.setJson(JsonUtility::toVariantMap(
      QStringLiteral(R"({"serviceDescription":"Ferries","layers":[{"id":7,"name":"Routes"}],"tables":[]})")));
  // One write changes the description text, the layers and the tables, and still gives a single
  // signal.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(info.serviceDescription(), QStringLiteral("Ferries"));
  EXPECT_EQ(eval(&info, "layers.length").toInt(), 1);
  EXPECT_EQ(eval(&info, "layers[0].name").toString(), QStringLiteral("Routes"));
  EXPECT_EQ(eval(&info, "tables.length").toInt(), 0);
  // Under ASan a read through a dangling description fails here.
  ASSERT_TRUE(before);
  // Two answers are accepted: the wrapper may have gone neutral or kept its old layer. "Routes"
  // would mean that it had moved to another layer unnoticed.
  EXPECT_TRUE(before->name().isEmpty() || before->name() == QStringLiteral("Piers"));
}

TEST_F(Quenfel_service_info, a_feature_layer_description_shows_every_setting_of_its_json)
{
  // QML cannot make one: the test makes it as a service's reader would.
  QmlFeatureLayerInfo info;
  QQmlEngine::setContextForObject(&info, engine_->rootContext());
  QSignalSpy url_changed(&info, &QmlFeatureLayerInfo::urlChanged);
  QSignalSpy changed(&info, &QmlFeatureLayerInfo::layerInfoChanged);
  // The second assignment writes an equal value and must stay silent, so two writes give one
  // signal.
  eval(&info, "url = 'http://127.0.0.1:1/FeatureServer/3'; url = 'http://127.0.0.1:1/FeatureServer/3'");
  EXPECT_EQ(url_changed.count(), 1);
  info.setJson(layer_info_json("point_layer.json"));
  EXPECT_EQ(changed.count(), 1);

  // Each row pairs a script with the text of its result. Numbers and booleans are compared as
  // strings too: a scale of 50000 is expected as "50000", and a field named NAME of length 50 as
  // "NAME:50".
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"featureLayerId", "3"},
      {"name", "Hydrants"},
      {"type", "Feature Layer"},
      {"definitionExpression", "STATUS <> 9"},
      {"minScale", "50000"},
      {"maxScale", "0"},
      {"defaultVisible", "true"},
      {"parentLayerId", "-1"},
      {"subLayerIds.length", "0"},
      {"geometryType", "1"},
      {"geometryTypeString", "wexoGeometryPoint"},
      {"extent.xMin + ',' + extent.yMax", "10,51"},
      {"fields.length", "4"},
      {"fields[1].name + ':' + fields[1].length", "NAME:50"},
      {"objectIdField", "FID"},
      {"globalIdField", "GlobalID"},
      {"typeIdField", "Status"},
      {"displayField", "NAME"},
      {"editFieldInfo.creatorField + ',' + editFieldInfo.editDateField", "Creator,EditDate"},
      {"subTypes.length", "2"},
      {"allowGeometryUpdates", "false"},
      {"supportsStatistics", "true"},
      {"supportsAdvancedQueries", "true"},
      {"hasAttachments", "true"},
      {"capabilities", "Query,Editing,Create"},
      {"hasZ", "false"},
      {"hasM", "true"},
      {"defaultZ", "12.5"},
      {"defaultZEnabled", "true"},
      {"renderer.rendererType", "1"},
      {"drawingInfo.renderer.rendererType", "1"},
      {"relationships.length", "0"},
      {"ownershipBasedAccessControlForFeatures.isAllowOthersToUpdate", "true"},
      {"ownershipBasedAccessControlForFeatures.isAllowOthersToDelete", "false"},
  };
  // A failed row does not stop the loop, and the streamed expression tells which one it was.
  for (const auto& c : cases)
    EXPECT_EQ(eval(&info, c.expression).toString(), QString::fromLatin1(c.expected)) << c.expression;
  // Compared inside the script, where the strict comparison tells null from undefined.
  EXPECT_TRUE(eval(&info, "timeInfo === null").toBool());
  // Every value read is a new copy owned by QML.
  std::unique_ptr<QmlEnvelope> first(info.extent());
  std::unique_ptr<QmlEnvelope> second(info.extent());
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(QQmlEngine::objectOwnership(first.get()), QQmlEngine::JavaScriptOwnership);

  // Lists read before a JSON write show the new description afterwards.
  info.setJson(layer_info_json("table_with_relationships.json"));
  // The spy counts from its creation, so this is the first write plus the second.
  EXPECT_EQ(changed.count(), 2);
  // All three lengths differ from those of the first description: fields go from 4 to 3, subtypes
  // from 2 to 0, relationships from 0 to 2. A list still showing the old data would fail each
  // check.
  EXPECT_EQ(eval(&info, "fields.length").toInt(), 3);
  EXPECT_EQ(eval(&info, "subTypes.length").toInt(), 0);
  EXPECT_EQ(eval(&info, "relationships.length").toInt(), 2);
  EXPECT_EQ(eval(&info, "relationships[1].name + ':' + relationships[1].relatedTableId").toString(),
            QStringLiteral("Inspector:9"));
}

TEST_F(Quenfel_service_info, a_feature_layer_description_answers_neutrally_once_its_service_is_gone)
{
  // The test owns this description and deletes it itself below, while the wrapper on the stack
  // lives on.
  auto* held = new Gavlin::FeatureLayerInfo(nullptr);
  held->fromJson(QStringLiteral(R"({"id": 4, "name": "Piers", "hasZ": true})"), QStringLiteral("http://127.0.0.1:1/x"));
  QmlFeatureLayerInfo info(held, nullptr);
  QQmlEngine::setContextForObject(&info, engine_->rootContext());
  // Shows that the wrapper does read the description while it exists, so the neutral answers
  // further down come from the deletion.
  EXPECT_EQ(eval(&info, "name").toString(), QStringLiteral("Piers"));
  EXPECT_EQ(eval(&info, "fields.length").toInt(), 0);
  delete held;
  // The id was 4 and hasZ was true before the deletion, so both answers have to change: to -1 here
  // and to false next.
  EXPECT_EQ(eval(&info, "featureLayerId").toInt(), -1);
  EXPECT_FALSE(eval(&info, "hasZ").toBool());
  // No length can be negative, so a sum of 0 means that each of the three lists is empty.
  EXPECT_EQ(eval(&info, "fields.length + subTypes.length + relationships.length").toInt(), 0);
  EXPECT_TRUE(eval(&info, "renderer === null && drawingInfo === null && timeInfo === null").toBool());
  EXPECT_EQ(eval(&info, "geometryType").toInt(), 0);
  // The assignment must raise no script error, which eval() checks, and must leave no URL behind.
  eval(&info, "url = 'http://127.0.0.1:1/y'");
  EXPECT_TRUE(info.url().isEmpty());
}

TEST_F(Quenfel_service_info, a_description_made_in_qml_refuses_json_without_a_url)
{
  QString errors;
  std::unique_ptr<QObject> object(
      create(*engine_, QStringLiteral("import Torvik.Runtime 10.26\nFeatureServiceInfo {}"), &errors));
  // The cast gives null for a failed creation or another type. The unique_ptr keeps ownership, and
  // info only borrows.
  auto* info = qobject_cast<QmlFeatureServiceInfo*>(object.get());
  ASSERT_TRUE(info) << errors.toStdString();
  QList<QPair<int, QString>> raised;
  // Connected without a receiver object, the lambda runs directly inside the emission, so raised
  // is complete when setJson() returns.
  QObject::connect(info, &QmlObject::error, [&](QmlError* error) {
    // Category and text are copied out first, because the record is deleted before the lambda
    // ends.
    raised.append({static_cast<int>(error->category()), error->description()});
    // The engine owns the record; no script takes it here.
    delete error;
  });
  // The second attempt shows that a refusal is reported again and that the first one did not make
  // the next write acceptable.
  for (int attempt = 0; attempt < 2; ++attempt)
    info->setJson(JsonUtility::toVariantMap(feature_server_text()));
  // Stops the test here if the count is wrong, since the lines below index into the list.
  ASSERT_EQ(raised.size(), 2);
  EXPECT_EQ(raised.at(0).first, 1);
  EXPECT_EQ(raised.at(0).second,
            QStringLiteral("The url property must be set before accessing the json WRITE property for this object."));
  // A refused write must leave nothing of the JSON in the description.
  EXPECT_TRUE(info->rtFeatureServiceInfo().isEmpty());
  EXPECT_EQ(eval(info, "layers.length").toInt(), 0);
}

TEST_F(Quenfel_service_info, the_layer_tree_refuses_cycles)
{
  QmlMapServiceLayerInfo root;
  QmlMapServiceLayerInfo middle;
  QmlMapServiceLayerInfo leaf;
  EXPECT_EQ(root.parentLayer(), nullptr);
  // Builds the chain the loop below relies on: leaf under middle, middle under root.
  middle.setParentLayer(&root);
  leaf.setParentLayer(&middle);
  std::unique_ptr<QmlMapServiceLayerInfo> read(leaf.parentLayer());
  ASSERT_TRUE(read);
  // parentLayer() returns another wrapper than &middle, so identity is checked on the layer
  // information both hold.
  EXPECT_EQ(read->rtMapServiceLayerInfo(), middle.rtMapServiceLayerInfo());

  Log_capture log;
  QSignalSpy changed(&root, &QmlMapServiceLayerInfo::parentLayerChanged);
  // The root is offered itself, its child and its grandchild as parent. For leaf the way back is
  // leaf, middle, root, so a check of the direct parent alone would miss that cycle.
  for (QmlMapServiceLayerInfo* below : {&root, &middle, &leaf}) {
    root.setParentLayer(below);
    EXPECT_EQ(root.rtMapServiceLayerInfo()->parentLayer(), nullptr) << below->layerId();
  }
  EXPECT_EQ(changed.count(), 0);
  // One warning for each of the three refused writes.
  EXPECT_EQ(log.count("A layer cannot be the parent of itself or of its ancestors"), 3);

  // Null clears the parent with the warning, and says so.
  QSignalSpy cleared(&leaf, &QmlMapServiceLayerInfo::parentLayerChanged);
  leaf.setParentLayer(nullptr);
  EXPECT_EQ(cleared.count(), 1);
  // Found in the same capture that was opened before the loop and is still recording.
  EXPECT_TRUE(log.contains("propertyName=parentLayer"));
  EXPECT_EQ(leaf.rtMapServiceLayerInfo()->parentLayer(), nullptr);
}

TEST_F(Quenfel_service_info, added_sub_layers_are_listed_and_found)
{
  QmlMapServiceLayerInfo group;
  // On the heap, because this wrapper is deleted halfway through while the group stays.
  auto* child = new QmlMapServiceLayerInfo;
  QQmlEngine::setContextForObject(&group, engine_->rootContext());
  QSignalSpy changed(&group, &QmlMapServiceLayerInfo::subLayerInfosChanged);
  EXPECT_EQ(eval(&group, "subLayerInfos.length").toInt(), 0);
  group.addLayer(child);
  group.addLayer(nullptr);
  // The group itself, and its parent, cannot become its children.
  group.addLayer(&group);
  // Of the three calls, only the one with a real child is accepted. Null and the group itself add
  // nothing and signal nothing.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(eval(&group, "subLayerInfos.length").toInt(), 1);
  EXPECT_EQ(group.childLayerIndex(child), 0);
  EXPECT_EQ(group.childLayerIndex(nullptr), -1);
  std::unique_ptr<QmlMapServiceLayerInfo> first(group.childLayer(0));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->rtMapServiceLayerInfo(), child->rtMapServiceLayerInfo());
  // One child takes index 0, so 4 is out of range and gives null rather than a default layer.
  EXPECT_EQ(group.childLayer(4), nullptr);
  // The child's layer information went to the group: the wrapper may go.
  Gavlin::MapServiceLayerInfo* held = child->rtMapServiceLayerInfo();
  // The held pointer is read out before this line, as child cannot be asked afterwards.
  delete child;
  // The search is by layer information, not by wrapper: first is a different object from the
  // deleted child and is still found at 0.
  EXPECT_EQ(group.childLayerIndex(first.get()), 0);
  EXPECT_EQ(first->rtMapServiceLayerInfo(), held);

  QSignalSpy url(&group, &QmlMapServiceLayerInfo::urlChanged);
  group.setUrl(QStringLiteral("http://127.0.0.1:1/layers/3"));
  group.setUrl(QStringLiteral("http://127.0.0.1:1/layers/3"));
  EXPECT_EQ(url.count(), 1);
}

TEST_F(Quenfel_service_info, a_map_service_description_reads_its_tree_and_tiling_scheme)
{
  QFile file(QStringLiteral(LAYERS_TEST_DATA_DIR "/map_server.json"));
  // An assertion, unlike in the helpers above: without the file the test ends here.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  Gavlin::MapServiceInfo value;
  value.fromJson(text, QStringLiteral("http://127.0.0.1:1/server/rest/services/Harbour/MapServer"));
  QmlMapServiceInfo info(value, nullptr);
  QQmlEngine::setContextForObject(&info, engine_->rootContext());
  // The expected count is taken from the parsed value, so this line holds whatever number of
  // layers the file lists.
  EXPECT_EQ(eval(&info, "layers.length").toInt(), value.layers().size());
  EXPECT_EQ(eval(&info, "tileInfo.cols").toInt(), 256);
  EXPECT_EQ(eval(&info, "tileInfo.lods.length").toInt(), 3);
  EXPECT_EQ(info.toText(), value.toString());
  std::unique_ptr<QmlEnvelope> first(info.fullExtent());
  std::unique_ptr<QmlEnvelope> second(info.fullExtent());
  EXPECT_NE(first.get(), second.get());
  EXPECT_TRUE(first->rtGeometry() == second->rtGeometry());

  // A JSON write replaces the layers the list shows.
  info.setJson(
      JsonUtility::toVariantMap(QStringLiteral(R"({"mapName":"Ferries","layers":[{"id":9,"name":"Quays"}]})")));
  EXPECT_EQ(info.mapName(), QStringLiteral("Ferries"));
  // The list was read before the write, so a kept copy of the old layers would show here.
  EXPECT_EQ(eval(&info, "layers.length").toInt(), 1);
  EXPECT_EQ(eval(&info, "layers[0].name").toString(), QStringLiteral("Quays"));
}

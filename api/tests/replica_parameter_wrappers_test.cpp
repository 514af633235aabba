// The replica request values QML builds for the sync task: the layer lists
// that write themselves back to the request, which writes count as changes,
// filling a request from a service description, and the rule by which any
// QML value becomes a request.
#include "quenfel_test_support.h"
#include "signal_recorder.h"

#include <TorvikRuntimeLib/CommonTypes/qml_feature_service_info.h>
#include <TorvikRuntimeLib/Geodatabase/qml_generate_geodatabase_parameters.h>
#include <TorvikRuntimeLib/Geodatabase/qml_layer_query.h>
#include <TorvikRuntimeLib/Geodatabase/qml_layer_sync_info.h>
#include <TorvikRuntimeLib/Geodatabase/qml_sync_geodatabase_parameters.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry_factory.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/feature_service_info.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Quenfel_test;

namespace {

// Builds a query for one layer that selects by a where clause. The tests give each query its own
// id and clause, so that an item can be recognized after it has been copied.
Gavlin::LayerQuery filterQuery(int layerId, const char* where)
{
  return Gavlin::LayerQuery::createUsingFilter(layerId, QString::fromLatin1(where), true);
}

// A service with two layers, an extent and the given sync capabilities.
Gavlin::FeatureServiceInfo service(bool perLayer, bool perReplica)
{
  // The two flags are the only part of the service that varies. They decide which sync model a
  // request takes from it.
  QVariantMap sync{{"supportsPerLayerSync", perLayer}, {"supportsPerReplicaSync", perReplica}};
  QVariantMap extent{
      {"xmin", 1.0}, {"ymin", 2.0}, {"xmax", 3.0}, {"ymax", 4.0}, {"spatialReference", QVariantMap{{"wkid", 4326}}}};
  // The ids 4 and 7 are the ones that initialize must copy into the request.
  QVariantMap json{
      {"currentVersion", 10.2},
      {"syncEnabled", true},
      {"fullExtent", extent},
      {"layers", QVariantList{QVariantMap{{"id", 4}, {"name", "wells"}}, QVariantMap{{"id", 7}, {"name", "pipes"}}}},
      {"syncCapabilities", sync}};
  Gavlin::FeatureServiceInfo info;
  // fromJson reads text, so the map is first turned into a JSON string, in the form a service
  // would answer with.
  info.fromJson(JsonUtility::toString(json),
                QStringLiteral("http://127.0.0.1:1/server/rest/services/Water/FeatureServer"));
  return info;
}

TEST(Quenfel_replica_parameters, layer_queries_write_through_on_append_and_clear)
{
  QmlGenerateGeodatabaseParameters parameters;
  QSignalSpy changed(&parameters, &QmlGenerateGeodatabaseParameters::layerQueriesChanged);
  // The list property holds function pointers that work on the parameters object, so each call
  // below passes the list itself and reaches the same request.
  QQmlListProperty<QmlLayerQuery> list = parameters.layerQueries();
  QmlLayerQuery first(filterQuery(4, "DEPTH > 10"), nullptr);
  QmlLayerQuery second(Gavlin::LayerQuery::createReturnAll(7), nullptr);
  list.append(&list, &first);
  list.append(&list, &second);
  ASSERT_EQ(list.count(&list), 2);
  // The count above asks the list, this one the request. Both must be 2, as the list would be
  // useless to the sync task if it kept the items to itself.
  ASSERT_EQ(parameters.rtParameters().layerQueries().size(), 2);
  EXPECT_EQ(parameters.rtParameters().layerQueries().at(0).where(), QStringLiteral("DEPTH > 10"));

  // The list holds copies: a later change to the appended wrapper stays there.
  first.setWhere(QStringLiteral("DEPTH > 99"));
  EXPECT_EQ(parameters.rtParameters().layerQueries().at(0).where(), QStringLiteral("DEPTH > 10"));

  // Each item read is a new wrapper; out of range gives an empty query.
  std::unique_ptr<QmlLayerQuery> read(list.at(&list, 1));
  std::unique_ptr<QmlLayerQuery> again(list.at(&list, 1));
  // Each read allocates a wrapper, and the caller must delete it. A caller that compares items
  // should therefore compare their values and not their addresses.
  EXPECT_NE(read.get(), again.get());
  EXPECT_EQ(read->layerId(), 7);
  EXPECT_EQ(read->queryOption(), QmlEnums::QueryOptionAll);
  // The list holds two items, so -1 is just before the first index and 2 just past the last. Both
  // give an object and not null.
  for (int index : {-1, 2}) {
    std::unique_ptr<QmlLayerQuery> empty(list.at(&list, index));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->rtLayerQuery().isEmpty()) << index;
  }

  list.clear(&list);
  EXPECT_EQ(list.count(&list), 0);
  EXPECT_TRUE(parameters.rtParameters().layerQueries().isEmpty());
  // Two appends and one clear make three signals. The reads in between send none.
  EXPECT_EQ(changed.count(), 3);
}

TEST(Quenfel_replica_parameters, lists_start_from_the_held_request)
{
  Gavlin::GenerateGeodatabaseParameters generate;
  // The request has two queries before a wrapper exists. A list that began empty would count 0
  // here, and its first append would then overwrite both.
  generate.setLayerQueries({filterQuery(1, "A = 1"), filterQuery(2, "B = 2")});
  QmlGenerateGeodatabaseParameters generateWrapper(generate, nullptr);
  QQmlListProperty<QmlLayerQuery> queries = generateWrapper.layerQueries();
  EXPECT_EQ(queries.count(&queries), 2);
  QmlLayerQuery third(filterQuery(3, "C = 3"), nullptr);
  queries.append(&queries, &third);
  // Two held items and one appended make three.
  EXPECT_EQ(generateWrapper.rtParameters().layerQueries().size(), 3) << "appends keep the request's own items";

  Gavlin::LayerSyncInfo info;
  info.setLayerId(5);
  info.setSyncDirection(Gavlin::SyncDirection::Upload);
  Gavlin::SyncGeodatabaseParameters sync;
  sync.setLayerSyncInfos({info});
  QmlSyncGeodatabaseParameters syncWrapper(sync, nullptr);
  QSignalSpy changed(&syncWrapper, &QmlSyncGeodatabaseParameters::layerSyncInfosChanged);
  QQmlListProperty<QmlLayerSyncInfo> infos = syncWrapper.layerSyncInfos();
  ASSERT_EQ(infos.count(&infos), 1);
  std::unique_ptr<QmlLayerSyncInfo> item(infos.at(&infos, 0));
  EXPECT_EQ(item->layerId(), 5);
  EXPECT_EQ(item->syncDirection(), QmlEnums::SyncDirectionUpload);
  infos.clear(&infos);
  EXPECT_TRUE(syncWrapper.rtParameters().layerSyncInfos().isEmpty());
  // Reading the item sends nothing, so the single signal belongs to the clear.
  EXPECT_EQ(changed.count(), 1);
}

TEST(Quenfel_replica_parameters, only_a_different_value_is_a_change)
{
  // The object and the signal's text are kept as data, so one loop can cover properties of four
  // different classes. "same" writes the held value again, and "other" a different one.
  struct Case {
    const char* what;
    QObject* object;
    const char* signal;
    std::function<void()> same, other;
  };
  QmlGenerateGeodatabaseParameters generate;
  // Gives the first case a list to repeat and to reorder.
  generate.setLayerIds({1, 2});
  QmlLayerQuery query;
  QmlLayerSyncInfo info;
  QmlSyncGeodatabaseParameters sync;
  // The lambdas capture by reference, so the four objects above must live as long as this table.
  // Where "other" is a fixed value, such as the layer sync model, it has to differ from the
  // default, or no signal would come. The first case shows that order counts: {2, 1} is a change
  // from {1, 2}.
  const Case cases[] = {
      {"layerIds reordered", &generate, SIGNAL(layerIdsChanged()),
       [&] {
         generate.setLayerIds({1, 2});
       },
       [&] {
         generate.setLayerIds({2, 1});
       }},
      {"returnAttachments", &generate, SIGNAL(returnAttachmentsChanged()),
       [&] { generate.setReturnAttachments(generate.returnAttachments()); },
       [&] { generate.setReturnAttachments(!generate.returnAttachments()); }},
      {"syncModel", &generate, SIGNAL(syncModelChanged()), [&] { generate.setSyncModel(generate.syncModel()); },
       [&] { generate.setSyncModel(QmlEnums::SyncModelLayer); }},
      {"queryOption", &query, SIGNAL(queryOptionChanged()), [&] { query.setQueryOption(query.queryOption()); },
       [&] { query.setQueryOption(QmlEnums::QueryOptionNone); }},
      {"where", &query, SIGNAL(whereChanged()), [&] { query.setWhere(query.where()); },
       [&] { query.setWhere(QStringLiteral("X = 1")); }},
      {"includeRelatedFeatures", &query, SIGNAL(includeRelatedFeaturesChanged()),
       [&] { query.setIncludeRelatedFeatures(query.includeRelatedFeatures()); },
       [&] { query.setIncludeRelatedFeatures(!query.includeRelatedFeatures()); }},
      {"sync info direction", &info, SIGNAL(syncDirectionChanged()),
       [&] { info.setSyncDirection(info.syncDirection()); },
       [&] { info.setSyncDirection(QmlEnums::SyncDirectionDownload); }},
      {"sync direction", &sync, SIGNAL(syncDirectionChanged()), [&] { sync.setSyncDirection(sync.syncDirection()); },
       [&] { sync.setSyncDirection(QmlEnums::SyncDirectionUpload); }},
  };
  for (const Case& c : cases) {
    // A new spy for each case starts at zero, which matters because several cases share an object.
    QSignalSpy spy(c.object, c.signal);
    // The repeated write has to come first. After the other one, the held value would no longer be
    // the one the case began with.
    c.same();
    EXPECT_EQ(spy.count(), 0) << c.what;
    c.other();
    EXPECT_EQ(spy.count(), 1) << c.what;
  }
  // The signals alone do not prove that a value was stored, so a few are read back, two of them
  // from the runtime requests.
  EXPECT_EQ(generate.layerIds(), (QList<int>{2, 1}));
  EXPECT_EQ(query.rtLayerQuery().queryOption(), Gavlin::QueryOption::None);
  EXPECT_EQ(sync.rtParameters().syncDirection(), Gavlin::SyncDirection::Upload);
}

TEST(Quenfel_replica_parameters, extent_and_spatial_reference_writes_always_notify)
{
  QmlGenerateGeodatabaseParameters parameters;
  QSignalSpy extent(&parameters, &QmlGenerateGeodatabaseParameters::extentChanged);
  QSignalSpy reference(&parameters, &QmlGenerateGeodatabaseParameters::outSpatialReferenceChanged);
  auto engine = make_engine();
  load_plugin_with_logging(*engine);
  // The capture starts after the plugin is loaded, so messages from loading are not part of it.
  Log_capture log;
  parameters.setExtent(nullptr);
  parameters.setExtent(nullptr);
  parameters.setOutSpatialReference(nullptr);
  // The second null changes nothing and is still announced, unlike the plain values in the test
  // above, where an equal write is silent.
  EXPECT_EQ(extent.count(), 2);
  EXPECT_EQ(reference.count(), 1);
  // Null becomes an empty geometry in the request, not a missing one.
  EXPECT_TRUE(parameters.rtParameters().extent().isEmpty());
  EXPECT_TRUE(parameters.rtParameters().outSpatialReference().isEmpty());
  EXPECT_TRUE(log.contains(QStringLiteral("outSpatialReference"))) << log.messages().join('\n').toStdString();

  std::unique_ptr<QmlGeometry> area(
      QmlGeometryFactory::create(QVariantMap{{"xmin", 1.0},
                                             {"ymin", 2.0},
                                             {"xmax", 3.0},
                                             {"ymax", 4.0},
                                             {"spatialReference", QVariantMap{{"wkid", 4326}}}},
                                 nullptr));
  ASSERT_NE(area, nullptr);
  parameters.setExtent(area.get());
  // Two null writes and this one make three.
  EXPECT_EQ(extent.count(), 3);
  EXPECT_FALSE(parameters.rtParameters().extent().isEmpty());
  std::unique_ptr<QmlGeometry> first(parameters.extent());
  std::unique_ptr<QmlGeometry> second(parameters.extent());
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first.get(), second.get());
  // No parent is set, so nothing else deletes the geometry, and the caller has to.
  EXPECT_EQ(first->parent(), nullptr);
}

TEST(Quenfel_replica_parameters, initialize_takes_the_services_layers_extent_and_sync_model)
{
  struct Case {
    bool perLayer, perReplica;
    QmlEnums::SyncModel before, after;
    int modelSignals;
  };
  // Layer sync wins if the service offers both models. Replica sync alone gives the geodatabase
  // model, and a service with neither leaves the model as it was. In the last row the chosen model
  // is already set, so the write is no change and sends no signal.
  const Case cases[] = {
      {true, true, QmlEnums::SyncModelGeodatabase, QmlEnums::SyncModelLayer, 1},
      {false, true, QmlEnums::SyncModelLayer, QmlEnums::SyncModelGeodatabase, 1},
      {false, false, QmlEnums::SyncModelLayer, QmlEnums::SyncModelLayer, 0},
      {true, false, QmlEnums::SyncModelLayer, QmlEnums::SyncModelLayer, 0},
  };
  for (const Case& c : cases) {
    QmlFeatureServiceInfo info(service(c.perLayer, c.perReplica), nullptr);
    QmlGenerateGeodatabaseParameters parameters;
    // Set before the recorder is connected, so that only the signal from initialize is counted.
    parameters.setSyncModel(c.before);
    Signal_recorder recorder(&parameters);
    parameters.initialize(&info);
    EXPECT_EQ(parameters.layerIds(), (QList<int>{4, 7}));
    EXPECT_FALSE(parameters.rtParameters().extent().isEmpty());
    EXPECT_EQ(parameters.syncModel(), c.after) << c.perLayer << c.perReplica;
    EXPECT_EQ(recorder.names.count(QStringLiteral("syncModelChanged")), c.modelSignals);
    // Only the first two signals are compared, because the sync model's signal depends on the
    // case. The layer ids and the extent come first in each of them.
    EXPECT_EQ(recorder.names.mid(0, 2), (QStringList{"layerIdsChanged", "extentChanged"}));
  }

  // Nothing to read from: nothing changes.
  QmlGenerateGeodatabaseParameters parameters;
  // A value of its own, so that a request cleared by mistake would show up below.
  parameters.setLayerIds({9});
  Signal_recorder recorder(&parameters);
  // A default service description has nothing to offer. It must be treated like the null, not as a
  // service with zero layers that would empty the list.
  QmlFeatureServiceInfo empty;
  parameters.initialize(nullptr);
  parameters.initialize(&empty);
  EXPECT_TRUE(recorder.names.isEmpty());
  EXPECT_EQ(parameters.layerIds(), QList<int>{9});
}

// A generate request as its JSON text spells it.
QVariantMap generateJson(const QVariantList& layers)
{
  // The sync model's text comes from the runtime's own conversion, so the JSON has the spelling
  // the runtime expects.
  return {{"layers", layers},
          {"returnAttachments", true},
          {"syncModel", Gavlin::SyncGeodatabaseParameters::syncModelToString(Gavlin::SyncModel::Layer)}};
}

TEST(Quenfel_replica_parameters, a_json_write_announces_every_property_in_order)
{
  QmlGenerateGeodatabaseParameters generate;
  QQmlListProperty<QmlLayerQuery> queries = generate.layerQueries();
  QmlLayerQuery kept(filterQuery(1, "K = 1"), nullptr);
  // Appended before the recorder exists, so its signal is not among those compared. The item is
  // there to see what the JSON write does to the list.
  queries.append(&queries, &kept);
  Signal_recorder generateSignals(&generate);
  generate.setJson(generateJson({3, 8}));
  // Three keys were written and six signals are expected. The extent, the layer queries and the
  // spatial reference are announced although the JSON does not mention them.
  EXPECT_EQ(generateSignals.names,
            (QStringList{"layerIdsChanged", "layerQueriesChanged", "extentChanged", "outSpatialReferenceChanged",
                         "returnAttachmentsChanged", "syncModelChanged"}));
  EXPECT_EQ(generate.layerIds(), (QList<int>{3, 8}));
  EXPECT_TRUE(generate.returnAttachments());
  EXPECT_EQ(generate.syncModel(), QmlEnums::SyncModelLayer);
  EXPECT_EQ(queries.count(&queries), 1) << "the cached list is kept";

  QmlLayerQuery query;
  Signal_recorder querySignals(&query);
  query.setJson(JsonUtility::toVariantMap(filterQuery(6, "Z < 0").toJson()));
  EXPECT_EQ(querySignals.names, (QStringList{"layerIdChanged", "queryOptionChanged", "whereChanged",
                                             "useGeometryChanged", "includeRelatedFeaturesChanged"}));
  EXPECT_EQ(query.queryOption(), QmlEnums::QueryOptionUseFilter);
  EXPECT_EQ(query.where(), QStringLiteral("Z < 0"));
  // The JSON read back equals the JSON written, so nothing was lost or added on the way through
  // the wrapper.
  EXPECT_EQ(query.json(), JsonUtility::toVariantMap(filterQuery(6, "Z < 0").toJson()));

  QmlLayerSyncInfo info;
  Signal_recorder infoSignals(&info);
  // The object's own JSON is written back to it. No value can differ, and both signals are sent
  // all the same.
  info.setJson(info.json());
  EXPECT_EQ(infoSignals.names, (QStringList{"layerIdChanged", "syncDirectionChanged"}));

  QmlSyncGeodatabaseParameters sync;
  Signal_recorder syncSignals(&sync);
  // Even an empty map counts as a JSON write and announces both properties.
  sync.setJson(QVariantMap{});
  EXPECT_EQ(syncSignals.names, (QStringList{"syncDirectionChanged", "layerSyncInfosChanged"}));
}

TEST(Quenfel_replica_parameters, any_qml_value_converts_to_a_request)
{
  Gavlin::GenerateGeodatabaseParameters source;
  source.setLayerIds({2, 5});
  source.setIsReturnAttachments(true);
  QmlGenerateGeodatabaseParameters wrapper(source, nullptr);
  // The wrapper travels as a QObject pointer, the form in which the conversion receives QML
  // objects.
  const QVariant fromWrapper = QVariant::fromValue<QObject*>(&wrapper);
  const QVariant fromMap = generateJson({2, 5});
  // The wrapper and the map describe the same request, so both must convert to equal values. The
  // type name in the message tells which of them failed.
  for (const QVariant& value : {fromWrapper, fromMap}) {
    const auto converted = QmlGenerateGeodatabaseParameters::rtGenerateGeodatabaseParameters(value);
    EXPECT_EQ(converted.layerIds(), (QList<int>{2, 5})) << value.typeName();
    EXPECT_TRUE(converted.isReturnAttachments()) << value.typeName();
  }
  // The text is well-formed JSON with a layer in it, yet it gives an empty request: the conversion
  // takes objects and maps and does not parse strings.
  EXPECT_TRUE(
      QmlGenerateGeodatabaseParameters::rtGenerateGeodatabaseParameters(QStringLiteral("{\"layers\":[1]}")).isEmpty());

  Gavlin::SyncGeodatabaseParameters syncSource;
  syncSource.setSyncDirection(Gavlin::SyncDirection::Download);
  QmlSyncGeodatabaseParameters syncWrapper(syncSource, nullptr);
  EXPECT_EQ(QmlSyncGeodatabaseParameters::rtSyncGeodatabaseParameters(QVariant::fromValue<QObject*>(&syncWrapper))
                .syncDirection(),
            Gavlin::SyncDirection::Download);
  EXPECT_TRUE(QmlSyncGeodatabaseParameters::rtSyncGeodatabaseParameters(QStringLiteral("x")).isEmpty());
}

TEST(Quenfel_replica_parameters, qml_declares_a_request_with_its_layer_queries)
{
  // The engine is declared before the object, so it is destroyed after it.
  auto engine = make_engine();
  QString errors;
  std::unique_ptr<QObject> object(create(*engine, QStringLiteral(R"(
import Torvik.Runtime 10.26
GenerateGeodatabaseParameters {
  layerIds: [4, 7]
  returnAttachments: true
  syncModel: Enums.SyncModelLayer
  LayerQuery { layerId: 4; queryOption: Enums.QueryOptionUseFilter; where: "DEPTH > 10"; useGeometry: true }
  LayerQuery { layerId: 7; queryOption: Enums.QueryOptionNone }
})"),
                                         &errors));
  ASSERT_NE(object, nullptr) << errors.toStdString();
  auto* parameters = qobject_cast<QmlGenerateGeodatabaseParameters*>(object.get());
  ASSERT_NE(parameters, nullptr);
  const auto request =
      QmlGenerateGeodatabaseParameters::rtGenerateGeodatabaseParameters(QVariant::fromValue<QObject*>(parameters));
  // The two LayerQuery children have no property name in front of them. They arrive in the request
  // through the default property, by the same append as in the tests above.
  ASSERT_EQ(request.layerQueries().size(), 2);
  EXPECT_EQ(request.layerQueries().at(0).where(), QStringLiteral("DEPTH > 10"));
  EXPECT_EQ(request.layerQueries().at(1).queryOption(), Gavlin::QueryOption::None);
  EXPECT_EQ(request.syncModel(), Gavlin::SyncModel::Layer);
  EXPECT_EQ(evaluate(*engine, object.get(), QStringLiteral("layerQueries[1].layerId")).toInt(), 7);
  // Script empties the list and then reads its length in one evaluation, whose result is the last
  // expression. The check below makes sure that the request was emptied as well.
  EXPECT_EQ(evaluate(*engine, object.get(), QStringLiteral("layerQueries = []; layerQueries.length")).toInt(), 0);
  EXPECT_TRUE(parameters->rtParameters().layerQueries().isEmpty());
}

} // namespace

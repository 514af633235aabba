// The replica request and status values: wire names both ways, the request
// fields they send, their JSON round trips and the recovery-folder hash.
#include "qt_api/generate_geodatabase_parameters.h"
#include "qt_api/geodatabase_sync_status_info.h"
#include "qt_api/sync_geodatabase_parameters.h"

#include "qt_api/geometry/envelope.h"
#include "qt_api/json_conversion.h"
#include "test_data_dir.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Gavlin;

namespace {

// A parse failure is recorded but does not stop the caller, which goes on with whatever the reader
// left in the map. ASSERT_TRUE could not be used here, because it returns without a value and this
// function returns a map.
QVariantMap object_of(const QString& json)
{
  QVariantMap map;
  EXPECT_TRUE(json_to_variant_map(map, json)) << json.toStdString();
  return map;
}

// The third number is xmax, which generate_request_fields reads back as 30. The reference is 3857
// so that it can be told from the 4326 other tests set for the output.
Envelope web_mercator_box() { return Envelope(10, 20, 30, 40, SpatialReference(3857)); }

} // namespace

TEST(Replica_values, wire_names_both_ways)
{
  // Direction names match by exact case, and a text that does not match reads as Bidirectional:
  // "Upload" and "DOWNLOAD" fall there just as the empty text does, while "upload" gives Upload.
  const struct {
    const char* text;
    SyncDirection direction;
  } directions[] = {{"download", SyncDirection::Download},           {"upload", SyncDirection::Upload},
                    {"bidirectional", SyncDirection::Bidirectional}, {"Upload", SyncDirection::Bidirectional},
                    {"DOWNLOAD", SyncDirection::Bidirectional},      {"", SyncDirection::Bidirectional}};
  for (const auto& row : directions)
    EXPECT_EQ(SyncGeodatabaseParameters::syncDirectionFromString(row.text), row.direction) << row.text;

  // Statuses are compared as integers, so the rows also pin the numeric values of the enumerators.
  // The wire spelling has a capital R in "UnRegisteringReplica"; the enumerator's own spelling,
  // "UnregisteringReplica", is unknown to the reader and falls back to 0, Pending.
  const struct {
    const char* text;
    int status;
  } statuses[] = {{"Pending", 0},
                  {"InProgress", 1},
                  {"UploadingDelta", 2},
                  {"Completed", 3},
                  {"ExportingData", 8},
                  {"UnRegisteringReplica", 13},
                  {"UnregisteringReplica", 0},
                  {"CompletedWithErrors", 14},
                  {"completed", 0},
                  {"", 0}};
  for (const auto& row : statuses)
    EXPECT_EQ(static_cast<int>(GeodatabaseSyncStatusInfo::statusFromString(row.text)), row.status) << row.text;
  EXPECT_EQ(GeodatabaseSyncStatusInfo::statusToString(GeodatabaseStatus::UnregisteringReplica), "UnRegisteringReplica");
  EXPECT_EQ(GeodatabaseSyncStatusInfo::statusToString(GeodatabaseStatus::CompletedWithErrors), "CompletedWithErrors");
  // 15 lies just past CompletedWithErrors (14) and -1 just before Pending (0), so both ends of the
  // range are tried. Out of range values must give a usable name, not index past a table.
  EXPECT_EQ(GeodatabaseSyncStatusInfo::statusToString(static_cast<GeodatabaseStatus>(15)), "Pending");
  EXPECT_EQ(GeodatabaseSyncStatusInfo::statusToString(static_cast<GeodatabaseStatus>(-1)), "Pending");

  EXPECT_EQ(GeodatabaseSyncStatusInfo::responseTypeFromString("wexoReplicaResponseTypeNoEdits"),
            GeodatabaseResponseType::NoEdits);
  EXPECT_EQ(GeodatabaseSyncStatusInfo::responseTypeFromString("wexoReplicaResponseTypeinfo"),
            GeodatabaseResponseType::Data);
  // Unlike a status, a response type outside the enumeration has no fallback name and gives an
  // empty text. The sync model value 2 below behaves the same way.
  EXPECT_EQ(GeodatabaseSyncStatusInfo::responseTypeToString(static_cast<GeodatabaseResponseType>(4)), "");
  EXPECT_EQ(SyncGeodatabaseParameters::syncModelFromString("perLayer"), SyncModel::Layer);
  // The capital P makes this an unknown text, and Geodatabase is the fallback for the model.
  EXPECT_EQ(SyncGeodatabaseParameters::syncModelFromString("PerLayer"), SyncModel::Geodatabase);
  EXPECT_EQ(SyncGeodatabaseParameters::syncModelToString(static_cast<SyncModel>(2)), "");
}

TEST(Replica_values, status_read_from_a_job_reply)
{
  // The rows fix which member wins. An "error" turns InProgress into Failed, but "success": true
  // outweighs the error and gives Completed. With none of these the status stays Pending. The
  // generation 5000000000 is above 2^32 and would come out as 705032704 if it passed through 32
  // bits.
  const struct {
    const char* json;
    GeodatabaseStatus status;
    qint64 generation;
  } rows[] = {
      {R"({"status": "ExportingData", "replicaServerGen": 42})", GeodatabaseStatus::ExportingData, 42},
      {R"({"status": "InProgress"})", GeodatabaseStatus::InProgress, 0},
      {R"({"status": "InProgress", "error": {"code": 500}})", GeodatabaseStatus::Failed, 0},
      {R"({"error": {"code": 500}, "success": true})", GeodatabaseStatus::Completed, 0},
      {R"({"replicaServerGen": 5000000000})", GeodatabaseStatus::Pending, 5000000000},
  };
  for (const auto& row : rows) {
    GeodatabaseSyncStatusInfo info;
    info.fromJson(row.json);
    EXPECT_EQ(info.status(), row.status) << row.json;
    EXPECT_EQ(info.replicaServerGen(), row.generation) << row.json;
  }

  GeodatabaseSyncStatusInfo info;
  // Set before the read so that the later check can show that fromJson leaves the delta size alone
  // instead of resetting it to 0.
  info.getImpl().delta_size = 7;
  info.fromJson(R"({"replicaName": "wells", "replicaID": "{AB}", "submissionTime": 1700000000000,
                    "status": "Completed", "resultUrl": "http://h/r.geodatabase", "statusUrl": "ignored",
                    "responseType": "wexoReplicaResponseTypeEdits", "jobId": "j1",
                    "layerServerGens": [{"id": "3", "serverGen": 5}, {"id": 1, "serverGen": 9},
                                        {"id": "3", "serverGen": 6}, {"serverGen": 2}]})");
  EXPECT_EQ(info.geodatabaseName(), "wells");
  EXPECT_EQ(info.submissionTime().toMSecsSinceEpoch(), 1700000000000);
  EXPECT_TRUE(info.lastUpdatedTime().isNull());
  EXPECT_EQ(info.responseType(), GeodatabaseResponseType::Edits);
  // The reply carries a "statusUrl", yet the update address stays empty: that member is not read
  // into it.
  EXPECT_EQ(info.updateUrl(), "");
  EXPECT_EQ(info.deltaSize(), 7) << "the delta counters are not part of a reply";
  // Traced from the reply: "3" stores 5 under 3, the number 1 stores 9 under 1, the second "3"
  // replaces 5 with 6, and the entry without an id lands under -1. Ids may thus be text or
  // numbers, and the last of two equal ids wins.
  const QMap<int, qint64> expected{{-1, 2}, {1, 9}, {3, 6}};
  EXPECT_EQ(info.layerServerGens(), expected);

  // Written back, layer generations go out by ascending id with the id as
  // text, and the counters only while a delta uploads.
  const QVariantMap written = object_of(info.toJson());
  EXPECT_EQ(variant_to_json(written.value("layerServerGens")),
            R"([{"id":"-1","serverGen":2},{"id":"1","serverGen":9},{"id":"3","serverGen":6}])");
  EXPECT_FALSE(written.contains("deltaSize"));
  EXPECT_EQ(written.value("status").toString(), "Completed");
  // The written texts are compared, not the fields, since the delta size of 7 does not travel: it
  // is not written while the status is Completed, so both texts agree without it.
  GeodatabaseSyncStatusInfo reread;
  reread.fromJson(info.toJson());
  EXPECT_EQ(reread.toJson(), info.toJson());

  // Only the status changes here; the 7 set before the read now appears because the writer looks
  // at the status when it decides on the counters.
  info.getImpl().status = GeodatabaseStatus::UploadingDelta;
  EXPECT_EQ(object_of(info.toJson()).value("deltaSize").toLongLong(), 7);
  // A negative generation is left out of the text altogether, so a later read sees a missing
  // member, not -1.
  info.getImpl().replica_server_generation = -1;
  EXPECT_FALSE(object_of(info.toJson()).contains("replicaServerGen"));

  EXPECT_FALSE(info.isEmpty());
  // clear must bring back the state isEmpty tests for, including the Pending status, although the
  // object was last set to UploadingDelta.
  info.clear();
  EXPECT_TRUE(info.isEmpty());
  EXPECT_EQ(info.status(), GeodatabaseStatus::Pending);
  GeodatabaseSyncStatusInfo copy = info;
  copy.setJobId("x");
  EXPECT_TRUE(info.isEmpty()) << "copies are independent";
}

// A saved or replied status written back and read again writes the same
// text: a generation that is no whole number from 0 up reads as a reply
// without one does (0), instead of turning into that 0 only on the second
// round. The committed reply was found by fuzzing the reader.
TEST(Replica_values, status_rewrites_settle)
{
  QFile file(QStringLiteral(GDB_TEST_DATA_DIR "/round_trips/sync_status_generation_past_64_bits.json"));
  // Stops the test if the file cannot be opened; otherwise an empty text would be read, give
  // generation 0 and pass the first row without testing anything.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString fuzzed = QString::fromUtf8(file.readAll());
  // 2.5 must become 0 and not be rounded to 3, while a whole number given as text, "17", is
  // accepted. 9007199254740993 is 2^53 + 1, which no double holds, so it only survives if the
  // number is never carried through one.
  const struct {
    QString json;
    qint64 generation;
  } rows[] = {
      {fuzzed, 0},
      {R"({"status": "InProgress", "replicaServerGen": -5})", 0},
      {R"({"replicaServerGen": 2.5})", 0},
      {R"({"replicaServerGen": 1e30})", 0},
      {R"({"replicaServerGen": "17"})", 17},
      {R"({"replicaServerGen": 9007199254740993})", 9007199254740993},
  };
  // The first read may change the value, as -5 becomes 0, but its written form must then be a
  // fixed point: reading and writing it once more may not change a character.
  for (const auto& row : rows) {
    GeodatabaseSyncStatusInfo first;
    first.fromJson(row.json);
    EXPECT_EQ(first.replicaServerGen(), row.generation) << row.json.toStdString();
    const QString written = first.toJson();
    GeodatabaseSyncStatusInfo second;
    second.fromJson(written);
    EXPECT_EQ(second.toJson(), written) << row.json.toStdString();
  }
}

// One fully filled set of parameters is turned into request fields, then varied by data format and
// by the register option, each of which changes which fields go out.
TEST(Replica_values, generate_request_fields)
{
  GenerateGeodatabaseParameters parameters;
  EXPECT_TRUE(parameters.isEmpty());
  parameters.setLayerIds({2, 10});
  parameters.setLayerQueries({LayerQuery::createUsingFilter(2, "depth > 3", true), LayerQuery::createReturnAll(10)});
  parameters.setExtent(web_mercator_box());
  parameters.setOutSpatialReference(SpatialReference(4326));
  parameters.setIsReturnAttachments(true);
  parameters.setSyncModel(SyncModel::Layer);

  const QMap<QString, QVariant> fields = parameters.generateRequestParams();
  // QMap returns its keys sorted, so this list is alphabetical and a new field must be added at
  // its sorted place, whatever the order in which the fields are set.
  EXPECT_EQ(fields.keys(),
            (QStringList{"async", "clientTime", "dataFormat", "geometry", "geometryType", "inSR", "layerQueries",
                         "layers", "replicaSR", "returnAttachments", "syncModel", "transportType"}));
  EXPECT_EQ(fields.value("layers").toString(), "2,10");
  // Layer ids are object keys here and so sort as text: "10" comes before "2". Only the filter
  // query carries "useGeometry" and "where"; the return-all query is reduced to its option.
  EXPECT_EQ(variant_to_json(fields.value("layerQueries")),
            R"({"10":{"queryOption":"all"},"2":{"queryOption":"useFilter","useGeometry":true,"where":"depth > 3"}})");
  EXPECT_EQ(fields.value("inSR").toInt(), 3857);
  EXPECT_EQ(fields.value("replicaSR").toInt(), 4326);
  // Flags are sent as the texts "true" and "false", not as JSON booleans, which is why this and
  // "async" are compared as text.
  EXPECT_EQ(fields.value("returnAttachments").toString(), "true");
  EXPECT_EQ(fields.value("syncModel").toString(), "perLayer");
  EXPECT_EQ(fields.value("async").toString(), "true");
  EXPECT_EQ(fields.value("geometry").toMap().value("xmax").toDouble(), 30);

  // With the json format the client's clock is no longer sent.
  parameters.getImpl().set_data_format("json");
  EXPECT_FALSE(parameters.generateRequestParams().contains("clientTime"));
  // The setter compares by exact case, so "JSON" is dropped and the "json" set just before stays
  // in force.
  parameters.getImpl().set_data_format("JSON");
  EXPECT_EQ(parameters.generateRequestParams().value("dataFormat").toString(), "json") << "other texts are ignored";

  // Registering sends none of the content selection.
  GenerateGeodatabaseParameters registering = parameters;
  registering.getImpl().set_register_option(R"({"id":1})");
  // Layers, queries, extent, references, attachments and sync model are all still set in the copy,
  // yet none is sent once a register option is present. The option's text is nested as an object
  // under "registerExistingData", and "async" turns to "false".
  EXPECT_EQ(registering.generateRequestParams().keys(),
            (QStringList{"async", "dataFormat", "replicaOptions", "transportType"}));
  EXPECT_EQ(registering.generateRequestParams().value("replicaOptions").toString(),
            R"({"registerExistingData":{"id":1}})");
  EXPECT_EQ(registering.generateRequestParams().value("async").toString(), "false");
  EXPECT_EQ(parameters.generateRequestParams().value("async").toString(), "true") << "copies are independent";
}

// One object is read into repeatedly without being reset, so the checks also show which former
// values a read replaces and what clear must undo.
TEST(Replica_values, generate_json_round_trip_and_clear)
{
  GenerateGeodatabaseParameters parameters({2, 10}, web_mercator_box(), true, SyncModel::Layer, SpatialReference(),
                                           {LayerQuery::createReturnNone(2)});
  EXPECT_EQ(parameters.outSpatialReference().wkid(), 3857) << "the extent's reference fills an empty one";

  GenerateGeodatabaseParameters reread;
  // A leftover id: reading must replace the list, so 7 may not show up beside 2 and 10.
  reread.setLayerIds({7});
  reread.fromJson(parameters.toJson());
  EXPECT_EQ(reread.layerIds(), (QList<int>{2, 10}));
  ASSERT_EQ(reread.layerQueries().size(), 1);
  EXPECT_EQ(reread.layerQueries()[0].layerId(), 2);
  EXPECT_EQ(reread.extent(), parameters.extent());
  EXPECT_EQ(reread.outSpatialReference().wkid(), 3857);
  EXPECT_TRUE(reread.isReturnAttachments());
  EXPECT_EQ(reread.syncModel(), SyncModel::Layer);

  // Lists read too, each entry under its own "id".
  reread.fromJson(R"({"layers": [4, 5], "layerQueries": [{"queryOption": "all", "id": 5}, {}], "replicaOptions": "{}",
                      "returnAttachments": "false"})");
  EXPECT_EQ(reread.layerIds(), (QList<int>{4, 5}));
  // Two entries were given but the empty object adds no query, so one remains.
  ASSERT_EQ(reread.layerQueries().size(), 1);
  EXPECT_EQ(reread.layerQueries()[0].layerId(), 5);
  EXPECT_EQ(reread.layerQueries()[0].queryOption(), QueryOption::All);
  // The "replicaOptions" member puts the parameters into registering mode, which shows outside
  // only through the fields sent, such as "async" turning to "false".
  EXPECT_EQ(reread.generateRequestParams().value("async").toString(), "false");
  // The flag was true from the earlier read, and the text "false" must turn it off; taking any
  // non-empty text as true would leave it on.
  EXPECT_FALSE(reread.isReturnAttachments());

  reread.clear();
  EXPECT_TRUE(reread.isEmpty());
  // Only the keys are compared. They show that the cleared object sends the full selection again
  // and not the short register form.
  EXPECT_EQ(reread.generateRequestParams().keys(), GenerateGeodatabaseParameters().generateRequestParams().keys());
  EXPECT_EQ(reread.generateRequestParams().value("async").toString(), "true") << "clear drops the register flag";
}

// What toJson writes, fromJson reads back as the same parameters: layer
// ids as the joined text, layer queries as the object keyed by layer id,
// and the JSON written again is the same but for the clock.
TEST(Replica_values, generate_parameters_survive_their_own_json)
{
  // The size check is an ASSERT because the loop indexes both lists by the first one's size.
  // Inside a lambda it returns from the lambda only, so the test goes on with its next comparison.
  const auto same = [](const GenerateGeodatabaseParameters& a, const GenerateGeodatabaseParameters& b) {
    EXPECT_EQ(a.layerIds(), b.layerIds());
    ASSERT_EQ(a.layerQueries().size(), b.layerQueries().size());
    for (int i = 0; i < a.layerQueries().size(); ++i) {
      EXPECT_EQ(a.layerQueries()[i], b.layerQueries()[i]) << i;
      // The option is compared by itself so that the check does not depend on what the equality of
      // LayerQuery covers.
      EXPECT_EQ(a.layerQueries()[i].queryOption(), b.layerQueries()[i].queryOption()) << i;
    }
    // An empty envelope's corners are NaN, so two empty extents are told
    // equal by their emptiness rather than by their corners.
    if (a.extent().isEmpty() || b.extent().isEmpty())
      EXPECT_EQ(a.extent().isEmpty(), b.extent().isEmpty());
    else
      EXPECT_EQ(a.extent(), b.extent());
    EXPECT_EQ(a.outSpatialReference().wkid(), b.outSpatialReference().wkid());
    EXPECT_EQ(a.isReturnAttachments(), b.isReturnAttachments());
    EXPECT_EQ(a.syncModel(), b.syncModel());
    // The two field sets are built at different moments, so "clientTime" may differ and is taken
    // out of copies before they are compared.
    QVariantMap first = a.generateRequestParams(), second = b.generateRequestParams();
    first.remove("clientTime");
    second.remove("clientTime");
    EXPECT_EQ(first, second);
  };
  // The sets cover defaults, an empty extent with an output reference, and layer id 0, which must
  // not be taken for a missing id. In the last set layers 0 and 7 have queries without being in
  // the list of layers, so neither list may be filtered by the other.
  const GenerateGeodatabaseParameters sets[] = {
      GenerateGeodatabaseParameters(),
      GenerateGeodatabaseParameters({4, 5}, Envelope(), false, SyncModel::Geodatabase, SpatialReference(4326), {}),
      GenerateGeodatabaseParameters({0}, web_mercator_box(), true, SyncModel::Layer, SpatialReference(), {}),
      // Queries in text order of their ids ("10" before "2"), each option,
      // and a where clause with the characters JSON escapes.
      GenerateGeodatabaseParameters({2, 10, 3}, web_mercator_box(), false, SyncModel::Layer, SpatialReference(),
                                    {LayerQuery::createUsingFilter(10, R"(NAME = 'a "b"' AND X > 1)", true),
                                     LayerQuery::createReturnNone(2), LayerQuery::createRelatedFeatures(3),
                                     LayerQuery::createReturnAll(0), LayerQuery::createUsingFilter(7, "1=1", false)}),
  };
  for (const GenerateGeodatabaseParameters& p : sets) {
    SCOPED_TRACE(p.toJson().toStdString());
    GenerateGeodatabaseParameters reread;
    reread.fromJson(p.toJson());
    // The object keyed by id comes back in the text order of its keys.
    GenerateGeodatabaseParameters expected = p;
    // For the last set the ids 10, 2, 3, 0, 7 become 0, 10, 2, 3, 7. Sorting by number would put 2
    // before 10 and the index by index comparison in the lambda would fail.
    QList<LayerQuery> queries = p.layerQueries();
    std::stable_sort(queries.begin(), queries.end(), [](const LayerQuery& x, const LayerQuery& y) {
      return QString::number(x.layerId()) < QString::number(y.layerId());
    });
    expected.setLayerQueries(queries);
    same(reread, expected);
    // The reread queries are already in key order, so this second round must agree with no
    // sorting.
    GenerateGeodatabaseParameters again;
    again.fromJson(reread.toJson());
    same(again, reread);
  }
}

// Ids in generate parameters another program saved: a number no int holds
// reads as none (0 in the list of layers, -1 for a query's layer, as a
// missing id, no reference for the replica's), never as the layer or the
// reference 2^32 more than it would wrap onto.
TEST(Replica_values, generate_ids_no_int_holds_read_as_none)
{
  // Each reader returns a list of ints, even for the single reference, so that one table can hold
  // all the cases.
  const auto layers = [](const GenerateGeodatabaseParameters& p) { return p.layerIds(); };
  const auto query_layers = [](const GenerateGeodatabaseParameters& p) {
    QList<int> ids;
    for (const LayerQuery& query : p.layerQueries())
      ids.append(query.layerId());
    return ids;
  };
  const auto reference = [](const GenerateGeodatabaseParameters& p) {
    return QList<int>{p.outSpatialReference().wkid()};
  };
  // The large numbers are chosen to wrap onto plausible ids: 4294967298 is 2^32 + 2 and would
  // become layer 2, -4294967295 would become 1, and 4294971622 is 2^32 + 4326. A fraction that
  // fits is rounded, 2.5 to 3, not dropped. For a query, a missing id reads as -1 but a null one
  // as 0.
  const struct {
    const char* json;
    std::function<QList<int>(const GenerateGeodatabaseParameters&)> read;
    QList<int> expected;
  } cases[] = {
      // A listed id no int holds names no layer: left out, as in the text form.
      {R"({"layers": [4294967298, 3, -4294967295.0, 1e300]})", layers, {3}},
      {R"({"layers": "4294967298, 3"})", layers, {3}},
      {R"({"layers": [2147483647, -2147483648, 2.5]})", layers, {2147483647, -2147483647 - 1, 3}},
      {R"({"layerQueries": [{"id": 4294967298}, {"id": 4294967299.0, "where": "1=1"}]})", query_layers, {-1, -1}},
      // Within an int, and a missing or null id, read as they always have.
      {R"({"layerQueries": [{"id": 2147483647}, {"where": "1=1"}, {"id": null}]})", query_layers, {2147483647, -1, 0}},
      {R"({"replicaSR": 4294971622})", reference, {-1}},
      {R"({"replicaSR": 3857})", reference, {3857}},
  };
  // Each case reads into fresh parameters, so no result can be left over from the row before.
  for (const auto& c : cases) {
    GenerateGeodatabaseParameters p;
    p.fromJson(QString::fromUtf8(c.json));
    EXPECT_EQ(c.read(p), c.expected) << c.json;
  }
}

// A base set is hashed, then copies with one change each are hashed against it. Changes to the
// selected content or the replica name must show, while the output reference and the data format
// must not.
TEST(Replica_values, generate_hash_covers_the_content_selection_only)
{
  GenerateGeodatabaseParameters base({2, 10}, web_mercator_box(), false, SyncModel::Layer, SpatialReference(4326), {});
  const uint hash = base.hashValue();

  GenerateGeodatabaseParameters same = base;
  same.setOutSpatialReference(SpatialReference(3857));
  same.getImpl().set_data_format("json");
  EXPECT_EQ(same.hashValue(), hash) << "output reference and format do not change the replica's content";

  // Starting again from base before each change means that a differing hash can be put down to
  // that one member. Unequal values may in principle share a hash, so these checks hold for the
  // values chosen here.
  GenerateGeodatabaseParameters other = base;
  other.setLayerIds({2});
  EXPECT_NE(other.hashValue(), hash);
  other = base;
  other.setIsReturnAttachments(true);
  EXPECT_NE(other.hashValue(), hash);
  other = base;
  other.getImpl().replica_name = "wells";
  EXPECT_NE(other.hashValue(), hash);
  other = base;
  other.setSyncModel(SyncModel::Geodatabase);
  EXPECT_NE(other.hashValue(), hash);
}

// The sync model decides where the generation and direction go: one pair for the whole replica, or
// one entry per layer. The saved JSON keeps both forms, whichever model is set.
TEST(Replica_values, sync_request_fields_per_model)
{
  LayerSyncInfo layer;
  layer.setLayerId(3);
  layer.getImpl().server_generation = 11;
  // Upload differs from the Download set for the whole replica below, so the output shows which of
  // the two directions a layer entry took.
  layer.setSyncDirection(SyncDirection::Upload);

  SyncGeodatabaseParameters per_replica;
  per_replica.getImpl().replica_id = "{R}";
  per_replica.getImpl().replica_server_generation = 5000000000;
  per_replica.getImpl().sync_model = SyncModel::Geodatabase;
  per_replica.setSyncDirection(SyncDirection::Download);
  EXPECT_EQ(
      per_replica.generateRequestParams().keys(),
      (QStringList{"async", "dataFormat", "editsUploadFormat", "replicaID", "replicaServerGen", "syncDirection"}));
  // The generation goes out as text in a request, and its value above 2^32 shows that all 64 bits
  // are kept.
  EXPECT_EQ(per_replica.generateRequestParams().value("replicaServerGen").toString(), "5000000000");
  EXPECT_EQ(per_replica.generateRequestParams().value("syncDirection").toString(), "download");

  SyncGeodatabaseParameters per_layer = per_replica;
  per_layer.getImpl().sync_model = SyncModel::Layer;
  per_layer.setLayerSyncInfos({layer});
  const QMap<QString, QVariant> fields = per_layer.generateRequestParams();
  // The copy still holds 5000000000 from the per replica parameters, but the per layer model keeps
  // it out of the request; each entry carries its own "serverGen" instead.
  EXPECT_FALSE(fields.contains("replicaServerGen"));
  EXPECT_EQ(variant_to_json(fields.value("syncLayers")),
            R"([{"clientGen":0,"id":3,"serverGen":11,"syncDirection":"upload"}])");
  EXPECT_EQ(per_replica.syncDirection(), SyncDirection::Download) << "copies are independent";

  // Unlike the request, the saved text writes the generation as a number and keeps it beside the
  // layer entries, so that reading it back restores the whole state. The client generation was
  // never set and is written as 0.
  EXPECT_EQ(per_layer.toJson(), R"({"replicaID":"{R}","replicaServerGen":5000000000,"syncDirection":"download",)"
                                R"("syncLayers":[{"clientGen":0,"id":3,"serverGen":11,"syncDirection":"upload"}],)"
                                R"("syncModel":"perLayer"})");
  SyncGeodatabaseParameters reread;
  reread.fromJson(per_layer.toJson());
  EXPECT_EQ(reread.toJson(), per_layer.toJson());
  // Read over an object that already holds values: a missing generation goes back to 0 and a
  // missing model to Geodatabase.
  reread.fromJson(R"({"replicaID": "{R}"})");
  EXPECT_EQ(reread.getImpl().replica_server_generation, 0);
  EXPECT_EQ(reread.getImpl().sync_model, SyncModel::Geodatabase);
  EXPECT_EQ(reread.layerSyncInfos().size(), 1) << "no layer entries keep the former ones";

  EXPECT_EQ(SyncGeodatabaseParameters().syncDirection(), SyncDirection::Bidirectional);
  EXPECT_TRUE(SyncGeodatabaseParameters().isEmpty());
  reread.clear();
  // isEmpty looks at the layer entries and not at the replica id, which is still set at this
  // point.
  EXPECT_TRUE(reread.isEmpty());
  EXPECT_EQ(reread.getImpl().replica_id, "{R}") << "clear empties the layer entries only";
}

// A server may answer any JSON number where a generation or a time stands:
// one no qint64 holds reads as none (0 for a generation, no date for a
// time, as a missing one), where Qt's unchecked rounding would convert it
// with undefined behaviour; a large number that fits reads as itself.
TEST(Replica_values, a_number_no_qint64_holds_reads_as_none)
{
  // What a time reads as when it holds no date.
  constexpr qint64 no_date = -2;
  // An invalid time is mapped to a marker of its own, since 0 would be the epoch and a number
  // wrongly read as zero would look the same as no date.
  const auto ms_of = [](const QDateTime& time) { return time.isValid() ? time.toMSecsSinceEpoch() : no_date; };
  // Each reader puts the number's text straight into a JSON member and returns what was read, so
  // the parser sees the exact spelling, such as an exponent or a trailing ".0".
  const struct {
    const char* member;
    qint64 none;
    std::function<qint64(const QString&)> read;
  } members[] = {
      {"sync parameters' server generation", 0,
       [](const QString& number) {
         SyncGeodatabaseParameters parameters;
         parameters.fromJson(QStringLiteral(R"({"replicaID":"{AB}","replicaServerGen":%1})").arg(number));
         return parameters.getImpl().replica_server_generation;
       }},
      {"status's layer server generation", 0,
       [](const QString& number) {
         GeodatabaseSyncStatusInfo info;
         info.fromJson(QStringLiteral(R"({"layerServerGens":[{"id":0,"serverGen":%1}]})").arg(number));
         // The default of -1 tells an entry that was dropped from one that was kept with
         // generation 0; the latter is expected.
         return info.layerServerGens().value(0, -1);
       }},
      {"status's submission time", no_date,
       [&](const QString& number) {
         GeodatabaseSyncStatusInfo info;
         info.fromJson(QStringLiteral(R"({"submissionTime":%1})").arg(number));
         return ms_of(info.submissionTime());
       }},
      {"status's last update", no_date,
       [&](const QString& number) {
         GeodatabaseSyncStatusInfo info;
         info.fromJson(QStringLiteral(R"({"lastUpdatedTime":%1})").arg(number));
         return ms_of(info.lastUpdatedTime());
       }},
  };
  // 9223372036854775808 is 2^63, one more than the largest qint64. That largest value, turned into
  // a double, rounds up to 2^63 as well, so a range check on doubles must refuse equality or this
  // number slips through.
  const char* const too_large[] = {"1e300", "-1e300", "9223372036854775808.0"};
  for (const auto& member : members) {
    SCOPED_TRACE(member.member);
    for (const char* number : too_large)
      EXPECT_EQ(member.read(QLatin1String(number)), member.none) << number;
    // Written as a fraction but whole and below 2^53, so a double holds it exactly and each member
    // must return it unchanged. It also needs more than 32 bits.
    EXPECT_EQ(member.read(QStringLiteral("4102444800000.0")), Q_INT64_C(4102444800000));
  }
}

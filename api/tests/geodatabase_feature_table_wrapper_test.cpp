// The QML local table over a real geodatabase file: binding from QML and
// from a json map (by id unless the id is -1), the bound flag of a wrapper
// made around an existing table, the attachment operations with their busy
// refusals, start signals and ignored stray completions, related results
// keyed by decimal ids, and the local feature wrapper's table, symbol and
// conversions.
#include "gdb_test_fixture.h"
#include "quenfel_test_support.h"
#include "test_data_dir.h"

#include <TorvikRuntimeLib/CommonTypes/qml_edit_capabilities.h>
#include <TorvikRuntimeLib/CommonTypes/qml_edit_info.h>
#include <TorvikRuntimeLib/Features/qml_feature_factory.h>
#include <TorvikRuntimeLib/Features/qml_feature_template.h>
#include <TorvikRuntimeLib/Features/qml_feature_type.h>
#include <TorvikRuntimeLib/Features/qml_field.h>
#include <TorvikRuntimeLib/Features/qml_feature_result.h>
#include <TorvikRuntimeLib/Features/qml_feature_table.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_attachment.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_edit_error.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature_table.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol.h>

#include <qt_api/feature_result.h>
#include <qt_api/geodatabase.h>
#include <qt_api/geodatabase_attachment.h>
#include <qt_api/geodatabase_feature.h>
#include <qt_api/geodatabase_feature_table.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QDateTime>
#include <QSignalSpy>

#include <limits>

#include <memory>

using namespace Quenfel_test;

namespace {

// Works on the wells file the base fixture writes. The base's own handles on it are let go first,
// and each test then opens the file through path_, from QML or with a QmlGeodatabase. The tests
// rely on its two tables: layer 0 is Wells and layer 1 is Inspections.
class Quenfel_geodatabase_feature_table : public gdb_test::Wells_geodatabase {
protected:
  void SetUp() override
  {
    gdb_test::Wells_geodatabase::SetUp();
    // The file is to be reached through the wrappers from here on, so the handles used to build it
    // are released.
    wells_.reset();
    cache_.reset();
    path_ = QString::fromStdString(file_);
    load_plugin_with_logging(*engine_);
  }
  // No event loop runs once a test body has ended, so objects given to deleteLater() would stay
  // around. They are deleted here, while the engine still exists.
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Created with the fixture and destroyed after TearDown(), so objects deleted there still have
  // their engine.
  std::unique_ptr<QQmlEngine> engine_ = make_engine();
  QString path_;
};

TEST_F(Quenfel_geodatabase_feature_table, qml_binds_one_by_layer_id_and_reads_its_schema)
{
  QString errors;
  // The table needs both a layer id and a geodatabase to bind; here both come from property
  // assignments in the QML text.
  std::unique_ptr<QObject> object(create(*engine_,
                                         QStringLiteral("import Torvik.Runtime 10.26\n"
                                                        "GeodatabaseFeatureTable {\n"
                                                        "  featureServiceLayerId: 0\n"
                                                        "  geodatabase: Geodatabase { path: \"%1\" }\n"
                                                        "}")
                                             .arg(path_),
                                         &errors));
  ASSERT_NE(object, nullptr) << errors.toStdString();
  auto* table = qobject_cast<QmlGeodatabaseFeatureTable*>(object.get());
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->geodatabaseFeatureTableValid());
  EXPECT_EQ(table->featureTableStatus(), QmlEnums::FeatureTableStatusInitialized);
  // One string checks ten properties in a single evaluation: the table is Wells with 9 fields and
  // 8 rows, then the two field names, 2 types, 3 templates and attachments. The last "true" shows
  // that two reads of spatialReference give the same object, and {} is what json reads as.
  EXPECT_EQ(evaluate(*engine_, object.get(),
                     QStringLiteral("tableName + '|' + fields.length + '|' + numberOfFeatures + '|' + objectIdField + "
                                    "'|' + typeIdField + '|' + featureTypes.length + '|' + featureTemplates.length + "
                                    "'|' + hasAttachments + '|' + (spatialReference === spatialReference) + '|' + "
                                    "JSON.stringify(json)"))
                .toString(),
            QStringLiteral("Wells|9|8|OBJECTID|Kind|2|3|true|true|{}"));
  EXPECT_EQ(table->featureServiceLayerId(), 0);
  EXPECT_EQ(table->geometryType(), QmlEnums::GeometryTypePoint);
  EXPECT_EQ(table->spatialReference()->wkid(), 4326);

  // The table of the wrapper is its own: the wrapper cache finds the wrapper.
  EXPECT_EQ(QmlFeatureTableFactory::create(table->rtFeatureTable(), nullptr), table);
}

TEST_F(Quenfel_geodatabase_feature_table, qml_edits_queries_and_walks_the_result)
{
  QString errors;
  std::unique_ptr<QObject> object(create(*engine_,
                                         QStringLiteral("import Torvik.Runtime 10.26\n"
                                                        "GeodatabaseFeatureTable {\n"
                                                        "  featureServiceLayerId: 0\n"
                                                        "  geodatabase: Geodatabase { path: \"%1\" }\n"
                                                        "}")
                                             .arg(path_),
                                         &errors));
  ASSERT_NE(object, nullptr) << errors.toStdString();
  auto* table = qobject_cast<QmlGeodatabaseFeatureTable*>(object.get());
  // The id comes back as text, with "-1" for a row that could not be added.
  const QString id =
      evaluate(*engine_, object.get(), QStringLiteral("addFeature({ attributes: { Name: 'from qml', Kind: 3 } })"))
          .toString();
  ASSERT_NE(id, QStringLiteral("-1"));
  // Reads the row back by the id just returned, which shows the id is the one the table stored it
  // under.
  EXPECT_EQ(evaluate(*engine_, object.get(), QStringLiteral("feature('%1').attributes.Name").arg(id)).toString(),
            QStringLiteral("from qml"));

  // Watches the status so that the wait below ends with the query; the result is read only after
  // Completed has been checked.
  QSignalSpy features(table, &QmlFeatureTable::queryFeaturesStatusChanged);
  evaluate(*engine_, object.get(), QStringLiteral("queryFeatures({ where: 'Kind = 3', outFields: '*' })"));
  ASSERT_TRUE(features.wait(10000));
  ASSERT_EQ(table->queryFeaturesStatus(), QmlEnums::QueryFeaturesStatusCompleted);
  QString error;
  // Two rows have Kind 3. sort() compares the null name as the text "null", which comes after
  // "from qml", and join() writes null as nothing, so the string ends in a bare comma.
  EXPECT_EQ(evaluate(*engine_, object.get(),
                     QStringLiteral("var names = []; queryFeaturesResult.iterator.each(function (f) { "
                                    "names.push(f.attributes.Name) }); names.sort().join(',')"),
                     &error)
                .toString(),
            QStringLiteral("from qml,"))
      << "the new row and the fixture's row 6, whose name is null; " << error.toStdString();
}

// The id takes precedence over the name. A missing id counts as 0, so the name is consulted only
// when the map says -1 outright.
TEST_F(Quenfel_geodatabase_feature_table, a_json_map_binds_by_id_unless_the_id_is_minus_one)
{
  QmlGeodatabase geodatabase;
  geodatabase.setPath(path_);
  ASSERT_TRUE(geodatabase.isValid());
  const QVariant database = QVariant::fromValue<QObject*>(&geodatabase);
  // table_name is the table expected to be bound, and is empty when none should be.
  struct Case {
    const char* what;
    QVariantMap json;
    bool bound;
    const char* table_name;
  };
  // The first row names Inspections and still gets Wells, because the missing id stands for layer
  // 0. The second adds the id -1 and gets Inspections.
  const Case cases[] = {
      {"a name without an id binds the id 0", {{"geodatabase", database}, {"layerName", "Inspections"}}, true, "Wells"},
      {"a name with the id -1",
       {{"geodatabase", database}, {"layerId", -1}, {"layerName", "Inspections"}},
       true,
       "Inspections"},
      {"an id", {{"geodatabase", database}, {"layerId", 1}}, true, "Inspections"},
      {"neither", {{"geodatabase", database}, {"layerId", -1}}, false, ""},
      {"an id the file lacks", {{"geodatabase", database}, {"layerId", 7}}, false, ""},
      {"no geodatabase", {{"layerId", 0}}, false, ""},
  };
  for (const Case& c : cases) {
    // Adds the case's description to a failure message, since all cases share the same assertions.
    SCOPED_TRACE(c.what);
    QmlGeodatabaseFeatureTable table(c.json, nullptr);
    EXPECT_EQ(table.geodatabaseFeatureTableValid(), c.bound);
    // An unbound table has an empty name, which compares equal to the "" of its case.
    EXPECT_EQ(table.tableName(), QString::fromLatin1(c.table_name));
    if (c.bound) {
      // There are two wrapper objects over one runtime geodatabase, so the file is shared and not
      // opened a second time.
      EXPECT_EQ(table.featureTableStatus(), QmlEnums::FeatureTableStatusInitialized);
      // The geodatabase is read anew over the table's own.
      EXPECT_NE(table.geodatabase(), &geodatabase);
      EXPECT_EQ(table.geodatabase()->rtGeodatabase(), geodatabase.rtGeodatabase());
    }
  }

  // A table with nothing set, to see which signals a map sends when it cannot bind.
  QmlGeodatabaseFeatureTable table;
  QSignalSpy id(&table, &QmlGeodatabaseFeatureTable::featureServiceLayerIdChanged);
  QSignalSpy changed(&table, &QmlGeodatabaseFeatureTable::geodatabaseChanged);
  table.setJson({{"layerId", -1}});
  EXPECT_EQ(id.count(), 1) << "told even when nothing was bound";
  EXPECT_EQ(changed.count(), 1);
  // Runs the pending deletions while geodatabase is still in scope, rather than leaving them to
  // TearDown().
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A script's layer id is truncated as the featureServiceLayerId property
// takes it, where it was rounded, and one no int holds is no id (a name,
// when given, finds the table), where NaN bound layer 0.
TEST_F(Quenfel_geodatabase_feature_table, a_json_layer_id_is_truncated_and_one_no_int_holds_is_none)
{
  QmlGeodatabase geodatabase;
  geodatabase.setPath(path_);
  ASSERT_TRUE(geodatabase.isValid());
  const QVariant database = QVariant::fromValue<QObject*>(&geodatabase);
  // NaN has no integer value, so it must be caught before the number is converted to an int.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The numbers are chosen so that a wrong conversion picks a wrong table. Rounding would turn 0.7
  // into 1 and 1.9 into 2, while truncation gives 0 and 1. 4294967297 is 2^32 + 1, so cutting it
  // to 32 bits would give 1 and bind Inspections instead of nothing.
  const struct {
    const char* what;
    QVariantMap json;
    const char* table_name;
    bool refused;
  } cases[] = {
      {"0.7 is layer 0", {{"geodatabase", database}, {"layerId", 0.7}}, "Wells", false},
      {"1.9 is layer 1", {{"geodatabase", database}, {"layerId", 1.9}}, "Inspections", false},
      {"NaN", {{"geodatabase", database}, {"layerId", nan}}, "", true},
      {"NaN and a name",
       {{"geodatabase", database}, {"layerId", nan}, {"layerName", "Inspections"}},
       "Inspections",
       true},
      {"an infinity", {{"geodatabase", database}, {"layerId", -std::numeric_limits<double>::infinity()}}, "", true},
      {"past an int", {{"geodatabase", database}, {"layerId", 4294967297.0}}, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case, so a message logged by one case cannot satisfy the next.
    Log_capture log;
    QmlGeodatabaseFeatureTable table(c.json, nullptr);
    EXPECT_EQ(table.tableName(), QString::fromLatin1(c.table_name));
    // Tests the first character of the expected name: an empty name means the table must be
    // unbound.
    EXPECT_EQ(table.geodatabaseFeatureTableValid(), *c.table_name != 0);
    // The message is independent of the outcome: NaN with a name logs it and still binds
    // Inspections by name.
    EXPECT_EQ(log.contains(QStringLiteral("Invalid layer id")), c.refused);
  }
}

// A wrapper made by the factory already has a working table, yet its bound flag stays false until
// a setter of the wrapper does the binding.
TEST_F(Quenfel_geodatabase_feature_table, a_wrapper_around_an_existing_table_is_unbound_until_bound_through_it)
{
  QmlGeodatabase geodatabase;
  geodatabase.setPath(path_);
  // The table is reached through the geodatabase, which stays in scope for the whole test.
  Gavlin::GeodatabaseFeatureTable* api = geodatabase.rtGeodatabase()->geodatabaseFeatureTableByLayerId(0);
  ASSERT_NE(api, nullptr);
  auto* table = qobject_cast<QmlGeodatabaseFeatureTable*>(QmlFeatureTableFactory::create(api, nullptr));
  ASSERT_NE(table, nullptr);
  // The flag and the status disagree on purpose here: not bound through the wrapper, but the table
  // below it is ready.
  EXPECT_FALSE(table->geodatabaseFeatureTableValid());
  EXPECT_EQ(table->featureTableStatus(), QmlEnums::FeatureTableStatusInitialized);
  EXPECT_EQ(table->geodatabase()->rtGeodatabase(), geodatabase.rtGeodatabase()) << "adopted, not opened again";

  QSignalSpy valid(table, &QmlGeodatabaseFeatureTable::geodatabaseFeatureTableValidChanged);
  QSignalSpy id(table, &QmlGeodatabaseFeatureTable::featureServiceLayerIdChanged);
  // Layer 0 is the layer it already wraps. The call still binds, using the adopted geodatabase,
  // and sends one signal for the flag and one for the id.
  table->setFeatureServiceLayerId(0);
  EXPECT_TRUE(table->geodatabaseFeatureTableValid());
  EXPECT_EQ(valid.count(), 1);
  EXPECT_EQ(id.count(), 1);
  table->setGeodatabase(nullptr);
  EXPECT_NE(table->geodatabase(), nullptr) << "a null geodatabase changes nothing";
}

// A table bound to the file, with attachment operations to follow.
class Quenfel_geodatabase_table_operations : public Quenfel_geodatabase_feature_table {
protected:
  void SetUp() override
  {
    // The base sets path_, which the geodatabase needs on the next line.
    Quenfel_geodatabase_feature_table::SetUp();
    geodatabase_.setPath(path_);
    // The geodatabase goes into the map as a QObject pointer, so geodatabase_ stays owned by the
    // fixture.
    table_ = std::make_unique<QmlGeodatabaseFeatureTable>(
        QVariantMap{{"geodatabase", QVariant::fromValue<QObject*>(&geodatabase_)}, {"layerId", 0}}, nullptr);
    // A fatal failure in SetUp() makes the framework skip the test body, so the tests can use
    // table_ without checking it.
    ASSERT_TRUE(table_->geodatabaseFeatureTableValid());
  }
  void TearDown() override
  {
    // The table goes first, so that deletions it posts are carried out by the base's TearDown().
    table_.reset();
    Quenfel_geodatabase_feature_table::TearDown();
  }

  // Declared before table_, so it would also be destroyed after it if the reset in TearDown() were
  // not reached.
  QmlGeodatabase geodatabase_;
  std::unique_ptr<QmlGeodatabaseFeatureTable> table_;
};

// Takes one attachment through its whole life on row 3: added, listed with its size and id, then
// fetched back by that id.
TEST_F(Quenfel_geodatabase_table_operations, attachments_are_added_listed_and_retrieved)
{
  QmlGeodatabaseAttachment attachment;
  attachment.rtAttachment()->setName(QStringLiteral("note.txt"));
  attachment.rtAttachment()->setContentType(QStringLiteral("text/plain"));
  attachment.rtAttachment()->setData(QByteArray("hello"));

  QSignalSpy added(table_.get(), &QmlGeodatabaseFeatureTable::addAttachmentStatusChanged);
  Log_capture log;
  // Starts the operation and signals during the call itself. The count is 1 before any event has
  // been processed, and the completion is the second signal.
  table_->addAttachment(QStringLiteral("3"), &attachment);
  EXPECT_EQ(table_->addAttachmentStatus(), QmlEnums::AttachmentEditStatusInProgress);
  EXPECT_EQ(added.count(), 1) << "the start is told, so bindings see InProgress";
  // Refused while the first add is running: a message is logged, but neither the status nor the
  // signal count changes.
  table_->addAttachment(QStringLiteral("3"), &attachment);
  EXPECT_EQ(added.count(), 1);
  EXPECT_TRUE(log.contains("There is an addAttachment operation currently in progress."));
  // The null argument gets its own message even though an add is still in progress.
  table_->addAttachment(QStringLiteral("3"), nullptr);
  EXPECT_TRUE(log.contains("GeodatabaseAttachment is null"));

  // The start signal has already been recorded, so this wait can only be ended by a later one, the
  // completion.
  ASSERT_TRUE(added.wait(10000));
  EXPECT_EQ(table_->addAttachmentStatus(), QmlEnums::AttachmentEditStatusCompleted);
  // The result wrapper is taken over by the test, which deletes it.
  std::unique_ptr<QmlAttachmentEditResult> result(table_->addAttachmentResult());
  EXPECT_TRUE(result->isSuccess());

  QSignalSpy infos(table_.get(), &QmlGeodatabaseFeatureTable::queryAttachmentInfosStatusChanged);
  table_->queryAttachmentInfos(QStringLiteral("3"));
  // The query signals its start in the same way as the add.
  EXPECT_EQ(infos.count(), 1);
  ASSERT_TRUE(infos.wait(10000));
  ASSERT_EQ(table_->attachmentInfos().size(), 1);
  const QVariantMap info = table_->attachmentInfos().at(0).toMap();
  EXPECT_EQ(info.value("name"), QVariant("note.txt"));
  EXPECT_EQ(info.value("contentType"), QVariant("text/plain"));
  // The five bytes of "hello".
  EXPECT_EQ(info.value("size").toLongLong(), 5);
  // The id stays a 64-bit integer inside the variant. As a double it would lose exactness above
  // 2^53.
  EXPECT_EQ(info.value("attachmentId").userType(), qMetaTypeId<qint64>());

  QSignalSpy retrieved(table_.get(), &QmlGeodatabaseFeatureTable::retrieveAttachmentStatusChanged);
  // Before the first retrieval there is no attachment to wrap, and the property reads as null.
  EXPECT_EQ(table_->retrieveAttachmentResult(), nullptr);
  // Both ids are passed as decimal text, so the numeric id from the info map is converted first.
  table_->retrieveAttachment(QStringLiteral("3"), QString::number(info.value("attachmentId").toLongLong()));
  ASSERT_TRUE(retrieved.wait(10000));
  EXPECT_EQ(table_->retrieveAttachmentStatus(), QmlEnums::RetrieveAttachmentStatusCompleted);
  // Each read makes a new wrapper that the reader must delete, hence two owners. The attachment
  // behind them is one and the same and does not go with either alone.
  std::unique_ptr<QmlGeodatabaseAttachment> first(table_->retrieveAttachmentResult());
  std::unique_ptr<QmlGeodatabaseAttachment> second(table_->retrieveAttachmentResult());
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->rtAttachment(), second->rtAttachment()) << "both share the one retrieved attachment";
  EXPECT_EQ(first->rtAttachment()->data(), QByteArray("hello"));
}

TEST_F(Quenfel_geodatabase_table_operations, a_failed_update_is_errored_and_stray_completions_are_ignored)
{
  QmlGeodatabaseAttachment attachment;
  attachment.rtAttachment()->setName(QStringLiteral("x.bin"));
  attachment.rtAttachment()->setData(QByteArray("x"));

  // A completion of an operation the wrapper did not start.
  QSignalSpy updated(table_.get(), &QmlGeodatabaseFeatureTable::updateAttachmentStatusChanged);
  // Emitted on the runtime table directly, as if someone else had updated an attachment through
  // it. The wrapper is Ready and so takes no notice.
  emit table_->rtGeodatabaseFeatureTable()->updateAttachmentComplete(Gavlin::AttachmentEditResult());
  EXPECT_EQ(updated.count(), 0);
  EXPECT_EQ(table_->updateAttachmentStatus(), QmlEnums::AttachmentEditStatusReady);

  // Row 3 has no attachment 999, so the update runs and fails.
  table_->updateAttachment(QStringLiteral("3"), QStringLiteral("999"), &attachment);
  // Two signals are due, the start and the end. If the end came during the call, the count is
  // already 2 and a wait would run into its timeout; otherwise it waits for the second.
  ASSERT_TRUE(updated.count() >= 2 || updated.wait(10000));
  EXPECT_EQ(table_->updateAttachmentStatus(), QmlEnums::AttachmentEditStatusErrored);
  // A failed update still leaves a result to read, one that reports no success.
  std::unique_ptr<QmlAttachmentEditResult> result(table_->updateAttachmentResult());
  EXPECT_FALSE(result->isSuccess());
}

// Unlike the attachment operations, related queries have their completions applied whether or not
// the wrapper started one.
TEST_F(Quenfel_geodatabase_table_operations, related_results_are_keyed_by_decimal_ids_in_any_state)
{
  QSignalSpy related(table_.get(), &QmlGeodatabaseFeatureTable::queryRelatedStatusChanged);
  QMap<qint64, Gavlin::FeatureResult*> results;
  // 9007199254740993 is 2^53 + 1, which a double cannot hold: a script number would become
  // 9007199254740992. Keys made of text keep every digit.
  results.insert(9007199254740993LL, new Gavlin::FeatureResult());
  results.insert(2, new Gavlin::FeatureResult());
  emit table_->rtGeodatabaseFeatureTable()->queryRelatedComplete(results);
  EXPECT_EQ(related.count(), 1) << "applied although no query was started";
  EXPECT_EQ(table_->queryRelatedStatus(), QmlEnums::QueryRelatedStatusCompleted);
  // The map orders its keys as text; "2" comes first because '2' sorts before '9'.
  EXPECT_EQ(table_->relatedResults().keys(), (QStringList{"2", "9007199254740993"}));
  EXPECT_NE(qobject_cast<QmlFeatureResult*>(table_->relatedResults().value("2").value<QObject*>()), nullptr);

  // The error is applied without a started query as well. It changes the status and the text and
  // leaves the two results of the previous completion in place.
  emit table_->rtGeodatabaseFeatureTable()->queryRelatedError(QStringLiteral("no relationship"));
  EXPECT_EQ(table_->queryRelatedStatus(), QmlEnums::QueryRelatedStatusErrored);
  EXPECT_EQ(table_->relatedError(), QStringLiteral("no relationship"));
  EXPECT_EQ(table_->relatedResults().size(), 2) << "the results stay";

  Log_capture log;
  table_->queryRelated(QVariantMap{{"objectIds", QVariantList{1}}, {"relationshipId", 3}});
  EXPECT_EQ(table_->queryRelatedStatus(), QmlEnums::QueryRelatedStatusInProgress);
  // Blocked because the first query is still running, so what the empty map holds does not matter.
  table_->queryRelated(QVariantMap{});
  EXPECT_TRUE(log.contains("queryRelated blocked. There is a queryRelated operation currently in progress."));
  // Lets the query that was really started report back before the table is torn down.
  ASSERT_TRUE(related.wait(10000));
}

// A new feature knows its table from the start, before it has been added. Adding it changes who
// owns the runtime feature, which the last part of the test checks through QObject parents.
TEST_F(Quenfel_geodatabase_table_operations, new_features_are_local_and_belong_to_the_table)
{
  // Attributes and geometry are given as maps, as a script would pass them. The null parent leaves
  // the wrapper, and at first the feature, to the test.
  std::unique_ptr<QmlGeodatabaseFeature> feature(table_->createNewFeature(
      QVariantMap{{"Name", "new"}}, QVariantMap{{"x", 1}, {"y", 2}, {"spatialReference", QVariantMap{{"wkid", 4326}}}},
      nullptr));
  ASSERT_NE(feature, nullptr);
  EXPECT_EQ(feature->attributeValue("Name"), QVariant("new"));
  EXPECT_EQ(feature->table(), table_.get()) << "the table's one wrapper";
  EXPECT_EQ(feature->table(), feature->table());
  EXPECT_EQ(feature->symbol(), nullptr) << "the layer's renderer has no symbol";

  // Passes the wrapper itself, not a map, so the table takes in the wrapper's own runtime feature.
  const QString id = table_->addFeature(QVariant::fromValue<QObject*>(feature.get()));
  EXPECT_NE(id, QStringLiteral("-1"));
  EXPECT_TRUE(table_->checkFeatureExists(id.toULongLong()));
  std::unique_ptr<QmlEditCapabilities> capabilities(
      table_->editCapabilities(QVariant::fromValue<QObject*>(feature.get())));
  EXPECT_NE(capabilities, nullptr);
  {
    // The file tracks no changes: the edit lists read empty instead of
    // throwing into the engine.
    Log_capture log;
    // Each of the three lists is read in C++ first, where an escaping exception would end the
    // test.
    EXPECT_TRUE(table_->addedFeatures().isEmpty());
    EXPECT_TRUE(table_->updatedFeatures().isEmpty());
    EXPECT_TRUE(table_->deletedFeatures().isEmpty());
    EXPECT_TRUE(log.contains("Change tracking is not enabled"));
    // Read again from script: two empty lists give 0 + 0, and no exception has passed through the
    // engine.
    EXPECT_EQ(evaluate(*engine_, table_.get(), QStringLiteral("addedFeatures.length + deletedFeatures.length")),
              QVariant(0));
  }

  // Without a parent the public feature goes with its wrapper, unless a
  // table took it over by adding it.
  std::unique_ptr<QmlGeodatabaseFeature> bare(table_->createNewFeature());
  ASSERT_NE(bare, nullptr);
  // Never added, so the wrapper is the parent and deletes the runtime feature with itself.
  EXPECT_EQ(bare->rtFeature()->parent(), bare.get());
  EXPECT_EQ(feature->rtFeature()->parent(), nullptr) << "added: the table's now";
  // Declared before the wrapper and so destroyed after it. The runtime feature is the owner's
  // child and stays alive until then.
  QObject owner;
  std::unique_ptr<QmlGeodatabaseFeature> owned(table_->createNewFeature(&owner));
  EXPECT_EQ(owned->rtFeature()->parent(), &owner);
}

// Templates and types both supply default attributes for a new feature; the geometry is passed in
// separately.
TEST_F(Quenfel_geodatabase_table_operations, features_from_templates_and_types)
{
  QQmlListProperty<QmlFeatureTemplate> templates = table_->featureTemplates();
  ASSERT_EQ(templates.count(&templates), 3);
  // The index counts from 0, so this is the second template despite the variable's name. Its
  // default name is the "new well" expected below.
  std::unique_ptr<QmlFeatureTemplate> first(templates.at(&templates, 1));
  const QVariantMap point{{"x", 1}, {"y", 2}, {"spatialReference", QVariantMap{{"wkid", 4326}}}};
  std::unique_ptr<QmlGeodatabaseFeature> fromTemplate(table_->createFeatureWithTemplate(first.get(), point));
  ASSERT_NE(fromTemplate, nullptr);
  EXPECT_EQ(fromTemplate->attributeValue("Name"), QVariant("new well"));
  // 86400000 milliseconds are exactly one day, so the expected value is 2 January 1970, midnight
  // UTC. The comparison is on a QDateTime, which the typed read makes from the stored number.
  EXPECT_EQ(fromTemplate->typedAttributeValue("Drilled").toDateTime(),
            QDateTime::fromMSecsSinceEpoch(86400000, Qt::UTC))
      << "typed against the table's date field";
  EXPECT_EQ(fromTemplate->table(), table_.get());

  QQmlListProperty<QmlFeatureType> types = table_->featureTypes();
  ASSERT_EQ(types.count(&types), 2);
  // The first type; its defaults set Depth to 40.
  std::unique_ptr<QmlFeatureType> water(types.at(&types, 0));
  std::unique_ptr<QmlGeodatabaseFeature> fromType(table_->createFeatureWithType(water.get(), point));
  ASSERT_NE(fromType, nullptr);
  EXPECT_EQ(fromType->attributeValue("Depth").toDouble(), 40);
  // Without a type or a template there is nothing to take defaults from, and the answer is null
  // instead of a bare feature.
  EXPECT_EQ(table_->createFeatureWithType(nullptr, point), nullptr);
  EXPECT_EQ(table_->createFeatureWithTemplate(nullptr, point), nullptr);

  // Types are looked up by their id as text, here "2", and not by their position in the list.
  std::unique_ptr<QmlFeatureType> byId(table_->featureType(QStringLiteral("2")));
  EXPECT_EQ(byId->name(), QStringLiteral("Oil"));
  std::unique_ptr<QmlField> depth(table_->field(QStringLiteral("Depth")));
  EXPECT_EQ(depth->fieldType(), QmlEnums::FieldTypeDouble);
}

TEST_F(Quenfel_geodatabase_table_operations, edit_info_reads_the_layers_edit_fields_of_a_map)
{
  // The layer names Creator and Created as its creation fields.
  const QVariantMap feature{{"attributes", QVariantMap{{"Creator", "ann"}, {"Created", 1400000000000LL}}}};
  // The action type selects which pair of fields is read; for a creation these are Creator and
  // Created.
  std::unique_ptr<QmlEditInfo> created(table_->editInfo(feature, QmlEnums::ActionTypeCreation));
  EXPECT_EQ(created->userId(), QStringLiteral("ann"));
  // The date is given as its milliseconds in decimal text, unchanged from the attribute.
  EXPECT_EQ(created->dateValue(), QStringLiteral("1400000000000"));
  // The number 7 cannot be read as a feature. The caller still gets an object, with an empty user,
  // so it need not test for null.
  std::unique_ptr<QmlEditInfo> none(table_->editInfo(QVariant(7), QmlEnums::ActionTypeEdit));
  EXPECT_TRUE(none->userId().isEmpty()) << "no feature, no editor";
  // The table is the parent and deletes it, unlike the objects above that the test holds in
  // unique_ptr.
  EXPECT_EQ(table_->spatialReference()->parent(), table_.get()) << "made once, the table's child";
}

// Builds its own file, because the layer of the shared fixture has a renderer without a symbol and
// symbol() reads null there.
TEST(Quenfel_geodatabase_feature, the_symbol_is_a_new_wrapper_at_every_read)
{
  // The wells layer with a renderer that has a symbol.
  QTemporaryDir folder;
  const std::string file = QDir(folder.path()).filePath(QStringLiteral("drawn.geodatabase")).toStdString();
  // Takes the same layer description and replaces only its drawing info, so the schema stays that
  // of the wells layer.
  QJsonObject json = QJsonDocument::fromJson(
                         QByteArray::fromStdString(gdb_test::read_text(GDB_FEATURE_CACHE_DATA_DIR "/wells_layer.json")))
                         .object();
  json["drawingInfo"] =
      QJsonObject{{"renderer", QJsonObject{{"type", "simple"},
                                           {"symbol", QJsonObject{{"type", "wexoSMS"},
                                                                  {"style", "wexoSMSCircle"},
                                                                  {"color", QJsonArray{255, 0, 0, 255}},
                                                                  {"size", 8}}}}}};
  const std::string layer = QJsonDocument(json).toJson().toStdString();
  {
    // The inner block closes the cache before the file is opened again through the runtime
    // geodatabase below.
    auto cache = gdb_test::Feature_cache::create(file, false);
    cache->insert_feature_source(std::make_shared<Wexo_ostrel::Common::JSON_object>(layer), 0, nullptr);
  }
  Gavlin::Geodatabase geodatabase(QString::fromStdString(file));
  // The layer was inserted under the id 0, the one asked for here.
  auto* table = qobject_cast<QmlGeodatabaseFeatureTable*>(
      QmlFeatureTableFactory::create(geodatabase.geodatabaseFeatureTableByLayerId(0), nullptr));
  ASSERT_NE(table, nullptr);
  std::unique_ptr<QmlGeodatabaseFeature> feature(table->createNewFeature());
  ASSERT_NE(feature, nullptr);
  // Each read gives a wrapper the caller has to delete, so a and b are owned separately. The table
  // wrapper read below is shared and is not deleted by its reader.
  std::unique_ptr<QmlSymbol> a(feature->symbol());
  std::unique_ptr<QmlSymbol> b(feature->symbol());
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->symbolType(), QmlEnums::SymbolTypeSimpleMarkerSymbol);
  EXPECT_EQ(feature->table(), table) << "the same table wrapper at every read";
}

// The runtime feature can be deleted before its wrapper. The wrapper must notice this and answer
// with null or empty values instead of following the old pointer.
TEST(Quenfel_geodatabase_feature, a_feature_forgets_its_table_when_it_goes)
{
  auto* api = new Gavlin::GeodatabaseFeature();
  QmlGeodatabaseFeature feature(api, nullptr);
  EXPECT_EQ(feature.table(), nullptr) << "a feature of no table";
  // Deleted behind the wrapper's back; from here on the wrapper has no feature.
  delete api;
  EXPECT_EQ(feature.rtFeature(), nullptr);
  EXPECT_EQ(feature.symbol(), nullptr);
  EXPECT_TRUE(feature.attributes().isEmpty());
  // With no feature to write to, the map is dropped and attributes() stays empty.
  feature.setJson({{"attributes", QVariantMap{{"a", 1}}}});
  EXPECT_TRUE(feature.attributes().isEmpty()) << "writes are ignored";
}

// The conversion accepts a map or a wrapper and answers null for other values such as a number or
// a text.
TEST(Quenfel_geodatabase_feature, qml_values_become_local_features)
{
  QObject owner;
  EXPECT_EQ(QmlGeodatabaseFeature::rtGeodatabaseFeature(QVariant(42), &owner), nullptr);
  EXPECT_EQ(QmlGeodatabaseFeature::rtGeodatabaseFeature(QVariant("text"), &owner), nullptr);

  // A map makes a new feature, and the second argument becomes its parent, so it is deleted
  // together with owner.
  Gavlin::GeodatabaseFeature* read =
      QmlGeodatabaseFeature::rtGeodatabaseFeature(QVariant(QVariantMap{{"attributes", QVariantMap{{"a", 1}}}}), &owner);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->parent(), &owner);
  EXPECT_EQ(read->attributeValue("a"), QVariant(1));
  // The map has no geometry, which reads as an empty geometry and not as an error.
  EXPECT_TRUE(read->geometry().isEmpty());

  QmlGeodatabaseFeature wrapper;
  // No new feature is made for a wrapper: the pointer is the one the wrapper already holds.
  EXPECT_EQ(QmlGeodatabaseFeature::rtGeodatabaseFeature(QVariant::fromValue<QObject*>(&wrapper), &owner),
            wrapper.rtGeodatabaseFeature())
      << "a wrapper gives its own feature";

  std::unique_ptr<QmlFeature> byName(QmlFeatureFactory::create(QStringLiteral("GeodatabaseFeature"), {}, nullptr));
  EXPECT_NE(qobject_cast<QmlGeodatabaseFeature*>(byName.get()), nullptr);
  // The plain name "Feature" gives null, so a caller of the factory has to check what it gets.
  EXPECT_EQ(QmlFeatureFactory::create(QStringLiteral("Feature"), {}, nullptr), nullptr);
}

} // namespace

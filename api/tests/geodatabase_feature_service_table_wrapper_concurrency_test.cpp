// The QML service table over the local test service: settings fixed by
// initialisation, the query and apply operations with their statuses, which
// completions count, and the factory and cache handing out this wrapper for
// service tables.
#include "quenfel_test_support.h"
#include "service_table_fixture.h"
#include "wait_until.h"

#include <TorvikRuntimeLib/CommonTypes/qml_query.h>
#include <TorvikRuntimeLib/Features/qml_feature_result.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_edit_error.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature_service_table.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>
#include <TorvikRuntimeLib/Models/qml_geodatabase_attachment_model.h>

#include <qt_api/feature_result.h>
#include <qt_api/geodatabase_feature.h>
#include <qt_api/geometry/point.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Quenfel_test;
using Gavlin_test::Http_response;
using service_table_test::page;
using service_table_test::wait_for;

namespace {

// Each test starts with a fresh engine and a service that already answers two requests: the
// layer's description and a query with two rows. The tests drive the wrapper by direct calls or by
// script through evaluate(), and hear of completions through signals, so a spy is made before the
// call it watches. Some tests route a further answer, or a new one for the same path, before they
// start the operation that asks for it.
class Quenfel_service_table_concurrency : public service_table_test::Service_table {
protected:
  void SetUp() override
  {
    // service_ and the layer paths come from the base, so its set-up runs before anything is
    // routed.
    Service_table::SetUp();
    load_plugin_with_logging(*engine_);
    // This is the one request the initialisation is expected to make; a later test counts it.
    service_.route(layer_path(), Http_response::json(service_table_test::layer_description()));
    // The rows carry the object ids 1 and 2. The counts of 2 and the lookup of feature "1" in the
    // tests below rest on this page.
    service_.route(layer_path(QStringLiteral("/query")),
                   Http_response::json(page({{1, QStringLiteral("one"), 10, 10}, {2, QStringLiteral("two"), 20, 20}})));
  }

  // A wrapper over the service, initialised through QML's call.
  std::unique_ptr<QmlGeodatabaseFeatureServiceTable> initialized()
  {
    auto table = std::make_unique<QmlGeodatabaseFeatureServiceTable>();
    table->setUrl(QUrl(layer_url()));
    // Made before initialize() so that no change is missed. Its wait(100) below also runs the
    // event loop, without which the reply could not be delivered.
    QSignalSpy status(table.get(), &QmlFeatureTable::featureTableStatusChanged);
    table->initialize();
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning void
    // and this one returns the table. A test therefore goes on with the table even when it did not
    // initialise.
    EXPECT_TRUE(gavlin_test::wait_until(
        "the table to initialise",
        [&] { return table->featureTableStatus() == QmlEnums::FeatureTableStatusInitialized; },
        [&] { status.wait(100); }));
    // Checked again to print the table's own error text, which the wait above does not give.
    EXPECT_EQ(table->featureTableStatus(), QmlEnums::FeatureTableStatusInitialized)
        << table->initializationError().toStdString();
    return table;
  }

  // Queries every row into the table's cache.
  void load(QmlGeodatabaseFeatureServiceTable& table)
  {
    QSignalSpy done(&table, &QmlGeodatabaseFeatureServiceTable::queryServiceFeaturesStatusChanged);
    // The query lives on this stack frame and is passed as a plain QObject pointer. Waiting for
    // the completion before returning keeps it alive for the whole operation.
    QmlQuery query;
    query.setWhere(QStringLiteral("1=1"));
    table.queryServiceFeatures(QVariant::fromValue<QObject*>(&query));
    // A fatal failure here leaves load() only; the calling test carries on with its next line.
    ASSERT_TRUE(wait_for(done));
    ASSERT_EQ(table.queryServiceFeaturesStatus(), QmlEnums::QueryFeaturesStatusCompleted);
  }

  // A member, so it outlives the wrappers and QML objects that the test bodies hold in local
  // variables.
  std::unique_ptr<QQmlEngine> engine_ = make_engine();
};

// Two groups of setters are told apart by counting signals. The ones that initialisation fixes
// notify at each write shown here, even of the same value, while the others compare first. The
// signals come during the setter call, so no waiting is needed.
TEST_F(Quenfel_service_table_concurrency, settings_before_initialization_always_notify)
{
  QmlGeodatabaseFeatureServiceTable table;
  EXPECT_FALSE(table.isValid());
  QSignalSpy url(&table, &QmlGeodatabaseFeatureServiceTable::urlChanged);
  QSignalSpy valid(&table, &QmlGeodatabaseFeatureServiceTable::validChanged);
  table.setUrl(QUrl(layer_url()));
  EXPECT_TRUE(table.isValid()) << "valid as soon as a URL is set";
  // The same URL again: two writes give two urlChanged and two validChanged, though neither value
  // differs the second time.
  table.setUrl(QUrl(layer_url()));
  EXPECT_EQ(url.count(), 2);
  EXPECT_EQ(valid.count(), 2);
  EXPECT_EQ(table.url(), QUrl(layer_url()));

  QSignalSpy symbology(&table, &QmlGeodatabaseFeatureServiceTable::useAdvancedSymbologyChanged);
  // Writes the current value back, which still counts as one notification.
  table.setUseAdvancedSymbology(table.useAdvancedSymbology());
  EXPECT_EQ(symbology.count(), 1);

  // Not fixed by initialisation: notify on a change only.
  QSignalSpy expression(&table, &QmlGeodatabaseFeatureServiceTable::definitionExpressionChanged);
  QSignalSpy buffer(&table, &QmlGeodatabaseFeatureServiceTable::bufferFactorChanged);
  // The first write changes the expression and notifies; the second finds it equal and stays
  // silent, hence a count of 1.
  table.setDefinitionExpression(QStringLiteral("STATUS = 1"));
  table.setDefinitionExpression(QStringLiteral("STATUS = 1"));
  // Writing the factor's own value is silent and adding 1.0 is a change, so the two calls give one
  // signal.
  table.setBufferFactor(table.bufferFactor());
  table.setBufferFactor(table.bufferFactor() + 1.0);
  EXPECT_EQ(expression.count(), 1);
  EXPECT_EQ(buffer.count(), 1);

  // The given spatial reference becomes the one the property reads.
  QmlSpatialReference reference(Gavlin::SpatialReference(3857), nullptr);
  QSignalSpy spatial(&table, &QmlGeodatabaseFeatureServiceTable::spatialReferenceChanged);
  // One signal is expected from the two calls together, null first and then a real reference.
  table.setSpatialReference(nullptr);
  table.setSpatialReference(&reference);
  EXPECT_EQ(spatial.count(), 1);
  // Compares pointers: the property hands back the very object it was given, not an equal one.
  EXPECT_EQ(table.spatialReference(), &reference);
}

// After initialisation the same setters must refuse: the value stays, no signal is sent and a
// message is logged.
TEST_F(Quenfel_service_table_concurrency, initialization_fixes_the_settings)
{
  auto table = initialized();
  // Captured from here on, so the messages found below come from the refused calls and not from
  // the initialisation.
  Log_capture log;
  QSignalSpy url(table.get(), &QmlGeodatabaseFeatureServiceTable::urlChanged);
  QSignalSpy symbology(table.get(), &QmlGeodatabaseFeatureServiceTable::useAdvancedSymbologyChanged);
  QSignalSpy spatial(table.get(), &QmlGeodatabaseFeatureServiceTable::spatialReferenceChanged);
  // An address different from the current one, so that a write getting through would show in
  // url().
  table->setUrl(QUrl(QStringLiteral("http://127.0.0.1:1/other/FeatureServer/0")));
  table->setUseAdvancedSymbology(!table->useAdvancedSymbology());
  // Null is refused with a message too, so the check for an initialised table does not depend on
  // the argument.
  table->setSpatialReference(nullptr);
  table->initialize();
  EXPECT_EQ(table->url(), QUrl(layer_url()));
  // Counts cannot be negative, so a sum of 0 means that each of the three is 0.
  EXPECT_EQ(url.count() + symbology.count() + spatial.count(), 0);
  EXPECT_TRUE(
      log.contains(QStringLiteral("Cannot set the URL on an already initialized GeodatabaseFeatureServiceTable")));
  EXPECT_TRUE(log.contains(QStringLiteral("Cannot set advanced symbology on an already initialized")));
  EXPECT_TRUE(log.contains(QStringLiteral("Cannot set the SpatialReference on an already initialized")));
  EXPECT_TRUE(log.contains(QStringLiteral("Already initialized")));
  // The single request is the one initialized() caused.
  EXPECT_EQ(service_.count(layer_path()), 1) << "a second initialize asks nothing";
}

TEST_F(Quenfel_service_table_concurrency, query_service_features_reports_result_and_error)
{
  auto table = initialized();
  load(*table);
  // The test takes ownership of the result wrapper it reads, as it does again at the end.
  std::unique_ptr<QmlFeatureResult> result(table->queryServiceFeaturesResult());
  ASSERT_NE(result, nullptr);
  // The feature count reaches QML as decimal text, not as a number.
  EXPECT_EQ(result->featureCount(), QStringLiteral("2"));
  // The queried rows are also in the table itself, not only in the result.
  EXPECT_EQ(table->rtServiceTable()->numberOfFeatures(), 2);

  // A second query while one runs is refused; the service's error ends
  // the running one as Errored with the message, the last result kept.
  service_.route(layer_path(QStringLiteral("/query")),
                 Http_response::json("{\"error\":{\"code\":400,\"message\":\"Invalid query\",\"details\":[]}}"));
  QSignalSpy status(table.get(), &QmlGeodatabaseFeatureServiceTable::queryServiceFeaturesStatusChanged);
  Log_capture log;
  // A plain map serves as the query here, where load() passes a QmlQuery object.
  table->queryServiceFeatures(QVariantMap{{"where", "1=1"}});
  // Refused at once: the event loop has not run since the first call, so that query is still in
  // progress and the message can be checked without waiting.
  table->queryServiceFeatures(QVariantMap{{"where", "2=2"}});
  EXPECT_TRUE(log.contains(QStringLiteral("There is a queryServiceFeatures operation currently in progress.")));
  ASSERT_TRUE(wait_for(status));
  EXPECT_EQ(table->queryServiceFeaturesStatus(), QmlEnums::QueryFeaturesStatusErrored);
  EXPECT_EQ(table->queryServiceFeaturesError(), QStringLiteral("Invalid query"));
  // This is still the result of load(), since the failed query did not clear it.
  EXPECT_NE(std::unique_ptr<QmlFeatureResult>(table->queryServiceFeaturesResult()), nullptr);
}

// Follows one added row from its local id to the id the service gives it.
TEST_F(Quenfel_service_table_concurrency, qml_edits_applies_and_looks_up_the_service_id)
{
  auto table = initialized();
  load(*table);
  QQmlEngine* engine = engine_.get();
  Gavlin::GeodatabaseFeature* fresh = table->rtServiceTable()->createNewFeature(
      {{QStringLiteral("Name"), QStringLiteral("three")}}, Gavlin::Point(30, 30, Gavlin::SpatialReference(4326)));
  const qint64 localId = table->rtServiceTable()->addFeature(fresh);
  // A row the service has not seen yet carries a negative id, which cannot be mistaken for one of
  // the service's own.
  ASSERT_LT(localId, 0);
  // The service accepts the one added row and names it 104.
  service_.route(layer_path(QStringLiteral("/applyEdits")),
                 Http_response::json("{\"addResults\":[{\"objectId\":104,\"success\":true}],"
                                     "\"updateResults\":[],\"deleteResults\":[]}"));
  QSignalSpy applied(table.get(), &QmlGeodatabaseFeatureServiceTable::applyFeatureEditsStatusChanged);
  QString error;
  // Called from script to show that QML can reach the method without arguments; a script error
  // would land in the text checked next.
  evaluate(*engine, table.get(), QStringLiteral("applyFeatureEdits()"), &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  // Read before the event loop runs again, so the reply cannot have been handled yet.
  EXPECT_EQ(table->applyFeatureEditsStatus(), QmlEnums::ApplyEditsStatusInProgress);
  ASSERT_TRUE(wait_for(applied));
  EXPECT_EQ(table->applyFeatureEditsStatus(), QmlEnums::ApplyEditsStatusCompleted);
  EXPECT_EQ(evaluate(*engine, table.get(), QStringLiteral("applyFeatureEditsErrors.length")).toInt(), 0);
  EXPECT_EQ(service_.count(layer_path(QStringLiteral("/applyEdits"))), 1);
  // The lookup takes and gives text: the negative local id goes in and "104" comes out.
  EXPECT_EQ(table->lookupObjectId(QString::number(localId)), QStringLiteral("104"));
}

TEST_F(Quenfel_service_table_concurrency, refresh_without_an_argument_drops_local_edits)
{
  auto table = initialized();
  load(*table);
  QQmlEngine* engine = engine_.get();
  Gavlin::GeodatabaseFeature* fresh = table->rtServiceTable()->createNewFeature(
      {{QStringLiteral("Name"), QStringLiteral("three")}}, Gavlin::Point(30, 30, Gavlin::SpatialReference(4326)));
  table->rtServiceTable()->addFeature(fresh);
  // Makes sure there is a pending edit to lose; otherwise the 0 at the end would prove nothing.
  ASSERT_EQ(table->rtServiceTable()->addedFeaturesCount(), 1);
  QString error;
  // Omitting the argument takes the default, which discards the pending row. The count falls to 0
  // by the time the call returns.
  evaluate(*engine, table.get(), QStringLiteral("refreshFeatures()"), &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_EQ(table->rtServiceTable()->addedFeaturesCount(), 0);
}

// The completions of the runtime table are emitted by hand here, which puts the wrapper in states
// the service would not easily produce. Feature and attachment edits follow different rules on
// whose completions count.
TEST_F(Quenfel_service_table_concurrency, apply_completions_and_their_statuses)
{
  auto table = initialized();
  Gavlin::GeodatabaseFeatureServiceTable* rt = table->rtServiceTable();
  QSignalSpy features(table.get(), &QmlGeodatabaseFeatureServiceTable::applyFeatureEditsStatusChanged);
  QSignalSpy attachments(table.get(), &QmlGeodatabaseFeatureServiceTable::applyAttachmentEditsStatusChanged);

  // Feature-edit completions count in any state; an error text alone is a
  // failure.
  emit rt->applyFeatureEditsComplete({}, QStringLiteral("Service unavailable"));
  EXPECT_EQ(features.count(), 1);
  EXPECT_EQ(table->applyFeatureEditsStatus(), QmlEnums::ApplyEditsStatusErrored);

  // An attachment apply this wrapper did not start is not its own.
  emit rt->applyAttachmentEditsComplete({}, QStringLiteral("stray"));
  EXPECT_EQ(attachments.count(), 0);
  EXPECT_EQ(table->applyAttachmentEditsStatus(), QmlEnums::ApplyEditsStatusReady);

  // One this wrapper started is: with nothing to send, the table's text
  // alone ends it Errored.
  table->applyAttachmentEdits();
  EXPECT_EQ(table->applyAttachmentEditsStatus(), QmlEnums::ApplyEditsStatusInProgress);
  ASSERT_TRUE(wait_for(attachments));
  EXPECT_EQ(table->applyAttachmentEditsStatus(), QmlEnums::ApplyEditsStatusErrored);
  // The error came from the table without a request to the service.
  EXPECT_EQ(service_.count(layer_path(QStringLiteral("/applyEdits"))), 0);

  // Rejections reach QML as edit errors.
  Gavlin::GeodatabaseEditError rejected;
  // The opposite of the first case: no text but two errors in the list, which is a failure as
  // well.
  emit rt->applyFeatureEditsComplete({rejected, rejected}, QString());
  EXPECT_EQ(table->applyFeatureEditsStatus(), QmlEnums::ApplyEditsStatusErrored);
  QQmlListProperty<QmlGeodatabaseEditError> errors = table->applyFeatureEditsErrors();
  // The count of a QQmlListProperty is a function pointer that takes the list itself as its
  // argument.
  EXPECT_EQ(errors.count(&errors), 2);
}

TEST_F(Quenfel_service_table_concurrency, an_attachment_model_uploads_when_its_queue_empties)
{
  auto table = initialized();
  load(*table);
  // Attachment 11 of feature 1: first the listing that fills the model, then the content that
  // fetchData() asks for.
  service_.route(layer_path(QStringLiteral("/1/attachments")),
                 Http_response::json("{\"attachmentInfos\":[{\"id\":11,\"name\":\"photo.jpg\","
                                     "\"contentType\":\"image/jpeg\",\"size\":3}]}"));
  service_.route(layer_path(QStringLiteral("/1/attachments/11")), Http_response::text("JPG"));
  std::unique_ptr<QmlGeodatabaseFeature> feature(
      qobject_cast<QmlGeodatabaseFeature*>(table->feature(QStringLiteral("1"))));
  ASSERT_NE(feature, nullptr);
  QmlGeodatabaseAttachmentModel* model = feature->attachmentModel();
  QSignalSpy rows(model, &QmlGeodatabaseAttachmentModel::countChanged);
  // The model may have filled before the spy was made. Waiting without the first check would then
  // hang on a signal that has already gone.
  ASSERT_TRUE(model->count() == 1 || wait_for(rows));
  ASSERT_EQ(model->count(), 1);

  Gavlin::GeodatabaseFeatureServiceTable* rt = table->rtServiceTable();
  // Both spies watch the runtime table and not the wrapper, because the wrapper ignores an
  // attachment apply it did not start.
  QSignalSpy uploads(rt, &Gavlin::GeodatabaseFeatureServiceTable::applyAttachmentEditsComplete);
  QSignalSpy retrieved(rt, &Gavlin::GeodatabaseFeatureTable::retrieveAttachmentComplete);
  // Queues row 0, the only one, so the queue is empty again once it has been retrieved.
  model->fetchData(0);
  ASSERT_TRUE(wait_for(retrieved));
  ASSERT_TRUE(wait_for(uploads)) << "the emptied retrieval queue applies the table's attachment edits";
  EXPECT_EQ(uploads.count(), 1);
  EXPECT_EQ(table->applyAttachmentEditsStatus(), QmlEnums::ApplyEditsStatusReady) << "the wrapper did not start it";
}

TEST_F(Quenfel_service_table_concurrency, factory_and_cache_hand_out_the_service_wrapper)
{
  const QVariantMap properties{{"url", layer_url()}, {"definitionExpression", "STATUS = 1"}};
  // Made without a parent, so the test owns the wrapper.
  std::unique_ptr<QmlFeatureTable> made(
      QmlFeatureTableFactory::create(QStringLiteral("GeodatabaseFeatureServiceTable"), properties, nullptr));
  auto* service = qobject_cast<QmlGeodatabaseFeatureServiceTable*>(made.get());
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service->url(), QUrl(layer_url()));
  EXPECT_EQ(service->definitionExpression(), QString()) << "the map gives only the URL";

  Gavlin::GeodatabaseFeatureServiceTable rt(layer_url());
  // Both calls are given the same runtime table. The second finds the wrapper the first one made,
  // and that is why a single delete at the end covers both pointers.
  QmlFeatureTable* first = QmlFeatureTableFactory::create(&rt, nullptr);
  QmlFeatureTable* second = QmlFeatureTableFactory::create(&rt, nullptr);
  ASSERT_NE(qobject_cast<QmlGeodatabaseFeatureServiceTable*>(first), nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->rtFeatureTable(), &rt);
  // Deleted while rt is still alive, since rt is a local that goes at the closing brace.
  delete first;
}

TEST_F(Quenfel_service_table_concurrency, qml_declares_and_initializes_a_service_table)
{
  QQmlEngine* engine = engine_.get();
  QString errors;
  // initialize() is called from Component.onCompleted, when the url property has already been set.
  std::unique_ptr<QObject> object(create(*engine,
                                         QStringLiteral("import QtQml 2.15\nimport Torvik.Runtime 10.26\n"
                                                        "GeodatabaseFeatureServiceTable { url: \"%1\"; "
                                                        "Component.onCompleted: initialize() }")
                                             .arg(layer_url()),
                                         &errors));
  ASSERT_NE(object, nullptr) << errors.toStdString();
  auto* table = qobject_cast<QmlGeodatabaseFeatureServiceTable*>(object.get());
  ASSERT_NE(table, nullptr);
  QSignalSpy status(table, &QmlFeatureTable::featureTableStatusChanged);
  // The spy is made after the component has completed, so signals may have been missed. The loop
  // therefore tests the status itself and uses the spy only to run the event loop.
  EXPECT_TRUE(gavlin_test::wait_until(
      "the table to initialise", [&] { return table->featureTableStatus() == QmlEnums::FeatureTableStatusInitialized; },
      [&] { status.wait(100); }));
  EXPECT_EQ(table->featureTableStatus(), QmlEnums::FeatureTableStatusInitialized);
  EXPECT_TRUE(evaluate(*engine, object.get(), QStringLiteral("valid")).toBool());
}

} // namespace

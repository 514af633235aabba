// How a feature service table comes up from the service's layer
// description and fills its temporary cache: the initialisation results,
// the on-demand requests of a drawing layer (clauses, extents, the one
// query in flight), refreshes and explicit service queries, each checked
// against what the local service received and what the cache file holds.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in service_table_requests_test.cpp.
#include "service_table_fixture.h"
#include "wait_until.h"

#include "geodatabase_feature_service_table_impl.h"
#include "request_data_callback_handler.h"

#include "qt_api/geodatabase_feature.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

using namespace service_table_test;

using Gavlin::Geodatabase_feature_service_table_impl;

using Gavlin::GeodatabaseFeatureServiceTable;

using Gavlin_test::Http_request;

using Gavlin_test::Http_response;

using Wexo_ostrel::Geometry::Envelope_2D;

namespace {

// The cases drive a table through its public calls and use this cast to look at the implementation
// behind it, mostly at its requests member, which tells whether a query is in flight or a later
// request is held. The static cast checks nothing at run time; the parameter type is what keeps
// other kinds of table out. Callers use the pointer within one expression and don't keep it, so it
// can't outlive the table.
Geodatabase_feature_service_table_impl* impl_of(GeodatabaseFeatureServiceTable& table)
{
  return static_cast<Geodatabase_feature_service_table_impl*>(Gavlin::Feature_table_access::impl(table));
}

// Runs the event loop until the condition holds.
testing::AssertionResult settle(const std::function<bool()>& done)
{
  // Between two looks at the condition the lambda delivers this thread's events, for at most 20
  // ms, then rests. The events must run here: replies and queued calls are handled by this
  // thread's event loop, so a wait that only slept would never see the condition change.
  return gavlin_test::wait_until("the table's requests to settle", done, [] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    gavlin_test::nap();
  });
}

// Adds nothing to the shared fixture. The name of its own makes these cases a separate suite,
// which a test filter can select.
class Service_table_setup_concurrency : public Service_table {};

// Each stage has a table of its own, because a table whose attempt failed refuses the next one and
// could not be used for the following outcome.
TEST_F(Service_table_setup_concurrency, initialisation_reports_each_outcome_once)
{
  // No URL.
  {
    GeodatabaseFeatureServiceTable table;
    QSignalSpy complete(&table, &Gavlin::FeatureTable::initializeComplete);
    EXPECT_EQ(table.initializeAndWait(), QStringLiteral("URL not specified"));
    // No events are run between the call and this count, so the signal must have gone out by the
    // time the blocking call returns.
    EXPECT_EQ(complete.count(), 1);
  }
  // A service error; any later attempt is refused.
  service_.route(QStringLiteral("/denied/FeatureServer/0"),
                 Http_response::json("{\"error\":{\"code\":498,\"message\":\"Invalid token.\",\"details\":[]}}"));
  {
    GeodatabaseFeatureServiceTable table(service_.url(QStringLiteral("/denied/FeatureServer/0")));
    EXPECT_EQ(table.initializeAndWait(), QStringLiteral("Invalid token."));
    EXPECT_EQ(table.initializeAndWait(), QStringLiteral("Currently Initializing"));
    EXPECT_FALSE(table.isInitialized());
  }
  // A description the cache cannot take.
  service_.route(QStringLiteral("/broken/FeatureServer/0"),
                 Http_response::json("{\"name\":\"Broken\",\"geometryType\":\"noSuchType\",\"fields\":[]}"));
  QString broken_file;
  {
    GeodatabaseFeatureServiceTable table(service_.url(QStringLiteral("/broken/FeatureServer/0")));
    EXPECT_EQ(table.initializeAndWait(), QStringLiteral("Error creating geodatabase"));
    EXPECT_FALSE(table.isInitialized());
    // The path is read while the table exists, but the file is looked for only after the closing
    // brace has destroyed the table.
    broken_file = cache_path(table);
  }
  // The half-made cache goes too.
  EXPECT_FALSE(broken_file.isEmpty());
  // This means something only together with the check above, since QFile::exists is false for an
  // empty path as well.
  EXPECT_FALSE(QFile::exists(broken_file));
  // Success, asynchronously, then once more.
  QJsonObject description = QJsonDocument::fromJson(layer_description()).object();
  // Two entries go in, one complete and one an empty object, so that the size of 1 checked further
  // down shows which of them was kept.
  description.insert(
      QStringLiteral("relationships"),
      QJsonArray{QJsonObject{{QStringLiteral("id"), 2},
                             {QStringLiteral("name"), QStringLiteral("Owners")},
                             {QStringLiteral("relatedTableId"), 4},
                             {QStringLiteral("cardinality"), QStringLiteral("wexoRelCardinalityOneToMany")},
                             {QStringLiteral("role"), QStringLiteral("wexoRelRoleOrigin")},
                             {QStringLiteral("keyField"), QStringLiteral("GlobalID")}},
                 QJsonObject{}});
  service_.route(layer_path(), Http_response::json(QJsonDocument(description).toJson(QJsonDocument::Compact)));
  GeodatabaseFeatureServiceTable table(layer_url());
  QSignalSpy complete(&table, &Gavlin::FeatureTable::initializeComplete);
  // The spy is in place before the call, so the signal is caught however soon it comes.
  table.initialize(Gavlin::SpatialReference(4326));
  ASSERT_TRUE(wait_for(complete));
  // The signal's first argument is the error text, and an empty text means success.
  EXPECT_EQ(complete.at(0).at(0).toString(), QString());
  EXPECT_TRUE(table.isInitialized());
  EXPECT_EQ(table.featureTableType(), Gavlin::FeatureTableType::GeodatabaseFeatureServiceTable);
  EXPECT_EQ(table.tableName(), QStringLiteral("Parcels"));
  EXPECT_EQ(table.spatialReference().wkid(), 4326);
  ASSERT_NE(table.geodatabase(), nullptr);
  // The parent may be set later than the completion signal, so it is waited for instead of being
  // checked at once.
  EXPECT_TRUE(settle([&] { return table.geodatabase()->parent() != nullptr; }));
  EXPECT_EQ(table.initializeAndWait(), QStringLiteral("Already initialized"));
  // Empty relationship entries are passed over.
  ASSERT_EQ(table.relationships().size(), 1);
  EXPECT_EQ(table.relationships().first().name(), QStringLiteral("Owners"));
  // On an empty log value(0) gives a default request, so the checks below fail in the ordinary way
  // instead of reading out of range.
  const Http_request asked = service_.log_of(layer_path()).value(0);
  EXPECT_EQ(asked.query_item(QStringLiteral("f")), QStringLiteral("json"));
  // Advanced symbology was not asked for, so the parameter carries no value. The next case covers
  // the other setting, which sends "true".
  EXPECT_EQ(asked.query_item(QStringLiteral("returnAdvancedSymbols")), QString());
}

// The same kinds of setters are called before and after the initialisation: the earlier calls
// shape the request for the layer description, the later ones must leave the table as it was.
TEST_F(Service_table_setup_concurrency, settings_freeze_once_initialised)
{
  service_.route(layer_path(), Http_response::json(layer_description()));
  GeodatabaseFeatureServiceTable table(layer_url());
  table.setUseAdvancedSymbology(true);
  // A factor below 1 would shrink the extent asked for under the one wanted; the value still reads
  // 1.0 afterwards.
  table.setBufferFactor(0.25);
  EXPECT_EQ(table.bufferFactor(), 1.0);
  ASSERT_EQ(table.initializeAndWait(), QString());
  EXPECT_EQ(service_.log_of(layer_path()).value(0).query_item(QStringLiteral("returnAdvancedSymbols")),
            QStringLiteral("true"));

  // Each of these three values differs from the one in force, so a setter that still took effect
  // would show in the checks below.
  table.setUrl(service_.url(QStringLiteral("/elsewhere")));
  table.setUseAdvancedSymbology(false);
  table.setSpatialReference(Gavlin::SpatialReference(3857));
  EXPECT_EQ(table.url(), layer_url());
  EXPECT_TRUE(table.isUseAdvancedSymbology());
  // No reference was set beforehand, so 4326 is what the table took on while initialising, and
  // 3857 must not replace it.
  EXPECT_EQ(table.spatialReference().wkid(), 4326);
  // The definition expression always changes.
  table.setDefinitionExpression(QStringLiteral("STATUS = 1"));
  EXPECT_EQ(table.definitionExpression(), QStringLiteral("STATUS = 1"));
}

TEST_F(Service_table_setup_concurrency, without_editing_in_the_capabilities_the_table_is_read_only)
{
  // Create, Update and Delete are listed here but Editing is not, and those three alone do not
  // make the table writable.
  auto table = make_table(layer_description(QStringLiteral("Query,Create,Update,Delete")));
  Gavlin::GeodatabaseFeature* fresh = table->createNewFeature({{QStringLiteral("Name"), QStringLiteral("x")}},
                                                              Gavlin::Point(1, 1, Gavlin::SpatialReference(4326)));
  // A feature is added first so that the refusal below is not simply the answer to having no edits
  // at all.
  table->addFeature(fresh);
  QSignalSpy applied(table.get(), &GeodatabaseFeatureServiceTable::applyFeatureEditsComplete);
  QSignalSpy attachments(table.get(), &GeodatabaseFeatureServiceTable::applyAttachmentEditsComplete);
  table->applyFeatureEdits();
  table->applyAttachmentEdits();
  ASSERT_TRUE(wait_for(applied));
  ASSERT_TRUE(wait_for(attachments));
  EXPECT_EQ(applied.at(0).at(1).toString(), QStringLiteral("Table has read only privileges"));
  EXPECT_EQ(attachments.at(0).at(1).toString(), QStringLiteral("Table has read only privileges"));
  // The refusal comes from the table itself: no edit request reaches the service.
  EXPECT_EQ(service_.count(layer_path(QStringLiteral("/applyEdits"))), 0);
}

TEST_F(Service_table_setup_concurrency, the_cache_file_and_its_journal_files_go_with_the_table)
{
  service_.route(layer_path(QStringLiteral("/query")), Http_response::json(page({{1, QStringLiteral("one"), 1, 1}})));
  auto table = make_table();
  const QString file = cache_path(*table);
  const QFileInfo info(file);
  // Both sides are made canonical because the temporary directory may be reached through a
  // symbolic link, and the plain strings would then differ.
  EXPECT_EQ(QDir(info.absolutePath()).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
  EXPECT_EQ(info.completeBaseName().size(), 36);
  EXPECT_EQ(info.suffix(), QStringLiteral("geodatabase"));
  ASSERT_TRUE(info.exists());
  QSignalSpy done(table.get(), &GeodatabaseFeatureServiceTable::queryServiceFeaturesComplete);
  // Storing a page makes the cache a database that has been written to, so journal files have had
  // cause to appear before the table goes.
  table->queryServiceFeatures(Gavlin::Query());
  ASSERT_TRUE(wait_for(done));
  // The receiver of the signal owns the result. It is deleted before the table is, so that it does
  // not outlast the cache it came from.
  delete done.at(0).at(0).value<Gavlin::FeatureResult*>();
  EXPECT_EQ(rows(file, QStringLiteral("select count(*) from Parcels")), QStringList{QStringLiteral("1")});
  table.reset();
  // The empty suffix is the cache file itself. The other two are the write-ahead log and the
  // shared-memory index that SQLite keeps beside a database in WAL mode.
  for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
    EXPECT_FALSE(QFile::exists(file + suffix)) << (file + suffix).toStdString();
}

class Service_table_requests_concurrency : public Service_table {
protected:
  // Every query is answered with parcels 1 and 2 (after the delay).
  void answer_queries(int delay_ms = 0)
  {
    // Both parcels come back whatever clause or extent was sent, so the cases judge the filters by
    // the logged requests and not by the rows.
    Http_response answer =
        Http_response::json(page({{1, QStringLiteral("one"), 10, 10}, {2, QStringLiteral("two"), 20, 20}}));
    // With a delay the query stays in flight long enough for a case to make further requests
    // meanwhile.
    answer.delay_ms = delay_ms;
    service_.route(layer_path(QStringLiteral("/query")), answer);
  }
  // Reads the log afresh on each call, so it can be polled inside settle. Index 0 is the first
  // query since the log was last cleared.
  QList<Http_request> queries() const { return service_.log_of(layer_path(QStringLiteral("/query"))); }
};

TEST_F(Service_table_requests_concurrency, a_drawing_layer_request_fills_the_cache)
{
  answer_queries();
  auto table = make_table();
  // The factor of 2 is what the extent checks below depend on.
  table->setBufferFactor(2);
  auto handler =
      std::static_pointer_cast<Gavlin::Request_data_callback_handler>(impl_of(*table)->create_request_handler());
  ASSERT_TRUE(handler);
  // The core layer asks from a thread of its own.
  std::thread core([&handler] { handler->on_request_data({}, Envelope_2D(0, 0, 50, 50), 5000); });
  // This thread is blocked here and runs no events, so on_request_data must return without waiting
  // for the table's thread; if it waited, the join would never end.
  core.join();
  const QString file = cache_path(*table);
  // The wait is for the stored rows, not for the logged request, which appears before its answer
  // has been handled.
  ASSERT_TRUE(settle([&] { return rows(file, QStringLiteral("select count(*) from Parcels")).value(0) == "2"; }));
  ASSERT_EQ(queries().size(), 1);
  const Http_request sent = queries().first();
  // With no definition expression and no cached ids there is nothing to filter by, and the clause
  // is the one that holds for every row.
  EXPECT_EQ(sent.item(QStringLiteral("where")), QStringLiteral("1=1"));
  EXPECT_EQ(sent.item(QStringLiteral("outFields")), QStringLiteral("*"));
  EXPECT_EQ(sent.item(QStringLiteral("spatialRel")), QStringLiteral("wexoSpatialRelIntersects"));
  EXPECT_EQ(sent.item(QStringLiteral("outSR")), QStringLiteral("4326"));
  // The wanted extent is 50 wide and 50 high. A factor of 2 adds 50 * (2 - 1) = 50 on each side,
  // so it runs from -50 to 100 both ways.
  const QString geometry = sent.item(QStringLiteral("geometry"));
  EXPECT_TRUE(geometry.contains(QStringLiteral("\"xmin\":-50"))) << geometry.toStdString();
  EXPECT_TRUE(geometry.contains(QStringLiteral("\"ymax\":100"))) << geometry.toStdString();
  // Service rows are no local edits.
  EXPECT_EQ(table->addedFeaturesCount(), 0);
  // Parcel 2 is found under the service's own object id. 99 was not in the answer, and -1 says
  // there is no such row.
  EXPECT_EQ(table->lookupObjectId(2), 2);
  EXPECT_EQ(table->lookupObjectId(99), -1);
}

TEST_F(Service_table_requests_concurrency, a_page_arriving_while_its_table_is_read_is_stored_after_the_read)
{
  // Connections of one process share the file's cache, and a table another
  // connection reads is refused to a writer at once: a page answered while
  // a query of the table runs must wait for it, not be dropped.
  answer_queries();
  auto table = make_table();
  auto handler =
      std::static_pointer_cast<Gavlin::Request_data_callback_handler>(impl_of(*table)->create_request_handler());
  const QString file = cache_path(*table);
  sqlite3* reader = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(file.toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr));
  // The open transaction is what holds the table. Without the begin, the read lock would end with
  // the select, long before a page could arrive.
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(reader, "begin; select count(*) from Parcels;", nullptr, nullptr, nullptr));
  handler->on_request_data({}, Envelope_2D(0, 0, 50, 50), 5000);
  ASSERT_TRUE(settle([&] { return queries().size() == 1; }));
  // Long enough for the answer to arrive and meet the held table.
  QElapsedTimer held;
  held.start();
  // The events must run during the hold: a plain sleep would leave the answer unread, and the
  // write would not be tried until the table was free again.
  while (held.elapsed() < 300)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Ending the transaction lets go of the table, so from here on nothing keeps the waiting page
  // from being stored.
  EXPECT_EQ(SQLITE_OK, sqlite3_exec(reader, "commit;", nullptr, nullptr, nullptr));
  sqlite3_close(reader);
  EXPECT_TRUE(settle([&] { return rows(file, QStringLiteral("select count(*) from Parcels")).value(0) == "2"; }));
}

TEST_F(Service_table_requests_concurrency, every_drawing_layer_of_the_table_is_answered)
{
  answer_queries();
  auto table = make_table();
  // Two layers draw the table (in two maps, say); the first was bound
  // before the second and still asks for what its view needs.
  auto first =
      std::static_pointer_cast<Gavlin::Request_data_callback_handler>(impl_of(*table)->create_request_handler());
  auto second =
      std::static_pointer_cast<Gavlin::Request_data_callback_handler>(impl_of(*table)->create_request_handler());
  // If both layers shared one handler, the rest of the case would say nothing about two of them.
  ASSERT_NE(first, second);
  first->on_request_data({}, Envelope_2D(0, 0, 50, 50), 5000);
  // Both conditions are needed. The service logs a query on receiving it, while the slot is freed
  // only once the answer has been handled; a request made in between would be held and not sent at
  // once.
  ASSERT_TRUE(settle([&] { return queries().size() == 1 && !impl_of(*table)->requests.in_flight(); }));
  second->on_request_data({1, 2}, Envelope_2D(100, 100, 150, 150), 5000);
  ASSERT_TRUE(settle([&] { return queries().size() == 2 && !impl_of(*table)->requests.in_flight(); }));
  // A handler whose layer let it go is simply gone; the other still works.
  first.reset();
  second->on_request_data({1, 2}, Envelope_2D(200, 200, 250, 250), 5000);
  EXPECT_TRUE(settle([&] { return queries().size() == 3 && !impl_of(*table)->requests.in_flight(); }));
  // Nothing in flight and nothing held once the posted calls have run: no
  // further query can start.
  QCoreApplication::processEvents();
  EXPECT_FALSE(impl_of(*table)->requests.in_flight());
  EXPECT_FALSE(impl_of(*table)->requests.holds_pending());
  EXPECT_EQ(queries().size(), 3);
}

TEST_F(Service_table_requests_concurrency, requests_during_a_query_wait_and_only_the_newest_goes_out)
{
  // The 300 ms are the window in which the requests below find a query running.
  answer_queries(300);
  auto table = make_table();
  auto handler =
      std::static_pointer_cast<Gavlin::Request_data_callback_handler>(impl_of(*table)->create_request_handler());
  handler->on_request_data({}, Envelope_2D(0, 0, 50, 50), 5000);
  // The first request must have taken the slot before the next two are made, or they would not be
  // held behind it.
  ASSERT_TRUE(settle([&] { return impl_of(*table)->requests.in_flight(); }));
  handler->on_request_data({1}, Envelope_2D(0, 0, 60, 60), 4000);
  handler->on_request_data({1, 2}, Envelope_2D(0, 0, 70, 70), 3000);
  // Three requests make two queries: the one for {1} is held, then replaced by the one for {1, 2},
  // which goes out when the first query ends.
  ASSERT_TRUE(settle([&] { return queries().size() == 2 && !impl_of(*table)->requests.in_flight(); }));
  EXPECT_EQ(queries().at(1).item(QStringLiteral("where")), QStringLiteral("OBJECTID NOT IN (1,2)"));
  // A refresh held behind a running query has no map scale: it is not sent
  // again once the query ends.
  table->setDefinitionExpression(QStringLiteral("STATUS = 1"));
  ASSERT_TRUE(settle([&] { return queries().size() == 3; }));
  // The new expression made the table ask again by itself. The clause names no ids, although the
  // last request had excluded 1 and 2.
  EXPECT_EQ(queries().at(2).item(QStringLiteral("where")), QStringLiteral("STATUS = 1"));
  // If the query had already ended, the refresh below would not be held and the case would prove
  // nothing, so the test stops here.
  ASSERT_TRUE(impl_of(*table)->requests.in_flight());
  table->refreshFeatures(true);
  EXPECT_TRUE(impl_of(*table)->requests.holds_pending());
  ASSERT_TRUE(settle([&] { return !impl_of(*table)->requests.in_flight(); }));
  // Nothing in flight and nothing held once the posted calls have run: the
  // held refresh was dropped, not sent.
  QCoreApplication::processEvents();
  EXPECT_FALSE(impl_of(*table)->requests.in_flight());
  EXPECT_FALSE(impl_of(*table)->requests.holds_pending());
  EXPECT_EQ(queries().size(), 3);
}

TEST_F(Service_table_requests_concurrency, a_failed_query_frees_the_slot_for_the_next_request)
{
  service_.route(layer_path(QStringLiteral("/query")),
                 Http_response::json("{\"error\":{\"code\":500,\"message\":\"Busy\",\"details\":[]}}"));
  auto table = make_table();
  auto handler =
      std::static_pointer_cast<Gavlin::Request_data_callback_handler>(impl_of(*table)->create_request_handler());
  handler->on_request_data({}, Envelope_2D(0, 0, 50, 50), 5000);
  // The query must be over before the service's answer is changed, so that the failure is what the
  // first request met.
  ASSERT_TRUE(settle([&] { return queries().size() == 1 && !impl_of(*table)->requests.in_flight(); }));
  answer_queries();
  // This request can go out only if the error gave the slot back; a slot still taken would hold
  // it, and the rows would never arrive.
  handler->on_request_data({}, Envelope_2D(0, 0, 40, 40), 5000);
  const QString file = cache_path(*table);
  EXPECT_TRUE(settle([&] { return rows(file, QStringLiteral("select count(*) from Parcels")).value(0) == "2"; }));
}

TEST_F(Service_table_requests_concurrency, refreshing_before_any_request_keeps_only_edited_rows_and_asks_nothing)
{
  answer_queries();
  auto table = make_table();
  QSignalSpy done(table.get(), &GeodatabaseFeatureServiceTable::queryServiceFeaturesComplete);
  // An explicit query fills the cache without any drawing layer, so there is no earlier request
  // the refresh could repeat.
  table->queryServiceFeatures(Gavlin::Query());
  ASSERT_TRUE(wait_for(done));
  delete done.at(0).at(0).value<Gavlin::FeatureResult*>();
  std::unique_ptr<Gavlin::Feature> edited(table->feature(2));
  ASSERT_TRUE(edited);
  edited->setAttributeValue(QStringLiteral("Name"), QStringLiteral("mine"));
  // Storing the change makes row 2 a locally edited row, while row 1 stays as the service sent it.
  ASSERT_TRUE(table->updateFeature(2, edited.get()));
  // Clearing the log drops the query that filled the cache, so the count of 0 at the end speaks of
  // the refresh alone.
  service_.clear_log();

  table->refreshFeatures(true);
  const QString file = cache_path(*table);
  // Read with no wait in between: row 1 must be gone, and row 2 kept with its edit, by the time
  // refreshFeatures returns.
  EXPECT_EQ(rows(file, QStringLiteral("select OBJECTID, Name from Parcels_evw order by OBJECTID")),
            QStringList{QStringLiteral("2|mine")});
  // Gives a query that was only posted its chance to start before the log is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(queries().size(), 0);
}

TEST_F(Service_table_requests_concurrency, service_queries_send_both_clauses_and_cache_the_answer)
{
  answer_queries();
  auto table = make_table();
  table->setDefinitionExpression(QStringLiteral("STATE = 1"));
  QSignalSpy done(table.get(), &GeodatabaseFeatureServiceTable::queryServiceFeaturesComplete);
  Gavlin::Query query;
  query.setWhere(QStringLiteral("POP > 5"));
  // One field is asked for, yet every field is requested below.
  query.setOutFields({QStringLiteral("NAME")});
  table->queryServiceFeatures(query);
  ASSERT_TRUE(wait_for(done));
  // The result belongs to the receiver; the smart pointer deletes it when the case ends.
  std::unique_ptr<Gavlin::FeatureResult> result(done.at(0).at(0).value<Gavlin::FeatureResult*>());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->featureCount(), 2);
  const Http_request sent = queries().value(0);
  EXPECT_EQ(sent.item(QStringLiteral("where")), QStringLiteral("(STATE = 1) AND (POP > 5)"));
  EXPECT_EQ(sent.item(QStringLiteral("outFields")), QStringLiteral("*"));
  EXPECT_EQ(rows(cache_path(*table), QStringLiteral("select OBJECTID from Parcels_evw order by OBJECTID")),
            (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

  service_.route(layer_path(QStringLiteral("/query")),
                 Http_response::json("{\"error\":{\"code\":400,\"message\":\"Invalid where\",\"details\":[]}}"));
  QSignalSpy failed(table.get(), &GeodatabaseFeatureServiceTable::queryServiceFeaturesError);
  // The same query is sent again, so only the service's answer differs.
  table->queryServiceFeatures(query);
  ASSERT_TRUE(wait_for(failed));
  EXPECT_EQ(failed.at(0).at(0).value<Gavlin::ServiceError>().message(), QStringLiteral("Invalid where"));
  // A failure is told through the error signal alone: the completion count is still 1 from the
  // first query.
  EXPECT_EQ(done.count(), 1);
}

} // namespace

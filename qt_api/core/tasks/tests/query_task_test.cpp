// The query task against the local test service: the exact request items,
// results by signal and by return, service errors, feature caps, the
// results' thread, and destruction while a worker waits for its reply.

#include <gtest/gtest.h>

#include "query_task_fixture.h"

using namespace Gavlin;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

namespace {

const QByteArray error_reply =
    R"({"error":{"code":400,"message":"Unable to complete operation.","details":["bad where"]}})";

// The query items as sent, in order, without the network layer's own.
QList<QPair<QString, QString>> task_items(const Http_request& request)
{
  QList<QPair<QString, QString>> items;
  // Decoding lets the pairs be compared with plain text. "f" is dropped here and checked on its
  // own where it matters.
  for (const auto& item : QUrlQuery(request.query).queryItems(QUrl::FullyDecoded))
    if (item.first != QLatin1String("f") && item.first != QLatin1String("token"))
      items.append(item);
  return items;
}

// Starts a service of its own for each test, so request counts and logs begin empty and do not
// depend on test order.
struct Service {
  Local_service service;
  Service()
  {
    // ASSERT macros return from the function and cannot be used in a constructor. A failed start
    // is recorded, but the test body still runs.
    EXPECT_TRUE(service.start_on_own_thread());
    // Twelve features are more than the caps of 1 and 5 used below, so a cap that is ignored shows
    // in the size.
    service.route("/layer/query", Http_response::json(features_reply(12)));
    service.route("/layer/queryRelatedRecords",
                  Http_response::json(R"({"geometryType":"wexoGeometryPoint","fields":[],)"
                                      R"("relatedRecordGroups":[{"objectId":3,"relatedRecords":[)"
                                      R"({"attributes":{"OBJECTID":31}}]}]})"));
    service.route("/broken/query", Http_response::json(error_reply));
  }
  QString url(const QString& path) const { return service.url(path); }
};

} // namespace

TEST(Query_task, a_default_query_sends_exactly_the_six_fields_in_order)
{
  Service s;
  QueryTask task(s.url("/layer"));
  // The blocking call returns a plain pointer that the caller owns.
  std::unique_ptr<FeatureSet> result(task.executeAndWait(Query()));
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(s.service.count("/layer/query"), 1);
  const auto items = task_items(s.service.log_of("/layer/query")[0]);
  const QList<QPair<QString, QString>> want = {{"returnCountOnly", "false"}, {"returnDistinctValues", "false"},
                                               {"returnGeometry", "true"},   {"returnIdsOnly", "false"},
                                               {"returnM", "false"},         {"returnZ", "false"}};
  EXPECT_EQ(items, want);
  EXPECT_EQ(s.service.log_of("/layer/query")[0].query_item("f"), "json");
  // Without setMaxFeatures nothing is cut off.
  EXPECT_EQ(result->graphics().size(), 12);
}

TEST(Query_task, values_with_delimiters_reach_the_service_unchanged)
{
  Service s;
  QueryTask task(s.url("/layer"));
  Query q;
  // Sent raw, "&" and "=" would split the item, "%" would start an escape and "+" could be read as
  // a space, so the text arrives whole only if each is encoded.
  q.setWhere("NAME = 'a&b=c' OR NAME LIKE '50%+'");
  q.setOutFields({"NAME", "OBJECTID"});
  std::unique_ptr<FeatureSet> result(task.executeAndWait(q));
  ASSERT_EQ(s.service.count("/layer/query"), 1);
  const auto request = s.service.log_of("/layer/query")[0];
  EXPECT_EQ(request.query_item("where"), q.where());
  EXPECT_EQ(request.query_item("outFields"), "NAME,OBJECTID");
}

TEST(Query_task, related_records_send_their_fixed_order)
{
  Service s;
  QueryTask task(s.url("/layer"));
  // Default parameters are sent too, with -1 as the relationship id.
  QueryRelatedRecordsParameters p;
  std::unique_ptr<RelatedRecordSet> result(task.executeRelationshipQueryAndWait(p));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->relatedRecordGroups().size(), 1);
  auto items = task_items(s.service.log_of("/layer/queryRelatedRecords")[0]);
  EXPECT_EQ(items,
            (QList<QPair<QString, QString>>{
                {"relationshipId", "-1"}, {"returnGeometry", "true"}, {"returnZ", "false"}, {"returnM", "false"}}));
  // Without this, entry 0 of the log would still be the first request.
  s.service.clear_log();
  // The setters run in another order than the items are sent, which shows that the order comes
  // from the request and not from the calls.
  p.setObjectIds({3, 4});
  p.setOutFields({"A"});
  p.setRelationshipId(1);
  p.setMaxAllowableOffset(0.5);
  p.setOutSpatialReference(SpatialReference(3857));
  p.setDefinitionExpression("A > 1");
  p.setGeometryPrecision(3);
  p.setGeodatabaseVersion("v");
  result.reset(task.executeRelationshipQueryAndWait(p));
  items = task_items(s.service.log_of("/layer/queryRelatedRecords")[0]);
  QStringList names;
  for (const auto& item : items)
    names.append(item.first);
  EXPECT_EQ(names,
            (QStringList{"outFields", "objectIds", "relationshipId", "returnGeometry", "maxAllowableOffset", "outSR",
                         "definitionExpression", "returnZ", "returnM", "geometryPrecision", "gdbVersion"}));
  // Index 4 is maxAllowableOffset. It has six decimals here, while find writes six significant
  // digits.
  EXPECT_EQ(items[4].second, "0.500000");
}

TEST(Query_task, a_service_error_gives_no_result_and_one_error_signal)
{
  Service s;
  QueryTask task(s.url("/broken"));
  QSignalSpy errors(&task, &QueryTask::queryTaskError);
  QSignalSpy completes(&task, &QueryTask::queryTaskComplete);
  // The null return says only that the query failed; the reason comes with the error signal.
  EXPECT_EQ(task.executeAndWait(Query()), nullptr);
  ASSERT_EQ(errors.size(), 1);
  const auto error = errors[0][0].value<ServiceError>();
  EXPECT_EQ(error.code(), 400);
  EXPECT_EQ(error.message(), "Unable to complete operation.");
  EXPECT_EQ(completes.size(), 0);
}

TEST(Query_task, feature_caps_hold_per_execution)
{
  Service s;
  QueryTask task(s.url("/layer"));
  Query none;
  // 0 is a real cap, not "no limit": the result is a set without features that still has its
  // fields.
  none.setMaxFeatures(0);
  QSignalSpy errors(&task, &QueryTask::queryTaskError);
  std::unique_ptr<FeatureSet> empty(task.executeAndWait(none));
  ASSERT_NE(empty, nullptr) << (errors.isEmpty() ? std::string("no error")
                                                 : errors[0][0].value<ServiceError>().message().toStdString());
  EXPECT_TRUE(empty->graphics().isEmpty());
  EXPECT_EQ(empty->fields().size(), 2);

  // Created after the blocking run, so that it records just the two executions below.
  QSignalSpy completes(&task, &QueryTask::queryTaskComplete);
  Query one, five;
  one.setMaxFeatures(1);
  five.setMaxFeatures(5);
  // Both run from the same task without waiting in between, so a cap kept in the task instead of
  // the execution would give wrong sizes.
  task.execute(one);
  task.execute(five);
  // wait sees only signals that arrive while it runs; the size check accepts one that came before.
  ASSERT_TRUE(completes.wait(10000) || completes.size() > 0);
  while (completes.size() < 2)
    ASSERT_TRUE(completes.wait(10000));
  QList<int> sizes;
  for (const auto& args : completes) {
    // The signal passes a plain pointer, and the test takes ownership to free it.
    std::unique_ptr<FeatureSet> set(args[0].value<FeatureSet*>());
    EXPECT_EQ(set->thread(), task.thread()) << "results live on the task's thread";
    sizes.append(set->graphics().size());
  }
  // The two queries may finish in either order.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (QList<int>{1, 5}));
}

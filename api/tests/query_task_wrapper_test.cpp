// The query task from QML over the local test service: the refused second
// start, results shared by every read and kept past the next completion, a
// failure that keeps the earlier result, task replacement on url and
// credentials, and related-records parameters from maps and objects.
#include "declaring_test.h"
#include "local_service.h"

#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Features/qml_feature_set.h>
#include <TorvikRuntimeLib/Geometry/qml_graphic.h>
#include <TorvikRuntimeLib/Tasks/qml_query_related_records_parameters.h>
#include <TorvikRuntimeLib/Tasks/qml_query_task.h>
#include <TorvikRuntimeLib/Tasks/qml_related_record_group.h>

#include <qt_api/user_credentials.h>

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace Quenfel_test;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;

namespace {

// Builds a service answer with count point features, whose ids run from 1 to count. A comma goes
// before each feature but the first, so 0 still gives valid JSON with an empty list. Tests tell
// answers apart by their number of features.
QByteArray features_reply(int count)
{
  QByteArray out = R"({"displayFieldName":"NAME","geometryType":"wexoGeometryPoint",)"
                   R"("spatialReference":{"wkid":4326},"fields":[)"
                   R"({"name":"OBJECTID","type":"wexoFieldTypeOID","alias":"OBJECTID"}],"features":[)";
  for (int i = 0; i < count; ++i)
    out += QByteArray(i ? "," : "") + R"({"attributes":{"OBJECTID":)" + QByteArray::number(i + 1) +
           R"(},"geometry":{"x":1,"y":2}})";
  return out + "]}";
}

// The code and message come back through queryError in the failure test, so both places must
// change together.
const QByteArray error_reply =
    R"({"error":{"code":400,"message":"Unable to complete operation.","details":["bad where"]}})";

// Owns a wrapper QML handed out, so that the test can keep it.
template <typename T>
std::unique_ptr<T> keep(T* object)
{
  // With C++ ownership the QML garbage collector leaves the object alone; otherwise it and the
  // unique_ptr could both delete it. Null passes through as an empty pointer.
  if (object)
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
  return std::unique_ptr<T>(object);
}

class Quenfel_query_task : public Declaring_test {
protected:
  void SetUp() override
  {
    Declaring_test::SetUp();
    // The service has its own thread, so it can still answer while the test's thread is blocked,
    // for example in a destructor that waits for a worker.
    ASSERT_TRUE(http_.start_on_own_thread());
    // fail_ and features_ are read at each request, not when the route is set. A test can
    // therefore change them between queries, once the previous answer has arrived.
    http_.route(QStringLiteral("/layer/query"), [this](const Http_request&) {
      Http_response r = Http_response::json(fail_ ? error_reply : features_reply(features_));
      // The delay keeps a query running long enough for a test to start a second one, change the
      // url or destroy the wrapper before the answer.
      r.delay_ms = 50;
      return r;
    });
    // The second record has no geometry, yet it still has to count as a graphic of group 3.
    http_.route(QStringLiteral("/layer/queryRelatedRecords"),
                Http_response::json(
                    R"({"fields":[],"geometryType":"wexoGeometryPoint","relatedRecordGroups":[)"
                    R"({"objectId":3,"relatedRecords":[{"attributes":{"OBJECTID":31},"geometry":{"x":1,"y":2}},)"
                    R"({"attributes":{"OBJECTID":32}}]}]})"));
  }

  std::unique_ptr<QmlQueryTask> declareTask()
  {
    auto task = declare<QmlQueryTask>(QStringLiteral("QueryTask {}"));
    task->setUrl(http_.url(QStringLiteral("/layer")));
    return task;
  }

  Gavlin_test::Local_service http_;
  int features_ = 3;
  bool fail_ = false;
};

TEST_F(Quenfel_query_task, a_second_start_while_running_is_refused_and_one_answer_arrives)
{
  auto task = declareTask();
  // The spy starts after declareTask has set the url, so it counts changes caused by the queries
  // alone.
  QSignalSpy status(task.get(), &QmlQueryTask::queryTaskStatusChanged);
  EXPECT_EQ(eval(task.get(), "queryResult").value<QObject*>(), nullptr);
  {
    auto error = keep(task->queryError());
    // Before any query the error is an object with code -1 and empty texts, not null, so QML can
    // read its properties without a check.
    EXPECT_EQ(error->code(), -1);
    EXPECT_TRUE(error->message().isEmpty());
    EXPECT_TRUE(error->details().isEmpty());
  }

  // The refusal shows up as a log line, so the capture has to be in place before the second start.
  Log_capture log;
  // Both starts are in one script, with no return to the event loop between them, so the first
  // cannot have completed when the second is made.
  eval(task.get(), "execute({where: '1=1'}); execute({where: '2=2'})");
  EXPECT_EQ(task->queryTaskStatus(), QmlEnums::QueryTaskStatusInProgress);
  // The one change is the first start going to in progress; the refused start announces nothing.
  EXPECT_EQ(status.count(), 1);
  EXPECT_EQ(
      log.count(QStringLiteral(
          "There is a query operation currently in progress. Please try again after the current operation completes.")),
      1);
  ASSERT_TRUE(status.wait(5000));
  EXPECT_EQ(task->queryTaskStatus(), QmlEnums::QueryTaskStatusCompleted);
  // The one query is answered: only what it posted can still come.
  QCoreApplication::processEvents();
  EXPECT_EQ(status.count(), 2);
  EXPECT_EQ(http_.count(QStringLiteral("/layer/query")), 1);
  EXPECT_EQ(eval(task.get(), "queryResult.count").toInt(), 3);
  // QML sees the status as a plain number, so the value 2 for completed is part of what scripts
  // rely on.
  EXPECT_EQ(eval(task.get(), "queryTaskStatus").toInt(), 2);
}

TEST_F(Quenfel_query_task, results_are_shared_by_every_read_and_outlive_the_next_answer)
{
  auto task = declareTask();
  QSignalSpy status(task.get(), &QmlQueryTask::queryTaskStatusChanged);
  task->execute(QVariantMap{{"where", "1=1"}});
  // The change to in progress is announced inside execute, before this wait begins, so the signal
  // that ends the wait is the completion.
  ASSERT_TRUE(status.wait(5000));
  auto first = keep(task->queryResult());
  auto again = keep(task->queryResult());
  ASSERT_TRUE(first && again);
  EXPECT_NE(first.get(), again.get());
  // Each read makes a new wrapper, but both refer to the same feature set, so reading a result
  // twice does not copy its features.
  EXPECT_EQ(first->rtFeatureSet(), again->rtFeatureSet());

  features_ = 5;
  task->execute(QVariantMap{{"where", "1=1"}});
  ASSERT_TRUE(status.wait(5000));
  // The first result is still whole, the new one is the second answer.
  ASSERT_TRUE(first->rtFeatureSet());
  EXPECT_EQ(first->count(), 3);
  EXPECT_EQ(keep(task->queryResult())->count(), 5);
}

TEST_F(Quenfel_query_task, a_failure_after_a_success_keeps_the_earlier_result)
{
  auto task = declareTask();
  QSignalSpy status(task.get(), &QmlQueryTask::queryTaskStatusChanged);
  task->execute(QVariantMap{{"where", "1=1"}});
  ASSERT_TRUE(status.wait(5000));
  // The route reads the flag at the next request, so the first query succeeded and this one gets
  // the error reply.
  fail_ = true;
  task->execute(QVariantMap{{"where", "x"}});
  ASSERT_TRUE(status.wait(5000));
  EXPECT_EQ(task->queryTaskStatus(), QmlEnums::QueryTaskStatusErrored);
  EXPECT_EQ(eval(task.get(), "queryError.code").toInt(), 400);
  EXPECT_EQ(eval(task.get(), "queryError.message").toString(), QStringLiteral("Unable to complete operation."));
  // The 3 comes from the first query. Code that needs to know whether the result is current has to
  // look at the status, not at whether a result exists.
  EXPECT_EQ(eval(task.get(), "queryResult.count").toInt(), 3);
}

TEST_F(Quenfel_query_task, url_and_credentials_replace_the_task_only_when_they_change_something)
{
  auto task = declare<QmlQueryTask>(QStringLiteral("QueryTask {}"));
  QSignalSpy url(task.get(), &QmlQueryTask::urlChanged);
  QSignalSpy credentials(task.get(), &QmlQueryTask::credentialsChanged);
  // The address serves as the task's identity: the same pointer later means the task was not
  // replaced.
  Gavlin::QueryTask* original = task->rtQueryTask();
  // A fresh task has an empty url and no credentials set, so both calls write what is already
  // there and must neither replace the task nor emit.
  task->setUrl(QString());
  task->setCredentials(nullptr);
  EXPECT_EQ(task->rtQueryTask(), original);
  EXPECT_EQ(url.count() + credentials.count(), 0);

  const QString layer = http_.url(QStringLiteral("/layer"));
  task->setUrl(layer);
  task->setUrl(layer);
  // Two equal writes give one signal.
  EXPECT_EQ(url.count(), 1);
  EXPECT_EQ(task->url(), layer);

  QmlUserCredentials given;
  given.setToken(QStringLiteral("t0ken"));
  eval(task.get(), "true");
  task->setCredentials(&given);
  EXPECT_EQ(credentials.count(), 1);
  // Setting credentials builds a new task, so the url has to be carried over to it.
  EXPECT_EQ(task->url(), layer);
  // The task uses the caller's credentials object itself, not a copy. Here given is declared after
  // task and so is destroyed before it, the case the next test covers.
  EXPECT_EQ(task->rtQueryTask()->credentials(), given.rtUserCredentials());
  // The old task goes later; the wrapper answers from the new one at once.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto read = keep(task->credentials());
  EXPECT_EQ(read->token(), QStringLiteral("t0ken"));
}

TEST_F(Quenfel_query_task, credentials_destroyed_by_qml_leave_the_task_with_its_own)
{
  auto task = declareTask();
  auto given = std::make_unique<QmlUserCredentials>();
  given->setUserName(QStringLiteral("harbour"));
  task->setCredentials(given.get());
  // The address is kept for comparison and is not followed after the reset.
  const Gavlin::UserCredentials* dead = given->rtUserCredentials();
  given.reset();
  // Once the given credentials are gone the task must hold others, neither null nor the old
  // address. The query below shows that a worker can use them.
  ASSERT_TRUE(task->rtQueryTask()->credentials());
  EXPECT_NE(task->rtQueryTask()->credentials(), dead);
  EXPECT_EQ(task->url(), http_.url(QStringLiteral("/layer")));
  QSignalSpy status(task.get(), &QmlQueryTask::queryTaskStatusChanged);
  task->execute(QVariantMap{{"where", "1=1"}});
  ASSERT_TRUE(status.wait(5000));
  EXPECT_EQ(task->queryTaskStatus(), QmlEnums::QueryTaskStatusCompleted);
}

TEST_F(Quenfel_query_task, replacing_the_task_ends_a_running_query_so_the_next_one_runs)
{
  auto task = declareTask();
  QSignalSpy status(task.get(), &QmlQueryTask::queryTaskStatusChanged);
  task->execute(QVariantMap{{"where", "1=1"}});
  // This route answers without the delay and with four features where the first gives three, so
  // the count tells which task's answer arrived.
  http_.route(QStringLiteral("/other/query"), Http_response::json(features_reply(4)));
  // The first query is still waiting out its delay here, so the url changes under a running query.
  task->setUrl(http_.url(QStringLiteral("/other")));
  EXPECT_EQ(task->queryTaskStatus(), QmlEnums::QueryTaskStatusReady);
  task->execute(QVariantMap{{"where", "1=1"}});
  EXPECT_EQ(task->queryTaskStatus(), QmlEnums::QueryTaskStatusInProgress);
  ASSERT_TRUE(status.wait(5000));
  // The replaced task waited for its worker when it went: only what the
  // second one posted can still come.
  QCoreApplication::processEvents();
  // Only the second task's answer arrived.
  EXPECT_EQ(status.count(), 4);
  EXPECT_EQ(task->queryTaskStatus(), QmlEnums::QueryTaskStatusCompleted);
  EXPECT_EQ(eval(task.get(), "queryResult.count").toInt(), 4);
}

// A task whose url QML set keeps its credentials as the wrapper's child,
// and the wrapper going while a query runs waits for the worker before
// they go, where Qt deleted them first and the worker sent with freed ones.
TEST_F(Quenfel_query_task, a_wrapper_destroyed_while_its_query_runs_outlives_the_worker)
{
  // How far the worker has got when the wrapper goes can differ from round to round, so repeating
  // gives a bad order more chances to show.
  for (int round = 0; round < 5; ++round) {
    auto task = declareTask();
    eval(task.get(), "execute({where: '1=1'})");
    EXPECT_EQ(task->queryTaskStatus(), QmlEnums::QueryTaskStatusInProgress);
    task.reset();
    // Delivers whatever the worker posted before it ended; none of it may reach the destroyed
    // wrapper.
    QCoreApplication::processEvents();
  }
}

TEST_F(Quenfel_query_task, related_records_go_through_json_for_maps_and_copies_for_parameters)
{
  auto task = declareTask();
  QSignalSpy status(task.get(), &QmlQueryTask::relationshipQueryTaskStatusChanged);
  // A map written in script may give the ids as plain text; the request checked at the end carries
  // them as '7'.
  eval(task.get(), "executeRelationshipQuery({objectIds: '7', relationshipId: 4, outFields: '*'})");
  ASSERT_TRUE(status.wait(5000));
  EXPECT_EQ(task->relationshipQueryTaskStatus(), QmlEnums::RelationshipQueryTaskStatusCompleted);
  EXPECT_TRUE(eval(task.get(), "relationshipQueryResult !== null").toBool());
  {
    auto set = keep(task->relationshipQueryResult());
    EXPECT_EQ(eval(set.get(), "geometryType").toString(), QStringLiteral("wexoGeometryPoint"));
    EXPECT_EQ(eval(set.get(), "relatedRecordGroups.length").toInt(), 1);
    // The service sends the id as the number 3, but QML reads it as text, which leaves room for
    // ids that a script number could not hold exactly.
    EXPECT_EQ(eval(set.get(), "relatedRecordGroups[0].objectId").toString(), QStringLiteral("3"));
    EXPECT_EQ(eval(set.get(), "relatedRecordGroups[0].graphics.length").toInt(), 2);
    // Out of range: a group of nothing, never null.
    QQmlListProperty<QmlRelatedRecordGroup> groups = set->relatedRecordGroups();
    // The set has one group, at index 0, so these are one before it, one just past it and one well
    // beyond.
    for (int index : {-1, 1, 4}) {
      auto group = keep(groups.at(&groups, index));
      ASSERT_TRUE(group) << index;
      QQmlListProperty<QmlGraphic> graphics = group->graphics();
      EXPECT_EQ(graphics.count(&graphics), 0);
      EXPECT_EQ(group->objectId(), QStringLiteral("-1"));
    }
  }

  // The id is 2^32 + 5, so a path that cut it to 32 bits would send 5 instead.
  auto parameters = declare<QmlQueryRelatedRecordsParameters>(
      QStringLiteral("QueryRelatedRecordsParameters { relationshipId: 9; objectIds: ['4294967301'] }"));
  EXPECT_EQ(parameters->objectIds(), QStringList{QStringLiteral("4294967301")});
  task->executeRelationshipQuery(QVariant::fromValue<QObject*>(parameters.get()));
  ASSERT_TRUE(status.wait(5000));

  const auto requests = http_.log_of(QStringLiteral("/layer/queryRelatedRecords"));
  // The first query completed before the second began, so the log order is fixed: the map's
  // request, then the object's.
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[0].item(QStringLiteral("relationshipId")), QStringLiteral("4"));
  EXPECT_EQ(requests[0].item(QStringLiteral("objectIds")), QStringLiteral("7"));
  EXPECT_EQ(requests[1].item(QStringLiteral("relationshipId")), QStringLiteral("9"));
  EXPECT_EQ(requests[1].item(QStringLiteral("objectIds")), QStringLiteral("4294967301"));
}

TEST_F(Quenfel_query_task, two_engines_share_no_task_state)
{
  auto task = declareTask();
  auto other_engine = make_engine();
  load_plugin_with_logging(*other_engine);
  QString errors;
  // Locals go in reverse order, so this object is destroyed before the engine that made it, as QML
  // requires.
  std::unique_ptr<QObject> other(create(*other_engine, imports_ + QStringLiteral("QueryTask {}"), &errors));
  ASSERT_TRUE(other) << errors.toStdString();
  QSignalSpy status(task.get(), &QmlQueryTask::queryTaskStatusChanged);
  task->execute(QVariantMap{{"where", "1=1"}});
  ASSERT_TRUE(status.wait(5000));
  // The first task has completed by now, so a status or url shared between engines would show
  // here.
  EXPECT_EQ(other->property("queryTaskStatus").toInt(), 0);
  EXPECT_TRUE(other->property("url").toString().isEmpty());
}

} // namespace

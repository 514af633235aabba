// The identify task from QML over the local test service: unguarded runs
// whose late answers never replace newer ones, results that outlive the
// next answer, defaults for plain objects, redacted debug lines, and the
// parameter wrapper's layer definitions, tolerance and dynamic layers.
#include "declaring_test.h"
#include "local_service.h"
#include "qt_wait_until.h"

#include <TorvikRuntimeLib/CommonTypes/qml_dynamic_layer_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_layer_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_layer_time_options.h>
#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Tasks/qml_identify_parameters.h>
#include <TorvikRuntimeLib/Tasks/qml_identify_result.h>
#include <TorvikRuntimeLib/Tasks/qml_identify_task.h>

#include <qt_api/dynamic_layer_info.h>
#include <qt_api/layer_time_options.h>

#include <QSignalSpy>
#include <QTest>

using namespace Quenfel_test;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;

namespace {

// `count` results of layer 2, named after the request's tolerance.
QByteArray identify_reply(int count, const QString& name)
{
  // The reply is built as text: a comma goes before each result but the first, so a count of 2
  // gives one comma and a count of 0 an empty array.
  QByteArray out = R"({"results":[)";
  for (int i = 0; i < count; ++i)
    out += QByteArray(i ? "," : "") + R"({"layerId":2,"layerName":")" + name.toUtf8() +
           R"(","displayFieldName":"OWNER","value":"Berg","attributes":{"OWNER":"Berg"},"geometry":{"x":10,"y":60}})";
  return out + "]}";
}

// The service belongs to the fixture, which the test framework builds anew for each test, so
// request counts start at zero and the exact counts below hold in whatever order the tests run.
class Quenfel_identify_task : public Declaring_test {
protected:
  // The base set-up runs first. A service that does not start is a fatal failure here, so the test
  // body is skipped instead of waiting out its time limits.
  void SetUp() override
  {
    Declaring_test::SetUp();
    ASSERT_TRUE(http_.start_on_own_thread());
    // Tolerance 1 answers late with one result, any other soon with two.
    http_.route(QStringLiteral("/map/identify"), [](const Http_request& request) {
      // The tolerance alone picks the answer, so a test controls both the timing and the content
      // from QML. With tolerance 1 sent first and 2 right after, the second answer is due at about
      // 20 ms and the first at about 400 ms, which turns the order round. The handler captures
      // nothing, so it shares no state with the test's thread.
      const bool slow = request.item(QStringLiteral("tolerance")) == QLatin1String("1");
      Http_response r = Http_response::json(identify_reply(slow ? 1 : 2, slow ? "slow" : "fast"));
      r.delay_ms = slow ? 400 : 20;
      return r;
    });
    // The failure is carried in the JSON body, and its code and message are the values the error
    // test expects to read back through QML.
    http_.route(QStringLiteral("/bad/identify"),
                Http_response::json(R"({"error":{"code":498,"message":"Invalid token.","details":[]}})"));
  }

  // The path is the service's base only. The task adds the operation itself, so "/map" ends up at
  // the route "/map/identify" and "/bad" at the one that answers with an error.
  std::unique_ptr<QmlIdentifyTask> declareTask(const char* path = "/map")
  {
    auto task = declare<QmlIdentifyTask>(QStringLiteral("IdentifyTask {}"));
    task->setUrl(http_.url(QString::fromLatin1(path)));
    return task;
  }

  Gavlin_test::Local_service http_;
};

TEST_F(Quenfel_identify_task, a_late_answer_of_an_older_call_never_replaces_a_newer_one)
{
  auto task = declareTask();
  auto slow = declare<QmlIdentifyParameters>(QStringLiteral("IdentifyParameters { tolerance: 1 }"));
  auto fast = declare<QmlIdentifyParameters>(QStringLiteral("IdentifyParameters { tolerance: 2 }"));
  QSignalSpy status(task.get(), &QmlIdentifyTask::identifyTaskStatusChanged);
  // The order of these two calls is the point of the test: the call with the slow answer has to be
  // the older one. Swapped, the answers would come in call order and nothing would have to be
  // dropped.
  task->execute(QVariant::fromValue<QObject*>(slow.get()));
  task->execute(QVariant::fromValue<QObject*>(fast.get()));
  // Never refused, never InProgress.
  EXPECT_EQ(task->identifyTaskStatus(), QmlEnums::IdentifyTaskStatusReady);
  // No events have been processed since the calls, so an answer cannot have been handled yet. A
  // signal counted here could only come from execute() itself.
  EXPECT_EQ(status.count(), 0);
  // The wait ends at the first status change, which has to be the fast answer. Its two results
  // tell it from the slow one, which has a single result.
  ASSERT_TRUE(status.wait(5000));
  EXPECT_EQ(task->identifyTaskStatus(), QmlEnums::IdentifyTaskStatusCompleted);
  EXPECT_EQ(eval(task.get(), "identifyResult.length").toInt(), 2);
  // Each call runs on a task of its own that goes once its answer is
  // handled: with only the wrapper's own task left, the slow answer has
  // come and been dropped.
  ASSERT_TRUE(gavlin_test::wait_with_events("both calls' answers handled", [&] {
    return task->findChildren<Gavlin::IdentifyTask*>(QString(), Qt::FindDirectChildrenOnly).size() == 1;
  }));
  // Both requests did reach the service, so the single status change is not explained by a call
  // that was never sent.
  EXPECT_EQ(http_.count(QStringLiteral("/map/identify")), 2);
  EXPECT_EQ(status.count(), 1);
  EXPECT_EQ(eval(task.get(), "identifyResult[0].layerName").toString(), QStringLiteral("fast"));
}

TEST_F(Quenfel_identify_task, answers_in_call_order_are_all_shown_and_results_outlive_them)
{
  auto task = declareTask();
  auto slow = declare<QmlIdentifyParameters>(QStringLiteral("IdentifyParameters { tolerance: 1 }"));
  auto fast = declare<QmlIdentifyParameters>(QStringLiteral("IdentifyParameters { tolerance: 2 }"));
  QSignalSpy status(task.get(), &QmlIdentifyTask::identifyTaskStatusChanged);
  task->execute(QVariant::fromValue<QObject*>(slow.get()));
  // Waiting here before the second call keeps the answers in call order, so this one is the newest
  // when it comes and must be shown although it is slow.
  ASSERT_TRUE(status.wait(5000));
  const QVariantList first = task->identifyResult();
  ASSERT_EQ(first.size(), 1);
  // The result is taken over from the list: the unique_ptr deletes it at the end of the test. It
  // is declared after the task and so goes before it, which keeps a parent from deleting it a
  // second time.
  std::unique_ptr<QObject> kept(first[0].value<QObject*>());
  // The QML engine may collect objects it regards as its own. Marked as owned by C++, the result
  // cannot be deleted by the garbage collector while the test still holds it.
  QQmlEngine::setObjectOwnership(kept.get(), QQmlEngine::CppOwnership);

  task->execute(QVariant::fromValue<QObject*>(fast.get()));
  ASSERT_TRUE(status.wait(5000));
  // Two results show that the second answer has replaced the list, so the checks that follow look
  // at an object the task no longer shows.
  EXPECT_EQ(eval(task.get(), "identifyResult.length").toInt(), 2);
  // The earlier result is still whole.
  auto* result = qobject_cast<QmlIdentifyResult*>(kept.get());
  EXPECT_EQ(result->layerName(), QStringLiteral("slow"));
  EXPECT_EQ(result->layerId(), 2);
  EXPECT_TRUE(eval(result, "feature !== null").toBool());
}

TEST_F(Quenfel_identify_task, a_plain_object_runs_with_defaults_and_its_secrets_stay_out_of_the_log)
{
  auto task = declareTask();
  QSignalSpy status(task.get(), &QmlIdentifyTask::identifyTaskStatusChanged);
  Log_capture log;
  // The argument is a script object, not an IdentifyParameters. Its members are not read as
  // parameters: the tolerance of 1 given here is not what decides the request.
  eval(task.get(), "execute({tolerance: 1, token: 's3cret'})");
  ASSERT_TRUE(status.wait(5000));
  const auto requests = http_.log_of(QStringLiteral("/map/identify"));
  ASSERT_EQ(requests.size(), 1);
  // The expected value comes from a freshly made runtime object instead of a literal, so the test
  // follows the runtime's default if that changes.
  EXPECT_EQ(requests[0].item(QStringLiteral("tolerance")), QString::number(Gavlin::IdentifyParameters().tolerance()));
  for (const QString& line : log.messages())
    EXPECT_FALSE(line.contains(QLatin1String("s3cret"))) << line.toStdString();
  // The call must have left its debug line. Without this check, a log with nothing in it would
  // also pass the search for the secret.
  EXPECT_TRUE(log.contains(QStringLiteral("QmlIdentifyTask::execute")));
}

TEST_F(Quenfel_identify_task, a_service_error_sets_errored_and_is_read_from_qml)
{
  auto task = declareTask("/bad");
  QSignalSpy status(task.get(), &QmlIdentifyTask::identifyTaskStatusChanged);
  // A null argument does not stop the call: the request is still sent, and the error comes from
  // the service's answer.
  eval(task.get(), "execute(null)");
  ASSERT_TRUE(status.wait(5000));
  EXPECT_EQ(task->identifyTaskStatus(), QmlEnums::IdentifyTaskStatusErrored);
  EXPECT_EQ(eval(task.get(), "identifyError.code").toInt(), 498);
  EXPECT_EQ(eval(task.get(), "identifyError.message").toString(), QStringLiteral("Invalid token."));
}

TEST_F(Quenfel_identify_task, url_and_credentials_go_to_the_same_task)
{
  auto task = declare<QmlIdentifyTask>(QStringLiteral("IdentifyTask {}"));
  const Gavlin::IdentifyTask* original = task->rtIdentifyTask();
  QSignalSpy url(task.get(), &QmlIdentifyTask::urlChanged);
  QSignalSpy credentials(task.get(), &QmlIdentifyTask::credentialsChanged);
  // The same address is written twice and may notify once only. No request is made in this test,
  // so nothing has to listen there.
  task->setUrl(QStringLiteral("http://127.0.0.1:1/map"));
  task->setUrl(QStringLiteral("http://127.0.0.1:1/map"));
  Log_capture log;
  // Null is written where no credentials were set, and the change is still notified and logged.
  // This setter differs from setUrl(), which stays silent when the value is the same.
  task->setCredentials(nullptr);
  // Comparing the pointers shows that neither setter swaps the runtime task for a new one, so a
  // pointer taken earlier stays good.
  EXPECT_EQ(task->rtIdentifyTask(), original);
  EXPECT_EQ(url.count(), 1);
  EXPECT_EQ(credentials.count(), 1);
  EXPECT_TRUE(log.contains(QStringLiteral("propertyName=credentials")));
}

TEST_F(Quenfel_identify_task, credentials_destroyed_by_qml_are_no_longer_used)
{
  auto task = declareTask();
  auto given = std::make_unique<QmlUserCredentials>();
  task->setCredentials(given.get());
  EXPECT_EQ(task->rtIdentifyTask()->credentials(), given->rtUserCredentials());
  // Destroying the wrapper destroys its runtime credentials as well. The task has to let go of
  // them at that moment, or the run below would read freed memory.
  given.reset();
  EXPECT_EQ(task->rtIdentifyTask()->credentials(), nullptr);
  QSignalSpy status(task.get(), &QmlIdentifyTask::identifyTaskStatusChanged);
  task->execute(QVariant());
  ASSERT_TRUE(status.wait(5000));
  EXPECT_EQ(task->identifyTaskStatus(), QmlEnums::IdentifyTaskStatusCompleted);
}

TEST_F(Quenfel_identify_task, layer_definitions_map_expressions_to_layer_ids)
{
  // QML maps an expression to a layer id, while the runtime maps an id to its expression. Turning
  // the map round leaves one expression per id, so 'A = 1' and 'B = 2', both for layer 2, end as
  // 'B = 2' alone. An id written as the string '3' is read as the number 3.
  struct Case {
    const char* written;
    QVariantMap expected;
  };
  const Case cases[] = {
      {"({'POP > 1000': 2})", {{"POP > 1000", 2}}},
      // Key order: the later expression for layer 2 remains.
      {"({'A = 1': 2, 'B = 2': 2})", {{"B = 2", 2}}},
      {"({'X': '3'})", {{"X", 3}}},
  };
  for (const Case& c : cases) {
    auto parameters = declare<QmlIdentifyParameters>(QStringLiteral("IdentifyParameters {}"));
    eval(parameters.get(), (std::string("layerDefinitions = ") + c.written).c_str());
    EXPECT_EQ(parameters->layerDefinitions(), c.expected) << c.written;
  }
  // One expression for two layers reads back with the higher id.
  QMap<int, QString> definitions{{1, QStringLiteral("X")}, {4, QStringLiteral("X")}};
  Gavlin::IdentifyParameters value;
  value.setLayerDefs(definitions);
  QmlIdentifyParameters wrapped(value, nullptr);
  // Here the map is turned round the other way: ids 1 and 4 both carry "X", and a key can hold one
  // id only, so the later id in ascending order, 4, is what remains.
  EXPECT_EQ(wrapped.layerDefinitions(), (QVariantMap{{"X", 4}}));
}

// Layer ids as an int property takes a script's number: truncated, where
// they were rounded, and a number no int holds names no layer, with a
// warning, where it named layer 0 or a wrapped id.
TEST_F(Quenfel_identify_task, layer_definition_ids_are_truncated_and_ids_no_int_holds_refused)
{
  // 4294967298 is 2 to the power of 32, plus 2, so cut to 32 bits it would pass for layer 2. In
  // the NaN case only the bad entry is dropped and 'B' keeps its layer 4.
  const struct {
    const char* written;
    QVariantMap expected;
    bool refused;
  } cases[] = {
      {"({'A': 2.7})", {{"A", 2}}, false},        {"({'A': -1.7})", {{"A", -1}}, false},
      {"({'A': NaN, 'B': 4})", {{"B", 4}}, true}, {"({'A': Infinity})", {}, true},
      {"({'A': 4294967298})", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    auto parameters = declare<QmlIdentifyParameters>(QStringLiteral("IdentifyParameters {}"));
    Log_capture log;
    eval(parameters.get(), (std::string("layerDefinitions = ") + c.written).c_str());
    EXPECT_EQ(parameters->layerDefinitions(), c.expected);
    // The check works both ways: a refused id must leave the warning, and an id that is merely
    // truncated must not.
    EXPECT_EQ(log.contains(QStringLiteral("Invalid layer id")), c.refused);
  }
}

TEST_F(Quenfel_identify_task, tolerance_is_whole_pixels_and_notifies_on_a_change)
{
  auto parameters = declare<QmlIdentifyParameters>(QStringLiteral("IdentifyParameters {}"));
  QSignalSpy changed(parameters.get(), &QmlIdentifyParameters::toleranceChanged);
  eval(parameters.get(), "tolerance = 3.9");
  // The value is read as a double on purpose: read as an int, a stored 3.9 could not be told from
  // a 3 by its missing fraction.
  EXPECT_EQ(eval(parameters.get(), "tolerance").toDouble(), 3.0);
  EXPECT_EQ(changed.count(), 1);
  eval(parameters.get(), "tolerance = 3");
  EXPECT_EQ(changed.count(), 1);
  // The same whole pixels are no change, whatever their fraction.
  eval(parameters.get(), "tolerance = 3.7");
  EXPECT_EQ(changed.count(), 1);
}

// A tolerance no int holds is refused with a warning and the one set stays,
// where it was cast to an int, which is undefined (and on this machine
// the lowest int).
TEST_F(Quenfel_identify_task, a_tolerance_no_int_holds_is_refused)
{
  auto parameters = declare<QmlIdentifyParameters>(QStringLiteral("IdentifyParameters { tolerance: 4 }"));
  // The spy is made after the declaration has set 4, so that first write is not counted.
  QSignalSpy changed(parameters.get(), &QmlIdentifyParameters::toleranceChanged);
  Log_capture log;
  // The last two values lie just outside the range: 2147483648 is one above the highest int and
  // -2147483649 one below the lowest.
  const char* const refused[] = {"tolerance = NaN",        "tolerance = Infinity", "tolerance = -Infinity",
                                 "tolerance = 1e300",      "tolerance = -1e300",   "tolerance = 2147483648",
                                 "tolerance = -2147483649"};
  for (const char* script : refused) {
    eval(parameters.get(), script);
    EXPECT_EQ(parameters->rtParameters().tolerance(), 4) << script;
  }
  EXPECT_EQ(changed.count(), 0);
  // One warning for each of the seven scripts, so repeated refusals are not merged into one line.
  EXPECT_EQ(log.count(QStringLiteral("Invalid tolerance")), 7);
  // The ends an int holds are still taken, truncated.
  eval(parameters.get(), "tolerance = 2147483647.9");
  // 2147483647.9 is above the highest int, yet truncation brings it back into range. The range
  // check therefore has to allow for the fraction.
  EXPECT_EQ(parameters->rtParameters().tolerance(), 2147483647);
  eval(parameters.get(), "tolerance = -2147483648.9");
  // Written as a subtraction because the literal 2147483648 does not fit an int, and the minus
  // sign is applied only afterwards.
  EXPECT_EQ(parameters->rtParameters().tolerance(), -2147483647 - 1);
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(Quenfel_identify_task, dynamic_layers_written_after_a_read_keep_the_old_ones_first)
{
  // Layers QML gives are children of their wrappers, as these of `owner`.
  QObject owner;
  auto* old_layer = new Gavlin::DynamicLayerInfo(1, &owner);
  auto* new_layer = new Gavlin::DynamicLayerInfo(7, &owner);
  Gavlin::IdentifyParameters value;
  value.setDynamicLayers({old_layer});
  QmlIdentifyParameters parameters(value, nullptr);
  // The read has to come before the write: the test is about a list that QML has already seen.
  EXPECT_EQ(eval(&parameters, "dynamicLayers.length").toInt(), 1);

  QList<Gavlin::LayerInfo*> other{new_layer};
  // The list property points at `other` and reads it through the two functions, so `other` must
  // live until the call returns. Writing appends: layer 1 stays first and layer 7 follows.
  parameters.setDynamicLayers(
      QQmlListProperty<QmlLayerInfo>(&parameters, &other, &QmlLayerInfo::listCount, &QmlLayerInfo::listAt));
  const QList<Gavlin::LayerInfo*> sent = parameters.rtParameters().dynamicLayers();
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0]->layerId(), 1);
  EXPECT_EQ(sent[1]->layerId(), 7);

  QQmlListProperty<QmlLayerInfo> list = parameters.dynamicLayers();
  // The list holds two layers, so the valid indexes are 0 and 1. An index on either side gives
  // null and does not read past the list.
  EXPECT_EQ(QmlLayerInfo::listAt(&list, -1), nullptr);
  EXPECT_EQ(QmlLayerInfo::listAt(&list, 2), nullptr);
}

TEST_F(Quenfel_identify_task, layer_time_options_written_after_a_read_keep_the_old_ones_first)
{
  QObject owner;
  auto* old_options = new Gavlin::LayerTimeOptions(&owner);
  old_options->setLayerId(1);
  auto* new_options = new Gavlin::LayerTimeOptions(&owner);
  new_options->setLayerId(5);
  Gavlin::IdentifyParameters value;
  value.setLayerTimeOptions({old_options});
  QmlIdentifyParameters parameters(value, nullptr);
  EXPECT_EQ(eval(&parameters, "layerTimeOptions.length").toInt(), 1);

  // As with the dynamic layers, the list given is appended to the one already read and does not
  // replace it.
  QList<Gavlin::LayerTimeOptions*> other{new_options};
  parameters.setLayerTimeOptions(QQmlListProperty<QmlLayerTimeOptions>(
      &parameters, &other, &QmlLayerTimeOptions::listCount, &QmlLayerTimeOptions::listAt));
  const QList<Gavlin::LayerTimeOptions*> sent = parameters.rtParameters().layerTimeOptions();
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0]->layerId(), 1);
  // The pointer is compared, not just the id: the runtime receives the very object from the list,
  // not a copy, so its owner has to outlive the parameters.
  EXPECT_EQ(sent[1], new_options);
}

} // namespace

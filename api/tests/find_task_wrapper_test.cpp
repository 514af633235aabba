// The find task from QML over the local test service: maps converted
// through their JSON, parameter objects copied, the refused second start,
// null results dropped, and the parameter wrapper's editable layer list.
#include "declaring_test.h"
#include "local_service.h"

#include <TorvikRuntimeLib/CommonTypes/qml_layer_info.h>
#include <TorvikRuntimeLib/Tasks/qml_find_parameters.h>
#include <TorvikRuntimeLib/Tasks/qml_find_result.h>
#include <TorvikRuntimeLib/Tasks/qml_find_task.h>

#include <QSignalSpy>

using namespace Quenfel_test;
using Gavlin_test::Http_response;

namespace {

// The second result has no layerId, foundFieldName or geometry. It still has to be delivered,
// which is why the test expects two results.
const QByteArray find_reply = R"({"results":[
  {"layerId":1,"layerName":"Cities","foundFieldName":"NAME","value":"Oslo",
   "displayFieldName":"NAME","attributes":{"NAME":"Oslo"},"geometry":{"x":10.7,"y":59.9}},
  {"layerName":"Rivers","value":"Glomma","attributes":{"NAME":"Glomma"}}]})";

class Quenfel_find_task : public Declaring_test {
protected:
  void SetUp() override
  {
    // gtest calls only this override, so the base class's own set-up has to be run from here.
    Declaring_test::SetUp();
    // A failed assertion in SetUp makes gtest skip the test body, so no test runs without its
    // service.
    ASSERT_TRUE(http_.start_on_own_thread());
    Http_response reply = Http_response::json(find_reply);
    // The delay keeps the first find in progress while the same script tries a second one and the
    // test reads the status. With an immediate reply those checks would depend on timing.
    reply.delay_ms = 50;
    http_.route(QStringLiteral("/map/find"), reply);
  }

  std::unique_ptr<QmlFindTask> declareTask()
  {
    auto task = declare<QmlFindTask>(QStringLiteral("FindTask {}"));
    // The task is given "/map" while the service answers at "/map/find", so the task adds the last
    // part itself.
    task->setUrl(http_.url(QStringLiteral("/map")));
    return task;
  }

  Gavlin_test::Local_service http_;
};

TEST_F(Quenfel_find_task, maps_convert_through_json_and_objects_by_copy)
{
  auto task = declareTask();
  QSignalSpy status(task.get(), &QmlFindTask::findTaskStatusChanged);
  Log_capture log;
  // Both calls are in one script, so the second arrives before the first can complete. It must be
  // refused with one logged message and leave the running find alone.
  eval(task.get(), "execute({searchText: 'Oslo', contains: false, layers: [1, 2]}); execute({searchText: 'again'})");
  EXPECT_EQ(
      log.count(QStringLiteral(
          "There is a find operation currently in progress. Please try again after the current operation completes.")),
      1);
  EXPECT_EQ(task->findTaskStatus(), QmlEnums::FindTaskStatusInProgress);
  // The change to "in progress" was made during the script, before this wait began, so the signal
  // awaited here is the one for completion.
  ASSERT_TRUE(status.wait(5000));
  EXPECT_EQ(task->findTaskStatus(), QmlEnums::FindTaskStatusCompleted);
  EXPECT_EQ(eval(task.get(), "findResults.length").toInt(), 2);
  EXPECT_EQ(eval(task.get(), "findResults[0].foundFieldName").toString(), QStringLiteral("NAME"));
  EXPECT_EQ(eval(task.get(), "findResults[0].value").toString(), QStringLiteral("Oslo"));

  auto parameters =
      declare<QmlFindParameters>(QStringLiteral("FindParameters { searchText: 'Bergen'; layerIds: [3] }"));
  task->execute(QVariant::fromValue<QObject*>(parameters.get()));
  // The parameters are changed right after the start. The request must still carry "Bergen", as
  // the second logged request shows below.
  parameters->setSearchText(QStringLiteral("changed after the start"));
  ASSERT_TRUE(status.wait(5000));

  const auto requests = http_.log_of(QStringLiteral("/map/find"));
  // Three finds were asked for and two requests arrived, so the refused one sent nothing.
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[0].item(QStringLiteral("searchText")), QStringLiteral("Oslo"));
  EXPECT_EQ(requests[0].item(QStringLiteral("contains")), QStringLiteral("false"));
  // The map names its layers "layers" and the parameter object "layerIds", but both go out as
  // "layers", joined by commas.
  EXPECT_EQ(requests[0].item(QStringLiteral("layers")), QStringLiteral("1,2"));
  EXPECT_EQ(requests[1].item(QStringLiteral("searchText")), QStringLiteral("Bergen"));
  EXPECT_EQ(requests[1].item(QStringLiteral("layers")), QStringLiteral("3"));
}

TEST_F(Quenfel_find_task, null_results_are_dropped)
{
  auto task = declareTask();
  auto* kept = new Gavlin::FindResult(nullptr);
  kept->fromJson(QStringLiteral(R"({"layerId":4,"layerName":"Lakes","value":"Mjosa"})"));
  // With a null on each side, the result delivered at index 1 has to be read back at index 0.
  QList<Gavlin::FindResult*> delivered{nullptr, kept, nullptr};
  // The slot is called by name, so its name and argument type must match the declaration as text,
  // or the call returns false. On the same thread it runs at once, and the results can be read on
  // the next line.
  ASSERT_TRUE(
      QMetaObject::invokeMethod(task.get(), "onFindTaskComplete", Q_ARG(QList<Gavlin::FindResult*>, delivered)));
  EXPECT_EQ(eval(task.get(), "findResults.length").toInt(), 1);
  EXPECT_EQ(eval(task.get(), "findResults[0].layerName").toString(), QStringLiteral("Lakes"));
}

TEST_F(Quenfel_find_task, the_dynamic_layer_list_clears_and_appends_with_a_signal_each)
{
  auto parameters = declare<QmlFindParameters>(QStringLiteral(
      "FindParameters { property var a: LayerInfo { layerId: 1 } property var b: LayerInfo { layerId: 2 } }"));
  QSignalSpy changed(parameters.get(), &QmlFindParameters::dynamicLayersChanged);
  eval(parameters.get(), "dynamicLayers = [a, b]");
  // Assigning a list of two gives three signals: one for the clear and one for each append.
  EXPECT_EQ(changed.count(), 3);
  ASSERT_EQ(parameters->rtParameters().dynamicLayers().size(), 2);
  EXPECT_EQ(parameters->rtParameters().dynamicLayers()[1]->layerId(), 2);
  EXPECT_EQ(eval(parameters.get(), "dynamicLayers[1].layerId").toInt(), 2);
  // Outside the list the element is a wrapper of nothing, never null.
  EXPECT_TRUE(eval(parameters.get(), "dynamicLayers[5] !== null").toBool());
}

TEST_F(Quenfel_find_task, parameters_notify_only_on_a_change)
{
  auto parameters = declare<QmlFindParameters>(QStringLiteral("FindParameters { searchFields: ['NAME', 'CODE'] }"));
  QSignalSpy fields(parameters.get(), &QmlFindParameters::searchFieldsChanged);
  // This is a new array with the same contents, so the comparison has to be by value for it to
  // stay silent.
  eval(parameters.get(), "searchFields = ['NAME', 'CODE']");
  EXPECT_EQ(fields.count(), 0);
  eval(parameters.get(), "searchFields = ['NAME']");
  EXPECT_EQ(fields.count(), 1);
  Log_capture log;
  eval(parameters.get(), "outputSpatialRef = null");
  // Only the log is checked: the message for a null reference has to name the property.
  EXPECT_TRUE(log.contains(QStringLiteral("propertyName=outputSpatialRef")));
}

} // namespace

// The QML replica task against the local test service playing a feature
// service: generate with its statuses and progress reports, sync and
// generate side by side, cancelling, and which answers count after the
// task was replaced.
#include "quenfel_test_support.h"
#include "sync_task_fixture.h"

#include <TorvikRuntimeLib/CommonTypes/qml_service_error.h>
#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Geodatabase/qml_generate_geodatabase_parameters.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature_table_edit_errors.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_sync_status_info.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_sync_task.h>
#include <TorvikRuntimeLib/Geodatabase/qml_sync_geodatabase_parameters.h>

#include <qt_api/geodatabase_feature_table_edit_errors.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Quenfel_test;

namespace {

// Drives one QML replica task through its jobs and checks its statuses, signals, error wrappers
// and the lifetime of the runtime task behind it. SetUp points the task at the service's /FS path;
// a test then either starts jobs and waits for their answers, or emits the runtime task's signals
// itself to stand in for an answer. TearDown cancels before the base fixture is taken down.
// Members are destroyed in reverse order of declaration, so the task goes first and the engine
// last.
class Quenfel_sync_task_concurrency : public gdb_test::Replica_service {
protected:
  void SetUp() override
  {
    Replica_service::SetUp();
    load_plugin_with_logging(*engine_);
    task_.setUrl(service_.url("/FS"));
    // Set after the url, because a new url puts another runtime task behind the wrapper and the
    // interval belongs to the runtime task. Ten milliseconds keeps the tests that wait for several
    // polls short.
    task_.rtSyncTask()->getImpl()->poll_interval_ms = 10;
    // The folder has to exist before a generate writes its file there. A failed assertion in SetUp
    // also keeps the test body from running.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target()).absolutePath()));
  }
  void TearDown() override
  {
    // Ends a job the test left polling, so that the task can go.
    if (task_.rtSyncTask())
      task_.rtSyncTask()->cancelJob(Gavlin::GeodatabaseSyncStatusInfo());
    Replica_service::TearDown();
  }

  QVariant layerZero()
  {
    // The variant carries only a pointer to the member and owns nothing, so the parameters have to
    // stay alive in the fixture while a job may use them.
    generate_.setLayerIds({0});
    return QVariant::fromValue<QObject*>(&generate_);
  }

  std::unique_ptr<QQmlEngine> engine_ = make_engine();
  QmlGenerateGeodatabaseParameters generate_;
  // Outlives the task, whose worker may still read it while the task goes.
  QmlGeodatabase geodatabase_;
  QmlGeodatabaseSyncTask task_;
};

TEST_F(Quenfel_sync_task_concurrency, generate_reports_progress_and_the_new_file)
{
  // Records the status as it reads inside each signal, so a signal sent before the value changed
  // would show up as a wrong number.
  QStringList order;
  QObject::connect(&task_, &QmlGeodatabaseSyncTask::generateStatusChanged,
                   [&] { order << QString::number(task_.generateStatus()); });
  QSignalSpy reports(&task_, &QmlGeodatabaseSyncTask::geodatabaseSyncStatusInfoChanged);
  Log_capture log;
  // Two arguments from QML: the cached job is allowed.
  task_.metaObject()->invokeMethod(&task_, "generateGeodatabase", Q_ARG(QVariant, layerZero()),
                                   Q_ARG(QString, target()));
  // Checked straight after the call: the status has to change within the call itself, before the
  // service's answers are waited for.
  EXPECT_EQ(task_.generateStatus(), QmlEnums::GenerateStatusInProgress);
  EXPECT_TRUE(log.contains(QStringLiteral("useCachedJob=true")));
  ASSERT_TRUE(gdb_test::wait_for([&] { return task_.generateStatus() == QmlEnums::GenerateStatusCompleted; }));
  // Just two changes, in progress (1) and completed (2): the progress reports that arrive in
  // between must not announce the status again.
  EXPECT_EQ(order, (QStringList{"1", "2"}));
  EXPECT_EQ(task_.geodatabasePath(), target());
  EXPECT_EQ(gdb_test::file_bytes(target()), replica_bytes_);
  // Opens the downloaded file through a wrapper of its own, which shows that the reported path
  // leads to a usable replica and not merely to matching bytes.
  QmlGeodatabase geodatabase;
  geodatabase.setPath(task_.geodatabasePath());
  EXPECT_TRUE(geodatabase.isSyncEnabled());

  ASSERT_GE(reports.count(), 1);
  // Each read hands out a new wrapper that the caller owns. Both are kept alive for the
  // comparison, since a freed first one could lend its address to the second.
  std::unique_ptr<QmlGeodatabaseSyncStatusInfo> first(task_.geodatabaseSyncStatusInfo());
  std::unique_ptr<QmlGeodatabaseSyncStatusInfo> second(task_.geodatabaseSyncStatusInfo());
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->jobId(), QStringLiteral("J1"));
  EXPECT_EQ(first->statusString(), Gavlin::GeodatabaseSyncStatusInfo::statusToString(first->rtStatusInfo().status()));
  EXPECT_EQ(first->responseTypeString(),
            Gavlin::GeodatabaseSyncStatusInfo::responseTypeToString(first->rtStatusInfo().responseType()));
  // The QML and the runtime enumerations are separate types, so they are compared as integers:
  // their numeric values have to stay in step.
  EXPECT_EQ(static_cast<int>(first->status()), static_cast<int>(first->rtStatusInfo().status()));
}

TEST_F(Quenfel_sync_task_concurrency, sync_runs_beside_generate_and_cancel_resets_both)
{
  // The list holds no finished state, so the generate is still running when the sync starts beside
  // it.
  set_states({"Pending", "InProgress"});
  task_.generateGeodatabase(layerZero(), target(), false);
  // Waiting for the second poll makes sure that the job is really under way at the service, not
  // just requested.
  ASSERT_TRUE(gdb_test::wait_for([&] { return polls() >= 2; }));

  QmlGeodatabase& geodatabase = geodatabase_;
  geodatabase.setPath(QString::fromStdString(file_));
  QmlSyncGeodatabaseParameters parameters;
  QSignalSpy sync(&task_, &QmlGeodatabaseSyncTask::syncStatusChanged);
  task_.syncGeodatabase(QVariant::fromValue<QObject*>(&parameters), &geodatabase);
  EXPECT_EQ(task_.syncStatus(), QmlEnums::SyncStatusInProgress);
  EXPECT_EQ(task_.generateStatus(), QmlEnums::GenerateStatusInProgress);
  EXPECT_EQ(sync.count(), 1);

  // A second of either kind is refused.
  Log_capture log;
  task_.generateGeodatabase(layerZero(), target(), false);
  // The empty variant in place of parameters does not matter here: the running sync is what gets
  // reported.
  task_.syncGeodatabase(QVariant(), &geodatabase);
  EXPECT_TRUE(log.contains(QStringLiteral("There is a geodatabase generate currently in progress.")));
  EXPECT_TRUE(log.contains(QStringLiteral("There is a geodatabase sync currently in progress.")));
  // The refused generate sent no request of its own; the one counted belongs to the first call.
  EXPECT_EQ(service_.count("/FS/createReplica"), 1);

  // Connected only now, so the list holds nothing from the starts above, just what the cancel
  // announces.
  QStringList order;
  QObject::connect(&task_, &QmlGeodatabaseSyncTask::generateStatusChanged, [&] { order << "generate"; });
  QObject::connect(&task_, &QmlGeodatabaseSyncTask::syncStatusChanged, [&] { order << "sync"; });
  std::unique_ptr<QmlGeodatabaseSyncStatusInfo> report(task_.geodatabaseSyncStatusInfo());
  task_.cancelJob(report.get());
  EXPECT_EQ(task_.generateStatus(), QmlEnums::GenerateStatusReady);
  EXPECT_EQ(task_.syncStatus(), QmlEnums::SyncStatusReady);
  // Only the first two entries are compared, which fixes the order, generate before sync, and
  // leaves room for later signals.
  EXPECT_EQ(order.mid(0, 2), (QStringList{"generate", "sync"}));
}

TEST_F(Quenfel_sync_task_concurrency, a_sync_without_errors_keeps_the_previous_ones)
{
  // The runtime task's signals are emitted by hand below, so the test decides what each sync
  // answers and needs no service or waiting.
  Gavlin::GeodatabaseSyncTask* rt = task_.rtSyncTask();
  EXPECT_EQ(task_.syncErrors(), nullptr);
  emit rt->syncGeodatabaseComplete(new Gavlin::GeodatabaseFeatureTableEditErrors());
  std::unique_ptr<QmlGeodatabaseFeatureTableEditErrors> first(task_.syncErrors());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(task_.syncStatus(), QmlEnums::SyncStatusCompleted);

  // Null stands for a sync that brought no edit errors. The wrapper then keeps the earlier ones
  // instead of clearing them.
  emit rt->syncGeodatabaseComplete(nullptr);
  std::unique_ptr<QmlGeodatabaseFeatureTableEditErrors> second(task_.syncErrors());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->rtObject(), first->rtObject()) << "the same errors, in a new wrapper";
  EXPECT_NE(second.get(), first.get());

  Gavlin::ServiceError refused(403, QStringLiteral("Forbidden"), QStringLiteral("no sync"));
  emit rt->syncGeodatabaseError(refused);
  EXPECT_EQ(task_.syncStatus(), QmlEnums::SyncStatusErrored);
  std::unique_ptr<QmlServiceError> error(task_.syncGeodatabaseError());
  EXPECT_EQ(error->code(), 403);
  EXPECT_EQ(error->message(), QStringLiteral("Forbidden"));
  // A completed and a failed sync have gone by, and the generate status has not moved: the two are
  // kept apart.
  EXPECT_EQ(task_.generateStatus(), QmlEnums::GenerateStatusReady);
}

TEST_F(Quenfel_sync_task_concurrency, a_new_url_keeps_the_statuses_and_drops_the_old_answers)
{
  set_states({"Pending", "InProgress"});
  task_.generateGeodatabase(layerZero(), target(), false);
  Gavlin::GeodatabaseSyncTask* old = task_.rtSyncTask();
  // Turns null when the old task is deleted, which the plain pointer could not tell.
  QPointer<Gavlin::GeodatabaseSyncTask> watch(old);
  QSignalSpy url(&task_, &QmlGeodatabaseSyncTask::urlChanged);
  task_.setUrl(service_.url("/Other"));
  // The repeated write is on purpose: the same url must neither signal nor replace the task again.
  task_.setUrl(service_.url("/Other"));
  EXPECT_EQ(url.count(), 1);
  EXPECT_NE(task_.rtSyncTask(), old);
  EXPECT_EQ(task_.rtSyncTask()->url(), service_.url("/Other"));
  // The status lives in the wrapper, so it survives although the runtime task that started the job
  // has been replaced.
  EXPECT_EQ(task_.generateStatus(), QmlEnums::GenerateStatusInProgress);

  // The replaced task must still exist at this point, both because its deletion is deferred and
  // because the next line emits through it.
  ASSERT_TRUE(watch);
  emit old->generateGeodatabaseComplete(QStringLiteral("/elsewhere.geodatabase"));
  EXPECT_EQ(task_.generateStatus(), QmlEnums::GenerateStatusInProgress);
  EXPECT_EQ(task_.geodatabasePath(), QString());
  // A deferred deletion waits for the event loop, which the test body does not run here, so those
  // events are delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull()) << "the old task goes";
}

TEST_F(Quenfel_sync_task_concurrency, credentials_replace_the_task_and_outlive_their_wrapper)
{
  set_states({"Pending", "InProgress"});
  task_.generateGeodatabase(layerZero(), target(), false);
  Gavlin::GeodatabaseSyncTask* old = task_.rtSyncTask();
  QSignalSpy changed(&task_, &QmlGeodatabaseSyncTask::credentialsChanged);
  // No credentials are set yet, so null is no change: there is no signal, and the runtime task
  // stays.
  task_.setCredentials(nullptr);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(task_.rtSyncTask(), old);
  {
    QmlUserCredentials given;
    task_.setCredentials(&given);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NE(task_.rtSyncTask(), old);
    EXPECT_EQ(task_.rtSyncTask()->credentials(), given.rtUserCredentials());
    EXPECT_EQ(task_.credentials()->rtUserCredentials(), given.rtUserCredentials());
    // The replacement task takes over the url of the one before it, so QML need not set it again.
    EXPECT_EQ(task_.rtSyncTask()->url(), service_.url("/FS"));
    EXPECT_EQ(task_.generateStatus(), QmlEnums::GenerateStatusInProgress);
  }
  // QML freed the credentials: the task in use no longer refers to them.
  ASSERT_NE(task_.rtSyncTask(), nullptr);
  EXPECT_EQ(task_.rtSyncTask()->url(), service_.url("/FS"));
  // Only checked for being there: the wrapper it could be compared with went out of scope above.
  EXPECT_NE(task_.rtSyncTask()->credentials(), nullptr);
}

TEST_F(Quenfel_sync_task_concurrency, a_failed_generate_is_errored_with_the_service_error)
{
  // The failure comes as an error object in the JSON body, and the code 400 expected below is read
  // from there.
  service_.route("/FS/createReplica",
                 gdb_test::Http_response::json(R"({"error":{"code":400,"message":"Invalid layers","details":[]}})"));
  // The parameters come as a plain map, the way a JavaScript object literal arrives, instead of a
  // parameters wrapper.
  task_.generateGeodatabase(QVariantMap{{"layers", QVariantList{7}}}, target(), false);
  ASSERT_TRUE(gdb_test::wait_for([&] { return task_.generateStatus() == QmlEnums::GenerateStatusErrored; }));
  std::unique_ptr<QmlServiceError> error(task_.generateGeodatabaseError());
  EXPECT_EQ(error->code(), 400);
  EXPECT_EQ(error->message(), QStringLiteral("Invalid layers"));
  EXPECT_EQ(task_.geodatabasePath(), QString());
}

} // namespace

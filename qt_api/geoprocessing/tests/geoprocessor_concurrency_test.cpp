// The geoprocessor against the local test service playing a geoprocessing
// service: request items, execute replies of every data type, job status
// sequences, results and cancellation.
#include "qt_api/geoprocessor.h"

#include "geoprocessor_impl.h"
#include "qt_api/gp_values.h"
#include "qt_api/graphic.h"
#include "qt_api/geometry/point.h"

#include "local_service.h"
#include "wait_until.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QUrlQuery>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

using namespace Gavlin;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

namespace {

// Two spellings of one path. The service's routes and log are addressed by the decoded one; the
// encoded one is what the geoprocessor's own url is compared with.
const QString task_path = "/svc/Tools/GPServer/Buffer%20Points";
const QString task_decoded = "/svc/Tools/GPServer/Buffer Points";

QByteArray fixture(const char* name)
{
  QFile file(QString(GAVLIN_TEST_DATA_DIR) + "/" + name);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

QStringList item_names(const Http_request& r)
{
  QStringList names;
  // The names keep the order of the query, which the tests compare too. f and token are dropped so
  // that the expected lists hold just the items under test, and full decoding lets env:outSR be
  // compared as plain text.
  for (const auto& i : QUrlQuery(r.query).queryItems(QUrl::FullyDecoded))
    if (i.first != QLatin1String("f") && i.first != QLatin1String("token"))
      names.append(i.first);
  return names;
}

testing::AssertionResult wait_for(const std::function<bool()>& done)
{
  // Events are processed between checks because a signal that reaches this thread through a queued
  // event would otherwise never arrive, and the spies would stay at zero until the wait gave up.
  return gavlin_test::wait_until("the test's condition", done, [] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    gavlin_test::nap();
  });
}

QByteArray job_reply(const char* status, int messages)
{
  QByteArray list;
  // Messages are numbered from 1, so a count of 3 gives m1, m2 and m3. A reply with more messages
  // therefore repeats those of a shorter one, as a job's growing list does. The job id is j1 in
  // every reply, which lets the routes be fixed in advance.
  for (int i = 0; i < messages; ++i)
    list += (i ? "," : "") + QByteArray(R"({"type":"wexoJobMessageTypeInformative","description":"m)") +
            QByteArray::number(i + 1) + "\"}";
  return R"({"jobId":"j1","jobStatus":")" + QByteArray(status) + R"(","messages":[)" + list +
         R"(],"results":{"out":{"paramUrl":"results/out"}}})";
}

// A scripted status sequence; the last entry repeats.
struct Status_script {
  explicit Status_script(QList<QByteArray> replies) : replies_(std::move(replies)) {}
  Http_response operator()(const Http_request&)
  {
    // Requests are answered away from the test's thread, so the position in the script is guarded.
    std::lock_guard<std::mutex> lock(mutex_);
    // The index stops at the last entry: with three replies, requests one to five get entries 0,
    // 1, 2, 2, 2. An empty script gives index -1, for which value() returns an empty reply.
    const QByteArray reply = replies_.value(std::min(next_, replies_.size() - 1));
    ++next_;
    return Http_response::json(reply);
  }
  std::mutex mutex_;
  QList<QByteArray> replies_;
  int next_ = 0;
};

class Geoprocessor_service_concurrency : public ::testing::Test {
protected:
  // The service needs a thread of its own because the calls ending in AndWait block the test's
  // thread, which could then not answer the request it is waiting for.
  void SetUp() override { ASSERT_TRUE(service.start_on_own_thread()); }
  QString task_url() const { return service.url("/svc/Tools/GPServer/Buffer Points"); }
  // Sets up one job from submission to results: the submit reply carries message m1, the status
  // requests run through the given list, and any result can be fetched by name.
  void script_job(QList<QByteArray> statuses)
  {
    service.route(task_decoded + "/submitJob", Http_response::json(job_reply("wexoJobSubmitted", 1)));
    // Shared because a handler must be copyable and Status_script holds a mutex, which is not. All
    // copies of the handler also advance the same position this way.
    auto script = std::make_shared<Status_script>(std::move(statuses));
    service.route(task_decoded + "/jobs/j1", [script](const Http_request& r) { return (*script)(r); });
    service.route(task_decoded + "/jobs/j1/results/*", [](const Http_request& r) {
      // The last path segment is the parameter's name and comes back in the value, so results/c
      // gives "v-c" and a test can tell which result it holds.
      const QString name = r.path.section('/', -1);
      return Http_response::json(R"({"paramName":")" + name.toUtf8() + R"(","dataType":"GPString","value":"v-)" +
                                 name.toUtf8() + "\"}");
    });
  }
  Local_service service;
};

} // namespace

TEST_F(Geoprocessor_service_concurrency, execute_sends_inputs_and_reads_every_data_type)
{
  service.route(task_decoded + "/execute", Http_response::json(fixture("execute_every_type.json")));
  Geoprocessor gp(task_url());
  EXPECT_EQ(gp.url(), service.url(task_path)) << "the task name is stored percent-encoded";
  gp.setOutSR(SpatialReference(4326));
  gp.setProcessSR(SpatialReference(3857));

  GPString text("text", nullptr);
  // The space and the ampersand must both be escaped in the query; an unescaped ampersand would
  // cut the value off after "a b".
  text.setValue("a b&c");
  GPLong number("number", nullptr);
  // 2^53 + 1, the first whole number a double cannot hold. Passing through a double anywhere on
  // the way would turn it into 9007199254740992.
  number.setValue(9007199254740993LL);
  GPBoolean flag("flag", nullptr);
  flag.setValue(true);
  GPLinearUnit distance("distance", nullptr);
  distance.setDistance(2.5);
  distance.setUnits("wexoMeters");
  // Left without a url, to check that such a parameter is still sent, as null.
  GPDataFile file("file", nullptr);
  GPDouble ratio("ratio", nullptr);
  ratio.setValue(0.125);
  // The null sits between two real inputs, so the check below also shows that the ones after it
  // are still sent.
  QList<GPParameter*> outputs = gp.executeAndWait({&text, nullptr, &number, &flag, &distance, &file, &ratio});
  ASSERT_EQ(service.count(task_decoded + "/execute"), 1);
  const Http_request request = service.log_of(task_decoded + "/execute")[0];
  EXPECT_EQ(item_names(request),
            (QStringList{"text", "number", "flag", "distance", "file", "ratio", "env:outSR", "env:processSR"}))
      << "null inputs are skipped; no returnZ or returnM when false";
  EXPECT_EQ(request.query_item("text"), "a b&c");
  EXPECT_EQ(request.query_item("number"), "9007199254740993");
  EXPECT_EQ(request.query_item("flag"), "true");
  EXPECT_EQ(request.query_item("distance"), R"({"distance":2.5,"units":"wexoMeters"})");
  EXPECT_EQ(request.query_item("file"), "null");
  EXPECT_EQ(request.query_item("ratio"), "0.125");
  EXPECT_EQ(request.query_item("env:outSR"), "4326");
  EXPECT_EQ(request.query_item("env:processSR"), "3857");

  // Eleven supported types and one unsupported. The unsupported one keeps its place as a null, so
  // an output's index still matches its position in the reply.
  ASSERT_EQ(outputs.size(), 12);
  const char* classes[] = {"GPString",
                           "GPLong",
                           "GPDouble",
                           "GPBoolean",
                           "GPDate",
                           "GPDataFile",
                           "GPLinearUnit",
                           "GPRasterData",
                           "GPRasterDataLayer",
                           "GPRecordSet",
                           "GPFeatureRecordSetLayer"};
  for (int i = 0; i < 11; ++i) {
    ASSERT_NE(outputs[i], nullptr) << i;
    EXPECT_EQ(outputs[i]->dataType(), classes[i]);
    EXPECT_EQ(outputs[i]->parent(), nullptr) << "the caller owns the outputs";
    // An output must live in the caller's thread, whichever thread read the reply, or the caller
    // could not use it as a QObject of its own.
    EXPECT_EQ(outputs[i]->thread(), QThread::currentThread());
  }
  EXPECT_EQ(outputs[11], nullptr) << "an unsupported type is a null entry";
  EXPECT_EQ(qobject_cast<GPLong*>(outputs[1])->value(), 42);
  EXPECT_EQ(qobject_cast<GPFeatureRecordSetLayer*>(outputs[10])->graphics().size(), 1);
  // The outputs have no parent, so the test deletes them. The null entry does no harm, since
  // deleting null does nothing.
  qDeleteAll(outputs);
}

TEST_F(Geoprocessor_service_concurrency, asynchronous_execute_and_errors_by_signal)
{
  service.route(task_decoded + "/execute",
                Http_response::json(R"({"error":{"code":400,"message":"Bad input","details":[]}})"));
  Geoprocessor gp(task_url());
  QSignalSpy complete(&gp, &Geoprocessor::gpExecuteComplete);
  QSignalSpy error(&gp, &Geoprocessor::gpError);
  gp.execute({});
  // The wait is for completion alone, and the error is then asserted without waiting, so gpError
  // has to be emitted no later than gpExecuteComplete. A failed call still completes, with an
  // empty list.
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; }));
  ASSERT_EQ(error.count(), 1);
  EXPECT_EQ(error[0][0].value<ServiceError>().message(), "Bad input");
  EXPECT_TRUE(complete[0][0].value<QList<GPParameter*>>().isEmpty());
  // With no inputs and no spatial references set, nothing is sent besides f and token.
  EXPECT_TRUE(item_names(service.log_of(task_decoded + "/execute")[0]).isEmpty());
}

TEST_F(Geoprocessor_service_concurrency, job_status_without_an_id_before_any_submit)
{
  service.route(task_decoded + "/jobs/", Http_response::json(R"({"error":{"code":404,"message":"no job"}})"));
  Geoprocessor gp(task_url());
  // Nothing was submitted, so the job id is empty and the path ends at "/jobs/". The request is
  // made all the same, and the service's error comes back as a failed job.
  const GPJobResource job = gp.jobStatusAndWait();
  ASSERT_EQ(service.log().size(), 1);
  EXPECT_EQ(service.log()[0].path, task_decoded + "/jobs/");
  EXPECT_EQ(job.jobStatus(), JobStatus::Failed);
}

TEST_F(Geoprocessor_service_concurrency, submit_poll_and_fetch_results)
{
  // Three statuses with 1, 3 and 3 messages. The growth happens at the second one, which is the
  // update looked at below.
  script_job({job_reply("wexoJobExecuting", 1), job_reply("wexoJobExecuting", 3), job_reply("wexoJobSucceeded", 3)});
  Geoprocessor gp(task_url());
  // No pause between status requests, so the test does not take seconds.
  gp.setStatusPollingInterval(0);
  gp.setOutSR(SpatialReference(4326));
  gp.setProcessSR(SpatialReference(3857));
  QSignalSpy updates(&gp, &Geoprocessor::statusUpdated);
  QSignalSpy statuses(&gp, &Geoprocessor::gpJobStatusComplete);
  QSignalSpy results(&gp, &Geoprocessor::gpResultComplete);
  QSignalSpy done(&gp, &Geoprocessor::gpSubmitJobAndGetResultComplete);
  // The names fall into two lists so that their requests can be compared: a and b are asked for
  // with returnType, c without it.
  gp.submitJobAndGetResults({}, {"a", "b"}, {"c"});
  ASSERT_TRUE(wait_for([&] { return done.count() == 1; }));

  EXPECT_EQ(service.count(task_decoded + "/jobs/j1"), 3);
  // Each status request is reported here, while statusUpdated below follows its own count.
  EXPECT_EQ(statuses.count(), 3);
  // After the submit, once more before polling, then every status but the first.
  ASSERT_EQ(updates.count(), 4);
  // Updates 0 and 1 come from the submission and from just before polling, so index 2 is the
  // second status, the first to carry three messages.
  const auto messages = updates[2][1].value<QList<GPMessage>>();
  ASSERT_EQ(messages.size(), 3) << "the whole list, the earlier messages repeated";
  EXPECT_EQ(messages[0].description(), "m1");
  EXPECT_EQ(messages[2].description(), "m3");

  const QList<Http_request> fetched = service.log_of(task_decoded + "/jobs/j1/results/*");
  QStringList paths;
  // The whole log is walked, so the order of the fetches is checked along with their items.
  for (const Http_request& r : service.log())
    if (r.path.contains("/results/"))
      paths.append(r.path.section('/', -1) + "?" + item_names(r).join(','));
  EXPECT_EQ(paths, (QStringList{"a?returnType,outSR", "b?returnType,outSR", "c?outSR"}))
      << "no process spatial reference on results";
  EXPECT_EQ(results.count(), 3);
  const auto outs = done[0][1].value<QList<GPParameter*>>();
  // The results come in the order asked for, the second list after the first, which puts c at
  // index 2.
  ASSERT_EQ(outs.size(), 3);
  EXPECT_EQ(qobject_cast<GPString*>(outs[2])->value(), "v-c");
  EXPECT_EQ(done[0][0].value<GPJobResource>().jobStatus(), JobStatus::Succeeded);
  // A job whose results have been fetched no longer counts as running, so nothing is left for the
  // destructor to cancel.
  EXPECT_TRUE(gp.getImpl()->running_jobs().isEmpty());
  // gpResultComplete carried the same objects.
  qDeleteAll(outs);
}

TEST_F(Geoprocessor_service_concurrency, a_job_ended_at_the_first_status_is_not_polled_again)
{
  struct Case {
    const char* status;
    // How many results should arrive: the one requested after success, none after any other
    // ending.
    int results;
  };
  const Case cases[] = {{"wexoJobSucceeded", 1},
                        {"wexoJobFailed", 0},
                        {"wexoJobCancelled", 0},
                        {"wexoJobDeleted", 0},
                        {"wexoJobTimedOut", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // The service is shared by all five cases, so the log is emptied for the count of status
    // requests below to belong to one case.
    service.clear_log();
    script_job({job_reply(c.status, 0)});
    Geoprocessor gp(task_url());
    gp.setStatusPollingInterval(0);
    QSignalSpy done(&gp, &Geoprocessor::gpSubmitJobAndGetResultComplete);
    gp.submitJobAndGetResults({}, {"out"});
    // The completion signal comes for the failed endings too, with an empty list, so a caller is
    // never left waiting.
    ASSERT_TRUE(wait_for([&] { return done.count() == 1; }));
    EXPECT_EQ(service.count(task_decoded + "/jobs/j1"), 1);
    const auto outs = done[0][1].value<QList<GPParameter*>>();
    EXPECT_EQ(outs.size(), c.results);
    qDeleteAll(outs);
  }
}

TEST_F(Geoprocessor_service_concurrency, default_interval_spaces_status_requests)
{
  // The handlers write the times on the service's side while the test reads them, hence the lock
  // in both places.
  std::mutex mutex;
  QList<qint64> times; // submit, then each status request, as they arrive
  auto note = [&mutex, &times] {
    std::lock_guard<std::mutex> lock(mutex);
    times.append(QDateTime::currentMSecsSinceEpoch());
  };
  auto script = std::make_shared<Status_script>(
      QList<QByteArray>{job_reply("wexoJobExecuting", 0), job_reply("wexoJobSucceeded", 0)});
  service.route(task_decoded + "/submitJob", [note](const Http_request&) {
    note();
    return Http_response::json(job_reply("wexoJobSubmitted", 0));
  });
  service.route(task_decoded + "/jobs/j1", [note, script](const Http_request& r) {
    note();
    return (*script)(r);
  });
  Geoprocessor gp(task_url());
  EXPECT_EQ(gp.statusPollingInterval(), 1000);
  QSignalSpy done(&gp, &Geoprocessor::gpSubmitJobAndGetResultComplete);
  // No result names are given, so the job ends with its last status and no further request
  // follows.
  gp.submitJobAndGetResults({}, {});
  ASSERT_TRUE(wait_for([&] { return done.count() == 1; }));
  std::lock_guard<std::mutex> lock(mutex);
  // One submission and two statuses, executing and then succeeded. A fourth entry would mean
  // polling went on after the end.
  ASSERT_EQ(times.size(), 3);
  // The interval runs from just before the first status request, which
  // comes after the submission's answer.
  EXPECT_GE(times[2] - times[0], 1000);
  // The interval is counted from before the first status request was sent, so the gap between two
  // arrivals can be shorter than 1000 ms by that request's travel time. Half the interval leaves
  // room for this.
  EXPECT_GE(times[2] - times[1], 500) << "a pause, not requests back to back";
}

TEST_F(Geoprocessor_service_concurrency, service_and_task_descriptions)
{
  // The service answers at the task's url without its last segment, which the geoprocessor has to
  // work out from the task url it was given.
  service.route("/svc/Tools/GPServer", Http_response::json(R"({"currentVersion":10.1,"tasks":["Buffer Points"]})"));
  service.route(task_decoded, Http_response::json(R"({"name":"Buffer Points"})"));
  Geoprocessor gp(service.url("/svc/Tools/GPServer/Buffer Points"));
  EXPECT_EQ(gp.gpServiceInfoAndWait().tasks(), QStringList{"Buffer Points"});
  EXPECT_EQ(gp.gpServiceInfoAndWait().url(), service.url("/svc/Tools/GPServer"));
  QSignalSpy task(&gp, &Geoprocessor::gpTaskInfoComplete);
  gp.gpTaskInfo();
  // The task description is fetched through the signal, the service description above through the
  // blocking call, so both ways are used.
  ASSERT_TRUE(wait_for([&] { return task.count() == 1; }));
  EXPECT_EQ(task[0][0].value<GPTaskInfo>().name(), "Buffer Points");
}

TEST_F(Geoprocessor_service_concurrency, result_and_cancel_leave_the_running_list)
{
  // The single entry repeats, so the job never ends by itself and stays on the running list until
  // something takes it off.
  script_job({job_reply("wexoJobExecuting", 0)});
  service.route(task_decoded + "/jobs/j1/cancel", [](const Http_request&) {
    Http_response r = Http_response::json(R"({"jobId":"j1","jobStatus":"wexoJobCancelling"})");
    // The delay keeps the cancel unanswered while the running list is checked right after
    // cancelJob.
    r.delay_ms = 300;
    return r;
  });
  // Owned here so that the test can end its life: destruction waits for
  // every worker the processor started.
  auto owned = std::make_unique<Geoprocessor>(task_url());
  Geoprocessor& gp = *owned;
  QSignalSpy submitted(&gp, &Geoprocessor::gpSubmitJobComplete);
  gp.submitJob({});
  ASSERT_TRUE(wait_for([&] { return submitted.count() == 1; }));
  EXPECT_EQ(gp.getImpl()->running_jobs(), QStringList{"j1"});
  gp.cancelJob();
  EXPECT_TRUE(gp.getImpl()->running_jobs().isEmpty()) << "removed before the cancel is answered";
  // The cancel must be in the log before clear_log below; one arriving later would be counted by
  // the last check.
  ASSERT_TRUE(wait_for([&] { return service.count(task_decoded + "/jobs/j1/cancel") == 1; }));

  // A fetched result leaves the list too, so cancelAllJobs leaves it alone.
  gp.submitJob({});
  ASSERT_TRUE(wait_for([&] { return submitted.count() == 2; }));
  const GPJobResource job = submitted[1][0].value<GPJobResource>();
  // The returned value belongs to the caller and is not needed here; the fetch matters for its
  // effect on the running list.
  delete gp.resultAndWait(job, "out", true);
  EXPECT_TRUE(gp.getImpl()->running_jobs().isEmpty());
  // Removes the first job's cancel from the log, so that any cancel counted at the end comes from
  // cancelAllJobs or the destructor.
  service.clear_log();
  gp.cancelAllJobs();
  // A cancel that cancelAllJobs started would be answered before this returns.
  owned.reset();
  EXPECT_EQ(service.count(task_decoded + "/jobs/j1/cancel"), 0);
}

TEST(Geoprocessor_concurrency, destruction_cancels_running_jobs_and_waits)
{
  Local_service service;
  ASSERT_TRUE(service.start_on_own_thread());
  // Written by the cancel handler and read by the status handler and the test, which may be on
  // different threads.
  std::atomic<bool> cancelled{false};
  service.route(task_decoded + "/submitJob", Http_response::json(job_reply("wexoJobSubmitted", 0)));
  // The job reports executing until a cancel arrives. Polling can thus end only through the
  // cancel, so a destructor that waited without cancelling would never return.
  service.route(task_decoded + "/jobs/j1", [&cancelled](const Http_request&) {
    return Http_response::json(job_reply(cancelled ? "wexoJobCancelled" : "wexoJobExecuting", 0));
  });
  service.route(task_decoded + "/jobs/j1/cancel", [&cancelled](const Http_request&) {
    cancelled = true;
    return Http_response::json(R"({"jobId":"j1","jobStatus":"wexoJobCancelling"})");
  });
  {
    auto gp = std::make_unique<Geoprocessor>(service.url(task_decoded));
    // Short enough to reach several status requests quickly, yet still a pause, so the destructor
    // meets a worker that is polling or sleeping.
    gp->setStatusPollingInterval(20);
    QSignalSpy submitted(gp.get(), &Geoprocessor::gpSubmitJobComplete);
    gp->submitJobAndGetResults({}, {"out"});
    ASSERT_TRUE(wait_for([&] { return submitted.count() == 1; }));
    // Two status requests show that the polling loop is under way, not merely that the job was
    // submitted.
    ASSERT_TRUE(wait_for([&] { return service.count(task_decoded + "/jobs/j1") >= 2; }));
    gp.reset();
  }
  // Checked straight after the destructor, without waiting: the cancel has to have reached the
  // service by the time the destructor returns, and exactly once.
  EXPECT_TRUE(cancelled.load());
  EXPECT_EQ(service.count(task_decoded + "/jobs/j1/cancel"), 1);
}

// The tile cache export task against the local test service playing a
// tiled service with its export and estimate jobs: status reports, level
// matching, package and cache tree downloads, job recovery folders,
// resumption, errors and destruction while a job runs.
#include "qt_api/export_tile_cache_task.h"

#include "export_tile_cache_task_impl.h"
#include "qt_api/geometry/envelope.h"
#include "qt_api/user_credentials.h"

#include "local_service.h"
#include "wait_until.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

using namespace Gavlin;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;
using Gavlin_test::Route;

namespace {

// A file that cannot be opened reads as empty, so comparing with non-empty expected bytes fails
// for a missing file too.
QByteArray read_file(const QString& path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, so a test can lay out a job folder in a single call. A failing
// ASSERT leaves only this helper, not the calling test, and needs the helper to return void.
void write_file(const QString& path, const QByteArray& bytes)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A few KB of bytes that differ per name.
QByteArray file_bytes(const QString& name, int size = 3000)
{
  QByteArray bytes;
  bytes.reserve(size);
  // The name must not be empty, because its length is the divisor below. The first byte is the
  // name's own first byte, since `i * 31` is 0 there; later bytes mix the repeated name with the
  // position.
  const QByteArray seed = name.toUtf8();
  for (int i = 0; i < size; ++i)
    bytes.append(static_cast<char>(seed.at(i % seed.size()) ^ (i * 31)));
  return bytes;
}

// `find . | sort` of a local tree, relative to its root.
QStringList tree(const QString& root)
{
  QProcess find;
  find.setWorkingDirectory(root);
  // The C locale sorts by byte value on every machine, so "_alllayers" comes before "conf.cdi".
  // `find` also lists hidden entries, so a leftover hidden file would show up in the comparison.
  find.start(QStringLiteral("sh"),
             {QStringLiteral("-c"), QStringLiteral("LC_ALL=C find . -mindepth 1 | LC_ALL=C sort")});
  find.waitForFinished();
  QStringList entries;
  // Each line starts with "./", and `mid(2)` cuts that off.
  for (const QString& line : QString::fromUtf8(find.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
    entries.append(line.mid(2));
  return entries;
}

// `cmp` of a downloaded file with the bytes the service sent.
bool same_bytes(const QString& path, const QByteArray& served)
{
  // The expected bytes are flushed before `cmp` starts, since another process sees only what has
  // left this one's buffer. A missing download makes `cmp` return a non-zero code and so counts as
  // different.
  QTemporaryFile expected;
  if (!expected.open())
    return false;
  expected.write(served);
  expected.flush();
  return QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), expected.fileName(), path}) == 0;
}

// Keeps the test thread's event loop turning between checks. The task's signals come from worker
// threads as queued calls, so without this the spies would never see them.
testing::AssertionResult wait_for(const std::function<bool()>& done)
{
  return gavlin_test::wait_until("the test's condition", done, [] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    gavlin_test::nap();
  });
}

// Both arguments are pasted in as they are, so `messages` has to be a complete JSON array.
QByteArray status_reply(const char* status, const QByteArray& messages = "[]")
{
  return R"({"jobId":"j1","jobStatus":")" + QByteArray(status) + R"(","messages":)" + messages + "}";
}

// Plays the given replies in order and then repeats the last one, so a script ending in a final
// status can be asked any number of times. The service calls `next()` on its own thread, so the
// mutex guards the count and the times that tests read.
struct Script {
  explicit Script(QList<QByteArray> r) : replies(std::move(r)) {}
  Http_response next()
  {
    std::lock_guard<std::mutex> lock(mutex);
    // With three replies the sixth request has `count` 5 and takes index min(5, 2) = 2, the last
    // one.
    const QByteArray reply = replies.value(std::min(count, replies.size() - 1));
    ++count;
    // Taken as the request is answered, which lets tests measure the gap between two polls from
    // the service's side.
    times.append(QDateTime::currentMSecsSinceEpoch());
    return Http_response::json(reply);
  }
  std::mutex mutex;
  QList<QByteArray> replies;
  QList<qint64> times;
  int count = 0;
};

// Sets up what the export tests share: the service description, a submission that answers with job
// "j1" and a result that points to /out/j1. Each test adds its own status script and listing.
// Tests that measure destruction reset the task themselves, while the service and the folder are
// still there.
class Export_service_concurrency : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The service needs a thread of its own because some tests block the test thread, in the
    // task's destructor or in `resolve_levels`, while an answer is still needed.
    ASSERT_TRUE(service.start_on_own_thread());
    ASSERT_TRUE(dir.isValid());
    QFile description(QString(GAVLIN_TEST_DATA_DIR) + "/tiled_service.json");
    ASSERT_TRUE(description.open(QIODevice::ReadOnly));
    service.route("/tiles/MapServer", Http_response::json(description.readAll()));
    // Every submission gets the same job id, so whether a job was resumed or submitted again shows
    // only in the number of requests to this route.
    service.route("/tiles/MapServer/exportTiles/submitJob", Http_response::json(R"({"jobId":"j1"})"));
    service.route("/tiles/MapServer/exportTiles/jobs/j1/results/out_service_url",
                  Http_response::json(R"({"paramName":"out_service_url","dataType":"GPString","value":")" +
                                      service.url("/out/j1").toUtf8() + "\"}"));
  }
  QString task_url() const { return service.url("/tiles/MapServer"); }
  // Calling this again replaces the job's status route, which is how a test moves a running job on
  // to its next state. The route shares ownership of the script, so callers may drop the returned
  // pointer.
  std::shared_ptr<Script> script(QList<QByteArray> statuses)
  {
    auto s = std::make_shared<Script>(std::move(statuses));
    service.route("/tiles/MapServer/exportTiles/jobs/j1", [s](const Http_request&) { return s->next(); });
    return s;
  }
  // A file of the result tree, served at /files/<path>.
  QString serve_file(const QString& path, int size = 3000)
  {
    service.route("/files/" + path, Http_response::text(file_bytes(path, size)));
    return service.url("/files/" + path);
  }
  void listing(const QString& path, const QByteArray& json) { service.route(path, Http_response::json(json)); }
  // A tile package result listing with three files.
  void package_result()
  {
    // The order matters: the task takes the first file of the listing, and the others are there to
    // show that they are not fetched.
    listing("/out/j1", R"({"files":[{"name":"Layers.tpk","url":")" + serve_file("Layers.tpk").toUtf8() +
                           R"("},{"name":"b.tpk","url":")" + serve_file("b.tpk").toUtf8() +
                           R"("},{"name":"c.tpk","url":")" + serve_file("c.tpk").toUtf8() + "\"}]}");
  }
  std::unique_ptr<ExportTileCacheTask> make_task()
  {
    auto task = std::make_unique<ExportTileCacheTask>(task_url());
    // Set before any job starts, so that polling takes milliseconds instead of the default five
    // seconds.
    task->getImpl()->poll_interval_ms = 10;
    return task;
  }
  static ExportTileCacheParameters levels_1_to_3()
  {
    // The integer arguments select a range of levels; doubles in the same places would select
    // scales.
    return ExportTileCacheParameters(Envelope(0, 0, 10, 10, SpatialReference(4326)), 1, 3, true);
  }

  Local_service service;
  QTemporaryDir dir;
};

} // namespace

// Follows one package job from submission to file. Three statuses give three reports: Submitted
// when the job id arrives, Executing for the second status and Succeeded for the third, while the
// first status adds none.
TEST_F(Export_service_concurrency, tile_package_downloads_the_first_file_to_the_path)
{
  auto statuses =
      script({status_reply("wexoJobExecuting"), status_reply("wexoJobExecuting"), status_reply("wexoJobSucceeded")});
  package_result();
  auto task = make_task();
  QSignalSpy reports(task.get(), &ExportTileCacheTask::tileCacheJobStatus);
  QSignalSpy complete(task.get(), &ExportTileCacheTask::exportTileCacheComplete);
  QSignalSpy errors(task.get(), &ExportTileCacheTask::exportTileCacheError);
  const QString path = dir.filePath("pkg/cache.tpk");
  // Made by the test beforehand, so the task did not create it and has to leave it when it clears
  // up its own job folder.
  QDir().mkpath(dir.filePath("pkg"));
  task->exportTileCache(levels_1_to_3(), path);
  EXPECT_EQ(task->recoveryDir(), dir.filePath("pkg")) << "the package's own folder";
  // Waiting for either signal lets an error show its own messages in the next check, where waiting
  // for completion alone would run until the wait gave up.
  ASSERT_TRUE(wait_for([&] { return complete.count() + errors.count() > 0; }));
  ASSERT_EQ(errors.count(), 0) << errors[0][0].toStringList().join(';').toStdString();
  EXPECT_EQ(complete[0][0].toString(), QFileInfo(path).absoluteFilePath());
  EXPECT_TRUE(same_bytes(path, file_bytes("Layers.tpk")));
  EXPECT_EQ(service.count("/files/b.tpk"), 0);
  QList<QVariantList> reported(reports.begin(), reports.end());
  task.reset(); // the worker removes its job folder after the signal
  EXPECT_EQ(tree(dir.filePath("pkg")), QStringList{"cache.tpk"}) << "only the job folder went";

  // Submitted with the job id first, then one report per status after the first.
  ASSERT_EQ(reported.size(), 3);
  const auto first = reported[0][0].value<ExportTileCacheStatus>();
  EXPECT_EQ(first.status(), JobStatus::Submitted);
  EXPECT_EQ(first.jobId(), "j1");
  EXPECT_EQ(reported[2][0].value<ExportTileCacheStatus>().status(), JobStatus::Succeeded);

  // The parameters hold only the ends 1 and 3, which their own text writes as "1;3". The task
  // fills in the levels between them before it submits.
  const Http_request submit = service.log_of("/tiles/MapServer/exportTiles/submitJob")[0];
  EXPECT_EQ(submit.method, "POST");
  EXPECT_EQ(submit.item("levels"), "1;2;3");
  EXPECT_EQ(submit.item("exportBy"), "levelId");
  EXPECT_EQ(submit.item("tile_package"), "true");
  EXPECT_TRUE(submit.item("area_of_interest").contains("wexoGeometryPolygon"));
}

// Seven statuses give seven polls with six gaps. The timed-out status at the end is the first that
// stops the polling, and it arrives as an error.
TEST_F(Export_service_concurrency, consecutive_status_requests_keep_the_interval)
{
  auto statuses = script({status_reply("wexoJobNew"), status_reply("wexoJobSubmitted"), status_reply("wexoJobWaiting"),
                          status_reply("wexoJobExecuting"), status_reply("wexoJobCancelling"),
                          status_reply("wexoJobDeleting"), status_reply("wexoJobTimedOut")});
  auto task = make_task();
  task->getImpl()->poll_interval_ms = 150;
  QSignalSpy errors(task.get(), &ExportTileCacheTask::exportTileCacheError);
  task->exportTileCache(levels_1_to_3(), dir.filePath("x.tpk"));
  ASSERT_TRUE(wait_for([&] { return errors.count() > 0; }));
  // The service's thread writes these times, so they are read under the script's own lock.
  std::lock_guard<std::mutex> lock(statuses->mutex);
  ASSERT_EQ(statuses->times.size(), 7) << "every non-terminal status keeps polling";
  // Only a lower bound is checked, because a busy machine can lengthen a gap between polls but
  // must not shorten it.
  for (int i = 1; i < statuses->times.size(); ++i)
    EXPECT_GE(statuses->times[i] - statuses->times[i - 1], 150);
}

// Builds the task directly, since `make_task()` would shorten the interval. One gap at the real
// default makes this test run for at least five seconds.
TEST_F(Export_service_concurrency, default_interval_is_five_seconds)
{
  auto statuses = script({status_reply("wexoJobExecuting"), status_reply("wexoJobFailed")});
  ExportTileCacheTask task(task_url());
  EXPECT_EQ(task.getImpl()->poll_interval_ms, 5000);
  QSignalSpy errors(&task, &ExportTileCacheTask::exportTileCacheError);
  task.exportTileCache(levels_1_to_3(), dir.filePath("x.tpk"));
  ASSERT_TRUE(wait_for([&] { return errors.count() > 0; }));
  std::lock_guard<std::mutex> lock(statuses->mutex);
  ASSERT_EQ(statuses->times.size(), 2);
  EXPECT_GE(statuses->times[1] - statuses->times[0], 5000);
}

// Checks `resolve_levels` directly, without running a job. Each row of the table holds two scale
// bounds and the levels they should meet, and the expected text is built from the scales of those
// levels.
TEST_F(Export_service_concurrency, levels_are_matched_from_the_held_scale_bounds)
{
  QFile file(QString(GAVLIN_TEST_DATA_DIR) + "/level_matching.csv");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // `mid(1)` drops the table's heading row.
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts).mid(1);
  ASSERT_FALSE(lines.isEmpty());
  ExportTileCacheTask task(task_url());
  QFile description(QString(GAVLIN_TEST_DATA_DIR) + "/tiled_service.json");
  ASSERT_TRUE(description.open(QIODevice::ReadOnly));
  // Read from the same file the service sends, so the expected scales come from the description
  // and are not repeated in the test.
  QMap<int, double> scale_of;
  {
    MapServiceInfo info;
    info.fromJson(QString::fromUtf8(description.readAll()), task_url());
    for (const LOD& lod : info.tileInfo().lods())
      scale_of.insert(lod.level(), lod.scale());
  }
  for (const QString& line : lines) {
    const QStringList cells = line.split(',');
    ASSERT_EQ(cells.size(), 3) << line.toStdString();
    ExportTileCacheParameters p(Envelope(0, 0, 1, 1, SpatialReference(4326)), cells[0].toDouble(), cells[1].toDouble(),
                                true);
    QStringList expected;
    // The row lists level numbers but the result lists scales, each with six decimals, in the
    // order the row gives them.
    for (const QString& level : cells[2].split(';', Qt::SkipEmptyParts))
      expected.append(QString::number(scale_of.value(level.toInt()), 'f', 6));
    EXPECT_EQ(task.getImpl()->resolve_levels(p), expected.join(';')) << line.toStdString();
  }
  EXPECT_EQ(service.count("/tiles/MapServer"), 1) << "the description is fetched once and kept";

  // A bound of 591657527.591555 is written 5.91658e+08 but still meets level 0.
  ExportTileCacheParameters top(Envelope(0, 0, 1, 1, SpatialReference(4326)), 295828763.795777, 591657527.591555, true);
  EXPECT_EQ(top.generateRequestParams().value("levels"), "2.95829e+08;5.91658e+08");
  EXPECT_EQ(task.getImpl()->resolve_levels(top), "591657527.591555;295828763.795777");

  // A service without a description gives no levels.
  ExportTileCacheTask undescribed(service.url("/missing/MapServer"));
  EXPECT_EQ(undescribed.getImpl()->resolve_levels(levels_1_to_3()), "");
}

// A listing with a "Layers" folder is a cache tree, not a package. It is copied below the target
// under its own name, and the completion reports that inner folder.
TEST_F(Export_service_concurrency, cache_tree_lands_as_a_folder_of_its_own_name)
{
  script({status_reply("wexoJobSucceeded")});
  listing("/out/j1", R"({"folders":[{"name":"Layers","url":")" + service.url("/out/j1/Layers").toUtf8() + "\"}]}");
  listing("/out/j1/Layers", R"({"files":[{"name":"conf.cdi","url":")" + serve_file("Layers/conf.cdi", 200).toUtf8() +
                                R"("},{"name":"conf.xml","url":")" + serve_file("Layers/conf.xml", 800).toUtf8() +
                                R"("}],"folders":[{"name":"_alllayers","url":")" +
                                service.url("/out/j1/Layers/_alllayers").toUtf8() + "\"}]}");
  // Two entries try to leave the folder. "../escape.bundle" would land as P/Layers/escape.bundle,
  // which the full tree comparison below would show.
  listing("/out/j1/Layers/_alllayers",
          R"({"files":[{"name":"R0000C0000.bundle","url":")" +
              serve_file("Layers/_alllayers/R0000C0000.bundle", 4000).toUtf8() +
              R"("},{"name":"../escape.bundle","url":"x"}],"folders":[{"name":"..","url":"y"}]})");
  auto task = make_task();
  QSignalSpy complete(task.get(), &ExportTileCacheTask::exportTileCacheComplete);
  QSignalSpy errors(task.get(), &ExportTileCacheTask::exportTileCacheError);
  const QString target = dir.filePath("P");
  QDir().mkpath(target);
  task->exportTileCache(levels_1_to_3(), target);
  ASSERT_TRUE(wait_for([&] { return complete.count() + errors.count() > 0; }));
  ASSERT_EQ(errors.count(), 0) << errors[0][0].toStringList().join(';').toStdString();
  EXPECT_EQ(complete[0][0].toString(), QDir(target).absoluteFilePath("Layers"));
  // Destroying the task waits for the worker, which removes the job folder only after it has
  // signalled. Listing the tree earlier could still find that folder.
  task.reset();
  EXPECT_EQ(tree(dir.path()),
            (QStringList{"P", "P/Layers", "P/Layers/_alllayers", "P/Layers/_alllayers/R0000C0000.bundle",
                         "P/Layers/conf.cdi", "P/Layers/conf.xml"}))
      << "unsafe names in a listing are left out; the job folder is gone";
  EXPECT_TRUE(same_bytes(target + "/Layers/_alllayers/R0000C0000.bundle",
                         file_bytes("Layers/_alllayers/R0000C0000.bundle", 4000)));
  EXPECT_TRUE(same_bytes(target + "/Layers/conf.xml", file_bytes("Layers/conf.xml", 800)));
}

TEST_F(Export_service_concurrency, destruction_stops_a_cache_tree_download_at_its_running_file)
{
  // Forty tiles answered slowly take eight seconds in a row; the destructor
  // must cancel the running one and start no other.
  script({status_reply("wexoJobSucceeded")});
  listing("/out/j1", R"({"folders":[{"name":"Layers","url":")" + service.url("/out/j1/Layers").toUtf8() + "\"}]}");
  listing("/out/j1/Layers", R"({"files":[{"name":"conf.cdi","url":")" + serve_file("Layers/conf.cdi", 200).toUtf8() +
                                R"("}],"folders":[{"name":"_alllayers","url":")" +
                                service.url("/out/j1/Layers/_alllayers").toUtf8() + "\"}]}");
  // Enough slow files that the download is certain to be under way when the task is destroyed.
  constexpr int tiles = 40;
  std::atomic<int> asked{0};
  QByteArray files;
  for (int i = 0; i < tiles; ++i) {
    const QString path = QString("Layers/_alllayers/R%1.bundle").arg(i);
    // The path is captured by value because it changes with each round, the counter by reference
    // because all routes add to the same one.
    service.route("/files/" + path, [&asked, path](const Http_request&) {
      ++asked;
      Http_response slow = Http_response::text(file_bytes(path));
      slow.delay_ms = 200;
      return slow;
    });
    // Every entry but the first is preceded by a comma, so the joined text forms a valid array.
    files += QByteArray(i ? "," : "") + R"({"name":")" + QFileInfo(path).fileName().toUtf8() + R"(","url":")" +
             service.url("/files/" + path).toUtf8() + "\"}";
  }
  listing("/out/j1/Layers/_alllayers", "{\"files\":[" + files + "]}");
  auto task = make_task();
  task->setRecoveryDir(dir.filePath("rec"));
  // Asked for before the export so that the test can look for the folder after the task, the only
  // one who can name it, is gone.
  const QString job_folder = task->getImpl()->job_folder_for(levels_1_to_3());
  QSignalSpy complete(task.get(), &ExportTileCacheTask::exportTileCacheComplete);
  const QString target = dir.filePath("P");
  QDir().mkpath(target);
  task->exportTileCache(levels_1_to_3(), target);
  // The second tile being requested shows that the first has ended and the tree is part way
  // through.
  ASSERT_TRUE(wait_for([&] { return asked.load() >= 2; }));
  QElapsedTimer timer;
  timer.start();
  task.reset();
  // The limit lies well above one 200 ms answer and well below the several seconds the remaining
  // tiles would need.
  EXPECT_LT(timer.elapsed(), 1500) << "the destructor waited for the tree";
  const int after = asked.load();
  // Two tiles were already asked for. The two more allowed cover requests that start between the
  // end of the wait and the moment the destructor takes effect.
  EXPECT_LE(after, 4) << "tiles were still asked for after the destruction";
  EXPECT_EQ(complete.count(), 0) << "a stopped tree is no finished cache";
  EXPECT_FALSE(QFileInfo::exists(job_folder)) << "the job folder goes as after a cancelled package";
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("rec"))) << "the recovery folder this task made goes";
  // Longer than one tile's delay, so a worker still going through the list would have asked for
  // another tile by now.
  QThread::msleep(300);
  EXPECT_EQ(asked.load(), after) << "the worker went on after the destructor returned";
}

TEST_F(Export_service_concurrency, destruction_while_the_result_is_fetched_starts_no_package_download)
{
  // The job succeeded at its last status; the task is destroyed while it
  // asks for the result's address or for the listing there, before any
  // download is running for the destructor to cancel. A package answered
  // slowly would keep the destructor waiting for the whole of it.
  const char* const slow_steps[] = {"/tiles/MapServer/exportTiles/jobs/j1/results/out_service_url", "/out/j1"};
  // Each pass slows one of the two steps and lets the other answer at once, so the destruction
  // falls into a known step.
  for (const char* slow_step : slow_steps) {
    SCOPED_TRACE(slow_step);
    script({status_reply("wexoJobSucceeded")});
    std::atomic<bool> met{false};
    std::atomic<int> asked{0};
    // Builds a route that sets the flag when the request arrives and answers 400 ms later. The
    // test therefore destroys the task while that request is still waiting for its reply.
    const auto met_slowly = [&met](Http_response answer) {
      answer.delay_ms = 400;
      return [&met, answer](const Http_request&) {
        met = true;
        return answer;
      };
    };
    const Http_response result = Http_response::json(
        R"({"paramName":"out_service_url","dataType":"GPString","value":")" + service.url("/out/j1").toUtf8() + "\"}");
    const Http_response listed = Http_response::json(R"({"files":[{"name":"Layers.tpk","url":")" +
                                                     service.url("/files/Layers.tpk").toUtf8() + "\"}]}");
    // Comparing pointers is enough, because the loop variable is copied from this very array.
    const bool result_slow = slow_step == slow_steps[0];
    // Both branches are wrapped in `Route` because two lambdas have different types and the
    // conditional needs a common one.
    service.route(slow_steps[0],
                  result_slow ? Route(met_slowly(result)) : Route([result](const Http_request&) { return result; }));
    service.route(slow_steps[1],
                  result_slow ? Route([listed](const Http_request&) { return listed; }) : Route(met_slowly(listed)));
    Http_response package = Http_response::text(file_bytes("Layers.tpk"));
    package.delay_ms = 3000;
    service.route("/files/Layers.tpk", [&asked, package](const Http_request&) {
      ++asked;
      return package;
    });
    auto task = make_task();
    QSignalSpy complete(task.get(), &ExportTileCacheTask::exportTileCacheComplete);
    // Each pass has its own target, so a file left by the first could not be taken for one of the
    // second.
    const QString path = dir.filePath(result_slow ? "a.tpk" : "b.tpk");
    task->exportTileCache(levels_1_to_3(), path);
    ASSERT_TRUE(wait_for([&] { return met.load(); }));
    QElapsedTimer timer;
    timer.start();
    task.reset();
    // Lies between the 400 ms of the slow step, which the destructor may wait for, and the 3000 ms
    // of the package, which it may not.
    EXPECT_LT(timer.elapsed(), 1500) << "the destructor waited for the package";
    EXPECT_EQ(asked.load(), 0) << "the package was asked for after the destruction";
    EXPECT_EQ(complete.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
  }
}

// The job succeeds but its listing has no files and only a folder that is not called "Layers".
// This counts as a completion with an empty path, not as an error, so callers have to check the
// path.
TEST_F(Export_service_concurrency, a_listing_without_package_or_cache_completes_empty)
{
  script({status_reply("wexoJobSucceeded")});
  listing("/out/j1", R"({"folders":[{"name":"other","url":")" + service.url("/out/j1/other").toUtf8() + "\"}]}");
  listing("/out/j1/other", R"({"folders":[]})");
  auto task = make_task();
  QSignalSpy complete(task.get(), &ExportTileCacheTask::exportTileCacheComplete);
  task->exportTileCache(levels_1_to_3(), dir.filePath("x.tpk"));
  ASSERT_TRUE(wait_for([&] { return complete.count() > 0; }));
  EXPECT_EQ(complete[0][0].toString(), "");
}

TEST_F(Export_service_concurrency, error_reports)
{
  auto task = make_task();
  QSignalSpy errors(task.get(), &ExportTileCacheTask::exportTileCacheError);
  // Empty parameters are refused before any worker starts, so the error is there when the call
  // returns, without the event loop, and the service sees no request.
  task->exportTileCache(ExportTileCacheParameters(), dir.filePath("x.tpk"));
  ASSERT_EQ(errors.count(), 1) << "on the caller's thread, at once";
  EXPECT_EQ(errors[0][0].toStringList(), QStringList{"No parameters provided for exporting tile cache."});
  EXPECT_EQ(service.log().size(), 0);

  // A failed job reports its error messages, and its folders go.
  script({status_reply("wexoJobFailed", R"([{"type":"wexoJobMessageTypeInformative","description":"started"},
      {"type":"wexoJobMessageTypeError","description":"Too many tiles"},
      {"type":"wexoJobMessageTypeError","description":"Aborted"}])")});
  // Neither of the two folders exists yet. Afterwards only the inner one, the recovery folder
  // itself, is removed, while its parent stays.
  const QString recovery = dir.filePath("recovery/nested");
  task->setRecoveryDir(recovery);
  // The same spy recorded the refusal above, so it is emptied before the next error is counted.
  errors.clear();
  QSignalSpy complete(task.get(), &ExportTileCacheTask::exportTileCacheComplete);
  task->exportTileCache(levels_1_to_3(), dir.filePath("x.tpk"));
  ASSERT_TRUE(wait_for([&] { return errors.count() > 0; }));
  EXPECT_EQ(errors[0][0].toStringList(), (QStringList{"Too many tiles", "Aborted"}));
  task.reset();
  EXPECT_EQ(complete.count(), 0);
  EXPECT_FALSE(QFileInfo::exists(recovery)) << "the recovery folder this task made, now empty, goes too";
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("recovery")));

  // A result that names no URL.
  service.route("/tiles/MapServer/exportTiles/jobs/j1/results/out_service_url",
                Http_response::json(R"({"paramName":"out_service_url","dataType":"GPLong","value":3})"));
  // The job itself succeeds, but its result is a number. Only a text value is taken as the
  // result's address, so the export ends in an error.
  script({status_reply("wexoJobSucceeded")});
  auto other = make_task();
  QSignalSpy invalid(other.get(), &ExportTileCacheTask::exportTileCacheError);
  other->exportTileCache(levels_1_to_3(), dir.filePath("y.tpk"));
  ASSERT_TRUE(wait_for([&] { return invalid.count() > 0; }));
  EXPECT_EQ(invalid[0][0].toStringList(), QStringList{"Invalid URL."});
  other.reset();
  // Neither failed export leaves a package or a job folder behind; what remains is the parent
  // folder from the earlier part.
  EXPECT_EQ(tree(dir.path()), QStringList{"recovery"});
}

// The job succeeds and only the transfer fails, which has to end in the error signal alone.
TEST_F(Export_service_concurrency, a_broken_download_is_an_error_and_leaves_no_file)
{
  script({status_reply("wexoJobSucceeded")});
  Http_response broken = Http_response::text(file_bytes("Layers.tpk"));
  // Makes the service break the connection in place of a complete answer.
  broken.fault = Http_response::Fault::reset;
  service.route("/files/Layers.tpk", broken);
  listing("/out/j1", R"({"files":[{"name":"Layers.tpk","url":")" + service.url("/files/Layers.tpk").toUtf8() + "\"}]}");
  auto task = make_task();
  QSignalSpy complete(task.get(), &ExportTileCacheTask::exportTileCacheComplete);
  QSignalSpy errors(task.get(), &ExportTileCacheTask::exportTileCacheError);
  const QString path = dir.filePath("cache.tpk");
  task->exportTileCache(levels_1_to_3(), path);
  ASSERT_TRUE(wait_for([&] { return errors.count() > 0; }));
  // The worker has ended after this, so the check for a leftover file cannot run ahead of its
  // cleanup.
  task.reset();
  EXPECT_EQ(complete.count(), 0) << "a failed download is no success";
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(Export_service_concurrency, job_folder_holds_the_job_and_is_resumed_from)
{
  // The first worker writes the folder and polls; a second export with
  // equal parameters reads its status file and polls the same job.
  auto statuses = script({status_reply("wexoJobExecuting")});
  package_result();
  auto task = make_task();
  task->setRecoveryDir(dir.filePath("rec"));
  const ExportTileCacheParameters p = levels_1_to_3();
  const QString folder = task->getImpl()->job_folder_for(p);
  // The folder's name is the decimal hash of the parameters' text. The fixed seed 0 gives the same
  // name in every run, so a later process can find the folder again.
  EXPECT_EQ(folder, QDir(dir.filePath("rec")).absoluteFilePath(QString::number(qHash(p.toJson(), 0))));
  EXPECT_EQ(task->getImpl()->job_folder_for(ExportTileCacheParameters(p)), folder) << "equal fields, equal hash";
  QSignalSpy complete(task.get(), &ExportTileCacheTask::exportTileCacheComplete);
  task->exportTileCache(p, dir.filePath("a.tpk"));
  // The other two files are read as soon as this one exists, so the test counts on it being
  // written last.
  ASSERT_TRUE(wait_for([&] { return QFileInfo::exists(folder + "/TileCachePath"); }));
  EXPECT_EQ(read_file(folder + "/TileCachePath"), dir.filePath("a.tpk").toUtf8());
  EXPECT_EQ(read_file(folder + "/RequestParameters"), p.toJson().toUtf8());
  EXPECT_EQ(read_file(folder + "/ExportTileCacheStatus"), ExportTileCacheStatus(task_url(), "j1").toJson().toUtf8());
  // The first worker is still polling here. The second finds the folder with matching parameters,
  // takes the job id from its status file and submits nothing.
  task->exportTileCache(p, dir.filePath("a.tpk"));
  ASSERT_TRUE(wait_for([&] { return statuses->count >= 6; }));
  // Replaces the status route for both workers at once, so each gets its success at its next poll
  // and two completions follow.
  script({status_reply("wexoJobSucceeded")});
  ASSERT_TRUE(wait_for([&] { return complete.count() == 2; }));
  EXPECT_EQ(service.count("/tiles/MapServer/exportTiles/submitJob"), 1) << "the second worker resumed";
  task.reset();
  EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(Export_service_concurrency, destruction_ends_the_polling_of_a_job_resumed_from_an_earlier_run)
{
  // The folder an interrupted process left: this task never submitted the
  // job, and its destruction must still end the polling of it.
  QList<QByteArray> executing;
  // The long run of unfinished statuses ends in a cancelled one. At 10 ms a poll this takes about
  // three seconds, so a worker that ignored the destruction would end and fail the check instead
  // of blocking the destructor for good.
  for (int i = 0; i < 300; ++i)
    executing.append(status_reply("wexoJobExecuting"));
  executing.append(status_reply("wexoJobCancelled"));
  auto statuses = script(executing);
  auto task = make_task();
  task->setRecoveryDir(dir.filePath("rec"));
  const ExportTileCacheParameters p = levels_1_to_3();
  const QString folder = task->getImpl()->job_folder_for(p);
  // These three files are what a worker writes for a running job. The parameters must match
  // exactly, or the task would choose another folder and submit a new job.
  write_file(folder + "/RequestParameters", p.toJson().toUtf8());
  write_file(folder + "/ExportTileCacheStatus", ExportTileCacheStatus(task_url(), "j1").toJson().toUtf8());
  write_file(folder + "/TileCachePath", dir.filePath("a.tpk").toUtf8());
  task->exportTileCache(p, dir.filePath("a.tpk"));
  // Two polls without a submission show that the job was picked up from the folder.
  ASSERT_TRUE(wait_for([&] { return statuses->count >= 2; }));
  int before = 0;
  {
    std::lock_guard<std::mutex> lock(statuses->mutex);
    before = statuses->count;
  }
  task.reset();
  // A poll may already be on its way when the count is taken, hence the small allowance.
  EXPECT_LE(statuses->count - before, 2) << "the worker went on polling the service after the task was destroyed";
  EXPECT_EQ(service.count("/tiles/MapServer/exportTiles/submitJob"), 0);
}

TEST_F(Export_service_concurrency, another_jobs_folder_under_the_same_hash_is_not_resumed)
{
  script({status_reply("wexoJobSucceeded")});
  package_result();
  auto task = make_task();
  task->setRecoveryDir(dir.filePath("rec"));
  const ExportTileCacheParameters p = levels_1_to_3();
  // Nothing exists there yet, so this is the plain hash name. Once the folder holds other
  // parameters, the same call moves on to the name with "_2".
  const QString taken = task->getImpl()->job_folder_for(p);
  // Stands for a different job whose parameters have the same hash. The folder's stored text
  // decides whose it is, not its name.
  write_file(taken + "/RequestParameters", R"({"other":"job"})");
  write_file(taken + "/ExportTileCacheStatus", R"({"jobID":"someone-else","serviceUrl":"x"})");
  const QString folder = task->getImpl()->job_folder_for(p);
  EXPECT_EQ(folder, taken + "_2");
  QSignalSpy complete(task.get(), &ExportTileCacheTask::exportTileCacheComplete);
  task->exportTileCache(p, dir.filePath("a.tpk"));
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; }));
  // One submission and no request for the other job's id show that the foreign status file was not
  // used.
  EXPECT_EQ(service.count("/tiles/MapServer/exportTiles/submitJob"), 1);
  EXPECT_EQ(service.count("/tiles/MapServer/exportTiles/jobs/someone-else"), 0);
  task.reset();
  EXPECT_TRUE(QFileInfo::exists(taken + "/RequestParameters")) << "the other job's folder stays";
  EXPECT_FALSE(QFileInfo::exists(folder));
}

// The task removes a job folder only if it carries the marker file. The first part resumes from a
// folder without it, the second from the same folder after the marker has been added.
TEST_F(Export_service_concurrency, only_marked_job_folders_are_removed_and_links_are_not_followed)
{
  script({status_reply("wexoJobSucceeded")});
  package_result();
  const ExportTileCacheParameters p = levels_1_to_3();

  // A resumable folder that this task did not mark is left alone.
  auto task = make_task();
  task->setRecoveryDir(dir.filePath("rec"));
  const QString unmarked = task->getImpl()->job_folder_for(p);
  write_file(unmarked + "/ExportTileCacheStatus", ExportTileCacheStatus(task_url(), "j1").toJson().toUtf8());
  write_file(unmarked + "/RequestParameters", p.toJson().toUtf8());
  QSignalSpy complete(task.get(), &ExportTileCacheTask::exportTileCacheComplete);
  task->exportTileCache(p, dir.filePath("a.tpk"));
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; }));
  task.reset();
  EXPECT_TRUE(QFileInfo::exists(unmarked + "/RequestParameters"));
  // The job was resumed from the unmarked folder, so being resumable and being removable are
  // separate questions.
  EXPECT_EQ(service.count("/tiles/MapServer/exportTiles/submitJob"), 0);

  // A link inside a marked job folder is removed as a link.
  write_file(dir.filePath("outside/keep.txt"), "keep");
  write_file(unmarked + "/" + Export_tile_cache_task_impl::job_folder_marker, "");
  // The link leads to a folder outside the job folder. A removal that followed it would delete
  // keep.txt, which is checked below.
  ASSERT_TRUE(QFile::link(dir.filePath("outside"), unmarked + "/link"));
  auto second = make_task();
  second->setRecoveryDir(dir.filePath("rec"));
  QSignalSpy done(second.get(), &ExportTileCacheTask::exportTileCacheComplete);
  second->exportTileCache(p, dir.filePath("b.tpk"));
  ASSERT_TRUE(wait_for([&] { return done.count() == 1; }));
  second.reset();
  EXPECT_FALSE(QFileInfo::exists(unmarked));
  EXPECT_EQ(read_file(dir.filePath("outside/keep.txt")), "keep");
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("rec"))) << "a recovery folder this task did not make stays";
}

// Estimates use job routes of their own and report a size instead of a file. The same job is run
// for several results, then for empty parameters, a failed job and a task without a URL.
TEST_F(Export_service_concurrency, size_estimates)
{
  service.route("/tiles/MapServer/estimateExportTilesSize/submitJob", Http_response::json(R"({"jobId":"e1"})"));
  // A single reply is enough for all cases, since a script repeats its last one.
  auto estimate_statuses =
      std::make_shared<Script>(QList<QByteArray>{R"({"jobId":"e1","jobStatus":"wexoJobSucceeded"})"});
  service.route("/tiles/MapServer/estimateExportTilesSize/jobs/e1",
                [estimate_statuses](const Http_request&) { return estimate_statuses->next(); });
  struct Case {
    QByteArray result;
    qint64 size;
  };
  // The first size is larger than 32 bits can hold, so it has to travel as a 64-bit value. Text
  // that is no number gives 0, and so does a result of another type, even though 77 is a number.
  const Case cases[] = {
      {R"({"paramName":"out_service_url","dataType":"GPString","value":"123456789012"})", 123456789012LL},
      {R"({"paramName":"out_service_url","dataType":"GPString","value":"many"})", 0},
      {R"({"paramName":"out_service_url","dataType":"GPLong","value":77})", 0},
  };
  for (const Case& c : cases) {
    service.route("/tiles/MapServer/estimateExportTilesSize/jobs/e1/results/out_service_url",
                  Http_response::json(c.result));
    auto task = make_task();
    QSignalSpy sizes(task.get(), &ExportTileCacheTask::estimateTileCacheSizeComplete);
    QSignalSpy reports(task.get(), &ExportTileCacheTask::tileCacheJobStatus);
    task->estimateTileCacheSize(levels_1_to_3());
    ASSERT_TRUE(wait_for([&] { return sizes.count() == 1; }));
    EXPECT_EQ(sizes[0][0].toLongLong(), c.size) << c.result.constData();
    EXPECT_EQ(reports.count(), 0) << "an estimate's submission reports nothing";
  }
  auto task = make_task();
  QSignalSpy errors(task.get(), &ExportTileCacheTask::exportTileCacheError);
  task->estimateTileCacheSize(ExportTileCacheParameters());
  // Unlike the refused export, this error is waited for and not expected at once.
  ASSERT_TRUE(wait_for([&] { return errors.count() == 1; }));
  EXPECT_EQ(errors[0][0].toStringList(), QStringList{"No parameters provided for estimating tile cache size."});
  errors.clear();
  // Changing the replies and setting the count back to 0 restarts the script behind the existing
  // route. This failed status carries no messages, so the task reports its general text.
  estimate_statuses->replies = {R"({"jobId":"e1","jobStatus":"wexoJobFailed"})"};
  estimate_statuses->count = 0;
  task->estimateTileCacheSize(levels_1_to_3());
  ASSERT_TRUE(wait_for([&] { return errors.count() == 1; }));
  EXPECT_EQ(errors[0][0].toStringList(), QStringList{"Unable to estimate tile cache size"});

  ExportTileCacheTask no_url;
  QSignalSpy unsent(&no_url, &ExportTileCacheTask::exportTileCacheError);
  no_url.estimateTileCacheSize(levels_1_to_3());
  const QStringList unable{"Unable to send request to estimate tile cache size."};
  // Other errors may come before this one, so the wait looks only at the latest and ends when it
  // has the expected text.
  EXPECT_TRUE(wait_for([&] { return !unsent.isEmpty() && unsent.last()[0].toStringList() == unable; }));
}

// Status objects keep a stored job id apart from the job they were built from: `jobId()` answers
// "r1" from the job, while the JSON writes the stored id, which is empty.
TEST_F(Export_service_concurrency, status_values)
{
  GPJobResource job;
  job.fromJson(R"({"jobId":"r1","jobStatus":"wexoJobExecuting"})");
  const ExportTileCacheStatus from_job(job, "u");
  EXPECT_EQ(from_job.jobId(), "r1");
  EXPECT_EQ(from_job.status(), JobStatus::Executing);
  EXPECT_EQ(from_job.toJson(), R"({"jobID":"","serviceUrl":"u"})") << "the stored id, not the job's";
  ExportTileCacheStatus read;
  read.fromJson(R"({"jobID":"j9","serviceUrl":"v"})");
  EXPECT_EQ(read.jobId(), "j9");
  // The stored form holds only the job id and the service address, so a status read from it starts
  // as Submitted whatever the job had reached.
  EXPECT_EQ(read.status(), JobStatus::Submitted);
  read.clear();
  EXPECT_TRUE(read.isEmpty());
}

// Uses a service of its own in place of the fixture's and destroys the task by leaving a block,
// first during the wait between two polls and then during a package download.
TEST(Export_tile_cache_concurrency, destruction_ends_polling_and_cancels_downloads)
{
  Local_service service;
  ASSERT_TRUE(service.start_on_own_thread());
  QTemporaryDir dir;
  // A minimal description with one level, enough for the range 1 to 1 to be matched.
  service.route("/tiles/MapServer", Http_response::json(R"({"tileInfo":{"lods":[{"level":1,"scale":10}]}})"));
  service.route("/tiles/MapServer/exportTiles/submitJob", Http_response::json(R"({"jobId":"j1"})"));
  service.route("/tiles/MapServer/exportTiles/jobs/j1", Http_response::json(status_reply("wexoJobExecuting")));
  const ExportTileCacheParameters p(Envelope(0, 0, 1, 1, SpatialReference(4326)), 1, 1, true);
  {
    // The default interval is kept on purpose: the job never finishes, so the destructor meets a
    // worker that is waiting between polls.
    ExportTileCacheTask task(service.url("/tiles/MapServer"));
    QSignalSpy reports(&task, &ExportTileCacheTask::tileCacheJobStatus);
    task.exportTileCache(p, dir.filePath("a.tpk"));
    ASSERT_TRUE(wait_for([&] { return reports.count() >= 1; }));
    QElapsedTimer timer;
    timer.start();
    // Polls every 5 s; the destructor wakes the wait.
  }
  // The job was still executing, so ending the wait must not be taken for success and lead to a
  // request for the result.
  EXPECT_EQ(service.count("/tiles/MapServer/exportTiles/jobs/j1/results/out_service_url"), 0);

  // A package download in progress is cancelled.
  service.route("/tiles/MapServer/exportTiles/jobs/j1", Http_response::json(status_reply("wexoJobSucceeded")));
  service.route("/tiles/MapServer/exportTiles/jobs/j1/results/out_service_url",
                Http_response::json(R"({"paramName":"out_service_url","dataType":"GPString","value":")" +
                                    service.url("/out/j1").toUtf8() + "\"}"));
  service.route("/out/j1", Http_response::json(R"({"files":[{"name":"a.tpk","url":")" +
                                               service.url("/files/a.tpk").toUtf8() + "\"}]}"));
  std::atomic<bool> asked{false};
  service.route("/files/a.tpk", [&asked](const Http_request&) {
    // Set when the request arrives, before the three-second delay, so the task is destroyed while
    // the download is still waiting for its bytes.
    asked = true;
    Http_response slow = Http_response::text(file_bytes("a.tpk"));
    slow.delay_ms = 3000;
    return slow;
  });
  // Declared outside the block because the time is read after the destructor at its end has run.
  QElapsedTimer timer;
  {
    ExportTileCacheTask task(service.url("/tiles/MapServer"));
    task.getImpl()->poll_interval_ms = 10;
    task.exportTileCache(p, dir.filePath("b.tpk"));
    ASSERT_TRUE(wait_for([&] { return asked.load(); }));
    timer.start();
  }
  // Below the 3000 ms the answer takes, so a destructor that waited for the whole download would
  // fail here.
  EXPECT_LT(timer.elapsed(), 2500) << "the download did not run to its end";
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("b.tpk")));
}

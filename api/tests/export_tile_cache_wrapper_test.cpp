// The tile cache export from QML over the local test service with a short
// poll interval: estimates beyond 32 bits as text, empty parameters failing
// before the call returns, a package downloaded to a "~" path, job reports,
// estimate failures kept apart from the export, and levels taken from a
// map service description.
#include "declaring_test.h"
#include "local_service.h"

#include "export_tile_cache_task_impl.h"
#include "test_data_dir.h"

#include <TorvikRuntimeLib/CommonTypes/qml_map_service_info.h>
#include <TorvikRuntimeLib/Tasks/qml_export_tile_cache_parameters.h>
#include <TorvikRuntimeLib/Tasks/qml_export_tile_cache_status.h>
#include <TorvikRuntimeLib/Tasks/qml_export_tile_cache_task.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Quenfel_test;
using Gavlin_test::Http_response;

namespace {

// A file that cannot be opened reads as empty, so a missing download shows up as a content
// mismatch in the comparison that follows.
QByteArray read_file(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// HOME points into a temporary folder while it lives: the environment's,
// and the path variable, cleared so that "~" is read from the environment
// again rather than from what an earlier look-up stored.
class Home_in {
public:
  explicit Home_in(const QString& path) : old_(qgetenv("HOME")), variable_(QStringLiteral("HOME"), QString())
  {
    // The old value has to be saved before this line, and it is: the initialisers run before the
    // body.
    qputenv("HOME", path.toLocal8Bit());
  }
  // The body runs before the members are destroyed, so HOME already has its old value again when
  // variable_ goes.
  ~Home_in() { qputenv("HOME", old_); }

private:
  QByteArray old_;
  Path_variable variable_;
};

class Quenfel_export_tile_cache : public Declaring_test {
protected:
  void SetUp() override
  {
    // The base set-up must be called by hand, since this override replaces it; without it the
    // plug-in and its logging would not be loaded.
    Declaring_test::SetUp();
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(http_.start_on_own_thread());
    http_.route(QStringLiteral("/tiles/MapServer"),
                Http_response::json(read_file(QStringLiteral(TASKS_TEST_DATA_DIR "/tiled_service.json"))));
    // Start of the export chain. The job id in this reply forms the next two paths, the result
    // names the listing under /out/j1, and the listing names the file to download. Renaming one
    // link means changing the reply that leads to it.
    http_.route(QStringLiteral("/tiles/MapServer/exportTiles/submitJob"), Http_response::json(R"({"jobId":"j1"})"));
    http_.route(QStringLiteral("/tiles/MapServer/exportTiles/jobs/j1"),
                Http_response::json(R"({"jobId":"j1","jobStatus":"wexoJobSucceeded","messages":[]})"));
    http_.route(QStringLiteral("/tiles/MapServer/exportTiles/jobs/j1/results/out_service_url"),
                Http_response::json(R"({"paramName":"out_service_url","dataType":"GPString","value":")" +
                                    http_.url(QStringLiteral("/out/j1")).toUtf8() + "\"}"));
    http_.route(QStringLiteral("/out/j1"),
                Http_response::json(R"({"files":[{"name":"Layers.tpk","url":")" +
                                    http_.url(QStringLiteral("/files/Layers.tpk")).toUtf8() + "\"}]}"));
    http_.route(QStringLiteral("/files/Layers.tpk"), Http_response::text(QByteArray(3000, 'p')));
    http_.route(QStringLiteral("/tiles/MapServer/estimateExportTilesSize/submitJob"),
                Http_response::json(R"({"jobId":"e1"})"));
    http_.route(QStringLiteral("/tiles/MapServer/estimateExportTilesSize/jobs/e1"),
                Http_response::json(R"({"jobId":"e1","jobStatus":"wexoJobSucceeded"})"));
    // The estimate's answer is 5 * 1024^3, above the 32-bit limit of 4294967295. Cut to 32 bits it
    // would read 1073741824, which the estimate test would notice.
    http_.route(QStringLiteral("/tiles/MapServer/estimateExportTilesSize/jobs/e1/results/out_service_url"),
                Http_response::json(R"({"paramName":"out_service_url","dataType":"GPString","value":"5368709120"})"));
  }

  std::unique_ptr<QmlExportTileCacheTask> declareTask()
  {
    auto task = declare<QmlExportTileCacheTask>(QStringLiteral("ExportTileCacheTask {}"));
    task->setUrl(http_.url(QStringLiteral("/tiles/MapServer")));
    // Set before any job starts, so that job states are asked for every 10 ms and the waits in the
    // tests can stay short.
    task->rtExportTileCacheTask()->getImpl()->poll_interval_ms = 10;
    return task;
  }

  // Levels 1 to 3 are what the download test later finds in the submitted request as "1;2;3".
  std::unique_ptr<QmlExportTileCacheParameters> levels()
  {
    return declare<QmlExportTileCacheParameters>(QStringLiteral(
        "ExportTileCacheParameters { createAsTilePackage: true; minLevelOfDetail: 1; maxLevelOfDetail: 3; "
        "extent: Envelope { xMin: 0; yMin: 0; xMax: 10; yMax: 10; spatialReference: SpatialReference { wkid: 4326 } } "
        "}"));
  }

  Gavlin_test::Local_service http_;
  QTemporaryDir dir_;
};

TEST_F(Quenfel_export_tile_cache, an_estimate_past_32_bits_reads_as_its_full_decimal_text)
{
  auto task = declareTask();
  auto parameters = levels();
  EXPECT_EQ(eval(task.get(), "estimatedSize").toString(), QStringLiteral("0"));
  EXPECT_EQ(eval(task.get(), "tileCacheJobStatus.status").toInt(),
            static_cast<int>(Gavlin::ExportTileCacheStatus().status()));
  QSignalSpy estimate(task.get(), &QmlExportTileCacheTask::estimateStatusChanged);
  Log_capture log;
  task->estimateTileCacheSize(QVariant::fromValue<QObject*>(parameters.get()));
  // The second call arrives while the first is still running. It is refused with a single logged
  // message and does not disturb the first estimate.
  task->estimateTileCacheSize(QVariant::fromValue<QObject*>(parameters.get()));
  EXPECT_EQ(task->estimateStatus(), QmlEnums::EstimateStatusInProgress);
  EXPECT_EQ(log.count(QStringLiteral("There is a estimate tile cache size operation currently in progress. "
                                     "Please try again after the current operation completes.")),
            1);
  // The change to in progress was signalled inside the call, so the next signal to wait for is the
  // one that ends the estimate.
  ASSERT_TRUE(estimate.wait(5000));
  EXPECT_EQ(task->estimateStatus(), QmlEnums::EstimateStatusCompleted);
  EXPECT_EQ(eval(task.get(), "estimatedSize").toString(), QStringLiteral("5368709120"));
  EXPECT_EQ(task->exportStatus(), QmlEnums::ExportStatusReady);
}

TEST_F(Quenfel_export_tile_cache, empty_parameters_fail_before_the_call_returns)
{
  auto task = declareTask();
  QSignalSpy status(task.get(), &QmlExportTileCacheTask::exportStatusChanged);
  eval(task.get(), "exportTileCache(null, '/tmp/never.tpk')");
  // No events are processed between the call and this line, so the failure must have been reported
  // from within the call itself.
  EXPECT_EQ(task->exportStatus(), QmlEnums::ExportStatusErrored);
  EXPECT_EQ(task->tileCacheErrors(), QStringList{QStringLiteral("No parameters provided for exporting tile cache.")});
  // Both signals come from that one call, so a script's handler can run twice before
  // exportTileCache returns.
  EXPECT_EQ(status.count(), 2);
}

TEST_F(Quenfel_export_tile_cache, a_failed_estimate_leaves_the_export_alone)
{
  auto task = declareTask();
  QSignalSpy estimate(task.get(), &QmlExportTileCacheTask::estimateStatusChanged);
  eval(task.get(), "estimateTileCacheSize({})");
  // The failure may be reported inside the call or later. If both signals are already in, a wait
  // would run out with nothing more to come, hence the count is looked at first.
  ASSERT_TRUE(estimate.count() == 2 || estimate.wait(5000));
  EXPECT_EQ(task->estimateStatus(), QmlEnums::EstimateStatusErrored);
  EXPECT_EQ(task->exportStatus(), QmlEnums::ExportStatusReady);
  // The message of a failed estimate goes into the same error list the export uses; it is the two
  // statuses that stay apart.
  EXPECT_FALSE(task->tileCacheErrors().isEmpty());
  // No longer refused: the next estimate runs.
  auto parameters = levels();
  task->estimateTileCacheSize(QVariant::fromValue<QObject*>(parameters.get()));
  ASSERT_TRUE(estimate.wait(5000));
  EXPECT_EQ(task->estimateStatus(), QmlEnums::EstimateStatusCompleted);
}

TEST_F(Quenfel_export_tile_cache, a_package_is_downloaded_to_a_path_under_home)
{
  // Has to exist before the export is started, because the "~" in the path is resolved against it,
  // and it stays until the test ends.
  Home_in home(dir_.path());
  auto task = declareTask();
  auto parameters = levels();
  QSignalSpy status(task.get(), &QmlExportTileCacheTask::exportStatusChanged);
  QSignalSpy reports(task.get(), &QmlExportTileCacheTask::tileCacheJobStatusChanged);
  // The target folder is made beforehand, so the test does not depend on the task creating it.
  QDir(dir_.path()).mkpath(QStringLiteral("pkg"));
  task->exportTileCache(QVariant::fromValue<QObject*>(parameters.get()), QStringLiteral("~/pkg/cache.tpk"));
  EXPECT_EQ(task->exportStatus(), QmlEnums::ExportStatusInProgress);
  ASSERT_TRUE(status.wait(10000));
  ASSERT_EQ(task->exportStatus(), QmlEnums::ExportStatusCompleted) << task->tileCacheErrors().join(';').toStdString();
  const QString expected = QDir(dir_.path()).absoluteFilePath(QStringLiteral("pkg/cache.tpk"));
  // The path reported back is the resolved absolute one, not the "~" text that was passed in.
  EXPECT_EQ(task->tileCachePath(), expected);
  EXPECT_EQ(read_file(expected), QByteArray(3000, 'p'));
  // Only a lower bound, since the number of reports depends on how the polling goes.
  EXPECT_GE(reports.count(), 1);
  EXPECT_EQ(eval(task.get(), "tileCacheJobStatus.jobId").toString(), QStringLiteral("j1"));
  EXPECT_EQ(http_.log_of(QStringLiteral("/tiles/MapServer/exportTiles/submitJob"))[0].item(QStringLiteral("levels")),
            QStringLiteral("1;2;3"));
}

TEST_F(Quenfel_export_tile_cache, initialize_takes_levels_from_the_tiling_scheme)
{
  struct Case {
    QByteArray description;
    int lowest;
    int highest;
  };
  const Case cases[] = {
      {read_file(QStringLiteral(TASKS_TEST_DATA_DIR "/tiled_service.json")), 0, 7},
      {R"({"mapName":"Plain","fullExtent":{"xmin":0,"ymin":0,"xmax":1,"ymax":1}})", 99999999, -99999999},
  };
  for (const Case& c : cases) {
    Gavlin::MapServiceInfo info;
    info.fromJson(QString::fromUtf8(c.description), QStringLiteral("http://127.0.0.1:1/svc/MapServer"));
    // An empty description would make initialize change nothing, as the end of this test shows, so
    // a failed parse has to stop the test here.
    ASSERT_FALSE(info.isEmpty());
    QmlMapServiceInfo wrapper(info, nullptr);
    QmlExportTileCacheParameters parameters;
    QSignalSpy extent(&parameters, &QmlExportTileCacheParameters::extentChanged);
    parameters.initialize(&wrapper);
    EXPECT_EQ(parameters.minLevelOfDetail(), c.lowest);
    EXPECT_EQ(parameters.maxLevelOfDetail(), c.highest);
    // The extent is signalled once in both cases, with a tiling scheme or without.
    EXPECT_EQ(extent.count(), 1);
  }
  // A null wrapper and a wrapper around an empty description are tried in turn on the same
  // parameters; one spy covers both, and neither may touch the extent.
  QmlExportTileCacheParameters untouched;
  QSignalSpy extent(&untouched, &QmlExportTileCacheParameters::extentChanged);
  untouched.initialize(nullptr);
  QmlMapServiceInfo empty;
  untouched.initialize(&empty);
  EXPECT_EQ(extent.count(), 0);
}

} // namespace

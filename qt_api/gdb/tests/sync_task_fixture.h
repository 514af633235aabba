// A feature service for the sync task tests: the local test service on a
// thread of its own answers "/createReplica" with a job whose polls walk
// through a scripted list of states, and serves a real replica file made
// by the geodatabase fixture as the job's result. An empty state stands
// for a poll the service fails to answer with a status.
#pragma once

#include "gdb_test_fixture.h"
#include "local_service.h"
#include "wait_until.h"

#include "qt_api/geodatabase_sync_task.h"
#include "geodatabase_sync_task_impl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace gdb_test {

using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

// The step passed along turns the calling thread's event loop, so signals that workers queue for
// objects of this thread can arrive during the wait; sleeping alone would leave them undelivered.
inline testing::AssertionResult wait_for(const std::function<bool()>& done)
{
  return gavlin_test::wait_until("the test's condition", done, [] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    gavlin_test::nap();
  });
}

// Printable in test failures.
inline std::string listed(const QStringList& names) { return names.join(QLatin1Char('|')).toStdString(); }

// An unreadable file and an empty one both give an empty array, so a caller that needs content has
// to check for it.
inline QByteArray file_bytes(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Existing content is replaced, and a short write counts as failure.
inline bool write_bytes(const QString& path, const QByteArray& bytes)
{
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Files and folders below a folder, relative, sorted, hidden ones too.
inline QStringList tree_of(const QString& folder)
{
  QStringList names;
  const QDir root(folder);
  // A std::function rather than auto, because the lambda calls itself through its captured name.
  std::function<void(const QString&)> walk = [&](const QString& path) {
    for (const QFileInfo& entry :
         QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
      names.append(root.relativeFilePath(entry.absoluteFilePath()));
      // A linked folder is listed but not entered, so a link back to a parent cannot make the walk
      // endless.
      if (entry.isDir() && !entry.isSymLink())
        walk(entry.absoluteFilePath());
    }
  };
  walk(folder);
  names.sort();
  return names;
}

// The route handlers run on the service's thread while the test changes the script from its own;
// whatever both touch is read and written under script_mutex_.
class Replica_service : public Wells_geodatabase {
protected:
  void SetUp() override
  {
    replica_ = true;
    replica_layer_id_ = 0;
    Wells_geodatabase::SetUp();
    wells_.reset();
    cache_.reset();
    replica_bytes_ = file_bytes(QString::fromStdString(file_));
    ASSERT_FALSE(replica_bytes_.isEmpty());
    ASSERT_TRUE(work_.isValid());
    ASSERT_TRUE(service_.start_on_own_thread());
    // Each request is given the same job J1, so a second submission shows in the service's request
    // count, not in a new job address.
    service_.route("/FS/createReplica", [this](const Http_request&) {
      return Http_response::json(R"({"statusUrl":")" + service_.url("/FS/jobs/J1").toUtf8() + R"("})");
    });
    service_.route("/FS/jobs/J1", [this](const Http_request&) {
      std::lock_guard<std::mutex> lock(script_mutex_);
      // The last state repeats once the list is used up: with four states the fifth poll has
      // polls_ at 4, takes index 3 and leaves polls_ at 5. The list must hold at least one state,
      // or the index would be -1.
      const int at = std::min(polls_++, static_cast<int>(states_.size()) - 1);
      if (states_.at(at).isEmpty())
        return poll_failure_;
      QByteArray body = R"({"status":")" + states_.at(at).toUtf8() + R"(","replicaName":"Field")";
      if (states_.at(at) == "Completed")
        body += R"(,"resultUrl":")" + service_.url("/FS/results/r1.geodatabase").toUtf8() + "\"";
      return Http_response::json(body + "}");
    });
    service_.route("/FS/results/r1.geodatabase", [this](const Http_request&) {
      std::lock_guard<std::mutex> lock(script_mutex_);
      Http_response response = download_;
      // A null body selects the real replica, and the whole scripted response is dropped with it,
      // delay included; a test that wants a slow download must therefore set a body too.
      if (response.body.isNull()) {
        response = Http_response();
        response.body = replica_bytes_;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
      }
      return response;
    });
  }

  // The count restarts with the script, so polls() tells the polls since the latest call, not
  // since the test began.
  void set_states(const QStringList& states)
  {
    std::lock_guard<std::mutex> lock(script_mutex_);
    states_ = states;
    polls_ = 0;
  }
  // How the service answers a poll whose scripted state is empty.
  void set_poll_failure(const Http_response& response)
  {
    std::lock_guard<std::mutex> lock(script_mutex_);
    poll_failure_ = response;
  }
  void set_download(const Http_response& response)
  {
    std::lock_guard<std::mutex> lock(script_mutex_);
    download_ = response;
  }
  int polls()
  {
    std::lock_guard<std::mutex> lock(script_mutex_);
    return polls_;
  }

  // The short interval is set before the caller can start a job, which keeps scripted polling
  // quick.
  std::unique_ptr<Gavlin::GeodatabaseSyncTask> make_task(int poll_interval_ms = 10)
  {
    auto task = std::make_unique<Gavlin::GeodatabaseSyncTask>(service_.url("/FS"));
    task->getImpl()->poll_interval_ms = poll_interval_ms;
    return task;
  }

  QString target() const { return work_.filePath("offline/field.geodatabase"); }
  QString recovery_root() const { return work_.filePath("offline/GenerateGeodatabaseRequest"); }

  Gavlin::GenerateGeodatabaseParameters parameters() const
  {
    // Layer 0 matches the replica_layer_id_ chosen in SetUp.
    Gavlin::GenerateGeodatabaseParameters p;
    p.setLayerIds({0});
    p.setSyncModel(Gavlin::SyncModel::Geodatabase);
    return p;
  }

  Local_service service_;
  QTemporaryDir work_;
  QByteArray replica_bytes_;
  // Guards states_, polls_, poll_failure_ and download_.
  std::mutex script_mutex_;
  QStringList states_{"Pending", "InProgress", "ExportingData", "Completed"};
  int polls_ = 0;
  Http_response poll_failure_ = Http_response::text("busy", 500);
  Http_response download_;
};

} // namespace gdb_test

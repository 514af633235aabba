// A replica for the sync tests and the feature service it syncs with:
// the wells geodatabase opened as a replica, the upload routes, a
// synchronizeReplica job whose polls walk through scripted states, and a
// server delta made as the service writes one.
#pragma once

#include "sync_task_fixture.h"

#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/geodatabase_feature_table_edit_errors.h"
#include "qt_api/json_conversion.h"

#include "geodatabase_impl.h"

#include "geodatabase/database.h"
#include "geodatabase/table.h"

#include <QDir>
#include <QUrlQuery>

namespace gdb_test {

inline const char* const replica_id_text = wells_replica_id;

class Sync_service : public Replica_service {
protected:
  void SetUp() override
  {
    Replica_service::SetUp();
    path_ = QString::fromStdString(file_);
    geodatabase_ = std::make_unique<Gavlin::Geodatabase>(path_);
    ASSERT_TRUE(geodatabase_->isSyncEnabled());
    const QByteArray item = R"({"success":true,"item":{"itemID":"U1","itemName":"delta"}})";
    service_.route("/FS/uploads/register", Http_response::json(item));
    service_.route("/FS/uploads/U1/uploadPart", Http_response::json(item));
    service_.route("/FS/uploads/U1/commit",
                   Http_response::json(R"({"success":true,"item":{"itemID":"U1","committed":true}})"));
    service_.route("/FS/synchronizeReplica", [this](const Http_request&) {
      return Http_response::json(R"({"statusUrl":")" + service_.url("/FS/jobs/S1").toUtf8() + R"("})");
    });
    service_.route("/FS/jobs/S1", [this](const Http_request&) {
      std::lock_guard<std::mutex> lock(script_mutex_);
      const int at = std::min(polls_++, static_cast<int>(states_.size()) - 1);
      return states_.at(at).isEmpty() ? poll_failure_ : Http_response::json(states_.at(at).toUtf8());
    });
    service_.route("/FS/results/delta.geodatabase", [this](const Http_request&) {
      std::lock_guard<std::mutex> lock(script_mutex_);
      Http_response response = delta_download_;
      if (response.body.isNull() && response.fault == Http_response::Fault::none)
        response.body = server_delta_;
      return response;
    });
    set_states({R"({"status":"InProgress"})", completed_with("wexoReplicaResponseTypeNoEdits")});
  }

  QString completed_with(const QString& response_type, const QString& extra = QString()) const
  {
    return R"({"status":"Completed","replicaServerGen":77,"responseType":")" + response_type + R"(","resultUrl":")" +
           service_.url("/FS/results/delta.geodatabase") + "\"" + extra + "}";
  }

  // A server delta as the service writes one for this replica, read back
  // as bytes: with insert_row, one new well the service added.
  void make_server_delta(std::int64_t server_generation, bool insert_row = false)
  {
    make_server_delta(server_generation,
                      insert_row
                          ? QStringList{"(100, 'from the service', 1, 5, 1, '{11111111-2222-4333-8444-555555555599}')"}
                          : QStringList(),
                      {}, insert_row);
  }

  // The same with the wells' inserts table holding these rows (OBJECTID,
  // Name, Kind, Depth, Status, GlobalID), and more SQL run in the delta
  // after them, as a service that writes more, or something else, would.
  void make_server_delta(std::int64_t server_generation, const QStringList& inserted_wells, const QStringList& more_sql,
                         bool with_wells = true)
  {
    namespace core = Wexo_ostrel::Geodatabase;
    const QString path = work_.filePath("made_delta.geodatabase");
    QFile::remove(path);
    {
      const core::Table_definition wells =
          geodatabase_->getImpl()->feature_cache->get_database()->describe<core::Table>("Wells");
      const Wells_server_delta delta =
          create_wells_server_delta(path.toStdString(), server_generation, with_wells ? &wells : nullptr);
      for (const QString& row : inserted_wells)
        delta.database->execute_sql_("insert into " + delta.inserts_table +
                                     " (OBJECTID, Name, Kind, Depth, Status, GlobalID) values " + row.toStdString());
      for (const QString& sql : more_sql)
        delta.database->execute_sql_(sql.toStdString());
    }
    std::lock_guard<std::mutex> lock(script_mutex_);
    server_delta_ = file_bytes(path);
    ASSERT_FALSE(server_delta_.isEmpty());
  }

  // How the service answers for the server delta; an answer without body
  // or fault serves the delta made last.
  void set_delta_download(const Http_response& response)
  {
    std::lock_guard<std::mutex> lock(script_mutex_);
    delta_download_ = response;
  }

  void delete_a_well(qint64 id = 2)
  {
    Gavlin::GeodatabaseFeatureTable* table = geodatabase_->geodatabaseFeatureTables().value(0);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->deleteFeature(id));
    ASSERT_TRUE(geodatabase_->hasLocalEdits());
  }

  struct Outcome {
    QList<Gavlin::GeodatabaseStatus> statuses;
    QStringList errors; // sync errors' messages
    int completions = 0;
    bool edit_errors = false;
    // What the completion carried, copied before it is deleted.
    QList<Gavlin::GeodatabaseEditError> feature_edit_errors;
    QList<Gavlin::GeodatabaseEditError> attachment_edit_errors;
  };

  Outcome run_sync(const Gavlin::SyncGeodatabaseParameters& parameters, Gavlin::GeodatabaseSyncTask& task)
  {
    QSignalSpy statuses(&task, &Gavlin::GeodatabaseSyncTask::geodatabaseStatus);
    QSignalSpy errors(&task, &Gavlin::GeodatabaseSyncTask::syncGeodatabaseError);
    QSignalSpy complete(&task, &Gavlin::GeodatabaseSyncTask::syncGeodatabaseComplete);
    task.syncGeodatabase(parameters, geodatabase_.get());
    wait_for([&] { return complete.count() == 1 || !errors.isEmpty(); });
    // What the sync signals after its first outcome has arrived once its
    // worker has ended.
    task.getImpl()->wait_for_workers();
    QCoreApplication::processEvents();
    Outcome outcome;
    for (const auto& call : statuses)
      outcome.statuses.append(call.at(0).value<Gavlin::GeodatabaseSyncStatusInfo>().status());
    for (const auto& call : errors)
      outcome.errors.append(call.at(0).value<Gavlin::ServiceError>().message());
    outcome.completions = complete.count();
    if (!complete.isEmpty()) {
      auto* result = complete.at(0).at(0).value<Gavlin::GeodatabaseFeatureTableEditErrors*>();
      outcome.edit_errors = result != nullptr;
      if (result) {
        outcome.feature_edit_errors = result->featureEditErrors();
        outcome.attachment_edit_errors = result->attachmentEditErrors();
      }
      delete result;
    }
    return outcome;
  }

  QUrlQuery sync_items(int index = 0) const
  {
    return QUrlQuery(service_.log_of("/FS/synchronizeReplica").value(index).query);
  }
  QString sync_root() const { return QFileInfo(path_).canonicalPath() + "/SyncGeodatabaseRequest"; }
  // The recovery folder of a sync of this replica.
  QString record_folder() const
  {
    return sync_root() + "/" + QString(replica_id_text) + "-" + QString::number(qHash(service_.url("/FS"), 0));
  }
  QVariantMap record() const
  {
    QVariantMap map;
    Gavlin::json_to_variant_map(map, QString::fromUtf8(file_bytes(record_folder() + "/SyncProcessRecoveryInfo")));
    return map;
  }
  QStringList beside_geodatabase() const
  {
    QStringList names = QDir(QFileInfo(path_).canonicalPath()).entryList(QDir::Files | QDir::Hidden);
    names.removeAll("wells.geodatabase");
    names.removeAll("wells.geodatabase-shm");
    names.removeAll("wells.geodatabase-wal");
    return names;
  }

  QString path_;
  std::unique_ptr<Gavlin::Geodatabase> geodatabase_;
  QByteArray server_delta_;
  Http_response delta_download_;
};

// Counts the change notifications of a feature source.
struct Change_counter : Feature_cache::Data_source::Data_changed_callback {
  void on_rows_changed_(const Changes&, const Wexo_ostrel::Geometry::Envelope&) override { ++count; }
  std::atomic<int> count{0};
};

} // namespace gdb_test

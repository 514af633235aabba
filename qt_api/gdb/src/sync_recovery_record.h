// How far a synchronisation got, kept in its recovery folder after every
// step, so that a sync started again skips what was done: the client
// delta made, uploaded, the sync request sent, the upload acknowledged,
// the server delta imported.
#pragma once

#include <QString>

namespace Gavlin {

class Sync_recovery_record {
public:
  // Read from the file when it exists.
  explicit Sync_recovery_record(const QString& file_path);

  void mark_created(const QString& client_delta_path);
  void mark_uploaded(const QString& id);
  void mark_submitted(const QString& url);
  void mark_acknowledged();
  void mark_imported();
  void mark_unimported(const QString& digest);

  QString upload_id;
  QString client_delta_path;
  bool created = false;
  bool uploaded = false;
  bool acknowledged = false;
  bool submitted = false;
  // A server delta applied once is not applied again when a later step
  // failed and the sync is resumed.
  bool imported = false;
  // How the last server delta failed to make it into the file: the
  // digest of one the file could not take, or "not found" for one the
  // service says it does not have. Empty (and not written) until one
  // failed so: the same failure again is the service's, not the
  // transfer's, and no resume gets past it.
  QString unimported_delta;
  QString status_url;

private:
  void save_() const;
  QString file_path_;
};

} // namespace Gavlin

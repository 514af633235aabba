// One downloadable file of a server listing: it downloads resumably into a
// ".part" file beside its target and renames it only when the server sent
// the whole file successfully; another thread may cancel it.
#pragma once

#include <QFileInfo>
#include <mutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

namespace Gavlin {

class Network_reply;
class Server_folder;
class UserCredentials;

class Server_file : public QObject {
  Q_OBJECT

public:
  Server_file();
  explicit Server_file(const QString& url);
  explicit Server_file(const std::shared_ptr<Server_folder>& parent_folder);
  Server_file(const Server_file& other);
  Server_file& operator=(const Server_file& other);
  ~Server_file() override;

  QString name() const { return name_; }
  QString url() const { return url_; }
  void set_name(const QString& name) { name_ = name; }
  void set_url(const QString& url) { url_ = url; }
  std::shared_ptr<Server_folder> parent_folder() const { return parent_folder_.lock(); }
  void set_parent_folder(const std::shared_ptr<Server_folder>& folder) { parent_folder_ = folder; }
  void set_credentials(UserCredentials* credentials) { credentials_ = credentials; }
  UserCredentials* credentials() const { return credentials_; }
  QString local_path() const;

  // With is_file_path the path is the target file itself, else a directory
  // that receives the file under its name. Returns the target's info (an
  // existing file only after a complete download), or an empty info when
  // cancelled.
  QFileInfo download(const QString& path, bool is_file_path);
  // download() forgets a cancel that came before it started. A caller that
  // records the file for another thread to cancel clears an earlier cancel
  // before recording it and then downloads with download_unless_cancelled(),
  // so that a cancel between the record and the start is kept.
  void clear_cancel() { cancelled_ = false; }
  QFileInfo download_unless_cancelled(const QString& path, bool is_file_path);
  void cancel();
  bool is_cancelled() const { return cancelled_.load(); }
  // The HTTP status of the last answer this object's download had, 0 when
  // none came: a caller tells a file the server says it does not have from
  // a transfer that broke.
  int http_status() const { return http_status_; }

  bool operator==(const Server_file& other) const { return url_ == other.url_; }
  bool is_empty() const;

private:
  enum class Attempt { done, restart, failed, cancelled };
  Attempt attempt_(const QString& part_path, qint64 offset);

  QString name_;
  QString url_;
  std::weak_ptr<Server_folder> parent_folder_; // the folder holds its files
  bool local_is_file_path_ = false;
  UserCredentials* credentials_ = nullptr;
  std::unique_ptr<UserCredentials> own_credentials_;
  QString local_directory_;
  std::atomic<bool> cancelled_{false};
  // The relay of the running download, read by cancel() on another thread.
  mutable std::mutex relay_mutex_;
  Network_reply* active_relay_ = nullptr;
  int http_status_ = 0;
};

} // namespace Gavlin

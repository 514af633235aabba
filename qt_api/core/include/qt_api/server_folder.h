// One folder of a server's file listing: its name and URL, sub-folders and
// files read from the listing JSON, the listings of its sub-folders fetched
// over REST, and the download of the whole tree below a local directory.
// Names from a listing become paths on disk, so names that are empty,
// "." or "..", hold a separator or are absolute are refused.
#pragma once

#include "qt_api/object.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace Gavlin {

class Server_file;
class UserCredentials;

class Server_folder : public Object_impl, public std::enable_shared_from_this<Server_folder> {
  Q_OBJECT

public:
  Server_folder();
  Server_folder(const Server_folder& other);
  Server_folder& operator=(const Server_folder& other);
  ~Server_folder() override;

  static std::shared_ptr<Server_folder> from_json(const QString& json, const QString& name,
                                                  UserCredentials* credentials);
  // False when the text is no listing; the lists keep what they had.
  bool read_listing(const QString& json, UserCredentials* credentials);
  // Asked during a download with each file before it is fetched and with
  // none before each sub-folder; false stops the download there, so that a
  // caller can record the running file and cancel a tree of many files. A
  // cancel of the file once the gate let it through stops it, even one made
  // before its download started.
  using File_gate = std::function<bool(const std::shared_ptr<Server_file>&)>;

  // False when a sub-folder's listing could not be fetched or read, or when
  // the gate stopped the download.
  bool load(bool recurse, bool download_files, const QString& base_directory, const File_gate& gate = File_gate());
  bool load_listings(bool recurse) { return load(recurse, false, QString()); }
  bool download_to(const QString& directory);

  std::shared_ptr<Server_file> find_file(const QString& name);
  std::shared_ptr<Server_folder> find_folder(const QString& name);

  QString local_path() const;
  QList<std::shared_ptr<Server_file>> files() const { return files_; }
  QList<std::shared_ptr<Server_folder>> folders() const { return folders_; }
  bool has_files() const { return !files_.isEmpty(); }
  bool is_empty() const;
  QString to_string() const;
  bool operator==(const Server_folder& other) const { return local_path() == other.local_path(); }

  QString name() const { return name_; }
  QString url() const { return url_; }
  int level() const { return level_; }
  std::shared_ptr<Server_folder> parent() const { return parent_.lock(); }
  UserCredentials* credentials() const { return credentials_; }
  bool is_loaded() const { return loaded_; }

  static bool is_safe_name(const QString& name);

private:
  void copy_from_(const Server_folder& other);

  QList<std::shared_ptr<Server_folder>> folders_;
  QList<std::shared_ptr<Server_file>> files_;
  QString name_;
  QString url_;
  int level_ = -1;
  // Weak: a folder holds its children, and a child holding its parent
  // would keep every tree alive for ever.
  std::weak_ptr<Server_folder> parent_;
  QString local_directory_;
  UserCredentials* credentials_ = nullptr;
  std::unique_ptr<UserCredentials> own_credentials_;
  bool loaded_ = false;
};

} // namespace Gavlin

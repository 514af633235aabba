// Server folder listings: reading them, fetching sub-folder listings over
// REST, downloading the tree and searching it.
#include "qt_api/server_folder.h"

#include "qt_api/json_conversion.h"
#include "qt_api/network_manager.h"
#include "qt_api/server_file.h"
#include "qt_api/user_credentials.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

namespace Gavlin {

namespace {

// The listing of a folder, or false when the request failed.
bool fetch_listing(const QString& url, UserCredentials* credentials, QString& text)
{
  Network_manager manager;
  manager.initialize();
  QEventLoop loop;
  Connect_message result;
  QObject::connect(&manager, &Network_manager::signal_connect_response, &loop, [&](Connect_message m) {
    result = m;
    loop.quit();
  });
  manager.start_connect_message(Connect_message(0, QUrl(url), credentials, 1, QByteArray(), QString()));
  loop.exec();
  if (result.status != 4)
    return false;
  QByteArray bytes = result.response;
  const int zero = bytes.indexOf('\0');
  if (zero >= 0)
    bytes.truncate(zero);
  text = QString::fromUtf8(bytes);
  return true;
}

} // namespace

Server_folder::Server_folder() = default;

// A QObject is never copied: the copy is a new object with the other's
// contents, and the shared owner it is handed to is its own.
// NOLINTNEXTLINE(bugprone-copy-constructor-init)
Server_folder::Server_folder(const Server_folder& other) : Object_impl(), std::enable_shared_from_this<Server_folder>()
{
  copy_from_(other);
  parent_ = other.parent_;
}

Server_folder& Server_folder::operator=(const Server_folder& other)
{
  if (this != &other) {
    copy_from_(other);
    if (other.parent_.lock())
      parent_ = other.parent_;
  }
  return *this;
}

void Server_folder::copy_from_(const Server_folder& other)
{
  folders_ = other.folders_;
  files_ = other.files_;
  name_ = other.name_;
  url_ = other.url_;
  level_ = other.level_;
  local_directory_ = other.local_directory_;
  loaded_ = other.loaded_;
  own_credentials_.reset(other.credentials_ ? other.credentials_->clone() : nullptr);
  credentials_ = own_credentials_.get();
}

Server_folder::~Server_folder() = default;

bool Server_folder::is_safe_name(const QString& name)
{
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    return false;
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
    return false;
  return !QDir::isAbsolutePath(name) && !(name.size() > 1 && name.at(1) == QLatin1Char(':'));
}

std::shared_ptr<Server_folder> Server_folder::from_json(const QString& json, const QString& name,
                                                        UserCredentials* credentials)
{
  auto root = std::make_shared<Server_folder>();
  root->level_ = 0;
  root->credentials_ = credentials;
  root->read_listing(json, credentials);
  root->name_ = name;
  return root;
}

bool Server_folder::read_listing(const QString& json, UserCredentials* credentials)
{
  QVariantMap map;
  if (!json_to_variant_map(map, json) && map.isEmpty())
    return false;
  for (const QVariant& element : map.value(QStringLiteral("folders")).toList()) {
    const QVariantMap entry = element.toMap();
    if (entry.contains(QStringLiteral("name")) && !is_safe_name(entry.value(QStringLiteral("name")).toString()))
      continue;
    auto folder = std::make_shared<Server_folder>();
    folder->credentials_ = credentials;
    folder->level_ = level_ + 1;
    folder->parent_ = weak_from_this();
    folder->read_listing(variant_map_to_json(entry), credentials);
    if (!is_safe_name(folder->name_))
      continue;
    folders_.append(folder);
  }
  for (const QVariant& element : map.value(QStringLiteral("files")).toList()) {
    const QVariantMap entry = element.toMap();
    const QString name = entry.value(QStringLiteral("name")).toString();
    if (!is_safe_name(name))
      continue;
    auto file = std::make_shared<Server_file>(weak_from_this().lock());
    file->set_credentials(credentials);
    file->set_name(name);
    if (entry.contains(QStringLiteral("url")))
      file->set_url(entry.value(QStringLiteral("url")).toString());
    files_.append(file);
  }
  if (map.contains(QStringLiteral("name"))) {
    const QString name = map.value(QStringLiteral("name")).toString();
    if (is_safe_name(name))
      name_ = name;
  }
  if (map.contains(QStringLiteral("url")))
    url_ = map.value(QStringLiteral("url")).toString();
  return true;
}

bool Server_folder::load(bool recurse, bool download_files, const QString& base_directory, const File_gate& gate)
{
  const QString target = QDir(base_directory).filePath(name_);
  bool ok = true;
  if (download_files) {
    QDir().mkpath(target);
    for (const auto& file : files_) {
      if (!gate) {
        ok = file->download(target, false).exists() && ok;
        continue;
      }
      // Cleared before the gate records the file, so that a cancel the
      // record lets another thread make before the download starts holds.
      file->clear_cancel();
      if (!gate(file))
        return false;
      ok = file->download_unless_cancelled(target, false).exists() && ok;
    }
  }
  if (folders_.isEmpty())
    return ok;
  const QString base = QFileInfo(target).absoluteFilePath();
  for (const auto& folder : folders_) {
    if (download_files && gate && !gate(nullptr))
      return false;
    if (!loaded_) {
      QString listing;
      if (!fetch_listing(folder->url_, credentials_, listing) || !folder->read_listing(listing, credentials_)) {
        ok = false; // that sub-folder is skipped, the others go on
        continue;
      }
    }
    if (recurse)
      ok = folder->load(recurse, download_files, base, gate) && ok;
  }
  loaded_ = true;
  return ok;
}

bool Server_folder::download_to(const QString& directory)
{
  local_directory_ = directory;
  loaded_ = false;
  return load(true, true, directory);
}

std::shared_ptr<Server_file> Server_folder::find_file(const QString& name)
{
  for (const auto& file : files_)
    if (file->name() == name)
      return file;
  for (const auto& folder : folders_) {
    folder->load(false, false, local_path());
    if (auto hit = folder->find_file(name))
      return hit;
  }
  return nullptr;
}

std::shared_ptr<Server_folder> Server_folder::find_folder(const QString& name)
{
  for (const auto& folder : folders_)
    if (folder->name_ == name)
      return folder;
  for (const auto& folder : folders_) {
    folder->load(false, false, local_path());
    if (auto hit = folder->find_folder(name))
      return hit;
  }
  return nullptr;
}

QString Server_folder::local_path() const
{
  if (!local_directory_.isEmpty())
    return QDir(QFileInfo(local_directory_).absoluteFilePath()).filePath(name_);
  if (const auto parent = parent_.lock())
    return QDir(parent->local_path()).filePath(name_);
  return QFileInfo(name_).absoluteFilePath();
}

bool Server_folder::is_empty() const
{
  return folders_.isEmpty() && files_.isEmpty() && name_.isEmpty() && url_.isEmpty() && level_ == -1 &&
         !parent_.lock() && local_directory_.isEmpty() && !credentials_ && !loaded_;
}

QString Server_folder::to_string() const
{
  const QString indent = QStringLiteral("| ").repeated(qMax(level_, 0));
  QString text =
      indent + QStringLiteral("|_") + (name_.isEmpty() ? QStringLiteral("<root>") : name_) + QLatin1Char('\r');
  for (const auto& folder : folders_)
    text += folder->to_string();
  for (const auto& file : files_)
    text += indent + QStringLiteral("| |_") + file->name() + QLatin1Char('\r');
  return text;
}

} // namespace Gavlin

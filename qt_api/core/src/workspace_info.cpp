// The workspace descriptions of a local map service's dynamic layers: the
// connection strings made usable by the local server (forward slashes, a
// relative database folder made absolute), the checks of a connection
// file, and the JSON texts the map service sends.
#include "qt_api/workspace_info.h"

#include "qt_api/json_conversion.h"
#include "qt_api/service_error.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QVariantMap>

namespace Gavlin {

class Workspace_info_impl {
public:
  QString workspace_id;
  QString connection_string;
  QString velm_connection_file_path;
  WorkspaceFactoryType factory_type = WorkspaceFactoryType::Undefined;
  bool lock_version = false;
  bool editable = true;
};

class Workspace_info_set_impl {
public:
  QHash<QString, WorkspaceInfo> members;
  bool contents_editable = true;
};

namespace {

const QLatin1String database_key("DATABASE=");

// The local server reads forward slashes and resolves no relative folders.
// The database value is taken from the slash-converted copy, so a relative
// folder is made absolute however its separators are written. An empty value
// stays as it is: a replacement of the empty text would land between every
// two characters.
QString normalised_connection_string(const QString& input)
{
  QString copy = input;
  copy.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const int key = copy.indexOf(database_key);
  if (input.isEmpty() || key < 0)
    return copy;
  const int start = key + database_key.size();
  const int end = copy.indexOf(QLatin1Char(';'), start);
  const QString value = copy.mid(start, end < 0 ? -1 : end - start);
  if (value.isEmpty() || QFileInfo(value).isAbsolute())
    return copy;
  // A folder that does not exist becomes the empty text, as the canonical
  // path of nothing is.
  copy.replace(value, QFileInfo(value).canonicalFilePath());
  return copy;
}

WorkspaceInfo folder_connection(QString workspace_id, WorkspaceFactoryType type, const QString& path)
{
  return WorkspaceInfo(std::move(workspace_id), type, database_key + path, false);
}

} // namespace

WorkspaceInfo::WorkspaceInfo() : impl_(std::make_shared<Workspace_info_impl>()) {}

WorkspaceInfo::WorkspaceInfo(QString workspaceId) : WorkspaceInfo() { impl_->workspace_id = std::move(workspaceId); }

WorkspaceInfo::WorkspaceInfo(QString workspaceId, WorkspaceFactoryType type, QString connectionString)
    : WorkspaceInfo(std::move(workspaceId))
{
  setWorkspaceFactoryType(type);
  setConnectionString(connectionString);
}

WorkspaceInfo::WorkspaceInfo(QString workspaceId, WorkspaceFactoryType type, QString connectionString, bool lockVersion)
    : WorkspaceInfo(std::move(workspaceId), type, std::move(connectionString))
{
  setLockVersion(lockVersion);
}

WorkspaceInfo::WorkspaceInfo(const WorkspaceInfo& other)
    : impl_(other.impl_ ? std::make_shared<Workspace_info_impl>(*other.impl_) : nullptr)
{
}

WorkspaceInfo::WorkspaceInfo(WorkspaceInfo&& other) noexcept = default;

WorkspaceInfo& WorkspaceInfo::operator=(const WorkspaceInfo& other)
{
  if (this != &other)
    impl_ = other.impl_ ? std::make_shared<Workspace_info_impl>(*other.impl_) : nullptr;
  return *this;
}

WorkspaceInfo& WorkspaceInfo::operator=(WorkspaceInfo&& other) noexcept = default;
WorkspaceInfo::~WorkspaceInfo() = default;

WorkspaceInfo WorkspaceInfo::CreateFileGeoDatabaseConnection(QString workspaceId, QString path)
{
  return folder_connection(std::move(workspaceId), WorkspaceFactoryType::FileGeodatabase, path);
}

WorkspaceInfo WorkspaceInfo::CreateShapefileFolderConnection(QString workspaceId, QString path)
{
  return folder_connection(std::move(workspaceId), WorkspaceFactoryType::ShapeFile, path);
}

WorkspaceInfo WorkspaceInfo::CreateRasterFolderConnection(QString workspaceId, QString path)
{
  return folder_connection(std::move(workspaceId), WorkspaceFactoryType::Raster, path);
}

WorkspaceInfo WorkspaceInfo::CreateVelmConnection(QString workspaceId, QString connectionString)
{
  return CreateVelmConnection(std::move(workspaceId), std::move(connectionString), false);
}

WorkspaceInfo WorkspaceInfo::CreateVelmConnection(QString workspaceId, QString connectionString, bool lockVersion)
{
  return WorkspaceInfo(std::move(workspaceId), WorkspaceFactoryType::Velm, std::move(connectionString), lockVersion);
}

WorkspaceInfo WorkspaceInfo::CreateVelmConnectionFromFilePath(QString workspaceId, QString filePath)
{
  return CreateVelmConnectionFromFilePath(std::move(workspaceId), std::move(filePath), false);
}

WorkspaceInfo WorkspaceInfo::CreateVelmConnectionFromFilePath(QString workspaceId, QString filePath, bool lockVersion)
{
  WorkspaceInfo info(std::move(workspaceId), WorkspaceFactoryType::Velm, QString(), lockVersion);
  info.setVelmConnectionFilePath(filePath);
  return info;
}

QString WorkspaceInfo::workspaceId() const { return impl_->workspace_id; }
WorkspaceFactoryType WorkspaceInfo::workspaceFactoryType() const { return impl_->factory_type; }
QString WorkspaceInfo::connectionString() const { return impl_->connection_string; }
QString WorkspaceInfo::velmConnectionFilePath() const { return impl_->velm_connection_file_path; }
bool WorkspaceInfo::isLockVersion() const { return impl_->lock_version; }
bool WorkspaceInfo::isEditable() const { return impl_->editable; }

void WorkspaceInfo::check_editable_() const
{
  if (!impl_->editable)
    throw Exception(QStringLiteral("Workspace info cannot be changed on a running service."));
}

void WorkspaceInfo::setWorkspaceFactoryType(const WorkspaceFactoryType& type)
{
  check_editable_();
  impl_->factory_type = type;
}

void WorkspaceInfo::setConnectionString(const QString& connectionString)
{
  check_editable_();
  impl_->connection_string = impl_->factory_type == WorkspaceFactoryType::Velm
                                 ? connectionString
                                 : normalised_connection_string(connectionString);
}

void WorkspaceInfo::setLockVersion(const bool& lockVersion)
{
  check_editable_();
  impl_->lock_version = lockVersion;
}

void WorkspaceInfo::setVelmConnectionFilePath(const QString& filePath)
{
  const QFileInfo file(filePath);
  if (file.isDir())
    throw Exception(QStringLiteral("Velm Connection file cannot be a directory"));
  if (!file.exists())
    throw Exception(QStringLiteral("The specified Velm connection file does not exist."));
  impl_->velm_connection_file_path = file.canonicalFilePath();
}

void WorkspaceInfo::setEditable(const bool& editable) { impl_->editable = editable; }

bool WorkspaceInfo::isEmpty() const
{
  return !impl_ || (impl_->factory_type == WorkspaceFactoryType::Undefined && impl_->workspace_id.isEmpty() &&
                    impl_->connection_string.isEmpty() && impl_->velm_connection_file_path.isEmpty());
}

void WorkspaceInfo::clear()
{
  impl_->factory_type = WorkspaceFactoryType::Undefined;
  impl_->workspace_id = QString();
  impl_->connection_string = QString();
  impl_->velm_connection_file_path = QString();
}

QString WorkspaceInfo::toJson() const
{
  // A null text is written as JSON null, which only an invalid variant gives.
  const auto text_or_null = [](const QString& text) { return text.isNull() ? QVariant() : QVariant(text); };
  QVariantMap map;
  map.insert(QStringLiteral("id"), text_or_null(impl_->workspace_id));
  map.insert(QStringLiteral("lockVersion"), impl_->lock_version ? QStringLiteral("true") : QStringLiteral("false"));
  if (!impl_->connection_string.isNull())
    map.insert(QStringLiteral("workspaceConnection"), impl_->connection_string);
  else if (!impl_->velm_connection_file_path.isEmpty())
    map.insert(QStringLiteral("workspaceConnectionPath"), impl_->velm_connection_file_path);
  map.insert(QStringLiteral("workspaceFactory"), text_or_null(WorkspaceFactoryTypeToString(impl_->factory_type)));
  return variant_map_to_json(map);
}

bool WorkspaceInfo::operator==(const WorkspaceInfo& other) const
{
  return impl_->workspace_id == other.impl_->workspace_id && impl_->factory_type == other.impl_->factory_type &&
         impl_->connection_string == other.impl_->connection_string &&
         impl_->lock_version == other.impl_->lock_version &&
         impl_->velm_connection_file_path == other.impl_->velm_connection_file_path;
}

namespace {

// The text forms in the order they are tried, indexed by their values.
const char* const factory_type_texts[] = {"Velm", "ShapeFile", "FileGeodatabase", "Raster"};

} // namespace

WorkspaceFactoryType WorkspaceInfo::StringToWorkspaceFactoryType(const QString& text)
{
  for (qint32 value = 0; value < 4; ++value)
    if (text == QLatin1String(factory_type_texts[value]))
      return static_cast<WorkspaceFactoryType>(value);
  return WorkspaceFactoryType::Undefined;
}

QString WorkspaceInfo::WorkspaceFactoryTypeToString(const WorkspaceFactoryType& type)
{
  const auto value = static_cast<qint32>(type);
  if (value < 0 || value > 3)
    return QString();
  return QString::fromLatin1(factory_type_texts[value]);
}

WorkspaceInfoSet::WorkspaceInfoSet() : impl_(std::make_shared<Workspace_info_set_impl>()) {}

WorkspaceInfoSet::WorkspaceInfoSet(const WorkspaceInfoSet& other)
    : impl_(other.impl_ ? std::make_shared<Workspace_info_set_impl>(*other.impl_) : nullptr)
{
}

WorkspaceInfoSet::WorkspaceInfoSet(WorkspaceInfoSet&& other) noexcept = default;

WorkspaceInfoSet& WorkspaceInfoSet::operator=(const WorkspaceInfoSet& other)
{
  if (this != &other)
    impl_ = other.impl_ ? std::make_shared<Workspace_info_set_impl>(*other.impl_) : nullptr;
  return *this;
}

WorkspaceInfoSet& WorkspaceInfoSet::operator=(WorkspaceInfoSet&& other) noexcept = default;
WorkspaceInfoSet::~WorkspaceInfoSet() = default;

bool WorkspaceInfoSet::add(const WorkspaceInfo& info) const
{
  if (!impl_->contents_editable)
    return false;
  impl_->members.insert(info.workspaceId(), info);
  return true;
}

bool WorkspaceInfoSet::remove(const WorkspaceInfo& info) const
{
  return impl_->contents_editable && impl_->members.remove(info.workspaceId()) > 0;
}

bool WorkspaceInfoSet::addAll(const QList<WorkspaceInfo>& list)
{
  if (!impl_->contents_editable)
    return false;
  for (const WorkspaceInfo& info : list)
    add(info);
  return true;
}

int WorkspaceInfoSet::removeAll(const QList<WorkspaceInfo>& list)
{
  int removed = 0;
  for (const WorkspaceInfo& info : list)
    removed += remove(info) ? 1 : 0;
  return removed;
}

bool WorkspaceInfoSet::contains(const WorkspaceInfo& info) const { return impl_->members.contains(info.workspaceId()); }

bool WorkspaceInfoSet::containsAll(const QList<WorkspaceInfo>& list) const
{
  int found = 0;
  for (const WorkspaceInfo& info : list)
    found += contains(info) ? 1 : 0;
  return found == list.size();
}

int WorkspaceInfoSet::count() const { return impl_->members.size(); }
bool WorkspaceInfoSet::isEmpty() const { return !impl_ || impl_->members.isEmpty(); }

void WorkspaceInfoSet::clear()
{
  if (impl_->contents_editable)
    impl_->members.clear();
}

void WorkspaceInfoSet::setContentsEditable(const bool& editable)
{
  for (WorkspaceInfo& info : impl_->members)
    info.setEditable(editable);
  impl_->contents_editable = editable;
}

QString WorkspaceInfoSet::toJson() const
{
  QStringList texts;
  for (const WorkspaceInfo& info : impl_->members)
    texts.append(info.toJson());
  return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

bool WorkspaceInfoSet::operator==(const WorkspaceInfoSet& other) const { return toJson() == other.toJson(); }

} // namespace Gavlin

// The data workspaces from which a local map service may draw layers at
// run time: one workspace (its id, kind, connection and whether it may
// still change) and a set of them keyed by id, whose JSON text the map
// service sends when it is created. Values over an implementation: a copy
// gets its own; a moved-from value only answers isEmpty.
#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace Gavlin {

enum class WorkspaceFactoryType : qint32 { Velm = 0, ShapeFile = 1, FileGeodatabase = 2, Raster = 3, Undefined = 4 };

class Workspace_info_impl;
class Workspace_info_set_impl;

class WorkspaceInfo {
public:
  WorkspaceInfo();
  explicit WorkspaceInfo(QString workspaceId);
  // The connection string is normalised unless the type is Velm.
  WorkspaceInfo(QString workspaceId, WorkspaceFactoryType type, QString connectionString);
  WorkspaceInfo(QString workspaceId, WorkspaceFactoryType type, QString connectionString, bool lockVersion);
  WorkspaceInfo(const WorkspaceInfo& other);
  WorkspaceInfo(WorkspaceInfo&& other) noexcept;
  WorkspaceInfo& operator=(const WorkspaceInfo& other);
  WorkspaceInfo& operator=(WorkspaceInfo&& other) noexcept;
  ~WorkspaceInfo();

  // Folder and file-geodatabase connections: "DATABASE=" + path, normalised.
  static WorkspaceInfo CreateFileGeoDatabaseConnection(QString workspaceId, QString path);
  static WorkspaceInfo CreateShapefileFolderConnection(QString workspaceId, QString path);
  static WorkspaceInfo CreateRasterFolderConnection(QString workspaceId, QString path);
  static WorkspaceInfo CreateVelmConnection(QString workspaceId, QString connectionString);
  static WorkspaceInfo CreateVelmConnection(QString workspaceId, QString connectionString, bool lockVersion);
  // Throw Exception when the file is a directory or missing.
  static WorkspaceInfo CreateVelmConnectionFromFilePath(QString workspaceId, QString filePath);
  static WorkspaceInfo CreateVelmConnectionFromFilePath(QString workspaceId, QString filePath, bool lockVersion);

  QString workspaceId() const;
  WorkspaceFactoryType workspaceFactoryType() const;
  QString connectionString() const;
  QString velmConnectionFilePath() const;
  bool isLockVersion() const;
  bool isEditable() const;

  // These throw Exception on a value that is not editable, unchanged.
  void setWorkspaceFactoryType(const WorkspaceFactoryType& type);
  void setConnectionString(const QString& connectionString);
  void setLockVersion(const bool& lockVersion);

  // Never refused: the path is checked (Exception on a directory or a
  // missing file) and stored canonical.
  void setVelmConnectionFilePath(const QString& filePath);
  void setEditable(const bool& editable);

  // Type Undefined and no id, connection string or file path.
  bool isEmpty() const;
  // Back to Undefined and null texts; the two flags stay.
  void clear();
  QString toJson() const;
  // The editable flag does not count; texts compare case-sensitively.
  bool operator==(const WorkspaceInfo& other) const;

  // Exact text forms; anything else is Undefined, which has a null text.
  static WorkspaceFactoryType StringToWorkspaceFactoryType(const QString& text);
  static QString WorkspaceFactoryTypeToString(const WorkspaceFactoryType& type);

private:
  void check_editable_() const;
  std::shared_ptr<Workspace_info_impl> impl_;
};

// At most one member per workspace id. While the contents are not editable
// (the map service is starting or running) the changing members refuse by
// their results and never throw.
class WorkspaceInfoSet {
public:
  WorkspaceInfoSet();
  WorkspaceInfoSet(const WorkspaceInfoSet& other);
  WorkspaceInfoSet(WorkspaceInfoSet&& other) noexcept;
  WorkspaceInfoSet& operator=(const WorkspaceInfoSet& other);
  WorkspaceInfoSet& operator=(WorkspaceInfoSet&& other) noexcept;
  ~WorkspaceInfoSet();

  // Const although they change the contents, so a service's const set may
  // still be filled while it is stopped.
  bool add(const WorkspaceInfo& info) const;
  bool remove(const WorkspaceInfo& info) const;
  bool addAll(const QList<WorkspaceInfo>& list);
  int removeAll(const QList<WorkspaceInfo>& list);
  // By workspace id only.
  bool contains(const WorkspaceInfo& info) const;
  bool containsAll(const QList<WorkspaceInfo>& list) const;
  int count() const;
  bool isEmpty() const;
  void clear();
  // Also sets every member's editable flag.
  void setContentsEditable(const bool& editable);
  // The members' texts in the hash table's order; "[]" when empty.
  QString toJson() const;
  bool operator==(const WorkspaceInfoSet& other) const;

private:
  std::shared_ptr<Workspace_info_set_impl> impl_;
};

} // namespace Gavlin

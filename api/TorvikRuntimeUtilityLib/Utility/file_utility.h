// Path variables and path resolution for QML ("$HOME/maps/a.tpk",
// "~/maps"), file reading and writing, file times and directory listings.
// The variables are the runtime library's own (application properties backed
// by the settings), so a path resolves the same in QML and in C++.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

class FileUtility {
public:
  FileUtility() = delete;

  static QString pathVariable(const QString& name, const QString& emptyNameResult = QString(),
                              bool settingsFlag = true);
  static void setPathVariable(const QString& name, const QString& value);
  static QStringList pathVariableNames();
  static QVariantMap pathVariablesMap();
  // 0 not set, 1 an application property, 2 only in the settings.
  static int pathVariableType(const QString& name, bool settingsFlag = true);
  static bool pathVariableExists(const QString& name, bool settingsFlag = true);
  static QByteArray pathPropertyName(const QString& name);
  static QString defaultPathVariable(const QString& name);
  static QString defaultHomePath();
  static QString defaultTempPath();
  static QString homePath();
  static bool setHomePath(const QString& path);

  // "$NAME/rest", "~/rest" and "~" with the variable's value in front; a
  // missing variable is warned about and resolves to what follows it.
  static QString resolvedPath(const QString& path, bool settingsFlag = true);
  static QString resolvedPath(const QUrl& url, bool settingsFlag = true);
  static QUrl resolvedPathUrl(const QString& path, bool settingsFlag = true);
  static QUrl pathUrl(const QString& path);
  static QUrl resourcePathUrl(const QString& path);
  // True when the path names no variable, or one that is set: writers refuse
  // the others, which would otherwise write below the file system root.
  static bool pathVariableResolves(const QString& path, bool settingsFlag = true);

  static QByteArray readFile(const QString& path);
  // Resolves the path, refuses one whose variable is missing, and writes
  // through a temporary file renamed over the target, so a failed write
  // never truncates what was there.
  static bool writeFile(const QString& path, const QByteArray& bytes);
  static bool mkpath(const QDir& dir);
  static bool mkpath(const QString& path);
  static bool setHidden(const QString& path, bool hidden);
  static QStringList dirEntryList(const QDir& dir);
  static void dirEntryList(const QDir& dir, const QString& prefix, QStringList& list);
  // Access and modification times in whole seconds, 64-bit.
  static bool setDateTime(const QString& path, const QDateTime& lastRead, const QDateTime& lastModified);
  static bool copyDateTime(const QString& fromPath, const QString& toPath);
};

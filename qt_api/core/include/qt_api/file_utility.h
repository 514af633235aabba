// Resource references to local file paths: path variables ("$NAME/..." and
// "~/..."), kept as dynamic properties of the application object and backed
// by the application's settings and the built-in HOME and TEMP; and the
// small file helpers that go with them.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

namespace Gavlin {

bool is_http_url(const QUrl& url);
bool is_qrc_url(const QUrl& url);
bool is_local_path_url(const QUrl& url);

class FileUtility {
public:
  // Prefix of the variables' property names and (without the dot) the
  // settings group that backs them.
  static const char* const path_property_prefix;

  static QUrl resourcePathUrl(const QString& path);
  static QUrl pathUrl(const QString& path);

  static QString defaultHomePath();
  static QString defaultTempPath();
  static QString defaultPathVariable(const QString& name);
  static QByteArray pathPropertyName(const QString& name);

  static void setPathVariable(const QString& name, const QString& value);
  static bool setHomePath(const QString& path);
  static QString pathVariable(const QString& name, const QString& defaultValue = QString(), bool useSettings = true);
  static QString homePath();
  static QStringList pathVariableNames();
  static QVariantMap pathVariablesMap();
  // 0 not set, 1 set as a property, 2 set only in the settings.
  static int pathVariableType(const QString& name, bool useSettings = true);
  static bool pathVariableExists(const QString& name, bool useSettings = true);

  // The variable a "$NAME/..." or "~/..." path starts with ("HOME" for the
  // "~" forms) and, in *replaced, how many leading characters it stands for;
  // empty for a path without a variable and for a bare "$".
  static QString pathVariableName(const QString& path, int* replaced = nullptr);
  static QString resolvedPath(const QString& path, bool useSettings = true);
  static QString resolvedPath(const QUrl& url, bool useSettings = true);
  static QUrl resolvedPathUrl(const QString& path, bool useSettings = true);

  static bool mkpath(const QDir& dir);
  static bool mkpath(const QString& path);
  static bool setHidden(const QString& path, bool hidden);
  // Relative paths of every file below the directory, depth first, in name
  // order; symbolic links to directories are listed as entries, never
  // descended (a link to an ancestor would never end).
  static void dirEntryList(const QDir& dir, const QString& prefix, QStringList& list);
  static QStringList dirEntryList(const QDir& dir);
  // Written to a temporary file and renamed over the target, so a failed
  // write never leaves a truncated file.
  static bool writeFile(const QString& path, const QByteArray& data);
  static QByteArray readFile(const QString& path);
};

} // namespace Gavlin

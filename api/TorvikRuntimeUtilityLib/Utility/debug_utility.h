// Object dumps for the log and the switches of the plug-in's logging: one
// flag per module prefix kept on the application object, turned into Qt
// logging filter rules that always leave critical messages on.
#pragma once

#include <QString>
#include <QVariant>

class QObject;

class DebugUtility {
public:
  DebugUtility() = delete;

  // Property values whose names are secrets (password, token, clientSecret
  // and the like) print as "***".
  static void dumpProperties(const QObject* object);
  static void dumpDynamicProperties(const QObject* object);
  static void dumpObject(const char* prefix, const QObject* object);

  // "Torvik.Runtime" or "Torvik.Extras": records the flag on the
  // application object and installs the rules of both prefixes and
  // "*.critical=true".
  static void setAllEnabled(const QString& category, const bool& enabled);
  // Every rule of the "rules" group of QtProject/qtlogging.ini whose key
  // holds the filter text (any case), installed together after the rules of
  // the switches.
  static void loadLoggingFilterRules(const QString& filter);

  // Whether a property of that name holds a secret.
  static bool isSecretName(const QString& name);
  // A text as a log may show it: every URL in it with its secret query
  // items hidden (network errors quote the URL they failed on, portal
  // thumbnail URLs carry the token), and a JSON text's secret members.
  static QString redactedText(const QString& text);
  // A property value as a dump shows it: URLs and texts redacted, and the
  // members of maps and lists whose names are secrets hidden, at any depth.
  static QVariant redactedValue(const QVariant& value);

  static bool m_RuntimeLogging;
  static bool m_ExtrasLogging;
};

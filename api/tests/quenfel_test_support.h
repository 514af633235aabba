// What the plug-in tests share: an engine that imports the module from the
// build tree, QML from strings, and a capture of the log.
#pragma once

#include <QList>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace Quenfel_test {

std::unique_ptr<QQmlEngine> make_engine();

// The object a QML text declares, or null with the errors in *errors.
QObject* create(QQmlEngine& engine, const QString& qml, QString* errors = nullptr);

// Loads the plug-in into the engine (which installs its quiet logging
// rules) and then turns the plug-in's logging on, for tests that read it.
void load_plugin_with_logging(QQmlEngine& engine);

// The value of a JavaScript expression evaluated with the object in scope
// (its properties by name); undefined, with the error in *error, on failure.
QVariant evaluate(QQmlEngine& engine, QObject* scope, const QString& script, QString* error = nullptr);

// Every message written while it lives, as "category|text". The plug-in's
// logging is process-wide and each engine that loads the plug-in turns it
// quiet, so a capture turns it on for its life and puts back what it found:
// what a test reads never depends on which tests ran before it.
class Log_capture {
public:
  Log_capture();
  ~Log_capture();
  Log_capture(const Log_capture&) = delete;
  Log_capture& operator=(const Log_capture&) = delete;
  QStringList messages() const;
  bool contains(const QString& text) const;
  int count(const QString& text) const;

private:
  bool plugin_logging_was_on_;
};

// Sets a path variable ("HOME", "MAPS") for its life. The variables are
// process-wide, and a first look-up stores a built-in default (HOME from
// the environment), so the value stored before, or none, comes back at the
// end instead of a folder the test has deleted.
class Path_variable {
public:
  Path_variable(const QString& name, const QString& value);
  ~Path_variable();
  Path_variable(const Path_variable&) = delete;
  Path_variable& operator=(const Path_variable&) = delete;

private:
  QString name_;
  QVariant stored_;
};

// Web Mercator figures of PROJ for WGS 84 corners (tests/data).
struct Projected_corner {
  double lat, lon, x, y;
};
QList<Projected_corner> projected_corners();

} // namespace Quenfel_test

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

// Every message written while it lives, as "category|text".
class Log_capture {
public:
  Log_capture();
  ~Log_capture();
  QStringList messages() const;
  bool contains(const QString& text) const;
  int count(const QString& text) const;
};

// Web Mercator figures of PROJ for WGS 84 corners (tests/data).
struct Projected_corner {
  double lat, lon, x, y;
};
QList<Projected_corner> projected_corners();

} // namespace Quenfel_test

// What the plug-in tests share: an engine that imports the module from the
// build tree, QML from strings, and a capture of the log.
#pragma once

#include <QList>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <memory>

namespace Quenfel_test {

std::unique_ptr<QQmlEngine> make_engine();

// The object a QML text declares, or null with the errors in *errors.
QObject* create(QQmlEngine& engine, const QString& qml, QString* errors = nullptr);

// Every message written while it lives, as "category|text".
class Log_capture {
public:
  Log_capture();
  ~Log_capture();
  QStringList messages() const;
  bool contains(const QString& text) const;
  int count(const QString& text) const;
};

}  // namespace Quenfel_test

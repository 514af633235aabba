// Records the names of the notify signals ("...Changed") an object emits,
// in the order they come, for the tests of signal order. A signal a class
// declares again under a base class's name is recorded under the name
// both share, once per emission of either.
#pragma once

#include <QObject>
#include <QStringList>

namespace Quenfel_test {

class Signal_recorder : public QObject {
  Q_OBJECT
public:
  explicit Signal_recorder(QObject* watched);
  QStringList names;

private slots:
  void hit();
};

} // namespace Quenfel_test

// The committed fixtures of the layer tests.
#pragma once

#include <QFile>
#include <QString>

namespace layers_test {

inline QString data_path(const QString& name) { return QStringLiteral(LAYERS_TEST_DATA_DIR "/") + name; }

inline QByteArray read_data(const QString& name)
{
  QFile file(data_path(name));
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  return file.readAll();
}

}  // namespace layers_test

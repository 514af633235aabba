// The committed fixtures of the layer tests.
#pragma once

#include <QFile>
#include <QString>
#include <QVariantMap>

#include "qt_api/json_conversion.h"
#include "test_data_dir.h"

namespace layers_test {

inline QString data_path(const QString& name) { return QStringLiteral(LAYERS_TEST_DATA_DIR "/") + name; }

inline QByteArray read_data(const QString& name)
{
  QFile file(data_path(name));
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  return file.readAll();
}

// The value map of a JSON object text; empty when it is not one.
inline QVariantMap map_of(const QString& json)
{
  QVariantMap map;
  Gavlin::json_to_variant_map(map, json);
  return map;
}

} // namespace layers_test

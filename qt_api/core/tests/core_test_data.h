// The committed service answers the value-type tests read.
#pragma once

#include <QFile>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "qt_api/json_conversion.h"
#include "test_data_dir.h"

namespace core_test {

inline QString read_data(const QString& name)
{
  QFile file(QStringLiteral(GAVLIN_TEST_DATA_DIR "/") + name);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  return QString::fromUtf8(file.readAll());
}

inline QVariantMap map_of(const QString& json)
{
  QVariantMap map;
  Gavlin::json_to_variant_map(map, json);
  return map;
}

// The JSON text of each element of a fixture's list.
inline QStringList element_texts(const QString& file, const QString& key)
{
  QStringList texts;
  for (const QVariant& element : map_of(read_data(file)).value(key).toList())
    texts.append(Gavlin::variant_to_json(element));
  return texts;
}

} // namespace core_test

// The hit-test cases of the stops rows in the fixed view (0, 0) ... (2000,
// 1500) at 10 map units a pixel, as GEOS computed them
// (data/table_layer/make_hits.py): shared by every layer drawing those rows.
#pragma once

#include "layers_test_data.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace layers_test {

struct Hit_case {
  QString name;
  float x, y;
  int tolerance;
  QList<qint64> ids; // topmost first
};

inline QList<Hit_case> hit_cases()
{
  QList<Hit_case> cases;
  const QList<QByteArray> lines = read_data(QStringLiteral("table_layer/hits.csv")).split('\n');
  for (const QByteArray& line : lines.mid(1)) {
    const QList<QByteArray> cells = line.split(',');
    if (cells.size() != 5)
      continue;
    Hit_case c{QString::fromUtf8(cells[0]), cells[1].toFloat(), cells[2].toFloat(), cells[3].toInt(), {}};
    for (const QByteArray& id : cells[4].split(' '))
      if (!id.isEmpty())
        c.ids.append(id.toLongLong());
    cases.append(c);
  }
  return cases;
}

} // namespace layers_test

// Envelope intersection and equality on integer grids against answers that
// GEOS gave for the same cases (tests/data/geos_grid_cases.csv, made by
// make_geos_grid_cases.c beside it).
#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/point.h"
#include "qt_api/geometry/polyline.h"
#include "test_data_dir.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

using namespace Gavlin;

namespace {

// Keeps the rows whose first field equals kind and drops that field, so r[0] in the tests is the
// first value after the kind.
QList<QStringList> rows_of(const QString& kind)
{
  QFile file(QStringLiteral(GAVLIN_GEOMETRY_TEST_DATA "/geos_grid_cases.csv"));
  // EXPECT, because gtest's ASSERT macros return without a value and cannot stand in a function
  // that returns a list.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QList<QStringList> rows;
  while (!file.atEnd()) {
    const QStringList fields = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(','));
    if (fields.value(0) == kind)
      rows.append(fields.mid(1));
  }
  return rows;
}

// Reads x y pairs into one path: "0 0 3 0 3 4" starts at (0, 0) and draws to (3, 0) and (3, 4).
// The text must hold at least two numbers, as the first pair is read unchecked.
Polyline polyline_of(const QString& vertices)
{
  const QStringList v = vertices.split(QLatin1Char(' '));
  Polyline p;
  p.startPath(v[0].toDouble(), v[1].toDouble());
  for (int i = 2; i + 1 < v.size(); i += 2)
    p.lineTo(v[i].toDouble(), v[i + 1].toDouble());
  return p;
}

} // namespace

TEST(GeosGrid, EnvelopeIntersection)
{
  const auto rows = rows_of(QStringLiteral("envelope"));
  // Without this a kind that matched no row would pass with nothing compared.
  ASSERT_FALSE(rows.isEmpty());
  for (const QStringList& r : rows) {
    SCOPED_TRACE(r.join(QLatin1Char(',')).toStdString());
    const Envelope b(r[4].toDouble(), r[5].toDouble(), r[6].toDouble(), r[7].toDouble());
    Envelope a(r[0].toDouble(), r[1].toDouble(), r[2].toDouble(), r[3].toDouble());
    const bool hit = r[8] == QLatin1String("1");
    EXPECT_EQ(a.isIntersecting(b), hit);
    EXPECT_EQ(b.isIntersecting(a), hit);
    // intersect() cuts a down to the shared area in place, so both isIntersecting() checks have to
    // come before it.
    EXPECT_EQ(a.intersect(b), hit);
    // "nan" marks an expected empty result, and the other three bounds are then not read.
    if (r[9] == QLatin1String("nan")) {
      EXPECT_TRUE(a.isEmpty());
    } else {
      EXPECT_EQ(a.xMin(), r[9].toDouble());
      EXPECT_EQ(a.yMin(), r[10].toDouble());
      EXPECT_EQ(a.xMax(), r[11].toDouble());
      EXPECT_EQ(a.yMax(), r[12].toDouble());
    }
  }
}

TEST(GeosGrid, PointEquality)
{
  const auto rows = rows_of(QStringLiteral("point"));
  ASSERT_FALSE(rows.isEmpty());
  for (const QStringList& r : rows) {
    SCOPED_TRACE(r.join(QLatin1Char(',')).toStdString());
    const Point a(r[0].toDouble(), r[1].toDouble());
    const Point b(r[2].toDouble(), r[3].toDouble());
    EXPECT_EQ(a == b, r[4] == QLatin1String("1"));
    // Compares the same points again as Geometry, which must give the same answer as Point's own
    // comparison.
    EXPECT_EQ(Geometry(a) == Geometry(b), r[4] == QLatin1String("1"));
  }
}

TEST(GeosGrid, PolylineEquality)
{
  const auto rows = rows_of(QStringLiteral("polyline"));
  ASSERT_FALSE(rows.isEmpty());
  for (const QStringList& r : rows) {
    SCOPED_TRACE(r.join(QLatin1Char(',')).toStdString());
    // Both polylines share one field, parted by a bar. Their numbers are parted by spaces, so
    // splitting the row at commas leaves them whole.
    const QStringList pair = r[0].split(QLatin1Char('|'));
    const Polyline a = polyline_of(pair[0]);
    const Polyline b = polyline_of(pair[1]);
    const bool equal = r[1] == QLatin1String("1");
    EXPECT_EQ(a == b, equal);
    EXPECT_EQ(MultiPath(a) == MultiPath(b), equal);
  }
}

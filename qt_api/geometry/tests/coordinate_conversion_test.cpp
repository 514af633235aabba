// Coordinate notations of points: MGRS and UTM against GeoConvert, GARS and
// GEOREF against GeographicLib's classes (tests/data/notation_cases.txt and
// grid_reference_cases.txt, made by the scripts beside them), degree texts
// read back, and the error text of each failure.
#include "qt_api/geometry/coordinate_conversion.h"
#include "test_data_dir.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

using namespace Gavlin;

namespace {

const SpatialReference& wgs84()
{
  static const SpatialReference sr(4326);
  return sr;
}

QList<QStringList> rows_of(const char* file)
{
  QFile f(QStringLiteral(GAVLIN_GEOMETRY_TEST_DATA "/") + QLatin1String(file));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
  QList<QStringList> rows;
  while (!f.atEnd())
    rows.append(QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char(';')));
  return rows;
}

Point point_of(const QString& lon_lat)
{
  const QStringList xy = lon_lat.split(QLatin1Char(' '));
  return Point(xy[0].toDouble(), xy[1].toDouble(), wgs84());
}

QString squeezed(QString text) { return text.remove(QLatin1Char(' ')).toUpper(); }

class Coordinate_conversion : public ::testing::Test {
protected:
  void SetUp() override { CoordinateConversion::clearError(); }
};

} // namespace

TEST_F(Coordinate_conversion, mgrs_and_utm_match_geoconvert)
{
  for (const QStringList& row : rows_of("notation_cases.txt")) {
    const Point p = point_of(row[0]);
    const std::string where = row[0].toStdString();
    EXPECT_EQ(squeezed(CoordinateConversion::PointToMgrs(p, MgrsConversionMode::Automatic, 5, false, false)),
              squeezed(row[1]))
        << where;
    // UTM: the same zone and hemisphere; the metres written truncated where
    // GeoConvert rounds them.
    const QStringList utm =
        CoordinateConversion::PointToUtm(p, UtmConversionMode::UseNorthSouthLatitudeIndicators, true)
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList expected = row[2].split(QLatin1Char(' '));
    ASSERT_EQ(utm.size(), 3) << where;
    EXPECT_EQ(utm[0].toUpper(), expected[0].toUpper()) << where;
    EXPECT_NEAR(utm[1].toDouble(), expected[1].toDouble(), 1.0) << where;
    EXPECT_NEAR(utm[2].toDouble(), expected[2].toDouble(), 1.0) << where;
    // Read back: the south-west corner of the metre cell of MGRS, the metre
    // of UTM.
    const Point from_mgrs = CoordinateConversion::MgrsToPoint(row[1], wgs84(), MgrsConversionMode::Automatic);
    EXPECT_NEAR(from_mgrs.y(), p.y(), 2e-5) << where;
    EXPECT_EQ(from_mgrs.spatialReference(), wgs84());
  }
  // A list across many zones (visited zone by zone) gives each point the
  // text it gets alone, in the list's order, with and without spaces.
  QList<Point> all;
  for (const QStringList& row : rows_of("notation_cases.txt"))
    all.append(point_of(row[0]));
  for (bool spaces : {false, true}) {
    const QStringList texts = CoordinateConversion::PointsToMgrs(all, MgrsConversionMode::Automatic, 3, true, spaces);
    ASSERT_EQ(texts.size(), all.size());
    for (int i = 0; i < all.size(); ++i)
      EXPECT_EQ(texts[i], CoordinateConversion::PointToMgrs(all[i], MgrsConversionMode::Automatic, 3, true, spaces));
  }
  EXPECT_TRUE(CoordinateConversion::error().isEmpty()) << CoordinateConversion::error().toStdString();
}

TEST_F(Coordinate_conversion, gars_and_georef_match_geographiclib)
{
  for (const QStringList& row : rows_of("grid_reference_cases.txt")) {
    const Point p = point_of(row[0]);
    EXPECT_EQ(CoordinateConversion::PointToGars(p), row[1]) << row[0].toStdString();
    EXPECT_EQ(CoordinateConversion::PointToGeoref(p, 2, false), row[2]) << row[0].toStdString();
  }
  // A GARS cell read at its centre or its south-west corner: 5 minutes
  // apart in each direction for a keypad cell.
  const Point centre =
      CoordinateConversion::GarsToPoint(QStringLiteral("361HN37"), wgs84(), GarsConversionMode::Center);
  const Point corner =
      CoordinateConversion::GarsToPoint(QStringLiteral("361HN37"), wgs84(), GarsConversionMode::LowerLeft);
  EXPECT_NEAR(centre.x() - corner.x(), 5.0 / 120.0, 1e-9);
  EXPECT_NEAR(centre.y() - corner.y(), 5.0 / 120.0, 1e-9);
  EXPECT_TRUE(CoordinateConversion::error().isEmpty()) << CoordinateConversion::error().toStdString();
}

TEST_F(Coordinate_conversion, degree_texts_read_back_within_their_last_digit)
{
  for (const QStringList& row : rows_of("notation_cases.txt")) {
    const Point p = point_of(row[0]);
    const Point dd =
        CoordinateConversion::DecimalDegreesToPoint(CoordinateConversion::PointToDecimalDegrees(p, 6), wgs84());
    EXPECT_NEAR(dd.x(), p.x(), 1e-6) << row[0].toStdString();
    EXPECT_NEAR(dd.y(), p.y(), 1e-6);
    const Point dms = CoordinateConversion::DegreesMinutesSecondsToPoint(
        CoordinateConversion::PointToDegreesMinutesSeconds(p, 2), wgs84());
    EXPECT_NEAR(dms.x(), p.x(), 0.01 / 3600.0) << row[0].toStdString();
    EXPECT_NEAR(dms.y(), p.y(), 0.01 / 3600.0);
    const Point ddm = CoordinateConversion::DegreesDecimalMinutesToPoint(
        CoordinateConversion::PointToDegreesDecimalMinutes(p, 4), wgs84());
    EXPECT_NEAR(ddm.x(), p.x(), 1e-4 / 60.0) << row[0].toStdString();
    EXPECT_NEAR(ddm.y(), p.y(), 1e-4 / 60.0);
  }
}

// Seconds (or minutes) that round up to 60 at the precision asked carry into
// the field above: 40 26 59.6N at no decimals is 40 27 00N, not 40 26 60N,
// which no reader takes for the point.
TEST_F(Coordinate_conversion, degree_texts_carry_a_field_that_rounds_to_sixty)
{
  const Point p(-(79.0 + 59.7 / 60.0), 40.0 + 26.0 / 60.0 + 59.6 / 3600.0, wgs84());
  const QString dms = CoordinateConversion::PointToDegreesMinutesSeconds(p, 0);
  EXPECT_EQ(dms.toStdString(), "40 27 000N 079 59 042W");
  const Point back = CoordinateConversion::DegreesMinutesSecondsToPoint(dms, wgs84());
  EXPECT_NEAR(back.x(), p.x(), 0.5 / 3600.0);
  EXPECT_NEAR(back.y(), p.y(), 0.5 / 3600.0);
  EXPECT_EQ(CoordinateConversion::PointToDegreesDecimalMinutes(p, 0).toStdString(), "40 027N 080 000W");
}

TEST_F(Coordinate_conversion, failures_and_the_error_text)
{
  EXPECT_TRUE(CoordinateConversion::PointsToMgrs({}, MgrsConversionMode::Automatic, 5, false, false).isEmpty());
  EXPECT_EQ(CoordinateConversion::error(true), QLatin1String("No valid points specified."));
  EXPECT_TRUE(CoordinateConversion::MgrsToPoints({}, wgs84(), MgrsConversionMode::Automatic).isEmpty());
  EXPECT_TRUE(CoordinateConversion::error().isEmpty()) << "an empty list of texts is no failure";

  EXPECT_TRUE(CoordinateConversion::PointToGars(Point(1, 2)).isEmpty());
  EXPECT_EQ(CoordinateConversion::error(true), QLatin1String("Spatial Reference cannot be empty"));
  EXPECT_TRUE(CoordinateConversion::GeorefToPoint(QStringLiteral("MKML5056"), SpatialReference()).isEmpty());
  EXPECT_EQ(CoordinateConversion::error(true), QLatin1String("Spatial Reference cannot be empty"));

  EXPECT_TRUE(CoordinateConversion::DecimalDegreesToPoint(QStringLiteral("north of here"), wgs84()).isEmpty());
  const QString malformed = QStringLiteral("Improperly formatted string encountered.");
  EXPECT_EQ(CoordinateConversion::error(), malformed);
  EXPECT_FALSE(CoordinateConversion::PointToGars(Point(10, 50, wgs84())).isEmpty());
  EXPECT_EQ(CoordinateConversion::error(false), malformed) << "a successful call keeps the text";
  EXPECT_EQ(CoordinateConversion::error(true), malformed);
  EXPECT_TRUE(CoordinateConversion::error().isEmpty());

  // Points of another reference fail the whole list instead of being
  // written as if they were in the first one's.
  const QList<Point> mixed{Point(10, 50, wgs84()), Point(1113194.9, 6446275.8, SpatialReference(3857))};
  EXPECT_TRUE(CoordinateConversion::PointsToUtm(mixed, UtmConversionMode::NoMode, false).isEmpty());
  EXPECT_EQ(CoordinateConversion::error(true),
            QLatin1String("Input geometries contain a different spatial reference."));

  const struct {
    MgrsConversionMode mode;
    int code;
  } modes[] = {{MgrsConversionMode::Automatic, 0},
               {MgrsConversionMode::NewStyle, 0x100},
               {MgrsConversionMode::OldStyle, 0x200},
               {MgrsConversionMode::NewWith180InZone01, 0x1100},
               {MgrsConversionMode::OldWith180InZone01, 0x1200},
               {static_cast<MgrsConversionMode>(7), 0}};
  for (const auto& m : modes)
    EXPECT_EQ(CoordinateConversion::mgrsModeCode(m.mode), m.code);
}

// Points to and from notation texts as QML reaches them: the point's
// methods and the coordinate conversion wrapper give the public
// conversion's answers with the modes passed unchanged, MGRS and UTM texts
// agree with GeoConvert, and the military grid methods of a spatial
// reference answer empty or null where there is nothing to convert.
#include "quenfel_test_support.h"
#include "test_data_dir.h"

#include <TorvikRuntimeLib/Core/qml_torvik_runtime.h>
#include <TorvikRuntimeLib/Geometry/qml_coordinate_conversion.h>
#include <TorvikRuntimeLib/Geometry/qml_point.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>

#include <qt_api/geometry/coordinate_conversion.h>

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

#include <memory>

using namespace Quenfel_test;

namespace {

// One row of the table: position in degrees, then the two texts expected for it. The MGRS text
// must be written without spaces, since it is compared whole, while of the UTM text the numbers
// alone are used.
struct Reference_point {
  double lon;
  double lat;
  QString mgrs;
  QString utm;
};

// Uses EXPECT rather than ASSERT because a function that returns a value cannot hold a fatal
// assertion. If the file does not open, the list stays empty and the caller's row count ends the
// test.
QList<Reference_point> reference_points()
{
  QFile file(QStringLiteral(GAVLIN_TEST_DATA_DIR "/notations_geoconvert.tsv"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QList<Reference_point> points;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
      continue;
    const QStringList f = line.split(QLatin1Char('\t'));
    points.append({f[0].toDouble(), f[1].toDouble(), f[2], f[3]});
  }
  return points;
}

// The numbers of a text, in order.
QList<double> numbers_in(const QString& text)
{
  QList<double> numbers;
  // Runs of digits, so letters, signs and spaces only separate: "32N 571666 5539109" gives 32,
  // 571666 and 5539109. A decimal fraction would count as a second number, and an easting and
  // northing written together as one.
  auto it = QRegularExpression(QStringLiteral("\\d+")).globalMatch(text);
  while (it.hasNext())
    numbers.append(it.next().captured(0).toDouble());
  return numbers;
}

} // namespace

class Quenfel_coordinate_notations : public ::testing::Test {
protected:
  // Built anew for every test. Only the last test runs QML text in it; the others call the
  // wrappers directly from C++.
  std::unique_ptr<QQmlEngine> engine_ = make_engine();
  const Gavlin::SpatialReference wgs_{4326};
};

TEST_F(Quenfel_coordinate_notations, mgrs_and_utm_texts_agree_with_geoconvert)
{
  const QList<Reference_point> points = reference_points();
  // Pins the table's size. Without it an empty or unread file would let the loop below pass with
  // nothing compared.
  ASSERT_EQ(points.size(), 5);
  QmlCoordinateConversion conversion;
  QmlSpatialReference wgs(wgs_, nullptr);
  for (const Reference_point& r : points) {
    const std::string name = r.mgrs.toStdString();
    QmlPoint point(Gavlin::Point(r.lon, r.lat, wgs_), nullptr);
    // Five digits each for easting and northing name a 1 m cell. The third argument is rounding,
    // switched off here to agree with the table's texts.
    EXPECT_EQ(point.toMgrs(QmlEnums::MgrsConversionModeAutomatic, 5, false, false), r.mgrs) << name;
    QString spaced = point.toMgrs(QmlEnums::MgrsConversionModeAutomatic, 5, false, true);
    // remove() edits the text in place, which is why it is not const. What is left must be the
    // unspaced text, so the last argument may change nothing but the spacing.
    EXPECT_EQ(spaced.remove(QLatin1Char(' ')), r.mgrs) << name;

    // UTM: the same zone, easting and northing within the 1 m rounding.
    const QList<double> expected = numbers_in(r.utm);
    const QList<double> got = numbers_in(point.toUtm(QmlEnums::UtmConversionModeNoMode, true));
    // Stops before the indexing below when zone, easting and northing did not come out as three
    // separate numbers.
    ASSERT_EQ(got.size(), 3) << point.toUtm(QmlEnums::UtmConversionModeNoMode, true).toStdString();
    EXPECT_EQ(got[0], expected[0]) << name;
    EXPECT_NEAR(got[1], expected[1], 1) << name;
    EXPECT_NEAR(got[2], expected[2], 1) << name;

    // Back from the text: within the 1 m cell the text names.
    std::unique_ptr<QmlPoint> back(conversion.mgrsToPoint(r.mgrs, &wgs, QmlEnums::MgrsConversionModeAutomatic));
    ASSERT_TRUE(back) << name;
    // 1e-4 degrees is about 11 m of latitude, which leaves ample room for the position of a point
    // inside its 1 m cell.
    EXPECT_NEAR(back->x(), r.lon, 1e-4) << name;
    EXPECT_NEAR(back->y(), r.lat, 1e-4) << name;
    EXPECT_EQ(back->rtPoint().spatialReference().wkid(), 4326);
    // The returned point is marked for the JavaScript engine to collect. No script holds it here,
    // so the unique_ptr is what frees it.
    EXPECT_EQ(QQmlEngine::objectOwnership(back.get()), QQmlEngine::JavaScriptOwnership);

    // The spatial reference's military grid, one point through a list: it
    // rounds, and spaces come only when asked for.
    const QString rounded = point.toMgrs(QmlEnums::MgrsConversionModeAutomatic, 5, true, false);
    EXPECT_EQ(wgs.toMilitaryGrid(QmlEnums::MgrsConversionModeAutomatic, 5, true, false, &point), rounded) << name;
    // Rounding is passed as false and the rounded text is still expected. An easting of 71666.7
    // shows the difference: 71667 when rounded, 71666 when cut off, so comparing with r.mgrs could
    // fail here.
    EXPECT_EQ(wgs.toMilitaryGrid(QmlEnums::MgrsConversionModeAutomatic, 5, false, false, &point), rounded) << name;
    QString grid_spaced = wgs.toMilitaryGrid(QmlEnums::MgrsConversionModeAutomatic, 5, false, true, &point);
    // Must come before the next check, which takes the spaces out of this same string.
    EXPECT_TRUE(grid_spaced.contains(QLatin1Char(' '))) << name;
    EXPECT_EQ(grid_spaced.remove(QLatin1Char(' ')), rounded) << name;
    std::unique_ptr<QmlPoint> grid(wgs.fromMilitaryGrid(r.mgrs, QmlEnums::MgrsConversionModeAutomatic));
    ASSERT_TRUE(grid) << name;
    EXPECT_NEAR(grid->x(), r.lon, 1e-4) << name;
  }
}

TEST_F(Quenfel_coordinate_notations, every_notation_is_the_public_conversion_with_modes_unchanged)
{
  using Gavlin::CoordinateConversion;
  // Near the antimeridian, where the 180-in-zone-01 modes differ.
  const Gavlin::Point value(179.9999, -16.2, wgs_);
  QmlPoint point(value, nullptr);
  // One integer is cast to both enumerations, so the loop also fails if the wrapper's modes and
  // the public ones are numbered differently.
  for (int mode = 0; mode <= 4; ++mode) {
    EXPECT_EQ(point.toMgrs(static_cast<QmlEnums::MgrsConversionMode>(mode), 4, true, true),
              CoordinateConversion::PointToMgrs(value, static_cast<Gavlin::MgrsConversionMode>(mode), 4, true, true))
        << mode;
  }
  // Shows that the mode matters at this point. If these two texts were equal, a wrapper that
  // ignored its mode could pass the loop above.
  EXPECT_NE(point.toMgrs(QmlEnums::MgrsConversionModeOldWith180InZone01, 5, false, false),
            point.toMgrs(QmlEnums::MgrsConversionModeAutomatic, 5, false, false));
  EXPECT_EQ(static_cast<int>(QmlEnums::MgrsConversionModeOldWith180InZone01), 4);
  for (int mode = 0; mode <= 1; ++mode)
    EXPECT_EQ(point.toUtm(static_cast<QmlEnums::UtmConversionMode>(mode), false),
              CoordinateConversion::PointToUtm(value, static_cast<Gavlin::UtmConversionMode>(mode), false));

  // The readers further down take their texts from this array by index, from 0 for decimal degrees
  // to 5 for USNG, so a case inserted or moved here means renumbering there.
  struct Case {
    const char* name;
    QString qml;
    QString api;
  } cases[] = {
      {"decimal degrees", point.toDecimalDegrees(4), CoordinateConversion::PointToDecimalDegrees(value, 4)},
      {"degrees decimal minutes", point.toDegreesDecimalMinutes(2),
       CoordinateConversion::PointToDegreesDecimalMinutes(value, 2)},
      {"degrees minutes seconds", point.toDegreesMinutesSeconds(1),
       CoordinateConversion::PointToDegreesMinutesSeconds(value, 1)},
      {"gars", point.toGars(), CoordinateConversion::PointToGars(value)},
      {"georef", point.toGeoref(6, true), CoordinateConversion::PointToGeoref(value, 6, true)},
      {"usng", point.toUsng(5, false, true), CoordinateConversion::PointToUsng(value, 5, false, true)},
  };
  QmlCoordinateConversion conversion;
  QmlSpatialReference wgs(wgs_, nullptr);
  for (const Case& c : cases) {
    EXPECT_EQ(c.qml, c.api) << c.name;
    // Two empty texts would compare equal, so equality alone does not show that anything was
    // converted.
    EXPECT_FALSE(c.qml.isEmpty()) << c.name;
  }
  // And back: each reader gives what the public reader gives.
  struct Reader {
    const char* name;
    std::unique_ptr<QmlPoint> qml;
    Gavlin::Point api;
  } readers[] = {
      {"decimal degrees", std::unique_ptr<QmlPoint>(conversion.decimalDegreesToPoint(cases[0].api, &wgs)),
       CoordinateConversion::DecimalDegreesToPoint(cases[0].api, wgs_)},
      {"degrees decimal minutes",
       std::unique_ptr<QmlPoint>(conversion.degreesDecimalMinutesToPoint(cases[1].api, &wgs)),
       CoordinateConversion::DegreesDecimalMinutesToPoint(cases[1].api, wgs_)},
      {"degrees minutes seconds",
       std::unique_ptr<QmlPoint>(conversion.degreesMinutesSecondsToPoint(cases[2].api, &wgs)),
       CoordinateConversion::DegreesMinutesSecondsToPoint(cases[2].api, wgs_)},
      {"gars lower left",
       std::unique_ptr<QmlPoint>(conversion.garsToPoint(cases[3].api, &wgs, QmlEnums::GarsConversionModeLowerLeft)),
       CoordinateConversion::GarsToPoint(cases[3].api, wgs_, Gavlin::GarsConversionMode::LowerLeft)},
      {"georef", std::unique_ptr<QmlPoint>(conversion.georefToPoint(cases[4].api, &wgs)),
       CoordinateConversion::GeorefToPoint(cases[4].api, wgs_)},
      {"usng", std::unique_ptr<QmlPoint>(conversion.usngToPoint(cases[5].api, &wgs)),
       CoordinateConversion::UsngToPoint(cases[5].api, wgs_)},
      {"utm",
       std::unique_ptr<QmlPoint>(
           conversion.utmToPoint(point.toUtm(QmlEnums::UtmConversionModeUseNorthSouthLatitudeIndicators, true), &wgs,
                                 QmlEnums::UtmConversionModeUseNorthSouthLatitudeIndicators)),
       CoordinateConversion::UtmToPoint(point.toUtm(QmlEnums::UtmConversionModeUseNorthSouthLatitudeIndicators, true),
                                        wgs_, Gavlin::UtmConversionMode::UseNorthSouthLatitudeIndicators)},
  };
  for (const Reader& r : readers) {
    ASSERT_TRUE(r.qml) << r.name;
    // Exact equality is right here, as both sides read the same text.
    EXPECT_TRUE(r.qml->rtPoint() == r.api) << r.name;
    // The tolerance is set by the coarsest notation, GARS, with cells of 5 minutes or 0.0833
    // degrees. The lower left corner for 179.9999 lies at 179.9167, which is 0.0832 away and still
    // within 0.1.
    EXPECT_NEAR(r.qml->x(), value.x(), 0.1) << r.name;
  }
}

TEST_F(Quenfel_coordinate_notations, nothing_to_convert_gives_empty_answers)
{
  QmlCoordinateConversion conversion;
  // A null reference stands for an empty one.
  const QString text = QStringLiteral("50.5N 10.25E");
  std::unique_ptr<QmlPoint> point(conversion.decimalDegreesToPoint(text, nullptr));
  ASSERT_TRUE(point);
  const Gavlin::Point api = Gavlin::CoordinateConversion::DecimalDegreesToPoint(text, Gavlin::SpatialReference());
  // Compared with the public reader's answer instead of a fixed number, so the wrapper is held to
  // whatever that reader does with an empty reference.
  EXPECT_EQ(point->rtPoint().spatialReference().wkid(), api.spatialReference().wkid());
  EXPECT_EQ(point->rtPoint().spatialReference().isEmpty(), api.spatialReference().isEmpty());

  // An unreadable text still gives a point wrapper, holding what the API read.
  std::unique_ptr<QmlPoint> unreadable(conversion.usngToPoint(QStringLiteral("not a grid"), nullptr));
  ASSERT_TRUE(unreadable);
  EXPECT_TRUE(unreadable->rtPoint().isEmpty());

  QmlSpatialReference wgs(wgs_, nullptr);
  EXPECT_EQ(wgs.toMilitaryGrid(QmlEnums::MgrsConversionModeAutomatic, 5, false, false, nullptr), QString());
  // The same unreadable text gives null here but an empty point from usngToPoint above, so callers
  // of the two need different checks.
  EXPECT_EQ(wgs.fromMilitaryGrid(QStringLiteral("not a grid"), QmlEnums::MgrsConversionModeAutomatic), nullptr);
  QmlSpatialReference none;
  QmlPoint somewhere(Gavlin::Point(10, 50), nullptr);
  EXPECT_EQ(none.toMilitaryGrid(QmlEnums::MgrsConversionModeAutomatic, 5, false, false, &somewhere), QString());
  // The text itself is readable, as the next test converts it, so the null comes from the empty
  // reference.
  EXPECT_EQ(none.fromMilitaryGrid(QStringLiteral("32UNA7166639109"), QmlEnums::MgrsConversionModeAutomatic), nullptr);
}

TEST_F(Quenfel_coordinate_notations, qml_reaches_the_conversions_through_the_runtime)
{
  // The properties form a chain: wgs feeds the conversion and its point feeds the text. With
  // rounding off, the text comes back unchanged only if the point read from it falls into the same
  // 1 m cell.
  std::unique_ptr<QObject> holder(create(*engine_, QStringLiteral(R"(
    import QtQml 2.15
    import Torvik.Runtime 10.26
    QtObject {
      property SpatialReference wgs: SpatialReference { wkid: 4326 }
      property Point at: TorvikRuntime.coordinateConversion.mgrsToPoint("32UNA7166639109", wgs, Enums.MgrsConversionModeAutomatic)
      property string back: at.toMgrs(Enums.MgrsConversionModeAutomatic, 5, false, false)
    })")));
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->property("back").toString(), "32UNA7166639109");
}

// The GPS value classes: what counts as empty, that copies share nothing
// (queued signals hand copies to other threads), the planar distance and
// the texts that logs and applications read.
#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>
#include <limits>
#include <utility>

#include "qt_api/geo_coordinate.h"
#include "qt_api/geo_position.h"
#include "qt_api/gps_geo_coordinate.h"
#include "qt_api/satellite.h"

namespace {

using Gavlin::GeoCoordinate;
using Gavlin::GeoPosition;
using Gavlin::GPSFixStatus;
using Gavlin::GpsGeoCoordinate;
using Gavlin::PositionChangeType;
using Gavlin::Satellite;
using Gavlin::SatelliteSystem;

// Leaves the other values at their defaults. Since emptiness goes by value, at(0, 0) gives an
// empty coordinate, which the distance test relies on.
GeoCoordinate at(double latitude, double longitude)
{
  GeoCoordinate c;
  c.setLatitude(latitude);
  c.setLongitude(longitude);
  return c;
}

TEST(GeoCoordinateTest, EmptyUntilAValueIsNotZero)
{
  GeoCoordinate c;
  EXPECT_TRUE(c.isEmpty());
  // Calling a setter is not what counts: a latitude of 0.0 leaves the coordinate as empty as
  // before, while a speed of 0.1 alone ends that.
  c.setLatitude(0.0);
  EXPECT_TRUE(c.isEmpty());
  c.setSpeed(0.1);
  EXPECT_FALSE(c.isEmpty());
  c.clear();
  EXPECT_TRUE(c.isEmpty());
  EXPECT_EQ(c.speed(), 0.0);
  // A NaN is a value the receiver reported, not an absent one.
  c.setCourse(std::numeric_limits<double>::quiet_NaN());
  // NaN compares unequal to everything, zero included, so a test for "not zero" must let it count
  // as a value.
  EXPECT_FALSE(c.isEmpty());
}

TEST(GeoCoordinateTest, EachSetterIsReadBackAndCountsForEmptiness)
{
  using Setter = void (GeoCoordinate::*)(const double&);
  using Getter = double (GeoCoordinate::*)() const;
  // Each pair runs alone on a fresh coordinate, so a setter that stores into another member, or a
  // member that the emptiness check forgets, shows up by itself. A new coordinate value needs a
  // row here to be covered.
  const std::pair<Setter, Getter> members[] = {
      {&GeoCoordinate::setLatitude, &GeoCoordinate::latitude},
      {&GeoCoordinate::setLongitude, &GeoCoordinate::longitude},
      {&GeoCoordinate::setAltitude, &GeoCoordinate::altitude},
      {&GeoCoordinate::setCourse, &GeoCoordinate::course},
      {&GeoCoordinate::setSpeed, &GeoCoordinate::speed},
      {&GeoCoordinate::setHorizontalAccuracy, &GeoCoordinate::horizontalAccuracy},
      {&GeoCoordinate::setVerticalAccuracy, &GeoCoordinate::verticalAccuracy},
  };
  for (const auto& [set, get] : members) {
    GeoCoordinate c;
    (c.*set)(2.5);
    EXPECT_EQ((c.*get)(), 2.5);
    EXPECT_FALSE(c.isEmpty());
    // Copied before the original is cleared: if both used the same storage, the getter would now
    // return 0 instead of 2.5.
    const GeoCoordinate copy(c);
    c.clear();
    EXPECT_EQ((copy.*get)(), 2.5) << "a copy shares the cleared values";
  }
}

TEST(GeoCoordinateTest, DistanceIsPlanarInDegreesAndMinusOneForEmpty)
{
  // The differences are 3 and 4 degrees, so the result is sqrt(9 + 16) = 5, still in degrees.
  // Neither the earth's curve nor the narrowing of longitude towards the poles enters into it.
  EXPECT_DOUBLE_EQ(at(1, 1).distanceTo(at(4, 5)), 5.0);
  EXPECT_DOUBLE_EQ(at(4, 5).distanceTo(at(1, 1)), 5.0);
  // An empty coordinate on either side gives -1, which no real distance can be. The point 0,0
  // counts as empty, so the answer here is -1 and not sqrt(2).
  EXPECT_EQ(at(1, 1).distanceTo(at(0, 0)), -1.0);
  EXPECT_EQ(GeoCoordinate().distanceTo(at(1, 1)), -1.0);
}

TEST(GeoCoordinateTest, MovedFromReadsEmptyAndTakesAssignment)
{
  // C++ in general promises little about a moved-from object's value. Here the contract is
  // stricter: it can still be asked, answers as empty, and becomes a full coordinate again once
  // assigned.
  GeoCoordinate source = at(3, 4);
  GeoCoordinate target(std::move(source));
  EXPECT_EQ(target.latitude(), 3.0);
  EXPECT_TRUE(source.isEmpty()); // NOLINT(bugprone-use-after-move): the moved-from contract
  source = at(7, 8);
  EXPECT_EQ(source.latitude(), 7.0);
}

TEST(GpsGeoCoordinateTest, AnyGpsValueMakesItNotEmpty)
{
  // Each object in this test gets a single GPS value and no plain one, so the emptiness check has
  // to look at that value itself.
  GpsGeoCoordinate fix_only;
  EXPECT_TRUE(fix_only.isEmpty());
  fix_only.setFixStatus(GPSFixStatus::GpsFix);
  EXPECT_FALSE(fix_only.isEmpty());

  GpsGeoCoordinate satellites_only;
  satellites_only.setSatellitesUsedInFix({4});
  EXPECT_FALSE(satellites_only.isEmpty());
  // Clearing must drop the satellite list too, otherwise the object would go on counting as not
  // empty.
  satellites_only.clear();
  EXPECT_TRUE(satellites_only.isEmpty());
  EXPECT_TRUE(satellites_only.satellitesUsedInFix().isEmpty());

  GpsGeoCoordinate dop_only;
  dop_only.setVerticalDilutionOfPrecision(1.2);
  EXPECT_FALSE(dop_only.isEmpty());
}

TEST(GpsGeoCoordinateTest, CopiesAreIndependent)
{
  GpsGeoCoordinate source;
  source.setLatitude(12.0);
  source.setSatellitesUsedInFix({1, 2});
  source.setFixStatus(GPSFixStatus::DifferentialGpsFix);

  // Independence is checked both ways: here the copy is changed and the source must keep its
  // values; further down the source is cleared and the assigned object must keep them.
  GpsGeoCoordinate copy(source);
  copy.setLatitude(13.0);
  copy.setSatellitesUsedInFix({9});
  copy.setFixStatus(GPSFixStatus::Estimated);
  EXPECT_EQ(source.latitude(), 12.0);
  EXPECT_EQ(source.satellitesUsedInFix(), QList<int>({1, 2}));
  EXPECT_EQ(source.fixStatus(), GPSFixStatus::DifferentialGpsFix);

  GpsGeoCoordinate assigned;
  assigned = source;
  source.clear();
  EXPECT_EQ(assigned.latitude(), 12.0);
  EXPECT_EQ(assigned.fixStatus(), GPSFixStatus::DifferentialGpsFix);
}

// A receiver names at most 12 satellites in a fix; an application may set
// more, and such a list must still be copied and moved whole.
TEST(GpsGeoCoordinateTest, SatelliteListsOfEveryLengthCopyAndMoveWhole)
{
  // 12 and 13 lie on either side of the usual limit, 0 is the empty list, and 40 is far beyond
  // what a receiver names.
  for (const int length : {0, 1, 12, 13, 40}) {
    // The ids differ from each other, so a lost, repeated or swapped entry makes the lists
    // unequal; length 13 gives 100 to 112.
    QList<int> ids;
    for (int i = 0; i < length; ++i)
      ids << 100 + i;
    GpsGeoCoordinate source;
    source.setSatellitesUsedInFix(ids);

    GpsGeoCoordinate copy(source);
    GpsGeoCoordinate assigned;
    // Fourteen old entries are in place before the assignment, so it must shrink the list for the
    // lengths up to 13 and grow it for 40. Any 7 left over would make the comparison fail.
    assigned.setSatellitesUsedInFix({7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
    assigned = source;
    // Changed before the comparisons, so a copy that still shared the source's list would read
    // {1}.
    source.setSatellitesUsedInFix({1});
    EXPECT_EQ(copy.satellitesUsedInFix(), ids) << length;
    EXPECT_EQ(assigned.satellitesUsedInFix(), ids) << length;

    // The move comes after the copy has been checked, because it empties the copy; nothing else
    // was set there, so the whole object then reads as empty.
    const GpsGeoCoordinate moved(std::move(copy));
    EXPECT_EQ(moved.satellitesUsedInFix(), ids) << length;
    EXPECT_TRUE(copy.satellitesUsedInFix().isEmpty()); // NOLINT(bugprone-use-after-move): the moved-from contract
    EXPECT_TRUE(copy.isEmpty()) << length;
  }
}

TEST(GpsGeoCoordinateTest, FromAPlainCoordinateTakesTheCoordinateValuesOnly)
{
  GeoCoordinate plain = at(10, 20);
  plain.setAltitude(30);
  // The source never had GPS values, so these start at their defaults: an invalid fix, no
  // satellites and change type 0.
  const GpsGeoCoordinate gps(plain);
  EXPECT_EQ(gps.latitude(), 10.0);
  EXPECT_EQ(gps.longitude(), 20.0);
  EXPECT_EQ(gps.altitude(), 30.0);
  EXPECT_EQ(gps.fixStatus(), GPSFixStatus::Invalid);
  EXPECT_TRUE(gps.satellitesUsedInFix().isEmpty());
  EXPECT_EQ(gps.positionChangeType(), 0);
}

TEST(GpsGeoCoordinateTest, ThroughAPlainCoordinateTheGpsValuesSurvive)
{
  GpsGeoCoordinate gps;
  gps.setLatitude(5.0);
  gps.setFixSatelliteCount(7);
  gps.setSatellitesUsedInFix({3});

  // The plain copy still holds the GPS values: its emptiness covers them.
  GeoCoordinate plain(gps);
  // Latitude was the only plain value set. With it back at zero, only the satellite count and list
  // remain to keep the object from being empty, so the conversion cannot have cut them off.
  plain.setLatitude(0.0);
  EXPECT_FALSE(plain.isEmpty());

  // Assigning back restores the GPS values even though they passed through an object whose type
  // has no accessors for them.
  GpsGeoCoordinate back;
  back = plain;
  EXPECT_EQ(back.fixSatelliteCount(), 7);
  EXPECT_EQ(back.satellitesUsedInFix(), QList<int>({3}));

  // The opposite case: a plain coordinate that never held GPS values resets the count from 4 to 0.
  // Assignment replaces the whole record and does not merge into the old one.
  GpsGeoCoordinate from_plain;
  from_plain.setFixSatelliteCount(4);
  from_plain = at(1, 2);
  EXPECT_EQ(from_plain.latitude(), 1.0);
  EXPECT_EQ(from_plain.fixSatelliteCount(), 0);
}

TEST(GpsGeoCoordinateTest, AssignedAPlainRecordThroughTheBaseStaysUsable)
{
  GpsGeoCoordinate gps;
  GeoCoordinate& base = gps;
  // Assigned through a GeoCoordinate reference, the GPS object receives a record without GPS
  // values. Reading one must then give the default, and setting one must work without losing the
  // latitude just assigned. The read comes before the first set so that both states are covered.
  base = at(6, 7);
  EXPECT_EQ(gps.latitude(), 6.0);
  EXPECT_EQ(gps.fixSatelliteCount(), 0);
  gps.setFixSatelliteCount(2);
  EXPECT_EQ(gps.fixSatelliteCount(), 2);
  EXPECT_EQ(gps.latitude(), 6.0);
}

TEST(GpsGeoCoordinateTest, ChangeTypeTexts)
{
  // The change type is a set of bits, named from the lowest up: 1 is Position, 2 Altitude, 4
  // CourseOrSpeed, 8 Satellites, 16 Quality and 32 FixStatus. So 5 = 1 + 4 gives two names and 63
  // all six. An unknown bit adds no text: 64 alone gives an empty string, not "NoChange", which is
  // kept for 0.
  const struct {
    int change_type;
    const char* text;
  } cases[] = {
      {0, "NoChange"},
      {1, "Position"},
      {5, "Position,CourseOrSpeed"},
      {63, "Position,Altitude,CourseOrSpeed,Satellites,Quality,FixStatus"},
      {64, ""},
      {64 | 8, "Satellites"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GpsGeoCoordinate::changeTypeToString(static_cast<PositionChangeType>(c.change_type)),
              QString::fromLatin1(c.text))
        << c.change_type;
  // Only bit 1 decides: 3 contains it, while 2 is an altitude change alone and 64 is no known
  // change.
  EXPECT_TRUE(GpsGeoCoordinate::hasPositionChanged(static_cast<PositionChangeType>(3)));
  EXPECT_FALSE(GpsGeoCoordinate::hasPositionChanged(static_cast<PositionChangeType>(2)));
  EXPECT_FALSE(GpsGeoCoordinate::hasPositionChanged(static_cast<PositionChangeType>(64)));
}

TEST(GpsGeoCoordinateTest, TextOfADefaultCoordinate)
{
  // With no satellites in the fix the text has no line for them and ends with a line break. Logs
  // and applications read this text, so its labels, order and spacing are part of the contract.
  const QString expected = QStringLiteral("Position change Types: NoChange\n"
                                          "LatLong: 0.000000000000000,0.000000000000000\n"
                                          "Altitude: 0\n"
                                          "Geoid Height: 0\n"
                                          "Course: 0\n"
                                          "Course Magnetic: 0\n"
                                          "Speed: 0\n"
                                          "Position DOP: 0\n"
                                          "Horizontal DOP: 0\n"
                                          "Vertical DOP: 0\n"
                                          "FixStatus: Invalid\n"
                                          "FixSatelliteCount: 0\n");
  EXPECT_EQ(GpsGeoCoordinate().toString(), expected);
}

TEST(GpsGeoCoordinateTest, TextOfAFilledCoordinate)
{
  GpsGeoCoordinate gps;
  gps.setPositionChangeType(1 | 8);
  gps.setLatitude(48.1173);
  gps.setLongitude(-11.516666666666667);
  gps.setAltitude(545.4);
  gps.setGeoidHeight(46.9);
  gps.setCourse(84.4);
  gps.setCourseMagnetic(std::nan(""));
  gps.setSpeed(41.48404);
  gps.setPositionDilutionOfPrecision(2.5);
  gps.setHorizontalDilutionOfPrecision(1.3);
  gps.setVerticalDilutionOfPrecision(2.1);
  gps.setHorizontalAccuracy(99.0); // never printed
  gps.setFixStatus(GPSFixStatus::SimulationMode);
  gps.setFixSatelliteCount(3);
  gps.setSatellitesUsedInFix({4, 12, 27});
  // Latitude and longitude keep 15 decimals; the other numbers are cut to six significant digits,
  // so 41.48404 becomes 41.484. The satellite list adds a last line, which has no line break after
  // it, unlike the text without satellites.
  const QString expected = QStringLiteral("Position change Types: Position,Satellites\n"
                                          "LatLong: 48.117300000000000,-11.516666666666667\n"
                                          "Altitude: 545.4\n"
                                          "Geoid Height: 46.9\n"
                                          "Course: 84.4\n"
                                          "Course Magnetic: nan\n"
                                          "Speed: 41.484\n"
                                          "Position DOP: 2.5\n"
                                          "Horizontal DOP: 1.3\n"
                                          "Vertical DOP: 2.1\n"
                                          "FixStatus: SimulationMode\n"
                                          "FixSatelliteCount: 3\n"
                                          "Satellites in Fix: 4,12,27");
  EXPECT_EQ(gps.toString(), expected);

  // 9 has no name among the fix states. The line stays in the text with nothing after its label,
  // so the number of lines does not change.
  gps.setFixStatus(static_cast<GPSFixStatus>(9));
  EXPECT_TRUE(gps.toString().contains(QStringLiteral("\nFixStatus: \n")));
}

TEST(GeoPositionTest, EmptinessFormatAndText)
{
  GeoPosition position;
  EXPECT_TRUE(position.isEmpty());
  EXPECT_EQ(position.dateTimeFormat(), QStringLiteral("ddd MMM dd yyyy, hh:mm:ss.zzz"));
  // The format counts as a value: changing it alone makes the position not empty, while the
  // default format does not. Clearing must therefore bring the default back, not leave an empty
  // format.
  position.setDateTimeFormat(QStringLiteral("yyyy"));
  EXPECT_FALSE(position.isEmpty());
  position.clear();
  EXPECT_TRUE(position.isEmpty());
  EXPECT_EQ(position.dateTimeFormat(), QStringLiteral("ddd MMM dd yyyy, hh:mm:ss.zzz"));
  // The blank line comes from the location's own final line break followed by the one before
  // "Time:". An unset time prints as nothing.
  EXPECT_TRUE(position.toString().endsWith(QStringLiteral("FixSatelliteCount: 0\n\nTime: ")));

  GpsGeoCoordinate location;
  location.setLatitude(1.5);
  // A fixed UTC time keeps the text independent of the machine's time zone. The 89 milliseconds
  // test the padding, since zzz must print 089.
  const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC);
  GeoPosition filled(location, when);
  filled.setDateTimeFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
  EXPECT_TRUE(filled.toString().endsWith(QStringLiteral("\nTime: 2026-03-04 05:06:07.089")));

  GeoPosition copy(filled);
  GpsGeoCoordinate moved_location;
  moved_location.setLatitude(2.5);
  // Replacing the copy's location must neither reach the position it was copied from nor disturb
  // the copy's own time.
  copy.setLocation(moved_location);
  EXPECT_EQ(filled.location().latitude(), 1.5);
  EXPECT_EQ(copy.location().latitude(), 2.5);
  EXPECT_EQ(copy.dateTime(), when);
}

TEST(SatelliteTest, EmptinessAndValues)
{
  Satellite none;
  EXPECT_TRUE(none.isEmpty());
  // Unset numbers are -1 and not 0, because 0 is a possible elevation, azimuth or signal strength.
  EXPECT_EQ(none.satelliteId(), -1);
  EXPECT_EQ(none.elevation(), -1);
  EXPECT_EQ(none.azimuth(), -1);
  EXPECT_EQ(none.signalStrength(), -1);
  EXPECT_EQ(none.satelliteSystem(), SatelliteSystem::Gpg);

  // An id of 0 is a value, so this satellite is not empty. In the next case all numbers are unset,
  // and a system other than the default Gpg is enough.
  EXPECT_FALSE(Satellite(0, -1, -1, -1, SatelliteSystem::Gpg).isEmpty());
  EXPECT_FALSE(Satellite(-1, -1, -1, -1, SatelliteSystem::Glonass).isEmpty());

  Satellite seen(12, 40, 270, 35, SatelliteSystem::Sbas);
  const Satellite copy(seen);
  // Clearing the original after the copy was made shows that the copy holds its own values.
  seen.clear();
  EXPECT_TRUE(seen.isEmpty());
  EXPECT_EQ(copy.satelliteId(), 12);
  EXPECT_EQ(copy.elevation(), 40);
  EXPECT_EQ(copy.azimuth(), 270);
  EXPECT_EQ(copy.signalStrength(), 35);
  EXPECT_EQ(copy.satelliteSystem(), SatelliteSystem::Sbas);
}

} // namespace

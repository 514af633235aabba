// A receiver's position with its fix, and its texts for logs and tests.
#include "qt_api/gps_geo_coordinate.h"

#include <QStringList>
#include <iterator>
#include <utility>

namespace Gavlin {

GpsGeoCoordinate::GpsGeoCoordinate() = default;
GpsGeoCoordinate::GpsGeoCoordinate(GpsGeoCoordinate&& other) noexcept = default;
// The base copy comes first and brings over the values of the other coordinate; clear_gps_values
// then works on the result. The assignment from a GeoCoordinate below has no such step and keeps
// what it copied.
GpsGeoCoordinate::GpsGeoCoordinate(const GeoCoordinate& other) : GeoCoordinate(other) { clear_gps_values(); }
GpsGeoCoordinate& GpsGeoCoordinate::operator=(GpsGeoCoordinate&& other) noexcept = default;
// A plain coordinate's GPS values are the defaults unless it was copied
// from a GpsGeoCoordinate, so taking every value does both.
GpsGeoCoordinate& GpsGeoCoordinate::operator=(const GeoCoordinate& other)
{
  // The base does the whole work, as the GPS values read by the getters below are part of what it
  // copies.
  GeoCoordinate::operator=(other);
  return *this;
}

// Both read every value: a GeoCoordinate's own already covers the GPS ones.
bool GpsGeoCoordinate::isEmpty() const { return GeoCoordinate::isEmpty(); }
void GpsGeoCoordinate::clear() { GeoCoordinate::clear(); }

double GpsGeoCoordinate::courseMagnetic() const { return values_.course_magnetic; }
void GpsGeoCoordinate::setCourseMagnetic(const double& course) { values_.course_magnetic = course; }
double GpsGeoCoordinate::geoidHeight() const { return values_.geoid_height; }
void GpsGeoCoordinate::setGeoidHeight(const double& height) { values_.geoid_height = height; }
int GpsGeoCoordinate::fixSatelliteCount() const { return values_.fix_satellite_count; }
void GpsGeoCoordinate::setFixSatelliteCount(const int& count) { values_.fix_satellite_count = count; }
// The status is stored as a plain int and cast in both directions without a range check, so a
// number outside the enum comes back unchanged. fix_status_name copes with such numbers.
GPSFixStatus GpsGeoCoordinate::fixStatus() const { return static_cast<GPSFixStatus>(values_.fix_status); }
void GpsGeoCoordinate::setFixStatus(const GPSFixStatus& status) { values_.fix_status = static_cast<int>(status); }
int GpsGeoCoordinate::positionChangeType() const { return values_.position_change_type; }
void GpsGeoCoordinate::setPositionChangeType(const int& changeType) { values_.position_change_type = changeType; }
QList<int> GpsGeoCoordinate::satellitesUsedInFix() const { return satellites_used_.list(); }
void GpsGeoCoordinate::setSatellitesUsedInFix(const QList<int>& satelliteIds) { satellites_used_.assign(satelliteIds); }
double GpsGeoCoordinate::positionDilutionOfPrecision() const { return values_.position_dop; }
void GpsGeoCoordinate::setPositionDilutionOfPrecision(const double& dop) { values_.position_dop = dop; }
double GpsGeoCoordinate::horizontalDilutionOfPrecision() const { return values_.horizontal_dop; }
void GpsGeoCoordinate::setHorizontalDilutionOfPrecision(const double& dop) { values_.horizontal_dop = dop; }
double GpsGeoCoordinate::verticalDilutionOfPrecision() const { return values_.vertical_dop; }
void GpsGeoCoordinate::setVerticalDilutionOfPrecision(const double& dop) { values_.vertical_dop = dop; }

namespace {

// The status number is the index, so the names must stay in the numeric order of GPSFixStatus, and
// a new status needs its name at the matching place.
QString fix_status_name(int status)
{
  static const char* const names[] = {"Invalid",
                                      "GpsFix",
                                      "DifferentialGpsFix",
                                      "PrecisePositioningServiceFix",
                                      "RealTimeKinematic",
                                      "FloatRealTimeKinematic",
                                      "Estimated",
                                      "ManualInputMode",
                                      "SimulationMode"};
  // With nine names, 0 to 8 are valid. For -1 or 9 the result is a null string, and toString then
  // prints the FixStatus label with nothing after it.
  if (status < 0 || status >= static_cast<int>(std::size(names)))
    return QString();
  return QString::fromLatin1(names[status]);
}

} // namespace

QString GpsGeoCoordinate::toString() const
{
  // Six significant digits are enough for these readings: 12.5 prints as 12.5, while 1234567
  // prints as 1.23457e+06. QString::number ignores the user's locale, so the decimal sign is a
  // point on every system.
  const auto line = [](const char* label, double value) {
    return QString::fromLatin1(label) + QString::number(value, 'g', 6) + QLatin1Char('\n');
  };
  QString text = QStringLiteral("Position change Types: ") +
                 changeTypeToString(static_cast<PositionChangeType>(positionChangeType())) + QLatin1Char('\n');
  // Latitude and longitude are written with 15 decimals instead, since six significant digits
  // would lose much of the position: 48.123456 would shrink to 48.1235. Latitude comes first.
  text += QStringLiteral("LatLong: ") + QString::number(latitude(), 'f', 15) + QLatin1Char(',') +
          QString::number(longitude(), 'f', 15) + QLatin1Char('\n');
  text += line("Altitude: ", altitude());
  text += line("Geoid Height: ", geoidHeight());
  text += line("Course: ", course());
  text += line("Course Magnetic: ", courseMagnetic());
  text += line("Speed: ", speed());
  text += line("Position DOP: ", positionDilutionOfPrecision());
  text += line("Horizontal DOP: ", horizontalDilutionOfPrecision());
  text += line("Vertical DOP: ", verticalDilutionOfPrecision());
  text += QStringLiteral("FixStatus: ") + fix_status_name(static_cast<int>(fixStatus())) + QLatin1Char('\n');
  text += QStringLiteral("FixSatelliteCount: ") + QString::number(fixSatelliteCount()) + QLatin1Char('\n');
  const QList<int> used = satellitesUsedInFix();
  // The last line appears only when satellites are known, and it has no line break after it. The
  // text therefore ends in a line break only when the list is empty.
  if (!used.isEmpty()) {
    QStringList ids;
    for (const int id : used)
      ids << QString::number(id);
    text += QStringLiteral("Satellites in Fix: ") + ids.join(QLatin1Char(','));
  }
  return text;
}

// The change type is a set of flags, so several names can apply at once: Position and Satellites
// together give "Position,Satellites".
QString GpsGeoCoordinate::changeTypeToString(PositionChangeType changeType)
{
  // Compared as a whole value before the flags are tested, because the table below has no row for
  // it and the loop would not name it.
  if (changeType == PositionChangeType::NoChange)
    return QStringLiteral("NoChange");
  static const std::pair<PositionChangeType, const char*> names[] = {
      {PositionChangeType::Position, "Position"},
      {PositionChangeType::Altitude, "Altitude"},
      {PositionChangeType::CourseOrSpeed, "CourseOrSpeed"},
      {PositionChangeType::Satellites, "Satellites"},
      {PositionChangeType::Quality, "Quality"},
      {PositionChangeType::FixStatus, "FixStatus"}};
  QStringList set;
  // The names come out in table order, whatever the numeric values of the flags. A value with none
  // of these flags set gives an empty text, and unknown flags beside known ones are passed over.
  for (const auto& [bit, name] : names)
    if ((static_cast<int>(changeType) & static_cast<int>(bit)) != 0)
      set << QString::fromLatin1(name);
  return set.join(QLatin1Char(','));
}

bool GpsGeoCoordinate::hasPositionChanged(PositionChangeType changeType)
{
  // Tests the Position flag alone. Other flags set beside it make no difference, and a change type
  // without it gives false even if it reports some other change.
  return (static_cast<int>(changeType) & static_cast<int>(PositionChangeType::Position)) != 0;
}

} // namespace Gavlin

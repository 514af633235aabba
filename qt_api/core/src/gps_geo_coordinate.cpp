// A receiver's position with its fix, and its texts for logs and tests.
#include "qt_api/gps_geo_coordinate.h"

#include <QStringList>
#include <iterator>
#include <utility>

#include "geo_coordinate_impl.h"

namespace Gavlin {

bool Gps_geo_coordinate_impl::isEmpty() const
{
  return position_change_type == 0 && fix_status == 0 && fix_satellite_count == 0 && satellites_used_in_fix.isEmpty() &&
         course_magnetic == 0.0 && geoid_height == 0.0 && position_dop == 0.0 && horizontal_dop == 0.0 &&
         vertical_dop == 0.0 && Geo_coordinate_impl::isEmpty();
}

void Gps_geo_coordinate_impl::clear() { *this = Gps_geo_coordinate_impl(); }

std::shared_ptr<Geo_coordinate_impl> Gps_geo_coordinate_impl::clone() const
{
  return std::make_shared<Gps_geo_coordinate_impl>(*this);
}

namespace {

// The GPS record of a coordinate, or null when it holds a plain one.
std::shared_ptr<Gps_geo_coordinate_impl> gps_record(const std::shared_ptr<Geo_coordinate_impl>& impl)
{
  return std::dynamic_pointer_cast<Gps_geo_coordinate_impl>(impl);
}

} // namespace

// A GpsGeoCoordinate assigned through a GeoCoordinate reference may have
// been handed a plain record: reads then see its coordinate values with GPS
// defaults, and the first write turns it into a GPS record.
const Gps_geo_coordinate_impl& GpsGeoCoordinate::gps() const
{
  static const Gps_geo_coordinate_impl defaults;
  if (const auto* record = dynamic_cast<const Gps_geo_coordinate_impl*>(impl_.get()))
    return *record;
  return defaults;
}

Gps_geo_coordinate_impl& GpsGeoCoordinate::gps()
{
  auto record = gps_record(impl_);
  if (!record) {
    record = impl_ ? std::make_shared<Gps_geo_coordinate_impl>(*impl_) : std::make_shared<Gps_geo_coordinate_impl>();
    impl_ = record;
  }
  return *record;
}

GpsGeoCoordinate::GpsGeoCoordinate() : GeoCoordinate(std::make_shared<Gps_geo_coordinate_impl>()) {}
GpsGeoCoordinate::GpsGeoCoordinate(const GpsGeoCoordinate& other) = default;
GpsGeoCoordinate::GpsGeoCoordinate(GpsGeoCoordinate&& other) noexcept = default;
GpsGeoCoordinate::GpsGeoCoordinate(const GeoCoordinate& other)
    : GeoCoordinate(std::make_shared<Gps_geo_coordinate_impl>(other.read()))
{
}
GpsGeoCoordinate& GpsGeoCoordinate::operator=(const GpsGeoCoordinate& other) = default;
GpsGeoCoordinate& GpsGeoCoordinate::operator=(GpsGeoCoordinate&& other) noexcept = default;
GpsGeoCoordinate& GpsGeoCoordinate::operator=(const GeoCoordinate& other)
{
  if (this == &other)
    return *this;
  if (const auto gps = gps_record(other.impl_))
    impl_ = gps->clone();
  else
    impl_ = std::make_shared<Gps_geo_coordinate_impl>(other.read());
  return *this;
}
GpsGeoCoordinate::~GpsGeoCoordinate() = default;

bool GpsGeoCoordinate::isEmpty() const { return gps().isEmpty(); }
void GpsGeoCoordinate::clear() { gps().clear(); }

double GpsGeoCoordinate::courseMagnetic() const { return gps().course_magnetic; }
void GpsGeoCoordinate::setCourseMagnetic(const double& course) { gps().course_magnetic = course; }
double GpsGeoCoordinate::geoidHeight() const { return gps().geoid_height; }
void GpsGeoCoordinate::setGeoidHeight(const double& height) { gps().geoid_height = height; }
int GpsGeoCoordinate::fixSatelliteCount() const { return gps().fix_satellite_count; }
void GpsGeoCoordinate::setFixSatelliteCount(const int& count) { gps().fix_satellite_count = count; }
GPSFixStatus GpsGeoCoordinate::fixStatus() const { return static_cast<GPSFixStatus>(gps().fix_status); }
void GpsGeoCoordinate::setFixStatus(const GPSFixStatus& status) { gps().fix_status = static_cast<int>(status); }
int GpsGeoCoordinate::positionChangeType() const { return gps().position_change_type; }
void GpsGeoCoordinate::setPositionChangeType(const int& changeType) { gps().position_change_type = changeType; }
QList<int> GpsGeoCoordinate::satellitesUsedInFix() const { return gps().satellites_used_in_fix; }
void GpsGeoCoordinate::setSatellitesUsedInFix(const QList<int>& satelliteIds)
{
  gps().satellites_used_in_fix = satelliteIds;
}
double GpsGeoCoordinate::positionDilutionOfPrecision() const { return gps().position_dop; }
void GpsGeoCoordinate::setPositionDilutionOfPrecision(const double& dop) { gps().position_dop = dop; }
double GpsGeoCoordinate::horizontalDilutionOfPrecision() const { return gps().horizontal_dop; }
void GpsGeoCoordinate::setHorizontalDilutionOfPrecision(const double& dop) { gps().horizontal_dop = dop; }
double GpsGeoCoordinate::verticalDilutionOfPrecision() const { return gps().vertical_dop; }
void GpsGeoCoordinate::setVerticalDilutionOfPrecision(const double& dop) { gps().vertical_dop = dop; }

namespace {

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
  if (status < 0 || status >= static_cast<int>(std::size(names)))
    return QString();
  return QString::fromLatin1(names[status]);
}

} // namespace

QString GpsGeoCoordinate::toString() const
{
  const auto line = [](const char* label, double value) {
    return QString::fromLatin1(label) + QString::number(value, 'g', 6) + QLatin1Char('\n');
  };
  QString text = QStringLiteral("Position change Types: ") +
                 changeTypeToString(static_cast<PositionChangeType>(positionChangeType())) + QLatin1Char('\n');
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
  if (!used.isEmpty()) {
    QStringList ids;
    for (const int id : used)
      ids << QString::number(id);
    text += QStringLiteral("Satellites in Fix: ") + ids.join(QLatin1Char(','));
  }
  return text;
}

QString GpsGeoCoordinate::changeTypeToString(PositionChangeType changeType)
{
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
  for (const auto& [bit, name] : names)
    if ((static_cast<int>(changeType) & static_cast<int>(bit)) != 0)
      set << QString::fromLatin1(name);
  return set.join(QLatin1Char(','));
}

bool GpsGeoCoordinate::hasPositionChanged(PositionChangeType changeType)
{
  return (static_cast<int>(changeType) & static_cast<int>(PositionChangeType::Position)) != 0;
}

} // namespace Gavlin

// A time-stamped receiver position.
#include "qt_api/geo_position.h"

namespace Gavlin {

namespace {

// Pairs a GPS coordinate with a time and the format used to print it. The three live in one record
// behind impl_, which getters reach through read and setters through write. This default format
// serves both as the record's initial value and as the one isEmpty compares with, so the two
// cannot drift apart.
QString default_date_time_format() { return QStringLiteral("ddd MMM dd yyyy, hh:mm:ss.zzz"); }

} // namespace

struct Geo_position_impl {
  GpsGeoCoordinate location;
  QDateTime date_time;
  QString date_time_format = default_date_time_format();
};

GeoPosition::GeoPosition() = default;
GeoPosition::GeoPosition(const GpsGeoCoordinate& location, const QDateTime& dateTime)
{
  Geo_position_impl& d = impl_.write();
  d.location = location;
  d.date_time = dateTime;
}
GeoPosition::GeoPosition(const GeoPosition& other) = default;
GeoPosition::GeoPosition(GeoPosition&& other) noexcept = default;
GeoPosition& GeoPosition::operator=(const GeoPosition& other) = default;
GeoPosition& GeoPosition::operator=(GeoPosition&& other) noexcept = default;
GeoPosition::~GeoPosition() = default;

bool GeoPosition::isEmpty() const
{
  const Geo_position_impl& d = impl_.read();
  // A format other than the default is enough to make a position non-empty, even with no location
  // or time.
  return d.location.isEmpty() && d.date_time.isNull() && d.date_time_format == default_date_time_format();
}

void GeoPosition::clear()
{
  // A position without a record has nothing to reset. Otherwise the whole record is replaced, so
  // the format returns to its default too and isEmpty holds afterwards.
  if (impl_.has_record())
    impl_.write() = Geo_position_impl();
}

GpsGeoCoordinate GeoPosition::location() const { return impl_.read().location; }
void GeoPosition::setLocation(const GpsGeoCoordinate& location) { impl_.write().location = location; }
QDateTime GeoPosition::dateTime() const { return impl_.read().date_time; }
void GeoPosition::setDateTime(const QDateTime& dateTime) { impl_.write().date_time = dateTime; }
QString GeoPosition::dateTimeFormat() const { return impl_.read().date_time_format; }

void GeoPosition::setDateTimeFormat(const QString& format)
{
  if (impl_.has_record())
    impl_.write().date_time_format = format;
}

QString GeoPosition::toString() const
{
  const Geo_position_impl& d = impl_.read();
  // The time goes on a line of its own after the location text. With the default format, hh counts
  // to 23 and zzz pads milliseconds, so 9 ms prints as 009; a null time leaves just the label.
  return d.location.toString() + QLatin1Char('\n') + QStringLiteral("Time: ") +
         d.date_time.toString(d.date_time_format);
}

} // namespace Gavlin

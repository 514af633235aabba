// Coordinate notations through the core spatial reference's notation
// writers and readers: the points' x and y cross as plain pairs, texts as
// UTF-8, and every failure of the core becomes the class's error text.
#include "qt_api/geometry/coordinate_conversion.h"

#include "error_text.h"

#include "geometry/point_2d.h"
#include "geometry/spatial_reference.h"

#include <functional>
#include <string>
#include <vector>

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

namespace {

// The one instance behind both the conversions and the public error calls. As a function-local
// static it is built on first use, and C++ makes that construction thread-safe, so no start-up
// order has to be kept.
Error_text& error_text()
{
  static Error_text text;
  return text;
}

// Called on failing paths only. A conversion that succeeds leaves the text alone, so an earlier
// failure stays readable until somebody clears it.
void set_error(const QString& text) { error_text().set(text); }

// Shared by both directions: the writers report it for the first point's reference, the readers
// for the one the caller passes.
const QString empty_reference = QStringLiteral("Spatial Reference cannot be empty");

using Writer =
    std::function<std::vector<std::string>(const core::Spatial_reference&, const std::vector<core::Point_2D>&)>;
using Reader =
    std::function<std::vector<core::Point_2D>(const core::Spatial_reference&, const std::vector<std::string>&)>;

// All PointsTo and PointTo calls end here. The batch is all or nothing: the writer gets the whole
// list in one call with the first point's reference, and any failure gives an empty list plus an
// error text, never a partial result. Only x and y are handed over, so z and m values play no
// part.
QStringList write_points(const QList<Point>& points, const Writer& writer)
{
  // Has to precede the call to first(), which needs a non-empty list. An empty list is an error
  // here, while read_points accepts one.
  if (points.isEmpty()) {
    set_error(QStringLiteral("No valid points specified."));
    return {};
  }
  // The batch's reference comes from the first point alone. The shared pointer taken from it keeps
  // the core object alive until the writer is done.
  const SpatialReference sr = points.first().spatialReference();
  const std::shared_ptr<core::Spatial_reference> c = sr.core();
  // Guards the dereference of c below. A first point without a core reference fails the whole
  // list, even if later points carry one.
  if (!c) {
    set_error(empty_reference);
    return {};
  }
  std::vector<core::Point_2D> xy;
  xy.reserve(static_cast<std::size_t>(points.size()));
  for (const Point& p : points) {
    // Coordinates of another reference would be written as if they were in
    // the first one's.
    const SpatialReference other = p.spatialReference();
    // A point with an empty reference is let through and its numbers count as being in the first
    // one's. With references A, none, B, where B differs from A, the second point passes and the
    // third ends the batch before anything is written.
    if (!other.isEmpty() && other != sr) {
      set_error(QStringLiteral("Input geometries contain a different spatial reference."));
      return {};
    }
    xy.emplace_back(p.x(), p.y());
  }
  // No exception from the writer or the text conversion reaches the caller. The list is local to
  // the block, so texts already appended are dropped with it, and the same message is set whatever
  // was thrown.
  try {
    QStringList texts;
    for (const std::string& s : writer(*c, xy))
      texts.append(QString::fromStdString(s));
    return texts;
  } catch (...) {
    set_error(QStringLiteral("Invalid Point encountered."));
    return {};
  }
}

// A list of one, so a single point goes through the same checks and sets the same errors as a
// batch. Failure comes back as a null string, and testing the list first keeps first() off an
// empty one.
QString write_point(const Point& point, const Writer& writer)
{
  const QStringList texts = write_points({point}, writer);
  return texts.isEmpty() ? QString() : texts.first();
}

// Counterpart of write_points for the readers, with the reference given by the caller since it is
// not taken from the texts. Also all or nothing: if the reader throws over one text, the points of
// the others are lost too.
QList<Point> read_points(const QStringList& texts, const SpatialReference& sr, const Reader& reader)
{
  const std::shared_ptr<core::Spatial_reference> c = sr.core();
  // Tested before the list, so an empty list with an empty reference still reports an error.
  if (!c) {
    set_error(empty_reference);
    return {};
  }
  // No texts give no points, and this is not a failure: the error text stays untouched.
  if (texts.isEmpty())
    return {};
  std::vector<std::string> strings;
  strings.reserve(static_cast<std::size_t>(texts.size()));
  for (const QString& t : texts)
    strings.push_back(t.toStdString());
  try {
    // Each point gets the reference whose core read it, so the results can go straight back into a
    // writer without a reference mismatch.
    QList<Point> points;
    for (const core::Point_2D& p : reader(*c, strings))
      points.append(Point(p.x, p.y, sr));
    return points;
  } catch (...) {
    set_error(QStringLiteral("Improperly formatted string encountered."));
    return {};
  }
}

// Failure gives a default-constructed point, so the error text is what tells the caller why.
Point read_point(const QString& text, const SpatialReference& sr, const Reader& reader)
{
  const QList<Point> points = read_points(QStringList{text}, sr, reader);
  return points.isEmpty() ? Point() : points.first();
}

// Any mode other than the north/south one selects latitude bands. Writer and reader both use this
// mapping, so equal modes mean equal flags in both directions.
core::Spatial_reference::Utm_conversion_mode_flags utm_flag(UtmConversionMode mode)
{
  return mode == UtmConversionMode::UseNorthSouthLatitudeIndicators ? core::Spatial_reference::utm_hemisphere
                                                                    : core::Spatial_reference::utm_latitude_band;
}

// The cast is exact because mgrsModeCode returns only values of this core enumeration. Going
// through it keeps a single mapping for the public code and the conversions.
core::Spatial_reference::Mgrs_conversion_mode mgrs_mode(MgrsConversionMode mode)
{
  return static_cast<core::Spatial_reference::Mgrs_conversion_mode>(CoordinateConversion::mgrsModeCode(mode));
}

// The factories from here on bind a notation's options into the common Writer signature. Options
// are captured by value, because the lambda is run after the factory has returned and its
// parameters are gone.
Writer decimal_degrees(int digits)
{
  return [digits](const core::Spatial_reference& sr, const std::vector<core::Point_2D>& xy) {
    return sr.to_decimal_degree(xy, digits);
  };
}

Writer degrees_decimal_minutes(int digits)
{
  return [digits](const core::Spatial_reference& sr, const std::vector<core::Point_2D>& xy) {
    return sr.to_degree_decimal_minute(xy, digits);
  };
}

Writer degrees_minutes_seconds(int digits)
{
  return [digits](const core::Spatial_reference& sr, const std::vector<core::Point_2D>& xy) {
    return sr.to_degree_minute_second(xy, digits);
  };
}

Writer gars()
{
  return [](const core::Spatial_reference& sr, const std::vector<core::Point_2D>& xy) { return sr.to_global_area(xy); };
}

// Here the core takes the points first and the options after them; the three grid writers below
// pass the points last.
Writer georef(int digits, bool round)
{
  return [digits, round](const core::Spatial_reference& sr, const std::vector<core::Point_2D>& xy) {
    return sr.to_world_geographic_reference(xy, digits, round);
  };
}

// The mode is translated when the lambda runs, which is inside the try block of write_points.
Writer mgrs(MgrsConversionMode mode, int digits, bool round, bool spaces)
{
  return [=](const core::Spatial_reference& sr, const std::vector<core::Point_2D>& xy) {
    return sr.to_military_grid(mgrs_mode(mode), digits, round, spaces, xy);
  };
}

Writer usng(int digits, bool round, bool spaces)
{
  return [=](const core::Spatial_reference& sr, const std::vector<core::Point_2D>& xy) {
    return sr.to_united_states_national_grid(digits, round, spaces, xy);
  };
}

Writer utm(UtmConversionMode mode, bool spaces)
{
  return [=](const core::Spatial_reference& sr, const std::vector<core::Point_2D>& xy) {
    return sr.to_universal_transverse_mercator(utm_flag(mode), spaces, xy);
  };
}

// Readers without options are plain constants; those that depend on a mode are built per call by
// the factories below.
const Reader from_decimal_degrees = [](const core::Spatial_reference& sr, const std::vector<std::string>& s) {
  return sr.from_decimal_degree(s);
};
const Reader from_degrees_decimal_minutes = [](const core::Spatial_reference& sr, const std::vector<std::string>& s) {
  return sr.from_degree_decimal_minute(s);
};
const Reader from_degrees_minutes_seconds = [](const core::Spatial_reference& sr, const std::vector<std::string>& s) {
  return sr.from_degree_minute_second(s);
};
const Reader from_georef = [](const core::Spatial_reference& sr, const std::vector<std::string>& s) {
  return sr.from_world_geographic_reference(s);
};
const Reader from_usng = [](const core::Spatial_reference& sr, const std::vector<std::string>& s) {
  return sr.from_united_states_national_grid(s);
};

// Works out the flag once, before the lambda is made. Any mode other than Center reads as the
// corner.
Reader from_gars(GarsConversionMode mode)
{
  // The projection engine reads cell centres with flag 1 and south-west
  // corners with 0.
  const auto flag = static_cast<core::Spatial_reference::Global_area_conversion_mode_flags>(
      mode == GarsConversionMode::Center ? 1 : 0);
  return [flag](const core::Spatial_reference& sr, const std::vector<std::string>& s) {
    return sr.from_global_area(s, flag);
  };
}

// The core takes the texts before the mode here, but the flag before the texts in from_utm.
Reader from_mgrs(MgrsConversionMode mode)
{
  return [mode](const core::Spatial_reference& sr, const std::vector<std::string>& s) {
    return sr.from_military_grid(s, mgrs_mode(mode));
  };
}

Reader from_utm(UtmConversionMode mode)
{
  return [mode](const core::Spatial_reference& sr, const std::vector<std::string>& s) {
    return sr.from_universal_transverse_mercator(utm_flag(mode), s);
  };
}

} // namespace

// Because successes do not reset the text, clear it before a conversion, or read with true after
// each failure, to know which call a text belongs to.
QString CoordinateConversion::error(const bool& clear) { return error_text().read(clear); }

void CoordinateConversion::clearError() { error_text().clear(); }

int CoordinateConversion::mgrsModeCode(const MgrsConversionMode& mode)
{
  // Without a default label, compilers that warn about unhandled enumerators point here when a
  // mode is added.
  switch (mode) {
  case MgrsConversionMode::Automatic:
    return core::Spatial_reference::mgrs_automatic;
  case MgrsConversionMode::NewStyle:
    return core::Spatial_reference::mgrs_new_style;
  case MgrsConversionMode::OldStyle:
    return core::Spatial_reference::mgrs_old_style;
  case MgrsConversionMode::NewWith180InZone01:
    return core::Spatial_reference::mgrs_new_with_180_in_zone_01;
  case MgrsConversionMode::OldWith180InZone01:
    return core::Spatial_reference::mgrs_old_with_180_in_zone_01;
  }
  // Reached only by a value outside the enumeration, such as a cast integer, which then counts as
  // automatic.
  return core::Spatial_reference::mgrs_automatic;
}

// The digit count goes to the core unchanged, here and in the other notations; no range is checked
// on this side.
QString CoordinateConversion::PointToDecimalDegrees(const Point& point, const int& numberOfDigits)
{
  return write_point(point, decimal_degrees(numberOfDigits));
}
QStringList CoordinateConversion::PointsToDecimalDegrees(const QList<Point>& points, const int& numberOfDigits)
{
  return write_points(points, decimal_degrees(numberOfDigits));
}
QString CoordinateConversion::PointToDegreesDecimalMinutes(const Point& point, const int& numberOfDigits)
{
  return write_point(point, degrees_decimal_minutes(numberOfDigits));
}
QStringList CoordinateConversion::PointsToDegreesDecimalMinutes(const QList<Point>& points, const int& numberOfDigits)
{
  return write_points(points, degrees_decimal_minutes(numberOfDigits));
}
QString CoordinateConversion::PointToDegreesMinutesSeconds(const Point& point, const int& numberOfDigits)
{
  return write_point(point, degrees_minutes_seconds(numberOfDigits));
}
QStringList CoordinateConversion::PointsToDegreesMinutesSeconds(const QList<Point>& points, const int& numberOfDigits)
{
  return write_points(points, degrees_minutes_seconds(numberOfDigits));
}
QString CoordinateConversion::PointToGars(const Point& point) { return write_point(point, gars()); }
QStringList CoordinateConversion::PointsToGars(const QList<Point>& points) { return write_points(points, gars()); }
QString CoordinateConversion::PointToGeoref(const Point& point, const int& numberOfDigits,
                                            const bool& roundToNearestWholeNumber)
{
  return write_point(point, georef(numberOfDigits, roundToNearestWholeNumber));
}
QStringList CoordinateConversion::PointsToGeoref(const QList<Point>& points, const int& numberOfDigits,
                                                 const bool& roundToNearestWholeNumber)
{
  return write_points(points, georef(numberOfDigits, roundToNearestWholeNumber));
}
// Rounding and spacing are adjacent bools, so swapping them still compiles. The order must match
// that of mgrs().
QString CoordinateConversion::PointToMgrs(const Point& point, const MgrsConversionMode& mode, const int& numberOfDigits,
                                          const bool& roundToNearestWholeNumber, const bool& addSpaces)
{
  return write_point(point, mgrs(mode, numberOfDigits, roundToNearestWholeNumber, addSpaces));
}
QStringList CoordinateConversion::PointsToMgrs(const QList<Point>& points, const MgrsConversionMode& mode,
                                               const int& numberOfDigits, const bool& roundToNearestWholeNumber,
                                               const bool& addSpaces)
{
  return write_points(points, mgrs(mode, numberOfDigits, roundToNearestWholeNumber, addSpaces));
}
QString CoordinateConversion::PointToUsng(const Point& point, const int& numberOfDigits,
                                          const bool& roundToNearestWholeNumber, const bool& addSpaces)
{
  return write_point(point, usng(numberOfDigits, roundToNearestWholeNumber, addSpaces));
}
QStringList CoordinateConversion::PointsToUsng(const QList<Point>& points, const int& numberOfDigits,
                                               const bool& roundToNearestWholeNumber, const bool& addSpaces)
{
  return write_points(points, usng(numberOfDigits, roundToNearestWholeNumber, addSpaces));
}
QString CoordinateConversion::PointToUtm(const Point& point, const UtmConversionMode& mode, const bool& addSpaces)
{
  return write_point(point, utm(mode, addSpaces));
}
QStringList CoordinateConversion::PointsToUtm(const QList<Point>& points, const UtmConversionMode& mode,
                                              const bool& addSpaces)
{
  return write_points(points, utm(mode, addSpaces));
}

Point CoordinateConversion::DecimalDegreesToPoint(const QString& text, const SpatialReference& sr)
{
  return read_point(text, sr, from_decimal_degrees);
}
QList<Point> CoordinateConversion::DecimalDegreesToPoints(const QStringList& texts, const SpatialReference& sr)
{
  return read_points(texts, sr, from_decimal_degrees);
}
Point CoordinateConversion::DegreesDecimalMinutesToPoint(const QString& text, const SpatialReference& sr)
{
  return read_point(text, sr, from_degrees_decimal_minutes);
}
QList<Point> CoordinateConversion::DegreesDecimalMinutesToPoints(const QStringList& texts, const SpatialReference& sr)
{
  return read_points(texts, sr, from_degrees_decimal_minutes);
}
Point CoordinateConversion::DegreesMinutesSecondsToPoint(const QString& text, const SpatialReference& sr)
{
  return read_point(text, sr, from_degrees_minutes_seconds);
}
QList<Point> CoordinateConversion::DegreesMinutesSecondsToPoints(const QStringList& texts, const SpatialReference& sr)
{
  return read_points(texts, sr, from_degrees_minutes_seconds);
}
// The mode decides which point of the cell the text stands for: its centre or its south-west
// corner.
Point CoordinateConversion::GarsToPoint(const QString& text, const SpatialReference& sr, const GarsConversionMode& mode)
{
  return read_point(text, sr, from_gars(mode));
}
QList<Point> CoordinateConversion::GarsToPoints(const QStringList& texts, const SpatialReference& sr,
                                                const GarsConversionMode& mode)
{
  return read_points(texts, sr, from_gars(mode));
}
Point CoordinateConversion::GeorefToPoint(const QString& text, const SpatialReference& sr)
{
  return read_point(text, sr, from_georef);
}
QList<Point> CoordinateConversion::GeorefToPoints(const QStringList& texts, const SpatialReference& sr)
{
  return read_points(texts, sr, from_georef);
}
Point CoordinateConversion::MgrsToPoint(const QString& text, const SpatialReference& sr, const MgrsConversionMode& mode)
{
  return read_point(text, sr, from_mgrs(mode));
}
// One mode applies to the whole list; texts needing different modes take separate calls.
QList<Point> CoordinateConversion::MgrsToPoints(const QStringList& texts, const SpatialReference& sr,
                                                const MgrsConversionMode& mode)
{
  return read_points(texts, sr, from_mgrs(mode));
}
Point CoordinateConversion::UsngToPoint(const QString& text, const SpatialReference& sr)
{
  return read_point(text, sr, from_usng);
}
QList<Point> CoordinateConversion::UsngToPoints(const QStringList& texts, const SpatialReference& sr)
{
  return read_points(texts, sr, from_usng);
}
Point CoordinateConversion::UtmToPoint(const QString& text, const SpatialReference& sr, const UtmConversionMode& mode)
{
  return read_point(text, sr, from_utm(mode));
}
QList<Point> CoordinateConversion::UtmToPoints(const QStringList& texts, const SpatialReference& sr,
                                               const UtmConversionMode& mode)
{
  return read_points(texts, sr, from_utm(mode));
}

} // namespace Gavlin

// Points to and from the notations positions are reported in: decimal
// degrees, degrees and decimal minutes, degrees minutes seconds, GARS,
// GEOREF, MGRS, USNG and UTM. Nothing here throws: a failed call returns an
// empty text, point or list and leaves its message in one process-wide
// error text of its own, read with error(). A successful call leaves the
// text as it was.
#pragma once

#include "qt_api/geometry/point.h"
#include "qt_api/spatial_reference.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Gavlin {

enum class UtmConversionMode { NoMode = 0, UseNorthSouthLatitudeIndicators = 1 };
// Where a GARS cell's point lies when read.
enum class GarsConversionMode { Center = 0, LowerLeft = 1 };

class CoordinateConversion {
public:
  CoordinateConversion() = delete;

  static QString error(const bool& clear = false);
  static void clearError();

  // Writers: the points of a list are taken in the first point's spatial
  // reference; a point of another reference fails the whole list.
  static QString PointToDecimalDegrees(const Point& point, const int& numberOfDigits);
  static QStringList PointsToDecimalDegrees(const QList<Point>& points, const int& numberOfDigits);
  static QString PointToDegreesDecimalMinutes(const Point& point, const int& numberOfDigits);
  static QStringList PointsToDegreesDecimalMinutes(const QList<Point>& points, const int& numberOfDigits);
  static QString PointToDegreesMinutesSeconds(const Point& point, const int& numberOfDigits);
  static QStringList PointsToDegreesMinutesSeconds(const QList<Point>& points, const int& numberOfDigits);
  static QString PointToGars(const Point& point);
  static QStringList PointsToGars(const QList<Point>& points);
  static QString PointToGeoref(const Point& point, const int& numberOfDigits, const bool& roundToNearestWholeNumber);
  static QStringList PointsToGeoref(const QList<Point>& points, const int& numberOfDigits,
                                    const bool& roundToNearestWholeNumber);
  static QString PointToMgrs(const Point& point, const MgrsConversionMode& mode, const int& numberOfDigits,
                             const bool& roundToNearestWholeNumber, const bool& addSpaces);
  static QStringList PointsToMgrs(const QList<Point>& points, const MgrsConversionMode& mode, const int& numberOfDigits,
                                  const bool& roundToNearestWholeNumber, const bool& addSpaces);
  static QString PointToUsng(const Point& point, const int& numberOfDigits, const bool& roundToNearestWholeNumber,
                             const bool& addSpaces);
  static QStringList PointsToUsng(const QList<Point>& points, const int& numberOfDigits,
                                  const bool& roundToNearestWholeNumber, const bool& addSpaces);
  static QString PointToUtm(const Point& point, const UtmConversionMode& mode, const bool& addSpaces);
  static QStringList PointsToUtm(const QList<Point>& points, const UtmConversionMode& mode, const bool& addSpaces);

  // Readers: the points carry the given spatial reference.
  static Point DecimalDegreesToPoint(const QString& text, const SpatialReference& sr);
  static QList<Point> DecimalDegreesToPoints(const QStringList& texts, const SpatialReference& sr);
  static Point DegreesDecimalMinutesToPoint(const QString& text, const SpatialReference& sr);
  static QList<Point> DegreesDecimalMinutesToPoints(const QStringList& texts, const SpatialReference& sr);
  static Point DegreesMinutesSecondsToPoint(const QString& text, const SpatialReference& sr);
  static QList<Point> DegreesMinutesSecondsToPoints(const QStringList& texts, const SpatialReference& sr);
  static Point GarsToPoint(const QString& text, const SpatialReference& sr, const GarsConversionMode& mode);
  static QList<Point> GarsToPoints(const QStringList& texts, const SpatialReference& sr,
                                   const GarsConversionMode& mode);
  static Point GeorefToPoint(const QString& text, const SpatialReference& sr);
  static QList<Point> GeorefToPoints(const QStringList& texts, const SpatialReference& sr);
  static Point MgrsToPoint(const QString& text, const SpatialReference& sr, const MgrsConversionMode& mode);
  static QList<Point> MgrsToPoints(const QStringList& texts, const SpatialReference& sr,
                                   const MgrsConversionMode& mode);
  static Point UsngToPoint(const QString& text, const SpatialReference& sr);
  static QList<Point> UsngToPoints(const QStringList& texts, const SpatialReference& sr);
  static Point UtmToPoint(const QString& text, const SpatialReference& sr, const UtmConversionMode& mode);
  static QList<Point> UtmToPoints(const QStringList& texts, const SpatialReference& sr, const UtmConversionMode& mode);

  // The core's mode codes: 0, 0x100, 0x200, 0x1100, 0x1200; 0 for any other
  // value.
  static int mgrsModeCode(const MgrsConversionMode& mode);
};

} // namespace Gavlin

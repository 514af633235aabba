// One candidate of a geocode or one location of a find: address, score,
// attributes, location and extent.
#pragma once

#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/point.h"
#include "qt_api/object.h"
#include "qt_api/spatial_reference.h"

#include <QMap>
#include <QVariantMap>
#include <QString>

namespace Gavlin {

class Locator_geocode_result_impl;
class Local_locator_impl;
struct Geocode_result_members;

class LocatorGeocodeResult : public Object {
  Q_OBJECT
public:
  explicit LocatorGeocodeResult(QObject* parent = nullptr);
  ~LocatorGeocodeResult() override;

  // A "/findAddressCandidates" candidate or a "/find" location; members the
  // text lacks leave their fields as they were.
  void fromJson(const QString& json);

  QString address() const;
  Envelope extent() const;
  // Scores are whole numbers: a fractional score is cut toward zero.
  int score() const;
  QMap<QString, QString> attributes() const;
  Point location() const;
  SpatialReference spatialReference() const;
  // Tags an extent or location that has no spatial reference and projects
  // one that has another; an empty reference is only stored.
  void setSpatialReference(const SpatialReference& sr);
  QString toString() const;

private:
  friend class Local_locator_impl;
  friend class Service_locator_impl;
  friend class BatchGeocodeResult;
  friend class Candidates_reply_reader;
  // fromJson's reading, for a reply already parsed.
  void read_map(const QVariantMap& map);
  // The same from the members already picked out of a candidate.
  void read_members(const Geocode_result_members& members);
  void setAddress(const QString& address);
  void setExtent(const Envelope& extent);
  void setScore(int score);
  void setAttributes(const QMap<QString, QString>& attributes);
  void setLocation(const Point& location);

  Locator_geocode_result_impl* impl_;
};

} // namespace Gavlin

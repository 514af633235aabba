// The address a reverse geocode found near a point.
#pragma once

#include "qt_api/geometry/point.h"
#include "qt_api/object.h"
#include "qt_api/spatial_reference.h"

#include <QMap>
#include <QString>

namespace Gavlin {

class Locator_reverse_geocode_result_impl;
class Local_locator_impl;

class LocatorReverseGeocodeResult : public Object {
  Q_OBJECT
public:
  explicit LocatorReverseGeocodeResult(QObject* parent = nullptr);
  ~LocatorReverseGeocodeResult() override;

  // The whole "/reverseGeocode" reply.
  void fromJson(const QString& json);

  QMap<QString, QString> addressFields() const;
  Point location() const;
  SpatialReference spatialReference() const;
  // Stores the reference only; the location is not touched.
  void setSpatialReference(const SpatialReference& sr);
  QString toString() const;

private:
  friend class Local_locator_impl;
  void setAddressFields(const QMap<QString, QString>& fields);
  void setLocation(const Point& location);

  Locator_reverse_geocode_result_impl* impl_;
};

} // namespace Gavlin

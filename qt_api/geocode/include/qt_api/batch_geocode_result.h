// The candidates of a batch geocode. The list holds pointers only: the
// receiver owns the candidate objects, as it owns this one.
#pragma once

#include "qt_api/locator_geocode_result.h"
#include "qt_api/object.h"
#include "qt_api/spatial_reference.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace Gavlin {

class Batch_geocode_result_impl;
class Local_locator_impl;

class BatchGeocodeResult : public Object {
  Q_OBJECT
public:
  explicit BatchGeocodeResult(QObject* parent = nullptr);
  ~BatchGeocodeResult() override;

  // The whole "/geocodeAddresses" reply. Candidates listed before are
  // dropped from the list, not deleted: they stay their owner's.
  void fromJson(const QString& json);

  QList<LocatorGeocodeResult*> locations() const;
  SpatialReference spatialReference() const;
  void setSpatialReference(const SpatialReference& sr);

private:
  friend class Local_locator_impl;
  friend class Service_locator_impl;
  // fromJson's reading, for a reply already parsed.
  void read_map(const QVariantMap& map);
  void setLocations(const QList<LocatorGeocodeResult*>& locations);

  Batch_geocode_result_impl* impl_;
};

} // namespace Gavlin

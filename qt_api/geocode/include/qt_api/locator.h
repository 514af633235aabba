// The public geocoder: geocode, batch geocode, find, reverse geocode and
// the locator's description. Each operation but the description runs
// either on the caller's thread (the AndWait forms, which return their
// result) or on a pool worker; both forms report by the same signals.
// Result objects have no parent and belong to whoever receives them; those
// of an asynchronous operation that nobody receives (no one connected, or
// the locator gone before the answer reached its thread) are freed.
#pragma once

#include "qt_api/batch_geocode_result.h"
#include "qt_api/geometry/point.h"
#include "qt_api/locator_find_parameters.h"
#include "qt_api/locator_geocode_result.h"
#include "qt_api/locator_reverse_geocode_result.h"
#include "qt_api/locator_service_info.h"
#include "qt_api/object.h"
#include "qt_api/service_error.h"
#include "qt_api/spatial_reference.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <type_traits>

namespace Gavlin {

class Locator_impl;

class Locator : public Object {
  Q_OBJECT
public:
  // A locator that does no work: every operation logs a warning and
  // returns an empty result.
  explicit Locator(QObject* parent = nullptr);
  ~Locator() override;

  virtual LocatorServiceInfo locatorServiceInfo() const;
  virtual QList<LocatorGeocodeResult*> geocodeAndWait(const QMap<QString, QString>& addressFields,
                                                      const QStringList& outFields,
                                                      const SpatialReference& outSR) const;
  virtual BatchGeocodeResult* batchGeocodeAndWait(const QList<QMap<QString, QString>>& addresses,
                                                  const SpatialReference& outSR) const;
  virtual QList<LocatorGeocodeResult*> findAndWait(const LocatorFindParameters& parameters) const;
  virtual LocatorReverseGeocodeResult* reverseGeocodeAndWait(const Point& point, const double& distance,
                                                             const SpatialReference& outSR) const;

  void geocode(const QMap<QString, QString>& addressFields, const QStringList& outFields,
               const SpatialReference& outSR);
  void batchGeocode(const QList<QMap<QString, QString>>& addresses, const SpatialReference& outSR);
  void find(const LocatorFindParameters& parameters);
  void reverseGeocode(const Point& point, const double& distance, const SpatialReference& outSR);

signals:
  void geocodeComplete(const QList<Gavlin::LocatorGeocodeResult*>& results);
  void batchGeocodeComplete(Gavlin::BatchGeocodeResult* result);
  void findComplete(const QList<Gavlin::LocatorGeocodeResult*>& results);
  void reverseGeocodeComplete(Gavlin::LocatorReverseGeocodeResult* result);
  // The general failure notice, sent before the operation's own error.
  void geocodeError(const QString& message, const Gavlin::ServiceError& error);
  void findError(const Gavlin::ServiceError& error);
  void geocodeError(const Gavlin::ServiceError& error);
  void reverseGeocodeError(const Gavlin::ServiceError& error);
  void batchGeocodeError(const Gavlin::ServiceError& error);

protected:
  // Adopts impl as a child; the caller then runs initConnections.
  Locator(Locator_impl* impl, QObject* parent);
  void initConnections();
  Locator_impl* impl() const { return impl_; }

private:
  template <typename Results>
  void complete(void (Locator::*signal)(Results), const std::decay_t<Results>& results);

  Locator_impl* impl_ = nullptr;
};

} // namespace Gavlin

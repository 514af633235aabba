// A locator that sends its operations to an online geocode service.
#pragma once

#include "qt_api/locator.h"

namespace Gavlin {

class UserCredentials;

class ServiceLocator : public Locator {
  Q_OBJECT
public:
  explicit ServiceLocator(QObject* parent = nullptr);
  explicit ServiceLocator(const QString& url, QObject* parent = nullptr);
  // Null credentials: the locator makes its own. Given ones stay the caller's.
  ServiceLocator(const QString& url, UserCredentials* credentials, QObject* parent = nullptr);
  ~ServiceLocator() override;

  QString url() const;
  UserCredentials* credentials() const;

  LocatorServiceInfo locatorServiceInfo() const override;
  QList<LocatorGeocodeResult*> geocodeAndWait(const QMap<QString, QString>& addressFields, const QStringList& outFields,
                                              const SpatialReference& outSR) const override;
  BatchGeocodeResult* batchGeocodeAndWait(const QList<QMap<QString, QString>>& addresses,
                                          const SpatialReference& outSR) const override;
  QList<LocatorGeocodeResult*> findAndWait(const LocatorFindParameters& parameters) const override;
  LocatorReverseGeocodeResult* reverseGeocodeAndWait(const Point& point, const double& distance,
                                                     const SpatialReference& outSR) const override;
};

} // namespace Gavlin

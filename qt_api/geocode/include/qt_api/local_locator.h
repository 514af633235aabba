// A locator that geocodes on the device, over a locator file opened once
// when the locator is made.
#pragma once

#include "qt_api/locator.h"
#include "qt_api/locator_settings.h"

namespace Gavlin {

class Local_locator_impl;

class LocalLocator : public Locator {
  Q_OBJECT
public:
  explicit LocalLocator(QObject* parent = nullptr);
  explicit LocalLocator(const QString& path, QObject* parent = nullptr);
  LocalLocator(const QString& path, const LocatorSettings& settings, QObject* parent = nullptr);
  ~LocalLocator() override;

  // Empty unless a file existed at the path.
  QString path() const;
  LocatorSettings settings() const;
  bool isValid() const;

  LocatorServiceInfo locatorServiceInfo() const override;
  QList<LocatorGeocodeResult*> geocodeAndWait(const QMap<QString, QString>& addressFields, const QStringList& outFields,
                                              const SpatialReference& outSR) const override;
  BatchGeocodeResult* batchGeocodeAndWait(const QList<QMap<QString, QString>>& addresses,
                                          const SpatialReference& outSR) const override;
  QList<LocatorGeocodeResult*> findAndWait(const LocatorFindParameters& parameters) const override;
  LocatorReverseGeocodeResult* reverseGeocodeAndWait(const Point& point, const double& distance,
                                                     const SpatialReference& outSR) const override;

protected:
  // Over an implementation made by the caller (one holding a geocoder it
  // was given).
  LocalLocator(Local_locator_impl* impl, QObject* parent);

private:
  Local_locator_impl* local_impl() const;
};

} // namespace Gavlin

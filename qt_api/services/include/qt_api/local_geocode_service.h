// A locator served by the local server on this machine: the data file and
// the locator's name in it. Both may change at any time and take effect at
// the next start. Once the server has created it, its URL is where
// geocoding requests go.
#pragma once

#include "qt_api/local_service.h"

namespace Gavlin {

class Local_geocode_service_impl;

// No meta-object of its own: it reports LocalService's class and signals.
class LocalGeocodeService : public LocalService {
public:
  LocalGeocodeService();
  // The path is stored as setPath stores it.
  LocalGeocodeService(const QString& path, const QString& locatorName);
  LocalGeocodeService(const LocalGeocodeService& other);
  // The source must hold a geocode service.
  explicit LocalGeocodeService(const LocalService& other);
  LocalGeocodeService(LocalGeocodeService&& other) noexcept;
  // Those of LocalService: the source's implementation cloned or taken.
  LocalGeocodeService& operator=(const LocalGeocodeService& other);
  LocalGeocodeService& operator=(LocalGeocodeService&& other) noexcept;
  ~LocalGeocodeService() override;

  bool isEmpty() const override;
  // Clears the path, the locator name and the name.
  void clear();
  QString path() const;
  // An existing file or directory is stored as its canonical path, any
  // other text as given (the start then reports it missing).
  void setPath(const QString& path);
  QString locatorName() const;
  // An empty name is sent as it is.
  void setLocatorName(const QString& locatorName);
  QString urlGeocodeService() const;

private:
  Local_geocode_service_impl& geocode_impl() const;
};

} // namespace Gavlin

// The on-device locator's implementation: the core geocoder opened from
// the locator file and the translation of each operation into its calls.
#pragma once

#include "locator_impl.h"

#include "qt_api/locator_settings.h"

#include "geocoding/geocoder.h"

#include <memory>

namespace Gavlin {

class Local_locator_impl : public Locator_impl {
public:
  // Opens the file when one exists at path.
  Local_locator_impl(const QString& path, const LocatorSettings& settings);
  // Over a geocoder that is already open (valid when it is not null).
  explicit Local_locator_impl(std::shared_ptr<Wexo_ostrel::Geocoding::Geocoder> geocoder);

  LocatorServiceInfo locator_service_info() override;
  QList<LocatorGeocodeResult*> geocode_and_wait(const QMap<QString, QString>& address_fields,
                                                const QStringList& out_fields, const SpatialReference& out_sr) override;
  BatchGeocodeResult* batch_geocode_and_wait(const QList<QMap<QString, QString>>& addresses,
                                             const SpatialReference& out_sr) override;
  QList<LocatorGeocodeResult*> find_and_wait(const LocatorFindParameters& parameters) override;
  LocatorReverseGeocodeResult* reverse_geocode_and_wait(const Point& point, double distance,
                                                        const SpatialReference& out_sr) override;

  // The byte budget handed to the core for a limit in megabytes: computed
  // in 64 bits and held to what the core's 32-bit count can take.
  static Wexo_ostrel::Geocoding::Geocoder_settings core_settings(const LocatorSettings& settings);

  std::shared_ptr<Wexo_ostrel::Geocoding::Geocoder> geocoder;
  QString path;
  LocatorSettings settings;
  bool valid = false;

private:
  enum class Mode { find = 0, geocode = 1, batch_item = 2 };

  QList<LocatorGeocodeResult*> geocode_(Mode mode, const QMap<QString, QString>& address, const QStringList& out_fields,
                                        const Envelope* search_extent, const SpatialReference& out_sr, int max_results);
  LocatorReverseGeocodeResult* reverse_geocode_(const Point& point, double distance, const SpatialReference& out_sr);
  // The geocoder's reference never changes: read from its text once.
  SpatialReference own_reference() const { return own_reference_; }
  void read_own_reference_();
  SpatialReference own_reference_;
  // Sends the general notice and the operation's own error.
  template <typename Own_error>
  void fail_(const QString& message, Own_error own_error);
};

} // namespace Gavlin

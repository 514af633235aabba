// The public locator: forwarding to the implementation, the asynchronous
// forms as the waiting ones run on a pool worker, and the plain locator
// that does no work.
#include "qt_api/locator.h"

#include "locator_impl.h"

#include <QDebug>
#include <QMetaType>

namespace Gavlin {

Locator_impl::~Locator_impl() = default;

void Locator_impl::wait_for_workers() { futures_.reset(); }

LocatorServiceInfo Locator_impl::locator_service_info()
{
  qWarning("Locator::locatorServiceInfo() called");
  return {};
}

QList<LocatorGeocodeResult*> Locator_impl::geocode_and_wait(const QMap<QString, QString>&, const QStringList&,
                                                            const SpatialReference&)
{
  qWarning("Locator::geocodeAndWait() called");
  return {};
}

BatchGeocodeResult* Locator_impl::batch_geocode_and_wait(const QList<QMap<QString, QString>>&, const SpatialReference&)
{
  qWarning("Locator::batchGeocodeAndWait() called");
  return nullptr;
}

QList<LocatorGeocodeResult*> Locator_impl::find_and_wait(const LocatorFindParameters&)
{
  qWarning("Locator::findAndWait() called");
  return {};
}

LocatorReverseGeocodeResult* Locator_impl::reverse_geocode_and_wait(const Point&, double, const SpatialReference&)
{
  qWarning("Locator::reverseGeocodeAndWait() called");
  return nullptr;
}

Locator::Locator(QObject* parent) : Locator(new Locator_impl, parent) { initConnections(); }

Locator::Locator(Locator_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  if (impl_)
    impl_->setParent(this);
}

Locator::~Locator()
{
  // Workers call the implementation's overrides: they must end while the
  // whole implementation still exists.
  if (impl_) {
    impl_->wait_for_workers();
    delete impl_;
  }
}

void Locator::initConnections()
{
  if (!impl_)
    return;
  qRegisterMetaType<QList<LocatorGeocodeResult*>>("QList<Gavlin::LocatorGeocodeResult*>");
  qRegisterMetaType<LocatorReverseGeocodeResult*>("Gavlin::LocatorReverseGeocodeResult*");
  qRegisterMetaType<BatchGeocodeResult*>("Gavlin::BatchGeocodeResult*");
  qRegisterMetaType<ServiceError>("Gavlin::ServiceError");
  disconnect(impl_, nullptr, this, nullptr);
  using Message_error = void (Locator_impl::*)(const QString&, const ServiceError&);
  using Error = void (Locator_impl::*)(const ServiceError&);
  using Public_message_error = void (Locator::*)(const QString&, const ServiceError&);
  using Public_error = void (Locator::*)(const ServiceError&);
  connect(impl_, &Locator_impl::geocode_complete, this, &Locator::geocodeComplete);
  connect(impl_, &Locator_impl::batch_geocode_complete, this, &Locator::batchGeocodeComplete);
  connect(impl_, &Locator_impl::find_complete, this, &Locator::findComplete);
  connect(impl_, &Locator_impl::reverse_geocode_complete, this, &Locator::reverseGeocodeComplete);
  connect(impl_, static_cast<Message_error>(&Locator_impl::geocode_error), this,
          static_cast<Public_message_error>(&Locator::geocodeError));
  connect(impl_, &Locator_impl::find_error, this, &Locator::findError);
  connect(impl_, static_cast<Error>(&Locator_impl::geocode_error), this,
          static_cast<Public_error>(&Locator::geocodeError));
  connect(impl_, &Locator_impl::reverse_geocode_error, this, &Locator::reverseGeocodeError);
  connect(impl_, &Locator_impl::batch_geocode_error, this, &Locator::batchGeocodeError);
}

LocatorServiceInfo Locator::locatorServiceInfo() const { return impl_->locator_service_info(); }

QList<LocatorGeocodeResult*> Locator::geocodeAndWait(const QMap<QString, QString>& addressFields,
                                                     const QStringList& outFields, const SpatialReference& outSR) const
{
  return impl_->geocode_and_wait(addressFields, outFields, outSR);
}

BatchGeocodeResult* Locator::batchGeocodeAndWait(const QList<QMap<QString, QString>>& addresses,
                                                 const SpatialReference& outSR) const
{
  return impl_->batch_geocode_and_wait(addresses, outSR);
}

QList<LocatorGeocodeResult*> Locator::findAndWait(const LocatorFindParameters& parameters) const
{
  return impl_->find_and_wait(parameters);
}

LocatorReverseGeocodeResult* Locator::reverseGeocodeAndWait(const Point& point, const double& distance,
                                                            const SpatialReference& outSR) const
{
  return impl_->reverse_geocode_and_wait(point, distance, outSR);
}

// The asynchronous forms drop the returned value: the signals the waiting
// operation sends carry it.
void Locator::geocode(const QMap<QString, QString>& addressFields, const QStringList& outFields,
                      const SpatialReference& outSR)
{
  Locator_impl* impl = impl_;
  impl->start([impl, addressFields, outFields, outSR]() { impl->geocode_and_wait(addressFields, outFields, outSR); });
}

void Locator::batchGeocode(const QList<QMap<QString, QString>>& addresses, const SpatialReference& outSR)
{
  Locator_impl* impl = impl_;
  impl->start([impl, addresses, outSR]() { impl->batch_geocode_and_wait(addresses, outSR); });
}

void Locator::find(const LocatorFindParameters& parameters)
{
  Locator_impl* impl = impl_;
  impl->start([impl, parameters]() { impl->find_and_wait(parameters); });
}

void Locator::reverseGeocode(const Point& point, const double& distance, const SpatialReference& outSR)
{
  Locator_impl* impl = impl_;
  const double d = distance;
  impl->start([impl, point, d, outSR]() { impl->reverse_geocode_and_wait(point, d, outSR); });
}

} // namespace Gavlin

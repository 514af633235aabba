// The public locator: forwarding to the implementation, the asynchronous
// forms as the waiting ones run on a pool worker, and the plain locator
// that does no work.
#include "qt_api/locator.h"

#include "locator_impl.h"

#include <QDebug>
#include <QMetaMethod>
#include <QMetaType>

#include <memory>

namespace Gavlin {

namespace {

// Set on a pool worker while it runs an asynchronous operation, whose
// returned results nobody keeps: what it completes with is then nobody's
// until a receiver of the locator's signal gets it.
thread_local bool running_unwaited = false;

class Unwaited_run {
public:
  Unwaited_run() { running_unwaited = true; }
  ~Unwaited_run() { running_unwaited = false; }
  Unwaited_run(const Unwaited_run&) = delete;
  Unwaited_run& operator=(const Unwaited_run&) = delete;
};

void free_results(const QList<LocatorGeocodeResult*>& results) { qDeleteAll(results); }
void free_results(LocatorReverseGeocodeResult* result) { delete result; }
// A batch result lists its locations without owning them.
void free_results(BatchGeocodeResult* result)
{
  if (!result)
    return;
  qDeleteAll(result->locations());
  delete result;
}

// Results on their way from a worker to the locator's thread, held by the
// queued call that carries them: freed with the call unless a receiver
// claimed them. Qt deletes a call still queued for an object it destroys,
// so results answered for a locator that is gone go with it.
template <typename Results>
class Unclaimed {
public:
  explicit Unclaimed(const Results& results) : results_(results) {}
  ~Unclaimed()
  {
    if (!claimed_)
      free_results(results_);
  }
  Unclaimed(const Unclaimed&) = delete;
  Unclaimed& operator=(const Unclaimed&) = delete;
  const Results& claim()
  {
    claimed_ = true;
    return results_;
  }

private:
  Results results_;
  bool claimed_ = false;
};

} // namespace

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
  // Results are sent on from the thread that made them: complete() knows
  // whether a caller waits for them there.
  connect(
      impl_, &Locator_impl::geocode_complete, this,
      [this](const QList<LocatorGeocodeResult*>& results) { complete(&Locator::geocodeComplete, results); },
      Qt::DirectConnection);
  connect(
      impl_, &Locator_impl::batch_geocode_complete, this,
      [this](BatchGeocodeResult* result) { complete(&Locator::batchGeocodeComplete, result); }, Qt::DirectConnection);
  connect(
      impl_, &Locator_impl::find_complete, this,
      [this](const QList<LocatorGeocodeResult*>& results) { complete(&Locator::findComplete, results); },
      Qt::DirectConnection);
  connect(
      impl_, &Locator_impl::reverse_geocode_complete, this,
      [this](LocatorReverseGeocodeResult* result) { complete(&Locator::reverseGeocodeComplete, result); },
      Qt::DirectConnection);
  connect(impl_, static_cast<Message_error>(&Locator_impl::geocode_error), this,
          static_cast<Public_message_error>(&Locator::geocodeError));
  connect(impl_, &Locator_impl::find_error, this, &Locator::findError);
  connect(impl_, static_cast<Error>(&Locator_impl::geocode_error), this,
          static_cast<Public_error>(&Locator::geocodeError));
  connect(impl_, &Locator_impl::reverse_geocode_error, this, &Locator::reverseGeocodeError);
  connect(impl_, &Locator_impl::batch_geocode_error, this, &Locator::batchGeocodeError);
}

template <typename Results>
void Locator::complete(void (Locator::*signal)(Results), const std::decay_t<Results>& results)
{
  using Held = std::decay_t<Results>;
  if (!running_unwaited) {
    // The caller of a waiting operation keeps what it returns; the signal
    // goes as a plain connection would send it, queued from another thread.
    QMetaObject::invokeMethod(this, [this, signal, results]() { emit(this->*signal)(results); });
    return;
  }
  auto unclaimed = std::make_shared<Unclaimed<Held>>(results);
  QMetaObject::invokeMethod(this, [this, signal, unclaimed]() {
    if (isSignalConnected(QMetaMethod::fromSignal(signal)))
      emit(this->*signal)(unclaimed->claim());
  });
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
// operation sends carry it, and free it when no one receives them.
void Locator::geocode(const QMap<QString, QString>& addressFields, const QStringList& outFields,
                      const SpatialReference& outSR)
{
  Locator_impl* impl = impl_;
  impl->start([impl, addressFields, outFields, outSR]() {
    const Unwaited_run run;
    impl->geocode_and_wait(addressFields, outFields, outSR);
  });
}

void Locator::batchGeocode(const QList<QMap<QString, QString>>& addresses, const SpatialReference& outSR)
{
  Locator_impl* impl = impl_;
  impl->start([impl, addresses, outSR]() {
    const Unwaited_run run;
    impl->batch_geocode_and_wait(addresses, outSR);
  });
}

void Locator::find(const LocatorFindParameters& parameters)
{
  Locator_impl* impl = impl_;
  impl->start([impl, parameters]() {
    const Unwaited_run run;
    impl->find_and_wait(parameters);
  });
}

void Locator::reverseGeocode(const Point& point, const double& distance, const SpatialReference& outSR)
{
  Locator_impl* impl = impl_;
  const double d = distance;
  impl->start([impl, point, d, outSR]() {
    const Unwaited_run run;
    impl->reverse_geocode_and_wait(point, d, outSR);
  });
}

} // namespace Gavlin

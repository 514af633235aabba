// What the public locator forwards to: the five waiting operations, the
// signals they send and the workers started for the asynchronous forms.
#pragma once

#include "qt_api/batch_geocode_result.h"
#include "qt_api/future_synchronizer.h"
#include "qt_api/geometry/point.h"
#include "qt_api/locator_find_parameters.h"
#include "qt_api/locator_geocode_result.h"
#include "qt_api/locator_reverse_geocode_result.h"
#include "qt_api/locator_service_info.h"
#include "qt_api/object.h"
#include "qt_api/service_error.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace Gavlin {

class Locator_impl : public Object_impl {
  Q_OBJECT
public:
  explicit Locator_impl(QObject* parent = nullptr) : Object_impl(parent) {}
  ~Locator_impl() override;

  virtual LocatorServiceInfo locator_service_info();
  virtual QList<LocatorGeocodeResult*> geocode_and_wait(const QMap<QString, QString>& address_fields,
                                                        const QStringList& out_fields, const SpatialReference& out_sr);
  virtual BatchGeocodeResult* batch_geocode_and_wait(const QList<QMap<QString, QString>>& addresses,
                                                     const SpatialReference& out_sr);
  virtual QList<LocatorGeocodeResult*> find_and_wait(const LocatorFindParameters& parameters);
  virtual LocatorReverseGeocodeResult* reverse_geocode_and_wait(const Point& point, double distance,
                                                                const SpatialReference& out_sr);

  // Runs work on Qt's global pool; the implementation's destruction waits
  // for it.
  template <typename Work>
  void start(Work work)
  {
    futures_->add_future(QtConcurrent::run(work));
  }
  // Subclasses whose members the workers read call this first in their own
  // destructor, so that no worker outlives them.
  void wait_for_workers();

  // A result made on a worker goes to the locator's thread before it is
  // sent, so that its receiver may keep and delete it there.
  void hand_over(QObject* result) { result->moveToThread(thread()); }

signals:
  void geocode_complete(const QList<Gavlin::LocatorGeocodeResult*>& results);
  void batch_geocode_complete(Gavlin::BatchGeocodeResult* result);
  void find_complete(const QList<Gavlin::LocatorGeocodeResult*>& results);
  void reverse_geocode_complete(Gavlin::LocatorReverseGeocodeResult* result);
  void geocode_error(const QString& message, const Gavlin::ServiceError& error);
  void find_error(const Gavlin::ServiceError& error);
  void geocode_error(const Gavlin::ServiceError& error);
  void reverse_geocode_error(const Gavlin::ServiceError& error);
  void batch_geocode_error(const Gavlin::ServiceError& error);

private:
  std::unique_ptr<Future_synchronizer> futures_ = std::make_unique<Future_synchronizer>();
};

} // namespace Gavlin

// Every error signal of a locator in the order sent, as one text each,
// for the tests that hold a failure to its message and signals.
#pragma once

#include "qt_api/locator.h"

#include <QObject>
#include <QStringList>

namespace Gavlin {

struct Error_log {
  QStringList order;
  explicit Error_log(Locator& locator)
  {
    QObject::connect(&locator, qOverload<const QString&, const ServiceError&>(&Locator::geocodeError),
                     [this](const QString& m, const ServiceError& e) {
                       order << "general:" + m + ":" + QString::number(e.code()) + ":" + e.message();
                     });
    const auto own = [this](const char* name) {
      return [this, name](const ServiceError& e) {
        order << QString(name) + ":" + e.message() + ":" + QString::number(e.code());
      };
    };
    QObject::connect(&locator, qOverload<const ServiceError&>(&Locator::geocodeError), own("geocode"));
    QObject::connect(&locator, &Locator::findError, own("find"));
    QObject::connect(&locator, &Locator::reverseGeocodeError, own("reverse"));
    QObject::connect(&locator, &Locator::batchGeocodeError, own("batch"));
  }
};

} // namespace Gavlin

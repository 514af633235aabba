// Every error signal of a locator in the order sent, as one text each, and
// the Qt warning lines written meanwhile, for the tests that hold a failure
// to its message, its signals and its log.
#pragma once

#include "qt_api/locator.h"

#include <QObject>
#include <QtGlobal>
#include <QStringList>

namespace Gavlin {

struct Error_log {
  QStringList order;
  // The connections end with the log, so a locator that outlives it (one
  // shared by a suite) sends it nothing afterwards.
  QObject receiver;
  explicit Error_log(Locator& locator)
  {
    QObject::connect(&locator, qOverload<const QString&, const ServiceError&>(&Locator::geocodeError), &receiver,
                     [this](const QString& m, const ServiceError& e) {
                       order << "general:" + m + ":" + QString::number(e.code()) + ":" + e.message();
                     });
    const auto own = [this](const char* name) {
      return [this, name](const ServiceError& e) {
        order << QString(name) + ":" + e.message() + ":" + QString::number(e.code());
      };
    };
    QObject::connect(&locator, qOverload<const ServiceError&>(&Locator::geocodeError), &receiver, own("geocode"));
    QObject::connect(&locator, &Locator::findError, &receiver, own("find"));
    QObject::connect(&locator, &Locator::reverseGeocodeError, &receiver, own("reverse"));
    QObject::connect(&locator, &Locator::batchGeocodeError, &receiver, own("batch"));
  }
};

// Warnings written while it lives.
struct Warning_log {
  static QStringList& lines()
  {
    static QStringList l;
    return l;
  }
  QtMessageHandler previous;
  Warning_log()
  {
    lines().clear();
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type == QtWarningMsg)
        lines() << text;
    });
  }
  ~Warning_log() { qInstallMessageHandler(previous); }
};

} // namespace Gavlin

// State of the identity manager: the credential cache and its settings
// behind one mutex, and the signal that hands an OAuth code to every
// waiting state machine.
#pragma once

#include "qt_api/object.h"

#include <QMap>
#include <mutex>
#include <QPointer>
#include <QString>

namespace Gavlin {

class UserCredentials;

class Identity_manager_impl : public Object_impl {
  Q_OBJECT

public:
  static Identity_manager_impl* instance();

  std::mutex mutex;
  bool auto_cache = true;
  QMap<QString, QPointer<UserCredentials>> cache;
  int challenge_timeout_seconds = 60;

signals:
  void oauth_code_complete(QString authorization_url, QString authorization_code);

private:
  Identity_manager_impl() = default;
};

} // namespace Gavlin

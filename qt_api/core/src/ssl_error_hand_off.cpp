// The SSL error hand-off between a network thread and the identity
// manager's thread: a queued call there, and an event loop here that ends
// when that call has run. A blocking queued connection would do the same
// with this thread stopped, and hang both threads once the identity
// manager's thread waited on this one.
#include "qt_api/internal/ssl_error_hand_off.h"

#include "qt_api/identity_manager.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <memory>

namespace Gavlin {

void hand_ssl_errors_to_identity(QNetworkReply* reply, const QList<QSslError>& errors)
{
  IdentityManager* identity = IdentityManager::instance();
  if (identity->thread() == QThread::currentThread()) {
    emit identity->sslErrors(reply, errors);
    return;
  }
  // The loop's object lives on this thread: the answer quits it through a
  // queued call, which also finds it gone should this thread have left.
  QEventLoop waiting;
  QPointer<QEventLoop> loop(&waiting);
  auto answered = std::make_shared<std::atomic<bool>>(false);
  QMetaObject::invokeMethod(
      identity,
      [identity, reply, errors, loop, answered] {
        emit identity->sslErrors(reply, errors);
        answered->store(true);
        if (loop)
          QMetaObject::invokeMethod(loop.data(), "quit", Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
  // Events of this thread go on meanwhile; only the answer ends the wait.
  while (!answered->load())
    waiting.exec();
}

void route_ssl_errors_to_identity(QNetworkAccessManager* manager)
{
  QObject::connect(
      manager, &QNetworkAccessManager::sslErrors, manager,
      [](QNetworkReply* reply, const QList<QSslError>& errors) { hand_ssl_errors_to_identity(reply, errors); });
}

} // namespace Gavlin

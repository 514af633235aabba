// How a network thread hands a reply's SSL errors to the identity manager,
// whose handlers the application connects on its own thread. The errors
// must be decided (ignoreSslErrors) before the reply goes on, so the network
// thread waits for the answer; it waits in an event loop of its own rather
// than blocked, so that the identity manager's thread may in turn wait on
// this thread without both hanging.
#pragma once

#include <QList>
#include <QSslError>

class QNetworkAccessManager;
class QNetworkReply;

namespace Gavlin {

// Emits IdentityManager::sslErrors for the reply on the identity manager's
// thread and returns once its handlers ran (at once when that thread is
// the caller's). Call on the reply's thread, inside its sslErrors signal.
void hand_ssl_errors_to_identity(QNetworkReply* reply, const QList<QSslError>& errors);

// Routes the manager's SSL errors through the hand-off above.
void route_ssl_errors_to_identity(QNetworkAccessManager* manager);

} // namespace Gavlin

// One REST exchange that a worker blocks on, its answer read as text up to
// the first zero byte; and which credentials go with a URL a service
// handed back. Shared by every task that talks to a service from a worker.
#pragma once

#include <QString>
#include <QUrl>

namespace Gavlin {

class Network_manager;
class UserCredentials;
struct Connect_message;

// A request of kind 1 (a GET, or a form POST when the runtime says so) on a
// network manager made for it and released with deleteLater.
QString fetch_service_text(const QUrl& url, UserCredentials* credentials,
                           const QString& content_type = QString());
// The message on a manager the caller keeps.
QString fetch_service_text(Network_manager& manager, const Connect_message& message);

// URLs read from replies (job, result and listing URLs) get the task's
// credentials only on the task's own host: a reply naming another host
// would otherwise be handed the token.
UserCredentials* credentials_for_url(const QUrl& url, const QUrl& task_url, UserCredentials* credentials);

} // namespace Gavlin

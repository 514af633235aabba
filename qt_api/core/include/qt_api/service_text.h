// One REST exchange that a worker blocks on, its answer read as text up to
// the first zero byte; and which credentials go with a URL a service
// handed back. Shared by every task that talks to a service from a worker.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <string>

namespace Gavlin {

class Answer_reader;
class Network_manager;
class UserCredentials;
struct Connect_message;

// A request of kind 1 (a GET, or a form POST when the runtime says so) on a
// network manager kept for the calling thread, started over for each
// caller and given up once it holds a caller's login (see
// Network_manager::holds_caller_state).
QString fetch_service_text(const QUrl& url, UserCredentials* credentials, const QString& content_type = QString());
// The message on a manager the caller keeps.
QString fetch_service_text(Network_manager& manager, const Connect_message& message);
// The same exchange as the first form, its answer's bytes as they came,
// for readers that take UTF-8 themselves; a reader given reads each answer
// as it arrives (see Answer_reader).
QByteArray fetch_service_bytes(const QUrl& url, UserCredentials* credentials, const QString& content_type = QString(),
                               Answer_reader* reader = nullptr);
// The UTF-8 form of the text an answer's bytes decode to (the text the
// readers above hand over, up to the first zero byte, converted back): the
// bytes themselves when they are plain well-formed UTF-8, which is what
// services send.
std::string service_utf8_of(const QByteArray& bytes);
// The text the readers above hand over for an answer's bytes: UTF-8 up to
// the first zero byte.
QString service_text_of(const QByteArray& bytes);

// URLs read from replies (job, result and listing URLs) get the task's
// credentials only on the task's own host: a reply naming another host
// would otherwise be handed the token.
UserCredentials* credentials_for_url(const QUrl& url, const QUrl& task_url, UserCredentials* credentials);

} // namespace Gavlin

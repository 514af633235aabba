// What every online task's worker does with its request: one exchange on a
// network manager of its own, blocking in a local event loop, and the
// reply read as text up to its first zero byte.
#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

namespace Gavlin {

class UserCredentials;

// A request of kind 1 (a GET, or a form POST when the runtime says so).
QString fetch_service_text(const QUrl& url, UserCredentials* credentials,
                           const QString& content_type = QString());

// A request field's text: strings, numbers and booleans as their own
// text, maps and lists as JSON.
QString request_item_text(const QVariant& value);

} // namespace Gavlin

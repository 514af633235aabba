// Debug texts of URLs and bodies with the values of secret parameters
// replaced by "***", so that logs never carry tokens or passwords.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Gavlin {

// Names whose values are hidden: token, password, client_secret,
// refresh_token, code and key (compared ignoring case).
bool is_secret_parameter(const QString& name);
QString redacted_url(const QUrl& url);
// A form-encoded body, or a JSON body whose secret string members are hidden.
QString redacted_body(const QByteArray& body);

} // namespace Gavlin

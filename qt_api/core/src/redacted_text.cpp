// Hiding secret parameter values in debug texts.
#include "qt_api/redacted_text.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrlQuery>

namespace Gavlin {

namespace {

const char* const secret_names[] = {"token", "password", "client_secret", "refresh_token", "code", "key"};
const QLatin1String hidden("***");

} // namespace

bool is_secret_parameter(const QString& name)
{
  for (const char* secret : secret_names)
    if (name.compare(QLatin1String(secret), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

QString redacted_url(const QUrl& url)
{
  QUrl copy = url;
  copy.setPassword(QString());
  if (copy.hasQuery()) {
    QUrlQuery query(copy);
    QList<QPair<QString, QString>> items = query.queryItems(QUrl::FullyDecoded);
    for (auto& item : items)
      if (is_secret_parameter(item.first))
        item.second = hidden;
    query.setQueryItems(items);
    copy.setQuery(query);
  }
  return copy.toString();
}

QString redacted_body(const QByteArray& body)
{
  QString text = QString::fromUtf8(body);
  if (text.trimmed().startsWith(QLatin1Char('{'))) {
    // "name" : "value" members of the secret names.
    static const QRegularExpression member(
        QStringLiteral("(\"(?:token|password|client_secret|refresh_token|code|key|access_token)\"\\s*:\\s*\")"
                       "((?:[^\"\\\\]|\\\\.)*)\""),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(member, QStringLiteral("\\1***\""));
    return text;
  }
  QStringList pairs = text.split(QLatin1Char('&'));
  for (QString& pair : pairs) {
    const int eq = pair.indexOf(QLatin1Char('='));
    if (eq > 0 && is_secret_parameter(QUrl::fromPercentEncoding(pair.left(eq).toUtf8())))
      pair = pair.left(eq + 1) + hidden;
  }
  return pairs.join(QLatin1Char('&'));
}

} // namespace Gavlin

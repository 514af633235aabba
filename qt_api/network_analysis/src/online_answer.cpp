// An answer is parsed once, from its bytes: the error check and the result
// reader share the map (or, for the route task's own one-pass reader, the
// error rule alone), so a large "/solve" answer is not walked three times.
#include "online_answer.h"

#include "qt_api/internal/query_request.h"
#include "qt_api/json_conversion.h"
#include "qt_api/service_text.h"
#include "qt_api/url_query_item.h"

namespace Gavlin {

QUrl operation_request_url(const QString& service_url, const QString& operation, const QVariantMap& fields)
{
  QUrl url(service_url + operation, QUrl::TolerantMode);
  add_url_query_items(url, request_items(fields));
  return url;
}

Connect_message operation_message(const QUrl& url, UserCredentials* credentials, int id)
{
  return Connect_message(id, url, credentials, 1, QByteArray(), QString());
}

ServiceError online_answer_error(bool object, bool error_member, const QByteArray& bytes)
{
  if (error_member) {
    ServiceError error;
    error.fromJson(service_text_of(bytes));
    if (!error.isEmpty())
      return error;
  }
  // A failed exchange, a truncated body or a page that is no JSON object
  // must not read as a solve that found nothing.
  if (!object)
    return ServiceError(-1, QStringLiteral("Invalid response from the network-analysis service."), QString());
  return ServiceError();
}

Online_answer read_online_answer(const QByteArray& bytes)
{
  Online_answer read;
  // Read from the reply's UTF-8 form: a large answer is not decoded into a
  // text only to be encoded again for the parser.
  const bool object = json_utf8_to_variant_map(read.answer, service_utf8_of(bytes));
  read.error = online_answer_error(object, read.answer.contains(QStringLiteral("error")), bytes);
  return read;
}

} // namespace Gavlin

// What the three online network-analysis tasks share about one exchange:
// the request URL of an operation with one query item per request field,
// the request message, and the reading of an answer, which is either the
// service's error, an answer that is no JSON object (an empty body, a
// proxy's page, a connection that failed), or the answer to read.
#pragma once

#include "qt_api/request_records.h"
#include "qt_api/service_error.h"

#include <QUrl>
#include <QVariantMap>

namespace Gavlin {

class UserCredentials;

// service_url followed by operation as text (a trailing "/" doubles), then
// the fields in key order.
QUrl operation_request_url(const QString& service_url, const QString& operation, const QVariantMap& fields);
// A query request of the service: id 0 unless given, kind 1, no body.
Connect_message operation_message(const QUrl& url, UserCredentials* credentials, int id = 0);

struct Online_answer {
  QVariantMap answer;
  // Empty when the answer is to be read.
  ServiceError error;
};

// The service's "error" object when there is one; otherwise the answer,
// unless it is no JSON object, which gives code -1 "Invalid response from
// the network-analysis service.".
Online_answer read_online_answer(const QByteArray& bytes);
// The same error (empty for an answer to read) for a task that reads the
// answer with a reader of its own: whether the bytes read as a JSON object
// and whether it had an "error" member.
ServiceError online_answer_error(bool object, bool error_member, const QByteArray& bytes);

} // namespace Gavlin

// What the online task tests share: the recorded answers of tests/data as
// response bodies, a recorded request's query items decoded (without the
// "f" and "token" items the network manager adds), and the answers that
// are no service answer at all.
#pragma once

#include "local_service.h"
#include "network_test_data.h"
#include "qt_wait_until.h"

#include "qt_api/service_error.h"

#include <QJsonDocument>
#include <QUrlQuery>

#include <functional>

namespace online_test {

using Gavlin_test::Http_request;
using Gavlin_test::Http_response;

inline QByteArray answer(const char* name) { return network_test_data(name).toUtf8(); }

inline QMap<QString, QString> request_fields(const Http_request& request)
{
  QMap<QString, QString> fields;
  for (const auto& item : QUrlQuery(request.query).queryItems(QUrl::FullyDecoded))
    if (item.first != QLatin1String("f") && item.first != QLatin1String("token"))
      fields.insert(item.first, item.second);
  return fields;
}

inline QStringList request_field_names(const Http_request& request)
{
  QStringList names;
  for (const auto& item : QUrlQuery(request.query).queryItems(QUrl::FullyDecoded))
    if (item.first != QLatin1String("f") && item.first != QLatin1String("token"))
      names.append(item.first);
  return names;
}

inline QJsonDocument json_of(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()); }

// Answers that must not read as a solve that found nothing. A failed
// exchange already comes back from the network manager as its own error
// object (the network error's code and text); the rest are answers that
// are no JSON object.
struct Bad_answer {
  const char* label;
  Http_response response;
  bool network_failure;
};

inline const QString invalid_response = QStringLiteral("Invalid response from the network-analysis service.");

inline std::vector<Bad_answer> bad_answers()
{
  Http_response reset;
  reset.fault = Http_response::Fault::reset;
  Http_response truncated = Http_response::json(answer("solve_totals.json"));
  truncated.fault = Http_response::Fault::truncated;
  return {{"empty body", Http_response::json(QByteArray()), false},
          {"not JSON", Http_response::text("<html><body>Proxy error</body></html>"), false},
          {"JSON that is no object", Http_response::json("[1, 2]"), false},
          {"connection reset", reset, true},
          {"connection closed early", truncated, true}};
}

// The error a bad answer must give.
inline ::testing::AssertionResult is_error_of(const Bad_answer& bad, const Gavlin::ServiceError& error)
{
  if (bad.network_failure ? (error.code() > 0 && !error.message().isEmpty())
                          : (error.code() == -1 && error.message() == invalid_response))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << bad.label << ": " << error.code() << " " << error.message().toStdString();
}

} // namespace online_test

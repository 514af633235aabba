// The create answer's end points, the descriptions of the program's
// geoprocessing and geocode services and its JSON error.
#include "service_kinds.h"

#include <QUrl>

namespace Local_server_program {

namespace {

QJsonObject end_point(const QString& type, const QString& url)
{
  return QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("url"), url}};
}

// An absent key gives an empty string, and a key given twice gives its first value. Percent
// escapes are fully decoded, but QUrlQuery leaves a plus sign as it is rather than reading it as a
// space.
QString item(const QUrlQuery& form, const char* key)
{
  return form.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

} // namespace

QString execution_type_text(bool asynchronous)
{
  return asynchronous ? QStringLiteral("wexoExecutionTypeAsynchronous")
                      : QStringLiteral("wexoExecutionTypeSynchronous");
}

// details is an empty array in every answer, so a client can read the key without testing for it.
QJsonObject error_answer(int code, const QString& message)
{
  return QJsonObject{
      {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code},
                                            {QStringLiteral("message"), message},
                                            {QStringLiteral("details"), QJsonArray()}}}};
}

// The order matters to a client that takes the first entry of a type. An editable MapServer with
// stale_first gives MapServer/stale, then MapServer, then FeatureServer.
QJsonArray end_points(const QString& base, const QString& name, const QString& type,
                      const QUrlQuery& form, bool stale_first)
{
  // The name is one path segment of the URL, escaped: requests are decoded
  // once before their path is split, so "x%41y" must come back as itself.
  const QString service = base + QStringLiteral("/services/") +
                          QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('/');
  QJsonArray points;
  if (stale_first)
    points.append(end_point(type, service + type + QStringLiteral("/stale")));
  points.append(end_point(type, service + type));
  // Only the presence of the form item counts here and below, not its value: "editable=" is
  // enough.
  if (type == QLatin1String("MapServer") && form.hasQueryItem(QStringLiteral("editable")))
    points.append(
        end_point(QStringLiteral("FeatureServer"), service + QStringLiteral("FeatureServer")));
  // The drawing map service goes under the same name as the geoprocessing service. description_of
  // tests the same form item to fill resultMapServerName, so the two must change together.
  if (type == QLatin1String("GPServer") && form.hasQueryItem(QStringLiteral("mapserver")))
    points.append(end_point(QStringLiteral("MapServer"), service + QStringLiteral("MapServer")));
  return points;
}

QJsonObject description_of(const QString& name, const QString& type, const QUrlQuery& form)
{
  if (type == QLatin1String("GPServer")) {
    const bool asynchronous = form.hasQueryItem(QStringLiteral("asynchronous"));
    // maximumRecords is 0 when maxRecords is missing or not a whole number, since toInt then gives
    // 0. The other texts taken from the form are empty when their item is missing.
    return QJsonObject{{QStringLiteral("currentVersion"), 10.2},
                       {QStringLiteral("serviceDescription"), name},
                       {QStringLiteral("tasks"), QJsonArray{QStringLiteral("Echo")}},
                       {QStringLiteral("executionType"), execution_type_text(asynchronous)},
                       {QStringLiteral("resultMapServerName"),
                        form.hasQueryItem(QStringLiteral("mapserver")) ? name : QString()},
                       {QStringLiteral("maximumRecords"), item(form, "maxRecords").toInt()},
                       {QStringLiteral("packagePath"), item(form, "filePath")}};
  }
  if (type == QLatin1String("GeocodeServer")) {
    return QJsonObject{{QStringLiteral("currentVersion"), 10.2},
                       {QStringLiteral("serviceDescription"), name},
                       {QStringLiteral("locatorName"), item(form, "locator")},
                       {QStringLiteral("dataPath"), item(form, "filePath")},
                       {QStringLiteral("addressFields"), QJsonArray()},
                       {QStringLiteral("candidateFields"), QJsonArray()}};
  }
  // Type names are compared case-sensitively, so any other spelling ends here too.
  return QJsonObject();
}

} // namespace Local_server_program

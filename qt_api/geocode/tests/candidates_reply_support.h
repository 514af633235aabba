// What the candidates reply tests and the reply's fuzz target compare: a
// reply's results as the walk takes them and as the variant way reads them,
// each result summed up in one text.
#pragma once

#include "candidates_reply_reader.h"

#include "qt_api/json_conversion.h"
#include "qt_api/locator_geocode_result.h"
#include "qt_api/service_text.h"

namespace candidates_reply_test {

using namespace Gavlin;

inline QString summary(const LocatorGeocodeResult& r)
{
  QString out = r.address() + QLatin1Char('|') + QString::number(r.score()) + QLatin1Char('|');
  const Point at = r.location();
  out += at.isEmpty() ? QStringLiteral("-")
                      : QString::number(at.x(), 'g', 17) + QLatin1Char(',') + QString::number(at.y(), 'g', 17);
  out += QLatin1Char('|');
  const Envelope extent = r.extent();
  if (!extent.isEmpty())
    out += QString::number(extent.xMin()) + QLatin1Char(',') + QString::number(extent.yMax());
  out += QLatin1Char('|');
  const auto attributes = r.attributes();
  for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
    out += it.key() + QLatin1Char('=') + it.value() + QLatin1Char(';');
  return out + QLatin1Char('|') + QString::number(r.spatialReference().wkid());
}

inline QStringList summaries(const QList<LocatorGeocodeResult*>& results)
{
  QStringList out;
  for (const LocatorGeocodeResult* r : results)
    out.append(summary(*r));
  return out;
}

// The reply's results as the variant way reads them: the reply's text as
// the locator decodes it, each non-empty object of the list read by a
// result from its own text.
inline QStringList variant_way(const QByteArray& reply, const QString& list_name, QVariantMap& reference)
{
  QVariantMap map;
  json_utf8_to_variant_map(map, service_utf8_of(reply));
  reference = map.value(QStringLiteral("spatialReference")).toMap();
  QStringList out;
  for (const QVariant& element : map.value(list_name).toList()) {
    const QVariantMap object = element.toMap();
    if (object.isEmpty())
      continue;
    LocatorGeocodeResult result;
    result.fromJson(variant_map_to_json(object));
    out.append(summary(result));
  }
  return out;
}

struct Taken {
  bool taken = false;
  QStringList results;
  QVariantMap reference;
};

inline Taken take(Candidates_reply_reader& reader, const QByteArray& reply)
{
  Taken out;
  QList<LocatorGeocodeResult*> results;
  out.taken = reader.take(reply, results, out.reference);
  out.results = summaries(results);
  qDeleteAll(results);
  return out;
}

} // namespace candidates_reply_test

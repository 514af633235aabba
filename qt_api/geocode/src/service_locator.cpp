// The online locator: one blocking request per operation to a geocode
// service, its reply read into results or reported as an error.
#include "qt_api/service_locator.h"

#include "candidates_reply_reader.h"
#include "locator_impl.h"
#include "number_text.h"

#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/json_conversion.h"
#include "qt_api/service_text.h"
#include "qt_api/torvik_runtime.h"
#include "qt_api/url_query_item.h"
#include "qt_api/user_credentials.h"

#include <QMutex>
#include <QUrl>

#include <string_view>

namespace Gavlin {

using namespace std::string_view_literals;

namespace {

const QString object_id_key = QStringLiteral("OBJECTID");

QString out_fields_text(const QStringList& fields)
{
  return fields.isEmpty() ? QStringLiteral("*") : fields.join(QLatin1Char(','));
}

void append_out_sr(QList<QPair<QString, QString>>& items, const SpatialReference& sr)
{
  if (!sr.isEmpty())
    items.append({QStringLiteral("outSR"), QString::number(sr.wkid())});
}

void add_out_sr(QUrl& url, const SpatialReference& sr)
{
  QList<QPair<QString, QString>> items;
  append_out_sr(items, sr);
  if (!items.isEmpty())
    add_url_query_items(url, items);
}

// The "addresses" item of a batch: every address as the attributes of
// one record. Only the exact key "OBJECTID" gives a record its id; the
// others get running numbers, and keys that differ from it only in case
// are left out, since the service would read them as a second id.
// Written straight into the text, members in key order as the variant map
// writer would put them, without a variant map made per address.
QString batch_addresses_json(const QList<QMap<QString, QString>>& addresses)
{
  // Room for the whole text as written when nothing needs escaping, so
  // that a long batch is not copied again each time the text grows.
  int size = 16;
  for (const auto& address : addresses) {
    size += 40;
    for (auto it = address.cbegin(); it != address.cend(); ++it)
      size += it.key().size() + it.value().size() + 6;
  }
  QString out;
  out.reserve(size);
  out += QLatin1String("{\"records\":[");
  int next_id = 0;
  for (int i = 0; i < addresses.size(); ++i) {
    const QMap<QString, QString>& address = addresses.at(i);
    if (i)
      out += QLatin1Char(',');
    out += QLatin1String("{\"attributes\":{");
    const auto id = address.constFind(object_id_key);
    const int object_id = id != address.cend() ? id.value().toInt() : next_id++;
    bool id_written = false;
    bool first = true;
    const auto write_id = [&] {
      if (!first)
        out += QLatin1Char(',');
      first = false;
      append_json_key(out, QLatin1String("OBJECTID"));
      append_json_value(out, QVariant(object_id));
      id_written = true;
    };
    for (auto it = address.cbegin(); it != address.cend(); ++it) {
      if (it.key().compare(object_id_key, Qt::CaseInsensitive) == 0)
        continue;
      if (!id_written && object_id_key < it.key())
        write_id();
      if (!first)
        out += QLatin1Char(',');
      first = false;
      append_json_key(out, it.key());
      append_json_value(out, QVariant(it.value()));
    }
    if (!id_written)
      write_id();
    out += QLatin1String("}}");
  }
  out += QLatin1String("]}");
  return out;
}

// A reply parsed once from its bytes' UTF-8 form when it reads whole and
// has no "error" member, which is what a service answers nearly always.
// Any other reply keeps its text instead, for the error check and the
// reading that the text alone has always had.
struct Service_reply {
  bool parsed = false;
  QVariantMap map;
  QString text;
};

Service_reply reply_of(const QByteArray& bytes)
{
  Service_reply reply;
  reply.parsed =
      json_utf8_to_variant_map(reply.map, service_utf8_of(bytes)) && !reply.map.contains(QStringLiteral("error"));
  if (!reply.parsed) {
    reply.map.clear();
    reply.text = service_text_of(bytes);
  }
  return reply;
}

Service_reply fetch_reply(const QUrl& request, UserCredentials* credentials)
{
  return reply_of(fetch_service_bytes(request, credentials));
}

} // namespace

class Service_locator_impl : public Locator_impl {
public:
  Service_locator_impl(const QString& service_url, UserCredentials* given)
      : url(service_url), credentials(given ? given : new UserCredentials(this))
  {
  }

  LocatorServiceInfo locator_service_info() override
  {
    const QString reply = fetch_service_text(QUrl(url, QUrl::TolerantMode), credentials);
    LocatorServiceInfo info;
    if (const ServiceError error = error_of(reply); !error.isEmpty()) {
      emit geocode_error(error.message(), error);
      return info;
    }
    info.fromJson(reply);
    return info;
  }

  QList<LocatorGeocodeResult*> geocode_and_wait(const QMap<QString, QString>& address_fields,
                                                const QStringList& out_fields, const SpatialReference& out_sr) override
  {
    QUrl request = operation_url(QStringLiteral("/findAddressCandidates"));
    // The items in one query text, written and parsed once.
    QList<QPair<QString, QString>> items;
    items.reserve(address_fields.size() + 2);
    for (auto it = address_fields.cbegin(); it != address_fields.cend(); ++it)
      items.append({it.key(), it.value()});
    items.append({QStringLiteral("outFields"), out_fields_text(out_fields)});
    append_out_sr(items, out_sr);
    add_url_query_items(request, items);
    ServiceError error;
    const auto results = fetch_candidates(request, "candidates"sv, error);
    if (!error.isEmpty()) {
      emit geocode_error(error.message(), error);
      emit geocode_error(error);
      return {};
    }
    emit geocode_complete(results);
    return results;
  }

  BatchGeocodeResult* batch_geocode_and_wait(const QList<QMap<QString, QString>>& addresses,
                                             const SpatialReference& out_sr) override
  {
    QUrl request = operation_url(QStringLiteral("/geocodeAddresses"));
    add_url_query_item(request, QStringLiteral("addresses"), batch_addresses_json(addresses));
    add_out_sr(request, out_sr);
    Service_reply reply = fetch_reply(request, credentials);
    if (const ServiceError error = error_of(reply); !error.isEmpty()) {
      emit geocode_error(error.message(), error);
      emit batch_geocode_error(error);
      return nullptr;
    }
    auto* result = new BatchGeocodeResult(nullptr);
    result->read_map(reply.map);
    hand_over(result);
    const QList<LocatorGeocodeResult*> locations = result->locations();
    for (LocatorGeocodeResult* location : locations)
      hand_over(location);
    emit batch_geocode_complete(result);
    return result;
  }

  QList<LocatorGeocodeResult*> find_and_wait(const LocatorFindParameters& parameters) override
  {
    if (parameters.isEmpty())
      return {};
    QUrl request = operation_url(QStringLiteral("/find"));
    const auto fields = parameters.generateRequestParams();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
      add_url_query_item(request, it.key(), request_item_text(it.value()));
    ServiceError error;
    const auto results = fetch_candidates(request, "locations"sv, error);
    if (!error.isEmpty()) {
      emit geocode_error(error.message(), error);
      emit find_error(error);
      return {};
    }
    emit find_complete(results);
    return results;
  }

  LocatorReverseGeocodeResult* reverse_geocode_and_wait(const Point& point, double distance,
                                                        const SpatialReference& out_sr) override
  {
    QUrl request = operation_url(QStringLiteral("/reverseGeocode"));
    // Coordinates and distance as texts that read back exactly: rounded
    // ones would move the query by as much as the rounding step.
    const QString location = point.spatialReference().isEmpty()
                                 ? exact_number_text(point.x()) + QLatin1Char(',') + exact_number_text(point.y())
                                 : GeometryEngine::geometryToJson(point);
    add_url_query_item(request, QStringLiteral("location"), location);
    add_url_query_item(request, QStringLiteral("distance"), exact_number_text(distance));
    add_out_sr(request, out_sr);
    const QString reply = fetch_service_text(request, credentials);
    if (const ServiceError error = error_of_text(reply); !error.isEmpty()) {
      emit geocode_error(error.message(), error);
      emit reverse_geocode_error(error);
      return nullptr;
    }
    auto* result = new LocatorReverseGeocodeResult(nullptr);
    result->fromJson(reply);
    hand_over(result);
    emit reverse_geocode_complete(result);
    return result;
  }

  const QString url;
  UserCredentials* const credentials;

private:
  QUrl operation_url(const QString& path) const { return QUrl(url + path, QUrl::TolerantMode); }

  QMutex reference_mutex_;
  bool reference_made_ = false;
  int reference_wkid_ = 0;
  SpatialReference reference_;

  static ServiceError error_of(const QString& reply)
  {
    ServiceError error;
    error.fromJson(reply);
    return error;
  }

  // An answer that holds no JSON object at all (an empty body, a page of
  // HTML, an object cut off before its first member, null or an array) is
  // no answer of the service: reading it as one would report nothing found,
  // or a result of no place. A reply read in part, such as one nesting
  // deeper than the reader goes after its results, still counts by what was
  // read of it.
  static ServiceError invalid_reply_error()
  {
    return ServiceError(-1, QStringLiteral("Invalid response from the geocode service."), QString());
  }

  // The error of a reply read from its text only.
  static ServiceError error_of_text(const QString& reply)
  {
    ServiceError error = error_of(reply);
    if (!error.isEmpty())
      return error;
    QVariantMap map;
    if (!json_to_variant_map(map, reply) && map.isEmpty())
      return invalid_reply_error();
    return error;
  }

  // A parsed reply has no error; the text of another is checked, and what
  // it holds besides an error is then read from it as a map.
  static ServiceError error_of(Service_reply& reply)
  {
    if (reply.parsed)
      return ServiceError();
    ServiceError error = error_of(reply.text);
    if (error.isEmpty() && !json_to_variant_map(reply.map, reply.text) && reply.map.isEmpty())
      return invalid_reply_error();
    return error;
  }

  // A reply's reference is made from its well-known id alone (as
  // SpatialReference::fromJson reads it), and making one costs far more
  // than a request's other reading: the last one is kept.
  SpatialReference reference_of(const QVariantMap& sr_object)
  {
    const int wkid = variant_to_int(sr_object.value(QStringLiteral("wkid")));
    {
      const QMutexLocker lock(&reference_mutex_);
      if (reference_made_ && wkid == reference_wkid_)
        return reference_;
    }
    SpatialReference sr;
    sr.fromJson(variant_map_to_json(sr_object));
    const QMutexLocker lock(&reference_mutex_);
    reference_made_ = true;
    reference_wkid_ = wkid;
    reference_ = sr;
    return sr;
  }

  // The results of a candidates or locations reply, read straight from
  // its text; a reply that reader leaves (one with an error, or text that
  // does not read whole) is read as its variant map.
  QList<LocatorGeocodeResult*> fetch_candidates(const QUrl& request, std::string_view list_name, ServiceError& error)
  {
    Candidates_reply_reader reader(list_name);
    const QByteArray bytes = fetch_service_bytes(request, credentials, QString(), &reader);
    QList<LocatorGeocodeResult*> results;
    QVariantMap sr_object;
    if (!reader.take(bytes, results, sr_object)) {
      Service_reply reply = reply_of(bytes);
      error = error_of(reply);
      if (!error.isEmpty())
        return {};
      sr_object = reply.map.value(QStringLiteral("spatialReference")).toMap();
      const QString list = QString::fromLatin1(list_name.data(), static_cast<int>(list_name.size()));
      for (const QVariant& element : reply.map.value(list).toList()) {
        const QVariantMap object = element.toMap();
        if (object.isEmpty())
          continue;
        auto* result = new LocatorGeocodeResult(nullptr);
        result->read_map(object);
        results.append(result);
      }
    }
    SpatialReference sr;
    if (!sr_object.isEmpty())
      sr = reference_of(sr_object);
    for (LocatorGeocodeResult* result : results) {
      if (!sr.isEmpty())
        result->setSpatialReference(sr);
      hand_over(result);
    }
    return results;
  }
};

ServiceLocator::ServiceLocator(QObject* parent) : Locator(new Service_locator_impl(QString(), nullptr), parent)
{
  initConnections();
}

ServiceLocator::ServiceLocator(const QString& url, QObject* parent) : ServiceLocator(url, nullptr, parent) {}

ServiceLocator::ServiceLocator(const QString& url, UserCredentials* credentials, QObject* parent)
    : Locator((TorvikRuntime::initialize(), new Service_locator_impl(url, credentials)), parent)
{
  initConnections();
}

ServiceLocator::~ServiceLocator() = default;

namespace {
Service_locator_impl* service_impl(Locator_impl* impl) { return static_cast<Service_locator_impl*>(impl); }
} // namespace

QString ServiceLocator::url() const { return service_impl(impl())->url; }
UserCredentials* ServiceLocator::credentials() const { return service_impl(impl())->credentials; }

LocatorServiceInfo ServiceLocator::locatorServiceInfo() const { return impl()->locator_service_info(); }
QList<LocatorGeocodeResult*> ServiceLocator::geocodeAndWait(const QMap<QString, QString>& addressFields,
                                                            const QStringList& outFields,
                                                            const SpatialReference& outSR) const
{
  return impl()->geocode_and_wait(addressFields, outFields, outSR);
}
BatchGeocodeResult* ServiceLocator::batchGeocodeAndWait(const QList<QMap<QString, QString>>& addresses,
                                                        const SpatialReference& outSR) const
{
  return impl()->batch_geocode_and_wait(addresses, outSR);
}
QList<LocatorGeocodeResult*> ServiceLocator::findAndWait(const LocatorFindParameters& parameters) const
{
  return impl()->find_and_wait(parameters);
}
LocatorReverseGeocodeResult* ServiceLocator::reverseGeocodeAndWait(const Point& point, const double& distance,
                                                                   const SpatialReference& outSR) const
{
  return impl()->reverse_geocode_and_wait(point, distance, outSR);
}

} // namespace Gavlin

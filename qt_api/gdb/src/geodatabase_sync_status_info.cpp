// A replica job's state read from a service reply or a saved status, and
// written back in the same form.
#include "qt_api/geodatabase_sync_status_info.h"

#include "qt_api/json_conversion.h"

#include <QVariantList>

#include <cmath>

namespace Gavlin {

namespace {

// In enumeration order.
const char* const status_names[] = {"Pending",
                                    "InProgress",
                                    "UploadingDelta",
                                    "Completed",
                                    "Cancelled",
                                    "Failed",
                                    "FailedImportChanges",
                                    "ExportChanges",
                                    "ExportingData",
                                    "ExportingSnapshot",
                                    "ExportAttachments",
                                    "ImportAttachments",
                                    "ProvisioningReplica",
                                    "UnRegisteringReplica",
                                    "CompletedWithErrors"};
// Indexed by the enumeration's value, as status_names is. The two response type converters below
// stop at 3, the last index here, so a new name needs both bounds raised with it.
const char* const response_type_names[] = {"wexoReplicaResponseTypeData", "wexoReplicaResponseTypeInfo",
                                           "wexoReplicaResponseTypeEdits", "wexoReplicaResponseTypeNoEdits"};

// A missing key gives a null QDateTime, the state isEmpty() takes for a time that was never set.
QDateTime time_of(const QVariantMap& map, const QString& key)
{
  const auto found = map.constFind(key);
  return found == map.constEnd() ? QDateTime() : variant_to_date_time(*found);
}

// An unset or invalid time is written as 0, so the saved form holds a number under each time key.
qint64 millis_of(const QDateTime& time) { return time.isValid() ? time.toMSecsSinceEpoch() : 0; }

// A replica's server generation counts up from 0. A reply without one reads
// as 0; so does one whose value is no whole number in that range (a
// negative one, a fraction, one past 64 bits), which the writer, leaving
// negative generations out, would otherwise turn into that 0 only on the
// second round.
qint64 generation_of(const QVariant& value)
{
  // QVariantMap::value() returns an invalid QVariant for a missing key, so this is the reply
  // without a generation.
  if (!value.isValid())
    return 0;
  // Doubles are checked apart because toLongLong() would round them: 7.5 would pass as 8, where
  // here it reads as 0 and 7.0 as 7.
  if (value.type() == QVariant::Double) {
    const double d = value.toDouble();
    // The bound is 2^63, one past the largest qint64. That largest value has no exact double, so
    // the comparison is a strict less-than against the power of two, made before the cast, which
    // would be undefined from there on. NaN fails the first comparison and gives 0.
    return d >= 0 && d < 9223372036854775808.0 && d == std::floor(d) ? static_cast<qint64>(d) : 0;
  }
  // Integers and numeric text come here: "12" gives 12, while "abc" clears ok and gives 0.
  bool ok = false;
  const qint64 generation = value.toLongLong(&ok);
  return ok && generation >= 0 ? generation : 0;
}

} // namespace

GeodatabaseSyncStatusInfo::GeodatabaseSyncStatusInfo() = default;
GeodatabaseSyncStatusInfo::GeodatabaseSyncStatusInfo(const GeodatabaseSyncStatusInfo& other) = default;
GeodatabaseSyncStatusInfo::GeodatabaseSyncStatusInfo(GeodatabaseSyncStatusInfo&& other) noexcept = default;
GeodatabaseSyncStatusInfo& GeodatabaseSyncStatusInfo::operator=(const GeodatabaseSyncStatusInfo& other) = default;
GeodatabaseSyncStatusInfo& GeodatabaseSyncStatusInfo::operator=(GeodatabaseSyncStatusInfo&& other) noexcept = default;
GeodatabaseSyncStatusInfo::~GeodatabaseSyncStatusInfo() = default;

QString GeodatabaseSyncStatusInfo::geodatabaseName() const { return impl_.read().geodatabase_name; }
QDateTime GeodatabaseSyncStatusInfo::submissionTime() const { return impl_.read().submission_time; }
QDateTime GeodatabaseSyncStatusInfo::lastUpdatedTime() const { return impl_.read().last_updated_time; }
GeodatabaseStatus GeodatabaseSyncStatusInfo::status() const { return impl_.read().status; }
QString GeodatabaseSyncStatusInfo::resultsUrl() const { return impl_.read().results_url; }
QString GeodatabaseSyncStatusInfo::updateUrl() const { return impl_.read().update_url; }
void GeodatabaseSyncStatusInfo::setUpdateUrl(const QString& url) { impl_.write().update_url = url; }
GeodatabaseResponseType GeodatabaseSyncStatusInfo::responseType() const { return impl_.read().response_type; }
void GeodatabaseSyncStatusInfo::setResponseType(GeodatabaseResponseType type) { impl_.write().response_type = type; }
qint64 GeodatabaseSyncStatusInfo::replicaServerGen() const { return impl_.read().replica_server_generation; }
// Returns the map by value, so a caller changing it leaves this status as it was.
QMap<int, qint64> GeodatabaseSyncStatusInfo::layerServerGens() const { return impl_.read().layer_server_generations; }
QString GeodatabaseSyncStatusInfo::jobId() const { return impl_.read().job_id; }
void GeodatabaseSyncStatusInfo::setJobId(const QString& id) { impl_.write().job_id = id; }
qint64 GeodatabaseSyncStatusInfo::deltaSize() const { return impl_.read().delta_size; }
qint64 GeodatabaseSyncStatusInfo::deltaUploadProgress() const { return impl_.read().delta_upload_progress; }

// Status and response type don't count: an object with nothing but a response type set is still
// empty. The generation must be -1, and generation_of() gives 0 or more, so a status filled by
// fromJson() is not empty even when the reply held no known key.
bool GeodatabaseSyncStatusInfo::isEmpty() const
{
  const Geodatabase_sync_status_info_impl& d = impl_.read();
  return d.geodatabase_name.isEmpty() && d.replica_id.isEmpty() && d.results_url.isEmpty() && d.update_url.isEmpty() &&
         d.job_id.isEmpty() && d.submission_time.isNull() && d.last_updated_time.isNull() &&
         d.replica_server_generation == -1 && d.layer_server_generations.isEmpty() && d.delta_size == 0 &&
         d.delta_upload_progress == 0;
}

void GeodatabaseSyncStatusInfo::clear() { impl_.write() = Geodatabase_sync_status_info_impl(); }

// Overwrites the earlier state field by field; a key the reply lacks resets its field instead of
// keeping the old value. The delta size and upload progress are the exception: they are not read
// here and stay as they were.
void GeodatabaseSyncStatusInfo::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  Geodatabase_sync_status_info_impl& d = impl_.write();
  d.geodatabase_name = map.value(QStringLiteral("replicaName")).toString();
  d.replica_id = map.value(QStringLiteral("replicaID")).toString();
  d.replica_server_generation = generation_of(map.value(QStringLiteral("replicaServerGen")));
  // insert() replaces only equal ids, so without this the layers of an earlier reply would remain
  // among the new ones.
  d.layer_server_generations.clear();
  for (const QVariant& entry : map.value(QStringLiteral("layerServerGens")).toList()) {
    const QVariantMap layer = entry.toMap();
    const QVariant id = layer.value(QStringLiteral("id"));
    const QVariant generation = layer.value(QStringLiteral("serverGen"));
    // The id goes through text, so 3 and "3" both give key 3. A missing id or generation becomes
    // -1, and of several entries with the same key the last one stays.
    d.layer_server_generations.insert(id.isValid() ? id.toString().toInt() : -1,
                                      generation.isValid() ? variant_to_qint64(generation) : -1);
  }
  d.submission_time = time_of(map, QStringLiteral("submissionTime"));
  d.last_updated_time = time_of(map, QStringLiteral("lastUpdatedTime"));
  d.status = GeodatabaseStatus::Pending;
  // An unknown word also ends as Pending, through statusFromString().
  if (map.contains(QStringLiteral("status")))
    d.status = statusFromString(map.value(QStringLiteral("status")).toString());
  d.results_url = map.value(QStringLiteral("resultUrl")).toString();
  d.update_url = map.value(QStringLiteral("updateUrl")).toString();
  d.response_type = GeodatabaseResponseType::Data;
  if (map.contains(QStringLiteral("responseType")))
    d.response_type = responseTypeFromString(map.value(QStringLiteral("responseType")).toString());
  d.job_id = map.value(QStringLiteral("jobId")).toString();
  // These two checks follow the status word because they override it: "InProgress" beside an error
  // reads as Failed. The success key comes last and wins over both, so changing the order changes
  // the result.
  if (map.contains(QStringLiteral("error")))
    d.status = GeodatabaseStatus::Failed;
  if (map.contains(QStringLiteral("success")))
    d.status = GeodatabaseStatus::Completed;
}

// run_generate_ resumes a job from this text in the recovery folder, so the update URL and job id
// written here must read back through fromJson() under the same keys.
QString GeodatabaseSyncStatusInfo::toJson() const
{
  const Geodatabase_sync_status_info_impl& d = impl_.read();
  QVariantMap map;
  map.insert(QStringLiteral("responseType"), responseTypeToString(d.response_type));
  if (d.replica_server_generation >= 0)
    map.insert(QStringLiteral("replicaServerGen"), d.replica_server_generation);
  if (!d.layer_server_generations.isEmpty()) {
    QVariantList layers;
    for (auto it = d.layer_server_generations.constBegin(); it != d.layer_server_generations.constEnd(); ++it) {
      QVariantMap layer;
      // Written as text, which the reader accepts as it does a number.
      layer.insert(QStringLiteral("id"), QString::number(it.key()));
      layer.insert(QStringLiteral("serverGen"), it.value());
      layers.append(layer);
    }
    map.insert(QStringLiteral("layerServerGens"), layers);
  }
  // From here the keys are written even when their values are empty; an empty text reads back the
  // same as a missing key.
  map.insert(QStringLiteral("resultUrl"), d.results_url);
  map.insert(QStringLiteral("replicaName"), d.geodatabase_name);
  map.insert(QStringLiteral("replicaID"), d.replica_id);
  map.insert(QStringLiteral("submissionTime"), millis_of(d.submission_time));
  map.insert(QStringLiteral("lastUpdatedTime"), millis_of(d.last_updated_time));
  map.insert(QStringLiteral("status"), statusToString(d.status));
  map.insert(QStringLiteral("updateUrl"), d.update_url);
  map.insert(QStringLiteral("jobId"), d.job_id);
  // The upload figures are written only while a delta is being uploaded.
  if (d.status == GeodatabaseStatus::UploadingDelta) {
    map.insert(QStringLiteral("deltaSize"), d.delta_size);
    map.insert(QStringLiteral("deltaUploadProgress"), d.delta_upload_progress);
  }
  return variant_map_to_json(map);
}

// Value 0 and anything outside the table give "Pending", so a stray value cast to the enumeration
// never indexes past the names.
QString GeodatabaseSyncStatusInfo::statusToString(GeodatabaseStatus status)
{
  const int value = static_cast<int>(status);
  return QString::fromLatin1(value >= 1 && value <= 14 ? status_names[value] : status_names[0]);
}

// The match is exact and case-sensitive: "Completed" gives its value, "completed" falls through to
// Pending. The bound 14 is the last index of status_names and must move with it.
GeodatabaseStatus GeodatabaseSyncStatusInfo::statusFromString(const QString& text)
{
  for (int value = 0; value <= 14; ++value)
    if (text == QLatin1String(status_names[value]))
      return static_cast<GeodatabaseStatus>(value);
  return GeodatabaseStatus::Pending;
}

// Unlike a status, a value out of range gives an empty string, which responseTypeFromString()
// turns into Data.
QString GeodatabaseSyncStatusInfo::responseTypeToString(GeodatabaseResponseType type)
{
  const int value = static_cast<int>(type);
  return value >= 0 && value <= 3 ? QString::fromLatin1(response_type_names[value]) : QString();
}

// create_replica passes the reply's text unchecked, so a missing or unknown type arrives here and
// becomes Data.
GeodatabaseResponseType GeodatabaseSyncStatusInfo::responseTypeFromString(const QString& text)
{
  for (int value = 0; value <= 3; ++value)
    if (text == QLatin1String(response_type_names[value]))
      return static_cast<GeodatabaseResponseType>(value);
  return GeodatabaseResponseType::Data;
}

} // namespace Gavlin

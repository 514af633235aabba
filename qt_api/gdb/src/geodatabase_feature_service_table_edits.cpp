// A feature service table's local edits sent to the service: one
// applyEdits form for the features, one request per attachment edit, and
// the acknowledgement that tells the cache which rows the service took
// (under which ids) and which stay pending. Attachments the cache does
// not hold yet are read from the service.
#include "geodatabase_feature_service_table_impl.h"

#include "geodatabase_attachment_impl.h"
#include "geodatabase_edit_error_impl.h"
#include "geodatabase_helpers.h"

#include "qt_api/feature.h"
#include "qt_api/geodatabase_attachment.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/feature_edit_results.h"
#include "qt_api/internal/reply_size_limit.h"
#include "qt_api/json_conversion.h"
#include "qt_api/network_manager.h"
#include "qt_api/request_records.h"
#include "qt_api/internal/utf8_text.h"

#include "geodatabase/database.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/sync_utility.h"
#include "geodatabase/table.h"

#include "common/json_parser.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QStringList>
#include <QUrlQuery>
#include <QtConcurrent>

#include <memory>

namespace Gavlin {

namespace {

using Difference_type = Wexo_ostrel::Geodatabase::Difference_cursor::Difference_type;

const QString no_url = QStringLiteral("Service URL undefined");
const QString read_only_table = QStringLiteral("Table has read only privileges");
const QString unable_to_acknowledge = QStringLiteral("Unable to acknowledge upload");

// The one result an attachment request answers with. Delete requests list
// one result per id sent, and this table sends one id per request.
FeatureEditResult attachment_result(const QVariantMap& answer, const QString& key)
{
  const QVariant value = answer.value(key);
  // Add and update requests answer with an object under the key, which toMap reads. A list, as in
  // {"deleteAttachmentResults":[{"objectId":7,"success":true}]}, gives an empty map here, and its
  // first item is taken below.
  QVariantMap object = value.toMap();
  if (value.type() == QVariant::List && !value.toList().isEmpty())
    object = value.toList().first().toMap();
  // Without an object the result keeps its default state, which send_attachment_edit_ handles as
  // an edit not done if isSuccess says so.
  FeatureEditResult result;
  if (!object.isEmpty())
    result.fromJson(variant_map_to_json(object));
  return result;
}

// A missing or unreadable value gives 0, as QVariant converts it.
qint64 row_id(const QVariantMap& row, const char* key) { return row.value(QLatin1String(key)).toLongLong(); }

bool same_origin(const QUrl& a, const QUrl& b)
{
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
         a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
             b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// The service's error in an answer, or one made from the HTTP status when
// the answer is no success and names no error of its own.
ServiceError download_error(QNetworkReply* reply, const QByteArray& body)
{
  // The body is looked at before the status, because an error can come as JSON inside an answer
  // with status 200.
  ServiceError error;
  error.fromJson(QString::fromUtf8(body));
  if (!error.isEmpty())
    return error;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status >= 200 && status < 300 && reply->error() == QNetworkReply::NoError) {
    // A file cut off early is no copy of the attachment.
    const QString shortfall = reply_body_shortfall(reply, body.size());
    if (!shortfall.isEmpty())
      return ServiceError(QNetworkReply::RemoteHostClosedError, shortfall, QString());
    // The error is empty here, which the caller takes as success.
    return error;
  }
  const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  // With no HTTP answer the status attribute is missing and reads as 0, so the code becomes -1 and
  // the text is Qt's own description. A 404 gives code 404 and the reason phrase the server sent.
  return ServiceError(status > 0 ? status : -1, reason.isEmpty() ? reply->errorString() : reason, QString());
}

} // namespace

// --- Feature edits.

QString Geodatabase_feature_service_table_impl::adds_field(const QList<Feature*>& adds, QList<qint64>& sent_ids) const
{
  // Geometries are written in the table's spatial reference. The texts are joined into one JSON
  // array, such as [{...},{...}], and the local ids are gathered in sent_ids, so that a request
  // that fails as a whole can mark them as failed.
  const SpatialReference reference = spatial_reference();
  const QString id_field = layer_info ? layer_info->objectIdField() : QString();
  QStringList texts;
  for (const Feature* feature : adds) {
    if (!feature)
      continue;
    const QString text = feature->toJson(reference);
    if (!text.isEmpty())
      texts.append(text);
    sent_ids.append(feature->attributeValue(id_field).toLongLong());
  }
  return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Builds the JSON array of changed features from attributes and, where the layer permits it,
// geometry. Each text is put together here and not by Feature::toJson, so that the geometry can be
// left out.
QString Geodatabase_feature_service_table_impl::updates_field(const QList<Feature*>& updates,
                                                              QList<qint64>& sent_ids) const
{
  const bool geometry_allowed = layer_info && layer_info->isAllowGeometryUpdates();
  const QString id_field = layer_info ? layer_info->objectIdField() : QString();
  QStringList texts;
  for (const Feature* feature : updates) {
    if (!feature)
      continue;
    QVariantMap entry;
    const QVariantMap attributes = feature->attributes();
    if (!attributes.isEmpty())
      entry.insert(QStringLiteral("attributes"), attributes);
    const Geometry geometry = feature->geometry();
    QVariantMap shape;
    // The last condition also does work: it fills shape from the geometry's JSON. The cheaper
    // tests stand before it, so nothing is converted for a layer that refuses geometry updates,
    // and the attributes then go alone.
    if (geometry_allowed && !geometry.isEmpty() && json_to_variant_map(shape, GeometryEngine::geometryToJson(geometry)))
      entry.insert(QStringLiteral("geometry"), shape);
    const QString text = variant_map_to_json(entry);
    if (!text.isEmpty())
      texts.append(text);
    sent_ids.append(feature->attributeValue(id_field).toLongLong());
  }
  return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Gives plain ids joined by commas, with no brackets around them. A negative id is neither sent
// nor noted in sent_ids: 4, -1 and 9 give "4,9".
QString Geodatabase_feature_service_table_impl::deletes_field(const QList<qint64>& deletes, QList<qint64>& sent_ids)
{
  QStringList ids;
  for (const qint64 id : deletes) {
    if (id < 0)
      continue;
    ids.append(QString::number(id));
    sent_ids.append(id);
  }
  return ids.join(QLatin1Char(','));
}

// Collects the pending edits on the calling thread and leaves the request to a worker. A refusal
// does not return a value; it comes as apply_feature_edits_complete with an empty list and a text.
void Geodatabase_feature_service_table_impl::apply_feature_edits()
{
  const auto refuse = [this](const QString& text) { emit apply_feature_edits_complete({}, text); };
  if (url.isEmpty())
    return refuse(no_url);
  if (read_only)
    return refuse(read_only_table);
  QList<qint64> added_ids;
  QList<qint64> updated_ids;
  QList<qint64> deleted_ids;
  // The three reads share one catch, so a failure in any of them refuses the whole upload before
  // anything is sent.
  try {
    added_ids = edited_ids(Difference_type::inserts);
    updated_ids = edited_ids(Difference_type::updates);
    deleted_ids = edited_ids(Difference_type::deletes);
  } catch (...) {
    return refuse(QStringLiteral("The pending edits could not be read: ") + current_exception_reason());
  }
  if (added_ids.isEmpty() && updated_ids.isEmpty() && deleted_ids.isEmpty())
    return refuse(QStringLiteral("No pending edits available"));
  // The features are read here and owned by the worker, which deletes them.
  QList<Feature*> adds;
  for (const qint64 id : added_ids)
    adds.append(feature(id, {}));
  QList<Feature*> updates;
  for (const qint64 id : updated_ids)
    updates.append(feature(id, {}));
  for (Feature* each : adds + updates) {
    if (each) {
      // Qt will not move an object that has a parent, and an object can be moved away just from
      // the thread it lives on, so both steps are done before the worker starts. With no thread of
      // its own, the feature gets no events while the worker reads and deletes it.
      each->setParent(nullptr);
      each->moveToThread(nullptr);
    }
  }
  // The lists are captured by value, which copies the pointers and not the features. They are
  // deleted after the call that reads them; a null entry, where a feature could not be read, is
  // harmless to qDeleteAll.
  workers.add_future(QtConcurrent::run([this, adds, updates, deleted_ids] {
    apply_feature_edits_(adds, updates, deleted_ids);
    qDeleteAll(adds);
    qDeleteAll(updates);
  }));
}

// Runs on a worker and blocks it for the request. It sorts the answer into an Upload_record,
// accepted rows with their service ids and failed rows, then gives that record to acknowledge_ and
// reports the outcome by signal.
void Geodatabase_feature_service_table_impl::apply_feature_edits_(const QList<Feature*>& adds,
                                                                  const QList<Feature*>& updates,
                                                                  const QList<qint64>& deletes)
{
  const std::shared_ptr<Data_source> source = data_source_;
  Upload_record upload;
  // Without a data source the name stays empty; start_upload_ then answers -1, and acknowledge_
  // reports that it could not acknowledge.
  upload.table = source ? source->get_table_name() : std::string();
  QUrlQuery form;
  form.addQueryItem(QStringLiteral("f"), QStringLiteral("json"));
  // The generation is fixed before the request goes out and is handed back with the
  // acknowledgement, which ties the two together.
  upload.generation = start_upload_(upload.table);
  QList<qint64> sent_ids;
  // QUrlQuery leaves a "+" as it is, and a form reader would turn it into a space. Encoding the
  // text beforehand sends "a+b" as "a%2Bb", and an encoded sequence is not encoded a second time.
  const auto encoded = [](const QString& text) { return QString::fromUtf8(QUrl::toPercentEncoding(text)); };
  if (!adds.isEmpty())
    form.addQueryItem(QStringLiteral("adds"), encoded(adds_field(adds, sent_ids)));
  if (!updates.isEmpty())
    form.addQueryItem(QStringLiteral("updates"), encoded(updates_field(updates, sent_ids)));
  if (!deletes.isEmpty())
    form.addQueryItem(QStringLiteral("deletes"), encoded(deletes_field(deletes, sent_ids)));
  // A form body is the items alone: a leading "?" would become part of the
  // first field's name, and the service would miss "f".
  const QByteArray body = form.toString(QUrl::FullyEncoded).toUtf8();

  QString text;
  {
    auto* manager = new Network_manager;
    manager->initialize();
    text = QString::fromUtf8(manager->send_connect_message_and_wait(
        Connect_message(service_layer_id_(), QUrl(url + QStringLiteral("/applyEdits")), credentials.data(), 0, body,
                        QStringLiteral("application/x-www-form-urlencoded"))));
    manager->deleteLater();
  }
  ServiceError error;
  error.fromJson(text);
  // An error for the request as a whole says nothing about single rows, so all the sent ids are
  // recorded as failed and stay pending. If the acknowledgement fails too, its text follows the
  // service's after a semicolon.
  if (!error.isEmpty()) {
    upload.failed_ids = sent_ids;
    // The cache is settled before the signal goes out, so a listener that reads the pending edits
    // sees the state after this upload.
    const QString acknowledged = acknowledge_(upload);
    emit apply_feature_edits_complete(
        {}, acknowledged.isEmpty() ? error.message() : error.message() + QStringLiteral("; ") + acknowledged);
    return;
  }
  QVariantMap answer;
  json_to_variant_map(answer, text);
  const QList<FeatureEditResult> add_results = feature_edit_results_under(answer, QStringLiteral("addResults"));
  const QList<FeatureEditResult> delete_results = feature_edit_results_under(answer, QStringLiteral("deleteResults"));
  const QList<FeatureEditResult> update_results = feature_edit_results_under(answer, QStringLiteral("updateResults"));

  QList<GeodatabaseEditError> rejected;
  // Builds one entry for the rejected list. The record is a reference into entry, so the setters
  // change the entry that is appended at the end.
  const auto reject = [&rejected](qint64 object_id, const QString& global_id, EditOperation operation,
                                  const FeatureEditError& cause) {
    GeodatabaseEditError entry;
    Geodatabase_edit_error_impl& record = Geodatabase_edit_error_access::impl(entry);
    record.set_object_id(object_id);
    record.set_global_id(global_id);
    record.set_edit_operation(operation);
    record.set_error(cause);
    rejected.append(entry);
  };
  const QString id_field = layer_info ? layer_info->objectIdField() : QString();
  // The results of adds are looked up by their place in the list, and the local id is read from
  // the feature itself, since the id in the result is the one the service gave the new row.
  for (int i = 0; i < adds.size(); ++i) {
    if (!adds.at(i))
      continue;
    const qint64 local_id = adds.at(i)->attributeValue(id_field).toLongLong();
    // An add the answer has no result for was not taken: it stays pending.
    if (i >= add_results.size()) {
      upload.failed_ids.append(local_id);
      continue;
    }
    const FeatureEditResult& result = add_results.at(i);
    if (result.isSuccess()) {
      // The two lists grow together, because acknowledge_ pairs them by index. A row with local id
      // 12 that the service stored as 3051 adds 12 to one and 3051 to the other.
      upload.accepted_ids.append(local_id);
      upload.service_ids.append(result.objectId());
    } else {
      // A refused add is reported under its local id, the one the caller knows it by.
      reject(local_id, QString(), EditOperation::Add, result.error());
      upload.failed_ids.append(local_id);
    }
  }
  // Handles deletes and updates, whose rows the service already knows by the id it returns. That
  // id goes into both lists, so row 88 is acknowledged as the pair 88 and 88.
  const auto carry = [&](const QList<FeatureEditResult>& results, EditOperation operation) {
    for (const FeatureEditResult& result : results) {
      if (result.isSuccess()) {
        upload.accepted_ids.append(result.objectId());
        upload.service_ids.append(result.objectId());
      } else {
        reject(result.objectId(), result.globalId(), operation, result.error());
        upload.failed_ids.append(result.objectId());
      }
    }
  };
  carry(delete_results, EditOperation::Delete);
  carry(update_results, EditOperation::Update);
  // The acknowledgement is an argument and so is finished before the signal is emitted. An empty
  // text says that the cache took it; rows the service refused are still listed in rejected.
  emit apply_feature_edits_complete(rejected, acknowledge_(upload));
}

// Opens an upload in the cache and returns its generation, or -1 when there is no cache, no table
// name or the database throws. acknowledge_ tests for that negative value.
std::int64_t Geodatabase_feature_service_table_impl::start_upload_(const std::string& table) const
{
  const std::shared_ptr<Wexo_ostrel::Map_renderer::Feature_cache> cache = cache_();
  if (!cache || table.empty())
    return -1;
  try {
    const auto connection = cache->lock_connection();
    const std::shared_ptr<Wexo_ostrel::Geodatabase::Database>& database = cache->get_database();
    // With the per-layer model a generation is started for the named table; otherwise one is
    // started for the database as a whole.
    if (database->get_sync_replica_info().sync_model == Wexo_ostrel::Geodatabase::Sync_model::per_layer)
      return database->start_upload(table);
    return database->start_upload();
  } catch (...) {
    return -1;
  }
}

// Tells the cache which rows were taken and which were not. The result is empty on success and a
// fixed text otherwise, also when the sent rows could be marked pending again, because the ids
// from the service were not stored.
QString Geodatabase_feature_service_table_impl::acknowledge_(const Upload_record& upload) const
{
  std::vector<Wexo_ostrel::Geodatabase::Database::Id_pair> pairs;
  if (!upload.accepted_ids.isEmpty() && !upload.service_ids.isEmpty()) {
    // The shorter list sets the end, so at(i) stays within both. Accepted 12 and 13 with service
    // ids 3051 and 3052 give the pairs (12, 3051) and (13, 3052).
    for (int i = 0; i < upload.service_ids.size() && i < upload.accepted_ids.size(); ++i)
      pairs.emplace_back(upload.accepted_ids.at(i), upload.service_ids.at(i));
  }
  std::vector<std::int64_t> failed(upload.failed_ids.cbegin(), upload.failed_ids.cend());
  const std::shared_ptr<Wexo_ostrel::Map_renderer::Feature_cache> cache = cache_();
  if (!cache || upload.generation < 0)
    return unable_to_acknowledge;
  // The lock is held over both attempts, so no other holder of the connection can come in between
  // the failed one and its repair.
  const auto connection = cache->lock_connection();
  try {
    cache->get_database()->acknowledge_upload(upload.generation, upload.table, pairs, failed);
    return QString();
  } catch (...) {
    // Mended below: the sent rows go back to the local edits.
  }
  // The upload has begun, so its rows would no longer count as local
  // edits: every sent row is marked pending again, to go with the next one.
  try {
    // The accepted rows join the failed ones and no pairs are passed. With 12 accepted and 15
    // failed, the second call gets 15 and 12 as failed.
    failed.insert(failed.end(), upload.accepted_ids.cbegin(), upload.accepted_ids.cend());
    cache->get_database()->acknowledge_upload(upload.generation, upload.table, {}, failed);
  } catch (...) {
    qCWarning(gdb_table_log).noquote() << QStringLiteral("The rows sent from %1 could not be marked pending again: %2")
                                              .arg(utf8_text(upload.table), current_exception_reason());
  }
  return unable_to_acknowledge;
}

// --- Attachment edits.

void Geodatabase_feature_service_table_impl::apply_attachment_edits_()
{
  const auto refuse = [this](const QString& text) { emit apply_attachment_edits_complete({}, text); };
  // To be called inside a catch block, since current_exception_reason describes the exception
  // being handled at that moment.
  const auto refuse_unreadable = [&refuse] {
    refuse(QStringLiteral("The attachment table could not be read: ") + current_exception_reason());
  };
  if (url.isEmpty())
    return refuse(no_url);
  if (read_only)
    return refuse(read_only_table);
  QList<QVariantMap> added;
  QList<QVariantMap> changed;
  QList<QVariantMap> deleted;
  // Reading can be done here because the whole method runs on a worker, and no QObject has to
  // change threads before the requests begin.
  try {
    added = added_attachments();
    changed = updated_attachments();
    deleted = deleted_attachments();
  } catch (...) {
    return refuse_unreadable();
  }
  if (added.isEmpty() && changed.isEmpty() && deleted.isEmpty())
    return refuse(QStringLiteral("No pending attachment edits available"));
  Upload_record upload;
  {
    const std::shared_ptr<Data_source> source = data_source_;
    try {
      const auto connection = source->lock_connection();
      // The upload is opened on the attachment table and not on the feature table, as the ids
      // recorded below are attachment ids.
      upload.table = source->get_table()->get_attachment_table_name();
    } catch (...) {
      return refuse_unreadable();
    }
  }
  // One upload spans all the requests that follow. They run one after another, each adding its
  // outcome to the same record, and the record is acknowledged once at the end.
  upload.generation = start_upload_(upload.table);
  QList<GeodatabaseEditError> rejected;
  for (const QVariantMap& row : added)
    send_attachment_edit_(row, EditOperation::Add, rejected, upload);
  for (const QVariantMap& row : deleted)
    send_attachment_edit_(row, EditOperation::Delete, rejected, upload);
  for (const QVariantMap& row : changed)
    send_attachment_edit_(row, EditOperation::Update, rejected, upload);
  emit apply_attachment_edits_complete(rejected, acknowledge_(upload));
}

// Sends one attachment edit and waits for the answer. A stored edit adds a pair of ids to upload;
// one the service did not take adds a failed id there and an entry to rejected.
void Geodatabase_feature_service_table_impl::send_attachment_edit_(const QVariantMap& row, EditOperation operation,
                                                                   QList<GeodatabaseEditError>& rejected,
                                                                   Upload_record& upload)
{
  const qint64 attachment_id = row_id(row, "ATTACHMENTID");
  const qint64 object_id = row_id(row, "REL_OBJECTID");
  // Attachment requests go to an address below their feature: for feature 17 an add is sent to the
  // layer's URL followed by /17/addAttachment.
  const QString feature_url = url + QLatin1Char('/') + QString::number(object_id);
  Connect_message message;
  QString key;
  if (operation == EditOperation::Delete) {
    // The ids go as a form field of their own, so that the service reads
    // them (a body holding the whole URL would hide them in its first key).
    QUrlQuery items;
    items.addQueryItem(QStringLiteral("attachmentIds"), QString::number(attachment_id));
    message = Connect_message(service_layer_id_(), QUrl(feature_url + QStringLiteral("/deleteAttachments")),
                              credentials.data(), 0, items.toString(QUrl::FullyEncoded).toUtf8(),
                              QStringLiteral("application/x-www-form-urlencoded"));
    key = QStringLiteral("deleteAttachmentResults");
  } else {
    bool failed = false;
    // The found object belongs to the caller, and the unique_ptr deletes it when this branch ends,
    // after its data has been used for the message.
    std::unique_ptr<GeodatabaseAttachment> attachment(find_attachment(object_id, attachment_id, failed));
    if (failed || !attachment)
      return;
    const bool add = operation == EditOperation::Add;
    QVariantMap parameters;
    // An update has to name the attachment it replaces. An add leaves the id out, since the
    // service gives the new attachment its own.
    if (!add)
      parameters.insert(QStringLiteral("attachmentId"), QString::number(attachment_id));
    message = Connect_message(
        service_layer_id_(),
        QUrl(feature_url + (add ? QStringLiteral("/addAttachment") : QStringLiteral("/updateAttachment"))),
        credentials.data(), attachment->data(), row.value(QStringLiteral("ATT_NAME")).toString(),
        QStringLiteral("attachment"), row.value(QStringLiteral("CONTENT_TYPE")).toString(), parameters);
    // The key says where the result stands in the answer. It differs by operation, and
    // attachment_result copes with the list that a delete gets back.
    key = add ? QStringLiteral("addAttachmentResult") : QStringLiteral("updateAttachmentResult");
  }
  QString text;
  {
    auto* manager = new Network_manager;
    manager->initialize();
    text = QString::fromUtf8(manager->send_connect_message_and_wait(message));
    manager->deleteLater();
  }

  // The entry is prepared before the answer is read because two failure paths below use it. On
  // success it is dropped without being appended.
  GeodatabaseEditError entry;
  Geodatabase_edit_error_impl& record = Geodatabase_edit_error_access::impl(entry);
  record.set_object_id(object_id);
  record.set_global_id(row.value(QStringLiteral("REL_GLOBALID")).toString());
  record.set_edit_operation(operation);
  record.set_layer_id(service_layer_id_());
  record.set_attachment(true);
  ServiceError error;
  error.fromJson(text);
  if (!error.isEmpty()) {
    record.set_error(FeatureEditError(error.code(), error.message()));
    // For an add no attachment id is set here: the row has just the cache's id, and the service
    // returned none.
    if (operation != EditOperation::Add)
      record.set_attachment_object_id(attachment_id);
    rejected.append(entry);
    upload.failed_ids.append(attachment_id);
    return;
  }
  QVariantMap answer;
  json_to_variant_map(answer, text);
  const FeatureEditResult result = attachment_result(answer, key);
  // Only a result that says so counts as stored: anything else (no result,
  // an empty one, an unreadable answer) leaves the edit pending.
  if (result.isSuccess()) {
    // For an add the two ids may differ, the cache's own first and the service's second, and
    // acknowledge_ passes them on as a pair.
    upload.accepted_ids.append(attachment_id);
    upload.service_ids.append(result.objectId());
    return;
  }
  FeatureEditError cause = result.error();
  // A failed or missing result may carry no cause. One is made up so that the rejected entry does
  // not reach the listener without an error.
  if (cause.isEmpty())
    cause = FeatureEditError(-1, QStringLiteral("The service did not report the attachment edit as done."));
  record.set_error(cause);
  // If the answer has the expected key, the id the service reported is used; otherwise the one the
  // edit was sent for.
  record.set_attachment_object_id(answer.contains(key) ? result.objectId() : attachment_id);
  record.set_attachment_global_id(result.globalId());
  rejected.append(entry);
  upload.failed_ids.append(attachment_id);
}

// --- Attachments read from the service.

void Geodatabase_feature_service_table_impl::query_attachment_infos_and_wait(qint64 feature_id)
{
  // The cache is asked first and the service just when the cache has no infos for the feature.
  // What the service sends is stored and then read back, so both ways answer with infos in the
  // cache's form.
  bool failed = false;
  QList<AttachmentInfo> infos = attachment_infos(feature_id, failed);
  if (failed)
    return;
  if (!infos.isEmpty()) {
    emit query_attachment_infos_complete(infos);
    return;
  }
  QString text;
  {
    auto* manager = new Network_manager;
    manager->initialize();
    text = QString::fromUtf8(manager->send_connect_message_and_wait(
        Connect_message(service_layer_id_(),
                        QUrl(url + QLatin1Char('/') + QString::number(feature_id) + QStringLiteral("/attachments")),
                        credentials.data(), 1, QByteArray(), QString())));
    manager->deleteLater();
  }
  ServiceError error;
  error.fromJson(text);
  if (!error.isEmpty()) {
    emit query_attachment_infos_error(error);
    return;
  }
  const std::shared_ptr<Data_source> source = data_source_;
  const std::shared_ptr<Wexo_ostrel::Map_renderer::Feature_cache> cache = cache_();
  if (source && cache) {
    try {
      // The parsed text goes straight into the cache's tables, so the lock is held for the import.
      // The block ends before attachment_infos is called again.
      const auto connection = cache->lock_connection();
      Wexo_ostrel::Common::JSON_parser parser(text.toStdString());
      source->import_attachment_infos(parser, feature_id);
    } catch (...) {
      // The infos the cache already holds are still answered below.
      qCWarning(gdb_table_log).noquote() << QStringLiteral(
                                                "The attachment infos of feature %1 of %2 could not be stored: %3")
                                                .arg(feature_id)
                                                .arg(table_name(), current_exception_reason());
    }
  }
  // An empty list at this point is a valid answer: neither the cache nor the service had an
  // attachment to show.
  infos = attachment_infos(feature_id, failed);
  if (!failed)
    emit query_attachment_infos_complete(infos);
}

void Geodatabase_feature_service_table_impl::retrieve_attachment_and_wait(qint64 feature_id, qint64 attachment_id)
{
  bool failed = false;
  // An attachment the cache already holds is answered without a request. The pointer is handed to
  // the receiver of the signal and is not deleted here.
  GeodatabaseAttachment* held = find_attachment(feature_id, attachment_id, failed);
  if (failed)
    return;
  if (held) {
    // The object was made on the running thread, and an object must be moved from the thread it
    // lives on, so this comes before the signal.
    held->moveToThread(thread());
    emit retrieve_attachment_complete(held, attachment_id);
    return;
  }
  const QUrl origin(url);
  // For feature 17 and attachment 4 this is the layer's URL followed by /17/attachments/4.
  QUrl target(url + QLatin1Char('/') + QString::number(feature_id) + QStringLiteral("/attachments/") +
              QString::number(attachment_id));
  QByteArray body;
  ServiceError error;
  {
    Network_manager manager;
    manager.initialize();
    // Redirects are followed here, and the credentials go only to the
    // layer's own origin.
    for (int hop = 0;; ++hop) {
      // The comparison is made again at each hop, and with the layer's URL, not with the previous
      // address. A redirect to another host is followed with null credentials.
      QNetworkReply* reply =
          same_origin(target, origin)
              ? manager.send_request(
                    Connect_message(service_layer_id_(), target, credentials.data(), 1, QByteArray(), QString()))
              : manager.send_request(Connect_message(service_layer_id_(), target, nullptr, 1, QByteArray(), QString()));
      if (!reply) {
        error = ServiceError(-1, QStringLiteral("The attachment could not be requested."), QString());
        break;
      }
      // A reply that has already finished will not emit finished again, and a loop started for it
      // would never quit. Hence the test before waiting.
      if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
      }
      const QUrl next = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
      body = reply->readAll();
      // Hops 0 to 4 may go on to a new address, so at most five redirects are followed and six
      // requests sent. A redirect at hop 5 falls through to download_error, where a status such as
      // 302 is no success and becomes an error.
      if (next.isValid() && hop < 5) {
        // A redirect may name a relative address, so it is resolved against the URL that gave it:
        // "/files/4" keeps that URL's scheme and host.
        target = reply->url().resolved(next);
        reply->deleteLater();
        continue;
      }
      error = download_error(reply, body);
      reply->deleteLater();
      break;
    }
  }
  if (!error.isEmpty()) {
    emit retrieve_attachment_error(error, attachment_id);
    return;
  }
  const std::shared_ptr<Data_source> source = data_source_;
  const std::shared_ptr<Wexo_ostrel::Map_renderer::Feature_cache> cache = cache_();
  // An empty body is not written to the cache; the lookup below then answers with what is already
  // there.
  if (!body.isEmpty() && source && cache) {
    try {
      const auto connection = cache->lock_connection();
      std::vector<unsigned char> data(body.cbegin(), body.cend());
      source->import_attachment_data(feature_id, attachment_id, std::move(data));
    } catch (...) {
      // The attachment as the cache holds it is still answered below.
      qCWarning(gdb_table_log).noquote() << QStringLiteral(
                                                "The data of attachment %1 of feature %2 of %3 could not be stored: %4")
                                                .arg(attachment_id)
                                                .arg(feature_id)
                                                .arg(table_name(), current_exception_reason());
    }
  }
  // The answer is read back from the cache and not built from the body, so it has the same form as
  // an attachment that was held from the start.
  GeodatabaseAttachment* answer = find_attachment(feature_id, attachment_id, failed);
  if (failed) {
    // After a failure nobody receives the object, so it is disposed of here.
    if (answer)
      answer->deleteLater();
    return;
  }
  if (answer)
    answer->moveToThread(thread());
  // The pointer can be null even though the download succeeded, for example when the data could
  // not be stored, so receivers have to test it.
  emit retrieve_attachment_complete(answer, attachment_id);
}

} // namespace Gavlin

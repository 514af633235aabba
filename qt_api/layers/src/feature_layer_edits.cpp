// The online feature layer's edit and attachment exchanges: the
// applyEdits form and its results carried into the graphics, and the
// attachment requests. Each exchange has a network manager of its own,
// made and answered on the layer's thread, so that answers never cross
// between requests or threads.
#include "torvik_feature_layer_impl.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkReply>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>
#include <QUrlQuery>
#include <QtConcurrent>

#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/feature_edit_results.h"
#include "qt_api/internal/query_request.h"
#include "qt_api/json_conversion.h"
#include "qt_api/network_manager.h"
#include "qt_api/query_related_records_parameters.h"
#include "qt_api/service_text.h"
#include "qt_api/torvik_runtime.h"
#include "qt_api/related_record_set.h"
#include "qt_api/request_records.h"
#include "qt_api/user_credentials.h"

namespace Gavlin {

namespace {
const QString not_for_collections = QStringLiteral("The operation is not supported for feature collection.");
} // namespace

void Torvik_feature_layer_impl::fail_(void (Torvik_feature_layer_impl::*own)(const ServiceError&),
                                      const ServiceError& error)
{
  emit feature_layer_error(error);
  if (own)
    emit(this->*own)(error);
}

void Torvik_feature_layer_impl::exchange_(const Connect_message& message, std::function<void(const QString&)> on_answer)
{
  // Requests start on the layer's thread, where their manager lives.
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, message, on_answer] { exchange_(message, on_answer); }, Qt::QueuedConnection);
    return;
  }
  qDebug().noquote() << "feature layer request" << message.debug_text();
  auto* manager = new Network_manager(this);
  if (!manager->initialize()) {
    delete manager;
    on_answer(QString());
    return;
  }
  connect(manager, &Network_manager::signal_connect_response, this, [manager, on_answer](Connect_message answer) {
    manager->deleteLater();
    on_answer(QString::fromUtf8(answer.response));
  });
  if (!manager->start_connect_message(message)) {
    manager->deleteLater();
    on_answer(QString());
  }
}

QByteArray Torvik_feature_layer_impl::apply_edits_body(const QList<Graphic*>& adds, const QList<Graphic*>& deletes,
                                                       const QList<Graphic*>& updates) const
{
  QUrlQuery items;
  items.addQueryItem(QStringLiteral("f"), QStringLiteral("json"));
  const auto encoded = [](const QString& text) { return QString::fromUtf8(QUrl::toPercentEncoding(text)); };
  if (!adds.isEmpty()) {
    QStringList entries;
    const SpatialReference sr = spatial_reference();
    for (const Graphic* graphic : adds) {
      const QString text = graphic ? graphic->toJson(sr) : QString();
      if (!text.isEmpty())
        entries.append(text);
    }
    items.addQueryItem(QStringLiteral("adds"),
                       encoded(QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']')));
  }
  if (!deletes.isEmpty()) {
    QStringList ids;
    for (const Graphic* graphic : deletes) {
      const qint64 id = object_id_of_(graphic);
      if (id >= 0)
        ids.append(QString::number(id));
    }
    items.addQueryItem(QStringLiteral("deletes"), encoded(ids.join(QLatin1Char(','))));
  }
  if (!updates.isEmpty()) {
    const bool geometry_allowed = layer_info_ && layer_info_->isAllowGeometryUpdates();
    QStringList entries;
    for (const Graphic* graphic : updates) {
      if (!graphic)
        continue;
      QVariantMap entry;
      if (!graphic->attributes().isEmpty())
        entry.insert(QStringLiteral("attributes"), graphic->attributes());
      const Geometry geometry = graphic->geometry();
      QVariantMap shape;
      if (geometry_allowed && !geometry.isNull() &&
          json_to_variant_map(shape, GeometryEngine::geometryToJson(geometry)))
        entry.insert(QStringLiteral("geometry"), shape);
      entries.append(variant_map_to_json(entry));
    }
    items.addQueryItem(QStringLiteral("updates"),
                       encoded(QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']')));
  }
  return items.toString(QUrl::FullyEncoded).toUtf8();
}

void Torvik_feature_layer_impl::apply_edits(const QList<Graphic*>& adds, const QList<Graphic*>& deletes,
                                            const QList<Graphic*>& updates)
{
  if (feature_collection_) {
    fail_(&Torvik_feature_layer_impl::apply_edits_error, ServiceError(-1, not_for_collections, QString()));
    return;
  }
  const QByteArray body = apply_edits_body(adds, deletes, updates);
  // The graphics of this call, paired with its results by position.
  const QList<QPointer<Graphic>> sent_adds = guarded_(adds);
  const QList<QPointer<Graphic>> sent_updates = guarded_(updates);
  exchange_(Connect_message(layer_id(), QUrl(joined_url(QStringLiteral("applyEdits"))), credentials(), 0, body,
                            QStringLiteral("application/x-www-form-urlencoded")),
            [this, sent_adds, sent_updates](const QString& text) {
              ServiceError error;
              error.fromJson(text);
              if (!error.isEmpty()) {
                fail_(&Torvik_feature_layer_impl::apply_edits_error, error);
                return;
              }
              QVariantMap answer;
              json_to_variant_map(answer, text);
              QVector<QList<FeatureEditResult>> results{
                  feature_edit_results_under(answer, QStringLiteral("addResults")),
                  feature_edit_results_under(answer, QStringLiteral("deleteResults")),
                  feature_edit_results_under(answer, QStringLiteral("updateResults"))};
              try {
                carry_edits_(results, sent_adds, sent_updates);
              } catch (const Exception& e) {
                const QString what = QString::fromUtf8(e.what());
                fail_(&Torvik_feature_layer_impl::apply_edits_error, ServiceError(0, what, what));
              }
              emit apply_edits_complete(results);
            });
}

QList<QPointer<Graphic>> Torvik_feature_layer_impl::guarded_(const QList<Graphic*>& graphics)
{
  QList<QPointer<Graphic>> out;
  for (Graphic* graphic : graphics)
    out.append(graphic);
  return out;
}

void Torvik_feature_layer_impl::carry_edits_(const QVector<QList<FeatureEditResult>>& results,
                                             const QList<QPointer<Graphic>>& adds,
                                             const QList<QPointer<Graphic>>& updates)
{
  const QString user = credentials_given_ && credentials() ? credentials()->userName() : QString();
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const QString id_field = layer_info_ ? layer_info_->objectIdField() : QString();
  const bool tracked = !edit_fields_info_.isEmpty();
  const auto stamp = [&](QVariantMap& values, const QString& user_field, const QString& date_field) {
    if (!tracked)
      return;
    if (!user_field.isEmpty())
      values.insert(user_field, user);
    if (!date_field.isEmpty())
      values.insert(date_field, now);
  };
  QList<Graphic*> added;
  for (int i = 0; i < results.at(0).size() && i < adds.size(); ++i) {
    if (!results.at(0).at(i).isSuccess() || !adds.at(i))
      continue;
    auto* copy = static_cast<Graphic*>(adds.at(i)->clone(this));
    QVariantMap values = copy->attributes();
    values.insert(id_field, results.at(0).at(i).objectId());
    stamp(values, edit_fields_info_.creatorField(), edit_fields_info_.creationDateField());
    copy->setAttributes(values);
    added.append(copy);
  }
  add_merge(added);
  QList<qint64> deleted;
  for (const FeatureEditResult& result : results.at(1))
    if (result.isSuccess())
      deleted.append(result.objectId());
  remove_by_object_ids(deleted);
  QList<Graphic*> updated;
  for (int k = 0; k < results.at(2).size() && k < updates.size(); ++k) {
    if (!updates.at(k))
      continue;
    auto* copy = static_cast<Graphic*>(updates.at(k)->clone(this));
    if (results.at(2).at(k).isSuccess()) {
      QVariantMap values = copy->attributes();
      stamp(values, edit_fields_info_.editorField(), edit_fields_info_.editDateField());
      copy->setAttributes(values);
    }
    updated.append(copy);
  }
  update_merge(updated);
  // Clones that no merge took stay children of this object until it goes.
}

void Torvik_feature_layer_impl::add_attachment(int feature_id, QFile& file, const QString& content_type)
{
  if (feature_collection_) {
    fail_(&Torvik_feature_layer_impl::add_attachment_error, ServiceError(-1, not_for_collections, QString()));
    return;
  }
  if (!file.isOpen() && !file.open(QIODevice::ReadOnly)) {
    fail_(&Torvik_feature_layer_impl::add_attachment_error,
          ServiceError(-1, QStringLiteral("Could not open file."), QString()));
    return;
  }
  QString type = content_type;
  if (type.isEmpty()) {
    // The reader names the format ("png"); the part carries its media type.
    const QByteArray format = QImageReader::imageFormat(QFileInfo(file).absoluteFilePath());
    if (!format.isEmpty())
      type = QStringLiteral("image/") + QString::fromLatin1(format);
  }
  if (type.isEmpty())
    type = QStringLiteral("application/octet-stream");
  // The whole file goes into the message now: the device need not outlive this call.
  Connect_message message(layer_id(), QUrl(joined_url(QStringLiteral("%1/addAttachment").arg(feature_id))),
                          credentials(), &file, QStringLiteral("attachment"), type, false);
  message.upload_device = nullptr;
  exchange_(message, [this](const QString& text) {
    ServiceError error;
    error.fromJson(text);
    if (!error.isEmpty()) {
      fail_(&Torvik_feature_layer_impl::add_attachment_error, error);
      return;
    }
    QVariantMap answer;
    json_to_variant_map(answer, text);
    FeatureEditResult result;
    const QVariantMap inner = answer.value(QStringLiteral("addAttachmentResult")).toMap();
    if (!inner.isEmpty())
      result.fromJson(variant_map_to_json(inner));
    emit add_attachment_complete(result);
  });
}

void Torvik_feature_layer_impl::delete_attachments(int feature_id, const QList<int>& attachment_ids)
{
  if (feature_collection_) {
    fail_(&Torvik_feature_layer_impl::delete_attachments_error, ServiceError(-1, not_for_collections, QString()));
    return;
  }
  QUrl url(joined_url(QStringLiteral("%1/deleteAttachments").arg(feature_id)));
  if (!attachment_ids.isEmpty()) {
    QStringList ids;
    for (const int id : attachment_ids)
      if (id >= 0)
        ids.append(QString::number(id));
    QUrlQuery items;
    items.addQueryItem(QStringLiteral("attachmentIds"), ids.join(QLatin1Char(',')));
    url.setQuery(items);
  }
  const QByteArray body = url.query(QUrl::FullyEncoded).toUtf8();
  url.setQuery(QString());
  exchange_(
      Connect_message(layer_id(), url, credentials(), 0, body, QStringLiteral("application/x-www-form-urlencoded")),
      [this](const QString& text) {
        ServiceError error;
        error.fromJson(text);
        if (!error.isEmpty()) {
          fail_(&Torvik_feature_layer_impl::delete_attachments_error, error);
          return;
        }
        QVariantMap answer;
        json_to_variant_map(answer, text);
        emit delete_attachments_complete(feature_edit_results_under(answer, QStringLiteral("deleteAttachmentResults")));
      });
}

void Torvik_feature_layer_impl::query_attachment_infos(int feature_id)
{
  if (feature_collection_) {
    fail_(&Torvik_feature_layer_impl::query_attachment_infos_error, ServiceError(-1, not_for_collections, QString()));
    return;
  }
  exchange_(Connect_message(layer_id(), QUrl(joined_url(QStringLiteral("%1/attachments").arg(feature_id))),
                            credentials(), 1, QByteArray(), QString()),
            [this](const QString& text) {
              ServiceError error;
              error.fromJson(text);
              if (!error.isEmpty()) {
                fail_(&Torvik_feature_layer_impl::query_attachment_infos_error, error);
                return;
              }
              QVariantMap answer;
              json_to_variant_map(answer, text);
              QList<AttachmentInfo> infos;
              for (const QVariant& element : answer.value(QStringLiteral("attachmentInfos")).toList()) {
                AttachmentInfo info;
                info.fromJson(variant_map_to_json(element.toMap()));
                infos.append(info);
              }
              emit query_attachment_infos_complete(infos);
            });
}

void Torvik_feature_layer_impl::query_related_records(const QList<int>& object_ids, int relationship_id,
                                                      const QStringList& out_fields, bool return_geometry)
{
  if (feature_collection_) {
    fail_(&Torvik_feature_layer_impl::query_related_records_error,
          ServiceError(-1, QStringLiteral("Feature Collections do not support querying."), QString()));
    return;
  }
  QueryRelatedRecordsParameters parameters;
  QList<qint64> ids;
  for (const int id : object_ids)
    ids.append(id);
  parameters.setObjectIds(ids);
  parameters.setOutFields(out_fields);
  parameters.setRelationshipId(relationship_id);
  parameters.setReturnGeometry(return_geometry);
  // The related records are fetched on a worker, as the query task would,
  // and read into their set on the layer's thread, which keeps them.
  const QUrl request_url = related_records_request_url(url_, parameters);
  add_background_task(QtConcurrent::run([this, request_url] {
    TorvikRuntime::initialize();
    const QString text = fetch_service_text(request_url, credentials());
    QMetaObject::invokeMethod(
        this,
        [this, text] {
          ServiceError error;
          error.fromJson(text);
          if (!error.isEmpty()) {
            fail_(&Torvik_feature_layer_impl::query_related_records_error, error);
            return;
          }
          auto* result = new RelatedRecordSet(nullptr);
          result->fromJson(text);
          emit query_related_records_complete(result);
        },
        Qt::QueuedConnection);
  }));
}

QByteArray Torvik_feature_layer_impl::retrieve_attachment(int feature_id, int attachment_id)
{
  const QString url = attachment_url(feature_id, attachment_id);
  if (url.isEmpty())
    return QByteArray();
  Network_manager manager;
  if (!manager.initialize())
    return QByteArray();
  QNetworkReply* reply =
      manager.send_request(Connect_message(layer_id(), QUrl(url), credentials(), 1, QByteArray(), QString()));
  if (!reply)
    return QByteArray();
  if (!reply->isFinished()) {
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
  }
  const QByteArray bytes = reply->readAll();
  reply->deleteLater();
  return bytes;
}

} // namespace Gavlin

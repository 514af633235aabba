// Sending a portal request and following its answer to the end.
#include "portal_task_impl.h"

#include "portal_impl.h"
#include "portal_map_held_record.h"
#include "portal_oauth.h"
#include "portal_request_payload.h"

#include "qt_api/internal/reply_size_limit.h"
#include "qt_api/internal/request_building.h"
#include "qt_api/json_conversion.h"
#include "qt_api/redacted_text.h"
#include "qt_api/user_credentials_impl.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QNetworkAccessManager>
#include <QThread>

#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(gavlin_portal, "gavlin.portal", QtWarningMsg)

namespace Gavlin {

namespace {

int clamped_count(qint64 count) { return static_cast<int>(std::min<qint64>(count, std::numeric_limits<int>::max())); }

bool is_redirect(int status) { return status == 301 || status == 302; }

// Finished handlers running on this thread. While one runs, a reply may
// still be inside its own finished signal (Qt reads it after the slots
// return), so no reply is deleted at once then.
thread_local int finishing_depth = 0;

struct Finishing {
  Finishing() { ++finishing_depth; }
  ~Finishing() { --finishing_depth; }
  Finishing(const Finishing&) = delete;
  Finishing& operator=(const Finishing&) = delete;
};

// Why an answer the request asked as JSON is none, as the parser saw it.
QString json_fault(const QByteArray& body)
{
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError)
    return QStringLiteral("The answer is not JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset);
  if (!document.isObject())
    return QStringLiteral("The answer is JSON but no object");
  return QStringLiteral("The answer nests too deep to be read");
}

} // namespace

Portal_task_impl::Portal_task_impl(PortalTask* owner) : Object_impl(owner), task(owner) { new_boundary_(); }

Portal_task_impl::~Portal_task_impl()
{
  release_upload_body_();
  release_reply_();
  // The task may go from within a handler of its reply's end.
  if (finished_reply != nullptr)
    finished_reply->deleteLater();
  delete response_file;
}

void Portal_task_impl::new_boundary_()
{
  multipart_boundary = QStringLiteral("---------------------------") + multipart_boundary_id();
}

void Portal_task_impl::copy_from(const Portal_task_impl& other)
{
  portal = other.portal;
  ready_state = other.ready_state;
  request_method = other.request_method;
  request_url = other.request_url;
  request_path = other.request_path;
  request_parameters.fromRestValue(other.request_parameters);
  response_content = other.response_content;
  response_values.fromRestValue(other.response_values);
  response_content_type = other.response_content_type;
  request_response_percentage = other.request_response_percentage;
  set_response_filename(other.response_filename);
}

void Portal_task_impl::set_response_values_json(const QString& json)
{
  response_values.clear();
  QVariantMap map;
  if (json_to_variant_map(map, json))
    response_values.fromVariantMap(map);
}

void Portal_task_impl::set_response_values_variant(const QVariant& value)
{
  response_values.clear();
  if (value.type() == QVariant::Map)
    response_values.fromVariant(value);
}

void Portal_task_impl::set_response_values_map(const QVariantMap& map) { response_values.fromVariantMap(map); }

void Portal_task_impl::clear()
{
  request_method = PortalRequestMethod::Get;
  request_url.clear();
  request_path.clear();
  request_parameters = PortalRestValue();
  response_content.clear();
  response_content_type.clear();
  response_values = PortalRestValue();
  new_boundary_();
}

ServiceError Portal_task_impl::service_error() const
{
  ServiceError error;
  error.fromJson(QString::fromUtf8(response_content));
  return error;
}

void Portal_task_impl::set_ready_state(PortalReadyState state)
{
  ready_state = state;
  emit ready_state_changed();
  if (state == PortalReadyState::Error)
    emit request_error(service_error());
  else if (state == PortalReadyState::Complete)
    emit request_complete();
}

namespace {

// The record's keys, made once: every read of an upload reports.
const QString& key_bytes_sent()
{
  static const QString key = QStringLiteral("bytesSent");
  return key;
}
const QString& key_total_bytes_to_send()
{
  static const QString key = QStringLiteral("totalBytesToSend");
  return key;
}
const QString& key_bytes_received()
{
  static const QString key = QStringLiteral("bytesReceived");
  return key;
}
const QString& key_total_bytes_to_receive()
{
  static const QString key = QStringLiteral("totalBytesToReceive");
  return key;
}
const QString& key_percentage()
{
  static const QString key = QStringLiteral("progressPercentage");
  return key;
}

// The rest of a finished reply in one piece: everything is buffered by
// then, and readAll would grow its result in chunk-sized steps.
QByteArray read_rest(QIODevice* device)
{
  QByteArray content = device->read(device->bytesAvailable());
  if (!device->atEnd())
    content += device->readAll();
  return content;
}

// The estimated finish: start + elapsed × 100 / percentage, once 10 ms
// have passed and some progress is made; null otherwise, and null for a
// percentage no int holds.
void estimate_finish(PortalRestValue& record)
{
  static const QString start_key = QStringLiteral("startTime");
  static const QString finish_key = QStringLiteral("estimatedFinishedTime");
  const QVariant start = record[start_key].toVariant();
  const int percentage = variant_to_int(record[key_percentage()].toVariant());
  if (!start.isNull() && percentage > 0) {
    const qint64 start_ms = start.toLongLong();
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - start_ms;
    if (elapsed >= 10) {
      record[finish_key].fromVariant(QVariant(static_cast<qlonglong>(start_ms + elapsed * 100 / percentage)));
      return;
    }
  }
  record[finish_key].fromVariant(QVariant());
}

// Every request starts from the same zero counts: they are made once and
// each request's record only gets its start time.
const PortalProgressInfo& zero_counts()
{
  static const PortalProgressInfo counts = [] {
    PortalProgressInfo made;
    made.setBytesSent(0);
    made.setTotalBytesToSend(0);
    made.setBytesReceived(0);
    made.setTotalBytesToReceive(0);
    made.setProgressPercentage(0);
    return made;
  }();
  return counts;
}

} // namespace

void Portal_task_impl::settle_progress_()
{
  if (unsettled_start_ms_ < 0)
    return;
  PortalProgressInfo fresh(zero_counts());
  fresh.setStartTime(QDateTime::fromMSecsSinceEpoch(unsettled_start_ms_, Qt::UTC));
  set_progress(fresh);
}

void Portal_task_impl::set_progress(const PortalProgressInfo& record)
{
  unsettled_start_ms_ = -1;
  // The counts are written in place: every request reports at least twice,
  // and a round trip through a map would rebuild the record each time.
  progress.fromRestValue(record);
  estimate_finish(progress);
}

void Portal_task_impl::report_progress_(std::initializer_list<std::pair<const QString*, int>> counts)
{
  settle_progress_();
  for (const auto& count : counts)
    progress[*count.first].fromInt(count.second);
  estimate_finish(progress);
  emit request_progress(progress);
}

void Portal_task_impl::raise_error(const ServiceError& error)
{
  QVariantMap body;
  body.insert(PortalConstants::KEY_CODE, error.code());
  body.insert(PortalConstants::KEY_MESSAGE, error.message());
  body.insert(PortalConstants::KEY_DETAILS, QVariantList{error.details()});
  QVariantMap answer;
  answer.insert(PortalConstants::KEY_ERROR, body);
  response_values = PortalRestValue(answer);
  response_content = variant_to_json(QVariant(answer)).toUtf8();
  set_ready_state(PortalReadyState::Error);
}

PortalRequestMethod Portal_task_impl::effective_method() const
{
  return request_parameters.contentMap().isEmpty() ? request_method : PortalRequestMethod::Post;
}

bool Portal_task_impl::ssl_required() const { return portal != nullptr && portal->impl()->ssl_required(); }

void Portal_task_impl::set_response_device(QIODevice* device)
{
  if (device != nullptr && (device == response_file || device == response_device))
    return;
  close_response_file_();
  response_filename.clear();
  response_device = device;
}

void Portal_task_impl::set_response_filename(const QString& name)
{
  if (name.isEmpty()) {
    set_response_device(nullptr);
    return;
  }
  if (name == response_filename)
    return;
  response_device = nullptr;
  delete response_file;
  response_file = nullptr;
  response_filename = name;
}

QIODevice* Portal_task_impl::response_device_or_file() const
{
  if (response_file != nullptr && response_file->isOpen())
    return response_file;
  return response_device;
}

QImage Portal_task_impl::response_content_image() const
{
  if (response_content.isEmpty())
    return QImage();
  const char* format = nullptr;
  if (response_content_type == PortalConstants::HTTP_CONTENT_TYPE_IMAGE_JPEG)
    format = PortalConstants::FORMAT_JPG;
  else if (response_content_type == PortalConstants::HTTP_CONTENT_TYPE_IMAGE_PNG)
    format = PortalConstants::FORMAT_PNG;
  else if (response_content_type == PortalConstants::HTTP_CONTENT_TYPE_IMAGE_GIF)
    format = PortalConstants::FORMAT_GIF;
  if (format == nullptr)
    return QImage();
  return QImage::fromData(response_content, format);
}

void Portal_task_impl::release_reply_()
{
  // The transfer timer runs on: without a reply it ends nothing, and the
  // next request takes it over instead of setting a timer again.
  QNetworkReply* released = reply;
  reply = nullptr;
  if (released == nullptr)
    return;
  if (released->isFinished()) {
    // A finished reply sends nothing more: it is kept until the next
    // request has gone out (see finished_reply).
    drop_finished_reply_();
    finished_reply = released;
    return;
  }
  released->disconnect(this);
  // Ended now, so that no later end reaches the portal's routing after
  // this request is gone (the portal finds requests by their replies).
  released->abort();
  released->deleteLater();
}

void Portal_task_impl::drop_finished_reply_()
{
  QNetworkReply* kept = finished_reply;
  finished_reply = nullptr;
  if (kept == nullptr)
    return;
  if (finishing_depth > 0 || kept->thread() != QThread::currentThread())
    kept->deleteLater();
  else
    delete kept;
}

void Portal_task_impl::release_upload_body_()
{
  if (upload_body == nullptr)
    return;
  upload_body->disconnect(this);
  // The network layer may still hold the device until its reply goes.
  upload_body->deleteLater();
  upload_body = nullptr;
}

void Portal_task_impl::close_response_file_()
{
  if (response_file == nullptr)
    return;
  response_file->cancel();
  delete response_file;
  response_file = nullptr;
}

void Portal_task_impl::commit_response_file_()
{
  if (response_file == nullptr)
    return;
  if (!response_file->commit())
    qCWarning(gavlin_portal).noquote() << "The download file" << response_filename
                                       << "cannot be written:" << response_file->errorString();
  delete response_file;
  response_file = nullptr;
}

int Portal_task_impl::own_transfer_timeout_(QNetworkRequest& request)
{
  const int timeout_ms = request.transferTimeout();
  request.setTransferTimeout(0);
  return timeout_ms;
}

void Portal_task_impl::on_transfer_timeout_()
{
  if (reply == nullptr || reply->isFinished() || transfer_timeout_ms_ <= 0)
    return;
  // Data that moved since the timer was set moves the end on by as much.
  const qint64 quiet = last_transfer_.elapsed();
  if (quiet < transfer_timeout_ms_) {
    transfer_timer_->start(static_cast<int>(transfer_timeout_ms_ - quiet));
    return;
  }
  // Ends as Qt's own time-out does: the reply is aborted and finishes with
  // "Operation canceled".
  reply->abort();
}

void Portal_task_impl::connect_reply_(QNetworkReply* sent, int timeout_ms, bool uploads)
{
  reply = sent;
  if (sent == nullptr)
    return;
  // A reply goes unfinished when the portal whose manager sent it goes
  // first: the request then ends with the portal's error, where it stayed
  // loading for ever and every later request was refused as busy. Told
  // once control returns, when the portal is wholly gone. A reply released
  // or finished is no longer heard (release_reply_, on_finished).
  connect(sent, &QObject::destroyed, this, [this] {
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (ready_state == PortalReadyState::Loading && reply.isNull())
            end_without_reply_();
        },
        Qt::QueuedConnection);
  });
  // Every download report comes with its data, which on_ready_read
  // notes the time of.
  connect(sent, &QNetworkReply::readyRead, this, &Portal_task_impl::on_ready_read);
  transfer_timeout_ms_ = timeout_ms;
  if (timeout_ms > 0) {
    if (transfer_timer_ == nullptr) {
      transfer_timer_ = new QTimer(this);
      transfer_timer_->setSingleShot(true);
      connect(transfer_timer_, &QTimer::timeout, this, &Portal_task_impl::on_transfer_timeout_);
    }
    last_transfer_.start();
    // A timer left running by the last request that ends no later than
    // this time-out would is kept: it moves its end on when it fires.
    if (!transfer_timer_->isActive() || transfer_timer_->remainingTime() > timeout_ms)
      transfer_timer_->start(timeout_ms);
    // A report only notes the time: the timer is set again when it fires.
    // Connected through this object, so that releasing the reply ends it.
    if (uploads)
      connect(sent, &QNetworkReply::uploadProgress, this, [this] { last_transfer_.start(); });
  } else if (transfer_timer_ != nullptr) {
    transfer_timer_->stop();
  }
  // A request sent through a manager no portal owns has nobody to route
  // its end back here.
  const bool routed = portal != nullptr && sent->manager() == portal->networkAccessManager();
  if (!routed) {
    QNetworkAccessManager* manager = sent->manager();
    connect(sent, &QNetworkReply::finished, this, [this, manager, sent]() { on_finished(manager, sent); });
  }
}

void Portal_task_impl::log_request_(const char* method, const QUrl& url, const QByteArray& body) const
{
  qCDebug(gavlin_portal).noquote() << method << redacted_url(url) << redacted_body(body);
}

void Portal_task_impl::send(QNetworkAccessManager* manager, const QString& token)
{
  if (request_url.isEmpty()) {
    raise_error(PortalTask::invalid_url_error());
    return;
  }
  if (manager == nullptr) {
    raise_error(PortalTask::invalid_portal_error());
    return;
  }
  if (!resending_after_refresh_)
    oauth_refreshes_ = 0;
  resending_after_refresh_ = false;
  release_reply_();
  // A download started again writes its file from the first byte again,
  // instead of after what the dropped one had written.
  close_response_file_();
  last_manager_ = manager;
  last_token_ = token;
  redirects = 0;
  received_ = 0;

  const PortalRequestMethod method = effective_method();
  // The body is built before anything is sent: an attachment that cannot
  // be read stops the request instead of going out as an empty file.
  Portal_request_payload* body = nullptr;
  if (method == PortalRequestMethod::Post && task->useMultipartFormData()) {
    QString failure;
    body = task->build_payload_(token, &failure);
    if (body == nullptr) {
      raise_error(PortalTask::invalid_parameter_error(failure));
      return;
    }
  }

  unsettled_start_ms_ = QDateTime::currentMSecsSinceEpoch();
  if (progress_observed_()) {
    settle_progress_();
    emit request_progress(progress);
  }

  QNetworkRequest request = base_request(QUrl());
  request.setOriginatingObject(this);
  const int timeout_ms = own_transfer_timeout_(request);
  QNetworkReply* sent = nullptr;
  if (method == PortalRequestMethod::Get) {
    set_ready_state(PortalReadyState::Loading);
    QUrl url = task->encodeHttpGetUrl(token);
    if (ssl_required())
      url.setScheme(QStringLiteral("https"));
    request.setUrl(url);
    log_request_("GET", url, QByteArray());
    sent = manager->get(request);
    connect_reply_(sent, timeout_ms, false);
  } else if (method == PortalRequestMethod::Post) {
    set_ready_state(PortalReadyState::Loading);
    QUrl url = task->encodeHttpPostUrl();
    if (ssl_required())
      url.setScheme(QStringLiteral("https"));
    request.setUrl(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, task->encodeRequestContentType());
    if (body != nullptr) {
      release_upload_body_();
      upload_body = body;
      report_progress_({{&key_total_bytes_to_send(), clamped_count(body->size())}});
      connect(body, &Portal_request_payload::on_read_data, this, &Portal_task_impl::on_multipart_form_data_read);
      log_request_("POST multipart", url, QByteArray());
      sent = manager->post(request, body);
    } else {
      const QByteArray data = task->encodeHttpPostData(token);
      log_request_("POST", url, data);
      sent = manager->post(request, data);
    }
    connect_reply_(sent, timeout_ms, true);
  }
  // Only now: see finished_reply.
  drop_finished_reply_();
}

void Portal_task_impl::end_without_reply_()
{
  release_upload_body_();
  close_response_file_();
  raise_error(PortalTask::invalid_portal_error());
}

void Portal_task_impl::abort_request()
{
  release_upload_body_();
  release_reply_();
  drop_finished_reply_();
  close_response_file_();
  ready_state = PortalReadyState::Uninitialized;
}

bool Portal_task_impl::progress_observed_() const
{
  static const QMetaMethod signal = QMetaMethod::fromSignal(&PortalTask::requestProgress);
  return task->isSignalConnected(signal);
}

void Portal_task_impl::on_multipart_form_data_read()
{
  // Every read of an upload reports; the record is made only while someone
  // listens (each report is whole, so a listener joining later misses
  // nothing).
  if (upload_body == nullptr || !progress_observed_())
    return;
  const qint64 position = upload_body->pos();
  settle_progress_();
  const int total = progress.totalBytesToSend();
  if (total > 0) {
    const qint64 sent = std::min<qint64>(position, total);
    report_progress_({{&key_bytes_sent(), clamped_count(position)},
                      {&key_percentage(), static_cast<int>(request_response_percentage * sent / total)}});
  } else {
    report_progress_({{&key_bytes_sent(), clamped_count(position)}});
  }
}

void Portal_task_impl::update_receive_progress_(QNetworkReply* answer, qint64 bytes)
{
  received_ += bytes;
  if (!progress_observed_())
    return;
  const qint64 total = answer->header(QNetworkRequest::ContentLengthHeader).toLongLong();
  const int split = request_response_percentage;
  // A body longer than its Content-Length still ends at 100.
  const qint64 percentage = total > 0 ? split + (100 - split) * received_ / total : split;
  report_progress_({{&key_bytes_received(), clamped_count(received_)},
                    {&key_total_bytes_to_receive(), clamped_count(total)},
                    {&key_percentage(), static_cast<int>(std::min<qint64>(percentage, 100))}});
}

void Portal_task_impl::on_ready_read()
{
  if (reply == nullptr)
    return;
  if (transfer_timeout_ms_ > 0)
    last_transfer_.start();
  // An answer kept in memory is read whole when it finishes.
  if (response_filename.isEmpty() && response_device == nullptr)
    return;
  if (is_redirect(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()))
    return;
  if (!response_filename.isEmpty() && response_file == nullptr) {
    // Opened at the first data; the file replaces the old one whole, so a
    // shorter download leaves none of the old bytes behind.
    response_file = new Replacing_file(response_filename);
    if (!response_file->open_for_writing()) {
      qCWarning(gavlin_portal).noquote() << "The download file" << response_filename
                                         << "cannot be written:" << response_file->errorString();
      delete response_file;
      response_file = nullptr;
    }
  }
  QIODevice* sink = response_device_or_file();
  if (sink == nullptr)
    return;
  // Through one reused chunk rather than a new array of whatever arrived:
  // a large download would otherwise make and fault in a fresh block of
  // megabytes at every report.
  char chunk[64 * 1024];
  qint64 bytes = 0;
  for (;;) {
    const qint64 got = reply->read(chunk, sizeof chunk);
    if (got <= 0)
      break;
    sink->write(chunk, got);
    bytes += got;
  }
  update_receive_progress_(reply, bytes);
}

QUrl redirect_target(const QUrl& from, const QUrl& location, bool ssl_required)
{
  QUrl target = from.resolved(location);
  if (ssl_required)
    target.setScheme(QStringLiteral("https"));
  const bool other_server =
      target.host().compare(from.host(), Qt::CaseInsensitive) != 0 || target.port(-1) != from.port(-1);
  const bool into_the_clear = from.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https");
  if (other_server || into_the_clear)
    strip_secret_items(target);
  return target;
}

void Portal_task_impl::follow_redirect_(QNetworkAccessManager* manager, QNetworkReply* answer, QUrl target)
{
  const QUrl from = answer->url();
  release_reply_();
  if (++redirects > max_redirects) {
    raise_error(PortalTask::invalid_url_error(QStringLiteral("too many redirects")));
    return;
  }
  target = redirect_target(from, target, ssl_required());
  // The redirect is a GET, also after a POST, with the request's own
  // headers but not the form's content type: it has no body.
  QNetworkRequest request = base_request(target);
  request.setOriginatingObject(this);
  const int timeout_ms = own_transfer_timeout_(request);
  log_request_("GET (redirected)", target, QByteArray());
  connect_reply_(manager->get(request), timeout_ms, false);
}

void Portal_task_impl::start_oauth_refresh_()
{
  delete oauth_refresh;
  oauth_refresh = new Portal_generate_oauth_token(this);
  connect(oauth_refresh, &PortalTask::requestComplete, this, &Portal_task_impl::on_generate_oauth_token_complete);
  connect(oauth_refresh, &PortalTask::requestError, this, &Portal_task_impl::on_generate_oauth_token_error);
  oauth_refresh->setPortal(portal);
  oauth_refresh->generateOAuthToken(portal->credentials());
}

void Portal_task_impl::handle_error_answer_(const QVariantMap& error)
{
  if (!error.contains(PortalConstants::KEY_CODE)) {
    set_ready_state(PortalReadyState::Error);
    return;
  }
  // A code no int holds is none we act on, not the 403 or 498 it wraps onto.
  const int code = variant_to_int(error.value(PortalConstants::KEY_CODE), -1);
  if (code == 403 && !scheme_retry && last_manager_ != nullptr &&
      request_url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0) {
    // Only ever from http to https: the same request again, with its
    // token, never goes out in the clear.
    scheme_retry = true;
    request_url.setScheme(QStringLiteral("https"));
    send(last_manager_, last_token_);
    return;
  }
  const bool oauth = portal != nullptr && portal->credentials()->isOAuth();
  if (code == 498 && oauth) {
    const QString message = error.value(PortalConstants::KEY_MESSAGE).toString();
    if (message.contains(QLatin1String("refresh_token expired"), Qt::CaseInsensitive)) {
      portal->credentials()->impl()->set_refresh_token(QString());
      set_ready_state(PortalReadyState::Error);
      return;
    }
    // One refresh per request: a server that refuses the new token too
    // ends the request instead of an endless round of refreshes.
    if (refreshes_on_invalid_token && oauth_refreshes_ == 0) {
      ++oauth_refreshes_;
      start_oauth_refresh_();
      return;
    }
  }
  set_ready_state(PortalReadyState::Error);
}

void Portal_task_impl::on_finished(QNetworkAccessManager* manager, QNetworkReply* finished)
{
  const Finishing finishing;
  if (finished != reply) {
    // An answer this request no longer waits for.
    finished->deleteLater();
    return;
  }
  disconnect(finished, &QObject::destroyed, this, nullptr);
  const int status = finished->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QString content_type = finished->header(QNetworkRequest::ContentTypeHeader).toString();
  const QUrl target = finished->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
  if (is_redirect(status) && !target.isEmpty()) {
    follow_redirect_(manager, finished, target);
    return;
  }
  // What on_ready_read took and what is left make the whole body; one cut
  // off early fails as a network error, and its file is not kept.
  const QString shortfall = finished->error() == QNetworkReply::NoError
                                ? reply_body_shortfall(finished, received_ + finished->bytesAvailable())
                                : QString();
  const bool network_failed = finished->error() != QNetworkReply::NoError || !shortfall.isEmpty();
  const auto network_failure = [&] {
    return shortfall.isEmpty() ? PortalTask::network_error(finished->error(), finished->errorString())
                               : PortalTask::network_error(QNetworkReply::RemoteHostClosedError, shortfall);
  };
  if (!network_failed)
    commit_response_file_();
  else
    close_response_file_();
  if (upload_body != nullptr)
    upload_body->clear_parts();
  release_upload_body_();

  response_content_type = content_type;
  response_content = read_rest(finished);
  received_ += response_content.size();
  // The last report is the request's last word on progress: nothing reads
  // the record after it, so it is made only for someone listening.
  if (progress_observed_())
    report_progress_({{&key_bytes_received(), clamped_count(received_)},
                      {&key_total_bytes_to_receive(),
                       clamped_count(finished->header(QNetworkRequest::ContentLengthHeader).toLongLong())},
                      {&key_percentage(), 100}});

  const QString format = request_parameters[PortalConstants::KEY_F].toString();
  const bool json = format == PortalConstants::VAL_JSON || format == PortalConstants::VAL_PJSON;
  // A part of an answer is not read: its values would be no answer's.
  if (!response_content.isEmpty() && json && shortfall.isEmpty()) {
    std::string text = response_content.toStdString();
    // Every way on from here replaces the previous answer. It goes first, so
    // that the new one is read into the small blocks it leaves.
    response_values = PortalRestValue();
    QVariantMap answer;
    Json_block_list records;
    records.name = record_list_key;
    // Room for the link each record is given.
    records.spare = 1;
    const bool parsed = record_list_key.isEmpty() ? json_utf8_to_variant_map(answer, std::move(text))
                                                  : json_utf8_to_variant_map(answer, std::move(text), records);
    if (!parsed) {
      const ServiceError failure =
          network_failed ? network_failure() : PortalTask::invalid_response_error(json_fault(response_content));
      release_reply_();
      raise_error(failure);
      return;
    }
    response_values = PortalRestValue(answer);
    if (records.read)
      Portal_map_held_record::set_blocks(response_values, records.name, std::move(records.blocks));
    if (answer.contains(PortalConstants::KEY_ERROR)) {
      release_reply_();
      handle_error_answer_(answer.value(PortalConstants::KEY_ERROR).toMap());
      return;
    }
    // The parsed tree is the task's alone from here: an operation that
    // rebuilds its records changes them in place instead of copying every
    // member the local answer would still share.
    answer = QVariantMap();
    scheme_retry = false;
    task->updateResponseValues();
  }
  if (network_failed) {
    const ServiceError failure = network_failure();
    release_reply_();
    raise_error(failure);
    return;
  }
  release_reply_();
  set_ready_state(PortalReadyState::Complete);
}

void Portal_task_impl::on_generate_oauth_token_complete()
{
  if (oauth_refresh == nullptr || portal == nullptr)
    return;
  oauth_refresh->updateCredentials(portal->credentials());
  resending_after_refresh_ = true;
  task->sendPortalRequest();
}

void Portal_task_impl::on_generate_oauth_token_error(const ServiceError& error)
{
  UserCredentials* credentials = portal != nullptr ? portal->credentials() : nullptr;
  if (error.code() == 498 && error.message().contains(QLatin1String("refresh_token expired"), Qt::CaseInsensitive) &&
      credentials != nullptr && credentials->oAuthClientInfo().oAuthMode() == OAuthMode::OAuthModeUser) {
    credentials->impl()->set_oauth_code(QString());
    delete oauth_code;
    oauth_code = new Portal_check_oauth_code(this);
    connect(oauth_code, &PortalTask::requestComplete, this, &Portal_task_impl::on_check_oauth_code_complete);
    connect(oauth_code, &PortalTask::requestError, this, &Portal_task_impl::on_check_oauth_code_error);
    oauth_code->setPortal(portal);
    oauth_code->checkOAuthCode(credentials);
    return;
  }
  set_ready_state(PortalReadyState::Error);
}

void Portal_task_impl::on_check_oauth_code_complete()
{
  if (portal != nullptr && !portal->credentials()->impl()->oauth_code().isEmpty()) {
    start_oauth_refresh_();
    return;
  }
  set_ready_state(PortalReadyState::Error);
}

void Portal_task_impl::on_check_oauth_code_error(const ServiceError& /*error*/)
{
  set_ready_state(PortalReadyState::Error);
}

} // namespace Gavlin

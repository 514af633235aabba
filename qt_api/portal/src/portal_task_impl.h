// The request state of one PortalTask and the handlers that drive it: the
// answer's data as it arrives, redirects, the one retry over https, the
// OAuth refresh on an invalid token, the transfer time-out and the end of
// the request.
#pragma once

#include "qt_api/portal_task.h"
#include "replacing_file.h"

#include <QElapsedTimer>
#include <QImage>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <initializer_list>
#include <utility>

class QNetworkAccessManager;

namespace Gavlin {

class Portal_request_payload;
class Portal_generate_oauth_token;
class Portal_check_oauth_code;

class Portal_task_impl : public Object_impl {
  Q_OBJECT

public:
  // Redirects followed for one request before it fails.
  static constexpr int max_redirects = 10;

  explicit Portal_task_impl(PortalTask* task);
  ~Portal_task_impl() override;

  void copy_from(const Portal_task_impl& other);
  void set_response_values_json(const QString& json);
  void set_response_values_variant(const QVariant& value);
  void set_response_values_map(const QVariantMap& map);
  bool is_empty() const { return response_values.isEmpty(); }
  void clear();
  ServiceError service_error() const;

  void set_ready_state(PortalReadyState state);
  void set_progress(const PortalProgressInfo& record);
  void raise_error(const ServiceError& error);
  PortalRequestMethod effective_method() const;
  bool ssl_required() const;

  void set_response_device(QIODevice* device);
  void set_response_filename(const QString& name);
  QIODevice* response_device_or_file() const;
  // The content decoded by its image content type (null otherwise).
  QImage response_content_image() const;

  void send(QNetworkAccessManager* manager, const QString& token);
  // Drops the running request without a signal: its reply is aborted and
  // nothing of it arrives afterwards.
  void abort_request();
  // The portal hands every finished reply of this request back here.
  void on_finished(QNetworkAccessManager* manager, QNetworkReply* reply);

  PortalTask* task;
  QPointer<Portal> portal;
  PortalProgressInfo progress;
  PortalReadyState ready_state = PortalReadyState::Uninitialized;
  PortalRequestMethod request_method = PortalRequestMethod::Get;
  QUrl request_url;
  QString request_path;
  // The two joined, kept with what they were joined from: every page of a
  // search asks the same URL, and parsing it again is most of a query's cost.
  struct Joined_url {
    QUrl from;
    QString path;
    QUrl url;
    bool made = false;
  };
  mutable Joined_url joined_url;
  PortalRestValue request_parameters;
  QString response_content_type;
  QByteArray response_content;
  QString response_filename;
  QIODevice* response_device = nullptr;
  // Written beside the named file and put in its place only when the
  // download completed: a failed or restarted one leaves the old file.
  Replacing_file* response_file = nullptr;
  PortalRestValue response_values;
  // The answer's list of records read as blocks (none when empty): a
  // search page's results are read, linked and handed out without a map
  // for each record.
  QString record_list_key;
  QString multipart_boundary;
  Portal_request_payload* upload_body = nullptr;
  Portal_generate_oauth_token* oauth_refresh = nullptr;
  Portal_check_oauth_code* oauth_code = nullptr;
  QPointer<QNetworkReply> reply;
  // The last finished reply, kept until the next request has gone out and
  // deleted then at once instead of through a deferred delete, unless a
  // finished handler is still running on this thread (the reply may then
  // still be inside its own finished signal). Its delete wakes the network
  // thread; made after the next request, which wakes it anyway, it seldom
  // costs a switch of threads of its own.
  QPointer<QNetworkReply> finished_reply;
  int request_response_percentage = 50;
  bool scheme_retry = false;
  int redirects = 0;
  // False for the OAuth token request itself, which is the refresh.
  bool refreshes_on_invalid_token = true;

signals:
  void ready_state_changed();
  void request_complete();
  void request_error(Gavlin::ServiceError error);
  void request_progress(Gavlin::PortalProgressInfo progress);

public slots:
  void on_ready_read();
  void on_multipart_form_data_read();
  void on_generate_oauth_token_complete();
  void on_generate_oauth_token_error(const Gavlin::ServiceError& error);
  void on_check_oauth_code_complete();
  void on_check_oauth_code_error(const Gavlin::ServiceError& error);

private:
  void release_reply_();
  // Ends the finished reply kept from the last request (see finished_reply).
  void drop_finished_reply_();
  void release_upload_body_();
  // Drops what the download wrote so far; the named file stays as it was.
  void close_response_file_();
  // Puts the download in place of the named file.
  void commit_response_file_();
  // timeout_ms: the request's transfer time-out, which the task keeps
  // itself (0: none); uploads: whether the request sends a body, whose
  // progress moves the time-out on too.
  void connect_reply_(QNetworkReply* reply, int timeout_ms, bool uploads);
  // The request's reply went unfinished, with the portal that sent it.
  void end_without_reply_();
  // Takes the transfer time-out off the request for the task's own timer:
  // Qt sets its timer again through a queued call at every progress report,
  // which wakes the event loop each time.
  static int own_transfer_timeout_(QNetworkRequest& request);
  void on_transfer_timeout_();
  void follow_redirect_(QNetworkAccessManager* manager, QNetworkReply* reply, QUrl target);
  void start_oauth_refresh_();
  void new_boundary_();
  void log_request_(const char* method, const QUrl& url, const QByteArray& body) const;
  void handle_error_answer_(const QVariantMap& error);
  void update_receive_progress_(QNetworkReply* reply, qint64 bytes);
  bool progress_observed_() const;
  void report_progress_(std::initializer_list<std::pair<const QString*, int>> counts);
  // The record a request starts from, made only once something reads it:
  // nobody listens to most requests' progress.
  void settle_progress_();

  // Every data chunk of the current answer (the finished handler reads the
  // rest from the reply itself).
  qint64 received_ = 0;
  // The start time (ms since the epoch) of a request whose fresh progress
  // record is not made yet, or -1.
  qint64 unsettled_start_ms_ = -1;
  // The manager and token of the last send, for the retry over https.
  QNetworkAccessManager* last_manager_ = nullptr;
  QString last_token_;
  // One token refresh per request: a second invalid-token answer ends it.
  int oauth_refreshes_ = 0;
  bool resending_after_refresh_ = false;
  // Ends the running request after its transfer time-out without data
  // moving either way, as Qt's own timer would. Progress reports only note
  // their time, which the timer reads when it fires: setting a timer again
  // at every report costs more than the report.
  QTimer* transfer_timer_ = nullptr;
  QElapsedTimer last_transfer_;
  qint64 transfer_timeout_ms_ = 0;
};

// Where a redirect from `from` to `location` (resolved against it) leads,
// upgraded to https when the portal requires it. The secret items of the
// location's query (token, password, ...) are dropped where it leads to
// another server, or from https into the clear, where anyone on the way
// could read them.
QUrl redirect_target(const QUrl& from, const QUrl& location, bool ssl_required);

} // namespace Gavlin

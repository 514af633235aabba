// The create-service and delete-service exchange of a local service with the
// local server's administration interface, and the start and stop built on
// it. Each request waits in a local event loop that the network manager's
// transfer time-out ends, so a server that never answers fails the start
// ("Failed to create local service.") or completes the stop with an error
// instead of holding the caller. A kind of service reads what it needs after
// the create (a description) on the same manager, over the connection the
// create opened.
#include "qt_api/internal/local_service_impl.h"

#include "local_server_impl.h"

#include "qt_api/json_conversion.h"
#include "qt_api/network_manager.h"
#include "qt_api/network_settings.h"
#include "qt_api/service_error.h"

#include <QDebug>
#include <QEventLoop>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace Gavlin {

namespace {

const char* const no_error_text = "No error.";
const char* const rest_marker = "/torvik/rest";
// The id of a read's messages on the service's network manager; the create
// and delete exchanges use 0.
constexpr int read_message_id = 1;

Exception error_of(const char* text) { return Exception(QString::fromLatin1(text)); }

} // namespace

QString Create_service_info::to_query_string() const
{
  QStringList pairs;
  for (auto it = constBegin(); it != constEnd(); ++it) {
    // A value is one item of the form whatever it holds: a path or a
    // locator name with "&" or "=" would otherwise add or override items
    // ("a&type=MapServer"), "#" would end the URL's query, and a "%" would
    // be read as the start of an escape ("x%41y.gpk" as "xAy.gpk"), so the
    // server would look for another file under another name.
    QString value = it.value();
    value.replace(QLatin1Char('%'), QLatin1String("%25"))
        .replace(QLatin1Char('&'), QLatin1String("%26"))
        .replace(QLatin1Char('='), QLatin1String("%3D"))
        .replace(QLatin1Char('#'), QLatin1String("%23"))
        .replace(QLatin1Char('+'), QLatin1String("%2B"));
    pairs << it.key() + QLatin1Char('=') + value;
  }
  return pairs.join(QLatin1Char('&'));
}

Local_service_impl::Local_service_impl() : error_(error_of(no_error_text)) {}

Local_service_impl::~Local_service_impl()
{
  if (network_manager_ != nullptr) {
    disconnect(network_manager_, &Network_manager::signal_connect_response, this,
               &Local_service_impl::on_response_received);
    network_manager_->deleteLater();
  }
}

bool Local_service_impl::is_empty() const { return name_.isEmpty(); }

void Local_service_impl::clear() { name_.clear(); }

void Local_service_impl::start() { qWarning() << "Warning: LSImpl::start_async called"; }

LocalServiceStatus Local_service_impl::start_and_wait()
{
  qWarning() << "Warning: LSImpl::start_async called";
  return status_;
}

void Local_service_impl::stop()
{
  auto* job = new Stop_service_job(this);
  job->start();
}

LocalServiceStatus Local_service_impl::stop_and_wait()
{
  const auto kept = keep_while_waiting_();
  on_stop_async_();
  return status_;
}

QString Local_service_impl::description() const
{
  return QStringLiteral("Local Service (status=") + LocalService::localServiceStatusToString(status_) +
         QLatin1Char(')');
}

void Local_service_impl::complete_start_service(Create_service_response& response)
{
  Q_UNUSED(response)
  qWarning() << "Warning: LSImpl::complete_start_service called";
}

void Local_service_impl::complete_stop_service(const Exception& error)
{
  unregister_();
  set_error(error);
  set_status(LocalServiceStatus::Stopped);
  set_url(QString());
  name_.clear();
  emit stopCompleted();
}

std::shared_ptr<Local_service_impl> Local_service_impl::clone() const
{
  auto copy = std::make_shared<Local_service_impl>();
  copy_to_(*copy);
  return copy;
}

void Local_service_impl::copy_to_(Local_service_impl& copy) const
{
  copy.service_type_ = service_type_;
  copy.url_ = url_;
  copy.status_ = status_;
  copy.error_ = error_;
  copy.name_ = name_;
  copy.preferred_name_ = preferred_name_;
  copy.end_points_ = end_points_;
  copy.create_response_ = create_response_;
  copy.delete_pending_ = delete_pending_;
}

Create_service_info* Local_service_impl::generate_create_service_info_()
{
  qWarning() << "Warning: LSImpl::generate_create_service_info_ called";
  return nullptr;
}

void Local_service_impl::create_service_() { qWarning() << "Warning: LSImpl::create_service_async_ called"; }

LocalServiceStatus Local_service_impl::create_service_and_wait_()
{
  qWarning() << "Warning: LSImpl::createService called";
  return LocalServiceStatus::NoStatus;
}

void Local_service_impl::set_status(LocalServiceStatus status)
{
  status_ = status;
  emit propertyChanged(QStringLiteral("status"));
}

void Local_service_impl::set_url(const QString& url)
{
  url_ = url;
  emit propertyChanged(QStringLiteral("url"));
}

void Local_service_impl::set_error(const Exception& error)
{
  error_ = error;
  emit propertyChanged(QStringLiteral("error"));
}

void Local_service_impl::fail_start(const Exception& error)
{
  const Exception used =
      qstrcmp(error.what(), no_error_text) == 0 ? error_of("Failed to create local service.") : error;
  set_error(used);
  unregister_();
  set_status(LocalServiceStatus::StartError);
  emit serviceCreationFailure(name_);
}

void Local_service_impl::unregister_()
{
  // A service the application dropped while it waited has no owner left;
  // its entry goes by its name all the same, or the name stays taken.
  if (owner_ != nullptr)
    Local_server_impl::instance()->remove_service(*owner_);
  else if (!name_.isEmpty())
    Local_server_impl::instance()->remove_service_named(name_);
}

bool Local_service_impl::admit_start_()
{
  if (is_active()) {
    fail_start(error_of("The service is currently in progress and cannot be started."));
    return false;
  }
  set_status(LocalServiceStatus::Starting);
  error_ = error_of(no_error_text);
  Local_server_impl* server = Local_server_impl::instance();
  if (owner_ != nullptr) {
    name_ = server->generate_unique_name_for_service(*owner_);
    server->add_service(*owner_);
  }
  return true;
}

void Local_service_impl::start_service_()
{
  if (!admit_start_())
    return;
  Local_server_impl* server = Local_server_impl::instance();
  switch (server->status()) {
  case Running:
    create_service_();
    break;
  case InitializationFailed:
    fail_start(server->initialization_error());
    break;
  case NotInitialized:
  case Initializing:
    connect(&LocalServer::instance(), &LocalServer::initializeCompleted, this,
            &Local_service_impl::initialize_local_service, Qt::UniqueConnection);
    LocalServer::instance().initialize();
    break;
  case ShuttingDown:
    break;
  }
}

LocalServiceStatus Local_service_impl::start_service_and_wait_()
{
  const auto kept = keep_while_waiting_();
  if (!admit_start_())
    return status_;
  Local_server_impl* server = Local_server_impl::instance();
  switch (server->status()) {
  case Running:
    create_service_and_wait_();
    break;
  case InitializationFailed:
    fail_start(server->initialization_error());
    break;
  case NotInitialized:
  case Initializing:
    if (LocalServer::instance().initializeAndWait() == Running)
      create_service_and_wait_();
    else
      fail_start(server->initialization_error());
    break;
  case ShuttingDown:
    break;
  }
  return status_;
}

void Local_service_impl::initialize_local_service()
{
  disconnect(&LocalServer::instance(), &LocalServer::initializeCompleted, this,
             &Local_service_impl::initialize_local_service);
  if (status_ == LocalServiceStatus::Starting)
    create_service_();
}

void Local_service_impl::start_create_job_(Create_service_info* info)
{
  create_parameters_.reset(info);
  auto* job = new Create_service_job(this);
  job->start();
}

void Local_service_impl::on_start_async_()
{
  const auto kept = keep_while_waiting_();
  if (create_parameters_)
    send_create_service_request_(*create_parameters_);
}

void Local_service_impl::send_create_service_request_(const Create_service_info& info)
{
  const Exception server_error = Local_server_impl::instance()->initialization_error();
  if (qstrcmp(server_error.what(), no_error_text) != 0) {
    fail_start(server_error);
    return;
  }
  send_request_(server_base_url_() + QStringLiteral("/admin/createService"), info.to_query_string(),
                Request_form::post);
}

Network_manager& Local_service_impl::network_manager_of_()
{
  if (network_manager_ == nullptr) {
    network_manager_ = new Network_manager();
    network_manager_->initialize();
    connect(network_manager_, &Network_manager::signal_connect_response, this,
            &Local_service_impl::on_response_received);
  }
  return *network_manager_;
}

void Local_service_impl::send_request_(const QString& url, const QString& query, Request_form form)
{
  network_manager_of_();
  QUrl request_url(url + (query.startsWith(QLatin1Char('?')) ? QString() : QStringLiteral("?")) + query,
                   QUrl::TolerantMode);
  Connect_message message;
  if (form == Request_form::post) {
    message = Connect_message(0, request_url, nullptr, 0, form_body_(query).toUtf8(), QStringLiteral("text/xml"));
  } else {
    QUrlQuery items(query);
    QUrlQuery url_items(request_url);
    for (const auto& item : items.queryItems())
      url_items.addQueryItem(item.first, item.second);
    request_url.setQuery(url_items);
    message = Connect_message(0, request_url, nullptr, 1, QByteArray(), QString());
  }
  QEventLoop loop;
  // The manager answers every request, a timed-out one with a failure; the
  // timer only guards against a manager that never does.
  QTimer bound;
  bound.setSingleShot(true);
  bool answered = false;
  connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
  connect(network_manager_, &Network_manager::signal_connect_response, &loop, [&answered, &loop] {
    answered = true;
    loop.quit();
  });
  if (!network_manager_->start_connect_message(message))
    return;
  bound.start(NetworkSettings::transferTimeoutSeconds() * 1000 + 1000);
  loop.exec();
  if (answered)
    return;
  // The manager has not ended the request itself: end it, so that its
  // answer arrives as a cancelled one and no late answer follows.
  bound.start(1000);
  network_manager_->abort_exchanges();
  if (!answered)
    loop.exec();
  if (answered)
    return;
  if (delete_pending_) {
    delete_pending_ = false;
    complete_stop_service(error_of("Failed to delete local service."));
  } else {
    fail_start(error_of(no_error_text));
  }
}

bool Local_service_impl::read_from_server_(const QUrl& url, int wait_ms, QByteArray& answer)
{
  Network_manager& manager = network_manager_of_();
  QEventLoop loop;
  QTimer bound;
  bound.setSingleShot(true);
  bool answered = false;
  connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
  connect(&manager, &Network_manager::signal_connect_response, &loop,
          [&answered, &answer, &loop](const Connect_message& message) {
            if (message.id != read_message_id)
              return;
            answered = true;
            answer = message.response;
            loop.quit();
          });
  if (!manager.start_connect_message(Connect_message(read_message_id, url, nullptr, 1, QByteArray(), QString())))
    return false;
  bound.start(wait_ms);
  loop.exec();
  const bool arrived = answered;
  // Ending the request may deliver its cancelled answer at once; it is no
  // answer of the server's.
  if (!arrived)
    manager.abort_exchanges();
  return arrived;
}

QString Local_service_impl::form_body_(const QString& query)
{
  QUrlQuery form(query.startsWith(QLatin1Char('?')) ? query.mid(1) : query);
  QList<QPair<QString, QString>> items = form.queryItems(QUrl::PrettyDecoded);
  for (auto& item : items) {
    // The braces of a generated name never reach the server (this Qt writes
    // them percent-encoded in the pretty form, so both spellings go). Other
    // values, such as the dynamic workspaces' JSON, keep theirs.
    if (item.first != QLatin1String("name"))
      continue;
    item.second.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    item.second.remove(QStringLiteral("%7B"), Qt::CaseInsensitive).remove(QStringLiteral("%7D"), Qt::CaseInsensitive);
  }
  form.setQueryItems(items);
  return form.toString(QUrl::PrettyDecoded);
}

void Local_service_impl::on_response_received(Connect_message message)
{
  // A read's answer belongs to the read's own wait.
  if (message.id == read_message_id)
    return;
  const QString text = QString::fromUtf8(message.response);
  ServiceError service_error;
  service_error.fromJson(text);
  const bool timed_out = message.status == 6 && (service_error.code() == QNetworkReply::OperationCanceledError ||
                                                 service_error.code() == QNetworkReply::TimeoutError);
  if (timed_out) {
    // No answer within the transfer time-out: the manager ended the request.
    if (delete_pending_) {
      delete_pending_ = false;
      complete_stop_service(error_of("Failed to delete local service."));
    } else {
      fail_start(error_of(no_error_text));
    }
    return;
  }
  if (!service_error.message().isEmpty()) {
    fail_start(Exception(service_error.message()));
    return;
  }
  if (delete_pending_) {
    delete_pending_ = false;
    complete_stop_service(error_of("deleting Service"));
    return;
  }
  parse_create_service_response_(text);
  QString client_name = name_;
  client_name.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
  if (create_response_.name != client_name) {
    fail_start(error_of("Server service name does not equal client service name."));
    return;
  }
  complete_start_service(create_response_);
  if (url_.isEmpty()) {
    emit serviceCreationFailure(name_);
    return;
  }
  set_status(LocalServiceStatus::Running);
  if (owner_ != nullptr)
    Local_server_impl::instance()->update_service(*owner_);
  emit serviceCreationSuccess(url_, name_);
}

void Local_service_impl::parse_create_service_response_(const QString& text)
{
  QVariantMap map;
  json_to_variant_map(map, text);
  create_response_ = Create_service_response();
  create_response_.name = map.value(QStringLiteral("name")).toString();
  create_response_.type = map.value(QStringLiteral("type")).toString();
  create_response_.processId = variant_to_int(map.value(QStringLiteral("processId")));
  const QString marker = QString::fromLatin1(rest_marker);
  for (const QVariant& element : map.value(QStringLiteral("endpoints")).toList()) {
    const QVariantMap endpoint = element.toMap();
    const QString url = endpoint.value(QStringLiteral("url")).toString();
    const int first = url.indexOf(marker);
    QString path;
    if (first >= 0) {
      const int start = first + marker.size();
      const int next = url.indexOf(marker, start);
      path = url.mid(start, next < 0 ? -1 : next - start);
    }
    create_response_.endpoints.append({endpoint.value(QStringLiteral("type")).toString(), path});
  }
}

void Local_service_impl::on_stop_async_()
{
  const auto kept = keep_while_waiting_();
  send_delete_service_request_(name_);
  complete_stop_service(Exception(QString()));
}

void Local_service_impl::send_delete_service_request_(const QString& name)
{
  if (status_ != LocalServiceStatus::Running || !LocalServer::instance().isRunning())
    return;
  set_status(LocalServiceStatus::Stopping);
  QUrl query_url;
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("name"), name);
  query_url.setQuery(query);
  delete_pending_ = true;
  send_request_(server_base_url_() + QStringLiteral("/admin/deleteService"), query_url.toString(QUrl::PrettyDecoded),
                Request_form::post);
}

Create_service_job::Create_service_job(Local_service_impl* impl)
{
  connect(this, &Create_service_job::startService, impl, &Local_service_impl::on_start_async_);
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void Create_service_job::run()
{
  setPriority(QThread::LowPriority);
  emit startService();
}

Stop_service_job::Stop_service_job(Local_service_impl* impl)
{
  connect(this, &Stop_service_job::stopService, impl, &Local_service_impl::on_stop_async_);
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void Stop_service_job::run()
{
  setPriority(QThread::LowPriority);
  emit stopService();
}

QString Local_service_impl::server_base_url_() { return Local_server_impl::instance()->base_url(); }

} // namespace Gavlin

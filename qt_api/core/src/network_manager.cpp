// Network manager: decorating and sending requests, running state machines,
// tiles with their token refresh, and answering every reply.
#include "qt_api/network_manager.h"

#include "qt_api/internal/answer_reader.h"
#include "qt_api/internal/reply_size_limit.h"

#include "qt_api/connect_message_sm.h"
#include "qt_api/identity_manager.h"
#include "qt_api/json_conversion.h"
#include "qt_api/network_reply.h"
#include "qt_api/network_settings.h"
#include "qt_api/proxy_setup.h"
#include "qt_api/service_text.h"
#include "qt_api/torvik_runtime.h"
#include "qt_api/user_credentials.h"
#include "qt_api/internal/ssl_error_hand_off.h"
#include "qt_api/user_credentials_impl.h"
#include "qt_api/internal/request_building.h"

#include <QEventLoop>
#include <QNetworkCookieJar>
#include <QThread>

namespace Gavlin {

namespace {

bool is_redirect(int status) { return status == 301 || status == 302; }

QByteArray composed_error(int code, const QString& details, const QString& message)
{
  QVariantMap error;
  error.insert(QStringLiteral("code"), code);
  error.insert(QStringLiteral("details"), details);
  error.insert(QStringLiteral("message"), message);
  QVariantMap outer;
  outer.insert(QStringLiteral("error"), error);
  return variant_map_to_json(outer).toUtf8();
}

const QNetworkRequest::Attribute posted_attribute = QNetworkRequest::User;
const QNetworkRequest::Attribute full_url_attribute =
    static_cast<QNetworkRequest::Attribute>(QNetworkRequest::User + 1);

// The URL with every query item, also of a request sent as a form POST.
QUrl full_url_of(const QNetworkRequest& request)
{
  return request.attribute(posted_attribute).toBool() ? request.attribute(full_url_attribute).toUrl() : request.url();
}

bool is_https(const QUrl& url) { return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0; }

} // namespace

Network_manager::Network_manager(QObject* parent) : QObject(parent)
{
  register_request_records();
  qRegisterMetaType<Connect_message_sm*>("Gavlin::Connect_message_sm*");
}

Network_manager::~Network_manager()
{
  for (const QMetaObject::Connection& c : connections_)
    disconnect(c);
  qDeleteAll(running_machines_);
  running_machines_.clear();
  idle_machine_.reset();
  delete network_access_manager_;
}

bool Network_manager::initialize()
{
  if (network_access_manager_)
    return finished_connected_;
  network_access_manager_ = new QNetworkAccessManager(this);
  qRegisterMetaType<Upload_response>("Upload_response");
  qRegisterMetaType<Upload_response>("Gavlin::Upload_response");
  // The application decides about SSL errors before the reply goes on; a
  // handler on another thread is waited for without stopping this one.
  route_ssl_errors_to_identity(network_access_manager_);
  connections_.append(connect(network_access_manager_, &QNetworkAccessManager::sslErrors, this,
                              [this] { holds_caller_state_ = true; }));
  connections_.append(connect(network_access_manager_, &QNetworkAccessManager::authenticationRequired, this,
                              &Network_manager::on_authentication_required));
  QMetaObject::Connection finished =
      connect(network_access_manager_, &QNetworkAccessManager::finished, this, &Network_manager::response_from_server);
  connections_.append(finished);
  finished_connected_ = static_cast<bool>(finished);
  const QNetworkProxy proxy = ProxySetup::application_proxy();
  if (!proxy.hostName().isEmpty()) {
    network_access_manager_->setProxy(proxy);
    if (!proxy.user().isEmpty() || !proxy.password().isEmpty())
      connections_.append(connect(network_access_manager_, &QNetworkAccessManager::proxyAuthenticationRequired, this,
                                  &Network_manager::on_proxy_authentication_required));
  }
  return finished_connected_;
}

Connect_message_sm* Network_manager::start_machine_(const Connect_message& message)
{
  authentication_origin_ = message.url;
  auto* machine = new Connect_message_sm(network_access_manager_, message);
  connect(machine, &Connect_message_sm::upload_status, this, &Network_manager::upload_status);
  running_machines_.append(machine);
  machine->start();
  return machine;
}

QByteArray Network_manager::send_connect_message_and_wait(const Connect_message& message, Answer_reader* reader)
{
  if (!network_access_manager_)
    initialize();
  if (message.credentials)
    authentication_credentials_ = message.credentials;
  QEventLoop loop;
  // The finished machine of the last wait runs again; a wait begun while
  // another waits (from its event loop) builds a machine of its own.
  Connect_message_sm* machine = idle_machine_.release();
  authentication_origin_ = message.url;
  if (!machine)
    machine = new Connect_message_sm(network_access_manager_, message);
  connect(machine, &Connect_message_sm::signal_state_machine_finished, &loop, &QEventLoop::quit);
  connect(machine, &Connect_message_sm::upload_status, this, &Network_manager::upload_status);
  running_machines_.append(machine);
  machine->set_answer_reader(reader);
  if (machine->is_built())
    machine->start_over(message);
  else
    machine->start();
  loop.exec();
  machine->set_answer_reader(nullptr);
  running_machines_.removeAll(machine);
  disconnect(machine, nullptr, this, nullptr);
  disconnect(machine, nullptr, &loop, nullptr);
  QByteArray response = machine->message().response;
  if (idle_machine_)
    machine->deleteLater();
  else
    idle_machine_.reset(machine);
  return response;
}

bool Network_manager::start_connect_message(const Connect_message& message)
{
  if (!network_access_manager_)
    initialize();
  authentication_credentials_ = message.credentials;
  Connect_message_sm* machine = start_machine_(message);
  connect(machine, &Connect_message_sm::signal_state_machine_finished, this,
          &Network_manager::state_machine_finished_execution);
  return true;
}

void Network_manager::abort_exchanges()
{
  if (!network_access_manager_)
    return;
  // The live replies only: a machine still names its last reply after it
  // was answered and handed to deleteLater. Aborting answers at once and
  // may end machines, so the list is taken first; aborting a finished
  // reply does nothing.
  const QList<QNetworkReply*> replies =
      network_access_manager_->findChildren<QNetworkReply*>(QString(), Qt::FindDirectChildrenOnly);
  for (const QPointer<QNetworkReply>& reply : QList<QPointer<QNetworkReply>>(replies.begin(), replies.end()))
    if (reply && machine_of_(reply))
      reply->abort();
}

void Network_manager::start_over_for_next_caller()
{
  authentication_credentials_ = nullptr;
  authentication_origin_ = QUrl();
  authentication_tried_ = false;
  // The jar goes with its manager (its parent) when replaced.
  if (network_access_manager_)
    network_access_manager_->setCookieJar(new QNetworkCookieJar);
}

void Network_manager::decorate_(QNetworkRequest& request, UserCredentials* credentials) const
{
  if (!credentials)
    return;
  QUrl url = request.url();
  const QString token = credentials->token();
  if (!token.isEmpty()) {
    add_query_item(url, QStringLiteral("token"), token);
    request.setUrl(url);
  }
  const QString referer = credentials->referer();
  if (!referer.isEmpty())
    request.setRawHeader("Referer", referer.toUtf8());
}

QNetworkReply* Network_manager::send_decorated_(QNetworkRequest request, bool allow_post)
{
  request.setRawHeader("User-Agent", QByteArray(user_agent_text));
  if (allow_post && TorvikRuntime::doPost()) {
    const QUrl url = request.url();
    if (!request.hasRawHeader("Content-Type"))
      request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setAttribute(posted_attribute, true);
    request.setAttribute(full_url_attribute, url);
    request.setUrl(without_query(url));
    return network_access_manager_->post(request, form_body(url));
  }
  return network_access_manager_->get(request);
}

QNetworkReply* Network_manager::send_request(const Connect_message& message)
{
  if (!network_access_manager_)
    initialize();
  // The caller alone handles this reply, and every later one.
  disconnect(network_access_manager_, &QNetworkAccessManager::finished, this, &Network_manager::response_from_server);
  QNetworkRequest request = base_request(message.url);
  decorate_(request, message.credentials);
  return send_decorated_(request, true);
}

Network_reply* Network_manager::send_download_request(const Connect_message& message, qint64 offset)
{
  if (!network_access_manager_)
    initialize();
  disconnect(network_access_manager_, &QNetworkAccessManager::finished, this, &Network_manager::response_from_server);
  QNetworkRequest request = base_request(message.url);
  decorate_(request, message.credentials);
  QUrl url = request.url();
  add_query_item(url, QStringLiteral("f"), QStringLiteral("json"));
  request.setUrl(url);
  if (offset >= 0)
    request.setRawHeader("Range", QStringLiteral("bytes=%1-").arg(offset).toUtf8());
  return new Network_reply(send_decorated_(request, true), offset);
}

void Network_manager::request_tile(const Tile_request_message& message, bool full_url)
{
  if (!network_access_manager_)
    initialize();
  QNetworkRequest request;
  if (full_url) {
    request = base_request(QUrl(message.service_url));
  } else {
    const QString base = redirected_bases_.value(message.service_url, message.service_url);
    const QUrl url(base + QStringLiteral("/tile/") + QString::number(message.level) + QLatin1Char('/') +
                   QString::number(message.row) + QLatin1Char('/') + QString::number(message.column));
    request = base_request(url);
    // Token and Referer only go to the service's own origin, not to a host
    // a redirect named.
    if (same_origin(url, QUrl(message.service_url)))
      decorate_(request, message.credentials);
  }
  QNetworkReply* reply = network_access_manager_->get(request);
  limit_reply_size(reply, message.maximum_bytes);
  outstanding_by_id_.insert(message.id, message);
  outstanding_by_reply_.insert(reply, message);
}

void Network_manager::request_tile_query(const Tile_request_message& message)
{
  if (!network_access_manager_)
    initialize();
  if (outstanding_by_id_.contains(message.id)) {
    waiting_by_id_.insert(message.id, message);
    return;
  }
  send_tile_query_(message);
}

void Network_manager::send_tile_query_(const Tile_request_message& message)
{
  QUrl url(message.service_url + message.path_suffix);
  QNetworkRequest request = base_request(url);
  decorate_(request, message.credentials);
  url = request.url();
  for (auto it = message.parameters.constBegin(); it != message.parameters.constEnd(); ++it)
    add_query_item(url, it.key(), it.value());
  request.setUrl(url);
  QNetworkReply* reply = send_decorated_(request, message.request_type != 4);
  limit_reply_size(reply, message.maximum_bytes);
  outstanding_by_id_.insert(message.id, message);
  outstanding_by_reply_.insert(reply, message);
}

void Network_manager::deliver_tile_(Tile_request_message message, const QByteArray& body)
{
  message.bytes = body;
  message.status = body.isEmpty() ? 6 : 4;
  outstanding_by_id_.remove(message.id);
  emit signal_tile_response(message);
  auto waiting = waiting_by_id_.find(message.id);
  if (waiting != waiting_by_id_.end()) {
    const Tile_request_message next = waiting.value();
    waiting_by_id_.erase(waiting);
    send_tile_query_(next);
  }
}

void Network_manager::resend_tile_(const Tile_request_message& message, QNetworkRequest request, const QString& token)
{
  QUrl url = full_url_of(request);
  replace_query_item(url, QStringLiteral("token"), token);
  request.setUrl(url);
  QNetworkReply* reply;
  if (request.attribute(posted_attribute).toBool()) {
    request.setAttribute(full_url_attribute, url);
    request.setUrl(without_query(url));
    reply = network_access_manager_->post(request, form_body(url));
  } else {
    reply = network_access_manager_->get(request);
  }
  limit_reply_size(reply, message.maximum_bytes);
  outstanding_by_id_.insert(message.id, message);
  outstanding_by_reply_.insert(reply, message);
}

void Network_manager::answer_tile_(QNetworkReply* reply)
{
  Tile_request_message message = outstanding_by_reply_.take(reply);
  if (reply_too_large(reply)) {
    // Stopped at the limit: what arrived is no tile.
    reply->deleteLater();
    message.too_large = true;
    deliver_tile_(message, QByteArray());
    return;
  }
  const QByteArray etag = reply->rawHeader("etag");
  if (!etag.isEmpty())
    message.etag = QString::fromUtf8(etag);
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  message.http_status = status;
  const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
  reply->deleteLater();

  if (is_redirect(status) && !target.isEmpty()) {
    const QUrl resolved = reply->url().resolved(target);
    if (is_https(reply->url()) && !is_https(resolved)) {
      deliver_tile_(message, QByteArray()); // never downgraded to http
      return;
    }
    const QString path = without_query(resolved).toString();
    const int tile = path.indexOf(QLatin1String("/tile/"));
    if (tile > 0)
      redirected_bases_.insert(message.service_url, path.left(tile));
    QNetworkRequest request = reply->request();
    QUrl next = resolved;
    if (!same_origin(resolved, reply->url())) {
      strip_secret_items(next);
      request.setRawHeader("Referer", QByteArray());
    }
    request.setUrl(next);
    QNetworkReply* again = network_access_manager_->get(request);
    limit_reply_size(again, message.maximum_bytes);
    outstanding_by_id_.insert(message.id, message);
    outstanding_by_reply_.insert(again, message);
    return;
  }

  QByteArray body = reply->readAll();
  reply->close();
  if (!reply_body_shortfall(reply, body.size()).isEmpty())
    body.clear(); // a part of a tile is no tile
  if (body.startsWith('{') && message.credentials) {
    QVariantMap response;
    QVariant error;
    if (json_member_to_variant(error, QString::fromUtf8(body), QStringLiteral("error")))
      response.insert(QStringLiteral("error"), error);
    const int code = classify_service_response(response);
    const QString sent_token = query_item(full_url_of(reply->request()), QStringLiteral("token"));
    if ((code == 1 || code == 2) && !sent_token.isEmpty()) {
      // A refresh for this token is running: wait for its new token.
      for (Refresh& refresh : refreshes_) {
        if (refresh.old_token == sent_token && refresh.credentials == message.credentials) {
          refresh.waiting.append({message, reply->request()});
          return;
        }
      }
      const QString current = message.credentials->token();
      if (!current.isEmpty() && current != sent_token) {
        // Sent before an earlier refresh ended: the new token is there.
        resend_tile_(message, reply->request(), current);
        return;
      }
      if (!refreshed_tokens_.contains(sent_token)) {
        refreshed_tokens_.insert(sent_token);
        UserCredentials* credentials = message.credentials;
        IdentityManager::removeCredential(credentials);
        credentials->impl()->set_token(QString());
        credentials->impl()->set_refresh_token(QString());
        Refresh refresh;
        refresh.old_token = sent_token;
        refresh.credentials = credentials;
        refresh.waiting.append({message, reply->request()});
        const Connect_message refresh_message(message.id, QUrl(message.service_url), credentials, 1, QByteArray(),
                                              QString());
        authentication_credentials_ = credentials;
        refresh.machine = start_machine_(refresh_message);
        connect(refresh.machine, &Connect_message_sm::signal_state_machine_finished, this,
                &Network_manager::state_machine_finished_execution);
        refreshes_.append(refresh);
        return;
      }
    }
  }
  deliver_tile_(message, body);
}

void Network_manager::finish_refresh_(const Refresh& refresh, const Connect_message& result)
{
  const QString token = refresh.credentials ? refresh.credentials->token() : QString();
  const bool renewed = result.status == 4 && !token.isEmpty() && token != refresh.old_token;
  for (auto& waiting : refresh.waiting) {
    if (renewed) {
      resend_tile_(waiting.first, waiting.second, token);
    } else {
      // The refresh failed: each waiting tile gets the error as its answer.
      Tile_request_message message = waiting.first;
      message.bytes = result.response;
      message.status = 4;
      outstanding_by_id_.remove(message.id);
      emit signal_tile_response(message);
    }
  }
}

void Network_manager::state_machine_finished_execution(Connect_message_sm* machine)
{
  running_machines_.removeAll(machine);
  disconnect(machine, nullptr, this, nullptr);
  const Connect_message result = machine->message();
  machine->deleteLater();
  for (int i = 0; i < refreshes_.size(); ++i) {
    if (refreshes_[i].machine == machine) {
      finish_refresh_(refreshes_.takeAt(i), result);
      return;
    }
  }
  emit signal_connect_response(result);
}

Connect_message_sm* Network_manager::machine_of_(QNetworkReply* reply) const
{
  for (Connect_message_sm* machine : running_machines_)
    if (machine->current_reply() == reply)
      return machine;
  return nullptr;
}

void Network_manager::answer_machine_(Connect_message_sm* machine, QNetworkReply* reply)
{
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
  if (is_redirect(status) && !target.isEmpty()) {
    const QUrl resolved = reply->url().resolved(target);
    if (is_https(reply->url()) && !is_https(resolved)) {
      machine->set_last_response(composed_error(7, QStringLiteral("Redirect from https to http refused."),
                                                QStringLiteral("Redirect refused.")));
      reply->deleteLater();
      machine->post_reply_code(7);
      return;
    }
    const bool foreign = !same_origin(resolved, reply->url());
    const Connect_message message = machine->message();
    QNetworkRequest request = reply->request();
    QNetworkReply* again;
    if (TorvikRuntime::doPost()) {
      QUrl parameters = message.url;
      if (message.add_f_json)
        add_query_item(parameters, QStringLiteral("f"), QStringLiteral("json"));
      QByteArray body = form_body(parameters);
      if (foreign)
        body = strip_secret_items(body);
      request.setUrl(without_query(resolved));
      request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
      if (foreign)
        request.setRawHeader("Referer", QByteArray());
      again = network_access_manager_->post(request, body);
    } else {
      QUrl next = resolved;
      if (foreign) {
        // Another host or port gets neither token nor Referer.
        strip_secret_items(next);
        request.setRawHeader("Referer", QByteArray());
      }
      request.setUrl(next);
      again = network_access_manager_->get(request);
    }
    machine->set_current_reply(again);
    reply->deleteLater();
    return;
  }

  int code;
  const QNetworkReply::NetworkError error = reply->error();
  const QByteArray body = error == QNetworkReply::NoError ? reply->readAll() : QByteArray();
  const QString shortfall = error == QNetworkReply::NoError ? reply_body_shortfall(reply, body.size()) : QString();
  if (error == QNetworkReply::AuthenticationRequiredError) {
    machine->set_last_response(composed_error(200, QStringLiteral("Invalid credentials specified."),
                                              QStringLiteral("Authentication required.")));
    code = 4;
    authentication_tried_ = false;
  } else if (error == QNetworkReply::SslHandshakeFailedError) {
    machine->set_last_response(composed_error(6, reply->errorString(), reply->errorString()));
    code = 6;
  } else if (!shortfall.isEmpty()) {
    machine->set_last_response(composed_error(QNetworkReply::RemoteHostClosedError, shortfall, shortfall));
    code = 7;
  } else if (error == QNetworkReply::NoError) {
    machine->set_last_response(body);
    code = 3;
    // A caller's reader that read the answer as a plain result has walked
    // it whole: the check for an "error" member would find none.
    Answer_reader* reader = machine->answer_reader();
    const bool read_as_result = reader && body.startsWith('{') && reader->read(body);
    if (!read_as_result && (body.startsWith('{') || body.startsWith('[')))
      code = classify_service_utf8(service_utf8_of(body));
  } else {
    machine->set_last_response(composed_error(static_cast<int>(error), reply->errorString(), reply->errorString()));
    code = 7;
  }
  reply->deleteLater();
  machine->post_reply_code(code);
}

void Network_manager::response_from_server(QNetworkReply* reply)
{
  // The access manager answers a challenge from a URL's user info by itself.
  if (!reply->url().userInfo().isEmpty() || !reply->request().url().userInfo().isEmpty())
    holds_caller_state_ = true;
  if (outstanding_by_reply_.contains(reply)) {
    answer_tile_(reply);
    return;
  }
  if (Connect_message_sm* machine = machine_of_(reply)) {
    answer_machine_(machine, reply);
    return;
  }
  reply->close();
  reply->deleteLater();
}

void Network_manager::on_proxy_authentication_required(const QNetworkProxy&, QAuthenticator* auth)
{
  const QNetworkProxy proxy = ProxySetup::application_proxy();
  auth->setUser(proxy.user());
  auth->setPassword(proxy.password());
}

void Network_manager::on_authentication_required(QNetworkReply* reply, QAuthenticator* auth)
{
  // Answered or not, the challenge may leave a login with the access
  // manager (its cache, the connection's authenticator).
  holds_caller_state_ = true;
  if (authentication_tried_ || !authentication_credentials_)
    return;
  // The user name and password answer only the origin the request was made
  // for, and only over https (unless plain http is allowed for intranets).
  const QUrl url = reply->url();
  if (!same_origin(url, authentication_origin_))
    return;
  if (!is_https(url) && !NetworkSettings::allowCredentialsOverHttp())
    return;
  auth->setUser(authentication_credentials_->userName());
  auth->setPassword(authentication_credentials_->password());
  authentication_credentials_->impl()->set_authentication_type(2);
  authentication_tried_ = true;
}

} // namespace Gavlin

// The connection state machine: its states, their actions on entry, the
// transition table and the sending rules of its requests.
#include "qt_api/connect_message_sm.h"

#include "qt_api/identity_manager.h"
#include "qt_api/identity_manager_impl.h"
#include "qt_api/json_conversion.h"
#include "qt_api/network_settings.h"
#include "qt_api/service_error.h"
#include "qt_api/torvik_runtime.h"
#include "qt_api/user_credentials.h"
#include "qt_api/user_credentials_impl.h"
#include "invoke_by_name.h"
#include "qt_api/internal/request_building.h"

#include <QDateTime>
#include <QHash>
#include <QFileDevice>
#include <QFileInfo>

#include <iterator>

namespace Gavlin {

const char* const Connect_message_sm::client_id_text = "marrowfelkin";

namespace {

constexpr qint64 upload_part_size = 2000000;
// A plain-text token answer is one word of at most this many characters.
constexpr int max_plain_token_length = 4096;

QString last_path_component(const QString& path) { return QFileInfo(path).fileName(); }

QStringList url_parts_without_scheme(const QUrl& url)
{
  QString text = without_query(url).toString();
  text.remove(QStringLiteral("https://"));
  text.remove(QStringLiteral("http://"));
  return text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool looks_like_token(const QString& text)
{
  if (text.isEmpty() || text.size() > max_plain_token_length)
    return false;
  for (const QChar c : text)
    if (c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"'))
      return false;
  return true;
}

} // namespace

bool Transition_on_response::handles(int code) const
{
  for (const Target& target : targets_)
    if (target.code == code)
      return true;
  return false;
}

bool Transition_on_response::eventTest(QEvent* event)
{
  if (event->type() != Error_code_event::event_type)
    return false;
  const int code = static_cast<Error_code_event*>(event)->code();
  for (const Target& target : targets_) {
    if (target.code == code) {
      if (targetState() != target.state)
        setTargetState(target.state);
      return true;
    }
  }
  return false;
}

Connect_message_sm::Connect_message_sm(QNetworkAccessManager* manager, const Connect_message& message)
    : message_(message), network_access_manager_(manager), boundary_id_(multipart_boundary_id()),
      boundary_prefix_(QStringLiteral("---------------------------"))
{
  qRegisterMetaType<Connect_message_sm*>("Gavlin::Connect_message_sm*");
  qRegisterMetaType<Connect_message_sm*>("Connect_message_sm*");
  qRegisterMetaType<Upload_response>("Upload_response");
  qRegisterMetaType<Upload_response>("Gavlin::Upload_response");
  challenge_timer_.setSingleShot(true);
}

Connect_message_sm::~Connect_message_sm()
{
  // The states (and with them their transitions) go before the machine.
  disconnect(&state_machine_, nullptr, this, nullptr);
}

void Connect_message_sm::start()
{
  if (!built_)
    build_();
  lane_ = Lane::off;
  state_machine_.setInitialState(&check_for_authentication_);
  state_machine_.start();
}

void Connect_message_sm::start_over(const Connect_message& message)
{
  challenge_timer_.stop();
  stop_waiting_for_credentials_();
  current_reply_ = nullptr;
  last_response_.clear();
  message_ = message;
  boundary_id_ = multipart_boundary_id();
  cached_credentials_ = nullptr;
  portal_credentials_ = nullptr;
  discovered_token_url_.clear();
  switch_scheme_ = false;
  scheme_switched_ = false;
  info_page_url_ = QUrl();
  upload_checksum_.reset();
  part_count_ = 0;
  upload_id_.clear();
  part_list_.clear();
  refusal_response_.clear();
  if (message_.upload || !built_) {
    start();
    return;
  }
  lane_ = Lane::first_request;
  check_for_authentication();
}

void Connect_message_sm::post_in_lane_(int code)
{
  if (lane_ == Lane::first_request && code == 3) {
    // A plain result: the first state's transition to open_layer_.
    lane_ = Lane::result;
    open_layer();
    return;
  }
  if (lane_ == Lane::result && code == 5) {
    // open_layer_'s transition to the final state.
    lane_ = Lane::off;
    emit signal_state_machine_finished(this);
    return;
  }
  // Only the first state posts anything else here.
  lane_ = Lane::off;
  resume_code_ = code;
  state_machine_.setInitialState(&resume_);
  state_machine_.start();
}

void Connect_message_sm::resume_with_code_() { post_(resume_code_); }

// The states, their transitions and the machine's own connections: made
// once, since they are the same for every message.
void Connect_message_sm::build_()
{
  built_ = true;
  struct Named {
    QState* state;
    void (Connect_message_sm::*slot)();
  };
  const Named states[] = {
      {&check_for_authentication_, &Connect_message_sm::check_for_authentication},
      {&authentication_required_, &Connect_message_sm::authentication_required},
      {&open_layer_, &Connect_message_sm::open_layer},
      {&invalid_url_, &Connect_message_sm::invalid_url},
      {&http_error_, &Connect_message_sm::http_error},
      {&info_page_, &Connect_message_sm::info_page},
      {&info_page_ssl_error_, &Connect_message_sm::info_page_ssl_error},
      {&info_page_http_error_, &Connect_message_sm::info_page_http_error},
      {&token_server_, &Connect_message_sm::token_server},
      {&cached_token_server_, &Connect_message_sm::cached_token_server},
      {&secured_service_, &Connect_message_sm::secured_service},
      {&invalid_credentials_, &Connect_message_sm::invalid_credentials},
      {&invalid_token_, &Connect_message_sm::invalid_token},
      {&invalid_cached_token_, &Connect_message_sm::invalid_cached_token},
      {&multipart_upload_part_, &Connect_message_sm::multipart_upload_part},
      {&multipart_upload_commit_, &Connect_message_sm::multipart_upload_commit},
      {&generate_oauth_token_, &Connect_message_sm::generate_oauth_token},
      {&check_oauth_code_, &Connect_message_sm::check_oauth_code},
      {&invalid_oauth_code_, &Connect_message_sm::invalid_oauth_code},
      {&resume_, &Connect_message_sm::resume_with_code_},
  };
  for (const Named& n : states) {
    state_machine_.addState(n.state);
    connect(n.state, &QState::entered, this, n.slot);
  }
  state_machine_.addState(&final_state_);
  state_machine_.setInitialState(&check_for_authentication_);

  QHash<QState*, Transition_on_response*> transition_of;
  transition_of.reserve(static_cast<int>(std::size(states)));
  auto add = [&transition_of](QState& from, int code, QAbstractState& to) {
    Transition_on_response*& t = transition_of[&from];
    if (!t) {
      t = new Transition_on_response;
      t->setTargetState(&to);
      from.addTransition(t);
    }
    t->add(code, &to);
  };
  for (QState* first : {&check_for_authentication_, &resume_}) {
    add(*first, 1, authentication_required_);
    add(*first, 3, open_layer_);
    add(*first, 7, http_error_);
    add(*first, 0, invalid_url_);
    add(*first, 5, cached_token_server_);
    add(*first, 4, invalid_credentials_);
    add(*first, 6, http_error_);
  }
  add(authentication_required_, 3, info_page_);
  add(authentication_required_, 6, info_page_ssl_error_);
  add(authentication_required_, 7, info_page_http_error_);
  add(info_page_ssl_error_, 5, authentication_required_);
  add(info_page_ssl_error_, 7, http_error_);
  add(info_page_http_error_, 5, authentication_required_);
  add(info_page_http_error_, 7, http_error_);
  add(info_page_, 3, token_server_);
  add(info_page_, 4, invalid_credentials_);
  add(info_page_, 1, invalid_credentials_);
  add(info_page_, 7, http_error_);
  add(info_page_, 6, http_error_);
  add(info_page_, 5, generate_oauth_token_);
  add(info_page_, 10, check_oauth_code_);
  add(invalid_credentials_, 5, final_state_);
  add(invalid_credentials_, 3, check_for_authentication_);
  add(invalid_credentials_, 13, final_state_);
  add(token_server_, 3, secured_service_);
  add(token_server_, 0, secured_service_);
  add(token_server_, 2, invalid_token_);
  add(token_server_, 5, info_page_);
  add(token_server_, 7, http_error_);
  add(cached_token_server_, 3, secured_service_);
  add(cached_token_server_, 2, invalid_cached_token_);
  add(cached_token_server_, 7, http_error_);
  add(check_oauth_code_, 7, final_state_);
  add(check_oauth_code_, 3, generate_oauth_token_);
  add(check_oauth_code_, 13, final_state_);
  add(check_oauth_code_, 11, invalid_oauth_code_);
  add(invalid_oauth_code_, 5, final_state_);
  add(generate_oauth_token_, 3, token_server_);
  add(generate_oauth_token_, 7, http_error_);
  add(generate_oauth_token_, 6, http_error_);
  add(generate_oauth_token_, 2, invalid_token_);
  add(invalid_token_, 5, final_state_);
  add(invalid_token_, 12, generate_oauth_token_);
  add(invalid_cached_token_, 5, check_for_authentication_);
  add(secured_service_, 5, open_layer_);
  add(open_layer_, 5, final_state_);
  add(open_layer_, 3, multipart_upload_part_);
  add(multipart_upload_part_, 3, multipart_upload_part_);
  add(multipart_upload_part_, 5, multipart_upload_commit_);
  add(multipart_upload_part_, 7, http_error_);
  add(multipart_upload_part_, 9, final_state_);
  add(multipart_upload_commit_, 3, open_layer_);
  add(multipart_upload_commit_, 7, http_error_);
  add(multipart_upload_commit_, 9, final_state_);
  add(invalid_url_, 5, final_state_);
  add(http_error_, 5, final_state_);
  // A reply no state expects ends the request instead of leaving it
  // waiting for ever.
  for (const Named& n : states)
    add(*n.state, unhandled_reply_code, final_state_);

  connect(&state_machine_, &QStateMachine::finished, this, &Connect_message_sm::state_machine_finished);
  connect(Identity_manager_impl::instance(), &Identity_manager_impl::oauth_code_complete, this,
          &Connect_message_sm::on_auth_code_complete);
  connect(&challenge_timer_, &QTimer::timeout, this, &Connect_message_sm::on_timeout);
}

void Connect_message_sm::post_(int code)
{
  if (lane_ != Lane::off) {
    post_in_lane_(code);
    return;
  }
  state_machine_.postEvent(new Error_code_event(code));
}

bool Connect_message_sm::has_transition_(int code) const
{
  // Waiting for the first request's answer without the state machine:
  // the first state's transitions answer.
  if (lane_ == Lane::first_request)
    for (QAbstractTransition* t : resume_.transitions())
      if (auto* r = dynamic_cast<Transition_on_response*>(t); r && r->handles(code))
        return true;
  if (lane_ != Lane::off)
    return false;
  for (QAbstractState* active : state_machine_.configuration()) {
    auto* state = qobject_cast<QState*>(active);
    if (!state)
      continue;
    for (QAbstractTransition* t : state->transitions())
      if (auto* r = dynamic_cast<Transition_on_response*>(t); r && r->handles(code))
        return true;
  }
  return false;
}

void Connect_message_sm::post_reply_code(int code)
{
  if (has_transition_(code)) {
    post_(code);
    return;
  }
  fail_(last_response_);
  post_(unhandled_reply_code);
}

void Connect_message_sm::fail_(const QByteArray& response)
{
  message_.status = 6;
  message_.response = response;
}

void Connect_message_sm::fail_with_error_(int code, const QString& message, const QString& details)
{
  fail_(ServiceError(code, message, details).toJson().toUtf8());
}

QUrl Connect_message_sm::request_url_() const { return without_query(message_.url); }

QUrl Connect_message_sm::request_url_for_first_send_()
{
  QUrl url = message_.url;
  if (message_.upload) {
    url = without_query(message_.url);
    url.setPath(url.path() + QStringLiteral("/uploads/register"));
    add_query_item(url, QStringLiteral("itemName"), message_.file_name);
    message_.body = form_body(url);
  }
  return url;
}

bool Connect_message_sm::may_send_credentials_to_(const QUrl& url) const
{
  return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ||
         NetworkSettings::allowCredentialsOverHttp();
}

QUrl Connect_message_sm::secure_url_(QUrl url) const
{
  if (!may_send_credentials_to_(url))
    url.setScheme(QStringLiteral("https"));
  return url;
}

bool Connect_message_sm::multipart_body_() const
{
  return !message_.file_name.isEmpty() && !(message_.upload && message_.upload_phase != 1);
}

void Connect_message_sm::choose_boundary_()
{
  // The boundary must not occur in the content it separates: neither in
  // the file nor in a field's value.
  for (;;) {
    const QByteArray boundary = (boundary_prefix_ + boundary_id_).toUtf8();
    bool held = message_.body.contains(boundary);
    for (auto it = message_.parameters.constBegin(); !held && it != message_.parameters.constEnd(); ++it)
      held = it.value().toString().toUtf8().contains(boundary);
    if (!held)
      return;
    boundary_id_ = multipart_boundary_id();
  }
}

QByteArray Connect_message_sm::multipart_bytes_() const
{
  const QByteArray boundary = (boundary_prefix_ + boundary_id_).toUtf8();
  QByteArray out;
  out += "--" + boundary + "\r\n";
  out += "Content-Disposition: form-data; name=\"" + header_safe(message_.form_field_name) + "\"; filename=\"" +
         header_safe(message_.file_name) + "\"\r\n";
  out +=
      "Content-Type: " +
      (message_.content_type.isEmpty() ? QByteArray("application/octet-stream") : header_safe(message_.content_type)) +
      "\r\n\r\n";
  out += message_.body + "\r\n";
  out += "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"f\"\r\n" + "\r\njson\r\n";
  for (auto it = message_.parameters.constBegin(); it != message_.parameters.constEnd(); ++it) {
    out += "--" + boundary + "\r\n";
    out += "Content-Disposition: form-data; name=\"" + header_safe(it.key()) + "\"\r\n";
    out += "\r\n" + it.value().toString().toUtf8() + "\r\n";
  }
  out += "--" + boundary + "--";
  return out;
}

void Connect_message_sm::send_(const QUrl& url, bool force_post, const QByteArray& body, Body_kind kind)
{
  QNetworkRequest request = base_request(url);
  UserCredentials* credentials = message_.credentials;
  if (credentials && !credentials->referer().isEmpty())
    request.setRawHeader("Referer", credentials->referer().toUtf8());
  const bool multipart = kind == Body_kind::message && multipart_body_();
  if (multipart)
    choose_boundary_();
  if (multipart) {
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + (boundary_prefix_ + boundary_id_).toUtf8());
  } else if (!message_.content_type.isEmpty() && kind == Body_kind::message) {
    request.setRawHeader("Content-Type", message_.content_type.toUtf8());
  }
  if (message_.method == 0 || force_post) {
    QByteArray data;
    if (multipart) {
      data = multipart_bytes_();
    } else {
      if (!request.hasRawHeader("Content-Type"))
        request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
      data = !body.isEmpty() || kind == Body_kind::form ? body : message_.body;
    }
    current_reply_ = network_access_manager_->post(request, data);
  } else if (TorvikRuntime::doPost() && message_.add_f_json) {
    request.setUrl(without_query(url));
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    current_reply_ = network_access_manager_->post(request, form_body(url));
  } else {
    current_reply_ = network_access_manager_->get(request);
  }
}

// States

void Connect_message_sm::check_for_authentication()
{
  const QString base = request_url_().toString();
  UserCredentials* cached = IdentityManager::credential(base);
  if (cached && !cached->token().isEmpty() && !cached->impl()->token_expired()) {
    cached_credentials_ = cached;
    UserCredentials* own = message_.credentials;
    if (own && own != cached) {
      const Credentials_data from = cached->impl()->data();
      own->impl()->set_user_token(from.token, from.referer, from.token_expiry);
      own->impl()->set_token_service_url(from.token_service_url);
      own->impl()->set_authentication_type(from.authentication_type);
      if (own->isOAuth()) {
        own->impl()->set_user_name(from.user_name);
        own->impl()->set_refresh_token(from.refresh_token);
        own->impl()->set_device_id(from.device_id);
        own->impl()->set_sharing_url(from.sharing_url);
        own->impl()->set_ssl_required(from.ssl_required);
      }
    }
    post_(5);
    return;
  }
  IdentityManager::removeCredential(base);
  QUrl url = request_url_for_first_send_();
  if (message_.add_f_json)
    add_query_item(url, QStringLiteral("f"), QStringLiteral("json"));
  send_(url, false);
}

void Connect_message_sm::cached_token_server()
{
  QUrl url = request_url_for_first_send_();
  add_query_item(url, QStringLiteral("f"), QStringLiteral("json"));
  if (cached_credentials_)
    add_query_item(url, QStringLiteral("token"), cached_credentials_->token());
  send_(url, false);
}

void Connect_message_sm::invalid_cached_token()
{
  fail_(last_response_);
  cached_credentials_ = nullptr;
  if (message_.credentials && !message_.credentials->isOAuth())
    message_.credentials->setTokenServiceUrl(QString());
  IdentityManager::removeCredential(request_url_().toString());
  post_(5);
}

void Connect_message_sm::authentication_required()
{
  refusal_response_ = last_response_;
  UserCredentials* credentials = message_.credentials;
  if (credentials && !credentials->tokenServiceUrl().isEmpty() && !credentials->isOAuth()) {
    post_(3);
    return;
  }
  const QStringList parts = url_parts_without_scheme(message_.url);
  QString scheme = message_.url.scheme();
  if (switch_scheme_) {
    // Only ever upgraded: an https page is never asked for over http.
    switch_scheme_ = false;
    scheme = QStringLiteral("https");
  }
  QUrl info;
  info.setScheme(scheme);
  info.setAuthority(parts.value(0));
  QString path;
  for (int i = 1; i < parts.size(); ++i) {
    path += QLatin1Char('/') + parts[i];
    if (parts[i] == QLatin1String("rest"))
      break;
  }
  info.setPath(path + QStringLiteral("/info"));
  add_query_item(info, QStringLiteral("f"), QStringLiteral("json"));
  info_page_url_ = info;
  send_(info, false, QByteArray(), Body_kind::form);
}

// An http information page that failed (a TLS failure through a redirect,
// or an HTTP error) gets one retry over https; a failed https page ends the
// request: credentials are never sent after a downgrade.
void Connect_message_sm::retry_info_page_over_https_()
{
  if (!scheme_switched_ && info_page_url_.scheme() == QLatin1String("http")) {
    scheme_switched_ = true;
    switch_scheme_ = true;
    post_(5);
    return;
  }
  post_(7);
}

void Connect_message_sm::info_page_ssl_error() { retry_info_page_over_https_(); }

void Connect_message_sm::info_page_http_error() { retry_info_page_over_https_(); }

void Connect_message_sm::info_page()
{
  UserCredentials* credentials = message_.credentials;
  QString token_url;
  QString owning_url;
  if (credentials) {
    token_url = credentials->tokenServiceUrl();
    owning_url = credentials->impl()->authenticating_url();
    credentials->impl()->set_authentication_type(1);
  }
  if (token_url.isEmpty() || (credentials && credentials->isOAuth())) {
    const QString text = QString::fromUtf8(last_response_);
    if (text.isEmpty() || (text.size() > 14 && text.left(15).contains(QLatin1String("\"error\"")))) {
      const QStringList parts = url_parts_without_scheme(message_.url);
      QUrl derived;
      derived.setScheme(NetworkSettings::allowCredentialsOverHttp() ? QStringLiteral("http") : QStringLiteral("https"));
      derived.setAuthority(parts.value(0));
      derived.setPath(QLatin1Char('/') + parts.value(1) + QStringLiteral("/tokens"));
      token_url = derived.toString();
    } else {
      QVariantMap map;
      json_to_variant_map(map, text);
      if (!map.isEmpty()) {
        token_url = map.value(QStringLiteral("authInfo")).toMap().value(QStringLiteral("tokenServicesUrl")).toString();
        if (!token_url.isEmpty())
          discovered_token_url_ = token_url;
        if (map.contains(QStringLiteral("owningSystemUrl")))
          owning_url = map.value(QStringLiteral("owningSystemUrl")).toString();
      }
    }
  }
  if (credentials)
    credentials->impl()->set_authenticating_url(owning_url);

  bool portal_mode = false;
  if (!owning_url.isEmpty()) {
    if (!portal_credentials_) {
      UserCredentials* portal = IdentityManager::credential(owning_url);
      if (portal && portal->impl()->token_expired()) {
        portal = nullptr;
        IdentityManager::removeCredential(owning_url);
      }
      if (portal &&
          QUrl(portal->impl()->authenticating_url()).host().compare(QUrl(owning_url).host(), Qt::CaseInsensitive) != 0)
        portal = nullptr;
      portal_credentials_ = portal;
    }
    if (portal_credentials_) {
      portal_mode = true;
      if (!discovered_token_url_.isEmpty())
        token_url = discovered_token_url_;
    }
  }
  if (!portal_mode) {
    if (!credentials) {
      // Nothing to sign in with: the request ends with the service's refusal.
      post_(4);
      return;
    }
    if (credentials->isOAuth()) {
      post_(credentials->oAuthClientInfo().oAuthMode() == OAuthMode::OAuthModeUser ? 10 : 5);
      return;
    }
  }

  if (credentials)
    credentials->setTokenServiceUrl(token_url);
  QUrl url(token_url);
  const QString user = credentials ? credentials->userName() : QString();
  const QString password = credentials ? credentials->password() : QString();
  const bool public_portal = owning_url.endsWith(NetworkSettings::publicPortalDomain());
  bool sends_secret = false;
  if (credentials && !user.isEmpty() && !password.isEmpty() && !(portal_mode && !public_portal)) {
    add_query_item(url, QStringLiteral("username"), user);
    add_query_item(url, QStringLiteral("password"), password);
    sends_secret = true;
  } else if (owning_url.isEmpty() && (user.isEmpty() || password.isEmpty())) {
    add_query_item(url, QStringLiteral("username"), QStringLiteral("null"));
    add_query_item(url, QStringLiteral("password"), QStringLiteral("null"));
  }
  add_query_item(url, QStringLiteral("clientid"), QStringLiteral("ref.") + QLatin1String(client_id_text));
  add_query_item(url, QStringLiteral("_servicesUrl"), QStringLiteral("1"));
  add_query_item(url, QStringLiteral("request"), QStringLiteral("gettoken"));
  if (url.path().endsWith(QLatin1String("generateToken"))) {
    // The portal's token goes only to the portal that issued it.
    if (portal_mode && url.host().compare(QUrl(owning_url).host(), Qt::CaseInsensitive) == 0) {
      add_query_item(url, QStringLiteral("token"), portal_credentials_->token());
      add_query_item(url, QStringLiteral("serverUrl"), IdentityManager::server_root(request_url_().toString()));
      sends_secret = true;
    }
    add_query_item(url, QStringLiteral("referer"), QLatin1String(client_id_text));
  }
  add_query_item(url, QStringLiteral("f"), QStringLiteral("json"));
  if (sends_secret)
    url = secure_url_(url);
  send_(without_query(url), true, form_body(url), Body_kind::form);
}

void Connect_message_sm::token_server()
{
  QVariantMap map;
  json_to_variant_map(map, QString::fromUtf8(last_response_));
  UserCredentials* credentials = message_.credentials;
  const bool oauth_answer = credentials && credentials->isOAuth() && !portal_credentials_;
  QString token, referer, refresh_token, user_name, device_id, sharing_url, oauth_token_url;
  QDateTime expiry;
  bool ssl = false;
  if (!map.isEmpty()) {
    if (!oauth_answer) {
      token = map.value(QStringLiteral("token")).toString();
      if (map.contains(QStringLiteral("expires")))
        expiry = QDateTime::fromMSecsSinceEpoch(variant_to_qint64(map.value(QStringLiteral("expires"))), Qt::UTC);
      referer = QLatin1String(client_id_text);
    } else {
      referer = credentials->oAuthClientInfo().clientId();
      QVariantMap answer = map;
      if (answer.contains(QStringLiteral("device")))
        device_id = answer.value(QStringLiteral("device")).toMap().value(QStringLiteral("deviceId")).toString();
      if (answer.contains(QStringLiteral("deviceToken")))
        answer = answer.value(QStringLiteral("deviceToken")).toMap();
      token = answer.value(QStringLiteral("access_token")).toString();
      refresh_token = answer.value(QStringLiteral("refresh_token")).toString();
      user_name = answer.value(QStringLiteral("username")).toString();
      expiry = QDateTime::currentDateTimeUtc().addSecs(variant_to_qint64(answer.value(QStringLiteral("expires_in"))));
      const QString authenticating = credentials->impl()->authenticating_url();
      if (!authenticating.isEmpty()) {
        sharing_url = authenticating + QStringLiteral("/sharing");
        oauth_token_url = sharing_url + QStringLiteral("/oauth2/token");
      }
    }
    ssl = map.value(QStringLiteral("ssl")).toBool();
  } else {
    token = QString::fromUtf8(last_response_).trimmed().remove(QStringLiteral("\r\n"));
    // An HTML error page or any other prose is not a token.
    if (!looks_like_token(token)) {
      post_(7);
      return;
    }
    referer = QLatin1String(client_id_text);
  }
  if (credentials) {
    User_credentials_impl* d = credentials->impl();
    d->set_user_token(token, referer, expiry);
    d->set_ssl_required(ssl);
    d->set_authentication_type(1);
    if (oauth_answer) {
      if (!user_name.isEmpty())
        d->set_user_name(user_name);
      if (!oauth_token_url.isEmpty())
        d->set_token_service_url(oauth_token_url);
      d->set_refresh_token(refresh_token);
      d->set_device_id(device_id);
      d->set_sharing_url(sharing_url);
    }
    const QString authenticating = d->authenticating_url();
    if (!authenticating.isEmpty() && !portal_credentials_) {
      portal_credentials_ = credentials;
      if (IdentityManager::autoCacheCredentials())
        IdentityManager::setCredential(credentials, authenticating);
      post_(5);
      return;
    }
  }
  portal_credentials_ = nullptr;
  QUrl url = request_url_for_first_send_();
  add_query_item(url, QStringLiteral("f"), QStringLiteral("json"));
  add_query_item(url, QStringLiteral("token"), token);
  send_(url, false);
}

void Connect_message_sm::secured_service()
{
  if (IdentityManager::autoCacheCredentials() && message_.credentials)
    IdentityManager::setCredential(message_.credentials, request_url_().toString());
  post_(5);
}

void Connect_message_sm::open_layer()
{
  if (!message_.upload) {
    message_.status = 4;
    message_.response = last_response_;
    post_(5);
    return;
  }
  switch (message_.upload_phase) {
  case 0:
    message_.upload_phase = 1;
    post_(3);
    return;
  case 2: {
    const Upload_response response = read_upload_response_(true);
    if (!response.is_empty())
      emit upload_status(response);
    message_.status = response.is_success() ? 4 : 6;
    message_.response = last_response_;
    post_(5);
    return;
  }
  default:
    fail_with_error_(-1, QStringLiteral("File upload failed"),
                     QStringLiteral("File upload failed. Unknown error occured for upload file: ") +
                         device_file_name_());
    post_(5);
  }
}

void Connect_message_sm::invalid_url()
{
  fail_(last_response_);
  post_(5);
}

void Connect_message_sm::http_error()
{
  fail_(last_response_);
  post_(5);
}

void Connect_message_sm::invalid_credentials()
{
  UserCredentials* credentials = message_.credentials;
  if (!credentials) {
    fail_(refusal_response_.isEmpty() ? last_response_ : refusal_response_);
    post_(5);
    return;
  }
  fail_(last_response_);
  credentials_snapshot_.reset(credentials->clone());
  if (IdentityManager::isUserCredentialsRequiredConnected()) {
    if (QMetaObject::Connection watch = connect(credentials->impl(), &User_credentials_impl::credentials_changed, this,
                                                &Connect_message_sm::on_credentials_changed, Qt::UniqueConnection))
      credentials_watch_ = watch;
    start_challenge_timer_();
    invoke_by_name(IdentityManager::instance(), "userCredentialsRequired", Qt::AutoConnection,
                   Q_ARG(QString, request_url_().toString()), Q_ARG(Gavlin::UserCredentials*, credentials));
    return;
  }
  credentials_snapshot_.reset();
  post_(5);
}

void Connect_message_sm::start_challenge_timer_()
{
  challenge_timer_.start(IdentityManager::challengeTimeoutSeconds() * 1000);
}

void Connect_message_sm::stop_waiting_for_credentials_()
{
  // Through the connection itself: the credentials may be gone by now.
  disconnect(credentials_watch_);
  credentials_watch_ = QMetaObject::Connection();
  credentials_snapshot_.reset();
}

void Connect_message_sm::on_credentials_changed()
{
  UserCredentials* credentials = message_.credentials;
  if (!credentials_snapshot_ || !credentials || *credentials == *credentials_snapshot_)
    return;
  const bool has_user = !credentials->userName().isEmpty();
  const bool has_password = !credentials->password().isEmpty();
  if (has_user != has_password)
    return; // half an answer: keep waiting
  challenge_timer_.stop();
  stop_waiting_for_credentials_();
  post_(3);
}

void Connect_message_sm::on_timeout()
{
  stop_waiting_for_credentials_();
  fail_with_error_(-1, QStringLiteral("Timeout occured"),
                   QStringLiteral("A timeout occured while waiting for user input."));
  post_(13);
}

QString Connect_message_sm::authorization_url() const
{
  UserCredentials* credentials = message_.credentials;
  if (!credentials)
    return QString();
  QUrl url(credentials->tokenServiceUrl());
  url.setScheme(QStringLiteral("https"));
  QString path = url.path();
  if (path.endsWith(QLatin1String("/token")))
    path = path.left(path.size() - 5) + QStringLiteral("authorize");
  url.setPath(path);
  url.setQuery(QString());
  const OAuthClientInfo info = credentials->oAuthClientInfo();
  add_query_item(url, QStringLiteral("client_id"), info.clientId());
  add_query_item(url, QStringLiteral("response_type"), QStringLiteral("code"));
  add_query_item(url, QStringLiteral("redirect_uri"), info.redirectUri());
  return url.toString(QUrl::FullyEncoded);
}

void Connect_message_sm::check_oauth_code()
{
  UserCredentials* credentials = message_.credentials;
  if (credentials && !credentials->impl()->oauth_code().isEmpty()) {
    post_(3);
    return;
  }
  if (credentials && IdentityManager::isOAuthCodeRequiredConnected()) {
    start_challenge_timer_();
    invoke_by_name(IdentityManager::instance(), "oAuthCodeRequired", Qt::AutoConnection,
                   Q_ARG(QString, authorization_url()));
    return;
  }
  fail_with_error_(401, QStringLiteral("You are not authorized to access this information"),
                   QStringLiteral("Invalid credentials"));
  post_(7);
}

void Connect_message_sm::on_auth_code_complete(QString auth_url, QString code)
{
  // Every waiting machine of the process sees every code: only the one
  // that asked for this URL, and only while it waits, takes it.
  if (!state_machine_.configuration().contains(&check_oauth_code_))
    return;
  if (auth_url.compare(authorization_url(), Qt::CaseInsensitive) != 0)
    return;
  challenge_timer_.stop();
  if (!code.isEmpty() && message_.credentials) {
    message_.credentials->impl()->set_oauth_code(code);
    post_(3);
  } else {
    post_(11);
  }
}

void Connect_message_sm::invalid_oauth_code()
{
  fail_with_error_(-1, QStringLiteral("Invalid OAuth code"),
                   QStringLiteral("An invalid OAuth authorization code was supplied."));
  post_(5);
}

void Connect_message_sm::generate_oauth_token()
{
  UserCredentials* credentials = message_.credentials;
  if (!credentials) {
    post_reply_code(7);
    return;
  }
  QUrl token_url(credentials->tokenServiceUrl());
  token_url.setScheme(QStringLiteral("https"));
  token_url.setQuery(QString());
  // The grant's parameters travel in the form body only, never in the URL.
  QUrl form;
  const OAuthClientInfo info = credentials->oAuthClientInfo();
  const QString refresh_token = credentials->impl()->refresh_token();
  if (!refresh_token.isEmpty()) {
    add_query_item(form, QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    add_query_item(form, QStringLiteral("refresh_token"), refresh_token);
  } else if (info.oAuthMode() == OAuthMode::OAuthModeApp) {
    add_query_item(form, QStringLiteral("grant_type"), QStringLiteral("client_credentials"));
  } else {
    add_query_item(form, QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    add_query_item(form, QStringLiteral("code"), credentials->impl()->oauth_code());
    add_query_item(form, QStringLiteral("redirect_uri"), info.redirectUri());
  }
  add_query_item(form, QStringLiteral("client_id"), info.clientId());
  if (!info.clientSecret().isEmpty())
    add_query_item(form, QStringLiteral("client_secret"), info.clientSecret());
  add_query_item(form, QStringLiteral("f"), QStringLiteral("json"));
  send_(token_url, true, form_body(form), Body_kind::form);
}

void Connect_message_sm::invalid_token()
{
  fail_(last_response_);
  UserCredentials* credentials = message_.credentials;
  if (credentials && credentials->isOAuth()) {
    ServiceError error;
    error.fromJson(QString::fromUtf8(last_response_));
    if (!error.isEmpty() && error.code() == 498 &&
        error.message().contains(QLatin1String("refresh_token expired"), Qt::CaseInsensitive)) {
      credentials->impl()->set_refresh_token(QString());
      post_(12);
    }
  } else if (credentials) {
    credentials->setTokenServiceUrl(QString());
  }
  post_(5);
}

// Chunked upload

QString Connect_message_sm::device_file_name_() const
{
  auto* file = qobject_cast<QFileDevice*>(message_.upload_device);
  return file ? file->fileName() : QString();
}

Upload_response Connect_message_sm::read_upload_response_(bool at_commit) const
{
  Upload_response response;
  response.from_json(QString::fromUtf8(last_response_));
  QIODevice* device = message_.upload_device;
  if (device) {
    response.set_total_bytes(device->size());
    if (at_commit)
      response.set_uploaded_bytes(device->size());
    else
      response.set_uploaded_bytes(device->pos());
  }
  return response;
}

// Reports the service's answer to the last upload step; an unsuccessful
// one ends the upload with that answer.
bool Connect_message_sm::accept_upload_answer_(bool at_commit, Upload_response& response)
{
  response = read_upload_response_(at_commit);
  if (!response.is_empty())
    emit upload_status(response);
  if (response.is_success())
    return true;
  fail_(last_response_);
  post_(9);
  return false;
}

void Connect_message_sm::multipart_upload_part()
{
  if (message_.upload_phase != 1) {
    fail_with_error_(-1, QStringLiteral("File upload failed"),
                     QStringLiteral("File upload failed. Unable to upload part for file: ") + device_file_name_());
    post_(9);
    return;
  }
  Upload_response response;
  if (!accept_upload_answer_(false, response))
    return;
  if (upload_id_.isEmpty())
    upload_id_ = response.item_id();
  QIODevice* device = message_.upload_device;
  if (!device || (!device->isOpen() && !device->open(QIODevice::ReadOnly))) {
    fail_with_error_(-1, QStringLiteral("File up load failed"),
                     QStringLiteral("File upload failed. Unable to open file: ") + device_file_name_());
    post_(9);
    return;
  }
  const QByteArray part = device->read(upload_part_size);
  if (part.isEmpty()) {
    device->close();
    message_.upload_phase = 2;
    post_(5);
    return;
  }
  if (!upload_checksum_)
    upload_checksum_ = std::make_unique<QCryptographicHash>(QCryptographicHash::Md5);
  upload_checksum_->addData(part);
  message_.body = part;
  ++part_count_;
  message_.file_name = last_path_component(device_file_name_()) + QLatin1Char('_') + QString::number(part_count_);
  if (!part_list_.isEmpty())
    part_list_ += QLatin1Char(',');
  part_list_ += QString::number(part_count_);
  message_.parameters.insert(QStringLiteral("partId"), part_count_);
  QUrl url = request_url_();
  url.setPath(url.path() + QStringLiteral("/uploads/") + upload_id_ + QStringLiteral("/uploadPart"));
  add_query_item(url, QStringLiteral("f"), QStringLiteral("json"));
  if (message_.credentials && !message_.credentials->token().isEmpty())
    add_query_item(url, QStringLiteral("token"), message_.credentials->token());
  send_(url, false);
}

void Connect_message_sm::multipart_upload_commit()
{
  if (message_.upload_phase != 2) {
    fail_with_error_(-1, QStringLiteral("File upload commit failed"),
                     QStringLiteral("File upload commit failed. Unable to commit multipart upload for file: ") +
                         device_file_name_());
    post_(9);
    return;
  }
  Upload_response response;
  if (!accept_upload_answer_(true, response))
    return;
  QUrl url = request_url_();
  url.setPath(url.path() + QStringLiteral("/uploads/") + upload_id_ + QStringLiteral("/commit"));
  add_query_item(url, QStringLiteral("parts"), part_list_);
  // The checksum as the services expect it: the MD5 digest in lower-case hex.
  const QByteArray digest = upload_checksum_ ? upload_checksum_->result().toHex() : QByteArray();
  add_query_item(url, QStringLiteral("checksum"), QString::fromLatin1(digest));
  message_.body = form_body(url);
  add_query_item(url, QStringLiteral("f"), QStringLiteral("json"));
  if (message_.credentials && !message_.credentials->token().isEmpty())
    add_query_item(url, QStringLiteral("token"), message_.credentials->token());
  send_(url, false);
}

void Connect_message_sm::state_machine_finished() { emit signal_state_machine_finished(this); }

} // namespace Gavlin

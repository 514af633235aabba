// Every write goes to the runtime credentials at once; the runtime watches
// them to finish a challenge, so a handler that writes the user name and
// then the password makes two writes, each with the other value as it then
// is.
#include "qml_user_credentials.h"

#include <QQmlEngine>

// Forwards QML's credential properties to a Gavlin::UserCredentials held by a guarded pointer.
// User name and password travel as a pair through setUserAccount, and token, Referer and expiry as
// a triple through setUserToken, so a setter for one part has to supply the others too. A Referer
// set before any token stays in pending_referer_ until setToken sends the two together.
const char* const QmlUserCredentials::placeholder = "khxk";

namespace {
QString or_placeholder(const QString& text)
{
  return text.isEmpty() ? QString::fromLatin1(QmlUserCredentials::placeholder) : text;
}
} // namespace

QmlUserCredentials::QmlUserCredentials(QObject* parent)
    : QmlObject(parent), credentials_(new Gavlin::UserCredentials(this))
{
}

QmlUserCredentials::QmlUserCredentials(Gavlin::UserCredentials* credentials, QObject* parent)
    : QmlObject(parent), credentials_(credentials)
{
}

QString QmlUserCredentials::userName() const { return credentials_ ? credentials_->userName() : QString(); }

void QmlUserCredentials::setUserName(const QString& userName)
{
  if (credentials_)
    credentials_->setUserAccount(userName, credentials_->password());
  emit userNameChanged();
}

QString QmlUserCredentials::password() const { return credentials_ ? credentials_->password() : QString(); }

void QmlUserCredentials::setPassword(const QString& password)
{
  if (credentials_)
    credentials_->setUserAccount(credentials_->userName(), password);
  emit passwordChanged();
}

QmlEnums::AuthenticationType QmlUserCredentials::type() const
{
  // Converted by number; the 0 used without credentials is AuthenticationTypeNoType.
  return static_cast<QmlEnums::AuthenticationType>(credentials_ ? credentials_->authenticationType() : 0);
}

QString QmlUserCredentials::referer() const
{
  if (!credentials_)
    return QString();
  const QString stored = credentials_->referer();
  // Until the runtime has a Referer of its own, QML reads back the waiting one.
  return stored.isEmpty() ? pending_referer_ : stored;
}

void QmlUserCredentials::setReferer(const QString& referer)
{
  if (!credentials_)
    return;
  if (credentials_->token().isEmpty()) {
    pending_referer_ = referer;
  } else {
    // An invalid QDateTime goes along as the expiry, here and in setToken, so a script should
    // write tokenExpiry after both.
    credentials_->setUserToken(credentials_->token(), or_placeholder(referer), QDateTime());
    pending_referer_.clear();
  }
  emit refererChanged();
}

QString QmlUserCredentials::token() const { return credentials_ ? credentials_->token() : QString(); }

void QmlUserCredentials::setToken(const QString& token)
{
  if (!credentials_)
    return;
  // A waiting Referer wins over the stored one: setReferer("a") followed by setToken("t") sends
  // "t" with "a". With neither present, the placeholder fills the Referer's place.
  const QString referer = pending_referer_.isEmpty() ? credentials_->referer() : pending_referer_;
  credentials_->setUserToken(or_placeholder(token), or_placeholder(referer), QDateTime());
  pending_referer_.clear();
  emit tokenChanged();
}

QDateTime QmlUserCredentials::tokenExpiry() const { return credentials_ ? credentials_->tokenExpiry() : QDateTime(); }

void QmlUserCredentials::setTokenExpiry(const QDateTime& expiry)
{
  if (!credentials_)
    return;
  // An expiry needs an existing token; unlike a Referer, one written earlier is not kept for
  // later.
  if (!credentials_->token().isEmpty())
    credentials_->setUserToken(credentials_->token(), or_placeholder(credentials_->referer()), expiry);
  emit tokenExpiryChanged();
}

QString QmlUserCredentials::tokenServiceUrl() const
{
  return credentials_ ? credentials_->tokenServiceUrl() : QString();
}

void QmlUserCredentials::setTokenServiceUrl(const QString& url)
{
  if (!credentials_ || url == credentials_->tokenServiceUrl())
    return;
  credentials_->setTokenServiceUrl(url);
  emit tokenServiceUrlChanged();
}

QmlOAuthClientInfo* QmlUserCredentials::oAuthClientInfo() const
{
  auto* info =
      new QmlOAuthClientInfo(credentials_ ? credentials_->oAuthClientInfo() : Gavlin::OAuthClientInfo(), nullptr);
  // A property read does not by itself hand a parentless object to the JavaScript collector, so
  // without this call each read would leave one behind.
  QQmlEngine::setObjectOwnership(info, QQmlEngine::JavaScriptOwnership);
  return info;
}

void QmlUserCredentials::setOAuthClientInfo(QmlOAuthClientInfo* info)
{
  if (!info)
    setPropertyNullWarning(QStringLiteral("oAuthClientInfo"));
  // Null counts as a write too: after the warning it replaces the client information with a
  // default-built value.
  if (credentials_)
    credentials_->setOAuthClientInfo(info ? info->value() : Gavlin::OAuthClientInfo());
  emit oAuthClientInfoChanged();
}

bool QmlUserCredentials::sslRequired() const { return credentials_ && credentials_->sslRequired(); }

QString QmlUserCredentials::authenticatingHost() const
{
  return credentials_ ? credentials_->authenticatingHost() : QString();
}

bool QmlUserCredentials::equals(QmlUserCredentials* credentials) const
{
  // Compares the runtime objects, not their contents: two wrappers around one object are equal,
  // two objects with the same user name are not, and wrappers whose objects are gone equal
  // nothing.
  return credentials && credentials->credentials_ && credentials->credentials_ == credentials_;
}

void QmlUserCredentials::setUserCredentials(QmlUserCredentials* credentials)
{
  if (!credentials || !credentials->credentials_)
    return;
  if (credentials_ && credentials_->parent() == this)
    credentials_->deleteLater();
  credentials_ = credentials->credentials_;
  pending_referer_.clear();
}

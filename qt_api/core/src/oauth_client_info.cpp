// OAuthClientInfo: a value over its own private data, written to and read
// from the JSON the applications store it in.
#include "qt_api/oauth_client_info.h"

#include "qt_api/json_conversion.h"

namespace Gavlin {

// A plain pointer to a literal, initialized at compile time, so even objects built during static
// initialization can use it as their default.
const char* const OAuthClientInfo::out_of_band_redirect = "urn:ietf:wg:oauth:2.0:oob";

// Its defaults define the cleared state: clear() and the default constructor both rely on them,
// and copying relies on its memberwise copy.
class OAuth_client_info_impl {
public:
  QString client_id;
  QString client_secret;
  QString redirect_uri = QLatin1String(OAuthClientInfo::out_of_band_redirect);
  OAuthMode mode = OAuthMode::OAuthModeNone;
};

OAuthClientInfo::OAuthClientInfo() : d_(std::make_unique<OAuth_client_info_impl>()) {}

// Passes an empty redirect on, which the four-argument constructor turns into the out-of-band
// default.
OAuthClientInfo::OAuthClientInfo(const QString& clientId, OAuthMode mode)
    : OAuthClientInfo(clientId, QString(), QString(), mode)
{
}

OAuthClientInfo::OAuthClientInfo(const QString& clientId, const QString& clientSecret, OAuthMode mode)
    : OAuthClientInfo(clientId, clientSecret, QString(), mode)
{
}

OAuthClientInfo::OAuthClientInfo(const QString& clientId, const QString& clientSecret, const QString& redirectUri,
                                 OAuthMode mode)
    : d_(std::make_unique<OAuth_client_info_impl>())
{
  d_->client_id = clientId;
  d_->client_secret = clientSecret;
  // An empty argument keeps the default from the data class. setRedirectUri() has no such rule and
  // stores an empty string as it is.
  if (!redirectUri.isEmpty())
    d_->redirect_uri = redirectUri;
  d_->mode = mode;
}

// Copies the data, not the pointer, so later changes to one object do not show in the other.
OAuthClientInfo::OAuthClientInfo(const OAuthClientInfo& other) : d_(std::make_unique<OAuth_client_info_impl>(*other.d_))
{
}

// A moved-from object keeps valid (default) data, so every accessor stays safe.
OAuthClientInfo::OAuthClientInfo(OAuthClientInfo&& other) noexcept : d_(std::move(other.d_))
{
  other.d_.reset(new OAuth_client_info_impl);
}

OAuthClientInfo& OAuthClientInfo::operator=(const OAuthClientInfo& other)
{
  if (this != &other)
    *d_ = *other.d_;
  return *this;
}

OAuthClientInfo& OAuthClientInfo::operator=(OAuthClientInfo&& other) noexcept
{
  // After the swap the source holds this object's former values, not the defaults that move
  // construction leaves behind.
  if (this != &other)
    std::swap(d_, other.d_);
  return *this;
}

OAuthClientInfo::~OAuthClientInfo() = default;

QString OAuthClientInfo::clientId() const { return d_->client_id; }
void OAuthClientInfo::setClientId(const QString& id) { d_->client_id = id; }
QString OAuthClientInfo::clientSecret() const { return d_->client_secret; }
void OAuthClientInfo::setClientSecret(const QString& secret) { d_->client_secret = secret; }
QString OAuthClientInfo::redirectUri() const { return d_->redirect_uri; }
void OAuthClientInfo::setRedirectUri(const QString& uri) { d_->redirect_uri = uri; }
OAuthMode OAuthClientInfo::oAuthMode() const { return d_->mode; }
void OAuthClientInfo::setOAuthMode(OAuthMode mode) { d_->mode = mode; }

bool OAuthClientInfo::operator==(const OAuthClientInfo& other) const
{
  // An exact, case-sensitive comparison: an object with an empty redirect differs from one with
  // the out-of-band default, although isEmpty() can hold for both.
  return d_->client_id == other.d_->client_id && d_->client_secret == other.d_->client_secret &&
         d_->redirect_uri == other.d_->redirect_uri && d_->mode == other.d_->mode;
}

bool OAuthClientInfo::isEmpty() const
{
  // The out-of-band redirect counts as empty because a default-constructed object carries it; any
  // other redirect or a set mode makes the object non-empty.
  return d_->client_id.isEmpty() && d_->client_secret.isEmpty() &&
         (d_->redirect_uri.isEmpty() || d_->redirect_uri == QLatin1String(out_of_band_redirect)) &&
         d_->mode == OAuthMode::OAuthModeNone;
}

// Brings back the out-of-band redirect instead of leaving it blank.
void OAuthClientInfo::clear() { *d_ = OAuth_client_info_impl(); }

QString OAuthClientInfo::toJson() const
{
  QVariantMap map;
  map.insert(QStringLiteral("clientId"), d_->client_id);
  map.insert(QStringLiteral("clientSecret"), d_->client_secret);
  // The mode is stored as a word, not as its enum number, so reordering the enum does not change
  // the meaning of saved JSON. fromJson() must know the same words.
  const char* mode = d_->mode == OAuthMode::OAuthModeUser  ? "user"
                     : d_->mode == OAuthMode::OAuthModeApp ? "app"
                                                           : "none";
  map.insert(QStringLiteral("oAuthMode"), QString::fromLatin1(mode));
  map.insert(QStringLiteral("redirectUri"), d_->redirect_uri);
  return variant_map_to_json(map);
}

void OAuthClientInfo::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  const QString mode = map.value(QStringLiteral("oAuthMode")).toString();
  // Case is ignored, so "App" is read as app; a missing or unknown word gives none.
  d_->mode = mode.compare(QLatin1String("app"), Qt::CaseInsensitive) == 0    ? OAuthMode::OAuthModeApp
             : mode.compare(QLatin1String("user"), Qt::CaseInsensitive) == 0 ? OAuthMode::OAuthModeUser
                                                                             : OAuthMode::OAuthModeNone;
  d_->client_id = map.value(QStringLiteral("clientId")).toString();
  d_->client_secret = map.value(QStringLiteral("clientSecret")).toString();
  // Every field is replaced, and a missing key gives an empty string. Reading {"clientId":"abc"}
  // therefore clears the secret and leaves the redirect blank, not out-of-band.
  d_->redirect_uri = map.value(QStringLiteral("redirectUri")).toString();
}

} // namespace Gavlin

// The first steps of a portal's sign-in: the REST root (the portal's
// version), the portal information (how it authenticates and where its
// token service is) and the token request with a user name and password.
#pragma once

#include "qt_api/portal_task.h"

#include <QDateTime>
#include <QUrl>

namespace Gavlin {

class UserCredentials;

class Portal_check_root : public PortalTask {
  Q_OBJECT

public:
  explicit Portal_check_root(QObject* parent = nullptr) : PortalTask(parent) {}

  void checkRoot();
  QString currentVersion() const { return responseValues()[PortalConstants::KEY_CURRENT_VERSION].toString(); }
  void setCurrentVersion(const QString& version)
  {
    responseValues()[PortalConstants::KEY_CURRENT_VERSION].fromString(version);
  }
};

class Portal_check_auth_info : public PortalTask {
  Q_OBJECT

public:
  explicit Portal_check_auth_info(QObject* parent = nullptr) : PortalTask(parent) {}

  void checkAuthInfo();
  QUrl tokenServicesUrl() const;
  void setTokenServicesUrl(const QUrl& url);
  QUrl owningSystemUrl() const { return responseValues()[PortalConstants::KEY_OWNING_SYSTEM_URL].toUrl(); }
  void setOwningSystemUrl(const QUrl& url) { responseValues()[PortalConstants::KEY_OWNING_SYSTEM_URL].fromUrl(url); }
  bool isTokenBasedSecurity() const;
  void setIsTokenBasedSecurity(bool tokenBased);
};

class Portal_generate_token : public PortalTask {
  Q_OBJECT

public:
  explicit Portal_generate_token(QObject* parent = nullptr) : PortalTask(parent) {}

  // The user name and password go only to an https token service (or one
  // the portal's https rule upgrades); a plain http one is accepted only
  // for a portal that is itself plain http on this machine.
  void generateToken(const QUrl& tokenUrl, UserCredentials* credentials, const QUrl& referer);
  void updateCredentials(UserCredentials* credentials);

  QString token() const { return responseValues()[PortalConstants::KEY_TOKEN].toString(); }
  void setToken(const QString& token) { responseValues()[PortalConstants::KEY_TOKEN].fromString(token); }
  QDateTime expires() const { return responseValues()[PortalConstants::KEY_EXPIRES].toDateTime(); }
  void setExpires(const QDateTime& expires) { responseValues()[PortalConstants::KEY_EXPIRES].fromDateTime(expires); }
  bool ssl() const { return responseValues()[PortalConstants::KEY_SSL].toBool(false); }
  void setSsl(bool ssl) { responseValues()[PortalConstants::KEY_SSL].fromBool(ssl); }
};

} // namespace Gavlin

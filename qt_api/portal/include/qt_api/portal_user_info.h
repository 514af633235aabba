// One portal user: the signed-in user of a portal, a user's own
// description, a user search result. Its thumbnail URL is worked out from
// the portal, and only while the portal holds a token.
#pragma once

#include "qt_api/portal_rest_value.h"

#include <QMetaType>

namespace Gavlin {

class PortalUserInfo : public PortalRestValue {
public:
  PortalUserInfo() = default;
  PortalUserInfo(const PortalUserInfo& other) : PortalRestValue(other) {}
  PortalUserInfo(PortalUserInfo&& other) noexcept : PortalRestValue(std::move(other)) {}
  PortalUserInfo& operator=(const PortalUserInfo& other)
  {
    PortalRestValue::operator=(other);
    return *this;
  }
  PortalUserInfo& operator=(PortalUserInfo&& other) noexcept
  {
    PortalRestValue::operator=(std::move(other));
    return *this;
  }
  ~PortalUserInfo() override = default;

  void setPortal(Portal* portal) override;

  PortalAccess access() const { return item(PortalConstants::KEY_ACCESS).toAccess(PortalAccess::Public); }
  void setAccess(PortalAccess value) { item(PortalConstants::KEY_ACCESS).fromAccess(value); }
  QDateTime created() const { return item(PortalConstants::KEY_CREATED).toDateTime(); }
  void setCreated(const QDateTime& value) { item(PortalConstants::KEY_CREATED).fromDateTime(value); }
  QString culture() const { return item(PortalConstants::KEY_CULTURE).toString(); }
  void setCulture(const QString& value) { item(PortalConstants::KEY_CULTURE).fromString(value); }
  QString description() const { return item(PortalConstants::KEY_DESCRIPTION).toString(); }
  void setDescription(const QString& value) { item(PortalConstants::KEY_DESCRIPTION).fromString(value); }
  QString email() const { return item(PortalConstants::KEY_EMAIL).toString(); }
  void setEmail(const QString& value) { item(PortalConstants::KEY_EMAIL).fromString(value); }
  QString fullName() const { return item(PortalConstants::KEY_FULL_NAME).toString(); }
  void setFullName(const QString& value) { item(PortalConstants::KEY_FULL_NAME).fromString(value); }
  QDateTime modified() const { return item(PortalConstants::KEY_MODIFIED).toDateTime(); }
  void setModified(const QDateTime& value) { item(PortalConstants::KEY_MODIFIED).fromDateTime(value); }
  QString orgId() const { return item(PortalConstants::KEY_ORG_ID).toString(); }
  void setOrgId(const QString& value) { item(PortalConstants::KEY_ORG_ID).fromString(value); }
  QString preferredView() const { return item(PortalConstants::KEY_PREFERRED_VIEW).toString(); }
  void setPreferredView(const QString& value) { item(PortalConstants::KEY_PREFERRED_VIEW).fromString(value); }
  QString region() const { return item(PortalConstants::KEY_REGION).toString(); }
  void setRegion(const QString& value) { item(PortalConstants::KEY_REGION).fromString(value); }
  QString role() const { return item(PortalConstants::KEY_ROLE).toString(); }
  void setRole(const QString& value) { item(PortalConstants::KEY_ROLE).fromString(value); }
  qint64 storageQuota() const
  {
    return item(PortalConstants::KEY_STORAGE_QUOTA).toLongLong(PortalConstants::DEFAULT_STORAGE_QUOTA);
  }
  void setStorageQuota(qint64 value) { item(PortalConstants::KEY_STORAGE_QUOTA).fromLongLong(value); }
  qint64 storageUsage() const
  {
    return item(PortalConstants::KEY_STORAGE_USAGE).toLongLong(PortalConstants::DEFAULT_STORAGE_USAGE);
  }
  void setStorageUsage(qint64 value) { item(PortalConstants::KEY_STORAGE_USAGE).fromLongLong(value); }
  QStringList tags() const { return item(PortalConstants::KEY_TAGS).toStringList(); }
  void setTags(const QStringList& value) { item(PortalConstants::KEY_TAGS).fromStringList(value); }
  QString thumbnail() const { return item(PortalConstants::KEY_THUMBNAIL).toString(); }
  void setThumbnail(const QString& value) { item(PortalConstants::KEY_THUMBNAIL).fromString(value); }
  QUrl thumbnailUrl() const { return item(PortalConstants::KEY_THUMBNAIL_URL).toUrl(); }
  void setThumbnailUrl(const QUrl& value) { item(PortalConstants::KEY_THUMBNAIL_URL).fromUrl(value); }
  QString username() const { return item(PortalConstants::KEY_USERNAME).toString(); }
  void setUsername(const QString& value) { item(PortalConstants::KEY_USERNAME).fromString(value); }
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::PortalUserInfo)

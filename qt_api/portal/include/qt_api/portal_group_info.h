// A portal group as the group download and the group search return it.
// Its thumbnail URL is worked out from the portal, and only while the
// portal holds a token (the thumbnail is not public).
#pragma once

#include "qt_api/portal_rest_value.h"

#include <QMetaType>

namespace Gavlin {

class PortalGroupInfo : public PortalRestValue {
public:
  PortalGroupInfo() = default;
  PortalGroupInfo(const PortalGroupInfo& other) : PortalRestValue(other) {}
  PortalGroupInfo(PortalGroupInfo&& other) noexcept : PortalRestValue(std::move(other)) {}
  PortalGroupInfo& operator=(const PortalGroupInfo& other)
  {
    PortalRestValue::operator=(other);
    return *this;
  }
  PortalGroupInfo& operator=(PortalGroupInfo&& other) noexcept
  {
    PortalRestValue::operator=(std::move(other));
    return *this;
  }
  ~PortalGroupInfo() override = default;

  void setPortal(Portal* portal) override;

  QString groupId() const { return item(PortalConstants::KEY_ID).toString(); }
  void setGroupId(const QString& id) { item(PortalConstants::KEY_ID).fromString(id); }
  QString title() const { return item(PortalConstants::KEY_TITLE).toString(); }
  void setTitle(const QString& title) { item(PortalConstants::KEY_TITLE).fromString(title); }
  QString owner() const { return item(PortalConstants::KEY_OWNER).toString(); }
  void setOwner(const QString& owner) { item(PortalConstants::KEY_OWNER).fromString(owner); }
  QString snippet() const { return item(PortalConstants::KEY_SNIPPET).toString(); }
  void setSnippet(const QString& snippet) { item(PortalConstants::KEY_SNIPPET).fromString(snippet); }
  QString description() const { return item(PortalConstants::KEY_DESCRIPTION).toString(); }
  void setDescription(const QString& text) { item(PortalConstants::KEY_DESCRIPTION).fromString(text); }
  QStringList tags() const { return item(PortalConstants::KEY_TAGS).toStringList(); }
  void setTags(const QStringList& tags) { item(PortalConstants::KEY_TAGS).fromStringList(tags); }
  QString phone() const { return item(PortalConstants::KEY_PHONE).toString(); }
  void setPhone(const QString& phone) { item(PortalConstants::KEY_PHONE).fromString(phone); }
  PortalAccess access() const { return item(PortalConstants::KEY_ACCESS).toAccess(PortalAccess::Public); }
  void setAccess(PortalAccess access) { item(PortalConstants::KEY_ACCESS).fromAccess(access); }
  bool isInvitationOnly() const
  {
    return item(PortalConstants::KEY_IS_INVITATION_ONLY).toBool(PortalConstants::DEFAULT_IS_INVITATION_ONLY);
  }
  void setIsInvitationOnly(bool only) { item(PortalConstants::KEY_IS_INVITATION_ONLY).fromBool(only); }
  QDateTime created() const { return item(PortalConstants::KEY_CREATED).toDateTime(); }
  void setCreated(const QDateTime& time) { item(PortalConstants::KEY_CREATED).fromDateTime(time); }
  QDateTime modified() const { return item(PortalConstants::KEY_MODIFIED).toDateTime(); }
  void setModified(const QDateTime& time) { item(PortalConstants::KEY_MODIFIED).fromDateTime(time); }
  QString thumbnail() const { return item(PortalConstants::KEY_THUMBNAIL).toString(); }
  void setThumbnail(const QString& name) { item(PortalConstants::KEY_THUMBNAIL).fromString(name); }
  QUrl thumbnailUrl() const { return item(PortalConstants::KEY_THUMBNAIL_URL).toUrl(); }
  void setThumbnailUrl(const QUrl& url) { item(PortalConstants::KEY_THUMBNAIL_URL).fromUrl(url); }
  QVariant userMembership() const { return item(PortalConstants::KEY_USER_MEMBERSHIP).toVariant(); }
  void setUserMembership(const QVariant& membership)
  {
    item(PortalConstants::KEY_USER_MEMBERSHIP).fromVariant(membership);
  }
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::PortalGroupInfo)

// QML's face of what a portal describes: itself, its items, users, groups,
// folders, resources, published services and request progress. Each wrapper
// holds a copy of its value; fields are written only when they change, and
// the 64-bit sizes cross as decimal texts. Thumbnail URLs carry the portal's
// token (QML images load them), so they are secrets to the log.
#pragma once

#include "qml_portal_rest_value.h"

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Geometry/qml_envelope.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>

#include <qt_api/portal_folder_info.h>
#include <qt_api/portal_group_info.h>
#include <qt_api/portal_info.h>
#include <qt_api/portal_item_info.h>
#include <qt_api/portal_progress_info.h>
#include <qt_api/portal_resource_info.h>
#include <qt_api/portal_service_info.h>
#include <qt_api/portal_user_info.h>

#include <QDateTime>
#include <QStringList>
#include <QUrl>
#include <QVariant>

class QmlPortal;

class QmlPortalUserInfo : public QmlPortalRestValue {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::PortalAccess access READ access WRITE setAccess NOTIFY accessChanged)
  Q_PROPERTY(QDateTime created READ created WRITE setCreated NOTIFY createdChanged)
  Q_PROPERTY(QString culture READ culture WRITE setCulture NOTIFY cultureChanged)
  Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
  Q_PROPERTY(QString fullName READ fullName WRITE setFullName NOTIFY fullNameChanged)
  Q_PROPERTY(QDateTime modified READ modified WRITE setModified NOTIFY modifiedChanged)
  Q_PROPERTY(QString orgId READ orgId WRITE setOrgId NOTIFY orgIdChanged)
  Q_PROPERTY(QString preferredView READ preferredView WRITE setPreferredView NOTIFY preferredViewChanged)
  Q_PROPERTY(QString region READ region WRITE setRegion NOTIFY regionChanged)
  Q_PROPERTY(QString role READ role WRITE setRole NOTIFY roleChanged)
  Q_PROPERTY(QString storageQuota READ storageQuota WRITE setStorageQuota NOTIFY storageQuotaChanged)
  Q_PROPERTY(QString storageUsage READ storageUsage WRITE setStorageUsage NOTIFY storageUsageChanged)
  Q_PROPERTY(QStringList tags READ tags WRITE setTags NOTIFY tagsChanged)
  Q_PROPERTY(QString thumbnail READ thumbnail WRITE setThumbnail NOTIFY thumbnailChanged)
  Q_PROPERTY(QUrl thumbnailUrl READ thumbnailUrl WRITE setThumbnailUrl NOTIFY thumbnailUrlChanged)
  Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)

public:
  explicit QmlPortalUserInfo(QObject* parent = nullptr);
  QmlPortalUserInfo(const Gavlin::PortalUserInfo& value, QObject* parent);

  const Gavlin::PortalRestValue& rtPortalRestValue() const override { return value_; }
  Gavlin::PortalRestValue& rtPortalRestValue() override { return value_; }
  const Gavlin::PortalUserInfo& rtPortalUserInfo() const { return value_; }
  void setRtPortalUserInfo(const Gavlin::PortalUserInfo& value) { value_ = value; }
  // Works out the thumbnail URLs from the portal's URL and token.
  Q_INVOKABLE void setPortal(QmlPortal* portal);

  QmlEnums::PortalAccess access() const { return static_cast<QmlEnums::PortalAccess>(value_.access()); }
  void setAccess(QmlEnums::PortalAccess value);
  QDateTime created() const { return value_.created(); }
  void setCreated(const QDateTime& value);
  QString culture() const { return value_.culture(); }
  void setCulture(const QString& value);
  QString description() const { return value_.description(); }
  void setDescription(const QString& value);
  QString email() const { return value_.email(); }
  void setEmail(const QString& value);
  QString fullName() const { return value_.fullName(); }
  void setFullName(const QString& value);
  QDateTime modified() const { return value_.modified(); }
  void setModified(const QDateTime& value);
  QString orgId() const { return value_.orgId(); }
  void setOrgId(const QString& value);
  QString preferredView() const { return value_.preferredView(); }
  void setPreferredView(const QString& value);
  QString region() const { return value_.region(); }
  void setRegion(const QString& value);
  QString role() const { return value_.role(); }
  void setRole(const QString& value);
  QString storageQuota() const { return QString::number(value_.storageQuota()); }
  void setStorageQuota(const QString& value);
  QString storageUsage() const { return QString::number(value_.storageUsage()); }
  void setStorageUsage(const QString& value);
  QStringList tags() const { return value_.tags(); }
  void setTags(const QStringList& value);
  QString thumbnail() const { return value_.thumbnail(); }
  void setThumbnail(const QString& value);
  QUrl thumbnailUrl() const { return value_.thumbnailUrl(); }
  void setThumbnailUrl(const QUrl& value);
  QString username() const { return value_.username(); }
  void setUsername(const QString& value);

signals:
  void accessChanged();
  void createdChanged();
  void cultureChanged();
  void descriptionChanged();
  void emailChanged();
  void fullNameChanged();
  void modifiedChanged();
  void orgIdChanged();
  void preferredViewChanged();
  void regionChanged();
  void roleChanged();
  void storageQuotaChanged();
  void storageUsageChanged();
  void tagsChanged();
  void thumbnailChanged();
  void thumbnailUrlChanged();
  void usernameChanged();

private:
  Gavlin::PortalUserInfo value_;
};

class QmlPortalInfo : public QmlPortalRestValue {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::PortalAccess access READ access WRITE setAccess NOTIFY accessChanged)
  Q_PROPERTY(bool allSSL READ allSSL WRITE setAllSSL NOTIFY allSSLChanged)
  Q_PROPERTY(double availableCredits READ availableCredits WRITE setAvailableCredits NOTIFY availableCreditsChanged)
  Q_PROPERTY(QString basemapGalleryGroupQuery READ basemapGalleryGroupQuery WRITE setBasemapGalleryGroupQuery NOTIFY
                 basemapGalleryGroupQueryChanged)
  Q_PROPERTY(bool canSearchPublic READ canSearchPublic WRITE setCanSearchPublic NOTIFY canSearchPublicChanged)
  Q_PROPERTY(bool canSharePublic READ canSharePublic WRITE setCanSharePublic NOTIFY canSharePublicChanged)
  Q_PROPERTY(QString colorSetsGroupQuery READ colorSetsGroupQuery WRITE setColorSetsGroupQuery NOTIFY
                 colorSetsGroupQueryChanged)
  Q_PROPERTY(bool commentsEnabled READ commentsEnabled WRITE setCommentsEnabled NOTIFY commentsEnabledChanged)
  Q_PROPERTY(QDateTime created READ created WRITE setCreated NOTIFY createdChanged)
  Q_PROPERTY(QString culture READ culture WRITE setCulture NOTIFY cultureChanged)
  Q_PROPERTY(QString customBaseUrl READ customBaseUrl WRITE setCustomBaseUrl NOTIFY customBaseUrlChanged)
  Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
  Q_PROPERTY(QString featuredItemsGroupQuery READ featuredItemsGroupQuery WRITE setFeaturedItemsGroupQuery NOTIFY
                 featuredItemsGroupQueryChanged)
  Q_PROPERTY(QString homePageFeaturedContent READ homePageFeaturedContent WRITE setHomePageFeaturedContent NOTIFY
                 homePageFeaturedContentChanged)
  Q_PROPERTY(int homePageFeaturedContentCount READ homePageFeaturedContentCount WRITE setHomePageFeaturedContentCount
                 NOTIFY homePageFeaturedContentCountChanged)
  Q_PROPERTY(QString organizationId READ organizationId WRITE setOrganizationId NOTIFY organizationIdChanged)
  Q_PROPERTY(bool isPortal READ isPortal WRITE setIsPortal NOTIFY isPortalChanged)
  Q_PROPERTY(QString ipCntryCode READ ipCntryCode WRITE setIpCntryCode NOTIFY ipCntryCodeChanged)
  Q_PROPERTY(QString layerTemplatesGroupQuery READ layerTemplatesGroupQuery WRITE setLayerTemplatesGroupQuery NOTIFY
                 layerTemplatesGroupQueryChanged)
  Q_PROPERTY(int maxTokenExpirationMinutes READ maxTokenExpirationMinutes WRITE setMaxTokenExpirationMinutes NOTIFY
                 maxTokenExpirationMinutesChanged)
  Q_PROPERTY(QDateTime modified READ modified WRITE setModified NOTIFY modifiedChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(QString portalHostname READ portalHostname WRITE setPortalHostname NOTIFY portalHostnameChanged)
  Q_PROPERTY(QmlEnums::PortalMode portalMode READ portalMode WRITE setPortalMode NOTIFY portalModeChanged)
  Q_PROPERTY(QString portalName READ portalName WRITE setPortalName NOTIFY portalNameChanged)
  Q_PROPERTY(QString portalThumbnail READ portalThumbnail WRITE setPortalThumbnail NOTIFY portalThumbnailChanged)
  Q_PROPERTY(
      QUrl portalThumbnailUrl READ portalThumbnailUrl WRITE setPortalThumbnailUrl NOTIFY portalThumbnailUrlChanged)
  Q_PROPERTY(QString region READ region WRITE setRegion NOTIFY regionChanged)
  Q_PROPERTY(bool showHomePageDescription READ showHomePageDescription WRITE setShowHomePageDescription NOTIFY
                 showHomePageDescriptionChanged)
  Q_PROPERTY(QString storageQuota READ storageQuota WRITE setStorageQuota NOTIFY storageQuotaChanged)
  Q_PROPERTY(QString storageUsage READ storageUsage WRITE setStorageUsage NOTIFY storageUsageChanged)
  Q_PROPERTY(bool supportsOAuth READ supportsOAuth WRITE setSupportsOAuth NOTIFY supportsOAuthChanged)
  Q_PROPERTY(QString symbolSetsGroupQuery READ symbolSetsGroupQuery WRITE setSymbolSetsGroupQuery NOTIFY
                 symbolSetsGroupQueryChanged)
  Q_PROPERTY(QString templatesGroupQuery READ templatesGroupQuery WRITE setTemplatesGroupQuery NOTIFY
                 templatesGroupQueryChanged)
  Q_PROPERTY(QString thumbnail READ thumbnail WRITE setThumbnail NOTIFY thumbnailChanged)
  Q_PROPERTY(QUrl thumbnailUrl READ thumbnailUrl WRITE setThumbnailUrl NOTIFY thumbnailUrlChanged)
  Q_PROPERTY(QString urlKey READ urlKey WRITE setUrlKey NOTIFY urlKeyChanged)
  Q_PROPERTY(QmlPortalUserInfo* user READ user NOTIFY userChanged)

public:
  explicit QmlPortalInfo(QObject* parent = nullptr);
  QmlPortalInfo(const Gavlin::PortalInfo& value, QObject* parent);

  const Gavlin::PortalRestValue& rtPortalRestValue() const override { return value_; }
  Gavlin::PortalRestValue& rtPortalRestValue() override { return value_; }
  const Gavlin::PortalInfo& rtPortalInfo() const { return value_; }
  void setRtPortalInfo(const Gavlin::PortalInfo& value) { value_ = value; }
  // Works out the thumbnail URLs from the portal's URL and token.
  Q_INVOKABLE void setPortal(QmlPortal* portal);

  QmlEnums::PortalAccess access() const { return static_cast<QmlEnums::PortalAccess>(value_.access()); }
  void setAccess(QmlEnums::PortalAccess value);
  bool allSSL() const { return value_.allSSL(); }
  void setAllSSL(bool value);
  double availableCredits() const { return value_.availableCredits(); }
  void setAvailableCredits(double value);
  QString basemapGalleryGroupQuery() const { return value_.basemapGalleryGroupQuery(); }
  void setBasemapGalleryGroupQuery(const QString& value);
  bool canSearchPublic() const { return value_.canSearchPublic(); }
  void setCanSearchPublic(bool value);
  bool canSharePublic() const { return value_.canSharePublic(); }
  void setCanSharePublic(bool value);
  QString colorSetsGroupQuery() const { return value_.colorSetsGroupQuery(); }
  void setColorSetsGroupQuery(const QString& value);
  bool commentsEnabled() const { return value_.commentsEnabled(); }
  void setCommentsEnabled(bool value);
  QDateTime created() const { return value_.created(); }
  void setCreated(const QDateTime& value);
  QString culture() const { return value_.culture(); }
  void setCulture(const QString& value);
  QString customBaseUrl() const { return value_.customBaseUrl(); }
  void setCustomBaseUrl(const QString& value);
  QString description() const { return value_.description(); }
  void setDescription(const QString& value);
  QString featuredItemsGroupQuery() const { return value_.featuredItemsGroupQuery(); }
  void setFeaturedItemsGroupQuery(const QString& value);
  QString homePageFeaturedContent() const { return value_.homePageFeaturedContent(); }
  void setHomePageFeaturedContent(const QString& value);
  int homePageFeaturedContentCount() const { return value_.homePageFeaturedContentCount(); }
  void setHomePageFeaturedContentCount(int value);
  QString organizationId() const { return value_.organizationId(); }
  void setOrganizationId(const QString& value);
  bool isPortal() const { return value_.isPortal(); }
  void setIsPortal(bool value);
  QString ipCntryCode() const { return value_.ipCntryCode(); }
  void setIpCntryCode(const QString& value);
  QString layerTemplatesGroupQuery() const { return value_.layerTemplatesGroupQuery(); }
  void setLayerTemplatesGroupQuery(const QString& value);
  int maxTokenExpirationMinutes() const { return value_.maxTokenExpirationMinutes(); }
  void setMaxTokenExpirationMinutes(int value);
  QDateTime modified() const { return value_.modified(); }
  void setModified(const QDateTime& value);
  QString name() const { return value_.name(); }
  void setName(const QString& value);
  QString portalHostname() const { return value_.portalHostname(); }
  void setPortalHostname(const QString& value);
  QmlEnums::PortalMode portalMode() const { return static_cast<QmlEnums::PortalMode>(value_.portalMode()); }
  void setPortalMode(QmlEnums::PortalMode value);
  QString portalName() const { return value_.portalName(); }
  void setPortalName(const QString& value);
  QString portalThumbnail() const { return value_.portalThumbnail(); }
  void setPortalThumbnail(const QString& value);
  QUrl portalThumbnailUrl() const { return value_.portalThumbnailUrl(); }
  void setPortalThumbnailUrl(const QUrl& value);
  QString region() const { return value_.region(); }
  void setRegion(const QString& value);
  bool showHomePageDescription() const { return value_.showHomePageDescription(); }
  void setShowHomePageDescription(bool value);
  QString storageQuota() const { return QString::number(value_.storageQuota()); }
  void setStorageQuota(const QString& value);
  QString storageUsage() const { return QString::number(value_.storageUsage()); }
  void setStorageUsage(const QString& value);
  bool supportsOAuth() const { return value_.supportsOAuth(); }
  void setSupportsOAuth(bool value);
  QString symbolSetsGroupQuery() const { return value_.symbolSetsGroupQuery(); }
  void setSymbolSetsGroupQuery(const QString& value);
  QString templatesGroupQuery() const { return value_.templatesGroupQuery(); }
  void setTemplatesGroupQuery(const QString& value);
  QString thumbnail() const { return value_.thumbnail(); }
  void setThumbnail(const QString& value);
  QUrl thumbnailUrl() const { return value_.thumbnailUrl(); }
  void setThumbnailUrl(const QUrl& value);
  QString urlKey() const { return value_.urlKey(); }
  void setUrlKey(const QString& value);
  QmlPortalUserInfo* user() const;

signals:
  void accessChanged();
  void allSSLChanged();
  void availableCreditsChanged();
  void basemapGalleryGroupQueryChanged();
  void canSearchPublicChanged();
  void canSharePublicChanged();
  void colorSetsGroupQueryChanged();
  void commentsEnabledChanged();
  void createdChanged();
  void cultureChanged();
  void customBaseUrlChanged();
  void descriptionChanged();
  void featuredItemsGroupQueryChanged();
  void homePageFeaturedContentChanged();
  void homePageFeaturedContentCountChanged();
  void organizationIdChanged();
  void isPortalChanged();
  void ipCntryCodeChanged();
  void layerTemplatesGroupQueryChanged();
  void maxTokenExpirationMinutesChanged();
  void modifiedChanged();
  void nameChanged();
  void portalHostnameChanged();
  void portalModeChanged();
  void portalNameChanged();
  void portalThumbnailChanged();
  void portalThumbnailUrlChanged();
  void regionChanged();
  void showHomePageDescriptionChanged();
  void storageQuotaChanged();
  void storageUsageChanged();
  void supportsOAuthChanged();
  void symbolSetsGroupQueryChanged();
  void templatesGroupQueryChanged();
  void thumbnailChanged();
  void thumbnailUrlChanged();
  void urlKeyChanged();
  void userChanged();
  void defaultExtentChanged();

private:
  Gavlin::PortalInfo value_;
};

class QmlPortalItemInfo : public QmlPortalRestValue {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::PortalAccess access READ access WRITE setAccess NOTIFY accessChanged)
  Q_PROPERTY(
      QString accessInformation READ accessInformation WRITE setAccessInformation NOTIFY accessInformationChanged)
  Q_PROPERTY(int avgRating READ avgRating WRITE setAvgRating NOTIFY avgRatingChanged)
  Q_PROPERTY(bool commentsEnabled READ commentsEnabled WRITE setCommentsEnabled NOTIFY commentsEnabledChanged)
  Q_PROPERTY(QDateTime created READ created WRITE setCreated NOTIFY createdChanged)
  Q_PROPERTY(QString culture READ culture WRITE setCulture NOTIFY cultureChanged)
  Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
  Q_PROPERTY(QmlEnvelope* extent READ extent WRITE setExtent NOTIFY extentChanged)
  Q_PROPERTY(QString file READ file WRITE setFile NOTIFY fileChanged)
  Q_PROPERTY(QUrl fileContentPath READ fileContentPath WRITE setFileContentPath NOTIFY fileContentPathChanged)
  Q_PROPERTY(QString fileContentText READ fileContentText WRITE setFileContentText NOTIFY fileContentTextChanged)
  Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)
  Q_PROPERTY(QmlEnums::PortalItemType itemType READ itemType WRITE setItemType NOTIFY itemTypeChanged)
  Q_PROPERTY(QString licenseInfo READ licenseInfo WRITE setLicenseInfo NOTIFY licenseInfoChanged)
  Q_PROPERTY(QDateTime modified READ modified WRITE setModified NOTIFY modifiedChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(int numComments READ numComments WRITE setNumComments NOTIFY numCommentsChanged)
  Q_PROPERTY(int numRatings READ numRatings WRITE setNumRatings NOTIFY numRatingsChanged)
  Q_PROPERTY(int numViews READ numViews WRITE setNumViews NOTIFY numViewsChanged)
  Q_PROPERTY(QString owner READ owner WRITE setOwner NOTIFY ownerChanged)
  Q_PROPERTY(QString ownerFolder READ ownerFolder WRITE setOwnerFolder NOTIFY ownerFolderChanged)
  Q_PROPERTY(int size READ size WRITE setSize NOTIFY sizeChanged)
  Q_PROPERTY(QString snippet READ snippet WRITE setSnippet NOTIFY snippetChanged)
  Q_PROPERTY(QmlSpatialReference* spatialReference READ spatialReference WRITE setSpatialReference NOTIFY
                 spatialReferenceChanged)
  Q_PROPERTY(QStringList tags READ tags WRITE setTags NOTIFY tagsChanged)
  Q_PROPERTY(QString thumbnail READ thumbnail WRITE setThumbnail NOTIFY thumbnailChanged)
  Q_PROPERTY(QUrl thumbnailContentPath READ thumbnailContentPath WRITE setThumbnailContentPath NOTIFY
                 thumbnailContentPathChanged)
  Q_PROPERTY(QUrl thumbnailUrl READ thumbnailUrl WRITE setThumbnailUrl NOTIFY thumbnailUrlChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
  Q_PROPERTY(QStringList typeKeywords READ typeKeywords WRITE setTypeKeywords NOTIFY typeKeywordsChanged)
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)

public:
  explicit QmlPortalItemInfo(QObject* parent = nullptr);
  QmlPortalItemInfo(const Gavlin::PortalItemInfo& value, QObject* parent);

  const Gavlin::PortalRestValue& rtPortalRestValue() const override { return value_; }
  Gavlin::PortalRestValue& rtPortalRestValue() override { return value_; }
  const Gavlin::PortalItemInfo& rtPortalItemInfo() const { return value_; }
  void setRtPortalItemInfo(const Gavlin::PortalItemInfo& value) { value_ = value; }
  void emitAllChanged() override;
  // Works out the thumbnail URLs from the portal's URL and token.
  Q_INVOKABLE void setPortal(QmlPortal* portal);

  QmlEnums::PortalAccess access() const { return static_cast<QmlEnums::PortalAccess>(value_.access()); }
  void setAccess(QmlEnums::PortalAccess value);
  QString accessInformation() const { return value_.accessInformation(); }
  void setAccessInformation(const QString& value);
  int avgRating() const { return value_.avgRating(); }
  void setAvgRating(int value);
  bool commentsEnabled() const { return value_.commentsEnabled(); }
  void setCommentsEnabled(bool value);
  QDateTime created() const { return value_.created(); }
  void setCreated(const QDateTime& value);
  QString culture() const { return value_.culture(); }
  void setCulture(const QString& value);
  QString description() const { return value_.description(); }
  void setDescription(const QString& value);
  QmlEnvelope* extent() const;
  void setExtent(QmlEnvelope* value);
  QString file() const { return value_.file(); }
  void setFile(const QString& value);
  QUrl fileContentPath() const { return contentUrl(value_.fileContentPath()); }
  void setFileContentPath(const QUrl& value);
  QString fileContentText() const { return value_.fileContentText(); }
  void setFileContentText(const QString& value);
  QString itemId() const { return value_.itemId(); }
  void setItemId(const QString& value);
  QmlEnums::PortalItemType itemType() const { return static_cast<QmlEnums::PortalItemType>(value_.itemType()); }
  void setItemType(QmlEnums::PortalItemType value);
  QString licenseInfo() const { return value_.licenseInfo(); }
  void setLicenseInfo(const QString& value);
  QDateTime modified() const { return value_.modified(); }
  void setModified(const QDateTime& value);
  QString name() const { return value_.name(); }
  void setName(const QString& value);
  int numComments() const { return value_.numComments(); }
  void setNumComments(int value);
  int numRatings() const { return value_.numRatings(); }
  void setNumRatings(int value);
  int numViews() const { return value_.numViews(); }
  void setNumViews(int value);
  QString owner() const { return value_.owner(); }
  void setOwner(const QString& value);
  QString ownerFolder() const { return value_.ownerFolder(); }
  void setOwnerFolder(const QString& value);
  int size() const { return value_.size(); }
  void setSize(int value);
  QString snippet() const { return value_.snippet(); }
  void setSnippet(const QString& value);
  QmlSpatialReference* spatialReference() const;
  void setSpatialReference(QmlSpatialReference* value);
  QStringList tags() const { return value_.tags(); }
  void setTags(const QStringList& value);
  QString thumbnail() const { return value_.thumbnail(); }
  void setThumbnail(const QString& value);
  QUrl thumbnailContentPath() const { return contentUrl(value_.thumbnailContentPath()); }
  void setThumbnailContentPath(const QUrl& value);
  QUrl thumbnailUrl() const { return value_.thumbnailUrl(); }
  void setThumbnailUrl(const QUrl& value);
  QString title() const { return value_.title(); }
  void setTitle(const QString& value);
  QStringList typeKeywords() const { return value_.typeKeywords(); }
  void setTypeKeywords(const QStringList& value);
  QString url() const { return value_.url(); }
  void setUrl(const QString& value);

signals:
  void accessChanged();
  void accessInformationChanged();
  void avgRatingChanged();
  void commentsEnabledChanged();
  void createdChanged();
  void cultureChanged();
  void descriptionChanged();
  void extentChanged();
  void fileChanged();
  void fileContentPathChanged();
  void fileContentTextChanged();
  void itemIdChanged();
  void itemTypeChanged();
  void licenseInfoChanged();
  void modifiedChanged();
  void nameChanged();
  void numCommentsChanged();
  void numRatingsChanged();
  void numViewsChanged();
  void ownerChanged();
  void ownerFolderChanged();
  void sizeChanged();
  void snippetChanged();
  void spatialReferenceChanged();
  void tagsChanged();
  void thumbnailChanged();
  void thumbnailContentPathChanged();
  void thumbnailUrlChanged();
  void titleChanged();
  void typeKeywordsChanged();
  void urlChanged();

private:
  Gavlin::PortalItemInfo value_;
};

class QmlPortalGroupInfo : public QmlPortalRestValue {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::PortalAccess access READ access WRITE setAccess NOTIFY accessChanged)
  Q_PROPERTY(QDateTime created READ created WRITE setCreated NOTIFY createdChanged)
  Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
  Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
  Q_PROPERTY(bool isInvitationOnly READ isInvitationOnly WRITE setIsInvitationOnly NOTIFY isInvitationOnlyChanged)
  Q_PROPERTY(QDateTime modified READ modified WRITE setModified NOTIFY modifiedChanged)
  Q_PROPERTY(QString owner READ owner WRITE setOwner NOTIFY ownerChanged)
  Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
  Q_PROPERTY(QString snippet READ snippet WRITE setSnippet NOTIFY snippetChanged)
  Q_PROPERTY(QStringList tags READ tags WRITE setTags NOTIFY tagsChanged)
  Q_PROPERTY(QString thumbnail READ thumbnail WRITE setThumbnail NOTIFY thumbnailChanged)
  Q_PROPERTY(QUrl thumbnailUrl READ thumbnailUrl WRITE setThumbnailUrl NOTIFY thumbnailUrlChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
  Q_PROPERTY(QVariant userMembership READ userMembership WRITE setUserMembership NOTIFY userMembershipChanged)

public:
  explicit QmlPortalGroupInfo(QObject* parent = nullptr);
  QmlPortalGroupInfo(const Gavlin::PortalGroupInfo& value, QObject* parent);

  const Gavlin::PortalRestValue& rtPortalRestValue() const override { return value_; }
  Gavlin::PortalRestValue& rtPortalRestValue() override { return value_; }
  const Gavlin::PortalGroupInfo& rtPortalGroupInfo() const { return value_; }
  void setRtPortalGroupInfo(const Gavlin::PortalGroupInfo& value) { value_ = value; }
  void emitAllChanged() override;
  // Works out the thumbnail URLs from the portal's URL and token.
  Q_INVOKABLE void setPortal(QmlPortal* portal);

  QmlEnums::PortalAccess access() const { return static_cast<QmlEnums::PortalAccess>(value_.access()); }
  void setAccess(QmlEnums::PortalAccess value);
  QDateTime created() const { return value_.created(); }
  void setCreated(const QDateTime& value);
  QString description() const { return value_.description(); }
  void setDescription(const QString& value);
  QString groupId() const { return value_.groupId(); }
  void setGroupId(const QString& value);
  bool isInvitationOnly() const { return value_.isInvitationOnly(); }
  void setIsInvitationOnly(bool value);
  QDateTime modified() const { return value_.modified(); }
  void setModified(const QDateTime& value);
  QString owner() const { return value_.owner(); }
  void setOwner(const QString& value);
  QString phone() const { return value_.phone(); }
  void setPhone(const QString& value);
  QString snippet() const { return value_.snippet(); }
  void setSnippet(const QString& value);
  QStringList tags() const { return value_.tags(); }
  void setTags(const QStringList& value);
  QString thumbnail() const { return value_.thumbnail(); }
  void setThumbnail(const QString& value);
  QUrl thumbnailUrl() const { return value_.thumbnailUrl(); }
  void setThumbnailUrl(const QUrl& value);
  QString title() const { return value_.title(); }
  void setTitle(const QString& value);
  QVariant userMembership() const { return value_.userMembership(); }
  void setUserMembership(const QVariant& value);

signals:
  void accessChanged();
  void createdChanged();
  void descriptionChanged();
  void groupIdChanged();
  void isInvitationOnlyChanged();
  void modifiedChanged();
  void ownerChanged();
  void phoneChanged();
  void snippetChanged();
  void tagsChanged();
  void thumbnailChanged();
  void thumbnailUrlChanged();
  void titleChanged();
  void userMembershipChanged();

private:
  Gavlin::PortalGroupInfo value_;
};

class QmlPortalFolderInfo : public QmlPortalRestValue {
  Q_OBJECT
  Q_PROPERTY(QDateTime created READ created WRITE setCreated NOTIFY createdChanged)
  Q_PROPERTY(QString folderId READ folderId WRITE setFolderId NOTIFY folderIdChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
  Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)

public:
  explicit QmlPortalFolderInfo(QObject* parent = nullptr);
  QmlPortalFolderInfo(const Gavlin::PortalFolderInfo& value, QObject* parent);

  const Gavlin::PortalRestValue& rtPortalRestValue() const override { return value_; }
  Gavlin::PortalRestValue& rtPortalRestValue() override { return value_; }
  const Gavlin::PortalFolderInfo& rtPortalFolderInfo() const { return value_; }
  void setRtPortalFolderInfo(const Gavlin::PortalFolderInfo& value) { value_ = value; }

  QDateTime created() const { return value_.created(); }
  void setCreated(const QDateTime& value);
  QString folderId() const { return value_.folderId(); }
  void setFolderId(const QString& value);
  QString title() const { return value_.title(); }
  void setTitle(const QString& value);
  QString username() const { return value_.username(); }
  void setUsername(const QString& value);

signals:
  void createdChanged();
  void folderIdChanged();
  void titleChanged();
  void usernameChanged();

private:
  Gavlin::PortalFolderInfo value_;
};

class QmlPortalResourceInfo : public QmlPortalRestValue {
  Q_OBJECT
  Q_PROPERTY(QDateTime created READ created WRITE setCreated NOTIFY createdChanged)
  Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
  Q_PROPERTY(QString size READ size WRITE setSize NOTIFY sizeChanged)

public:
  explicit QmlPortalResourceInfo(QObject* parent = nullptr);
  QmlPortalResourceInfo(const Gavlin::PortalResourceInfo& value, QObject* parent);

  const Gavlin::PortalRestValue& rtPortalRestValue() const override { return value_; }
  Gavlin::PortalRestValue& rtPortalRestValue() override { return value_; }
  const Gavlin::PortalResourceInfo& rtPortalResourceInfo() const { return value_; }
  void setRtPortalResourceInfo(const Gavlin::PortalResourceInfo& value) { value_ = value; }

  QDateTime created() const { return value_.created(); }
  void setCreated(const QDateTime& value);
  QString key() const { return value_.key(); }
  void setKey(const QString& value);
  QString size() const { return QString::number(value_.size()); }
  void setSize(const QString& value);

signals:
  void createdChanged();
  void keyChanged();
  void sizeChanged();

private:
  Gavlin::PortalResourceInfo value_;
};

class QmlPortalServiceInfo : public QmlPortalRestValue {
  Q_OBJECT
  Q_PROPERTY(QUrl encodedServiceUrl READ encodedServiceUrl WRITE setEncodedServiceUrl NOTIFY encodedServiceUrlChanged)
  Q_PROPERTY(QString jobId READ jobId WRITE setJobId NOTIFY jobIdChanged)
  Q_PROPERTY(QString serviceItemId READ serviceItemId WRITE setServiceItemId NOTIFY serviceItemIdChanged)
  Q_PROPERTY(QString serviceType READ serviceType WRITE setServiceType NOTIFY serviceTypeChanged)
  Q_PROPERTY(QUrl serviceUrl READ serviceUrl WRITE setServiceUrl NOTIFY serviceUrlChanged)
  Q_PROPERTY(int size READ size WRITE setSize NOTIFY sizeChanged)

public:
  explicit QmlPortalServiceInfo(QObject* parent = nullptr);
  QmlPortalServiceInfo(const Gavlin::PortalServiceInfo& value, QObject* parent);

  const Gavlin::PortalRestValue& rtPortalRestValue() const override { return value_; }
  Gavlin::PortalRestValue& rtPortalRestValue() override { return value_; }
  const Gavlin::PortalServiceInfo& rtPortalServiceInfo() const { return value_; }
  void setRtPortalServiceInfo(const Gavlin::PortalServiceInfo& value) { value_ = value; }
  void emitAllChanged() override;

  QUrl encodedServiceUrl() const { return value_.encodedServiceUrl(); }
  void setEncodedServiceUrl(const QUrl& value);
  QString jobId() const { return value_.jobId(); }
  void setJobId(const QString& value);
  QString serviceItemId() const { return value_.serviceItemId(); }
  void setServiceItemId(const QString& value);
  QString serviceType() const { return value_.serviceType(); }
  void setServiceType(const QString& value);
  QUrl serviceUrl() const { return value_.serviceUrl(); }
  void setServiceUrl(const QUrl& value);
  int size() const { return value_.size(); }
  void setSize(int value);

signals:
  void encodedServiceUrlChanged();
  void jobIdChanged();
  void serviceItemIdChanged();
  void serviceTypeChanged();
  void serviceUrlChanged();
  void sizeChanged();

private:
  Gavlin::PortalServiceInfo value_;
};

class QmlPortalProgressInfo : public QmlPortalRestValue {
  Q_OBJECT
  Q_PROPERTY(int bytesReceived READ bytesReceived WRITE setBytesReceived NOTIFY bytesReceivedChanged)
  Q_PROPERTY(int bytesSent READ bytesSent WRITE setBytesSent NOTIFY bytesSentChanged)
  Q_PROPERTY(QDateTime estimatedFinishTime READ estimatedFinishTime WRITE setEstimatedFinishTime NOTIFY
                 estimatedFinishTimeChanged)
  Q_PROPERTY(
      int progressPercentage READ progressPercentage WRITE setProgressPercentage NOTIFY progressPercentageChanged)
  Q_PROPERTY(QDateTime startTime READ startTime WRITE setStartTime NOTIFY startTimeChanged)
  Q_PROPERTY(
      int totalBytesToReceive READ totalBytesToReceive WRITE setTotalBytesToReceive NOTIFY totalBytesToReceiveChanged)
  Q_PROPERTY(int totalBytesToSend READ totalBytesToSend WRITE setTotalBytesToSend NOTIFY totalBytesToSendChanged)

public:
  explicit QmlPortalProgressInfo(QObject* parent = nullptr);
  QmlPortalProgressInfo(const Gavlin::PortalProgressInfo& value, QObject* parent);

  const Gavlin::PortalRestValue& rtPortalRestValue() const override { return value_; }
  Gavlin::PortalRestValue& rtPortalRestValue() override { return value_; }
  const Gavlin::PortalProgressInfo& rtPortalProgressInfo() const { return value_; }
  void setRtPortalProgressInfo(const Gavlin::PortalProgressInfo& value) { value_ = value; }

  int bytesReceived() const { return value_.bytesReceived(); }
  void setBytesReceived(int value);
  int bytesSent() const { return value_.bytesSent(); }
  void setBytesSent(int value);
  QDateTime estimatedFinishTime() const { return value_.estimatedFinishTime(); }
  void setEstimatedFinishTime(const QDateTime& value);
  int progressPercentage() const { return value_.progressPercentage(); }
  void setProgressPercentage(int value);
  QDateTime startTime() const { return value_.startTime(); }
  void setStartTime(const QDateTime& value);
  int totalBytesToReceive() const { return value_.totalBytesToReceive(); }
  void setTotalBytesToReceive(int value);
  int totalBytesToSend() const { return value_.totalBytesToSend(); }
  void setTotalBytesToSend(int value);

signals:
  void bytesReceivedChanged();
  void bytesSentChanged();
  void estimatedFinishTimeChanged();
  void progressPercentageChanged();
  void startTimeChanged();
  void totalBytesToReceiveChanged();
  void totalBytesToSendChanged();

private:
  Gavlin::PortalProgressInfo value_;
};

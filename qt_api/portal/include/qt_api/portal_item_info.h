// One item of a portal's content, as searches, downloads and a user's
// content listing give it and as the item operations take it: besides its
// description it carries the upload contents of its file and thumbnail.
// Its thumbnail URL is worked out from the portal, with the portal's token
// when it has one (item thumbnails of public items need none).
#pragma once

#include "qt_api/portal_rest_value.h"
#include "qt_api/spatial_reference.h"

#include <QByteArray>
#include <QMetaType>

class QIODevice;

namespace Gavlin {

class PortalItemInfo : public PortalRestValue {
public:
  PortalItemInfo() = default;
  PortalItemInfo(const PortalItemInfo& other) : PortalRestValue(other) {}
  PortalItemInfo(PortalItemInfo&& other) noexcept : PortalRestValue(std::move(other)) {}
  PortalItemInfo& operator=(const PortalItemInfo& other)
  {
    PortalRestValue::operator=(other);
    return *this;
  }
  PortalItemInfo& operator=(PortalItemInfo&& other) noexcept
  {
    PortalRestValue::operator=(std::move(other));
    return *this;
  }
  ~PortalItemInfo() override = default;

  void setPortal(Portal* portal) override;

  // The member "spatialReference" when it describes one, else the
  // extent's (none for an extent given as corner pairs).
  SpatialReference spatialReference() const;
  void setSpatialReference(const SpatialReference& spatialReference);

  // Upload contents of the file and of the thumbnail; each setter replaces
  // what was attached before, a null path removes it.
  QByteArray fileContentBytes() const { return item(PortalConstants::KEY_FILE).contentBytes(); }
  void setFileContentBytes(const QByteArray& bytes) { item(PortalConstants::KEY_FILE).setContentBytes(bytes); }
  QIODevice* fileContentDevice() const { return item(PortalConstants::KEY_FILE).contentDevice(); }
  void setFileContentDevice(QIODevice* device) { item(PortalConstants::KEY_FILE).setContentDevice(device); }
  QString fileContentPath() const { return item(PortalConstants::KEY_FILE).contentPath(); }
  void setFileContentPath(const QString& path) { item(PortalConstants::KEY_FILE).setContentPath(path); }
  QString fileContentText() const { return item(PortalConstants::KEY_FILE).contentText(); }
  void setFileContentText(const QString& text) { item(PortalConstants::KEY_FILE).setContentText(text); }
  QByteArray thumbnailContentBytes() const { return item(PortalConstants::KEY_THUMBNAIL).contentBytes(); }
  void setThumbnailContentBytes(const QByteArray& bytes)
  {
    item(PortalConstants::KEY_THUMBNAIL).setContentBytes(bytes);
  }
  QIODevice* thumbnailContentDevice() const { return item(PortalConstants::KEY_THUMBNAIL).contentDevice(); }
  void setThumbnailContentDevice(QIODevice* device) { item(PortalConstants::KEY_THUMBNAIL).setContentDevice(device); }
  QString thumbnailContentPath() const { return item(PortalConstants::KEY_THUMBNAIL).contentPath(); }
  void setThumbnailContentPath(const QString& path) { item(PortalConstants::KEY_THUMBNAIL).setContentPath(path); }

  PortalAccess access() const { return item(PortalConstants::KEY_ACCESS).toAccess(PortalAccess::Public); }
  void setAccess(PortalAccess value) { item(PortalConstants::KEY_ACCESS).fromAccess(value); }
  QString accessInformation() const { return item(PortalConstants::KEY_ACCESS_INFORMATION).toString(); }
  void setAccessInformation(const QString& value) { item(PortalConstants::KEY_ACCESS_INFORMATION).fromString(value); }
  int avgRating() const { return item(PortalConstants::KEY_AVG_RATING).toInt(PortalConstants::DEFAULT_AVG_RATING); }
  void setAvgRating(int value) { item(PortalConstants::KEY_AVG_RATING).fromInt(value); }
  bool clearEmptyFields() const
  {
    return item(PortalConstants::KEY_CLEAR_EMPTY_FIELDS).toBool(PortalConstants::DEFAULT_CLEAR_EMPTY_FIELDS);
  }
  void setClearEmptyFields(bool value) { item(PortalConstants::KEY_CLEAR_EMPTY_FIELDS).fromBool(value); }
  bool commentsEnabled() const
  {
    return item(PortalConstants::KEY_COMMENTS_ENABLED).toBool(PortalConstants::DEFAULT_COMMENTS_ENABLED);
  }
  void setCommentsEnabled(bool value) { item(PortalConstants::KEY_COMMENTS_ENABLED).fromBool(value); }
  QDateTime created() const { return item(PortalConstants::KEY_CREATED).toDateTime(); }
  void setCreated(const QDateTime& value) { item(PortalConstants::KEY_CREATED).fromDateTime(value); }
  QString culture() const { return item(PortalConstants::KEY_CULTURE).toString(); }
  void setCulture(const QString& value) { item(PortalConstants::KEY_CULTURE).fromString(value); }
  QString description() const { return item(PortalConstants::KEY_DESCRIPTION).toString(); }
  void setDescription(const QString& value) { item(PortalConstants::KEY_DESCRIPTION).fromString(value); }
  Envelope extent() const { return item(PortalConstants::KEY_EXTENT).toEnvelope(); }
  void setExtent(const Envelope& value) { item(PortalConstants::KEY_EXTENT).fromEnvelope(value); }
  QString file() const { return item(PortalConstants::KEY_FILE).toString(); }
  void setFile(const QString& value) { item(PortalConstants::KEY_FILE).fromString(value); }
  QString itemId() const { return item(PortalConstants::KEY_ID).toString(); }
  void setItemId(const QString& value) { item(PortalConstants::KEY_ID).fromString(value); }
  QString licenseInfo() const { return item(PortalConstants::KEY_LICENSE_INFO).toString(); }
  void setLicenseInfo(const QString& value) { item(PortalConstants::KEY_LICENSE_INFO).fromString(value); }
  QDateTime modified() const { return item(PortalConstants::KEY_MODIFIED).toDateTime(); }
  void setModified(const QDateTime& value) { item(PortalConstants::KEY_MODIFIED).fromDateTime(value); }
  QString name() const { return item(PortalConstants::KEY_NAME).toString(); }
  void setName(const QString& value) { item(PortalConstants::KEY_NAME).fromString(value); }
  int numComments() const
  {
    return item(PortalConstants::KEY_NUM_COMMENTS).toInt(PortalConstants::DEFAULT_NUM_COMMENTS);
  }
  void setNumComments(int value) { item(PortalConstants::KEY_NUM_COMMENTS).fromInt(value); }
  int numRatings() const { return item(PortalConstants::KEY_NUM_RATINGS).toInt(PortalConstants::DEFAULT_NUM_RATINGS); }
  void setNumRatings(int value) { item(PortalConstants::KEY_NUM_RATINGS).fromInt(value); }
  int numViews() const { return item(PortalConstants::KEY_NUM_VIEWS).toInt(PortalConstants::DEFAULT_NUM_VIEWS); }
  void setNumViews(int value) { item(PortalConstants::KEY_NUM_VIEWS).fromInt(value); }
  QString owner() const { return item(PortalConstants::KEY_OWNER).toString(); }
  void setOwner(const QString& value) { item(PortalConstants::KEY_OWNER).fromString(value); }
  QString ownerFolder() const { return item(PortalConstants::KEY_OWNER_FOLDER).toString(); }
  void setOwnerFolder(const QString& value) { item(PortalConstants::KEY_OWNER_FOLDER).fromString(value); }
  int size() const { return item(PortalConstants::KEY_SIZE).toInt(PortalConstants::DEFAULT_SIZE); }
  void setSize(int value) { item(PortalConstants::KEY_SIZE).fromInt(value); }
  QString snippet() const { return item(PortalConstants::KEY_SNIPPET).toString(); }
  void setSnippet(const QString& value) { item(PortalConstants::KEY_SNIPPET).fromString(value); }
  QStringList tags() const { return item(PortalConstants::KEY_TAGS).toStringList(); }
  void setTags(const QStringList& value) { item(PortalConstants::KEY_TAGS).fromStringList(value); }
  QString thumbnail() const { return item(PortalConstants::KEY_THUMBNAIL).toString(); }
  void setThumbnail(const QString& value) { item(PortalConstants::KEY_THUMBNAIL).fromString(value); }
  QUrl thumbnailUrl() const { return item(PortalConstants::KEY_THUMBNAIL_URL).toUrl(); }
  void setThumbnailUrl(const QUrl& value) { item(PortalConstants::KEY_THUMBNAIL_URL).fromUrl(value); }
  QString title() const { return item(PortalConstants::KEY_TITLE).toString(); }
  void setTitle(const QString& value) { item(PortalConstants::KEY_TITLE).fromString(value); }
  PortalItemType itemType() const { return item(PortalConstants::KEY_TYPE).toItemType(); }
  void setItemType(PortalItemType value) { item(PortalConstants::KEY_TYPE).fromItemType(value); }
  QStringList typeKeywords() const { return item(PortalConstants::KEY_TYPE_KEYWORDS).toStringList(); }
  void setTypeKeywords(const QStringList& value) { item(PortalConstants::KEY_TYPE_KEYWORDS).fromStringList(value); }
  QString url() const { return item(PortalConstants::KEY_URL).toString(); }
  void setUrl(const QString& value) { item(PortalConstants::KEY_URL).fromString(value); }
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::PortalItemInfo)

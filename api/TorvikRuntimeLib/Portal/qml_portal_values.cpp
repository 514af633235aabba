// The portal value wrappers. Reads of wrapper-valued fields hand QML new
// objects over copies; the setter rule compares first, except where a
// write has effects of its own (attached files, the extent with its
// spatial reference).
#include "qml_portal_values.h"

#include "qml_portal.h"

#include <TorvikRuntimeLib/Core/qml_set_changed.h>
#include <TorvikRuntimeUtilityLib/Utility/utility.h>

// PortalInfo.

QmlPortalInfo::QmlPortalInfo(QObject* parent) : QmlPortalRestValue(parent) {}

// The wrapper keeps its own Gavlin::PortalInfo in value_, so the setters below change this
// object's value and not the caller's variable. No signal is emitted here, and none is needed:
// nothing can be connected to an object that is still being built.
QmlPortalInfo::QmlPortalInfo(const Gavlin::PortalInfo& value, QObject* parent)
    : QmlPortalRestValue(parent), value_(value)
{
}

// Hands the runtime portal behind the QML wrapper to the stored value. The new portal is not
// compared with the earlier one, so assigning the same portal twice writes and signals twice.
void QmlPortalInfo::setPortal(QmlPortal* portal)
{
  // Two cases are turned away: no wrapper at all, and a wrapper whose rtPortal() is still empty.
  // In both the value keeps the portal it had, so assigning null from QML does not detach it.
  if (!portal || !portal->rtPortal())
    return;
  value_.setPortal(portal->rtPortal());
  // The one signal raised here is for the thumbnail URL, so bindings read it again now that the
  // value has a different portal to work with. It must follow the write, or a handler would read
  // the value as it was under the old portal.
  emit thumbnailUrlChanged();
}

// The order is check, compare, write, announce. A rejected or unchanged value leaves by one of the
// early returns, with neither a write nor a signal.
void QmlPortalInfo::setAccess(QmlEnums::PortalAccess value)
{
  // This runs before the cast below, because a static_cast between enums converts the number
  // without checking that it names an enumerator. Q_FUNC_INFO passes along the signature of this
  // setter.
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  if (access() == value)
    return;
  // The cast carries over the bare number, so QmlEnums::PortalAccess and Gavlin::PortalAccess must
  // give the same number to the same meaning. Renumbering one of them alone would still compile
  // and would store a different access level.
  value_.setAccess(static_cast<Gavlin::PortalAccess>(value));
  emit accessChanged();
}

void QmlPortalInfo::setAllSSL(bool value)
{
  // The arguments are the object that signals, the value to write to, the new value, and then the
  // getter, setter and signal as member pointers. The getter is the runtime class's own, so the
  // old value is read from value_ and not through the wrapper's property.
  setChanged(this, &value_, value, &Gavlin::PortalInfo::allSSL, &Gavlin::PortalInfo::setAllSSL,
             &QmlPortalInfo::allSSLChanged);
}

void QmlPortalInfo::setAvailableCredits(double value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::availableCredits, &Gavlin::PortalInfo::setAvailableCredits,
             &QmlPortalInfo::availableCreditsChanged);
}

void QmlPortalInfo::setBasemapGalleryGroupQuery(const QString& value)
{
  // Getter, setter and signal must all name the same property. The compiler catches a mismatch in
  // type but not in meaning: culture paired with setRegion would compile, since both deal in
  // QString, and the new region would then be compared with the stored culture.
  setChanged(this, &value_, value, &Gavlin::PortalInfo::basemapGalleryGroupQuery,
             &Gavlin::PortalInfo::setBasemapGalleryGroupQuery, &QmlPortalInfo::basemapGalleryGroupQueryChanged);
}

void QmlPortalInfo::setCanSearchPublic(bool value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::canSearchPublic, &Gavlin::PortalInfo::setCanSearchPublic,
             &QmlPortalInfo::canSearchPublicChanged);
}

void QmlPortalInfo::setCanSharePublic(bool value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::canSharePublic, &Gavlin::PortalInfo::setCanSharePublic,
             &QmlPortalInfo::canSharePublicChanged);
}

void QmlPortalInfo::setColorSetsGroupQuery(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::colorSetsGroupQuery,
             &Gavlin::PortalInfo::setColorSetsGroupQuery, &QmlPortalInfo::colorSetsGroupQueryChanged);
}

void QmlPortalInfo::setCommentsEnabled(bool value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::commentsEnabled, &Gavlin::PortalInfo::setCommentsEnabled,
             &QmlPortalInfo::commentsEnabledChanged);
}

void QmlPortalInfo::setCreated(const QDateTime& value)
{
  // QDateTime's own equality goes by the instant, not the way it is written: 12:00 UTC equals
  // 14:00 at an offset of +02:00. Bear this in mind when a new time differs from the old one only
  // in its zone.
  setChanged(this, &value_, value, &Gavlin::PortalInfo::created, &Gavlin::PortalInfo::setCreated,
             &QmlPortalInfo::createdChanged);
}

void QmlPortalInfo::setCulture(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::culture, &Gavlin::PortalInfo::setCulture,
             &QmlPortalInfo::cultureChanged);
}

void QmlPortalInfo::setCustomBaseUrl(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::customBaseUrl, &Gavlin::PortalInfo::setCustomBaseUrl,
             &QmlPortalInfo::customBaseUrlChanged);
}

void QmlPortalInfo::setDescription(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::description, &Gavlin::PortalInfo::setDescription,
             &QmlPortalInfo::descriptionChanged);
}

void QmlPortalInfo::setFeaturedItemsGroupQuery(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::featuredItemsGroupQuery,
             &Gavlin::PortalInfo::setFeaturedItemsGroupQuery, &QmlPortalInfo::featuredItemsGroupQueryChanged);
}

void QmlPortalInfo::setHomePageFeaturedContent(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::homePageFeaturedContent,
             &Gavlin::PortalInfo::setHomePageFeaturedContent, &QmlPortalInfo::homePageFeaturedContentChanged);
}

// The count and the content text are separate properties with separate signals. Writing one raises
// no signal for the other, so QML code that changes both should expect two notifications, with a
// moment in between when only the first is new.
void QmlPortalInfo::setHomePageFeaturedContentCount(int value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::homePageFeaturedContentCount,
             &Gavlin::PortalInfo::setHomePageFeaturedContentCount, &QmlPortalInfo::homePageFeaturedContentCountChanged);
}

void QmlPortalInfo::setOrganizationId(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::organizationId, &Gavlin::PortalInfo::setOrganizationId,
             &QmlPortalInfo::organizationIdChanged);
}

void QmlPortalInfo::setIsPortal(bool value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::isPortal, &Gavlin::PortalInfo::setIsPortal,
             &QmlPortalInfo::isPortalChanged);
}

void QmlPortalInfo::setIpCntryCode(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::ipCntryCode, &Gavlin::PortalInfo::setIpCntryCode,
             &QmlPortalInfo::ipCntryCodeChanged);
}

void QmlPortalInfo::setLayerTemplatesGroupQuery(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::layerTemplatesGroupQuery,
             &Gavlin::PortalInfo::setLayerTemplatesGroupQuery, &QmlPortalInfo::layerTemplatesGroupQueryChanged);
}

void QmlPortalInfo::setMaxTokenExpirationMinutes(int value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::maxTokenExpirationMinutes,
             &Gavlin::PortalInfo::setMaxTokenExpirationMinutes, &QmlPortalInfo::maxTokenExpirationMinutesChanged);
}

void QmlPortalInfo::setModified(const QDateTime& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::modified, &Gavlin::PortalInfo::setModified,
             &QmlPortalInfo::modifiedChanged);
}

void QmlPortalInfo::setName(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::name, &Gavlin::PortalInfo::setName,
             &QmlPortalInfo::nameChanged);
}

// Records the host name as a field of the value. It does not go through setPortal, so no
// thumbnailUrlChanged is raised from here.
void QmlPortalInfo::setPortalHostname(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::portalHostname, &Gavlin::PortalInfo::setPortalHostname,
             &QmlPortalInfo::portalHostnameChanged);
}

// Written at once and announced by nothing: QML bindings on the mode read
// it again only with the whole value.
void QmlPortalInfo::setPortalMode(QmlEnums::PortalMode value)
{
  // A value that is not accepted leaves the stored mode as it was. There is no comparison after
  // this check, so an accepted value is written even when it equals the current one.
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  value_.setPortalMode(static_cast<Gavlin::PortalMode>(value));
}

// Each read builds another wrapper, so two reads of the property give two distinct objects. A
// change made to the returned user stays in that object and does not reach value_. The parent is
// null because the QML engine does not collect an object that has a QObject parent; engineOwned is
// given the new object to hand over.
QmlPortalUserInfo* QmlPortalInfo::user() const { return engineOwned(new QmlPortalUserInfo(value_.user(), nullptr)); }

void QmlPortalInfo::setPortalName(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::portalName, &Gavlin::PortalInfo::setPortalName,
             &QmlPortalInfo::portalNameChanged);
}

void QmlPortalInfo::setPortalThumbnail(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::portalThumbnail, &Gavlin::PortalInfo::setPortalThumbnail,
             &QmlPortalInfo::portalThumbnailChanged);
}

// This is a different property from thumbnailUrl, with its own signal. Assigning a portal through
// setPortal announces thumbnailUrl and not this one.
void QmlPortalInfo::setPortalThumbnailUrl(const QUrl& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::portalThumbnailUrl, &Gavlin::PortalInfo::setPortalThumbnailUrl,
             &QmlPortalInfo::portalThumbnailUrlChanged);
}

void QmlPortalInfo::setRegion(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::region, &Gavlin::PortalInfo::setRegion,
             &QmlPortalInfo::regionChanged);
}

void QmlPortalInfo::setShowHomePageDescription(bool value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::showHomePageDescription,
             &Gavlin::PortalInfo::setShowHomePageDescription, &QmlPortalInfo::showHomePageDescriptionChanged);
}

// The quota crosses into QML as text while the runtime setter takes the converted form. For that
// reason the comparison and the signal are written out here, using the wrapper's getter, which
// already gives text.
void QmlPortalInfo::setStorageQuota(const QString& value)
{
  // The texts are compared before any conversion. A spelling that differs from what storageQuota()
  // returns is therefore written and announced, even if it converts to the value already stored.
  if (storageQuota() == value)
    return;
  value_.setStorageQuota(Utility::fromQString(value));
  emit storageQuotaChanged();
}

void QmlPortalInfo::setStorageUsage(const QString& value)
{
  // The same text comparison as for the quota, against the usage alone. Quota and usage are not
  // checked against each other here, so a usage above the quota is passed on like any other.
  if (storageUsage() == value)
    return;
  value_.setStorageUsage(Utility::fromQString(value));
  emit storageUsageChanged();
}

void QmlPortalInfo::setSupportsOAuth(bool value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::supportsOAuth, &Gavlin::PortalInfo::setSupportsOAuth,
             &QmlPortalInfo::supportsOAuthChanged);
}

void QmlPortalInfo::setSymbolSetsGroupQuery(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::symbolSetsGroupQuery,
             &Gavlin::PortalInfo::setSymbolSetsGroupQuery, &QmlPortalInfo::symbolSetsGroupQueryChanged);
}

void QmlPortalInfo::setTemplatesGroupQuery(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::templatesGroupQuery,
             &Gavlin::PortalInfo::setTemplatesGroupQuery, &QmlPortalInfo::templatesGroupQueryChanged);
}

void QmlPortalInfo::setThumbnail(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::thumbnail, &Gavlin::PortalInfo::setThumbnail,
             &QmlPortalInfo::thumbnailChanged);
}

void QmlPortalInfo::setThumbnailUrl(const QUrl& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::thumbnailUrl, &Gavlin::PortalInfo::setThumbnailUrl,
             &QmlPortalInfo::thumbnailUrlChanged);
}

void QmlPortalInfo::setUrlKey(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalInfo::urlKey, &Gavlin::PortalInfo::setUrlKey,
             &QmlPortalInfo::urlKeyChanged);
}

// PortalItemInfo.

QmlPortalItemInfo::QmlPortalItemInfo(QObject* parent) : QmlPortalRestValue(parent) {}

QmlPortalItemInfo::QmlPortalItemInfo(const Gavlin::PortalItemInfo& value, QObject* parent)
    : QmlPortalRestValue(parent), value_(value)
{
}

// Tells QML to read every listed property again, whether or not its value differs. The list is
// kept by hand: a new property on this class needs its line here, or bindings on it will keep
// their old result when the value as a whole is announced as changed.
void QmlPortalItemInfo::emitAllChanged()
{
  // The base class announces its own properties first; the signals below cover those added by this
  // class.
  QmlPortalRestValue::emitAllChanged();
  emit accessChanged();
  emit accessInformationChanged();
  emit avgRatingChanged();
  emit commentsEnabledChanged();
  emit createdChanged();
  emit cultureChanged();
  emit descriptionChanged();
  // extent and spatialReference are announced like the plain fields. Bindings on them then call
  // the getters again and receive new wrapper objects, so a wrapper that QML kept from an earlier
  // read is not updated by this.
  emit extentChanged();
  emit fileChanged();
  emit fileContentPathChanged();
  emit fileContentTextChanged();
  emit itemIdChanged();
  emit itemTypeChanged();
  emit licenseInfoChanged();
  emit modifiedChanged();
  emit nameChanged();
  emit numCommentsChanged();
  emit numRatingsChanged();
  emit numViewsChanged();
  emit ownerChanged();
  emit ownerFolderChanged();
  emit sizeChanged();
  emit snippetChanged();
  emit spatialReferenceChanged();
  emit tagsChanged();
  emit thumbnailChanged();
  emit thumbnailContentPathChanged();
  emit thumbnailUrlChanged();
  emit titleChanged();
  emit typeKeywordsChanged();
  emit urlChanged();
}

// Follows the same rule as the portal setter of QmlPortalInfo: a null or not yet usable portal is
// ignored and the earlier one stays. Of all the item's properties only the thumbnail URL is
// announced.
void QmlPortalItemInfo::setPortal(QmlPortal* portal)
{
  if (!portal || !portal->rtPortal())
    return;
  value_.setPortal(portal->rtPortal());
  emit thumbnailUrlChanged();
}

void QmlPortalItemInfo::setAccess(QmlEnums::PortalAccess value)
{
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  // Stopping on an equal value also ends binding loops: when a handler of accessChanged assigns
  // the same access again, the second call returns here without another signal.
  if (access() == value)
    return;
  value_.setAccess(static_cast<Gavlin::PortalAccess>(value));
  emit accessChanged();
}

void QmlPortalItemInfo::setAccessInformation(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::accessInformation,
             &Gavlin::PortalItemInfo::setAccessInformation, &QmlPortalItemInfo::accessInformationChanged);
}

void QmlPortalItemInfo::setAvgRating(int value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::avgRating, &Gavlin::PortalItemInfo::setAvgRating,
             &QmlPortalItemInfo::avgRatingChanged);
}

void QmlPortalItemInfo::setCommentsEnabled(bool value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::commentsEnabled,
             &Gavlin::PortalItemInfo::setCommentsEnabled, &QmlPortalItemInfo::commentsEnabledChanged);
}

void QmlPortalItemInfo::setCreated(const QDateTime& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::created, &Gavlin::PortalItemInfo::setCreated,
             &QmlPortalItemInfo::createdChanged);
}

void QmlPortalItemInfo::setCulture(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::culture, &Gavlin::PortalItemInfo::setCulture,
             &QmlPortalItemInfo::cultureChanged);
}

void QmlPortalItemInfo::setDescription(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::description, &Gavlin::PortalItemInfo::setDescription,
             &QmlPortalItemInfo::descriptionChanged);
}

// The wrapper is made anew on each read, so altering the returned envelope in QML leaves the item
// as it is. To change the extent, the altered envelope has to be assigned back, which runs
// setExtent.
QmlEnvelope* QmlPortalItemInfo::extent() const { return engineOwned(new QmlEnvelope(value_.extent(), nullptr)); }

// The extent brings its spatial reference along, so both change together.
void QmlPortalItemInfo::setExtent(QmlEnvelope* value)
{
  // Null stands for a default-constructed envelope, so assigning null clears the extent without a
  // warning. The explicit Envelope in the first branch turns the wrapper's geometry into the same
  // type as the second, as the conditional needs.
  const Gavlin::Envelope envelope = value ? Gavlin::Envelope(value->rtGeometry()) : Gavlin::Envelope();
  value_.setExtent(envelope);
  // The reference is taken from the envelope just stored, and it replaces any set before. Order
  // therefore matters to callers: assigning spatialReference and then extent leaves the extent's
  // reference, while the other order leaves the one assigned by hand. With a null extent this
  // writes the reference of a default envelope.
  value_.setSpatialReference(envelope.spatialReference());
  // Both writes are finished before either signal goes out. A handler of extentChanged that also
  // reads spatialReference thus finds the matching pair and not the old reference beside the new
  // extent.
  emit extentChanged();
  emit spatialReferenceChanged();
}

void QmlPortalItemInfo::setFile(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::file, &Gavlin::PortalItemInfo::setFile,
             &QmlPortalItemInfo::fileChanged);
}

void QmlPortalItemInfo::setFileContentPath(const QUrl& value)
{
  // The URL from QML is turned into the path form that the runtime setter expects. There is no
  // comparison: assigning the same path again writes it again and signals again, so a file can be
  // attached anew under an unchanged path.
  value_.setFileContentPath(contentPath(value));
  emit fileContentPathChanged();
}

void QmlPortalItemInfo::setFileContentText(const QString& value)
{
  // Unlike the path above, the text is the content itself, so an equal text has nothing new to
  // bring and the usual comparison applies.
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::fileContentText,
             &Gavlin::PortalItemInfo::setFileContentText, &QmlPortalItemInfo::fileContentTextChanged);
}

// Only itemIdChanged is raised. The title, owner and other descriptive properties are not
// announced from here, so giving a wrapper another id does not by itself make QML read them again.
void QmlPortalItemInfo::setItemId(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::itemId, &Gavlin::PortalItemInfo::setItemId,
             &QmlPortalItemInfo::itemIdChanged);
}

void QmlPortalItemInfo::setItemType(QmlEnums::PortalItemType value)
{
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  if (itemType() == value)
    return;
  // As with access, the number is carried over unchanged, so the two PortalItemType enums have to
  // stay in step whenever an item type is added or moved.
  value_.setItemType(static_cast<Gavlin::PortalItemType>(value));
  emit itemTypeChanged();
}

void QmlPortalItemInfo::setLicenseInfo(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::licenseInfo, &Gavlin::PortalItemInfo::setLicenseInfo,
             &QmlPortalItemInfo::licenseInfoChanged);
}

void QmlPortalItemInfo::setModified(const QDateTime& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::modified, &Gavlin::PortalItemInfo::setModified,
             &QmlPortalItemInfo::modifiedChanged);
}

void QmlPortalItemInfo::setName(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::name, &Gavlin::PortalItemInfo::setName,
             &QmlPortalItemInfo::nameChanged);
}

void QmlPortalItemInfo::setNumComments(int value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::numComments, &Gavlin::PortalItemInfo::setNumComments,
             &QmlPortalItemInfo::numCommentsChanged);
}

void QmlPortalItemInfo::setNumRatings(int value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::numRatings, &Gavlin::PortalItemInfo::setNumRatings,
             &QmlPortalItemInfo::numRatingsChanged);
}

void QmlPortalItemInfo::setNumViews(int value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::numViews, &Gavlin::PortalItemInfo::setNumViews,
             &QmlPortalItemInfo::numViewsChanged);
}

void QmlPortalItemInfo::setOwner(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::owner, &Gavlin::PortalItemInfo::setOwner,
             &QmlPortalItemInfo::ownerChanged);
}

void QmlPortalItemInfo::setOwnerFolder(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::ownerFolder, &Gavlin::PortalItemInfo::setOwnerFolder,
             &QmlPortalItemInfo::ownerFolderChanged);
}

void QmlPortalItemInfo::setSize(int value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::size, &Gavlin::PortalItemInfo::setSize,
             &QmlPortalItemInfo::sizeChanged);
}

void QmlPortalItemInfo::setSnippet(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::snippet, &Gavlin::PortalItemInfo::setSnippet,
             &QmlPortalItemInfo::snippetChanged);
}

QmlSpatialReference* QmlPortalItemInfo::spatialReference() const
{
  // A new wrapper over the current reference, without a parent and handed to engineOwned, as for
  // the extent. Since each read gives a different object, comparing two reads by identity in QML
  // says nothing about whether the references are equal.
  return engineOwned(new QmlSpatialReference(value_.spatialReference(), nullptr));
}

// Writes the item's reference on its own. extentChanged is not raised, because this path makes no
// write to the extent. There is also no comparison, so each assignment signals.
void QmlPortalItemInfo::setSpatialReference(QmlSpatialReference* value)
{
  // Null brings a warning but no return: the call goes on, stores a default-constructed reference
  // and announces it. This differs from setPortal, where null leaves the old value in place.
  if (!value)
    setPropertyNullWarning(QStringLiteral("spatialReference"));
  value_.setSpatialReference(value ? value->value() : Gavlin::SpatialReference());
  emit spatialReferenceChanged();
}

// The list is replaced as a whole and announced once, however many tags differ. QStringList
// equality depends on order, so the lists a, b and b, a are different values.
void QmlPortalItemInfo::setTags(const QStringList& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::tags, &Gavlin::PortalItemInfo::setTags,
             &QmlPortalItemInfo::tagsChanged);
}

void QmlPortalItemInfo::setThumbnail(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::thumbnail, &Gavlin::PortalItemInfo::setThumbnail,
             &QmlPortalItemInfo::thumbnailChanged);
}

void QmlPortalItemInfo::setThumbnailContentPath(const QUrl& value)
{
  // Written without a comparison, like the item's file path, so that naming the same image file
  // again still reaches the runtime value.
  value_.setThumbnailContentPath(contentPath(value));
  emit thumbnailContentPathChanged();
}

// setPortal raises this same signal. A handler of thumbnailUrlChanged therefore cannot take it to
// mean that a URL was assigned here.
void QmlPortalItemInfo::setThumbnailUrl(const QUrl& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::thumbnailUrl, &Gavlin::PortalItemInfo::setThumbnailUrl,
             &QmlPortalItemInfo::thumbnailUrlChanged);
}

void QmlPortalItemInfo::setTitle(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::title, &Gavlin::PortalItemInfo::setTitle,
             &QmlPortalItemInfo::titleChanged);
}

void QmlPortalItemInfo::setTypeKeywords(const QStringList& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::typeKeywords, &Gavlin::PortalItemInfo::setTypeKeywords,
             &QmlPortalItemInfo::typeKeywordsChanged);
}

// The item's url is kept as a QString, while thumbnailUrl is a QUrl. The text is passed on as
// given, with no URL parsing or checking at this point.
void QmlPortalItemInfo::setUrl(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalItemInfo::url, &Gavlin::PortalItemInfo::setUrl,
             &QmlPortalItemInfo::urlChanged);
}

// PortalUserInfo.

QmlPortalUserInfo::QmlPortalUserInfo(QObject* parent) : QmlPortalRestValue(parent) {}

// Also used by QmlPortalInfo::user(), which passes no parent. The user wrapper then holds its own
// value and does not depend on the portal info wrapper staying alive.
QmlPortalUserInfo::QmlPortalUserInfo(const Gavlin::PortalUserInfo& value, QObject* parent)
    : QmlPortalRestValue(parent), value_(value)
{
}

// Concerns this user's value only. On a wrapper obtained from QmlPortalInfo::user(), the portal
// info it came from does not receive the portal assigned here.
void QmlPortalUserInfo::setPortal(QmlPortal* portal)
{
  if (!portal || !portal->rtPortal())
    return;
  value_.setPortal(portal->rtPortal());
  emit thumbnailUrlChanged();
}

void QmlPortalUserInfo::setAccess(QmlEnums::PortalAccess value)
{
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  // The comparison uses the wrapper's getter because both sides must be of the QmlEnums type; the
  // runtime enum appears only in the write below.
  if (access() == value)
    return;
  value_.setAccess(static_cast<Gavlin::PortalAccess>(value));
  emit accessChanged();
}

void QmlPortalUserInfo::setCreated(const QDateTime& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalUserInfo::created, &Gavlin::PortalUserInfo::setCreated,
             &QmlPortalUserInfo::createdChanged);
}

void QmlPortalUserInfo::setCulture(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalUserInfo::culture, &Gavlin::PortalUserInfo::setCulture,
             &QmlPortalUserInfo::cultureChanged);
}

void QmlPortalUserInfo::setDescription(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalUserInfo::description, &Gavlin::PortalUserInfo::setDescription,
             &QmlPortalUserInfo::descriptionChanged);
}

void QmlPortalUserInfo::setEmail(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalUserInfo::email, &Gavlin::PortalUserInfo::setEmail,
             &QmlPortalUserInfo::emailChanged);
}

void QmlPortalUserInfo::setFullName(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalUserInfo::fullName, &Gavlin::PortalUserInfo::setFullName,
             &QmlPortalUserInfo::fullNameChanged);
}

void QmlPortalUserInfo::setModified(const QDateTime& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalUserInfo::modified, &Gavlin::PortalUserInfo::setModified,
             &QmlPortalUserInfo::modifiedChanged);
}

void QmlPortalUserInfo::setOrgId(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalUserInfo::orgId, &Gavlin::PortalUserInfo::setOrgId,
             &QmlPortalUserInfo::orgIdChanged);
}

void QmlPortalUserInfo::setPreferredView(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalUserInfo::preferredView, &Gavlin::PortalUserInfo::setPreferredView,
             &QmlPortalUserInfo::preferredViewChanged);
}

void QmlPortalUserInfo::setRegion(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalUserInfo::region, &Gavlin::PortalUserInfo::setRegion,
             &QmlPortalUserInfo::regionChanged);
}

void QmlPortalUserInfo::setRole(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalUserInfo::role, &Gavlin::PortalUserInfo::setRole,
             &QmlPortalUserInfo::roleChanged);
}

void QmlPortalUserInfo::setStorageQuota(const QString& value)
{
  // QString treats null and empty as equal. When the getter gives an empty text, assigning a null
  // string therefore ends here without a write.
  if (storageQuota() == value)
    return;
  value_.setStorageQuota(Utility::fromQString(value));
  emit storageQuotaChanged();
}

void QmlPortalUserInfo::setStorageUsage(const QString& value)
{
  if (storageUsage() == value)
    return;
  // The conversion happens only once the text is known to differ, and its result goes straight
  // into the value. The signal that follows carries no argument, so QML reads the usage back
  // through the getter and sees the stored form, not the text it assigned.
  value_.setStorageUsage(Utility::fromQString(value));
  emit storageUsageChanged();
}

void QmlPortalUserInfo::setTags(const QStringList& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalUserInfo::tags, &Gavlin::PortalUserInfo::setTags,
             &QmlPortalUserInfo::tagsChanged);
}

void QmlPortalUserInfo::setThumbnail(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalUserInfo::thumbnail, &Gavlin::PortalUserInfo::setThumbnail,
             &QmlPortalUserInfo::thumbnailChanged);
}

void QmlPortalUserInfo::setThumbnailUrl(const QUrl& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalUserInfo::thumbnailUrl, &Gavlin::PortalUserInfo::setThumbnailUrl,
             &QmlPortalUserInfo::thumbnailUrlChanged);
}

void QmlPortalUserInfo::setUsername(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalUserInfo::username, &Gavlin::PortalUserInfo::setUsername,
             &QmlPortalUserInfo::usernameChanged);
}

// PortalGroupInfo.

QmlPortalGroupInfo::QmlPortalGroupInfo(QObject* parent) : QmlPortalRestValue(parent) {}

QmlPortalGroupInfo::QmlPortalGroupInfo(const Gavlin::PortalGroupInfo& value, QObject* parent)
    : QmlPortalRestValue(parent), value_(value)
{
}

// Serves the same purpose as the item's version: one signal for each property of the group, after
// those of the base class. A property added to the group has to be added here as well.
void QmlPortalGroupInfo::emitAllChanged()
{
  QmlPortalRestValue::emitAllChanged();
  emit accessChanged();
  emit createdChanged();
  emit descriptionChanged();
  emit groupIdChanged();
  emit isInvitationOnlyChanged();
  emit modifiedChanged();
  emit ownerChanged();
  emit phoneChanged();
  emit snippetChanged();
  emit tagsChanged();
  emit thumbnailChanged();
  emit thumbnailUrlChanged();
  emit titleChanged();
  emit userMembershipChanged();
}

void QmlPortalGroupInfo::setPortal(QmlPortal* portal)
{
  // The wrapper pointer is tested first, since rtPortal() can only be called on an existing
  // object. The short-circuit of || keeps the two tests in that order.
  if (!portal || !portal->rtPortal())
    return;
  value_.setPortal(portal->rtPortal());
  emit thumbnailUrlChanged();
}

// Membership and invitation settings are separate properties. Changing the access raises
// accessChanged alone.
void QmlPortalGroupInfo::setAccess(QmlEnums::PortalAccess value)
{
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  if (access() == value)
    return;
  value_.setAccess(static_cast<Gavlin::PortalAccess>(value));
  emit accessChanged();
}

void QmlPortalGroupInfo::setCreated(const QDateTime& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalGroupInfo::created, &Gavlin::PortalGroupInfo::setCreated,
             &QmlPortalGroupInfo::createdChanged);
}

void QmlPortalGroupInfo::setDescription(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalGroupInfo::description, &Gavlin::PortalGroupInfo::setDescription,
             &QmlPortalGroupInfo::descriptionChanged);
}

void QmlPortalGroupInfo::setGroupId(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalGroupInfo::groupId, &Gavlin::PortalGroupInfo::setGroupId,
             &QmlPortalGroupInfo::groupIdChanged);
}

void QmlPortalGroupInfo::setIsInvitationOnly(bool value)
{
  setChanged(this, &value_, value, &Gavlin::PortalGroupInfo::isInvitationOnly,
             &Gavlin::PortalGroupInfo::setIsInvitationOnly, &QmlPortalGroupInfo::isInvitationOnlyChanged);
}

void QmlPortalGroupInfo::setModified(const QDateTime& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalGroupInfo::modified, &Gavlin::PortalGroupInfo::setModified,
             &QmlPortalGroupInfo::modifiedChanged);
}

void QmlPortalGroupInfo::setOwner(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalGroupInfo::owner, &Gavlin::PortalGroupInfo::setOwner,
             &QmlPortalGroupInfo::ownerChanged);
}

void QmlPortalGroupInfo::setPhone(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalGroupInfo::phone, &Gavlin::PortalGroupInfo::setPhone,
             &QmlPortalGroupInfo::phoneChanged);
}

void QmlPortalGroupInfo::setSnippet(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalGroupInfo::snippet, &Gavlin::PortalGroupInfo::setSnippet,
             &QmlPortalGroupInfo::snippetChanged);
}

// QML cannot add a tag in place through this setter. The caller builds the full new list,
// including the tags to keep, and assigns that.
void QmlPortalGroupInfo::setTags(const QStringList& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalGroupInfo::tags, &Gavlin::PortalGroupInfo::setTags,
             &QmlPortalGroupInfo::tagsChanged);
}

void QmlPortalGroupInfo::setThumbnail(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalGroupInfo::thumbnail, &Gavlin::PortalGroupInfo::setThumbnail,
             &QmlPortalGroupInfo::thumbnailChanged);
}

void QmlPortalGroupInfo::setThumbnailUrl(const QUrl& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalGroupInfo::thumbnailUrl, &Gavlin::PortalGroupInfo::setThumbnailUrl,
             &QmlPortalGroupInfo::thumbnailUrlChanged);
}

void QmlPortalGroupInfo::setTitle(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalGroupInfo::title, &Gavlin::PortalGroupInfo::setTitle,
             &QmlPortalGroupInfo::titleChanged);
}

// The membership passes through as a QVariant, and nothing here checks which type or structure it
// holds. Code that reads it back has to deal with whatever was assigned.
void QmlPortalGroupInfo::setUserMembership(const QVariant& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalGroupInfo::userMembership,
             &Gavlin::PortalGroupInfo::setUserMembership, &QmlPortalGroupInfo::userMembershipChanged);
}

// PortalFolderInfo.

QmlPortalFolderInfo::QmlPortalFolderInfo(QObject* parent) : QmlPortalRestValue(parent) {}

// A folder's value has no portal setter among the methods here, so the copy taken from the
// argument is all that this wrapper starts with.
QmlPortalFolderInfo::QmlPortalFolderInfo(const Gavlin::PortalFolderInfo& value, QObject* parent)
    : QmlPortalRestValue(parent), value_(value)
{
}

void QmlPortalFolderInfo::setCreated(const QDateTime& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalFolderInfo::created, &Gavlin::PortalFolderInfo::setCreated,
             &QmlPortalFolderInfo::createdChanged);
}

void QmlPortalFolderInfo::setFolderId(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalFolderInfo::folderId, &Gavlin::PortalFolderInfo::setFolderId,
             &QmlPortalFolderInfo::folderIdChanged);
}

void QmlPortalFolderInfo::setTitle(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalFolderInfo::title, &Gavlin::PortalFolderInfo::setTitle,
             &QmlPortalFolderInfo::titleChanged);
}

// The user name is a plain text field of the folder. It is not tied to a QmlPortalUserInfo, so
// renaming a user wrapper does not change it.
void QmlPortalFolderInfo::setUsername(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalFolderInfo::username, &Gavlin::PortalFolderInfo::setUsername,
             &QmlPortalFolderInfo::usernameChanged);
}

// PortalResourceInfo.

QmlPortalResourceInfo::QmlPortalResourceInfo(QObject* parent) : QmlPortalRestValue(parent) {}

QmlPortalResourceInfo::QmlPortalResourceInfo(const Gavlin::PortalResourceInfo& value, QObject* parent)
    : QmlPortalRestValue(parent), value_(value)
{
}

void QmlPortalResourceInfo::setCreated(const QDateTime& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalResourceInfo::created, &Gavlin::PortalResourceInfo::setCreated,
             &QmlPortalResourceInfo::createdChanged);
}

void QmlPortalResourceInfo::setKey(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalResourceInfo::key, &Gavlin::PortalResourceInfo::setKey,
             &QmlPortalResourceInfo::keyChanged);
}

// A resource's size is text in QML, whereas the item and service sizes are int. It therefore
// follows the compare, convert, write steps of the storage quota instead of calling setChanged.
void QmlPortalResourceInfo::setSize(const QString& value)
{
  if (size() == value)
    return;
  // The converted form is stored, and a later read turns it back into text. Compare against size()
  // and not against the text last assigned, as the two may be spelled differently.
  value_.setSize(Utility::fromQString(value));
  emit sizeChanged();
}

// PortalServiceInfo.

QmlPortalServiceInfo::QmlPortalServiceInfo(QObject* parent) : QmlPortalRestValue(parent) {}

QmlPortalServiceInfo::QmlPortalServiceInfo(const Gavlin::PortalServiceInfo& value, QObject* parent)
    : QmlPortalRestValue(parent), value_(value)
{
}

void QmlPortalServiceInfo::emitAllChanged()
{
  emit encodedServiceUrlChanged();
  emit jobIdChanged();
  emit serviceItemIdChanged();
  emit serviceTypeChanged();
  emit serviceUrlChanged();
  emit sizeChanged();
}

void QmlPortalServiceInfo::setEncodedServiceUrl(const QUrl& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalServiceInfo::encodedServiceUrl,
             &Gavlin::PortalServiceInfo::setEncodedServiceUrl, &QmlPortalServiceInfo::encodedServiceUrlChanged);
}

// The job id and the service item id are independent fields. Writing one neither clears nor
// announces the other.
void QmlPortalServiceInfo::setJobId(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalServiceInfo::jobId, &Gavlin::PortalServiceInfo::setJobId,
             &QmlPortalServiceInfo::jobIdChanged);
}

void QmlPortalServiceInfo::setServiceItemId(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalServiceInfo::serviceItemId,
             &Gavlin::PortalServiceInfo::setServiceItemId, &QmlPortalServiceInfo::serviceItemIdChanged);
}

void QmlPortalServiceInfo::setServiceType(const QString& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalServiceInfo::serviceType, &Gavlin::PortalServiceInfo::setServiceType,
             &QmlPortalServiceInfo::serviceTypeChanged);
}

// Stores the URL apart from the encoded one. Only serviceUrlChanged is raised, so a caller that
// needs both forms to agree has to assign both.
void QmlPortalServiceInfo::setServiceUrl(const QUrl& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalServiceInfo::serviceUrl, &Gavlin::PortalServiceInfo::setServiceUrl,
             &QmlPortalServiceInfo::serviceUrlChanged);
}

void QmlPortalServiceInfo::setSize(int value)
{
  setChanged(this, &value_, value, &Gavlin::PortalServiceInfo::size, &Gavlin::PortalServiceInfo::setSize,
             &QmlPortalServiceInfo::sizeChanged);
}

// PortalProgressInfo.

QmlPortalProgressInfo::QmlPortalProgressInfo(QObject* parent) : QmlPortalRestValue(parent) {}

QmlPortalProgressInfo::QmlPortalProgressInfo(const Gavlin::PortalProgressInfo& value, QObject* parent)
    : QmlPortalRestValue(parent), value_(value)
{
}

// The byte counts, the totals and the percentage are each written alone. This setter raises no
// signal for the percentage and does not compare the count with the total.
void QmlPortalProgressInfo::setBytesReceived(int value)
{
  setChanged(this, &value_, value, &Gavlin::PortalProgressInfo::bytesReceived,
             &Gavlin::PortalProgressInfo::setBytesReceived, &QmlPortalProgressInfo::bytesReceivedChanged);
}

void QmlPortalProgressInfo::setBytesSent(int value)
{
  setChanged(this, &value_, value, &Gavlin::PortalProgressInfo::bytesSent, &Gavlin::PortalProgressInfo::setBytesSent,
             &QmlPortalProgressInfo::bytesSentChanged);
}

void QmlPortalProgressInfo::setEstimatedFinishTime(const QDateTime& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalProgressInfo::estimatedFinishTime,
             &Gavlin::PortalProgressInfo::setEstimatedFinishTime, &QmlPortalProgressInfo::estimatedFinishTimeChanged);
}

// The percentage is taken as given: it is neither limited to 0 to 100 here nor worked out from the
// byte counts. With 50 of 200 bytes received, the caller has to supply the 25 itself.
void QmlPortalProgressInfo::setProgressPercentage(int value)
{
  setChanged(this, &value_, value, &Gavlin::PortalProgressInfo::progressPercentage,
             &Gavlin::PortalProgressInfo::setProgressPercentage, &QmlPortalProgressInfo::progressPercentageChanged);
}

void QmlPortalProgressInfo::setStartTime(const QDateTime& value)
{
  setChanged(this, &value_, value, &Gavlin::PortalProgressInfo::startTime, &Gavlin::PortalProgressInfo::setStartTime,
             &QmlPortalProgressInfo::startTimeChanged);
}

void QmlPortalProgressInfo::setTotalBytesToReceive(int value)
{
  setChanged(this, &value_, value, &Gavlin::PortalProgressInfo::totalBytesToReceive,
             &Gavlin::PortalProgressInfo::setTotalBytesToReceive, &QmlPortalProgressInfo::totalBytesToReceiveChanged);
}

// The totals for sending and receiving are separate, as are the counts that belong to them.
// Progress of an upload is read against this total, and that of a download against
// totalBytesToReceive.
void QmlPortalProgressInfo::setTotalBytesToSend(int value)
{
  setChanged(this, &value_, value, &Gavlin::PortalProgressInfo::totalBytesToSend,
             &Gavlin::PortalProgressInfo::setTotalBytesToSend, &QmlPortalProgressInfo::totalBytesToSendChanged);
}

// The download wrappers: each method marks the request InProgress unless the
// download leaves the state alone, hands the operation its arguments and
// announces every result.
#include "qml_portal_downloads.h"

#include "qml_portal_result_list.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_set_changed.h>

// PortalDownloadGroupInfo.

QmlPortalDownloadGroupInfo::QmlPortalDownloadGroupInfo(QObject* parent)
    : QmlPortalTask(parent), operation_(new Gavlin::PortalDownloadGroupInfo(this))
{
  // The operation is first created in this constructor's initializer list, after the base
  // constructor has finished, so the base can't hook it up by itself and is handed the pointer
  // here.
  connectTask(operation_);
}

// The operation is a child of this object and is deleted only in the QObject base destructor,
// after the parts of this class are gone. Cutting its connections first keeps a late signal from
// reaching a half-destroyed wrapper.
QmlPortalDownloadGroupInfo::~QmlPortalDownloadGroupInfo() { disconnect(operation_, nullptr, this, nullptr); }

// Being virtual, this also runs when base code announces a change, so groupInfo bindings are
// refreshed then as well as after a call made here.
void QmlPortalDownloadGroupInfo::emitAllChanged()
{
  QmlPortalTask::emitAllChanged();
  emit groupInfoChanged();
}

void QmlPortalDownloadGroupInfo::downloadGroupInfo(const QString& id)
{
  // This must come before the operation is called: run afterwards, it could overwrite a state the
  // operation had already set during the call.
  startRequest();
  operation_->downloadGroupInfo(id);
  // Sent right after the request is handed over, so groupInfoChanged alone does not tell QML that
  // the answer has arrived.
  emitAllChanged();
}

// The explicit QString argument selects the one-argument overload, so this forwards once and does
// not call itself.
void QmlPortalDownloadGroupInfo::downloadGroupInfo() { downloadGroupInfo(QString()); }

QmlPortalGroupInfo* QmlPortalDownloadGroupInfo::groupInfo() const
{
  // The wrapper gets no parent because the QML engine does not collect an object that has one;
  // with this object as parent, a new wrapper would pile up on each read.
  return engineOwned(new QmlPortalGroupInfo(operation_->groupInfo(), nullptr));
}

void QmlPortalDownloadGroupInfo::setGroupInfo(QmlPortalGroupInfo* value)
{
  // Null is a valid input here: it replaces the operation's group info with a default-constructed
  // one.
  operation_->setGroupInfo(value ? value->rtPortalGroupInfo() : Gavlin::PortalGroupInfo());
  // No comparison comes first, so writing the same value again still notifies. A groupInfoChanged
  // handler must therefore not write groupInfo back without a check of its own.
  emit groupInfoChanged();
}

// PortalDownloadInfo.

QmlPortalDownloadInfo::QmlPortalDownloadInfo(QObject* parent)
    : QmlPortalTask(parent), operation_(new Gavlin::PortalDownloadInfo(this))
{
  connectTask(operation_);
}

QmlPortalDownloadInfo::~QmlPortalDownloadInfo() { disconnect(operation_, nullptr, this, nullptr); }

void QmlPortalDownloadInfo::emitAllChanged()
{
  QmlPortalTask::emitAllChanged();
  emit infoChanged();
}

// The shorter overloads all end up here, so the state change and the notifications happen once per
// request, whichever form QML calls. For example, downloadInfo("abc") arrives as "abc" with an
// empty culture and an empty region.
void QmlPortalDownloadInfo::downloadInfo(const QString& id, const QString& culture, const QString& region)
{
  startRequest();
  operation_->downloadInfo(id, culture, region);
  emitAllChanged();
}

void QmlPortalDownloadInfo::downloadInfo(const QString& id, const QString& culture)
{
  downloadInfo(id, culture, QString());
}

void QmlPortalDownloadInfo::downloadInfo(const QString& id) { downloadInfo(id, QString(), QString()); }

void QmlPortalDownloadInfo::downloadInfo() { downloadInfo(QString(), QString(), QString()); }

// Reads the operation's portalInfo at the time of the call, so an object fetched before a download
// is not the one a later read returns.
QmlPortalInfo* QmlPortalDownloadInfo::info() const
{
  return engineOwned(new QmlPortalInfo(operation_->portalInfo(), nullptr));
}

void QmlPortalDownloadInfo::setInfo(QmlPortalInfo* value)
{
  // As with the group info, null resets to a default-constructed value instead of being ignored.
  operation_->setInfo(value ? value->rtPortalInfo() : Gavlin::PortalInfo());
  emit infoChanged();
}

// PortalDownloadItemData.

QmlPortalDownloadItemData::QmlPortalDownloadItemData(QObject* parent)
    : QmlPortalTask(parent), operation_(new Gavlin::PortalDownloadItemData(this))
{
  connectTask(operation_);
}

QmlPortalDownloadItemData::~QmlPortalDownloadItemData() { disconnect(operation_, nullptr, this, nullptr); }

// There is no emitAllChanged override in this class, so the call at the end runs the inherited
// one.
void QmlPortalDownloadItemData::downloadItemData(QmlPortalItemInfo* itemInfo)
{
  // QML can pass null for an object argument, and the value is dereferenced below. Returning
  // before startRequest leaves the request state untouched and sends no signals.
  if (!itemInfo) {
    qCDebug(QML_PORTAL) << Q_FUNC_INFO << "No value given: nothing is sent";
    return;
  }
  startRequest();
  operation_->downloadItemData(itemInfo->rtPortalItemInfo());
  emitAllChanged();
}

// PortalDownloadItemInfo.

QmlPortalDownloadItemInfo::QmlPortalDownloadItemInfo(QObject* parent)
    : QmlPortalTask(parent), operation_(new Gavlin::PortalDownloadItemInfo(this))
{
  connectTask(operation_);
}

QmlPortalDownloadItemInfo::~QmlPortalDownloadItemInfo() { disconnect(operation_, nullptr, this, nullptr); }

void QmlPortalDownloadItemInfo::emitAllChanged()
{
  QmlPortalTask::emitAllChanged();
  emit itemInfoChanged();
}

// The id is required: unlike the group, portal and user downloads, this one has no overload
// without arguments.
void QmlPortalDownloadItemInfo::downloadItemInfo(const QString& itemId)
{
  startRequest();
  operation_->downloadItemInfo(itemId);
  emitAllChanged();
}

QmlPortalItemInfo* QmlPortalDownloadItemInfo::itemInfo() const
{
  return engineOwned(new QmlPortalItemInfo(operation_->itemInfo(), nullptr));
}

void QmlPortalDownloadItemInfo::setItemInfo(QmlPortalItemInfo* value)
{
  // Null is ignored without a signal and the operation keeps its item info, unlike the group and
  // portal setters, where null resets the value.
  if (!value)
    return;
  operation_->setItemInfo(value->rtPortalItemInfo());
  emit itemInfoChanged();
}

// PortalDownloadItemThumbnail.

QmlPortalDownloadItemThumbnail::QmlPortalDownloadItemThumbnail(QObject* parent)
    : QmlPortalTask(parent), operation_(new Gavlin::PortalDownloadItemThumbnail(this))
{
  connectTask(operation_);
}

QmlPortalDownloadItemThumbnail::~QmlPortalDownloadItemThumbnail() { disconnect(operation_, nullptr, this, nullptr); }

void QmlPortalDownloadItemThumbnail::downloadItemThumbnail(QmlPortalItemInfo* itemInfo)
{
  // Null stops the call before the operation is touched, and the debug line is the only trace of
  // it.
  if (!itemInfo) {
    qCDebug(QML_PORTAL) << Q_FUNC_INFO << "No value given: nothing is sent";
    return;
  }
  operation_->downloadItemThumbnail(itemInfo->rtPortalItemInfo());
  emitAllChanged();
}

// PortalDownloadUserContent.

QmlPortalDownloadUserContent::QmlPortalDownloadUserContent(QObject* parent)
    : QmlPortalTask(parent), operation_(new Gavlin::PortalDownloadUserContent(this))
{
  connectTask(operation_);
}

QmlPortalDownloadUserContent::~QmlPortalDownloadUserContent() { disconnect(operation_, nullptr, this, nullptr); }

// The signals go out one after another, but the getters read straight from the operation, so a
// handler of the first one already sees the current folders, items and username.
void QmlPortalDownloadUserContent::emitAllChanged()
{
  QmlPortalTask::emitAllChanged();
  emit currentFolderChanged();
  emit foldersChanged();
  emit itemsChanged();
  emit usernameChanged();
}

// Only the folder travels with the call; the username is held by the operation, where setUsername
// puts it.
void QmlPortalDownloadUserContent::downloadUserContent(const QString& folder)
{
  operation_->downloadUserContent(folder);
  emitAllChanged();
}

void QmlPortalDownloadUserContent::downloadUserContent() { downloadUserContent(QString()); }

QmlPortalFolderInfo* QmlPortalDownloadUserContent::currentFolder() const
{
  return engineOwned(new QmlPortalFolderInfo(operation_->currentFolder(), nullptr));
}

QQmlListProperty<QmlPortalFolderInfo> QmlPortalDownloadUserContent::folders()
{
  // QQmlListProperty works through plain function pointers that can't capture anything, so the
  // operation's getter is given as a template argument, fixed at compile time.
  return QmlPortalResultList<QmlPortalFolderInfo, &Gavlin::PortalDownloadUserContent::folders>::make(this);
}

QQmlListProperty<QmlPortalItemInfo> QmlPortalDownloadUserContent::items()
{
  // Must name the items getter together with the item wrapper type; the pair decides which list
  // QML sees.
  return QmlPortalResultList<QmlPortalItemInfo, &Gavlin::PortalDownloadUserContent::items>::make(this);
}

void QmlPortalDownloadUserContent::setUsername(const QString& value)
{
  // The getter, setter and signal must all belong to username, since the helper gets no other hint
  // of which property is meant.
  setChanged(this, operation_, value, &Gavlin::PortalDownloadUserContent::username,
             &Gavlin::PortalDownloadUserContent::setUsername, &QmlPortalDownloadUserContent::usernameChanged);
}

// PortalDownloadUserInfo.

QmlPortalDownloadUserInfo::QmlPortalDownloadUserInfo(QObject* parent)
    : QmlPortalTask(parent), operation_(new Gavlin::PortalDownloadUserInfo(this))
{
  connectTask(operation_);
}

QmlPortalDownloadUserInfo::~QmlPortalDownloadUserInfo() { disconnect(operation_, nullptr, this, nullptr); }

void QmlPortalDownloadUserInfo::emitAllChanged()
{
  QmlPortalTask::emitAllChanged();
  emit userInfoChanged();
}

void QmlPortalDownloadUserInfo::downloadUserInfo(const QString& username)
{
  startRequest();
  operation_->downloadUserInfo(username);
  emitAllChanged();
}

// Leaves the username empty and relies on the one-argument overload for the state change and the
// notifications.
void QmlPortalDownloadUserInfo::downloadUserInfo() { downloadUserInfo(QString()); }

QmlPortalUserInfo* QmlPortalDownloadUserInfo::userInfo() const
{
  return engineOwned(new QmlPortalUserInfo(operation_->userInfo(), nullptr));
}

void QmlPortalDownloadUserInfo::setUserInfo(QmlPortalUserInfo* value)
{
  // Null has no value to unwrap, so the operation keeps the user info it has.
  if (!value)
    return;
  operation_->setUserInfo(value->rtPortalUserInfo());
}

// PortalDownloadUserThumbnail.

QmlPortalDownloadUserThumbnail::QmlPortalDownloadUserThumbnail(QObject* parent)
    : QmlPortalTask(parent), operation_(new Gavlin::PortalDownloadUserThumbnail(this))
{
  connectTask(operation_);
}

QmlPortalDownloadUserThumbnail::~QmlPortalDownloadUserThumbnail() { disconnect(operation_, nullptr, this, nullptr); }

void QmlPortalDownloadUserThumbnail::downloadUserThumbnail(QmlPortalUserInfo* userInfo)
{
  // Checked before startRequest, so a null user does not leave the request marked as running with
  // nothing sent.
  if (!userInfo) {
    qCDebug(QML_PORTAL) << Q_FUNC_INFO << "No value given: nothing is sent";
    return;
  }
  startRequest();
  operation_->downloadUserThumbnail(userInfo->rtPortalUserInfo());
  emitAllChanged();
}

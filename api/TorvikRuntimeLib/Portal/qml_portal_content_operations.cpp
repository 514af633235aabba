// The content wrappers: each method (but the resource listing's paging)
// marks the request InProgress, hands the operation the argument wrappers'
// values and announces every result.
#include "qml_portal_content_operations.h"

#include "qml_portal_result_list.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_set_changed.h>

// PortalAddItem.

QmlPortalAddItem::QmlPortalAddItem(QObject* parent) : QmlPortalTask(parent), operation_(new Gavlin::PortalAddItem(this))
{
  // This runs in the constructor body because operation_ does not exist yet while the base
  // constructor runs, and a virtual call from there would not reach the rtPortalTask override of
  // this class either. The base is therefore handed the operation here.
  connectTask(operation_);
}

// The operation is a child of this wrapper, so it is deleted in the QObject destructor, after this
// class's own part is gone. Cutting its connections to the wrapper first keeps a signal sent in
// between from reaching a half-destroyed receiver.
QmlPortalAddItem::~QmlPortalAddItem() { disconnect(operation_, nullptr, this, nullptr); }

// Announces the base class's properties first, then those added here. No old value is compared, so
// bindings read again even where nothing changed. A new property that a request can alter needs
// its signal added to this override, or QML keeps showing the old value after a request.
void QmlPortalAddItem::emitAllChanged()
{
  QmlPortalTask::emitAllChanged();
  emit folderChanged();
  emit itemIdChanged();
  emit successChanged();
}

void QmlPortalAddItem::addItem(QmlPortalItemInfo* itemInfo)
{
  // The check stands before startRequest, so a null argument leaves the request state as it was
  // and sends no change signal. The caller gets no error, just the debug line.
  if (!itemInfo) {
    qCDebug(QML_PORTAL) << Q_FUNC_INFO << "No value given: nothing is sent";
    return;
  }
  // The state is set before the operation is called, so that an outcome reported from within the
  // call is not overwritten by InProgress afterwards.
  startRequest();
  operation_->addItem(itemInfo->rtPortalItemInfo());
  // Sent as soon as the operation has taken the call: handlers read what it holds at that moment,
  // which need not be the outcome of the request yet.
  emitAllChanged();
}

void QmlPortalAddItem::setFolder(const QString& value)
{
  // The helper gets the operation's getter and setter and this wrapper's signal as member
  // pointers; the value is stored in the operation and not here. addItem passes no folder, so a
  // folder chosen in QML has to reach the operation through this setter.
  setChanged(this, operation_, value, &Gavlin::PortalAddItem::folder, &Gavlin::PortalAddItem::setFolder,
             &QmlPortalAddItem::folderChanged);
}

void QmlPortalAddItem::setItemId(const QString& value)
{
  setChanged(this, operation_, value, &Gavlin::PortalAddItem::itemId, &Gavlin::PortalAddItem::setItemId,
             &QmlPortalAddItem::itemIdChanged);
}

void QmlPortalAddItem::setSuccess(bool value)
{
  // This replaces the value that success() reads back from the operation; the wrapper keeps no
  // former value to return to.
  setChanged(this, operation_, value, &Gavlin::PortalAddItem::success, &Gavlin::PortalAddItem::setSuccess,
             &QmlPortalAddItem::successChanged);
}

// PortalAddResource.

QmlPortalAddResource::QmlPortalAddResource(QObject* parent)
    : QmlPortalTask(parent), operation_(new Gavlin::PortalAddResource(this))
{
  connectTask(operation_);
}

QmlPortalAddResource::~QmlPortalAddResource() { disconnect(operation_, nullptr, this, nullptr); }

void QmlPortalAddResource::emitAllChanged()
{
  QmlPortalTask::emitAllChanged();
  emit successChanged();
}

void QmlPortalAddResource::addResource(QmlPortalAddResourceParameters* parameters)
{
  // Without parameters there is nothing to read rtPortalAddResourceParameters from, so the call
  // ends before the pointer is used and before the request state changes.
  if (!parameters) {
    qCDebug(QML_PORTAL) << Q_FUNC_INFO << "No value given: nothing is sent";
    return;
  }
  startRequest();
  operation_->addResource(parameters->rtPortalAddResourceParameters());
  emitAllChanged();
}

void QmlPortalAddResource::setSuccess(bool value)
{
  setChanged(this, operation_, value, &Gavlin::PortalAddResource::success, &Gavlin::PortalAddResource::setSuccess,
             &QmlPortalAddResource::successChanged);
}

// PortalAnalyze.

QmlPortalAnalyze::QmlPortalAnalyze(QObject* parent) : QmlPortalTask(parent), operation_(new Gavlin::PortalAnalyze(this))
{
  connectTask(operation_);
}

QmlPortalAnalyze::~QmlPortalAnalyze() { disconnect(operation_, nullptr, this, nullptr); }

void QmlPortalAnalyze::emitAllChanged()
{
  QmlPortalTask::emitAllChanged();
  emit publishParametersChanged();
}

// Takes its input from the parameters object alone. The publishParameters property is not passed
// along; it is announced afterwards with the base class's properties.
void QmlPortalAnalyze::analyze(QmlPortalAnalyzeParameters* parameters)
{
  if (!parameters) {
    qCDebug(QML_PORTAL) << Q_FUNC_INFO << "No value given: nothing is sent";
    return;
  }
  startRequest();
  operation_->analyze(parameters->rtPortalAnalyzeParameters());
  emitAllChanged();
}

void QmlPortalAnalyze::setPublishParameters(const QVariantMap& value)
{
  // The map is replaced as a whole. To change one key, a C++ caller reads the map, edits its copy
  // and sets it again.
  setChanged(this, operation_, value, &Gavlin::PortalAnalyze::publishParameters,
             &Gavlin::PortalAnalyze::setPublishParameters, &QmlPortalAnalyze::publishParametersChanged);
}

// PortalDeleteItem.

QmlPortalDeleteItem::QmlPortalDeleteItem(QObject* parent)
    : QmlPortalTask(parent), operation_(new Gavlin::PortalDeleteItem(this))
{
  connectTask(operation_);
}

QmlPortalDeleteItem::~QmlPortalDeleteItem() { disconnect(operation_, nullptr, this, nullptr); }

void QmlPortalDeleteItem::emitAllChanged()
{
  QmlPortalTask::emitAllChanged();
  emit itemIdChanged();
  emit successChanged();
}

// The item to delete comes from the argument. The itemId property is not consulted here, so
// setting it does not choose the item for this call.
void QmlPortalDeleteItem::deleteItem(QmlPortalItemInfo* itemInfo)
{
  if (!itemInfo) {
    qCDebug(QML_PORTAL) << Q_FUNC_INFO << "No value given: nothing is sent";
    return;
  }
  startRequest();
  operation_->deleteItem(itemInfo->rtPortalItemInfo());
  emitAllChanged();
}

void QmlPortalDeleteItem::setItemId(const QString& value)
{
  setChanged(this, operation_, value, &Gavlin::PortalDeleteItem::itemId, &Gavlin::PortalDeleteItem::setItemId,
             &QmlPortalDeleteItem::itemIdChanged);
}

void QmlPortalDeleteItem::setSuccess(bool value)
{
  setChanged(this, operation_, value, &Gavlin::PortalDeleteItem::success, &Gavlin::PortalDeleteItem::setSuccess,
             &QmlPortalDeleteItem::successChanged);
}

// PortalDownloadResourceData.

QmlPortalDownloadResourceData::QmlPortalDownloadResourceData(QObject* parent)
    : QmlPortalTask(parent), operation_(new Gavlin::PortalDownloadResourceData(this))
{
  connectTask(operation_);
}

QmlPortalDownloadResourceData::~QmlPortalDownloadResourceData() { disconnect(operation_, nullptr, this, nullptr); }

// The key is passed on unchecked, so an empty one also marks the request as started and reaches
// the operation.
void QmlPortalDownloadResourceData::downloadResourceData(const QString& key)
{
  startRequest();
  operation_->downloadResourceData(key);
  // This class has no override of its own, so the call runs the inherited version and announces
  // the base class's properties.
  emitAllChanged();
}

// PortalDownloadResources.

QmlPortalDownloadResources::QmlPortalDownloadResources(QObject* parent)
    : QmlPortalTask(parent), operation_(new Gavlin::PortalDownloadResources(this))
{
  connectTask(operation_);
}

QmlPortalDownloadResources::~QmlPortalDownloadResources() { disconnect(operation_, nullptr, this, nullptr); }

void QmlPortalDownloadResources::emitAllChanged()
{
  QmlPortalTask::emitAllChanged();
  emit limitChanged();
  emit nextStartChanged();
  emit resourcesChanged();
  emit startChanged();
  emit totalChanged();
}

// Both other overloads end here, so each of them marks the request once and sends one round of
// signals. Neither number is checked: a negative start or a count of zero goes to the operation as
// given.
void QmlPortalDownloadResources::downloadResources(int start, int num)
{
  startRequest();
  operation_->downloadResources(start, num);
  emitAllChanged();
}

void QmlPortalDownloadResources::downloadResources(int start)
{
  // A call with 20 becomes downloadResources(20, DEFAULT_NUM): the start is the caller's, the
  // count is the library's default.
  downloadResources(start, Gavlin::PortalConstants::DEFAULT_NUM);
}

void QmlPortalDownloadResources::downloadResources()
{
  downloadResources(Gavlin::PortalConstants::DEFAULT_START, Gavlin::PortalConstants::DEFAULT_NUM);
}

// Passes no range, so the operation has to work from the paging values it already holds.
// startRequest is not called on this path, and the change signals follow whatever the operation
// did with the call.
void QmlPortalDownloadResources::downloadNextResources()
{
  operation_->downloadNextResources();
  emitAllChanged();
}

void QmlPortalDownloadResources::downloadPreviousResources()
{
  operation_->downloadPreviousResources();
  emitAllChanged();
}

void QmlPortalDownloadResources::setLimit(int value)
{
  setChanged(this, operation_, value, &Gavlin::PortalDownloadResources::limit,
             &Gavlin::PortalDownloadResources::setLimit, &QmlPortalDownloadResources::limitChanged);
}

void QmlPortalDownloadResources::setNextStart(int value)
{
  setChanged(this, operation_, value, &Gavlin::PortalDownloadResources::nextStart,
             &Gavlin::PortalDownloadResources::setNextStart, &QmlPortalDownloadResources::nextStartChanged);
}

// Builds a new list property at each read, bound to this wrapper and to the operation's resources
// getter through the template arguments. There is no setter, so QML cannot assign another list.
QQmlListProperty<QmlPortalResourceInfo> QmlPortalDownloadResources::resources()
{
  return QmlPortalResultList<QmlPortalResourceInfo, &Gavlin::PortalDownloadResources::resources>::make(this);
}

// Changes the stored number and calls none of the download methods. To list from another position,
// pass the start to downloadResources.
void QmlPortalDownloadResources::setStart(int value)
{
  setChanged(this, operation_, value, &Gavlin::PortalDownloadResources::start,
             &Gavlin::PortalDownloadResources::setStart, &QmlPortalDownloadResources::startChanged);
}

void QmlPortalDownloadResources::setTotal(int value)
{
  setChanged(this, operation_, value, &Gavlin::PortalDownloadResources::total,
             &Gavlin::PortalDownloadResources::setTotal, &QmlPortalDownloadResources::totalChanged);
}

// PortalPublishItem.

QmlPortalPublishItem::QmlPortalPublishItem(QObject* parent)
    : QmlPortalTask(parent), operation_(new Gavlin::PortalPublishItem(this))
{
  connectTask(operation_);
}

QmlPortalPublishItem::~QmlPortalPublishItem() { disconnect(operation_, nullptr, this, nullptr); }

void QmlPortalPublishItem::emitAllChanged()
{
  QmlPortalTask::emitAllChanged();
  emit servicesChanged();
}

// The same order as in the other calls with an argument object: null check, state, operation,
// signals. Moving the check below startRequest would leave a request marked as running that was
// never sent.
void QmlPortalPublishItem::publishItem(QmlPortalPublishItemParameters* parameters)
{
  if (!parameters) {
    qCDebug(QML_PORTAL) << Q_FUNC_INFO << "No value given: nothing is sent";
    return;
  }
  startRequest();
  operation_->publishItem(parameters->rtPortalPublishItemParameters());
  emitAllChanged();
}

QQmlListProperty<QmlPortalServiceInfo> QmlPortalPublishItem::services()
{
  return QmlPortalResultList<QmlPortalServiceInfo, &Gavlin::PortalPublishItem::services>::make(this);
}

// PortalRemoveResource.

QmlPortalRemoveResource::QmlPortalRemoveResource(QObject* parent)
    : QmlPortalTask(parent), operation_(new Gavlin::PortalRemoveResource(this))
{
  connectTask(operation_);
}

QmlPortalRemoveResource::~QmlPortalRemoveResource() { disconnect(operation_, nullptr, this, nullptr); }

void QmlPortalRemoveResource::emitAllChanged()
{
  QmlPortalTask::emitAllChanged();
  emit successChanged();
}

// A string cannot be null in the way a wrapper pointer can, so there is no early return: an empty
// key still starts a request.
void QmlPortalRemoveResource::removeResource(const QString& key)
{
  startRequest();
  operation_->removeResource(key);
  emitAllChanged();
}

void QmlPortalRemoveResource::setSuccess(bool value)
{
  setChanged(this, operation_, value, &Gavlin::PortalRemoveResource::success, &Gavlin::PortalRemoveResource::setSuccess,
             &QmlPortalRemoveResource::successChanged);
}

// PortalShareItem.

QmlPortalShareItem::QmlPortalShareItem(QObject* parent)
    : QmlPortalTask(parent), operation_(new Gavlin::PortalShareItem(this))
{
  connectTask(operation_);
}

QmlPortalShareItem::~QmlPortalShareItem() { disconnect(operation_, nullptr, this, nullptr); }

// No success signal is sent because this class has no such property. A handler has to learn the
// outcome from what the base class reports.
void QmlPortalShareItem::emitAllChanged()
{
  QmlPortalTask::emitAllChanged();
  emit itemIdChanged();
}

void QmlPortalShareItem::shareItem(QmlPortalItemInfo* itemInfo, QmlPortalShareItemParameters* parameters)
{
  // Both objects are needed, so one missing is enough to stop the call. The debug line is the same
  // for either and does not tell which one it was.
  if (!itemInfo || !parameters) {
    qCDebug(QML_PORTAL) << Q_FUNC_INFO << "No value given: nothing is sent";
    return;
  }
  startRequest();
  operation_->shareItem(itemInfo->rtPortalItemInfo(), parameters->rtPortalShareItemParameters());
  emitAllChanged();
}

void QmlPortalShareItem::setItemId(const QString& value)
{
  setChanged(this, operation_, value, &Gavlin::PortalShareItem::itemId, &Gavlin::PortalShareItem::setItemId,
             &QmlPortalShareItem::itemIdChanged);
}

// PortalUpdateItem.

QmlPortalUpdateItem::QmlPortalUpdateItem(QObject* parent)
    : QmlPortalTask(parent), operation_(new Gavlin::PortalUpdateItem(this))
{
  connectTask(operation_);
}

QmlPortalUpdateItem::~QmlPortalUpdateItem() { disconnect(operation_, nullptr, this, nullptr); }

void QmlPortalUpdateItem::emitAllChanged()
{
  QmlPortalTask::emitAllChanged();
  emit itemIdChanged();
  emit successChanged();
}

// The item's values come from the argument; the itemId property is announced afterwards but is not
// read to find the item.
void QmlPortalUpdateItem::updateItem(QmlPortalItemInfo* itemInfo)
{
  if (!itemInfo) {
    qCDebug(QML_PORTAL) << Q_FUNC_INFO << "No value given: nothing is sent";
    return;
  }
  startRequest();
  operation_->updateItem(itemInfo->rtPortalItemInfo());
  emitAllChanged();
}

void QmlPortalUpdateItem::setItemId(const QString& value)
{
  setChanged(this, operation_, value, &Gavlin::PortalUpdateItem::itemId, &Gavlin::PortalUpdateItem::setItemId,
             &QmlPortalUpdateItem::itemIdChanged);
}

void QmlPortalUpdateItem::setSuccess(bool value)
{
  setChanged(this, operation_, value, &Gavlin::PortalUpdateItem::success, &Gavlin::PortalUpdateItem::setSuccess,
             &QmlPortalUpdateItem::successChanged);
}

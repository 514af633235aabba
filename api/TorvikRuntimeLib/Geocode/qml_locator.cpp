// The locator wrappers. A replaced API locator is disconnected before it
// goes, so its answers never reach the wrapper (the API frees results that
// nobody receives). An operation it was running is ended here instead:
// its answer would come from the locator the script replaced, after the
// script may have started the same operation on the new one, so a script
// can rely on every answer it sees coming from the current locator.
#include "qml_locator.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_set_changed.h>
#include <TorvikRuntimeLib/Tasks/qml_task_support.h>
#include <TorvikRuntimeUtilityLib/Utility/file_utility.h>
#include <TorvikRuntimeUtilityLib/Utility/utility.h>

#include <qt_api/redacted_text.h>

namespace {

Gavlin::SpatialReference referenceOf(const QmlSpatialReference* sr)
{
  return sr ? sr->value() : Gavlin::SpatialReference();
}

// The old locator goes once control returns to the event loop, when the
// wrapper made it.
void retire(QObject* owner, Gavlin::Locator* old)
{
  if (old && old->parent() == owner)
    old->deleteLater();
}

} // namespace

QmlLocator::QmlLocator(QObject* parent) : QmlObject(parent) {}

QmlLocator::~QmlLocator() = default;

void QmlLocator::connectSignals(Gavlin::Locator* locator)
{
  if (!locator)
    return;
  connect(locator, &Gavlin::Locator::findComplete, this, &QmlLocator::onFindComplete);
  connect(locator, &Gavlin::Locator::findError, this, &QmlLocator::onFindError);
  connect(locator, &Gavlin::Locator::geocodeComplete, this, &QmlLocator::onGeocodeComplete);
  connect(locator, qOverload<const Gavlin::ServiceError&>(&Gavlin::Locator::geocodeError), this,
          &QmlLocator::onGeocodeError);
  connect(locator, &Gavlin::Locator::reverseGeocodeComplete, this, &QmlLocator::onReverseGeocodeComplete);
  connect(locator, &Gavlin::Locator::reverseGeocodeError, this, &QmlLocator::onReverseGeocodeError);
  connect(locator, &Gavlin::Locator::batchGeocodeComplete, this, &QmlLocator::onBatchGeocodeComplete);
  connect(locator, &Gavlin::Locator::batchGeocodeError, this, &QmlLocator::onBatchGeocodeError);
}

void QmlLocator::disconnectSignals(Gavlin::Locator* locator)
{
  if (locator)
    disconnect(locator, nullptr, this, nullptr);
}

void QmlLocator::endOperationsOfReplacedLocator()
{
  // Told through the signal, unlike the start: a script waiting for the
  // answer learns that none comes. Reverse and batch geocodes never show in
  // progress, but a script waits for their notice all the same: those
  // running are told over once, back to ready. Every operation is over
  // before any is told: a script told of one may start another.
  const bool find = findStatus_ == QmlEnums::FindStatusInProgress;
  const bool geocode = geocodeStatus_ == QmlEnums::GeocodeStatusInProgress;
  const bool reverse = reverseGeocodesRunning_ > 0;
  const bool batch = batchGeocodesRunning_ > 0;
  if (find)
    findStatus_ = QmlEnums::FindStatusReady;
  if (geocode)
    geocodeStatus_ = QmlEnums::GeocodeStatusReady;
  reverseGeocodesRunning_ = 0;
  if (reverse)
    reverseGeocodeStatus_ = QmlEnums::ReverseGeocodeStatusReady;
  batchGeocodesRunning_ = 0;
  if (batch)
    batchGeocodeStatus_ = QmlEnums::BatchGeocodeStatusReady;
  if (find)
    emit findStatusChanged();
  if (geocode)
    emit geocodeStatusChanged();
  if (reverse)
    emit reverseGeocodeStatusChanged();
  if (batch)
    emit batchGeocodeStatusChanged();
}

QmlLocatorServiceInfo* QmlLocator::locatorServiceInfo() const
{
  const Gavlin::Locator* locator = rtLocator();
  return engineOwned(
      new QmlLocatorServiceInfo(locator ? locator->locatorServiceInfo() : Gavlin::LocatorServiceInfo(), nullptr));
}

QVariantList QmlLocator::wrappers(const Results& results)
{
  QVariantList list;
  for (const auto& result : results)
    list.append(result ? QVariant::fromValue(engineOwned(new QmlLocatorGeocodeResult(result, nullptr))) : QVariant());
  return list;
}

QmlLocator::Results QmlLocator::adopt(const QList<Gavlin::LocatorGeocodeResult*>& results)
{
  Results held;
  for (Gavlin::LocatorGeocodeResult* result : results)
    held.append(std::shared_ptr<Gavlin::LocatorGeocodeResult>(result));
  return held;
}

QVariantList QmlLocator::findResults() const { return wrappers(findResults_); }
QmlServiceError* QmlLocator::findError() const { return QmlTaskSupport::errorObject(findError_); }
QVariantList QmlLocator::geocodeResults() const { return wrappers(geocodeResults_); }
QmlServiceError* QmlLocator::geocodeError() const { return QmlTaskSupport::errorObject(geocodeError_); }

QmlLocatorReverseGeocodeResult* QmlLocator::reverseGeocodeResult() const
{
  return reverseGeocodeResult_ ? engineOwned(new QmlLocatorReverseGeocodeResult(reverseGeocodeResult_, nullptr))
                               : nullptr;
}
QmlServiceError* QmlLocator::reverseGeocodeError() const { return QmlTaskSupport::errorObject(reverseGeocodeError_); }

QmlBatchGeocodeResult* QmlLocator::batchGeocodeResult() const
{
  return batchGeocodeResult_ ? engineOwned(new QmlBatchGeocodeResult(batchGeocodeResult_, nullptr)) : nullptr;
}
QmlServiceError* QmlLocator::batchGeocodeError() const { return QmlTaskSupport::errorObject(batchGeocodeError_); }

void QmlLocator::find(QmlLocatorFindParameters* findParams)
{
  if (findStatus_ == QmlEnums::FindStatusInProgress) {
    QmlTaskSupport::logRefused(Q_FUNC_INFO, "find");
    return;
  }
  const Gavlin::LocatorFindParameters parameters =
      findParams ? findParams->rtLocatorFindParameters() : Gavlin::LocatorFindParameters();
  // The search text is the user's: at debug level only.
  qCDebug(QML_GEOCODE).noquote() << Q_FUNC_INFO << parameters.toString();
  // Shown through the property only: the answer sends the signal.
  findStatus_ = QmlEnums::FindStatusInProgress;
  Gavlin::Locator* locator = rtLocator();
  // The online locator answers empty parameters with an empty list and no
  // signal at all: the find is over at once with nothing found, where it
  // would stay in progress and refuse every later find.
  if (parameters.isEmpty() && qobject_cast<Gavlin::ServiceLocator*>(locator)) {
    onFindComplete({});
    return;
  }
  if (locator)
    locator->find(parameters);
}

void QmlLocator::geocode(const QVariantMap& addressFields, const QStringList& outFields, QmlSpatialReference* outSR)
{
  if (geocodeStatus_ == QmlEnums::GeocodeStatusInProgress) {
    QmlTaskSupport::logRefused(Q_FUNC_INFO, "geocode");
    return;
  }
  qCDebug(QML_GEOCODE).noquote() << Q_FUNC_INFO << Utility::propertiesToString(addressFields) + " ("
                                 << outFields.join(QStringLiteral(", ")) + ")";
  geocodeStatus_ = QmlEnums::GeocodeStatusInProgress;
  if (Gavlin::Locator* locator = rtLocator())
    locator->geocode(Utility::toStringMap(addressFields), outFields, referenceOf(outSR));
}

void QmlLocator::batchGeocode(const QVariantList& addresses, QmlSpatialReference* outSR)
{
  qCDebug(QML_GEOCODE) << Q_FUNC_INFO << addresses;
  QList<QMap<QString, QString>> converted;
  for (const QVariant& address : addresses)
    converted.append(Utility::toStringMap(QmlTaskSupport::plainVariant(address).toMap()));
  qCDebug(QML_GEOCODE) << Q_FUNC_INFO << converted;
  if (Gavlin::Locator* locator = rtLocator()) {
    ++batchGeocodesRunning_;
    locator->batchGeocode(converted, referenceOf(outSR));
  }
}

void QmlLocator::reverseGeocode(QmlPoint* point, double distance, QmlSpatialReference* outSR)
{
  qCDebug(QML_GEOCODE) << Q_FUNC_INFO;
  if (Gavlin::Locator* locator = rtLocator()) {
    ++reverseGeocodesRunning_;
    locator->reverseGeocode(point ? point->rtPoint() : Gavlin::Point(), distance, referenceOf(outSR));
  }
}

void QmlLocator::onFindComplete(QList<Gavlin::LocatorGeocodeResult*> rtResults)
{
  qCDebug(QML_GEOCODE) << Q_FUNC_INFO << rtResults.size();
  findResults_ = adopt(rtResults);
  findStatus_ = QmlEnums::FindStatusCompleted;
  emit findStatusChanged();
}

void QmlLocator::onGeocodeComplete(QList<Gavlin::LocatorGeocodeResult*> rtResults)
{
  qCDebug(QML_GEOCODE) << Q_FUNC_INFO << rtResults.size();
  geocodeResults_ = adopt(rtResults);
  geocodeStatus_ = QmlEnums::GeocodeStatusCompleted;
  emit geocodeStatusChanged();
}

void QmlLocator::onReverseGeocodeComplete(Gavlin::LocatorReverseGeocodeResult* rtResult)
{
  qCDebug(QML_GEOCODE) << Q_FUNC_INFO;
  if (reverseGeocodesRunning_ > 0)
    --reverseGeocodesRunning_;
  reverseGeocodeResult_.reset(rtResult);
  reverseGeocodeStatus_ = QmlEnums::ReverseGeocodeStatusCompleted;
  emit reverseGeocodeStatusChanged();
}

void QmlLocator::onBatchGeocodeComplete(Gavlin::BatchGeocodeResult* rtResult)
{
  qCDebug(QML_GEOCODE) << Q_FUNC_INFO;
  if (batchGeocodesRunning_ > 0)
    --batchGeocodesRunning_;
  // The batch result lists its locations without owning them; here they
  // become its children, so that they go with it.
  if (rtResult)
    for (Gavlin::LocatorGeocodeResult* location : rtResult->locations())
      location->setParent(rtResult);
  batchGeocodeResult_.reset(rtResult);
  batchGeocodeStatus_ = QmlEnums::BatchGeocodeStatusCompleted;
  emit batchGeocodeStatusChanged();
}

void QmlLocator::onFindError(Gavlin::ServiceError rtError)
{
  qCDebug(QML_GEOCODE) << Q_FUNC_INFO << rtError.message();
  findError_ = rtError;
  findStatus_ = QmlEnums::FindStatusErrored;
  emit findStatusChanged();
}

void QmlLocator::onGeocodeError(Gavlin::ServiceError rtError)
{
  qCDebug(QML_GEOCODE) << Q_FUNC_INFO << rtError.message();
  geocodeError_ = rtError;
  geocodeStatus_ = QmlEnums::GeocodeStatusErrored;
  emit geocodeStatusChanged();
}

void QmlLocator::onReverseGeocodeError(Gavlin::ServiceError rtError)
{
  qCDebug(QML_GEOCODE) << Q_FUNC_INFO << rtError.message();
  if (reverseGeocodesRunning_ > 0)
    --reverseGeocodesRunning_;
  reverseGeocodeError_ = rtError;
  reverseGeocodeStatus_ = QmlEnums::ReverseGeocodeStatusErrored;
  emit reverseGeocodeStatusChanged();
}

void QmlLocator::onBatchGeocodeError(Gavlin::ServiceError rtError)
{
  qCDebug(QML_GEOCODE) << Q_FUNC_INFO << rtError.message();
  if (batchGeocodesRunning_ > 0)
    --batchGeocodesRunning_;
  batchGeocodeError_ = rtError;
  batchGeocodeStatus_ = QmlEnums::BatchGeocodeStatusErrored;
  emit batchGeocodeStatusChanged();
}

// Settings.

QmlLocatorSettings::QmlLocatorSettings(QObject* parent) : QmlObject(parent) {}

QmlLocatorSettings::QmlLocatorSettings(const Gavlin::LocatorSettings& settings, QObject* parent)
    : QmlObject(parent), settings_(settings)
{
}

void QmlLocatorSettings::setPreloadDictionaries(bool preload)
{
  setChanged(this, &settings_, preload, &Gavlin::LocatorSettings::preloadDictionaries,
             &Gavlin::LocatorSettings::setPreloadDictionaries, &QmlLocatorSettings::preloadDictionariesChanged);
}

void QmlLocatorSettings::setCacheRelations(bool cache)
{
  setChanged(this, &settings_, cache, &Gavlin::LocatorSettings::cacheRelations,
             &Gavlin::LocatorSettings::setCacheRelations, &QmlLocatorSettings::cacheRelationsChanged);
}

void QmlLocatorSettings::setExcludeRedundantRelations(bool exclude)
{
  setChanged(this, &settings_, exclude, &Gavlin::LocatorSettings::excludeRedundantRelations,
             &Gavlin::LocatorSettings::setExcludeRedundantRelations,
             &QmlLocatorSettings::excludeRedundantRelationsChanged);
}

void QmlLocatorSettings::setMemoryLimit(int megabytes)
{
  setChanged(this, &settings_, megabytes, &Gavlin::LocatorSettings::memoryLimit,
             &Gavlin::LocatorSettings::setMemoryLimit, &QmlLocatorSettings::memoryLimitChanged);
}

// The on-device locator.

QmlLocalLocator::QmlLocalLocator(QObject* parent) : QmlLocator(parent), locator_(new Gavlin::LocalLocator(this))
{
  setupNewRtPtr(locator_.data());
  connectSignals(locator_);
}

QmlLocalLocator::QmlLocalLocator(Gavlin::LocalLocator* locator, QObject* parent) : QmlLocator(parent), locator_(locator)
{
  if (locator_) {
    path_ = locator_->path();
    settings_ = locator_->settings();
  }
  connectSignals(locator_);
}

QmlLocalLocator::QmlLocalLocator(Gavlin::Locator* locator, QObject* parent)
    : QmlLocalLocator(qobject_cast<Gavlin::LocalLocator*>(locator), parent)
{
}

QmlLocalLocator::~QmlLocalLocator() { disconnectSignals(locator_); }

QString QmlLocalLocator::path() const { return locator_ ? locator_->path() : QString(); }

QmlLocatorSettings* QmlLocalLocator::settings() const
{
  return engineOwned(new QmlLocatorSettings(locator_ ? locator_->settings() : Gavlin::LocatorSettings(), nullptr));
}

void QmlLocalLocator::replace()
{
  disconnectSignals(locator_);
  retire(this, locator_);
  locator_ = new Gavlin::LocalLocator(path_, settings_, this);
  setupNewRtPtr(locator_.data());
  connectSignals(locator_);
  endOperationsOfReplacedLocator();
}

void QmlLocalLocator::setPath(const QString& path)
{
  path_ = FileUtility::resolvedPath(path);
  replace();
  qCDebug(QML_GEOCODE) << Q_FUNC_INFO << path_ << locator_->path();
  emit pathChanged();
}

void QmlLocalLocator::setSettings(QmlLocatorSettings* settings)
{
  settings_ = settings ? settings->rtLocatorSettings() : Gavlin::LocatorSettings();
  replace();
  emit settingsChanged();
}

// The online locator.

QmlServiceLocator::QmlServiceLocator(QObject* parent) : QmlLocator(parent), locator_(new Gavlin::ServiceLocator(this))
{
  setupNewRtPtr(locator_.data());
  connectSignals(locator_);
}

QmlServiceLocator::QmlServiceLocator(Gavlin::ServiceLocator* locator, QObject* parent)
    : QmlLocator(parent), locator_(locator)
{
  connectSignals(locator_);
}

QmlServiceLocator::QmlServiceLocator(Gavlin::Locator* locator, QObject* parent)
    : QmlServiceLocator(qobject_cast<Gavlin::ServiceLocator*>(locator), parent)
{
}

QmlServiceLocator::~QmlServiceLocator()
{
  QObject::disconnect(credentialsWatch_);
  disconnectSignals(locator_);
  // A locator made here may still run a geocode on a worker with the
  // credentials setUrl kept as this wrapper's child, which Qt would delete
  // before it.
  QmlTaskSupport::deleteTasksBeforeCredentials<Gavlin::ServiceLocator>(this);
}

QString QmlServiceLocator::url() const { return locator_ ? locator_->url() : QString(); }

QmlUserCredentials* QmlServiceLocator::credentials() const
{
  return getWrapper<Gavlin::UserCredentials, QmlUserCredentials>(locator_ ? locator_->credentials() : nullptr, nullptr);
}

void QmlServiceLocator::replace(const QString& url, Gavlin::UserCredentials* credentials)
{
  disconnectSignals(locator_);
  retire(this, locator_);
  locator_ = new Gavlin::ServiceLocator(url, credentials, this);
  setupNewRtPtr(locator_.data());
  connectSignals(locator_);
  endOperationsOfReplacedLocator();
}

void QmlServiceLocator::setUrl(const QString& url)
{
  // The credentials outlive the locator about to go.
  replace(url, QmlTaskSupport::keepCredentials(this, locator_.data()));
  qCDebug(QML_GEOCODE).noquote() << Q_FUNC_INFO << Gavlin::redacted_url(url);
  emit urlChanged();
}

void QmlServiceLocator::setCredentials(QmlUserCredentials* credentials)
{
  Gavlin::UserCredentials* given = credentials ? credentials->rtUserCredentials() : nullptr;
  // The locator keeps them by plain pointer and QML may free them: a
  // locator with credentials of its own then takes its place. Watched
  // before the locator takes them: a script told by replace that the
  // running operations are over may set others at once, and theirs must
  // be the watch that stays.
  QmlTaskSupport::watchCredentials(credentialsWatch_, this, given, [this] { replace(url(), nullptr); });
  replace(url(), given);
  emit credentialsChanged();
}

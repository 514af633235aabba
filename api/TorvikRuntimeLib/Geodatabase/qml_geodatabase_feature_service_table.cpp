// The service table is held as the local table wrapper's table, so every
// inherited operation works on it. Feature-edit completions are taken in
// any state (an application may apply the table's edits itself); an
// attachment-apply completion counts only while this wrapper started one,
// since the attachment model applies its own edits through the table too.
#include "qml_geodatabase_feature_service_table.h"

#include "qml_geodatabase_operation.h"

#include <TorvikRuntimeLib/CommonTypes/qml_query.h>
#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_set_changed.h>
#include <TorvikRuntimeLib/Core/qml_value_list.h>
#include <TorvikRuntimeLib/Features/qml_feature_result.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>
#include <TorvikRuntimeUtilityLib/Utility/utility.h>

#include <qt_api/feature_result.h>
#include <qt_api/query.h>

using ServiceTable = Gavlin::GeodatabaseFeatureServiceTable;
using Self = QmlGeodatabaseFeatureServiceTable;

// The base is built without a table because a virtual call made during its construction would not
// reach this class's connectSignals. The table is adopted in the body, where the call does reach
// it. The cast picks one base constructor, since a bare nullptr would fit two.
QmlGeodatabaseFeatureServiceTable::QmlGeodatabaseFeatureServiceTable(QObject* parent)
    : QmlGeodatabaseFeatureTable(static_cast<Gavlin::GeodatabaseFeatureTable*>(nullptr), parent)
{
  // The table is a child of the wrapper and is deleted with it.
  auto* table = new ServiceTable(this);
  adopt_(table);
  setupNewRtPtr(table);
}

QmlGeodatabaseFeatureServiceTable::QmlGeodatabaseFeatureServiceTable(ServiceTable* table, QObject* parent)
    : QmlGeodatabaseFeatureTable(static_cast<Gavlin::GeodatabaseFeatureTable*>(nullptr), parent)
{
  adopt_(table);
}

// A table of another kind becomes null in the cast, so the wrapper starts with no table and its
// getters answer with defaults, such as 0.0 for bufferFactor.
QmlGeodatabaseFeatureServiceTable::QmlGeodatabaseFeatureServiceTable(Gavlin::FeatureTable* table, QObject* parent)
    : QmlGeodatabaseFeatureServiceTable(qobject_cast<ServiceTable*>(table), parent)
{
}

// A map without "url" gives an empty address, and isValid reads false for as long as the table
// reports one.
QmlGeodatabaseFeatureServiceTable::QmlGeodatabaseFeatureServiceTable(const QVariantMap& properties, QObject* parent)
    : QmlGeodatabaseFeatureTable(static_cast<Gavlin::GeodatabaseFeatureTable*>(nullptr), parent)
{
  const QString url = properties.value(QStringLiteral("url")).toString();
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << url;
  auto* table = new ServiceTable(url, this);
  adopt_(table);
  setupNewRtPtr(table);
}

// In a destructor the virtual call stops at this class, so the slots are disconnected while their
// members still exist. The base destructor disconnects again and finds nothing left, which Qt
// answers with false.
QmlGeodatabaseFeatureServiceTable::~QmlGeodatabaseFeatureServiceTable() { disconnectSignals(); }

// Cast from the held table at each call, so there is no second pointer to keep in step when the
// table is replaced.
ServiceTable* QmlGeodatabaseFeatureServiceTable::rtServiceTable() const
{
  return qobject_cast<ServiceTable*>(heldTable());
}

// The qualified call matters: an unqualified one would reach the override below, which calls
// adopt_ again without end.
void QmlGeodatabaseFeatureServiceTable::adopt_(ServiceTable* table)
{
  // The base's replacement connects through this class's connectSignals
  // and takes the table's initialised state without a status signal of
  // its own beyond the base's.
  QmlGeodatabaseFeatureTable::setFeatureTable(table);
}

// A table of another kind is not ignored but passed on as null, in place of the table held so far.
void QmlGeodatabaseFeatureServiceTable::setFeatureTable(Gavlin::FeatureTable* table)
{
  adopt_(qobject_cast<ServiceTable*>(table));
}

// Handles the signals a service table adds, then leaves the rest to the base. A connection added
// here needs its match in disconnectSignals, or a table that was replaced would go on calling this
// wrapper.
void QmlGeodatabaseFeatureServiceTable::connectSignals()
{
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO;
  if (ServiceTable* table = rtServiceTable()) {
    connect(table, &ServiceTable::queryServiceFeaturesComplete, this, &Self::onQueryServiceFeaturesComplete);
    connect(table, &ServiceTable::queryServiceFeaturesError, this, &Self::onQueryServiceFeaturesError);
    connect(table, &ServiceTable::applyFeatureEditsComplete, this, &Self::onApplyFeatureEditsComplete);
    connect(table, &ServiceTable::applyAttachmentEditsComplete, this, &Self::onApplyAttachmentEditsComplete);
  }
  QmlGeodatabaseFeatureTable::connectSignals();
}

// Works on the table held at the moment of the call, so it has to run before another table takes
// its place.
void QmlGeodatabaseFeatureServiceTable::disconnectSignals()
{
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO;
  if (ServiceTable* table = rtServiceTable()) {
    disconnect(table, &ServiceTable::queryServiceFeaturesComplete, this, &Self::onQueryServiceFeaturesComplete);
    disconnect(table, &ServiceTable::queryServiceFeaturesError, this, &Self::onQueryServiceFeaturesError);
    disconnect(table, &ServiceTable::applyFeatureEditsComplete, this, &Self::onApplyFeatureEditsComplete);
    disconnect(table, &ServiceTable::applyAttachmentEditsComplete, this, &Self::onApplyAttachmentEditsComplete);
  }
  QmlGeodatabaseFeatureTable::disconnectSignals();
}

bool QmlGeodatabaseFeatureServiceTable::isInitialized_() const
{
  return featureTableStatus() == QmlEnums::FeatureTableStatusInitialized;
}

// A setter that gets true must return without a change or a signal. The definition expression and
// the buffer factor do not ask here, so they can be changed after initialisation too.
bool QmlGeodatabaseFeatureServiceTable::frozen_(const char* function, const char* message) const
{
  if (!isInitialized_())
    return false;
  qCDebug(QML_GEODATABASE) << function << message;
  return true;
}

// Settings.

bool QmlGeodatabaseFeatureServiceTable::isValid() const
{
  const ServiceTable* table = rtServiceTable();
  return table && !table->url().isEmpty();
}

QUrl QmlGeodatabaseFeatureServiceTable::url() const
{
  const ServiceTable* table = rtServiceTable();
  return table ? QUrl(table->url()) : QUrl();
}

void QmlGeodatabaseFeatureServiceTable::setUrl(const QUrl& url)
{
  if (frozen_(Q_FUNC_INFO, "Cannot set the URL on an already initialized GeodatabaseFeatureServiceTable"))
    return;
  if (ServiceTable* table = rtServiceTable())
    table->setUrl(url.toString());
  emit urlChanged();
  // The valid property is derived from the URL, so its bindings have to be told of the same
  // change.
  emit validChanged();
}

QmlUserCredentials* QmlGeodatabaseFeatureServiceTable::credentials() const
{
  const ServiceTable* table = rtServiceTable();
  return table && table->credentials()
             ? engineOwned(getWrapper<Gavlin::UserCredentials, QmlUserCredentials>(table->credentials(), nullptr))
             : nullptr;
}

void QmlGeodatabaseFeatureServiceTable::setCredentials(QmlUserCredentials* credentials)
{
  if (frozen_(Q_FUNC_INFO, "Cannot set credentials on an already initialized GeodatabaseFeatureServiceTable"))
    return;
  ServiceTable* table = rtServiceTable();
  // Null is ignored: it neither clears the credentials nor signals a change.
  if (!credentials || !table)
    return;
  table->setCredentials(credentials->rtUserCredentials());
  emit credentialsChanged();
}

void QmlGeodatabaseFeatureServiceTable::setSpatialReference(QmlSpatialReference* spatialReference)
{
  if (frozen_(Q_FUNC_INFO, "Cannot set the SpatialReference on an already initialized GeodatabaseFeatureServiceTable"))
    return;
  ServiceTable* table = rtServiceTable();
  if (!spatialReference || !table)
    return;
  // Held before the signal, so that a binding which rereads the property gets this very object and
  // not a wrapper made anew.
  holdSpatialReference(spatialReference);
  table->setSpatialReference(spatialReference->value());
  emit spatialReferenceChanged();
}

QString QmlGeodatabaseFeatureServiceTable::definitionExpression() const
{
  const ServiceTable* table = rtServiceTable();
  return table ? table->definitionExpression() : QString();
}

void QmlGeodatabaseFeatureServiceTable::setDefinitionExpression(const QString& expression)
{
  setChanged(this, rtServiceTable(), expression, &ServiceTable::definitionExpression,
             &ServiceTable::setDefinitionExpression, &Self::definitionExpressionChanged);
}

double QmlGeodatabaseFeatureServiceTable::bufferFactor() const
{
  const ServiceTable* table = rtServiceTable();
  return table ? table->bufferFactor() : 0.0;
}

void QmlGeodatabaseFeatureServiceTable::setBufferFactor(double factor)
{
  ServiceTable* table = rtServiceTable();
  // The comparison is exact: 1.5 written over 1.5 returns here without a signal, while 1.5000001
  // goes through. This also ends a binding that writes back what it has read.
  if (!table || table->bufferFactor() == factor)
    return;
  table->setBufferFactor(factor);
  emit bufferFactorChanged();
}

bool QmlGeodatabaseFeatureServiceTable::useAdvancedSymbology() const
{
  const ServiceTable* table = rtServiceTable();
  return table && table->isUseAdvancedSymbology();
}

void QmlGeodatabaseFeatureServiceTable::setUseAdvancedSymbology(bool useAdvancedSymbology)
{
  if (frozen_(Q_FUNC_INFO, "Cannot set advanced symbology on an already initialized GeodatabaseFeatureServiceTable"))
    return;
  if (ServiceTable* table = rtServiceTable())
    table->setUseAdvancedSymbology(useAdvancedSymbology);
  emit useAdvancedSymbologyChanged();
}

// Results.

QmlFeatureResult* QmlGeodatabaseFeatureServiceTable::queryServiceFeaturesResult() const
{
  // Null until a first query has completed. A later error does not clear the result, so the status
  // tells whether it belongs to the latest query.
  return queryResult_ ? engineOwned(new QmlFeatureResult(queryResult_, nullptr)) : nullptr;
}

// The property points straight at the member list, which is why the operation comes in by
// reference. finishApply_ assigns new contents to the same list, so the address stays valid as
// long as the wrapper lives.
QQmlListProperty<QmlGeodatabaseEditError> QmlGeodatabaseFeatureServiceTable::errorList_(Apply_edits& edits)
{
  return QQmlListProperty<QmlGeodatabaseEditError>(this, &edits.errors, &QmlGeodatabaseEditError::listCount,
                                                   &QmlGeodatabaseEditError::listAt);
}

QQmlListProperty<QmlGeodatabaseEditError> QmlGeodatabaseFeatureServiceTable::applyFeatureEditsErrors()
{
  return errorList_(featureEdits_);
}

QQmlListProperty<QmlGeodatabaseEditError> QmlGeodatabaseFeatureServiceTable::applyAttachmentEditsErrors()
{
  return errorList_(attachmentEdits_);
}

// Operations.

void QmlGeodatabaseFeatureServiceTable::initialize()
{
  ServiceTable* table = rtServiceTable();
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << table;
  if (isInitialized_()) {
    qCDebug(QML_GEODATABASE) << "Already initialized";
    return;
  }
  // Cleared before the call, so that an error reported from within it is not wiped. An already
  // initialised table has returned above with its text untouched.
  setInitializationError(QString());
  if (table)
    table->initialize();
}

QString QmlGeodatabaseFeatureServiceTable::lookupObjectId(const QString& objectId) const
{
  const ServiceTable* table = rtServiceTable();
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << table;
  // Ids go in and come out as text. Without a table the answer is a null string, which a script
  // can tell from the id "0".
  return table ? QString::number(table->lookupObjectId(Utility::fromQString(objectId))) : QString();
}

void QmlGeodatabaseFeatureServiceTable::refreshFeatures(bool preserveEdits)
{
  ServiceTable* table = rtServiceTable();
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << table;
  if (table)
    table->refreshFeatures(preserveEdits);
}

void QmlGeodatabaseFeatureServiceTable::queryServiceFeatures(const QVariant& query)
{
  // The status is taken before the query is converted or sent, so a refused call leaves the
  // running query alone. A completion or an error moves the status on and so lets the next query
  // in.
  if (!QmlGeodatabaseOperation::start(queryStatus_, QmlEnums::QueryFeaturesStatusInProgress, Q_FUNC_INFO,
                                      "There is a queryServiceFeatures operation currently in progress."))
    return;
  const Gavlin::Query rtQuery = QmlQuery::rtQuery(query);
  qCDebug(QML_GEODATABASE) << rtQuery.toJson();
  if (ServiceTable* table = rtServiceTable())
    table->queryServiceFeatures(rtQuery);
}

// The member pointer picks the table's operation and `edits` the state that goes with it. As the
// two operations have separate states, a feature apply and an attachment apply may run at the same
// time, but not two of one kind.
void QmlGeodatabaseFeatureServiceTable::startApply_(const char* function, Apply_edits& edits, const char* busyText,
                                                    void (ServiceTable::*apply)())
{
  if (!QmlGeodatabaseOperation::start(edits.status, QmlEnums::ApplyEditsStatusInProgress, function, busyText))
    return;
  ServiceTable* table = rtServiceTable();
  qCDebug(QML_GEODATABASE) << function << table;
  if (table)
    (table->*apply)();
}

void QmlGeodatabaseFeatureServiceTable::applyFeatureEdits()
{
  startApply_(Q_FUNC_INFO, featureEdits_, "There is an applyFeatureEdits operation currently in progress.",
              &ServiceTable::applyFeatureEdits);
}

void QmlGeodatabaseFeatureServiceTable::applyAttachmentEdits()
{
  startApply_(Q_FUNC_INFO, attachmentEdits_, "There is an applyAttachmentEdits operation currently in progress.",
              &ServiceTable::applyAttachmentEdits);
}

// Completions.

void QmlGeodatabaseFeatureServiceTable::onQueryServiceFeaturesComplete(Gavlin::FeatureResult* result)
{
  // The shared pointer takes over the result and gives up its hold on the previous one. It is
  // stored before the signal, because bindings reread the result when the status changes.
  queryResult_.reset(result);
  queryStatus_ = QmlEnums::QueryFeaturesStatusCompleted;
  emit queryServiceFeaturesStatusChanged();
}

void QmlGeodatabaseFeatureServiceTable::onQueryServiceFeaturesError(const Gavlin::ServiceError& error)
{
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << error.toJson();
  // The message is kept after a later success as well, so it describes the latest query only while
  // the status is Errored.
  queryError_ = error;
  queryStatus_ = QmlEnums::QueryFeaturesStatusErrored;
  emit queryServiceFeaturesStatusChanged();
}

// An apply can fail as a whole, told by the text, or edit by edit, told by the list. Two
// rejections without a text give Errored, and so does a text with no rejections; both empty give
// Completed. The text goes to the log only, so the list can be empty under Errored. The callers
// emit the signal, since each operation has its own.
void QmlGeodatabaseFeatureServiceTable::finishApply_(Apply_edits& edits,
                                                     const QList<Gavlin::GeodatabaseEditError>& errors,
                                                     const QString& error)
{
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << error;
  edits.errors = errors;
  edits.status =
      errors.isEmpty() && error.isEmpty() ? QmlEnums::ApplyEditsStatusCompleted : QmlEnums::ApplyEditsStatusErrored;
}

void QmlGeodatabaseFeatureServiceTable::onApplyFeatureEditsComplete(const QList<Gavlin::GeodatabaseEditError>& errors,
                                                                    const QString& error)
{
  finishApply_(featureEdits_, errors, error);
  emit applyFeatureEditsStatusChanged();
}

void QmlGeodatabaseFeatureServiceTable::onApplyAttachmentEditsComplete(
    const QList<Gavlin::GeodatabaseEditError>& errors, const QString& error)
{
  // In any other state the errors and status of the last own apply stay as they were.
  if (attachmentEdits_.status != QmlEnums::ApplyEditsStatusInProgress)
    return;
  finishApply_(attachmentEdits_, errors, error);
  emit applyAttachmentEditsStatusChanged();
}

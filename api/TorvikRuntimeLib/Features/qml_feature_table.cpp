// Queries refuse a second of their kind while one runs and keep the earlier
// result and error readable until the new one ends. Query texts reach the
// debug log with their secret values hidden: a where clause or a token may
// carry what a log must not.
#include "qml_feature_table.h"

#include "qml_feature.h"
#include "qml_feature_factory.h"
#include "qml_feature_result.h"
#include "qml_field.h"

#include <TorvikRuntimeLib/CommonTypes/qml_query.h>
#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature_service_table.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature_table.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>
#include <TorvikRuntimeUtilityLib/Utility/utility.h>

#include <qt_api/feature.h>
#include <qt_api/feature_result.h>
#include <qt_api/feature_table_iterator.h>
#include <qt_api/geodatabase_feature_service_table.h>
#include <qt_api/geodatabase_feature_table.h>
#include <qt_api/query.h>
#include <qt_api/redacted_text.h>

namespace {

// Puts a table's edits, look-ups and asynchronous queries within QML's reach. An edit turns the
// QML value into a feature, hands it to the table and then frees what was made only for the call.
// A query marks its status as in progress, calls the table and returns; the table's signals later
// reach the slots here, which store the ids, result or error, set the status and tell QML. Methods
// reach the table through the virtual rtFeatureTable(), while the wiring of signals and the
// replacing of tables use the held pointer. The factory at the end picks the wrapper class for a
// table.
const char please_try_again[] = " Please try again when the current operation has completed.";

// Every query text bound for the log passes through here, so that the redaction is not forgotten
// at one of the calls.
QString logged_query(const Gavlin::Query& query) { return Gavlin::redacted_body(query.toJson().toUtf8()); }

} // namespace

// Starts without a table: the description getters give empty or false values until
// setFeatureTable() brings one.
QmlFeatureTable::QmlFeatureTable(QObject* parent, WrapperCaching caching) : QmlObject(parent, caching) {}

// Virtual calls made in a constructor stop at this class, so an override of connectSignals() in a
// subclass does not run from here. A table that is already initialised may not signal it again,
// hence the direct look at its state.
QmlFeatureTable::QmlFeatureTable(Gavlin::FeatureTable* table, QObject* parent, WrapperCaching caching)
    : QmlObject(parent, caching), table_(table)
{
  connectSignals();
  if (table_ && table_->isInitialized())
    status_ = QmlEnums::FeatureTableStatusInitialized;
}

// Nothing is undone by hand: Qt drops the connections of a destroyed object and deletes its
// children, the table among them if it is one.
QmlFeatureTable::~QmlFeatureTable() = default;

// Editing.

QString QmlFeatureTable::addFeature(const QVariant& feature)
{
  Gavlin::FeatureTable* table = rtFeatureTable();
  Gavlin::Feature* added = featureOf_(feature);
  // "-1" is the answer both for a missing table or unreadable feature and for an add the table
  // refused; a stored feature with id 42 gives "42".
  if (!table || !added)
    return QStringLiteral("-1");
  const qint64 id = table->addFeature(added);
  if (id == -1) {
    // The warning reads the feature, so it has to come before reclaim_(), which may delete it.
    warnFailed_(Q_FUNC_INFO, added);
    reclaim_(added);
  }
  return QString::number(id);
}

QStringList QmlFeatureTable::addFeatures(const QVariantList& features)
{
  Gavlin::FeatureTable* table = rtFeatureTable();
  // Without a table the answer is an empty list, not one "-1" for each feature.
  if (!table)
    return QStringList();
  const QList<Gavlin::Feature*> added = toFeatures(features);
  const QList<qint64> ids = table->addFeatures(added);
  // Runs whatever the ids say: reclaim_() looks at the parent, so a feature the table has taken as
  // its own child is left alone.
  for (Gavlin::Feature* feature : added)
    reclaim_(feature);
  return Utility::toQStringList(ids);
}

bool QmlFeatureTable::deleteFeature(const QString& featureId)
{
  Gavlin::FeatureTable* table = rtFeatureTable();
  // The && keeps a missing table from being called and makes the answer false.
  return table && table->deleteFeature(Utility::fromQString(featureId));
}

bool QmlFeatureTable::deleteFeatures(const QStringList& featureIds)
{
  Gavlin::FeatureTable* table = rtFeatureTable();
  return table && table->deleteFeatures(Utility::fromQStringList(featureIds));
}

bool QmlFeatureTable::updateFeature(const QString& featureId, const QVariant& feature)
{
  Gavlin::FeatureTable* table = rtFeatureTable();
  Gavlin::Feature* updated = featureOf_(feature);
  if (!table || !updated)
    return false;
  const bool done = table->updateFeature(Utility::fromQString(featureId), updated);
  if (!done)
    warnFailed_(Q_FUNC_INFO, updated);
  // An update leaves the feature with the caller, so one made from a map is freed on success as
  // well as on failure. One that came out of a QML wrapper has another parent and survives.
  reclaim_(updated);
  return done;
}

bool QmlFeatureTable::updateFeatures(const QStringList& featureIds, const QVariantList& features)
{
  Gavlin::FeatureTable* table = rtFeatureTable();
  if (!table)
    return false;
  // Made only after the table check, so that an early return leaves no new features behind.
  const QList<Gavlin::Feature*> updated = toFeatures(features);
  const bool done = table->updateFeatures(Utility::fromQStringList(featureIds), updated);
  for (Gavlin::Feature* feature : updated)
    reclaim_(feature);
  return done;
}

// A feature made here from a map and not taken over by the table (an add
// that failed, any update) is of no further use: without this, every such
// call would leave one more child behind for the wrapper's lifetime.
void QmlFeatureTable::reclaim_(Gavlin::Feature* feature)
{
  // The parent is the only mark of ownership: toFeature() makes its features children of this
  // wrapper, and anything with another parent belongs to someone else.
  if (feature && feature->parent() == this)
    delete feature;
}

void QmlFeatureTable::warnFailed_(const char* function, const Gavlin::Feature* feature) const
{
  const Gavlin::FeatureTable* table = rtFeatureTable();
  // With a table the feature is written in the table's spatial reference; without one it is
  // written as it stands.
  qCWarning(QML_FEATURE) << function
                         << "Failed:" << (table ? feature->toJson(table->spatialReference()) : feature->toJson());
}

// The table and its signals.

void QmlFeatureTable::setFeatureTable(Gavlin::FeatureTable* table)
{
  // Has to come first, as disconnectSignals() works on the table still held. It also keeps a
  // repeated call with the same table from connecting twice, which would run each slot twice per
  // signal.
  disconnectSignals();
  // Deletion waits for the event loop, so a call made from within one of the old table's own
  // signals does not destroy the sender under it. Passing the current table again must not delete
  // it.
  if (table_ && table_ != table && table_->parent() == this)
    table_->deleteLater();
  // The cached fields are those of the table being replaced.
  if (table_ != table)
    fields_.clear();
  table_ = table;
  connectSignals();
  if (table_ && table_->isInitialized())
    status_ = QmlEnums::FeatureTableStatusInitialized;
  emit featureTableStatusChanged();
}

void QmlFeatureTable::connectSignals()
{
  if (!table_)
    return;
  // These connections are matched by text at run time: a signature that differs from the declared
  // one still compiles, and the slot is then never called. A change here needs the same change in
  // disconnectSignals().
  connect(table_, SIGNAL(initializeComplete(const QString&)), this, SLOT(onInitializeComplete(const QString&)));
  connect(table_, SIGNAL(queryIdsComplete(const QList<qint64>&)), this, SLOT(onQueryIdsComplete(const QList<qint64>&)));
  connect(table_, SIGNAL(queryFeaturesComplete(Gavlin::FeatureResult*)), this,
          SLOT(onQueryFeaturesComplete(Gavlin::FeatureResult*)));
  connect(table_, SIGNAL(queryIdsError(const QString&)), this, SLOT(onQueryIdsError(const QString&)));
  connect(table_, SIGNAL(queryFeaturesError(const QString&)), this, SLOT(onQueryFeaturesError(const QString&)));
}

void QmlFeatureTable::disconnectSignals()
{
  if (!table_)
    return;
  disconnect(table_, SIGNAL(initializeComplete(const QString&)), this, SLOT(onInitializeComplete(const QString&)));
  disconnect(table_, SIGNAL(queryIdsComplete(const QList<qint64>&)), this,
             SLOT(onQueryIdsComplete(const QList<qint64>&)));
  disconnect(table_, SIGNAL(queryFeaturesComplete(Gavlin::FeatureResult*)), this,
             SLOT(onQueryFeaturesComplete(Gavlin::FeatureResult*)));
  disconnect(table_, SIGNAL(queryIdsError(const QString&)), this, SLOT(onQueryIdsError(const QString&)));
  disconnect(table_, SIGNAL(queryFeaturesError(const QString&)), this, SLOT(onQueryFeaturesError(const QString&)));
}

// Conversions.

namespace {

// A feature wrapper's own feature, or the feature read_map makes of a map;
// null after a warning for anything else.
template <typename ReadMap>
Gavlin::Feature* feature_of(const char* function, const QVariant& feature, ReadMap read_map)
{
  // The wrapper is tried first and its own feature is returned without a copy, so what the caller
  // does to it shows in QML's object. A QVariant holding no QObject yields null here and falls
  // through to the map.
  if (auto* wrapper = qobject_cast<QmlFeature*>(qvariant_cast<QObject*>(feature)))
    return wrapper->rtFeature();
  if (feature.canConvert<QVariantMap>())
    return read_map(feature.toMap());
  qCWarning(QML_FEATURE) << function << "Unknown" << feature;
  return nullptr;
}

} // namespace

Gavlin::Feature* QmlFeatureTable::rtFeature(const QVariant& feature, QObject* parent)
{
  return feature_of(Q_FUNC_INFO, feature,
                    [parent](const QVariantMap& map) { return QmlFeature::rtFeature(map, parent); });
}

// As rtFeature, but a map is read by this table's kind of feature (a local
// table makes local features).
Gavlin::Feature* QmlFeatureTable::featureOf_(const QVariant& feature)
{
  // Calls the virtual toFeature(), which is how a subclass gets its own kind of feature into
  // addFeature() and updateFeature().
  return feature_of(Q_FUNC_INFO, feature, [this](const QVariantMap& map) { return toFeature(map); });
}

// Making this wrapper the parent is what lets reclaim_() recognise the feature later; an override
// that sets another parent has its features passed over.
Gavlin::Feature* QmlFeatureTable::toFeature(const QVariantMap& feature) { return QmlFeature::rtFeature(feature, this); }

QList<Gavlin::Feature*> QmlFeatureTable::toFeatures(const QVariantList& features)
{
  QList<Gavlin::Feature*> list;
  list.reserve(features.size());
  for (const QVariant& feature : features)
    list << toFeature(feature.toMap());
  return list;
}

QVariantMap QmlFeatureTable::toFeature(Gavlin::Feature* feature, const Gavlin::SpatialReference& spatialReference) const
{
  return QmlFeature::toVariantMap(feature, spatialReference);
}

// Description.

QmlEnums::FeatureTableType QmlFeatureTable::featureTableType() const
{
  const Gavlin::FeatureTable* table = rtFeatureTable();
  // Cast by number, so the QML enum must keep the values of the public one.
  return static_cast<QmlEnums::FeatureTableType>(table ? table->featureTableType() : Gavlin::FeatureTableType::NoType);
}

QString QmlFeatureTable::tableName() const
{
  const Gavlin::FeatureTable* table = rtFeatureTable();
  return table ? table->tableName() : QString();
}

QString QmlFeatureTable::description() const
{
  const Gavlin::FeatureTable* table = rtFeatureTable();
  return table ? table->description() : QString();
}

QString QmlFeatureTable::copyright() const
{
  const Gavlin::FeatureTable* table = rtFeatureTable();
  return table ? table->copyright() : QString();
}

QString QmlFeatureTable::serviceDescription() const
{
  const Gavlin::FeatureTable* table = rtFeatureTable();
  return table ? table->serviceDescription() : QString();
}

bool QmlFeatureTable::hasGeometry() const
{
  const Gavlin::FeatureTable* table = rtFeatureTable();
  return table && table->hasGeometry();
}

bool QmlFeatureTable::isEditable() const
{
  const Gavlin::FeatureTable* table = rtFeatureTable();
  return table && table->isEditable();
}

QQmlListProperty<QmlField> QmlFeatureTable::fields()
{
  const Gavlin::FeatureTable* table = rtFeatureTable();
  // Filled at the first read that finds a table, then kept until setFeatureTable() brings a
  // different one.
  if (fields_.isEmpty() && table)
    fields_ = table->fields();
  return QQmlListProperty<QmlField>(this, &fields_, &QmlField::listCount, &QmlField::listAt);
}

QmlFeatureResult* QmlFeatureTable::queryFeaturesResult() const
{
  // The new wrapper takes its own share of the result, so one that QML still holds stays usable
  // after a later query has replaced the result here.
  return queryFeaturesResult_ ? engineOwned(new QmlFeatureResult(queryFeaturesResult_, nullptr)) : nullptr;
}

// Look-ups.

QmlField* QmlFeatureTable::field(const QString& fieldName) const
{
  const Gavlin::FeatureTable* table = rtFeatureTable();
  // Without a table this is a wrapper over an empty field, not null, unlike feature() below.
  return engineOwned(new QmlField(table ? table->field(fieldName) : Gavlin::Field(), nullptr));
}

QmlFeature* QmlFeatureTable::feature(const QString& featureId) const
{
  const Gavlin::FeatureTable* table = rtFeatureTable();
  return table ? QmlFeatureFactory::create(table->feature(Utility::fromQString(featureId)), nullptr) : nullptr;
}

// Null features from the iterator are skipped, so the list can be shorter than the ids asked for
// and its positions need not match theirs.
QVariantList QmlFeatureTable::features(const QStringList& featureIds) const
{
  QVariantList list;
  const Gavlin::FeatureTable* table = rtFeatureTable();
  if (!table)
    return list;
  // The iterator is ours; the features it yields belong to their table.
  std::unique_ptr<Gavlin::FeatureTableIterator> iterator(table->features(Utility::fromQStringList(featureIds)));
  if (!iterator)
    return list;
  while (iterator->hasNext())
    if (Gavlin::Feature* feature = iterator->next())
      list << QVariant::fromValue(QmlFeatureFactory::create(feature, nullptr));
  return list;
}

// Queries.

void QmlFeatureTable::queryIds(const QVariant& query)
{
  if (queryIdsStatus_ == QmlEnums::QueryIdsStatusInProgress) {
    qCDebug(QML_FEATURE) << Q_FUNC_INFO << "queryIds blocked. There is a queryIds operation currently in progress."
                         << please_try_again;
    return;
  }
  // Set before the table is called, so that a second call made meanwhile, even from a handler of
  // this one, is turned away.
  queryIdsStatus_ = QmlEnums::QueryIdsStatusInProgress;
  const Gavlin::Query rtQuery = QmlQuery::rtQuery(query);
  qCDebug(QML_FEATURE) << Q_FUNC_INFO << logged_query(rtQuery);
  if (Gavlin::FeatureTable* table = rtFeatureTable())
    table->queryIds(rtQuery);
  emit queryIdsStatusChanged();
}

void QmlFeatureTable::queryFeatures(const QVariant& query)
{
  if (queryFeaturesStatus_ == QmlEnums::QueryFeaturesStatusInProgress) {
    qCDebug(QML_FEATURE) << Q_FUNC_INFO
                         << "queryFeatures blocked. There is a queryFeatures operation currently in progress."
                         << please_try_again;
    return;
  }
  // onQueryFeaturesComplete() drops a result that arrives in any other status. Set after the call
  // to the table, this would lose a result signalled from within that call.
  queryFeaturesStatus_ = QmlEnums::QueryFeaturesStatusInProgress;
  const Gavlin::Query rtQuery = QmlQuery::rtQuery(query);
  qCDebug(QML_FEATURE) << Q_FUNC_INFO << logged_query(rtQuery);
  if (Gavlin::FeatureTable* table = rtFeatureTable())
    table->queryFeatures(rtQuery);
  emit queryFeaturesStatusChanged();
}

void QmlFeatureTable::onQueryIdsComplete(const QList<qint64>& ids)
{
  qCDebug(QML_FEATURE) << Q_FUNC_INFO << ids.size();
  queryIdsResults_.clear();
  queryIdsResults_.reserve(ids.size());
  // The ids go out as qint64 values here, not as the decimal texts used by the edits.
  for (qint64 id : ids)
    queryIdsResults_ << QVariant::fromValue(id);
  queryIdsStatus_ = QmlEnums::QueryIdsStatusCompleted;
  emit queryIdsStatusChanged();
}

void QmlFeatureTable::onQueryFeaturesComplete(Gavlin::FeatureResult* result)
{
  // Every receiver of the table's signal is handed the result to own: one
  // of a query somebody else started (C++ beside QML) is theirs, and taking
  // it too would free it twice.
  if (queryFeaturesStatus_ != QmlEnums::QueryFeaturesStatusInProgress)
    return;
  qCDebug(QML_FEATURE) << Q_FUNC_INFO << (result ? result->featureCount() : 0);
  // Takes ownership and gives up the share in the previous result, which lives on while a wrapper
  // still holds it.
  queryFeaturesResult_.reset(result);
  queryFeaturesStatus_ = QmlEnums::QueryFeaturesStatusCompleted;
  emit queryFeaturesStatusChanged();
}

void QmlFeatureTable::onQueryIdsError(const QString& error)
{
  qCWarning(QML_FEATURE) << Q_FUNC_INFO << error;
  // Earlier ids stay in place after a failure, and a later success leaves this text in place. The
  // status alone tells how the latest query ended.
  queryIdsError_ = error;
  queryIdsStatus_ = QmlEnums::QueryIdsStatusErrored;
  emit queryIdsStatusChanged();
}

void QmlFeatureTable::onQueryFeaturesError(const QString& error)
{
  qCWarning(QML_FEATURE) << Q_FUNC_INFO << error;
  // Stored before the signal, as the result, status and error properties share one notification
  // and QML reads them again when it comes.
  queryFeaturesError_ = error;
  queryFeaturesStatus_ = QmlEnums::QueryFeaturesStatusErrored;
  emit queryFeaturesStatusChanged();
}

// Initialisation.

void QmlFeatureTable::onInitializeComplete(const QString& error)
{
  const Gavlin::FeatureTable* table = rtFeatureTable();
  qCDebug(QML_FEATURE) << Q_FUNC_INFO << table;
  // Remembered so that a repeated signal with the same outcome does not notify QML: initialised
  // before and after emits nothing.
  const QmlEnums::FeatureTableStatus before = status_;
  if (!error.isEmpty()) {
    // Set ahead of the error text, whose signal goes out at once: a handler of it already reads
    // the errored status.
    status_ = QmlEnums::FeatureTableStatusErrored;
    setInitializationError(error);
  } else {
    status_ = table && table->isInitialized() ? QmlEnums::FeatureTableStatusInitialized
                                              : QmlEnums::FeatureTableStatusUninitialized;
  }
  if (status_ != before)
    emit featureTableStatusChanged();
}

void QmlFeatureTable::setInitializationError(const QString& error)
{
  if (error == initializationError_)
    return;
  initializationError_ = error;
  emit initializationErrorChanged();
}

// The factory.

const QStringList& QmlFeatureTableFactory::featureTableTypes()
{
  // Built once at the first call and kept until the program ends, so returning a reference is
  // sound. The names must match those create() compares with, or isFeatureTable() would promise a
  // type that cannot be made.
  static const QStringList types{QStringLiteral("GeodatabaseFeatureServiceTable"),
                                 QStringLiteral("GeodatabaseFeatureTable")};
  return types;
}

QmlFeatureTable* QmlFeatureTableFactory::create(const QString& typeName, const QVariantMap& properties, QObject* parent)
{
  // The comparison is exact, including upper and lower case.
  if (typeName == QLatin1String("GeodatabaseFeatureTable"))
    return QmlObject::engineOwned(new QmlGeodatabaseFeatureTable(properties, parent));
  if (typeName == QLatin1String("GeodatabaseFeatureServiceTable"))
    return QmlObject::engineOwned(new QmlGeodatabaseFeatureServiceTable(properties, parent));
  qCWarning(QML_FEATURE) << Q_FUNC_INFO << "Unhandled feature table type:" << typeName << properties;
  return nullptr;
}

QmlFeatureTable* QmlFeatureTableFactory::create(Gavlin::FeatureTable* table, QObject* parent)
{
  if (!table)
    return nullptr;
  // A service table is a local table too: its own kind is asked first, so
  // that the cache never ties it to a wrapper of the wrong kind.
  if (table->featureTableType() == Gavlin::FeatureTableType::GeodatabaseFeatureServiceTable)
    if (auto* service = qobject_cast<Gavlin::GeodatabaseFeatureServiceTable*>(table))
      return QmlObject::getWrapper<Gavlin::GeodatabaseFeatureServiceTable, QmlGeodatabaseFeatureServiceTable>(service,
                                                                                                              parent);
  if (table->featureTableType() == Gavlin::FeatureTableType::GeodatabaseFeatureTable)
    if (auto* local = qobject_cast<Gavlin::GeodatabaseFeatureTable*>(table))
      return QmlObject::getWrapper<Gavlin::GeodatabaseFeatureTable, QmlGeodatabaseFeatureTable>(local, parent);
  // Reached by a table of any other kind, and by one whose class does not match the kind it
  // reports; both get the general wrapper.
  return QmlObject::getWrapper<Gavlin::FeatureTable, QmlFeatureTable>(table, parent);
}

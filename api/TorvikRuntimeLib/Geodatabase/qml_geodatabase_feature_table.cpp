// Binding: the property setters bind the table the wrapper holds; a json
// write looks the table up in the geodatabase and shows that one instead.
// Each attachment operation refuses a second of its kind while one runs
// and tells its status when it starts as well as when it ends, so that
// bindings see InProgress; completions of operations it did not start are
// not its own and are ignored.
#include "qml_geodatabase_feature_table.h"

#include "qml_geodatabase.h"
#include "qml_geodatabase_attachment.h"
#include "qml_geodatabase_edit_error.h"
#include "qml_geodatabase_feature.h"
#include "qml_geodatabase_operation.h"
#include "qml_relationship.h"

#include <TorvikRuntimeLib/CommonTypes/qml_edit_capabilities.h>
#include <TorvikRuntimeLib/CommonTypes/qml_edit_fields_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_edit_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_ownership_based_access_control_for_features.h>
#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_numbers.h>
#include <TorvikRuntimeLib/Features/qml_feature_factory.h>
#include <TorvikRuntimeLib/Features/qml_feature_result.h>
#include <TorvikRuntimeLib/Features/qml_feature_template.h>
#include <TorvikRuntimeLib/Features/qml_feature_type.h>
#include <TorvikRuntimeLib/Features/qml_field.h>
#include <TorvikRuntimeLib/Geometry/qml_envelope.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>
#include <TorvikRuntimeLib/Tasks/qml_query_related_records_parameters.h>
#include <TorvikRuntimeUtilityLib/Utility/utility.h>

#include <qt_api/feature_result.h>
#include <qt_api/feature_table_iterator.h>
#include <qt_api/geodatabase.h>
#include <qt_api/geodatabase_attachment.h>
#include <qt_api/geodatabase_feature.h>
#include <qt_api/geometry/geometry_engine.h>

using QmlGeodatabaseOperation::start;

// Makes a table of its own, a child of the wrapper. The base's setFeatureTable is called directly
// because this class's override would also reset the caches and check for a geodatabase, neither
// of which a new wrapper needs. During construction connectSignals resolves to this class's
// version, so a derived class with further signals has to pass null to the other constructor and
// set its table from its own body.
QmlGeodatabaseFeatureTable::QmlGeodatabaseFeatureTable(QObject* parent) : QmlFeatureTable(parent, WrapperCachingOn)
{
  auto* table = new Gavlin::GeodatabaseFeatureTable(this);
  QmlFeatureTable::setFeatureTable(table);
  setupNewRtPtr(table);
}

// Wraps an existing table, which may already belong to a geodatabase. The status is therefore
// brought up to date at once instead of waiting for a signal that may have been sent before this
// wrapper existed.
QmlGeodatabaseFeatureTable::QmlGeodatabaseFeatureTable(Gavlin::GeodatabaseFeatureTable* table, QObject* parent)
    : QmlFeatureTable(parent, WrapperCachingOn)
{
  QmlFeatureTable::setFeatureTable(table);
  updateInitializationStatus_();
}

// A table of another kind turns into null here, and the wrapper then answers like one without a
// table.
QmlGeodatabaseFeatureTable::QmlGeodatabaseFeatureTable(Gavlin::FeatureTable* table, QObject* parent)
    : QmlGeodatabaseFeatureTable(qobject_cast<Gavlin::GeodatabaseFeatureTable*>(table), parent)
{
}

// The delegated constructor first gives the wrapper a table of its own. If setJson finds the
// described table, that one takes its place; if not, the wrapper keeps its own unbound table and
// can still be bound through the property setters.
QmlGeodatabaseFeatureTable::QmlGeodatabaseFeatureTable(const QVariantMap& json, QObject* parent)
    : QmlGeodatabaseFeatureTable(parent)
{
  setJson(json);
  updateInitializationStatus_();
}

// Called here because the QObject destructor, which would also drop the connections, runs only
// after this class's members are gone. A signal in between would find its slot working on
// destroyed members.
QmlGeodatabaseFeatureTable::~QmlGeodatabaseFeatureTable() { disconnectSignals(); }

// Null is the one sign of a missing table, and callers have to test for it at each use, since the
// table can be replaced or taken away between two calls.
Gavlin::GeodatabaseFeatureTable* QmlGeodatabaseFeatureTable::rtGeodatabaseFeatureTable() const
{
  return qobject_cast<Gavlin::GeodatabaseFeatureTable*>(heldTable());
}

// The table and its signals.

void QmlGeodatabaseFeatureTable::setFeatureTable(Gavlin::FeatureTable* table)
{
  // The base's replacement, with this class's connections; the status is
  // told by updateInitializationStatus_ only.
  QmlFeatureTable::setFeatureTable(qobject_cast<Gavlin::GeodatabaseFeatureTable*>(table));
  // Both cached wrappers describe the table just replaced. Only the references are dropped and
  // nothing is deleted, as a script may still hold the objects; geodatabase() and
  // spatialReference() make new ones from the new table at their next read.
  geodatabase_ = nullptr;
  spatialReference_ = nullptr;
  updateInitializationStatus_();
}

// Every signal connected here has its match in disconnectSignals. One missing there would be
// connected twice when the same table is set again. For the related-records results that would be
// worse than a repeated signal: the slot takes ownership of the results, and a second run would
// take it again.
void QmlGeodatabaseFeatureTable::connectSignals()
{
  if (Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable()) {
    using T = Gavlin::GeodatabaseFeatureTable;
    using W = QmlGeodatabaseFeatureTable;
    connect(table, &T::queryAttachmentInfosComplete, this, &W::onQueryAttachmentInfosComplete);
    connect(table, &T::queryAttachmentInfosError, this, &W::onQueryAttachmentInfosError);
    connect(table, &T::addAttachmentComplete, this, &W::onAddAttachmentComplete);
    connect(table, &T::updateAttachmentComplete, this, &W::onUpdateAttachmentComplete);
    connect(table, &T::deleteAttachmentComplete, this, &W::onDeleteAttachmentComplete);
    connect(table, &T::retrieveAttachmentComplete, this, &W::onRetrieveAttachmentComplete);
    connect(table, &T::retrieveAttachmentError, this, &W::onRetrieveAttachmentError);
    connect(table, &T::queryRelatedComplete, this, &W::onQueryRelatedComplete);
    connect(table, &T::queryRelatedError, this, &W::onQueryRelatedError);
  }
  QmlFeatureTable::connectSignals();
}

// Runs against the table still held, so a replacement has to disconnect first and change the
// pointer afterwards.
void QmlGeodatabaseFeatureTable::disconnectSignals()
{
  if (Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable()) {
    using T = Gavlin::GeodatabaseFeatureTable;
    using W = QmlGeodatabaseFeatureTable;
    disconnect(table, &T::queryAttachmentInfosComplete, this, &W::onQueryAttachmentInfosComplete);
    disconnect(table, &T::queryAttachmentInfosError, this, &W::onQueryAttachmentInfosError);
    disconnect(table, &T::addAttachmentComplete, this, &W::onAddAttachmentComplete);
    disconnect(table, &T::updateAttachmentComplete, this, &W::onUpdateAttachmentComplete);
    disconnect(table, &T::deleteAttachmentComplete, this, &W::onDeleteAttachmentComplete);
    disconnect(table, &T::retrieveAttachmentComplete, this, &W::onRetrieveAttachmentComplete);
    disconnect(table, &T::retrieveAttachmentError, this, &W::onRetrieveAttachmentError);
    disconnect(table, &T::queryRelatedComplete, this, &W::onQueryRelatedComplete);
    disconnect(table, &T::queryRelatedError, this, &W::onQueryRelatedError);
  }
  QmlFeatureTable::disconnectSignals();
}

// Binding.

QVariantMap QmlGeodatabaseFeatureTable::json() const
{
  // The property is there to be written; a read leaves a line in the log and gives an empty map.
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << "No JSON read property";
  return QVariantMap();
}

void QmlGeodatabaseFeatureTable::setJson(const QVariantMap& json)
{
  // Anything that is not a geodatabase wrapper becomes null. The lookup is then skipped and the
  // held table stays, but the id and name are still remembered for a later setGeodatabase.
  geodatabase_ = qobject_cast<QmlGeodatabase*>(json.value(QStringLiteral("geodatabase")).value<QObject*>());
  // A number no int holds is no id (and no longer layer 0): the name, when
  // given, finds the table.
  const QVariant id = json.value(QStringLiteral("layerId"));
  const std::optional<int> layerId = scriptInt(id);
  if (!layerId)
    qCWarning(QML_GEODATABASE) << Q_FUNC_INFO << "Invalid layer id:" << id.toDouble();
  // From here on -1 means that there is no id, whether the number was unusable or the map said -1
  // itself. With layer id 2 and the name "Roads" the table is looked up by 2 and the name is not
  // used. With 1e12 and "Roads" the id becomes -1 and the name finds the table.
  layerId_ = layerId.value_or(-1);
  layerName_ = json.value(QStringLiteral("layerName")).toString();
  Gavlin::Geodatabase* database = geodatabase_ ? geodatabase_->rtGeodatabase() : nullptr;
  if (database) {
    // Stays null when the geodatabase knows no such layer, or when neither an id nor a name is
    // given; the wrapper then keeps the table it has.
    Gavlin::GeodatabaseFeatureTable* found = nullptr;
    if (layerId_ == -1 && !layerName_.isEmpty()) {
      found = database->geodatabaseFeatureTableByLayerName(layerName_);
      if (found)
        found->setGeodatabaseWithLayerName(database, layerName_);
    } else if (layerId_ != -1) {
      found = database->geodatabaseFeatureTableByLayerId(layerId_);
      if (found)
        found->setGeodatabaseWithLayerId(database, layerId_);
    }
    if (found) {
      // The table was tied to the geodatabase above, before it is shown here, because
      // setFeatureTable ends by asking the table for its geodatabase to decide whether it is
      // initialised.
      setFeatureTable(found);
      // Shown through this wrapper from now on, unless another shows it
      // already: features and iterators of the table find this one.
      if (!qmlObject(found))
        setupNewRtPtr(found);
      // Comes after the replacement, so that bindings woken by the signal already read the new
      // table.
      markBound_();
    }
  }
  // Told even when no table was found, since the remembered id and geodatabase have been rewritten
  // in either case.
  emit featureServiceLayerIdChanged();
  emit geodatabaseChanged();
}

// Made on first read from the geodatabase the table reports, then kept, so repeated reads give the
// same object. A geodatabase set from QML is returned as it was passed in. Without a table the new
// wrapper is left without a geodatabase.
QmlGeodatabase* QmlGeodatabaseFeatureTable::geodatabase()
{
  if (!geodatabase_) {
    geodatabase_ = engineOwned(new QmlGeodatabase(this));
    if (Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable())
      geodatabase_->setGeodatabase(table->geodatabase());
  }
  return geodatabase_;
}

// QML may assign the geodatabase and the layer in either order, and whichever comes second does
// the binding. With the geodatabase first and no layer yet, nothing is bound here, and a later
// layer id of 0 binds in setFeatureServiceLayerId. With the id 0 first, it waits in layerId_ and
// is used here. Null is ignored and does not undo a binding.
void QmlGeodatabaseFeatureTable::setGeodatabase(QmlGeodatabase* geodatabase)
{
  if (!geodatabase)
    return;
  geodatabase_ = geodatabase;
  Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable();
  // The id goes before the name, as in setJson. The test is against -1 and not for a positive
  // number, because 0 is a valid layer.
  if (table && layerId_ != -1) {
    table->setGeodatabaseWithLayerId(geodatabase->rtGeodatabase(), layerId_);
    markBound_();
  } else if (table && !layerName_.isEmpty()) {
    table->setGeodatabaseWithLayerName(geodatabase->rtGeodatabase(), layerName_);
    markBound_();
  }
  emit geodatabaseChanged();
  updateInitializationStatus_();
}

// Answers from the table and not from layerId_, so an id still waiting for its geodatabase is not
// what a script reads back.
int QmlGeodatabaseFeatureTable::featureServiceLayerId() const
{
  const Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable();
  return table ? table->featureServiceLayerId() : -1;
}

void QmlGeodatabaseFeatureTable::setFeatureServiceLayerId(int layerId)
{
  layerId_ = layerId;
  Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable();
  // Without a geodatabase the id is only remembered. The signal below is emitted all the same.
  if (geodatabase_ && table) {
    table->setGeodatabaseWithLayerId(geodatabase_->rtGeodatabase(), layerId_);
    markBound_();
  }
  emit featureServiceLayerIdChanged();
  updateInitializationStatus_();
}

QString QmlGeodatabaseFeatureTable::featureServiceLayerName() const
{
  const Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable();
  return table ? table->featureServiceLayerName() : QString();
}

void QmlGeodatabaseFeatureTable::setFeatureServiceLayerName(const QString& layerName)
{
  layerName_ = layerName;
  Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable();
  // Binds by name even when an id is remembered, so the latest write decides here. A later
  // setGeodatabase goes back to preferring the id.
  if (geodatabase_ && table) {
    table->setGeodatabaseWithLayerName(geodatabase_->rtGeodatabase(), layerName_);
    markBound_();
  }
  emit featureServiceLayerNameChanged();
}

// Signals on a repeated binding too, since a property read before it may describe another layer.
void QmlGeodatabaseFeatureTable::markBound_()
{
  bound_ = true;
  emit geodatabaseFeatureTableValidChanged();
}

// A table that already has its geodatabase needs no further loading, so the completion slot is
// called directly, as though the table had signalled. Without a geodatabase nothing happens, which
// lets callers use this after any step that might have bound the table.
void QmlGeodatabaseFeatureTable::updateInitializationStatus_()
{
  const Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable();
  if (table && table->geodatabase())
    onInitializeComplete(QString());
}

// Description.

QmlEnvelope* QmlGeodatabaseFeatureTable::extent() const
{
  // Unlike a missing feature or attachment, a missing table gives an empty envelope and not null,
  // so scripts can read its members without a check.
  const Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable();
  return engineOwned(new QmlEnvelope(table ? table->extent() : Gavlin::Envelope(), nullptr));
}

QmlEnums::GeometryType QmlGeodatabaseFeatureTable::geometryType() const
{
  const Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable();
  // The cast relies on both enumerations numbering their values alike, and a new geometry type has
  // to be added to both at the same place. geometryTypeString casts the value back the same way.
  return static_cast<QmlEnums::GeometryType>(table ? table->geometryType() : Gavlin::GeometryType::Geometry);
}

QString QmlGeodatabaseFeatureTable::geometryTypeString() const
{
  return Gavlin::GeometryEngine::toStringfromGeometryType(static_cast<Gavlin::GeometryType>(geometryType()));
}

QString QmlGeodatabaseFeatureTable::numberOfFeatures() const
{
  const Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable();
  // "-1" stands for no table, while "0" is a table that has no rows.
  return QString::number(table ? table->numberOfFeatures() : -1);
}

void QmlGeodatabaseFeatureTable::holdSpatialReference(QmlSpatialReference* reference) { spatialReference_ = reference; }

// Kept after the first read so that QML sees one stable object. One stored through
// holdSpatialReference is returned instead, and replacing the table drops either.
QmlSpatialReference* QmlGeodatabaseFeatureTable::spatialReference()
{
  if (!spatialReference_) {
    const Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable();
    spatialReference_ =
        engineOwned(new QmlSpatialReference(table ? table->spatialReference() : Gavlin::SpatialReference(), this));
  }
  return spatialReference_;
}

namespace {

// The table's answer, or the empty value without a table.
template <typename Value, typename Read>
Value read_table(const Gavlin::GeodatabaseFeatureTable* table, Read read)
{
  // Value has to be named by the caller, as it cannot be deduced. Value() is false for a bool and
  // an empty string, list or description for the others, so a false from such a getter may also
  // mean that no table is held.
  return table ? read(*table) : Value();
}

} // namespace

bool QmlGeodatabaseFeatureTable::isTable() const
{
  return read_table<bool>(rtGeodatabaseFeatureTable(), [](const auto& t) { return t.isTable(); });
}

bool QmlGeodatabaseFeatureTable::isTimeAware() const
{
  return read_table<bool>(rtGeodatabaseFeatureTable(), [](const auto& t) { return t.isTimeAware(); });
}

bool QmlGeodatabaseFeatureTable::isAllowGeometryUpdates() const
{
  return read_table<bool>(rtGeodatabaseFeatureTable(), [](const auto& t) { return t.isAllowGeometryUpdates(); });
}

QString QmlGeodatabaseFeatureTable::defaultDefinitionExpression() const
{
  return read_table<QString>(rtGeodatabaseFeatureTable(),
                             [](const auto& t) { return t.defaultDefinitionExpression(); });
}

QString QmlGeodatabaseFeatureTable::objectIdField() const
{
  return read_table<QString>(rtGeodatabaseFeatureTable(), [](const auto& t) { return t.objectIdField(); });
}

QString QmlGeodatabaseFeatureTable::displayField() const
{
  return read_table<QString>(rtGeodatabaseFeatureTable(), [](const auto& t) { return t.displayField(); });
}

QString QmlGeodatabaseFeatureTable::globalIdField() const
{
  return read_table<QString>(rtGeodatabaseFeatureTable(), [](const auto& t) { return t.globalIdField(); });
}

QString QmlGeodatabaseFeatureTable::typeIdField() const
{
  return read_table<QString>(rtGeodatabaseFeatureTable(), [](const auto& t) { return t.typeIdField(); });
}

QString QmlGeodatabaseFeatureTable::capabilities() const
{
  return read_table<QString>(rtGeodatabaseFeatureTable(), [](const auto& t) { return t.capabilities(); });
}

bool QmlGeodatabaseFeatureTable::hasAttachments() const
{
  return read_table<bool>(rtGeodatabaseFeatureTable(), [](const auto& t) { return t.hasAttachments(); });
}

QmlEditFieldsInfo* QmlGeodatabaseFeatureTable::editFieldsInfo() const
{
  return engineOwned(new QmlEditFieldsInfo(
      read_table<Gavlin::EditFieldsInfo>(rtGeodatabaseFeatureTable(), [](const auto& t) { return t.editFieldsInfo(); }),
      nullptr));
}

QmlOwnershipBasedAccessControlForFeatures* QmlGeodatabaseFeatureTable::ownershipBasedAccessControlForFeatures() const
{
  return engineOwned(new QmlOwnershipBasedAccessControlForFeatures(
      read_table<Gavlin::OwnershipBasedAccessControlForFeatures>(
          rtGeodatabaseFeatureTable(), [](const auto& t) { return t.ownershipBasedAccessControlForFeatures(); }),
      nullptr));
}

// Cached lists: an empty one is asked for again at every read.

QQmlListProperty<QmlField> QmlGeodatabaseFeatureTable::editableAttributeFields()
{
  // The list property points at this member and reads it later, so the list must outlive the call
  // and cannot be a local. Filling it only while it is empty keeps the elements in place under a
  // property handed out earlier, and lets a read made before the table is ready be followed by a
  // full one.
  if (editableAttributeFields_.isEmpty())
    editableAttributeFields_ = read_table<QList<Gavlin::Field>>(
        rtGeodatabaseFeatureTable(), [](const auto& t) { return t.editableAttributeFields(); });
  return QQmlListProperty<QmlField>(this, &editableAttributeFields_, &QmlField::listCount, &QmlField::listAt);
}

QQmlListProperty<QmlFeatureType> QmlGeodatabaseFeatureTable::featureTypes()
{
  if (featureTypes_.isEmpty())
    featureTypes_ = read_table<QList<Gavlin::FeatureType>>(rtGeodatabaseFeatureTable(),
                                                           [](const auto& t) { return t.featureTypes(); });
  return QQmlListProperty<QmlFeatureType>(this, &featureTypes_, &QmlFeatureType::listCount, &QmlFeatureType::listAt);
}

QQmlListProperty<QmlRelationship> QmlGeodatabaseFeatureTable::relationships()
{
  if (relationships_.isEmpty())
    relationships_ = read_table<QList<Gavlin::Relationship>>(rtGeodatabaseFeatureTable(),
                                                             [](const auto& t) { return t.relationships(); });
  return QQmlListProperty<QmlRelationship>(this, &relationships_, &QmlRelationship::listCount,
                                           &QmlRelationship::listAt);
}

QQmlListProperty<QmlFeatureTemplate> QmlGeodatabaseFeatureTable::featureTemplates()
{
  if (featureTemplates_.isEmpty())
    featureTemplates_ = read_table<QList<Gavlin::FeatureTemplate>>(rtGeodatabaseFeatureTable(),
                                                                   [](const auto& t) { return t.featureTemplates(); });
  return QQmlListProperty<QmlFeatureTemplate>(this, &featureTemplates_, &QmlFeatureTemplate::listCount,
                                              &QmlFeatureTemplate::listAt);
}

// Local edits.

namespace {

// The edits since the last upload. A table without change tracking throws
// from these reads; a QML property read must not let that escape into the
// engine, so it reads as no edits, with a warning.
template <typename Value, typename Read>
Value read_edits(const char* function, const Gavlin::GeodatabaseFeatureTable* table, Read read)
{
  if (!table)
    return Value();
  // The named exception comes first because its text is worth logging, and the catch-all has to
  // stand last. Both fall through to the empty value below, so a script cannot tell a failed read
  // from a table without edits except by the log.
  try {
    return read(*table);
  } catch (const std::exception& e) {
    qCWarning(QML_GEODATABASE) << function << e.what();
  } catch (...) {
    qCWarning(QML_GEODATABASE) << function << "the edits could not be read";
  }
  return Value();
}

} // namespace

QVariantList QmlGeodatabaseFeatureTable::addedFeatures() const
{
  // The function name is passed in so that the warning names this property and not the helper. The
  // conversion to QML values is done inside the lambda, which puts it under the same try as the
  // read.
  return read_edits<QVariantList>(Q_FUNC_INFO, rtGeodatabaseFeatureTable(),
                                  [](const auto& t) { return QmlFeature::toVariantList(t.addedFeatures()); });
}

QVariantList QmlGeodatabaseFeatureTable::updatedFeatures() const
{
  return read_edits<QVariantList>(Q_FUNC_INFO, rtGeodatabaseFeatureTable(),
                                  [](const auto& t) { return QmlFeature::toVariantList(t.updatedFeatures()); });
}

QStringList QmlGeodatabaseFeatureTable::deletedFeatures() const
{
  // Deleted rows are given by their ids, as text, whereas the added and updated ones are given as
  // features.
  return read_edits<QStringList>(Q_FUNC_INFO, rtGeodatabaseFeatureTable(),
                                 [](const auto& t) { return Utility::toQStringList(t.deletedFeatures()); });
}

void QmlGeodatabaseFeatureTable::clearEdits()
{
  if (Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable())
    table->clearEdits();
}

bool QmlGeodatabaseFeatureTable::checkFeatureExists(qulonglong featureId) const
{
  const Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable();
  // Ids up to 2^63 - 1 pass unchanged; the cast turns larger ones negative, so
  // 18446744073709551615 is asked for as -1.
  return table && table->checkFeatureExists(static_cast<qint64>(featureId));
}

QmlFeatureType* QmlGeodatabaseFeatureTable::featureType(const QString& type) const
{
  const Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable();
  return engineOwned(new QmlFeatureType(table ? table->featureType(type) : Gavlin::FeatureType(), nullptr));
}

// Features.

Gavlin::Feature* QmlGeodatabaseFeatureTable::toFeature(const QVariantMap& feature)
{
  // A new feature is made at each call, and as a child of this wrapper it lives as long as the
  // wrapper unless it is given another parent.
  return QmlGeodatabaseFeature::rtGeodatabaseFeature(feature, this);
}

QVariantMap QmlGeodatabaseFeatureTable::toFeature(Gavlin::Feature* feature,
                                                  const Gavlin::SpatialReference& spatialReference) const
{
  return QmlGeodatabaseFeature::toVariantMap(qobject_cast<Gavlin::GeodatabaseFeature*>(feature), spatialReference);
}

QmlGeodatabaseFeature* QmlGeodatabaseFeatureTable::wrapNewFeature_(Gavlin::Feature* feature) const
{
  // A null feature is answered with null before the factory is asked, so callers can pass on the
  // table's answer unchecked.
  auto* wrapper = feature ? qobject_cast<QmlGeodatabaseFeature*>(QmlFeatureFactory::create(feature, nullptr)) : nullptr;
  // A new feature nobody was named to own goes with its wrapper, unless a
  // table adds it first (the table then takes it over).
  if (wrapper && !feature->parent())
    feature->setParent(wrapper);
  return wrapper;
}

QmlGeodatabaseFeature* QmlGeodatabaseFeatureTable::createNewFeature(QObject* parent) const
{
  const Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable();
  // A parent named by the caller keeps the feature, possibly beyond the life of its wrapper.
  // Without one, wrapNewFeature_ ties the feature to the wrapper it returns.
  return table ? wrapNewFeature_(table->createNewFeature(parent)) : nullptr;
}

QmlGeodatabaseFeature* QmlGeodatabaseFeatureTable::createNewFeature(const QVariantMap& attributes,
                                                                    const QVariant& geometry, QObject* parent) const
{
  const Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable();
  return table ? wrapNewFeature_(table->createNewFeature(attributes, QmlGeometry::rtGeometry(geometry), parent))
               : nullptr;
}

QmlGeodatabaseFeature* QmlGeodatabaseFeatureTable::createFeatureWithTemplate(QmlFeatureTemplate* featureTemplate,
                                                                             const QVariant& geometry) const
{
  const Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable();
  // The template is dereferenced below, so null has to be turned away here; createFeatureWithType
  // does the same for its type.
  if (!table || !featureTemplate)
    return nullptr;
  return wrapNewFeature_(table->createFeatureWithTemplate(featureTemplate->value(), QmlGeometry::rtGeometry(geometry)));
}

QmlGeodatabaseFeature* QmlGeodatabaseFeatureTable::createFeatureWithType(QmlFeatureType* featureType,
                                                                         const QVariant& geometry) const
{
  const Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable();
  if (!table || !featureType)
    return nullptr;
  return wrapNewFeature_(table->createFeatureWithType(featureType->value(), QmlGeometry::rtGeometry(geometry)));
}

namespace {

// The feature a QML value stands for: a wrapper's own, or one read from a
// map that only the one answer needs and that goes with it.
struct Feature_for_answer {
  // The conversion is asked for with no parent, so a feature read from a map comes back with no
  // owner. Whether this object has to delete it is settled in the body.
  explicit Feature_for_answer(const QVariant& value)
      : feature(QmlGeodatabaseFeature::rtGeodatabaseFeature(value, nullptr))
  {
    // A value that holds a wrapper yields the wrapper's own feature, and owning that too would
    // delete it while QML still uses it. For a wrapper `read` therefore stays empty; for a map it
    // takes the new feature and deletes it together with this object.
    if (feature && !qobject_cast<QmlGeodatabaseFeature*>(value.value<QObject*>()))
      read.reset(feature);
  }
  // The pointer to use in both cases, never the owner; null when the value is neither a wrapper
  // with a feature nor a map that gave one.
  Gavlin::GeodatabaseFeature* feature;
  std::unique_ptr<Gavlin::GeodatabaseFeature> read;
};

} // namespace

QmlEditInfo* QmlGeodatabaseFeatureTable::editInfo(const QVariant& geodatabaseFeature, QmlEnums::ActionType action)
{
  const Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable();
  // Lives to the end of the function, so a feature read from a map is still there while the table
  // answers and is deleted after the result has been wrapped.
  const Feature_for_answer feature(geodatabaseFeature);
  return engineOwned(new QmlEditInfo(
      table ? table->editInfo(feature.feature, static_cast<Gavlin::ActionType>(action)) : Gavlin::EditInfo(), nullptr));
}

QmlEditCapabilities* QmlGeodatabaseFeatureTable::editCapabilities(const QVariant& geodatabaseFeature)
{
  const Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable();
  const Feature_for_answer feature(geodatabaseFeature);
  const Gavlin::EditCapabilities capabilities =
      table ? table->editCapabilities(feature.feature) : Gavlin::EditCapabilities();
  // The three flags have the same type, so the compiler would not notice a changed order: create,
  // delete, update.
  return engineOwned(
      new QmlEditCapabilities(capabilities.canCreate, capabilities.canDelete, capabilities.canUpdate, nullptr));
}

// Attachments.

void QmlGeodatabaseFeatureTable::queryAttachmentInfos(const QString& featureId)
{
  // The status is set and told before the table is called. If the table answered within the call,
  // the completion slot would otherwise find no running operation and drop the answer, or bindings
  // would see Completed before InProgress. The other attachment operations keep the same order.
  if (!start(queryAttachmentInfosStatus_, QmlEnums::QueryAttachmentInfosStatusInProgress, Q_FUNC_INFO,
             "There is a queryAttachmentInfos operation currently in progress."))
    return;
  qCDebug(QML_GEODATABASE) << "featureId: " << featureId;
  emit queryAttachmentInfosStatusChanged();
  if (Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable())
    table->queryAttachmentInfos(Utility::fromQString(featureId));
}

void QmlGeodatabaseFeatureTable::addAttachment(const QString& featureId, QmlGeodatabaseAttachment* attachment)
{
  // Checked before start, because a status set to InProgress with nothing sent would have no
  // completion to end it.
  if (!attachment || !attachment->rtAttachment()) {
    qCDebug(QML_GEODATABASE) << "GeodatabaseAttachment is null";
    return;
  }
  if (!start(add_.status, QmlEnums::AttachmentEditStatusInProgress, Q_FUNC_INFO,
             "There is an addAttachment operation currently in progress."))
    return;
  qCDebug(QML_GEODATABASE) << "featureId: " << featureId;
  emit addAttachmentStatusChanged();
  if (Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable())
    table->addAttachment(Utility::fromQString(featureId), attachment->rtAttachment());
}

void QmlGeodatabaseFeatureTable::updateAttachment(const QString& featureId, const QString& attachmentId,
                                                  QmlGeodatabaseAttachment* attachment)
{
  if (!attachment || !attachment->rtAttachment()) {
    qCDebug(QML_GEODATABASE) << "GeodatabaseAttachment is null";
    return;
  }
  // Adding, updating and deleting each have a state of their own, so an update may run beside an
  // add, but not beside another update.
  if (!start(update_.status, QmlEnums::AttachmentEditStatusInProgress, Q_FUNC_INFO,
             "There is an updateAttachment operation currently in progress."))
    return;
  qCDebug(QML_GEODATABASE) << "featureId: " << featureId << " attachmentId: " << attachmentId;
  emit updateAttachmentStatusChanged();
  if (Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable())
    table->updateAttachment(Utility::fromQString(featureId), Utility::fromQString(attachmentId),
                            attachment->rtAttachment());
}

void QmlGeodatabaseFeatureTable::deleteAttachment(const QString& featureId, const QString& attachmentId)
{
  // No attachment is passed in, so there is nothing to test before the status is taken.
  if (!start(delete_.status, QmlEnums::AttachmentEditStatusInProgress, Q_FUNC_INFO,
             "There is a deleteAttachment operation currently in progress."))
    return;
  qCDebug(QML_GEODATABASE) << "featureId: " << featureId << " attachmentId: " << attachmentId;
  emit deleteAttachmentStatusChanged();
  if (Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable())
    table->deleteAttachment(Utility::fromQString(featureId), Utility::fromQString(attachmentId));
}

void QmlGeodatabaseFeatureTable::retrieveAttachment(const QString& featureId, const QString& attachmentId)
{
  if (!start(retrieveAttachmentStatus_, QmlEnums::RetrieveAttachmentStatusInProgress, Q_FUNC_INFO,
             "There is a retrieveAttachment operation currently in progress."))
    return;
  qCDebug(QML_GEODATABASE) << "featureId: " << featureId << " attachmentId: " << attachmentId;
  emit retrieveAttachmentStatusChanged();
  if (Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable())
    table->retrieveAttachment(Utility::fromQString(featureId), Utility::fromQString(attachmentId));
}

void QmlGeodatabaseFeatureTable::onQueryAttachmentInfosComplete(const QList<Gavlin::AttachmentInfo>& infos)
{
  if (queryAttachmentInfosStatus_ != QmlEnums::QueryAttachmentInfosStatusInProgress)
    return;
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << infos.size();
  // The list is rebuilt for each answer: without the clear, a query that finds 2 attachments after
  // one that found 3 would show 5. It is filled before the status changes, since bindings read it
  // on that signal.
  attachmentInfos_.clear();
  for (const Gavlin::AttachmentInfo& info : infos)
    attachmentInfos_ << QVariantMap{{QStringLiteral("attachmentId"), QVariant::fromValue(info.attachmentId())},
                                    {QStringLiteral("name"), info.name()},
                                    {QStringLiteral("contentType"), info.contentType()},
                                    {QStringLiteral("size"), QVariant::fromValue(info.size())}};
  queryAttachmentInfosStatus_ = QmlEnums::QueryAttachmentInfosStatusCompleted;
  emit queryAttachmentInfosStatusChanged();
}

void QmlGeodatabaseFeatureTable::onQueryAttachmentInfosError(const Gavlin::ServiceError& error)
{
  if (queryAttachmentInfosStatus_ != QmlEnums::QueryAttachmentInfosStatusInProgress)
    return;
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << error.toJson();
  // The infos of an earlier query are left in place, so a reader has to look at the status first.
  queryAttachmentInfosError_ = error;
  queryAttachmentInfosStatus_ = QmlEnums::QueryAttachmentInfosStatusErrored;
  emit queryAttachmentInfosStatusChanged();
}

// The result is kept on failure as well, because it is what the result properties hand to QML in
// both cases. The callers have already checked that the operation is theirs, and they emit the
// signal afterwards, as each edit has its own.
void QmlGeodatabaseFeatureTable::finishAttachmentEdit_(Attachment_edit& edit,
                                                       const Gavlin::AttachmentEditResult& result)
{
  edit.result = result;
  edit.status = result.isSuccess() ? QmlEnums::AttachmentEditStatusCompleted : QmlEnums::AttachmentEditStatusErrored;
}

void QmlGeodatabaseFeatureTable::onAddAttachmentComplete(const Gavlin::AttachmentEditResult& result)
{
  // This also makes a repeated completion harmless to the stored result: the first one moves the
  // status on, and the next returns here.
  if (add_.status != QmlEnums::AttachmentEditStatusInProgress)
    return;
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << result.toString();
  finishAttachmentEdit_(add_, result);
  emit addAttachmentStatusChanged();
}

void QmlGeodatabaseFeatureTable::onUpdateAttachmentComplete(const Gavlin::AttachmentEditResult& result)
{
  if (update_.status != QmlEnums::AttachmentEditStatusInProgress)
    return;
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << result.toString();
  finishAttachmentEdit_(update_, result);
  emit updateAttachmentStatusChanged();
}

void QmlGeodatabaseFeatureTable::onDeleteAttachmentComplete(const Gavlin::AttachmentEditResult& result)
{
  if (delete_.status != QmlEnums::AttachmentEditStatusInProgress)
    return;
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << result.toString();
  finishAttachmentEdit_(delete_, result);
  emit deleteAttachmentStatusChanged();
}

void QmlGeodatabaseFeatureTable::onRetrieveAttachmentComplete(Gavlin::GeodatabaseAttachment* attachment,
                                                              const qint64& attachmentId)
{
  // Only a retrieval of ours takes the attachment; another receiver (an
  // attachment model) may have asked for this one.
  if (retrieveAttachmentStatus_ != QmlEnums::RetrieveAttachmentStatusInProgress)
    return;
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << "attachmentId: " << attachmentId;
  // The attachment is owned here only if the claim succeeds. Two receivers that each put the same
  // pointer into a shared pointer of their own would delete it twice. The status is completed
  // either way.
  if (QmlGeodatabaseAttachment::claimRetrieved(attachment))
    retrievedAttachment_.reset(attachment);
  retrieveAttachmentStatus_ = QmlEnums::RetrieveAttachmentStatusCompleted;
  emit retrieveAttachmentStatusChanged();
}

void QmlGeodatabaseFeatureTable::onRetrieveAttachmentError(const Gavlin::ServiceError& error,
                                                           const qint64& attachmentId)
{
  if (retrieveAttachmentStatus_ != QmlEnums::RetrieveAttachmentStatusInProgress)
    return;
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << "attachmentId: " << attachmentId << error.toJson();
  // Stored before the status is told, as for the other operations, so that a script woken by the
  // signal finds the matching error.
  retrieveAttachmentError_ = error;
  retrieveAttachmentStatus_ = QmlEnums::RetrieveAttachmentStatusErrored;
  emit retrieveAttachmentStatusChanged();
}

QmlAttachmentEditResult* QmlGeodatabaseFeatureTable::addAttachmentResult() const
{
  // Gives a wrapper even before the first add, then around a default result, so the status is what
  // tells whether an answer has arrived.
  return engineOwned(new QmlAttachmentEditResult(add_.result, nullptr));
}

QmlAttachmentEditResult* QmlGeodatabaseFeatureTable::updateAttachmentResult() const
{
  return engineOwned(new QmlAttachmentEditResult(update_.result, nullptr));
}

QmlAttachmentEditResult* QmlGeodatabaseFeatureTable::deleteAttachmentResult() const
{
  return engineOwned(new QmlAttachmentEditResult(delete_.result, nullptr));
}

QmlGeodatabaseAttachment* QmlGeodatabaseFeatureTable::retrieveAttachmentResult() const
{
  // Null until an attachment has been taken over. The wrapper is given the shared pointer and not
  // the bare one, so that no second, separate owner arises.
  return retrievedAttachment_ ? engineOwned(new QmlGeodatabaseAttachment(retrievedAttachment_, nullptr)) : nullptr;
}

// Related records.

void QmlGeodatabaseFeatureTable::queryRelated(const QVariant& query)
{
  if (queryRelatedStatus_ == QmlEnums::QueryRelatedStatusInProgress) {
    qCDebug(QML_FEATURE) << Q_FUNC_INFO
                         << "queryRelated blocked. There is a queryRelated operation currently in progress."
                         << " Please try again when the current operation has completed.";
    return;
  }
  // Set before the query is converted and sent, so that a call made in the meantime is already
  // refused.
  queryRelatedStatus_ = QmlEnums::QueryRelatedStatusInProgress;
  const Gavlin::QueryRelatedRecordsParameters parameters =
      QmlQueryRelatedRecordsParameters::rtQueryRelatedRecordsParameters(query);
  qCDebug(QML_FEATURE) << Q_FUNC_INFO << parameters.toJson();
  if (Gavlin::GeodatabaseFeatureTable* table = rtGeodatabaseFeatureTable())
    table->queryRelated(parameters);
  emit queryRelatedStatusChanged();
}

void QmlGeodatabaseFeatureTable::onQueryRelatedComplete(const QMap<qint64, Gavlin::FeatureResult*>& results)
{
  qCDebug(QML_FEATURE) << Q_FUNC_INFO << results.size();
  // The result wrappers are this table's: the map may be read by no script
  // at all, and an engine frees only what a script has seen. The previous
  // ones go with their results.
  for (const QVariant& previous : qAsConst(relatedResults_))
    if (QObject* wrapper = previous.value<QObject*>())
      wrapper->deleteLater();
  // The old wrappers are only scheduled for deletion, so that a script still working with one can
  // finish. The map has to be emptied at once, as its entries would otherwise point at deleted
  // objects after the next pass of the event loop.
  relatedResults_.clear();
  for (auto it = results.constBegin(); it != results.constEnd(); ++it) {
    // The table hands over bare pointers, and each is put into exactly one shared pointer here.
    // From then on the result is freed when the last holder lets go of it.
    auto* wrapper = new QmlFeatureResult(std::shared_ptr<Gavlin::FeatureResult>(it.value()), this);
    // Map keys for QML are text, so the results for the id 42 are found under "42".
    relatedResults_.insert(QString::number(it.key()), QVariant::fromValue(wrapper));
  }
  queryRelatedStatus_ = QmlEnums::QueryRelatedStatusCompleted;
  emit queryRelatedStatusChanged();
}

void QmlGeodatabaseFeatureTable::onQueryRelatedError(const QString& error)
{
  // Results of an earlier query stay in the map until the next completion replaces them, so the
  // status decides whether the error or the results apply.
  relatedError_ = error;
  queryRelatedStatus_ = QmlEnums::QueryRelatedStatusErrored;
  emit queryRelatedStatusChanged();
}

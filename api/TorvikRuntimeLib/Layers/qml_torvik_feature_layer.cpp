// The held settings are the wrapper's own: the credentials and the feature
// set assigned from QML are copied, and earlier copies stay children of the
// wrapper (a public layer scheduled for deletion may still read them).
// Results are taken into shared pointers only when nothing else owns them;
// one with a Qt parent is copied first.
#include "qml_torvik_feature_layer.h"

#include <TorvikRuntimeLib/CommonTypes/qml_dynamic_layer_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_edit_capabilities.h>
#include <TorvikRuntimeLib/CommonTypes/qml_edit_fields_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_edit_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_layer_relationship.h>
#include <TorvikRuntimeLib/CommonTypes/qml_ownership_based_access_control_for_features.h>
#include <TorvikRuntimeLib/CommonTypes/qml_query.h>
#include <TorvikRuntimeLib/CommonTypes/qml_service_error.h>
#include <TorvikRuntimeLib/CommonTypes/qml_time_extent.h>
#include <TorvikRuntimeLib/CommonTypes/qml_time_info.h>
#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_set_changed.h>
#include <TorvikRuntimeLib/Features/qml_feature_set.h>
#include <TorvikRuntimeLib/Features/qml_feature_template.h>
#include <TorvikRuntimeLib/Features/qml_feature_type.h>
#include <TorvikRuntimeLib/Features/qml_field.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry.h>

#include <qt_api/query.h>
#include <qt_api/time_info.h>
#include <qt_api/user_credentials.h>

namespace {

// The wrapper list of a cache of values: entry i is a new wrapper of a copy
// of value i (a default value outside the cache), owned by the QML engine.
template <typename W, typename V>
struct Value_list {
  // The list refers to the cache itself, not to a snapshot, so the QList must live as long as the
  // owner; the callers pass members of the owner. A list that QML already holds sees the cache
  // being cleared or refilled.
  static QQmlListProperty<W> of(QObject* owner, QList<V>* values)
  {
    return QQmlListProperty<W>(owner, values, &count, &at);
  }
  static int count(QQmlListProperty<W>* list) { return static_cast<QList<V>*>(list->data)->size(); }
  static W* at(QQmlListProperty<W>* list, int index)
  {
    const auto* values = static_cast<QList<V>*>(list->data);
    // An index out of range gives a usable wrapper instead of null: with 3 values, both -1 and 3
    // yield a wrapper of V().
    return QmlObject::engineOwned(new W(index >= 0 && index < values->size() ? values->at(index) : V(), nullptr));
  }
};

// The start rule of the three operations: a second one of a kind while one
// runs is dropped with a debug line.
template <typename Status>
bool start(Status& status, Status inProgress, const char* function, const char* busyText)
{
  // The in-progress value is the one that blocks. After a completed or failed operation, as in the
  // ready state, the next one may begin.
  if (status == inProgress) {
    qCDebug(QML_LAYER) << function << busyText << "Please try again when the current operation has completed.";
    return false;
  }
  // The status is claimed before the caller sends its request, so a handler that runs during that
  // call is not overwritten with "in progress" afterwards. Emitting the status signal is left to
  // the caller.
  status = inProgress;
  return true;
}

// A feature set nothing else owns: the result itself when it has no Qt
// parent, otherwise a copy.
std::shared_ptr<Gavlin::FeatureSet> owned(Gavlin::FeatureSet* result)
{
  // Null gives an empty pointer and a result without a parent is taken as it is. One with a parent
  // would be deleted twice if taken, by the parent and by the shared pointer.
  if (!result || !result->parent())
    return std::shared_ptr<Gavlin::FeatureSet>(result);
  auto copy = std::make_shared<Gavlin::FeatureSet>();
  // The copy is a JSON round trip, so it carries what toJson writes and fromJson reads back.
  copy->fromJson(result->toJson());
  return copy;
}

} // namespace

QmlTorvikFeatureLayer::QmlTorvikFeatureLayer(QObject* parent) : QmlGraphicsLayer(NoLayer{}, parent)
{
  layer_ = new Gavlin::TorvikFeatureLayer(this);
  setupNewRtPtr(layer_);
}

// A layer handed in is only connected; setupNewRtPtr is called for the layers this class makes
// itself. Null is accepted, and connectSignals then skips the layer's own signals.
QmlTorvikFeatureLayer::QmlTorvikFeatureLayer(Gavlin::TorvikFeatureLayer* layer, QObject* parent)
    : QmlGraphicsLayer(NoLayer{}, parent)
{
  layer_ = layer;
  connectSignals();
}

// A layer of another class becomes null in the cast, which gives a wrapper without a layer rather
// than one with a wrongly typed pointer.
QmlTorvikFeatureLayer::QmlTorvikFeatureLayer(Gavlin::Layer* layer, QObject* parent)
    : QmlTorvikFeatureLayer(qobject_cast<Gavlin::TorvikFeatureLayer*>(layer), parent)
{
}

QmlTorvikFeatureLayer::QmlTorvikFeatureLayer(const QVariantMap& properties, QObject* parent)
    : QmlTorvikFeatureLayer(parent)
{
  // The delegated constructor has already made a layer, which is connected before the properties
  // are applied. A setter that rebuilds the layer moves the connections to the new one itself,
  // through reCreate and adoptLayer.
  connectSignals();
  initializeProperties(properties);
}

// layer_ has to be assigned first, because connectSignals finds the layer through it.
void QmlTorvikFeatureLayer::adoptLayer(Gavlin::TorvikFeatureLayer* layer)
{
  layer_ = layer;
  setupNewRtPtr(layer);
  connectSignals();
}

void QmlTorvikFeatureLayer::connectSignals()
{
  qCDebug(QML_LAYER) << Q_FUNC_INFO;
  if (Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer()) {
    using L = Gavlin::TorvikFeatureLayer;
    using W = QmlTorvikFeatureLayer;
    // connectSignals can run more than once for the same layer, and a unique connection refuses
    // the repeat. With a double connection a parentless result would reach its handler twice, and
    // two unrelated shared pointers would each delete it.
    connect(layer, &L::queryFeaturesComplete, this, &W::onQueryFeaturesComplete, Qt::UniqueConnection);
    connect(layer, &L::queryRelatedRecordsComplete, this, &W::onQueryRelatedRecordsComplete, Qt::UniqueConnection);
    connect(layer, &L::selectFeaturesComplete, this, &W::onSelectFeaturesComplete, Qt::UniqueConnection);
    connect(layer, &L::queryFeaturesError, this, &W::onQueryFeaturesError, Qt::UniqueConnection);
    connect(layer, &L::queryRelatedRecordsError, this, &W::onQueryRelatedRecordsError, Qt::UniqueConnection);
    connect(layer, &L::selectFeaturesError, this, &W::onSelectFeaturesError, Qt::UniqueConnection);
  }
  QmlGraphicsLayer::connectSignals();
}

void QmlTorvikFeatureLayer::disconnectSignals()
{
  qCDebug(QML_LAYER) << Q_FUNC_INFO;
  if (Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer()) {
    using L = Gavlin::TorvikFeatureLayer;
    using W = QmlTorvikFeatureLayer;
    // These pairs must match the ones in connectSignals. A pair left out here would let a layer
    // that is being replaced go on changing this wrapper's results and statuses.
    disconnect(layer, &L::queryFeaturesComplete, this, &W::onQueryFeaturesComplete);
    disconnect(layer, &L::queryRelatedRecordsComplete, this, &W::onQueryRelatedRecordsComplete);
    disconnect(layer, &L::selectFeaturesComplete, this, &W::onSelectFeaturesComplete);
    disconnect(layer, &L::queryFeaturesError, this, &W::onQueryFeaturesError);
    disconnect(layer, &L::queryRelatedRecordsError, this, &W::onQueryRelatedRecordsError);
    disconnect(layer, &L::selectFeaturesError, this, &W::onSelectFeaturesError);
  }
  QmlGraphicsLayer::disconnectSignals();
}

// Rebuilding.

bool QmlTorvikFeatureLayer::canRecreate() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  // Being on a map rules out a rebuild whatever the status is: an errored layer can be replaced
  // while it is off the map, but not while it is on one.
  if (!layer || layer->map())
    return false;
  return layer->status() == Gavlin::LayerStatusUninitialized || layer->status() == Gavlin::LayerStatusErrored;
}

// True means that the caller has to stop. The setters ask before they store the new value, so a
// refused change leaves the held value and the layer as they were and emits nothing.
bool QmlTorvikFeatureLayer::refuseRecreate(const char* function, const QString& text) const
{
  if (canRecreate())
    return false;
  qCCritical(QML_LAYER) << function << text;
  return true;
}

// Replaces the layer by one built from the held values. Callers must have passed refuseRecreate
// and stored their new value first, since the constructor arguments are read from the members
// here.
void QmlTorvikFeatureLayer::reCreate()
{
  // Disconnecting needs the old layer in layer_, so it comes before the pointer is cleared. From
  // here on a late answer from the old layer no longer reaches the handlers.
  disconnectSignals();
  releaseLayer(rtTorvikFeatureLayer());
  layer_ = nullptr;

  const auto mode = static_cast<Gavlin::RenderingMode>(renderingMode_);
  Gavlin::TorvikFeatureLayer* layer = nullptr;
  // A layer definition takes precedence over the URL: with both held, the URL is not used. A
  // feature collection counts only together with a definition.
  if (layerDefinition_.isEmpty()) {
    layer = new Gavlin::TorvikFeatureLayer(url_, credentials_, mode, useAdvancedSymbology_, maxAllowableOffset_, this);
  } else if (featureCollection_) {
    layer = new Gavlin::TorvikFeatureLayer(layerDefinition_, featureCollection_,
                                           static_cast<Gavlin::QueryMode>(operationMode_), this);
  } else {
    layer = new Gavlin::TorvikFeatureLayer(this);
    // A failure is logged and the new layer is adopted all the same, so layer_ is not left null
    // and another definition can be assigned while canRecreate still allows it.
    if (!layer->createFromLayerDefinition(layerDefinition_, mode))
      qCCritical(QML_LAYER) << Q_FUNC_INFO << "Failed to initialize TorvikFeatureLayer from layerDefinition"
                            << layerDefinition_;
  }
  adoptLayer(layer);
  // Requests sent to the old layer can no longer report back. A status left at "in progress" would
  // make start() refuse that kind of operation from now on.
  resetStatus();
  // The description of the old layer is no guide to the new one's.
  fields_.clear();
  // The list accessors ask the layer only when their cache is empty, so clearing is what makes
  // them turn to the new layer.
  types_.clear();
  templates_.clear();
  relationships_.clear();
  // These are bare pointers to graphics obtained from the layer that was just released, so they
  // must not be used again.
  selection_.clear();
  resetGraphicsList();
  resetLegend();
}

void QmlTorvikFeatureLayer::resetStatus()
{
  selectStatus_ = QmlEnums::SelectFeaturesStatusReady;
  queryStatus_ = QmlEnums::QueryFeaturesStatusReady;
  relatedStatus_ = QmlEnums::QueryRelatedRecordsStatusReady;
}

void QmlTorvikFeatureLayer::setUrl(const QString& url)
{
  if (refuseRecreate(Q_FUNC_INFO, QStringLiteral("Layer is already initialized, URL cannot be changed ") + url))
    return;
  qCDebug(QML_LAYER) << Q_FUNC_INFO << url;
  // The order matters: reCreate reads url_, and the signal comes last so that a slot reading the
  // layer already meets the new one.
  url_ = url;
  reCreate();
  emit urlChanged();
}

void QmlTorvikFeatureLayer::setLayerDefinition(const QString& definition)
{
  if (refuseRecreate(Q_FUNC_INFO,
                     QStringLiteral("Layer is already initialized, layerDefinition cannot be changed ") + definition))
    return;
  qCDebug(QML_LAYER) << Q_FUNC_INFO << definition;
  // An empty definition is accepted and sends reCreate back to building the layer from the URL.
  layerDefinition_ = definition;
  reCreate();
  emit layerDefinitionChanged();
}

QmlUserCredentials* QmlTorvikFeatureLayer::credentials() const
{
  return credentials_ ? engineOwned(new QmlUserCredentials(credentials_, nullptr)) : nullptr;
}

void QmlTorvikFeatureLayer::setCredentials(QmlUserCredentials* credentials)
{
  // Null, or a wrapper without credentials, is ignored without a message, so assigning null from
  // QML does not remove credentials that are already held.
  if (!credentials || !credentials->rtUserCredentials())
    return;
  if (refuseRecreate(Q_FUNC_INFO, QStringLiteral("Layer is already initialized, credentials cannot be changed")))
    return;
  qCDebug(QML_LAYER) << Q_FUNC_INFO;
  credentials_ = credentials->rtUserCredentials()->clone(this);
  reCreate();
  emit credentialsChanged();
}

QmlFeatureSet* QmlTorvikFeatureLayer::featureCollection() const
{
  return featureCollection_ ? engineOwned(new QmlFeatureSet(featureCollection_, nullptr)) : nullptr;
}

void QmlTorvikFeatureLayer::setFeatureCollection(QmlFeatureSet* featureSet)
{
  if (!featureSet || !featureSet->rtFeatureSet())
    return;
  if (refuseRecreate(Q_FUNC_INFO, QStringLiteral("Layer is already initialized, feature collection cannot be changed")))
    return;
  qCDebug(QML_LAYER) << Q_FUNC_INFO;
  // The held set is a separate object with this wrapper as its parent, so later changes to the set
  // assigned in QML do not reach it.
  featureCollection_ = new Gavlin::FeatureSet(this);
  featureCollection_->fromJson(featureSet->rtFeatureSet()->toJson());
  reCreate();
  emit featureCollectionChanged();
}

void QmlTorvikFeatureLayer::setRenderingMode(QmlEnums::RenderingMode mode)
{
  // reCreate casts the held mode to the runtime's enumeration without a check, so a number outside
  // the enumeration has to be turned away here, before it is stored.
  if (!isQmlEnumValue(mode)) {
    qCWarning(QML_LAYER) << Q_FUNC_INFO << "Invalid rendering mode:" << static_cast<int>(mode);
    return;
  }
  if (refuseRecreate(Q_FUNC_INFO, QStringLiteral("Layer is already initialized, RenderingMode cannot be changed ") +
                                      QString::number(mode)))
    return;
  qCDebug(QML_LAYER) << Q_FUNC_INFO << mode;
  renderingMode_ = mode;
  reCreate();
  emit renderingModeChanged();
}

// Settings of the public layer.

bool QmlTorvikFeatureLayer::useAdvancedSymbology() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  // This is the layer's own value, not the held one. The two can differ after the layer has
  // refused a change in setUseAdvancedSymbology.
  return layer && layer->useAdvancedSymbology();
}

void QmlTorvikFeatureLayer::setUseAdvancedSymbology(bool value)
{
  // Kept even if the layer refuses it below, because reCreate passes the held value to the next
  // layer it builds from the URL.
  useAdvancedSymbology_ = value;
  if (Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer()) {
    try {
      // The layer may throw here. The exception is turned into a warning because this setter is
      // called from Qt's property system, and Qt does not support exceptions passing through its
      // own code.
      layer->setUseAdvancedSymbology(value);
    } catch (const Gavlin::Exception& e) {
      qCWarning(QML_LAYER) << Q_FUNC_INFO << e.what();
    }
  }
  emit useAdvancedSymbologyChanged();
}

int QmlTorvikFeatureLayer::bufferFactor() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  return layer ? layer->bufferFactor() : 0;
}

void QmlTorvikFeatureLayer::setBufferFactor(int factor)
{
  setChanged(this, rtTorvikFeatureLayer(), factor, &Gavlin::TorvikFeatureLayer::bufferFactor,
             &Gavlin::TorvikFeatureLayer::setBufferFactor, &QmlTorvikFeatureLayer::bufferFactorChanged);
}

QString QmlTorvikFeatureLayer::definitionExpression() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  return layer ? layer->definitionExpression() : QString();
}

void QmlTorvikFeatureLayer::setDefinitionExpression(const QString& expression)
{
  setChanged(this, rtTorvikFeatureLayer(), expression, &Gavlin::TorvikFeatureLayer::definitionExpression,
             &Gavlin::TorvikFeatureLayer::setDefinitionExpression, &QmlTorvikFeatureLayer::definitionExpressionChanged);
}

bool QmlTorvikFeatureLayer::isDefaultZEnabled() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  return layer && layer->isDefaultZEnabled();
}

bool QmlTorvikFeatureLayer::hasM() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  return layer && layer->hasM();
}

double QmlTorvikFeatureLayer::defaultZ() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  return layer ? layer->defaultZ() : 0.0;
}

bool QmlTorvikFeatureLayer::isTable() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  return layer && layer->isTable();
}

bool QmlTorvikFeatureLayer::isEditable() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  return layer && layer->isEditable();
}

bool QmlTorvikFeatureLayer::isAllowGeometryUpdates() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  return layer && layer->isAllowGeometryUpdates();
}

bool QmlTorvikFeatureLayer::isTimeAware() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  return layer && layer->isTimeAware();
}

double QmlTorvikFeatureLayer::maxAllowableOffset() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  // Without a layer the held value is returned, so an offset assigned earlier still reads back.
  return layer ? layer->maxAllowableOffset() : maxAllowableOffset_;
}

void QmlTorvikFeatureLayer::setMaxAllowableOffset(double offset)
{
  // Stored as well as passed on: the running layer takes it now, and a layer later built from the
  // URL gets it through its constructor.
  maxAllowableOffset_ = offset;
  if (Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer())
    layer->setMaxAllowableOffset(offset);
  emit maxAllowableOffsetChanged();
}

QmlTimeExtent* QmlTorvikFeatureLayer::timeInterval() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  Gavlin::TimeExtent* interval = layer ? layer->timeInterval() : nullptr;
  return interval ? engineOwned(new QmlTimeExtent(interval, nullptr)) : nullptr;
}

void QmlTorvikFeatureLayer::setTimeInterval(QmlTimeExtent* interval)
{
  // Null draws a warning but does not end the call; it is passed on to the layer like any other
  // value.
  if (!interval)
    setPropertyNullWarning(QStringLiteral("timeInterval"));
  if (Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer())
    layer->setTimeInterval(interval ? interval->rtTimeExtent() : nullptr);
  emit timeIntervalChanged();
}

QmlTimeExtent* QmlTorvikFeatureLayer::timeExtent() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  Gavlin::TimeExtent* extent = layer ? layer->timeExtent() : nullptr;
  return extent ? getWrapper<Gavlin::TimeExtent, QmlTimeExtent>(extent, nullptr) : nullptr;
}

QmlTimeInfo* QmlTorvikFeatureLayer::timeInfo() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  Gavlin::TimeInfo* info = layer ? layer->timeInfo() : nullptr;
  return info ? getWrapper<Gavlin::TimeInfo, QmlTimeInfo>(info, nullptr) : nullptr;
}

QStringList QmlTorvikFeatureLayer::outFields() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  return layer ? layer->outFields() : QStringList();
}

void QmlTorvikFeatureLayer::setOutFields(const QStringList& fields)
{
  setChanged(this, rtTorvikFeatureLayer(), fields, &Gavlin::TorvikFeatureLayer::outFields,
             &Gavlin::TorvikFeatureLayer::setOutFields, &QmlTorvikFeatureLayer::outFieldsChanged);
}

QmlEnums::GeometryType QmlTorvikFeatureLayer::geometryType() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  // Without a layer the answer is the general Geometry value. The cast carries the number over
  // unchanged, so both enumerations must keep the same numbering.
  return static_cast<QmlEnums::GeometryType>(layer ? layer->geometryType() : Gavlin::GeometryType::Geometry);
}

QmlEnums::QueryMode QmlTorvikFeatureLayer::operationMode() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  // The layer's mode wins while there is a layer. The held one is the fallback, and it is also
  // what reCreate gives to a layer built from a feature collection.
  return layer ? static_cast<QmlEnums::QueryMode>(layer->operationMode()) : operationMode_;
}

void QmlTorvikFeatureLayer::setOperationMode(QmlEnums::QueryMode mode)
{
  operationMode_ = mode;
  if (Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer())
    layer->setOperationMode(static_cast<Gavlin::QueryMode>(mode));
  emit operationModeChanged();
}

QString QmlTorvikFeatureLayer::displayField() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  return layer ? layer->displayField() : QString();
}

QString QmlTorvikFeatureLayer::objectIdField() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  return layer ? layer->objectIdField() : QString();
}

QString QmlTorvikFeatureLayer::typeIdField() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  return layer ? layer->typeIdField() : QString();
}

QString QmlTorvikFeatureLayer::capabilities() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  return layer ? layer->capabilities() : QString();
}

QmlOwnershipBasedAccessControlForFeatures* QmlTorvikFeatureLayer::ownershipBasedAccessControlForFeatures() const
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  // Not null even without a layer: a default value is wrapped then, so QML can read its properties
  // without a test.
  return engineOwned(new QmlOwnershipBasedAccessControlForFeatures(
      layer ? layer->ownershipBasedAccessControlForFeatures() : Gavlin::OwnershipBasedAccessControlForFeatures(),
      nullptr));
}

// The description lists.

QQmlListProperty<QmlField> QmlTorvikFeatureLayer::fields()
{
  // Empty stands for "not asked yet". A layer read before it has its description gives an empty
  // list and is asked again at the next read; once there are entries they are kept until reCreate
  // clears them. A layer that really has no fields is simply asked each time.
  if (fields_.isEmpty())
    if (const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer())
      fields_ = layer->fields();
  qCDebug(QML_LAYER) << Q_FUNC_INFO << "count=" << fields_.size();
  return Value_list<QmlField, Gavlin::Field>::of(this, &fields_);
}

QQmlListProperty<QmlFeatureType> QmlTorvikFeatureLayer::types()
{
  // The same fill-when-empty rule as in fields(): a non-empty cache is not compared with the layer
  // again.
  if (types_.isEmpty())
    if (const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer())
      types_ = layer->types();
  qCDebug(QML_LAYER) << Q_FUNC_INFO << "count=" << types_.size();
  return Value_list<QmlFeatureType, Gavlin::FeatureType>::of(this, &types_);
}

QQmlListProperty<QmlFeatureTemplate> QmlTorvikFeatureLayer::templates()
{
  if (templates_.isEmpty())
    if (const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer())
      templates_ = layer->templates();
  qCDebug(QML_LAYER) << Q_FUNC_INFO << "count=" << templates_.size();
  return Value_list<QmlFeatureTemplate, Gavlin::FeatureTemplate>::of(this, &templates_);
}

QQmlListProperty<QmlLayerRelationship> QmlTorvikFeatureLayer::relationships()
{
  // Filled like the other caches, but read through callbacks of QmlLayerRelationship. They receive
  // the address of relationships_ as a void pointer, so the member's type must be the one they
  // cast to; the compiler cannot check this.
  if (relationships_.isEmpty())
    if (const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer())
      relationships_ = layer->relationships();
  qCDebug(QML_LAYER) << Q_FUNC_INFO << "count=" << relationships_.size();
  return QQmlListProperty<QmlLayerRelationship>(this, &relationships_, &QmlLayerRelationship::listCount,
                                                &QmlLayerRelationship::listAt);
}

// Results and errors.

QmlFeatureSet* QmlTorvikFeatureLayer::selectFeaturesResult() const
{
  // Null until a selection has delivered a set. A later failure does not clear it, so the status,
  // not the presence of a result, tells how the latest operation ended.
  return selectResult_ ? engineOwned(new QmlFeatureSet(selectResult_, nullptr)) : nullptr;
}

QmlFeatureSet* QmlTorvikFeatureLayer::queryFeaturesResult() const
{
  return queryResult_ ? engineOwned(new QmlFeatureSet(queryResult_, nullptr)) : nullptr;
}

QmlRelatedRecordSet* QmlTorvikFeatureLayer::queryRelatedRecordsResult() const
{
  return relatedResult_ ? engineOwned(new QmlRelatedRecordSet(relatedResult_, nullptr)) : nullptr;
}

QmlServiceError* QmlTorvikFeatureLayer::selectFeaturesError() const
{
  // Always an object, even before any failure. A later success does not reset the stored error, so
  // it is meaningful only while the status is "errored".
  return engineOwned(new QmlServiceError(selectError_, nullptr));
}

QmlServiceError* QmlTorvikFeatureLayer::queryFeaturesError() const
{
  return engineOwned(new QmlServiceError(queryError_, nullptr));
}

QmlServiceError* QmlTorvikFeatureLayer::queryRelatedRecordsError() const
{
  return engineOwned(new QmlServiceError(relatedError_, nullptr));
}

// Operations.

void QmlTorvikFeatureLayer::selectFeatures(const QVariant& query, QmlEnums::SelectionMethod method)
{
  // Each kind of operation has its own status, so a selection, a query and a related-records query
  // may run at the same time; only two of the same kind exclude each other.
  if (!start(selectStatus_, QmlEnums::SelectFeaturesStatusInProgress, Q_FUNC_INFO,
             "selectFeatures blocked. There is a selectFeatures operation currently in progress."))
    return;
  if (Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer())
    layer->selectFeatures(QmlQuery::rtQuery(query), static_cast<Gavlin::SelectionMethod>(method));
  emit selectFeaturesStatusChanged();
}

void QmlTorvikFeatureLayer::queryFeatures(const QVariant& query)
{
  if (!start(queryStatus_, QmlEnums::QueryFeaturesStatusInProgress, Q_FUNC_INFO,
             "queryFeatures blocked. There is a queryFeatures operation currently in progress."))
    return;
  if (Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer())
    layer->queryFeatures(QmlQuery::rtQuery(query));
  emit queryFeaturesStatusChanged();
}

void QmlTorvikFeatureLayer::queryRelatedRecords(const QList<int>& objectIds, int relationshipId,
                                                const QStringList& outFields, bool returnGeometry)
{
  if (!start(relatedStatus_, QmlEnums::QueryRelatedRecordsStatusInProgress, Q_FUNC_INFO,
             "queryRelatedRecords blocked. There is a queryRelatedRecords operation currently in progress."))
    return;
  if (Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer())
    layer->queryRelatedRecords(objectIds, relationshipId, outFields, returnGeometry);
  emit queryRelatedRecordsStatusChanged();
}

void QmlTorvikFeatureLayer::onSelectFeaturesComplete(Gavlin::FeatureSet* result)
{
  // The result and the status are both in place before the signal goes out, so a slot that reacts
  // to the status finds the new set. The set from the previous selection is released by this
  // assignment.
  selectResult_ = owned(result);
  selectStatus_ = QmlEnums::SelectFeaturesStatusCompleted;
  emit selectFeaturesStatusChanged();
}

void QmlTorvikFeatureLayer::onQueryFeaturesComplete(Gavlin::FeatureSet* result)
{
  queryResult_ = owned(result);
  queryStatus_ = QmlEnums::QueryFeaturesStatusCompleted;
  emit queryFeaturesStatusChanged();
}

// Taking a set that has a Qt parent would give it two owners, and both would delete it. A null
// result empties the held pointer.
void QmlTorvikFeatureLayer::onQueryRelatedRecordsComplete(Gavlin::RelatedRecordSet* result)
{
  // A related-records set cannot be copied: one with an owner is not taken.
  if (result && result->parent())
    qCWarning(QML_LAYER) << Q_FUNC_INFO << "The related records belong to another object";
  else
    relatedResult_.reset(result);
  relatedStatus_ = QmlEnums::QueryRelatedRecordsStatusCompleted;
  emit queryRelatedRecordsStatusChanged();
}

void QmlTorvikFeatureLayer::onSelectFeaturesError(const Gavlin::ServiceError& error)
{
  // The error arrives by reference and may not outlive the signal, so its value is stored. The
  // result of an earlier selection is left alone.
  selectError_ = error;
  selectStatus_ = QmlEnums::SelectFeaturesStatusErrored;
  emit selectFeaturesStatusChanged();
}

void QmlTorvikFeatureLayer::onQueryFeaturesError(const Gavlin::ServiceError& error)
{
  queryError_ = error;
  queryStatus_ = QmlEnums::QueryFeaturesStatusErrored;
  emit queryFeaturesStatusChanged();
}

void QmlTorvikFeatureLayer::onQueryRelatedRecordsError(const Gavlin::ServiceError& error)
{
  relatedError_ = error;
  relatedStatus_ = QmlEnums::QueryRelatedRecordsStatusErrored;
  emit queryRelatedRecordsStatusChanged();
}

// Graphics and editing.

void QmlTorvikFeatureLayer::refresh()
{
  if (Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer())
    layer->refresh();
}

void QmlTorvikFeatureLayer::requery()
{
  if (Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer())
    layer->requery();
}

void QmlTorvikFeatureLayer::clearSelection()
{
  if (Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer())
    layer->clearSelection();
}

void QmlTorvikFeatureLayer::clearFeatures()
{
  if (Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer())
    layer->clearFeatures();
  // Reset after the layer has dropped its features, so that the wrapper's graphics list is not
  // left describing the ones just removed.
  resetGraphicsList();
}

void QmlTorvikFeatureLayer::setDynamicLayerInfo(QmlDynamicLayerInfo* info)
{
  Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  // Null is ignored here, not passed on, so this call cannot be used to take a setting back.
  if (!layer || !info)
    return;
  try {
    layer->setDynamicLayerInfo(info->rtDynamicLayerInfo());
  } catch (const Gavlin::Exception& e) {
    qCWarning(QML_LAYER) << Q_FUNC_INFO << e.what();
  }
}

// Created features are new and belong to QML alone: not cached, so that no
// later look-up hands out the same wrapper.
QmlGraphic* QmlTorvikFeatureLayer::engineOwnedGraphic(Gavlin::Graphic* graphic)
{
  if (!graphic)
    return nullptr;
  auto* wrapper = new QmlGraphic(graphic, nullptr);
  // The graphic becomes a child of its wrapper, so it is deleted along with the wrapper when the
  // engine collects it. Without this step the graphic would be left with no owner.
  graphic->setParent(wrapper);
  return engineOwned(wrapper);
}

QmlGraphic* QmlTorvikFeatureLayer::createFeatureWithTemplate(QmlFeatureTemplate* featureTemplate, QmlGeometry* geometry)
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  // All three are needed, because the call below dereferences them. A null answer from the layer
  // itself is caught in engineOwnedGraphic.
  if (!layer || !featureTemplate || !geometry)
    return nullptr;
  return engineOwnedGraphic(layer->createFeatureWithTemplate(featureTemplate->value(), geometry->rtGeometry()));
}

QmlGraphic* QmlTorvikFeatureLayer::createFeatureWithType(QmlFeatureType* featureType, QmlGeometry* geometry)
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  if (!layer || !featureType || !geometry)
    return nullptr;
  return engineOwnedGraphic(layer->createFeatureWithType(featureType->value(), geometry->rtGeometry()));
}

QmlEditCapabilities* QmlTorvikFeatureLayer::editCapabilities(const QVariant& graphic)
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  // Serves as a temporary parent: a graphic that has to be made from a QML map becomes its child
  // and is destroyed with it at the end of the function. The result may therefore hold only
  // values, here three flags, and no pointer to the graphic.
  QObject made;
  Gavlin::Graphic* runtime = QmlGraphic::rtGraphic(graphic, &made);
  const Gavlin::EditCapabilities capabilities = layer ? layer->editCapabilities(runtime) : Gavlin::EditCapabilities();
  return engineOwned(
      new QmlEditCapabilities(capabilities.canCreate, capabilities.canDelete, capabilities.canUpdate, nullptr));
}

QmlEditFieldsInfo* QmlTorvikFeatureLayer::editFieldsInfo()
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  return engineOwned(new QmlEditFieldsInfo(layer ? layer->editFieldsInfo() : Gavlin::EditFieldsInfo(), nullptr));
}

QmlEditInfo* QmlTorvikFeatureLayer::editInfo(const QVariant& graphic, QmlEnums::ActionType action)
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  // Again the short-lived parent for a graphic made from a map. It must be declared before the
  // look-up and live until the layer has answered, which the return statement below still
  // respects.
  QObject made;
  Gavlin::Graphic* runtime = QmlGraphic::rtGraphic(graphic, &made);
  return engineOwned(new QmlEditInfo(
      layer ? layer->editInfo(runtime, static_cast<Gavlin::ActionType>(action)) : Gavlin::EditInfo(), nullptr));
}

int QmlTorvikFeatureLayer::addSelectedGraphic(const QVariant& graphic)
{
  Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  // The missing layer is reported by a negative number, the same sign by which the layer refuses a
  // graphic, so QML needs one test for both.
  if (!layer)
    return -1;
  // A graphic made here from a map is the layer's once it takes it.
  Gavlin::Graphic* runtime = QmlGraphic::rtGraphic(graphic, this);
  const qint64 id = layer->addSelectedGraphic(runtime);
  // A negative id means that the layer did not take the graphic. One made here would otherwise
  // stay a child of this wrapper for the wrapper's whole life, adding up with each refused call;
  // the parent test spares a graphic that belongs to something else.
  if (id < 0 && runtime && runtime->parent() == this)
    delete runtime;
  resetGraphicsList();
  return static_cast<int>(id);
}

QQmlListProperty<QmlGraphic> QmlTorvikFeatureLayer::selectedFeatures()
{
  const Gavlin::TorvikFeatureLayer* layer = rtTorvikFeatureLayer();
  // Read anew at each access, unlike fields(), because the selection changes while the layer is in
  // use. The list refers to the member, so a new read also changes what a list handed out earlier
  // shows.
  selection_ = layer ? layer->selectedFeatures() : QList<Gavlin::Graphic*>();
  qCDebug(QML_LAYER) << Q_FUNC_INFO << "count=" << selection_.size();
  return QQmlListProperty<QmlGraphic>(this, &selection_, &QmlGraphic::listCount, &selectedAt);
}

QmlGraphic* QmlTorvikFeatureLayer::selectedAt(QQmlListProperty<QmlGraphic>* list, int index)
{
  const auto* graphics = static_cast<const QList<Gavlin::Graphic*>*>(list->data);
  // The selection may have shrunk since the engine asked for the count, so an index past the end
  // gives null here. With 2 graphics selected, index 2 is already out of range.
  if (index < 0 || index >= graphics->size())
    return nullptr;
  return getWrapper<Gavlin::Graphic, QmlGraphic>(graphics->at(index), nullptr);
}

// A table assigned from QML replaces the public layer: the old one leaves
// the map, its settings are read, it is deleted later (when it was this
// wrapper's), and the new one takes the settings and the old place in the
// map. The renderer goes over as a copy owned by the new layer, since the
// old layer may own the one it holds.
#include "qml_feature_layer.h"
#include "qml_layer_label_classes.h"

#include <TorvikRuntimeLib/CommonTypes/qml_query.h>
#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_set_changed.h>
#include <TorvikRuntimeLib/Features/qml_feature.h>
#include <TorvikRuntimeLib/Features/qml_feature_iterator.h>
#include <TorvikRuntimeLib/Features/qml_feature_table.h>
#include <TorvikRuntimeLib/Map/qml_map.h>
#include <TorvikRuntimeLib/Symbology/qml_renderer.h>
#include <TorvikRuntimeLib/Symbology/qml_renderer_factory.h>
#include <TorvikRuntimeUtilityLib/Utility/utility.h>

#include <qt_api/feature.h>
#include <qt_api/geometry/geometry_engine.h>
#include <qt_api/map.h>
#include <qt_api/query.h>
#include <qt_api/symbols/renderer.h>

#include <memory>

// The wrapper starts with a public layer that has no table yet. Settings written before
// featureTable therefore have a layer to land in, and createFeatureLayer carries them over to the
// next one.
QmlFeatureLayer::QmlFeatureLayer(QObject* parent) : QmlLayer(parent) { adoptLayer(new Gavlin::FeatureLayer(this)); }

// For a layer made elsewhere: it is not made a child of the wrapper and does not go through
// setupNewRtPtr; only its signals are connected.
QmlFeatureLayer::QmlFeatureLayer(Gavlin::FeatureLayer* layer, QObject* parent) : QmlLayer(parent), layer_(layer)
{
  connectSignals();
}

// The cast gives null for a null layer and for a layer of another kind. The wrapper then holds
// nothing, its getters answer defaults and its setters change nothing.
QmlFeatureLayer::QmlFeatureLayer(Gavlin::Layer* layer, QObject* parent)
    : QmlFeatureLayer(qobject_cast<Gavlin::FeatureLayer*>(layer), parent)
{
}

// Delegates first, so the public layer exists before the properties are written to it.
QmlFeatureLayer::QmlFeatureLayer(const QVariantMap& properties, QObject* parent) : QmlFeatureLayer(parent)
{
  initializeProperties(properties);
}

// The cached features are also Qt children of this wrapper. Deleting them here takes them off its
// child list, so the QObject destructor does not meet them again.
QmlFeatureLayer::~QmlFeatureLayer() { clearSelectionCache(); }

// layer_ must be set before the other steps: connectSignals looks the layer up through
// rtFeatureLayer, and so does the callback that applyAgain uses to hand over the label classes.
void QmlFeatureLayer::adoptLayer(Gavlin::FeatureLayer* layer)
{
  layer_ = layer;
  setupNewRtPtr(layer);
  connectSignals();
  // A new public layer takes the classes QML gave the old one.
  if (label_classes_)
    label_classes_->applyAgain();
}

void QmlFeatureLayer::connectSignals()
{
  QmlLayer::connectSignals();
  // The unique connection keeps a second call for the same layer from doubling selectionChanged.
  // Qt can only do this for member function slots, so a lambda in its place would lose the check.
  if (Gavlin::FeatureLayer* layer = rtFeatureLayer())
    connect(layer, &Gavlin::FeatureLayer::selectedFeaturesChanged, this, &QmlFeatureLayer::selectionChanged,
            Qt::UniqueConnection);
}

// Must run while layer_ still points at the layer to let go of, since that is where the layer is
// looked up.
void QmlFeatureLayer::disconnectSignals()
{
  QmlLayer::disconnectSignals();
  if (Gavlin::FeatureLayer* layer = rtFeatureLayer())
    disconnect(layer, &Gavlin::FeatureLayer::selectedFeaturesChanged, this, &QmlFeatureLayer::selectionChanged);
}

// The table and the rebuild.

QmlFeatureTable* QmlFeatureLayer::featureTable()
{
  // Made on the first read when the layer came with its table, then kept. A table assigned from
  // QML is already in table_ and comes back as the same wrapper.
  if (!table_)
    if (Gavlin::FeatureLayer* layer = rtFeatureLayer())
      table_ = QmlFeatureTableFactory::create(layer->featureTable(), nullptr);
  return table_;
}

void QmlFeatureLayer::setFeatureTable(QmlFeatureTable* table)
{
  qCDebug(QML_LAYER) << Q_FUNC_INFO << table;
  // Null is ignored without a signal: a table can be replaced but not taken away.
  if (!table)
    return;
  // Set before the rebuild, which reads it. There is no test for an equal table, so assigning the
  // same one again also builds a new public layer and drops the cached selection.
  table_ = table;
  createFeatureLayer();
  emit featureTableChanged();
}

namespace {

// What a feature layer shows besides its rows, read from the layer a new
// one replaces.
struct Display_settings {
  explicit Display_settings(const Gavlin::FeatureLayer& layer)
      : visible(layer.visible()), opacity(layer.opacity()), selectionColor(layer.selectionColor()),
        labels(layer.isEnableLabels()), definitionExpression(layer.definitionExpression()), name(layer.name()),
        description(layer.description()), minScale(layer.minScale()), maxScale(layer.maxScale()),
        thumbnail(layer.thumbnail()), credentials(layer.credentials())
  {
    // A layer may have no renderer; the pointer then stays null and createFeatureLayer leaves the
    // new layer's own in place.
    if (Gavlin::Renderer* current = layer.renderer())
      renderer.reset(current->clone());
  }

  bool visible;
  double opacity;
  QColor selectionColor;
  bool labels;
  QString definitionExpression;
  QString name;
  QString description;
  double minScale;
  double maxScale;
  QImage thumbnail;
  Gavlin::UserCredentials* credentials;
  // Owns the copy until createFeatureLayer hands it to the new layer; if it is never handed over,
  // it is freed with the settings.
  std::unique_ptr<Gavlin::Renderer> renderer;
};

} // namespace

// Needs both a table and a present layer, so a wrapper around nothing stays that way even when
// given a table. The order matters: read the settings, leave the map, let go of the old layer,
// make the new one, fill it, go back into the map, and set the name last.
void QmlFeatureLayer::createFeatureLayer()
{
  qCDebug(QML_LAYER) << Q_FUNC_INFO << table_.data();
  Gavlin::FeatureLayer* old = rtFeatureLayer();
  if (!table_ || !old)
    return;

  // Read while the old layer is still in the map: leaving it drops its core
  // layer, and the name with it.
  Display_settings settings(*old);
  // An index of -1 means there is no map or the layer is not in it, and then both the removal and
  // the insertion are skipped. Otherwise the index stays valid: a layer at 2 of five is removed,
  // the later ones move down, and inserting at 2 puts them back where they were.
  QmlMap* mapElement = map();
  const int index = mapElement ? mapElement->layerIndex(old) : -1;
  if (index != -1)
    mapElement->rtMap()->removeLayer(index);
  // Comes before the release and before layer_ is cleared: the old layer can still be found, and
  // nothing it signals on its way out reaches QML through this wrapper.
  disconnectSignals();
  releaseLayer(old);
  layer_ = nullptr;
  // The cached features came from the old layer's selection, which the new layer does not take
  // over.
  clearSelectionCache();

  // Made as a child of this wrapper and bound to the table at once. adoptLayer also connects it
  // and gives it the label classes again.
  adoptLayer(new Gavlin::FeatureLayer(table_->rtFeatureTable(), this));
  Gavlin::FeatureLayer* layer = layer_;
  // Each setting is compared with what the new layer starts with. An opacity of 0.5 is written and
  // signalled if the new layer starts at 1.0; an old value of 1.0 would do neither.
  setChanged(this, layer, settings.visible, &Gavlin::Layer::visible, &Gavlin::Layer::setVisible,
             &QmlFeatureLayer::visibleChanged);
  setChanged(this, layer, settings.opacity, &Gavlin::Layer::opacity, &Gavlin::Layer::setOpacity,
             &QmlFeatureLayer::opacityChanged);
  setChanged(this, layer, settings.selectionColor, &Gavlin::FeatureLayer::selectionColor,
             &Gavlin::FeatureLayer::setSelectionColor, &QmlFeatureLayer::selectionColorChanged);
  setChanged(this, layer, settings.description, &Gavlin::Layer::description, &Gavlin::Layer::setDescription,
             &QmlFeatureLayer::descriptionChanged);
  setChanged(this, layer, settings.minScale, &Gavlin::Layer::minScale, &Gavlin::Layer::setMinScale,
             &QmlFeatureLayer::minScaleChanged);
  setChanged(this, layer, settings.maxScale, &Gavlin::Layer::maxScale, &Gavlin::Layer::setMaxScale,
             &QmlFeatureLayer::maxScaleChanged);
  // A null image is not passed on, so whatever thumbnail the new layer has stays.
  if (!settings.thumbnail.isNull()) {
    layer->setThumbnail(settings.thumbnail);
    emit thumbnailUrlChanged();
  }
  if (settings.credentials) {
    layer->setCredentials(settings.credentials);
    emit credentialsChanged();
  }

  if (settings.renderer) {
    // The new layer becomes the copy's Qt parent before the smart pointer lets go, so the copy is
    // never without an owner.
    settings.renderer->setParent(layer);
    layer->setRenderer(settings.renderer.release());
  } else {
    setPropertyNullWarning(QStringLiteral("renderer"));
  }
  // Sent in both cases, as the renderer behind the property now belongs to another layer.
  emit rendererChanged();
  setChanged(this, layer, settings.labels, &Gavlin::FeatureLayer::isEnableLabels,
             &Gavlin::FeatureLayer::setEnableLabels, &QmlFeatureLayer::enableLabelsChanged);
  setChanged(this, layer, settings.definitionExpression, &Gavlin::FeatureLayer::definitionExpression,
             &Gavlin::FeatureLayer::setDefinitionExpression, &QmlFeatureLayer::definitionExpressionChanged);
  resetLegend();

  // The layer enters the map only after its display settings are in place, so the map does not
  // first take it with its defaults.
  if (index != -1)
    mapElement->rtMap()->insertLayer(layer, index);
  // Binding to the table names the layer after it; a name of the
  // application's goes over after that. (A layer without a table keeps no
  // name.)
  if (!settings.name.isEmpty())
    setChanged(this, layer, settings.name, &Gavlin::Layer::name, &Gavlin::Layer::setName,
               &QmlFeatureLayer::nameChanged);
}

// Display settings.

QString QmlFeatureLayer::definitionExpression() const
{
  const Gavlin::FeatureLayer* layer = rtFeatureLayer();
  return layer ? layer->definitionExpression() : QString();
}

void QmlFeatureLayer::setDefinitionExpression(const QString& expression)
{
  setChanged(this, rtFeatureLayer(), expression, &Gavlin::FeatureLayer::definitionExpression,
             &Gavlin::FeatureLayer::setDefinitionExpression, &QmlFeatureLayer::definitionExpressionChanged);
}

QColor QmlFeatureLayer::selectionColor() const
{
  const Gavlin::FeatureLayer* layer = rtFeatureLayer();
  return layer ? layer->selectionColor() : QColor();
}

void QmlFeatureLayer::setSelectionColor(const QColor& color)
{
  setChanged(this, rtFeatureLayer(), color, &Gavlin::FeatureLayer::selectionColor,
             &Gavlin::FeatureLayer::setSelectionColor, &QmlFeatureLayer::selectionColorChanged);
}

QmlRenderer* QmlFeatureLayer::renderer() const
{
  const Gavlin::FeatureLayer* layer = rtFeatureLayer();
  // This is the layer's own renderer, not a clone as in the rebuild. A later table change replaces
  // the layer, so a wrapper kept from before does not refer to the new layer's renderer.
  Gavlin::Renderer* renderer = layer ? layer->renderer() : nullptr;
  return renderer ? QmlRendererFactory::create(renderer, nullptr) : nullptr;
}

void QmlFeatureLayer::setRenderer(QmlRenderer* renderer)
{
  // Null, or a wrapper without a renderer, leaves the layer's renderer as it is. The signal below
  // still goes out, so a binding reads back the one really in use.
  if (!renderer)
    setPropertyNullWarning(QStringLiteral("renderer"));
  Gavlin::FeatureLayer* layer = rtFeatureLayer();
  if (layer && renderer && renderer->rtRenderer())
    layer->setRenderer(renderer->rtRenderer());
  emit rendererChanged();
}

bool QmlFeatureLayer::enableLabels() const
{
  const Gavlin::FeatureLayer* layer = rtFeatureLayer();
  return layer && layer->isEnableLabels();
}

void QmlFeatureLayer::setEnableLabels(bool enable)
{
  setChanged(this, rtFeatureLayer(), enable, &Gavlin::FeatureLayer::isEnableLabels,
             &Gavlin::FeatureLayer::setEnableLabels, &QmlFeatureLayer::enableLabelsChanged);
}

QQmlListProperty<QmlLabelingInfo> QmlFeatureLayer::labelingInfo()
{
  // Made once and kept as a child of this wrapper. The callback looks the layer up on each call
  // instead of capturing it, because createFeatureLayer replaces the layer; a captured pointer
  // would dangle after a table change.
  if (!label_classes_) {
    label_classes_ = new QmlLayerLabelClasses(
        [this](const QList<Gavlin::LabelingInfo*>& classes) {
          if (Gavlin::FeatureLayer* layer = rtFeatureLayer())
            layer->setLabelingInfo(classes);
        },
        this);
    connect(label_classes_, &QmlLayerLabelClasses::changed, this, &QmlFeatureLayer::labelingInfoChanged);
  }
  return label_classes_->property(this);
}

QmlEnums::GeometryType QmlFeatureLayer::geometryType() const
{
  const Gavlin::FeatureLayer* layer = rtFeatureLayer();
  // Without a layer the answer is the general Geometry type, and geometryTypeString gives the text
  // for that. The cast needs both enumerations to keep the same numbers.
  return static_cast<QmlEnums::GeometryType>(layer ? layer->geometryType() : Gavlin::GeometryType::Geometry);
}

QString QmlFeatureLayer::geometryTypeString() const
{
  return Gavlin::GeometryEngine::toStringfromGeometryType(static_cast<Gavlin::GeometryType>(geometryType()));
}

// Selection.

QQmlListProperty<QmlFeature> QmlFeatureLayer::selectedFeatures()
{
  // Each read drops the features of the last one and fetches the selection anew. The returned list
  // points at selection_ itself, so a list object from an earlier read shows the new content too.
  clearSelectionCache();
  if (Gavlin::FeatureLayer* layer = rtFeatureLayer()) {
    selection_ = layer->selectedFeatures();
    // The wrapper takes the features over as Qt children. A null entry stays in the list, and
    // selectedFeatureAt answers null for it.
    for (Gavlin::Feature* feature : qAsConst(selection_))
      if (feature)
        feature->setParent(this);
  }
  return QQmlListProperty<QmlFeature>(this, &selection_, &QmlFeature::listCount, &selectedFeatureAt);
}

// A script may keep an entry past the next read of the list, which
// replaces the features behind it: each entry holds a copy of its own.
QmlFeature* QmlFeatureLayer::selectedFeatureAt(QQmlListProperty<QmlFeature>* list, int index)
{
  const auto* features = static_cast<const QList<Gavlin::Feature*>*>(list->data);
  // The list may have shrunk since a script read its length, so the index is checked against the
  // present size.
  if (index < 0 || index >= features->size() || !features->at(index))
    return nullptr;
  Gavlin::Feature* copy = features->at(index)->clone();
  auto* wrapper = new QmlFeature(copy, nullptr);
  // The copy becomes the wrapper's child, so both go together when the engine collects the
  // wrapper.
  copy->setParent(wrapper);
  return engineOwned(wrapper);
}

void QmlFeatureLayer::clearSelectionCache()
{
  // qDeleteAll frees the features but leaves their pointers in the list; without the clear, the
  // next read or the destructor would delete them twice.
  qDeleteAll(selection_);
  selection_.clear();
}

QStringList QmlFeatureLayer::selectionIds() const
{
  const Gavlin::FeatureLayer* layer = rtFeatureLayer();
  return layer ? Utility::toQStringList(layer->selectionIds()) : QStringList();
}

bool QmlFeatureLayer::isFeatureSelected(const QString& id) const
{
  const Gavlin::FeatureLayer* layer = rtFeatureLayer();
  return layer && layer->isFeatureSelected(Utility::fromQString(id));
}

// Sends no signal of its own, nor do the other selection methods: selectionChanged comes from the
// layer's selectedFeaturesChanged, connected in connectSignals.
void QmlFeatureLayer::selectFeature(const QString& id)
{
  if (Gavlin::FeatureLayer* layer = rtFeatureLayer())
    layer->selectFeature(Utility::fromQString(id));
}

void QmlFeatureLayer::selectFeaturesByQuery(const QVariant& query, QmlEnums::SelectionMethod method)
{
  if (Gavlin::FeatureLayer* layer = rtFeatureLayer())
    layer->selectFeatures(QmlQuery::rtQuery(query), static_cast<Gavlin::SelectionMethod>(method));
}

void QmlFeatureLayer::selectFeaturesByQuery(const QVariant& query)
{
  // A call without a method means SelectionMethodNew.
  selectFeaturesByQuery(query, QmlEnums::SelectionMethodNew);
}

void QmlFeatureLayer::selectFeaturesFromIterator(QmlFeatureQueryIterator* iterator)
{
  Gavlin::FeatureLayer* layer = rtFeatureLayer();
  // An iterator wrapper can exist with no public iterator behind it, so both are checked; either
  // one missing leaves the selection alone.
  if (layer && iterator && iterator->rtFeatureQueryIterator())
    layer->selectFeatures(iterator->rtFeatureQueryIterator());
}

void QmlFeatureLayer::selectFeaturesByIds(const QStringList& ids, bool inclusive)
{
  if (Gavlin::FeatureLayer* layer = rtFeatureLayer())
    layer->selectFeatures(Utility::fromQStringList(ids), inclusive);
}

void QmlFeatureLayer::unselectFeature(const QString& id)
{
  if (Gavlin::FeatureLayer* layer = rtFeatureLayer())
    layer->unselectFeature(Utility::fromQString(id));
}

void QmlFeatureLayer::unselectFeaturesFromIterator(QmlFeatureQueryIterator* iterator)
{
  Gavlin::FeatureLayer* layer = rtFeatureLayer();
  if (layer && iterator && iterator->rtFeatureQueryIterator())
    layer->unselectFeatures(iterator->rtFeatureQueryIterator());
}

void QmlFeatureLayer::unselectFeaturesByIds(const QStringList& ids)
{
  if (Gavlin::FeatureLayer* layer = rtFeatureLayer())
    layer->unselectFeatures(Utility::fromQStringList(ids));
}

void QmlFeatureLayer::clearSelection()
{
  if (Gavlin::FeatureLayer* layer = rtFeatureLayer())
    layer->clearSelection();
}

// False also when there is no layer, so it does not by itself mean that the feature was hidden.
bool QmlFeatureLayer::featureVisible(const QString& id) const
{
  const Gavlin::FeatureLayer* layer = rtFeatureLayer();
  return layer && layer->isFeatureVisible(Utility::fromQString(id));
}

void QmlFeatureLayer::setFeatureVisible(const QString& id, bool visible)
{
  if (Gavlin::FeatureLayer* layer = rtFeatureLayer())
    layer->setFeatureVisible(Utility::fromQString(id), visible);
}

// The ids come back as the text list that selectFeaturesByIds and unselectFeaturesByIds take, so a
// result can be passed straight on. Without a layer the list is empty, the same as when nothing is
// found.
QStringList QmlFeatureLayer::findFeatures(float x, float y, int tolerance, int numberOfResults)
{
  Gavlin::FeatureLayer* layer = rtFeatureLayer();
  return layer ? Utility::toQStringList(layer->featureIds(x, y, tolerance, numberOfResults)) : QStringList();
}

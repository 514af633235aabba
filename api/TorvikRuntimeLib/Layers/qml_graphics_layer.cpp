// Ids cross to QML as decimal text. The graphics list reads the layer's ids
// once and is read again after this wrapper adds or removes. Graphics made
// here from maps are handed to the public layer, which owns them from then
// on (and deletes them when they are removed); one it refuses is deleted at
// once.
#include "qml_graphics_layer.h"
#include "qml_layer_label_classes.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_numbers.h>
#include <TorvikRuntimeLib/Symbology/qml_renderer.h>
#include <TorvikRuntimeLib/Symbology/qml_renderer_factory.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol_factory.h>
#include <TorvikRuntimeUtilityLib/Utility/utility.h>

namespace {

// Methods that take an id from QML pass it through here, so the same text means the same graphic
// in each of them.
qint64 id_of(const QString& text) { return Utility::fromQString(text); }

} // namespace

// The public layer is made as a child of this wrapper, so Qt deletes the two together.
QmlGraphicsLayer::QmlGraphicsLayer(QObject* parent) : QmlLayer(parent) { adoptLayer(new Gavlin::GraphicsLayer(this)); }

// A layer handed in is only held and connected: it skips adoptLayer, and its parent stays as the
// caller set it. setRenderingMode later looks at that parent to decide whether the layer is this
// wrapper's to delete.
QmlGraphicsLayer::QmlGraphicsLayer(Gavlin::GraphicsLayer* layer, QObject* parent) : QmlLayer(parent), layer_(layer)
{
  connectSignals();
}

// The cast gives null for a layer of another kind. The wrapper then holds no layer, its getters
// answer with defaults, and its calls on the layer do nothing.
QmlGraphicsLayer::QmlGraphicsLayer(Gavlin::Layer* layer, QObject* parent)
    : QmlGraphicsLayer(qobject_cast<Gavlin::GraphicsLayer*>(layer), parent)
{
}

QmlGraphicsLayer::QmlGraphicsLayer(const QVariantMap& properties, QObject* parent) : QmlLayer(parent)
{
  // The public layer takes its rendering mode only as a constructor argument here, so the mode is
  // picked out of the map first. The remaining properties need a layer to act on and therefore
  // follow its creation.
  const auto mode = toRenderingMode(properties.value(QStringLiteral("renderingMode")));
  adoptLayer(new Gavlin::GraphicsLayer(static_cast<Gavlin::RenderingMode>(mode), this));
  initializeProperties(properties);
}

// Makes a layer the held one, both at construction and when setRenderingMode replaces it. layer_
// must be set before connectSignals, which finds its sender through rtGraphicsLayer. Label classes
// already given by QML are applied again, since a new layer starts without them; during
// construction there are none yet.
void QmlGraphicsLayer::adoptLayer(Gavlin::GraphicsLayer* layer)
{
  layer_ = layer;
  setupNewRtPtr(layer);
  connectSignals();
  if (label_classes_)
    label_classes_->applyAgain();
}

bool QmlGraphicsLayer::enableLabels() const
{
  const Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  return layer && layer->isEnableLabels();
}

void QmlGraphicsLayer::setEnableLabels(bool enable)
{
  Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  // An unchanged value returns before the signal, so a binding that writes back what it read does
  // not set off another round of notifications.
  if (!layer || layer->isEnableLabels() == enable)
    return;
  layer->setEnableLabels(enable);
  emit enableLabelsChanged();
}

QQmlListProperty<QmlLabelingInfo> QmlGraphicsLayer::labelingInfo()
{
  if (!label_classes_) {
    // Made on the first read, so a layer whose labels are never touched has none, and adoptLayer
    // has to test for null. The callback looks the layer up at each call instead of capturing the
    // pointer, which lets the same object go on serving after setRenderingMode has swapped the
    // layer.
    label_classes_ = new QmlLayerLabelClasses(
        [this](const QList<Gavlin::LabelingInfo*>& classes) {
          if (Gavlin::GraphicsLayer* layer = rtGraphicsLayer())
            layer->setLabelingInfo(classes);
        },
        this);
    connect(label_classes_, &QmlLayerLabelClasses::changed, this, &QmlGraphicsLayer::labelingInfoChanged);
  }
  return label_classes_->property(this);
}

// The layer's status reaches QML like any layer's, through the base's
// connections, besides the hit-test answers.
void QmlGraphicsLayer::connectSignals()
{
  // The unique connection below keeps a repeated call from delivering each hit-test answer twice.
  QmlLayer::connectSignals();
  if (Gavlin::GraphicsLayer* layer = rtGraphicsLayer())
    connect(layer, &Gavlin::GraphicsLayer::graphicIdsComplete, this, &QmlGraphicsLayer::onGraphicIdsComplete,
            Qt::UniqueConnection);
}

void QmlGraphicsLayer::disconnectSignals()
{
  QmlLayer::disconnectSignals();
  if (Gavlin::GraphicsLayer* layer = rtGraphicsLayer())
    disconnect(layer, &Gavlin::GraphicsLayer::graphicIdsComplete, this, &QmlGraphicsLayer::onGraphicIdsComplete);
}

void QmlGraphicsLayer::componentComplete()
{
  // Graphics that graphicAppend put aside during the declaration go into the layer here. A graphic
  // destroyed in the meantime has become a null QPointer, which addGraphic turns down with -1.
  QmlLayer::componentComplete();
  if (declared_.isEmpty())
    return;
  qCDebug(QML_LAYER) << Q_FUNC_INFO << "Adding" << declared_.size() << "declared graphics";
  // The list is emptied before the first graphic is added, so the loop runs over a copy of its own
  // that nothing called from addGraphic can alter.
  const QList<QPointer<QmlGraphic>> declared = std::exchange(declared_, {});
  for (const QPointer<QmlGraphic>& graphic : declared)
    addGraphic(graphic.data());
  // One reset after the loop gives QML a single graphicsChanged for the whole batch, not one for
  // each graphic.
  resetGraphicsList();
}

QmlEnums::RenderingMode QmlGraphicsLayer::renderingMode() const
{
  const Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  return static_cast<QmlEnums::RenderingMode>(layer ? layer->renderingMode() : Gavlin::RenderingModeDynamic);
}

// A mode change means a new public layer, so the checks run from cheap to final: no layer or the
// same mode returns silently, while a number outside the enum, a derived layer class, or a layer
// already in use warns and leaves everything as it was.
void QmlGraphicsLayer::setRenderingMode(QmlEnums::RenderingMode mode)
{
  Gavlin::GraphicsLayer* old = rtGraphicsLayer();
  if (!old || mode == renderingMode())
    return;
  if (!isQmlEnumValue(mode)) {
    qCWarning(QML_LAYER) << Q_FUNC_INFO << "Invalid rendering mode:" << static_cast<int>(mode);
    return;
  }
  // The layer made anew is a plain graphics layer: a position layer's own
  // would be lost under a wrapper that reads it as one.
  if (old->metaObject() != &Gavlin::GraphicsLayer::staticMetaObject) {
    qCWarning(QML_LAYER) << Q_FUNC_INFO << "Unable to change the rendering mode of a" << old->metaObject()->className();
    return;
  }
  // A map holding the layer, or graphics in it, would be left with the old
  // layer or lose its graphics: the mode is fixed from then on.
  if (old->status() == Gavlin::LayerStatusInitialized || map() || old->numberOfGraphics() > 0) {
    qCWarning(QML_LAYER) << Q_FUNC_INFO
                         << "Unable to change the rendering mode on GraphicsLayer since it is already initialized";
    return;
  }
  // Both settings are read before the swap and put on the new layer after it. Label classes need
  // no such copy, as adoptLayer hands them over.
  const Gavlin::MarkerRotationMode rotation = old->markerRotationMode();
  const bool labels = old->isEnableLabels();
  // Disconnecting has to come before adoptLayer: it works on whatever rtGraphicsLayer returns,
  // which afterwards is the new layer.
  disconnectSignals();
  // Only a layer parented to this wrapper is deleted; one passed to the constructor with another
  // parent stays with that parent. deleteLater leaves the object alive until control is back in
  // the event loop.
  if (old->parent() == this)
    old->deleteLater();
  adoptLayer(new Gavlin::GraphicsLayer(static_cast<Gavlin::RenderingMode>(mode), this));
  layer_->setMarkerRotationMode(rotation);
  layer_->setEnableLabels(labels);
  ids_.clear();
  emit renderingModeChanged();
}

QmlEnums::MarkerRotationMode QmlGraphicsLayer::markerRotationMode() const
{
  const Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  // The cast relies on the QML enum and the public one giving the same number to the same mode.
  return static_cast<QmlEnums::MarkerRotationMode>(layer ? layer->markerRotationMode()
                                                         : Gavlin::MarkerRotationModeAroundMarkerOrigin);
}

void QmlGraphicsLayer::setMarkerRotationMode(QmlEnums::MarkerRotationMode mode)
{
  Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  if (!layer || mode == markerRotationMode())
    return;
  if (!isQmlEnumValue(mode)) {
    qCWarning(QML_LAYER) << Q_FUNC_INFO << "Invalid marker rotation mode:" << static_cast<int>(mode);
    return;
  }
  layer->setMarkerRotationMode(static_cast<Gavlin::MarkerRotationMode>(mode));
  emit markerRotationModeChanged();
}

int QmlGraphicsLayer::numberOfGraphics() const
{
  const Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  return layer ? layer->numberOfGraphics() : 0;
}

int QmlGraphicsLayer::minDrawOrder() const
{
  const Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  return layer ? layer->minDrawOrder() : 0;
}

int QmlGraphicsLayer::maxDrawOrder() const
{
  const Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  return layer ? layer->maxDrawOrder() : 0;
}

QStringList QmlGraphicsLayer::selectionIds() const
{
  const Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  return layer ? Utility::toQStringList(layer->selectionIds()) : QStringList();
}

QColor QmlGraphicsLayer::selectionColor() const
{
  const Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  return layer ? layer->selectionColor() : QColor();
}

void QmlGraphicsLayer::setSelectionColor(const QColor& color)
{
  Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  if (!layer || layer->selectionColor() == color)
    return;
  layer->setSelectionColor(color);
  emit selectionColorChanged();
}

QmlSymbol* QmlGraphicsLayer::selectionSymbol() const
{
  const Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  return layer ? QmlSymbolFactory::create(layer->selectionSymbol(), nullptr) : nullptr;
}

void QmlGraphicsLayer::setSelectionSymbol(QmlSymbol* symbol)
{
  // Null still reaches the layer, as a default-constructed symbol, after the warning. setRenderer
  // differs: there a null leaves the layer as it was.
  if (!symbol)
    setPropertyNullWarning(QStringLiteral("selectionSymbol"));
  if (Gavlin::GraphicsLayer* layer = rtGraphicsLayer())
    layer->setSelectionSymbol(symbol ? symbol->rtSymbol() : Gavlin::Symbol());
  emit selectionSymbolChanged();
}

bool QmlGraphicsLayer::hasRenderer() const
{
  const Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  return layer && layer->hasRenderer();
}

QmlRenderer* QmlGraphicsLayer::renderer() const
{
  const Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  // The renderer is tested before the factory is called, so QML reads null both without a layer
  // and without a renderer.
  Gavlin::Renderer* renderer = layer ? layer->renderer() : nullptr;
  return renderer ? QmlRendererFactory::create(renderer, nullptr) : nullptr;
}

void QmlGraphicsLayer::setRenderer(QmlRenderer* renderer)
{
  if (!renderer)
    setPropertyNullWarning(QStringLiteral("renderer"));
  Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  if (layer && renderer && renderer->rtRenderer())
    layer->setRenderer(renderer->rtRenderer());
  // Emitted even when nothing was set, so a binding that passed null reads the renderer again and
  // shows the one still in force.
  emit rendererChanged();
}

QStringList QmlGraphicsLayer::graphicIds() const
{
  const Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  return layer ? Utility::toQStringList(layer->graphicIds()) : QStringList();
}

// The graphics list.

const QList<qint64>& QmlGraphicsLayer::cachedIds()
{
  // An empty list stands for "not read yet", so whatever adds or removes graphics must clear ids_
  // or QML goes on seeing the old ids. With three graphics, a count followed by three graphicAt
  // calls asks the layer once. An empty layer is asked at every call, as its answer looks the same
  // as an unread list.
  if (ids_.isEmpty())
    if (Gavlin::GraphicsLayer* layer = rtGraphicsLayer())
      ids_ = layer->graphicIds();
  return ids_;
}

QQmlListProperty<QmlGraphic> QmlGraphicsLayer::graphics()
{
  // The second argument comes back as list->data in the static callbacks, which cast it to this
  // class again; it must stay a QmlGraphicsLayer pointer.
  return QQmlListProperty<QmlGraphic>(this, this, &graphicAppend, &graphicsCount, &graphicAt, &graphicsClear);
}

int QmlGraphicsLayer::graphicsCount(QQmlListProperty<QmlGraphic>* list)
{
  return static_cast<QmlGraphicsLayer*>(list->data)->cachedIds().size();
}

QmlGraphic* QmlGraphicsLayer::graphicAt(QQmlListProperty<QmlGraphic>* list, int index)
{
  auto* self = static_cast<QmlGraphicsLayer*>(list->data);
  const QList<qint64>& ids = self->cachedIds();
  // An index outside the list gives a wrapper with id 0, not a null pointer. With ids 5 and 9,
  // index 1 yields 9 and index 2 yields 0.
  const qint64 id = index >= 0 && index < ids.size() ? ids.at(index) : 0;
  return engineOwned(new QmlGraphic(self, id, nullptr));
}

void QmlGraphicsLayer::graphicAppend(QQmlListProperty<QmlGraphic>* list, QmlGraphic* graphic)
{
  auto* self = static_cast<QmlGraphicsLayer*>(list->data);
  // While the element is still being declared the graphic is only remembered, and
  // componentComplete adds it later in the same order.
  if (self->isDeclaring()) {
    self->declared_ << graphic;
    return;
  }
  // Only a graphic the layer accepted makes the cached ids stale; after a refusal they still hold.
  if (self->addGraphic(graphic) >= 1)
    self->ids_.clear();
}

void QmlGraphicsLayer::graphicsClear(QQmlListProperty<QmlGraphic>* list)
{
  auto* self = static_cast<QmlGraphicsLayer*>(list->data);
  if (Gavlin::GraphicsLayer* layer = self->rtGraphicsLayer())
    layer->removeAll();
  self->ids_.clear();
}

void QmlGraphicsLayer::resetGraphicsList()
{
  // The cache is cleared before the signal because directly connected handlers run inside the emit
  // and may read the list at once; in the other order they would get the old ids.
  ids_.clear();
  emit graphicsChanged();
}

// Adding, changing and finding.

qint64 QmlGraphicsLayer::addGraphic(QmlGraphic* graphic)
{
  Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  if (!graphic || !layer)
    return -1;
  // The cached ids are left alone here, so each caller has to drop them: graphicAppend clears
  // them, and componentComplete and the QVariant overload call resetGraphicsList.
  const qint64 id = layer->addGraphic(graphic->rtGraphic());
  if (id != -1) {
    graphic->setLayer(this);
    // From now on a change to the wrapper travels through onGraphicChanged into the layer. The
    // unique connection keeps a wrapper added twice from updating the layer twice per change.
    connect(graphic, &QmlObject::objectChanged, this, &QmlGraphicsLayer::onGraphicChanged, Qt::UniqueConnection);
    return id;
  }
  qCWarning(QML_LAYER) << Q_FUNC_INFO << "Failed to add graphic" << graphic->toJsonString();
  return -1;
}

QString QmlGraphicsLayer::addGraphic(const QVariant& value)
{
  qint64 id = -1;
  // Maps are recognised by their exact type and skip the wrapper test. Anything else that does not
  // hold a non-null wrapper goes to the reader as well.
  const bool map = value.userType() == QMetaType::QVariantMap;
  if (!map && value.canConvert<QmlGraphic*>() && value.value<QmlGraphic*>()) {
    id = addGraphic(value.value<QmlGraphic*>());
  } else if (Gavlin::GraphicsLayer* layer = rtGraphicsLayer()) {
    // Parentless, as the layer keeps the graphics it takes.
    Gavlin::Graphic* made =
        map ? reader_.read(*static_cast<const QVariantMap*>(value.constData()), nullptr) : reader_.read(value, nullptr);
    // The id stays -1 when the reader makes nothing or the layer refuses the graphic. The delete
    // below covers both cases, since deleting null does nothing.
    id = made ? layer->addGraphic(made) : -1;
    if (id == -1)
      delete made;
  }
  // An accepted graphic with id 7 resets the list and returns "7"; a refusal returns "-1" and
  // leaves the list and its bindings untouched.
  if (id >= 1)
    resetGraphicsList();
  return QString::number(id);
}

bool QmlGraphicsLayer::updateGraphic(const QString& id, const QVariant& value)
{
  Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  if (!layer)
    return false;
  // A map gives a graphic of its own, which the layer only reads.
  const bool wrapper = value.canConvert<QmlGraphic*>() && value.value<QmlGraphic*>();
  // For a wrapper this is the wrapper's own graphic, which must survive the call, so the flag
  // taken above decides about the delete. The list is not reset, as an update leaves the ids as
  // they are.
  Gavlin::Graphic* graphic = QmlGraphic::rtGraphic(value, nullptr);
  const bool updated = graphic && layer->updateGraphic(id_of(id), graphic);
  if (!wrapper)
    delete graphic;
  return updated;
}

QmlGraphic* QmlGraphicsLayer::graphic(const QString& id)
{
  // The id is not checked against the layer, so a wrapper comes back for an unknown id too.
  return engineOwned(new QmlGraphic(this, id_of(id), nullptr));
}

void QmlGraphicsLayer::removeGraphic(const QString& id)
{
  if (Gavlin::GraphicsLayer* layer = rtGraphicsLayer())
    layer->removeGraphic(id_of(id));
  // The reset happens whether or not the layer had such a graphic, so graphicsChanged does not
  // prove that one was removed.
  resetGraphicsList();
}

void QmlGraphicsLayer::removeAllGraphics()
{
  if (Gavlin::GraphicsLayer* layer = rtGraphicsLayer())
    layer->removeAll();
  resetGraphicsList();
}

void QmlGraphicsLayer::findGraphics(float x, float y, int tolerance, int numberOfResults)
{
  qCDebug(QML_LAYER) << Q_FUNC_INFO << "X=" << x << "Y=" << y << "Tolerance=" << tolerance;
  // This four-argument graphicIds only starts the search, and its result arrives at
  // onGraphicIdsComplete. The overload without arguments, used by cachedIds, returns the layer's
  // ids directly.
  if (Gavlin::GraphicsLayer* layer = rtGraphicsLayer())
    layer->graphicIds(x, y, tolerance, numberOfResults);
}

void QmlGraphicsLayer::onGraphicIdsComplete(const QList<qint64>& ids)
{
  qCDebug(QML_LAYER) << Q_FUNC_INFO << ids.size();
  emit findGraphicsComplete(Utility::toQStringList(ids));
}

void QmlGraphicsLayer::onGraphicChanged()
{
  qCDebug(QML_LAYER) << Q_FUNC_INFO << sender();
  // sender() is set only while a signal is being delivered. Called as a plain function, this slot
  // would get null and end in the branch below.
  auto* graphic = qobject_cast<QmlGraphic*>(sender());
  if (!graphic) {
    qCCritical(QML_LAYER) << Q_FUNC_INFO << "Unable to cast to Graphic" << sender();
    return;
  }
  if (!graphic->updateInLayer())
    qCCritical(QML_LAYER) << Q_FUNC_INFO << "Unable to update Graphic" << graphic->uniqueIdText()
                          << graphic->toJsonString();
}

void QmlGraphicsLayer::bringGraphicToFront(const QString& id)
{
  if (Gavlin::GraphicsLayer* layer = rtGraphicsLayer())
    layer->bringToFront(id_of(id));
}

void QmlGraphicsLayer::sendGraphicToBack(const QString& id)
{
  if (Gavlin::GraphicsLayer* layer = rtGraphicsLayer())
    layer->sendToBack(id_of(id));
}

bool QmlGraphicsLayer::updateGraphicDrawOrder(const QString& id, int drawOrder)
{
  Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  // The int argument picks the overload that changes just the draw order; the graphic's content is
  // not passed along.
  return layer && layer->updateGraphic(id_of(id), drawOrder);
}

bool QmlGraphicsLayer::isGraphicVisible(const QString& id) const
{
  const Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  return layer && layer->isGraphicVisible(id_of(id));
}

void QmlGraphicsLayer::setGraphicVisible(const QString& id, bool visible)
{
  if (Gavlin::GraphicsLayer* layer = rtGraphicsLayer())
    layer->setGraphicVisible(id_of(id), visible);
}

void QmlGraphicsLayer::selectGraphic(const QString& id)
{
  // selectionIds asks the layer at each read, so no cache has to be dropped when the selection
  // changes.
  if (Gavlin::GraphicsLayer* layer = rtGraphicsLayer())
    layer->select(id_of(id));
}

void QmlGraphicsLayer::unselectGraphic(const QString& id)
{
  if (Gavlin::GraphicsLayer* layer = rtGraphicsLayer())
    layer->unselect(id_of(id));
}

void QmlGraphicsLayer::clearSelection()
{
  if (Gavlin::GraphicsLayer* layer = rtGraphicsLayer())
    layer->clearSelection();
}

bool QmlGraphicsLayer::isGraphicSelected(const QString& id) const
{
  const Gavlin::GraphicsLayer* layer = rtGraphicsLayer();
  return layer && layer->isGraphicSelected(id_of(id));
}

// Turns the renderingMode entry of a property map into a mode and always gives a usable one: a
// missing, null or unknown value becomes dynamic. Names are matched without regard to case, so
// "STATIC" gives static.
QmlEnums::RenderingMode QmlGraphicsLayer::toRenderingMode(const QVariant& value)
{
  if (value.isNull() || !value.isValid())
    return QmlEnums::RenderingModeDynamic;
  const QString text = value.toString();
  if (text.compare(QLatin1String("static"), Qt::CaseInsensitive) == 0)
    return QmlEnums::RenderingModeStatic;
  if (text.compare(QLatin1String("dynamic"), Qt::CaseInsensitive) == 0)
    return QmlEnums::RenderingModeDynamic;
  if (isScriptNumber(value)) {
    // As the property takes it: truncated, and refused unless a mode.
    const std::optional<int> number = scriptInt(value);
    if (!number || !isQmlEnumValue(static_cast<QmlEnums::RenderingMode>(*number))) {
      // Unlike unknown text, a refused number is reported before dynamic takes its place.
      qCWarning(QML_LAYER) << Q_FUNC_INFO << "Invalid rendering mode:" << value.toDouble();
      return QmlEnums::RenderingModeDynamic;
    }
    return static_cast<QmlEnums::RenderingMode>(*number);
  }
  bool ok = false;
  const int number = value.toInt(&ok);
  // What gets this far counts only if it reads as the integer 0: "0" gives static, while "1" and
  // "abc" both give dynamic.
  return ok && number == 0 ? QmlEnums::RenderingModeStatic : QmlEnums::RenderingModeDynamic;
}

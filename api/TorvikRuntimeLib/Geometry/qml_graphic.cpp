// Writes go to the layer by id once the graphic is in one (the layer keeps
// the data); before that to the wrapper's own graphic. While QML declares a
// graphic, the geometry and symbol given to it are followed until the
// declaration completes, so their final property values are taken.
#include "qml_graphic.h"

#include "qml_geometry.h"
#include "qml_geometry_factory.h"
#include "qml_point.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_numbers.h>
#include <TorvikRuntimeLib/Layers/qml_graphics_layer.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol_factory.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/graphics_layer.h>

#include <QQmlListReference>

// The base starts without a feature because the graphic does not exist yet; bind() supplies it.
// The new graphic is a child of the wrapper and is deleted with it.
QmlGraphic::QmlGraphic(QObject* parent) : QmlFeature(nullptr, parent, WrapperCachingOn)
{
  auto* graphic = new Gavlin::Graphic(this);
  setupNewRtPtr(graphic);
  bind(graphic);
}

// Wraps a graphic that belongs to someone else: its parent is left alone, and a null graphic gives
// a wrapper that answers with defaults.
QmlGraphic::QmlGraphic(Gavlin::Graphic* graphic, QObject* parent) : QmlFeature(nullptr, parent, WrapperCachingOn)
{
  bind(graphic);
}

// A feature that is not a graphic casts to null and yields a wrapper without a graphic.
QmlGraphic::QmlGraphic(Gavlin::Feature* feature, QObject* parent)
    : QmlGraphic(qobject_cast<Gavlin::Graphic*>(feature), parent)
{
}

// A null layer, a layer without a public one or an id that finds nothing leaves the wrapper
// unbound. inLayer() then stays false even though layer_ is set, because it asks for the graphic
// too.
QmlGraphic::QmlGraphic(QmlGraphicsLayer* layer, qint64 graphicId, QObject* parent)
    : QmlFeature(nullptr, parent, WrapperCachingOn), layer_(layer)
{
  Gavlin::GraphicsLayer* rt = layer ? layer->rtGraphicsLayer() : nullptr;
  Gavlin::Graphic* graphic = rt ? rt->graphic(graphicId) : nullptr;
  if (graphic)
    setupNewRtPtr(graphic);
  bind(graphic);
}

// The map is wrapped in a QVariant to reach the static reader, which makes a new graphic as a
// child of this wrapper.
QmlGraphic::QmlGraphic(const QVariantMap& json, QObject* parent) : QmlFeature(nullptr, parent, WrapperCachingOn)
{
  Gavlin::Graphic* graphic = rtGraphic(QVariant(json), this);
  if (graphic)
    setupNewRtPtr(graphic);
  bind(graphic);
}

// Cut before the members go: forgetGraphic() writes to them and must not run if the graphic dies
// during the rest of the teardown.
QmlGraphic::~QmlGraphic() { disconnect(destroyed_); }

// Keeps graphic_ and the base's feature in step. The connection is stored so that it can be cut on
// its own later.
void QmlGraphic::bind(Gavlin::Graphic* graphic)
{
  graphic_ = graphic;
  setFeature(graphic);
  if (graphic)
    destroyed_ = connect(graphic, &QObject::destroyed, this, &QmlGraphic::forgetGraphic);
}

// Runs when the public graphic is destroyed. The layer may well live on, so layer_ has to be
// cleared by hand. Afterwards the getters give their defaults: id -1, draw order 0, neither
// visible nor selected.
void QmlGraphic::forgetGraphic()
{
  graphic_ = nullptr;
  setFeature(nullptr);
  layer_ = nullptr;
  disconnect(destroyed_);
}

Gavlin::GraphicsLayer* QmlGraphic::rtGraphicsLayer() const { return layer_ ? layer_->rtGraphicsLayer() : nullptr; }

qint64 QmlGraphic::graphicId() const { return graphic_ ? graphic_->uniqueId() : -1; }

// Decides where every setter writes. A layer alone is not enough: the graphic must also carry a
// positive id, since the layer is addressed by it; with id 0 or -1 writes still go to the
// wrapper's own graphic.
bool QmlGraphic::inLayer() const { return graphic_ && layer_ && graphic_->uniqueId() > 0 && rtGraphicsLayer(); }

// For operations that have no meaning outside a layer, such as the drawing order among its
// graphics: these raise an error where the property setters fall back to the own graphic.
bool QmlGraphic::inLayerCheck()
{
  if (inLayer())
    return true;
  raiseError(QmlEnums::CategoryProperty, QStringLiteral("Graphic is not in a layer"));
  return false;
}

void QmlGraphic::classBegin()
{
  QmlFeature::classBegin();
  track(initGeometry_, nullptr, "onInitGeometryChanged()");
  track(initSymbol_, nullptr, "onInitSymbolChanged()");
}

// Following ends here. A later change inside the geometry or symbol object no longer reaches the
// graphic until QML assigns the object again.
void QmlGraphic::componentComplete()
{
  track(initGeometry_, nullptr, "onInitGeometryChanged()");
  track(initSymbol_, nullptr, "onInitSymbolChanged()");
  QmlFeature::componentComplete();
}

// Every change signal of the object reaches the slot: symbols announce each
// property on its own, geometries also as objectChanged.
void QmlGraphic::track(QPointer<QObject>& tracked, QObject* object, const char* slot)
{
  // Keeps the connections when the same object comes back. The slots call the setters, which call
  // track() again; without this exit each change would add another set of connections.
  if (tracked == object)
    return;
  const int slot_index = metaObject()->indexOfSlot(slot);
  // Drops every connection from the old object to this wrapper, so a replaced geometry or symbol
  // can no longer overwrite its successor.
  if (tracked)
    disconnect(tracked, nullptr, this, nullptr);
  tracked = object;
  if (!object || !isDeclaring())
    return;
  const QMetaObject* meta = object->metaObject();
  // The object's type is known only at run time, so its notify signals are found through the
  // meta-object and connected by index. Properties without a notify signal cannot be followed.
  for (int i = 0; i < meta->propertyCount(); ++i)
    if (meta->property(i).hasNotifySignal())
      QMetaObject::connect(object, meta->property(i).notifySignalIndex(), this, slot_index);
  QMetaObject::connect(object, meta->indexOfSignal("objectChanged()"), this, slot_index);
}

// Runs the setter again with the same object, which copies the object's current value into the
// graphic. track() sees no new object then and returns at once.
void QmlGraphic::onInitGeometryChanged() { setGeometry(qobject_cast<QmlGeometry*>(initGeometry_.data())); }

void QmlGraphic::onInitSymbolChanged() { setSymbol(qobject_cast<QmlSymbol*>(initSymbol_.data())); }

QString QmlGraphic::toJsonString() const
{
  return graphic_ ? graphic_->toJson(graphic_->spatialReference()) : QString();
}

void QmlGraphic::setJson(const QVariantMap& json)
{
  if (!graphic_)
    return;
  // Saved before fromJson() overwrites it, as the value to return to. With draw order 4, a map
  // holding 2.5 is read as 3 and then set to 2; one holding 1e12 is read as 0 and then set back to
  // 4.
  const int drawOrder = graphic_->drawOrder();
  graphic_->fromJson(JsonUtility::toString(QmlSymbol::jsonSymbolHelper(json)));
  // The public reader rounds a number (2.5 drew at 3) and reads one no int
  // holds as 0: a script's number is read as the drawOrder property takes
  // it, and one no int holds leaves the draw order as it was.
  const auto order = json.constFind(QStringLiteral("drawOrder"));
  if (order != json.cend() && isScriptNumber(*order)) {
    const std::optional<int> read = scriptInt(*order);
    if (!read)
      qCWarning(QML_FEATURE) << Q_FUNC_INFO << "Invalid draw order:" << order->toDouble();
    graphic_->setDrawOrder(read.value_or(drawOrder));
  }
  // fromJson() changed only the graphic held here, so a layer must be given the whole graphic
  // before the signals make QML read again.
  if (inLayer()) {
    updateInLayer();
    emit geometryChanged();
    emit symbolChanged();
    emit attributesChanged();
    emit objectChanged();
  } else {
    emitAllChanged();
  }
}

QVariantMap QmlGraphic::toVariantMap() const { return toVariantMap(graphic_); }

// Draw order, visibility and selection are not part of the map; a graphic read back from it has
// the values of a new one for these.
QVariantMap QmlGraphic::toVariantMap(const Gavlin::Graphic* graphic)
{
  if (!graphic)
    return {};
  return {{QStringLiteral("geometry"), QmlGeometry::toVariantMap(graphic->geometry())},
          {QStringLiteral("symbol"), QmlSymbol::toVariantMap(graphic->symbol())},
          {QStringLiteral("attributes"), graphic->attributes()}};
}

// The copy is made without a parent because its wrapper does not exist yet, then handed to that
// wrapper so both are deleted together. The layer is not carried over, so changes to the copy
// leave the original's layer alone.
QmlGraphic* QmlGraphic::clone() const
{
  if (!graphic_)
    return nullptr;
  auto* copy = static_cast<Gavlin::Graphic*>(graphic_->clone(nullptr));
  QmlGraphic* wrapper = createNewWrapper<Gavlin::Graphic, QmlGraphic>(copy, nullptr);
  copy->setParent(wrapper);
  return wrapper;
}

QString QmlGraphic::uniqueIdText() const { return QString::number(graphicId()); }

QmlSymbol* QmlGraphic::symbol() const
{
  return graphic_ ? QmlSymbolFactory::create(graphic_->symbol(), nullptr) : nullptr;
}

int QmlGraphic::drawOrder() const { return graphic_ ? graphic_->drawOrder() : 0; }

bool QmlGraphic::visible() const { return graphic_ && graphic_->isVisible(); }

bool QmlGraphic::selected() const { return graphic_ && graphic_->isSelected(); }

void QmlGraphic::setGeometry(QmlGeometry* geometry)
{
  // While QML declares the graphic, the new object is followed. Afterwards the tracked object is
  // passed back to track(), which makes the call do nothing.
  track(initGeometry_, isDeclaring() ? geometry : initGeometry_.data(), "onInitGeometryChanged()");
  // Null clears the geometry: an empty one is written in its place.
  const Gavlin::Geometry value = geometry ? geometry->rtGeometry() : Gavlin::Geometry();
  if (inLayer()) {
    // The type of the second argument chooses what updateGraphic() replaces: a geometry here, a
    // symbol, attributes or a draw order in the other setters. When the layer refuses, nothing
    // changed and no signal is sent.
    if (!rtGraphicsLayer()->updateGraphic(graphicId(), value))
      return;
  } else if (graphic_) {
    graphic_->setGeometry(value);
  } else {
    return;
  }
  emit geometryChanged();
  emit objectChanged();
}

// Follows the same steps as setGeometry(): track while declaring, write an empty symbol for null,
// and signal only after a write that took place.
void QmlGraphic::setSymbol(QmlSymbol* symbol)
{
  track(initSymbol_, isDeclaring() ? symbol : initSymbol_.data(), "onInitSymbolChanged()");
  const Gavlin::Symbol value = symbol ? symbol->rtSymbol() : Gavlin::Symbol();
  if (inLayer()) {
    if (!rtGraphicsLayer()->updateGraphic(graphicId(), value))
      return;
  } else if (graphic_) {
    graphic_->setSymbol(value);
  } else {
    return;
  }
  emit symbolChanged();
  emit objectChanged();
}

void QmlGraphic::setAttributes(const QVariantMap& attributes)
{
  if (inLayer()) {
    if (!rtGraphicsLayer()->updateGraphic(graphicId(), attributes))
      return;
  } else if (graphic_) {
    graphic_->setAttributes(attributes);
  } else {
    return;
  }
  emit attributesChanged();
}

void QmlGraphic::setDrawOrder(int drawOrder)
{
  // An unchanged value sends no signal, which keeps QML bindings from triggering each other.
  // Without a graphic the current value reads as 0, so setting 0 ends here and any other number
  // ends in the last branch.
  if (drawOrder == this->drawOrder())
    return;
  if (inLayer()) {
    if (!rtGraphicsLayer()->updateGraphic(graphicId(), drawOrder))
      return;
  } else if (graphic_) {
    graphic_->setDrawOrder(drawOrder);
  } else {
    return;
  }
  emit drawOrderChanged();
}

void QmlGraphic::setVisible(bool visible)
{
  if (visible == this->visible())
    return;
  if (inLayer())
    rtGraphicsLayer()->setGraphicVisible(graphicId(), visible);
  else if (graphic_)
    graphic_->setVisible(visible);
  else
    return;
  emit visibleChanged();
}

void QmlGraphic::setSelected(bool selected)
{
  if (selected == this->selected())
    return;
  // In a layer the selection goes through select() and unselect() so that the layer's own record
  // of selected graphics stays in step.
  if (inLayer()) {
    if (selected)
      rtGraphicsLayer()->select(graphicId());
    else
      rtGraphicsLayer()->unselect(graphicId());
  } else if (graphic_) {
    graphic_->setSelected(selected);
  } else {
    return;
  }
  emit selectedChanged();
}

void QmlGraphic::emitAllChanged()
{
  QmlFeature::emitAllChanged();
  emit uniqueIdChanged();
  emit geometryChanged();
  emit symbolChanged();
  emit attributesChanged();
  emit drawOrderChanged();
  emit layerChanged();
}

void QmlGraphic::bringToFront()
{
  if (inLayerCheck())
    rtGraphicsLayer()->bringToFront(graphicId());
}

void QmlGraphic::sendToBack()
{
  if (inLayerCheck())
    rtGraphicsLayer()->sendToBack(graphicId());
}

void QmlGraphic::moveTo(const QVariant& point)
{
  if (!inLayerCheck())
    return;
  // Accepts whatever QmlPoint can read as a point. An empty result is refused here, before the
  // layer could be asked to move the graphic nowhere.
  const Gavlin::Point target = QmlPoint::rtPoint(point);
  if (target.isEmpty()) {
    raiseError(QmlEnums::CategoryParameter, QStringLiteral("Cannot move to null point"));
    return;
  }
  rtGraphicsLayer()->moveGraphic(graphicId(), target);
}

void QmlGraphic::setLayer(QmlGraphicsLayer* layer)
{
  // Setting the same layer again is silent, but null set on a wrapper without a layer still sends
  // layerChanged.
  if (layer_ && layer_ == layer)
    return;
  layer_ = layer;
  // The id is read live from the graphic, and entering a layer can change it, so QML has to read
  // uniqueId again.
  if (layer)
    emit uniqueIdChanged();
  emit layerChanged();
}

// The test comes first because the layer and the id are only usable when inLayer() holds; a false
// result also covers a layer that refused the update.
bool QmlGraphic::updateInLayer() { return inLayer() && rtGraphicsLayer()->updateGraphic(graphicId(), graphic_.data()); }

// The reader lives for this one call, so the symbol it keeps is not shared with the next. To read
// many maps, keep one MapReader.
Gavlin::Graphic* QmlGraphic::rtGraphic(const QVariant& value, QObject* parent)
{
  return MapReader().read(value, parent);
}

// A wrapper is tried first and gives its own graphic, whose owner stays the same; parent matters
// only for graphics made from maps. A null wrapper pointer falls through to the later tests.
Gavlin::Graphic* QmlGraphic::MapReader::read(const QVariant& value, QObject* parent)
{
  if (value.canConvert<QmlGraphic*>())
    if (QmlGraphic* wrapper = value.value<QmlGraphic*>())
      return wrapper->rtGraphic();
  // An exact map is read in place; only other types that convert pay for toMap().
  if (value.userType() == QMetaType::QVariantMap)
    return read(*static_cast<const QVariantMap*>(value.constData()), parent);
  if (value.canConvert<QVariantMap>())
    return read(value.toMap(), parent);
  qCWarning(QML_FEATURE) << "Unknown" << value;
  return nullptr;
}

namespace {

// The size first: most names differ in it, and the comparison is a call.
inline bool is_key(const QString& key, const QString& name) { return key.size() == name.size() && key == name; }

// Declared ahead because same_value() and same_map() call each other for nested maps.
bool same_map(const QVariantMap& a, const QVariantMap& b);

// QVariant's own comparison, without its conversions for the types JSON
// maps hold.
bool same_value(const QVariant& a, const QVariant& b)
{
  const int type = a.userType();
  // Mixed types, such as an int against a double, are left to QVariant's own rules.
  if (type != b.userType())
    return a == b;
  switch (type) {
  case QMetaType::QString:
    return *static_cast<const QString*>(a.constData()) == *static_cast<const QString*>(b.constData());
  case QMetaType::Int:
    return *static_cast<const int*>(a.constData()) == *static_cast<const int*>(b.constData());
  case QMetaType::Double:
    return *static_cast<const double*>(a.constData()) == *static_cast<const double*>(b.constData());
  case QMetaType::QVariantList: {
    const auto& x = *static_cast<const QVariantList*>(a.constData());
    const auto& y = *static_cast<const QVariantList*>(b.constData());
    if (x.size() != y.size())
      return false;
    for (int i = 0; i < x.size(); ++i)
      if (!same_value(x.at(i), y.at(i)))
        return false;
    return true;
  }
  case QMetaType::QVariantMap:
    return same_map(*static_cast<const QVariantMap*>(a.constData()), *static_cast<const QVariantMap*>(b.constData()));
  default:
    return a == b;
  }
}

bool same_map(const QVariantMap& a, const QVariantMap& b)
{
  if (a.size() != b.size())
    return false;
  // Maps are sorted by key, so equal ones can be walked side by side without look-ups. The size
  // test above keeps j from running past the end.
  for (auto i = a.constBegin(), j = b.constBegin(); i != a.constEnd(); ++i, ++j)
    if (i.key() != j.key() || !same_value(*i, *j))
      return false;
  return true;
}

} // namespace

// The same reading as the graphic JSON's: attributes always (an absent
// member gives none), the other members only when present. One pass over
// the members: the look-ups by name cost more than the reading.
Gavlin::Graphic* QmlGraphic::MapReader::read(const QVariantMap& map, QObject* parent)
{
  auto* graphic = new Gavlin::Graphic(parent);
  QVariantMap attributes;
  // These point into the caller's map, which is not changed during the read, so they stay valid
  // until the values are applied below. Null means the member was absent.
  const QVariant* geometry = nullptr;
  const QVariant* symbolValue = nullptr;
  const QVariant* drawOrder = nullptr;
  const QVariant* visible = nullptr;
  const QVariant* selected = nullptr;
  static const QString attributes_key = QStringLiteral("attributes");
  static const QString geometry_key = QStringLiteral("geometry");
  static const QString symbol_key = QStringLiteral("symbol");
  static const QString draw_order_key = QStringLiteral("drawOrder");
  static const QString visible_key = QStringLiteral("visible");
  static const QString selected_key = QStringLiteral("selected");
  for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
    const QString& key = it.key();
    if (is_key(key, attributes_key))
      attributes =
          it->userType() == QMetaType::QVariantMap ? *static_cast<const QVariantMap*>(it->constData()) : it->toMap();
    else if (is_key(key, geometry_key))
      geometry = &*it;
    else if (is_key(key, symbol_key))
      symbolValue = &*it;
    else if (is_key(key, draw_order_key))
      drawOrder = &*it;
    else if (is_key(key, visible_key))
      visible = &*it;
    else if (is_key(key, selected_key))
      selected = &*it;
  }
  graphic->setAttributes(attributes);
  // Only geometry maps use the reader's spatial reference cache, which lasts over all the maps one
  // reader reads. Other values, such as a geometry wrapper, are converted on their own, and a null
  // one leaves the new graphic's geometry untouched.
  if (geometry && geometry->userType() == QMetaType::QVariantMap)
    graphic->setGeometry(
        QmlGeometry::toRtGeometry(*static_cast<const QVariantMap*>(geometry->constData()), &spatialReference_));
  else if (geometry && geometry->isValid() && !geometry->isNull())
    graphic->setGeometry(QmlGeometry::rtGeometry(*geometry));
  // A number no int holds, such as 1e12, is only warned about, and the new graphic keeps its
  // initial draw order.
  if (drawOrder) {
    // As the drawOrder property takes it: 2.5 draws at 2.
    if (const std::optional<int> order = scriptInt(*drawOrder))
      graphic->setDrawOrder(*order);
    else
      qCWarning(QML_FEATURE) << Q_FUNC_INFO << "Invalid draw order:" << drawOrder->toDouble();
  }
  if (visible)
    graphic->setVisible(visible->toBool());
  if (selected)
    graphic->setSelected(selected->toBool());
  if (symbolValue && symbolValue->userType() == QMetaType::QVariantMap)
    graphic->setSymbol(symbol(*static_cast<const QVariantMap*>(symbolValue->constData())));
  return graphic;
}

Gavlin::Symbol QmlGraphic::MapReader::symbol(const QVariantMap& map)
{
  // Remembers one symbol only: 1000 maps with equal symbols build it once, while red, blue, red
  // builds three. The null test covers the first call, where an empty map would match the empty
  // symbolMap_, and repeats a read that gave no symbol.
  if (symbol_.isNull() || !same_map(map, symbolMap_)) {
    symbol_ = QmlSymbol::rtSymbol(map);
    symbolMap_ = map;
  }
  return symbol_;
}

QList<Gavlin::Graphic*> QmlGraphic::rtGraphics(const QVariant& value, QObject* parent)
{
  QList<Gavlin::Graphic*> graphics;
  // A QML list must declare QmlGraphic itself as its element type; a list of another type, even a
  // derived one, gives an empty result. Null entries are skipped here, whereas the array form
  // below keeps them so that positions match the input.
  if (value.canConvert<QQmlListReference>()) {
    const QQmlListReference list = value.value<QQmlListReference>();
    if (!list.isValid() || !list.canCount() || !list.canAt() || !list.listElementType() ||
        qstrcmp(list.listElementType()->className(), "QmlGraphic") != 0)
      return graphics;
    for (int i = 0; i < list.count(); ++i)
      if (auto* wrapper = qobject_cast<QmlGraphic*>(list.at(i)))
        graphics << wrapper->rtGraphic();
    return graphics;
  }
  if (value.canConvert<QVariantList>())
    for (const QVariant& element : value.toList())
      graphics << rtGraphic(element, parent);
  return graphics;
}

// The list property only borrows the QList behind its data pointer, so that list must outlive it.
// A null pointer counts as empty.
int QmlGraphic::listCount(QQmlListProperty<QmlGraphic>* list)
{
  const auto* graphics = static_cast<const QList<Gavlin::Graphic*>*>(list->data);
  return graphics ? graphics->size() : 0;
}

QmlGraphic* QmlGraphic::listAt(QQmlListProperty<QmlGraphic>* list, int index)
{
  const auto* graphics = static_cast<const QList<Gavlin::Graphic*>*>(list->data);
  if (!graphics || index < 0 || index >= graphics->size())
    return nullptr;
  // Goes through the wrapper cache, so reading the same index twice gives the same QML object and
  // not two wrappers for one graphic.
  return getWrapper<Gavlin::Graphic, QmlGraphic>(graphics->at(index), nullptr);
}

QmlGraphicsLayer* QmlGraphic::layer() const { return layer_; }

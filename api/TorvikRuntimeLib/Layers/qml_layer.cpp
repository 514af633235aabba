// The shared layer behaviour. Writes of plain values compare with the
// public layer first, so a value written again emits nothing.
#include "qml_layer.h"

#include <TorvikRuntimeLib/CommonTypes/qml_layer_legend_info.h>

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Map/qml_map.h>
#include <TorvikRuntimeUtilityLib/Utility/file_utility.h>

#include <qt_api/map.h>

#include <QImageReader>

namespace {

// Thumbnails are read from disk only for local and resource addresses:
// a network address must never be taken for a path.
bool readsFromDisk(const QUrl& url)
{
  // An address without a scheme, such as images/a.png, counts as local. For https the answer is
  // false, which leaves setThumbnail() with an empty path and so with its error branch.
  const QString scheme = url.scheme();
  return scheme.isEmpty() || scheme == QLatin1String("file") || scheme == QLatin1String("qrc");
}

} // namespace

// Nothing here may call rtLayer(), which is still pure virtual while this constructor runs.
// Connecting signals and applying properties is therefore left to the concrete constructor, once
// its layer pointer is set.
QmlLayer::QmlLayer(QObject* parent) : QmlObject(parent, WrapperCachingOn), QmlImageSource(this) {}

// The map is not applied at this level, because the setters need rtLayer(). A concrete class has
// to call initializeProperties() itself, as QmlGroupLayer does.
QmlLayer::QmlLayer(const QVariantMap&, QObject* parent) : QmlLayer(parent) {}

QmlLayer::~QmlLayer() { unregisterImageSource(); }

// Each name has to match a declared property exactly: setProperty() with an unknown name only adds
// a dynamic property to the wrapper and never reaches the public layer.
const QStringList& QmlLayer::layerProperties()
{
  static const QStringList names{QStringLiteral("name"),          QStringLiteral("description"),
                                 QStringLiteral("copyrightText"), QStringLiteral("opacity"),
                                 QStringLiteral("visible"),       QStringLiteral("minScale"),
                                 QStringLiteral("maxScale"),      QStringLiteral("serviceDescription")};
  return names;
}

// Call this once per public layer, after rtLayer() can return it; a second call would connect
// again and run each slot twice. The signatures are text matched at run time, so a changed signal
// or slot still compiles but no longer connects.
void QmlLayer::connectSignals()
{
  Gavlin::Layer* layer = rtLayer();
  if (!layer)
    return;
  connect(layer, SIGNAL(layerCreateComplete()), this, SLOT(onLayerCreateComplete()));
  connect(layer, SIGNAL(layerCreateError(QString)), this, SLOT(onLayerCreateError(QString)));
  connect(layer, SIGNAL(layerProgress(const int&)), this, SLOT(onLayerProgress(const int&)));
}

// This must run while rtLayer() still returns the old layer, before a wrapper swaps its pointer.
// The null slot removes every connection from these three signals to this wrapper, including those
// a subclass added.
void QmlLayer::disconnectSignals()
{
  Gavlin::Layer* layer = rtLayer();
  if (!layer)
    return;
  disconnect(layer, SIGNAL(layerCreateComplete()), this, nullptr);
  disconnect(layer, SIGNAL(layerCreateError(QString)), this, nullptr);
  disconnect(layer, SIGNAL(layerProgress(const int&)), this, nullptr);
}

void QmlLayer::initializeProperties(const QVariantMap& properties)
{
  // The loop follows the fixed list and not the map, so the order of application does not depend
  // on the caller, and keys outside the list are ignored.
  for (const QString& name : layerProperties()) {
    const auto it = properties.constFind(name);
    if (it == properties.constEnd())
      continue;
    qCDebug(QML_LAYER) << Q_FUNC_INFO << "setProperty" << name << it.value();
    // Setting by name goes through the meta-object, so a property redeclared by a subclass is the
    // one used: for a group, "opacity" reaches setGroupOpacity().
    setProperty(name.toUtf8().constData(), it.value());
  }
}

// The value is cast straight across, so the numbers in QmlEnums::LayerType must stay equal to
// those of Gavlin::LayerType. The same holds for the status below.
QmlEnums::LayerType QmlLayer::layerType() const
{
  const Gavlin::Layer* layer = rtLayer();
  return static_cast<QmlEnums::LayerType>(layer ? layer->layerType() : Gavlin::LayerTypeNoType);
}

QString QmlLayer::layerTypeString() const
{
  return enumValueName(&QmlEnums::staticMetaObject, "LayerType", layerType());
}

int QmlLayer::layerId() const
{
  const Gavlin::Layer* layer = rtLayer();
  return layer ? layer->layerId() : -1;
}

QmlEnums::LayerStatus QmlLayer::status() const
{
  const Gavlin::Layer* layer = rtLayer();
  return static_cast<QmlEnums::LayerStatus>(layer ? layer->status() : Gavlin::LayerStatusUninitialized);
}

QString QmlLayer::statusString() const { return enumValueName(&QmlEnums::staticMetaObject, "LayerStatus", status()); }

// Makes a getter and setter for a setting passed by value. The getter answers the neutral value
// when there is no layer, and the setter then drops the write. The new value is stored before the
// signal, so a handler that reads the property back sees it. Strings are taken by const reference
// and have their own pairs below.
#define QML_LAYER_VALUE(getter, setter, type, apiGetter, apiSetter, signal, neutral)                                   \
  type QmlLayer::getter() const                                                                                        \
  {                                                                                                                    \
    const Gavlin::Layer* layer = rtLayer();                                                                            \
    return layer ? layer->apiGetter() : neutral;                                                                       \
  }                                                                                                                    \
  void QmlLayer::setter(type value)                                                                                    \
  {                                                                                                                    \
    Gavlin::Layer* layer = rtLayer();                                                                                  \
    if (!layer || layer->apiGetter() == value)                                                                         \
      return;                                                                                                          \
    layer->apiSetter(value);                                                                                           \
    emit signal();                                                                                                     \
  }

QString QmlLayer::name() const
{
  const Gavlin::Layer* layer = rtLayer();
  return layer ? layer->name() : QString();
}

void QmlLayer::setName(const QString& name)
{
  Gavlin::Layer* layer = rtLayer();
  if (!layer || layer->name() == name)
    return;
  layer->setName(name);
  emit nameChanged();
}

QString QmlLayer::description() const
{
  const Gavlin::Layer* layer = rtLayer();
  return layer ? layer->description() : QString();
}

void QmlLayer::setDescription(const QString& description)
{
  Gavlin::Layer* layer = rtLayer();
  if (!layer || layer->description() == description)
    return;
  layer->setDescription(description);
  emit descriptionChanged();
}

QString QmlLayer::copyrightText() const
{
  const Gavlin::Layer* layer = rtLayer();
  return layer ? layer->copyrightText() : QString();
}

void QmlLayer::setCopyrightText(const QString& text)
{
  Gavlin::Layer* layer = rtLayer();
  if (!layer || layer->copyrightText() == text)
    return;
  layer->setCopyrightText(text);
  emit copyrightTextChanged();
}

QML_LAYER_VALUE(opacity, setOpacity, double, opacity, setOpacity, opacityChanged, 0.0)
QML_LAYER_VALUE(visible, setVisible, bool, visible, setVisible, visibleChanged, false)
QML_LAYER_VALUE(minScale, setMinScale, double, minScale, setMinScale, minScaleChanged, 0.0)
QML_LAYER_VALUE(maxScale, setMaxScale, double, maxScale, setMaxScale, maxScaleChanged, 0.0)

#undef QML_LAYER_VALUE

double QmlLayer::resolution() const
{
  const Gavlin::Layer* layer = rtLayer();
  return layer ? layer->resolution() : 0.0;
}

QList<double> QmlLayer::resolutionList() const
{
  const Gavlin::Layer* layer = rtLayer();
  return layer ? layer->resolutionList() : QList<double>();
}

QString QmlLayer::serviceDescription() const
{
  const Gavlin::Layer* layer = rtLayer();
  return layer ? layer->serviceDescription() : QString();
}

void QmlLayer::setServiceDescription(const QString& text)
{
  Gavlin::Layer* layer = rtLayer();
  if (!layer || layer->serviceDescription() == text)
    return;
  layer->setServiceDescription(text);
  emit serviceDescriptionChanged();
}

QString QmlLayer::url() const
{
  const Gavlin::Layer* layer = rtLayer();
  return layer ? layer->url() : QString();
}

QmlEnvelope* QmlLayer::extent() const
{
  const Gavlin::Layer* layer = rtLayer();
  // The envelope is new on each read and belongs to the QML engine, so callers must not delete it
  // or expect the same object twice. The other extent and spatial reference getters work the same
  // way.
  return engineOwned(new QmlEnvelope(layer ? layer->extent() : Gavlin::Envelope(), nullptr));
}

QmlEnvelope* QmlLayer::fullExtent() const
{
  const Gavlin::Layer* layer = rtLayer();
  return engineOwned(new QmlEnvelope(layer ? layer->fullExtent() : Gavlin::Envelope(), nullptr));
}

QmlSpatialReference* QmlLayer::spatialReference() const
{
  const Gavlin::Layer* layer = rtLayer();
  return engineOwned(new QmlSpatialReference(layer ? layer->spatialReference() : Gavlin::SpatialReference(), nullptr));
}

QmlSpatialReference* QmlLayer::defaultSpatialReference() const
{
  const Gavlin::Layer* layer = rtLayer();
  return engineOwned(
      new QmlSpatialReference(layer ? layer->defaultSpatialReference() : Gavlin::SpatialReference(), nullptr));
}

QmlMap* QmlLayer::map() const
{
  const Gavlin::Layer* layer = rtLayer();
  Gavlin::Map* runtimeMap = layer ? layer->map() : nullptr;
  if (!runtimeMap)
    return nullptr;
  // The public map carries its QML element as a dynamic property whose key is the class name of
  // QmlMap, so the side that records it must use the same key. If nothing is recorded, the empty
  // variant turns into a null pointer and the result is null.
  return qobject_cast<QmlMap*>(runtimeMap->property(QmlMap::staticMetaObject.className()).value<QObject*>());
}

// QML receives an address here, not the picture; the name must stay the one requestImage() tests
// for.
QUrl QmlLayer::thumbnail() { return requestImageUrl(QStringLiteral("thumbnail")); }

void QmlLayer::setThumbnail(const QUrl& url)
{
  const QString path = readsFromDisk(url) ? FileUtility::resolvedPath(url, true) : QString();
  QImage image;
  if (!path.isEmpty()) {
    QImageReader reader(path);
    image = reader.read();
  }
  Gavlin::Layer* layer = rtLayer();
  // Everything is checked before the public layer is touched, so a failed load keeps the old
  // thumbnail. A network address, a file that cannot be decoded and a missing layer all end here.
  if (image.isNull() || !layer) {
    qCWarning(QML_LAYER) << Q_FUNC_INFO << "Failed to load image" << url << path;
    raiseError(QmlEnums::CategoryProperty, QStringLiteral("Error loading image from:%1").arg(path));
    return;
  }
  layer->setThumbnail(image);
  emit thumbnailUrlChanged();
}

QImage QmlLayer::requestImage(const QString& name, QSize* size, const QSize& requestedSize)
{
  if (name != QLatin1String("thumbnail"))
    return defaultImage(name, size, requestedSize);
  const Gavlin::Layer* layer = rtLayer();
  QImage image = layer ? layer->thumbnail() : QImage();
  // The size pointer is optional. It receives the image's own size, which is 0 by 0 when there is
  // no thumbnail.
  if (size)
    *size = image.size();
  return image;
}

QmlUserCredentials* QmlLayer::credentials() const
{
  const Gavlin::Layer* layer = rtLayer();
  return layer ? getWrapper<Gavlin::UserCredentials, QmlUserCredentials>(layer->credentials()) : nullptr;
}

// The status decides the route: an uninitialised layer just takes the credentials, an initialising
// one makes them wait, and one past that is initialised again with them. Null is ignored. If
// several are given during one initialisation, the last one wins.
void QmlLayer::setCredentials(QmlUserCredentials* credentials)
{
  if (!credentials || !rtLayer())
    return;
  if (status() == QmlEnums::LayerStatusInitializing) {
    // Applied when the initialisation ends, by the status it reaches.
    pendingCredentials_ = credentials;
    return;
  }
  applyCredentials(credentials);
}

// Both the credentials and rtLayer() must be non-null on entry; the two callers check this. A
// layer past its first initialisation has to start again for new credentials to take effect, hence
// the second branch.
void QmlLayer::applyCredentials(QmlUserCredentials* credentials)
{
  Gavlin::Layer* layer = rtLayer();
  if (status() == QmlEnums::LayerStatusUninitialized)
    layer->setCredentials(credentials->rtUserCredentials());
  else
    layer->reinitialize(credentials->rtUserCredentials());
  emit credentialsChanged();
}

void QmlLayer::applyPendingCredentials()
{
  // The pending pointer is a QPointer, so credentials destroyed while waiting read as null here
  // and are skipped.
  if (!pendingCredentials_ || !rtLayer())
    return;
  // The pending pointer is cleared before applying, because applying may start a new
  // initialisation whose end calls this method again. Left set, the same credentials would restart
  // the layer each time it finished.
  QmlUserCredentials* credentials = pendingCredentials_;
  pendingCredentials_.clear();
  applyCredentials(credentials);
}

void QmlLayer::initialize()
{
  Gavlin::Layer* layer = rtLayer();
  if (!layer)
    return;
  // The status is read before the call because initialize() may change it. Only a start from
  // uninitialised or errored is announced here; the outcome is announced later by the two create
  // slots.
  const QmlEnums::LayerStatus before = status();
  layer->initialize();
  if (before == QmlEnums::LayerStatusUninitialized || before == QmlEnums::LayerStatusErrored)
    emit statusChanged();
}

// Positions are indexes in the map's layer list, with the last one on top. In a map of four, the
// layer at 1 goes to 2 with Up, 0 with Down, 3 with ToTop and 0 with ToBottom.
bool QmlLayer::move(QmlEnums::MoveOperation operation)
{
  Gavlin::Layer* layer = rtLayer();
  Gavlin::Map* runtimeMap = layer ? layer->map() : nullptr;
  if (!runtimeMap)
    return false;
  const QList<Gavlin::Layer*> layers = runtimeMap->layers();
  const int index = layers.indexOf(layer);
  // A layer that knows its map but is not in the map's own list cannot be moved.
  if (index < 0)
    return false;
  const int last = layers.size() - 1;
  int target = index;
  switch (operation) {
  case QmlEnums::MoveOperationUp:
    target = index < last ? index + 1 : index;
    break;
  case QmlEnums::MoveOperationDown:
    target = index > 0 ? index - 1 : index;
    break;
  case QmlEnums::MoveOperationToTop:
    target = last;
    break;
  case QmlEnums::MoveOperationToBottom:
    target = 0;
    break;
  }
  // A layer already at its goal, such as the last one asked to go up, gives false and the map is
  // not called.
  if (target == index)
    return false;
  return runtimeMap->moveLayer(index, target);
}

bool QmlLayer::isLayerType(Gavlin::LayerType type) const
{
  const Gavlin::Layer* layer = rtLayer();
  return layer && layer->layerType() == type;
}

void QmlLayer::onLayerCreateComplete()
{
  emit statusChanged();
  emit descriptionChanged();
  emit copyrightTextChanged();
  emit serviceDescriptionChanged();
  emit thumbnailUrlChanged();
  // Pending credentials come last: they may restart the layer, and the handlers of the signals
  // above should first see the finished state.
  applyPendingCredentials();
}

void QmlLayer::onLayerCreateError(const QString& error)
{
  // sender() is set only while a signal is being delivered. In a direct call the cast gives null
  // and just the log line is skipped.
  if (auto* layer = qobject_cast<Gavlin::Layer*>(sender()))
    qCDebug(QML_LAYER) << Q_FUNC_INFO << metaObject()->className() << layer->name() << error;
  // The text is stored before the signal, since the error property has statusChanged as its
  // notifier and is read again at that moment.
  error_ = error;
  emit statusChanged();
  applyPendingCredentials();
}

void QmlLayer::onLayerProgress(const int& progress)
{
  // Percent becomes a fraction, so 45 gives 0.45. The divisor has to be a floating value; an
  // integer division would give 0 until 100.
  progress_ = progress / 100.0;
  emit progressChanged();
}

QQmlListProperty<QmlLayerLegendInfo> QmlLayer::legend()
{
  // The second argument becomes list->data, from which both callbacks recover this layer. No
  // append or clear function is given, so QML can only read the list.
  return QQmlListProperty<QmlLayerLegendInfo>(this, this, &legendInfosCount, &legendInfoAt);
}

void QmlLayer::releaseLayer(Gavlin::Layer* layer)
{
  if (!layer)
    return;
  if (layer->parent() == this) {
    // Deletion waits for the event loop, so a layer released from within one of its own signals
    // survives until that signal has been delivered.
    layer->deleteLater();
    return;
  }
  // With the record gone, QmlLayerFactory::create() no longer finds this wrapper for the old
  // layer.
  setQmlObject(layer, nullptr);
  disconnect(layer, &QObject::destroyed, this, &QmlLayer::deleteFromWrapperHash);
}

void QmlLayer::resetLegend()
{
  // The cache must be empty before the signal, or a handler reading the list at once would get the
  // old entries.
  legend_cache_.clear();
  emit legendChanged();
}

const QList<Gavlin::LayerLegendInfo>& QmlLayer::cachedLegend()
{
  // An empty cache stands for "not read yet", so a layer that has no legend entries so far is
  // asked again on each access. Once filled, the cache stays until resetLegend().
  if (legend_cache_.isEmpty()) {
    if (Gavlin::Layer* layer = rtLayer())
      legend_cache_ = layer->legend().layerLegendInfos();
    qCDebug(QML_LAYER) << Q_FUNC_INFO << "count=" << legend_cache_.size();
  }
  return legend_cache_;
}

int QmlLayer::legendInfosCount(QQmlListProperty<QmlLayerLegendInfo>* list)
{
  return static_cast<QmlLayer*>(list->data)->cachedLegend().size();
}

QmlLayerLegendInfo* QmlLayer::legendInfoAt(QQmlListProperty<QmlLayerLegendInfo>* list, int index)
{
  auto* layer = static_cast<QmlLayer*>(list->data);
  const QList<Gavlin::LayerLegendInfo>& entries = layer->cachedLegend();
  if (index < 0 || index >= entries.size())
    return nullptr;
  auto* entry = engineOwned(new QmlLayerLegendInfo(entries.at(index), nullptr));
  entry->setImageProvider(layer->imageProvider());
  return entry;
}

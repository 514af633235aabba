// The input wrappers forward every property to their public input; the
// graphics list is read once per change of the list.
#include "qml_tn_features.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Geometry/qml_graphic.h>
#include <TorvikRuntimeLib/Tasks/qml_spatial_filter.h>

// Puts the two kinds of network-analysis input before QML, each wrapper holding its input through
// a QPointer, so that once the input is gone a getter gives a neutral value and a setter writes
// nothing. Most setters compare with the input's present value and signal only a real change; the
// spatial filter is written without comparing. In the graphics wrapper, each change of the list
// made here ends in resetFeaturesList, which drops the cached list and announces it, and each
// graphic handed over is watched so that its destruction takes it out of the input. The factory at
// the end picks the wrapper by the input's runtime type.
QString QmlTNFeatures::toJsonString() const
{
  const Gavlin::TNFeatures* features = rtTNFeatures();
  return features ? features->toJson() : QString();
}

// The new input is a Qt child of this wrapper and is deleted with it; the two constructors below
// only borrow theirs.
QmlTNFeaturesAsFeature::QmlTNFeaturesAsFeature(QObject* parent)
    : QmlTNFeatures(parent), features_(new Gavlin::TNFeaturesAsFeature(this))
{
  setupNewRtPtr(features_);
}

QmlTNFeaturesAsFeature::QmlTNFeaturesAsFeature(Gavlin::TNFeaturesAsFeature* features, QObject* parent)
    : QmlTNFeatures(parent), features_(features)
{
}

// The cast gives null for null or for the other kind, and the wrapper then stays without an input:
// getters read neutral values, property setters return early.
QmlTNFeaturesAsFeature::QmlTNFeaturesAsFeature(Gavlin::TNFeatures* features, QObject* parent)
    : QmlTNFeaturesAsFeature(qobject_cast<Gavlin::TNFeaturesAsFeature*>(features), parent)
{
}

QQmlListProperty<QmlGraphic> QmlTNFeaturesAsFeature::features()
{
  // An empty cache counts as not yet read, so an input without graphics is asked again on each
  // read, while a filled cache serves until resetFeaturesList clears it.
  if (featuresCache_.isEmpty() && features_)
    featuresCache_ = features_->features();
  // Only count and at are given, so the list is read-only in QML and changes go through the
  // invokable methods. The property points at the member itself, not at a copy.
  return QQmlListProperty<QmlGraphic>(this, &featuresCache_, &QmlGraphic::listCount, &QmlGraphic::listAt);
}

QString QmlTNFeaturesAsFeature::url() const { return features_ ? features_->URL() : QString(); }

void QmlTNFeaturesAsFeature::setUrl(const QString& url)
{
  // Returning on an equal value also ends the round trip when two properties are bound to each
  // other.
  if (!features_ || url == features_->URL())
    return;
  features_->setURL(url);
  emit urlChanged();
}

bool QmlTNFeaturesAsFeature::hasZ() const { return features_ && features_->isHasZ(); }

void QmlTNFeaturesAsFeature::setHasZ(bool hasZ)
{
  if (!features_ || hasZ == features_->isHasZ())
    return;
  features_->setHasZ(hasZ);
  emit hasZChanged();
}

bool QmlTNFeaturesAsFeature::doNotLocateOnRestrictedElements() const
{
  return features_ && features_->isDoNotLocateOnRestrictedElements();
}

void QmlTNFeaturesAsFeature::setDoNotLocateOnRestrictedElements(bool value)
{
  if (!features_ || value == features_->isDoNotLocateOnRestrictedElements())
    return;
  features_->setDoNotLocateOnRestrictedElements(value);
  emit doNotLocateOnRestrictedElementsChanged();
}

bool QmlTNFeaturesAsFeature::compressedRequest() const { return features_ && features_->isCompressedRequest(); }

void QmlTNFeaturesAsFeature::setCompressedRequest(bool value)
{
  if (!features_ || value == features_->isCompressedRequest())
    return;
  features_->setCompressedRequest(value);
  emit compressedRequestChanged();
}

void QmlTNFeaturesAsFeature::addFeature(const QVariant& feature)
{
  qCDebug(QML_TN) << Q_FUNC_INFO << feature;
  if (features_)
    if (Gavlin::Graphic* graphic = QmlGraphic::rtGraphic(feature, this)) {
      features_->addFeature(graphic);
      watchFeatures({graphic});
    }
  // Runs even when the value gave no graphic, so featuresChanged does not prove that the list
  // differs.
  resetFeaturesList();
}

void QmlTNFeaturesAsFeature::addFeatures(const QVariant& features)
{
  if (features_) {
    const QList<Gavlin::Graphic*> graphics = QmlGraphic::rtGraphics(features, this);
    features_->addFeatures(graphics);
    watchFeatures(graphics);
  }
  resetFeaturesList();
}

void QmlTNFeaturesAsFeature::setFeatures(const QVariant& features)
{
  if (features_) {
    const QList<Gavlin::Graphic*> graphics = QmlGraphic::rtGraphics(features, this);
    features_->setFeatures(graphics);
    // Graphics of an earlier list keep their entry in watched_; when one of them goes,
    // forgetFeature does not find it in the input and drops only the entry.
    watchFeatures(graphics);
  }
  resetFeaturesList();
}

void QmlTNFeaturesAsFeature::watchFeatures(const QList<Gavlin::Graphic*>& graphics)
{
  // A graphic added twice gets one connection. With this as context object, Qt drops the
  // connection when the wrapper goes, so the lambda cannot run on a dead wrapper.
  for (Gavlin::Graphic* graphic : graphics)
    if (graphic && !watched_.contains(graphic))
      watched_.insert(graphic,
                      connect(graphic, &QObject::destroyed, this, [this, graphic] { forgetFeature(graphic); }));
}

// The pointer is only compared: the graphic is being destroyed.
void QmlTNFeaturesAsFeature::forgetFeature(Gavlin::Graphic* gone)
{
  // The entry must go even if the input is gone: a later graphic at the same address would
  // otherwise count as watched already.
  watched_.remove(gone);
  if (!features_)
    return;
  QList<Gavlin::Graphic*> graphics = features_->features();
  // Takes out every occurrence, so [A, B, A] becomes [B] when A goes; with none found, nothing is
  // written or announced.
  if (graphics.removeAll(gone) == 0)
    return;
  features_->setFeatures(graphics);
  resetFeaturesList();
}

void QmlTNFeaturesAsFeature::clearFeatures()
{
  if (features_)
    features_->clearFeatures();
  resetFeaturesList();
}

void QmlTNFeaturesAsFeature::resetFeaturesList()
{
  // Cleared before the signal, so a handler that reads features at once gets the new list from the
  // input.
  featuresCache_.clear();
  emit featuresChanged();
}

QmlTNFeaturesAsLayer::QmlTNFeaturesAsLayer(QObject* parent)
    : QmlTNFeatures(parent), features_(new Gavlin::TNFeaturesAsLayer(this))
{
  setupNewRtPtr(features_);
}

QmlTNFeaturesAsLayer::QmlTNFeaturesAsLayer(Gavlin::TNFeaturesAsLayer* features, QObject* parent)
    : QmlTNFeatures(parent), features_(features)
{
}

QmlTNFeaturesAsLayer::QmlTNFeaturesAsLayer(Gavlin::TNFeatures* features, QObject* parent)
    : QmlTNFeaturesAsLayer(qobject_cast<Gavlin::TNFeaturesAsLayer*>(features), parent)
{
}

QString QmlTNFeaturesAsLayer::layerName() const { return features_ ? features_->layerName() : QString(); }

void QmlTNFeaturesAsLayer::setLayerName(const QString& name)
{
  if (!features_ || name == features_->layerName())
    return;
  features_->setLayerName(name);
  emit layerNameChanged();
}

QString QmlTNFeaturesAsLayer::where() const { return features_ ? features_->where() : QString(); }

void QmlTNFeaturesAsLayer::setWhere(const QString& where)
{
  if (!features_ || where == features_->where())
    return;
  features_->setWhere(where);
  emit whereChanged();
}

QmlSpatialFilter* QmlTNFeaturesAsLayer::spatialFilter() const
{
  // Without an input QML gets a wrapper of an empty filter, not null.
  return engineOwned(new QmlSpatialFilter(features_ ? features_->spatialFilter() : Gavlin::SpatialFilter(), nullptr));
}

void QmlTNFeaturesAsLayer::setSpatialFilter(QmlSpatialFilter* filter)
{
  if (!filter)
    setPropertyNullWarning(QStringLiteral("spatialFilter"));
  if (features_)
    features_->setSpatialFilter(filter ? filter->rtSpatialFilter() : Gavlin::SpatialFilter());
  emit spatialFilterChanged();
}

bool QmlTNFeaturesAsLayer::doNotLocateOnRestrictedElements() const
{
  return features_ && features_->isDoNotLocateOnRestrictedElements();
}

void QmlTNFeaturesAsLayer::setDoNotLocateOnRestrictedElements(bool value)
{
  if (!features_ || value == features_->isDoNotLocateOnRestrictedElements())
    return;
  features_->setDoNotLocateOnRestrictedElements(value);
  emit doNotLocateOnRestrictedElementsChanged();
}

QmlTNFeatures* QmlTNFeaturesFactory::create(Gavlin::TNFeatures* features, QObject* parent)
{
  // qobject_cast passes null through, so a null input fails both casts and ends at the null
  // return.
  if (auto* asFeature = qobject_cast<Gavlin::TNFeaturesAsFeature*>(features))
    return QmlObject::getWrapper<Gavlin::TNFeaturesAsFeature, QmlTNFeaturesAsFeature>(asFeature, parent);
  if (auto* asLayer = qobject_cast<Gavlin::TNFeaturesAsLayer*>(features))
    return QmlObject::getWrapper<Gavlin::TNFeaturesAsLayer, QmlTNFeaturesAsLayer>(asLayer, parent);
  return nullptr;
}

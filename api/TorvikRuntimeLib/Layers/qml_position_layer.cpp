// The switches signal only a change; symbol writes always signal, a null
// one setting the empty symbol with the null-value warning.
#include "qml_position_layer.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_set_changed.h>
#include <TorvikRuntimeLib/Map/qml_position_source.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol_factory.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol_value.h>

// The base is told to make no layer of its own, so that adopt() can supply a PositionLayer as the
// single public layer, made as a Qt child of this wrapper.
QmlPositionLayer::QmlPositionLayer(QObject* parent) : QmlGraphicsLayer(NoLayer{}, parent)
{
  adopt(new Gavlin::PositionLayer(this));
}

// An existing layer is only referred to: it skips setupNewRtPtr(), which adopt() calls for layers
// made here, and keeps its Qt parent.
QmlPositionLayer::QmlPositionLayer(Gavlin::PositionLayer* layer, QObject* parent) : QmlGraphicsLayer(NoLayer{}, parent)
{
  layer_ = layer;
  connectSignals();
}

// The cast gives null for a layer of another kind, and the methods below test for that.
QmlPositionLayer::QmlPositionLayer(Gavlin::Layer* layer, QObject* parent)
    : QmlPositionLayer(qobject_cast<Gavlin::PositionLayer*>(layer), parent)
{
}

QmlPositionLayer::QmlPositionLayer(const QVariantMap& properties, QObject* parent) : QmlGraphicsLayer(NoLayer{}, parent)
{
  adopt(new Gavlin::PositionLayer(this));
  // The properties are applied last, once the layer is in place to receive them.
  initializeProperties(properties);
}

void QmlPositionLayer::adopt(Gavlin::PositionLayer* layer)
{
  // The pointer is stored first, so that anything the next two calls reach through
  // rtPositionLayer() is already the new layer.
  layer_ = layer;
  setupNewRtPtr(layer);
  connectSignals();
}

QObject* QmlPositionLayer::declarativePositionSource() const
{
  // The adapter is held by a QPointer, so one that has been destroyed reads as no source.
  return adapter_ ? adapter_->declarativeSource() : nullptr;
}

void QmlPositionLayer::setDeclarativePositionSource(QObject* source)
{
  qCDebug(QML_LAYER) << Q_FUNC_INFO << source;
  // The callback gives the layer the newly made adapter as part of the replacement. Moving that
  // step after replace() would leave the layer on the old adapter when it is replaced.
  const bool replaced =
      QmlPositionSource::replace(adapter_, source, this, QML_LAYER(), [this](QmlPositionSource* made) {
        if (Gavlin::PositionLayer* layer = rtPositionLayer())
          layer->setPositionSource(made);
      });
  // Only a replacement that took place is signalled.
  if (replaced)
    emit positionSourceChanged();
}

// The three switches read false when there is no public layer.
bool QmlPositionLayer::showTrackPoints() const { return rtPositionLayer() && rtPositionLayer()->showTrackPoints(); }

void QmlPositionLayer::setShowTrackPoints(bool show)
{
  // The shared helper is given the getter, the setter and the signal of one setting; the three
  // must belong together, as must those of the two switches below.
  setChanged(this, rtPositionLayer(), show, &Gavlin::PositionLayer::showTrackPoints,
             &Gavlin::PositionLayer::setShowTrackPoints, &QmlPositionLayer::showTrackPointsChanged);
}

bool QmlPositionLayer::showTrail() const { return rtPositionLayer() && rtPositionLayer()->showTrail(); }

void QmlPositionLayer::setShowTrail(bool show)
{
  setChanged(this, rtPositionLayer(), show, &Gavlin::PositionLayer::showTrail, &Gavlin::PositionLayer::setShowTrail,
             &QmlPositionLayer::showTrailChanged);
}

bool QmlPositionLayer::showCourseSymbol() const { return rtPositionLayer() && rtPositionLayer()->showCourseSymbol(); }

void QmlPositionLayer::setShowCourseSymbol(bool show)
{
  setChanged(this, rtPositionLayer(), show, &Gavlin::PositionLayer::showCourseSymbol,
             &Gavlin::PositionLayer::setShowCourseSymbol, &QmlPositionLayer::showCourseSymbolChanged);
}

// Two reads give two different objects, so symbols cannot be compared by pointer. A change made to
// a returned wrapper reaches the layer only when it is assigned back; the same goes for the three
// marker symbols.
QmlLineSymbol* QmlPositionLayer::trailSymbol() const
{
  return rtPositionLayer() ? QmlSymbolFactory::create(rtPositionLayer()->trailSymbol(), nullptr) : nullptr;
}

QmlMarkerSymbol* QmlPositionLayer::defaultSymbol() const
{
  return rtPositionLayer() ? QmlSymbolFactory::create(rtPositionLayer()->defaultSymbol(), nullptr) : nullptr;
}

QmlMarkerSymbol* QmlPositionLayer::courseSymbol() const
{
  return rtPositionLayer() ? QmlSymbolFactory::create(rtPositionLayer()->courseSymbol(), nullptr) : nullptr;
}

QmlMarkerSymbol* QmlPositionLayer::trackPointSymbol() const
{
  return rtPositionLayer() ? QmlSymbolFactory::create(rtPositionLayer()->trackPointSymbol(), nullptr) : nullptr;
}

void QmlPositionLayer::setTrailSymbol(QmlLineSymbol* symbol)
{
  // The value is worked out before the layer is tested, so a null symbol is reported even when
  // there is no layer. The text names the property in that warning.
  const Gavlin::LineSymbol value = lineSymbolOf(this, symbol, "trailSymbol");
  if (Gavlin::PositionLayer* layer = rtPositionLayer())
    layer->setTrailSymbol(value);
  // The signal goes out with no comparison, so a handler that writes this property again would
  // re-enter the setter without end.
  emit trailSymbolChanged();
}

void QmlPositionLayer::setDefaultSymbol(QmlMarkerSymbol* symbol)
{
  // The marker setters follow the same steps as the trail's, with the marker conversion in place
  // of the line one.
  const Gavlin::MarkerSymbol value = markerSymbolOf(this, symbol, "defaultSymbol");
  if (Gavlin::PositionLayer* layer = rtPositionLayer())
    layer->setDefaultSymbol(value);
  emit defaultSymbolChanged();
}

void QmlPositionLayer::setCourseSymbol(QmlMarkerSymbol* symbol)
{
  const Gavlin::MarkerSymbol value = markerSymbolOf(this, symbol, "courseSymbol");
  if (Gavlin::PositionLayer* layer = rtPositionLayer())
    layer->setCourseSymbol(value);
  emit courseSymbolChanged();
}

void QmlPositionLayer::setTrackPointSymbol(QmlMarkerSymbol* symbol)
{
  const Gavlin::MarkerSymbol value = markerSymbolOf(this, symbol, "trackPointSymbol");
  if (Gavlin::PositionLayer* layer = rtPositionLayer())
    layer->setTrackPointSymbol(value);
  emit trackPointSymbolChanged();
}

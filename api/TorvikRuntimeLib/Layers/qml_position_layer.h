// A graphics layer that shows the device's position, trail and track points
// from a QML "PositionSource" (through the adapter that makes it a position
// source of the map). A source declared inside the element becomes its
// source. The QML source is never owned; a new one replaces the adapter
// only after the layer holds the new adapter.
#pragma once

#include "qml_graphics_layer.h"

#include <qt_api/position_layer.h>

#include <QPointer>

class QmlLineSymbol;
class QmlMarkerSymbol;
class QmlPositionSource;

class QmlPositionLayer : public QmlGraphicsLayer {
  Q_OBJECT
  Q_CLASSINFO("DefaultProperty", "positionSource")
  Q_PROPERTY(QObject* positionSource READ declarativePositionSource WRITE setDeclarativePositionSource NOTIFY
                 positionSourceChanged)
  Q_PROPERTY(bool showTrackPoints READ showTrackPoints WRITE setShowTrackPoints NOTIFY showTrackPointsChanged)
  Q_PROPERTY(bool showTrail READ showTrail WRITE setShowTrail NOTIFY showTrailChanged)
  Q_PROPERTY(bool showCourseSymbol READ showCourseSymbol WRITE setShowCourseSymbol NOTIFY showCourseSymbolChanged)
  Q_PROPERTY(QmlLineSymbol* trailSymbol READ trailSymbol WRITE setTrailSymbol NOTIFY trailSymbolChanged)
  Q_PROPERTY(QmlMarkerSymbol* defaultSymbol READ defaultSymbol WRITE setDefaultSymbol NOTIFY defaultSymbolChanged)
  Q_PROPERTY(QmlMarkerSymbol* courseSymbol READ courseSymbol WRITE setCourseSymbol NOTIFY courseSymbolChanged)
  Q_PROPERTY(
      QmlMarkerSymbol* trackPointSymbol READ trackPointSymbol WRITE setTrackPointSymbol NOTIFY trackPointSymbolChanged)

public:
  explicit QmlPositionLayer(QObject* parent = nullptr);
  QmlPositionLayer(Gavlin::PositionLayer* layer, QObject* parent);
  QmlPositionLayer(Gavlin::Layer* layer, QObject* parent);
  QmlPositionLayer(const QVariantMap& properties, QObject* parent);

  Gavlin::PositionLayer* rtPositionLayer() const { return static_cast<Gavlin::PositionLayer*>(layer_); }

  QObject* declarativePositionSource() const;
  void setDeclarativePositionSource(QObject* source);
  bool showTrackPoints() const;
  void setShowTrackPoints(bool show);
  bool showTrail() const;
  void setShowTrail(bool show);
  bool showCourseSymbol() const;
  void setShowCourseSymbol(bool show);
  // Each read is a new wrapper of a copy, owned by the QML engine.
  QmlLineSymbol* trailSymbol() const;
  void setTrailSymbol(QmlLineSymbol* symbol);
  QmlMarkerSymbol* defaultSymbol() const;
  void setDefaultSymbol(QmlMarkerSymbol* symbol);
  QmlMarkerSymbol* courseSymbol() const;
  void setCourseSymbol(QmlMarkerSymbol* symbol);
  QmlMarkerSymbol* trackPointSymbol() const;
  void setTrackPointSymbol(QmlMarkerSymbol* symbol);

signals:
  void positionSourceChanged();
  void modeChanged();
  void showTrackPointsChanged();
  void showTrailChanged();
  void showCourseSymbolChanged();
  void autoFocusBoundaryChanged();
  void trailSymbolChanged();
  void defaultSymbolChanged();
  void courseSymbolChanged();
  void trackPointSymbolChanged();

private:
  void adopt(Gavlin::PositionLayer* layer);

  QPointer<QmlPositionSource> adapter_;
};

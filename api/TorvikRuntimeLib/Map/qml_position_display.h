// The map element's position display as QML sees it: a QML "PositionSource"
// (and optionally a QML "Compass") connected to the map's position display,
// with its auto-pan mode, switches, sizes and symbols, and the last position
// as points in geographic and in map coordinates. Made by the map element on
// first read; every call fetches the map's display anew, and once the map
// has gone (the element's reset) every call answers neutrally.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <QGeoPositionInfo>
#include <QPointer>

class QmlFillSymbol;
class QmlMarkerSymbol;
class QmlPoint;
class QmlPositionSource;

namespace Gavlin {
class Map;
class PositionDisplay;
} // namespace Gavlin

class QmlPositionDisplay : public QmlObject {
  Q_OBJECT
  Q_CLASSINFO("DefaultProperty", "positionSource")
  Q_PROPERTY(QObject* positionSource READ declarativePositionSource WRITE setDeclarativePositionSource NOTIFY
                 positionSourceChanged)
  Q_PROPERTY(QObject* compass READ compass WRITE setCompass NOTIFY compassChanged)
  Q_PROPERTY(QmlEnums::AutoPanMode mode READ mode WRITE setMode NOTIFY modeChanged)
  Q_PROPERTY(bool showAccuracy READ showAccuracy WRITE setShowAccuracy NOTIFY showAccuracyChanged)
  Q_PROPERTY(bool showPing READ showPing WRITE setShowPing NOTIFY showPingChanged)
  Q_PROPERTY(bool showPosition READ showPosition WRITE setShowPosition NOTIFY showPositionChanged)
  Q_PROPERTY(float navigationPointHeightFactor READ navigationPointHeightFactor WRITE setNavigationPointHeightFactor
                 NOTIFY navigationPointHeightFactorChanged)
  Q_PROPERTY(float opacity READ opacity WRITE setOpacity NOTIFY opacityChanged)
  Q_PROPERTY(
      float wanderExtentFactor READ wanderExtentFactor WRITE setWanderExtentFactor NOTIFY wanderExtentFactorChanged)
  Q_PROPERTY(float zoomScale READ zoomScale WRITE setZoomScale NOTIFY zoomScaleChanged)
  Q_PROPERTY(QmlMarkerSymbol* courseSymbol READ courseSymbol WRITE setCourseSymbol NOTIFY courseSymbolChanged)
  Q_PROPERTY(QmlMarkerSymbol* defaultSymbol READ defaultSymbol WRITE setDefaultSymbol NOTIFY defaultSymbolChanged)
  Q_PROPERTY(QmlMarkerSymbol* headingSymbol READ headingSymbol WRITE setHeadingSymbol NOTIFY headingSymbolChanged)
  Q_PROPERTY(QmlFillSymbol* accuracySymbol READ accuracySymbol WRITE setAccuracySymbol NOTIFY accuracySymbolChanged)
  Q_PROPERTY(QmlMarkerSymbol* pingSymbol READ pingSymbol WRITE setPingSymbol NOTIFY pingSymbolChanged)
  Q_PROPERTY(QmlPoint* geoPoint READ geoPoint NOTIFY geoPointChanged)
  Q_PROPERTY(QmlPoint* mapPoint READ mapPoint NOTIFY geoPointChanged)

public:
  QmlPositionDisplay(Gavlin::Map* map, QObject* parent);
  ~QmlPositionDisplay() override;

  QObject* declarativePositionSource() const;
  void setDeclarativePositionSource(QObject* source);
  QObject* compass() const { return compass_; }
  void setCompass(QObject* compass);

  QmlEnums::AutoPanMode mode() const;
  void setMode(QmlEnums::AutoPanMode mode);
  bool showAccuracy() const { return show_accuracy_; }
  void setShowAccuracy(bool show);
  bool showPing() const { return show_ping_; }
  void setShowPing(bool show);
  bool showPosition() const { return show_position_; }
  void setShowPosition(bool show);
  float navigationPointHeightFactor() const;
  void setNavigationPointHeightFactor(float factor);
  float opacity() const;
  void setOpacity(float opacity);
  float wanderExtentFactor() const;
  void setWanderExtentFactor(float factor);
  float zoomScale() const;
  void setZoomScale(float scale);

  // Each read is a new wrapper of a copy, owned by the QML engine.
  QmlMarkerSymbol* courseSymbol() const;
  void setCourseSymbol(QmlMarkerSymbol* symbol);
  QmlMarkerSymbol* defaultSymbol() const;
  void setDefaultSymbol(QmlMarkerSymbol* symbol);
  QmlMarkerSymbol* headingSymbol() const;
  void setHeadingSymbol(QmlMarkerSymbol* symbol);
  QmlFillSymbol* accuracySymbol() const;
  void setAccuracySymbol(QmlFillSymbol* symbol);
  QmlMarkerSymbol* pingSymbol() const;
  void setPingSymbol(QmlMarkerSymbol* symbol);

  // The last valid position: the same point objects at every read, null
  // (with a warning) before there is one.
  QmlPoint* geoPoint();
  QmlPoint* mapPoint();

signals:
  void positionSourceChanged();
  void compassChanged();
  void positionDisplayError(QString error);
  void modeChanged();
  void showAccuracyChanged();
  void showPingChanged();
  void showPositionChanged();
  void navigationPointHeightFactorChanged();
  void opacityChanged();
  void wanderExtentFactorChanged();
  void zoomScaleChanged();
  void courseSymbolChanged();
  void defaultSymbolChanged();
  void headingSymbolChanged();
  void accuracySymbolChanged();
  void pingSymbolChanged();
  void geoPointChanged();

private slots:
  void onActiveChanged(bool active);
  void onPositionUpdated(const QGeoPositionInfo& update);

private:
  Gavlin::PositionDisplay* display() const;
  void connectSignals(QmlPositionSource* adapter);

  QPointer<Gavlin::Map> map_;
  QPointer<QmlPositionSource> adapter_;
  QPointer<QObject> compass_;
  QGeoPositionInfo last_;
  QmlPoint* geo_point_ = nullptr;
  QmlPoint* map_point_ = nullptr;
  bool show_accuracy_ = true;
  bool show_ping_ = true;
  bool show_position_ = true;
  // Set once the map's own mode changes reach QML through modeChanged.
  bool mode_forwarded_ = false;
};

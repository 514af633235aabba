// OpenStreetMap tiles on the map element. The servers, zoom range and
// attribution can change only before the layer initialises.
#pragma once

#include "qml_tiled_map_service_layer.h"

#include <qt_api/open_street_map_layer.h>

// The tile scheme, full extent and default spatial reference are declared again here without a
// WRITE, which hides the writable properties of the base: QML can read them on this type but not
// assign them. Other base properties, such as brightness and initialExtent, stay writable.
class QmlOpenStreetMapLayer : public QmlTiledMapServiceLayer {
  Q_OBJECT
  Q_PROPERTY(QmlTileInfo* tileInfo READ tileInfo CONSTANT)
  Q_PROPERTY(QmlEnvelope* fullExtent READ fullExtent CONSTANT)
  Q_PROPERTY(QmlSpatialReference* defaultSpatialReference READ defaultSpatialReference CONSTANT)
  Q_PROPERTY(QStringList tileServerUrls READ tileServerUrls WRITE setTileServerUrls NOTIFY tileServerUrlsChanged)
  Q_PROPERTY(QString attributionText READ attributionText WRITE setAttributionText NOTIFY attributionTextChanged)
  Q_PROPERTY(int minZoomLevel READ minZoomLevel WRITE setMinZoomLevel NOTIFY minZoomLevelChanged)
  Q_PROPERTY(int maxZoomLevel READ maxZoomLevel WRITE setMaxZoomLevel NOTIFY maxZoomLevelChanged)

public:
  explicit QmlOpenStreetMapLayer(QObject* parent = nullptr);
  QmlOpenStreetMapLayer(Gavlin::OpenStreetMapLayer* layer, QObject* parent);
  QmlOpenStreetMapLayer(Gavlin::Layer* layer, QObject* parent);

  // The static cast holds because the constructors put nothing but an OpenStreetMapLayer or null
  // into layer_. Code that stores another kind there would break it.
  Gavlin::OpenStreetMapLayer* rtOpenStreetMapLayer() const { return static_cast<Gavlin::OpenStreetMapLayer*>(layer_); }

  QStringList tileServerUrls() const;
  void setTileServerUrls(const QStringList& urls);
  QString attributionText() const;
  void setAttributionText(const QString& text);
  int minZoomLevel() const;
  void setMinZoomLevel(int level);
  int maxZoomLevel() const;
  void setMaxZoomLevel(int level);

  Q_INVOKABLE void refresh();
  Q_INVOKABLE void setKey(const QString& key);

signals:
  // These four signals come only from the setters here, after a write has been passed on, and are
  // not relayed from the public layer.
  void tileServerUrlsChanged();
  void attributionTextChanged();
  void minZoomLevelChanged();
  void maxZoomLevelChanged();

private:
  // False while the layer initialises or once it has.
  bool settingsOpen() const;
};

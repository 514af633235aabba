// A tiled layer on the map element: the custom kind whose tiles QML code
// answers with setTile, and the base of the online service and
// OpenStreetMap kinds, which fetch their own tiles.
#pragma once

#include "qml_layer.h"

#include <TorvikRuntimeLib/CommonTypes/qml_tile_info.h>

#include <qt_api/tiled_map_service_layer.h>

class QmlTiledMapServiceLayer : public QmlLayer {
  Q_OBJECT
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(float brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
  Q_PROPERTY(float contrast READ contrast WRITE setContrast NOTIFY contrastChanged)
  Q_PROPERTY(float gamma READ gamma WRITE setGamma NOTIFY gammaChanged)
  Q_PROPERTY(QmlTileInfo* tileInfo READ tileInfo WRITE setTileInfo NOTIFY tileInfoChanged)
  Q_PROPERTY(QmlEnvelope* fullExtent READ fullExtent WRITE setFullExtent NOTIFY fullExtentChanged)
  Q_PROPERTY(QmlEnvelope* initialExtent READ initialExtent WRITE setInitialExtent NOTIFY initialExtentChanged)
  Q_PROPERTY(QmlSpatialReference* defaultSpatialReference READ defaultSpatialReference WRITE setDefaultSpatialReference
                 NOTIFY defaultSpatialReferenceChanged)

public:
  explicit QmlTiledMapServiceLayer(QObject* parent = nullptr);
  QmlTiledMapServiceLayer(Gavlin::TiledMapServiceLayer* layer, QObject* parent);
  QmlTiledMapServiceLayer(Gavlin::Layer* layer, QObject* parent);

  const QObject* rtObject() const override { return rtTiledMapServiceLayer(); }
  QObject* rtObject() override { return rtTiledMapServiceLayer(); }
  const Gavlin::Layer* rtLayer() const override { return rtTiledMapServiceLayer(); }
  Gavlin::Layer* rtLayer() override { return rtTiledMapServiceLayer(); }
  virtual const Gavlin::TiledMapServiceLayer* rtTiledMapServiceLayer() const { return layer_; }
  virtual Gavlin::TiledMapServiceLayer* rtTiledMapServiceLayer() { return layer_; }
  void connectSignals() override;
  void disconnectSignals() override;

  void setUrl(const QString& url);
  float brightness() const;
  void setBrightness(float value);
  float contrast() const;
  void setContrast(float value);
  float gamma() const;
  void setGamma(float value);
  QmlTileInfo* tileInfo() const;
  void setTileInfo(QmlTileInfo* tileInfo);
  void setFullExtent(QmlEnvelope* extent);
  QmlEnvelope* initialExtent() const;
  void setInitialExtent(QmlEnvelope* extent);
  void setDefaultSpatialReference(QmlSpatialReference* spatialReference);

  Q_INVOKABLE void clearTiles();
  // Network addresses go to the network, "qrc", "file" and plain paths are
  // read here, an empty address marks the tile empty; any other scheme
  // gives an empty tile.
  Q_INVOKABLE void setTile(int level, int col, int row, const QUrl& url);

signals:
  void urlChanged();
  void brightnessChanged();
  void contrastChanged();
  void gammaChanged();
  void tileInfoChanged();
  void fullExtentChanged();
  void initialExtentChanged();
  void defaultSpatialReferenceChanged();
  void requestTile(int level, int col, int row);
  void cancelTile(int level, int col, int row);

protected:
  // For the kinds that make their own public layer.
  struct NoLayer {};
  QmlTiledMapServiceLayer(NoLayer, QObject* parent) : QmlLayer(parent) {}
  // Adopts a layer this wrapper made (a Qt child of it).
  void adoptLayer(Gavlin::TiledMapServiceLayer* layer);
  Gavlin::TiledMapServiceLayer* layer_ = nullptr;
};

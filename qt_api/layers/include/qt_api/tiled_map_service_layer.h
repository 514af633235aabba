// A tiled layer whose tiles come from outside the core: the application
// answers requestTile with setTile, or a TileHandler serves them. The
// service kinds derive from it and fetch their tiles themselves.
#pragma once

#include <QSize>

#include <QByteArray>
#include <QIODevice>
#include <QUrl>

#include "qt_api/layer.h"
#include "qt_api/tile_info.h"

namespace Gavlin {

class TileHandler;
class Tiled_map_service_layer_impl;

class TiledMapServiceLayer : public Layer {
  Q_OBJECT
public:
  explicit TiledMapServiceLayer(QObject* parent = nullptr);
  TiledMapServiceLayer(const QString& url, QObject* parent = nullptr);
  TiledMapServiceLayer(const QString& url, UserCredentials* credentials, QObject* parent = nullptr);
  ~TiledMapServiceLayer() override;

  void initConnections();
  void initialize() override;
  // Only while uninitialised.
  virtual void setUrl(const QString& url);

  // The handler's scheme when a handler is set.
  TileInfo tileInfo() const;
  // Only while uninitialised or errored.
  void setTileInfo(const TileInfo& tileInfo);
  TileHandler* tileHandler() const;
  // Throws Exception once the layer is initialised. Not owned.
  void setTileHandler(TileHandler* handler);

  void setTile(int level, int col, int row, const QByteArray& data);
  void setTile(int level, int col, int row, QIODevice* device);
  // http(s) URLs are downloaded, anything else read as a local path.
  void setTile(int level, int col, int row, const QUrl& url);
  // Every tile is requested again.
  void clearTiles() const;

  // Tiles above either limit are refused and counted as failed: the
  // encoded size in bytes (4 MiB at first) and the decoded size in pixels
  // (4096 × 4096 at first). Values of 0 or less are ignored.
  qint64 maximumTileBytes() const;
  void setMaximumTileBytes(qint64 bytes);
  QSize maximumTileSize() const;
  void setMaximumTileSize(const QSize& pixels);
  // The scratch tile cache of the layer (one file in the temporary folder,
  // removed with the layer) keeps at most this many bytes of tiles, the
  // oldest going first; 256 MiB at first, 0 or less is ignored.
  qint64 maximumCacheBytes() const;
  void setMaximumCacheBytes(qint64 bytes);

  virtual float brightness() const;
  virtual void setBrightness(const float& value);
  virtual float contrast() const;
  virtual void setContrast(const float& value);
  virtual float gamma() const;
  virtual void setGamma(const float& value);

signals:
  void requestTile(int level, int col, int row);
  void cancelTile(int level, int col, int row);

protected:
  TiledMapServiceLayer(Tiled_map_service_layer_impl* impl, QObject* parent);
  Tiled_map_service_layer_impl* tiled_impl() const;
};

} // namespace Gavlin

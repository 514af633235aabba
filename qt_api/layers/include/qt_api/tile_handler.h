// Lets an application serve a tiled layer's tiles itself: it gives the
// handler a tiling scheme, answers requestTile (or overrides onRequestTile)
// and emits setTile with each tile's encoded bytes.
#pragma once

#include <QByteArray>

#include "qt_api/object.h"
#include "qt_api/tile_info.h"

namespace Gavlin {

class Tile_handler_impl;

class TileHandler : public Object {
  Q_OBJECT
public:
  explicit TileHandler(QObject* parent = nullptr);
  TileHandler(const TileInfo& tileInfo, QObject* parent = nullptr);
  ~TileHandler() override;

  TileInfo tileInfo() const;
  void setTileInfo(const TileInfo& tileInfo);
  // The layer connects its answer slot to this object's set_tile.
  QObject* getImpl() const;
  void initConnections();

signals:
  void requestTile(int lod, int col, int row);
  void setTile(int lod, int col, int row, QByteArray data);

protected slots:
  // Does nothing unless overridden.
  virtual void onRequestTile(int lod, int col, int row);

private:
  Tile_handler_impl* impl_;
};

} // namespace Gavlin

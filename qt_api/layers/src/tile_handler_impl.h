// The tile handler's private object: the relay the tiled layer connects to.
#pragma once

#include <QByteArray>

#include "qt_api/object.h"
#include "qt_api/tile_info.h"

namespace Gavlin {

class Tile_handler_impl : public Object_impl {
  Q_OBJECT
public:
  explicit Tile_handler_impl(const TileInfo& info, QObject* parent = nullptr) : Object_impl(parent), tile_info(info) {}

  TileInfo tile_info;

signals:
  void request_tile(int lod, int col, int row);
  void set_tile(int lod, int col, int row, QByteArray data);

public slots:
  void on_request_tile(int, int, int) {}
};

} // namespace Gavlin

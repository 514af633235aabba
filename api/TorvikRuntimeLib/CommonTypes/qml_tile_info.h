// QML's copy of a tiled layer's tiling scheme (levels, origin, tile size,
// spatial reference), as tiled layers take and give it.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/tile_info.h>

class QmlTileInfo : public QmlObject {
  Q_OBJECT

public:
  explicit QmlTileInfo(QObject* parent = nullptr);
  QmlTileInfo(const Gavlin::TileInfo& value, QObject* parent);

  const Gavlin::TileInfo& rtTileInfo() const { return value_; }
  void setRtTileInfo(const Gavlin::TileInfo& value) { value_ = value; }

private:
  Gavlin::TileInfo value_;
};

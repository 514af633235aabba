// The tiling scheme wrapper holds a value copy: a scheme QML keeps never
// changes under it.
#include "qml_tile_info.h"

QmlTileInfo::QmlTileInfo(QObject* parent) : QmlObject(parent) {}

QmlTileInfo::QmlTileInfo(const Gavlin::TileInfo& value, QObject* parent) : QmlObject(parent), value_(value) {}

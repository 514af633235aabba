// The application's tile source and its relays to the tiled layer.
#include "qt_api/tile_handler.h"

#include "tile_handler_impl.h"

namespace Gavlin {

// Joins the public handler to its private object by signals, in both directions. A request from
// the private object leaves as requestTile and also reaches onRequestTile(), while a setTile
// emitted here goes on to the private object's set_tile.
TileHandler::TileHandler(QObject* parent) : TileHandler(TileInfo(), parent) {}

TileHandler::TileHandler(const TileInfo& tileInfo, QObject* parent)
    : Object(parent), impl_(new Tile_handler_impl(tileInfo, this))
{
  initConnections();
}

TileHandler::~TileHandler() = default;

TileInfo TileHandler::tileInfo() const { return impl_->tile_info; }
void TileHandler::setTileInfo(const TileInfo& tileInfo) { impl_->tile_info = tileInfo; }
QObject* TileHandler::getImpl() const { return impl_; }

void TileHandler::initConnections()
{
  // Each link is removed before it is made, so a repeated call leaves one of each; doubled links
  // would deliver every request and tile twice.
  disconnect(impl_, &Tile_handler_impl::request_tile, this, &TileHandler::requestTile);
  disconnect(this, &TileHandler::setTile, impl_, &Tile_handler_impl::set_tile);
  disconnect(this, &TileHandler::requestTile, this, &TileHandler::onRequestTile);
  connect(impl_, &Tile_handler_impl::request_tile, this, &TileHandler::requestTile);
  connect(this, &TileHandler::setTile, impl_, &Tile_handler_impl::set_tile);
  connect(this, &TileHandler::requestTile, this, &TileHandler::onRequestTile);
}

void TileHandler::onRequestTile(int lod, int col, int row) { impl_->on_request_tile(lod, col, row); }

} // namespace Gavlin

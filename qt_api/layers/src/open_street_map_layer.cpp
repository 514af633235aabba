// The OpenStreetMap layer: the Web Mercator levels, the servers asked in
// turn for "/level/col/row.png", and the relay of the tiled layers for
// everything else.
#include "qt_api/open_street_map_layer.h"

#include <QSettings>

#include "open_street_map_layer_impl.h"

namespace Gavlin {

namespace {

// Half the side of the square Web Mercator world, in metres. The first resolution follows from it:
// 2 * 20037508.34278 / 256 pixels is about 156543.034 metres per pixel.
constexpr double world = 20037508.34278;
constexpr int level_count = 24;

// Indexed by zoom level, each value half the one before. An index must lie in 0 to level_count -
// 1, which normalize_zoom_range() ensures for the callers here.
constexpr double resolutions[level_count] = {
    156543.0339279998, 78271.5169639999,  39135.7584820001,  19567.8792409999,  9783.93962049996,  4891.96981024998,
    2445.98490512499,  1222.99245256249,  611.49622628138,   305.748113140558,  152.874056570411,  76.4370282850732,
    38.2185141425366,  19.1092570712683,  9.55462853563415,  4.77731426794937,  2.38865713397468,  1.19432856685505,
    0.597164283559817, 0.298582141647617, 0.149291070823808, 0.074645535411904, 0.037322767705952, 0.018661383985268};

// Goes with the resolutions, index by index, at the 96 dpi set in scheme_of(): 156543.0339 * 96 *
// 39.37 inches per metre gives 591657527.59. Changing the dpi means changing this table too.
constexpr double scales[level_count] = {
    591657527.591555, 295828763.795777, 147914381.897889, 73957190.948944, 36978595.474472, 18489297.737236,
    9244648.868618,   4622324.434309,   2311162.217155,   1155581.108577,  577790.554289,   288895.277144,
    144447.638572,    72223.819286,     36111.909643,     18055.954822,    9027.977411,     4513.988705,
    2256.994353,      1128.497176,      564.248588,       282.124294,      141.062147,      70.531074};

// The levels min..max of the built-in scheme, numbered from 0 as the core
// numbers them.
TileInfo scheme_of(int min_zoom, int max_zoom)
{
  TileInfo info;
  info.setRows(256);
  info.setCols(256);
  info.setDpi(96);
  info.setOrigin(Point(-world, world, SpatialReference(102100)));
  QList<LOD> lods;
  for (int z = min_zoom; z <= max_zoom; ++z) {
    LOD lod;
    // For zoom levels 3 to 5 this gives levels 0, 1 and 2 with the resolutions of entries 3, 4 and
    // 5. tile_key() adds the minimum back, so the two must change together.
    lod.setLevel(z - min_zoom);
    lod.setResolution(resolutions[z]);
    lod.setScale(scales[z]);
    lods.append(lod);
  }
  info.setLODs(lods);
  return info;
}

} // namespace

Open_street_map_layer_impl::Open_street_map_layer_impl(const QStringList& servers_, int min, int max,
                                                       const QString& attribution_)
    : servers(servers_), attribution(attribution_)
{
  layer_type_ = LayerTypeOpenStreetMap;
  // Works on the parameters in place, so the members and the scheme below get the corrected range.
  normalize_zoom_range(min, max);
  min_zoom = min;
  max_zoom = max;
  tile_info_ = scheme_of(min_zoom, max_zoom);
  set_full_extent(Envelope(-world, -world, world, world, spatial_reference_));
  // The type is known only now: the render resolution is capped again.
  Layer_impl::create_core_layer();
}

// Replaces each bound outside the tables on its own, then puts the two in order. (-1, 30) becomes
// 0 to 18 and (12, 5) becomes 5 to 12. (20, 30) first becomes (20, 18), then 18 to 20.
void Open_street_map_layer_impl::normalize_zoom_range(int& min, int& max)
{
  if (min < 0 || min >= level_count)
    min = 0;
  if (max < 0 || max >= level_count)
    max = 18;
  if (max < min)
    std::swap(min, max);
}

// Hands out the servers in turn, or an empty string when there are none. With three servers and
// the counter at 3, the counter goes back to 0, the first server is returned and the counter is
// left at 1.
QString Open_street_map_layer_impl::next_server()
{
  const int count = servers.size();
  if (count == 0)
    return QString();
  quint16 current = next_server_.load();
  if (current >= count) {
    // The exchange does nothing if another caller has moved the counter since the load. The index
    // may then still be too high, which the modulo below catches.
    next_server_.compare_exchange_strong(current, 0);
  }
  const quint16 index = next_server_.fetch_add(1);
  return servers.value(index % count);
}

// The result is both the key of a pending tile and the path appended to the server, so a server
// URL should not end in a slash. With minimum zoom 3, level 2, column 17 and row 11 give
// "/5/17/11.png".
QString Open_street_map_layer_impl::tile_key(int level, int col, int row) const
{
  // The core numbers its levels from the minimum zoom level.
  return QLatin1Char('/') + QString::number(level + min_zoom) + QLatin1Char('/') + QString::number(col) +
         QLatin1Char('/') + QString::number(row) + QStringLiteral(".png");
}

// The level stays in the core's numbering here; the real zoom level appears only in the URL.
Tile_request_message Open_street_map_layer_impl::tile_message_(int level, int col, int row, int status,
                                                               const QString& url) const
{
  Tile_request_message message;
  message.service_url = url;
  message.status = status;
  message.request_type = 2;
  message.id = layer_id();
  message.level = level;
  message.row = row;
  message.column = col;
  return message;
}

void Open_street_map_layer_impl::initialize_native_layer()
{
  ensure_dispatcher_thread();
  Tiled_map_service_layer_impl::initialize_native_layer();
  // Each connection is removed before it is made, so a repeated initialization leaves one of each
  // and a signal does not run its slot twice.
  disconnect(this, &Tiled_map_service_layer_impl::request_tile_async, this,
             &Open_street_map_layer_impl::on_request_tile_async);
  connect(this, &Tiled_map_service_layer_impl::request_tile_async, this,
          &Open_street_map_layer_impl::on_request_tile_async);
  disconnect(this, &Tiled_map_service_layer_impl::cancel_tile_async, this,
             &Open_street_map_layer_impl::on_cancel_tile_async);
  connect(this, &Tiled_map_service_layer_impl::cancel_tile_async, this,
          &Open_street_map_layer_impl::on_cancel_tile_async);
}

// Drops requests that arrive before the layer is initialized and repeats of a tile that is still
// pending. That test comes before next_server(), so a repeat does not use up a server's turn.
void Open_street_map_layer_impl::on_request_tile_async(int level, int col, int row)
{
  if (status() != LayerStatusInitialized)
    return;
  const QString key = tile_key(level, col, row);
  if (pending_tiles_.contains(key))
    return;
  const QString server = next_server();
  if (server.isEmpty()) {
    // Nowhere to ask: the core hears at once that there is no tile.
    start_set_tile(level, col, row, QByteArray(), false);
    return;
  }
  send_tile_once(key, tile_message_(level, col, row, 1, server + key));
}

// Builds the key from the same level, column and row as the request did, so it names the same
// pending tile. No server is needed, hence the empty URL.
void Open_street_map_layer_impl::on_cancel_tile_async(int level, int col, int row)
{
  cancel_sent_tile(tile_key(level, col, row), tile_message_(level, col, row, 5, QString()));
}

// --- Public ---

QStringList OpenStreetMapLayer::defaultTileServerUrls()
{
  const QSettings settings(QStringLiteral("Wexo"), QStringLiteral("Torvik"));
  // A configured list replaces the built-in servers as a whole; the two are not merged.
  const QStringList configured = settings.value(QStringLiteral("Settings/OpenStreetMapTileServers")).toStringList();
  if (!configured.isEmpty())
    return configured;
  return {QStringLiteral("https://a.tile.openstreetmap.org"), QStringLiteral("https://b.tile.openstreetmap.org"),
          QStringLiteral("https://c.tile.openstreetmap.org")};
}

OpenStreetMapLayer::OpenStreetMapLayer(QObject* parent)
    : OpenStreetMapLayer(defaultTileServerUrls(), 0, 18, QStringLiteral("© OpenStreetMap contributors"), parent)
{
}

OpenStreetMapLayer::OpenStreetMapLayer(const QStringList& tileServerUrls, int minZoomLevel, int maxZoomLevel,
                                       const QString& attributionText, QObject* parent)
    : TiledMapServiceLayer(new Open_street_map_layer_impl(tileServerUrls, minZoomLevel, maxZoomLevel, attributionText),
                           parent)
{
}

// The map hears of the removal while this class's slots still exist.
OpenStreetMapLayer::~OpenStreetMapLayer() { leave_map_(); }

namespace {
// The cast is unchecked. It holds because the constructor above gives the base class an
// Open_street_map_layer_impl.
Open_street_map_layer_impl* osm(Layer_impl* impl) { return static_cast<Open_street_map_layer_impl*>(impl); }
} // namespace

void OpenStreetMapLayer::setTileServerUrls(const QStringList& tileServerUrls, int minZoomLevel, int maxZoomLevel,
                                           const QString& attributionText)
{
  // The call is ignored without notice once initialization has begun. A new minimum zoom would
  // otherwise shift the zoom level that tile_key() derives from levels already in use.
  const LayerStatus s = status();
  if (s == LayerStatusInitializing || s == LayerStatusInitialized)
    return;
  Open_street_map_layer_impl* d = osm(impl_);
  // Must precede the assignments, so that the stored range is the corrected one and scheme_of()
  // stays within its tables.
  Open_street_map_layer_impl::normalize_zoom_range(minZoomLevel, maxZoomLevel);
  d->servers = tileServerUrls;
  d->min_zoom = minZoomLevel;
  d->max_zoom = maxZoomLevel;
  d->attribution = attributionText;
  d->set_tile_info(scheme_of(minZoomLevel, maxZoomLevel));
}

QStringList OpenStreetMapLayer::tileServerUrls() const { return osm(impl_)->servers; }
int OpenStreetMapLayer::minZoomLevel() const { return osm(impl_)->min_zoom; }
int OpenStreetMapLayer::maxZoomLevel() const { return osm(impl_)->max_zoom; }
QString OpenStreetMapLayer::attributionText() const { return osm(impl_)->attribution; }

// Writes the key into the stored URLs, so tileServerUrls() returns them with the key in place. The
// marker is then gone: another key takes effect only after setTileServerUrls() has supplied URLs
// with the marker again. URLs without it stay as they are.
void OpenStreetMapLayer::setKey(const QString& key)
{
  for (QString& server : osm(impl_)->servers)
    server.replace(QStringLiteral("{KEY}"), key);
}

SpatialReference OpenStreetMapLayer::defaultSpatialReference() const { return impl_->default_spatial_reference(); }
LayerLegendInfoCollection OpenStreetMapLayer::legend() { return impl_->legend(); }

} // namespace Gavlin

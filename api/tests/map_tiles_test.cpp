// The main road: a QML Map showing an online tiled service from a local
// server, each tile fetched once and drawn where it belongs; and a custom
// tiled layer whose QML handler answers tiles from the resources drawing
// the same picture.
#include "map_test_view.h"
#include "tile_service.h"

#include <TorvikRuntimeLib/Layers/qml_tiled_map_service_layer.h>

#include <qt_api/torvik_tiled_map_service_layer.h>

#include <QSet>
#include <QSignalSpy>

using namespace Quenfel_test;

namespace {

// Level 1 shows the world in 2 × 2 tiles of 256 pixels.
const struct {
  int x, y, row, col;
} quarters[] = {{128, 128, 0, 0}, {384, 128, 0, 1}, {128, 384, 1, 0}, {384, 384, 1, 1}};

class Quenfel_map_tiles : public Map_view {
protected:
  void SetUp() override { ASSERT_TRUE(http.start()); }

  // Waits until every quarter shows its tile's colour; false with the
  // frame in shown when it never does.
  bool shows_the_tiles()
  {
    return wait_for([this] {
      shown = frame();
      for (const auto& q : quarters)
        if (!near_colour(shown.pixelColor(q.x, q.y), layers_test::tile_colour(1, q.row, q.col)))
          return false;
      return true;
    });
  }

  void expect_tiles()
  {
    for (const auto& q : quarters)
      EXPECT_TRUE(near_colour(shown.pixelColor(q.x, q.y), layers_test::tile_colour(1, q.row, q.col)))
          << "tile " << q.row << "," << q.col << " shows " << shown.pixelColor(q.x, q.y).name().toStdString();
  }

  Gavlin_test::Local_service http{false};
  QImage shown;
};

TEST_F(Quenfel_map_tiles, a_declared_service_layer_shows_each_tile_where_it_belongs)
{
  layers_test::Tile_service service(http);
  QmlMap* map = load(QStringLiteral("Map { wexoLogoVisible: false\n"
                                    "  TorvikTiledMapServiceLayer { url: \"%1\" } }")
                         .arg(service.url()));
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->layerCount(), 1);
  QmlLayer* layer = map->layerByIndex(0);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->parent(), map);
  ASSERT_TRUE(wait_ready(map)) << map->status();
  ASSERT_TRUE(wait_for([layer] { return layer->progress() == 1.0; })) << layer->progress();
  EXPECT_EQ(layer->status(), QmlEnums::LayerStatusInitialized);
  EXPECT_TRUE(map->spatialReference()->value().isAnyWebMercator());

  const bool drawn = shows_the_tiles();
  expect_tiles();
  EXPECT_TRUE(drawn);
  // One GET per tile.
  const QStringList paths = service.tile_paths();
  EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), paths.size()) << paths.join(' ').toStdString();
  for (const auto& q : quarters)
    EXPECT_EQ(paths.count(QStringLiteral("%1/tile/1/%2/%3").arg(layers_test::Tile_service::path).arg(q.row).arg(q.col)),
              1);
  for (const Gavlin_test::Http_request& r : http.log())
    EXPECT_EQ(r.method, "GET") << r.path.toStdString();
}

TEST_F(Quenfel_map_tiles, a_custom_tiled_layer_answered_from_resources_draws_the_same_picture)
{
  layers_test::Tile_service service(http);
  // The tiling scheme and extents of the service, as an application would
  // know its own.
  Gavlin::TorvikTiledMapServiceLayer scheme(service.url());
  QSignalSpy complete(&scheme, &Gavlin::Layer::layerCreateComplete);
  scheme.initialize();
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; })) << scheme.status();

  QmlMap* map =
      load(QStringLiteral("Item { property alias custom: tiles\n"
                          "  Map { anchors.fill: parent; wexoLogoVisible: false }\n"
                          "  TiledMapServiceLayer { id: tiles\n"
                          "    onRequestTile: setTile(level, col, row,\n"
                          "      \"qrc:/quenfel_tiles/\" + level + \"_\" + row + \"_\" + col + \".png\") } }"));
  ASSERT_NE(map, nullptr);
  auto* custom = qobject_cast<QmlTiledMapServiceLayer*>(view->rootObject()->property("custom").value<QObject*>());
  ASSERT_NE(custom, nullptr);
  custom->setTileInfo(new QmlTileInfo(scheme.tileInfo(), custom));
  custom->setFullExtent(new QmlEnvelope(scheme.fullExtent(), custom));
  custom->setInitialExtent(new QmlEnvelope(scheme.initialExtent(), custom));
  custom->setDefaultSpatialReference(new QmlSpatialReference(scheme.defaultSpatialReference(), custom));
  http.clear_log();

  ASSERT_TRUE(map->addLayer(custom));
  ASSERT_TRUE(wait_ready(map));
  const bool drawn = shows_the_tiles();
  expect_tiles();
  EXPECT_TRUE(drawn);
  EXPECT_TRUE(service.tile_paths().isEmpty()) << "custom tiles never reach the network";
}

} // namespace

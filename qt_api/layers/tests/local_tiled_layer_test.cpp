// The local tiled layer over the caches the core's tile tests generate: a
// missing cache names its configuration file, a cache folder and a tile
// package initialise with their levels, extent and legend.
#include "qt_api/torvik_local_tiled_layer.h"

#include "map_window.h"
#include "qt_wait_until.h"
#include "torvik_local_tiled_layer_impl.h"

#include "map_renderer/cache_tile_layer.h"
#include "test_data_dir.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds TorvikLocalTiledLayer objects on fixture caches and on edited copies of them, then checks
// status, signals and levels. Where a test calls initialize() itself, any signal spy is attached
// first and the results are read straight after the call, with no event loop in between, so
// loading has to finish inside initialize(). Broken caches are made in temporary folders by
// editing the bytes of the fixture's conf.xml; the fixture folder itself is only read. The last
// test adds the layer to a map window instead and has to wait for events before a tile is drawn.
QString cache_fixture(const char* relative) { return QStringLiteral(LAYERS_TILE_CACHE_DIR "/") + relative; }

TEST(Local_tiled_layer, a_folder_without_configuration_names_the_file_it_missed)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Gavlin::TorvikLocalTiledLayer layer(dir.path());
  QSignalSpy error(&layer, &Gavlin::Layer::layerCreateError);
  layer.initialize();
  EXPECT_EQ(layer.status(), Gavlin::LayerStatusErrored);
  ASSERT_EQ(error.count(), 1);
  // The first index picks the emission, the second its argument. The message carries the absolute
  // path, so the expected text is built from the same folder.
  EXPECT_EQ(error.at(0).at(0).toString(), QDir(dir.path()).absoluteFilePath("conf.cdi") + " does not exist.");
}

// A cache the core refuses ends in Errored, and the error says why.
TEST(Local_tiled_layer, a_refused_cache_reaches_errored_with_what_was_wrong)
{
  QFile compact(cache_fixture("folder/Layers/conf.xml"));
  ASSERT_TRUE(compact.open(QIODevice::ReadOnly));
  const QByteArray configuration = compact.readAll();
  // QByteArray::replace does nothing and reports nothing when the text is not found, so without
  // this check a changed fixture would leave the cache valid and the case below would fail for an
  // unclear reason.
  ASSERT_TRUE(configuration.contains("wexoMapCacheStorageModeCompact"));
  QByteArray exploded = configuration;
  exploded.replace("wexoMapCacheStorageModeCompact", "wexoMapCacheStorageModeExploded");
  QByteArray no_levels = configuration;
  // The levels stay in the file, but the minus sign turns a tile size of N into -N, which makes
  // the scheme unusable.
  no_levels.replace("<TileCols>", "<TileCols>-").replace("<TileRows>", "<TileRows>-");
  // The packet size names every bundle: without one of 1 or more the cache
  // loaded and never drew a tile.
  const QByteArray packet = "<PacketSize>128</PacketSize>";
  ASSERT_TRUE(configuration.contains(packet));
  // replace edits in place, so each call works on a fresh copy of the configuration. An empty
  // element removes PacketSize altogether.
  auto with_packet = [&](const QByteArray& element) { return QByteArray(configuration).replace(packet, element); };
  // Levels 1 and 2 both named L01: the finer level drew L01's tiles at its
  // own resolution, a quarter of their size in the wrong places.
  QByteArray shared_level = configuration;
  ASSERT_TRUE(configuration.contains("<LevelID>2</LevelID>"));
  shared_level.replace("<LevelID>2</LevelID>", "<LevelID>1</LevelID>");

  // In the package case conf_xml holds the bytes of the package file instead of a configuration.
  const struct {
    const char* name;
    QByteArray conf_xml; // empty: none
    QString says;
  } cases[] = {
      {"no configuration", {}, "conf.xml is missing or unreadable"},
      {"files per tile", exploded, "storage format \"wexoMapCacheStorageModeExploded\" is not supported"},
      {"no tiling scheme", no_levels, "conf.xml holds no usable tiling scheme"},
      {"no packet size", with_packet(""), "conf.xml has no PacketSize of 1 or more"},
      {"empty packet size", with_packet("<PacketSize></PacketSize>"), "conf.xml has no PacketSize of 1 or more"},
      {"packet size 0", with_packet("<PacketSize>0</PacketSize>"), "conf.xml has no PacketSize of 1 or more"},
      {"negative packet size", with_packet("<PacketSize>-128</PacketSize>"), "conf.xml has no PacketSize of 1 or more"},
      {"packet size no number", with_packet("<PacketSize>many</PacketSize>"),
       "conf.xml has no PacketSize of 1 or more"},
      {"one LevelID for two levels", shared_level, "conf.xml gives LevelID 1 to levels of different resolutions"},
      {"package that is no archive", "not a zip", "May not be a valid tile package"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString path = dir.path();
    // The case name chooses the branch: "package that is no archive" is written as cache.tpk,
    // while the "packet size" names differ at the fifth letter and get a cache folder. A new case
    // name has to respect this.
    if (QByteArray(c.name).startsWith("package")) {
      path = dir.filePath("cache.tpk");
      QFile package(path);
      ASSERT_TRUE(package.open(QIODevice::WriteOnly));
      package.write(c.conf_xml);
    } else {
      // With conf.cdi in place the layer gets past the missing file of the test above, so the
      // error has to come from conf.xml.
      ASSERT_TRUE(QFile::copy(cache_fixture("folder/Layers/conf.cdi"), dir.filePath("conf.cdi")));
      if (!c.conf_xml.isEmpty()) {
        // The file object ends with this block, which flushes and closes it before the layer reads
        // the folder.
        QFile conf(dir.filePath("conf.xml"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(c.conf_xml);
      }
    }
    Gavlin::TorvikLocalTiledLayer layer(path);
    QSignalSpy error(&layer, &Gavlin::Layer::layerCreateError);
    layer.initialize();
    EXPECT_EQ(layer.status(), Gavlin::LayerStatusErrored);
    // This has to stop the test on failure, because the next line indexes the first emission.
    ASSERT_EQ(error.count(), 1);
    const QString text = error.at(0).at(0).toString();
    EXPECT_TRUE(text.startsWith("TorvikLocalTiledLayer could not be initialized: ")) << text.toStdString();
    EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
  }
}

TEST(Local_tiled_layer, folders_and_packages_initialise_with_their_levels_and_extent)
{
  for (const char* path : {"folder/Layers", "packages/cache.tpk"}) {
    Gavlin::TorvikLocalTiledLayer layer(cache_fixture(path));
    QSignalSpy complete(&layer, &Gavlin::Layer::layerCreateComplete);
    layer.initialize();
    EXPECT_EQ(layer.status(), Gavlin::LayerStatusInitialized) << path;
    EXPECT_EQ(complete.count(), 1);
    EXPECT_FALSE(layer.resolutionList().isEmpty());
    EXPECT_FALSE(layer.fullExtent().isEmpty());
    EXPECT_FALSE(layer.defaultSpatialReference().isEmpty());
    EXPECT_EQ(layer.layerType(), Gavlin::LayerTypeTorvikLocalTiled);
    // A value of 120 is not cut down to some upper limit: brightness still reads 0. The -30 below
    // is taken as given.
    layer.setBrightness(120);
    EXPECT_EQ(layer.brightness(), 0.0f);
    layer.setBrightness(-30);
    EXPECT_EQ(layer.brightness(), -30.0f);
  }
}

// A level written out twice, LevelID and resolution alike, says nothing new:
// the first is kept and the map has no zoom step that changes nothing.
TEST(Local_tiled_layer, a_level_listed_twice_is_read_once)
{
  QFile compact(cache_fixture("folder/Layers/conf.xml"));
  ASSERT_TRUE(compact.open(QIODevice::ReadOnly));
  QByteArray configuration = compact.readAll();
  // The trailing space keeps the search from stopping at the enclosing "<LODInfos" tag.
  const int from = configuration.indexOf("<LODInfo ");
  // sizeof counts the terminating null, so 11 - 1 adds the 10 characters of the closing tag and
  // leaves the index just past it.
  const int to = configuration.indexOf("</LODInfo>", from) + int(sizeof "</LODInfo>") - 1;
  ASSERT_GT(from, 0);
  ASSERT_GT(to, from);
  configuration.insert(configuration.indexOf("</LODInfos>"), configuration.mid(from, to - from));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QFile::copy(cache_fixture("folder/Layers/conf.cdi"), dir.filePath("conf.cdi")));
  QFile conf(dir.filePath("conf.xml"));
  ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
  conf.write(configuration);
  // conf stays in scope while the layer loads, so it needs an explicit close to get buffered bytes
  // onto disk.
  conf.close();

  Gavlin::TorvikLocalTiledLayer reference(cache_fixture("folder/Layers"));
  reference.initialize();
  Gavlin::TorvikLocalTiledLayer layer(dir.path());
  layer.initialize();
  EXPECT_EQ(layer.status(), Gavlin::LayerStatusInitialized);
  EXPECT_EQ(layer.resolutionList(), reference.resolutionList());
  // Pins the count so that two empty lists cannot pass as equal; a repeated level that was kept
  // would make four.
  EXPECT_EQ(reference.resolutionList().size(), 3);
}

class Local_tiled_in_map : public map_test::Map_window {};

TEST_F(Local_tiled_in_map, the_cache_answers_the_tiles_of_the_view)
{
  auto* layer = new Gavlin::TorvikLocalTiledLayer(cache_fixture("folder/Layers"), map);
  ASSERT_TRUE(map->addLayer(layer));
  ASSERT_TRUE(wait_ready());
  EXPECT_EQ(map->resolutionList()->size(), layer->resolutionList().size());
  const auto core = static_cast<Gavlin::Torvik_local_tiled_layer_impl*>(layer->getImpl())->cache_layer();
  // Tiles do not arrive with the first frame for certain, so each try runs a frame before it looks
  // at the count.
  EXPECT_TRUE(gavlin_test::wait_with_events("a tile to be drawn", [&] {
    frame(20);
    return core->render_tile_count() > 0;
  }));
}

} // namespace

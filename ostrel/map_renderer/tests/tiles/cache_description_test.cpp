// Cache_description from the generated caches and packages, and from
// conf.xml variants: the tiling scheme, the extents, the package's service
// description and the errors a cache that cannot be used gives.
#include "map_renderer/tiles/cache_description.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "common/exception.h"
#include "map_renderer/tiles/stream_provider.h"
#include "map_renderer/tiles/tile_reader.h"
#include "map_renderer/tiles/xml_string_reader.h"
#include "tile_cache_fixtures.h"

namespace {

using namespace Wexo_ostrel::Map_renderer;
using tile_cache_test::file_bytes;
using tile_cache_test::fixture;

// Runs the whole path from opening a folder or package to a filled description. Exceptions from
// either step pass through, which the tests of error messages rely on.
Cache_description describe(const std::string& path)
{
  Cache_description d;
  read_cache_description(*open_tile_cache(path), d);
  return d;
}

TEST(Cache_description, FolderCache)
{
  const Cache_description d = describe(fixture("folder/Layers"));
  EXPECT_EQ(d.tile_width, 256);
  EXPECT_EQ(d.tile_height, 256);
  EXPECT_DOUBLE_EQ(d.inverse_tile_width, 1.0 / 256);
  EXPECT_EQ(d.dpi, 96);
  EXPECT_EQ(d.packet_size, 128);
  EXPECT_DOUBLE_EQ(d.origin_x, -20037508.342787001);
  EXPECT_DOUBLE_EQ(d.origin_y, 20037508.342787001);
  EXPECT_EQ(d.tile_format, ".png");
  EXPECT_TRUE(d.has_spatial_reference);
  EXPECT_EQ(d.wkid, 3857);
  ASSERT_EQ(d.lods.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d.lods[i].level_id, i);
    // Each level halves the one before it: 156543.03, 78271.52 and 39135.76 map units per pixel.
    EXPECT_DOUBLE_EQ(d.lods[i].resolution, 156543.03392800014 / (1 << i));
    EXPECT_DOUBLE_EQ(d.lods[i].scale, 591657527.591555 / (1 << i));
    // The ground width of one tile, tile pixels times resolution: 256 * 156543.03 is about
    // 40075016.69 at level 0.
    EXPECT_DOUBLE_EQ(d.lods[i].tile_map_width, 256 * d.lods[i].resolution);
  }
  // The extent is read apart from the tiling origin, and conf.cdi must be there for it. Its top
  // edge, 19971868.88, lies below origin_y, so the one cannot replace the other.
  EXPECT_DOUBLE_EQ(d.full_xmin, -20037508.342787);
  EXPECT_DOUBLE_EQ(d.full_ymax, 19971868.880409);
  // A folder has no service description and no thumbnail.
  EXPECT_FALSE(d.has_initial_extent);
  EXPECT_FALSE(d.has_scale_range);
  EXPECT_TRUE(d.legend_json.empty());
  EXPECT_TRUE(d.thumbnail_png.empty());
}

TEST(Cache_description, PackageAddsServiceDescription)
{
  const Cache_description d = describe(fixture("packages/cache.tpk"));
  ASSERT_EQ(d.lods.size(), 3u);
  // The expected numbers are plain text in a fixed order: the four extent edges, then minScale and
  // maxScale as the service wrote them. A failed read stops the test before unset doubles are
  // compared.
  std::ifstream values(fixture("expected/mapserver.values"));
  double xmin, ymin, xmax, ymax, min_scale, max_scale;
  ASSERT_TRUE(values >> xmin >> ymin >> xmax >> ymax >> min_scale >> max_scale);
  EXPECT_TRUE(d.has_initial_extent);
  // Compared exactly, not within a tolerance: the number parsed from the JSON must be the same
  // double the stream reads from the text.
  EXPECT_EQ(d.initial_xmin, xmin);
  EXPECT_EQ(d.initial_ymin, ymin);
  EXPECT_EQ(d.initial_xmax, xmax);
  EXPECT_EQ(d.initial_ymax, ymax);
  // minScale 1000 and maxScale 50000: the minimum scale is the larger one.
  ASSERT_EQ(min_scale, 1000);
  ASSERT_EQ(max_scale, 50000);
  EXPECT_EQ(d.min_scale, 50000);
  EXPECT_EQ(d.max_scale, 1000);
  // The legend is kept as the raw text of its JSON, so the comparison is byte for byte; parsing
  // and writing it again could change the spacing and fail here.
  const auto legend = file_bytes(fixture("expected/legend.json"));
  EXPECT_EQ(d.legend_json, std::string(legend.begin(), legend.end()));
  EXPECT_FALSE(d.thumbnail_png.empty());
}

TEST(Cache_description, ServiceDescriptionVariants)
{
  // Rows give the JSON and what a fresh description holds afterwards. Names match in any letter
  // case, a missing scale stays 0, and a minScale of 0 is not exchanged with a larger maxScale: 0
  // and 5000 stay as they are. The legend is taken only from the resource of that name, and an
  // array entry that is no object, such as the 7, is passed over.
  struct Case {
    const char* json;
    double min_scale, max_scale;
    bool extent;
    // Empty when no legend is found; otherwise the exact source text, including the space in [1,
    // 2].
    const char* legend;
  } cases[] = {
      {R"({"contents":{"minScale":0,"maxScale":5000}})", 0, 5000, false, ""},
      {R"({"CONTENTS":{"MINSCALE":9000,"maxscale":100}})", 9000, 100, false, ""},
      {R"({"contents":{"initialExtent":{"xmax":1,"xmin":5,"spatialReference":{"xmin":99}}}})", 0, 0,
       true, ""},
      {R"({"resources":[{"name":"legend","contents":{"a":[1, 2]}}]})", 0, 0, false,
       R"({"a":[1, 2]})"},
      {R"({"resources":[{"name":"other","contents":{"a":1}}, 7]})", 0, 0, false, ""},
      // Field names shorter than the names looked for, at the text's end.
      {R"({"con":{},"res":[]})", 0, 0, false, ""},
      {R"({"contents":{"minS":1}})", 0, 0, false, ""},
  };
  for (const Case& c : cases) {
    Cache_description d;
    parse_service_description(c.json, d);
    EXPECT_EQ(d.min_scale, c.min_scale) << c.json;
    EXPECT_EQ(d.max_scale, c.max_scale) << c.json;
    EXPECT_EQ(d.has_initial_extent, c.extent) << c.json;
    EXPECT_EQ(d.legend_json, c.legend) << c.json;
  }
  Cache_description d;
  // Edges given the wrong way round are put in order: xmin 5 and xmax 1 become 1 and 5. The
  // missing ymax stays 0, and ymin -2 is already below it.
  parse_service_description(R"({"contents":{"initialExtent":{"xmax":1,"xmin":5,"ymin":-2}}})", d);
  EXPECT_EQ(d.initial_xmin, 1);
  EXPECT_EQ(d.initial_xmax, 5);
  EXPECT_EQ(d.initial_ymin, -2);
  EXPECT_EQ(d.initial_ymax, 0);
}

// Builds a conf.xml around the parts a case varies. The packet argument is the whole element, not
// just its number, so that an empty string leaves PacketSize out altogether.
std::string conf_with(const std::string& tile_info, const std::string& lods,
                      const std::string& format, const std::string& storage,
                      const std::string& packet = "<PacketSize>64</PacketSize>")
{
  return "<CacheInfo><TileCacheInfo>" + tile_info + "<LODInfos>" + lods +
         "</LODInfos></TileCacheInfo>" + "<TileImageInfo><CacheTileFormat>" + format +
         "</CacheTileFormat></TileImageInfo>" + "<CacheStorageInfo><StorageFormat>" + storage +
         "</StorageFormat>" + packet + "</CacheStorageInfo></CacheInfo>";
}

// The resolution is text so that cases can pass what no double would print, such as "fine" or
// "1e999". The scale is the same for each level, so levels differ only by ID and resolution.
std::string lod(int id, const std::string& resolution)
{
  return "<LODInfo><LevelID>" + std::to_string(id) + "</LevelID><Scale>1000</Scale><Resolution>" +
         resolution + "</Resolution></LODInfo>";
}

TEST(Cache_description, ConfigurationVariants)
{
  // The spatial reference has a WKT and no WKID, so the accepted rows also show that the text
  // alone is enough. The tile is 256 by 512, so width and height are not equal.
  const std::string good_info = "<SpatialReference><WKT>PROJCS[]</WKT></"
                                "SpatialReference><TileCols>256</TileCols><TileRows>512</TileRows>";
  const std::string compact = "wexoMapCacheStorageModeCompact";
  struct Case {
    std::string name;
    std::string xml;
    // What read_cache_configuration must return: a configuration that cannot be used gives false
    // here, while describe reports it as an exception.
    bool ok;
    // Levels left in the description, checked for refused rows too, so it also pins how far
    // reading got. A missing spatial reference or a bad tile size leaves 0, because it is refused
    // before any level is kept; exploded storage or a bad packet size leaves the 1 level already
    // read.
    std::size_t levels;
    // File extension for accepted rows: "jpeg" in any letter case gives .jpg, while "PNG" and even
    // "JPEGS" give .png. Refused rows leave it empty and it is not compared.
    const char* format;
  } cases[] = {
      {"one level without index", conf_with(good_info, lod(4, "2.5"), "PNG", compact), true, 1,
       ".png"},
      {"three levels",
       conf_with(good_info, lod(0, "4") + lod(1, "2") + lod(2, "1"), "jpeg", compact), true, 3,
       ".jpg"},
      {"storage in upper case",
       conf_with(good_info, lod(0, "1"), "JPEG", "WEXOMAPCACHESTORAGEMODECOMPACT"), true, 1,
       ".jpg"},
      {"format other than JPEG", conf_with(good_info, lod(0, "1"), "JPEGS", compact), true, 1,
       ".png"},
      {"exploded storage",
       conf_with(good_info, lod(0, "1"), "PNG", "wexoMapCacheStorageModeExploded"), false, 1, ""},
      {"no level", conf_with(good_info, "", "PNG", compact), false, 0, ""},
      {"no spatial reference",
       conf_with("<TileCols>256</TileCols><TileRows>256</TileRows>", lod(0, "1"), "PNG", compact),
       false, 0, ""},
      {"tile width 0",
       conf_with("<SpatialReference><WKID>3857</WKID></SpatialReference><TileCols>0</"
                 "TileCols><TileRows>256</TileRows>",
                 lod(0, "1"), "PNG", compact),
       false, 0, ""},
      {"tile height negative",
       conf_with("<SpatialReference><WKID>3857</WKID></SpatialReference><TileCols>256</"
                 "TileCols><TileRows>-1</TileRows>",
                 lod(0, "1"), "PNG", compact),
       false, 0, ""},
      {"resolution 0", conf_with(good_info, lod(0, "1") + lod(1, "0"), "PNG", compact), false, 2,
       ""},
      {"resolution negative", conf_with(good_info, lod(0, "-1"), "PNG", compact), false, 1, ""},
      {"resolution too large", conf_with(good_info, lod(0, "1e999"), "PNG", compact), false, 0, ""},
      {"resolution not a number", conf_with(good_info, lod(0, "NaN"), "PNG", compact), false, 0,
       ""},
      {"resolution text", conf_with(good_info, lod(0, "fine"), "PNG", compact), false, 0, ""},
      // Bundles are found by the packet size alone.
      {"no packet size", conf_with(good_info, lod(0, "1"), "PNG", compact, ""), false, 1, ""},
      {"packet size 0",
       conf_with(good_info, lod(0, "1"), "PNG", compact, "<PacketSize>0</PacketSize>"), false, 1,
       ""},
      {"packet size negative",
       conf_with(good_info, lod(0, "1"), "PNG", compact, "<PacketSize>-64</PacketSize>"), false, 1,
       ""},
      {"packet size text",
       conf_with(good_info, lod(0, "1"), "PNG", compact, "<PacketSize>big</PacketSize>"), false, 1,
       ""},
      // Two levels of one LevelID would read the same bundles at two
      // resolutions; the same level written twice is kept once.
      {"LevelID of two resolutions",
       conf_with(good_info, lod(0, "4") + lod(1, "2") + lod(1, "1"), "PNG", compact), false, 3, ""},
      {"level written twice",
       conf_with(good_info, lod(0, "4") + lod(1, "2") + lod(0, "4"), "PNG", compact), true, 2,
       ".png"},
  };
  for (const Case& c : cases) {
    Property_set set;
    Xml_string_reader().parse_xml(c.xml, set);
    Cache_description d;
    EXPECT_EQ(read_cache_configuration(set, d), c.ok) << c.name;
    EXPECT_EQ(d.lods.size(), c.levels) << c.name;
    // Holds for refused rows as well: "resolution 0" keeps both its levels, and a bare 1 / 0 would
    // leave an infinity in the second.
    for (const Cache_level& level : d.lods)
      EXPECT_TRUE(std::isfinite(level.inverse_resolution)) << c.name;
    if (c.ok) {
      EXPECT_EQ(d.tile_format, c.format) << c.name;
      // Every accepted row uses the default packet element of conf_with, hence 64.
      EXPECT_EQ(d.packet_size, 64) << c.name;
      EXPECT_TRUE(std::isfinite(d.inverse_tile_height)) << c.name;
    }
  }
}

// Levels listed finest first or shuffled are read coarsest first, each with
// its own LevelID: the layer takes the first as its coarsest level.
TEST(Cache_description, LevelsAreReadCoarsestFirst)
{
  const std::string info = "<SpatialReference><WKID>3857</WKID></SpatialReference>"
                           "<TileCols>256</TileCols><TileRows>256</TileRows>";
  // The same three levels in file order 0 1 2, then 2 1 0, then 1 2 0; all must give the same
  // list.
  const std::string orders[] = {lod(0, "4") + lod(1, "2") + lod(2, "1"),
                                lod(2, "1") + lod(1, "2") + lod(0, "4"),
                                lod(1, "2") + lod(2, "1") + lod(0, "4")};
  for (const std::string& levels : orders) {
    Property_set set;
    Xml_string_reader().parse_xml(conf_with(info, levels, "PNG", "wexoMapCacheStorageModeCompact"),
                                  set);
    Cache_description d;
    ASSERT_TRUE(read_cache_configuration(set, d)) << levels;
    ASSERT_EQ(d.lods.size(), 3u) << levels;
    for (int i = 0; i < 3; ++i) {
      // ID and resolution must move together when the levels are sorted. Were only the resolutions
      // sorted, the order 2 1 0 would give bundle level 2 at position 0.
      EXPECT_EQ(d.bundle_level(i), i) << levels;
      EXPECT_EQ(d.lods[std::size_t(i)].resolution, 4.0 / (1 << i)) << levels;
      // 256 pixels times 4, 2 and 1 gives 1024, 512 and 256. These are powers of two, so exact
      // comparison works.
      EXPECT_EQ(d.lods[std::size_t(i)].tile_map_width, 1024.0 / (1 << i)) << levels;
    }
  }
}

TEST(Cache_description, NonFiniteResolutionIsRefused)
{
  Property_set set;
  // Usable as it stands, with resolution 1, so a refusal below can only come from the value put in
  // its place.
  Xml_string_reader().parse_xml(conf_with("<SpatialReference><WKID>3857</WKID></SpatialReference>"
                                          "<TileCols>256</TileCols><TileRows>256</TileRows>",
                                          lod(0, "1"), "PNG", "wexoMapCacheStorageModeCompact"),
                                set);
  for (const double r :
       {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    // Sets the number directly in the parsed properties, so the check on the value is reached
    // without going through number parsing. Each round overwrites the value of the one before.
    set.set_property("/CacheInfo/TileCacheInfo/LODInfos/LODInfo/Resolution", Variant(r));
    Cache_description d;
    EXPECT_FALSE(read_cache_configuration(set, d)) << r;
  }
}

// Tile keys carry a level's position in the list; its bundles are named by
// the LevelID the file gives it.
TEST(Cache_description, BundlesFollowLevelIds)
{
  const Cache_description d = describe(fixture("folder/Renumbered"));
  ASSERT_EQ(d.lods.size(), 3u);
  // Position 0 maps to LevelID 5 and position 2 to 7. A position outside the list, on either side,
  // gives -1.
  EXPECT_EQ(d.bundle_level(0), 5);
  EXPECT_EQ(d.bundle_level(2), 7);
  EXPECT_EQ(d.bundle_level(3), -1);
  EXPECT_EQ(d.bundle_level(-1), -1);
  // The reader needs the packet size from the description to find the bundles, and takes LevelIDs
  // rather than list positions.
  Tile_reader reader(open_tile_cache(fixture("folder/Renumbered"))->append_path("_alllayers"),
                     d.packet_size);
  std::vector<std::uint8_t> bytes;
  // Position 2 is read as LevelID 7, row 300, column 130. The expected picture is named by the
  // position, L2.
  ASSERT_TRUE(reader.get_tile(bytes, d.bundle_level(2), 300, 130));
  EXPECT_EQ(bytes, file_bytes(fixture("expected/L2_R300_C130.png")));
  // The same tile asked for by its position finds nothing, so a caller that skips bundle_level
  // would get no tiles from such a cache.
  EXPECT_FALSE(reader.get_tile(bytes, 2, 300, 130));
}

// A description file beyond 16 MiB is refused before it is read, even when
// it starts with a usable configuration; at the limit it is still read.
TEST(Cache_description, OversizedDescriptionIsRefused)
{
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(testing::TempDir()) / "oversized_conf";
  // Clears what an earlier run may have left: if describe throws in the first check below, the
  // removal at the end is not reached.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Both files are needed, since a folder without conf.cdi fails with another message.
  for (const char* name : {"conf.xml", "conf.cdi"})
    fs::copy_file(fixture(std::string("folder/Layers/") + name), dir / name);
  const std::int64_t limit = max_description_file_bytes;
  fs::resize_file(dir / "conf.xml",
                  static_cast<std::uintmax_t>(limit)); // sparse zeros after the text
  // Exactly at the limit the file is still read, and the zeros after the XML do not disturb the
  // three levels.
  EXPECT_EQ(describe(dir.string()).lods.size(), 3u);
  // One byte more is enough to be refused.
  fs::resize_file(dir / "conf.xml", static_cast<std::uintmax_t>(limit + 1));
  // Stays empty if nothing is thrown, so the comparison below fails in that case too.
  std::string message;
  try {
    describe(dir.string());
  } catch (const Wexo_ostrel::Common::Exception& e) {
    message = e.message();
  }
  // The message callers know, with the detail of what was wrong.
  EXPECT_EQ(message,
            "Error reading cache configuration! (conf.xml is unreadable or larger than 16 MiB)");
  fs::remove_all(dir);
}

TEST(Cache_description, ErrorsOfUnusableCaches)
{
  // Each row is a path and the full message. OnlyConf shows the order of reading: its conf.xml is
  // accepted first, and only then is conf.cdi missed, so the message speaks of the extent.
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {"", "Path is empty!"},
      {fixture("folder/missing"),
       "Error reading cache configuration! (conf.xml is missing or unreadable)"},
      {fixture("broken/valid"),
       "Error reading cache configuration! (conf.xml is missing or unreadable)"}, // bundles, no
                                                                                  // conf.xml
      {fixture("folder/OnlyConf"),
       "Error reading cache extent! (conf.cdi is missing or unreadable)"},
      {fixture("packages/root_conf.tpk"), "File is not a valid tile package"},
  };
  for (const Case& c : cases) {
    std::string message;
    // Starts at 0 so that a call that does not throw cannot pass for one with the expected
    // component.
    std::uint32_t component = 0;
    try {
      describe(c.path);
    } catch (const Wexo_ostrel::Common::Exception& e) {
      message = e.message();
      component = e.component();
    }
    EXPECT_EQ(message, c.message) << c.path;
    // The component is the same whether the path, the configuration, the extent or the package was
    // at fault; only the message tells them apart.
    EXPECT_EQ(component, 11u) << c.path;
  }
}

} // namespace

// The OpenStreetMap layer: its built-in levels, the zoom range it accepts,
// the servers asked in turn and the tile paths it asks for.
#include "open_street_map_layer_impl.h"

#include "local_service.h"
#include "qt_api/open_street_map_layer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Scale is tied to resolution by 96 dots per inch and 39.37 inches per metre: at level 0,
// 156543.0339 * 96 * 39.37 is about 591657527.6. That check is relative, since scales shrink by a
// factor of about eight million down the list.
TEST(Open_street_map_layer, levels_halve_and_scales_follow_the_resolutions)
{
  Gavlin::OpenStreetMapLayer layer({"http://127.0.0.1:1/a"}, 0, 23, "x");
  const QList<Gavlin::LOD> lods = layer.tileInfo().lods();
  // Both ends of the zoom range count, so 0 to 23 gives 24 levels. A wrong size stops the test
  // here, before the indexed reads below.
  ASSERT_EQ(lods.size(), 24);
  EXPECT_EQ(lods.at(0).resolution(), 156543.0339279998);
  for (int i = 1; i < lods.size(); ++i)
    EXPECT_NEAR(lods.at(i).resolution(), lods.at(i - 1).resolution() / 2, 7e-9) << i;
  for (const Gavlin::LOD& lod : lods)
    EXPECT_NEAR(lod.scale() / (lod.resolution() * 96 * 39.37), 1.0, 1e-6) << lod.level();
  EXPECT_EQ(layer.layerType(), Gavlin::LayerTypeOpenStreetMap);
  // Half the equator's length in Web Mercator metres, so the full width is 256 pixels at the level
  // 0 resolution.
  EXPECT_DOUBLE_EQ(layer.fullExtent().xMax(), 20037508.34278);
  EXPECT_EQ(layer.defaultSpatialReference().wkid(), 102100);
}

TEST(Open_street_map_layer, the_zoom_range_is_normalised)
{
  // A maximum above 23 falls back to 18 instead of being cut to 23, a minimum below 0 becomes 0,
  // and bounds in the wrong order are swapped. The last row breaks all of these at once and ends
  // at the full default range.
  const struct {
    int min, max, want_min, want_max;
  } rows[] = {{5, 30, 5, 18}, {12, 3, 3, 12}, {-1, 10, 0, 10}, {0, 23, 0, 23}, {24, -2, 0, 18}};
  for (const auto& r : rows) {
    Gavlin::OpenStreetMapLayer layer({}, r.min, r.max, "x");
    EXPECT_EQ(layer.minZoomLevel(), r.want_min) << r.min << "," << r.max;
    EXPECT_EQ(layer.maxZoomLevel(), r.want_max) << r.min << "," << r.max;
    // The level list is cut to the normalised range: 5 to 18 leaves 14 levels.
    EXPECT_EQ(layer.tileInfo().lods().size(), r.want_max - r.want_min + 1);
  }
}

TEST(Open_street_map_layer, defaults_keys_and_url)
{
  Gavlin::OpenStreetMapLayer plain;
  EXPECT_EQ(plain.attributionText(), QString::fromUtf8("© OpenStreetMap contributors"));
  ASSERT_EQ(plain.tileServerUrls().size(), 3);
  for (const QString& server : plain.tileServerUrls())
    EXPECT_TRUE(server.startsWith("https://")) << server.toStdString();
  // The servers come from the server list alone, so setting a URL leaves the property empty.
  plain.setUrl("http://elsewhere");
  EXPECT_TRUE(plain.url().isEmpty());

  // The first server holds the placeholder twice and the second not at all: each occurrence must
  // be replaced, and a server without one must come through unchanged.
  Gavlin::OpenStreetMapLayer keyed({"http://h/{KEY}/x/{KEY}", "http://g"}, 0, 18, "x");
  keyed.setKey("k1");
  EXPECT_EQ(keyed.tileServerUrls(), (QStringList{"http://h/k1/x/k1", "http://g"}));
}

TEST(Open_street_map_layer, servers_are_asked_in_turn_for_level_col_row_png)
{
  Gavlin_test::Local_service http{false};
  ASSERT_TRUE(http.start());
  const QString a = http.url("/a"), b = http.url("/b"), c = http.url("/c");
  // A minimum zoom of 2: the core's level 0 is zoom level 2.
  Gavlin::OpenStreetMapLayer layer({a, b, c}, 2, 18, "x");
  layer.initialize();
  ASSERT_EQ(layer.status(), Gavlin::LayerStatusInitialized);
  auto* impl = static_cast<Gavlin::Open_street_map_layer_impl*>(layer.getImpl());
  QStringList urls;
  QObject::connect(impl, &Gavlin::Layer_impl::signal_tile_request,
                   [&urls](const Gavlin::Tile_request_message& m) { urls.append(m.service_url); });
  // The arguments are level, column and row. Core level 1 plus the minimum zoom of 2 gives the 3
  // in the path, so this asks for /3/4/2.png.
  impl->on_request_tile_async(1, 4, 2);
  impl->on_request_tile_async(1, 4, 2); // pending: not asked again
  impl->on_request_tile_async(1, 5, 2);
  impl->on_request_tile_async(1, 6, 2);
  impl->on_request_tile_async(1, 7, 2);
  // The repeated request used up no turn: the second address goes to b, not c. After c the turn
  // comes back to a.
  EXPECT_EQ(urls, (QStringList{a + "/3/4/2.png", b + "/3/5/2.png", c + "/3/6/2.png", a + "/3/7/2.png"}));
  EXPECT_EQ(impl->pending_count(), 4);
}

TEST(Open_street_map_layer, without_servers_a_tile_is_answered_empty_at_once)
{
  Gavlin::OpenStreetMapLayer layer({}, 0, 18, "x");
  layer.initialize();
  auto* impl = static_cast<Gavlin::Open_street_map_layer_impl*>(layer.getImpl());
  QSignalSpy sent(impl, &Gavlin::Layer_impl::signal_tile_request);
  impl->on_request_tile_async(0, 0, 0);
  // The answer may come from background work, so the pending count is only read once that has
  // ended.
  impl->wait_for_background_tasks();
  EXPECT_EQ(sent.count(), 0);
  // Zero pending shows that the request was answered and not merely left unsent; otherwise the
  // tile would stay outstanding for good.
  EXPECT_EQ(impl->pending_count(), 0);
}

} // namespace

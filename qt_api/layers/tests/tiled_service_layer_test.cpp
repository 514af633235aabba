// The main road: a map item showing an online tiled service from a local
// server, tiles fetched once each and drawn where they belong, with
// dynamic graphics drawn over them; and the tiled layers' initialisation
// answers and faults.
#include "tile_service.h"
#include "test_layers.h"
#include "qt_wait_until.h"

#include "qt_api/graphics_layer.h"
#include "qt_api/symbols/symbols.h"
#include "qt_api/tile_handler.h"
#include "qt_api/torvik_tiled_map_service_layer.h"
#include "qt_api/json_conversion.h"
#include "qt_api/service_error.h"
#include "qt_api/user_credentials.h"
#include "tiled_map_service_layer_impl.h"
#include "torvik_tiled_map_service_layer_impl.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using layers_test::Tile_service;

// Hands the condition to the shared event-pumping wait and returns gtest's result type, so
// ASSERT_TRUE prints whatever message the wait attached. It also converts to a plain bool, which
// lets a test carry on after a timeout, put things back or collect details, and assert later.
testing::AssertionResult wait_for(const std::function<bool()>& done)
{
  return gavlin_test::wait_with_events("the test's condition", done);
}

// Brings up a plain and a TLS service next to a shown map window, so a test can route either one.
// The window has a fixed size because the tests sample fixed pixels; changing it moves every
// expected tile.
class Tiled_service_in_map : public map_test::Map_window {
protected:
  void SetUp() override
  {
    // The services start before the window. If one cannot start, the set-up ends here and the test
    // body does not run.
    ASSERT_TRUE(http.start());
    ASSERT_TRUE(https.start());
    Map_window::SetUp();
    // A failed ASSERT inside the base class's SetUp returns from that function only, so this check
    // is what stops the lines below from using a window that was not built.
    if (HasFatalFailure())
      return;
    // The world at level 1 fills 512 pixels: four tiles.
    window->resize(512, 512);
    // The map item takes the window's full size, so a pixel in a grabbed frame is the same pixel
    // in the map's screen coordinates.
    item->setSize(QSizeF(512, 512));
    // Runs the event loop for a moment, so the resize is handled before the test body adds a
    // layer.
    QTest::qWait(50);
  }

  Gavlin_test::Local_service http{false};
  Gavlin_test::Local_service https{true};
};

TEST_F(Tiled_service_in_map, shows_the_service_tiles_where_they_belong)
{
  Tile_service service(http);
  Gavlin::UserCredentials credentials;
  // A plus sign in a query is often read back as a space. The exact comparison with the logged
  // token further down therefore shows that it was escaped on the way out.
  credentials.setUserToken("tok+1", "app.example");
  auto* layer = new Gavlin::TorvikTiledMapServiceLayer(service.url(), &credentials, map);
  // The spy and the progress connection are in place before addLayer, so nothing the layer emits
  // while it is being added can be missed.
  QSignalSpy complete(layer, &Gavlin::Layer::layerCreateComplete);
  QList<int> progress;
  QObject::connect(layer, &Gavlin::Layer::layerProgress, [&progress](int p) { progress.append(p); });
  ASSERT_TRUE(map->addLayer(layer));
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; })) << layer->status();
  ASSERT_TRUE(wait_ready());
  EXPECT_EQ(layer->name(), "Layers");
  EXPECT_EQ(layer->copyrightText(), "Gavlin tests");
  EXPECT_EQ(layer->resolutionList().size(), 3);
  // Progress may rise in several steps, so the wait looks at the latest value. The emptiness test
  // must come first, because last() may not be called on an empty list.
  ASSERT_TRUE(wait_for([&] { return !progress.isEmpty() && progress.last() == 100; })) << progress.size();

  const QStringList paths = service.tile_paths();
  ASSERT_FALSE(paths.isEmpty());
  // A set drops duplicates, so equal sizes mean that no tile was requested twice: four different
  // paths give 4 and 4, while one path repeated gives 4 against 5.
  EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), paths.size()) << paths.join(' ').toStdString();
  // The service's log also holds requests that are not for tiles, such as the description; those
  // are passed over, and the token and referer are checked on the tile requests.
  for (const Gavlin_test::Http_request& r : http.log()) {
    if (!r.path.contains("/tile/"))
      continue;
    EXPECT_EQ(r.query_item("token"), "tok+1") << r.path.toStdString();
    EXPECT_EQ(r.header("Referer"), "app.example");
  }

  // Every tile fetched reached the core and was decoded into a tile it
  // renders.
  auto core = static_cast<Gavlin::Tiled_map_service_layer_impl*>(layer->getImpl())->service_layer();
  // The paths were read a moment ago and more tiles may have arrived since, so the count has to
  // reach their number but may exceed it.
  ASSERT_TRUE(wait_for([&] { return core->render_tile_count() >= static_cast<std::size_t>(paths.size()); }))
      << core->render_tile_count() << " of " << paths.size();
  EXPECT_EQ(core->pending_count(), 0u);
  for (int p : progress)
    EXPECT_LE(p, 100);

  // The frame shows each quarter of the window in its own tile's colour
  // (level 1: the world in 2 × 2 tiles of 256 pixels).
  QImage shown;
  // Compares a pixel of the latest grabbed frame with a colour, allowing 2 steps per channel for
  // rounding in the drawing: a wanted red of 200 accepts 198 to 202. The frame is captured by
  // reference, so the same lambda serves every retry.
  auto matches = [&shown](int x, int y, const QColor& want) {
    const QColor got = shown.pixelColor(x, y);
    return std::abs(got.red() - want.red()) <= 2 && std::abs(got.green() - want.green()) <= 2 &&
           std::abs(got.blue() - want.blue()) <= 2;
  };
  // The samples sit in the middle of the 256-pixel tiles, well away from the seams: 128 is half a
  // tile and 384 is 256 + 128. Rows grow downwards with y, so pixel (384, 128) belongs to row 0,
  // column 1.
  const struct {
    int x, y, row, col;
  } quarters[] = {{128, 128, 0, 0}, {384, 128, 0, 1}, {128, 384, 1, 0}, {384, 384, 1, 1}};
  // The outcome is kept rather than asserted, so that after a timeout the loop below can still say
  // which quarter is wrong and what colour it shows. The last frame grabbed stays in the image for
  // those checks.
  const bool drawn = wait_for([&] {
    shown = frame(50);
    for (const auto& q : quarters)
      if (!matches(q.x, q.y, layers_test::tile_colour(1, q.row, q.col)))
        return false;
    return true;
  });
  for (const auto& q : quarters)
    EXPECT_TRUE(matches(q.x, q.y, layers_test::tile_colour(1, q.row, q.col)))
        << "tile " << q.row << "," << q.col << " shows " << shown.pixelColor(q.x, q.y).name().toStdString()
        << ", drawn " << drawn;
}

// Graphics of a dynamic graphics layer are drawn on the GPU over the
// service's tiles: the marker at the map's origin sits at the window's
// centre, where the four tiles meet, and the tiles show round it.
TEST_F(Tiled_service_in_map, dynamic_graphics_are_drawn_over_the_service_tiles)
{
  Tile_service service(http);
  // No credentials are passed here; the service's tiles are requested without a token.
  auto* tiles = new Gavlin::TorvikTiledMapServiceLayer(service.url(), nullptr, map);
  QSignalSpy complete(tiles, &Gavlin::Layer::layerCreateComplete);
  ASSERT_TRUE(map->addLayer(tiles));
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; })) << tiles->status();
  ASSERT_TRUE(wait_ready());
  // This layer lives on the test's stack while the map is handed its address, which is why the
  // test ends by taking it out of the map.
  Gavlin::GraphicsLayer graphics(Gavlin::RenderingModeDynamic);
  ASSERT_TRUE(map->addLayer(&graphics));
  const Gavlin::SpatialReference mercator(3857);
  graphics.addGraphic(
      new Gavlin::Graphic(Gavlin::Point(0, 0, mercator), Gavlin::SimpleMarkerSymbol(QColor(255, 0, 0), 12)));
  const Gavlin::Point centre = map->toScreenPoint(Gavlin::Point(0, 0, mercator));
  // The marker's place is asked of the map and rounded to the nearest pixel. The checks further
  // down hold it to within one pixel of (256, 256), the middle of the 512-pixel window.
  const int cx = int(std::lround(centre.x())), cy = int(std::lround(centre.y()));

  QImage shown;
  auto near = [&shown](int x, int y, const QColor& want) {
    const QColor got = shown.pixelColor(x, y);
    return std::abs(got.red() - want.red()) <= 2 && std::abs(got.green() - want.green()) <= 2 &&
           std::abs(got.blue() - want.blue()) <= 2;
  };
  // One frame must show all three things together: the marker and two tiles at opposite corners.
  // Separate waits could each be met by a different frame.
  const bool drawn = wait_for([&] {
    shown = frame(50);
    return near(cx, cy, QColor(255, 0, 0)) && near(128, 128, layers_test::tile_colour(1, 0, 0)) &&
           near(384, 384, layers_test::tile_colour(1, 1, 1));
  });
  EXPECT_TRUE(drawn);
  EXPECT_NEAR(cx, 256, 1);
  EXPECT_NEAR(cy, 256, 1);
  EXPECT_TRUE(near(cx, cy, QColor(255, 0, 0))) << shown.pixelColor(cx, cy).name().toStdString();
  // With the centre at (256, 256) this samples (286, 286), which lies in the tile of row 1, column
  // 1. A marker drawn far too large would cover it.
  EXPECT_TRUE(near(cx + 30, cy + 30, layers_test::tile_colour(1, 1, 1))) << "the marker stays small";
  EXPECT_TRUE(near(128, 128, layers_test::tile_colour(1, 0, 0)));
  // The map must let go of the layer before the layer's scope ends.
  map->removeLayer(&graphics);
}

// Failed tiles have no signal of their own: the layer logs each kind of
// failure once, not once per tile. The log is read once every tile sent
// has been answered, which follows the check that logs it.
QStringList tiled_layer_warnings;
// Qt takes a plain function pointer as message handler, so this cannot be a capturing lambda and
// collects into a namespace-scope list instead. Wrapping the category in a QByteArray compares its
// text rather than the pointer. While it is installed, messages of other categories are dropped.
void keep_tiled_layer_warnings(QtMsgType, const QMessageLogContext& context, const QString& text)
{
  if (QByteArray(context.category) == "gavlin.layers.tiled")
    tiled_layer_warnings.append(text);
}

TEST_F(Tiled_service_in_map, failing_tiles_are_logged_once_per_kind)
{
  Tile_service service(http);
  http.route(QString(Tile_service::path) + "/tile/*", Gavlin_test::Http_response::text("down", 500));
  // The list outlives a single test, so it is emptied before the handler is installed.
  tiled_layer_warnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(keep_tiled_layer_warnings);
  auto* layer = new Gavlin::TorvikTiledMapServiceLayer(service.url(), nullptr, map);
  QSignalSpy complete(layer, &Gavlin::Layer::layerCreateComplete);
  ASSERT_TRUE(map->addLayer(layer));
  // From here until the old handler is back, results are stored and not asserted: a failing ASSERT
  // would return at once and leave the collecting handler installed for the tests that follow.
  const bool created = wait_for([&] { return complete.count() == 1; });
  // At least three failed tiles are needed to tell one warning per kind of failure from one
  // warning per tile.
  const bool failed_several = wait_for([&] { return service.tile_paths().size() >= 3; });
  // A tile is counted as sent before its request leaves, and as answered
  // after its answer went through the check.
  auto* impl = static_cast<Gavlin::Tiled_map_service_layer_impl*>(layer->getImpl());
  const bool settled = wait_for([&] { return impl->tiles_requested() == 0; });
  qInstallMessageHandler(previous);
  ASSERT_TRUE(created);
  ASSERT_TRUE(failed_several) << service.tile_paths().size();
  ASSERT_TRUE(settled) << impl->tiles_requested();
  // This has to be an ASSERT, because the checks below read element 0 of the list.
  ASSERT_EQ(tiled_layer_warnings.size(), 1) << tiled_layer_warnings.join('\n').toStdString();
  // The server's status reaches the log, not a guess from the error page.
  EXPECT_TRUE(tiled_layer_warnings[0].contains("a tile request failed with HTTP status 500"))
      << tiled_layer_warnings[0].toStdString();
  EXPECT_TRUE(tiled_layer_warnings[0].contains(service.url())) << tiled_layer_warnings[0].toStdString();
}

// Deleting the layer takes it out of the map first: the requests the map
// cancels on the way reach a whole layer (under the sanitizers a cancel
// sent to a half-destroyed layer is a bad downcast).
TEST_F(Tiled_service_in_map, a_layer_deleted_with_requests_open_leaves_the_map_first)
{
  Tile_service service(http);
  Gavlin_test::Http_response slow = Gavlin_test::Http_response::text(layers_test::png_of(QColor(1, 2, 3)));
  // The delay keeps the tile requests open long enough for the layer to be deleted in the middle
  // of them.
  slow.delay_ms = 3000;
  http.route(QString(Tile_service::path) + "/tile/*", slow);
  // No parent is given, so the test can delete the layer itself.
  QPointer<Gavlin::TorvikTiledMapServiceLayer> layer =
      new Gavlin::TorvikTiledMapServiceLayer(service.url(), nullptr, nullptr);
  QSignalSpy complete(layer.data(), &Gavlin::Layer::layerCreateComplete);
  QSignalSpy cancelled(layer.data(), &Gavlin::TiledMapServiceLayer::cancelTile);
  ASSERT_TRUE(map->addLayer(layer));
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; })) << layer->status();
  ASSERT_TRUE(wait_ready());
  auto* impl = static_cast<Gavlin::Tiled_map_service_layer_impl*>(layer->getImpl());
  // The deletion only tests something while requests are open, so the test waits for at least one.
  ASSERT_TRUE(wait_for([&] { return impl->pending_count() > 0; }));
  // The path is copied out now, because the implementation cannot be asked once the layer is gone.
  const QString cache = impl->cache_path();
  EXPECT_TRUE(QFile::exists(cache));

  delete layer.data();
  EXPECT_EQ(map->layerCount(), 0);
  EXPECT_FALSE(QFile::exists(cache));
  // The map goes on drawing without it.
  (void)frame();
  EXPECT_TRUE(map->isReady());
}

TEST_F(Tiled_service_in_map, a_tile_rejected_for_an_expired_token_is_refreshed_once_and_sent_again)
{
  Tile_service service(https);
  int rejected = 0;
  https.route(QString(Tile_service::path) + "/tile/*", [&rejected](const Gavlin_test::Http_request& r) {
    // Whatever token is not "good" is refused with an error in the JSON body, so the layer has to
    // read the answer to notice the failure. The count later proves that a refusal took place.
    if (r.query_item("token") != "good") {
      ++rejected;
      return Gavlin_test::Http_response::json(R"({"error":{"code":498,"message":"Invalid token."}})");
    }
    return Gavlin_test::Http_response::text(layers_test::png_of(QColor(10, 120, 200)));
  });
  // The description is answered once; the refresh's request must show the
  // new token.
  int descriptions = 0;
  https.route(Tile_service::path, [&descriptions](const Gavlin_test::Http_request& r) {
    // The first request compares 0 and passes whatever its token, so the layer can initialise with
    // the expired one. The second compares 1 and gets the description only with "good".
    if (descriptions++ == 0 || r.query_item("token") == "good")
      return Gavlin_test::Http_response::json(layers_test::read_data("map_server.json"));
    return Gavlin_test::Http_response::json(R"({"error":{"code":499,"message":"Token Required","details":[]}})");
  });
  https.route("/svc/rest/info",
              Gavlin_test::Http_response::json(
                  QStringLiteral(R"({"authInfo":{"isTokenBasedSecurity":true,"tokenServicesUrl":"%1"}})")
                      .arg(https.url("/svc/tokens/generateToken"))
                      .toUtf8()));
  https.route("/svc/tokens/generateToken",
              Gavlin_test::Http_response::json(R"({"token":"good","expires":4102444800000,"ssl":true})"));
  Gavlin::UserCredentials credentials;
  credentials.setUserAccount("u", "p+&");
  credentials.setUserToken("expired", "app.example");
  credentials.setTokenServiceUrl(https.url("/svc/tokens/generateToken"));
  auto* layer = new Gavlin::TorvikTiledMapServiceLayer(service.url(), &credentials, map);
  QList<int> progress;
  QObject::connect(layer, &Gavlin::Layer::layerProgress, [&progress](int p) { progress.append(p); });
  ASSERT_TRUE(map->addLayer(layer));
  ASSERT_TRUE(wait_for([&] { return !progress.isEmpty() && progress.last() == 100; }))
      << layer->status() << " " << progress.size();
  // Several tiles may be refused at about the same time, yet they must share a single token
  // request.
  EXPECT_EQ(https.count("/svc/tokens/generateToken"), 1);
  EXPECT_EQ(credentials.token(), "good");
  EXPECT_GT(rejected, 0);
  // Every tile came back with the new token after the one refresh.
  for (const Gavlin_test::Http_request& r : https.log()) {
    // One tile request with the new token is enough, and the return leaves the whole test. The
    // lines after the loop are reached only when none was found, and then list every request to
    // show what happened instead.
    if (r.path.contains("/tile/") && r.query_item("token") == "good")
      return;
  }
  QStringList seen;
  for (const Gavlin_test::Http_request& r : https.log())
    seen.append(r.path + "?" + r.query);
  ADD_FAILURE() << "no tile sent with the refreshed token: " << seen.join(' ').toStdString();
}

TEST(Tiled_service_layer, initialisation_errors_name_what_the_service_lacks)
{
  Gavlin_test::Local_service http{false};
  ASSERT_TRUE(http.start());
  QVariantMap full;
  ASSERT_TRUE(Gavlin::json_to_variant_map(full, QString::fromUtf8(layers_test::read_data("map_server.json"))));
  // Works on a copy of the full description, so each row lacks exactly one member and the others
  // stay valid.
  auto without = [&full](const QString& key) {
    QVariantMap m = full;
    m.remove(key);
    return Gavlin::variant_map_to_json(m).toUtf8();
  };
  QVariantMap bad_levels = full;
  QVariantMap tile_info = bad_levels.value("tileInfo").toMap();
  QVariantList lods = tile_info.value("lods").toList();
  QVariantMap lod = lods.at(1).toMap();
  // Values taken out of a QVariantMap are copies, so the changed level has to be put back at each
  // step: level into list, list into tile information, tile information into the description.
  // Leaving out one step would test an unchanged description.
  lod.insert("resolution", 0);
  lods[1] = lod;
  tile_info.insert("lods", lods);
  bad_levels.insert("tileInfo", tile_info);
  QVariantMap no_cols = full;
  QVariantMap cols_info = no_cols.value("tileInfo").toMap();
  cols_info.insert("cols", 0);
  no_cols.insert("tileInfo", cols_info);

  // Each row pairs an answer with all the errors it must produce, in order. The service's own
  // error gives two, its message first and then the general one; a description lacking something
  // gives one.
  const struct {
    QByteArray body;
    QStringList errors;
  } rows[] = {
      {R"({"error":{"code":403,"message":"Forbidden here","details":[]}})",
       {"Forbidden here", "Layer could not obtain service info."}},
      {without("spatialReference"), {"Layer does not have a valid spatial reference."}},
      {without("fullExtent"), {"Layer does not have a valid full extent."}},
      {without("tileInfo"), {"Layer does not have a valid tile information."}},
      {Gavlin::variant_map_to_json(bad_levels).toUtf8(), {"Layer does not have a valid tile information."}},
      {Gavlin::variant_map_to_json(no_cols).toUtf8(), {"Layer does not have a valid tile information."}},
  };
  for (const auto& row : rows) {
    http.route("/svc/MapServer", Gavlin_test::Http_response::json(row.body));
    Gavlin::TorvikTiledMapServiceLayer layer(http.url("/svc/MapServer"));
    QStringList errors;
    QObject::connect(&layer, &Gavlin::Layer::layerCreateError, [&errors](const QString& e) { errors.append(e); });
    layer.initialize();
    // The description is fetched through the event loop, so the layer is still initialising when
    // the call returns.
    EXPECT_EQ(layer.status(), Gavlin::LayerStatusInitializing);
    // Waits for the status and for the number of messages, since the row with two errors is not
    // finished after its first.
    ASSERT_TRUE(wait_for([&] {
      return layer.status() == Gavlin::LayerStatusErrored && errors.size() == row.errors.size();
    })) << row.errors.join(' ').toStdString();
    EXPECT_EQ(errors, row.errors);
    // A second call is answered at once, without a wait, even though the first attempt ended in an
    // error.
    layer.initialize();
    EXPECT_EQ(errors.last(), "Layer already initialized");
  }
}

TEST(Tiled_service_layer, a_tile_handler_serves_the_scheme_and_is_fixed_once_initialised)
{
  QVariantMap full;
  ASSERT_TRUE(Gavlin::json_to_variant_map(full, QString::fromUtf8(layers_test::read_data("map_server.json"))));
  Gavlin::TileInfo scheme;
  scheme.fromJson(Gavlin::variant_map_to_json(full.value("tileInfo").toMap()));
  {
    // The handler is declared before the layer, so it is destroyed after it.
    Gavlin::TileHandler empty;
    EXPECT_TRUE(empty.tileInfo().isEmpty());
    Gavlin::TiledMapServiceLayer layer;
    layer.setTileHandler(&empty);
    QSignalSpy error(&layer, &Gavlin::Layer::layerCreateError);
    layer.initialize();
    // No service is asked here, so the verdict is there as soon as initialize returns.
    EXPECT_EQ(layer.status(), Gavlin::LayerStatusErrored);
    ASSERT_EQ(error.count(), 1);
    EXPECT_EQ(error.at(0).at(0).toString(), "Layer does not have a valid tile information.");
  }
  auto* handler = new Gavlin::TileHandler(scheme);
  auto layer = std::make_unique<Gavlin::TiledMapServiceLayer>();
  // With no service description to read, the application supplies the spatial reference and the
  // extent, and the handler supplies the tile scheme. The three levels are already visible before
  // initialisation.
  layer->setDefaultSpatialReference(Gavlin::SpatialReference(3857));
  layer->setFullExtent(Gavlin::Envelope(-2e7, -2e7, 2e7, 2e7));
  layer->setTileHandler(handler);
  EXPECT_EQ(layer->tileInfo().lods().size(), 3);
  layer->initialize();
  EXPECT_EQ(layer->status(), Gavlin::LayerStatusInitialized);
  EXPECT_THROW(layer->setTileHandler(nullptr), Gavlin::Exception);
  auto* impl = static_cast<Gavlin::Tiled_map_service_layer_impl*>(layer->getImpl());
  // Kept as a copy, so the file can still be looked for after the layer has been destroyed.
  const QString cache = impl->cache_path();
  EXPECT_TRUE(cache.startsWith(QDir::tempPath()));
  EXPECT_FALSE(cache.contains('{'));
  EXPECT_TRUE(cache.endsWith(".db"));
  // The application deletes its handler: the layer no longer hands it out.
  delete handler;
  EXPECT_EQ(layer->tileHandler(), nullptr);
  EXPECT_TRUE(layer->tileInfo().isEmpty());
  // The layer's cache file goes with it.
  layer.reset();
  EXPECT_FALSE(QFile::exists(cache));
}

// Tiles above the limits are refused before the core decodes them; the
// header alone gives the decoded size.
TEST(Tiled_service_layer, tiles_above_the_size_limits_or_not_images_are_refused)
{
  Gavlin::TiledMapServiceLayer layer;
  EXPECT_EQ(layer.maximumTileBytes(), 4 * 1024 * 1024);
  EXPECT_EQ(layer.maximumTileSize(), QSize(4096, 4096));
  EXPECT_EQ(layer.maximumCacheBytes(), 256 * 1024 * 1024);
  // Values out of range are ignored, not clamped: the three defaults must read back unchanged. One
  // bad dimension is enough to refuse a whole size, as with (-1, 10).
  layer.setMaximumTileBytes(0);
  layer.setMaximumTileSize(QSize(-1, 10));
  layer.setMaximumCacheBytes(-1);
  EXPECT_EQ(layer.maximumTileBytes(), 4 * 1024 * 1024);
  EXPECT_EQ(layer.maximumTileSize(), QSize(4096, 4096));
  EXPECT_EQ(layer.maximumCacheBytes(), 256 * 1024 * 1024);

  layer.setMaximumTileBytes(20000);
  layer.setMaximumTileSize(QSize(300, 300));
  auto* impl = static_cast<Gavlin::Tiled_map_service_layer_impl*>(layer.getImpl());
  // At 400 by 10 pixels the image breaks the 300-pixel limit in its width alone.
  QImage wide(400, 10, QImage::Format_ARGB32);
  wide.fill(Qt::red);
  QByteArray wide_png;
  QBuffer buffer(&wide_png);
  buffer.open(QIODevice::WriteOnly);
  wide.save(&buffer, "PNG");
  // The third case appends 20000 bytes to a good 256-pixel tile: its header still gives an allowed
  // size, but the total is over 20000 bytes, so the byte limit has to catch it.
  const struct {
    const char* name;
    QByteArray bytes;
    bool kept;
  } cases[] = {
      {"a tile within the limits", layers_test::png_of(QColor(9, 9, 9), 256), true},
      {"wider than the limit", wide_png, false},
      {"more bytes than the limit", layers_test::png_of(QColor(9, 9, 9), 256) + QByteArray(20000, 'x'), false},
      {"no image", QByteArray("<html>500</html>"), false},
      {"empty", QByteArray(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A refused tile comes back as an empty array and an accepted one byte for byte.
    EXPECT_EQ(impl->checked_tile(c.bytes), c.kept ? c.bytes : QByteArray());
  }
}

TEST(Tiled_service_layer, image_adjustments_only_within_range)
{
  Gavlin::TiledMapServiceLayer layer;
  layer.setBrightness(50);
  layer.setContrast(-101);
  // Comparisons with NaN are false, so a check that only looks for values below or above the range
  // would let it through. The gamma must stay at 0.
  layer.setGamma(std::nanf(""));
  EXPECT_EQ(layer.brightness(), 50.0f);
  EXPECT_EQ(layer.contrast(), 0.0f);
  EXPECT_EQ(layer.gamma(), 0.0f);
}

TEST(Tiled_service_layer, an_empty_url_tile_is_handed_on_empty)
{
  auto* impl = new Gavlin::Tiled_map_service_layer_impl();
  // The bare implementation is handed to a plain layer and is not deleted by the test.
  Gavlin::Layer holder(impl, nullptr);
  QSignalSpy progress(impl, &Gavlin::Layer_impl::layer_progress);
  // The tile is requested before its URL is answered, so exactly one tile is outstanding when the
  // empty URL arrives. One requested and one finished gives a single progress report of 100.
  impl->on_request_tile(1, 0, 0);
  impl->set_tile_url(1, 0, 0, QUrl());
  impl->wait_for_background_tasks();
  ASSERT_EQ(progress.count(), 1);
  EXPECT_EQ(progress.at(0).at(0).toInt(), 100);
}

} // namespace

namespace {

TEST(Tiled_service_layer, the_legend_is_fetched_once_and_kept)
{
  Gavlin_test::Local_service http{false};
  ASSERT_TRUE(http.start());
  http.route("/svc/MapServer/legend", Gavlin_test::Http_response::json(layers_test::read_data("legend.json")));
  Gavlin::TorvikTiledMapServiceLayer layer(http.url("/svc/MapServer"));
  const Gavlin::LayerLegendInfoCollection legend = layer.legend();
  ASSERT_EQ(legend.layerLegendInfos().size(), 2);
  EXPECT_EQ(legend.layerLegendInfo(0).layerName(), "World");
  EXPECT_EQ(legend.layerLegendInfo(0).serviceUrl(), http.url("/svc/MapServer"));
  // The second call must give the same two entries from what was kept; the request count below
  // stays at 1.
  EXPECT_EQ(layer.legend().layerLegendInfos().size(), 2);
  EXPECT_EQ(http.count("/svc/MapServer/legend"), 1);
}

} // namespace

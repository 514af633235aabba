// The layer wrappers: the shared settings and their notify rule, moves
// within the map, status, progress and errors, credentials given while a
// layer initialises, thumbnails by address, the tiled kinds' own rules,
// groups and the lookup that hands out one wrapper per public layer.
#include "map_test_view.h"
#include "quenfel_test_support.h"
#include "tile_service.h"
#include "test_data_dir.h"

#include <TorvikRuntimeLib/Layers/qml_group_layer.h>
#include <TorvikRuntimeLib/Layers/qml_layer_factory.h>
#include <TorvikRuntimeLib/Layers/qml_open_street_map_layer.h>
#include <TorvikRuntimeLib/Layers/qml_torvik_local_tiled_layer.h>
#include <TorvikRuntimeLib/Layers/qml_torvik_tiled_map_service_layer.h>

#include <qt_api/user_credentials.h>

#include <QSignalSpy>

using namespace Quenfel_test;

namespace {

// Tests about a place in a map call load() with QML text and work on the map element it returns.
// The others build their wrappers directly in C++ and need no map.
class Quenfel_layer_wrappers : public Map_view {
protected:
  // The switch is static, so it belongs to no single wrapper. It is set before each test body,
  // ahead of the tests that count captured log lines.
  void SetUp() override { QmlDebug::setAllEnabled(true); }
};

TEST_F(Quenfel_layer_wrappers, moves_follow_the_map_order_and_refuse_at_the_ends_and_outside_a_map)
{
  // Declaration order is layer order: index 0 is the bottom of the map and index 2 the top.
  QmlMap* map = load(QStringLiteral("Map { GroupLayer { name: \"bottom\" } GroupLayer { name: \"middle\" }\n"
                                    "  GroupLayer { name: \"top\" } }"));
  ASSERT_NE(map, nullptr);
  QmlLayer* bottom = map->layerByIndex(0);
  QmlLayer* top = map->layerByIndex(2);
  ASSERT_TRUE(bottom && top);
  // The four refused moves come first and must leave the order alone, because the orders expected
  // below are worked out from bottom, middle, top.
  EXPECT_FALSE(top->moveUp());
  EXPECT_FALSE(top->moveToTop());
  EXPECT_FALSE(bottom->moveDown());
  EXPECT_FALSE(bottom->moveToBottom());
  // Going from index 0 to index 2 shifts the two layers above down by one, which gives middle,
  // top, bottom.
  EXPECT_TRUE(bottom->moveToTop());
  EXPECT_EQ(map->layerNames(), (QStringList{"middle", "top", "bottom"}));
  EXPECT_EQ(map->layerIndex(bottom->rtLayer()), 2);
  // A single step swaps the layer with its neighbour: middle, top, bottom becomes middle, bottom,
  // top, so the index falls from 2 to 1.
  EXPECT_TRUE(bottom->moveDown());
  EXPECT_EQ(map->layerIndex(bottom->rtLayer()), 1);
  // The layer leaves index 2 for index 0, and the other two each shift up by one.
  EXPECT_TRUE(top->moveToBottom());
  EXPECT_EQ(map->layerNames(), (QStringList{"top", "middle", "bottom"}));

  // A wrapper built on its own has no map to ask for an order, so each of its moves has to answer
  // false.
  QmlGroupLayer outside;
  EXPECT_EQ(outside.map(), nullptr);
  for (bool moved : {outside.moveUp(), outside.moveDown(), outside.moveToTop(), outside.moveToBottom()})
    EXPECT_FALSE(moved);
}

TEST_F(Quenfel_layer_wrappers, shared_settings_emit_only_on_a_change_and_a_property_map_sets_the_known_ones)
{
  QmlTorvikTiledMapServiceLayer layer;
  // Each value has to differ from what a fresh layer reports. A row holding the default would make
  // no change, and its expected single signal would not come.
  const struct {
    const char* name;
    QVariant value;
  } settings[] = {{"name", "roads"},  {"description", "d"}, {"copyrightText", "c"}, {"opacity", 0.25},
                  {"visible", false}, {"minScale", 5e6},    {"maxScale", 1000.0},   {"serviceDescription", "s"}};
  for (const auto& s : settings) {
    // The notify signal is looked up by property name, so a new row needs no code of its own. A
    // name that is no property gives index -1 and an invalid property, and the count of 1 below
    // then fails.
    const QMetaProperty property = layer.metaObject()->property(layer.metaObject()->indexOfProperty(s.name));
    QSignalSpy spy(&layer, property.notifySignal());
    // Writing back the value just read is the no-change case and must stay silent.
    layer.setProperty(s.name, layer.property(s.name));
    EXPECT_EQ(spy.count(), 0) << s.name;
    layer.setProperty(s.name, s.value);
    // The repeated write must add nothing: of the three writes in this loop, only the middle one
    // changes the value, so the total is 1.
    layer.setProperty(s.name, s.value);
    EXPECT_EQ(spy.count(), 1) << s.name;
    EXPECT_EQ(layer.property(s.name), s.value) << s.name;
  }
  EXPECT_EQ(layer.layerTypeString(), "LayerTypeTorvikTiledMapService");
  EXPECT_EQ(layer.statusString(), "LayerStatusUninitialized");

  // One map covers three cases: a shared setting that is taken, a property of this kind that the
  // map does not set, and a name that no property has.
  QmlTorvikLocalTiledLayer local(QVariantMap{{"name", "cache"}, {"path", "/somewhere"}, {"unknown", 3}}, nullptr);
  EXPECT_EQ(local.name(), "cache");
  EXPECT_TRUE(local.path().isEmpty()) << "a property map gives no path";
  EXPECT_EQ(local.layerTypeString(), "LayerTypeTorvikLocalTiled");
}

TEST_F(Quenfel_layer_wrappers, status_progress_and_errors_come_from_the_public_layer)
{
  QmlTorvikLocalTiledLayer layer;
  QSignalSpy status(&layer, &QmlLayer::statusChanged);
  QSignalSpy progress(&layer, &QmlLayer::progressChanged);
  // The public layer's signal is emitted by hand, so no real loading is needed. The wrapper turns
  // the percentage into a fraction: 50 becomes 0.5.
  emit layer.rtLayer()->layerProgress(50);
  EXPECT_DOUBLE_EQ(layer.progress(), 0.5);
  EXPECT_EQ(progress.count(), 1);

  // A cache that is not there: initialising errs, announced with the
  // reason.
  status.clear();
  // No initialize() call follows. Setting the path starts the initialisation by itself, and the
  // wait below relies on that.
  layer.setPath(QStringLiteral("/nonexistent/cache"));
  ASSERT_TRUE(wait_for([&] { return layer.status() == QmlEnums::LayerStatusErrored; })) << layer.status();
  EXPECT_FALSE(layer.error().isEmpty());
  EXPECT_EQ(layer.statusString(), "LayerStatusErrored");
  // Only a lower bound is checked, so the test does not depend on how many steps were announced on
  // the way to the error.
  EXPECT_GE(status.count(), 1);

  // initialize() announces a start from the uninitialised and errored
  // states only (a service that answers late keeps the completion apart).
  Gavlin_test::Local_service http{false};
  ASSERT_TRUE(http.start());
  // The service is set up first and the description's route is then given again on the same
  // server, this time with a delayed answer.
  layers_test::Tile_service service(http);
  http.route(layers_test::Tile_service::path, [](const Gavlin_test::Http_request&) {
    Gavlin_test::Http_response r = Gavlin_test::Http_response::json(layers_test::read_data("map_server.json"));
    r.delay_ms = 200;
    return r;
  });
  QmlTorvikTiledMapServiceLayer tiled(QVariantMap{{"url", service.url()}}, nullptr);
  QSignalSpy tiled_status(&tiled, &QmlLayer::statusChanged);
  // The event loop does not run between this call and the next check, so the one signal counted
  // there was sent from inside initialize().
  tiled.initialize();
  EXPECT_EQ(tiled_status.count(), 1) << tiled.status();
  // The start's announcement, then the completion's own.
  ASSERT_TRUE(wait_for([&] { return tiled_status.count() >= 2; })) << tiled.status();
  EXPECT_EQ(tiled.status(), QmlEnums::LayerStatusInitialized);
  // From here the spy counts only what the second initialize() causes.
  tiled_status.clear();
  // Only what the public layer itself reports again, nothing of the
  // wrapper's own.
  // (The public layer answers a second start with an error report and
  // stays initialised.)
  QSignalSpy completions(tiled.rtLayer(), &Gavlin::Layer::layerCreateComplete);
  // Both outcomes are watched, so the comparison below holds for either one: a single error report
  // and no completion means exactly one status signal.
  QSignalSpy reports(tiled.rtLayer(), &Gavlin::Layer::layerCreateError);
  tiled.initialize();
  ASSERT_TRUE(wait_for([&] { return completions.count() + reports.count() >= 1; }));
  EXPECT_EQ(tiled_status.count(), completions.count() + reports.count());
  EXPECT_EQ(tiled.status(), QmlEnums::LayerStatusInitialized);
}

TEST_F(Quenfel_layer_wrappers, thumbnails_load_from_local_and_resource_addresses_only)
{
  // The provider is declared before the layer that is given its address. Locals are destroyed in
  // reverse order, so it outlives the layer.
  QmlImageProvider provider;
  QmlGroupLayer layer;
  layer.setImageProvider(&provider);
  // The provider finds a layer's images through its image-source part.
  EXPECT_EQ(layer.qt_metacast("QmlImageSource"), static_cast<void*>(static_cast<QmlImageSource*>(&layer)));
  EXPECT_EQ(layer.qt_metacast("QmlLayer"), static_cast<void*>(static_cast<QmlLayer*>(&layer)));
  // Error records belong to the QML engine, which these tests do not run.
  std::vector<std::unique_ptr<QmlError>> records;
  // Each emitted record is owned here until the test ends, so the pointers read back through the
  // error spy below stay valid.
  QObject::connect(&layer, &QmlObject::error, [&records](QmlError* e) { records.emplace_back(e); });
  QSignalSpy changed(&layer, &QmlLayer::thumbnailUrlChanged);
  QSignalSpy errors(&layer, &QmlObject::error);
  const QString png = QStringLiteral(GAVLIN_TEST_DATA_DIR "/tiles/1_0_1.png");
  // A row that loads must give one change signal and no error; a row that does not must give one
  // error and no change signal.
  const struct {
    QUrl url;
    bool loads;
  } cases[] = {
      {QUrl::fromLocalFile(png), true},
      {QUrl(QStringLiteral("qrc:/quenfel_tiles/1_1_0.png")), true},
      {QUrl(png), true}, // a plain path
      {QUrl(QStringLiteral("http://127.0.0.1:9") + png), false},
      {QUrl(QStringLiteral("ftp://host") + png), false},
      {QUrl::fromLocalFile(QStringLiteral("/nonexistent/thumb.png")), false},
  };
  for (const auto& c : cases) {
    // Both spies serve every row, so they are emptied first and each count belongs to one address.
    changed.clear();
    errors.clear();
    layer.setThumbnail(c.url);
    EXPECT_EQ(changed.count(), c.loads ? 1 : 0) << c.url.toString().toStdString();
    ASSERT_EQ(errors.count(), c.loads ? 0 : 1) << c.url.toString().toStdString();
    if (!c.loads) {
      // The spy keeps signal arguments as variants: the first index picks the emission, the second
      // its argument.
      auto* error = errors.at(0).at(0).value<QmlError*>();
      ASSERT_NE(error, nullptr);
      EXPECT_TRUE(error->property("description").toString().startsWith("Error loading image from:"))
          << error->property("description").toString().toStdString();
    }
  }
  // A missing file names its resolved path.
  layer.setThumbnail(QUrl::fromLocalFile(QStringLiteral("/nonexistent/thumb.png")));
  // The spy still holds the error of the table's last row, which used the same address, so last()
  // is needed to get the newest one.
  EXPECT_EQ(errors.last().at(0).value<QmlError*>()->property("description").toString(),
            "Error loading image from:/nonexistent/thumb.png");
  // The image stays the last one loaded, served under "thumbnail".
  const QUrl url = layer.thumbnail();
  EXPECT_TRUE(url.toString().endsWith("/thumbnail")) << url.toString().toStdString();
  EXPECT_EQ(url.scheme(), "image");
  QSize size;
  // The default QSize is invalid and so asks for no particular size; the image comes back at its
  // full 256 by 256.
  const QImage image = layer.requestImage(QStringLiteral("thumbnail"), &size, QSize());
  EXPECT_EQ(size, QSize(256, 256));
  // The pixel's colour tells which picture is held. The refused addresses all came after the plain
  // path, so this also shows that a failed load does not replace the image.
  EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(110, 20, 80)) << "the file of the last plain path";
}

TEST_F(Quenfel_layer_wrappers, credentials_given_while_initialising_are_applied_when_it_ends)
{
  Gavlin_test::Local_service http{false};
  ASSERT_TRUE(http.start());
  layers_test::Tile_service service(http);
  // The description answers late: the layer stays initialising a while.
  http.route(layers_test::Tile_service::path, [](const Gavlin_test::Http_request&) {
    Gavlin_test::Http_response r = Gavlin_test::Http_response::json(layers_test::read_data("map_server.json"));
    // The delay leaves time to reach the status check and setCredentials() before the description
    // arrives.
    r.delay_ms = 400;
    return r;
  });
  QmlTorvikTiledMapServiceLayer layer(QVariantMap{{"url", service.url()}}, nullptr);
  QSignalSpy changed(&layer, &QmlLayer::credentialsChanged);
  layer.initialize();
  // This is an assertion because the rest of the test means nothing if initialisation has already
  // ended.
  ASSERT_EQ(layer.status(), QmlEnums::LayerStatusInitializing);
  QmlUserCredentials credentials;
  credentials.setToken(QStringLiteral("late-token"));
  layer.setCredentials(&credentials);
  EXPECT_EQ(changed.count(), 0) << "nothing yet while initialising";
  ASSERT_TRUE(wait_for([&] { return layer.status() == QmlEnums::LayerStatusInitialized; })) << layer.status();
  // The announcement has its own wait, so it may arrive with the status change or somewhat after
  // it.
  EXPECT_TRUE(wait_for([&] { return changed.count() == 1; })) << "kept and announced at the end";

  // Uninitialised: set at once.
  QmlTorvikTiledMapServiceLayer fresh;
  QSignalSpy fresh_changed(&fresh, &QmlLayer::credentialsChanged);
  fresh.setCredentials(&credentials);
  EXPECT_EQ(fresh_changed.count(), 1);
  // credentials() returns a wrapper that the caller has to delete, hence the unique_ptr.
  std::unique_ptr<QmlUserCredentials> read(fresh.credentials());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->token(), "late-token");
  // A null write is not announced, so the count stays at the 1 from the write before.
  fresh.setCredentials(nullptr);
  EXPECT_EQ(fresh_changed.count(), 1);
}

TEST_F(Quenfel_layer_wrappers, tiled_layer_rules_for_urls_schemes_and_settings)
{
  QmlTiledMapServiceLayer custom;
  QSignalSpy url(&custom, &QmlTiledMapServiceLayer::urlChanged);
  // This kind compares before it announces: two equal writes give one signal. The local layer
  // further down has the opposite rule.
  custom.setUrl(QStringLiteral("http://127.0.0.1:9/tiles"));
  custom.setUrl(QStringLiteral("http://127.0.0.1:9/tiles"));
  EXPECT_EQ(url.count(), 1);
  QSignalSpy brightness(&custom, &QmlTiledMapServiceLayer::brightnessChanged);
  custom.setBrightness(custom.brightness());
  EXPECT_EQ(brightness.count(), 0);

  // A null scheme warns once, names the property and still announces.
  QSignalSpy tile_info(&custom, &QmlTiledMapServiceLayer::tileInfoChanged);
  {
    // The capture lives only inside this block, so the count covers the null write alone.
    Log_capture log;
    custom.setTileInfo(nullptr);
    EXPECT_EQ(log.count("propertyName=tileInfo"), 1) << log.messages().join('\n').toStdString();
  }
  EXPECT_EQ(tile_info.count(), 1);
  // Each read builds a new wrapper owned by the caller. Two reads therefore differ as objects
  // while the schemes they hold compare equal.
  std::unique_ptr<QmlTileInfo> a(custom.tileInfo());
  std::unique_ptr<QmlTileInfo> b(custom.tileInfo());
  EXPECT_NE(a.get(), b.get());
  EXPECT_TRUE(a->rtTileInfo() == b->rtTileInfo());

  // The local layer's url is free text: every write announces.
  QmlTorvikLocalTiledLayer local;
  QSignalSpy local_url(&local, &QmlLayer::urlChanged);
  local.setUrl(QStringLiteral("note"));
  local.setUrl(QStringLiteral("note"));
  EXPECT_EQ(local_url.count(), 2);
  EXPECT_EQ(local.url(), "note");
  // Every path write restarts the layer and announces, the same path too.
  QSignalSpy path(&local, &QmlTorvikLocalTiledLayer::pathChanged);
  local.setPath(QStringLiteral("/nonexistent/a"));
  local.setPath(QStringLiteral("/nonexistent/a"));
  EXPECT_EQ(path.count(), 2);
  EXPECT_EQ(local.path(), "/nonexistent/a");

  // OpenStreetMap settings change only before initialisation, keeping the
  // other three.
  QmlOpenStreetMapLayer osm;
  // These three are read before the write, so the test compares with the layer's own values and
  // need not know them.
  const QStringList servers = osm.tileServerUrls();
  const int max_zoom = osm.maxZoomLevel();
  const QString attribution = osm.attributionText();
  QSignalSpy min_zoom(&osm, &QmlOpenStreetMapLayer::minZoomLevelChanged);
  osm.setMinZoomLevel(3);
  EXPECT_EQ(osm.minZoomLevel(), 3);
  EXPECT_EQ(osm.tileServerUrls(), servers);
  EXPECT_EQ(osm.maxZoomLevel(), max_zoom);
  EXPECT_EQ(osm.attributionText(), attribution);
  EXPECT_EQ(min_zoom.count(), 1);
  osm.initialize();
  ASSERT_TRUE(wait_for([&] { return osm.status() == QmlEnums::LayerStatusInitialized; }));
  // A write after initialisation is dropped without a signal: the level stays 3 and the count
  // stays 1.
  osm.setMinZoomLevel(5);
  EXPECT_EQ(osm.minZoomLevel(), 3);
  EXPECT_EQ(min_zoom.count(), 1);
}

TEST_F(Quenfel_layer_wrappers, custom_tiles_of_refused_schemes_end_empty_without_the_network)
{
  Gavlin_test::Local_service http{false};
  ASSERT_TRUE(http.start());
  // The catch-all route answers each path, so a request that should not have been made would still
  // show up in the log.
  http.route(QStringLiteral("/*"), Gavlin_test::Http_response::text("x"));
  QmlTiledMapServiceLayer custom;
  // Neither an empty address nor an unknown scheme reaches a server or the
  // disk; nothing throws.
  custom.setTile(1, 0, 0, QUrl());
  // The path part names a tile file that exists on disk, so only the scheme can keep this tile
  // from loading.
  custom.setTile(1, 0, 1, QUrl(QStringLiteral("gopher://127.0.0.1/") + GAVLIN_TEST_DATA_DIR "/tiles/1_0_1.png"));
  // Here the scheme is a known one but the resource does not exist.
  custom.setTile(1, 1, 0, QUrl(QStringLiteral("qrc:/quenfel_tiles/missing.png")));
  // A tile of the server's own, set after them, is the only request it sees.
  custom.setTile(1, 1, 1, QUrl(http.url(QStringLiteral("/tile/1/1/1"))));
  // The wait ends at the first logged request. The size and the path checked next show that it
  // came from the last tile and not from the three before it.
  ASSERT_TRUE(wait_for([&] { return !http.log().isEmpty(); }));
  ASSERT_EQ(http.log().size(), 1);
  EXPECT_EQ(http.log().at(0).path, QStringLiteral("/tile/1/1/1"));
}

TEST_F(Quenfel_layer_wrappers, groups_hold_members_and_parent_them_to_the_map)
{
  QmlMap* map = load(QStringLiteral("Map { GroupLayer { objectName: \"group\"\n"
                                    "  GroupLayer { objectName: \"one\"; name: \"one\" }\n"
                                    "  GroupLayer { objectName: \"two\"; name: \"two\" } } }"));
  ASSERT_NE(map, nullptr);
  auto* group = qobject_cast<QmlGroupLayer*>(map->layerByIndex(0));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->objectName(), "group");
  EXPECT_EQ(group->size(), 2);
  // objectName lives on the QML object, not on the public layer. A fresh wrapper around the same
  // layer would have an empty one, so a match proves the declared object came back.
  EXPECT_EQ(group->layerByIndex(0)->objectName(), "one") << "the wrapper QML declared";
  EXPECT_EQ(group->layerByName("two")->objectName(), "two");
  EXPECT_EQ(group->layerByIndex(-1), nullptr);
  EXPECT_EQ(group->layerByIndex(2), nullptr);
  EXPECT_EQ(group->layerByName("none"), nullptr);
  EXPECT_EQ(group->map(), map);

  QSignalSpy layers(group, &QmlGroupLayerBase::layersChanged);
  {
    Log_capture log;
    // The two ways of adding report failure differently, -1 here and false from addLayerByIndex(),
    // but both log the same warning.
    EXPECT_EQ(group->add(nullptr), -1);
    EXPECT_FALSE(group->addLayerByIndex(nullptr, 0));
    EXPECT_EQ(log.count("Null layer not added"), 2);
  }
  EXPECT_EQ(layers.count(), 0);
  // A member added later gets the map element as its parent.
  auto* later = new QmlGroupLayer();
  EXPECT_NE(group->add(later), -1);
  EXPECT_EQ(later->parent(), map);
  EXPECT_EQ(layers.count(), 1);
  // A duplicate is refused with the same -1 as a null layer and is not announced.
  EXPECT_EQ(group->add(later), -1) << "already a member";
  EXPECT_EQ(layers.count(), 1);
  // Outside a map, the member keeps its parent.
  QmlGroupLayer loose;
  // Declared after the group, this parent is destroyed first and takes the member with it.
  QObject owner;
  auto* member = new QmlGroupLayer(&owner);
  EXPECT_NE(loose.add(member), -1);
  EXPECT_EQ(member->parent(), &owner);

  group->removeLayerByName("none");
  // The count was 1 after the successful add, so this removal without a match brings it to 2.
  EXPECT_EQ(layers.count(), 2) << "a removal announces even when nothing went";
  QSignalSpy opacity(group, &QmlGroupLayerBase::opacityChanged);
  group->setGroupOpacity(group->groupOpacity());
  EXPECT_EQ(opacity.count(), 0);
  group->setGroupOpacity(0.5f);
  EXPECT_EQ(opacity.count(), 1);
  EXPECT_FLOAT_EQ(group->groupOpacity(), 0.5f);
  group->removeAllLayers();
  EXPECT_EQ(group->size(), 0);
}

TEST_F(Quenfel_layer_wrappers, the_lookup_gives_the_recorded_wrapper_or_one_of_the_layers_kind)
{
  QmlTorvikTiledMapServiceLayer declared;
  // The declared wrapper is already recorded for its public layer, so the lookup returns that same
  // object and makes no second one.
  EXPECT_EQ(QmlLayerFactory::create(declared.rtLayer()), &declared);
  EXPECT_EQ(QmlLayerFactory::create(nullptr), nullptr);
  Gavlin::OpenStreetMapLayer osm;
  // This public layer was made without a wrapper, so the lookup builds one and picks its class
  // from the layer's own.
  QmlLayer* wrapper = QmlLayerFactory::create(&osm);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_STREQ(wrapper->metaObject()->className(), "QmlOpenStreetMapLayer");
  EXPECT_EQ(QmlLayerFactory::create(&osm), wrapper) << "one wrapper per layer";
  Gavlin::MessageGroupLayer messages;
  QmlLayer* message_group = QmlLayerFactory::create(&messages);
  ASSERT_NE(message_group, nullptr);
  EXPECT_STREQ(message_group->metaObject()->className(), "QmlMessageGroupLayer");
  // The new wrapper reads its size from the public group, so the two must agree whatever the group
  // holds at the start.
  EXPECT_EQ(qobject_cast<QmlGroupLayerBase*>(message_group)->size(), messages.size());
  delete message_group;
  Gavlin::TiledMapServiceLayer custom;
  QmlLayer* tiled = QmlLayerFactory::create(&custom);
  ASSERT_NE(tiled, nullptr);
  EXPECT_STREQ(tiled->metaObject()->className(), "QmlTiledMapServiceLayer");
  // A wrapper made around a layer of another class wraps nothing and
  // answers neutrally.
  Gavlin::GroupLayer group;
  // The constructor is handed a group where an OpenStreetMap layer is needed, so the wrapper keeps
  // no public layer at all.
  QmlOpenStreetMapLayer nothing(&group, nullptr);
  EXPECT_EQ(nothing.rtLayer(), nullptr);
  EXPECT_EQ(nothing.layerType(), QmlEnums::LayerTypeNoType);
  EXPECT_TRUE(nothing.tileServerUrls().isEmpty());
  EXPECT_FALSE(nothing.moveUp());
  // Setters and initialize() must do nothing here, as there is no public layer to pass them to;
  // the empty name read below confirms it.
  nothing.setName("x");
  nothing.setMinZoomLevel(2);
  nothing.initialize();
  EXPECT_TRUE(nothing.name().isEmpty());
  // The test deletes the wrappers that the lookup made, while the public layers on the stack still
  // exist.
  delete wrapper;
  delete tiled;
}

} // namespace

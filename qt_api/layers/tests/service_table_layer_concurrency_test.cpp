// A feature layer over a real feature service table in a shown map, end to
// end: the local service plays the feature service (the layer description
// and query answers cut to the requested envelope, leaving out the ids the
// request names), and the test follows what the table asks for while the
// map waits, zooms and pans, what is drawn and what the hit test finds.
#include "image_answers.h"
#include "layers_test_data.h"
#include "map_window.h"
#include "qt_wait_until.h"
#include "settled_count.h"
#include "service_table_fixture.h"
#include "table_layer_hits.h"

#include "qt_api/feature_layer.h"
#include "qt_api/geodatabase_feature_service_table.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/map.h"
#include "qt_api/symbols/renderer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

using namespace Gavlin;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using layers_test::wait_for;
using service_table_test::Parcel;

// In Web Mercator. The first view is (0, 0) ... (2000, 1500) at 10 map
// units a pixel: parcel 1 shows at pixel (40, 40), 2 at (180, 130), 3 at
// (100, 75); 4 and 5 lie outside everything fetched for that view.
const QList<Parcel> parcels = {{1, QStringLiteral("north"), 400, 1100},
                               {2, QStringLiteral("east"), 1800, 200},
                               {3, QStringLiteral("middle"), 1000, 750},
                               {4, QStringLiteral("beyond"), 5000, 750},
                               {5, QStringLiteral("far"), 21000, 750}};

const QString parcels_path = QStringLiteral("/rest/services/Parcels/FeatureServer/3");
const QString stops_path = QStringLiteral("/rest/services/Stops/FeatureServer/0");
const QString blocks_path = QStringLiteral("/rest/services/Blocks/FeatureServer/0");

Envelope sent_extent(const Http_request& request)
{
  return Envelope(GeometryEngine::fromJsonToGeometry(request.item(QStringLiteral("geometry"))));
}

// The rows of a query answer that lie inside the request's envelope and
// that its clause does not name.
QByteArray answer_query(const Http_request& request, const QByteArray& all_rows)
{
  const Envelope wanted = sent_extent(request);
  QSet<qint64> excluded;
  const QRegularExpressionMatch listed =
      QRegularExpression(QStringLiteral("NOT IN \\(([0-9,]*)\\)")).match(request.item("where"));
  if (listed.hasMatch())
    for (const QString& id : listed.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
      excluded.insert(id.toLongLong());
  QJsonObject answer = QJsonDocument::fromJson(all_rows).object();
  QJsonArray found;
  for (const QJsonValue& row : answer.value(QStringLiteral("features")).toArray()) {
    const QJsonObject point = row[QStringLiteral("geometry")].toObject();
    const double x = point.value(QStringLiteral("x")).toDouble();
    const double y = point.value(QStringLiteral("y")).toDouble();
    if (!excluded.contains(row[QStringLiteral("attributes")][QStringLiteral("OBJECTID")].toInt()) &&
        x >= wanted.xMin() && x <= wanted.xMax() && y >= wanted.yMin() && y <= wanted.yMax())
      found.append(row);
  }
  answer.insert(QStringLiteral("features"), found);
  return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// The envelope a buffer factor of 2 makes of another: one size more on
// every side.
Envelope grown(const Envelope& e)
{
  return Envelope(e.xMin() - e.width(), e.yMin() - e.height(), e.xMax() + e.width(), e.yMax() + e.height(),
                  e.spatialReference());
}

class Service_table_layer_in_map_concurrency : public map_test::Map_window {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(service.start_on_own_thread());
    // The parcels service keeps its data in WGS 84; the blocks layer, the
    // map's first, is in Web Mercator and gives the map its reference.
    service.route(parcels_path, Http_response::json(service_table_test::layer_description()));
    service.route(parcels_path + QStringLiteral("/query"),
                  [this, rows = service_table_test::page(parcels, 3857)](const Http_request& r) {
                    Http_response answer = Http_response::json(answer_query(r, rows));
                    answer.delay_ms = query_delay_ms;
                    return answer;
                  });
    QJsonObject blocks = QJsonDocument::fromJson(service_table_test::layer_description()).object();
    blocks.insert(QStringLiteral("id"), 0);
    blocks.insert(QStringLiteral("name"), QStringLiteral("Blocks"));
    blocks.insert(QStringLiteral("extent"),
                  QJsonObject{{QStringLiteral("xmin"), -40000},
                              {QStringLiteral("ymin"), -30000},
                              {QStringLiteral("xmax"), 40000},
                              {QStringLiteral("ymax"), 30000},
                              {QStringLiteral("spatialReference"), QJsonObject{{QStringLiteral("wkid"), 3857}}}});
    // The stops of the local-table tests, whose hits GEOS computed.
    service.route(stops_path,
                  Http_response::json(layers_test::read_data(QStringLiteral("table_layer/stops_layer.json"))));
    service.route(stops_path + QStringLiteral("/query"),
                  [rows = layers_test::read_data(QStringLiteral("table_layer/stops_rows.json"))](
                      const Http_request& r) { return Http_response::json(answer_query(r, rows)); });
    service.route(blocks_path, Http_response::json(QJsonDocument(blocks).toJson()));
    service.route(blocks_path + QStringLiteral("/query"), Http_response::json(service_table_test::page({}, 3857)));
    Map_window::SetUp();
    if (HasFatalFailure())
      return;
    map->setAnimationMode(AnimationMode::NoAnimation);
    map->setWrapAroundEnabled(false);
  }
  void TearDown() override
  {
    // The layers leave the map before their tables go.
    if (map)
      map->removeAll();
    delete parcels_layer;
    delete blocks_layer;
    parcels_table.reset();
    blocks_table.reset();
    Map_window::TearDown();
    service.stop();
  }

  // The blocks layer and then a layer over the path's table (buffer factor
  // 2, red markers unless the description's are kept) into the map, which
  // is not ready yet, until both are bound.
  void add_layers(const QString& path = parcels_path, bool red_markers = true)
  {
    table_path = path;
    blocks_table = std::make_unique<GeodatabaseFeatureServiceTable>(service.url(blocks_path));
    parcels_table = std::make_unique<GeodatabaseFeatureServiceTable>(service.url(path));
    parcels_table->setBufferFactor(2);
    blocks_layer = new FeatureLayer(blocks_table.get());
    parcels_layer = new FeatureLayer(parcels_table.get());
    // Set before the layer is bound: it applies once the table is there.
    if (red_markers)
      parcels_layer->setRenderer(
          Renderer::createFromJson(QStringLiteral(R"({"type": "simple", "symbol": {"type": "wexoSMS",
      "style": "wexoSMSCircle", "color": [255, 0, 0, 255], "size": 12}})"),
                                   &owner));

    // The map is not ready while its first layer's table comes up: the
    // parcels table is started only once it is, in the map's reference.
    // The view is the fixture's from the start.
    QObject::connect(map.data(), &Map::mapReady, map.data(),
                     [this] { map->setExtent(Envelope(0, 0, 2000, 1500, SpatialReference(3857))); });
    ASSERT_TRUE(map->addLayer(blocks_layer));
    ASSERT_TRUE(map->addLayer(parcels_layer));
    EXPECT_EQ(parcels_layer->status(), LayerStatusInitializing);
    EXPECT_EQ(service.count(path), 0);
    ASSERT_TRUE(wait_ready());
    ASSERT_TRUE(wait_for([&] { return parcels_layer->status() == LayerStatusInitialized; })) << parcels_layer->status();
    EXPECT_EQ(map->spatialReference().wkid(), 3857);
    EXPECT_EQ(parcels_table->spatialReference().wkid(), 3857);
    EXPECT_EQ(service.count(path), 1);
  }
  // The queries the table of the layers' second layer sent.
  QList<Http_request> queries() const { return service.log_of(table_path + QStringLiteral("/query")); }
  // Waits until no query came for a while.
  int settled_query_count()
  {
    return layers_test::settled_count(
        "the queries to stop coming", [this] { return queries().size(); }, 400);
  }
  // Moves the view and lets the layer ask for it.
  void show_extent(const Envelope& extent)
  {
    map->setExtent(extent);
    for (int i = 0; i < 5; ++i)
      frame(100);
  }
  // The last query's envelope holds the view grown by the buffer factor,
  // and no more than a few pixels of symbol fringe besides.
  void expect_fetched_around_view(const Http_request& request)
  {
    const Envelope view = grown(map->extent());
    const Envelope sent = sent_extent(request);
    const double slack = 3 * 20 * map->resolution();
    EXPECT_LE(sent.xMin(), view.xMin() + 1e-6);
    EXPECT_GE(sent.xMax(), view.xMax() - 1e-6);
    EXPECT_LE(sent.yMin(), view.yMin() + 1e-6);
    EXPECT_GE(sent.yMax(), view.yMax() - 1e-6);
    EXPECT_GE(sent.xMin(), view.xMin() - slack);
    EXPECT_LE(sent.xMax(), view.xMax() + slack);
    EXPECT_GE(sent.yMin(), view.yMin() - slack);
    EXPECT_LE(sent.yMax(), view.yMax() + slack);
  }
  static bool red(const QImage& image, int x, int y)
  {
    if (!image.valid(x, y))
      return false;
    const QColor c = image.pixelColor(x, y);
    return c.red() > 180 && c.green() < 80 && c.blue() < 80;
  }

  Gavlin_test::Local_service service{false};
  // How long the parcels service takes for each query.
  std::atomic<int> query_delay_ms{0};
  QObject owner;
  QString table_path = parcels_path;
  std::unique_ptr<GeodatabaseFeatureServiceTable> blocks_table;
  std::unique_ptr<GeodatabaseFeatureServiceTable> parcels_table;
  FeatureLayer* blocks_layer = nullptr;
  FeatureLayer* parcels_layer = nullptr;
};

TEST_F(Service_table_layer_in_map_concurrency,
       the_table_waits_for_the_map_then_fetches_draws_and_hits_as_the_view_moves)
{
  add_layers();
  if (HasFatalFailure())
    return;

  // Bound in a ready map, the table fetches the view, grown.
  for (int i = 0; i < 5; ++i)
    frame(100);
  ASSERT_NEAR(map->resolution(), 10, 1e-6);
  ASSERT_TRUE(wait_for([&] { return parcels_table->numberOfFeatures() == 3; })) << parcels_table->numberOfFeatures();
  settled_query_count();
  ASSERT_FALSE(queries().isEmpty());
  const Http_request first = queries().first();
  EXPECT_EQ(first.item(QStringLiteral("where")), QStringLiteral("1=1"));
  EXPECT_EQ(first.item(QStringLiteral("outSR")), QStringLiteral("3857"));
  expect_fetched_around_view(first);
  QImage image;
  EXPECT_TRUE(gavlin_test::wait_with_events("both parcels drawn", [&] {
    image = frame(100);
    return red(image, 40, 40) && red(image, 180, 130);
  }));
  EXPECT_TRUE(red(image, 40, 40));
  EXPECT_TRUE(red(image, 180, 130));
  EXPECT_FALSE(red(image, 100, 20));
  EXPECT_EQ(parcels_layer->featureIds(40, 40, 3, -1), QList<qint64>{1});
  EXPECT_EQ(parcels_layer->featureIds(100, 75, 3, -1), QList<qint64>{3});
  EXPECT_TRUE(parcels_layer->featureIds(100, 20, 3, -1).isEmpty());

  // Zoomed out: the rows already held are named and not sent again.
  const int before_zoom = settled_query_count();
  show_extent(Envelope(-1000, -750, 3000, 2250, SpatialReference(3857)));
  ASSERT_GT(settled_query_count(), before_zoom);
  const Http_request zoomed = queries().last();
  const QString where = zoomed.item(QStringLiteral("where"));
  const QRegularExpressionMatch named =
      QRegularExpression(QStringLiteral("^OBJECTID NOT IN \\(([0-9,]*)\\)$")).match(where);
  ASSERT_TRUE(named.hasMatch()) << where.toStdString();
  QStringList ids = named.captured(1).split(QLatin1Char(','));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (QStringList{"1", "2", "3"}));
  expect_fetched_around_view(zoomed);
  EXPECT_TRUE(wait_for([&] { return parcels_table->numberOfFeatures() == 4; })) << parcels_table->numberOfFeatures();

  // Panned far off: nothing there is held, so nothing is named.
  show_extent(Envelope(20000, 0, 22000, 1500, SpatialReference(3857)));
  ASSERT_TRUE(wait_for([&] { return parcels_table->numberOfFeatures() == 5; })) << parcels_table->numberOfFeatures();
  settled_query_count();
  EXPECT_EQ(queries().last().item(QStringLiteral("where")), QStringLiteral("1=1"));
  expect_fetched_around_view(queries().last());
  EXPECT_TRUE(gavlin_test::wait_with_events("the new parcel drawn", [&] {
    image = frame(100);
    return red(image, 100, 75);
  }));
  EXPECT_EQ(parcels_layer->featureIds(100, 75, 3, -1), QList<qint64>{5});
  EXPECT_TRUE(parcels_layer->featureIds(40, 40, 3, -1).isEmpty());
}

TEST_F(Service_table_layer_in_map_concurrency, a_view_moved_while_a_query_runs_is_fetched_after_it)
{
  // The first fetch is still out when the view goes where nothing is
  // held: the request for it waits and goes out once the fetch is in.
  query_delay_ms = 1500;
  add_layers();
  if (HasFatalFailure())
    return;
  ASSERT_TRUE(wait_for([&] { return queries().size() == 1; }));
  show_extent(Envelope(20000, 0, 22000, 1500, SpatialReference(3857)));
  ASSERT_EQ(queries().size(), 1) << "the first fetch ended before the view moved";
  query_delay_ms = 0;
  EXPECT_TRUE(wait_for([&] { return parcels_table->lookupObjectId(5) == 5; }));
  settled_query_count();
  expect_fetched_around_view(queries().last());
  EXPECT_EQ(parcels_layer->featureIds(100, 75, 3, -1), QList<qint64>{5});
}

TEST_F(Service_table_layer_in_map_concurrency, hit_tests_over_fetched_rows_find_what_geos_finds_in_the_same_circle)
{
  add_layers(stops_path, false);
  if (HasFatalFailure())
    return;
  ASSERT_TRUE(wait_for([&] { return parcels_table->numberOfFeatures() == 18; })) << parcels_table->numberOfFeatures();
  settled_query_count();
  ASSERT_NEAR(map->resolution(), 10, 1e-6);
  const QList<layers_test::Hit_case> cases = layers_test::hit_cases();
  ASSERT_EQ(cases.size(), 6);
  for (const layers_test::Hit_case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(parcels_layer->featureIds(c.x, c.y, c.tolerance, 100), c.ids);
    EXPECT_EQ(parcels_layer->featureIds(c.x, c.y, c.tolerance, -1), c.ids.mid(0, 10));
  }
}

TEST_F(Service_table_layer_in_map_concurrency, a_table_the_service_refuses_leaves_the_layer_errored_with_its_text)
{
  service.route(QStringLiteral("/denied/FeatureServer/0"),
                Http_response::json(R"({"error":{"code":498,"message":"Invalid token.","details":[]}})"));
  blocks_table = std::make_unique<GeodatabaseFeatureServiceTable>(service.url(blocks_path));
  blocks_layer = new FeatureLayer(blocks_table.get());
  ASSERT_TRUE(map->addLayer(blocks_layer));
  ASSERT_TRUE(wait_ready());
  // In a ready map the table starts at once.
  parcels_table =
      std::make_unique<GeodatabaseFeatureServiceTable>(service.url(QStringLiteral("/denied/FeatureServer/0")));
  parcels_layer = new FeatureLayer(parcels_table.get());
  QSignalSpy failed(parcels_layer, &Layer::layerCreateError);
  QSignalSpy completed(parcels_layer, &Layer::layerCreateComplete);
  map->addLayer(parcels_layer);
  ASSERT_TRUE(wait_for([&] { return failed.count() > 0; }));
  EXPECT_EQ(failed.first().first().toString(), QStringLiteral("Invalid token."));
  EXPECT_EQ(parcels_layer->status(), LayerStatusErrored);
  EXPECT_EQ(completed.count(), 0);
  EXPECT_FALSE(parcels_table->isInitialized());
  EXPECT_EQ(service.count(QStringLiteral("/denied/FeatureServer/0")), 1);
  EXPECT_EQ(service.count(QStringLiteral("/denied/FeatureServer/0/query")), 0);
}

} // namespace

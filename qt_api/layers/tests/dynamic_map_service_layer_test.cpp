// The main road of the image-per-view layers: a map item showing a map
// service drawn through "/export" by a local server whose images take a
// colour from the request's bbox, so a frame shows which request placed
// it; stale answers, initialisation faults, and the image hand-over off
// the layer's thread.
#include "test_layers.h"
#include "image_answers.h"
#include "tile_service.h"

#include "qt_api/gp_job_resource.h"
#include "qt_api/torvik_dynamic_map_service_layer.h"

#include <gtest/gtest.h>

namespace {

using layers_test::close_to;
using layers_test::colour_of_bbox;
using layers_test::wait_for;

// The tests append "/export", "/legend" and "/dynamicLayer" to this path, so routes, log look-ups
// and the layer's url all have to start from the same text.
constexpr const char* service_path = "/svc/rest/services/Dyn/MapServer";

// Serves the given bytes as the service's description and a 64-pixel image for each export. The
// description may be nonsense on purpose: the fault test calls this once per row on the same
// server and counts on the newer route taking the older one's place.
void route_service(Gavlin_test::Local_service& http, const QByteArray& description)
{
  http.route(service_path, Gavlin_test::Http_response::json(description));
  // The handler keeps no state: the colour follows from the bbox alone, so a test can compute it
  // again from a logged request and compare it with a pixel of the frame.
  http.route(QString(service_path) + "/export", [](const Gavlin_test::Http_request& r) {
    return Gavlin_test::Http_response::text(layers_test::png_of(colour_of_bbox(r.query_item("bbox")), 64))
        .with_header("Content-Type", "image/png");
  });
}

// Puts a local map server beside the shown map. The server is a member of the derived class, so it
// still answers while TearDown() runs and is destroyed before the base's own members.
class Dynamic_service_in_map : public map_test::Map_window {
protected:
  // A failed ASSERT in the base's SetUp() only returns from that function, hence the
  // HasFatalFailure() check before the window is touched.
  void SetUp() override
  {
    ASSERT_TRUE(http.start());
    Map_window::SetUp();
    if (HasFatalFailure())
      return;
    // Window and item get the same size, which makes pixel (200, 150) the middle of the view; the
    // frame checks sample that pixel.
    window->resize(400, 300);
    item->setSize(QSizeF(400, 300));
    // The new size takes effect through events, so the event loop runs for a moment before a test
    // adds its layer.
    QTest::qWait(50);
  }

  // Every call asks the server's log again. To compare several values of one request, take a copy
  // first, as `last` does below.
  QList<Gavlin_test::Http_request> exports() const { return http.log_of(QString(service_path) + "/export"); }

  Gavlin_test::Local_service http{false};
};

TEST_F(Dynamic_service_in_map, shows_the_image_of_the_newest_export)
{
  route_service(http, layers_test::read_data("dynamic_map_server.json"));
  auto* layer = new Gavlin::TorvikDynamicMapServiceLayer(http.url(service_path), map);
  // The spy is in place before the layer joins the map, so a signal emitted early is counted too.
  QSignalSpy complete(layer, &Gavlin::Layer::layerCreateComplete);
  // Written on whichever thread hands the image over and read by the test's thread, hence atomic.
  std::atomic<QThread*> hand_over_thread{nullptr};
  // The direct connection runs the lambda on the emitting thread, and that thread is what the test
  // wants to know. A queued one would run it on the thread of the context object and record that
  // instead.
  QObject::connect(
      layer->getImpl(), &Gavlin::Layer_impl::layer_progress, layer->getImpl(),
      [&hand_over_thread](int p) {
        if (p == 100)
          hand_over_thread = QThread::currentThread();
      },
      Qt::DirectConnection);
  ASSERT_TRUE(map->addLayer(layer));
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; })) << layer->status();
  ASSERT_TRUE(wait_ready());
  EXPECT_EQ(layer->name(), "Dynamic");
  EXPECT_EQ(layer->layers().size(), 4);
  EXPECT_TRUE(layer->isDynamicLayersSupported());
  EXPECT_FALSE(layer->isTimeAware());
  // Progress 100 marks a placed image. The number of exports is printed on failure: 0 means the
  // layer never asked, more means that no answer was placed.
  ASSERT_TRUE(wait_for([&] { return hand_over_thread.load() != nullptr; })) << exports().size();
  // Decoding never blocks the application's thread.
  EXPECT_NE(hand_over_thread.load(), QThread::currentThread());

  const Gavlin_test::Http_request last = exports().last();
  EXPECT_EQ(last.query_item("f"), "image");
  EXPECT_EQ(last.query_item("format"), "png32");
  EXPECT_EQ(last.query_item("transparent"), "true");
  // Sub-layer 5 is hidden by the description, and the request names what to hide rather than what
  // to show.
  EXPECT_EQ(last.query_item("layers"), "hide:5");
  EXPECT_EQ(last.query_item("size").split(',').size(), 2);
  EXPECT_FALSE(last.query_item("bboxSR").isEmpty());
  EXPECT_EQ(last.query_item("bboxSR"), last.query_item("imageSR"));
  // Nothing has been overridden yet, so the parameter stays empty until setDynamicLayerInfos()
  // below.
  EXPECT_EQ(last.query_item("dynamicLayers"), "");

  // Used for the failure message only. The wait compares with the last export at each try, since
  // the map may ask again while the frame is being awaited.
  const QColor want = colour_of_bbox(exports().last().query_item("bbox"));
  QImage shown;
  EXPECT_TRUE(wait_for([&] {
    shown = frame(50);
    return close_to(shown.pixelColor(200, 150), colour_of_bbox(exports().last().query_item("bbox")));
  })) << shown.pixelColor(200, 150).name().toStdString()
      << " want " << want.name().toStdString();

  // Overrides go with the next export, hidden sub-layers left out.
  Gavlin::DynamicLayerInfoCollection& infos = layer->dynamicLayerInfos();
  // Guards get(1) below.
  ASSERT_EQ(infos.size(), 4);
  // Taken before the change: the wait looks for growth of the log, as earlier exports are already
  // in it.
  const int before = exports().size();
  // The entry is edited through the reference, and the same object then goes back into the setter,
  // which has to cope with being handed what the getter gave out.
  infos.get(1)->setDefinitionExpression("TYPE = 'A'");
  layer->setDynamicLayerInfos(infos);
  ASSERT_TRUE(wait_for([&] { return exports().size() > before; })) << before;
  const QString sent = exports().last().query_item("dynamicLayers");
  EXPECT_TRUE(sent.contains("TYPE = 'A'")) << sent.toStdString();
  EXPECT_FALSE(sent.contains("\"id\":5")) << sent.toStdString();
  // No route is set for this path; only the fact that the layer asked for it is checked.
  EXPECT_GE(http.count(QString(service_path) + "/dynamicLayer"), 1);

  // The legend is drawn for the same overrides, sent as the same array.
  http.route(QString(service_path) + "/legend",
             Gavlin_test::Http_response::json(layers_test::read_data("legend.json")));
  // There is no wait here, so legend() has to fetch and read the answer before it returns.
  EXPECT_FALSE(layer->legend().isEmpty());
  const auto legends = http.log_of(QString(service_path) + "/legend");
  ASSERT_EQ(legends.size(), 1);
  EXPECT_EQ(legends[0].query_item("dynamicLayers"), sent);
}

TEST_F(Dynamic_service_in_map, a_view_across_the_antimeridian_is_recentred)
{
  route_service(http, layers_test::read_data("dynamic_map_server.json"));
  map->setWrapAroundEnabled(true);
  auto* layer = new Gavlin::TorvikDynamicMapServiceLayer(http.url(service_path), map);
  QSignalSpy complete(layer, &Gavlin::Layer::layerCreateComplete);
  ASSERT_TRUE(map->addLayer(layer));
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; })) << layer->status();
  ASSERT_TRUE(wait_ready());
  // Without animation the map goes straight to the new extent instead of asking for images of
  // views on the way.
  map->setAnimationMode(Gavlin::AnimationMode::NoAnimation);
  // Half the Web Mercator world is about 20,037,508 wide, so an extent from 19,000,000 to
  // 21,000,000 reaches some 962,000 past the antimeridian.
  map->setExtent(Gavlin::Envelope(19e6, -1e6, 21e6, 1e6, map->spatialReference()));
  // Exports from before setExtent() are in the log too; the wait ends at one whose bboxSR spells
  // out a central meridian.
  ASSERT_TRUE(wait_for([&] {
    const auto sent = exports();
    return !sent.isEmpty() && sent.last().query_item("bboxSR").contains("Central_Meridian");
  })) << (exports().isEmpty() ? std::string("none") : exports().last().query_item("bbox").toStdString());
  const Gavlin_test::Http_request last = exports().last();
  EXPECT_TRUE(last.query_item("imageSR").contains("Mercator_Auxiliary_Sphere"));
  const QStringList bbox = last.query_item("bbox").split(',');
  // Guards the indexing below, where xmin + xmax is twice the centre: -1,000,000 and 1,000,000 add
  // up to 0. The tolerance of 1.0 on the sum lets the centre be half a unit off.
  ASSERT_EQ(bbox.size(), 4);
  // Centred on x = 0 in the re-centred reference.
  EXPECT_NEAR(bbox[0].toDouble() + bbox[2].toDouble(), 0.0, 1.0) << last.query_item("bbox").toStdString();
  // The image asked for in the shifted reference must still land in the middle of the unshifted
  // view.
  EXPECT_TRUE(wait_for(
      [&] { return close_to(frame(50).pixelColor(200, 150), colour_of_bbox(exports().last().query_item("bbox"))); }));
}

TEST_F(Dynamic_service_in_map, initialisation_faults_leave_the_layer_errored)
{
  // The rows fail one step later each time: an error object whose own message is passed on, a body
  // that is no JSON, and JSON that lacks a spatial reference. The last two give the layer's fixed
  // texts.
  const struct {
    const char* name;
    QByteArray body;
    const char* error;
  } rows[] = {
      {"service error", R"({"error": {"code": 400, "message": "Invalid URL", "details": []}})", "Invalid URL"},
      {"not a description", "<html><body>Sign in</body></html>", "Layer could not obtain service info."},
      {"no spatial reference", "{\"mapName\": \"x\"}", "Layer does not have a valid spatial reference."},
  };
  for (const auto& row : rows) {
    route_service(http, row.body);
    // This layer belongs to no map, so initialize() has to be called by hand.
    Gavlin::TorvikDynamicMapServiceLayer layer(http.url(service_path));
    QSignalSpy error(&layer, &Gavlin::Layer::layerCreateError);
    layer.initialize();
    ASSERT_TRUE(wait_for([&] { return error.count() == 1; })) << row.name;
    EXPECT_EQ(error.first().first().toString(), row.error) << row.name;
    EXPECT_EQ(layer.status(), Gavlin::LayerStatusErrored) << row.name;
    // A second call on an errored layer does not try again but reports at once, without a wait.
    // Had it stayed silent, last() would still be the first error and the text would differ.
    layer.initialize();
    EXPECT_EQ(error.last().first().toString(), "Layer already initialized") << row.name;
  }
}

TEST_F(Dynamic_service_in_map, a_time_aware_service_gets_the_maps_time)
{
  // The recorded description is not time-aware, as the first test shows, so a timeInfo is spliced
  // in before "units". Without a match replace() changes nothing, and the isTimeAware() check
  // below would catch that.
  QByteArray description = layers_test::read_data("dynamic_map_server.json");
  description.replace("\"units\"",
                      "\"timeInfo\": {\"startTimeField\": \"t\", \"timeExtent\": [0, 1000]},\n  \"units\"");
  route_service(http, description);
  auto* layer = new Gavlin::TorvikDynamicMapServiceLayer(http.url(service_path), map);
  QSignalSpy complete(layer, &Gavlin::Layer::layerCreateComplete);
  ASSERT_TRUE(map->addLayer(layer));
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; })) << layer->status();
  ASSERT_TRUE(layer->isTimeAware());
  ASSERT_NE(layer->timeInfo(), nullptr);
  auto* options = new Gavlin::TimeOptions(layer);
  options->setTimeOffset(2);
  // get() takes a sub-layer id, not an index: there are four sub-layers, with the ids 0, 1, 2 and
  // 5.
  layer->layerTimeOptionsCollection().get(5)->setTimeOptions(options);

  // The map hands its interval to the layer, which asks for an image of it.
  Gavlin::TimeExtent interval(QDateTime::fromMSecsSinceEpoch(100, Qt::UTC),
                              QDateTime::fromMSecsSinceEpoch(200, Qt::UTC));
  int before = exports().size();
  map->setTimeInterval(&interval);
  EXPECT_EQ(layer->timeInterval(), &interval);
  // Growth alone is not enough, as an export without a time could still arrive after the count was
  // taken.
  ASSERT_TRUE(wait_for([&] { return exports().size() > before && !exports().last().query_item("time").isEmpty(); }));
  EXPECT_EQ(exports().last().query_item("time"), interval.toString());
  // One level: each sub-layer id names its options.
  QVariantMap sent;
  Gavlin::json_to_variant_map(sent, exports().last().query_item("layerTimeOptions"));
  // A QVariantMap keeps its keys sorted, so the list compares whatever order was sent. All four
  // ids are there although only 5 was given options.
  EXPECT_EQ(sent.keys(), (QStringList{"0", "1", "2", "5"}));
  EXPECT_EQ(sent.value("5").toMap().value("timeOffset").toInt(), 2);

  // An export of the old interval may still be on its way: wait for the
  // first one without a time.
  before = exports().size();
  layer->setTimeInterval(nullptr);
  ASSERT_TRUE(wait_for([&] { return exports().size() > before && exports().last().query_item("time").isEmpty(); }));
  // The sub-layers' options are sent even when the map has no interval.
  EXPECT_FALSE(exports().last().query_item("layerTimeOptions").isEmpty());
}

// The index picks the source: -1 means the job's own map service, 0 and up an output parameter of
// the job.
TEST_F(Dynamic_service_in_map, geoprocessing_results_as_map_layers)
{
  const QString task = http.url("/svc/rest/services/Tool/GPServer/Task");
  http.route("/svc/rest/services/Tool/MapServer/jobs/j1",
             Gavlin_test::Http_response::json(layers_test::read_data("dynamic_map_server.json")));
  http.route("/svc/rest/services/Tool/GPServer/Task/jobs/j1/results/out",
             Gavlin_test::Http_response::json(R"({"paramName": "out", "mapImage": {"href": "x",
               "extent": {"xmin": 1, "ymin": 2, "xmax": 30, "ymax": 40, "spatialReference": {"wkid": 4326}}}})"));
  Gavlin::GPJobResource job;
  job.fromJson(R"({"jobId": "j1", "jobStatus": "wexoJobSucceeded",
                   "results": {"out": {"paramUrl": "results/out"}}})");

  // The service's url is derived from the task's: ".../Tool/GPServer/Task" with job j1 becomes
  // ".../Tool/MapServer/jobs/j1".
  Gavlin::TorvikDynamicMapServiceLayer service(task, job, -1);
  EXPECT_EQ(service.url(), http.url("/svc/rest/services/Tool/MapServer/jobs/j1"));
  // Index 0 takes the first result, whose relative paramUrl "results/out" is appended to the
  // task's "/jobs/j1/".
  Gavlin::TorvikDynamicMapServiceLayer result(task, job, 0);
  EXPECT_EQ(result.url(), task + "/jobs/j1/results/out");
  QSignalSpy complete(&result, &Gavlin::Layer::layerCreateComplete);
  QSignalSpy error(&result, &Gavlin::Layer::layerCreateError);
  result.initialize();
  // Counting both signals ends the wait on an error as well, and the next line then prints its
  // text.
  ASSERT_TRUE(wait_for([&] { return complete.count() + error.count() == 1; }));
  ASSERT_EQ(complete.count(), 1) << error.value(0).value(0).toString().toStdString();
  // Extent and reference come from the result's mapImage, here xmax 30 and wkid 4326; such a
  // single image has no sub-layers to override.
  EXPECT_EQ(result.fullExtent().xMax(), 30.0);
  EXPECT_EQ(result.defaultSpatialReference().wkid(), 4326);
  EXPECT_FALSE(result.isDynamicLayersSupported());

  // An index without an output parameter is no read past the list.
  Gavlin::TorvikDynamicMapServiceLayer missing(task, job, 3);
  // With no parameter at index 3 nothing follows the job's path, so the url ends in its slash.
  EXPECT_EQ(missing.url(), task + "/jobs/j1/");
}

TEST(Dynamic_map_service_layer, defaults_before_the_service_answers)
{
  // initialize() is never called, so these are the values a layer has before any description was
  // read.
  Gavlin::TorvikDynamicMapServiceLayer layer("http://127.0.0.1:1/none/MapServer");
  EXPECT_EQ(layer.layerType(), Gavlin::LayerTypeTorvikDynamicMapService);
  EXPECT_EQ(layer.url(), "http://127.0.0.1:1/none/MapServer");
  EXPECT_FALSE(layer.isDynamicLayersSupported());
  Gavlin::DynamicLayerInfoCollection infos(QList<int>{1});
  // Overrides given while the layer does not support them are dropped, not kept for later.
  layer.setDynamicLayerInfos(infos);
  EXPECT_TRUE(layer.dynamicLayerInfos().isEmpty());
  EXPECT_EQ(layer.subLayer(0), nullptr);
  EXPECT_EQ(layer.resolution(), 0.0);
  layer.setBrightness(150);
  layer.setBrightness(20);
  EXPECT_FLOAT_EQ(layer.brightness(), 20.0f);
}

} // namespace

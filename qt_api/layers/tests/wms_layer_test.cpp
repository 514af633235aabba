// A WMS service in a map: the capabilities request keeps the URL's query,
// GetMap answers (a colour per BBOX) show where the newest request placed
// them, the layers go in document order with a style each, and error or
// foreign answers leave the layer errored.
#include "test_layers.h"
#include "image_answers.h"
#include "tile_service.h"

#include "image_request.h"
#include "qt_api/wms_dynamic_map_service_layer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using layers_test::close_to;
using layers_test::colour_of_bbox;
using layers_test::wait_for;

// Shared by both kinds of request, so the log of this one path holds the whole exchange.
constexpr const char* wms_path = "/wms";

class Wms_in_map : public map_test::Map_window {
protected:
  void SetUp() override
  {
    // A failed ASSERT returns from SetUp at once, so no map window is set up without a running
    // service.
    ASSERT_TRUE(http.start());
    Map_window::SetUp();
  }

  // One path answers both: the REQUEST item tells them apart.
  void serve(const QByteArray& capabilities)
  {
    // The handler runs after serve has returned, so it keeps its own copy of the document.
    // Everything but GetMap gets that document, with the same text/xml header even for JSON or
    // HTML bodies.
    http.route(wms_path, [capabilities](const Gavlin_test::Http_request& r) {
      if (r.query_item("REQUEST") == "GetMap")
        return Gavlin_test::Http_response::text(layers_test::png_of(colour_of_bbox(r.query_item("BBOX")), 32));
      return Gavlin_test::Http_response::text(capabilities).with_header("Content-Type", "text/xml");
    });
  }

  // Filters the log as it stands at the call, in the log's order; callers that need the newest
  // request call it again and take the last.
  QList<Gavlin_test::Http_request> requests(const char* kind) const
  {
    QList<Gavlin_test::Http_request> list;
    for (const Gavlin_test::Http_request& r : http.log_of(wms_path))
      if (r.query_item("REQUEST") == kind)
        list.append(r);
    return list;
  }

  Gavlin_test::Local_service http{false};
};

TEST_F(Wms_in_map, shows_the_layers_in_document_order)
{
  serve(layers_test::read_data("wms_130.xml"));
  auto* layer = new Gavlin::WmsDynamicMapServiceLayer(http.url(wms_path) + "?map=a", map);
  // The spy is connected before the layer joins the map, so a signal sent early is still counted.
  QSignalSpy complete(layer, &Gavlin::Layer::layerCreateComplete);
  ASSERT_TRUE(map->addLayer(layer));
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; })) << layer->status();
  ASSERT_TRUE(wait_ready());

  const auto capabilities = requests("GetCapabilities");
  ASSERT_EQ(capabilities.size(), 1);
  // The item already in the URL comes first and unchanged, and the request's own items follow it.
  EXPECT_EQ(capabilities[0].query, "map=a&VERSION=1.3.0&SERVICE=WMS&REQUEST=GetCapabilities");
  EXPECT_EQ(layer->version(), "1.3.0");
  EXPECT_EQ(layer->supportedImageFormats(), (QStringList{"image/png", "image/jpeg"}));
  EXPECT_EQ(layer->supportedSpatialReferences().size(), 3);
  EXPECT_EQ(layer->spatialReference().wkid(), 3857);
  ASSERT_EQ(layer->layers().size(), 1);
  EXPECT_NE(layer->layer("roads"), nullptr);
  // A lookup by name on the service layer does not find coast, although GetMap draws it; the next
  // line goes down through Borders to reach a nested layer. Ids follow document order, 3 under
  // Borders and then 4 for rivers.
  EXPECT_EQ(layer->layer("coast"), nullptr);
  EXPECT_EQ(layer->layers()[0]->subLayer("Borders")->subLayers().first()->layerId(), 3);
  EXPECT_EQ(layer->layer("rivers")->layerId(), 4);

  ASSERT_TRUE(wait_for([&] { return !requests("GetMap").isEmpty(); }));
  const Gavlin_test::Http_request get_map = requests("GetMap").last();
  EXPECT_EQ(get_map.query_item("VERSION"), "1.3.0");
  EXPECT_EQ(get_map.query_item("CRS"), "EPSG:3857");
  EXPECT_TRUE(get_map.query_item("SRS").isEmpty());
  EXPECT_EQ(get_map.query_item("LAYERS"), "roads,Borders,coast,rivers");
  // One empty style per layer: four layers give three commas.
  EXPECT_EQ(get_map.query_item("STYLES"), ",,,");
  EXPECT_EQ(get_map.query_item("FORMAT"), "image/png");
  EXPECT_EQ(get_map.query_item("TRANSPARENT"), "TRUE");
  EXPECT_TRUE(get_map.query_item("f").isEmpty());

  QColor shown;
  // Each poll compares with the BBOX of the newest GetMap, because the map may ask again while the
  // test waits and an earlier request's colour would then never appear. The colour lives outside
  // the lambda so that a failure can print the last one seen.
  EXPECT_TRUE(wait_for([&] {
    shown = frame(50).pixelColor(100, 75);
    return close_to(shown, colour_of_bbox(requests("GetMap").last().query_item("BBOX")));
  })) << shown.name().toStdString();

  const Gavlin::LayerLegendInfoCollection legend = layer->legend();
  EXPECT_FALSE(legend.isEmpty());
  // Only the one capabilities request and the GetMap requests may be in the log, so asking for the
  // legend has sent nothing by this point.
  EXPECT_EQ(http.log_of(wms_path).size(), capabilities.size() + requests("GetMap").size());
}

TEST_F(Wms_in_map, hidden_layers_and_an_older_version)
{
  serve(layers_test::read_data("wms_111.xml"));
  // The names given here limit what is drawn: LAYERS holds just these two, in this order, and
  // STYLES a single comma.
  auto* layer = new Gavlin::WmsDynamicMapServiceLayer(http.url(wms_path), QStringList{"towns", "lakes"}, map);
  QSignalSpy complete(layer, &Gavlin::Layer::layerCreateComplete);
  ASSERT_TRUE(map->addLayer(layer));
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; })) << layer->status();
  EXPECT_EQ(layer->visibleLayers(), (QStringList{"towns", "lakes"}));
  ASSERT_TRUE(wait_for([&] { return !requests("GetMap").isEmpty(); }));
  const Gavlin_test::Http_request get_map = requests("GetMap").last();
  EXPECT_EQ(get_map.query_item("SRS"), "EPSG:4326");
  EXPECT_EQ(get_map.query_item("LAYERS"), "towns,lakes");
  EXPECT_EQ(get_map.query_item("STYLES"), ",");
  // Longitude first below 1.3.0.
  const QStringList bbox = get_map.query_item("BBOX").split(',');
  // Stops the test before the indexes below could run past a short list.
  ASSERT_EQ(bbox.size(), 4);
  // With latitude first, the value above 30 would come first and fail the limit of 20.
  EXPECT_LT(bbox[0].toDouble(), 20.0);
  EXPECT_GT(bbox[1].toDouble(), 30.0);
}

TEST_F(Wms_in_map, error_and_foreign_answers_leave_the_layer_errored)
{
  // A JSON error passes on the service's own message, while a page that is no capabilities
  // document gives the layer's general one.
  const struct {
    const char* name;
    QByteArray body;
    const char* error;
  } rows[] = {
      {"json error", R"({"error": {"code": 400, "message": "Unknown map", "details": []}})", "Unknown map"},
      {"html page", layers_test::read_data("not_capabilities.html"), "Layer could not obtain service info."},
  };
  for (const auto& row : rows) {
    serve(row.body);
    // No map takes part: the layer lives on the stack for one row and is started by hand, after
    // the spy is connected.
    Gavlin::WmsDynamicMapServiceLayer layer(http.url(wms_path));
    QSignalSpy error(&layer, &Gavlin::Layer::layerCreateError);
    layer.initialize();
    ASSERT_TRUE(wait_for([&] { return error.count() == 1; })) << row.name;
    // The first argument of the first signal is the error text.
    EXPECT_EQ(error.first().first().toString(), row.error) << row.name;
    EXPECT_EQ(layer.status(), Gavlin::LayerStatusErrored) << row.name;
  }
}

} // namespace

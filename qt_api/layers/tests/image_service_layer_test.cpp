// An image service in a map: its description read (extents falling back
// to "extent"), "/exportImage" answers placed, band and quality checks
// once the band count is known, and the time of a time-aware service sent
// with the request it causes.
#include "test_layers.h"
#include "image_answers.h"
#include "tile_service.h"

#include "qt_api/service_error.h"
#include "qt_api/torvik_image_service_layer.h"

#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

using layers_test::close_to;
using layers_test::colour_of_bbox;
using layers_test::wait_for;

// A local HTTP service plays the image service, and a layer pointed at it loads its description
// and then asks for images. The tests register the answers first, start the layer, wait on its
// signals with the event loop running, and then read the logged requests to see which options were
// sent. One test runs the layer in a map, the other initialises layers without one.
constexpr const char* image_path = "/svc/rest/services/Imagery/ImageServer";

class Image_service_in_map : public map_test::Map_window {
protected:
  void SetUp() override
  {
    // The service starts before the window. If it fails, the assertion leaves SetUp early and the
    // test body is not run.
    ASSERT_TRUE(http.start());
    Map_window::SetUp();
  }

  // Call this before the layer is added or initialised, because the description is fetched at that
  // point. A second call replaces the description for layers created afterwards.
  void serve(const QByteArray& description)
  {
    http.route(image_path, Gavlin_test::Http_response::json(description));
    http.route(QString(image_path) + "/exportImage",
               Gavlin_test::Http_response::text(layers_test::png_of(QColor(10, 200, 90), 32)));
  }

  QList<Gavlin_test::Http_request> exports() const { return http.log_of(QString(image_path) + "/exportImage"); }

  Gavlin_test::Local_service http{false};
};

TEST_F(Image_service_in_map, exports_images_with_the_options_that_are_set)
{
  serve(layers_test::read_data("image_server.json"));
  auto* layer = new Gavlin::TorvikImageServiceLayer(http.url(image_path), map);
  // The spy is connected before addLayer starts the loading, so the completion signal cannot be
  // missed.
  QSignalSpy complete(layer, &Gavlin::Layer::layerCreateComplete);
  QList<int> progress;
  QObject::connect(layer, &Gavlin::Layer::layerProgress, [&progress](int p) { progress.append(p); });
  // Before the band count is known any list is taken.
  layer->setBandIds({0, 1, 2, 3, 9});
  // Clearing the list again matters for the first request, which is checked below to carry no
  // bandIds.
  layer->setBandIds({});
  ASSERT_TRUE(map->addLayer(layer));
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; })) << layer->status();
  ASSERT_TRUE(wait_ready());
  EXPECT_EQ(layer->layerType(), Gavlin::LayerTypeTorvikImageService);
  EXPECT_EQ(layer->name(), "Imagery");
  EXPECT_EQ(layer->bandCount(), 3);
  EXPECT_EQ(layer->pixelType(), Gavlin::PixelType::U8);
  // No initial or full extent in the description: both are its extent.
  EXPECT_EQ(layer->fullExtent().xMax(), layer->serviceInfo().extent().xMax());
  EXPECT_TRUE(layer->isTimeAware());
  EXPECT_TRUE(layer->legend().isEmpty());
  ASSERT_TRUE(wait_for([&] { return !progress.isEmpty() && progress.last() == 100; })) << exports().size();
  const Gavlin_test::Http_request first = exports().first();
  EXPECT_EQ(first.query_item("f"), "image");
  EXPECT_FALSE(first.query_item("bbox").isEmpty());
  for (const char* absent : {"format", "bandIds", "time", "transparent", "compressionQuality"})
    EXPECT_TRUE(first.query_item(absent).isEmpty()) << absent;

  // The first row has only valid ids but four of them for three bands, so the count is refused. In
  // the second, id 3 is one past the last band, as ids run from 0 to 2.
  const struct {
    QList<int> ids;
    const char* error;
  } band_rows[] = {
      {{0, 1, 2, 0}, "This image server has 3 bands."},
      {{0, 3}, "Band id should be 0 or less than 3."},
      {{-1}, "Band id should be 0 or less than 3."},
  };
  for (const auto& row : band_rows) {
    try {
      layer->setBandIds(row.ids);
      // Reached only when no exception was thrown, which would otherwise let the row pass
      // unnoticed.
      ADD_FAILURE() << row.error;
    } catch (const Gavlin::Exception& e) {
      EXPECT_STREQ(e.what(), row.error);
    }
  }
  layer->setBandIds({2, 1, 0});
  // These are the nearest values outside the accepted range. Zero is accepted and stored, yet the
  // request below must leave compressionQuality out.
  for (int bad : {-1, 101}) {
    EXPECT_THROW(layer->setCompressionQuality(bad), Gavlin::Exception) << bad;
  }
  layer->setCompressionQuality(0);
  EXPECT_EQ(layer->compressionQuality(), 0);
  layer->setImageFormat(Gavlin::ImageFormat::Jpg);

  // A new time asks for an image, and the request carries that time.
  Gavlin::TimeExtent when(QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC), QDateTime::fromMSecsSinceEpoch(2000, Qt::UTC));
  // The count is taken just before the time changes, so that requests already logged cannot end
  // the wait.
  const int before = exports().size();
  layer->setCurrentTimeExtent(&when);
  ASSERT_TRUE(wait_for([&] { return exports().size() > before; }));
  const Gavlin_test::Http_request timed = exports().last();
  EXPECT_EQ(timed.query_item("time"), when.toString());
  // The ids arrive in the order they were set, not sorted.
  EXPECT_EQ(timed.query_item("bandIds"), "2,1,0");
  EXPECT_EQ(timed.query_item("format"), "jpg");
  EXPECT_TRUE(timed.query_item("compressionQuality").isEmpty());
}

TEST_F(Image_service_in_map, version_and_errors_of_the_description)
{
  QByteArray old = layers_test::read_data("image_server.json");
  // The replacement depends on the exact spelling and spacing in the data file. If it matched
  // nothing, the version would stay 10.0, and the layer would be time-aware as in the test above.
  old.replace("\"currentVersion\": 10.0", "\"currentVersion\": 9.3");
  serve(old);
  Gavlin::TorvikImageServiceLayer layer(http.url(image_path));
  QSignalSpy complete(&layer, &Gavlin::Layer::layerCreateComplete);
  layer.initialize();
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; }));
  EXPECT_FALSE(layer.isTimeAware());
  EXPECT_EQ(layer.timeInfo(), nullptr);

  // The route now answers with an error object in place of a description. Its message becomes the
  // argument of layerCreateError, and the layer ends in the errored status.
  serve(R"({"error": {"code": 400, "message": "Unable to complete operation.", "details": []}})");
  Gavlin::TorvikImageServiceLayer refused(http.url(image_path));
  QSignalSpy error(&refused, &Gavlin::Layer::layerCreateError);
  refused.initialize();
  ASSERT_TRUE(wait_for([&] { return error.count() == 1; }));
  EXPECT_EQ(error.first().first().toString(), "Unable to complete operation.");
  EXPECT_EQ(refused.status(), Gavlin::LayerStatusErrored);
}

} // namespace

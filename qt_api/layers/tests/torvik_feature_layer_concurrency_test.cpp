// The online feature layer against a local service playing the feature
// service: initialisation from the layer description and its failures,
// the edit rules, out fields, feature collections, the where clause and
// fields sent with queries, selections, and fetches racing each other.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in torvik_feature_layer_test.cpp.

#include <gtest/gtest.h>

#include "torvik_feature_layer_fixture.h"

namespace {

using Gavlin::EditCapabilities;

using Gavlin::Graphic;

using Gavlin::TorvikFeatureLayer;

using Gavlin_test::Http_request;

using Gavlin_test::Http_response;

using layers_test::wait_for;

class Feature_layer_concurrency : public Feature_layer {};

// The worker reads the answer; the graphics, of a fetch and of a query,
// are the layer thread's objects with what the answer said.
TEST_F(Feature_layer_concurrency, fetched_and_queried_graphics_live_on_the_layers_thread)
{
  http.route(layer_path, Http_response::json(point_layer()));
  http.route(QString(layer_path) + "/query", Http_response::json(R"({"objectIdFieldName":"OBJECTID",
    "geometryType":"wexoGeometryPoint","spatialReference":{"wkid":3857},
    "fields":[{"name":"OBJECTID","type":"wexoFieldTypeOID"},{"name":"NAME","type":"wexoFieldTypeString"}],
    "features":[{"attributes":{"OBJECTID":1,"NAME":"Kai"},"geometry":{"x":10,"y":20}},
                {"attributes":{"OBJECTID":2,"NAME":"Bru"},"geometry":{"x":30,"y":40,"spatialReference":{"wkid":4326}}},
                {},
                {"attributes":{"OBJECTID":3}}]})"));
  TorvikFeatureLayer layer(url());
  layer.setOperationMode(Gavlin::QueryMode::Snapshot);
  ASSERT_TRUE(initialise(layer));
  impl_of(layer)->fetch_full_extent();
  ASSERT_TRUE(wait_for([&] { return layer.numberOfGraphics() == 3; }));
  QSignalSpy complete(&layer, &TorvikFeatureLayer::queryFeaturesComplete);
  layer.queryFeatures(Gavlin::Query());
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; }));
  std::unique_ptr<Gavlin::FeatureSet> queried(complete.first().first().value<Gavlin::FeatureSet*>());
  ASSERT_TRUE(queried);
  EXPECT_EQ(queried->thread(), layer.thread());
  EXPECT_EQ(queried->fields().size(), 2);
  for (const QList<Graphic*>& graphics : {graphics_of(layer), queried->graphics()}) {
    ASSERT_EQ(graphics.size(), 3);
    QMap<qint64, const Graphic*> by_id;
    for (const Graphic* g : graphics) {
      EXPECT_EQ(g->thread(), layer.thread());
      for (const QObject* child : g->children())
        EXPECT_EQ(child->thread(), layer.thread());
      by_id.insert(g->attributeValue("OBJECTID").toLongLong(), g);
    }
    ASSERT_EQ(by_id.keys(), QList<qint64>({1, 2, 3}));
    EXPECT_EQ(by_id[1]->attributeValue("NAME").toString(), "Kai");
    EXPECT_EQ(Gavlin::Point(by_id[1]->geometry()).x(), 10);
    EXPECT_EQ(by_id[1]->spatialReference().wkid(), 3857);
    EXPECT_EQ(by_id[2]->spatialReference().wkid(), 4326);
    EXPECT_TRUE(by_id[3]->geometry().isEmpty());
    EXPECT_EQ(by_id[3]->spatialReference().wkid(), 3857);
  }
}

// The first fetch's answer comes late; the second fetch cancels it.
TEST_F(Feature_layer_concurrency, only_the_newest_fetch_reaches_the_graphics)
{
  http.route(layer_path, Http_response::json(point_layer()));
  http.route(QString(layer_path) + "/query", [](const Http_request& r) {
    const bool first = r.item("geometry").contains("\"xmax\":50");
    Http_response answer = Http_response::json(features(first ? QList<int>{1, 2} : QList<int>{7, 8, 9}));
    if (first)
      answer.delay_ms = 400;
    return answer;
  });
  TorvikFeatureLayer layer(url());
  layer.setOperationMode(Gavlin::QueryMode::Snapshot);
  ASSERT_TRUE(initialise(layer));
  Gavlin::Torvik_feature_layer_impl* impl = impl_of(layer);
  impl->fetch_extent(Gavlin::Envelope(0, 0, 50, 50, Gavlin::SpatialReference(3857)));
  ASSERT_TRUE(wait_for([&] { return queries().size() == 1; }));
  impl->cancel_tracked_requests();
  EXPECT_EQ(impl->tracked_request_count(), 0);
  impl->fetch_extent(Gavlin::Envelope(0, 0, 100, 100, Gavlin::SpatialReference(3857)));
  ASSERT_TRUE(wait_for([&] { return layer.numberOfGraphics() == 3; }));
  // The cancelled fetch's worker has had its late answer too, and what it
  // posted ran.
  impl->wait_for_background_tasks();
  QCoreApplication::processEvents();
  EXPECT_EQ(object_ids(graphics_of(layer)), QList<qint64>({7, 8, 9}));
}

} // namespace

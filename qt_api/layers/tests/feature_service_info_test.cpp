// A feature service's description read from its REST answer: layer URLs
// made from the service URL, flags that keep their values when the text
// leaves them out, the NaN default z, emptiness by URL alone, and who owns
// the layer descriptions across copies and readings.
#include "qt_api/internal/feature_service_info_impl.h"
#include "qt_api/dynamic_layer_info.h"
#include "qt_api/feature_layer_info.h"
#include "qt_api/feature_service_info.h"

#include <QJsonDocument>
#include <QPointer>

#include <gtest/gtest.h>

#include <cmath>

#include "layers_test_data.h"

namespace {

using namespace Gavlin;

// Fills FeatureServiceInfo objects from text or from a map and checks what they hold, what a later
// reading keeps, and when their layer descriptions are deleted. Most tests start from
// read_fixture, which joins the stored answer with this URL; a layer's URL is this one plus a
// slash and the layer's id. Layers are handed out as raw pointers, so the lifetime tests watch
// them through QPointer, which turns null when its object is deleted. A new reading spares layers
// that were given a Qt parent, while set_layers deletes them too.
const QString service_url = QStringLiteral("https://harbour.example/server/rest/services/Assets/FeatureServer");

// Gives a fresh value on each call, so a test may clear, re-read or move from its description
// without touching another's.
FeatureServiceInfo read_fixture()
{
  FeatureServiceInfo info;
  info.fromJson(QString::fromUtf8(layers_test::read_data("feature_server.json")), service_url);
  return info;
}

TEST(Feature_service_info, reads_a_service_description)
{
  const FeatureServiceInfo info = read_fixture();
  EXPECT_EQ(info.url(), service_url);
  EXPECT_EQ(info.version(), "10.21");
  EXPECT_EQ(info.serviceDescription(), "Harbour assets and their inspections");
  EXPECT_EQ(info.description(), "Piers, buoys and berths");
  EXPECT_EQ(info.copyrightText(), "Harbour office");
  EXPECT_EQ(info.capabilities(), "Create,Delete,Query,Sync,Update,Uploads,Editing");
  EXPECT_EQ(info.supportedQueryFormats(), "JSON, geoJSON");
  EXPECT_EQ(info.units(), "wexoDecimalDegrees");
  EXPECT_EQ(info.maximumRecordCount(), 2000);
  EXPECT_EQ(info.spatialReference().wkid(), 4326);
  EXPECT_DOUBLE_EQ(info.fullExtent().xMin(), 10.2);
  EXPECT_DOUBLE_EQ(info.initialExtent().yMax(), 60.0);
  EXPECT_TRUE(info.isDisconnectedEditingSupported());
  EXPECT_FALSE(info.hasVersionedData());
  EXPECT_TRUE(info.allowGeometryUpdates());
  EXPECT_TRUE(info.isSyncEnabled());
  // 0 is a real default z here. The value for none is NaN, so code must test with isnan and not
  // compare with 0.
  EXPECT_EQ(info.defaultZ(), 0.0);
  EXPECT_TRUE(info.isDefaultZEnabled());

  const SyncCapabilities sync = info.syncCapabilities();
  EXPECT_FALSE(sync.isEmpty());
  EXPECT_TRUE(sync.supportsAsync());
  EXPECT_TRUE(sync.supportsPerLayerSync());
  EXPECT_FALSE(sync.supportsPerGeodatabaseSync());
  EXPECT_TRUE(info.editorTrackingInfo().enableEditorTracking());
  EXPECT_TRUE(info.editorTrackingInfo().allowOthersToUpdate());

  ASSERT_EQ(info.tables().size(), 1);
  EXPECT_EQ(info.tables()[0].tableId(), 5);
  EXPECT_EQ(info.tables()[0].name(), "Inspections");

  ASSERT_EQ(info.layers().size(), 3);
  FeatureLayerInfo* buoys = info.layer(3);
  ASSERT_NE(buoys, nullptr);
  EXPECT_EQ(buoys->name(), "Buoys");
  EXPECT_EQ(buoys->url(), service_url + "/3");
  // The description keeps its layers without becoming their Qt parent. A parent therefore means
  // that somebody else has taken the layer, which is what a later reading goes by.
  EXPECT_EQ(buoys->parent(), nullptr);
  EXPECT_EQ(info.layer(9), nullptr);
  // Names need not be unique, so the lookup by name returns a list, in this case the layers with
  // ids 0 and 4. It also minds case, as the empty answer for "piers" shows.
  const QList<FeatureLayerInfo*> piers = info.layers("Piers");
  ASSERT_EQ(piers.size(), 2);
  EXPECT_EQ(piers[0]->featureLayerId(), 0);
  EXPECT_EQ(piers[1]->featureLayerId(), 4);
  EXPECT_TRUE(info.layers("piers").isEmpty());
}

// What QML hands over is JSON already taken apart: reading the map must give
// what reading the text gives, down to each layer's own parts.
TEST(Feature_service_info, a_map_reads_as_its_text_does)
{
  QVariantMap map = QJsonDocument::fromJson(layers_test::read_data("feature_server.json")).toVariant().toMap();
  QVariantList layers = map.value(QStringLiteral("layers")).toList();
  for (const char* name : {"layer_info/point_layer.json", "layer_info/table_with_relationships.json"})
    layers.append(QJsonDocument::fromJson(layers_test::read_data(name)).toVariant());
  // The list taken out of the map is a copy, so the two added layers count only once it is put
  // back under its key.
  map.insert(QStringLiteral("layers"), layers);

  FeatureServiceInfo from_text;
  // The text is made from the same map, so any difference between the two readings comes from the
  // reader and not from the data.
  from_text.fromJson(QString::fromUtf8(QJsonDocument::fromVariant(map).toJson()), service_url);
  FeatureServiceInfo from_map;
  from_map.fromVariantMap(map, service_url);

  EXPECT_EQ(from_map.url(), from_text.url());
  EXPECT_EQ(from_map.version(), from_text.version());
  EXPECT_EQ(from_map.capabilities(), from_text.capabilities());
  EXPECT_EQ(from_map.maximumRecordCount(), from_text.maximumRecordCount());
  EXPECT_EQ(from_map.tables().size(), from_text.tables().size());
  EXPECT_TRUE(from_map.fullExtent() == from_text.fullExtent());
  // Both sizes are asserted before the loop, since it indexes both lists with one counter.
  ASSERT_EQ(from_map.layers().size(), layers.size());
  ASSERT_EQ(from_text.layers().size(), layers.size());
  for (int i = 0; i < layers.size(); ++i) {
    const FeatureLayerInfo* a = from_map.layers().at(i);
    const FeatureLayerInfo* b = from_text.layers().at(i);
    EXPECT_EQ(a->url(), b->url()) << i;
    EXPECT_EQ(a->name(), b->name()) << i;
    EXPECT_EQ(a->capabilities(), b->capabilities()) << i;
    EXPECT_EQ(a->objectIdField(), b->objectIdField()) << i;
    EXPECT_EQ(a->fields().size(), b->fields().size()) << i;
    EXPECT_EQ(a->subTypes().size(), b->subTypes().size()) << i;
    EXPECT_EQ(a->relationships().size(), b->relationships().size()) << i;
    // NaN is unequal even to itself, so two missing default z values need the second half of the
    // test to count as the same.
    EXPECT_TRUE(a->defaultZ() == b->defaultZ() || (std::isnan(a->defaultZ()) && std::isnan(b->defaultZ()))) << i;
    EXPECT_EQ(a->extent().isEmpty(), b->extent().isEmpty()) << i;
    if (!a->extent().isEmpty()) {
      EXPECT_TRUE(a->extent() == b->extent()) << i;
    }
    // The negations turn the pointers into flags: both must be null or neither. This lets the
    // block below test one pointer and dereference both.
    ASSERT_EQ(!a->drawingInfo(), !b->drawingInfo()) << i;
    if (a->drawingInfo()) {
      EXPECT_EQ(a->drawingInfo()->toJson(), b->drawingInfo()->toJson()) << i;
    }
  }
  // The fixtures' own layers are there, with their parts.
  const FeatureLayerInfo* hydrants = from_map.layers().at(layers.size() - 2);
  EXPECT_EQ(hydrants->name(), QStringLiteral("Hydrants"));
  EXPECT_EQ(hydrants->url(), service_url + QStringLiteral("/3"));
  EXPECT_EQ(hydrants->fields().size(), 4);
  EXPECT_NE(hydrants->drawingInfo(), nullptr);
}

// The first reading turns the flags on, so the second can show which members survive a text that
// does not name them.
TEST(Feature_service_info, a_second_reading_keeps_what_it_leaves_out)
{
  FeatureServiceInfo info = read_fixture();
  // An empty URL keeps the one set; absent flags keep theirs; the default z
  // falls back to NaN whenever the text has none.
  info.fromJson(R"({"currentVersion": "11.1", "layers": [{"id": "x"}]})", QString());
  EXPECT_EQ(info.url(), service_url);
  EXPECT_EQ(info.version(), "11.1");
  EXPECT_TRUE(info.isSyncEnabled());
  EXPECT_TRUE(info.isDefaultZEnabled());
  EXPECT_EQ(info.supportedQueryFormats(), "JSON, geoJSON");
  EXPECT_TRUE(std::isnan(info.defaultZ()));
  // Absent members do not all behave alike. The record count goes back to 0 and the description
  // and tables become empty, while the flags, the query formats and the sync capabilities keep
  // what they had.
  EXPECT_EQ(info.maximumRecordCount(), 0);
  EXPECT_TRUE(info.description().isEmpty());
  EXPECT_TRUE(info.tables().isEmpty());
  // An id that is not a number counts as 0.
  ASSERT_EQ(info.layers().size(), 1);
  // The layer's URL is built on the service URL kept from the first reading, as the second one
  // passed none.
  EXPECT_EQ(info.layers()[0]->url(), service_url + "/0");
  EXPECT_TRUE(info.syncCapabilities().supportsAsync());
}

TEST(Feature_service_info, empty_by_url_alone)
{
  FeatureServiceInfo fresh;
  EXPECT_TRUE(fresh.isEmpty());
  EXPECT_TRUE(std::isnan(fresh.defaultZ()));
  EXPECT_TRUE(fresh.syncCapabilities().isEmpty());
  EXPECT_TRUE(fresh.editorTrackingInfo().isEmpty());

  FeatureServiceInfo read;
  // Something was read, yet without a URL the description still counts as empty. isEmpty()
  // therefore does not tell whether a reading took place.
  read.fromJson(R"({"maxRecordCount": 10})", QString());
  EXPECT_TRUE(read.isEmpty());

  FeatureServiceInfo info = read_fixture();
  EXPECT_FALSE(info.isEmpty());
  // clear() drops the URL but leaves the layers, flags and extents in place, so it is no
  // substitute for a new object.
  info.clear();
  EXPECT_TRUE(info.isEmpty());
  EXPECT_EQ(info.layers().size(), 3);
  EXPECT_TRUE(info.isSyncEnabled());
  EXPECT_DOUBLE_EQ(info.fullExtent().xMax(), 11.1);

  FeatureServiceInfo taken = std::move(info);
  EXPECT_FALSE(taken.layers().isEmpty());
  EXPECT_TRUE(info.isEmpty()); // NOLINT(bugprone-use-after-move)
  // The URL was gone before the move, so this is the check that counts: the list has left the
  // source, and two objects do not both own the same layers.
  EXPECT_TRUE(info.layers().isEmpty());
}

TEST(Feature_service_info, copies_own_their_layer_descriptions)
{
  FeatureServiceInfo source = read_fixture();
  QPointer<FeatureLayerInfo> original = source.layer(3);
  {
    // The copies live in an inner block so that their destructors run before the checks that
    // follow. Had they shared the source's layers, the pointer watched outside would be null by
    // then.
    FeatureServiceInfo copy = source;
    ASSERT_NE(copy.layer(3), nullptr);
    EXPECT_NE(copy.layer(3), original.data());
    EXPECT_EQ(copy.layer(3)->url(), original->url());
    FeatureServiceInfo assigned;
    assigned = source;
    EXPECT_NE(assigned.layer(0), source.layer(0));
  }
  ASSERT_FALSE(original.isNull());
  EXPECT_EQ(original->name(), "Buoys");

  // A new reading deletes only the descriptions nobody adopted.
  QObject adopter;
  QPointer<FeatureLayerInfo> adopted = source.layer(0);
  adopted->setParent(&adopter);
  // The text names no layers, so the list ends up empty in either case. The layer without a parent
  // is deleted, and the adopted one lives on until adopter is destroyed at the end of the test.
  source.fromJson("{}", QString());
  EXPECT_TRUE(original.isNull());
  EXPECT_FALSE(adopted.isNull());
  EXPECT_TRUE(source.layers().isEmpty());
}

TEST(Feature_service_info, the_task_replaces_the_layer_list)
{
  FeatureServiceInfo info = read_fixture();
  QObject adopter;
  QPointer<FeatureLayerInfo> adopted = info.layer(0);
  adopted->setParent(&adopter);
  QPointer<FeatureLayerInfo> owned = info.layer(3);
  // Made without a parent and handed over to set_layers. The last check finds the same pointer
  // under id 7, so the list takes the object itself and not a clone.
  auto* replacement = new FeatureLayerInfo();
  replacement->fromJson(R"({"id": 7, "name": "Berths"})", service_url + "/7");
  // The replaced list is the task's to give up: parented or not, it goes.
  info.getImpl().set_layers({replacement});
  // Deleting a QObject also takes it out of its parent's children, so adopter does not delete the
  // layer a second time.
  EXPECT_TRUE(adopted.isNull());
  EXPECT_TRUE(owned.isNull());
  ASSERT_EQ(info.layers().size(), 1);
  EXPECT_EQ(info.layer(7), replacement);
}

} // namespace

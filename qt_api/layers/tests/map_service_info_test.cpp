// Map service descriptions, their sub-layers and tables, and legends, read
// from the services' JSON.
#include "qt_api/layer_legend_info.h"
#include "qt_api/map_service_info.h"
#include "qt_api/map_service_layer_info.h"

#include "layers_test_data.h"
#include "map_service_layer_info_impl.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

using layers_test::read_data;

// Feeds JSON text to the map service, table, sub-layer and legend types and checks what they keep,
// print, copy and compare. No service is contacted: the text comes from committed fixtures or
// string literals, and this address is only passed along to fromJson, which builds the sub-layer
// addresses from it. Several tests read twice into one object, since a second reading replaces
// some values and keeps others. Sub-layers and time info are QObjects handed out as plain
// pointers, so QPointer is used to see when their owner deletes them.
const QString service_url = QStringLiteral("http://127.0.0.1:1/rest/services/World/MapServer");

// Each call parses the fixture anew, so a test may change its result freely. An unreadable file
// gives empty text here, and shows up only as failed expectations in the tests.
Gavlin::MapServiceInfo read_fixture()
{
  Gavlin::MapServiceInfo info;
  info.fromJson(QString::fromUtf8(read_data("map_server.json")), service_url);
  return info;
}

TEST(Map_service_info, reads_the_service_description)
{
  const Gavlin::MapServiceInfo info = read_fixture();
  EXPECT_EQ(info.url(), service_url);
  EXPECT_EQ(info.mapName(), "Layers");
  EXPECT_EQ(info.copyrightText(), "Gavlin tests");
  EXPECT_TRUE(info.isSingleFusedMapCache());
  EXPECT_EQ(info.maximumRecordCount(), 1000);
  EXPECT_EQ(info.maxExportTilesCount(), 100000);
  EXPECT_EQ(info.spatialReference().wkid(), 102100);
  EXPECT_EQ(info.tileInfo().lods().size(), 3);
  EXPECT_DOUBLE_EQ(info.fullExtent().xMax(), 20037508.342787);
  EXPECT_EQ(info.capabilities(), "Map,Query,Data");
  ASSERT_EQ(info.tables().size(), 1);
  EXPECT_EQ(info.tables().at(0).name(), "Notes");
}

TEST(Map_service_info, sub_layers_carry_urls_ids_and_whole_scales)
{
  const Gavlin::MapServiceInfo info = read_fixture();
  ASSERT_EQ(info.layers().size(), 2);
  Gavlin::MapServiceLayerInfo* world = info.layer(0);
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->url(), service_url + "/0");
  EXPECT_EQ(world->minScale(), 1500.0);
  EXPECT_TRUE(world->isVisible());
  ASSERT_EQ(world->subLayerIds(), QList<int>{1});
  // childLayer takes a position, not a layer id: position 0 holds the child whose id is 1.
  Gavlin::MapServiceLayerInfo* sub = world->childLayer(0);
  ASSERT_NE(sub, nullptr);
  // The child has its id and address but no name, although the top-level layer with the same id is
  // called Countries.
  EXPECT_TRUE(sub->name().isEmpty());
  EXPECT_EQ(sub->url(), service_url + "/1");
  // The sub-layer is its own object, not the top-level layer with its id.
  EXPECT_NE(sub, info.layer(1));
  EXPECT_EQ(info.layer(1)->toString(),
            "MapServiceLayerInfo [layerId=1, url=" + service_url +
                "/1, layerName=Countries, isVisible=false, minScale=0, maxScale=0, geometryType=, subLayerIds=]");
  EXPECT_EQ(info.layer(7), nullptr);
  EXPECT_EQ(info.layers("World").size(), 1);
  // Lookup by name respects letter case, unlike the comparison of whole service descriptions
  // further down.
  EXPECT_TRUE(info.layers("world").isEmpty());
}

// Scales beyond an int are kept as the nearest whole scale an int holds
// rather than converted out of range; scales within it truncate as ever.
TEST(Map_service_info, sub_layer_scales_beyond_an_int_saturate)
{
  Gavlin::MapServiceInfo info;
  info.fromJson(R"({"layers": [{"id": 0, "name": "A", "minScale": 3.3928e9, "maxScale": -1e12},
                               {"id": 1, "name": "B", "minScale": 2147483647.9, "maxScale": 1500.75}]})",
                service_url);
  ASSERT_EQ(info.layers().size(), 2);
  EXPECT_EQ(info.layer(0)->minScale(), 2147483647.0);
  EXPECT_EQ(info.layer(0)->maxScale(), -2147483648.0);
  // 2147483647.9 lies above the largest int but truncates to exactly that value, so this checks
  // the edge between truncating and saturating.
  EXPECT_EQ(info.layer(1)->minScale(), 2147483647.0);
  EXPECT_EQ(info.layer(1)->maxScale(), 1500.0);
}

TEST(Map_service_info, missing_scales_read_zero_and_flags_keep_their_value)
{
  Gavlin::MapServiceInfo info;
  EXPECT_TRUE(info.isEmpty());
  info.fromJson(R"({"exportTilesAllowed": true})", QString());
  // One field read is enough to make the description count as not empty.
  EXPECT_FALSE(info.isEmpty());
  EXPECT_EQ(info.minScale(), 0.0);
  EXPECT_TRUE(info.exportTilesAllowed());
  Gavlin::MapServiceInfo copy = info;
  // The copy starts with the flag set to true, and JSON without that flag leaves it so. A missing
  // scale, by contrast, reads as 0 above.
  copy.fromJson("{}", QString());
  EXPECT_TRUE(copy.exportTilesAllowed());
}

TEST(Map_service_info, extents_read_as_empty_replace_only_the_full_extent)
{
  Gavlin::MapServiceInfo info;
  info.fromJson(R"({"fullExtent": {"xmin": 1, "ymin": 2, "xmax": 3, "ymax": 4},
                    "initialExtent": {"xmin": 1, "ymin": 2, "xmax": 3, "ymax": 4}})",
                QString());
  // Both extents now read as empty. The full extent takes that over, while the initial extent
  // keeps the earlier one, hence its xMax of 3.
  info.fromJson(R"({"fullExtent": {"xmin": "NaN"}, "initialExtent": {"xmin": "NaN"}})", QString());
  EXPECT_TRUE(info.fullExtent().isEmpty());
  EXPECT_DOUBLE_EQ(info.initialExtent().xMax(), 3.0);
  // A spatial reference alone, without coordinates, makes an extent count as not empty.
  info.fromJson(R"({"fullExtent": {"spatialReference": {"wkid": 4326}}})", QString());
  EXPECT_FALSE(info.fullExtent().isEmpty());
}

TEST(Map_service_info, equality_ignores_case_and_fields_outside_the_text)
{
  Gavlin::MapServiceInfo a;
  a.fromJson(R"({"mapName": "Roads"})", "http://a");
  Gavlin::MapServiceInfo b;
  b.fromJson(R"({"mapName": "ROADS"})", "http://b");
  // The two differ in the letter case of the name and in their address, and still compare equal.
  EXPECT_TRUE(a == b);
  Gavlin::MapServiceInfo moved(std::move(b));
  EXPECT_FALSE(b == a); // NOLINT(bugprone-use-after-move): moved-from values compare unequal
  EXPECT_TRUE(b.isEmpty());
  // The accessors must remain usable on a moved-from description and return empty values.
  EXPECT_TRUE(b.layers().isEmpty());
  EXPECT_TRUE(b.tileInfo().isEmpty());
}

TEST(Map_service_info, copies_clone_layers_and_rereading_releases_the_earlier_ones)
{
  Gavlin::MapServiceInfo info = read_fixture();
  // The QPointer turns null when the layer is destroyed, which is how the test sees that the
  // second reading frees the old layers.
  QPointer<Gavlin::MapServiceLayerInfo> first = info.layer(0);
  Gavlin::MapServiceInfo copy = info;
  ASSERT_EQ(copy.layers().size(), 2);
  EXPECT_NE(copy.layer(0), first.data());
  EXPECT_EQ(copy.layer(0)->subLayerIds(), QList<int>{1});
  // The list is replaced, not extended: two layers become one. The copy keeps its two because it
  // holds clones.
  info.fromJson(R"({"layers": [{"id": 5, "name": "Other"}]})", service_url);
  EXPECT_TRUE(first.isNull());
  ASSERT_EQ(info.layers().size(), 1);
  EXPECT_EQ(copy.layers().size(), 2);
}

TEST(Map_service_info, time_info_is_read_printed_copied_and_kept_by_later_readings)
{
  Gavlin::MapServiceInfo info;
  info.fromJson(R"({"mapName": "Times", "timeInfo": {"timeExtent": [0, 1000],
    "timeInterval": 2, "timeIntervalUnits": "wexoTimeUnitsHours"}})",
                service_url);
  QPointer<Gavlin::TimeInfo> time = info.timeInfo();
  ASSERT_TRUE(time);
  ASSERT_TRUE(time->timeExtent());
  EXPECT_EQ(time->timeExtent()->toString(), "0, 1000");
  EXPECT_TRUE(info.toString().contains(", timeInfo=" + time->toString() + ", minScale="));

  {
    // The copy lives only in this block, so its destruction would expose a time info shared with
    // the original.
    Gavlin::MapServiceInfo copy = info;
    ASSERT_TRUE(copy.timeInfo());
    EXPECT_NE(copy.timeInfo(), time.data());
    EXPECT_TRUE(*copy.timeInfo() == *time);
  }
  EXPECT_FALSE(time.isNull()); // the copy's time info was its own

  // An empty or missing "timeInfo" keeps what an earlier reading found.
  info.fromJson(R"({"timeInfo": {}})", service_url);
  // Comparing pointers shows that the very same object is kept, not an equal one built again.
  EXPECT_EQ(info.timeInfo(), time.data());

  Gavlin::MapServiceInfo none;
  none.fromJson(R"({"mapName": "Plain"})", service_url);
  EXPECT_EQ(none.timeInfo(), nullptr);
  EXPECT_TRUE(none.toString().contains(", timeInfo=, minScale="));
}

TEST(Map_service_table, reads_writes_and_compares)
{
  Gavlin::Table table;
  EXPECT_TRUE(table.isEmpty());
  EXPECT_EQ(table.toString(), "Tables [id=-1, name=]");
  table.fromJson("{}");
  // A table never read has id -1 and is empty. Reading "{}" sets the id to 0, and that already
  // makes it not empty.
  EXPECT_EQ(table.tableId(), 0);
  EXPECT_FALSE(table.isEmpty());
  table.fromJson(R"({"id": 3, "name": "Notes"})");
  EXPECT_EQ(table.toJson(), R"({"id":3,"name":"Notes"})");
  Gavlin::Table other;
  other.fromJson(R"({"id": 3, "name": "NOTES"})");
  // Tables compare names with letter case: "Notes" and "NOTES" differ even though both ids are 3.
  EXPECT_FALSE(table == other);
  Gavlin::Table moved(std::move(other));
  EXPECT_TRUE(other.isEmpty()); // NOLINT(bugprone-use-after-move)
  EXPECT_FALSE(other == table);
}

TEST(Map_service_layer_info, visibility_notifies_and_children_are_looked_up_safely)
{
  Gavlin::MapServiceLayerInfo layer;
  QSignalSpy changed(&layer, &Gavlin::MapServiceLayerInfo::propertyChanged);
  layer.setVisible(true);
  // The signal is sent even though both values it carries are true, so listeners cannot take it as
  // proof of a change.
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toString(), "visible");
  EXPECT_TRUE(changed.at(0).at(1).toBool());
  EXPECT_TRUE(changed.at(0).at(2).toBool());

  auto* child = new Gavlin::MapServiceLayerInfo(
      new Gavlin::Map_service_layer_info_impl("a", 4, true, 0, 0, Gavlin::GeometryType::Geometry));
  layer.addLayer(child);
  layer.addLayer(nullptr);
  // Positions outside the list give null. Position 1 is outside because the null layer added above
  // was not stored.
  EXPECT_EQ(layer.childLayer(-1), nullptr);
  EXPECT_EQ(layer.childLayer(1), nullptr);
  EXPECT_EQ(layer.childLayerIndex(nullptr), -1);
  EXPECT_EQ(layer.childLayerIndex(child), 0);
  EXPECT_EQ(layer.subLayerInfosHashById().value(4), child);
  // Cloned without a Qt parent, the copy belongs to the caller, and the unique_ptr deletes it.
  std::unique_ptr<Gavlin::MapServiceLayerInfo> clone(layer.clone(nullptr));
  ASSERT_EQ(clone->subLayerIds(), QList<int>{4});
  EXPECT_NE(clone->childLayer(0), child);
  // A child deleted by the application is no longer handed out.
  delete child;
  EXPECT_TRUE(layer.subLayerIds().isEmpty());
  EXPECT_EQ(layer.childLayer(0), nullptr);
}

TEST(Map_service_layer_info, the_parent_is_the_layer_given_and_guarded)
{
  // Made on the heap so that the test can delete it while the layers that refer to it still exist.
  auto* parent = new Gavlin::MapServiceLayerInfo;
  Gavlin::MapServiceLayerInfo layer;
  EXPECT_EQ(layer.parentLayer(), nullptr);
  layer.setParentLayer(parent);
  EXPECT_EQ(layer.parentLayer(), parent);
  // A copy sits under the same parent.
  std::unique_ptr<Gavlin::MapServiceLayerInfo> clone(layer.clone(nullptr));
  EXPECT_EQ(clone->parentLayer(), parent);
  // Clearing the original's parent leaves the clone's in place, so the clone can still show below
  // what happens when the parent is deleted.
  layer.setParentLayer(nullptr);
  EXPECT_EQ(layer.parentLayer(), nullptr);
  // The parent deleted by its owner reads as none.
  delete parent;
  EXPECT_EQ(clone->parentLayer(), nullptr);
}

TEST(Legend, reads_entries_and_items_and_round_trips)
{
  Gavlin::LayerLegendInfoCollection legend;
  legend.fromJson(QString::fromUtf8(read_data("legend.json")), service_url);
  // The entry without any field still counts: layer id 0, scales 0.
  ASSERT_EQ(legend.layerLegendInfos().size(), 2);
  const Gavlin::LayerLegendInfo world = legend.layerLegendInfo(0);
  EXPECT_EQ(world.layerName(), "World");
  EXPECT_EQ(world.serviceUrl(), service_url);
  ASSERT_EQ(world.legendItemInfos().size(), 1);
  const Gavlin::LegendItemInfo item = world.legendItemInfos().at(0);
  EXPECT_EQ(item.label(), "Land");
  EXPECT_EQ(item.values(), QStringList{"3"});
  EXPECT_EQ(item.image().size(), QSize(1, 1));
  // The lookup returns a value, so an unknown layer gives an empty info where a pointer lookup
  // would give null.
  EXPECT_TRUE(legend.layerLegendInfo(9).isEmpty());

  Gavlin::LayerLegendInfo again;
  // The address is passed again with the JSON. The image has to survive being written as text,
  // which its size of 1 by 1 confirms below.
  again.fromJson(world.toJson(), service_url);
  ASSERT_EQ(again.legendItemInfos().size(), 1);
  EXPECT_EQ(again.legendItemInfos().at(0).label(), "Land");
  EXPECT_EQ(again.legendItemInfos().at(0).image().size(), QSize(1, 1));
}

} // namespace

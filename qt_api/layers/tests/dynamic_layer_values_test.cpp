// Sub-layer overrides and time options as the map service reads them:
// exact JSON members, the collections' id rules and order, transparency
// and opacity, and entries deleted while a collection holds them.
#include "qt_api/dynamic_layer_info.h"
#include "qt_api/json_conversion.h"
#include "qt_api/layer_time_options.h"

#include <QScopedPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Gavlin;

QVariantMap map_of(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  return map;
}

TEST(Dynamic_layer_info, a_new_entry_writes_its_id_and_map_source_only)
{
  QObject owner;
  DynamicLayerInfo info(3, &owner);
  const QVariantMap map = map_of(info.toJson());
  EXPECT_EQ(map.keys(), (QStringList{"id", "source"}));
  EXPECT_EQ(map.value("id").toInt(), 3);
  EXPECT_EQ(map.value("source").toMap(), (QVariantMap{{"mapLayerId", 3}, {"type", "mapLayer"}}));
}

TEST(Dynamic_layer_info, reads_and_clones_every_member)
{
  QObject owner;
  DynamicLayerInfo info(&owner);
  info.fromJson(R"({"id": 4, "definitionExpression": "POP > 10",
                    "source": {"type": "mapLayer", "mapLayerId": 9, "gdbVersion": "v1"},
                    "drawingInfo": {"transparency": 40, "opacity": 0.9, "showLabels": true,
                                    "renderer": {"type": "simple"}},
                    "layerTimeOptions": {"useTime": true, "timeOffset": 2}})");
  info.setVisible(false);
  std::unique_ptr<DynamicLayerInfo> copy(info.clone(nullptr));
  for (const DynamicLayerInfo* entry : {static_cast<const DynamicLayerInfo*>(&info),
                                        static_cast<const DynamicLayerInfo*>(copy.get())}) {
    EXPECT_EQ(entry->layerId(), 4);
    EXPECT_FALSE(entry->isVisible());
    EXPECT_EQ(entry->definitionExpression(), "POP > 10");
    auto* source = qobject_cast<LayerMapSource*>(entry->layerSource());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->layerId(), 9);
    EXPECT_EQ(source->versionName(), "v1");
    ASSERT_NE(entry->drawingInfo(), nullptr);
    // Transparency wins over opacity.
    EXPECT_FLOAT_EQ(entry->drawingInfo()->opacity(), 0.6f);
    EXPECT_EQ(entry->drawingInfo()->renderer().value("type").toString(), "simple");
    ASSERT_NE(entry->timeOptions(), nullptr);
    EXPECT_EQ(entry->timeOptions()->timeOffset(), 2);
  }
  // The clone owns copies, not the originals.
  EXPECT_NE(copy->drawingInfo(), info.drawingInfo());
  EXPECT_NE(copy->layerSource(), info.layerSource());
  EXPECT_EQ(map_of(copy->toJson()), map_of(info.toJson()));
}

TEST(Dynamic_layer_info, an_unknown_source_kind_keeps_the_source)
{
  QObject owner;
  DynamicLayerInfo info(2, &owner);
  LayerSource* before = info.layerSource();
  info.fromJson(R"({"id": 2, "source": {"type": "MapLayer", "mapLayerId": 7}})");
  EXPECT_EQ(info.layerSource(), before);
  // The base reader is the lenient one: letter case is ignored, and an
  // unknown kind leaves no source.
  LayerInfo base(&owner);
  base.fromJson(R"({"id": 1, "source": {"type": "MAPLAYER", "mapLayerId": 7}})");
  ASSERT_NE(qobject_cast<LayerMapSource*>(base.layerSource()), nullptr);
  base.fromJson(R"({"id": 1, "source": {"type": "view"}})");
  EXPECT_EQ(base.layerSource(), nullptr);
}

TEST(Drawing_info, opacity_and_transparency)
{
  DrawingInfo info;
  info.setTransparency(150);
  EXPECT_FLOAT_EQ(info.opacity(), 1.0f);
  info.setOpacity(1.5f);
  EXPECT_FLOAT_EQ(info.opacity(), 1.0f);
  info.setOpacity(0.25f);
  EXPECT_EQ(info.transparency(), 75);
  const QVariantMap map = map_of(info.toJson());
  EXPECT_EQ(map.value("transparency").toInt(), 75);
  EXPECT_FALSE(map.contains("labelingInfo"));
  EXPECT_FALSE(map.contains("renderer"));
  // The service's values are taken unchecked.
  info.fromJson(R"({"transparency": 150})");
  EXPECT_FLOAT_EQ(info.opacity(), -0.5f);
}

TEST(Dynamic_layer_info_collection, accepts_listed_ids_and_lists_visible_entries_by_id)
{
  QObject owner;
  DynamicLayerInfoCollection collection(QList<int>{1, 2, 10});
  auto* ten = new DynamicLayerInfo(10, &owner);
  auto* two = new DynamicLayerInfo(2, &owner);
  auto* hidden = new DynamicLayerInfo(1, false, &owner);
  EXPECT_FALSE(collection.add(new DynamicLayerInfo(7, &owner)));
  EXPECT_FALSE(collection.add(nullptr));
  EXPECT_TRUE(collection.addAll({ten, two, hidden}));
  EXPECT_EQ(collection.visibleList(), (QList<DynamicLayerInfo*>{two, ten}));
  hidden->setVisible(true);
  EXPECT_EQ(collection.visibleList(), (QList<DynamicLayerInfo*>{hidden, two, ten}));

  auto* replacement = new DynamicLayerInfo(2, &owner);
  EXPECT_TRUE(collection.add(replacement));
  EXPECT_EQ(collection.get(2), replacement);
  EXPECT_EQ(collection.size(), 3);

  // A copy has its own map of the entries.
  DynamicLayerInfoCollection copy = collection;
  EXPECT_TRUE(collection.retainAll({ten}));
  EXPECT_EQ(collection.size(), 1);
  EXPECT_EQ(copy.size(), 3);
  // A move takes the entries over and leaves an empty, usable collection.
  DynamicLayerInfoCollection moved = std::move(copy);
  EXPECT_EQ(moved.size(), 3);
  EXPECT_TRUE(copy.isEmpty());
  EXPECT_TRUE(copy.layerIds().isEmpty());
  copy = moved;
  EXPECT_EQ(copy.size(), 3);
  copy.clear();
  EXPECT_EQ(moved.size(), 3);

  // A deleted entry reads as none instead of dangling.
  delete ten;
  EXPECT_EQ(collection.get(10), nullptr);
  EXPECT_TRUE(collection.visibleList().isEmpty());

  DynamicLayerInfoCollection empty(QList<int>{4});
  EXPECT_EQ(empty[4], nullptr);
  EXPECT_FALSE(empty.isEmpty());
  EXPECT_TRUE(empty.visibleList().isEmpty());
}

TEST(Layer_time_options, one_member_named_by_the_layer_id)
{
  QObject owner;
  LayerTimeOptions none(4, &owner);
  EXPECT_TRUE(none.toJson().isNull());

  auto* options = new TimeOptions(&owner);
  options->setTimeOffset(3);
  LayerTimeOptions entry(4, options, &owner);
  const QVariantMap map = map_of(entry.toJson());
  EXPECT_EQ(map.keys(), QStringList{"4"});
  EXPECT_EQ(map.value("4").toMap().value("timeOffset").toInt(), 3);

  // Names order as texts: "12" comes before "7".
  LayerTimeOptions read(&owner);
  read.fromJson(R"({"7": {"timeOffset": 1}, "12": {"timeOffset": 5}})");
  EXPECT_EQ(read.layerId(), 12);
  ASSERT_NE(read.timeOptions(), nullptr);
  EXPECT_EQ(read.timeOptions()->timeOffset(), 5);
  read.fromJson("{}");
  EXPECT_EQ(read.layerId(), 12);
}

TEST(Layer_time_options_collection, ids_copies_and_deleted_entries)
{
  QObject owner;
  LayerTimeOptionsCollection collection;
  auto* three = new LayerTimeOptions(3, &owner);
  EXPECT_FALSE(collection.add(three));
  collection.setLayerIds({3, 4});
  EXPECT_TRUE(collection.add(three));
  LayerTimeOptionsCollection copy = collection;
  EXPECT_TRUE(collection.add(new LayerTimeOptions(4, &owner)));
  EXPECT_EQ(copy.size(), 1);
  EXPECT_EQ(collection.size(), 2);
  delete three;
  EXPECT_EQ(collection.get(3), nullptr);
  EXPECT_EQ(collection.timeOptionsList().count(nullptr), 1);
}

} // namespace

// Sub-layer overrides and time options as the map service reads them:
// exact JSON members, the collections' id rules and order, transparency
// and opacity, and entries deleted while a collection holds them.
#include "qt_api/dynamic_layer_info.h"
#include "qt_api/json_conversion.h"
#include "qt_api/layer_time_options.h"

#include "layer_info_impl.h"
#include "qt_api/internal/symbol_impl.h"

#include <QScopedPointer>

#include <gtest/gtest.h>

#include <cmath>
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
  for (const DynamicLayerInfo* entry :
       {static_cast<const DynamicLayerInfo*>(&info), static_cast<const DynamicLayerInfo*>(copy.get())}) {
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
    ASSERT_NE(entry->drawingInfo()->renderer(), nullptr);
    EXPECT_EQ(entry->drawingInfo()->renderer()->rendererType(), Gavlin::RendererType::Simple);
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

TEST(Drawing_info, renderer_and_label_classes_are_objects_read_from_and_written_to_json)
{
  const QString json = R"({"showLabels": true, "scaleSymbols": false, "transparency": 20, "opacity": 0.8,
      "renderer": {"type": "uniqueValue", "field1": "KIND", "uniqueValueInfos": [{"value": "a"}]},
      "labelingInfo": [{"labelPlacement": "wexoServerLinePlacementAboveAlong", "labelExpression": "[NAME]",
                        "useCodedValues": true, "where": "POP > 5", "minScale": 50000, "maxScale": 0,
                        "symbol": {"type": "wexoTS", "text": "a"}},
                       {"labelPlacement": "WEXOSERVERLINEPLACEMENTABOVEALONG"}]})";
  QObject owner;
  auto* info = new DrawingInfo(&owner);
  info->fromJson(json);
  ASSERT_NE(info->renderer(), nullptr);
  EXPECT_EQ(info->renderer()->rendererType(), RendererType::UniqueValue);
  EXPECT_EQ(info->renderer()->parent(), info->getImpl());
  const auto classes = info->labelingInfo();
  ASSERT_EQ(classes.size(), 2);
  EXPECT_EQ(classes[0]->labelPlacement(), LabelPlacementLineAboveAlong);
  EXPECT_EQ(classes[0]->labelExpression(), "[NAME]");
  EXPECT_TRUE(classes[0]->isUseCodedValues());
  EXPECT_EQ(classes[0]->where(), "POP > 5");
  EXPECT_EQ(classes[0]->minScale(), 50000.0);
  // Placement keywords are compared with their letter case.
  EXPECT_EQ(classes[1]->labelPlacement(), LabelPlacementUnknown);
  EXPECT_EQ(classes[1]->minScale(), 0.0);

  // Written back: the renderer as the core writes it (its members, with the
  // defaults it fills in), and the text symbol as the core writes it.
  const QVariantMap out = map_of(info->toJson());
  const QVariantMap renderer = out.value("renderer").toMap();
  EXPECT_EQ(renderer.value("type").toString(), "uniqueValue");
  EXPECT_EQ(renderer.value("field1").toString(), "KIND");
  EXPECT_EQ(renderer.value("fieldDelimiter").toString(), ",");
  EXPECT_EQ(renderer.value("uniqueValueInfos").toList().value(0).toMap().value("value").toString(), "a");
  const QVariantMap label = out.value("labelingInfo").toList().value(0).toMap();
  EXPECT_EQ(label.value("labelPlacement").toString(), "wexoServerLinePlacementAboveAlong");
  const QVariantMap text = label.value("symbol").toMap();
  EXPECT_EQ(text.value("type").toString(), "wexoTS");
  EXPECT_EQ(text.value("text").toString(), "a");
  EXPECT_EQ(out.value("labelingInfo").toList().value(1).toMap().value("labelPlacement").toString(), "default");

  // A clone owns copies; deleted label classes and renderers read as none.
  std::unique_ptr<DrawingInfo> copy(info->clone(nullptr));
  ASSERT_NE(copy->renderer(), nullptr);
  EXPECT_NE(copy->renderer(), info->renderer());
  EXPECT_EQ(copy->renderer()->parent(), copy->getImpl());
  ASSERT_EQ(copy->labelingInfo().size(), 2);
  EXPECT_NE(copy->labelingInfo()[0], classes[0]);
  EXPECT_EQ(copy->labelingInfo()[0]->where(), "POP > 5");
  EXPECT_EQ(map_of(copy->toJson()), out);
  delete classes[1];
  delete info->renderer();
  EXPECT_EQ(info->labelingInfo().size(), 1);
  EXPECT_EQ(info->renderer(), nullptr);
  EXPECT_FALSE(map_of(info->toJson()).contains("renderer"));

  // Handed in: stored as given, not owned.
  SimpleRenderer simple;
  DrawingInfo made(&simple, 0.5f);
  EXPECT_EQ(made.renderer(), &simple);
  EXPECT_EQ(made.transparency(), 50);
  EXPECT_EQ(simple.parent(), nullptr);
}

TEST(Drawing_info, a_reading_replaces_the_objects_of_the_one_before)
{
  const QString json = R"({"renderer": {"type": "simple"},
      "labelingInfo": [{"labelExpression": "[NAME]"}, {"labelExpression": "[KIND]"}]})";
  DrawingInfo info;
  for (int i = 0; i < 1000; ++i)
    info.fromJson(json);
  EXPECT_EQ(info.labelingInfo().size(), 2);
  EXPECT_EQ(info.getImpl()->findChildren<LabelingInfo*>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
  EXPECT_EQ(info.getImpl()->findChildren<Renderer*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
  EXPECT_EQ(info.getImpl()->children().size(), 3) << "two label classes and a renderer, whatever came before";

  // Objects the application handed in are its own: a reading lets them go
  // and leaves them alive.
  LabelingInfo mine;
  SimpleRenderer my_renderer;
  info.setLabelingInfo({&mine});
  info.setRenderer(&my_renderer);
  info.fromJson(json);
  EXPECT_EQ(info.labelingInfo().size(), 2);
  EXPECT_FALSE(info.labelingInfo().contains(&mine));
  EXPECT_NE(info.renderer(), &my_renderer);
  EXPECT_EQ(mine.labelExpression(), QString());
  EXPECT_EQ(my_renderer.parent(), nullptr);
}

TEST(Labeling_info, placement_keywords_and_symbols)
{
  struct Case {
    LabelPlacement placement;
    const char* keyword;
  } cases[] = {
      {LabelPlacementPointAboveCenter, "wexoServerPointLabelPlacementAboveCenter"},
      {LabelPlacementPointCenterRight, "wexoServerPointLabelPlacementCenterRight"},
      {LabelPlacementLineAboveAfter, "wexoServerLinePlacementAboveAfter"},
      {LabelPlacementLineCenterEnd, "wexoServerLinePlacementCenterEnd"},
      {LabelPlacementPolygonAboveCenter, "wexoServerPolygonPlacementAlwaysHorizontal"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LabelingInfo::labelPlacementToString(c.placement), c.keyword);
    EXPECT_EQ(LabelingInfo::labelPlacementFromString(c.keyword), c.placement);
  }
  EXPECT_EQ(LabelingInfo::labelPlacementToString(LabelPlacementUnknown), "default");
  EXPECT_EQ(LabelingInfo::labelPlacementToString(static_cast<LabelPlacement>(-1)), "default");
  EXPECT_EQ(LabelingInfo::labelPlacementFromString("default"), LabelPlacementUnknown);

  LabelingInfo label;
  EXPECT_EQ(label.labelPlacement(), LabelPlacementUnknown);
  EXPECT_TRUE(std::isnan(label.minScale()));
  label.setSymbol(SimpleMarkerSymbol(Qt::red, 4));
  const QVariantMap written = map_of(label.toJson());
  EXPECT_EQ(written.keys(), (QStringList{"labelExpression", "labelPlacement", "maxScale", "minScale", "symbol",
                                         "useCodedValues", "where"}));
  EXPECT_EQ(written.value("symbol").toMap().value("type").toString(), "wexoSMS");
  LabelingInfo read;
  read.fromJson(label.toJson());
  EXPECT_EQ(read.symbol().type(), SymbolType::SimpleMarkerSymbol);
  // The clone's symbol is its own.
  std::unique_ptr<LabelingInfo> copy(label.clone(nullptr));
  EXPECT_NE(core_symbol_of(copy->symbol()), core_symbol_of(label.symbol()));
  EXPECT_EQ(SimpleMarkerSymbol(label.symbol()).color(), QColor(Qt::red));
}

} // namespace

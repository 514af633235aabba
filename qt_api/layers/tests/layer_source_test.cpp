// Sub-layer sources as the map service reads them: the members each kind
// writes, the kinds a "dataLayer" reads (letter case ignored there, not in
// a join), joins keeping each side, and a query table's spatial reference
// surviving a round trip; and the private objects behind the values.
#include "qt_api/json_conversion.h"
#include "qt_api/dynamic_layer_info.h"
#include "qt_api/image_service_parameters.h"
#include "qt_api/layer_source.h"

#include "image_service_parameters_impl.h"
#include "layer_info_impl.h"
#include "layer_source_impl.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;

QVariantMap map_of(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  return map;
}

TEST(Layer_source, members_each_kind_writes)
{
  LayerMapSource map_source(5, nullptr);
  EXPECT_EQ(map_of(map_source.toJson()), (QVariantMap{{"mapLayerId", 5}, {"type", "mapLayer"}}));
  EXPECT_EQ(LayerSource().toJson(), "");
  EXPECT_FALSE(LayerSource().toJson().isNull());
  EXPECT_TRUE(DataSource().toJson().isNull());
  TableDataSource table;
  EXPECT_EQ(map_of(table.toJson()),
            (QVariantMap{{"type", "table"}, {"dataSourceName", ""}, {"version", ""}, {"workspaceId", ""}}));
  QueryTableDataSource query;
  EXPECT_EQ(map_of(query.toJson()).value("geometryType").toString(), "");
  EXPECT_FALSE(map_of(query.toJson()).contains("spatialReference"));
}

TEST(Layer_source, data_layers_read_their_kind)
{
  LayerDataSource source;
  source.fromJson(R"({"type": "dataLayer", "dataSource": {"type": "Table", "workspaceId": "w",
                                                         "dataSourceName": "roads"}})");
  auto* table = qobject_cast<TableDataSource*>(source.dataSource());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->dataSourceName(), "roads");
  // An unknown kind drops the one set before.
  source.fromJson(R"({"type": "dataLayer", "dataSource": {"type": "view"}})");
  EXPECT_EQ(source.dataSource(), nullptr);
  // A missing one keeps it.
  RasterDataSource raster;
  source.setDataSource(&raster);
  source.fromJson(R"({"type": "dataLayer"})");
  EXPECT_EQ(source.dataSource(), &raster);
}

TEST(Layer_source, joins_keep_each_side)
{
  QObject owner;
  auto* left = new LayerMapSource(1, &owner);
  auto* table = new TableDataSource(&owner);
  table->setDataSourceName("right");
  auto* right = new LayerDataSource(&owner);
  right->setDataSource(table);
  JoinTableDataSource join;
  join.setLeftTableSource(left);
  join.setRightTableSource(right);
  join.setLeftTableKey("ID");
  join.setJoinType(JoinTableDataSourceJoinType::JoinTableDataSourceJoinTypeLeftOuter);

  JoinTableDataSource read;
  read.fromJson(join.toJson());
  ASSERT_NE(qobject_cast<LayerMapSource*>(read.leftTableSource()), nullptr);
  ASSERT_NE(qobject_cast<LayerDataSource*>(read.rightTableSource()), nullptr);
  EXPECT_EQ(static_cast<LayerMapSource*>(read.leftTableSource())->layerId(), 1);
  EXPECT_EQ(read.leftTableKey(), "ID");
  EXPECT_EQ(read.joinType(), JoinTableDataSourceJoinType::JoinTableDataSourceJoinTypeLeftOuter);

  // Another letter case of the kind keeps the side as it was.
  LayerSource* before = read.rightTableSource();
  read.fromJson(R"({"rightTableSource": {"type": "MapLayer", "mapLayerId": 3}})");
  EXPECT_EQ(read.rightTableSource(), before);
}

TEST(Layer_source, a_query_table_keeps_its_spatial_reference)
{
  QueryTableDataSource query;
  query.setQuery("SELECT * FROM parcels");
  query.setSpatialRef(SpatialReference(4326));
  query.setGeometryType(GeometryType::Polygon);
  QueryTableDataSource read;
  read.fromJson(query.toJson());
  EXPECT_EQ(read.spatialRef().wkid(), 4326);
  EXPECT_EQ(read.geometryType(), GeometryType::Polygon);
  EXPECT_EQ(read.query(), "SELECT * FROM parcels");
}

} // namespace

namespace {

// Each public value object keeps its data in a private object that is its
// Qt child; objects read from JSON or made by a clone hang off the private
// object of their reader, so deleting the public object frees them, and an
// adopted private object carries its values into the new public object.
TEST(Private_objects, own_what_they_read_and_clone)
{
  auto* data = new LayerDataSource;
  data->fromJson(R"({"type": "dataLayer", "dataSource": {"type": "table", "workspaceId": "w"}})");
  ASSERT_NE(data->dataSource(), nullptr);
  EXPECT_EQ(data->getImpl()->parent(), data);
  EXPECT_EQ(data->dataSource()->parent(), data->getImpl());

  QObject owner;
  LayerSource* copy = data->clone(&owner);
  auto* data_copy = qobject_cast<LayerDataSource*>(copy);
  ASSERT_NE(data_copy, nullptr);
  ASSERT_NE(data_copy->dataSource(), nullptr);
  EXPECT_NE(data_copy->dataSource(), data->dataSource());
  EXPECT_EQ(data_copy->dataSource()->parent(), data_copy->getImpl());

  QPointer<DataSource> read = data->dataSource();
  delete data;
  EXPECT_TRUE(read.isNull());

  auto* info = new DynamicLayerInfo(7, nullptr);
  info->fromJson(R"({"id": 7, "drawingInfo": {"showLabels": false}, "layerTimeOptions": {"useTime": false}})");
  ASSERT_NE(info->drawingInfo(), nullptr);
  ASSERT_NE(info->timeOptions(), nullptr);
  EXPECT_EQ(info->drawingInfo()->parent(), info->getImpl());
  EXPECT_EQ(info->layerSource()->parent(), info->getImpl());

  Layer_info_impl* impl = info->castImpl();
  info->getImpl()->setParent(nullptr);
  delete info; // the private object lives on and is adopted with its values
  DynamicLayerInfo adopted(static_cast<Dynamic_layer_info_impl*>(impl), nullptr);
  EXPECT_EQ(adopted.getImpl()->parent(), &adopted);
  EXPECT_EQ(adopted.layerId(), 7);
  ASSERT_NE(adopted.drawingInfo(), nullptr);
  EXPECT_FALSE(adopted.drawingInfo()->showLabels());

  MosaicRule rule;
  rule.setWhere("a > 1");
  ImageServiceParameters parameters;
  parameters.setMosaicRule(&rule);
  EXPECT_EQ(rule.getImpl()->parent(), &rule);
  EXPECT_EQ(parameters.mosaicRule(), &rule);
  EXPECT_TRUE(parameters.toString().contains("a > 1"));
}

} // namespace

// Whole numbers of layer and service descriptions and of feature sets (ids,
// counts, draw orders, transparencies): a number no int holds reads as none
// (0), as a member that is no number does, never as the int it wraps onto.
// Each is given 2^32 plus a small value, so a reader that wraps reads that
// value.
#include "qt_api/dynamic_layer_info.h"
#include "qt_api/feature_layer_info.h"
#include "qt_api/feature_service_info.h"
#include "qt_api/feature_set.h"
#include "qt_api/graphic.h"
#include "qt_api/image_service_info.h"
#include "qt_api/layer_legend_info.h"
#include "qt_api/layer_source.h"
#include "qt_api/map_service_info.h"
#include "qt_api/map_service_layer_info.h"
#include "qt_api/relationship.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Gavlin;

namespace {

const QString service_url = QStringLiteral("http://127.0.0.1:1/rest/services/World/MapServer");

int map_service(const char* json, const std::function<int(const MapServiceInfo&)>& get)
{
  MapServiceInfo info;
  info.fromJson(QString::fromUtf8(json), service_url);
  return get(info);
}

int feature_layer(const char* json, const std::function<int(const FeatureLayerInfo&)>& get)
{
  FeatureLayerInfo info;
  info.fromJson(QString::fromUtf8(json), service_url + "/0");
  return get(info);
}

int feature_set(const char* json, const std::function<int(const FeatureSet&)>& get)
{
  FeatureSet set;
  set.fromJson(QString::fromUtf8(json));
  return get(set);
}

} // namespace

TEST(Description_whole_numbers, beyond_an_int_read_as_none_not_wrapped)
{
  const auto first_layer_id = [](const MapServiceInfo& info) {
    return info.layers().isEmpty() ? -1 : info.layers().first()->layerId();
  };
  const auto first_sub_layer_id = [](const MapServiceInfo& info) {
    return info.layers().isEmpty() || info.layers().first()->subLayerIds().isEmpty()
               ? -1
               : info.layers().first()->subLayerIds().first();
  };
  const auto first_draw_order = [](const FeatureSet& set) {
    return set.graphics().isEmpty() ? -1 : set.graphics().first()->drawOrder();
  };
  const struct {
    const char* name;
    std::function<int()> read;
    int expected;
  } cases[] = {
      {"a map service layer's id",
       [&] { return map_service(R"({"layers": [{"id": 4294967301, "name": "A"}]})", first_layer_id); }, 0},
      {"a map service sub-layer's id",
       [&] { return map_service(R"({"layers": [{"id": 1, "subLayerIds": [4294967298.0]}]})", first_sub_layer_id); }, 0},
      {"a map service's record count",
       [] {
         return map_service(R"({"maxRecordCount": 4294968296})",
                            [](const MapServiceInfo& info) { return info.maximumRecordCount(); });
       },
       0},
      {"a feature layer's id",
       [] {
         return feature_layer(R"({"id": 4294967299})",
                              [](const FeatureLayerInfo& info) { return info.featureLayerId(); });
       },
       0},
      {"a feature layer's parent",
       [] {
         return feature_layer(R"({"id": 2, "parentLayerId": 4294967297.0})",
                              [](const FeatureLayerInfo& info) { return info.parentLayerId(); });
       },
       0},
      {"a feature service's record count",
       [] {
         FeatureServiceInfo info;
         info.fromJson(R"({"maxRecordCount": 4294968296})", service_url);
         return info.maximumRecordCount();
       },
       0},
      {"a feature set's count",
       [] { return feature_set(R"({"count": 4294967303})", [](const FeatureSet& set) { return set.count(); }); }, 0},
      {"a graphic's draw order",
       [&] {
         return feature_set(R"({"features": [{"attributes": {"A": 1}, "drawOrder": 4294967298}]})", first_draw_order);
       },
       0},
      {"a map layer source's id",
       [] {
         LayerMapSource source;
         source.fromJson(R"({"mapLayerId": 4294967298})");
         return source.layerId();
       },
       0},
      {"a dynamic layer's id",
       [] {
         LayerInfo info;
         info.fromJson(R"({"id": 4294967301})");
         return info.layerId();
       },
       0},
      {"a drawing's transparency, as the opacity in hundredths",
       [] {
         DrawingInfo info;
         info.fromJson(R"({"transparency": 4294967346})");
         return static_cast<int>(info.opacity() * 100.0f);
       },
       100},
      {"an image service's band count",
       [] {
         ImageServiceInfo info;
         info.fromJson(R"({"bandCount": 4294967299})", service_url);
         return info.bandCount();
       },
       0},
      {"a legend's layer id",
       [] {
         LayerLegendInfo info;
         info.fromJson(R"({"layerId": -4294967294.0})", service_url);
         return info.layerId();
       },
       0},
      {"a relationship's id",
       [] {
         Relationship relationship;
         relationship.fromJson(R"({"id": 4294967298, "relatedTableId": 3})", nullptr);
         return relationship.relationshipId();
       },
       0},
      {"a relationship's table",
       [] {
         Relationship relationship;
         relationship.fromJson(R"({"id": 1, "relatedTableId": 4294967299.0})", nullptr);
         return relationship.relatedTableId();
       },
       0},
      // Within an int every member reads as before.
      {"a map service layer's id in range",
       [&] { return map_service(R"({"layers": [{"id": 2147483647, "name": "A"}]})", first_layer_id); }, 2147483647},
      {"a feature set's count in range",
       [] { return feature_set(R"({"count": 7.0})", [](const FeatureSet& set) { return set.count(); }); }, 7},
      {"a graphic's draw order in range",
       [&] { return feature_set(R"({"features": [{"attributes": {"A": 1}, "drawOrder": -3}]})", first_draw_order); },
       -3},
      {"a drawing's transparency in range",
       [] {
         DrawingInfo info;
         info.fromJson(R"({"transparency": 50})");
         return static_cast<int>(info.opacity() * 100.0f);
       },
       50},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.read(), c.expected) << c.name;
}

// Whole-number members of service answers and descriptions (ids, codes,
// counts, generations): a number no int holds reads as the member's none,
// never as the int it wraps onto. Each member is given 2^32 plus a value
// that would mean something (a known error code, a well-known spatial
// reference, a real layer id), so a reader that wraps is caught reading it.
#include "qt_api/feature_edit_result.h"
#include "qt_api/layer_relationship.h"
#include "qt_api/layer_sync_info.h"
#include "qt_api/query.h"
#include "qt_api/query_related_records_parameters.h"
#include "qt_api/service_error.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/tile_info.h"
#include "qt_api/time_info.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Gavlin;

namespace {

// The member `get` reads from a record read from `json` (records of QObject
// kind cannot be returned).
template <typename Record, typename Get>
auto read_json(const char* json, Get get)
{
  Record record;
  record.fromJson(QString::fromUtf8(json));
  return get(record);
}

} // namespace

TEST(Whole_number_members, beyond_an_int_read_as_none_not_wrapped)
{
  const struct {
    const char* name;
    std::function<int()> read;
    int expected;
  } cases[] = {
      {"a sync layer's id",
       [] {
         return read_json<LayerSyncInfo>(R"({"id": 4294967298})", [](const LayerSyncInfo& r) { return r.layerId(); });
       },
       0},
      {"a sync layer's id as a double",
       [] {
         return read_json<LayerSyncInfo>(R"({"id": 4294967298.0})", [](const LayerSyncInfo& r) { return r.layerId(); });
       },
       0},
      {"a tile level",
       [] { return read_json<LOD>(R"({"level": 4294967299})", [](const LOD& r) { return r.level(); }); }, 0},
      {"tile rows",
       [] { return read_json<TileInfo>(R"({"rows": 4294967552})", [](const TileInfo& r) { return r.rows(); }); }, 0},
      {"tile columns",
       [] { return read_json<TileInfo>(R"({"cols": 1e10})", [](const TileInfo& r) { return r.cols(); }); }, 0},
      {"tile dpi",
       [] { return read_json<TileInfo>(R"({"dpi": 4294967392})", [](const TileInfo& r) { return r.dpi(); }); }, 0},
      {"a time offset",
       [] {
         return read_json<TimeOptions>(R"({"timeOffset": 4294967297})",
                                       [](const TimeOptions& r) { return r.timeOffset(); });
       },
       0},
      {"a time interval",
       [] {
         return read_json<TimeInfo>(R"({"timeInterval": -4294967295})",
                                    [](const TimeInfo& r) { return r.timeInterval(); });
       },
       0},
      {"a relationship's layer",
       [] {
         return read_json<LayerRelationship>(R"({"id": 4294967301, "relatedTableId": 7})",
                                             [](const LayerRelationship& r) { return r.layerId(); });
       },
       0},
      {"a relationship's table",
       [] {
         return read_json<LayerRelationship>(R"({"id": 1, "relatedTableId": 4294967303.0})",
                                             [](const LayerRelationship& r) { return r.relatedTableId(); });
       },
       0},
      {"an edit error's code",
       [] {
         return read_json<FeatureEditError>(R"({"code": 4294967496})",
                                            [](const FeatureEditError& r) { return r.code(); });
       },
       0},
      {"a service error's code",
       [] {
         return read_json<ServiceError>(R"({"error": {"code": 4294967794, "message": "m"}})",
                                        [](const ServiceError& r) { return r.code(); });
       },
       0},
      {"a related query's relationship",
       [] {
         return read_json<QueryRelatedRecordsParameters>(
             R"({"relationshipId": 4294967298})",
             [](const QueryRelatedRecordsParameters& r) { return r.relationshipId(); });
       },
       0},
      {"a query's precision",
       [] {
         return read_json<Query>(R"({"geometryPrecision": 1e300})",
                                 [](const Query& r) { return r.geometryPrecision(); });
       },
       0},
      {"a well-known id",
       [] {
         return read_json<SpatialReference>(R"({"wkid": 4294971622})",
                                            [](const SpatialReference& r) { return r.wkid(); });
       },
       -1}, // no reference, as a wkid of 0 gives
      // Within an int, every member reads as before.
      {"a sync layer's id in range",
       [] {
         return read_json<LayerSyncInfo>(R"({"id": 2147483647})", [](const LayerSyncInfo& r) { return r.layerId(); });
       },
       2147483647},
      {"a rounded tile level",
       [] { return read_json<LOD>(R"({"level": 2.5})", [](const LOD& r) { return r.level(); }); }, 3},
      {"a time offset in range",
       [] {
         return read_json<TimeOptions>(R"({"timeOffset": -2147483648})",
                                       [](const TimeOptions& r) { return r.timeOffset(); });
       },
       -2147483647 - 1},
      {"a truncated precision",
       [] {
         return read_json<Query>(R"({"geometryPrecision": -2.9})",
                                 [](const Query& r) { return r.geometryPrecision(); });
       },
       -2},
      {"a service error's code in range",
       [] {
         return read_json<ServiceError>(R"({"error": {"code": 498, "message": "m"}})",
                                        [](const ServiceError& r) { return r.code(); });
       },
       498},
      {"a well-known id in range",
       [] {
         return read_json<SpatialReference>(R"({"wkid": 4326})", [](const SpatialReference& r) { return r.wkid(); });
       },
       4326},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.read(), c.expected) << c.name;
  // The client generation is written back as read: 0, not what it wraps to.
  EXPECT_EQ(read_json<LayerSyncInfo>(R"({"id": 3, "clientGen": 4294967301})",
                                     [](const LayerSyncInfo& r) { return r.toJson(); }),
            QStringLiteral(R"({"clientGen":0,"id":3,"serverGen":0,"syncDirection":"bidirectional"})"));
}

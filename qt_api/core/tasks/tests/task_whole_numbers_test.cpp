// Whole numbers the identify, find and tile export tasks read from answers
// and saved parameters (layer ids, well-known ids, tolerances, qualities,
// levels): a number no int holds reads as none, as a missing member does,
// never as the int it wraps onto. Each is given 2^32 plus a value that
// would mean something (a real layer, a well-known reference, a quality),
// so a reader that wraps is caught reading that value.
#include "qt_api/export_tile_cache_parameters.h"
#include "qt_api/find_parameters.h"
#include "qt_api/find_result.h"
#include "qt_api/geometry/envelope.h"
#include "qt_api/identify_parameters.h"
#include "qt_api/identify_result.h"
#include "qt_api/spatial_reference.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Gavlin;

namespace {

// The member `get` reads from a record read from `json`; the results are
// objects that cannot be returned.
template <typename Record>
int read_json(const char* json, const std::function<int(const Record&)>& get)
{
  Record record;
  record.fromJson(QString::fromUtf8(json));
  return get(record);
}

int find_layer(const FindResult& r) { return r.layerId(); }
int identify_layer(const IdentifyResult& r) { return r.layerId(); }
int identify_wkid(const IdentifyParameters& p) { return p.mapExtent().spatialReference().wkid(); }
int identify_tolerance(const IdentifyParameters& p) { return p.tolerance(); }
int identify_precision(const IdentifyParameters& p) { return p.geometryPrecision(); }
int find_wkid(const FindParameters& p) { return p.outputSpatialRef().wkid(); }
int find_precision(const FindParameters& p) { return p.geometryPrecision(); }
int export_quality(const ExportTileCacheParameters& p) { return p.recompressionQuality(); }
int export_min_level(const ExportTileCacheParameters& p) { return p.minLevelOfDetail(); }
int export_max_level(const ExportTileCacheParameters& p) { return p.maxLevelOfDetail(); }

} // namespace

TEST(Task_whole_numbers, beyond_an_int_read_as_none_not_wrapped)
{
  const struct {
    const char* name;
    std::function<int()> read;
    int expected;
  } cases[] = {
      {"a found layer", [] { return read_json<FindResult>(R"({"layerId": 4294967298})", find_layer); }, 0},
      {"a found layer as a double", [] { return read_json<FindResult>(R"({"layerId": 4294967298.0})", find_layer); },
       0},
      {"an identified layer", [] { return read_json<IdentifyResult>(R"({"layerId": -4294967294})", identify_layer); },
       0},
      {"an identify reference",
       [] { return read_json<IdentifyParameters>(R"({"sr": 4294971622, "mapExtent": "0,0,1,1"})", identify_wkid); },
       -1},
      {"an identify tolerance",
       [] { return read_json<IdentifyParameters>(R"({"tolerance": 4294967301})", identify_tolerance); }, 0},
      {"an identify precision",
       [] { return read_json<IdentifyParameters>(R"({"geometryPrecision": 1e300})", identify_precision); }, 0},
      {"a find reference", [] { return read_json<FindParameters>(R"({"sr": 4294971622})", find_wkid); }, -1},
      {"a find precision",
       [] { return read_json<FindParameters>(R"({"geometryPrecision": 4294967299})", find_precision); }, 0},
      {"an export quality",
       [] { return read_json<ExportTileCacheParameters>(R"({"compressionQuality": 4294967371})", export_quality); }, 0},
      // A level range reaching beyond an int is left unset, as one with no
      // levels is.
      {"an export's first level",
       [] {
         return read_json<ExportTileCacheParameters>(R"({"exportBy": "levelId", "levels": "2;4294967298"})",
                                                     export_min_level);
       },
       -1},
      {"an export's last level",
       [] {
         return read_json<ExportTileCacheParameters>(R"({"exportBy": "levelId", "levels": "-3e9;4"})",
                                                     export_max_level);
       },
       -1},
      {"an export's level that is no number",
       [] {
         return read_json<ExportTileCacheParameters>(R"({"exportBy": "levelId", "levels": "nan;4"})", export_max_level);
       },
       -1},
      // Within an int every member reads as before: rounded where Qt rounds,
      // truncated where the levels always were.
      {"a found layer at the top", [] { return read_json<FindResult>(R"({"layerId": 2147483647})", find_layer); },
       2147483647},
      {"an identified layer at the bottom",
       [] { return read_json<IdentifyResult>(R"({"layerId": -2147483648})", identify_layer); }, -2147483647 - 1},
      {"an identify reference in range",
       [] { return read_json<IdentifyParameters>(R"({"sr": 4326, "mapExtent": "0,0,1,1"})", identify_wkid); }, 4326},
      {"a rounded tolerance", [] { return read_json<IdentifyParameters>(R"({"tolerance": 2.5})", identify_tolerance); },
       3},
      {"a find reference in range", [] { return read_json<FindParameters>(R"({"sr": 3857})", find_wkid); }, 3857},
      {"an export quality in range",
       [] { return read_json<ExportTileCacheParameters>(R"({"compressionQuality": 75})", export_quality); }, 75},
      {"a truncated first level",
       [] {
         return read_json<ExportTileCacheParameters>(R"({"exportBy": "levelId", "levels": "2147483647.9;2.9"})",
                                                     export_min_level);
       },
       2},
      {"a truncated last level",
       [] {
         return read_json<ExportTileCacheParameters>(R"({"exportBy": "levelId", "levels": "2147483647.9;2.9"})",
                                                     export_max_level);
       },
       2147483647},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.read(), c.expected) << c.name;
}

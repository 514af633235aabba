// A local geodatabase of many point wells for the local-table benchmarks,
// written by the feature cache as a download leaves it: the wells layer of
// the feature cache's test data, each row with a name, a kind, a depth, a
// status and a drilling date.
#pragma once

#include "gdal_c_api.h"

#include "map_renderer/feature_cache.h"

#include "common/json_parser.h"
#include "common/json_value.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace local_wells {

inline std::string read_text(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string layer_json()
{
  return read_text(GAVLIN_BENCH_FEATURE_CACHE_DATA "/wells_layer.json");
}

// One page of rows as a feature service answers a query.
inline std::string rows_json(int count)
{
  std::string out =
      R"({"objectIdFieldName":"OBJECTID","spatialReference":{"wkid":4326},"features":[)";
  char row[400];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(
        row, sizeof row,
        R"(%s{"attributes":{"OBJECTID":%d,"Name":"well %d","Kind":%d,"Depth":%.2f,"Status":%d,)"
        R"("Drilled":%lld,"GlobalID":"{11111111-2222-4333-8444-%012d}"},)"
        R"("geometry":{"x":%.4f,"y":%.4f}})",
        i > 1 ? "," : "", i, i, 1 + i % 3, 10 + (i % 997) * 0.25, 1 + i % 2,
        1577836800000LL + 86400000LL * (i % 1000), i, -179.5 + (i % 3590) * 0.1,
        -79.5 + (i / 3590 % 1590) * 0.1);
    out += row;
  }
  return out + "]}";
}

// The file with count wells (none for an empty table), made once per path.
inline std::string make_file(const std::string& path, int count)
{
  if (std::filesystem::exists(path))
    return path;
  using Wexo_ostrel::Map_renderer::Feature_cache;
  auto cache = Feature_cache::create(path, false);
  cache->insert_feature_source(std::make_shared<Wexo_ostrel::Common::JSON_object>(layer_json()), 0,
                               nullptr);
  if (count > 0) {
    Wexo_ostrel::Common::JSON_parser page(rows_json(count));
    cache->get_feature_sources().at(0)->import_rows(page, false);
  }
  return path;
}

inline std::string bench_folder()
{
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "gavlin_local_wells_bench";
  std::filesystem::create_directories(folder);
  return folder.string();
}

constexpr int well_count = 100000;

// The file both benchmarks read, made on first use.
inline const std::string& wells_file()
{
  static const std::string path =
      make_file(bench_folder() + "/wells_100000.geodatabase", well_count);
  return path;
}

#ifdef GAVLIN_BENCH_HAVE_GDAL
// The same file through GDAL's SQLite driver, quietly: GDAL cannot read
// the spatial index tables and says so. Null when the table does not open.
inline GDALDatasetH open_wells_with_gdal(OGRLayerH& layer)
{
  wells_file();
  GDALAllRegister();
  CPLSetErrorHandler(CPLQuietErrorHandler);
  const char* const drivers[] = {"SQLite", nullptr};
  GDALDatasetH dataset =
      GDALOpenEx(wells_file().c_str(), gdal_of_vector, drivers, nullptr, nullptr);
  layer = dataset ? GDALDatasetGetLayerByName(dataset, "Wells") : nullptr;
  if (layer == nullptr && dataset != nullptr) {
    GDALClose(dataset);
    dataset = nullptr;
  }
  return dataset;
}
#endif

} // namespace local_wells

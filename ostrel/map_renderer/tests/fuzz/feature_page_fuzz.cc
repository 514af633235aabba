// Fuzz target: text read as a page of features a feature service answers a
// query with, imported into a point layer of a cache in memory whose fields
// are of every kind a page's attributes are converted to. The page is
// imported once as new rows and once replacing them, inside a bulk
// transaction that is then rolled back, so that no input depends on the
// rows of another and the cache is made only once.
#include "map_renderer/feature_cache.h"

#include "common/json_parser.h"
#include "common/json_value.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

using namespace Wexo_ostrel;

namespace {

const char* const layer_json = R"({"id": 0, "name": "Wells", "type": "Feature Layer",
 "geometryType": "wexoGeometryPoint", "capabilities": "Create,Query,Update,Delete,Editing",
 "objectIdField": "OBJECTID", "typeIdField": "Kind",
 "extent": {"xmin": 0, "ymin": 0, "xmax": 100, "ymax": 100, "spatialReference": {"wkid": 4326}},
 "fields": [
  {"name": "OBJECTID", "alias": "OBJECTID", "type": "wexoFieldTypeOID", "nullable": false, "editable": false},
  {"name": "Name", "alias": "Name", "type": "wexoFieldTypeString", "length": 40, "nullable": true, "editable": true},
  {"name": "Kind", "alias": "Kind", "type": "wexoFieldTypeSmallInteger", "nullable": true, "editable": true},
  {"name": "Count", "alias": "Count", "type": "wexoFieldTypeInteger", "nullable": true, "editable": true},
  {"name": "Depth", "alias": "Depth", "type": "wexoFieldTypeDouble", "nullable": true, "editable": true},
  {"name": "Level", "alias": "Level", "type": "wexoFieldTypeSingle", "nullable": true, "editable": true},
  {"name": "Drilled", "alias": "Drilled", "type": "wexoFieldTypeDate", "nullable": true, "editable": true},
  {"name": "Owner", "alias": "Owner", "type": "wexoFieldTypeGUID", "nullable": true, "editable": true},
  {"name": "Photo", "alias": "Photo", "type": "wexoFieldTypeBlob", "nullable": true, "editable": true},
  {"name": "GlobalID", "alias": "GlobalID", "type": "wexoFieldTypeGlobalID", "nullable": false, "editable": false},
  {"name": "Shape", "alias": "Shape", "type": "wexoFieldTypeGeometry"}]})";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const auto cache = [] {
    auto made = Map_renderer::Feature_cache::create();
    made->insert_feature_source(std::make_shared<Common::JSON_object>(layer_json), 0, nullptr);
    return made;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto source = cache->get_feature_sources().at(0);
  Map_renderer::Feature_cache::Transaction transaction(cache);
  for (const bool replace : {false, true}) {
    try {
      Common::JSON_parser parser(text);
      source->import_rows(parser, replace);
    } catch (const std::exception&) {
    }
  }
  return 0;
}

// Fuzz target: text read as each of a tile cache's description files, which
// come from the user's device with the cache: flattened as conf.xml and
// conf.cdi are and read for the tiling scheme and extent, and read as a
// package's service description.
#include "map_renderer/tiles/cache_description.h"
#include "map_renderer/tiles/xml_string_reader.h"

#include <cstdint>
#include <exception>
#include <string>

using namespace Wexo_ostrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  Map_renderer::Property_set set;
  Map_renderer::Xml_string_reader().parse_xml(text, set);
  Map_renderer::Cache_description description;
  Map_renderer::read_cache_configuration(set, description);
  Map_renderer::read_cache_extent(set, description);
  (void)description.bundle_level(0);
  try {
    Map_renderer::parse_service_description(text, description);
  } catch (const std::exception&) {
  }
  return 0;
}

// What a local tile cache says about itself, read from its files before any
// tile is drawn: the tiling scheme and spatial reference of conf.xml, the
// full extent of conf.cdi and, for a tile package, the initial extent, scale
// range, legend and thumbnail of its service description. The local cache
// tile layer copies these into its tiling information; keeping them apart
// from the layer lets them be read and checked on their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "map_renderer/property_set.h"
#include "map_renderer/tiles/stream_provider.h"

namespace Wexo_ostrel {
namespace Map_renderer {

struct Cache_level {
  // The level's number in the cache files; its bundles lie in "L%02d" of it.
  int level_id = 0;
  double scale = 0;
  double resolution = 0;
  double inverse_resolution = 0;
  double tile_map_width = 0;
  double tile_map_height = 0;
};

struct Cache_description {
  int tile_width = 0;
  int tile_height = 0;
  double inverse_tile_width = 0;
  double inverse_tile_height = 0;
  int dpi = 0;
  int packet_size = 0;
  double origin_x = 0;
  double origin_y = 0;
  // Coarsest first, whatever order the file lists them in; a level the
  // file repeats (LevelID and resolution alike) is here once.
  std::vector<Cache_level> lods;
  std::string tile_format; // ".jpg" or ".png"

  // The spatial reference as written: a WKID when the file has one, else
  // the WKT. The layer makes the reference from it.
  bool has_spatial_reference = false;
  int wkid = 0;
  std::string wkt;

  double full_xmin = 0, full_ymin = 0, full_xmax = 0, full_ymax = 0;

  // From a package's mapserver.json and thumbnail.png.
  bool has_initial_extent = false;
  double initial_xmin = 0, initial_ymin = 0, initial_xmax = 0, initial_ymax = 0;
  bool has_scale_range = false;
  double min_scale = 0; // the larger denominator once both are set
  double max_scale = 0;
  std::string legend_json;
  std::vector<std::uint8_t> thumbnail_png;

  // The folder level of the bundles of a tile key's level (its position in
  // lods), -1 outside the list.
  int bundle_level(int position) const;
};

// Throws Invalid_argument_exception "Path is empty!" for an empty path and
// the stream provider's errors for a package that cannot be used.
std::unique_ptr<Tile_cache_stream_provider> open_tile_cache(const std::string& path);

// Reads conf.xml, conf.cdi and a package's extras through the provider.
// Throws Internal_error_exception "Error reading cache configuration!" or
// "Error reading cache extent!" (component 11); a malformed mapserver.json
// throws the JSON parser's exception. What was read before a failure stays.
void read_cache_description(const Tile_cache_stream_provider& provider, Cache_description& out);

// The steps on their own, for flattened conf.xml and conf.cdi keys and the
// text of mapserver.json. A configuration without a PacketSize of 1 or more,
// or giving one LevelID to levels of different resolutions, is refused.
bool read_cache_configuration(const Property_set& conf, Cache_description& out);
bool read_cache_extent(const Property_set& cdi, Cache_description& out);
void parse_service_description(const std::string& json, Cache_description& out);

} // namespace Map_renderer
} // namespace Wexo_ostrel

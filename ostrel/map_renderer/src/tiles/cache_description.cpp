// Reading a cache's description files into a Cache_description. The files
// come from the user's device, so sizes that would make the tiling scheme
// meaningless (tiles of no pixels, levels of no or an infinite resolution)
// are refused as a configuration error instead of being stored as infinite
// reciprocals. So is what would leave the layer loaded yet drawing nothing
// or the wrong tiles: no packet size to name the bundles by, one LevelID
// (one folder of bundles) for levels of different resolutions.
#include "map_renderer/tiles/cache_description.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "common/exception.h"
#include "common/json_parser.h"
#include "common/string_utils.h"
#include "map_renderer/tiles/xml_string_reader.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Common::JSON_parser;

const std::string tile_cache_info = "/CacheInfo/TileCacheInfo/";
const std::string lod_prefix = "/CacheInfo/TileCacheInfo/LODInfos/LODInfo/";

bool equals_ignoring_case(const std::string& a, const char* b)
{
  return a.size() == std::char_traits<char>::length(b) &&
         Common::String_utils::compare(a, 0, a.size(), b, true) == 0;
}

// read says whether the file was read; found, whether it was there at all
// (found but not read: unreadable or larger than a description may be).
Property_set parse_xml_file(const Tile_cache_stream_provider& provider, const std::string& name,
                            bool& read, bool* found = nullptr)
{
  Property_set set;
  std::vector<std::uint8_t> bytes;
  // Bounded before anything is read: a package may hold a description of
  // any size, and a huge one would be read whole only to be refused.
  const auto stream = provider.open_file(name);
  if (found)
    *found = static_cast<bool>(stream);
  read = stream && read_whole_stream(*stream, bytes, max_description_file_bytes);
  if (read) {
    std::string text(bytes.begin(), bytes.end());
    text.resize(std::min(text.size(), text.find('\0')));
    // A stop in the middle keeps the keys before it, which is what is used.
    Xml_string_reader().parse_xml(text, set);
  }
  return set;
}

bool read_spatial_reference(const std::string& prefix, const Property_set& set,
                            Cache_description& out)
{
  if (set.exists(prefix + "WKID")) {
    out.wkid = set.property(prefix + "WKID").value_as_int32();
    out.wkt.clear();
  } else {
    const std::string wkt = set.property(prefix + "WKT").value_as_string();
    if (wkt.empty())
      return false;
    out.wkid = 0;
    out.wkt = wkt;
  }
  out.has_spatial_reference = true;
  return true;
}

bool read_level(const std::string& prefix, const Property_set& set, Cache_description& out,
                bool& usable)
{
  if (!set.exists(prefix + "LevelID"))
    return false;
  Cache_level level;
  level.level_id = set.property(prefix + "LevelID").value_as_int32();
  level.scale = set.property(prefix + "scale").value_as_double();
  level.resolution = set.property(prefix + "Resolution").value_as_double();
  if (level.resolution > 0 && std::isfinite(level.resolution))
    level.inverse_resolution = 1.0 / level.resolution;
  else
    usable = false;
  level.tile_map_width = out.tile_width * level.resolution;
  level.tile_map_height = out.tile_height * level.resolution;
  out.lods.push_back(level);
  return true;
}

// A LevelID names the folder a level's bundles lie in, and a bundle holds
// tiles of one resolution: two levels of one LevelID at different
// resolutions would draw one's tiles at the other's size. Which of them the
// bundles were made for is unknown, so the file is refused. A level written
// twice alike adds nothing and is kept once, the first.
bool drop_repeated_levels(std::vector<Cache_level>& lods, std::string* why)
{
  // By LevelID, the resolution of its first level: a file may list very
  // many levels, so each is looked up rather than compared with every other.
  std::map<int, double> first;
  std::vector<Cache_level> kept;
  kept.reserve(lods.size());
  for (const Cache_level& level : lods) {
    const auto seen = first.emplace(level.level_id, level.resolution);
    if (seen.second) {
      kept.push_back(level);
    } else if (seen.first->second != level.resolution) {
      if (why)
        *why = " (conf.xml gives LevelID " + std::to_string(level.level_id) +
               " to levels of different resolutions)";
      return false;
    }
  }
  lods = std::move(kept);
  return true;
}

bool read_levels(const Property_set& set, Cache_description& out, std::string* why)
{
  out.lods.clear();
  bool usable = true;
  // One LODInfo element has keys without an index; several are numbered.
  if (!read_level(lod_prefix, set, out, usable))
    while (read_level(lod_prefix + std::to_string(out.lods.size()) + "/", set, out, usable)) {
    }
  // Before the sort: a refused file leaves its levels as it lists them.
  if (usable && !drop_repeated_levels(out.lods, why))
    return false;
  // Levels are used coarsest first: the level choice walks them in that
  // order, the coarsest bounds how far out tiles are drawn and each level's
  // stand-in is the one before it. A file listing them in another order is
  // read in that one; each keeps its LevelID, which names its bundles.
  if (usable)
    std::stable_sort(
        out.lods.begin(), out.lods.end(),
        [](const Cache_level& a, const Cache_level& b) { return a.resolution > b.resolution; });
  return !out.lods.empty() && usable;
}

// Whether the text at the parser's current token starts with name (quotes
// included, letter case ignored); a rest shorter than the name is no match.
bool text_is(const std::string& text, std::size_t at, const char* name)
{
  const std::size_t n = std::char_traits<char>::length(name);
  return at <= text.size() && text.size() - at >= n &&
         Common::String_utils::compare(text, at, n, name, true) == 0;
}

bool is_number(Common::JSON_iterator::JSON_token t)
{
  return t == JSON_parser::value_double || t == JSON_parser::value_int32 ||
         t == JSON_parser::value_int64;
}

bool token_is(const std::string& text, const JSON_parser& parser, const char* name)
{
  return text_is(text, parser.current_token_start_index(), name);
}

void skip_value(JSON_parser& parser)
{
  const auto t = parser.current_token();
  if (t == JSON_parser::start_object || t == JSON_parser::start_array)
    parser.skip_children();
}

// Walks the fields of the object the parser stands in, to its end. For each
// field on_field (position of the name's quote, value token) reads the value
// and returns true, or returns false to have it skipped.
template <typename On_field>
void for_each_field(JSON_parser& parser, On_field on_field)
{
  for (auto t = parser.next_token(); t != JSON_parser::end_object && t != JSON_parser::no_token;
       t = parser.next_token()) {
    if (t != JSON_parser::field_name)
      continue;
    const std::size_t name_at = parser.current_token_start_index();
    const auto value = parser.next_token();
    if (!on_field(name_at, value))
      skip_value(parser);
  }
}

// The object or array at the source's token as a parser of its own: the
// source moves to the matching end, the target stands on the first token.
void get_object_parser(JSON_parser& source, JSON_parser& target, std::string& text)
{
  const std::size_t start = source.current_token_start_index();
  source.skip_children();
  const std::size_t end = source.current_token_start_index();
  text = source.JSON_string().substr(start, end - start + 1);
  target.reset_parser(text);
  if (target.current_token() == JSON_parser::no_token)
    target.next_token();
}

void read_initial_extent(JSON_parser& parser, Cache_description& out)
{
  std::string text;
  JSON_parser extent;
  get_object_parser(parser, extent, text);
  double values[4] = {0, 0, 0, 0};
  const char* names[4] = {"\"xmin", "\"ymin", "\"xmax", "\"ymax"};
  for_each_field(extent, [&](std::size_t name_at, Common::JSON_iterator::JSON_token value) {
    for (int i = 0; i < 4; ++i)
      if (text_is(text, name_at, names[i]) && is_number(value)) {
        values[i] = extent.current_double_value();
        return true;
      }
    return false;
  });
  out.initial_xmin = std::min(values[0], values[2]);
  out.initial_xmax = std::max(values[0], values[2]);
  out.initial_ymin = std::min(values[1], values[3]);
  out.initial_ymax = std::max(values[1], values[3]);
  out.has_initial_extent = true;
}

void read_contents(const std::string& text, JSON_parser& parser, Cache_description& out,
                   double& min_scale, double& max_scale)
{
  for_each_field(parser, [&](std::size_t name_at, Common::JSON_iterator::JSON_token value) {
    if (text_is(text, name_at, "\"initialExtent\"") && value == JSON_parser::start_object)
      read_initial_extent(parser, out);
    else if (text_is(text, name_at, "\"minScale\"") && is_number(value))
      min_scale = parser.current_double_value();
    else if (text_is(text, name_at, "\"maxScale\"") && is_number(value))
      max_scale = parser.current_double_value();
    else
      return false;
    return true;
  });
}

void read_resources(JSON_parser& parser, Cache_description& out)
{
  for (auto t = parser.next_token(); t != JSON_parser::end_array && t != JSON_parser::no_token;
       t = parser.next_token()) {
    if (t != JSON_parser::start_object) {
      skip_value(parser);
      continue;
    }
    std::string text;
    JSON_parser resource;
    get_object_parser(parser, resource, text);
    if (resource.next_token() != JSON_parser::field_name || !token_is(text, resource, "\"name\"") ||
        resource.next_token() != JSON_parser::value_string ||
        !token_is(text, resource, "\"legend\"") ||
        resource.next_token() != JSON_parser::field_name ||
        resource.next_token() != JSON_parser::start_object)
      continue;
    std::string legend_text;
    JSON_parser legend;
    get_object_parser(resource, legend, legend_text);
    out.legend_json = legend_text;
  }
}

bool read_configuration(const Property_set& conf, Cache_description& out, std::string* why);
bool read_extent(const Property_set& cdi, Cache_description& out);

} // namespace

int Cache_description::bundle_level(int position) const
{
  return position >= 0 && static_cast<std::size_t>(position) < lods.size()
             ? lods[static_cast<std::size_t>(position)].level_id
             : -1;
}

namespace {

// why, when given, receives what made the configuration unusable where the
// general "no usable tiling scheme" would not tell the user what to mend,
// in the form the errors append.
bool try_read_configuration(const Property_set& conf, Cache_description& out, std::string* why)
{
  // Text that is no number makes the conversions throw; for the cache that
  // is a configuration it cannot use, not another kind of failure.
  try {
    return read_configuration(conf, out, why);
  } catch (const std::runtime_error&) {
    return false;
  }
}

} // namespace

bool read_cache_configuration(const Property_set& conf, Cache_description& out)
{
  return try_read_configuration(conf, out, nullptr);
}

bool read_cache_extent(const Property_set& cdi, Cache_description& out)
{
  try {
    return read_extent(cdi, out);
  } catch (const std::runtime_error&) {
    return false;
  }
}

namespace {

bool read_configuration(const Property_set& conf, Cache_description& out, std::string* why)
{
  out.tile_width = conf.property(tile_cache_info + "TileCols").value_as_int32();
  out.tile_height = conf.property(tile_cache_info + "TileRows").value_as_int32();
  out.dpi = conf.property(tile_cache_info + "DPI").value_as_int32();
  if (out.tile_width <= 0 || out.tile_height <= 0)
    return false;
  out.inverse_tile_width = 1.0 / out.tile_width;
  out.inverse_tile_height = 1.0 / out.tile_height;
  if (!read_spatial_reference(tile_cache_info + "SpatialReference/", conf, out))
    return false;
  out.origin_x = conf.property(tile_cache_info + "TileOrigin/x").value_as_double();
  out.origin_y = conf.property(tile_cache_info + "TileOrigin/y").value_as_double();
  if (!read_levels(conf, out, why))
    return false;
  const bool jpeg = equals_ignoring_case(
      conf.property("/CacheInfo/TileImageInfo/CacheTileFormat").value_as_string(), "JPEG");
  out.tile_format = jpeg ? ".jpg" : ".png";
  // Only compact caches are read: a cache of one file per tile is refused.
  if (!equals_ignoring_case(
          conf.property("/CacheInfo/CacheStorageInfo/StorageFormat").value_as_string(),
          "wexoMapCacheStorageModeCompact"))
    return false;
  // A bundle's file name comes from the packet size alone (its header is
  // read only once the file is found), so without one of 1 or more the
  // layer would load and never find a tile. Set before the reading, which
  // throws on text that is no number.
  if (why)
    *why = " (conf.xml has no PacketSize of 1 or more)";
  out.packet_size = conf.property("/CacheInfo/CacheStorageInfo/PacketSize").value_as_int32();
  if (out.packet_size < 1)
    return false;
  if (why)
    why->clear();
  return true;
}

bool read_extent(const Property_set& cdi, Cache_description& out)
{
  if (!out.has_spatial_reference &&
      !read_spatial_reference("/EnvelopeN/SpatialReference/", cdi, out))
    return false;
  const double x0 = cdi.property("/EnvelopeN/XMin").value_as_double();
  const double y0 = cdi.property("/EnvelopeN/YMin").value_as_double();
  const double x1 = cdi.property("/EnvelopeN/XMax").value_as_double();
  const double y1 = cdi.property("/EnvelopeN/YMax").value_as_double();
  out.full_xmin = std::min(x0, x1);
  out.full_xmax = std::max(x0, x1);
  out.full_ymin = std::min(y0, y1);
  out.full_ymax = std::max(y0, y1);
  return true;
}

} // namespace

void parse_service_description(const std::string& json, Cache_description& out)
{
  const std::string text = json.substr(0, json.find('\0'));
  JSON_parser parser(text);
  if (parser.next_token() != JSON_parser::start_object)
    return;
  double min_scale = 0;
  double max_scale = 0;
  for_each_field(parser, [&](std::size_t name_at, Common::JSON_iterator::JSON_token value) {
    if (text_is(text, name_at, "\"contents\"") && value == JSON_parser::start_object)
      read_contents(text, parser, out, min_scale, max_scale);
    else if (text_is(text, name_at, "\"resources\"") && value == JSON_parser::start_array)
      read_resources(parser, out);
    else
      return false;
    return true;
  });
  // Scale denominators: the minimum scale is the more zoomed-out, larger one.
  if (min_scale != 0 && max_scale != 0 && max_scale > min_scale)
    std::swap(min_scale, max_scale);
  out.min_scale = min_scale;
  out.max_scale = max_scale;
  out.has_scale_range = true;
}

std::unique_ptr<Tile_cache_stream_provider> open_tile_cache(const std::string& path)
{
  if (path.empty())
    throw Common::Invalid_argument_exception("Path is empty!", Common::component_map_renderer);
  return std::make_unique<Tile_cache_stream_provider>(path);
}

void read_cache_description(const Tile_cache_stream_provider& provider, Cache_description& out)
{
  std::vector<std::uint8_t> bytes;
  if (provider.read_service_description(bytes))
    parse_service_description(std::string(bytes.begin(), bytes.end()), out);
  if (provider.read_thumbnail(bytes))
    out.thumbnail_png = bytes;
  bool read = false;
  bool found = false;
  const Property_set conf = parse_xml_file(provider, "conf.xml", read, &found);
  // The message stays the one callers know; the detail says what was wrong.
  if (!read)
    throw Common::Internal_error_exception("Error reading cache configuration!",
                                           found ? " (conf.xml is unreadable or larger than 16 MiB)"
                                                 : " (conf.xml is missing or unreadable)",
                                           Common::component_map_renderer);
  std::string why;
  if (!try_read_configuration(conf, out, &why)) {
    const std::string format =
        conf.property("/CacheInfo/CacheStorageInfo/StorageFormat").value_as_string();
    if (!equals_ignoring_case(format, "wexoMapCacheStorageModeCompact")) {
      const std::string detail =
          " (storage format \"" + format + "\" is not supported: only compact caches are read)";
      throw Common::Internal_error_exception("Error reading cache configuration!", detail.c_str(),
                                             Common::component_map_renderer);
    }
    if (why.empty())
      why = " (conf.xml holds no usable tiling scheme)";
    throw Common::Internal_error_exception("Error reading cache configuration!", why.c_str(),
                                           Common::component_map_renderer);
  }
  const Property_set cdi = parse_xml_file(provider, "conf.cdi", read);
  if (!read)
    throw Common::Internal_error_exception("Error reading cache extent!",
                                           " (conf.cdi is missing or unreadable)",
                                           Common::component_map_renderer);
  if (!read_cache_extent(cdi, out))
    throw Common::Internal_error_exception("Error reading cache extent!",
                                           " (conf.cdi holds no usable extent)",
                                           Common::component_map_renderer);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel

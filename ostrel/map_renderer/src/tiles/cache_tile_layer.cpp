// The local cache tile layer: initialisation copies a cache's description
// into the tiling scheme and the layer; requests read bundles under one
// lock and decode outside it, so tiles decode in parallel.
#include "map_renderer/cache_tile_layer.h"

#include "common/exception.h"
#include "hal/image_argb_32.h"
#include "map_renderer/spatial_reference_factory.h"
#include "map_renderer/tiles/cache_description.h"
#include "platform/sk_bitmap.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

constexpr int component = 11;

// When the description holds both a WKT text and a WKID, the text wins and the number is ignored.
// A null result makes initialize throw, so a cache without a spatial reference is never opened as
// a layer.
std::shared_ptr<Spatial_reference> make_spatial_reference(const Cache_description& d)
{
  if (!d.has_spatial_reference)
    return nullptr;
  if (d.wkt.empty())
    return Spatial_reference_factory::create(d.wkid);
  return Spatial_reference_factory::create(d.wkt.c_str());
}

} // namespace

std::shared_ptr<Cache_tile_layer>
Cache_tile_layer::create(std::shared_ptr<Spatial_reference_status_callback> callback)
{
  return std::make_shared<Cache_tile_layer>(Private_key{}, std::move(callback));
}

Cache_tile_layer::Cache_tile_layer(Private_key,
                                   std::shared_ptr<Spatial_reference_status_callback> callback)
    : Tile_layer(std::move(callback), Type::cache_tile)
{
  set_defer_while_moving(false);
}

Cache_tile_layer::~Cache_tile_layer() = default;

// The flag raised at the end is what lets requests through. If any step throws, the flag is not
// set here, and process_tile_request_ answers no_image instead of reading a half-filled scheme.
void Cache_tile_layer::initialize(const std::string& path)
{
  throw_if_initialized_();
  if (path.empty())
    throw Common::Invalid_argument_exception("Path is empty!", component);
  std::lock_guard<std::mutex> lock(m_tiling_mutex);
  m_stream_provider = open_tile_cache(path);

  Cache_description d;
  read_cache_description(*m_stream_provider, d);
  // This is checked before the tiling scheme is touched, so a cache that fails here leaves
  // m_cache_info as it was.
  auto sr = make_spatial_reference(d);
  if (!sr)
    throw Common::Internal_error_exception("Error reading cache configuration!", component);

  Scache_info& info = m_cache_info;
  info.set_tile_size(d.tile_width, d.tile_height);
  info.m_dpi = d.dpi;
  info.m_packet_size = d.packet_size;
  info.m_origin = {d.origin_x, d.origin_y};
  info.m_tile_format = d.tile_format;
  // Levels are appended below, so a second attempt after a failed one would otherwise list them
  // twice.
  info.m_lods.clear();
  for (const Cache_level& l : d.lods) {
    Slod s;
    // The number comes from the cache and need not equal the position in the list. With levels
    // numbered 3, 4 and 5, a request for level 1 reads the tiles of level 4.
    s.m_level = l.level_id;
    s.m_scale = l.scale;
    s.m_resolution_x = s.m_resolution_y = l.resolution;
    s.m_inverse_resolution = l.inverse_resolution;
    s.m_tile_map_width = l.tile_map_width;
    s.m_tile_map_height = l.tile_map_height;
    info.m_lods.push_back(s);
  }
  info.m_full_extent.set_coords(d.full_xmin, d.full_ymin, d.full_xmax, d.full_ymax);
  set_spatial_reference_(sr, nullptr);

  if (d.has_initial_extent) {
    Geometry::Envelope_2D e(d.initial_xmin, d.initial_ymin, d.initial_xmax, d.initial_ymax);
    e.normalize();
    set_initial_extent(e);
  }
  if (d.has_scale_range) {
    set_maximum_scale(d.max_scale);
    set_minimum_scale(d.min_scale);
  }
  if (!d.legend_json.empty())
    set_legend_json(d.legend_json);
  // The thumbnail is optional: bytes that give no image are skipped, and initialisation goes on.
  if (!d.thumbnail_png.empty()) {
    auto image = HAL::Image_ARGB_32::create(d.thumbnail_png.data(),
                                            static_cast<unsigned>(d.thumbnail_png.size()));
    if (image && image->has_data())
      set_thumbnail(image);
  }

  m_tile_reader =
      std::make_unique<Tile_reader>(m_stream_provider->append_path("_alllayers"), d.packet_size);
  // This must stay last. Requests read the level list and the reader without the tiling mutex,
  // relying on both being complete once the flag is set.
  set_initialized_(true);
}

// Each outcome except a cancellation sets a state and goes to the base class. A cancelled request
// returns with its state unchanged and is not passed on.
void Cache_tile_layer::process_tile_request_(const std::shared_ptr<Tile_request>& request)
{
  // The reader is made once, before the layer is marked initialised.
  if (!is_initialized() || !m_tile_reader) {
    request->m_state = Tile_request::no_image;
    Tile_layer::process_tile_request_(request);
    return;
  }
  if (request->m_cancelled)
    return;
  std::vector<std::uint8_t> bytes;
  bool found = false;
  {
    std::lock_guard<std::mutex> lock(m_reader_mutex);
    // The wait for the lock may be long while other tiles are read, so a request cancelled
    // meanwhile is dropped before it costs a read.
    if (request->m_cancelled)
      return;
    // A key's level is its position in the level list; the bundles lie
    // under the level's number in the cache files. The list is fixed once
    // the layer is initialised.
    const Tile_key& k = request->m_key;
    const auto& lods = m_cache_info.m_lods;
    // The range test comes first and short-circuits, so a level outside the list is a plain miss
    // and never indexes it.
    found = k.m_level >= 0 && std::size_t(k.m_level) < lods.size() &&
            m_tile_reader->get_tile(bytes, lods[std::size_t(k.m_level)].m_level, k.m_row,
                                    k.m_wrap_column);
  }
  if (found) {
    // Bytes that were found but do not decode end as no_image, just like a missing tile.
    request->m_bitmap = decode_bitmap_(bytes.data(), static_cast<int>(bytes.size()));
    request->m_state = request->m_bitmap ? Tile_request::delivered : Tile_request::no_image;
  } else {
    request->m_state = Tile_request::no_image;
  }
  Tile_layer::process_tile_request_(request);
}

void Cache_tile_layer::on_unbind_from_map_()
{
  Tile_layer::on_unbind_from_map_();
  if (is_initialized() && m_tile_reader) {
    // The lock keeps the file from being closed in the middle of another thread's get_tile.
    std::lock_guard<std::mutex> lock(m_reader_mutex);
    m_tile_reader->close_vfile();
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel

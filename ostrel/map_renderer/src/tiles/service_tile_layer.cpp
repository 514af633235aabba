// The service tile layer: requests go to the SQLite cache first, then to
// the host; answers are decoded, cached and handed to the tile layer. The
// SQL is built from level numbers only; tile keys and bytes are bound.
#include "map_renderer/service_tile_layer.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <new>

#include "common/exception.h"
#include "common/file_stream.h"
#include "platform/sk_bitmap.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

constexpr int component = 11;
// Select statements sit in the statement cache beside the inserts.
constexpr std::int32_t select_key_offset = 0x40000000;
constexpr std::int32_t delete_key_offset = 0x20000000;

std::string table_name(std::int32_t level)
{
  return "lod_" + std::to_string(level);
}

} // namespace

std::shared_ptr<Service_tile_layer>
Service_tile_layer::create(std::shared_ptr<Spatial_reference_status_callback> status,
                           std::shared_ptr<Tile_request_callback> callback)
{
  try {
    return std::make_shared<Service_tile_layer>(Private_key{}, std::move(status),
                                                std::move(callback));
  } catch (const std::bad_alloc&) {
    throw Common::Out_of_range_exception("Out of mermory.", component);
  }
}

Service_tile_layer::Service_tile_layer(Private_key,
                                       std::shared_ptr<Spatial_reference_status_callback> status,
                                       std::shared_ptr<Tile_request_callback> callback)
    : Tile_layer(std::move(status), Type::service_tile),
      m_tile_request_callback(std::move(callback))
{
}

Service_tile_layer::~Service_tile_layer()
{
  // Nothing is cancelled with the host: the layer is gone, and so is any
  // interest in its answers.
  {
    std::lock_guard<std::mutex> lock(m_pending_mutex);
    m_pending_requests.clear();
  }
  m_tile_request_callback.reset();
  std::lock_guard<std::mutex> lock(m_cache_mutex);
  m_cache.reset();
}

bool Service_tile_layer::initialize(std::shared_ptr<Spatial_reference> spatial_reference,
                                    const Geometry::Point_2D& origin,
                                    const Geometry::Envelope_2D& full_extent, const double* scales,
                                    const double* resolutions, std::int32_t level_count,
                                    std::int32_t dpi, std::int32_t tile_width,
                                    std::int32_t tile_height)
{
  throw_if_initialized_();
  if (!spatial_reference)
    return false;
  set_spatial_reference_(std::move(spatial_reference), nullptr);
  if (!scales || !resolutions || level_count <= 0 || dpi <= 0 || tile_width <= 0 ||
      tile_height <= 0)
    return false;
  // A resolution of 0, below 0 or not finite has no usable inverse and
  // makes tile spans undefined.
  for (std::int32_t i = 0; i < level_count; ++i)
    if (!std::isfinite(resolutions[i]) || resolutions[i] <= 0.0)
      return false;

  std::lock_guard<std::mutex> tiling(m_tiling_mutex);
  Scache_info& info = m_cache_info;
  info.m_lods.reserve(std::size_t(level_count));
  info.m_origin = origin;
  info.m_full_extent = full_extent;
  info.m_dpi = dpi;
  info.set_tile_size(tile_width, tile_height);
  for (std::int32_t i = 0; i < level_count; ++i)
    info.add_lod(i, scales[i], resolutions[i]);

  std::lock_guard<std::mutex> cache(m_cache_mutex);
  initialize_cache_();
  set_initialized_(true);
  return true;
}

void Service_tile_layer::set_cache_path(const std::string& path)
{
  // The levels are read under the tiling mutex, as initialize writes them.
  std::lock_guard<std::mutex> tiling(m_tiling_mutex);
  std::lock_guard<std::mutex> cache(m_cache_mutex);
  if (path == m_cache_path)
    return;
  m_cache.reset();
  m_cached_tiles.clear();
  m_store_order.clear();
  m_cached_bytes = 0;
  m_cache_path = path;
  initialize_cache_();
}

std::string Service_tile_layer::cache_path() const
{
  std::lock_guard<std::mutex> lock(m_cache_mutex);
  return m_cache_path;
}

bool Service_tile_layer::has_cache() const
{
  std::lock_guard<std::mutex> lock(m_cache_mutex);
  return m_cache != nullptr;
}

std::size_t Service_tile_layer::pending_count() const
{
  std::lock_guard<std::mutex> lock(m_pending_mutex);
  return m_pending_requests.size();
}

bool Service_tile_layer::initialize_cache_()
{
  if (m_cache_path.empty() || m_cache_info.m_lods.empty())
    return false;
  if (Common::File_stream::file_exists(m_cache_path))
    Common::File_stream::file_delete(m_cache_path);
  auto connection = Database::Connection::create(m_cache_path, Database::Connection::memory);
  if (!connection)
    return false;
  // The file is scratch: it is deleted when it closes and replaced when it
  // opens, so no commit needs to reach the disk. Waiting for one per
  // stored tile held every delivering thread behind the cache mutex. A
  // refusal only costs speed.
  connection->exec_SQL("PRAGMA synchronous = OFF");
  // Dropped on every failure below: the transaction rolls back, then the
  // connection closes and deletes its file.
  auto transaction = Database::Transaction::create(connection);
  connection->set_delete_on_close(true);
  const auto levels = std::int32_t(m_cache_info.m_lods.size());
  for (std::int32_t level = 0; level < levels; ++level) {
    const std::string table = table_name(level);
    if (!connection->exec_SQL("CREATE TABLE " + table + " (rowid INTEGER PRIMARY KEY, data BLOB)"))
      return false;
  }
  if (!transaction->commit())
    return false;
  m_cache = std::move(connection);
  return true;
}

bool Service_tile_layer::get_tile_from_cache_(std::vector<std::uint8_t>& out, std::int32_t level,
                                              std::int32_t column, std::int32_t row)
{
  std::lock_guard<std::mutex> lock(m_cache_mutex);
  if (!m_cache)
    return false;
  const std::int32_t key = level + select_key_offset;
  auto statement = m_cache->find_statement(key);
  if (!statement) {
    statement =
        m_cache->prep_SQL("SELECT data FROM " + table_name(level) + " WHERE rowid == :row_id");
    if (!statement)
      return false;
    m_cache->add_statment(key, statement);
  }
  sqlite3_stmt* s = statement->get();
  if (!Database::bind_int(s, ":row_id", row_id(row, column)))
    return false;
  int result = 0;
  if (!Database::execute_statement(result, s, true))
    return false;
  const int bytes = sqlite3_column_bytes(s, 0);
  bool found = false;
  if (bytes > 0) {
    const auto* blob = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, 0));
    if (blob) {
      out.assign(blob, blob + bytes);
      found = true;
    }
  }
  Database::reset(s);
  return found;
}

bool Service_tile_layer::store_tile_in_cache_(std::int32_t level, std::int32_t column,
                                              std::int32_t row, const void* bytes,
                                              std::int32_t length)
{
  std::lock_guard<std::mutex> lock(m_cache_mutex);
  if (!m_cache)
    return false;
  auto statement = m_cache->find_statement(level);
  if (!statement) {
    statement = m_cache->prep_SQL("INSERT OR REPLACE INTO " + table_name(level) +
                                  " (rowid, data) VALUES (:row_id, :data)");
    if (!statement)
      return false;
    m_cache->add_statment(level, statement);
  }
  sqlite3_stmt* s = statement->get();
  // The blob is bound without a copy; execute_statement resets the
  // statement and clears it before the caller's buffer can go.
  if (!Database::bind_int(s, ":row_id", row_id(row, column)) ||
      !Database::bind_blob(s, ":data", bytes, length)) {
    Database::reset(s);
    return false;
  }
  int result = 0;
  const bool stored = Database::execute_statement(result, s, false);
  if (!stored) {
    Database::reset(s); // an abort leaves the statement as it was
    return false;
  }
  const auto key = std::make_pair(level, row_id(row, column));
  Cached_tile& entry = m_cached_tiles[key];
  m_cached_bytes += std::int64_t(length) - entry.size;
  entry.size = length;
  entry.stored = ++m_store_count;
  m_store_order.emplace_back(key, entry.stored);
  trim_cache_();
  return true;
}

void Service_tile_layer::trim_cache_()
{
  while (m_cached_bytes > m_cache_limit && !m_store_order.empty()) {
    const auto [key, stored] = m_store_order.front();
    m_store_order.pop_front();
    const auto it = m_cached_tiles.find(key);
    if (it == m_cached_tiles.end() || it->second.stored != stored)
      continue; // replaced later: its newer entry stands further back
    const std::int32_t statement_key = key.first + delete_key_offset;
    auto statement = m_cache->find_statement(statement_key);
    if (!statement) {
      statement =
          m_cache->prep_SQL("DELETE FROM " + table_name(key.first) + " WHERE rowid == :row_id");
      if (!statement)
        return;
      m_cache->add_statment(statement_key, statement);
    }
    sqlite3_stmt* s = statement->get();
    int result = 0;
    if (!Database::bind_int(s, ":row_id", key.second) ||
        !Database::execute_statement(result, s, false)) {
      Database::reset(s);
      return;
    }
    m_cached_bytes -= it->second.size;
    m_cached_tiles.erase(it);
  }
}

void Service_tile_layer::set_cache_size_limit(std::int64_t bytes)
{
  if (bytes <= 0)
    return;
  std::lock_guard<std::mutex> lock(m_cache_mutex);
  m_cache_limit = bytes;
  if (m_cache)
    trim_cache_();
}

std::int64_t Service_tile_layer::cache_size_limit() const
{
  std::lock_guard<std::mutex> lock(m_cache_mutex);
  return m_cache_limit;
}

std::int64_t Service_tile_layer::cached_bytes() const
{
  std::lock_guard<std::mutex> lock(m_cache_mutex);
  return m_cached_bytes;
}

void Service_tile_layer::process_tile_request_(const std::shared_ptr<Tile_request>& request)
{
  const Tile_key& k = request->m_key;
  std::vector<std::uint8_t> bytes;
  if (get_tile_from_cache_(bytes, k.m_level, k.m_wrap_column, k.m_row)) {
    request->m_bitmap = decode_bitmap_(bytes.data(), static_cast<int>(bytes.size()));
    request->m_state = request->m_bitmap ? Tile_request::delivered : Tile_request::no_image;
    Tile_layer::process_tile_request_(request);
    return;
  }
  send_tile_request_(request);
}

void Service_tile_layer::send_tile_request_(const std::shared_ptr<Tile_request>& request)
{
  if (!m_tile_request_callback || request->m_cancelled)
    return;
  {
    std::lock_guard<std::mutex> lock(m_pending_mutex);
    if (!m_pending_requests.emplace(request->m_key, request).second)
      return;
  }
  const Tile_key& k = request->m_key;
  try {
    m_tile_request_callback->request_tile(k.m_level, k.m_wrap_column, k.m_row);
  } catch (...) {
    // The host could not take the request: it completes as failed and its
    // key may be asked again, instead of staying pending for ever.
    Platform::log_print(Platform::log_error, "Ostrel", "Service_tile_layer::request_tile failed.");
    if (take_pending_(request)) {
      request->m_state = Tile_request::no_image;
      Tile_layer::process_tile_request_(request);
    }
  }
}

bool Service_tile_layer::take_pending_(const std::shared_ptr<Tile_request>& request)
{
  std::lock_guard<std::mutex> lock(m_pending_mutex);
  auto it = m_pending_requests.find(request->m_key);
  if (it == m_pending_requests.end() || it->second != request)
    return false;
  m_pending_requests.erase(it);
  return true;
}

void Service_tile_layer::set_tile(std::int32_t level, std::int32_t column, std::int32_t row,
                                  const void* bytes, std::int32_t length)
{
  if (length <= 0)
    bytes = nullptr;
  std::shared_ptr<Tile_request> request;
  {
    // Keys order by level and row first: the first pending key of the
    // tile's row with its source column is the first match in key order,
    // found without walking every pending request.
    std::lock_guard<std::mutex> lock(m_pending_mutex);
    const Tile_key row_start(level, row, std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::min());
    for (auto it = m_pending_requests.lower_bound(row_start);
         it != m_pending_requests.end() && it->first.m_level == level && it->first.m_row == row;
         ++it) {
      if (it->first.m_wrap_column == column) {
        request = it->second;
        m_pending_requests.erase(it);
        break;
      }
    }
  }
  if (!request || request->m_cancelled)
    return;

  std::shared_ptr<SkBitmap> bitmap = bytes ? decode_bitmap_(bytes, length) : nullptr;
  if (bitmap) {
    store_tile_in_cache_(level, column, row, bytes, length);
    request->m_bitmap = std::move(bitmap);
    request->m_state = Tile_request::delivered;
  } else if (length < 0) {
    int width = 0;
    int height = 0;
    {
      std::lock_guard<std::mutex> lock(m_tiling_mutex);
      width = m_cache_info.m_tile_width;
      height = m_cache_info.m_tile_height;
    }
    auto blank = std::make_shared<SkBitmap>();
    blank->setConfig(SkBitmap::kARGB_8888_Config, width, height);
    if (blank->allocPixels()) {
      blank->eraseARGB(0, 0, 0, 0);
      request->m_bitmap = std::move(blank);
      request->m_state = Tile_request::delivered;
    } else {
      request->m_state = Tile_request::no_image;
    }
  } else {
    request->m_state = Tile_request::no_image;
  }
  Tile_layer::process_tile_request_(request);
}

void Service_tile_layer::cancel_tile_request_(const Tile_key& key)
{
  if (!m_tile_request_callback)
    return;
  std::shared_ptr<Tile_request> request;
  {
    std::lock_guard<std::mutex> lock(m_pending_mutex);
    auto it = m_pending_requests.find(key);
    if (it == m_pending_requests.end())
      return;
    request = it->second;
    m_pending_requests.erase(it);
  }
  const Tile_key& k = request->m_key;
  m_tile_request_callback->cancel_tile(k.m_level, k.m_wrap_column, k.m_row);
}

void Service_tile_layer::on_cancel_requests_(const std::list<Tile_key>& keys, bool all)
{
  for (const Tile_key& key : keys)
    cancel_tile_request_(key);
  if (!all)
    return;
  // Cleared tiles start an empty cache, so nothing stale outlives a clear.
  std::lock_guard<std::mutex> tiling(m_tiling_mutex);
  std::lock_guard<std::mutex> cache(m_cache_mutex);
  m_cache.reset();
  initialize_cache_();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel

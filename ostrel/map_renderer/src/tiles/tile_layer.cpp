// The tile layer's pulse: deciding whether the view needs new tiles,
// publishing the frame, cancelling what left it and requesting the
// missing tiles from the centre outward as tasks, a bounded number at a
// time; and the clearing, pausing and unbinding that end all of it.
#include <algorithm>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <typeinfo>

#include "common/pplx_extensions.h"
#include "common/thread.h"
#include "common/wait_for_tasks.h"
#include "hal/tex_quad_shader_program.h"
#include "hal/texture.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/map.h"
#include "map_renderer/tile_layer.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

std::atomic<std::int32_t> Tile_layer::Tile_request::ms_next_id{0};

namespace {

// The request task running on this thread (null outside one): its layer
// and id, so that pausing from inside one does not wait for itself; the
// request it serves, and the request to serve next when the delivery of
// the served one took it under the request mutex it held anyway.
struct Running_task {
  const Tile_layer* layer = nullptr;
  std::uint64_t id = 0;
  const Tile_layer::Tile_request* serving = nullptr;
  std::shared_ptr<Tile_layer::Tile_request> next;
  bool next_taken = false;
};
thread_local Running_task* running_task = nullptr;

} // namespace

Tile_layer::Tile_request::Tile_request(const Tile_key& key) : m_key(key), m_id(ms_next_id++) {}

namespace {
struct Made_request : Tile_layer::Tile_request {
  explicit Made_request(const Tile_key& key) : Tile_request(key) {}
};

// A tile of a request pass and its request in one allocation, shared by
// both: each lasts as long as the longer-held of the two. The request lets
// go of its image when it is delivered, so the tile alone keeps that.
struct Requested_tile {
  struct Made_tile : Tile {
    Made_tile(const Geometry::Envelope_2D& extent, const Tile_key& key,
              std::shared_ptr<Clock> clock, Requested_tile* block)
        : Tile(extent, key, std::move(clock)), owner(block)
    {
    }
    Requested_tile* owner;
  };
  Requested_tile(const Geometry::Envelope_2D& extent, const Tile_key& key,
                 std::shared_ptr<Clock> clock)
      : tile(extent, key, std::move(clock), this), request(key)
  {
  }

  // A new block: `tile` and `request` point into it and share its count.
  static void make(const Geometry::Envelope_2D& extent, const Tile_key& key,
                   std::shared_ptr<Clock> clock, std::shared_ptr<Tile>& tile,
                   std::shared_ptr<Tile_layer::Tile_request>& request)
  {
    auto both = std::make_shared<Requested_tile>(extent, key, std::move(clock));
    tile = std::shared_ptr<Tile>(both, &both->tile);
    request = std::shared_ptr<Tile_layer::Tile_request>(both, &both->request);
  }

  // The block `tile` lives in, when it is a pass's tile that nobody but
  // `tile` holds any more (neither the tile nor its request).
  static Requested_tile* held_only_by(const std::shared_ptr<Tile>& tile)
  {
    if (!tile || tile.use_count() != 1 || typeid(*tile) != typeid(Made_tile))
      return nullptr;
      // The last other holder let go with a release: what it did to the
      // block comes before the block is made again.
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer does not model fences; a copy's read-modify-write of
    // the same count (acquire and release in our standard library) makes
    // the same order visible to it.
    {
      const std::shared_ptr<Tile> probe = tile;
    }
#else
    std::atomic_thread_fence(std::memory_order_acquire);
#endif
    return static_cast<Made_tile*>(tile.get())->owner;
  }
  // Makes the block again in place for another tile; `tile`, the only
  // holder, then points at the new tile. Returns the new block.
  static Requested_tile* remake(std::shared_ptr<Tile>& tile, Requested_tile* block,
                                const Geometry::Envelope_2D& extent, const Tile_key& key,
                                std::shared_ptr<Clock> clock)
  {
    block->~Requested_tile();
    block = std::launder(new (block) Requested_tile(extent, key, std::move(clock)));
    tile = std::shared_ptr<Tile>(tile, &block->tile);
    return block;
  }

  Made_tile tile;
  Made_request request;
};
} // namespace

std::shared_ptr<Tile_layer::Tile_request> Tile_layer::Tile_request::create(const Tile_key& key)
{
  return std::make_shared<Made_request>(key);
}

Tile_layer::Tile_layer(std::shared_ptr<Spatial_reference_status_callback> callback, Type type)
    : Layer_2D_drawable(std::move(callback), type)
{
}

Tile_layer::~Tile_layer()
{
  release_graphics_hardware_resources();
}

bool Tile_layer::render_properties_required() const
{
  return group_visible() && is_visible() && group_opacity() * opacity() > 0.0f;
}

bool Tile_layer::check_spatial_reference(const std::shared_ptr<Spatial_reference>& sr)
{
  return verify_spatial_reference(sr);
}

bool Tile_layer::processing_()
{
  return !m_all_covered || m_fading;
}

void Tile_layer::set_brightness(float value)
{
  if (store_(brightness_, value))
    set_changed(true);
}

void Tile_layer::set_contrast(float value)
{
  if (store_(contrast_, value))
    set_changed(true);
}

void Tile_layer::set_gamma(float value)
{
  if (store_(gamma_, value))
    set_changed(true);
}

int Tile_layer::max_request_tasks_() const
{
  return Common::Thread::get_processor_count();
}

bool Tile_layer::prepare(std::shared_ptr<Render_properties>& render_properties,
                         const std::shared_ptr<Display_properties>& view)
{
  const auto self = std::static_pointer_cast<Tile_layer>(shared_from_this());
  Map_binding_locker binding(self);
  if (!binding.is_locked() || !is_initialized() || !view)
    return false;
  const bool changed = take_changed_();
  if (!is_visible() || is_out_of_scale_range(view->scale()))
    return changed;

  // Delivery and alternates read these without asking the map.
  wrap_mode_ = view->is_wrap_around() && view->wrap_around_boundary() > 0.0 ? 3 : 0;
  world_width_ = view->wrap_around_boundary();

  send_alternate_tile_requests_();
  bool dirty = view->content_changed() || view->view_changed() || m_fading || changed;
  // Images and entries of cleared tiles that the request pass has not let
  // go yet go at the latest when prepare ends.
  struct Release_cleared {
    Tile_layer& layer;
    bool cleared;
    ~Release_cleared()
    {
      layer.m_cleared_images.clear();
      if (cleared)
        layer.drop_spare_entries_();
    }
  } release_cleared{*this, false};
  release_cleared.cleared = clear_tiles_(m_cleared_images, true);
  dirty = release_cleared.cleared || dirty;

  const bool moving = view->animating() > 0 || view->interacting();
  bool request = false;
  if (changed || view->view_changed() || (is_time_aware() && view->time_extent_changed())) {
    if (m_defer_while_moving && moving)
      m_request_pending = true;
    else
      request = true;
  } else if (!moving) {
    request = m_request_pending || m_tiles_cleared;
  } else {
    request = m_tiles_cleared;
  }
  if (request) {
    dirty = true;
    m_request_pending = false;
    m_tiles_cleared = false;
  } else if (!dirty) {
    std::lock_guard<std::mutex> lock(m_request_mutex);
    if (m_process_list.empty())
      return false;
  }

  const int level = lod_compute(view);
  Render_properties_ptr properties;
  if (!create_render_properties_(properties, frame_extent_(*view, level), level,
                                 is_too_coarse_(*view)))
    return false;
  cancel_tile_requests_(*properties);
  if (request)
    request_missing_tiles_(properties);
  dirty = clean_process_list_(*properties) || dirty;
  render_properties = properties;
  return dirty;
}

void Tile_layer::request_missing_tiles_(const Render_properties_ptr& properties)
{
  const Tile_render_properties& p = *properties;
  if (p.m_too_coarse)
    return;
  {
    std::lock_guard<std::mutex> lock(m_request_mutex);
    begin_request_pass_();
    p.visit_in_rings([&](int row, int column) { send_tile_request_(properties, row, column); });
    m_pass_clock.reset();
  }
  // The cleared tiles' images go just before the new tasks decode into the
  // memory they leave, which is then still in the cache.
  m_cleared_images.clear();
  start_request_tasks_();
  drop_spare_entries_();
}

void Tile_layer::send_tile_request_(const Render_properties_ptr& properties, int row, int column)
{
  const Tile_render_properties& p = *properties;
  if (!p.span_contains(row, column))
    return;
  send_tile_request_(properties, Tile_key(p.m_level, row, column, get_wrap_column_(column, p)));
}

void Tile_layer::send_tile_request_(const Render_properties_ptr& properties, const Tile_key& key)
{
  // One descent finds the key and, when it is absent, where it goes.
  const auto place = m_fetch_list.lower_bound(key);
  if (place != m_fetch_list.end() && place->first == key)
    return;
  if ((properties->m_wrap_around && find_fetch_tile_elsewhere_(key) != m_fetch_list.end()) ||
      m_process_list.count(key) || m_render_tiles.count(key))
    return;
  Geometry::Envelope_2D extent;
  query_tile_extent_(&extent, key.m_level, key.m_row, key.m_column, key.m_wrap_column, *properties);
  if (extent.is_empty() || !extent.is_intersecting(properties->m_extent))
    return;
  if (!m_pass_clock)
    m_pass_clock = Clock::current();
  if (Tile_map::node_type entry = reuse_spare_entry_(extent, key)) {
    if (m_keep_render_properties)
      entry.mapped().request->m_render_properties = properties;
    fetch_entry_async_(std::move(entry), place);
    return;
  }
  std::shared_ptr<Tile> tile;
  std::shared_ptr<Tile_request> request;
  Requested_tile::make(extent, key, m_pass_clock, tile, request);
  if (m_keep_render_properties)
    request->m_render_properties = properties;
  fetch_tile_async_(std::move(tile), std::move(request), place);
}

Tile_layer::Tile_map::node_type Tile_layer::reuse_spare_entry_(const Geometry::Envelope_2D& extent,
                                                               const Tile_key& key)
{
  if (m_spare_entries.empty())
    return {};
  Tile_map::node_type entry = m_spare_entries.extract(m_spare_entries.begin());
  entry.key() = key;
  Tile_entry& e = entry.mapped();
  e.request.reset();
  if (Requested_tile* block = Requested_tile::held_only_by(e.tile)) {
    block = Requested_tile::remake(e.tile, block, extent, key, m_pass_clock);
    e.request = std::shared_ptr<Tile_request>(e.tile, &block->request);
  } else {
    Requested_tile::make(extent, key, m_pass_clock, e.tile, e.request);
  }
  return entry;
}

void Tile_layer::drop_spare_entries_()
{
  Tile_map dropped;
  {
    std::lock_guard<std::mutex> lock(m_request_mutex);
    dropped.swap(m_spare_entries);
  }
}

Tile_layer::Tile_map::iterator Tile_layer::find_fetch_tile_(const Tile_key& key, bool wrap)
{
  auto it = m_fetch_list.find(key);
  if (it != m_fetch_list.end() || !wrap)
    return it;
  return find_fetch_tile_elsewhere_(key);
}

Tile_layer::Tile_map::iterator Tile_layer::find_fetch_tile_elsewhere_(const Tile_key& key)
{
  // The same source tile fetched for another world copy. Level and row
  // lead the key order, so only that row of the fetch list is looked at:
  // a pass over the whole list for every request grew with the square of
  // the tiles in view.
  constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  for (auto it = m_fetch_list.lower_bound(Tile_key(key.m_level, key.m_row, lowest, lowest));
       it != m_fetch_list.end() && it->first.m_level == key.m_level && it->first.m_row == key.m_row;
       ++it) {
    const Tile_key& k = it->second.tile->m_key;
    if (k.m_level == key.m_level && k.m_row == key.m_row && k.m_wrap_column == key.m_wrap_column)
      return it;
  }
  return m_fetch_list.end();
}

void Tile_layer::fetch_tile_async_(std::shared_ptr<Tile> tile,
                                   std::shared_ptr<Tile_request> request)
{
  const auto hint = m_fetch_list.lower_bound(tile->m_key);
  fetch_tile_async_(std::move(tile), std::move(request), hint);
}

void Tile_layer::fetch_tile_async_(std::shared_ptr<Tile> tile,
                                   std::shared_ptr<Tile_request> request, Tile_map::iterator hint)
{
  tile->m_status = Tile::requested;
  request->m_state = Tile_request::waiting;
  if (hint != m_fetch_list.end() && hint->first == tile->m_key)
    return;
  queue_request_(tile->m_key, request);
  const Tile_key& key = tile->m_key;
  Tile_request& r = *request;
  r.m_fetch_entry_ =
      m_fetch_list.emplace_hint(hint, key, Tile_entry{std::move(tile), std::move(request)});
  r.m_in_fetch_list_ = true;
}

void Tile_layer::fetch_entry_async_(Tile_map::node_type entry, Tile_map::iterator hint)
{
  Tile_entry& e = entry.mapped();
  e.tile->m_status = Tile::requested;
  e.request->m_state = Tile_request::waiting;
  queue_request_(entry.key(), e.request);
  Tile_request& r = *e.request;
  r.m_fetch_entry_ = m_fetch_list.insert(hint, std::move(entry));
  r.m_in_fetch_list_ = true;
}

void Tile_layer::queue_request_(const Tile_key& key, const std::shared_ptr<Tile_request>& request)
{
  if (m_free_task_slots > 0) {
    --m_free_task_slots;
    request->m_state = Tile_request::started;
    m_starting.push_back(request);
  } else {
    m_waiting.push(key, request);
  }
}

void Tile_layer::begin_request_pass_()
{
  std::lock_guard<std::mutex> tasks(m_task_mutex);
  m_free_task_slots = std::max(1, max_request_tasks_()) - static_cast<int>(m_request_tasks.size()) -
                      static_cast<int>(m_starting.size());
}

void Tile_layer::start_request_tasks_()
{
  if (m_starting.empty())
    return;
  std::lock_guard<std::mutex> lock(m_task_mutex);
  for (auto& request : m_starting)
    add_request_task_(std::move(request));
  m_starting.clear();
}

void Tile_layer::add_request_task_(std::shared_ptr<Tile_request> request)
{
  const std::uint64_t id = next_task_id_++;
  m_request_tasks.push_back(Request_task{id, {}});
  const std::weak_ptr<Tile_layer> weak = std::static_pointer_cast<Tile_layer>(shared_from_this());
  // Assigned under the task mutex, which the task needs to end: waiting
  // code never sees an entry without its task.
  m_request_tasks.back().task = pplx::create_task([weak, id, request = std::move(request)] {
    if (auto layer = weak.lock())
      layer->run_request_task_(id, request);
  });
}

void Tile_layer::run_request_task_(std::uint64_t task_id, std::shared_ptr<Tile_request> request)
{
  Running_task running;
  running.layer = this;
  running.id = task_id;
  // A source may wait on this thread for a task of another layer, which
  // then runs here: each puts back what it found.
  struct Restore {
    Running_task* outer;
    ~Restore() { running_task = outer; }
  } restore{running_task};
  running_task = &running;
  {
    std::lock_guard<std::mutex> tasks(m_task_mutex);
    for (auto& t : m_request_tasks)
      if (t.id == task_id) {
        t.started = true;
        break;
      }
  }
  // A task serves waiting requests, in key order, until none is left: the
  // next one costs no new task.
  while (request) {
    running.serving = request.get();
    running.next_taken = false;
    // Nobody waits for these tasks: an exception escaping one would end
    // the process. It fails the request instead.
    auto fail = [&](const char* what) {
      Platform::log_print(Platform::log_error, "Ostrel", "Tile_layer::process_tile_request_ - %s",
                          what);
      request->m_state = Tile_request::no_image;
      try {
        Tile_layer::process_tile_request_(request);
      } catch (...) {
        // Logged above; the request is left without an image.
      }
    };
    try {
      if (!request->m_cancelled)
        process_tile_request_(request);
    } catch (const std::exception& e) {
      fail(e.what());
    } catch (...) {
      fail("unknown exception");
    }
    running.serving = nullptr;
    if (running.next) {
      request = std::move(running.next);
      continue;
    }
    // The slot is given up under the request mutex, so that a request made
    // meanwhile either is taken here or finds the slot free.
    std::lock_guard<std::mutex> lock(m_request_mutex);
    request = take_next_waiting_request_();
    if (!request) {
      std::lock_guard<std::mutex> tasks(m_task_mutex);
      m_request_tasks.remove_if([task_id](const Request_task& t) { return t.id == task_id; });
    }
  }
}

void Tile_layer::take_next_for_running_task_(const Tile_request* request)
{
  Running_task* const running = running_task;
  if (!running || running->layer != this || running->serving != request || running->next_taken)
    return;
  running->next = take_next_waiting_request_();
  running->next_taken = true;
}

std::shared_ptr<Tile_layer::Tile_request> Tile_layer::take_next_waiting_request_()
{
  // A request leaves the fetch list only cancelled, delivered or with the
  // waiting keys cleared, so its own flags tell whether it still waits.
  Tile_key key;
  std::shared_ptr<Tile_request> r;
  while (m_waiting.pop(key, r)) {
    if (!r->m_cancelled && r->m_state == Tile_request::waiting) {
      r->m_state = Tile_request::started;
      return r;
    }
  }
  return nullptr;
}

void Tile_layer::clean_fetch_list_(std::list<Tile_key>& cancelled,
                                   const Tile_render_properties& properties)
{
  std::lock_guard<std::mutex> lock(m_request_mutex);
  for (auto it = m_fetch_list.begin(); it != m_fetch_list.end();) {
    if (properties.is_tile_key_valid(it->second.tile->m_key)) {
      ++it;
      continue;
    }
    cancelled.push_back(it->first);
    it->second.request->m_cancelled = true;
    it->second.request->m_in_fetch_list_ = false;
    it = m_fetch_list.erase(it);
  }
}

void Tile_layer::cancel_tile_requests_(const Tile_render_properties& properties)
{
  std::list<Tile_key> cancelled;
  clean_fetch_list_(cancelled, properties);
  // Outside the request mutex: the subclass may call its host, which may
  // answer at once or wait for a thread that is delivering.
  if (!cancelled.empty())
    on_cancel_requests_(cancelled, false);
}

void Tile_layer::on_cancel_requests_(const std::list<Tile_key>&, bool) {}

bool Tile_layer::clean_process_list_(const Tile_render_properties& properties)
{
  std::lock_guard<std::mutex> lock(m_request_mutex);
  for (auto it = m_process_list.begin(); it != m_process_list.end();)
    it = properties.is_tile_key_valid(it->second.tile->m_key) ? std::next(it)
                                                              : m_process_list.erase(it);
  return !m_process_list.empty();
}

bool Tile_layer::clear_tiles_(std::vector<std::shared_ptr<SkBitmap>>& images, bool keep_entries)
{
  const std::shared_ptr<Map> bound_map = map();
  std::list<Tile_key> keys;
  {
    std::lock_guard<std::mutex> lock(m_request_mutex);
    if (!m_clear_requested)
      return false;
    m_clear_requested = false;
    for (auto& e : m_fetch_list) {
      keys.push_back(e.first);
      e.second.request->m_cancelled = true;
    }
    clear_fetch_list_();
    m_waiting.clear();
    // Freeing the images is the slow part of a clear: it is left to the
    // caller, after the request mutex.
    for (auto& e : m_process_list)
      if (e.second.tile->m_bitmap)
        images.push_back(std::move(e.second.tile->m_bitmap));
    if (bound_map)
      for (auto& t : m_render_tiles)
        if (t.second.tile->m_texture)
          bound_map->dispose_gpresource(t.second.tile->m_texture);
    if (keep_entries) {
      // The two lists never share a key; the drawn tiles' textures went to
      // the disposer above, so a remade tile lets go of its last handle.
      if (m_spare_entries.empty())
        m_spare_entries.swap(m_process_list);
      m_spare_entries.merge(m_process_list);
      m_spare_entries.merge(m_render_tiles);
    }
    m_process_list.clear();
    m_render_tiles.clear();
  }
  on_cancel_requests_(keys, true);
  set_changed(true);
  m_tiles_cleared = true;
  return true;
}

void Tile_layer::clear_fetch_list_()
{
  for (auto& e : m_fetch_list)
    e.second.request->m_in_fetch_list_ = false;
  m_fetch_list.clear();
}

void Tile_layer::request_clear_tiles()
{
  std::lock_guard<std::mutex> lock(m_request_mutex);
  m_clear_requested = true;
}

void Tile_layer::clear_and_wait_for_tasks_()
{
  request_clear_tiles();
  std::vector<std::shared_ptr<SkBitmap>> images;
  clear_tiles_(images);
  images.clear();
  // With a single worker (a one-processor machine) a task not started yet
  // may be queued behind the engine task that runs this. Its request was
  // cancelled above, so it fetches nothing when it runs: on an engine task
  // only a task that has begun is waited for. Elsewhere every one is, so
  // that none is left queued when the map lets the task schedulers go.
  const bool on_engine_task = Common::pplx_extensions::on_engine_task();
  std::vector<pplx::task<void>> running;
  {
    std::lock_guard<std::mutex> lock(m_task_mutex);
    const Running_task* const own = running_task;
    const bool in_own_task = own && own->layer == this;
    for (const auto& t : m_request_tasks)
      if (!(in_own_task && t.id == own->id) && (t.started || !on_engine_task))
        running.push_back(t.task);
  }
  Common::wait_for_all(running);
}

void Tile_layer::on_map_pause_()
{
  clear_and_wait_for_tasks_();
  Layer_2D::on_map_pause_();
}

void Tile_layer::on_unbind_from_map_()
{
  clear_and_wait_for_tasks_();
  const std::shared_ptr<Map> bound_map = map();
  std::shared_ptr<HAL::Tex_quad_shader_program> program;
  {
    std::lock_guard<std::mutex> lock(m_request_mutex);
    program = std::move(m_shader_program);
    m_shader_program.reset();
  }
  if (bound_map && program)
    bound_map->dispose_gpresource(program);
}

void Tile_layer::release_graphics_hardware_resources()
{
  std::lock_guard<std::mutex> lock(m_request_mutex);
  clear_fetch_list_();
  m_waiting.clear();
  m_process_list.clear();
  m_render_tiles.clear();
  m_shader_program.reset();
}

std::size_t Tile_layer::fetch_count() const
{
  std::lock_guard<std::mutex> lock(m_request_mutex);
  return m_fetch_list.size();
}

std::size_t Tile_layer::process_count() const
{
  std::lock_guard<std::mutex> lock(m_request_mutex);
  return m_process_list.size();
}

std::size_t Tile_layer::render_tile_count() const
{
  std::lock_guard<std::mutex> lock(m_request_mutex);
  return m_render_tiles.size();
}

std::size_t Tile_layer::running_task_count() const
{
  std::lock_guard<std::mutex> lock(m_task_mutex);
  return m_request_tasks.size();
}

bool Tile_layer::has_shader_program() const
{
  std::lock_guard<std::mutex> lock(m_request_mutex);
  return m_shader_program != nullptr;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel

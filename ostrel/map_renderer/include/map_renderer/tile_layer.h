// The base of the map core's tiled layers. Each pulse it picks a level of
// detail for the view, publishes the span of tiles that covers it, cancels
// what left the view and requests the missing tiles, centre first, as
// background tasks (at most one per processor). Subclasses supply the
// tiling scheme and answer the requests; delivered images are uploaded a
// few per frame and drawn as fading textures, tiles of other levels filling
// the gaps until the view is covered.
//
// Locks, in order: the map binding, m_request_mutex, then m_task_mutex or
// m_tiling_mutex. The map pauses its layers under its own state mutex, so
// nothing here asks the map for state on the delivery path: the map's
// wrap-around is cached from the pulse's view.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

#include <pplx/pplxtasks.h>

#include "geometry/envelope_2d.h"
#include "map_renderer/drawable.h"
#include "map_renderer/layer_2d_drawable.h"
#include "map_renderer/tiles/image_modifiers.h"
#include "map_renderer/tiles/scache_info.h"
#include "map_renderer/tiles/tile.h"
#include "map_renderer/tiles/tile_key.h"
#include "map_renderer/tiles/tile_render_properties.h"
#include "map_renderer/tiles/waiting_keys.h"

class SkBitmap;

namespace Wexo_ostrel {
namespace HAL {
class Tex_quad_shader_program;
}
namespace Map_renderer {

class Display_properties;

class Tile_layer : public Layer_2D_drawable, public Image_modifiers {
public:
  using Tile_render_properties = Map_renderer::Tile_render_properties;
  class Tile_request;

private:
  // A tile and, while it is fetched, its request. All three tile maps hold
  // these, so that a tile goes from the fetch list to the process list and
  // on to the drawn tiles in the map node it was requested in.
  struct Tile_entry {
    std::shared_ptr<Tile> tile;
    std::shared_ptr<Tile_request> request;
  };
  using Tile_map = std::map<Tile_key, Tile_entry>;

public:
  // One request for one tile, shared with the task and the tile source.
  // A source that answers later keeps the request by a shared pointer: the
  // layer remakes the memory of a cleared request that only it holds, so a
  // weak pointer kept alone could come to name another tile's request.
  class Tile_request {
  public:
    enum State : std::int32_t { waiting = 0, started = 1, delivered = 2, no_image = 3 };

    static std::shared_ptr<Tile_request> create(const Tile_key& key);

    Tile_key m_key;
    // Set by the layer, read by sources on their own threads.
    std::atomic<bool> m_cancelled{false};
    // Set by the source before it hands the request back.
    std::atomic<std::int32_t> m_state{waiting};
    const std::int32_t m_id;
    std::shared_ptr<SkBitmap> m_bitmap;
    std::shared_ptr<const Tile_render_properties> m_render_properties;

    static std::atomic<std::int32_t> ms_next_id;

  protected:
    // Protected so that create makes the request and its count in one
    // allocation, through a local subclass.
    explicit Tile_request(const Tile_key& key);

  private:
    friend class Tile_layer;
    // The request's own fetch-list entry while it has one, so that its
    // answer reaches the tile without a search. Under the layer's request
    // mutex; every removal from the fetch list clears the flag.
    Tile_map::iterator m_fetch_entry_;
    bool m_in_fetch_list_ = false;
  };

  // Treated as immutable once made.
  using Render_properties_ptr = std::shared_ptr<Tile_render_properties>;

  Tile_layer(std::shared_ptr<Spatial_reference_status_callback> callback, Type type);
  ~Tile_layer() override;

  // --- Drawable ---
  bool render_properties_required() const override;
  bool check_spatial_reference(const std::shared_ptr<Spatial_reference>& sr) override;
  bool prepare(std::shared_ptr<Render_properties>& render_properties,
               const std::shared_ptr<Display_properties>& display_properties) override;
  void draw(const std::shared_ptr<HAL::Device>& device,
            const std::shared_ptr<Render_properties>& render_properties,
            const std::shared_ptr<Display_properties>& display_properties) override;
  void release_graphics_hardware_resources() override;
  void init_graphics_hardware_resources_(const std::shared_ptr<HAL::Device>& device) override;
  bool processing_() override;

  // --- Image modifiers (a different value marks the layer changed) ---
  void set_brightness(float value) override;
  void set_contrast(float value) override;
  void set_gamma(float value) override;

  // --- Layer ---
  const Geometry::Envelope_2D* full_extent() const override;
  void on_map_pause_() override;

  // Level for the view, -1 without levels.
  virtual int lod_compute(const std::shared_ptr<Display_properties>& view) const;
  // The levels of detail (coarsest first) as the map reads them.
  std::vector<Slod> levels_of_detail() const;

  // All tiles go at the next pulse, which requests the view again.
  void request_clear_tiles();
  void set_keep_render_properties(bool keep) { m_keep_render_properties = keep; }
  void set_defer_while_moving(bool defer) { m_defer_while_moving = defer; }

  // The base delivery: subclasses answer a request by setting its state
  // (2 with a bitmap, 3 for no image) and calling this, on any thread,
  // with none of their own locks held.
  virtual void process_tile_request_(const std::shared_ptr<Tile_request>& request);

  // Observation for tests and diagnostics.
  std::size_t fetch_count() const;
  std::size_t process_count() const;
  std::size_t render_tile_count() const;
  std::size_t running_task_count() const;
  bool has_shader_program() const;

  // --- Tile arithmetic (pulse thread; request tasks may use the extent) ---
  bool create_render_properties_(Render_properties_ptr& out, const Geometry::Envelope_2D& extent,
                                 int level, bool too_coarse) const;
  void query_tile_span_within_(int& min_column, int& min_row, int& max_column, int& max_row,
                               const Geometry::Envelope_2D& extent, int level,
                               const Tile_render_properties& properties) const;
  void get_world_span_(int* first_column, int* last_column, int level, double world_width) const;
  int get_wrap_column_(int column, const Tile_render_properties& properties) const;
  void query_tile_extent_(Geometry::Envelope_2D* out, int level, int row, int column,
                          int wrap_column, const Tile_render_properties& properties) const;
  // (column, row) of the tiles under the envelope's corners.
  void find_intersecting_tiles_(std::vector<std::pair<int, int>>& out,
                                const Geometry::Envelope_2D& extent,
                                const Tile_render_properties& properties) const;
  // The area a frame at `level` covers: the visible bounds grown by a tile
  // and clamped to the full extent (in x within the world copy in view).
  Geometry::Envelope_2D frame_extent_(const Display_properties& view, int level) const;
  bool is_too_coarse_(const Display_properties& view) const;

  // Spans wider than this many tiles are treated as too coarse.
  static constexpr double max_span_tiles = 10000.0;

protected:
  // Cancelled requests after the request mutex was released; `all` after
  // a clear of every tile.
  virtual void on_cancel_requests_(const std::list<Tile_key>& keys, bool all);
  void on_unbind_from_map_() override;
  // False when no shader program can be made.
  virtual bool ensure_shader_program_(const std::shared_ptr<HAL::Device>& device);
  // Request tasks running at once: the processor count.
  virtual int max_request_tasks_() const;

  // The subclass's initialisation fills it under m_tiling_mutex, before
  // the layer is marked initialised.
  mutable std::mutex m_tiling_mutex;
  Scache_info m_cache_info;

private:
  struct Request_task {
    std::uint64_t id = 0;
    pplx::task<void> task;
    // The task has begun on a worker. One that has not may be queued, on a
    // single worker, behind the engine task that clears the layer.
    bool started = false;
  };

  // Requests.
  void request_missing_tiles_(const Render_properties_ptr& properties);
  void send_tile_request_(const Render_properties_ptr& properties, int row, int column);
  void send_tile_request_(const Render_properties_ptr& properties, const Tile_key& key);
  Tile_map::iterator find_fetch_tile_(const Tile_key& key, bool wrap);
  // The other world copies' entry for the same source tile, or end.
  Tile_map::iterator find_fetch_tile_elsewhere_(const Tile_key& key);
  // `hint`: where the key goes in m_fetch_list, when the caller knows.
  void fetch_tile_async_(std::shared_ptr<Tile> tile, std::shared_ptr<Tile_request> request,
                         Tile_map::iterator hint);
  void fetch_tile_async_(std::shared_ptr<Tile> tile, std::shared_ptr<Tile_request> request);
  // The same for an entry whose key the fetch list lacks, `hint` where it
  // goes.
  void fetch_entry_async_(Tile_map::node_type entry, Tile_map::iterator hint);
  // A task slot for the request when one is free, else a place among the
  // waiting.
  void queue_request_(const Tile_key& key, const std::shared_ptr<Tile_request>& request);
  // Under m_request_mutex: a cleared entry remade for `key`, its tile and
  // request made afresh in the memory of the old ones when nobody else
  // holds them; empty when no cleared entry is left.
  Tile_map::node_type reuse_spare_entry_(const Geometry::Envelope_2D& extent, const Tile_key& key);
  // Frees the cleared entries the request pass did not reuse.
  void drop_spare_entries_();
  // Under m_request_mutex, before a pass that may request tiles: counts
  // the free task slots, which requests of the pass take in turn.
  void begin_request_pass_();
  // After the pass, with m_request_mutex released: starts a task for each
  // request that took a slot, so that a task never begins by waiting for
  // the pass to let go of the request mutex.
  void start_request_tasks_();
  // Under m_task_mutex.
  void add_request_task_(std::shared_ptr<Tile_request> request);
  void run_request_task_(std::uint64_t task_id, std::shared_ptr<Tile_request> request);
  // Under m_request_mutex: the first waiting request in key order, marked
  // started; null when none waits.
  std::shared_ptr<Tile_request> take_next_waiting_request_();
  // Under m_request_mutex, from a delivery: when `request` is the one this
  // thread's task of this layer serves, takes the task's next request, so
  // that an answer given on the task costs one lock of the mutex, not two.
  void take_next_for_running_task_(const Tile_request* request);
  void clean_fetch_list_(std::list<Tile_key>& cancelled, const Tile_render_properties& properties);
  void cancel_tile_requests_(const Tile_render_properties& properties);
  bool clean_process_list_(const Tile_render_properties& properties);
  // The images of the dropped waiting tiles are moved to `images`, for the
  // caller to let go of outside the request mutex.
  // With `keep_entries`, the entries of the dropped tiles that were drawn
  // or waited for upload are kept for the request pass that follows.
  bool clear_tiles_(std::vector<std::shared_ptr<SkBitmap>>& images, bool keep_entries = false);
  // Under m_request_mutex: empties the fetch list, its requests no longer
  // pointing into it.
  void clear_fetch_list_();
  // Clears, then waits for the request tasks (not the calling one); on one
  // of the engine's own tasks only for those that have begun, since one
  // not started yet may be queued behind the caller.
  void clear_and_wait_for_tasks_();

  // Delivery.
  std::shared_ptr<SkBitmap> crop_to_full_extent_(const std::shared_ptr<SkBitmap>& bitmap,
                                                 const Geometry::Envelope_2D& tile_extent,
                                                 int level) const;
  void queue_alternate_tile_requests_(const std::shared_ptr<Tile_request>& failed);
  void send_alternate_tile_requests_();

  // Drawing.
  void generate_new_textures_(const std::shared_ptr<HAL::Device>& device,
                              const Tile_render_properties& properties);
  bool get_render_list_(std::vector<std::shared_ptr<Tile>>& render_list,
                        std::multimap<int, std::shared_ptr<Tile>>& fallback_tiles,
                        const Tile_render_properties& properties);
  // The effective dpi of the level choice.
  double display_dpi_() const;
  bool wraps_() const { return wrap_mode_.load() == 3; }

  mutable std::mutex m_request_mutex;
  std::map<Tile_key, std::shared_ptr<Tile_request>> m_alternate_requests;
  Tile_map m_fetch_list;
  // The m_fetch_list requests that wait for a task, by key. Requests that
  // were cancelled or taken meanwhile stay until they come up and are
  // skipped there.
  Waiting_keys<std::shared_ptr<Tile_request>> m_waiting;
  // Task slots still free in the current request pass (under
  // m_request_mutex, which a task needs to give up its slot, so the count
  // stays exact for the whole pass).
  int m_free_task_slots = 0;
  // Requests that took a slot in the current pass, started after it. Only
  // the pulse thread makes passes.
  std::vector<std::shared_ptr<Tile_request>> m_starting;
  // The clock of the tiles of the current request pass, read once for all.
  std::shared_ptr<Clock> m_pass_clock;
  // The images of the tiles a pulse's clear dropped, until its request
  // pass is done (pulse thread).
  std::vector<std::shared_ptr<SkBitmap>> m_cleared_images;
  Tile_map m_process_list;
  Tile_map m_render_tiles;
  // The entries of the tiles a pulse's clear dropped, until its request
  // pass is done (under m_request_mutex): the pass remakes them for the
  // tiles it asks for, instead of freeing a view's worth of tiles, requests
  // and map nodes only to allocate as many again a moment later.
  Tile_map m_spare_entries;
  std::shared_ptr<HAL::Tex_quad_shader_program> m_shader_program;
  mutable std::mutex m_task_mutex;
  std::list<Request_task> m_request_tasks;
  std::uint64_t next_task_id_ = 1;
  const int m_texture_uploads_per_draw = 3;
  std::atomic<bool> m_keep_render_properties{false};
  std::atomic<bool> m_fading{false};
  std::atomic<bool> m_all_covered{true};
  bool m_clear_requested = false;
  std::atomic<bool> m_tiles_cleared{false};
  std::atomic<bool> m_request_pending{false};
  std::atomic<bool> m_defer_while_moving{true};
  // The map's wrap-around mode and world width as the last pulse saw them.
  std::atomic<std::int32_t> wrap_mode_{0};
  std::atomic<double> world_width_{-1.0};
};

} // namespace Map_renderer
} // namespace Wexo_ostrel

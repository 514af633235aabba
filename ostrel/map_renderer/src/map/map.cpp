// The core map's life cycle and its two-phase loop: creation, the pulse that
// prepares and publishes a snapshot, the draw that replays it, pausing,
// finalising, the deferred release of GPU objects and destruction.
//
// The draw reads only the snapshot: the background colour, the clear flag
// and the screen overlays are copied into it by the pulse under the state
// mutex, since the host changes the live ones at any time.
#include "map_renderer/map.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "common/exception.h"
#include "common/pplx_extensions.h"
#include "hal/device.h"
#include "hal/gl_extensions.h"
#include "hal/gl_support.h"
#include "hal/graphics_hardware_resource.h"
#include "hal/magnifier.h"
#include "hal/offscreen_buffer.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/grids/grid_layer.h"
#include "map_renderer/group_layer.h"
#include "map_renderer/hit_testable.h"
#include "map_renderer/label_layer.h"
#include "map_renderer/layer_2d.h"
#include "map_renderer/location_display.h"
#include "map_renderer/map_animator.h"
#include "map_renderer/map_layer_manager.h"
#include "map_renderer/map_screen_overlay.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/resource_request_manager.h"
#include "map_renderer/tile_layer.h"
#include "map_renderer/tile_layer_2d.h"
#include "map_renderer/vector_pipeline.h"
#include "platform/system_log.h"
#include "pulse_thread.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Marks a scale, limit or anchor that nobody has set yet; adopt_spatial_reference_ tests for it
// with isnan before filling in a layer's value.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

// Points, lines and envelopes with a NaN coordinate all count as having no area, since each
// comparison is strict and fails on NaN.
bool has_area(const Geometry::Envelope_2D& e)
{
  return e.xmax > e.xmin && e.ymax > e.ymin;
}

} // namespace

std::shared_ptr<Map>
Map::create(std::shared_ptr<Spatial_reference_initialized_callback> sr_callback,
            std::shared_ptr<Draw_request_callback> draw_callback, float pixels_per_inch,
            float points_conversion_factor, bool, bool start_pulse_thread,
            HAL::Frame_buffer::Color_byte_order,
            std::shared_ptr<Track_drawing_callback> track_callback,
            Cim_rasterizer::Color_RGBA offscreen_color)
{
  // NaN fails the comparison and selects the default too.
  const float ppi = pixels_per_inch > 0.0f ? pixels_per_inch : 96.0f;
  set_pixels_per_inch(ppi);
  set_points_conversion_factor(points_conversion_factor > 0.0f ? points_conversion_factor : 72.0f);
  Common::pplx_extensions::initialize();
  auto map = std::make_shared<Map>(Private_key{}, std::move(sr_callback), std::move(draw_callback),
                                   static_cast<std::int32_t>(ppi), std::move(track_callback));
  if (!map->initialize_(start_pulse_thread))
    return nullptr;
  {
    // The pulse thread may already be running here, and offscreen_buffer reads the colour under
    // this mutex.
    std::lock_guard<Common::Mutex> lock(map->state_mutex_);
    map->offscreen_color_ = offscreen_color;
  }
  map->map_animator_ = Map_animator::create(map);
  return map;
}

// Can't hand out shared pointers to the map, as no shared_ptr owns it until make_shared returns;
// that work waits for initialize_.
Map::Map(Private_key, std::shared_ptr<Spatial_reference_initialized_callback> sr_callback,
         std::shared_ptr<Draw_request_callback> draw_callback, int pixels_per_inch,
         std::shared_ptr<Track_drawing_callback> track_callback)
    : pixels_per_inch_(pixels_per_inch), sr_initialized_callback_(std::move(sr_callback)),
      draw_request_callback_(std::move(draw_callback)),
      track_drawing_callback_(std::move(track_callback)),
      display_anchor_x_(std::numeric_limits<float>::quiet_NaN()),
      display_anchor_y_(std::numeric_limits<float>::quiet_NaN()), scale_(nan_value),
      maximum_scale_(nan_value), minimum_scale_(nan_value), units_per_pixel_(nan_value),
      maximum_units_per_pixel_(nan_value), minimum_units_per_pixel_(nan_value),
      wrap_around_boundary_value_(nan_value)
{
  map_anchor_.set_NAN();
  disposal_list_.reserve(100);
}

// On false, create drops the half-built map, so the destructor has to cope with members that are
// still null.
bool Map::initialize_(bool start_pulse_thread)
{
  layer_manager_ = Layer_manager::create(shared_from_this());
  if (!layer_manager_)
    return false;
  m_vector_pipeline = Vector_pipeline::create();
  if (!m_vector_pipeline)
    return false;
  resource_request_manager_ = std::make_shared<Resource_request_manager>();
  magnifier_ = HAL::Magnifier::create();
  location_display_ = Location_display::create(shared_from_this());
  // Comes last, so the thread finds the managers in place. It gets a weak pointer and therefore
  // doesn't keep the map alive by itself.
  if (start_pulse_thread)
    m_p_pulse_thread = std::make_unique<Pulse_thread>(weak_from_this());
  return true;
}

// Tears down in dependency order: first the thread that uses the layers, then the snapshot that
// shares their drawables, then the layers themselves and the special layers.
Map::~Map()
{
  if (m_p_pulse_thread && m_p_pulse_thread->on_this_thread()) {
    // The pulse held the last reference: the thread cannot join itself.
    // Its loop is told to end, and another thread waits for it and joins.
    m_p_pulse_thread->request_stop();
    std::thread([thread = std::move(m_p_pulse_thread)]() mutable { thread.reset(); }).detach();
  }
  m_p_pulse_thread.reset();
  resource_request_manager_.reset();
  // The snapshot holds binding locks on drawables it shares with the live list, so it goes before
  // the layers are unbound.
  drop_published_snapshot_();
  if (layer_manager_) {
    layer_manager_->clear_drawables();
    auto& layers = layer_manager_->layers();
    while (!layers.empty()) {
      // This copy keeps the layer alive after pop_back, until it has been unbound from the map.
      std::shared_ptr<Layer> layer = layers.back();
      layers.pop_back();
      layer_manager_->clear_drawables();
      if (auto l2 = std::dynamic_pointer_cast<Layer_2D>(layer))
        l2->unbind_from_map_(true);
    }
    layer_manager_.reset();
  }
  for (const std::shared_ptr<Layer_2D>& special :
       {std::shared_ptr<Layer_2D>(gps_layer_), std::shared_ptr<Layer_2D>(sketch_layer_),
        std::shared_ptr<Layer_2D>(label_layer_), std::shared_ptr<Layer_2D>(grid_layer_)})
    if (special)
      special->unbind_from_map_(false);
  gps_layer_.reset();
  sketch_layer_.reset();
  // The engine refers to its label layer: both go together.
  set_label_engine_(nullptr);
  label_layer_.reset();
  grid_layer_.reset();
  // Only a map made by create has set the schedulers up.
  if (m_vector_pipeline)
    Common::pplx_extensions::release();
  // Whatever is still queued at this point was not released by a draw or a pause, and is written
  // to the log.
  report_gpu_resource_leaks_();
}

void Map::report_gpu_resource_leaks_()
{
  std::ostringstream text;
  for (const auto& r : disposal_list_)
    if (r)
      r->print(text);
  const std::string s = text.str();
  if (!s.empty())
    Platform::log_print(Platform::log_error, "Ostrel", "Map instance, GPU resource leaks: \r\n%s",
                        s.c_str());
}

// Hands a GPU object over for later release. The queue's reference keeps it alive until
// release_resources_ runs in a draw or a pause, so the caller may be on a thread without a
// graphics context.
void Map::dispose_gpresource(const std::shared_ptr<HAL::Graphics_hardware_resource>& resource)
{
  if (!resource)
    return;
  std::lock_guard<Common::Mutex> lock(disposal_mutex_);
  disposal_list_.push_back(resource);
}

std::size_t Map::pending_disposals() const
{
  std::lock_guard<Common::Mutex> lock(disposal_mutex_);
  return disposal_list_.size();
}

// Lets go of queued objects that nobody else refers to. Those still shared stay queued and are
// looked at again next time.
void Map::release_resources_()
{
  // Declared ahead of the lock so that it is destroyed after the unlock. A resource whose
  // destruction queues another one can then take the disposal mutex without blocking on itself.
  std::vector<std::shared_ptr<HAL::Graphics_hardware_resource>> released;
  std::lock_guard<Common::Mutex> lock(disposal_mutex_);
  // A count of 1 means the list is the sole owner. With counts 2, 1, 3 the first and third stay,
  // in that order, and the second is moved out.
  auto keep = std::stable_partition(disposal_list_.begin(), disposal_list_.end(),
                                    [](const auto& r) { return r.use_count() > 1; });
  // Destroyed here, on the render thread, after the list let go of them.
  std::move(keep, disposal_list_.end(), std::back_inserter(released));
  disposal_list_.erase(keep, disposal_list_.end());
}

// Moving out leaves published_ null, so draws return early until the next pulse publishes. The
// caller receives the snapshot after the unlock, which keeps its destruction, with all the
// unbinding, outside the draw mutex.
std::shared_ptr<Map::Layer_manager> Map::take_published_snapshot_()
{
  std::lock_guard<Common::Mutex> lock(draw_mutex_);
  return std::move(published_);
}

void Map::drop_published_snapshot_()
{
  take_published_snapshot_().reset();
}

std::shared_ptr<Display_properties> Map::display_properties() const
{
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  return layer_manager_ ? layer_manager_->display_properties() : nullptr;
}

// Created on first use, and again after a pause has released it. Red goes into the lowest byte and
// alpha is left out: r 0x12, g 0x34, b 0x56 gives 0x563412.
std::shared_ptr<HAL::Offscreen_buffer> Map::offscreen_buffer()
{
  if (!offscreen_buffer_) {
    Cim_rasterizer::Color_RGBA c;
    {
      std::lock_guard<Common::Mutex> lock(state_mutex_);
      c = offscreen_color_;
    }
    offscreen_buffer_ = HAL::Offscreen_buffer::create(c.r | (c.g << 8) | (c.b << 16));
  }
  return offscreen_buffer_;
}

// Can be called again to replace the callback. The pipeline is given the same manager, so its
// requests and the host's answers in on_resource_available meet in one place.
void Map::initialize_resource_request_manager(std::shared_ptr<Resource_request_callback> callback)
{
  if (!resource_request_manager_)
    resource_request_manager_ = std::make_shared<Resource_request_manager>();
  resource_request_manager_->initialize(std::move(callback));
  if (m_vector_pipeline)
    m_vector_pipeline->set_resource_request_manager(resource_request_manager_);
}

void Map::on_resource_available(const std::string& key, const std::shared_ptr<Resource>& resource)
{
  if (resource_request_manager_)
    resource_request_manager_->on_resource_available(key, resource);
}

void Map::on_resource_unavailable(const std::string& key)
{
  if (resource_request_manager_)
    resource_request_manager_->on_resource_unavailable(key);
}

void Map::set_selection_size(int pixels)
{
  Vector_pipeline::set_selection_size(pixels);
}
int Map::selection_size()
{
  return Vector_pipeline::selection_size();
}

// Nothing shows until a pulse copies these values into a snapshot; marking the view as changed
// makes the next one do so.
void Map::set_background(const Cim_rasterizer::Color_RGBA& background,
                         const Cim_rasterizer::Color_RGBA& grid_color, float grid_size,
                         float grid_line_size, bool clear_background)
{
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  background_color_ = background;
  background_grid_.set_color(grid_color);
  background_grid_.set_grid_size(grid_size);
  background_grid_.set_line_size(grid_line_size);
  clear_background_ = clear_background;
  if (auto dp = live_view_())
    dp->set_view_changed(true);
}

// The published snapshot has its own list and locks, so draws go on with the old drawables until a
// pulse publishes the rebuilt ones.
void Map::reset_drawables()
{
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  if (layer_manager_)
    layer_manager_->clear_drawables();
}

// Takes no lock itself: callers such as set_background and on_pulse_ already hold the state mutex.
// Code without the mutex goes through display_properties.
std::shared_ptr<Display_properties> Map::live_view_() const
{
  return layer_manager_ ? layer_manager_->display_properties() : nullptr;
}

// Takes the reference, extents and zoom limits from the first leaf layer. Each value is filled in
// just when it is still unset, so what the host chose earlier stays. On false the pulse gives up,
// and a later one tries again. The caller holds the state mutex.
bool Map::adopt_spatial_reference_()
{
  if (layer_manager_->layers().empty())
    return false;
  const std::shared_ptr<Layer> leaf = layer_manager_->get_first_non_group_layer();
  if (!leaf)
    return false;
  const std::shared_ptr<Spatial_reference> sr = leaf->spatial_reference();
  if (!sr)
    return false;
  const Geometry::Envelope_2D* full = leaf->full_extent();
  if (maximum_extent_.is_empty() && full)
    maximum_extent_ = *full;
  // Prefers the layer's own initial extent and falls back to its full extent when that one has no
  // area.
  if (!has_area(initial_extent_)) {
    const Geometry::Envelope_2D initial = leaf->initial_extent();
    if (has_area(initial))
      initial_extent_ = initial;
    else if (full)
      initial_extent_ = *full;
  }
  // A layer scale of zero, below zero or NaN means no limit and leaves the map's value unset.
  if (std::isnan(maximum_scale_) && leaf->maximum_scale() > 0.0)
    maximum_scale_ = leaf->maximum_scale();
  if (std::isnan(minimum_scale_) && leaf->minimum_scale() > 0.0)
    minimum_scale_ = leaf->minimum_scale();
  // The type bit says "tile layer" for more than tile layers: only a layer
  // that really has levels of detail sets the zoom-in limit.
  if (std::isnan(minimum_units_per_pixel_) && (static_cast<std::int32_t>(leaf->type()) & 4) != 0) {
    if (auto tiles = std::dynamic_pointer_cast<Tile_layer>(leaf)) {
      // Half the last level's resolution becomes the limit: a last level of 0.6 units per pixel
      // gives 0.3, so the view can go twice as close as that level.
      const auto lods = tiles->levels_of_detail();
      if (!lods.empty())
        minimum_units_per_pixel_ = lods.back().m_resolution_x / 2.0;
    } else if (auto tiles_2d = std::dynamic_pointer_cast<Tile_layer_2D>(leaf)) {
      const auto scheme = tiles_2d->tiling_scheme();
      if (scheme && scheme->lod_count() > 0)
        minimum_units_per_pixel_ = scheme->lods().back().resolution_x / 2.0;
    }
  }
  return set_spatial_reference_(sr);
}

// Clears the old reference first, because set_spatial_reference_ refuses to replace one. With null
// the map stays without a reference and the next pulse adopts one from the layers. The state mutex
// is taken before the draw mutex; keep that order wherever both are held.
bool Map::set_spatial_reference(const std::shared_ptr<Spatial_reference>& sr)
{
  State_lock lock(state_mutex_);
  {
    std::lock_guard<Common::Mutex> draw_lock(draw_mutex_);
    m_spatial_reference.reset();
  }
  visible_extent_cache_.set_empty();
  if (!sr)
    return true;
  return set_spatial_reference_(sr) && live_view_() != nullptr;
}

// The first reference wins: a second call returns false until set_spatial_reference has cleared
// it. The draw mutex covers the assignment alone and is free again before the layer manager is set
// up.
bool Map::set_spatial_reference_(const std::shared_ptr<Spatial_reference>& sr)
{
  if (m_spatial_reference || !sr)
    return false;
  visible_extent_cache_.set_empty();
  {
    // The render thread reads it under the draw mutex.
    std::lock_guard<Common::Mutex> draw_lock(draw_mutex_);
    m_spatial_reference = sr;
  }
  initialize_layer_manager_();
  return true;
}

// Decides once whether the map wraps around, and returns at once when the state is no longer
// pending. The caller holds the state mutex.
void Map::settle_wrap_around_()
{
  if (wrap_around_state_ != wrap_pending)
    return;
  // A boundary of -1 is the answer for a reference that can't wrap.
  if (wrap_around_boundary_() == -1.0) {
    wrap_around_state_ = wrap_not_possible;
    return;
  }
  const auto& layers = layer_manager_->layers();
  if (layers.empty()) {
    wrap_around_state_ = wrap_in_force;
    // The running pulse has already consumed the flag, so this request is served by the following
    // one.
    redraw_requested_ = true;
    return;
  }
  // One layer without wrap-around support rules it out for the map. Null entries and layers that
  // aren't a Layer_2D have no say in that.
  bool initialized = true, wraps = true;
  for (const auto& layer : layers) {
    if (!layer)
      continue;
    initialized = initialized && layer->is_initialized();
    if (auto l2 = std::dynamic_pointer_cast<Layer_2D>(layer))
      wraps = wraps && l2->supports_wrap_around();
  }
  // A layer still loading can't give a final answer, so the state stays pending and the next pulse
  // asks again.
  if (!initialized)
    return;
  if (!wraps) {
    wrap_around_state_ = wrap_not_possible;
  } else {
    wrap_around_state_ = wrap_in_force;
    redraw_requested_ = true;
  }
}

// Works in three stages: under the state mutex it updates the view and copies a snapshot, without
// the mutex it prepares the snapshot's drawables, and under the draw mutex it publishes. True
// means a snapshot was published or, on a paused map, that GPU objects still wait for release.
bool Map::on_pulse_()
{
  if (paused_) {
    std::lock_guard<Common::Mutex> lock(disposal_mutex_);
    return !disposal_list_.empty();
  }
  if (map_animator_)
    map_animator_->pulse();
  if (location_display_)
    location_display_->pulse();
  // The pointer is copied under the mutex and pulsed outside it: the label layer stays alive if
  // the host replaces it meanwhile, and its work doesn't hold up the host.
  std::shared_ptr<Label_layer> labels;
  {
    std::lock_guard<Common::Mutex> lock(state_mutex_);
    labels = label_layer_;
  }
  if (labels)
    labels->pulse();

  State_lock lock(state_mutex_);
  // Read and cleared in one locked step, so a request made after the unlock is kept for the next
  // pulse.
  const bool redraw = redraw_requested_;
  redraw_requested_ = false;
  std::shared_ptr<Spatial_reference> sr = m_spatial_reference;
  if (!sr) {
    if (!adopt_spatial_reference_())
      return false;
    sr = m_spatial_reference;
  }
  const std::shared_ptr<Display_properties> dp = live_view_();
  if (!dp)
    return false;

  settle_wrap_around_();
  dp->set_wrap_around_boundary(wrap_around_boundary_());
  const bool in_force = wrap_around_state_ == wrap_in_force;
  // The transform and the zoom-out limit depend on wrapping, so they are recomputed when the mode
  // flips and left alone otherwise.
  if (dp->is_wrap_around() != in_force) {
    dp->set_wrap_around(in_force);
    dp->update_transform(dp->map_anchor(), dp->display_anchor(), dp->scale(), dp->rotation(), true);
    dp->update_maximum_units_per_pixel_();
  }
  // Numbers the copy of the world that holds the view's centre, with copy 0 centred on x = 0. For
  // a width of 360, bounds 350 and 390 have centre 370, and (370 + 180) / 360 = 1.53 gives 1. A
  // centre of -200 gives -0.06, which floor takes to -1, where a plain cast would give 0.
  int world = 0;
  if (in_force) {
    Geometry::Point_2D bmin, bmax;
    dp->query_north_aligned_visible_bounds(bmin, bmax);
    const double w = dp->wrap_around_boundary();
    if (w > 0.0)
      world = static_cast<int>(std::floor(((bmin.x + bmax.x) / 2.0 + w / 2.0) / w));
  }
  dp->set_world_number(world);
  const bool origin_moved = dp->compute_world_origin();

  // Groups settle their layers' references after the mutex is released:
  // the status callbacks are host code.
  std::vector<std::shared_ptr<Layer>> groups;
  for (const auto& layer : layer_manager_->layers())
    if (layer && layer->type() == Layer::Type::group)
      groups.push_back(layer);

  bool populated = false;
  // Rebuilt just when empty, so a change to the layers shows after clear_drawables has emptied the
  // list.
  if (layer_manager_->drawables().empty()) {
    layer_manager_->populate_drawables_(layer_manager_->layers());
    populated = !layer_manager_->drawables().empty();
  }
  // The grid's prepare stands first on purpose: behind another operand, short-circuiting would
  // skip it whenever a redraw was already due.
  const bool changed = background_grid_.prepare(dp) || background_grid_.fading() || origin_moved ||
                       redraw || populated;
  // A failed copy returns before the change flags below are cleared, so the next pulse still sees
  // them.
  const std::shared_ptr<Layer_manager> snapshot = layer_manager_->copy();
  if (!snapshot)
    return false;
  auto& frame = snapshot->frame_settings();
  frame.background = background_color_;
  frame.clear_background = clear_background_;
  frame.screen_overlays.assign(screen_overlays_.begin(), screen_overlays_.end());
  // Remembered before the reset, since they decide further down whether to publish. Host changes
  // after the unlock set the flags anew and belong to the next pulse.
  const bool view_changed = dp->view_changed();
  const bool time_changed = dp->time_extent_changed();
  dp->set_view_changed(false);
  dp->set_time_extent_changed(false);
  // These copies keep the special layers alive once the mutex is released, even if the host
  // removes one.
  const std::shared_ptr<Grid_layer> grid = grid_layer_;
  const std::shared_ptr<Graphics_layer> gps = gps_layer_, sketch = sketch_layer_;
  const std::shared_ptr<Label_layer> label = label_layer_;
  lock.unlock();

  // Runs here because the verification can call into the host, which may call back into the map
  // and need the state mutex.
  for (const auto& g : groups)
    g->verify_spatial_reference(sr);

  // From here on the drawables are prepared against the snapshot's view, so a host that moves the
  // live view can't change it halfway through the loop.
  const std::shared_ptr<Display_properties> sdp = snapshot->display_properties();
  if (!sdp)
    return false;
  bool need_redraw =
      (magnifier_ && magnifier_->changed()) || changed || view_changed || time_changed;
  snapshot->for_each_layer(
      [&sdp](const std::shared_ptr<Layer>& layer) {
        if (auto h = std::dynamic_pointer_cast<Hit_testable>(layer))
          h->prepare_hit_tests(sdp);
      },
      true);
  // Appended after the ordinary layers and so drawn over them, with the sketch on top. They go
  // into the snapshot and not the live list, which would otherwise no longer be empty and would
  // not be populated. Null ones are ignored.
  snapshot->add_drawable(grid);
  snapshot->add_drawable(gps);
  snapshot->add_drawable(label);
  snapshot->add_drawable(sketch);
  // These layers aren't in the snapshot's layer list, so the walk above doesn't reach them.
  for (const std::shared_ptr<Graphics_layer>& special :
       {gps, std::shared_ptr<Graphics_layer>(label), sketch})
    if (special)
      special->prepare_hit_tests(sdp);

  bool processing = false;
  for (auto& item : snapshot->drawables()) {
    const std::shared_ptr<Drawable>& d = item.drawable;
    // A drawable that fails the check against the map's reference gets no render properties; draw
    // repeats the check and skips it too.
    if (!d || !d->check_spatial_reference(sr))
      continue;
    d->lock_drawable_to_map_binding_();
    std::shared_ptr<Drawable::Render_properties> rp;
    // The call stands left of the or, so every drawable that gets this far is prepared. The other
    // way round, the first one asking for a redraw would stop the rest from being prepared. The
    // same holds for processing_ below.
    need_redraw = d->prepare(rp, sdp) || need_redraw;
    processing = d->processing_() || processing;
    item.render_properties = rp;
    d->unlock_drawable_to_map_binding_();
  }
  for (const auto& overlay : frame.screen_overlays)
    if (overlay.second && overlay.second->dirty())
      need_redraw = true;

  if (track_drawing_callback_) {
    // Started is reported once and finished once, when neither a redraw nor background processing
    // is left. A pulse that still processes but needs no redraw reports nothing and keeps the
    // drawing open.
    if ((need_redraw || processing) && !drawing_tracked_) {
      track_drawing_callback_->drawing_started();
      drawing_tracked_ = true;
    } else if (!need_redraw && !processing) {
      if (drawing_tracked_) {
        track_drawing_callback_->drawing_finished();
        drawing_tracked_ = false;
      }
      return false;
    }
  }
  if (!need_redraw)
    return false;

  // The new snapshot replaces the old one whole, so a drawable that returned no properties because
  // nothing changed for it would be drawn without them. With the content marked as changed, those
  // that need properties are prepared a second time.
  if (!view_changed) {
    sdp->set_content_changed(true);
    for (auto& item : snapshot->drawables()) {
      const std::shared_ptr<Drawable>& d = item.drawable;
      if (!d || item.render_properties || !d->render_properties_required() ||
          !d->check_spatial_reference(sr))
        continue;
      Drawable::Layer_to_map_binding_locker locker(d);
      std::shared_ptr<Drawable::Render_properties> rp;
      // The result is ignored, as the redraw is already decided.
      d->prepare(rp, sdp);
      item.render_properties = rp;
    }
  }

  // Carries the old snapshot out of the locked block, so its release, with the unbinding of its
  // drawables, doesn't hold up a draw waiting for the mutex.
  std::shared_ptr<Layer_manager> previous;
  {
    std::lock_guard<Common::Mutex> draw_lock(draw_mutex_);
    previous = std::move(published_);
    published_ = snapshot;
  }
  previous.reset();
  if (draw_request_callback_)
    draw_request_callback_->request_draw();
  return true;
}

// Does the work of finalize inside a draw, where the device is at hand. The mutex is given back
// before pause_, which takes it again to set the state to 2.
bool Map::check_finalize_(const std::shared_ptr<HAL::Device>& device)
{
  {
    std::lock_guard<Common::Mutex> lock(finalize_mutex_);
    if (finalize_state_ != 1)
      return false;
  }
  // Only finalize moves the state to 1, and it waits for this draw.
  pause_(device, true);
  // Signalled last, so the thread blocked in finalize goes on after the resources are released.
  finalized_condition_.signal();
  return true;
}

// Replays the published snapshot on the render thread. The release of queued objects and the
// finalise check come before the test for a pause, because both must also work on a paused map:
// finalize would otherwise wait for a draw that returns early.
void Map::draw(const std::shared_ptr<HAL::Device>& device)
{
  release_resources_();
  if (check_finalize_(device))
    return;
  if (paused_ || !device)
    return;
  // The GL functions are loaded here and not in create, since loading needs the render thread's
  // current context. The thread id kept here lets finalize recognise the render thread.
  if (first_draw_pending_) {
    render_thread_ = std::this_thread::get_id();
    if (Common::get_graphics_API() == Common::Graphics_API::OpenGL) {
      HAL::load_GL_functions();
      HAL::verify_open_gl_support();
    }
    first_draw_pending_ = false;
  }

  std::shared_ptr<Spatial_reference> sr;
  std::shared_ptr<Layer_manager> snapshot;
  std::shared_ptr<Display_properties> sdp;
  {
    std::lock_guard<Common::Mutex> lock(draw_mutex_);
    sr = m_spatial_reference;
    // Copied and not taken, so the host can draw the same snapshot again without a new pulse. The
    // copy also keeps it alive when the pulse publishes another during the unlocked part below.
    snapshot = published_;
    if (!sr || !snapshot)
      return;
    sdp = snapshot->display_properties();
    // Returns before the device is touched when the view has no size yet.
    if (!sdp || sdp->width() <= 0 || sdp->height() <= 0)
      return;
    using namespace Graphics_abstraction;
    HAL::set_rendering_hints(device);
    device->set_cull_mode(Cull_mode::none);
    device->set_enable_blending(true);
    device->set_blend_function(src_alpha, inv_src_alpha, one, inv_src_alpha);
    device->set_viewport(sdp->window_x(), sdp->window_y(), static_cast<unsigned>(sdp->width()),
                         static_cast<unsigned>(sdp->height()));
    const auto& frame = snapshot->frame_settings();
    if (frame.clear_background)
      device->clear(clear_color, frame.background.r / 255.0f, frame.background.g / 255.0f,
                    frame.background.b / 255.0f, frame.background.a / 255.0f, 1.0f, 0);
  }
  if (m_vector_pipeline)
    m_vector_pipeline->prepare(device);
  background_grid_.draw(device, sdp);
  for (const auto& item : snapshot->drawables()) {
    const std::shared_ptr<Drawable>& d = item.drawable;
    if (!d || !d->check_spatial_reference(sr))
      continue;
    d->lock_drawable_to_map_binding_();
    d->draw(device, item.render_properties, sdp);
    d->unlock_drawable_to_map_binding_();
  }
  if (magnifier_)
    magnifier_->draw(device, sdp->width(), sdp->height());
  // A copy, so sorting leaves the snapshot's own list alone. Higher z values are drawn later and
  // cover lower ones; for equal values the order isn't fixed.
  auto overlays = snapshot->frame_settings().screen_overlays;
  if (!overlays.empty()) {
    std::sort(overlays.begin(), overlays.end(), [](const auto& a, const auto& b) {
      return a.second->z_value() < b.second->z_value();
    });
    for (const auto& o : overlays)
      if (o.second)
        o.second->draw(device, sdp, m_vector_pipeline, 1.0f);
  }
  device->unbind_objects();
}

// Without wait the loop is just asked to end and may still be in a pulse on return.
void Map::stop_pulse_thread_(bool wait)
{
  if (!m_p_pulse_thread || m_p_pulse_thread->finished())
    return;
  m_p_pulse_thread->request_stop();
  // The pulse thread pausing its own map would wait for itself.
  if (wait && !m_p_pulse_thread->on_this_thread())
    m_p_pulse_thread->wait_finished();
}

// Without release_resources this just stops the pulse and leaves the GPU objects and the finalise
// state as they are. With it, everything the map holds on the device is given up, which has to
// happen on the render thread.
void Map::pause_(const std::shared_ptr<HAL::Device>& device, bool release_resources)
{
  // Set before the thread is stopped, so a pulse or draw that begins from now on returns early.
  // Waiting for the loop then keeps a running pulse from publishing new work during the release.
  paused_ = true;
  stop_pulse_thread_(true);
  if (!release_resources)
    return;
  for_all_layers_([](const std::shared_ptr<Layer>& layer) {
    if (auto l2 = std::dynamic_pointer_cast<Layer_2D>(layer))
      l2->on_map_pause_();
  });
  offscreen_buffer_.reset();
  if (magnifier_)
    magnifier_->release_graphics_hardware_resources();
  // The overlays are copied under the mutex and released outside it, so their code doesn't run
  // with the map's state locked.
  std::vector<std::shared_ptr<Map_screen_overlay>> overlays;
  {
    std::lock_guard<Common::Mutex> lock(state_mutex_);
    for (const auto& o : screen_overlays_)
      overlays.push_back(o.second);
  }
  for (const auto& o : overlays)
    if (o)
      o->release_graphics_hardware_resources();
  {
    std::lock_guard<Common::Mutex> lock(state_mutex_);
    if (layer_manager_) {
      // The drawables release their objects while they are still bound; the clear afterwards
      // unbinds them and empties the list for a rebuild on resuming.
      for (const auto& item : layer_manager_->drawables())
        if (item.drawable)
          item.drawable->release_graphics_hardware_resources();
      layer_manager_->clear_drawables();
    }
    // The special layers join snapshots and not the live list, so the loop above misses them.
    if (gps_layer_)
      gps_layer_->release_graphics_hardware_resources();
    if (sketch_layer_)
      sketch_layer_->release_graphics_hardware_resources();
    if (label_layer_)
      label_layer_->release_graphics_hardware_resources();
    if (grid_layer_)
      grid_layer_->release_graphics_hardware_resources();
    background_grid_.release_graphics_hardware_resources();
    if (m_vector_pipeline)
      m_vector_pipeline->release_renderer_resources(device);
  }
  // The order matters: the snapshot's references would keep queued objects at a count above 1, and
  // release_resources_ would leave them in the list.
  drop_published_snapshot_();
  release_resources_();
  std::lock_guard<Common::Mutex> lock(finalize_mutex_);
  finalize_state_ = 2;
}

// Brings back the pipeline and the layers first and the pulse last, so that the first working
// pulse finds them ready.
void Map::un_pause(const std::shared_ptr<HAL::Device>&)
{
  if (m_vector_pipeline)
    m_vector_pipeline->realloc_graphics_hardware_resources();
  for_all_layers_([](const std::shared_ptr<Layer>& layer) {
    if (auto l2 = std::dynamic_pointer_cast<Layer_2D>(layer))
      l2->on_map_unpause_();
  });
  // A loop told to stop but still running would end after the restart: let
  // it finish first. From inside the loop (which would wait for itself) the
  // stop is withdrawn instead.
  if (m_p_pulse_thread && m_p_pulse_thread->stopping()) {
    if (m_p_pulse_thread->on_this_thread())
      m_p_pulse_thread->withdraw_stop();
    else
      m_p_pulse_thread->wait_finished();
  }
  {
    std::lock_guard<Common::Mutex> lock(state_mutex_);
    // The pause may have dropped the published snapshot, and a changed view makes the next pulse
    // publish a new one even if nothing else moved.
    if (auto dp = live_view_())
      dp->set_view_changed(true);
    // After a withdrawn stop the loop is still running, so it isn't started again. A map made
    // without a pulse thread just leaves the paused state.
    if (m_p_pulse_thread && m_p_pulse_thread->finished())
      m_p_pulse_thread->start();
    paused_ = false;
  }
  std::lock_guard<Common::Mutex> lock(finalize_mutex_);
  // State 0 lets finalize do its work again after the map has resumed.
  finalize_state_ = 0;
}

// Blocks until a draw has released the map's GPU resources, so the host has to answer the draw
// request from its render thread. Without a draw callback nobody could be asked, and it returns at
// once rather than wait for ever.
void Map::finalize()
{
  if (!draw_request_callback_)
    return;
  // The draw that does the work runs on the render thread.
  if (!first_draw_pending_ && std::this_thread::get_id() == render_thread_)
    throw Common::Internal_error_exception("finalize called on the render thread",
                                           Common::component_map_renderer);
  {
    std::lock_guard<Common::Mutex> lock(finalize_mutex_);
    // State 1 means another call is under way and 2 that the resources are already released. Both
    // return immediately, in the first case without waiting for the other call.
    if (finalize_state_ != 0)
      return;
    // Reset before the state becomes 1: a draw may act on the state as soon as the mutex is free,
    // and a later reset could wipe out its signal.
    finalized_condition_.reset();
    finalize_state_ = 1;
  }
  // Requested outside the mutex, because the draw it leads to locks finalize_mutex_ in
  // check_finalize_.
  draw_request_callback_->request_draw();
  finalized_condition_.wait();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel

// What a canvas drawable redraws on a pulse. A zoom waits until the
// resolution settles; a pan in continuous mode draws only the strips the
// old image does not cover, plus the areas layers asked to have redrawn,
// unless those add up to most of the view, when one full draw is cheaper.
// A new drawing that a waiting one can take in starts no draw of its own.
#include "map_renderer/canvas_drawable.h"

#include "common/thread.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/map.h"
#include "map_renderer/renderer_settings.h"

#include <cfloat>
#include <cmath>
#include <unordered_set>

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Envelope_2D;
using Geometry::Point_2D;

namespace {

// Relative equality at the double epsilon; NaN is never equal.
bool same(double a, double b)
{
  return std::fabs(a - b) < std::fabs(a) * DBL_EPSILON;
}

bool has_area(const Envelope_2D& e)
{
  return !e.is_empty() && e.get_width() > 0 && e.get_height() > 0;
}

// More world copies than this cannot all be on screen at once: the world
// would be narrower than a pixel of a large view.
constexpr double most_world_copies = 4096;

} // namespace

std::shared_ptr<Canvas_drawable> Canvas_drawable::create()
{
  return std::make_shared<Canvas_drawable>(Private_key{});
}

// The resolution starts as NaN, which equals nothing, so the first pulse with layers counts as a
// resolution change.
Canvas_drawable::Canvas_drawable(Private_key)
    : render_pixels_per_inch_(NAN), resolution_(NAN), tasks_(std::make_unique<Task_list>())
{
}

Canvas_drawable::~Canvas_drawable()
{
  // An empty envelope cancels every drawing. This comes before clear_tasks_, which relies on it
  // when it leaves tasks that have not begun unwaited.
  cancel_drawing_(Envelope_2D());
  clear_tasks_();
  for (const auto& layer : layers_)
    layer->unlock_map_binding_();
}

// A layer's position in this list is also its slice index in the image sandwich. Null is ignored.
void Canvas_drawable::attach_layer(std::shared_ptr<Canvas_layer> layer)
{
  if (layer)
    layers_.push_back(std::move(layer));
}

int Canvas_drawable::task_limit() const
{
  // Zero or less means one task per processor. The setting is read once, so that the test and the
  // result use the same value.
  const int set = task_limit_;
  return std::max(1, set > 0 ? set : Common::Thread::get_processor_count());
}

std::size_t Canvas_drawable::waiting_requests() const
{
  std::lock_guard<std::mutex> lock(tasks_mutex_);
  return pending_requests_.size();
}

// Counts tasks from their creation until they end, including those that have not begun.
std::size_t Canvas_drawable::running_tasks() const
{
  std::lock_guard<std::mutex> lock(tasks_mutex_);
  return tasks_->size();
}

std::vector<std::shared_ptr<Canvas_drawable::Drawing>> Canvas_drawable::drawings() const
{
  std::lock_guard<std::mutex> lock(drawings_mutex_);
  return {drawings_.begin(), drawings_.end()};
}

bool Canvas_drawable::check_spatial_reference(const std::shared_ptr<Spatial_reference>& sr)
{
  bool any = false;
  // The layer is asked before any is looked at; the other way round, the first true would keep the
  // remaining layers from being verified.
  for (const auto& layer : layers_)
    any = layer->verify_spatial_reference(sr) || any;
  return any;
}

bool Canvas_drawable::prepare(std::shared_ptr<Drawable::Render_properties>&,
                              const std::shared_ptr<Display_properties>& display_properties)
{
  prepare_(display_properties);
  // Reads and clears the flag in one step, so a mark set by another thread in the meantime is kept
  // for the next pulse.
  if (dirty_.exchange(false))
    return true;
  return needs_redraw();
}

void Canvas_drawable::draw(const std::shared_ptr<HAL::Device>& device,
                           const std::shared_ptr<Drawable::Render_properties>&,
                           const std::shared_ptr<Display_properties>& display_properties)
{
  if (display_properties)
    draw_(device, display_properties->copy(), 1.0f);
}

bool Canvas_drawable::processing_()
{
  std::lock_guard<std::mutex> lock(drawings_mutex_);
  for (const auto& d : drawings_)
    if (d->state() == Drawing::waiting || d->state() == Drawing::drawing)
      return true;
  return false;
}

// The tasks are waited for before mutex_ is taken, because waiting with it held would block a task
// that needs it to finish.
void Canvas_drawable::on_remove_from_map_(const std::shared_ptr<Map>& map)
{
  cancel_drawing_(Envelope_2D());
  clear_tasks_();
  std::lock_guard<std::mutex> lock(mutex_);
  release_image_container_(map);
}

// An empty envelope cancels everything, any other only the drawings that do not meet it. Ended
// drawings are then dropped from the list; the requests of running tasks still hold theirs.
void Canvas_drawable::cancel_drawing_(const Envelope_2D& envelope)
{
  std::lock_guard<std::mutex> lock(drawings_mutex_);
  for (const auto& d : drawings_)
    if (envelope.is_empty() || !d->intersects(envelope))
      d->set_canceled(false);
  drawings_.remove_if([](const std::shared_ptr<Drawing>& d) {
    return d->state() == Drawing::canceled_state || d->state() == Drawing::finished;
  });
}

bool Canvas_drawable::drawing_at_scale_(double resolution) const
{
  std::lock_guard<std::mutex> lock(drawings_mutex_);
  for (const auto& d : drawings_)
    if (!d->canceled() && same(d->resolution, resolution))
      return true;
  return false;
}

// True means that a listed drawing has taken this one in, and the caller must start no tasks for
// it. Looking and adding happen under one lock, so no other thread can change the list between
// them.
bool Canvas_drawable::merge_render_properties_(const std::shared_ptr<Drawing>& drawing)
{
  std::lock_guard<std::mutex> lock(drawings_mutex_);
  for (const auto& d : drawings_)
    if (d->merge_(*drawing))
      return true;
  drawings_.push_back(drawing);
  return false;
}

// Gives the parts of the view q that the old image e leaves bare. If e does not reach more than 64
// pixels into q, all of q is returned. The bottom and top strips take the full width and the side
// strips only the height of e, so corners are not drawn twice. With q from 0 to 1000 both ways, e
// shifted right by 200 and a resolution of 1, only the left strip from 0 to 200 remains.
std::vector<Envelope_2D> Canvas_drawable::chop_enevelope_(const Envelope_2D& q,
                                                          const Envelope_2D& e, double resolution)
{
  const double m = 64 * resolution;
  if (e.is_empty() || !q.is_intersecting(e.get_inflated(-m, -m)))
    return {q};
  std::vector<Envelope_2D> strips;
  for (Envelope_2D s :
       {Envelope_2D(q.xmin, q.ymin, q.xmax, e.ymin), Envelope_2D(q.xmin, e.ymax, q.xmax, q.ymax),
        Envelope_2D(q.xmin, e.ymin, e.xmin, e.ymax), Envelope_2D(e.xmax, e.ymin, q.xmax, e.ymax)}) {
    // A strip on the far side of the old image lies outside the view once
    // its corners are ordered: only its part in the view counts.
    s.normalize();
    // Strips of 64 pixels or less in either direction are left out, among them the empty ones on
    // sides that e covers.
    if (s.intersect(q) && s.get_width() > m && s.get_height() > m)
      strips.push_back(s);
  }
  return strips;
}

// Runs on each pulse in three stages: every layer decides whether to draw now, later or not at
// all; the regions to redraw are chosen; then one drawing is set up with a request per layer.
// Leaving early keeps the deferred marks, which a later pulse picks up.
void Canvas_drawable::prepare_(const std::shared_ptr<Display_properties>& display)
{
  if (layers_.empty() || !display) {
    clear_image();
    return;
  }

  // Layers rendering at a lower density than the screen draw coarser
  // bitmaps.
  const float first_ppi = layers_.front()->render_pixels_per_inch();
  // Only the first layer's density counts, and never above the screen's: 96 on a screen of 192
  // gives h = 0.5, so a pixel covers twice the map units and the bitmap has half the side.
  const double h = first_ppi > 0 ? std::min(1.0, first_ppi / double(pixels_per_inch())) : 1.0;
  const double r = display->units_per_pixel() / h;
  double v = display->is_wrap_around() && display->wrap_around_boundary() > 0
                 ? display->wrap_around_boundary()
                 : 0.0;
  Point_2D low, high;
  display->query_north_aligned_visible_bounds(low, high);
  Envelope_2D visible(low.x, low.y, high.x, high.y);
  visible.normalize();

  const int status = get_image_status_(r, Envelope_2D());
  const bool stale_container = status < 0 || (status & 1) != 0;
  // Compared with the previous pulse and stored at once, so a zoom counts as settled on the first
  // pulse that repeats the resolution.
  const bool resolution_change = !same(r, resolution_);
  resolution_ = r;

  bool full_redraw = resolution_change;
  bool time_redraw = false;
  bool any_visible = false;
  bool any_continuous = false;
  bool redraw_needed = false;
  Envelope_2D dirty_envelope;
  std::unordered_set<const Canvas_layer*> visible_layers;

  const bool animates = display->animating() > 0;
  const bool interacts = display->interacting();
  const bool time_changed = display->time_extent_changed();

  for (const auto& layer : layers_) {
    if (!layer->is_initialized())
      continue;
    layer->request_data_(display);
    const Envelope_2D update = layer->take_update_envelope_();
    const bool changed_flag = layer->take_changed_();
    // Asked after the changes were taken, so a hidden layer's change still leads to a full redraw
    // below.
    const bool visible_layer = layer->is_visible() && layer->group_visible() &&
                               layer->opacity() * layer->group_opacity() > 0 &&
                               !layer->is_out_of_scale_range(display->scale()) &&
                               layer->is_drawable_();
    full_redraw = full_redraw || changed_flag;
    const bool changed = changed_flag || !update.is_empty();
    any_visible = any_visible || visible_layer;
    const bool continuous = layer->continuous_rendering();
    any_continuous = any_continuous || continuous;

    // A layer that has just been hidden passes because it changed: the image has to be drawn again
    // without it.
    if (!changed && !visible_layer && !layer->deferred_redraw_())
      continue;
    if (visible_layer || !update.is_empty()) {
      dirty_envelope.merge(update);
      visible_layers.insert(layer.get());
      // One layer that cannot wrap turns wrapping off for the whole drawing.
      if (!layer->supports_wrap_around())
        v = 0;
    }
    const bool time_aware_change = layer->is_time_aware() && time_changed;
    time_redraw = time_redraw || time_aware_change;
    layer->redraw_due_() = false;

    Duration_tester& animation_timer = layer->first_pacing_timer_();
    Duration_tester& interaction_timer = layer->second_pacing_timer_();
    enum class Decision { now, defer, leave } decision;
    if (changed || display->view_changed() || time_aware_change) {
      bool deferred = false;
      // While the map animates or is being dragged, a layer that does not render continuously
      // draws only when one of its timers fires. Once the movement is over it draws without
      // waiting for them.
      if (!continuous && (animation_timer.duration() > 0 || interaction_timer.duration() > 0 ||
                          animates || interacts)) {
        const bool fired = animation_timer.test(animates) || interaction_timer.test(interacts);
        layer->redraw_due_() = fired;
        deferred = (animates || interacts) && !fired;
      }
      // A changed resolution defers even a layer whose timer has fired.
      decision = deferred || resolution_change ? Decision::defer : Decision::now;
    } else {
      if (animates || interacts)
        if (!animation_timer.test(animates))
          interaction_timer.test(interacts);
      // Nothing new here: only a layer deferred earlier is drawn, once the resolution has settled
      // and the user has let go.
      if (resolution_change)
        decision = Decision::defer;
      else if (!layer->deferred_redraw_() || interacts)
        decision = Decision::leave;
      else
        decision = Decision::now;
    }

    if (decision == Decision::defer) {
      layer->deferred_redraw_() = true;
    } else if (decision == Decision::now) {
      // An outdated image container calls for a full redraw, unless a drawing at this resolution
      // is already listed to fill it.
      if (!full_redraw && stale_container)
        full_redraw = !drawing_at_scale_(r);
      layer->deferred_redraw_() = false;
      animation_timer.restart();
      interaction_timer.restart();
      redraw_needed = true;
    }
  }

  if (!any_visible) {
    clear_image();
    return;
  }
  if (!redraw_needed)
    return;

  const auto quantized = quantize_envelope(visible, r);
  const Envelope_2D q = quantized.first;
  const Envelope_2D q_pixels = quantized.second;
  if (!has_area(q))
    return;
  const Point_2D centre = q.get_center();

  std::vector<Envelope_2D> regions;
  // A change of time can alter any part of the picture, and without a continuous layer the image
  // is replaced rather than merged, so both draw the whole view.
  if (full_redraw || time_redraw || !any_continuous) {
    cancel_drawing_(Envelope_2D());
    regions.push_back(q);
  } else {
    // Drawings that still meet the view go on; only those that have moved out of it are cancelled.
    cancel_drawing_(q);
    Envelope_2D e;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      e = image_envelope_();
    }
    regions = chop_enevelope_(q, e, r);
    if (!dirty_envelope.is_empty()) {
      const double m = 64 * r;
      // Changes that touch just the outer 64 pixels of the view are not redrawn.
      const Envelope_2D s = q.get_inflated(-m, -m);
      std::vector<Envelope_2D> dirty;
      auto add_copy = [&](double shift) {
        Envelope_2D moved = dirty_envelope;
        moved.move(shift, 0);
        const Envelope_2D d = quantize_envelope(moved, r).first;
        if (!s.is_empty() && d.is_intersecting(s))
          dirty.push_back(d);
      };
      // World copies are counted in doubles and only those the view can
      // show are visited: a tiny or broken world width would otherwise
      // overflow the count or loop for ever.
      const double first = std::floor((q.xmin + v / 2) / v);
      // With a world 360 wide and a view from 170 to 200, first is 0 and last is 1, so a change at
      // -175 is also redrawn at 185. Without wrapping v is 0, the quotients are unusable, and the
      // test on v leaves the single unshifted copy.
      const double last = std::floor((q.xmax + v / 2) / v);
      if (v > 0 && std::isfinite(first) && std::isfinite(last) &&
          last - first < most_world_copies) {
        for (double i = first; i <= last; ++i)
          add_copy(i * v);
      } else {
        add_copy(0);
      }
      double area = 0;
      for (const auto& c : regions)
        area += c.get_area();
      for (const auto& d : dirty)
        area += d.get_area();
      // Overlapping regions count twice in the sum. For a view of 1000 the limit is 750: strips of
      // 500 and changes of 300 give one full draw.
      if (area > 0.75 * q.get_area()) {
        regions.assign(1, q);
      } else {
        {
          // The old chunks under the changed areas are invalidated only when those areas are
          // redrawn piece by piece.
          std::lock_guard<std::mutex> lock(mutex_);
          for (const auto& d : dirty)
            invalidate_image_chunks_(d);
        }
        regions.insert(regions.end(), dirty.begin(), dirty.end());
      }
    }
  }
  // A short pan can stay within the old image and leave nothing to draw.
  if (regions.empty())
    return;

  // Without its map the drawable has no spatial reference to draw in.
  const auto map = bound_map();
  if (!map)
    return;

  initialize_image_container_(q, r);

  auto drawing = std::make_shared<Drawing>();
  drawing->rotation = display->rotation();
  drawing->resolution = r;
  drawing->scale = display->scale() * h;
  // Rounded to the nearest pixel, since a width of 511.9999 cut down to an int would lose a
  // column.
  drawing->bitmap_width = std::int32_t(std::lround(q_pixels.get_width()));
  drawing->bitmap_height = std::int32_t(std::lround(q_pixels.get_height()));
  drawing->half_width = drawing->bitmap_width / 2.0;
  drawing->half_height = drawing->bitmap_height / 2.0;
  drawing->spatial_reference = map->spatial_reference();
  drawing->time_extent_start = display->time_extent().start;
  drawing->time_extent_end = display->time_extent().end;
  // Decides in compose_ whether the result is merged into the shown image or replaces it.
  drawing->merge_into_image = any_continuous;
  // The regions are moved away here and must not be used afterwards.
  drawing->set_envelope_information_(std::move(regions), q, centre, v);
  drawing->image_sandwich = std::make_shared<Drawing::Image_sandwich>(
      drawing->bitmap_width, drawing->bitmap_height, layers_.size());

  if (merge_render_properties_(drawing))
    return;

  const std::weak_ptr<Canvas_renderer> self = Canvas_renderer::shared_from_this();
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    const auto& layer = layers_[i];
    if (visible_layers.count(layer.get()) == 0) {
      // Hidden layers hand in an empty slice, because the drawing finishes only when no slice is
      // outstanding.
      drawing->image_sandwich->set_image_slice(nullptr, unsigned(i), false);
      continue;
    }
    // Set before the request goes out, as its task may start composing at once.
    drawing->image_sandwich->set_slice_opacity(i, layer->opacity() * layer->group_opacity());
    auto request = std::make_shared<Draw_request>();
    request->render_properties = drawing;
    // A weak pointer, so that waiting requests do not keep the drawable alive.
    request->renderer = self;
    request->layer = layer;
    request->slice_index = unsigned(i);
    add_draw_task_(request);
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel

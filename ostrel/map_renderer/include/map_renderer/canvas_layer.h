// Layers drawn on the CPU, and the drawable that draws a run of them into
// one texture. What the map needs to group them: the drawable breaks and
// continuous rendering of each layer, the shared drawable's layers and its
// render resolution. Rendering itself belongs to the canvas layer's code.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "common/message_queue.h"
#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"
#include "geometry/point_2d.h"
#include "map_renderer/cancelable.h"
#include "map_renderer/drawable.h"
#include "map_renderer/fader.h"
#include "map_renderer/image_drawable.h"
#include "map_renderer/layer_2d.h"
#include "map_renderer/symbol.h"

class SkBitmap;

namespace Wexo_ostrel {
namespace Map_renderer {

class Display_properties;
class Spatial_reference;

class Canvas_layer : public Layer_2D {
public:
  // Bits of the drawable break: start a new drawable before this layer,
  // or after it.
  enum Drawable_break : int { break_before = 1, break_after = 2 };

  class Render_properties;

  // A drawing item a layer fills for the canvas renderer: a message of the
  // drawable's item queues.
  class Item : public Common::Message_queue::Message {
  public:
    // How a layer gets empty items and hands filled ones to the renderer.
    class Queue {
    public:
      virtual ~Queue() = default;
      virtual void post_item(const std::shared_ptr<Item>& item) = 0;
      virtual std::shared_ptr<Item> get_next_available_item() = 0;
    };

    // Back to a fresh item: no anchor, clip, geometry or symbol.
    void clear();

    Geometry::Point_2D world_anchor{NAN, NAN};
    Geometry::Envelope_2D clip_envelope;
    // An item without geometry ends a stream.
    std::shared_ptr<Geometry::Geometry> geometry;
    std::shared_ptr<Symbol> symbol;
    Symbol_2D::Cim_list cim_symbols;
    float rotation = 0; // degrees
    bool fill_highlight = false;
    bool selected = false;
  };

  Canvas_layer();

  // Grown around content by the symbols drawn on it, in points.
  virtual Geometry::Envelope_2D get_fringe() const { return Geometry::Envelope_2D(0, 0, 0, 0); }
  virtual bool has_selection() const { return false; }
  // Null unless the stored extent has area.
  const Geometry::Envelope_2D* full_extent() const override;
  virtual bool is_drawable_() const { return true; }
  // The canvas drawable hands the view to the layer before each redraw.
  virtual void request_data_(const std::shared_ptr<Display_properties>& display_properties);
  // The item-queue path: the drawable only calls the three-argument form.
  virtual void load_items_for_display_(Item::Queue& queue,
                                       const std::shared_ptr<Render_properties>& request);
  // The single-bitmap path: fills items for the envelopes to draw. The base
  // hands the next item back unfilled.
  virtual void load_items_for_display_(Item::Queue& queue,
                                       const std::shared_ptr<Render_properties>& request,
                                       const std::vector<Geometry::Envelope_2D>& envelopes);

  // Asks for a redraw of a map area; ignored for an empty area, and while
  // the layer is unbound, hidden or out of its scale range.
  void update(const Geometry::Envelope_2D& area);
  Geometry::Envelope_2D update_envelope() const;
  // The area waiting to be redrawn, emptied: the canvas drawable takes it
  // when it prepares a request.
  Geometry::Envelope_2D take_update_envelope_();

  // Selection outline in pixels: the layer's own, else the map's, else 7.
  float selection_size() const;
  void set_selection_size(float pixels) { selection_size_ = pixels; }
  // Scale at which symbols have their nominal size; 0 or less: none.
  double reference_scale() const { return reference_scale_; }
  void set_reference_scale(double scale) { reference_scale_ = scale; }
  bool simplified_load() const { return simplified_load_; }
  bool use_display_list() const { return use_display_list_; }

  // Mode 0 decides from the render resolution: fine displays need none.
  bool antialias() const;
  void set_antialias_mode(std::int32_t mode) { antialias_mode_ = mode; }
  // The layer's render resolution, never finer than the display's.
  float effective_render_pixels_per_inch() const;

  // The layer manager groups canvas layers by their effective render
  // resolution, so a change between custom and display resolution
  // regroups them.
  void set_render_pixels_per_inch(float ppi) override;

  int drawable_break() const { return drawable_break_; }
  void set_drawable_break(int bits);
  bool continuous_rendering() const { return !continuous_render_off_; }
  // Turning it off also turns progressive updates off.
  void set_continuous_render(bool on);
  bool progressive_update() const { return progressive_update_; }
  // Progressive updates need continuous rendering, so this turns it on.
  void set_progressive_update(bool on);

  // Whether the envelope, or one of its whole-world shifts by the width,
  // meets the area. A width of 0 or less tests the envelope alone.
  static bool envelope_intersects_(const Geometry::Envelope_2D& envelope,
                                   const Geometry::Envelope_2D& area, double world_width);

  // A copy of the bound map's view; null when unbound.
  std::shared_ptr<Display_properties> get_display_properties_() const;
  // Map units per point of symbol size at the current view; 0 unbound.
  double get_fringe_scale_() const;
  // Whether the envelope, grown by a symbol fringe in points, meets the
  // visible area (or a whole-world shift of it when the map wraps).
  bool envelope_intersects_display_(const Geometry::Envelope_2D& envelope,
                                    const Geometry::Envelope_2D& fringe) const;

  // Redraw pacing, kept here for the canvas drawable, which alone sets and
  // tests them while continuous rendering is off.
  Duration_tester& first_pacing_timer_() { return first_pacing_timer_value_; }
  Duration_tester& second_pacing_timer_() { return second_pacing_timer_value_; }
  std::atomic<bool>& redraw_due_() { return redraw_due_value_; }
  std::atomic<bool>& deferred_redraw_() { return deferred_redraw_value_; }

protected:
  void set_full_extent_(const Geometry::Envelope_2D& extent) { full_extent_ = extent; }
  void set_simplified_load_(bool on) { simplified_load_ = on; }
  void set_use_display_list_(bool on) { use_display_list_ = on; }

private:
  // Drops the bound map's drawables; the next pulse regroups the layers.
  void rebuild_drawables_();
  // Symbols keep their nominal size at the reference scale: the ratio of
  // it to the view's scale, kept within 0.01 ... 15.
  double reference_ratio_(const Display_properties& dp) const;

  mutable std::mutex update_mutex_;
  Geometry::Envelope_2D update_envelope_;
  Duration_tester first_pacing_timer_value_{0.0};
  Duration_tester second_pacing_timer_value_{0.0};
  std::atomic<bool> redraw_due_value_{false};
  std::atomic<bool> continuous_render_off_{false};
  Geometry::Envelope_2D full_extent_;
  std::atomic<double> reference_scale_{0.0};
  std::atomic<float> selection_size_{0.0f};
  std::atomic<std::int32_t> antialias_mode_{0};
  std::atomic<bool> progressive_update_{false};
  std::atomic<int> drawable_break_{0};
  std::atomic<bool> simplified_load_{false};
  std::atomic<bool> use_display_list_{false};
  std::atomic<bool> deferred_redraw_value_{false};
};

// One draw request of a canvas drawable: where and at which resolution it
// draws, the areas it redraws, its bitmaps and how far it got. Shared by
// the pulse that makes and merges it and the tasks that draw it.
class Canvas_layer::Render_properties : public Cancelable {
public:
  enum State : std::int32_t { waiting = 0, drawing = 1, canceled_state = 2, finished = 3 };
  class Image_sandwich;

  double rotation = 0;
  double resolution = 0;
  double scale = 0;
  double wrap_around_width = 0;
  double half_width = 0;
  double half_height = 0;
  Geometry::Point_2D origin;
  Geometry::Envelope_2D extent;
  std::int32_t bitmap_width = 0;
  std::int32_t bitmap_height = 0;
  std::shared_ptr<Spatial_reference> spatial_reference;
  std::vector<std::pair<Geometry::Envelope_2D, Geometry::Point_2D>> wrapped_pieces;
  std::vector<Geometry::Envelope_2D> redraw_envelopes;
  std::shared_ptr<Image_sandwich> image_sandwich;
  std::shared_ptr<void> renderer_data;
  std::int64_t time_extent_start = 0;
  std::int64_t time_extent_end = 0;
  bool merge_into_image = false;

  // Read without the request mutex: the drawing code polls it between
  // items and a stale answer only costs one more item.
  bool canceled() const override { return state_ == canceled_state; }
  State state() const { return State(state_.load()); }
  // Waiting becomes drawing; a request already drawing is drawn as well.
  bool start_drawing_();
  // Waiting always becomes canceled; drawing only with false (kept as
  // the canvas drawable has always called it).
  bool set_canceled(bool only_when_waiting);
  bool set_finished_();
  // Whether the envelope meets a redraw area of a request whose extent it
  // overlaps by more than a 25.6-pixel margin.
  bool intersects(const Geometry::Envelope_2D& envelope) const;
  void set_envelope_information_(std::vector<Geometry::Envelope_2D> envelopes,
                                 const Geometry::Envelope_2D& extent,
                                 const Geometry::Point_2D& origin, double wrap_width);
  // Folds a newer request into this waiting one; false leaves both as
  // they were.
  bool merge_(const Render_properties& other);

private:
  mutable std::mutex mutex_;
  std::atomic<std::int32_t> state_{waiting};
};

// The bitmaps of one request, one slice per layer in drawing order. Final
// slices are folded into the first of their run as they arrive, so the
// flattened image is usually a bitmap already there.
class Canvas_layer::Render_properties::Image_sandwich {
public:
  struct Slice {
    std::shared_ptr<SkBitmap> image;
    float opacity = 1.0f;
    bool partial = false;
    bool finished_empty = false;
    bool skip_progressive_refresh = false;

    // Null marks the layer finished with nothing drawn.
    void set_image(const std::shared_ptr<SkBitmap>& image, bool partial);
    bool pending() const { return (!image && !finished_empty) || (image && partial); }
  };

  Image_sandwich(std::int32_t width, std::int32_t height, std::size_t slice_count);

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  std::size_t slice_count() const { return slices_.size(); }
  bool complete() const;
  Slice slice(std::size_t index) const;
  // The layer's opacity baked into its slice's pixels; clamped to 0 ... 1.
  void set_slice_opacity(std::size_t index, float opacity);

  // Installs a layer's bitmap (null: finished empty) with the slice's
  // opacity applied; a partial image is copied so the layer may draw on.
  // Returns the number of pending slices; an index past the slices
  // changes nothing.
  int set_image_slice(std::shared_ptr<SkBitmap> image, unsigned index, bool partial);
  // All slices composited in order; null when none holds an image.
  std::shared_ptr<SkBitmap> get_flattened_image() const;

private:
  // Caller holds the mutex.
  int merge_ajacent_();

  std::int32_t width_;
  std::int32_t height_;
  mutable std::mutex mutex_;
  std::vector<Slice> slices_;
  bool complete_ = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel

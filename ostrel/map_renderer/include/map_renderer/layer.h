// The virtual base of every layer: identity, name and type, the spatial
// reference and its verification status, extents, visibility, opacity and
// scale limits (own and inherited from an enclosing group) and the render
// resolution. The view state and drawing read these from several threads,
// so the plain values are atomics; the rest is guarded by the layer mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/mutex.h"
#include "geometry/envelope_2d.h"
#include "map_renderer/spatial_reference.h"

class SkBitmap;

namespace Wexo_ostrel {
namespace HAL {
class Image_ARGB_32;
}
} // namespace Wexo_ostrel

namespace Wexo_ostrel {
namespace Map_renderer {

class Layer {
public:
  enum class Type : std::int32_t {
    graphics = 0,
    grid = 1,
    service_image = 2,
    canvas = 3,
    cache_tile = 260,
    service_tile = 516,
    tile_2d = 1029,
    group = 1030
  };

  // Status of the layer's spatial reference against the map's.
  enum Spatial_reference_status : std::int32_t {
    not_set = -2,    // not verifiable yet
    unverified = -1, // to be verified at the next binding
    not_supported = 0,
    no_spatial_reference = 1, // shown in any map
    supported = 2,            // through one of the supported references
    equivalent = 3
  };

  // The host's receiver of the settled status, called at most once.
  class Spatial_reference_status_callback {
  public:
    virtual ~Spatial_reference_status_callback() = default;
    virtual void report_status(std::int32_t status) = 0;
  };

  Layer();
  // A snapshot of the same layer (identifier included) as a group holds it:
  // own values, name, type and spatial reference are copied; what belongs
  // to the enclosing group or the host (group values, supported list,
  // status callback, legend, thumbnail, time-aware and changed flags)
  // starts afresh.
  explicit Layer(const Layer* source);
  virtual ~Layer();

  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  bool is_initialized() const { return initialized_.load(std::memory_order_acquire); }
  std::int32_t id() const { return id_; }
  Type type() const { return type_; }
  std::string name() const;
  void set_name(const std::string& name);
  // The name is this one in any letter case (as groups find children by
  // name), read without a copy.
  bool has_name(const std::string& name) const;

  std::shared_ptr<Spatial_reference> spatial_reference() const;
  std::vector<std::shared_ptr<Spatial_reference>> supported_spatial_references() const;
  std::int32_t spatial_reference_status() const { return sr_status_; }
  void set_spatial_reference_status_callback(std::shared_ptr<Spatial_reference_status_callback> cb);
  std::shared_ptr<Spatial_reference_status_callback> spatial_reference_status_callback() const;

  Geometry::Envelope_2D extent() const;
  void set_extent(const Geometry::Envelope_2D& e);
  Geometry::Envelope_2D initial_extent() const;
  void set_initial_extent(const Geometry::Envelope_2D& e);

  bool is_visible() const { return visible_; }
  float opacity() const { return opacity_; }
  double minimum_scale() const { return min_scale_; }
  double maximum_scale() const { return max_scale_; }
  bool group_visible() const { return group_visible_; }
  float group_opacity() const { return group_opacity_; }
  double group_minimum_scale() const { return group_min_scale_; }
  double group_maximum_scale() const { return group_max_scale_; }

  virtual void set_visible(bool visible);
  virtual void set_opacity(float opacity);
  void set_minimum_scale(double scale);
  void set_maximum_scale(double scale);
  virtual void set_group_visible_(bool visible);
  virtual void set_group_opacity_(float opacity);
  void set_group_minimum_scale_(double scale);
  void set_group_maximum_scale_(double scale);

  // The zoom-in limit (0 or less: none), the tighter of own and group.
  double effective_maximum_scale() const;
  // The zoom-out limit (0 or less: none).
  double effective_minimum_scale() const;
  bool is_out_of_scale_range(double scale) const;

  // Own value when not set (0 or less), else the smaller of it and the
  // process-wide pixels per inch.
  float render_pixels_per_inch() const;
  virtual void set_render_pixels_per_inch(float ppi);

  virtual const Geometry::Envelope_2D* full_extent() const { return nullptr; }

  // With status "to be verified", settles it against the map's reference,
  // calls the status callback once and releases it. True unless the status
  // is "not verifiable" or "not compatible".
  virtual bool verify_spatial_reference(const std::shared_ptr<Spatial_reference>& map_sr);

  bool changed() const { return changed_; }
  void set_changed(bool v) { changed_ = v; }
  // The drawing loop's read-and-clear of the changed flag.
  bool take_changed_() { return changed_.exchange(false); }

  // Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31. A different
  // colour marks the layer changed.
  std::uint32_t selection_color() const { return selection_color_; }
  void set_selection_color(std::uint32_t color);

  bool is_time_aware() const { return time_aware_; }
  void set_time_aware(bool v) { time_aware_ = v; }

  // Kept for the host; no redraw.
  virtual std::string legend_json() const;
  virtual void set_legend_json(const std::string& json);
  virtual std::shared_ptr<const HAL::Image_ARGB_32> thumbnail() const;
  virtual void set_thumbnail(const std::shared_ptr<const HAL::Image_ARGB_32>& image);

  // A group hands the layer back: inherited state to its defaults without
  // notifications.
  void reset_group_state_();

protected:
  virtual void on_visibility_changed_() {}
  virtual void on_opacity_changed_() {}
  virtual void on_min_scale_changed_() {}
  virtual void on_max_scale_changed_() {}

  // The layer's reference and the others it can be shown in (null: none);
  // the status becomes "unverified".
  void set_spatial_reference_(std::shared_ptr<Spatial_reference> sr,
                              const std::vector<std::shared_ptr<Spatial_reference>>* supported);
  // Release store: a layer's initialisation publishes what it filled in
  // (its tiling scheme, say) to the threads that read it lock-free once
  // they see the flag.
  void set_initialized_(bool v) { initialized_.store(v, std::memory_order_release); }
  // Derived initialize operations refuse a second call:
  // Invalid_call_exception "Layer has already been initialized!".
  void throw_if_initialized_() const;
  // The encoded bytes as a bitmap: 565 bitmaps as decoded, anything else
  // drawn onto a cleared 32-bit one. Empty for bad bytes, never throws.
  static std::shared_ptr<SkBitmap> decode_bitmap_(const void* data, int size);
  // What a two-dimensional copy takes over from its source besides the
  // snapshot fields: supported list, status callback and status, render
  // pixels per inch.
  void copy_binding_state_(const Layer* source);
  void set_type_(Type t) { type_ = t; }
  void set_spatial_reference_status_(std::int32_t s) { sr_status_ = s; }
  void set_render_pixels_per_inch_(float ppi) { render_ppi_ = ppi; }
  // After unbinding: an unsent status callback is dropped and a settled
  // status is to be verified again.
  void reset_spatial_reference_verification_();
  // A group takes its reference afresh at its next binding.
  void forget_spatial_references_();

  mutable Common::Mutex layer_mutex_;

private:
  void notify_scale_change_(double old_min, double old_max);
  void store_scale_(std::atomic<double>& field, double scale);

  std::atomic<bool> initialized_{false};
  const std::int32_t id_;
  std::string name_;
  std::atomic<Type> type_{Type::graphics};
  std::shared_ptr<Spatial_reference> sr_;
  std::vector<std::shared_ptr<Spatial_reference>> supported_srs_;
  std::shared_ptr<Spatial_reference_status_callback> sr_callback_;
  std::atomic<std::int32_t> sr_status_{not_set};
  Geometry::Envelope_2D extent_;
  Geometry::Envelope_2D initial_extent_;
  std::atomic<bool> visible_{true};
  std::atomic<float> opacity_{1.0f};
  std::atomic<double> min_scale_{0.0};
  std::atomic<double> max_scale_{0.0};
  std::atomic<bool> group_visible_{true};
  std::atomic<float> group_opacity_{1.0f};
  std::atomic<double> group_min_scale_{0.0};
  std::atomic<double> group_max_scale_{0.0};
  std::atomic<float> render_ppi_{0.0f};
  std::atomic<bool> changed_{false};
  std::atomic<std::uint32_t> selection_color_{0xFFFFFF00u};
  std::atomic<bool> time_aware_{false};
  std::string legend_json_;
  std::shared_ptr<const HAL::Image_ARGB_32> thumbnail_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel

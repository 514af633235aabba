// The layer behind dynamic map, image and WMS services: one image rendered
// by the server per view. On the pulse it decides whether the image shown
// still fits the view and, when not, asks its host (through an image
// request callback, on a task) for an image of a size in pixels over a map
// extent, rotated for hosts that can. While the view moves requests wait
// for it to rest, or go out at most once per timer interval during
// animations and gestures. The host's answer comes back through set_image
// and is shown whole through the image drawable.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/envelope_2d.h"
#include "map_renderer/fader.h"
#include "map_renderer/image_drawable.h"
#include "map_renderer/layer_2d.h"
#include "map_renderer/time_extent.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Service_image_layer : public Layer_2D, public Image_drawable {
  struct Private_key {
    explicit Private_key() = default;
  };

public:
  class Image_request_callback_base {
  public:
    virtual ~Image_request_callback_base() = default;
  };
  // North-up images of the visible bounds.
  class Image_request_callback : public Image_request_callback_base {
  public:
    virtual void request_image(int width, int height, double xmin, double ymin, double xmax,
                               double ymax, const Time_extent& time_extent) = 0;
  };
  // The view's extent before rotation, centred on the view's centre, and
  // the display's rotation in degrees.
  class Image_request_callback_rotated : public Image_request_callback_base {
  public:
    virtual void request_image(int width, int height, double xmin, double ymin, double xmax,
                               double ymax, double rotation, const Time_extent& time_extent) = 0;
  };
  enum Layer_supports_wrap_around : std::int32_t { no_wrap_around = 0, wrap_around = 1 };

  // Throws Null_ptr_exception for an empty callback.
  static std::shared_ptr<Service_image_layer>
  create(std::shared_ptr<Spatial_reference_status_callback> status,
         std::shared_ptr<Image_request_callback_base> callback);
  Service_image_layer(Private_key, std::shared_ptr<Spatial_reference_status_callback> status,
                      std::shared_ptr<Image_request_callback_base> callback);
  ~Service_image_layer() override;

  // False for an empty reference or extent; Invalid_call_exception on a
  // second call. Asks for an image at the next suitable pulse.
  bool initialize(std::shared_ptr<Spatial_reference> spatial_reference,
                  const Geometry::Envelope_2D& full_extent,
                  const std::vector<std::shared_ptr<Spatial_reference>>* supported,
                  Layer_supports_wrap_around wrap);

  // The host's answer: encoded bytes over the extent, rotated by `rotation`
  // degrees. No bytes clear the image; bytes that do not decode keep it.
  // Either way the request counts as answered.
  bool set_image(double xmin, double ymin, double xmax, double ymax, const void* bytes, int length,
                 double rotation);

  // Paces requests while the map animates / while the user touches it; a
  // duration of 0 leaves them off.
  Duration_tester m_animation_request_timer{0.0};
  Duration_tester m_interaction_request_timer{0.0};

  // --- Layer ---
  const Geometry::Envelope_2D* full_extent() const override { return &full_extent_; }
  bool supports_wrap_around() const override { return wrap_ == wrap_around; }

  // --- Drawable ---
  bool check_spatial_reference(const std::shared_ptr<Spatial_reference>& sr) override;
  bool prepare(std::shared_ptr<Render_properties>& render_properties,
               const std::shared_ptr<Display_properties>& display_properties) override;
  void draw(const std::shared_ptr<HAL::Device>& device,
            const std::shared_ptr<Render_properties>& render_properties,
            const std::shared_ptr<Display_properties>& display_properties) override;
  bool processing_() override { return processing_flag_; }

  // The bitmap turned by `degrees` (clockwise with y down) about its
  // centre, on a canvas just large enough; null when none can be made.
  static std::shared_ptr<SkBitmap> rotate_bitmap_(const std::shared_ptr<SkBitmap>& bitmap,
                                                  float degrees);

  bool request_pending() const { return request_pending_ != 0; }
  // The host's content changed: the next suitable pulse asks for an image
  // even when the one shown still fits the view.
  void request_new_image();

protected:
  void on_unbind_from_map_() override;
  void set_drawable_dirty_() override { image_dirty_ = true; }

private:
  void request_now_(const Display_properties& view);
  void mark_pending_();

  Geometry::Envelope_2D full_extent_;
  bool timer_fired_ = false;
  std::shared_ptr<Image_request_callback_base> request_callback_;
  Layer_supports_wrap_around wrap_ = no_wrap_around;
  std::atomic<int> request_pending_{0};
  double last_requested_rotation_ = 0.0;
  std::atomic<bool> image_dirty_{false};
  // Written by the pulse, the host's answers and failed request tasks.
  std::atomic<bool> processing_flag_{false};
};

} // namespace Map_renderer
} // namespace Wexo_ostrel

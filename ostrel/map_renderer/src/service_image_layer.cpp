// The service image layer: when to ask for an image (the pulse's decision
// with its pacing timers), what to ask for, and turning the host's answer
// into the drawable's image. Requests run on tasks nobody waits for, so a
// host that throws is caught there and the request is asked again.
#include "map_renderer/service_image_layer.h"

#include <pplx/pplxtasks.h>

#include <cmath>

#include "common/exception.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/map.h"
#include "platform/sk_bitmap.h"
#include "platform/sk_canvas.h"
#include "platform/sk_matrix.h"
#include "platform/sk_paint.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

constexpr int component = 11;
constexpr double epsilon = 2.220446049250313e-16; // 2^-52

Geometry::Envelope_2D centred(const Geometry::Point_2D& c, double width, double height)
{
  return Geometry::Envelope_2D(c.x - width / 2, c.y - height / 2, c.x + width / 2,
                               c.y + height / 2);
}

} // namespace

std::shared_ptr<Service_image_layer>
Service_image_layer::create(std::shared_ptr<Spatial_reference_status_callback> status,
                            std::shared_ptr<Image_request_callback_base> callback)
{
  if (!callback)
    throw Common::Null_ptr_exception("Request callback pointer must not be null.", component);
  return std::make_shared<Service_image_layer>(Private_key{}, std::move(status),
                                               std::move(callback));
}

Service_image_layer::Service_image_layer(Private_key,
                                         std::shared_ptr<Spatial_reference_status_callback> status,
                                         std::shared_ptr<Image_request_callback_base> callback)
    : Layer_2D(std::move(status), Type::service_image), request_callback_(std::move(callback))
{
}

Service_image_layer::~Service_image_layer()
{
  request_callback_.reset();
}

bool Service_image_layer::initialize(
    std::shared_ptr<Spatial_reference> spatial_reference, const Geometry::Envelope_2D& full_extent,
    const std::vector<std::shared_ptr<Spatial_reference>>* supported,
    Layer_supports_wrap_around wrap)
{
  throw_if_initialized_();
  if (!spatial_reference || !(full_extent.xmax > full_extent.xmin) ||
      !(full_extent.ymax > full_extent.ymin))
    return false;
  request_pending_ = 1;
  full_extent_ = full_extent;
  wrap_ = wrap;
  set_spatial_reference_(std::move(spatial_reference), supported);
  set_initialized_(true);
  return true;
}

bool Service_image_layer::check_spatial_reference(const std::shared_ptr<Spatial_reference>& sr)
{
  return verify_spatial_reference(sr);
}

void Service_image_layer::request_new_image()
{
  request_pending_.store(2);
  set_changed(true);
}

void Service_image_layer::mark_pending_()
{
  int idle = 0;
  request_pending_.compare_exchange_strong(idle, 1);
}

bool Service_image_layer::prepare(std::shared_ptr<Render_properties>&,
                                  const std::shared_ptr<Display_properties>& view)
{
  const bool changed = take_changed_();
  if (!view || !is_initialized() || !is_visible() || !group_visible() ||
      !(opacity() * group_opacity() > 0.0f) || is_out_of_scale_range(view->scale()))
    return changed;
  timer_fired_ = false;
  const bool view_changed = view->view_changed();
  const bool time_changed = is_time_aware() && view->time_extent_changed();
  const bool animating = view->animating() > 0;
  const bool interacting = view->interacting();

  bool request = false;
  if (changed || view_changed || time_changed) {
    const bool paced =
        m_animation_request_timer.duration() > 0.0 || m_interaction_request_timer.duration() > 0.0;
    if (paced || animating || interacting) {
      timer_fired_ = m_animation_request_timer.test(animating) ||
                     m_interaction_request_timer.test(interacting);
    }
    if ((animating || interacting) && !timer_fired_)
      mark_pending_();
    else if (view_changed && !timer_fired_)
      mark_pending_();
    else
      request = true;
  } else {
    bool go_on = true;
    if (animating)
      go_on = m_animation_request_timer.test(true) || m_interaction_request_timer.test(interacting);
    else if (interacting) {
      m_animation_request_timer.test(false);
      go_on = m_interaction_request_timer.test(true);
    }
    request = go_on && request_pending_ != 0;
  }
  if (request)
    request_now_(*view);
  const bool image_changed = image_dirty_.exchange(false);
  return image_changed || changed;
}

void Service_image_layer::request_now_(const Display_properties& view)
{
  double u = view.units_per_pixel();
  const float density = render_pixels_per_inch();
  if (density > 0.0f)
    u = u * view.pixels_per_inch() / density;
  const auto rotated = std::dynamic_pointer_cast<Image_request_callback_rotated>(request_callback_);
  const auto plain =
      rotated ? nullptr : std::dynamic_pointer_cast<Image_request_callback>(request_callback_);
  if (!rotated && !plain)
    return;

  int width = 0, height = 0;
  const double rotation = view.rotation();
  Geometry::Envelope_2D extent;
  double pixel = 0.0;
  if (rotated) {
    width = view.width();
    height = view.height();
    const Geometry::Point_2D centre =
        view.display_to_map(Geometry::Point_2D(width / 2.0, height / 2.0));
    extent = centred(centre, width * u, height * u);
    pixel = width > height ? extent.get_width() / width : extent.get_height() / height;
  } else {
    Geometry::Point_2D low, high;
    view.query_north_aligned_visible_bounds(low, high);
    width = int(std::ceil((high.x - low.x) / u));
    height = int(std::ceil((high.y - low.y) / u));
    extent = Geometry::Envelope_2D(low.x, low.y, low.x + width * u, low.y + height * u);
    extent.normalize();
    pixel = width > height ? extent.get_width() / width : extent.get_height() / height;
  }
  const bool forced = request_pending_.exchange(0) == 2;
  if (!forced && get_image_status_(pixel, extent) == 0 &&
      (!rotated || rotation == last_requested_rotation_))
    return;
  if (!(pixel > epsilon))
    return;
  if (rotated)
    last_requested_rotation_ = rotation;
  processing_flag_ = true;

  const std::weak_ptr<Layer_2D> weak = weak_from_this();
  const Time_extent time = view.time_extent();
  auto callback = request_callback_;
  pplx::create_task([weak, callback, rotated, plain, width, height, extent, rotation, time] {
    try {
      if (rotated)
        rotated->request_image(width, height, extent.xmin, extent.ymin, extent.xmax, extent.ymax,
                               rotation, time);
      else
        plain->request_image(width, height, extent.xmin, extent.ymin, extent.xmax, extent.ymax,
                             time);
    } catch (...) {
      // Nobody waits for this task: an escaping exception would end the
      // process. The request is asked again at the next pulse.
      Platform::log_print(Platform::log_error, "Ostrel",
                          "Service_image_layer::request_image failed.");
      if (auto layer = std::dynamic_pointer_cast<Service_image_layer>(weak.lock())) {
        layer->processing_flag_ = false;
        layer->mark_pending_();
      }
    }
  });
}

bool Service_image_layer::set_image(double xmin, double ymin, double xmax, double ymax,
                                    const void* bytes, int length, double rotation)
{
  // Every answer ends the request, whether or not it brings an image.
  processing_flag_ = false;
  if (!bytes || length <= 0) {
    clear_image();
    return false;
  }
  std::shared_ptr<SkBitmap> bitmap = decode_bitmap_(bytes, length);
  if (!bitmap || bitmap->width() <= 0 || bitmap->height() <= 0)
    return false;
  const int w = bitmap->width(), h = bitmap->height();
  const double m = w > h ? (xmax - xmin) / w : (ymax - ymin) / h;
  Geometry::Envelope_2D extent(xmin, ymin, xmax, ymax);
  if (rotation != 0.0) {
    bitmap = rotate_bitmap_(bitmap, float(rotation));
    if (!bitmap)
      return false;
    extent = centred(extent.get_center(), bitmap->width() * m, bitmap->height() * m);
  }
  return Image_drawable::set_image(bitmap, extent, m);
}

std::shared_ptr<SkBitmap>
Service_image_layer::rotate_bitmap_(const std::shared_ptr<SkBitmap>& bitmap, float degrees)
{
  if (!bitmap)
    return nullptr;
  const float w = float(bitmap->width()), h = float(bitmap->height());
  const double a = double(degrees) * 0.017453292519943295;
  // Whole quarter turns exactly, so that a 90-degree image keeps its pixels.
  const double quarter = std::remainder(double(degrees), 90.0);
  const float c = quarter == 0.0 ? float(std::lround(std::cos(a))) : float(std::cos(a));
  const float s = quarter == 0.0 ? float(std::lround(std::sin(a))) : float(std::sin(a));
  // About the centre, y down: positive angles turn clockwise.
  SkMatrix m;
  m.set(SkMatrix::kMScaleX, c);
  m.set(SkMatrix::kMSkewX, -s);
  m.set(SkMatrix::kMTransX, w / 2 - c * w / 2 + s * h / 2);
  m.set(SkMatrix::kMSkewY, s);
  m.set(SkMatrix::kMScaleY, c);
  m.set(SkMatrix::kMTransY, h / 2 - s * w / 2 - c * h / 2);

  float left = 0, top = 0, right = 0, bottom = 0;
  bool first = true;
  for (const auto& corner : {SkPoint{0, 0}, SkPoint{w, 0}, SkPoint{w, h}, SkPoint{0, h}}) {
    SkPoint p;
    m.mapXY(corner.fX, corner.fY, &p);
    left = first ? p.fX : std::min(left, p.fX);
    right = first ? p.fX : std::max(right, p.fX);
    top = first ? p.fY : std::min(top, p.fY);
    bottom = first ? p.fY : std::max(bottom, p.fY);
    first = false;
  }
  const int width = int(std::ceil(right - left - 1e-4f));
  const int height = int(std::ceil(bottom - top - 1e-4f));
  auto out = std::make_shared<SkBitmap>();
  out->setConfig(SkBitmap::kARGB_8888_Config, width, height);
  if (width <= 0 || height <= 0 || !out->allocPixels())
    return nullptr;
  out->eraseARGB(0, 0, 0, 0);
  m.postTranslate((width - w) / 2, (height - h) / 2);
  SkPaint paint;
  paint.setFilterBitmap(true);
  SkCanvas canvas(*out);
  canvas.drawBitmapMatrix(*bitmap, m, &paint);
  return out;
}

void Service_image_layer::draw(const std::shared_ptr<HAL::Device>& device,
                               const std::shared_ptr<Render_properties>&,
                               const std::shared_ptr<Display_properties>& view)
{
  const float alpha = opacity() * group_opacity();
  if (!view || !is_visible() || !group_visible() || !(alpha > 0.0f) ||
      is_out_of_scale_range(view->scale()))
    return;
  draw_(device, view, alpha);
}

void Service_image_layer::on_unbind_from_map_()
{
  std::lock_guard<std::mutex> lock(mutex_);
  release_image_container_(map());
}

} // namespace Map_renderer
} // namespace Wexo_ostrel

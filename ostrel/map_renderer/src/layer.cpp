// Layer state shared by every kind of layer: the inherited group state, the
// effective scale range and spatial-reference verification.
#include "map_renderer/layer.h"

#include <algorithm>
#include <mutex>

#include "common/exception.h"
#include "hal/image_argb_32.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/support.h"
#include "platform/sk_canvas.h"
#include "platform/sk_image_codec.h"
#include "text_case.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Process-wide, first layer 0; the map finds layers by it.
std::int32_t next_layer_id()
{
  // fetch_add returns the value before the increment, so layers constructed on several threads at
  // once still get distinct ids.
  static std::atomic<std::int32_t> counter{0};
  return counter.fetch_add(1);
}

float clamp_opacity(float o)
{
  return std::clamp(o, 0.0f, 1.0f);
}

} // namespace

Layer::Layer() : id_(next_layer_id()) {}

// The copy keeps the source's id instead of drawing a new one, so a lookup by id cannot tell the
// two apart. Group state, the status callback and the supported list are not taken over here;
// copy_binding_state_ brings the last two.
Layer::Layer(const Layer* source) : id_(source->id_)
{
  // Needed for the name, the reference and the extents, which are plain members. The atomic
  // members are loaded one by one, since atomics cannot be copied.
  std::lock_guard<Common::Mutex> lock(source->layer_mutex_);
  initialized_ = source->initialized_.load();
  name_ = source->name_;
  type_ = source->type_.load();
  sr_ = source->sr_;
  sr_status_ = source->sr_status_.load();
  extent_ = source->extent_;
  initial_extent_ = source->initial_extent_;
  visible_ = source->visible_.load();
  opacity_ = source->opacity_.load();
  min_scale_ = source->min_scale_.load();
  max_scale_ = source->max_scale_.load();
  selection_color_ = source->selection_color_.load();
}

void Layer::copy_binding_state_(const Layer* source)
{
  // The source's members go into locals first, so that the two layers' mutexes are never held
  // together. Two layers copying from each other at the same time therefore cannot deadlock.
  std::shared_ptr<Spatial_reference_status_callback> callback;
  std::vector<std::shared_ptr<Spatial_reference>> supported;
  {
    std::lock_guard<Common::Mutex> lock(source->layer_mutex_);
    callback = source->sr_callback_;
    supported = source->supported_srs_;
  }
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  sr_callback_ = std::move(callback);
  supported_srs_ = std::move(supported);
  sr_status_ = source->sr_status_.load();
  render_ppi_ = source->render_ppi_.load();
}

Layer::~Layer() = default;

std::string Layer::name() const
{
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  return name_;
}

bool Layer::has_name(const std::string& name) const
{
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  return equal_ignoring_case(name_, name);
}

void Layer::set_name(const std::string& name)
{
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  name_ = name;
}

std::shared_ptr<Spatial_reference> Layer::spatial_reference() const
{
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  return sr_;
}

// A verdict reached for the old reference says nothing about the new one, so the status returns to
// unverified and the next verify_spatial_reference() works it out again. A null list empties the
// supported references instead of keeping the old ones.
void Layer::set_spatial_reference_(std::shared_ptr<Spatial_reference> sr,
                                   const std::vector<std::shared_ptr<Spatial_reference>>* supported)
{
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  sr_ = std::move(sr);
  if (supported)
    supported_srs_ = *supported;
  else
    supported_srs_.clear();
  sr_status_ = unverified;
}

std::vector<std::shared_ptr<Spatial_reference>> Layer::supported_spatial_references() const
{
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  return supported_srs_;
}

void Layer::set_spatial_reference_status_callback(
    std::shared_ptr<Spatial_reference_status_callback> cb)
{
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  sr_callback_ = std::move(cb);
}

std::shared_ptr<Layer::Spatial_reference_status_callback>
Layer::spatial_reference_status_callback() const
{
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  return sr_callback_;
}

Geometry::Envelope_2D Layer::extent() const
{
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  return extent_;
}

void Layer::set_extent(const Geometry::Envelope_2D& e)
{
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  extent_ = e;
}

Geometry::Envelope_2D Layer::initial_extent() const
{
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  return initial_extent_;
}

void Layer::set_initial_extent(const Geometry::Envelope_2D& e)
{
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  initial_extent_ = e;
}

void Layer::set_visible(bool visible)
{
  // exchange stores the value and returns the previous one in a single step, so when several
  // threads set the same value, just one of them goes on to the hook.
  if (visible_.exchange(visible) == visible)
    return;
  // In a hidden group the layer's own flag changes nothing that can be seen. The flag is stored
  // all the same, and set_group_visible_() calls the hook when the group is shown again.
  if (group_visible_) {
    on_visibility_changed_();
    changed_ = true;
  }
}

void Layer::set_group_visible_(bool visible)
{
  if (group_visible_.exchange(visible) == visible)
    return;
  // The mirror of set_visible(): here the layer's own flag decides whether the group's change has
  // an effect.
  if (visible_) {
    on_visibility_changed_();
    changed_ = true;
  }
}

void Layer::set_opacity(float opacity)
{
  // Limited before the exchange, so that setting 1.5 on a layer already at 1 counts as no change.
  opacity = clamp_opacity(opacity);
  if (opacity_.exchange(opacity) == opacity)
    return;
  // Under a group opacity of 0 the layer's own opacity makes no difference. The new value is
  // stored without a hook call and takes effect once the group's opacity rises.
  if (group_opacity_ > 0.0f) {
    on_opacity_changed_();
    changed_ = true;
  }
}

void Layer::set_group_opacity_(float opacity)
{
  opacity = clamp_opacity(opacity);
  if (group_opacity_.exchange(opacity) == opacity)
    return;
  // Tests the other factor, not the one being set: a group going from 0.5 to 0 still reports the
  // change to a layer whose own opacity is 0.8.
  if (opacity_ > 0.0f) {
    on_opacity_changed_();
    changed_ = true;
  }
}

// Compares effective limits, not stored ones. With an own maximum of 1000, a group maximum going
// from 2000 to 3000 leaves the effective limit at 1000, and no hook runs.
void Layer::notify_scale_change_(double old_min, double old_max)
{
  if (effective_minimum_scale() != old_min) {
    on_min_scale_changed_();
    changed_ = true;
  }
  if (effective_maximum_scale() != old_max) {
    on_max_scale_changed_();
    changed_ = true;
  }
}

void Layer::store_scale_(std::atomic<double>& field, double scale)
{
  // Both effective limits have to be read before the exchange, because afterwards the old ones can
  // no longer be worked out.
  const double old_min = effective_minimum_scale(), old_max = effective_maximum_scale();
  if (field.exchange(scale) != scale)
    notify_scale_change_(old_min, old_max);
}

void Layer::set_minimum_scale(double scale)
{
  store_scale_(min_scale_, scale);
}
void Layer::set_maximum_scale(double scale)
{
  store_scale_(max_scale_, scale);
}
void Layer::set_group_minimum_scale_(double scale)
{
  store_scale_(group_min_scale_, scale);
}
void Layer::set_group_maximum_scale_(double scale)
{
  store_scale_(group_max_scale_, scale);
}

double Layer::effective_maximum_scale() const
{
  // The smaller limit where both are set, as the minimum takes the larger:
  // a group limit is never dropped because the layer has a limit of the
  // other kind.
  const double g = group_max_scale_, own = max_scale_;
  // Zero means no limit. An own limit of 5000 under a group limit of 2000 gives 2000; an own limit
  // of 0 also gives 2000.
  if (g > 0.0)
    return own > 0.0 ? std::min(own, g) : g;
  return own;
}

double Layer::effective_minimum_scale() const
{
  const double g = group_min_scale_, own = min_scale_;
  // The larger limit wins here: a group limit of 50000 gives 50000 over an own 10000 and over an
  // own 0, while an own 80000 stays 80000.
  if (g > 0.0) {
    if (g > own)
      return g;
    return own > 0.0 ? own : g;
  }
  return own;
}

bool Layer::is_out_of_scale_range(double scale) const
{
  // The maximum scale is the smaller number. With a maximum of 1000 and a minimum of 50000, scales
  // 500 and 60000 are out of range, while 1000 and 50000 themselves are still in. A limit of 0
  // leaves its side open.
  const double max = effective_maximum_scale(), min = effective_minimum_scale();
  return (max > 0.0 && scale < max) || (min > 0.0 && scale > min);
}

float Layer::render_pixels_per_inch() const
{
  const float own = render_ppi_;
  // A value of 0 or less is handed back unchanged; a positive one is capped, so 300 with
  // pixels_per_inch() at 96 gives 96.
  return own <= 0.0f ? own : std::min(own, pixels_per_inch());
}

void Layer::set_render_pixels_per_inch(float ppi)
{
  render_ppi_ = ppi;
}

// The verdict is worked out once and then kept: later calls return the stored status whatever
// map_sr they pass, until the status is set back to unverified. A layer without a reference still
// gives true, because only not_set and not_supported fail.
bool Layer::verify_spatial_reference(const std::shared_ptr<Spatial_reference>& map_sr)
{
  std::shared_ptr<Spatial_reference_status_callback> callback;
  std::int32_t status;
  {
    std::lock_guard<Common::Mutex> lock(layer_mutex_);
    if (sr_status_ == unverified) {
      std::int32_t s = not_supported;
      if (!sr_)
        s = no_spatial_reference;
      else if (are_spatial_references_equivalent(sr_, map_sr))
        s = equivalent;
      else if (supported_srs_.size() == 1 && supported_srs_.front() == sr_)
        // A list of just the layer's own reference object: the layer
        // projects itself into whatever the map shows.
        s = supported;
      else if (std::any_of(supported_srs_.begin(), supported_srs_.end(), [&](const auto& sr) {
                 return are_spatial_references_equivalent(sr, map_sr);
               }))
        s = supported;
      sr_status_ = s;
      changed_ = true;
      // Taken out of the layer while the mutex is held, so that two threads verifying at once
      // cannot both report, and each registered callback is called at most once.
      callback = std::move(sr_callback_);
      sr_callback_.reset();
    }
    status = sr_status_;
  }
  // Called without the mutex: the host may ask the layer anything.
  if (callback)
    callback->report_status(status);
  return status != not_set && status != not_supported;
}

void Layer::set_selection_color(std::uint32_t color)
{
  if (selection_color_.exchange(color) != color)
    changed_ = true;
}

std::string Layer::legend_json() const
{
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  return legend_json_;
}

void Layer::set_legend_json(const std::string& json)
{
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  legend_json_ = json;
}

std::shared_ptr<const HAL::Image_ARGB_32> Layer::thumbnail() const
{
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  return thumbnail_;
}

void Layer::set_thumbnail(const std::shared_ptr<const HAL::Image_ARGB_32>& image)
{
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  thumbnail_ = image;
}

// Guard for calls that are allowed only before initialization; it throws instead of returning a
// status.
void Layer::throw_if_initialized_() const
{
  if (is_initialized())
    throw Common::Invalid_call_exception("Layer has already been initialized!",
                                         Common::component_map_renderer);
}

std::shared_ptr<SkBitmap> Layer::decode_bitmap_(const void* data, int size)
{
  // Checked before the cast below, which would turn a negative size into a huge unsigned one.
  if (!data || size < 1)
    return nullptr;
  auto decoded = std::make_shared<SkBitmap>();
  if (!SkImageDecoder::DecodeMemory(data, static_cast<std::size_t>(size), decoded.get()) ||
      decoded->isNull())
    return nullptr;
  // Already in the wanted layout, so the decoded bitmap is returned without a second allocation.
  if (decoded->config() == SkBitmap::kARGB_8888_Config)
    return decoded;
  // Any other layout goes onto a cleared 32-bit bitmap of the same size.
  auto converted = std::make_shared<SkBitmap>();
  converted->setConfig(SkBitmap::kARGB_8888_Config, decoded->width(), decoded->height());
  if (!converted->allocPixels())
    return nullptr;
  // Freshly allocated pixels have no defined content, and drawing blends over what is there, so
  // transparent parts of the image need a transparent ground.
  converted->eraseARGB(0, 0, 0, 0);
  SkCanvas(*converted).drawBitmap(*decoded, 0, 0);
  return converted;
}

// Puts back the values that have no influence on the layer: no limits, full opacity, visible. The
// members are written directly, so no change hook runs and changed_ is not set.
void Layer::reset_group_state_()
{
  group_min_scale_ = 0.0;
  group_max_scale_ = 0.0;
  group_opacity_ = 1.0f;
  group_visible_ = true;
}

void Layer::reset_spatial_reference_verification_()
{
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  // A callback that was called has been released already.
  sr_callback_.reset();
  // Negative statuses are kept as they are; the others are worked out anew at the next
  // verification.
  if (sr_status_ >= 0)
    sr_status_ = unverified;
}

void Layer::forget_spatial_references_()
{
  std::lock_guard<Common::Mutex> lock(layer_mutex_);
  sr_.reset();
  supported_srs_.clear();
  // With not_set rather than unverified, verify_spatial_reference() computes nothing and returns
  // false. set_spatial_reference_() makes the layer verifiable again.
  sr_status_ = not_set;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel

// The GPU graphics layer on each frame. prepare (on the pulse) matches the
// buffer to the view: text by label scale, the world origin the vertex data
// is relative to, wrap-around, the resolution lines were built for (kept
// during motion, rebuilt after it) and the time extent; it reports whether
// the layer must be drawn again. draw (on the render thread) draws the
// buffer, through the map's offscreen buffer when the layer is translucent.
#include "map_renderer/graphics_layer.h"

#include <cmath>

#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/sequence_draw_visitor.h"
#include "graphics_pipeline/low_level_renderer/textures_manager.h"
#include "hal/device.h"
#include "hal/graphics_abstraction.h"
#include "hal/offscreen_buffer.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/map.h"
#include "map_renderer/renderer.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/vector_pipeline.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Lock = std::lock_guard<std::mutex>;
using Blend = Graphics_abstraction::Blend_factor;

enum class Rebuild { none, scale_dependent, full };

bool origins_differ(const Geometry::Point_2D& a, const Geometry::Point_2D& b)
{
  // A NaN origin (never set) differs from every real one.
  if (!(std::fabs(a.x - b.x) <= 1e-6))
    return true;
  return !(std::fabs(a.y - b.y) <= 1e-6);
}

bool is_unset(const Geometry::Point_2D& p)
{
  return std::isnan(p.x) || std::isnan(p.y);
}

} // namespace

void Graphics_layer::set_labels_visibility_(bool visible)
{
  m_text_visible = visible;
  for (auto& entry : m_graphics)
    entry.second->set_text_visible(visible);
}

void Graphics_layer::filter_for_time_extent_()
{
  for (auto& entry : m_graphics)
    Graphic_2D::Access::update_for_time_extent(entry.second, m_time_extent, m_start_time_field,
                                               m_end_time_field, m_time_offset);
  // Id 0 names no graphic: it tells a temporal renderer that time moved.
  if (is_time_aware() && m_renderer && m_renderer->renderer_type() == Renderer_type::temporal)
    graphic_updated_(0);
}

bool Graphics_layer::prepare(std::shared_ptr<Render_properties>&,
                             const std::shared_ptr<Display_properties>& dp)
{
  bool changed = take_changed_();
  if (is_out_of_scale_range(dp->scale()))
    return changed;
  // The time notice a temporal renderer gets below is told after the
  // layer's lock, as every change's is.
  Notice_scope notices(*this);
  Layer_2D::Map_binding_locker binding(shared_from_this());
  if (!effectively_visible_() || !binding.map())
    return changed;

  Rebuild rebuild = Rebuild::none;
  {
    Lock lock(m_mutex);
    if (!m_buffer)
      return changed;

    const Label_visibility_control* labels =
        dynamic_cast<const Label_visibility_control*>(m_renderer.get());
    if (!labels)
      labels = this;
    const bool show_text = labels->labels_visible_at_scale(dp->scale());
    if (show_text != m_text_visible) {
      set_labels_visibility_(show_text);
      changed = true;
    }

    const bool origin_differs = origins_differ(m_buffer->world_origin(), dp->world_origin());
    const bool in_motion = dp->animating() > 0 || dp->interacting();
    const bool was_moving = m_map_in_motion;
    const bool previous_wrap_around = m_wrap_around;
    m_map_in_motion = in_motion;
    m_world_width = dp->wrap_around_boundary();
    m_wrap_around = dp->is_wrap_around();

    if (m_buffer->index_overflow()) {
      create_or_recreate_graphic_buffer_(binding.map());
      rebuild = Rebuild::full;
      changed = true;
    }

    if (m_wrap_around != previous_wrap_around) {
      rebuild = Rebuild::full;
      changed = true;
      m_buffer->on_world_origin_changed(dp->world_origin());
    } else if (origin_differs && rebuild == Rebuild::none) {
      if (m_wrap_around) {
        m_buffer->on_world_origin_changed(dp->world_origin());
        create_or_replace_all_graphic_sequences_();
      } else {
        m_buffer->on_world_origin_changed(dp->world_origin());
      }
      changed = true;
    } else if (rebuild == Rebuild::full || is_unset(m_buffer->world_origin())) {
      m_buffer->on_world_origin_changed(dp->world_origin());
    }

    if (m_units_per_pixel != dp->units_per_pixel())
      m_resolution_changed_in_motion = true;
    if (in_motion) {
      if (m_resolution_changed_in_motion && !m_lines_in_map_coordinates) {
        if (m_units_per_pixel < dp->units_per_pixel())
          convert_line_sequences_to_map_coordinates_();
        m_lines_in_map_coordinates = true;
      }
    } else if (m_resolution_changed_in_motion) {
      m_units_per_pixel = dp->units_per_pixel();
      m_resolution_changed_in_motion = false;
      m_lines_in_map_coordinates = false;
      changed = true;
      rebuild = rebuild == Rebuild::none ? Rebuild::scale_dependent : Rebuild::full;
    }
    if (was_moving && !in_motion)
      changed = true;

    if (is_time_aware() && dp->time_extent_changed()) {
      m_time_extent = dp->time_extent();
      filter_for_time_extent_();
      changed = true;
    }

    if (rebuild != Rebuild::none) {
      drop_factories_();
      if (rebuild == Rebuild::scale_dependent)
        refresh_all_scale_dependent_graphic_sequences_();
      else
        create_or_replace_all_graphic_sequences_();
    }
    if (m_buffer->vbo_update_required())
      changed = true;
  }
  // A GPU pick waits for a draw.
  return changed || hit_test_requests_().pending() > 0 || m_gpu_hit_test_requests.pending() > 0;
}

void Graphics_layer::draw(const std::shared_ptr<HAL::Device>& device,
                          const std::shared_ptr<Render_properties>&,
                          const std::shared_ptr<Display_properties>& dp)
{
  Layer_2D::Map_binding_locker binding(shared_from_this());
  const std::shared_ptr<Map>& map = binding.map();
  if (!map || is_out_of_scale_range(dp->scale()))
    return;
  if (!m_hardware_resources_initialized) {
    m_render_thread = std::this_thread::get_id();
    m_device = device;
    init_graphics_hardware_resources_(device);
    m_hardware_resources_initialized = true;
  }
  if (!effectively_visible_())
    return;

  Lock lock(m_mutex);
  if (!m_buffer)
    return;
  if (auto pipeline = m_buffer->pipeline())
    pipeline->textures_manager()->prepare(device);
  const float opacity = this->opacity() * group_opacity();
  std::shared_ptr<HAL::Offscreen_buffer> offscreen;
  if (opacity < 1.0f) {
    offscreen = map->offscreen_buffer();
    if (!offscreen)
      return;
    // A target that cannot be had is drawn into directly, at full opacity.
    if (!offscreen->bind(device, dp->width(), dp->height()))
      offscreen.reset();
  }
  device->set_blend_function(Blend::one, Blend::inv_src_alpha, Blend::one,
                             offscreen ? Blend::one : Blend::inv_src_alpha);
  const std::uint32_t c = selection_color();
  Vector_pipeline::set_selection_color(
      {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), std::uint8_t(c >> 24)});
  const float margin = float((m_symbol_extent.xmax - m_symbol_extent.xmin) *
                             double(pixels_per_inch()) / double(points_conversion_factor()));
  auto visitor = Sequence_draw_visitor::create(device, dp, margin);
  visitor->allow_nearest_sampling = m_map_in_motion ? 0 : 1;
  m_buffer->visit_sequences(device, *visitor, Graphic_buffer::throttling_allowed);
  if (offscreen) {
    offscreen->un_bind(device);
    device->set_blend_function(Blend::src_alpha, Blend::inv_src_alpha, Blend::one,
                               Blend::inv_src_alpha);
    offscreen->draw(device, Graphics_abstraction::Texture_sampling_mode::point, opacity);
  }
  gpu_hit_tests_(device, *dp);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel

// The GPU graphics layer's life: creation, binding to a map with a vector
// pipeline (which makes the graphic buffer and queues every graphic),
// unbinding (which ends the update task's chain and hands the buffer back
// to the render thread), pausing, and its answers to layer property changes.
#include "map_renderer/graphics_layer.h"

#include "common/exception.h"
#include "common/runtime_environment.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/shaders_manager.h"
#include "map_renderer/map.h"
#include "map_renderer/renderer.h"
#include "map_renderer/vector_pipeline.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

constexpr double label_layer_initial_min_scale = 10000000.0;
constexpr double upload_interval_ms = 40.0;

} // namespace

std::shared_ptr<Graphics_layer>
Graphics_layer::create(std::shared_ptr<Spatial_reference_status_callback> callback,
                       int buffer_update_mode)
{
  return std::make_shared<Graphics_layer>(Private_key{}, std::move(callback), buffer_update_mode);
}

Graphics_layer::Graphics_layer(std::shared_ptr<Spatial_reference_status_callback> callback,
                               int buffer_update_mode)
    : Layer_2D_drawable(std::move(callback), Type::graphics),
      m_buffer_update_mode(buffer_update_mode),
      // Waiting before the first bind must find a finished task, not none.
      m_sequence_update_task(pplx::task_from_result())
{
  set_labels_visible(true);
  set_min_label_scale(label_layer_initial_min_scale);
  set_max_label_scale(0.0);
  m_graphics.reserve(10);
  m_graphics.max_load_factor(1.0f);
  m_sequence_updates.reserve(10);
  m_sequence_updates.max_load_factor(1.0f);
}

Graphics_layer::~Graphics_layer()
{
  // The refresh calls this layer's own operations.
  cancel_label_refresh_();
  // The graphics leave with the layer and may join another container.
  for (auto& entry : m_graphics)
    entry.second->release_from_container_();
}

std::shared_ptr<Graphics_layer> Graphics_layer::self_()
{
  return std::static_pointer_cast<Graphics_layer>(shared_from_this());
}

std::shared_ptr<const Graphics_layer> Graphics_layer::self_() const
{
  return std::static_pointer_cast<const Graphics_layer>(shared_from_this());
}

void Graphics_layer::initialize(std::shared_ptr<Spatial_reference> sr,
                                const std::vector<std::shared_ptr<Spatial_reference>>* supported,
                                const Geometry::Envelope_2D* extent)
{
  if (is_initialized())
    throw Common::Invalid_call_exception("Layer has already been initialized!",
                                         Common::component_map_renderer);
  if (extent)
    m_full_extent = *extent;
  set_spatial_reference_(std::move(sr), supported);
  set_initialized_(true);
}

const Geometry::Envelope_2D* Graphics_layer::full_extent() const
{
  const auto& e = m_full_extent;
  return e.xmax > e.xmin && e.ymax > e.ymin ? &m_full_extent : nullptr;
}

bool Graphics_layer::check_spatial_reference(const std::shared_ptr<Spatial_reference>& sr)
{
  return verify_spatial_reference(sr);
}

bool Graphics_layer::effectively_visible_() const
{
  return is_visible() && group_visible() && opacity() * group_opacity() > 0.0f;
}

bool Graphics_layer::query_visibility_() const
{
  return effectively_visible_();
}
float Graphics_layer::query_opacity_() const
{
  return opacity() * group_opacity();
}
std::pair<double, double> Graphics_layer::query_scale_range_() const
{
  return {effective_minimum_scale(), effective_maximum_scale()};
}

std::shared_ptr<Labelable<2>::Engine> Graphics_layer::label_engine_()
{
  Layer_2D::Map_binding_locker binding(shared_from_this());
  return binding.map() ? binding.map()->label_engine() : nullptr;
}

int Graphics_layer::register_label_data_source_(const std::shared_ptr<Engine>& engine)
{
  const std::shared_ptr<Graphics_layer> self = self_();
  return m_label_registration.register_with(engine,
                                            std::shared_ptr<Graphics_container>(self, self.get()));
}

void Graphics_layer::un_register_label_data_source_(const std::shared_ptr<Engine>& engine)
{
  m_label_registration.unregister_from(engine, *this);
}

std::shared_ptr<Label_visibility_control> Graphics_layer::renderer_label_control_() const
{
  std::shared_ptr<Renderer> renderer;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    renderer = m_renderer;
  }
  // Aliased on the renderer, so it stays alive for the forwarded call.
  auto* control = dynamic_cast<Label_visibility_control*>(renderer.get());
  return control ? std::shared_ptr<Label_visibility_control>(renderer, control) : nullptr;
}

bool Graphics_layer::labels_visible() const
{
  const auto control = renderer_label_control_();
  return control ? control->labels_visible() : Label_visibility_control::labels_visible();
}

void Graphics_layer::set_labels_visible(bool visible)
{
  if (const auto control = renderer_label_control_())
    control->set_labels_visible(visible);
  else
    Label_visibility_control::set_labels_visible(visible);
}

double Graphics_layer::min_label_scale() const
{
  const auto control = renderer_label_control_();
  return control ? control->min_label_scale() : Label_visibility_control::min_label_scale();
}

void Graphics_layer::set_min_label_scale(double scale)
{
  if (const auto control = renderer_label_control_())
    control->set_min_label_scale(scale);
  else
    Label_visibility_control::set_min_label_scale(scale);
}

double Graphics_layer::max_label_scale() const
{
  const auto control = renderer_label_control_();
  return control ? control->max_label_scale() : Label_visibility_control::max_label_scale();
}

void Graphics_layer::set_max_label_scale(double scale)
{
  if (const auto control = renderer_label_control_())
    control->set_max_label_scale(scale);
  else
    Label_visibility_control::set_max_label_scale(scale);
}

std::vector<int> Graphics_layer::graphic_ids_() const
{
  std::vector<int> ids;
  ids.reserve(m_graphics.size());
  for (const auto& entry : m_graphics)
    ids.push_back(entry.first);
  return ids;
}

std::size_t Graphics_layer::graphics_count() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_graphics.size();
}

bool Graphics_layer::sequence_task_active() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_sequence_task_active;
}

bool Graphics_layer::processing_()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return !m_sequence_update_queue.empty();
}

std::shared_ptr<Graphic_buffer> Graphics_layer::graphic_buffer() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_buffer;
}

std::size_t Graphics_layer::pending_sequence_updates() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_sequence_updates.size();
}

bool Graphics_layer::text_visible() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_text_visible;
}

Graphics_layer::Build_counts Graphics_layer::build_counts() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_build_counts;
}

int Graphics_layer::asynchronous_rebuild() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_async_sequence_updates ? 1 : 0;
}

void Graphics_layer::set_asynchronous_rebuild(int value)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_async_sequence_updates = value != 0;
}

void Graphics_layer::drop_factories_()
{
  m_sequence_factory.reset();
  m_scale_dependent_sequence_factory.reset();
}

void Graphics_layer::create_or_recreate_graphic_buffer_(const std::shared_ptr<Map>& map)
{
  if (m_buffer) {
    clear_pending_sequence_updates_();
    for (auto& entry : m_graphics)
      Graphic_2D::Access::forget_sequences(entry.second);
    m_buffer->clear_buffer();
    drop_factories_();
    if (m_buffer->index_overflow()) {
      m_buffer_type = Graphic_buffer::buffer_no_index;
      Platform::log_print(Platform::log_error, "Ostrel", "Fall back to using vertex buffers");
    }
  }
  if (m_buffer_update_mode == 1 || Common::get_graphics_API() == Common::Graphics_API::Direct3D_9)
    m_buffer_update_mode = 0;
  m_buffer = Graphic_buffer::create(map->vector_pipeline(),
                                    static_cast<Graphic_buffer::Buffer_type>(m_buffer_type),
                                    m_buffer_update_mode);
  m_buffer->set_update_interval_ms(upload_interval_ms);
}

bool Graphics_layer::on_bind_to_map_()
{
  const std::shared_ptr<Map> map = this->map();
  if (!map || !map->vector_pipeline())
    return false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A task of an earlier binding that still runs keeps its place.
    if (!m_sequence_task_active)
      m_sequence_update_task = pplx::task_from_result();
    // A pause of the map left bound before is no business of this binding.
    m_sequence_updates_held = false;
    ++m_bindings;
    create_or_recreate_graphic_buffer_(map);
    for (auto& entry : m_graphics) {
      set_entry_selection_mode_(*entry.second);
      create_or_replace_sequences_for_graphic_async_(entry.second, create_or_replace);
    }
    std::lock_guard<std::mutex> labels(labelable_mutex());
    set_labeling_state_(labels_enabled_(), labels_enabled_(), bound_(), true);
  }
  redraw_();
  return true;
}

void Graphics_layer::complete_hit_tests_()
{
  complete_gpu_hit_tests_();
  hit_test_requests_().execute_all(true);
}

void Graphics_layer::on_unbind_from_map_()
{
  const std::shared_ptr<Map> map = this->map();
  // A task left to build would outlive the binding, and one still queued
  // when the process ends is dropped with its memory by the scheduler.
  const std::unique_lock<std::mutex> lock = stop_sequence_updates_(Queued_updates::dropped);
  {
    std::lock_guard<std::mutex> labels(labelable_mutex());
    set_labeling_state_(labels_enabled_(), labels_enabled_(), bound_(), false);
  }
  if (!m_buffer)
    return;
  // The graphics let go of their sequences now, not at the rebuild after
  // the next binding: a change reaching them meanwhile would hold the old
  // buffer from another thread while the render thread disposes of it.
  for (auto& entry : m_graphics)
    Graphic_2D::Access::forget_sequences(entry.second);
  if (map) {
    complete_hit_tests_();
    map->dispose_gpresource(m_buffer);
    if (auto pipeline = map->vector_pipeline())
      pipeline->shaders_manager()->reset_attributes_state();
  }
  // Without a map the context is gone with it: the buffer's GPU objects
  // are forgotten, not deleted.
  if (!map)
    m_buffer->abandon_renderer_resources();
  m_buffer.reset();
  drop_factories_();
}

void Graphics_layer::on_map_gone_()
{
  // The buffer stays: its GPU objects went with the map's context, and the
  // next binding makes a new one.
  const std::unique_lock<std::mutex> lock = stop_sequence_updates_(Queued_updates::dropped);
}

void Graphics_layer::on_map_pause_()
{
  // The map lets its GPU resources go next: no batch may be building into
  // them meanwhile. The queue waits for the resume.
  stop_sequence_updates_(Queued_updates::held);
}

void Graphics_layer::on_map_unpause_()
{
  resume_sequence_updates_();
}

void Graphics_layer::on_visibility_changed_()
{
  on_label_source_change_(visibility_changed);
  if (!effectively_visible_())
    complete_hit_tests_();
}

void Graphics_layer::on_opacity_changed_()
{
  on_label_source_change_(opacity_changed);
}
void Graphics_layer::on_max_scale_changed_()
{
  on_label_source_change_(scale_range_changed);
}
void Graphics_layer::on_min_scale_changed_()
{
  on_label_source_change_(scale_range_changed);
}

void Graphics_layer::release_graphics_hardware_resources()
{
  std::shared_ptr<Graphic_buffer> buffer;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    buffer = m_buffer;
  }
  if (buffer)
    buffer->release_renderer_resources();
  m_hardware_resources_initialized = false;
}

void Graphics_layer::init_graphics_hardware_resources_(const std::shared_ptr<HAL::Device>& device)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_buffer)
    m_buffer->init_graphics_hardware_resources(device);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel

// The device: state recording is delegated to Device_state; draws first send
// the pending shader and render states, then go to the back end.
#include "hal/device.h"

#include "common/exception.h"
#include "hal/bind_helper.h"
#include "hal/shader_program.h"

namespace Wexo_ostrel {
namespace HAL {

namespace GA = Graphics_abstraction;

std::shared_ptr<Device> Device::create(Common::Graphics_API api, void* native)
{
  auto back_end = Rendering_device::create(api, native);
  if (!back_end)
    throw Common::Internal_error_exception("Device::create ERROR, error creating rendering device.",
                                           Common::component_hal);
  return std::make_shared<Device>(Private_key{}, std::move(back_end));
}

Device::Device(Private_key, std::shared_ptr<Rendering_device> back_end)
    : state_(Device_state::create()), back_end_(std::move(back_end))
{
}

std::shared_ptr<Bind_helper>& Device::get_bind_helper()
{
  if (!bind_helper_)
    bind_helper_ = Bind_helper::create(shared_from_this());
  return bind_helper_;
}

void Device::apply_states_()
{
  // A raw pointer: the conditional would otherwise copy the shared pointer,
  // an atomic count up and down on every draw.
  Shader_program* program = bind_helper_ ? bind_helper_->shader_program().get() : nullptr;
  if (!program)
    throw Common::Internal_error_exception(
        "Device::apply_states ERROR, Current shader programe is null!", Common::component_hal);
  if (program->has_pending_shader_states_())
    program->apply_shader_states_(shared_from_this());
  send_render_states_();
}

void Device::send_render_states_()
{
  // Most draws follow one that sent everything already.
  if (!state_->has_pending_render_states() && state_->pending_sampler_states().empty())
    return;
  back_end_->apply_states(*state_);
  state_->clear_states();
}

void Device::multi_draw_arrays(GA::Primitive_type type, int* firsts, int* counts, int count)
{
  apply_states_();
  back_end_->multi_draw_arrays(type, firsts, counts, count);
}

void Device::draw_elements(GA::Primitive_type type, GA::Index_data_type index_type,
                           const void* indices, unsigned min_vertex_index, unsigned vertex_count,
                           unsigned start_index, unsigned index_count)
{
  apply_states_();
  back_end_->draw_elements(type, index_type, indices, min_vertex_index, vertex_count, start_index,
                           index_count);
}

void Device::clear(unsigned flags, float red, float green, float blue, float alpha, float depth,
                   int stencil)
{
  send_render_states_();
  back_end_->clear(flags, red, green, blue, alpha, depth, stencil);
}

void Device::unbind_objects()
{
  get_bind_helper()->unbind_objects();
  state_->clear_current_render_states();
}

} // namespace HAL
} // namespace Wexo_ostrel

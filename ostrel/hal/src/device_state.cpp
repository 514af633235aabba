// Recording of render and sampler states: drop what would change nothing,
// keep the last value of each kind pending until the next draw or clear.
#include "hal/device_state.h"

#include <utility>

namespace Wexo_ostrel {
namespace HAL {

namespace GA = Graphics_abstraction;
namespace RS = Render_state;

namespace {

// A value array holding each kind's default at the index of its type.
template <std::size_t... I>
std::array<RS::Value, render_state_type_count> default_values(std::index_sequence<I...>)
{
  return {RS::Value(std::in_place_index<I>)...};
}

} // namespace

// Tests and marks in one step: the result tells whether the type was known before this call, and
// afterwards it is known either way.
bool check_render_state_exists(RS::Render_state_type type, Known_render_state_types& known)
{
  if (known.test(type))
    return true;
  known.set(type);
  return false;
}

std::shared_ptr<Device_state> Device_state::create()
{
  return std::make_shared<Device_state>(Private_key{});
}

Device_state::Device_state(Private_key)
    : pending_(default_values(std::make_index_sequence<render_state_type_count>())),
      cached_(default_values(std::make_index_sequence<render_state_type_count>()))
{
}

// Filters and stores one state. Setting the depth test to true twice records it once; true, false,
// true before a draw overwrites the same pending slot, so GL gets a single call with true.
template <typename Kind>
void Device_state::record_(const Kind& value)
{
  const bool known = check_render_state_exists(Kind::type, known_);
  Kind& cached = std::get<Kind>(cached_[Kind::type]);
  // The cached value counts only while the kind is known. Otherwise even an equal value is
  // recorded, because what GL holds is uncertain.
  if (known && cached == value)
    return;
  cached = value;
  pending_[Kind::type] = value;
  pending_mask_.set(Kind::type);
}

void Device_state::set_enable_blending(bool enabled)
{
  record_(RS::Blend_state_enabled{enabled});
}

void Device_state::set_blend_function(GA::Blend_factor sc, GA::Blend_factor dc, GA::Blend_factor sa,
                                      GA::Blend_factor da)
{
  record_(RS::Blend_function{sc, dc, sa, da});
}

void Device_state::set_color_mask(bool r, bool g, bool b, bool a)
{
  record_(RS::Color_mask{r, g, b, a});
}

void Device_state::set_blend_operation(GA::Blend_operation operation)
{
  record_(RS::Blend_operation{operation});
}

void Device_state::set_cull_mode(GA::Cull_mode mode)
{
  record_(RS::Cull_mode{mode});
}

void Device_state::set_enable_scissor_test(bool enabled)
{
  record_(RS::Scissor_test_enabled{enabled});
}

void Device_state::set_polygon_fill_mode(GA::Polygon_mode mode)
{
  record_(RS::Polygon_fill_mode{mode});
}

void Device_state::set_enable_depth_test(bool enabled)
{
  record_(RS::Depth_test_enabled{enabled});
}

void Device_state::set_depth_func(GA::Compare_function function)
{
  record_(RS::Depth_function{function});
}

void Device_state::set_enable_depth_write(bool enabled)
{
  record_(RS::Depth_write_enabled{enabled});
}

void Device_state::set_enable_stencil_test(bool enabled)
{
  record_(RS::Stencil_test_enabled{enabled});
}

// The four values form one state, so a change of the reference alone sends the functions and mask
// again.
void Device_state::set_stencil_func(GA::Compare_function front, GA::Compare_function back,
                                    int reference, unsigned char mask)
{
  record_(RS::Stencil_function{front, back, reference, mask});
}

void Device_state::set_stencil_write_mask(unsigned char mask)
{
  record_(RS::Stencil_write_mask{mask});
}

void Device_state::set_stencil_operation(GA::Stencil_operation ff, GA::Stencil_operation fdf,
                                         GA::Stencil_operation fp, GA::Stencil_operation bf,
                                         GA::Stencil_operation bdf, GA::Stencil_operation bp)
{
  record_(RS::Stencil_operation{ff, fdf, fp, bf, bdf, bp});
}

void Device_state::set_scissor_rect(int x, int y, int width, int height)
{
  record_(RS::Scissor_rect{x, y, width, height});
}

void Device_state::set_sampler_state(GA::Shader_type stage, unsigned sampler,
                                     GA::Texture_sampling_mode sampling, GA::Texture_wrap_mode wrap,
                                     GA::Texture_mipmap_mode mipmap)
{
  const RS::Samplimg_state_key key{stage, sampler};
  const RS::Sampler_state state{sampling, wrap, mipmap};
  // Samplers are keyed by stage and unit together. A missing entry plays the part that the known
  // flag plays for render states: the first setting is recorded.
  auto current = current_samplers_.find(key);
  if (current != current_samplers_.end() && current->second == state)
    return;
  pending_samplers_[key] = state;
  current_samplers_[key] = state;
}

// Call this only after the pending states have been sent. The cached values stay, so a state
// dropped unsent would be filtered out as a repeat the next time it is set.
void Device_state::clear_states()
{
  pending_mask_.reset();
  pending_samplers_.clear();
}

// For when GL's state may have been changed elsewhere, as Device::unbind_objects does. The next
// setting of each kind is then recorded even if it equals the cached value, which is why cached_
// needs no reset. States still pending remain so.
void Device_state::clear_current_render_states()
{
  known_.reset();
  current_samplers_.clear();
}

} // namespace HAL
} // namespace Wexo_ostrel

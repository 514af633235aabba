// How the Direct3D 9 device turns the layer's pending states, draws and
// clears into Direct3D 9 values: pure functions, so that every rule is
// checked on any platform; the device only issues the calls they list.
#pragma once

#include "hal/render_state.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {
namespace Dx {

// One SetRenderState or SetSamplerState call: the state and its value.
struct Dx9_state_value {
  std::int32_t state = 0;
  std::uint32_t value = 0;
  friend bool operator==(const Dx9_state_value& a, const Dx9_state_value& b)
  {
    return a.state == b.state && a.value == b.value;
  }
};

// Enumeration translations; each names its fallback for values outside
// the layer's range.
std::int32_t dx9_blend_factor(int factor);         // 0
std::int32_t dx9_blend_operation(int operation);   // 0
std::int32_t dx9_compare_function(int function);   // D3DCMP_LESS
std::int32_t dx9_stencil_operation(int operation); // D3DSTENCILOP_KEEP
std::int32_t dx9_cull_mode(int mode);              // D3DCULL_NONE
std::int32_t dx9_fill_mode(int mode);              // D3DFILL_SOLID

// The SetRenderState calls of one pending render state, in issue order.
// The scissor rectangle is no render state: it gives none (see
// dx_scissor_rect).
std::vector<Dx9_state_value> dx9_render_states(const Render_state::Value& value);
// The same for a state stored under a kind number: a kind outside 0 to 14
// gives no call (and one log line).
std::vector<Dx9_state_value> dx9_render_states(int kind, const Render_state::Value& value);

// The five SetSamplerState calls of one sampler state (the slot is the
// sampler index; the stage is not used under Direct3D 9).
std::array<Dx9_state_value, 5> dx9_sampler_states(const Render_state::Sampler_state& state);

// D3DPRIMITIVETYPE of a Primitive_type (D3DPT_POINTLIST for unknown ones)
// and the primitive count of n vertices or indices of that type.
std::int32_t dx9_primitive_type(int type);
int dx9_primitive_count(std::int32_t d3d_primitive_type, int n);

// D3DCLEAR flags of the layer's clear bits (1 depth, 2 stencil, 4 colour).
std::uint32_t dx9_clear_flags(unsigned flags);
// The A8R8G8B8 clear colour; each component is clamped to [0, 1] first, so
// an over-bright or negative component clears to full or no intensity
// instead of wrapping round its byte.
std::uint32_t dx9_clear_color(float red, float green, float blue, float alpha);

} // namespace Dx
} // namespace HAL
} // namespace Wexo_ostrel
